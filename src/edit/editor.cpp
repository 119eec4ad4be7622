// Each action starts afresh (begin_action: no message, and the question
// about unsaved changes forgotten) and then changes the document through
// document.h, the selection, the brush and the view. Saving, opening and
// quitting are in editor_files.cpp.

#include "edit/editor.h"

#include <algorithm>
#include <climits>
#include <cstdio>

using velmora::SOURCE;

namespace {

// Steps of the keys and the wheel, and of either with Shift held.
const int COLOUR_STEP = 8;
const int RADIUS_STEP = 8;
const int INTENSITY_STEP = 5;
const int NUDGE_STEP = 8;
const int FINE_STEP = 1;

// How far a duplicate lies from its original, so that both can be seen.
const int DUPLICATE_OFFSET = 16;

// How much of the canvas panning keeps in the view, in window pixels.
const int PAN_KEEP = 32;

int clamp_to(long long value, long long lowest, long long highest)
{
   return int(std::min(std::max(value, lowest), highest));
}

std::string number(std::size_t index)
{
   return std::to_string(index + 1);
}

bool on_canvas(const EDITOR &e, long long x, long long y)
{
   return x >= 0 && y >= 0 && x < e.width && y < e.height;
}

// The selection once the source at index is gone.
void forget_source(EDITOR *e, std::size_t index)
{
   if (e->selected == index)
      e->selected = NO_SOURCE;
   else if (e->selected != NO_SOURCE && e->selected > index)
      e->selected--;
}

// Replaces the selected source (if any) with a changed copy, as one step.
void change_selected(EDITOR *e, const SOURCE &changed)
{
   change_source(&e->document, e->selected, changed);
   select_source(e, e->selected);
}

SOURCE new_source(const BRUSH &brush, int x, int y)
{
   switch (brush.kind) {
   case GS_AMBIENT: return {GS_AMBIENT, brush.intensity, 0, brush.r, brush.g, brush.b, 0};
   case GS_HLINE: return {GS_HLINE, 0, y, brush.r, brush.g, brush.b, brush.radius};
   case GS_VLINE: return {GS_VLINE, x, 0, brush.r, brush.g, brush.b, brush.radius};
   default: return {GS_POINT, x, y, brush.r, brush.g, brush.b, brush.radius};
   }
}

// A drag of the source at index from window position (x, y). A marker at the
// view's edge stands far from its source: grabbed there, the source follows
// the pointer itself.
void begin_drag(EDITOR *e, std::size_t index, int x, int y, bool placing)
{
   const SOURCE &s = e->document.sources[index];
   e->drag.index = index;
   e->drag.before = s;
   e->drag.placing = placing;
   const bool at_edge = handle_of(s, e->view).at_edge;
   e->drag.offset_x = at_edge ? 0 : s.x - plane_x(e->view, x);
   e->drag.offset_y = at_edge ? 0 : s.y - plane_y(e->view, y);
}

// The size of a source one step on: an ambient intensity within 0..100, any
// other radius 0 or more.
SOURCE resized(SOURCE s, int notches, bool fine)
{
   if (s.kind == GS_AMBIENT)
      s.x = clamp_to(s.x + (long long)notches * (fine ? FINE_STEP : INTENSITY_STEP), 0, 100);
   else
      s.radius = clamp_to(s.radius + (long long)notches * (fine ? FINE_STEP : RADIUS_STEP), 0, INT_MAX);
   return s;
}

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
   const bool source_gone = step.kind == (undone ? EDIT_STEP::ADD : EDIT_STEP::REMOVE);
   if (source_gone)
      return NO_SOURCE;
   if (step.kind == EDIT_STEP::MOVE)
      return undone ? step.index : step.to;
   return step.index;
}

// Whether a part of the window over the canvas (the help, the picker, the
// form) takes the click instead of the canvas. The help closes on any click;
// the picker and the form take the left button and close on the others.
bool click_taken_by_panel(EDITOR *e, int x, int y, bool left)
{
   if (e->help_shown) { // the help closes, and the click does nothing more
      begin_action(e);
      e->help_shown = false;
      return true;
   }
   if (e->picker.open) {
      if (left)
         picker_press(&e->picker, e, x, y);
      else
         close_picker(&e->picker, e);
      return true;
   }
   if (e->form.open) {
      if (left)
         form_press(&e->form, e, x, y);
      else
         close_form(&e->form);
      return true;
   }
   return false;
}

void begin_pan(EDITOR *e, int x, int y)
{
   e->pan = {true, x, y};
}

} // namespace

void say(EDITING *e, const std::string &message, bool problem)
{
   e->message = message;
   e->message_is_problem = problem;
}

void begin_action(EDITING *e)
{
   finish_drag(e);
   e->asked = ASKED::NOTHING;
   say(e, "");
}

void select_source(EDITING *e, std::size_t index)
{
   e->selected = index;
   if (index == NO_SOURCE)
      return;
   const SOURCE &s = e->document.sources[index];
   e->brush.r = s.r;
   e->brush.g = s.g;
   e->brush.b = s.b;
   if (s.kind == GS_AMBIENT)
      e->brush.intensity = s.x;
   else if (has_position(s.kind))
      e->brush.radius = s.radius;
}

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
   fit_canvas(&e->view, width, height, e->view_margin);
}

void set_view_area(EDITOR *e, int width, int height, int margin)
{
   e->view.width = width;
   e->view.height = height;
   e->view_margin = margin;
   e->view_given = true;
   fit_canvas(&e->view, e->width, e->height, margin);
}

void finish_drag(EDITING *e)
{
   if (e->drag.index == NO_SOURCE)
      return;
   if (e->drag.placing)
      finish_placing(&e->document, e->drag.index);
   else
      finish_preview(&e->document, e->drag.index, e->drag.before);
   e->drag = DRAG();
}

bool has_unsaved_changes(const EDITOR &e)
{
   return has_unsaved_changes(e.document);
}

void resize_source(EDITOR *e, std::size_t index, int notches, bool fine)
{
   if (index == NO_SOURCE) { // the brush's size for the next source
      if (e->brush.kind == GS_AMBIENT)
         e->brush.intensity = resized({GS_AMBIENT, e->brush.intensity, 0, 0, 0, 0, 0}, notches, fine).x;
      else
         e->brush.radius = resized({GS_POINT, 0, 0, 0, 0, 0, e->brush.radius}, notches, fine).radius;
      return;
   }
   e->selected = index;
   change_selected(e, resized(e->document.sources[index], notches, fine));
}

void delete_source(EDITOR *e, std::size_t index)
{
   remove_source(&e->document, index);
   forget_source(e, index);
   say(e, "deleted source " + number(index));
}

void press_left(EDITOR *e, int x, int y)
{
   if (click_taken_by_panel(e, x, y, true))
      return;
   begin_action(e);
   if (!in_view(e->view, x, y))
      return;
   if (e->space_held) {
      begin_pan(e, x, y);
      return;
   }
   const std::size_t grabbed =
      e->handles_shown ? handle_under(e->document.sources, e->view, x, y, e->selected) : NO_SOURCE;
   if (grabbed != NO_SOURCE) {
      select_source(e, grabbed);
      begin_drag(e, grabbed, x, y, false);
      return;
   }
   const long long px = plane_x(e->view, x), py = plane_y(e->view, y);
   if (!on_canvas(*e, px, py)) // beside the canvas: only handles are grabbed there
      return;
   const std::size_t added = add_source(&e->document, new_source(e->brush, int(px), int(py)));
   select_source(e, added);
   if (e->brush.kind != GS_AMBIENT)
      begin_drag(e, added, x, y, true);
}

void move_pointer(EDITOR *e, int x, int y)
{
   e->pointer_x = x;
   e->pointer_y = y;
   if (e->picker.open) {
      picker_move(&e->picker, e, x, y);
      return;
   }
   if (e->pan.active) {
      pan_by(&e->view, x - e->pan.last_x, y - e->pan.last_y, e->width, e->height, PAN_KEEP);
      e->pan.last_x = x;
      e->pan.last_y = y;
      return;
   }
   if (e->drag.index == NO_SOURCE)
      return;
   // Past the canvas's edge too: the source goes where the pointer goes.
   SOURCE s = e->document.sources[e->drag.index];
   const int new_x = int(std::clamp<long long>(plane_x(e->view, x) + e->drag.offset_x, INT_MIN, INT_MAX));
   const int new_y = int(std::clamp<long long>(plane_y(e->view, y) + e->drag.offset_y, INT_MIN, INT_MAX));
   if (s.kind != GS_HLINE)
      s.x = new_x;
   if (s.kind != GS_VLINE)
      s.y = new_y;
   preview_source(&e->document, e->drag.index, s);
}

void release_left(EDITOR *e)
{
   if (e->picker.open)
      picker_release(&e->picker, e);
   e->pan.active = false;
   finish_drag(e);
}

void press_middle(EDITOR *e, int x, int y)
{
   finish_drag(e);
   if (in_view(e->view, x, y))
      begin_pan(e, x, y);
}

void release_middle(EDITOR *e)
{
   e->pan.active = false;
}

void hold_space(EDITOR *e, bool held)
{
   e->space_held = held;
}

void press_right(EDITOR *e, int x, int y)
{
   if (click_taken_by_panel(e, x, y, false))
      return;
   begin_action(e);
   if (!e->handles_shown)
      return;
   const std::size_t index = handle_under(e->document.sources, e->view, x, y, e->selected);
   if (index == NO_SOURCE)
      return;
   delete_source(e, index);
}

void turn_wheel(EDITOR *e, int x, int y, int notches, bool fine)
{
   begin_action(e);
   std::size_t index =
      e->handles_shown ? handle_under(e->document.sources, e->view, x, y, e->selected) : NO_SOURCE;
   if (index == NO_SOURCE)
      index = e->selected;
   resize_source(e, index, notches, fine);
}

void zoom_wheel(EDITOR *e, int x, int y, int notches)
{
   begin_action(e);
   if (in_view(e->view, x, y))
      zoom_by(&e->view, notches, x, y);
   else
      zoom_step(e, notches);
}

void zoom_step(EDITOR *e, int steps)
{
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
   if (s.kind != GS_HLINE)
      s.x = clamp_to(s.x + (long long)dx * step, INT_MIN, INT_MAX);
   if (s.kind != GS_VLINE)
      s.y = clamp_to(s.y + (long long)dy * step, INT_MIN, INT_MAX);
   change_selected(e, s);
}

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
   if (copy.kind != GS_HLINE && has_position(copy.kind))
      copy.x = clamp_to((long long)copy.x + DUPLICATE_OFFSET, INT_MIN, INT_MAX);
   if (copy.kind != GS_VLINE && has_position(copy.kind))
      copy.y = clamp_to((long long)copy.y + DUPLICATE_OFFSET, INT_MIN, INT_MAX);
   const std::size_t original = e->selected;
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
   if ((direction < 0 && from == 0) || (direction > 0 && from + 1 == count)) {
      say(e, "source " + number(from) + " is " + (direction < 0 ? "first" : "last") + " in the list already");
      return;
   }
   const std::size_t to = direction < 0 ? from - 1 : from + 1;
   move_source(&e->document, from, to);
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
   e->linear_light = !e->linear_light;
   say(e, std::string(e->linear_light ? "linear light" : "sRGB light") +
             (e->fine_view ? " for the fine preview" : " for the fine preview (F2 shows it)"));
}

GRADIENT_OPTIONS view_options(const EDITOR &e, int depth)
{
   if (!e.fine_view)
      return {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};
   return {GRADIENT_FINE, depth == 16 ? 0 : 1, e.linear_light ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB};
}

std::string fine_words(const EDITOR &e, int depth)
{
   if (!e.fine_view)
      return "";
   return std::string(", fine") + (depth == 16 ? ", 16-bit" : ", dithered") + (e.linear_light ? ", linear light" : "");
}

std::string describe_source(const SOURCE &s)
{
   char text[200];
   const std::string colour = hex_text({s.r, s.g, s.b});
   switch (s.kind) {
   case GS_AMBIENT:
      std::snprintf(text, sizeof text, "ambient %d%%, %s", s.x, colour.c_str());
      break;
   case GS_POINT:
      std::snprintf(text, sizeof text, "point at %d, %d, %s, radius %d", s.x, s.y, colour.c_str(), s.radius);
      break;
   case GS_HLINE:
      std::snprintf(text, sizeof text, "hline at row %d, %s, radius %d", s.y, colour.c_str(), s.radius);
      break;
   case GS_VLINE:
      std::snprintf(text, sizeof text, "vline at column %d, %s, radius %d", s.x, colour.c_str(), s.radius);
      break;
   default:
      std::snprintf(text, sizeof text, "kind %d everywhere, %s", s.kind, colour.c_str());
      break;
   }
   return text;
}
