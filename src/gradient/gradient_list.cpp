// The source list: newest first, one heap record per source (with its curve
// beside it, source_record.h); and the distance of a source to a pixel.

#include <velmora/gradient.h>
#include "gradient/source_math.h"
#include "gradient/source_record.h"

#include <climits>
#include <cstdint>
#include <new>

namespace {

// An ambient source's x is 100 - intensity, so that 1 - x / 100 is its weight.
// Intensities outside 0..100 store 100: weight 0. Computed in 64 bits so that
// extreme intensities cannot overflow.
int ambient_x_from_intensity(int intensity)
{
   const std::int64_t x = 100 - static_cast<std::int64_t>(intensity);
   return (x < 0 || x > 100) ? 100 : static_cast<int>(x);
}

// |INT_MIN| has no int; the largest reach an int can hold stands in for it.
int absolute_radius(int radius)
{
   const std::int64_t magnitude = radius < 0 ? -static_cast<std::int64_t>(radius) : radius;
   return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

} // namespace

int init_gradient_list(GRADIENT_LIST *list)
{
   if (!list)
      return -1;
   list->count = 0;
   list->first = nullptr;
   return 0;
}

int add_gradient_source(GRADIENT_LIST *list, int kind, int x, int y, int r, int g, int b,
                        int radius)
{
   if (!list || list->count == INT_MAX)
      return -1;
   auto *record = new (std::nothrow) velmora::SOURCE_RECORD;
   if (!record)
      return -1;
   GRADIENT_SOURCE *source = &record->source;

   const bool ambient = kind == GS_AMBIENT;
   source->kind = kind;
   source->x = ambient ? ambient_x_from_intensity(x) : x;
   source->y = y;
   source->r = r;
   source->g = g;
   source->b = b;
   source->radius = ambient ? 100 : absolute_radius(radius);

   source->next = list->first;
   list->first = source;
   list->count++;
   return 0;
}

int free_gradient_list(GRADIENT_LIST *list)
{
   if (!list)
      return -1;
   GRADIENT_SOURCE *source = list->first;
   while (source) {
      GRADIENT_SOURCE *next = source->next;
      delete &velmora::record_of(*source);
      source = next;
   }
   return init_gradient_list(list);
}

int set_gradient_source_curve(GRADIENT_SOURCE *source, int curve)
{
   if (!source || !velmora::curve_known(curve) || (source->kind == GS_AMBIENT && curve != GRADIENT_CURVE_LINEAR))
      return -1;
   velmora::record_of(*source).curve = curve;
   return 0;
}

int get_gradient_source_curve(const GRADIENT_SOURCE *source)
{
   return source ? velmora::source_curve(*source) : GRADIENT_CURVE_LINEAR;
}

double get_source_distance(int px, int py, const GRADIENT_SOURCE *source)
{
   return source ? velmora::source_distance(px, py, *source) : 0.0;
}
