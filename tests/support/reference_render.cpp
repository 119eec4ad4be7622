// The yardstick renderer. Written independently of the engine, in the plainest
// form of the arithmetic gradient.h promises: distance, then for each channel q = d / radius,
// q = 1 - q, q = q * c, q = q + sum, sum = (int) q; clamp; makecol; putpixel.

#include "support/reference_render.h"

#include <allegro.h>

#include <cmath>

namespace {

} // namespace

double reference_distance(int px, int py, const GRADIENT_SOURCE *s)
{
   if (s->kind == GS_AMBIENT)
      return std::fabs((double)s->x);
   if (s->kind == GS_POINT) {
      float dx = (float)((long long)s->x - (long long)px);
      float dy = (float)((long long)s->y - (long long)py);
      return std::sqrt((double)dx * (double)dx + (double)dy * (double)dy);
   }
   if (s->kind == GS_HLINE)
      return std::fabs((double)((long long)s->y - (long long)py));
   if (s->kind == GS_VLINE)
      return std::fabs((double)((long long)s->x - (long long)px));
   return 0.0;
}

namespace {

// (int) q, but saturated where q is beyond int.
int plain_truncate(double q)
{
   if (q > 2147483647.0)
      return 2147483647;
   if (q < -2147483648.0)
      return -2147483647 - 1;
   return (int)q;
}

void plain_add(int *sum, double d, int radius, int c)
{
   double q;
   if (radius == 0) {
      q = 1.0; // radius 0 reaches distance 0 only, with full weight
   } else {
      q = d / (double)radius;
      q = 1.0 - q;
   }
   q = q * (double)c;
   q = q + (double)*sum;
   *sum = plain_truncate(q);
}

int plain_clamp(int v)
{
   if (v > 255)
      return 255;
   if (v < 0)
      return 0;
   return v;
}

} // namespace

REFERENCE_RGB reference_pixel(const GRADIENT_LIST *list, int x, int y)
{
   int red = 0, green = 0, blue = 0;
   const GRADIENT_SOURCE *s = list->first;
   for (int i = 0; i < list->count && s != NULL; i++, s = s->next) {
      double d = reference_distance(x, y, s);
      if (d > (double)s->radius)
         continue;
      plain_add(&red, d, s->radius, s->r);
      plain_add(&green, d, s->radius, s->g);
      plain_add(&blue, d, s->radius, s->b);
   }
   return {plain_clamp(red), plain_clamp(green), plain_clamp(blue)};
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
