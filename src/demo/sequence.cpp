// The demonstration: examples in turn, stepped with Space, left with Esc.

#include "sequence.h"

#include <allegro.h>

void wait_for_key_tap(int scancode)
{
   const bool polled = keyboard_needs_poll();

   while (!key[scancode]) {
      if (polled)
         poll_keyboard();
   }
   while (key[scancode]) {
      if (polled)
         poll_keyboard();
   }
}

void run_example_sequence(BITMAP *, GRADIENT_LIST *)
{
   wait_for_key_tap(KEY_ESC);
}
