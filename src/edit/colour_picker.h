// The colour picker (key C): a panel over the view with a square of
// saturation (left to right) and value (bottom to top) for the hue chosen on
// a bar beside it, a swatch, a field for typing "#RRGGBB", and an eyedropper
// that takes the colour of the picture under the next click. It colours the
// selected source, or with none selected the next new one (the brush). Each
// change is one step to undo: a click or drag in the square or on the bar
// (however far it goes), a typed colour applied with Enter, a colour taken
// with the eyedropper. A click elsewhere closes it, and does nothing else.
#ifndef VELMORA_EDIT_COLOUR_PICKER_H
#define VELMORA_EDIT_COLOUR_PICKER_H

#include "edit/colour.h"
#include "sources/source.h"

#include <cstddef>
#include <string>

struct EDITING; // what it colours, and where it speaks (editor_actions.h)

// The panel's parts, in window pixels from its top left corner.
struct PICKER_BOX {
   int left, top, width, height;
   bool contains(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
};
const PICKER_BOX PICKER_PANEL = {0, 0, 256, 204};
const PICKER_BOX PICKER_SQUARE = {8, 24, 128, 128};
const PICKER_BOX PICKER_HUE_BAR = {144, 24, 16, 128};
const PICKER_BOX PICKER_SWATCH = {168, 24, 80, 32};
const PICKER_BOX PICKER_HEX_FIELD = {168, 64, 80, 14};
const PICKER_BOX PICKER_EYEDROPPER = {168, 86, 80, 14};
const int PICKER_TEXT_TOP = 160; // the lines of text below the square

struct PICKER {
   bool open = false;
   int left = 0, top = 0;         // the panel's place in the window
   std::size_t target = std::size_t(-1); // the source it colours, or none: the brush
   HSV_COLOUR hsv;                       // the colour as the square and the bar show it
   std::string typed;             // the hex field as typed so far; "" shows the colour's own
   bool eyedropper = false;       // the next click takes the picture's colour
   enum PART { NO_PART, SQUARE, HUE_BAR } dragging = NO_PART;
   velmora::SOURCE before{};      // the target as it was when the drag began
};

// The colour the picker colours: the target's, or the brush's.
COLOUR picker_colour(const PICKER &picker, const EDITING &editing);

// Opens the picker (for the selected source, or the brush), or closes it.
void toggle_picker(PICKER *picker, EDITING *editing);
void close_picker(PICKER *picker, EDITING *editing);

// The mouse while the picker is open, at window positions: a press in the
// square or on the bar starts a drag, the release ends it; a press outside
// the panel closes it.
void picker_press(PICKER *picker, EDITING *editing, int x, int y);
void picker_move(PICKER *picker, EDITING *editing, int x, int y);
void picker_release(PICKER *picker, EDITING *editing);

// The keys while the picker is open: a hex digit or '#' typed into the
// field, Backspace, Enter (applies what is typed and closes), and the
// eyedropper's key.
void picker_type(PICKER *picker, int character);
void picker_erase(PICKER *picker);
void picker_apply_typed(PICKER *picker, EDITING *editing);
void picker_toggle_eyedropper(PICKER *picker, EDITING *editing);

#endif // VELMORA_EDIT_COLOUR_PICKER_H
