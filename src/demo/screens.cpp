// The busy screen and the prompts, placed relative to the screen's size.

#include "demo/screens.h"

#include <allegro.h>

// Paints directly on Allegro's screen bitmap: the busy screen clears it first, while the prompts
// are laid over whatever is already there.
void draw_busy_screen(void)
{
   const int white = makecol(255, 255, 255);
   const int black = makecol(0, 0, 0);

   clear_to_color(screen, white);
   line(screen, 0, 0, SCREEN_W - 1, SCREEN_H - 1, black);
   line(screen, 0, SCREEN_H - 1, SCREEN_W - 1, 0, black);
   textout_centre_ex(screen, font, "caculating on backbuffer (stand by...)", SCREEN_W / 2,
                     SCREEN_H / 2, black, white);
}

void draw_prompts(int show_next, int show_quit)
{
   const int black = makecol(0, 0, 0);
   // Allegro takes a background of -1 as none, so the picture stays visible around the letters.
   const int transparent = -1;

   // On a 480-high screen the two prompts start at y 235 and 245.
   if (show_next)
      textout_centre_ex(screen, font, "hit spacebar for next example", SCREEN_W / 2,
                        SCREEN_H / 2 - 5, black, transparent);
   if (show_quit)
      textout_centre_ex(screen, font, "hit escape to quit", SCREEN_W / 2, SCREEN_H / 2 + 5,
                        black, transparent);
}
