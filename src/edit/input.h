// The keyboard, the mouse and the close button, read from Allegro and turned
// into the editor's actions.
//
// Every key press, button press and release, movement and turn of the wheel
// is taken the moment Allegro's input thread sees it, with the modifiers held
// at that moment and the pointer's position, and queued in order (keys in
// Allegro's key buffer, the mouse in a queue of its own; keys are acted on
// first). So a key pressed together with Ctrl keeps its Ctrl however quickly
// both are let go, and a click however short is a press and a release.
#ifndef VELMORA_EDIT_INPUT_H
#define VELMORA_EDIT_INPUT_H

#include "edit/editor.h"

// Installs the callbacks (Allegro's keyboard and mouse must be installed).
// The keyboard's low-level callback is left to others.
void start_input();

// Removes them, for as long as one of Allegro's dialogs reads the keyboard
// and the mouse itself; resume_input() installs them again, forgetting what
// happened meanwhile.
void pause_input();
void resume_input();

// For set_close_button_callback(): notes a click on the window's close
// button, to be acted on by the next read_input(). Called on Allegro's own
// thread.
void note_close_button();

// Acts on everything the user did since the last call, in order. Returns
// whether anything was done.
bool read_input(EDITOR *editor);

#endif // VELMORA_EDIT_INPUT_H
