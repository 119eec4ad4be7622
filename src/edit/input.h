// The keyboard, the mouse and the close button, read from Allegro and turned
// into the editor's actions. Keys come from Allegro's key buffer, so none is
// lost however briefly it is pressed; the mouse is looked at as it is now,
// and its buttons' and wheel's changes since the last look are acted on.
#ifndef VELMORA_EDIT_INPUT_H
#define VELMORA_EDIT_INPUT_H

#include "edit/editor.h"

// The mouse as it was at the last look.
struct POINTER {
   int x = -1, y = -1;
   int buttons = 0;
   int wheel = 0;
   bool seen = false; // false until the first look, when no button was down yet
};

// For set_close_button_callback(): notes a click on the window's close
// button, to be acted on by the next read_input(). Called on Allegro's own
// thread.
void note_close_button();

// Acts on everything the user did since the last call. Returns whether the
// window needs drawing again.
bool read_input(EDITOR *editor, POINTER *pointer);

#endif // VELMORA_EDIT_INPUT_H
