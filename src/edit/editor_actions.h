// What every part of the editor acts on, and the actions they share. The
// canvas (editor.h), the colour picker and the value form each keep a record
// of their own besides this one; the picker and the form see only this one,
// so that the editor above them hands them the keys (key_bindings.h) and the
// mouse (mouse_routing.h) without their knowing of it, nor of each other.
//
// New sources take the kind chosen with the keys 1 to 4 and the editor's
// current colour and radius (its "brush": white and 160 at the start, 50 %
// for ambient light). Selecting a source makes its colour and size the
// current ones, so the next source added matches the last one touched; with
// no source selected, the colour and size keys set the current ones alone.
#ifndef VELMORA_EDIT_EDITOR_ACTIONS_H
#define VELMORA_EDIT_EDITOR_ACTIONS_H

#include "edit/colour.h"
#include "edit/document.h"
#include "edit/handles.h"
#include "edit/view_transform.h"
#include <velmora/gradient.h>

#include <cstddef>
#include <functional>
#include <string>

// What new sources are made of.
struct BRUSH {
   int kind = GS_POINT;
   int r = 255, g = 255, b = 255;
   int radius = 160;
   int intensity = 50; // ambient light, in percent
};

// A source being dragged with the mouse.
struct DRAG {
   std::size_t index = NO_SOURCE; // NO_SOURCE: no drag under way
   velmora::SOURCE before{};      // the source as it was when the drag began
   long long offset_x = 0, offset_y = 0; // from the pointer's plane position to the source's
   bool placing = false;          // the source was added by this press: adding and placing are one step
};

// Which question about unsaved changes is waiting for the same action again.
enum class ASKED { NOTHING, QUIT, OPEN, NEW };

struct EDITING {
   DOCUMENT document;
   VIEWPORT view;                 // the canvas in the window
   std::size_t selected = NO_SOURCE;
   BRUSH brush;
   DRAG drag;
   ASKED asked = ASKED::NOTHING;
   std::string message;           // the status bar's first lines
   bool message_is_problem = false;
   bool help_shown = false;
   // The picture's colour at a window position, for the eyedropper: false
   // where the view shows no canvas. May be empty.
   std::function<bool(int x, int y, COLOUR *colour)> colour_at;
};

// A new action begins: the drag under way ends, and the question about
// unsaved changes and the message are forgotten.
void begin_action(EDITING *editing);

// Says something in the status bar.
void say(EDITING *editing, const std::string &message, bool problem = false);

// Selects the source (or none) and takes its colour and size as the brush's.
void select_source(EDITING *editing, std::size_t index);

// Ends a drag under way: one step to undo.
void finish_drag(EDITING *editing);

// One source in words: "point at 120, 80, #FF0000, radius 160", and its
// fall-off curve where it is not linear (", smooth").
std::string describe_source(const velmora::SOURCE &source);

#endif // VELMORA_EDIT_EDITOR_ACTIONS_H
