#include "sources/source_kinds.h"

#include <velmora/gradient.h>

#include <cstring>
#include <strings.h>

namespace velmora {

namespace {

const struct {
   const char *name;
   int kind;
} KIND_NAMES[] = {
   {"ambient", GS_AMBIENT},
   {"point", GS_POINT},
   {"hline", GS_HLINE},
   {"vline", GS_VLINE},
};

} // namespace

const char *source_kind_name(int kind)
{
   for (const auto &k : KIND_NAMES)
      if (k.kind == kind)
         return k.name;
   return nullptr;
}

bool source_kind_named(const char *text, std::size_t length, int *kind)
{
   for (const auto &k : KIND_NAMES)
      if (length == std::strlen(k.name) && strncasecmp(text, k.name, length) == 0) {
         *kind = k.kind;
         return true;
      }
   return false;
}

} // namespace velmora
