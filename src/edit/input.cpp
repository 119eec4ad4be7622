// Keys first, in the order they were pressed, then the close button, then the
// mouse: its buttons pressed, the pointer's movement, the buttons released
// and the wheel's turn.

#include "edit/input.h"

#include "edit/key_bindings.h"

#include <allegro.h>

#include <atomic>

namespace {

std::atomic<int> close_button_clicks{0};

const int LEFT_BUTTON = 1, RIGHT_BUTTON = 2;

bool read_keys(EDITOR *e)
{
   bool acted = false;
   while (keypressed()) {
      int scancode = 0;
      ureadkey(&scancode);
      const bool ctrl = key_shifts & KB_CTRL_FLAG, shift = key_shifts & KB_SHIFT_FLAG;
      acted |= run_key(e, scancode, ctrl, shift);
   }
   return acted;
}

bool read_close_button(EDITOR *e)
{
   const int clicks = close_button_clicks.exchange(0);
   for (int i = 0; i < clicks && !e->quitting; i++)
      press_close_button(e);
   return clicks > 0;
}

bool read_mouse(EDITOR *e, POINTER *last)
{
   if (mouse_needs_poll())
      poll_mouse();
   const POINTER now = {mouse_x, mouse_y, mouse_b, mouse_z, true};
   if (!last->seen) // the wheel's count starts here; a button already down is a press
      last->wheel = now.wheel;
   const int pressed = now.buttons & ~last->buttons, released = last->buttons & ~now.buttons;
   const bool moved = now.x != last->x || now.y != last->y;
   bool acted = false;
   if (pressed & LEFT_BUTTON) {
      press_left(e, now.x, now.y);
      acted = true;
   }
   if (pressed & RIGHT_BUTTON) {
      press_right(e, now.x, now.y);
      acted = true;
   }
   if (moved && e->drag.index != NO_SOURCE) {
      move_pointer(e, now.x, now.y);
      acted = true;
   }
   if (released & LEFT_BUTTON) {
      release_left(e);
      acted = true;
   }
   if (now.wheel != last->wheel) {
      turn_wheel(e, now.x, now.y, now.wheel - last->wheel, key_shifts & KB_SHIFT_FLAG);
      acted = true;
   }
   *last = now;
   return acted;
}

} // namespace

void note_close_button()
{
   close_button_clicks++;
}

bool read_input(EDITOR *e, POINTER *pointer)
{
   bool acted = read_keys(e);
   acted |= read_close_button(e);
   acted |= read_mouse(e, pointer);
   return acted;
}
