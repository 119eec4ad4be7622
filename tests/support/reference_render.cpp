// The yardstick renderer. Written independently of the engine, in the plainest
// form of the arithmetic gradient.h promises: distance, then for each channel q = d / radius,
// f = 1 - q (or the source's curve, step by step from the table in gradient.h),
// t = f * c, t = t + sum, sum = (int) t; clamp; makecol; putpixel.

#include "support/reference_render.h"

#include <allegro.h>

#include <cmath>

// Differences are taken in long long because int could overflow for sources far off the plane.
// Ambient light uses |x| as its distance at every pixel: x = 30 with radius 100 gives linear
// weight 0.7. An unknown kind has distance 0, which means full weight everywhere if its radius is
// not negative.
double reference_distance(int px, int py, const GRADIENT_SOURCE &s)
{
   if (s.kind == GS_AMBIENT)
      return std::fabs((double)s.x);
   if (s.kind == GS_POINT) {
      float dx = (float)((long long)s.x - (long long)px);
      float dy = (float)((long long)s.y - (long long)py);
      return std::sqrt((double)dx * (double)dx + (double)dy * (double)dy);
   }
   if (s.kind == GS_HLINE)
      return std::fabs((double)((long long)s.y - (long long)py));
   if (s.kind == GS_VLINE)
      return std::fabs((double)((long long)s.x - (long long)px));
   return 0.0;
}

bool reference_reaches(double distance, int radius)
{
   return distance <= (double)radius;
}

double reference_weight(double distance, int radius, int curve)
{
   if (radius == 0)
      return 1.0; // radius 0 reaches distance 0 only, with full weight
   double q = distance / (double)radius;
   if (curve == GRADIENT_CURVE_SMOOTH) {
      double w = 1.0 - q;
      double w2 = w * w;
      double two_w = 2.0 * w;
      double rest = 3.0 - two_w;
      return w2 * rest;
   }
   if (curve == GRADIENT_CURVE_SHARP) {
      double w = 1.0 - q;
      return w * w;
   }
   if (curve == GRADIENT_CURVE_SOFT) {
      double q2 = q * q;
      return 1.0 - q2;
   }
   if (curve == GRADIENT_CURVE_LIGHT) {
      double a = q * q;
      double b = 1.0 - a;
      double top = b * b;
      double fifteen_a = 15.0 * a;
      double bottom = 1.0 + fifteen_a;
      return top / bottom;
   }
   q = 1.0 - q;
   return q;
}

// Converting a double outside int's range is undefined in C++, so the ends are tested before the
// cast.
int reference_truncate(double q)
{
   if (q > 2147483647.0)
      return 2147483647;
   if (q < -2147483648.0)
      return -2147483647 - 1;
   return (int)q;
}

// The fraction is dropped after every source: adding 2.5 twice gives 2, then 4, not 5. The order
// of the sources therefore matters.
int reference_add(int sum, double weight, int component)
{
   double q = weight * (double)component;
   q = q + (double)sum;
   return reference_truncate(q);
}

int reference_clamp(int v)
{
   if (v > 255)
      return 255;
   if (v < 0)
      return 0;
   return v;
}

// Sums are clamped only after the last source, so 300 followed by -100 ends at 200, not 155.
REFERENCE_RGB reference_pixel(const GRADIENT_LIST *list, int x, int y)
{
   int red = 0, green = 0, blue = 0;
   const GRADIENT_SOURCE *s = list->first;
   for (int i = 0; i < list->count && s != NULL; i++, s = s->next) {
      const double d = reference_distance(x, y, *s);
      if (!reference_reaches(d, s->radius))
         continue;
      const double w = reference_weight(d, s->radius, get_gradient_source_curve(s));
      red = reference_add(red, w, s->r);
      green = reference_add(green, w, s->g);
      blue = reference_add(blue, w, s->b);
   }
   return {reference_clamp(red), reference_clamp(green), reference_clamp(blue)};
}

void reference_render(BITMAP *bitmap, const GRADIENT_LIST *list)
{
   if (bitmap == NULL || list == NULL)
      return;

   for (int y = 0; y < bitmap->h; y++) {
      for (int x = 0; x < bitmap->w; x++) {
         const REFERENCE_RGB c = reference_pixel(list, x, y);
         putpixel(bitmap, x, y, makecol(c.r, c.g, c.b));
         if (key[KEY_ESC])
            break;
      }
   }
}
