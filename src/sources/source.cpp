/*
 * Compares sources field by field and feeds them to the engine's list one by one. A failure is
 * remembered rather than returned at once, so the sources after it are still tried.
 */
#include "sources/source.h"

namespace velmora {

bool operator==(const SOURCE &a, const SOURCE &b)
{
   return a.kind == b.kind && a.x == b.x && a.y == b.y && a.r == b.r && a.g == b.g && a.b == b.b &&
          a.radius == b.radius && a.curve == b.curve;
}

bool operator!=(const SOURCE &a, const SOURCE &b)
{
   return !(a == b);
}

int fill_gradient_list(GRADIENT_LIST *list, const SOURCE *sources, std::size_t count)
{
   int result = 0;
   for (std::size_t i = 0; i < count; i++) {
      const SOURCE &s = sources[i];
      // The curve goes to list->first, the source just added, so it must be set before the next
      // one is added.
      if (add_gradient_source(list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius) != 0)
         result = -1;
      else if (s.curve != GRADIENT_CURVE_LINEAR && set_gradient_source_curve(list->first, s.curve) != 0)
         result = -1;
   }
   return result;
}

int fill_gradient_list(GRADIENT_LIST *list, const std::vector<SOURCE> &sources)
{
   return fill_gradient_list(list, sources.data(), sources.size());
}

} // namespace velmora
