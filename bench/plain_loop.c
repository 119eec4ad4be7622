/* The benchmark's baseline: a plain C loop over each source's bounding box.
   Built -O2 with no intrinsics (and no fused multiply-adds, which the
   arithmetic forbids); its pixels are checked against the engine's. */

#include "plain_loop.h"

#include <limits.h>
#include <math.h>
#include <string.h>

static int32_t truncate_sum(double q)
{
   if (q >= 2147483648.0)
      return INT32_MAX;
   if (q <= -2147483649.0)
      return INT32_MIN;
   return (int32_t)q;
}

static int64_t max64(int64_t a, int64_t b)
{
   return a > b ? a : b;
}

static int64_t min64(int64_t a, int64_t b)
{
   return a < b ? a : b;
}

/* The source's weight at distance d within its radius: 1 - d / radius, or its
   fall-off curve's, as gradient.h writes them. */
static double weight_at(const GRADIENT_SOURCE *s, double d)
{
   double q, w, a, b;
   if (s->radius == 0)
      return 1.0;
   q = d / (double)s->radius;
#ifdef GRADIENT_CURVES
   switch (get_gradient_source_curve(s)) {
   case GRADIENT_CURVE_SMOOTH:
      w = 1.0 - q;
      return (w * w) * (3.0 - 2.0 * w);
   case GRADIENT_CURVE_SHARP:
      w = 1.0 - q;
      return w * w;
   case GRADIENT_CURVE_SOFT:
      return 1.0 - q * q;
   case GRADIENT_CURVE_LIGHT:
      a = q * q;
      b = 1.0 - a;
      return (b * b) / (1.0 + 15.0 * a);
   }
#endif
   (void)w, (void)a, (void)b;
   return 1.0 - q;
}

static double distance(const GRADIENT_SOURCE *s, int x, int y)
{
   float dx, dy;
   switch (s->kind) {
   case GS_AMBIENT:
      return fabs((double)s->x);
   case GS_POINT:
      dx = (float)((int64_t)s->x - x);
      dy = (float)((int64_t)s->y - y);
      return sqrt((double)dx * (double)dx + (double)dy * (double)dy);
   case GS_HLINE:
      return fabs((double)((int64_t)s->y - y));
   case GS_VLINE:
      return fabs((double)((int64_t)s->x - x));
   default:
      return 0.0;
   }
}

void plain_loop_render(const GRADIENT_LIST *list, uint32_t *pixels, int w, int h, int stride,
                       const int shifts[3], int32_t *sums)
{
   const GRADIENT_SOURCE *s;
   int visited = 0, x, y;
   memset(sums, 0, sizeof *sums * 3 * (size_t)w * (size_t)h);
   for (s = list->first; s && visited < list->count; s = s->next, visited++) {
      /* The bounding box: a radius beyond 2^24 may reach a little further,
         since the differences are rounded to floats. */
      const int64_t reach = (int64_t)s->radius + (s->radius >> 20) + 2;
      int64_t x0 = 0, x1 = w - 1, y0 = 0, y1 = h - 1;
      if (s->kind == GS_POINT || s->kind == GS_VLINE) {
         x0 = max64(x0, (int64_t)s->x - reach);
         x1 = min64(x1, (int64_t)s->x + reach);
      }
      if (s->kind == GS_POINT || s->kind == GS_HLINE) {
         y0 = max64(y0, (int64_t)s->y - reach);
         y1 = min64(y1, (int64_t)s->y + reach);
      }
      for (y = (int)y0; y <= y1; y++)
         for (x = (int)x0; x <= x1; x++) {
            const double d = distance(s, x, y);
            double weight;
            int32_t *sum = sums + 3 * ((size_t)y * (size_t)w + (size_t)x);
            if (d > (double)s->radius)
               continue;
            weight = weight_at(s, d);
            sum[0] = truncate_sum(weight * (double)s->r + (double)sum[0]);
            sum[1] = truncate_sum(weight * (double)s->g + (double)sum[1]);
            sum[2] = truncate_sum(weight * (double)s->b + (double)sum[2]);
         }
   }
   for (y = 0; y < h; y++)
      for (x = 0; x < w; x++) {
         const int32_t *sum = sums + 3 * ((size_t)y * (size_t)w + (size_t)x);
         uint32_t p = 0;
         int ch;
         for (ch = 0; ch < 3; ch++) {
            const int32_t v = sum[ch] > 255 ? 255 : (sum[ch] < 0 ? 0 : sum[ch]);
            p |= (uint32_t)v << shifts[ch];
         }
         pixels[(size_t)y * (size_t)stride + (size_t)x] = p;
      }
}
