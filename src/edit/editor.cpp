// Each action starts afresh (begin_action: no message, and the question
// about unsaved changes forgotten) and then changes the document through
// document.h, the selection, the brush and the view. The mouse on the canvas
// is in canvas_mouse.cpp; saving, opening and quitting are in
// editor_files.cpp.

#include "edit/editor.h"
#include "sources/source_kinds.h"

#include <algorithm>
#include <climits>

using velmora::SOURCE;

namespace {

// Steps of the keys and the wheel, and of either with Shift held.
const int COLOUR_STEP = 8;
// A radius grows by pixels, an ambient intensity by points out of 100, hence the smaller step for
// the latter.
const int RADIUS_STEP = 8;
const int INTENSITY_STEP = 5;
const int NUDGE_STEP = 8;
const int FINE_STEP = 1;

// How far a duplicate lies from its original, so that both can be seen.
const int DUPLICATE_OFFSET = 16;

// Takes long long so that a caller can add a step to an int near its limit without overflow and
// have the sum brought back into range here.
int clamp_to(long long value, long long lowest, long long highest)
{
   return int(std::min(std::max(value, lowest), highest));
}

// Sources are counted from 1 in messages and from 0 in the list.
std::string number(std::size_t index)
{
   return std::to_string(index + 1);
}

// The selection once the source at index is gone.
void forget_source(EDITOR *e, std::size_t index)
{
   // Sources behind the removed one move down by one: with 4 selected and 2 removed, the same
   // source is now 3. NO_SOURCE is tested for separately, so that the marker itself is never
   // counted down.
   if (e->selected == index)
      e->selected = NO_SOURCE;
   else if (e->selected != NO_SOURCE && e->selected > index)
      e->selected--;
}

// Replaces the selected source (if any) with a changed copy, as one step.
void change_selected(EDITOR *e, const SOURCE &changed)
{
   // The index is used unchecked, so callers must have a source selected. A copy equal to the
   // source adds no step to the history, which is how a key pressed at a limit leaves nothing to
   // undo.
   change_source(&e->document, e->selected, changed);
   select_source(e, e->selected);
}

// The size of a source one step on: an ambient intensity within 0..100, any
// other radius 0 or more.
SOURCE resized(SOURCE s, int notches, bool fine)
{
   // An ambient source keeps its intensity in x. From 98, one notch gives 103, held to 100, and a
   // fine one 99. A radius of 5 taken down one notch gives -3, held to 0.
   if (s.kind == GS_AMBIENT)
      s.x = clamp_to(s.x + (long long)notches * (fine ? FINE_STEP : INTENSITY_STEP), 0, 100);
   else
      s.radius = clamp_to(s.radius + (long long)notches * (fine ? FINE_STEP : RADIUS_STEP), 0, INT_MAX);
   return s;
}

// The fall-off curves in the order F goes round them.
const int CURVE_ORDER[] = {GRADIENT_CURVE_LINEAR, GRADIENT_CURVE_SMOOTH, GRADIENT_CURVE_SHARP, GRADIENT_CURVE_SOFT,
                           GRADIENT_CURVE_LIGHT};

// The remainder leads from the last curve back to the first; a curve that is not in the list goes
// to linear.
int next_curve(int curve)
{
   const std::size_t count = sizeof CURVE_ORDER / sizeof CURVE_ORDER[0];
   for (std::size_t i = 0; i < count; i++)
      if (CURVE_ORDER[i] == curve)
         return CURVE_ORDER[(i + 1) % count];
   return GRADIENT_CURVE_LINEAR;
}

// Describes the step in the direction in which it was first done, for undo as well: the caller
// puts "undid" or "redid" in front.
std::string step_words(const EDIT_STEP &step)
{
   switch (step.kind) {
   case EDIT_STEP::ADD: return "adding source " + number(step.index);
   case EDIT_STEP::REMOVE: return "deleting source " + number(step.index);
   case EDIT_STEP::MOVE: return "moving source " + number(step.index) + " to " + number(step.to);
   default: return "changing source " + number(step.index);
   }
}

// The source a step leaves selected once it is done (redo) or taken back
// (undo), or NO_SOURCE.
std::size_t selected_after(const EDIT_STEP &step, bool undone)
{
   // Undoing an addition and redoing a removal both take the source out of the list, so there is
   // nothing at step.index to select.
   const bool source_gone = step.kind == (undone ? EDIT_STEP::ADD : EDIT_STEP::REMOVE);
   if (source_gone)
      return NO_SOURCE;
   if (step.kind == EDIT_STEP::MOVE)
      return undone ? step.index : step.to;
   return step.index;
}

} // namespace

// Starts with new sources: a drag, an open picker or form and a pending question all refer to the
// old ones and are dropped. The brush is left as it is.
void start_editor(EDITOR *e, std::vector<SOURCE> sources, const std::string &path, int width, int height,
                  bool saved)
{
   start_document(&e->document, std::move(sources), saved);
   e->path = path;
   e->width = width;
   e->height = height;
   e->selected = NO_SOURCE;
   e->drag = DRAG();
   e->pan = PAN();
   e->picker = PICKER();
   e->form = VALUE_FORM();
   e->asked = ASKED::NOTHING;
   if (!e->view_given) { // no window yet: the view is the canvas alone
      e->view.width = width;
      e->view.height = height;
   }
   // Comes last, because the fit needs the view's size, which may just have been set.
   fit_canvas(&e->view, width, height, e->view_margin);
}

void set_view_area(EDITOR *e, int width, int height, int margin)
{
   e->view.width = width;
   e->view.height = height;
   e->view_margin = margin;
   // From now on start_editor() keeps this size and no longer takes the canvas's own.
   e->view_given = true;
   fit_canvas(&e->view, e->width, e->height, margin);
}

bool has_unsaved_changes(const EDITOR &e)
{
   return has_unsaved_changes(e.document);
}

// Does not begin an action itself; change_size() does so before calling it.
void resize_source(EDITOR *e, std::size_t index, int notches, bool fine)
{
   if (index == NO_SOURCE) { // the brush's size for the next source
      // A throwaway source carries the brush's value through resized(), so that the brush obeys
      // the same limits and steps as a real source. The brush is no part of the document, so this
      // cannot be undone.
      if (e->brush.kind == GS_AMBIENT)
         e->brush.intensity = resized({GS_AMBIENT, e->brush.intensity, 0, 0, 0, 0, 0}, notches, fine).x;
      else
         e->brush.radius = resized({GS_POINT, 0, 0, 0, 0, 0, e->brush.radius}, notches, fine).radius;
      return;
   }
   // Selected first, because change_selected() works on the selection.
   e->selected = index;
   change_selected(e, resized(e->document.sources[index], notches, fine));
}

void delete_source(EDITOR *e, std::size_t index)
{
   remove_source(&e->document, index);
   // After the removal the selection may point one place too far; this puts it right. The message
   // still gives the place the source had.
   forget_source(e, index);
   say(e, "deleted source " + number(index));
}

void zoom_step(EDITOR *e, int steps)
{
   // Zooms about the middle of the view, as the keys have no pointer position to zoom about.
   zoom_by(&e->view, steps, e->view.width / 2, e->view.height / 2);
}

void zoom_actual_size(EDITOR *e)
{
   zoom_to(&e->view, ZOOM_100, e->view.width / 2, e->view.height / 2);
}

void zoom_to_fit(EDITOR *e)
{
   fit_canvas(&e->view, e->width, e->height, e->view_margin);
}

// Affects the brush alone; a selected source keeps its kind.
void choose_kind(EDITOR *e, int kind)
{
   begin_action(e);
   e->brush.kind = kind;
   say(e, std::string("new sources: ") + velmora::source_kind_name(kind));
}

void select_neighbour(EDITOR *e, int direction)
{
   begin_action(e);
   const std::size_t count = e->document.sources.size();
   if (count == 0) {
      say(e, "no sources yet: click on the canvas to add one");
      return;
   }
   // With nothing selected, going forward starts at the first source and going back at the last.
   // Otherwise the selection goes round: adding count - 1 is one step back without going below
   // zero in unsigned numbers. With 5 sources, from 0 back is (0 + 5 + 4) % 5 = 4, and from 4
   // forward is (4 + 5 + 1) % 5 = 0.
   if (e->selected == NO_SOURCE)
      select_source(e, direction > 0 ? 0 : count - 1);
   else
      select_source(e, (e->selected + count + (direction > 0 ? 1 : count - 1)) % count);
}

void nudge(EDITOR *e, int dx, int dy, bool fine)
{
   begin_action(e);
   if (e->selected == NO_SOURCE) {
      say(e, "no source selected");
      return;
   }
   SOURCE s = e->document.sources[e->selected];
   if (!has_position(s.kind)) {
      say(e, "this source reaches everywhere alike: it has no position");
      return;
   }
   const int step = fine ? FINE_STEP : NUDGE_STEP;
   // A horizontal line has no x to move and a vertical one no y. Nudging a line along itself
   // therefore changes nothing and records no step.
   if (s.kind != GS_HLINE)
      s.x = clamp_to(s.x + (long long)dx * step, INT_MIN, INT_MAX);
   if (s.kind != GS_VLINE)
      s.y = clamp_to(s.y + (long long)dy * step, INT_MIN, INT_MAX);
   change_selected(e, s);
}

// `channel` is 0, 1 or 2 for red, green or blue and is used as an index unchecked. Values stop at
// the ends of 0..255: 250 and a step of 8 give 255. With no source selected the brush changes
// instead, without a step in the history.
void change_channel(EDITOR *e, int channel, int direction, bool fine)
{
   begin_action(e);
   const int step = direction * (fine ? FINE_STEP : COLOUR_STEP);
   if (e->selected == NO_SOURCE) {
      int *brush_channels[3] = {&e->brush.r, &e->brush.g, &e->brush.b};
      *brush_channels[channel] = clamp_to(*brush_channels[channel] + step, 0, 255);
      return;
   }
   SOURCE s = e->document.sources[e->selected];
   int *channels[3] = {&s.r, &s.g, &s.b};
   *channels[channel] = clamp_to(*channels[channel] + step, 0, 255);
   change_selected(e, s);
}

void change_size(EDITOR *e, int direction, bool fine)
{
   begin_action(e);
   resize_source(e, e->selected, direction, fine);
}

void cycle_curve(EDITOR *e)
{
   begin_action(e);
   if (e->selected == NO_SOURCE) {
      say(e, "no source selected: select one to change its fall-off");
      return;
   }
   SOURCE s = e->document.sources[e->selected];
   if (s.kind == GS_AMBIENT) { // the engine and the file refuse a curve on it
      say(e, "ambient light reaches everywhere alike: it has no fall-off curve");
      return;
   }
   s.curve = next_curve(s.curve);
   change_selected(e, s);
   say(e, "source " + number(e->selected) + ": " + velmora::source_curve_name(s.curve) + " fall-off");
}

void delete_selected(EDITOR *e)
{
   begin_action(e);
   if (e->selected == NO_SOURCE) {
      say(e, "no source selected");
      return;
   }
   delete_source(e, e->selected);
}

void duplicate_selected(EDITOR *e)
{
   begin_action(e);
   if (e->selected == NO_SOURCE) {
      say(e, "no source selected: select one to duplicate it");
      return;
   }
   SOURCE copy = e->document.sources[e->selected];
   // Lines are shifted across their direction only, and a source without a position is copied as
   // it is.
   if (copy.kind != GS_HLINE && has_position(copy.kind))
      copy.x = clamp_to((long long)copy.x + DUPLICATE_OFFSET, INT_MIN, INT_MAX);
   if (copy.kind != GS_VLINE && has_position(copy.kind))
      copy.y = clamp_to((long long)copy.y + DUPLICATE_OFFSET, INT_MIN, INT_MAX);
   const std::size_t original = e->selected;
   // The copy goes right behind its original, so it is applied just before it, and the sources
   // after that move up by one.
   select_source(e, insert_source(&e->document, original + 1, copy));
   say(e, "source " + number(original + 1) + ": a copy of source " + number(original));
}

void reorder_selected(EDITOR *e, int direction)
{
   begin_action(e);
   if (e->selected == NO_SOURCE) {
      say(e, "no source selected: select one to move it in the list");
      return;
   }
   const std::size_t count = e->document.sources.size(), from = e->selected;
   // The ends do not join: a move past either one is refused, as move_source() needs both places
   // to be in the list.
   if ((direction < 0 && from == 0) || (direction > 0 && from + 1 == count)) {
      say(e, "source " + number(from) + " is " + (direction < 0 ? "first" : "last") + " in the list already");
      return;
   }
   const std::size_t to = direction < 0 ? from - 1 : from + 1;
   move_source(&e->document, from, to);
   // The selection follows the source. With 3 sources, moving source 2 down makes it source 3, the
   // last in the list and so applied first.
   e->selected = to;
   say(e, "source " + number(from) + " is now source " + number(to) + " of " + std::to_string(count) +
             (to + 1 == count ? " (applied first)" : to == 0 ? " (applied last)" : ""));
}

void undo_change(EDITOR *e)
{
   begin_action(e);
   EDIT_STEP step;
   if (!undo(&e->document, &step)) {
      say(e, "nothing to undo");
      return;
   }
   // Taking back an addition removes a source. forget_source() then keeps a selection of any other
   // source on that same source, where selected_after() would clear it.
   if (step.kind == EDIT_STEP::ADD)
      forget_source(e, step.index);
   else
      select_source(e, selected_after(step, true));
   say(e, "undid " + step_words(step));
}

void redo_change(EDITOR *e)
{
   begin_action(e);
   EDIT_STEP step;
   if (!redo(&e->document, &step)) {
      say(e, "nothing to redo");
      return;
   }
   // The counterpart of the test in undo_change(): here it is a removal done again that takes a
   // source away.
   if (step.kind == EDIT_STEP::REMOVE)
      forget_source(e, step.index);
   else
      select_source(e, selected_after(step, false));
   say(e, "redid " + step_words(step));
}

void toggle_handles(EDITOR *e)
{
   begin_action(e);
   e->handles_shown = !e->handles_shown;
}

void toggle_help(EDITOR *e)
{
   begin_action(e);
   e->help_shown = !e->help_shown;
}

void toggle_fine_view(EDITOR *e)
{
   begin_action(e);
   e->fine_view = !e->fine_view;
   say(e, e->fine_view ? "fine preview: sums never truncated, dithered (F2 again: classic)"
                       : "classic picture: sums truncated after every source");
}

void toggle_linear_light(EDITOR *e)
{
   begin_action(e);
   // When linear light is refused, the setting stays as it was.
   if (linear_light_refused(e))
      return;
   e->linear_light = !e->linear_light;
   // The setting is kept in the classic view too, but view_options() uses it for the fine one
   // alone, so the message says how to see it.
   say(e, std::string(e->linear_light ? "linear light" : "sRGB light") +
             (e->fine_view ? " for the fine preview" : " for the fine preview (F2 shows it)"));
}

// The classic picture ignores both depth and linear light. The fine one is dithered unless the
// depth is 16.
GRADIENT_OPTIONS view_options(const EDITOR &e, int depth)
{
   if (!e.fine_view)
      return {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};
   return {GRADIENT_FINE, depth == 16 ? 0 : 1, e.linear_light ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB};
}

// Must say what view_options() chooses for the same depth. The text begins with a comma so that it
// can be added to a sentence: ", fine, 16-bit, linear light", or nothing for the classic picture.
std::string fine_words(const EDITOR &e, int depth)
{
   if (!e.fine_view)
      return "";
   return std::string(", fine") + (depth == 16 ? ", 16-bit" : ", dithered") + (e.linear_light ? ", linear light" : "");
}
