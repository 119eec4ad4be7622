/*
 * Two tables pair names with the engine's codes, and lookups in both directions walk them from the
 * top, so a new name needs only a new row. Finding a code by name is shared by both tables through
 * one template.
 */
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

const struct {
   const char *name;
   int curve;
} CURVE_NAMES[] = {
   {"linear", GRADIENT_CURVE_LINEAR}, {"smooth", GRADIENT_CURVE_SMOOTH}, {"sharp", GRADIENT_CURVE_SHARP},
   {"soft", GRADIENT_CURVE_SOFT},     {"light", GRADIENT_CURVE_LIGHT},
};

// The code whose name the length bytes at text are, in any case, from a table of names.
template <class TABLE, class CODE>
bool named(const TABLE &table, const char *text, std::size_t length, CODE code, int *out)
{
   // The text need not end with a null byte. Lengths are compared first, since strncasecmp over 4
   // bytes alone would take "poin" for "point".
   for (const auto &entry : table)
      if (length == std::strlen(entry.name) && strncasecmp(text, entry.name, length) == 0) {
         *out = code(entry);
         return true;
      }
   return false;
}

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
   // The tables have different row types and code members, so the lambda tells the template which
   // member to read.
   return named(KIND_NAMES, text, length, [](const auto &k) { return k.kind; }, kind);
}

const char *source_curve_name(int curve)
{
   for (const auto &c : CURVE_NAMES)
      if (c.curve == curve)
         return c.name;
   return nullptr;
}

bool source_curve_named(const char *text, std::size_t length, int *curve)
{
   return named(CURVE_NAMES, text, length, [](const auto &c) { return c.curve; }, curve);
}

} // namespace velmora
