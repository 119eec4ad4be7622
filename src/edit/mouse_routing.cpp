// Each part's share of the mouse as a row of one table, in the order of the
// key contexts (the picker and the form are never open together: each opens
// from the canvas's keys alone).

#include "edit/mouse_routing.h"

#include "edit/key_bindings.h"

namespace {

// What a part does with the mouse while it has it.
struct MOUSE_PART {
   void (*press_left)(EDITOR *editor, int x, int y);
   void (*press_right)(EDITOR *editor, int x, int y);
   void (*move)(EDITOR *editor, int x, int y);
   void (*release_left)(EDITOR *editor);
};

void picker_press_left(EDITOR *e, int x, int y) { picker_press(&e->picker, e, x, y); }
void picker_press_right(EDITOR *e, int, int) { close_picker(&e->picker, e); }
void picker_drag(EDITOR *e, int x, int y) { picker_move(&e->picker, e, x, y); }
// The picker's drag ends, and so does a pan begun with the middle button.
void picker_release_left(EDITOR *e)
{
   picker_release(&e->picker, e);
   canvas_release_left(e);
}

void form_press_left(EDITOR *e, int x, int y) { form_press(&e->form, e, x, y); }
void form_press_right(EDITOR *e, int, int) { close_form(&e->form); }

const MOUSE_PART PARTS[KEY_CONTEXTS] = {
   /* ON_CANVAS */ {canvas_press_left, canvas_press_right, canvas_move, canvas_release_left},
   /* IN_PICKER */ {picker_press_left, picker_press_right, picker_drag, picker_release_left},
   /* IN_FORM */ {form_press_left, form_press_right, canvas_move, canvas_release_left},
};

const MOUSE_PART &owner(const EDITOR &e)
{
   return PARTS[key_context(e)];
}

// The help closes on any click, and the click does nothing more.
bool help_takes_click(EDITOR *e)
{
   if (!e->help_shown)
      return false;
   begin_action(e);
   e->help_shown = false;
   return true;
}

} // namespace

void press_left(EDITOR *e, int x, int y)
{
   if (!help_takes_click(e))
      owner(*e).press_left(e, x, y);
}

void press_right(EDITOR *e, int x, int y)
{
   if (!help_takes_click(e))
      owner(*e).press_right(e, x, y);
}

void move_pointer(EDITOR *e, int x, int y)
{
   e->pointer_x = x;
   e->pointer_y = y;
   owner(*e).move(e, x, y);
}

void release_left(EDITOR *e)
{
   owner(*e).release_left(e);
}
