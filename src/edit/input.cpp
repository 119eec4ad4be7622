// The callbacks run on Allegro's input thread and only write events into a
// ring that the main loop alone reads: one writer, one reader, no lock.

#include "edit/input.h"

#include "edit/key_bindings.h"

#include <allegro.h>

#include <atomic>
#include <cstddef>

namespace {

struct INPUT_EVENT {
   enum KIND { KEY, SPACE_DOWN, SPACE_UP, BUTTON_DOWN, BUTTON_UP, MOVE, WHEEL } kind;
   int scancode, character; // KEY
   bool ctrl, shift;        // KEY, WHEEL
   int button;              // BUTTON_*: 1 left, 2 right, 3 middle
   int x, y;                // the pointer's window position
   int notches;             // WHEEL: up is positive
};

// Room for the events of a busy second; beyond that, events are dropped.
const std::size_t RING_SIZE = 4096;
INPUT_EVENT ring[RING_SIZE];
std::atomic<std::size_t> written{0}, read_so_far{0};

std::atomic<int> close_button_clicks{0};
int last_wheel = 0; // the input thread's own

void push(const INPUT_EVENT &event)
{
   const std::size_t at = written.load(std::memory_order_relaxed);
   if (at - read_so_far.load(std::memory_order_acquire) >= RING_SIZE)
      return;
   ring[at % RING_SIZE] = event;
   written.store(at + 1, std::memory_order_release);
}

bool pop(INPUT_EVENT *event)
{
   const std::size_t at = read_so_far.load(std::memory_order_relaxed);
   if (at == written.load(std::memory_order_acquire))
      return false;
   *event = ring[at % RING_SIZE];
   read_so_far.store(at + 1, std::memory_order_release);
   return true;
}

bool peek_is_move()
{
   const std::size_t at = read_so_far.load(std::memory_order_relaxed);
   return at != written.load(std::memory_order_acquire) && ring[at % RING_SIZE].kind == INPUT_EVENT::MOVE;
}

int on_key(int key, int *scancode)
{
   INPUT_EVENT event = {};
   event.kind = INPUT_EVENT::KEY;
   event.scancode = *scancode;
   event.character = key;
   event.ctrl = key_shifts & KB_CTRL_FLAG;
   event.shift = key_shifts & KB_SHIFT_FLAG;
   push(event);
   return 0; // taken: nothing goes to Allegro's key buffer
}

void on_key_up_or_down(int scancode)
{
   if ((scancode & 0x7f) != KEY_SPACE)
      return;
   INPUT_EVENT event = {};
   event.kind = scancode & 0x80 ? INPUT_EVENT::SPACE_UP : INPUT_EVENT::SPACE_DOWN;
   push(event);
}

void on_mouse(int flags)
{
   INPUT_EVENT event = {};
   event.x = mouse_x;
   event.y = mouse_y;
   if (flags & MOUSE_FLAG_MOVE) {
      event.kind = INPUT_EVENT::MOVE;
      push(event);
   }
   const struct {
      int flag;
      INPUT_EVENT::KIND kind;
      int button;
   } buttons[] = {
      {MOUSE_FLAG_LEFT_DOWN, INPUT_EVENT::BUTTON_DOWN, 1},   {MOUSE_FLAG_LEFT_UP, INPUT_EVENT::BUTTON_UP, 1},
      {MOUSE_FLAG_RIGHT_DOWN, INPUT_EVENT::BUTTON_DOWN, 2},  {MOUSE_FLAG_RIGHT_UP, INPUT_EVENT::BUTTON_UP, 2},
      {MOUSE_FLAG_MIDDLE_DOWN, INPUT_EVENT::BUTTON_DOWN, 3}, {MOUSE_FLAG_MIDDLE_UP, INPUT_EVENT::BUTTON_UP, 3},
   };
   for (const auto &b : buttons)
      if (flags & b.flag) {
         event.kind = b.kind;
         event.button = b.button;
         push(event);
      }
   if (flags & MOUSE_FLAG_MOVE_Z) {
      event.kind = INPUT_EVENT::WHEEL;
      event.notches = mouse_z - last_wheel;
      event.ctrl = key_shifts & KB_CTRL_FLAG;
      event.shift = key_shifts & KB_SHIFT_FLAG;
      last_wheel = mouse_z;
      if (event.notches)
         push(event);
   }
}

void act(EDITOR *e, const INPUT_EVENT &event)
{
   switch (event.kind) {
   case INPUT_EVENT::KEY:
      if (!run_key(e, event.scancode, event.ctrl, event.shift) && event.character >= 32 && event.character < 127 &&
          !event.ctrl)
         type_key(e, event.character);
      break;
   case INPUT_EVENT::SPACE_DOWN:
   case INPUT_EVENT::SPACE_UP:
      hold_space(e, event.kind == INPUT_EVENT::SPACE_DOWN);
      break;
   case INPUT_EVENT::BUTTON_DOWN:
      if (event.button == 1)
         press_left(e, event.x, event.y);
      else if (event.button == 2)
         press_right(e, event.x, event.y);
      else
         press_middle(e, event.x, event.y);
      break;
   case INPUT_EVENT::BUTTON_UP:
      if (event.button == 1)
         release_left(e);
      else if (event.button == 3)
         release_middle(e);
      break;
   case INPUT_EVENT::MOVE:
      move_pointer(e, event.x, event.y);
      break;
   case INPUT_EVENT::WHEEL:
      if (event.ctrl)
         zoom_wheel(e, event.x, event.y, event.notches);
      else
         turn_wheel(e, event.x, event.y, event.notches, event.shift);
      break;
   }
}

bool read_close_button(EDITOR *e)
{
   const int clicks = close_button_clicks.exchange(0);
   for (int i = 0; i < clicks && !e->quitting; i++)
      press_close_button(e);
   return clicks > 0;
}

void forget_events()
{
   read_so_far.store(written.load(std::memory_order_acquire), std::memory_order_release);
}

} // namespace

void start_input()
{
   last_wheel = mouse_z;
   keyboard_ucallback = on_key;
   keyboard_lowlevel_callback = on_key_up_or_down;
   mouse_callback = on_mouse;
}

void pause_input()
{
   keyboard_ucallback = nullptr;
   keyboard_lowlevel_callback = nullptr;
   mouse_callback = nullptr;
}

void resume_input()
{
   forget_events();
   clear_keybuf();
   start_input();
}

void note_close_button()
{
   close_button_clicks++;
}

bool read_input(EDITOR *e)
{
   bool acted = false;
   INPUT_EVENT event;
   while (pop(&event) && !e->quitting) {
      if (event.kind == INPUT_EVENT::MOVE && peek_is_move())
         continue; // only the last of several moves in a row matters
      act(e, event);
      acted = true;
   }
   acted |= read_close_button(e);
   return acted;
}
