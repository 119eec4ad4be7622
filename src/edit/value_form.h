// The exact-value form (Enter): the selected source's kind, position, colour,
// radius and fall-off curve (by name; ambient light's is linear) as text
// fields to type into. Enter checks every field and applies them together,
// as one step to undo; a field that does not read keeps the form open, says
// why and takes the cursor. Esc, or a click outside the form, closes it
// without a change.
#ifndef VELMORA_EDIT_VALUE_FORM_H
#define VELMORA_EDIT_VALUE_FORM_H

#include "sources/source.h"

#include <cstddef>
#include <string>

struct EDITING; // the source it changes, and where it speaks (editor_actions.h)

enum FORM_FIELD { FORM_KIND, FORM_X, FORM_Y, FORM_COLOUR, FORM_RADIUS, FORM_CURVE, FORM_FIELDS };

// The layout, in window pixels from the form's top left corner: a title
// line, a line a field, and two lines for what is wrong.
const int FORM_WIDTH = 360;
const int FORM_LINE_HEIGHT = 14;
const int FORM_FIELD_LEFT = 112;
const int FORM_HEIGHT = (FORM_FIELDS + 3) * FORM_LINE_HEIGHT;

struct VALUE_FORM {
   bool open = false;
   int left = 0, top = 0; // its place in the window
   std::size_t target = std::size_t(-1);
   std::string fields[FORM_FIELDS];
   int focus = FORM_KIND;
   std::string problem; // why the last Enter did not apply, or ""
};

// What a field is called for a source of the kind typed in the form
// ("intensity %" for ambient light's X, "(ignored)" where the kind has none).
const char *form_label(const VALUE_FORM &form, int field);

// Opens the form for the selected source (none selected: says so).
void open_form(VALUE_FORM *form, EDITING *editing);
void close_form(VALUE_FORM *form);

// The keys while the form is open.
void form_type(VALUE_FORM *form, int character);
void form_erase(VALUE_FORM *form);
void form_next_field(VALUE_FORM *form, int direction); // +1 the next, -1 the one before
void form_apply(VALUE_FORM *form, EDITING *editing);

// A click while the form is open: on a field, the cursor goes there;
// outside the form, it closes.
void form_press(VALUE_FORM *form, EDITING *editing, int x, int y);

// Reads the form's fields into a source. Returns "" or what is wrong, with
// *wrong set to the field.
std::string read_form(const VALUE_FORM &form, velmora::SOURCE *source, int *wrong);

#endif // VELMORA_EDIT_VALUE_FORM_H
