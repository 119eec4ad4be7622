/* check_example.c - what every consumer of the installed engine runs: the
   first example of the demonstration rendered through the canvas call into
   0xAARRGGBB pixels, checked at three known pixels. Plain C89. */
#include <stdio.h>
#include <stdlib.h>

#include <velmora/gradient.h>

#include "check_example.h"

#define WIDTH 640
#define HEIGHT 480

struct known_pixel {
   int x, y;
   uint32_t argb;
};

static const struct known_pixel KNOWN[] = {
   {0, 0, 0xFFFFFF99u},     /* (255, 255, 153) */
   {320, 240, 0xFF99CCFFu}, /* (153, 204, 255) */
   {639, 479, 0xFF66FF99u}  /* (102, 255, 153) */
};

int check_example(const char *who)
{
   GRADIENT_LIST list;
   GRADIENT_CANVAS canvas;
   uint32_t *pixels = (uint32_t *)malloc(sizeof(uint32_t) * WIDTH * HEIGHT);
   int failures = 0;
   size_t i;

   if (!pixels) {
      printf("%s: no memory\n", who);
      return 1;
   }
   canvas.pixels = pixels;
   canvas.width = canvas.stride = WIDTH;
   canvas.height = HEIGHT;
   canvas.left = canvas.top = 0;
   canvas.red_shift = 16;
   canvas.green_shift = 8;
   canvas.blue_shift = 0;
   canvas.fill_bits = 0xFF000000u;

   init_gradient_list(&list);
   add_gradient_source(&list, GS_POINT, 0, 0, 255, 255, 0, 500);
   add_gradient_source(&list, GS_POINT, 639, 479, 0, 255, 0, 500);
   add_gradient_source(&list, GS_POINT, 320, 240, 0, 0, 255, 500);
   add_gradient_source(&list, GS_AMBIENT, 40, 0, 255, 255, 255, 0);
   if (render_gradient_canvas(&canvas, &list) != 0) {
      printf("%s: render_gradient_canvas refused a valid canvas\n", who);
      failures++;
   }
   free_gradient_list(&list);

   for (i = 0; i < sizeof KNOWN / sizeof KNOWN[0]; i++) {
      const uint32_t got = pixels[KNOWN[i].y * WIDTH + KNOWN[i].x];
      if (got != KNOWN[i].argb) {
         printf("%s: pixel (%d, %d) is %08lx, not %08lx\n", who, KNOWN[i].x, KNOWN[i].y,
                (unsigned long)got, (unsigned long)KNOWN[i].argb);
         failures++;
      }
   }
   free(pixels);
   if (failures == 0)
      printf("%s: velmora-gradient %s renders example 1 correctly\n", who,
             VELMORA_GRADIENT_VERSION_STRING);
   return failures == 0 ? 0 : 1;
}
