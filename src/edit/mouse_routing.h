// The mouse, at window positions, handed to the part of the window that
// owns it now, as run_key() hands the keys (key_bindings.h): the mouse goes
// where the keys go. The help, while it is shown, closes on any click and
// takes it; else an open colour picker takes the left button and its drags,
// an open value form the left button's clicks, and either closes on a right
// click; else the canvas has them. The middle button, the wheel and Space
// are always the canvas's (canvas_mouse.h).
#ifndef VELMORA_EDIT_MOUSE_ROUTING_H
#define VELMORA_EDIT_MOUSE_ROUTING_H

#include "edit/canvas_mouse.h"
#include "edit/editor.h"

void press_left(EDITOR *editor, int x, int y);
void press_right(EDITOR *editor, int x, int y);
void move_pointer(EDITOR *editor, int x, int y); // notes where the pointer is, for every part
void release_left(EDITOR *editor);

#endif // VELMORA_EDIT_MOUSE_ROUTING_H
