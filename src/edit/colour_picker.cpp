#include "edit/colour_picker.h"

#include "edit/editor.h"

#include <algorithm>
#include <cctype>

using velmora::SOURCE;

namespace {

const std::size_t HEX_DIGITS = 6;

bool has_target(const EDITOR &e)
{
   return e.picker.target < e.document.sources.size();
}

// Gives the target (or the brush) the colour: while a drag goes on as a
// preview, else as one step to undo.
void give_colour(EDITOR *e, const COLOUR &colour, bool preview)
{
   if (!has_target(*e)) {
      e->brush.r = colour.r;
      e->brush.g = colour.g;
      e->brush.b = colour.b;
      return;
   }
   SOURCE s = e->document.sources[e->picker.target];
   s.r = colour.r;
   s.g = colour.g;
   s.b = colour.b;
   if (preview)
      preview_source(&e->document, e->picker.target, s);
   else
      change_source(&e->document, e->picker.target, s);
   select_source(e, e->picker.target);
}

int scaled(int offset, int length, int range)
{
   return std::min(std::max(offset, 0), length - 1) * range / (length - 1);
}

// The colour at a position of the square or the bar being dragged.
void pick_at(EDITOR *e, int x, int y)
{
   PICKER &p = e->picker;
   const int rx = x - p.left, ry = y - p.top;
   if (p.dragging == PICKER::SQUARE) {
      p.hsv.s = scaled(rx - PICKER_SQUARE.left, PICKER_SQUARE.width, 255);
      p.hsv.v = 255 - scaled(ry - PICKER_SQUARE.top, PICKER_SQUARE.height, 255);
   } else if (p.dragging == PICKER::HUE_BAR) {
      p.hsv.h = scaled(ry - PICKER_HUE_BAR.top, PICKER_HUE_BAR.height, 359);
   } else {
      return;
   }
   p.typed.clear();
   give_colour(e, rgb_of(p.hsv), true);
}

void take_colour_under(EDITOR *e, int x, int y)
{
   PICKER &p = e->picker;
   p.eyedropper = false;
   COLOUR colour;
   if (!e->colour_at || !e->colour_at(x, y, &colour)) {
      say(e, "no picture there: click on the canvas to take its colour", true);
      return;
   }
   p.hsv = hsv_of(colour, p.hsv);
   p.typed.clear();
   give_colour(e, colour, false);
   say(e, "took " + hex_text(colour) + " from the picture");
}

} // namespace

COLOUR picker_colour(const EDITOR &e)
{
   if (has_target(e)) {
      const SOURCE &s = e.document.sources[e.picker.target];
      return {s.r, s.g, s.b};
   }
   return {e.brush.r, e.brush.g, e.brush.b};
}

void toggle_picker(EDITOR *e)
{
   if (e->picker.open) {
      close_picker(e);
      return;
   }
   begin_action(e);
   e->help_shown = false;
   PICKER &p = e->picker;
   p = PICKER();
   p.open = true;
   p.target = e->selected;
   p.hsv = hsv_of(picker_colour(*e));
   // At the view's top right, away from the handles that are mostly further in.
   p.left = std::max(EDGE_INSET, e->view.width - PICKER_PANEL.width - EDGE_INSET);
   p.top = EDGE_INSET;
   say(e, has_target(*e) ? "colour of source " + std::to_string(p.target + 1) : "colour of new sources");
}

void close_picker(EDITOR *e)
{
   picker_release(e);
   e->picker.open = false;
}

void picker_press(EDITOR *e, int x, int y)
{
   begin_action(e);
   PICKER &p = e->picker;
   if (p.eyedropper) {
      take_colour_under(e, x, y);
      return;
   }
   const int rx = x - p.left, ry = y - p.top;
   if (!PICKER_PANEL.contains(rx, ry)) {
      close_picker(e);
      return;
   }
   if (PICKER_EYEDROPPER.contains(rx, ry)) {
      picker_toggle_eyedropper(e);
      return;
   }
   p.dragging = PICKER_SQUARE.contains(rx, ry)    ? PICKER::SQUARE
                : PICKER_HUE_BAR.contains(rx, ry) ? PICKER::HUE_BAR
                                                  : PICKER::NO_PART;
   if (has_target(*e))
      p.before = e->document.sources[p.target];
   pick_at(e, x, y);
}

void picker_move(EDITOR *e, int x, int y)
{
   pick_at(e, x, y);
}

void picker_release(EDITOR *e)
{
   PICKER &p = e->picker;
   if (p.dragging == PICKER::NO_PART)
      return;
   p.dragging = PICKER::NO_PART;
   if (has_target(*e))
      finish_preview(&e->document, p.target, p.before);
}

void picker_type(EDITOR *e, int character)
{
   PICKER &p = e->picker;
   const std::size_t digits = p.typed.size() - (!p.typed.empty() && p.typed[0] == '#');
   if (character == '#' && p.typed.empty())
      p.typed = "#";
   else if (character < 128 && std::isxdigit(character) && digits < HEX_DIGITS)
      p.typed += char(std::toupper(character));
}

void picker_erase(EDITOR *e)
{
   if (!e->picker.typed.empty())
      e->picker.typed.pop_back();
}

void picker_apply_typed(EDITOR *e)
{
   PICKER &p = e->picker;
   begin_action(e);
   if (p.typed.empty()) {
      close_picker(e);
      return;
   }
   COLOUR colour;
   if (!read_colour(p.typed, &colour)) {
      say(e, "type six hex digits, such as #3A7BD5, then Enter", true);
      return;
   }
   give_colour(e, colour, false);
   close_picker(e);
   say(e, (has_target(*e) ? "source " + std::to_string(p.target + 1) : std::string("new sources")) + ": " +
             hex_text(colour));
}

void picker_toggle_eyedropper(EDITOR *e)
{
   e->picker.eyedropper = !e->picker.eyedropper;
   if (e->picker.eyedropper)
      say(e, "click on the picture to take its colour");
}
