// Keys come from Allegro's key buffer, so none is lost however briefly it is
// pressed; the modifiers held at the moment of the press are stamped on each
// key as it goes in (by keyboard_ucallback, on Allegro's input thread),
// because by the time the key is read they may have been let go. The mouse's
// presses, releases, moves and wheel turns are queued by mouse_callback on the
// same thread, each with the pointer's position, into a ring that the main
// loop alone reads: one writer, one reader, no lock.

#include "edit/input.h"

#include "edit/key_bindings.h"
#include "edit/mouse_routing.h"

#include <allegro.h>

#include <atomic>
#include <cstddef>

namespace {

// The modifiers stamped on a key in the buffer, above every Unicode character.
const int CTRL_STAMP = 1 << 28, SHIFT_STAMP = 1 << 29, STAMPS = CTRL_STAMP | SHIFT_STAMP;

struct MOUSE_EVENT {
   enum KIND { BUTTON_DOWN, BUTTON_UP, MOVE, WHEEL } kind;
   int button;     // BUTTON_*: 1 left, 2 right, 3 middle
   int x, y;       // the pointer's window position
   int notches;    // WHEEL: up is positive
   bool ctrl, shift; // WHEEL
};

// Room for the events of a busy second; beyond that, events are dropped.
const std::size_t RING_SIZE = 4096;
MOUSE_EVENT ring[RING_SIZE];
std::atomic<std::size_t> written{0}, read_so_far{0};

std::atomic<int> close_button_clicks{0};
int last_wheel = 0; // the input thread's own

void push(const MOUSE_EVENT &event)
{
   const std::size_t at = written.load(std::memory_order_relaxed);
   if (at - read_so_far.load(std::memory_order_acquire) >= RING_SIZE)
      return;
   ring[at % RING_SIZE] = event;
   written.store(at + 1, std::memory_order_release);
}

bool pop(MOUSE_EVENT *event)
{
   const std::size_t at = read_so_far.load(std::memory_order_relaxed);
   if (at == written.load(std::memory_order_acquire))
      return false;
   *event = ring[at % RING_SIZE];
   read_so_far.store(at + 1, std::memory_order_release);
   return true;
}

bool next_is_move()
{
   const std::size_t at = read_so_far.load(std::memory_order_relaxed);
   return at != written.load(std::memory_order_acquire) && ring[at % RING_SIZE].kind == MOUSE_EVENT::MOVE;
}

int stamp_modifiers(int key, int *)
{
   return key | (key_shifts & KB_CTRL_FLAG ? CTRL_STAMP : 0) | (key_shifts & KB_SHIFT_FLAG ? SHIFT_STAMP : 0);
}

void on_mouse(int flags)
{
   MOUSE_EVENT event = {};
   event.x = mouse_x;
   event.y = mouse_y;
   if (flags & MOUSE_FLAG_MOVE) {
      event.kind = MOUSE_EVENT::MOVE;
      push(event);
   }
   const struct {
      int flag;
      MOUSE_EVENT::KIND kind;
      int button;
   } buttons[] = {
      {MOUSE_FLAG_LEFT_DOWN, MOUSE_EVENT::BUTTON_DOWN, 1},   {MOUSE_FLAG_LEFT_UP, MOUSE_EVENT::BUTTON_UP, 1},
      {MOUSE_FLAG_RIGHT_DOWN, MOUSE_EVENT::BUTTON_DOWN, 2},  {MOUSE_FLAG_RIGHT_UP, MOUSE_EVENT::BUTTON_UP, 2},
      {MOUSE_FLAG_MIDDLE_DOWN, MOUSE_EVENT::BUTTON_DOWN, 3}, {MOUSE_FLAG_MIDDLE_UP, MOUSE_EVENT::BUTTON_UP, 3},
   };
   for (const auto &b : buttons)
      if (flags & b.flag) {
         event.kind = b.kind;
         event.button = b.button;
         push(event);
      }
   if (flags & MOUSE_FLAG_MOVE_Z) {
      event.kind = MOUSE_EVENT::WHEEL;
      event.notches = mouse_z - last_wheel;
      event.ctrl = key_shifts & KB_CTRL_FLAG;
      event.shift = key_shifts & KB_SHIFT_FLAG;
      last_wheel = mouse_z;
      if (event.notches)
         push(event);
   }
}

bool read_keys(EDITOR *e)
{
   bool acted = false;
   while (!e->quitting && keypressed()) {
      int scancode = 0;
      const int key = ureadkey(&scancode);
      const bool ctrl = key & CTRL_STAMP, shift = key & SHIFT_STAMP;
      const int character = key & ~STAMPS;
      if (!run_key(e, scancode, ctrl, shift) && character >= 32 && character < 127 && !ctrl)
         type_key(e, character);
      acted = true;
   }
   return acted;
}

void act(EDITOR *e, const MOUSE_EVENT &event)
{
   switch (event.kind) {
   case MOUSE_EVENT::BUTTON_DOWN:
      if (event.button == 1)
         press_left(e, event.x, event.y);
      else if (event.button == 2)
         press_right(e, event.x, event.y);
      else
         press_middle(e, event.x, event.y);
      break;
   case MOUSE_EVENT::BUTTON_UP:
      if (event.button == 1)
         release_left(e);
      else if (event.button == 3)
         release_middle(e);
      break;
   case MOUSE_EVENT::MOVE:
      move_pointer(e, event.x, event.y);
      break;
   case MOUSE_EVENT::WHEEL:
      if (event.ctrl)
         zoom_wheel(e, event.x, event.y, event.notches);
      else
         turn_wheel(e, event.x, event.y, event.notches, event.shift);
      break;
   }
}

bool read_mouse(EDITOR *e)
{
   // A look at the mouse as the program has it; what came before is acted on now.
   if (mouse_needs_poll())
      poll_mouse();
   hold_space(e, key[KEY_SPACE]);
   bool acted = false;
   MOUSE_EVENT event;
   while (!e->quitting && pop(&event)) {
      if (event.kind == MOUSE_EVENT::MOVE && next_is_move())
         continue; // only the last of several moves in a row matters
      act(e, event);
      acted = true;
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

} // namespace

void start_input()
{
   last_wheel = mouse_z;
   keyboard_ucallback = stamp_modifiers;
   mouse_callback = on_mouse;
}

void pause_input()
{
   keyboard_ucallback = nullptr;
   mouse_callback = nullptr;
}

void resume_input()
{
   read_so_far.store(written.load(std::memory_order_acquire), std::memory_order_release);
   clear_keybuf();
   start_input();
}

void note_close_button()
{
   close_button_clicks++;
}

bool read_input(EDITOR *e)
{
   bool acted = read_keys(e);
   acted |= read_close_button(e);
   acted |= read_mouse(e);
   return acted;
}
