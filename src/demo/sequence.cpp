// The demonstration: each example is computed behind a busy screen, shown with
// its prompts, and followed by a wait for Space (next example) or Esc (quit).
// The waits spin on the key[] array that Allegro keeps current.

#include "demo/sequence.h"

#include <allegro.h>

#include "demo/screens.h"
#include "sources/examples.h"

namespace {

using velmora::EXAMPLE_COUNT;

// Polls the keyboard where the driver needs it.
void update_keys(bool polled)
{
   if (polled)
      poll_keyboard();
}

// Spins until Esc or Space is down and returns which; Esc wins when both are.
int wait_for_space_or_esc()
{
   for (;;) {
      update_keys(keyboard_needs_poll());
      if (key[KEY_ESC])
         return KEY_ESC;
      if (key[KEY_SPACE])
         return KEY_SPACE;
   }
}

// Busy screen, render into the back buffer, one blit to the screen, prompts.
void show_example(BITMAP *backbuffer, GRADIENT_LIST *list, int index)
{
   draw_busy_screen();
   velmora::fill_example_list(list, index); // a source that cannot be added is left out
   render_gradient(backbuffer, list);
   blit(backbuffer, screen, 0, 0, 0, 0, backbuffer->w, backbuffer->h);
   free_gradient_list(list);

   const bool last = index == EXAMPLE_COUNT - 1;
   draw_prompts(!last, 1);
}

} // namespace

void wait_for_key_tap(int scancode)
{
   const bool polled = keyboard_needs_poll();

   while (!key[scancode])
      update_keys(polled);
   while (key[scancode])
      update_keys(polled);
}

void run_example_sequence(BITMAP *backbuffer, GRADIENT_LIST *list)
{
   for (int index = 0; index < EXAMPLE_COUNT; index++) {
      // Space ended the previous wait and is still down: step on its release.
      if (index > 0)
         wait_for_key_tap(KEY_SPACE);

      show_example(backbuffer, list, index);

      if (wait_for_space_or_esc() == KEY_ESC) {
         wait_for_key_tap(KEY_ESC); // Esc is down: end on its release
         return;
      }
   }

   // Space after the last example changes nothing; a whole Esc press ends.
   wait_for_key_tap(KEY_SPACE);
   wait_for_key_tap(KEY_ESC);
}
