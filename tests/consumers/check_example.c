/* check_example.c - what every consumer of the installed engine runs: the
   first example of the demonstration rendered through the canvas call into
   0xAARRGGBB pixels, checked at three known pixels, and the fine calls on
   two halves of white light. Plain C89. */
#include <stdio.h>
#include <stdlib.h>

#include <velmora/gradient.h>

#include "check_example.h"

/* Drives the installed C interface from building a list to reading pixels, so a consumer that
   links but draws wrongly still fails. check_example renders four sources onto a 640 by 480 canvas
   and compares the KNOWN pixels, then check_fine renders a two-pixel canvas through three calls.
   Failures are printed and counted without ending the run, except when the picture's memory cannot
   be had, and the total decides between 0 and 1. */
#define WIDTH 640
#define HEIGHT 480

struct known_pixel {
   int x, y;
   uint32_t argb;
};

/* These are the places of the three point sources. The centre's green, 204, is 51 from each corner
   source (about 400 away with a radius of 500, so a fifth of 255) plus 102 from the 40 percent
   ambient light. */
static const struct known_pixel KNOWN[] = {
   {0, 0, 0xFFFFFF99u},     /* (255, 255, 153) */
   {320, 240, 0xFF99CCFFu}, /* (153, 204, 255) */
   {639, 479, 0xFF66FF99u}  /* (102, 255, 153) */
};

/* Two halves of white light: the classic sums lose a level (254), the fine
   ones keep it (65535 in 16 bits, 255 to nearest in 8). */
static int check_fine(const char *who)
{
   GRADIENT_LIST list;
   GRADIENT_OPTIONS options;
   GRADIENT_CANVAS canvas;
   GRADIENT_CANVAS16 canvas16;
   uint32_t pixels[2];
   /* The sevens sit in the two alpha places, so a render that wrote alpha would show. */
   uint16_t channels[8] = {0, 0, 0, 7, 0, 0, 0, 7};
   int failures = 0;

   init_gradient_list(&list);
   add_gradient_source(&list, GS_AMBIENT, 50, 0, 255, 255, 255, 0);
   add_gradient_source(&list, GS_AMBIENT, 50, 0, 255, 255, 255, 0);
   options.arithmetic = GRADIENT_FINE;
   options.dither = 0;
   options.light = GRADIENT_LIGHT_SRGB;

   canvas16.channels = channels;
   canvas16.width = 2;
   canvas16.height = 1;
   /* Counted in channels, not bytes: 2 pixels of 4 channels each. */
   canvas16.stride = 8;
   canvas16.left = canvas16.top = 0;
   canvas16.pixel_step = 4; /* RGBA, alpha left alone */
   canvas16.red_offset = 0;
   canvas16.green_offset = 1;
   canvas16.blue_offset = 2;
   /* channels[4] is the red of the second pixel, so a wrong pixel_step shows here too. */
   if (render_gradient_canvas16(&canvas16, &list, &options) != 0 || channels[4] != 65535u ||
       channels[3] != 7) {
      printf("%s: render_gradient_canvas16 gave %u (alpha %u), not 65535 (alpha 7)\n", who,
             (unsigned)channels[4], (unsigned)channels[3]);
      failures++;
   }

   canvas.pixels = pixels;
   canvas.width = canvas.stride = 2;
   canvas.height = 1;
   canvas.left = canvas.top = 0;
   canvas.red_shift = 16;
   canvas.green_shift = 8;
   canvas.blue_shift = 0;
   /* No fill bits, so the expected pixels below have an empty top byte. */
   canvas.fill_bits = 0;
   if (render_gradient_canvas_options(&canvas, &list, &options) != 0 || pixels[1] != 0xFFFFFFu) {
      printf("%s: render_gradient_canvas_options gave %06lx, not ffffff\n", who, (unsigned long)pixels[1]);
      failures++;
   }
   /* The same list without options: each half of 255 is cut from 127.5 to 127, and 127 + 127 =
      254, or FE. The pixels still hold ffffff from the call before, so a render that wrote nothing
      would be noticed. */
   if (render_gradient_canvas(&canvas, &list) != 0 || pixels[1] != 0xFEFEFEu) {
      printf("%s: render_gradient_canvas gave %06lx, not fefefe\n", who, (unsigned long)pixels[1]);
      failures++;
   }
   free_gradient_list(&list);
   return failures;
}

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
      /* The index uses WIDTH because the canvas was given a stride of WIDTH. */
      const uint32_t got = pixels[KNOWN[i].y * WIDTH + KNOWN[i].x];
      if (got != KNOWN[i].argb) {
         printf("%s: pixel (%d, %d) is %08lx, not %08lx\n", who, KNOWN[i].x, KNOWN[i].y,
                (unsigned long)got, (unsigned long)KNOWN[i].argb);
         failures++;
      }
   }
   free(pixels);
   /* Runs even when a known pixel was wrong, so one run reports both kinds of failure. */
   failures += check_fine(who);
   if (failures == 0)
      printf("%s: velmora-gradient %s renders example 1 correctly\n", who,
             VELMORA_GRADIENT_VERSION_STRING);
   return failures == 0 ? 0 : 1;
}
