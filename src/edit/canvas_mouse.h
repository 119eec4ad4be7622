// The mouse on the canvas, at window positions: the canvas's share of the
// mouse as mouse_routing.h hands it out (the canvas_ functions: when neither
// the help, the picker nor the form takes the event), and the middle button,
// the wheel and Space, which are the canvas's whatever is open.
#ifndef VELMORA_EDIT_CANVAS_MOUSE_H
#define VELMORA_EDIT_CANVAS_MOUSE_H

#include "edit/editor.h"

void canvas_press_left(EDITOR *editor, int x, int y);  // grab a handle, or add a source there
void canvas_move(EDITOR *editor, int x, int y);        // drags what was grabbed, or the view
void canvas_release_left(EDITOR *editor);              // ends a drag: one step to undo
void canvas_press_right(EDITOR *editor, int x, int y); // deletes the source whose handle is there

void press_middle(EDITOR *editor, int x, int y); // starts moving the view
void release_middle(EDITOR *editor);
// Changes the size of the source under the pointer (else the selected one,
// else the brush's) by `notches` steps; `fine`: steps of 1 (Shift held).
void turn_wheel(EDITOR *editor, int x, int y, int notches, bool fine);
// Zooms by `notches` steps, keeping what is under the pointer there (Ctrl held).
void zoom_wheel(EDITOR *editor, int x, int y, int notches);
// Space held or let go: while it is held, the left button moves the view.
void hold_space(EDITOR *editor, bool held);

#endif // VELMORA_EDIT_CANVAS_MOUSE_H
