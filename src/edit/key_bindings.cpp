// The small adapters between a key's argument and the editor's actions (each
// named after its action, NAME_key), the table itself, then the lookup of a
// key and the help written from the table.

#include "edit/key_bindings.h"

#include <allegro.h>

#include <algorithm>

namespace {

// run_key() passes Shift as the third argument. An adapter that leaves it unnamed acts alike with
// and without Shift: Shift+1 still chooses a kind, since a PLAIN binding accepts Shift.
void kind_key(EDITOR *e, int argument, bool) { choose_kind(e, argument); }
void neighbour_key(EDITOR *e, int argument, bool) { select_neighbour(e, argument); }
void reorder_key(EDITOR *e, int argument, bool) { reorder_selected(e, argument); }
// nudge() takes the step across, then the step down, so each adapter fills one and gives 0 for the
// other. The argument is only a direction, -1 or +1; the length of the step is left to nudge() and
// `fine`.
void move_left_right_key(EDITOR *e, int argument, bool fine) { nudge(e, argument, 0, fine); }
void move_up_down_key(EDITOR *e, int argument, bool fine) { nudge(e, 0, argument, fine); }
// The second value given to change_channel() is the channel: 0 red, 1 green, 2 blue. The argument
// is UP or DOWN from the table.
void red_key(EDITOR *e, int argument, bool fine) { change_channel(e, 0, argument, fine); }
void green_key(EDITOR *e, int argument, bool fine) { change_channel(e, 1, argument, fine); }
void blue_key(EDITOR *e, int argument, bool fine) { change_channel(e, 2, argument, fine); }
void size_key(EDITOR *e, int argument, bool fine) { change_size(e, argument, fine); }
void curve_key(EDITOR *e, int, bool) { cycle_curve(e); }
void picker_key(EDITOR *e, int, bool) { toggle_picker(&e->picker, e); }
void form_key(EDITOR *e, int, bool) { open_form(&e->form, e); }
void delete_key(EDITOR *e, int, bool) { delete_selected(e); }
void duplicate_key(EDITOR *e, int, bool) { duplicate_selected(e); }
void undo_key(EDITOR *e, int, bool) { undo_change(e); }
void redo_key(EDITOR *e, int, bool) { redo_change(e); }
void save_key(EDITOR *e, int, bool) { save_gradient(e); }
void save_as_key(EDITOR *e, int, bool) { save_gradient_as(e); }
void export_key(EDITOR *e, int, bool) { export_picture(e); }
void open_key(EDITOR *e, int, bool) { open_gradient(e); }
void background_key(EDITOR *e, int, bool) { open_background(e); }
void no_background_key(EDITOR *e, int, bool) { drop_background(e); }
void blend_key(EDITOR *e, int, bool) { cycle_blend(e); }
void new_key(EDITOR *e, int, bool) { new_gradient(e); }
void zoom_key(EDITOR *e, int argument, bool) { zoom_step(e, argument); }
void actual_size_key(EDITOR *e, int, bool) { zoom_actual_size(e); }
void fit_key(EDITOR *e, int, bool) { zoom_to_fit(e); }
void handles_key(EDITOR *e, int, bool) { toggle_handles(e); }
void help_key(EDITOR *e, int, bool) { toggle_help(e); }
void fine_key(EDITOR *e, int, bool) { toggle_fine_view(e); }
void light_key(EDITOR *e, int, bool) { toggle_linear_light(e); }
void escape_key(EDITOR *e, int, bool) { press_escape(e); }

// The picker's own functions take its state, and the editor as well where they are given `e`;
// erasing a digit needs the state alone.
void picker_apply_key(EDITOR *e, int, bool) { picker_apply_typed(&e->picker, e); }
void picker_erase_key(EDITOR *e, int, bool) { picker_erase(&e->picker); }
void picker_eyedropper_key(EDITOR *e, int, bool) { picker_toggle_eyedropper(&e->picker, e); }
// Esc closes the help first where it is shown.
void picker_close_key(EDITOR *e, int, bool)
{
   if (e->help_shown)
      e->help_shown = false;
   else
      close_picker(&e->picker, e);
}

void form_apply_key(EDITOR *e, int, bool) { form_apply(&e->form, e); }
void form_erase_key(EDITOR *e, int, bool) { form_erase(&e->form); }
// Shift turns the direction round instead of making a step fine: Tab gives +1 and Shift+Tab -1.
// The arrows share this adapter, so Shift+Up gives +1.
void form_field_key(EDITOR *e, int argument, bool fine) { form_next_field(&e->form, fine ? -argument : argument); }
void form_close_key(EDITOR *e, int, bool)
{
   // With the help shown, the first Esc hides it and leaves the form open; a second one closes the
   // form.
   if (e->help_shown)
      e->help_shown = false;
   else
      close_form(&e->form);
}

// Signs for a value that grows or shrinks, not for directions on the screen: the Up arrow's
// binding is -1, because it moves a source towards smaller rows.
const int UP = 1, DOWN = -1;

} // namespace

// Indexed by KEY_CONTEXT, so the order must be that of the enum. A context added there needs its
// heading here: the array would still compile without it, but hold a null pointer that the help
// functions turn into a string.
const char *const CONTEXT_HEADINGS[KEY_CONTEXTS] = {
   "On the canvas",
   "In the colour picker (C)",
   "In the value form (Enter)",
};

// The help shows the rows of a context in the order they have here, and run_key() takes the first
// binding that fits, so two rows of one context must not claim the same key with the same
// modifiers. A row with nullptr for its action must keep its bindings empty, since run_key() calls
// the action without testing it. A row has room for four bindings; those left out are zero, which
// means no key.
const COMMAND COMMANDS[] = {
   {ON_CANVAS, "left click", "add a source of the chosen kind there; drag to place it", nullptr, {}},
   {ON_CANVAS, "left drag", "on a handle, a line or an edge marker: move its source (past the edge too)", nullptr, {}},
   {ON_CANVAS, "wheel", "radius of the source pointed at (or selected) +-8 (Shift: 1)", nullptr, {}},
   {ON_CANVAS, "right click", "on a handle: delete its source", nullptr, {}},
   {ON_CANVAS, "Ctrl+wheel", "zoom in or out about the pointer", nullptr, {}},
   {ON_CANVAS, "middle drag", "move the view (or left drag with Space held)", nullptr, {}},
   {ON_CANVAS, "1 2 3 4", "kind of new sources: ambient, point, hline, vline", kind_key,
    {{KEY_1, PLAIN, GS_AMBIENT}, {KEY_2, PLAIN, GS_POINT}, {KEY_3, PLAIN, GS_HLINE}, {KEY_4, PLAIN, GS_VLINE}}},
   {ON_CANVAS, "PgUp PgDn", "select the source before or after (ambient ones too)", neighbour_key,
    {{KEY_PGUP, PLAIN, -1}, {KEY_PGDN, PLAIN, +1}}},
   {ON_CANVAS, "Ctrl+PgUp Ctrl+PgDn", "move the selected source earlier or later in the list", reorder_key,
    {{KEY_PGUP, CTRL, -1}, {KEY_PGDN, CTRL, +1}}},
   {ON_CANVAS, "Left Right", "move the selected source 8 pixels (Shift: 1)", move_left_right_key,
    {{KEY_LEFT, PLAIN, -1}, {KEY_RIGHT, PLAIN, +1}}},
   {ON_CANVAS, "Up Down", "move it up or down the same way", move_up_down_key,
    {{KEY_UP, PLAIN, -1}, {KEY_DOWN, PLAIN, +1}}},
   {ON_CANVAS, "Q A", "red of the selected source (or of new ones) +8 -8 (Shift: 1)", red_key,
    {{KEY_Q, PLAIN, UP}, {KEY_A, PLAIN, DOWN}}},
   {ON_CANVAS, "W S", "green, the same way", green_key, {{KEY_W, PLAIN, UP}, {KEY_S, PLAIN, DOWN}}},
   {ON_CANVAS, "E D", "blue, the same way", blue_key, {{KEY_E, PLAIN, UP}, {KEY_D, PLAIN, DOWN}}},
   {ON_CANVAS, "= -", "radius +8 -8, ambient intensity +5 -5 % (Shift: 1)", size_key,
    {{KEY_EQUALS, PLAIN, UP}, {KEY_MINUS, PLAIN, DOWN}, {KEY_PLUS_PAD, PLAIN, UP}, {KEY_MINUS_PAD, PLAIN, DOWN}}},
   {ON_CANVAS, "F", "the selected source's fall-off: linear, smooth, sharp, soft, light", curve_key,
    {{KEY_F, PLAIN, 0}}},
   {ON_CANVAS, "C", "colour picker for the selected source (or new ones)", picker_key, {{KEY_C, PLAIN, 0}}},
   {ON_CANVAS, "Enter", "type the selected source's exact values", form_key,
    {{KEY_ENTER, PLAIN, 0}, {KEY_ENTER_PAD, PLAIN, 0}}},
   {ON_CANVAS, "Delete", "delete the selected source", delete_key, {{KEY_DEL, PLAIN, 0}, {KEY_DEL_PAD, PLAIN, 0}}},
   {ON_CANVAS, "Ctrl+D", "duplicate the selected source", duplicate_key, {{KEY_D, CTRL, 0}}},
   {ON_CANVAS, "Ctrl+Z", "undo the last change, as far back as you like", undo_key, {{KEY_Z, CTRL, 0}}},
   {ON_CANVAS, "Ctrl+Y", "redo what was undone", redo_key, {{KEY_Y, CTRL, 0}}},
   {ON_CANVAS, "Ctrl+S", "save (the first time without a file: asks for a name)", save_key, {{KEY_S, CTRL, 0}}},
   {ON_CANVAS, "Ctrl+Shift+S", "save under another name", save_as_key, {{KEY_S, CTRL_SHIFT, 0}}},
   {ON_CANVAS, "Ctrl+E", "export the picture as a PNG file beside the sources file", export_key,
    {{KEY_E, CTRL, 0}}},
   {ON_CANVAS, "Ctrl+O", "open another sources file (asks first if there are unsaved changes)", open_key,
    {{KEY_O, CTRL, 0}}},
   {ON_CANVAS, "Ctrl+N", "start a new gradient (asks first the same way)", new_key, {{KEY_N, CTRL, 0}}},
   {ON_CANVAS, "Ctrl+B", "lay the light over a PNG picture: the canvas takes its size", background_key,
    {{KEY_B, CTRL, 0}}},
   {ON_CANVAS, "Ctrl+Shift+B", "drop the background picture: the light alone", no_background_key,
    {{KEY_B, CTRL_SHIFT, 0}}},
   {ON_CANVAS, "B", "blend over the background: add, multiply, screen", blend_key, {{KEY_B, PLAIN, 0}}},
   {ON_CANVAS, "Ctrl+= Ctrl+-", "zoom in or out", zoom_key,
    {{KEY_EQUALS, CTRL, UP}, {KEY_MINUS, CTRL, DOWN}, {KEY_PLUS_PAD, CTRL, UP}, {KEY_MINUS_PAD, CTRL, DOWN}}},
   {ON_CANVAS, "Ctrl+1", "zoom to 100 %: one screen pixel a canvas pixel", actual_size_key, {{KEY_1, CTRL, 0}}},
   {ON_CANVAS, "Ctrl+0", "zoom to fit the whole canvas", fit_key, {{KEY_0, CTRL, 0}}},
   {ON_CANVAS, "F2", "fine preview (sums never truncated, dithered) or classic", fine_key, {{KEY_F2, PLAIN, 0}}},
   {ON_CANVAS, "F3", "linear light or sRGB for the fine preview", light_key, {{KEY_F3, PLAIN, 0}}},
   {ON_CANVAS, "Tab", "hide or show the handles", handles_key, {{KEY_TAB, PLAIN, 0}}},
   {ON_CANVAS, "F1", "show or hide this help (a click closes it too)", help_key, {{KEY_F1, PLAIN, 0}}},
   {ON_CANVAS, "Esc", "quit (asks again first if there are unsaved changes)", escape_key, {{KEY_ESC, PLAIN, 0}}},

   {IN_PICKER, "click, drag", "in the square: saturation and value; on the bar: hue (one step to undo)", nullptr,
    {}},
   {IN_PICKER, "# 0-9 A-F", "type a colour as #RRGGBB", nullptr, {}},
   {IN_PICKER, "Enter", "apply the colour typed and close", picker_apply_key,
    {{KEY_ENTER, PLAIN, 0}, {KEY_ENTER_PAD, PLAIN, 0}}},
   {IN_PICKER, "Backspace", "erase the last digit typed", picker_erase_key, {{KEY_BACKSPACE, PLAIN, 0}}},
   {IN_PICKER, "I", "eyedropper: the next click takes the picture's colour there", picker_eyedropper_key,
    {{KEY_I, PLAIN, 0}}},
   {IN_PICKER, "F1", "show or hide these keys", help_key, {{KEY_F1, PLAIN, 0}}},
   {IN_PICKER, "Esc", "close the picker (so does a click outside it)", picker_close_key, {{KEY_ESC, PLAIN, 0}}},

   {IN_FORM, "letters, digits", "type into the field: a kind, a number, #RRGGBB, R G B or a curve", nullptr, {}},
   {IN_FORM, "Tab Down, Up", "the next field, the one before (Shift+Tab too)", form_field_key,
    {{KEY_TAB, PLAIN, +1}, {KEY_DOWN, PLAIN, +1}, {KEY_UP, PLAIN, -1}}},
   {IN_FORM, "Backspace", "erase the last character", form_erase_key, {{KEY_BACKSPACE, PLAIN, 0}}},
   {IN_FORM, "Enter", "check every field and apply them (one step to undo)", form_apply_key,
    {{KEY_ENTER, PLAIN, 0}, {KEY_ENTER_PAD, PLAIN, 0}}},
   {IN_FORM, "F1", "show or hide these keys", help_key, {{KEY_F1, PLAIN, 0}}},
   {IN_FORM, "Esc", "close without a change (so does a click outside it)", form_close_key, {{KEY_ESC, PLAIN, 0}}},
};

// Counted here because the header declares the array without its length, so code elsewhere can
// neither take its size nor loop over it by range.
const std::size_t COMMAND_COUNT = sizeof COMMANDS / sizeof COMMANDS[0];

namespace {

// Decides whether the modifiers held fit a binding. For a given Ctrl and Shift only one of the
// three kinds fits, so S, Ctrl+S and Ctrl+Shift+S can be three commands whatever order their rows
// are in.
bool modifiers_match(HELD_WITH wanted, bool ctrl, bool shift)
{
   switch (wanted) {
   // Shift is let through, because run_key() hands it on as `fine`: Shift+Q matches the row of Q
   // and changes red by the small step.
   case PLAIN: return !ctrl;
   // Shift must be up, or Ctrl+Shift+S would stop at the row of Ctrl+S, which comes first. It also
   // means that Ctrl+Shift+= finds no zoom row.
   case CTRL: return ctrl && !shift;
   default: return ctrl && shift;
   }
}

} // namespace

KEY_CONTEXT key_context(const EDITOR &editor)
{
   // The form is asked first, so it would get the keys if both were open.
   return editor.form.open ? IN_FORM : editor.picker.open ? IN_PICKER : ON_CANVAS;
}

bool run_key(EDITOR *editor, int scancode, bool ctrl, bool shift)
{
   // Read once, before any action runs, because an action can change it: Esc in the picker closes
   // the picker, and the same press must not go on to the canvas's Esc, which quits.
   const KEY_CONTEXT context = key_context(*editor);
   // A plain search through the table, short enough for one key press. The test for scancode 0
   // skips unused bindings: they are zero, which also reads as PLAIN, so a key that arrives
   // without a scancode would otherwise match one and could call a null action.
   for (const COMMAND &command : COMMANDS)
      if (command.context == context)
         for (const KEY_BINDING &key : command.bindings)
            if (key.scancode != 0 && key.scancode == scancode && modifiers_match(key.modifiers, ctrl, shift)) {
               // Shift is passed on whatever the binding asked for. With a CTRL_SHIFT binding
               // `fine` is therefore true, and the actions bound that way ignore it.
               command.act(editor, key.argument, shift);
               return true;
            }
   return false;
}

bool type_key(EDITOR *editor, int character)
{
   // True means that the character was handed over, not that the field accepted it. On the canvas
   // there is no field, so it is dropped. read_keys() calls this only for characters 32 to 126
   // without Ctrl.
   switch (key_context(*editor)) {
   case IN_PICKER: picker_type(&editor->picker, character); return true;
   case IN_FORM: form_type(&editor->form, character); return true;
   default: return false;
   }
}

// The width of the help's first column, in characters.
const std::size_t KEYS_COLUMN = 20;

std::vector<std::string> help_lines()
{
   // The table is gone through once for each context, so rows are gathered under their heading
   // even if a context's rows were not next to each other.
   std::vector<std::string> lines;
   for (int context = 0; context < KEY_CONTEXTS; context++) {
      lines.push_back(std::string(CONTEXT_HEADINGS[context]) + ":");
      for (const COMMAND &command : COMMANDS)
         if (command.context == context) {
            std::string keys = command.keys;
            // Pads to the column's width but leaves at least one space: "Q A" grows from 3
            // characters to 20, "Ctrl+PgUp Ctrl+PgDn" from 19 to 20, and a text of 20 would become
            // 21 and push its description one place right.
            keys.resize(std::max(KEYS_COLUMN, keys.size() + 1), ' ');
            lines.push_back(keys + command.what);
         }
   }
   return lines;
}

// The table's texts go into the cells as they are, so a '|' in one of them would split its cell.
std::string help_markdown()
{
   std::string tables;
   for (int context = 0; context < KEY_CONTEXTS; context++) {
      // The empty line before a later heading ends the table above it; the first heading has none,
      // so that the text starts with it. The empty line after the heading keeps the table a block
      // of its own.
      tables += std::string(context ? "\n" : "") + "**" + CONTEXT_HEADINGS[context] + "**\n\n";
      tables += "| key or mouse | what it does |\n|---|---|\n";
      for (const COMMAND &command : COMMANDS)
         if (command.context == context)
            tables += std::string("| ") + command.keys + " | " + command.what + " |\n";
   }
   return tables;
}

namespace {

// Text for roff: every '-' a minus sign, as in the keys "= -" and "+-8".
std::string roff_text(const char *text)
{
   std::string out;
   // "+-8" becomes "+\-8". Other characters pass unchanged, so a backslash in the table would
   // reach roff as an escape. Both branches build a string because the conditional needs one type.
   for (; *text; text++)
      out += *text == '-' ? std::string("\\-") : std::string(1, *text);
   return out;
}

} // namespace

std::string help_roff()
{
   // .TP takes the line after it as the tag, so the keys must stay on one line. The description
   // starts a line of its own: one beginning with a full stop or an apostrophe would be read as a
   // request. The headings are not escaped, as they contain no '-'.
   std::string entries;
   for (int context = 0; context < KEY_CONTEXTS; context++) {
      entries += std::string(".SS ") + CONTEXT_HEADINGS[context] + "\n";
      for (const COMMAND &command : COMMANDS)
         if (command.context == context)
            entries += ".TP\n.B " + roff_text(command.keys) + "\n" + roff_text(command.what) + "\n";
   }
   return entries;
}
