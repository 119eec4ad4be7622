/*
 * Turns clicks, drags and typed digits into a colour for one source or for the brush. A press
 * records the source as it was and picks at once, moves preview further colours, and the release
 * hands the recorded state to finish_preview(), so a drag must pass through these in order. Typed
 * and eyedropper colours skip the preview and go through change_source(). The picker keeps its own
 * hue, saturation and value, because a grey or black colour alone could not restore the position
 * on the square and bar.
 */
#include "edit/colour_picker.h"

#include "edit/editor_actions.h"

#include <algorithm>
#include <cctype>

using velmora::SOURCE;

namespace {

const std::size_t HEX_DIGITS = 6;

bool has_target(const PICKER &p, const EDITING &e)
{
   // The default target, size_t(-1), is never below the size, so it means the brush; so does an
   // index past the end of the list.
   return p.target < e.document.sources.size();
}

// Gives the target (or the brush) the colour: while a drag goes on as a
// preview, else as one step to undo.
void give_colour(const PICKER &p, EDITING *e, const COLOUR &colour, bool preview)
{
   if (!has_target(p, *e)) {
      e->brush.r = colour.r;
      e->brush.g = colour.g;
      e->brush.b = colour.b;
      return;
   }
   // Works on a copy, so position, kind and size stay as they are.
   SOURCE s = e->document.sources[p.target];
   s.r = colour.r;
   s.g = colour.g;
   s.b = colour.b;
   if (preview)
      preview_source(&e->document, p.target, s);
   else
      change_source(&e->document, p.target, s);
   select_source(e, p.target);
}

int scaled(int offset, int length, int range)
{
   // Offsets outside the part stick to its ends: with length 128 and range 255, offset 64 gives
   // 128, and both 127 and 200 give 255.
   return std::min(std::max(offset, 0), length - 1) * range / (length - 1);
}

// The colour at a position of the square or the bar being dragged.
void pick_at(PICKER *p, EDITING *e, int x, int y)
{
   const int rx = x - p->left, ry = y - p->top;
   if (p->dragging == PICKER::SQUARE) {
      p->hsv.s = scaled(rx - PICKER_SQUARE.left, PICKER_SQUARE.width, 255);
      // Window y grows downwards while value grows upwards, hence the subtraction.
      p->hsv.v = 255 - scaled(ry - PICKER_SQUARE.top, PICKER_SQUARE.height, 255);
   } else if (p->dragging == PICKER::HUE_BAR) {
      p->hsv.h = scaled(ry - PICKER_HUE_BAR.top, PICKER_HUE_BAR.height, 359);
   } else {
      // With no drag going on nothing changes, so picker_move() may be called for every mouse
      // move.
      return;
   }
   // Drops half-typed text, so that the field shows the picked colour again.
   p->typed.clear();
   give_colour(*p, e, rgb_of(p->hsv), true);
}

void take_colour_under(PICKER *p, EDITING *e, int x, int y)
{
   // One click uses up the eyedropper, even when there is no picture under it.
   p->eyedropper = false;
   COLOUR colour;
   if (!e->colour_at || !e->colour_at(x, y, &colour)) {
      say(e, "no picture there: click on the canvas to take its colour", true);
      return;
   }
   // The old hsv serves as hint: taking a grey keeps the bar's hue where it was.
   p->hsv = hsv_of(colour, p->hsv);
   p->typed.clear();
   give_colour(*p, e, colour, false);
   say(e, "took " + hex_text(colour) + " from the picture");
}

} // namespace

COLOUR picker_colour(const PICKER &p, const EDITING &e)
{
   if (has_target(p, e)) {
      const SOURCE &s = e.document.sources[p.target];
      return {s.r, s.g, s.b};
   }
   return {e.brush.r, e.brush.g, e.brush.b};
}

void toggle_picker(PICKER *p, EDITING *e)
{
   if (p->open) {
      close_picker(p, e);
      return;
   }
   begin_action(e);
   e->help_shown = false;
   *p = PICKER();
   p->open = true;
   p->target = e->selected;
   // Needs target set first. The hint is a fresh picker's hue 0, so a grey opens with the bar at
   // 0.
   p->hsv = hsv_of(picker_colour(*p, *e));
   // At the view's top right, away from the handles that are mostly further in.
   p->left = std::max(EDGE_INSET, e->view.width - PICKER_PANEL.width - EDGE_INSET);
   p->top = EDGE_INSET;
   say(e, has_target(*p, *e) ? "colour of source " + std::to_string(p->target + 1) : "colour of new sources");
}

void close_picker(PICKER *p, EDITING *e)
{
   // Ends a drag still going on, so that its preview is finished before the panel goes.
   picker_release(p, e);
   p->open = false;
}

void picker_press(PICKER *p, EDITING *e, int x, int y)
{
   begin_action(e);
   // Tested before the panel's bounds; otherwise a click on the picture would close the picker
   // instead of taking a colour.
   if (p->eyedropper) {
      take_colour_under(p, e, x, y);
      return;
   }
   const int rx = x - p->left, ry = y - p->top;
   if (!PICKER_PANEL.contains(rx, ry)) {
      close_picker(p, e);
      return;
   }
   if (PICKER_EYEDROPPER.contains(rx, ry)) {
      picker_toggle_eyedropper(p, e);
      return;
   }
   p->dragging = PICKER_SQUARE.contains(rx, ry)    ? PICKER::SQUARE
                 : PICKER_HUE_BAR.contains(rx, ry) ? PICKER::HUE_BAR
                                                   : PICKER::NO_PART;
   // Must come before pick_at(), which already previews a new colour on the source.
   if (has_target(*p, *e))
      p->before = e->document.sources[p->target];
   pick_at(p, e, x, y);
}

void picker_move(PICKER *p, EDITING *e, int x, int y)
{
   pick_at(p, e, x, y);
}

void picker_release(PICKER *p, EDITING *e)
{
   // Makes a release without a drag do nothing, which close_picker() relies on.
   if (p->dragging == PICKER::NO_PART)
      return;
   p->dragging = PICKER::NO_PART;
   if (has_target(*p, *e))
      finish_preview(&e->document, p->target, p->before);
}

void picker_type(PICKER *p, int character)
{
   // A leading '#' is not counted: "#3A7" holds 3 digits, leaving room for 3 more.
   const std::size_t digits = p->typed.size() - (!p->typed.empty() && p->typed[0] == '#');
   if (character == '#' && p->typed.empty())
      p->typed = "#";
   else if (character < 128 && std::isxdigit(character) && digits < HEX_DIGITS)
      p->typed += char(std::toupper(character));
}

void picker_erase(PICKER *p)
{
   if (!p->typed.empty())
      p->typed.pop_back();
}

void picker_apply_typed(PICKER *p, EDITING *e)
{
   begin_action(e);
   // Enter with nothing typed just closes and leaves the colour alone.
   if (p->typed.empty()) {
      close_picker(p, e);
      return;
   }
   COLOUR colour;
   // Incomplete text, such as "#3A7", keeps the picker open with the text in place for correction.
   if (!read_colour(p->typed, &colour)) {
      say(e, "type six hex digits, such as #3A7BD5, then Enter", true);
      return;
   }
   give_colour(*p, e, colour, false);
   close_picker(p, e);
   // Spoken after closing; close_picker() leaves target as it was, so the message can still name
   // the source.
   say(e, (has_target(*p, *e) ? "source " + std::to_string(p->target + 1) : std::string("new sources")) + ": " +
             hex_text(colour));
}

void picker_toggle_eyedropper(PICKER *p, EDITING *e)
{
   p->eyedropper = !p->eyedropper;
   if (p->eyedropper)
      say(e, "click on the picture to take its colour");
}
