// velmora - full-screen colour gradients, one example after another.
//
// This file is the program's beginning and end: it starts Allegro, the keyboard
// and a 640x480 display at 32 bits per pixel, creates the back buffer that every
// gradient is rendered into, runs the examples, and shuts everything down again
// in the reverse order.

#include <allegro.h>

#include <velmora/gradient.h>
#include "demo/sequence.h"

namespace {

const int DISPLAY_WIDTH = 640;
const int DISPLAY_HEIGHT = 480;
const int COLOUR_DEPTH = 32;
const char *const WINDOW_TITLE = "Velmora (03/Aug/2005) -Tarquel-";

} // namespace

int main()
{
   BITMAP *backbuffer = nullptr;
   GRADIENT_LIST list;

   //--------------------------------------------------------------------------
   // Initialisation
   //--------------------------------------------------------------------------
   if (allegro_init() != 0) {
      allegro_message("Could not initialize Allegro.");
      return -1;
   }

   if (install_keyboard() != 0) {
      allegro_message("Keyboard failed.");
      return -2;
   }

   set_color_depth(COLOUR_DEPTH);
   if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, DISPLAY_WIDTH, DISPLAY_HEIGHT, 0, 0) != 0 &&
       set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, DISPLAY_WIDTH, DISPLAY_HEIGHT, 0, 0) != 0) {
      allegro_message("Could not set gfx mode.");
      return -3;
   }

   // The display may have granted another size than the one asked for.
   backbuffer = create_bitmap_ex(COLOUR_DEPTH, SCREEN_W, SCREEN_H);
   if (!backbuffer)
      return -4;

   set_window_title(WINDOW_TITLE);

   //--------------------------------------------------------------------------
   // Main loop: the examples, until Esc is pressed and released
   //--------------------------------------------------------------------------
   init_gradient_list(&list);
   run_example_sequence(backbuffer, &list);

   //--------------------------------------------------------------------------
   // Shutdown
   //--------------------------------------------------------------------------
   destroy_bitmap(backbuffer);
   backbuffer = nullptr;
   set_gfx_mode(GFX_TEXT, 80, 25, 0, 0);
   remove_keyboard();
   allegro_exit();
   return 0;
}
END_OF_MAIN()
