// The layers of the frame that drawing.cpp puts together, each drawn by a
// file of its own, and the colours they share.
#ifndef VELMORA_EDIT_DRAWING_PARTS_H
#define VELMORA_EDIT_DRAWING_PARTS_H

#include "edit/editor.h"

struct BITMAP;

// Colours at the screen's depth, made once the graphics mode is set.
struct FRAME_COLOURS {
   int dark, light, selected, beside_canvas, status, status_text, problem_text, panel, panel_border, panel_keys,
      panel_text;
};

FRAME_COLOURS frame_colours();

// The handles of the sources over the view, the selected one's reach drawn
// as an outline, and markers at the view's edge for sources beyond it.
void draw_handles(BITMAP *frame, const EDITOR &editor, const FRAME_COLOURS &palette);

// The help: the commands of the key table for where the keys act now.
void draw_help(BITMAP *frame, const EDITOR &editor, const FRAME_COLOURS &palette);

// The colour picker and the value form, where they are open.
void draw_picker(BITMAP *frame, const EDITOR &editor, const FRAME_COLOURS &palette);
void draw_form(BITMAP *frame, const EDITOR &editor, const FRAME_COLOURS &palette);

#endif // VELMORA_EDIT_DRAWING_PARTS_H
