// The renderer: every pixel of a bitmap from a source list.

#include "gradient.h"
#include "source_math.h"

#include <allegro.h>

double get_source_distance(int px, int py, const GRADIENT_SOURCE *source)
{
   return source_distance(px, py, *source);
}

void render_gradient(BITMAP *bitmap, const GRADIENT_LIST *list)
{
   if (!bitmap || !list)
      return;

   for (int y = 0; y < bitmap->h; y++) {
      for (int x = 0; x < bitmap->w; x++) {
         int sum[3] = {0, 0, 0};
         int visited = 0;
         for (const GRADIENT_SOURCE *s = list->first; s && visited < list->count;
              s = s->next, visited++) {
            const double d = source_distance(x, y, *s);
            if (source_out_of_reach(d, s->radius))
               continue;
            const double weight = source_weight(d, s->radius);
            sum[0] = add_weighted(sum[0], weight, s->r);
            sum[1] = add_weighted(sum[1], weight, s->g);
            sum[2] = add_weighted(sum[2], weight, s->b);
         }
         putpixel(bitmap, x, y,
                  makecol(clamp_channel(sum[0]), clamp_channel(sum[1]), clamp_channel(sum[2])));
         if (key[KEY_ESC])
            break;
      }
   }
}
