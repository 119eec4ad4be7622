// Each action starts afresh (begin_action: no message, and Esc's question
// forgotten) and then changes the document through document.h, the selection
// and the brush.

#include "edit/editor.h"

#include "files/image_export.h"
#include "common/printable_text.h"
#include "files/sources_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

using velmora::SOURCE;

const char *const UNSAVED_CHANGES_WARNING =
   "unsaved changes - press Esc again to quit without saving, Ctrl+S to save";

namespace {

const char *const PROGRAM = "velmora-edit";

// Steps of the keys and the wheel, and of either with Shift held.
const int COLOUR_STEP = 8;
const int RADIUS_STEP = 8;
const int INTENSITY_STEP = 5;
const int NUDGE_STEP = 8;
const int FINE_STEP = 1;

int clamp_to(long long value, long long lowest, long long highest)
{
   return int(std::min(std::max(value, lowest), highest));
}

bool is_ambient(const SOURCE &s)
{
   return s.kind == GS_AMBIENT;
}

bool is_positioned(int kind)
{
   return kind == GS_POINT || kind == GS_HLINE || kind == GS_VLINE;
}

std::string number(std::size_t index)
{
   return std::to_string(index + 1);
}

// A file's name without its folder, fit to be shown.
std::string shown_name(const std::string &path)
{
   const std::string::size_type slash = path.rfind('/');
   return velmora::printable_text(slash == std::string::npos ? path : path.substr(slash + 1), 60);
}

void say(EDITOR *e, const std::string &message, bool problem = false)
{
   e->message = message;
   e->message_is_problem = problem;
}

void begin_action(EDITOR *e)
{
   finish_drag(e);
   e->quit_asked = false;
   say(e, "");
}

// Selects the source and takes its colour and size as the brush's.
void select_source(EDITOR *e, std::size_t index)
{
   e->selected = index;
   if (index == NO_SOURCE)
      return;
   const SOURCE &s = e->document.sources[index];
   e->brush.r = s.r;
   e->brush.g = s.g;
   e->brush.b = s.b;
   if (is_ambient(s))
      e->brush.intensity = s.x;
   else if (is_positioned(s.kind))
      e->brush.radius = s.radius;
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

void begin_drag(EDITOR *e, std::size_t index, int x, int y)
{
   const SOURCE &s = e->document.sources[index];
   e->drag.index = index;
   e->drag.before = s;
   e->drag.offset_x = s.x - x;
   e->drag.offset_y = s.y - y;
}

// The size of a source one step on: an ambient intensity within 0..100, any
// other radius 0 or more.
SOURCE resized(SOURCE s, int notches, bool fine)
{
   if (is_ambient(s))
      s.x = clamp_to(s.x + (long long)notches * (fine ? FINE_STEP : INTENSITY_STEP), 0, 100);
   else
      s.radius = clamp_to(s.radius + (long long)notches * (fine ? FINE_STEP : RADIUS_STEP), 0, INT_MAX);
   return s;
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

std::string step_words(const EDIT_STEP &step)
{
   const char *what = step.kind == EDIT_STEP::ADD ? "adding" : step.kind == EDIT_STEP::REMOVE ? "deleting"
                                                                                               : "changing";
   return std::string(what) + " source " + number(step.index);
}

} // namespace

void start_editor(EDITOR *e, std::vector<SOURCE> sources, const std::string &path, int width,
                  int height, bool saved)
{
   start_document(&e->document, std::move(sources), saved);
   e->path = path;
   e->width = width;
   e->height = height;
   e->selected = NO_SOURCE;
   e->drag = DRAG();
}

void finish_drag(EDITOR *e)
{
   if (e->drag.index == NO_SOURCE)
      return;
   finish_preview(&e->document, e->drag.index, e->drag.before);
   e->drag = DRAG();
}

bool has_unsaved_changes(const EDITOR &e)
{
   return has_unsaved_changes(e.document);
}

void press_left(EDITOR *e, int x, int y)
{
   begin_action(e);
   if (x < 0 || y < 0 || x >= e->width || y >= e->height)
      return;
   const std::size_t grabbed =
      e->handles_shown ? handle_under(e->document.sources, e->width, e->height, x, y, e->selected) : NO_SOURCE;
   if (grabbed != NO_SOURCE) {
      select_source(e, grabbed);
      begin_drag(e, grabbed, x, y);
      return;
   }
   const std::size_t added = add_source(&e->document, new_source(e->brush, x, y));
   select_source(e, added);
   if (e->brush.kind != GS_AMBIENT)
      begin_drag(e, added, x, y);
}

void move_pointer(EDITOR *e, int x, int y)
{
   if (e->drag.index == NO_SOURCE)
      return;
   // The source stays on the canvas, where its handle can be seen.
   SOURCE s = e->document.sources[e->drag.index];
   const int new_x = clamp_to((long long)x + e->drag.offset_x, 0, e->width - 1);
   const int new_y = clamp_to((long long)y + e->drag.offset_y, 0, e->height - 1);
   if (s.kind != GS_HLINE)
      s.x = new_x;
   if (s.kind != GS_VLINE)
      s.y = new_y;
   preview_source(&e->document, e->drag.index, s);
}

void release_left(EDITOR *e)
{
   finish_drag(e);
}

void press_right(EDITOR *e, int x, int y)
{
   begin_action(e);
   if (!e->handles_shown)
      return;
   const std::size_t index = handle_under(e->document.sources, e->width, e->height, x, y, e->selected);
   if (index == NO_SOURCE)
      return;
   remove_source(&e->document, index);
   forget_source(e, index);
   say(e, "deleted source " + number(index));
}

void turn_wheel(EDITOR *e, int x, int y, int notches, bool fine)
{
   begin_action(e);
   std::size_t index =
      e->handles_shown ? handle_under(e->document.sources, e->width, e->height, x, y, e->selected) : NO_SOURCE;
   if (index == NO_SOURCE)
      index = e->selected;
   resize_source(e, index, notches, fine);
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
   if (!is_positioned(s.kind)) {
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
   const std::size_t index = e->selected;
   remove_source(&e->document, index);
   forget_source(e, index);
   say(e, "deleted source " + number(index));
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
      select_source(e, step.index);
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
      select_source(e, step.index);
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

namespace {

// The view in words, for the status bar.
std::string view_words(const EDITOR &e)
{
   if (!e.fine_view)
      return "classic";
   return std::string("fine") + (e.linear_light ? ", linear light" : "");
}

// What an export of the fine preview holds, for its message ("" for the classic picture).
std::string export_words(const EDITOR &e, int depth)
{
   if (!e.fine_view)
      return "";
   return std::string(", fine") + (depth == 16 ? ", 16-bit" : ", dithered") +
          (e.linear_light ? ", linear light" : "");
}

} // namespace

namespace {

// Saves the sources to path and says how it went. Returns whether they were saved.
bool save_to(EDITOR *e, const std::string &path)
{
   std::string problem;
   try {
      problem = velmora::write_sources_file(path, e->document.sources);
   } catch (const std::bad_alloc &) {
      problem = "not enough memory";
   }
   const std::string name = shown_name(path);
   if (!problem.empty()) {
      say(e, "cannot save " + name + ": " + problem + " - the changes are kept; Ctrl+Shift+S saves elsewhere",
          true);
      return false;
   }
   mark_saved(&e->document);
   const std::size_t count = e->document.sources.size();
   say(e, "saved " + std::to_string(count) + (count == 1 ? " source" : " sources") + " to " + name);
   return true;
}

// Asks where to save, and saves there; the gradient takes that name once saved.
void save_elsewhere(EDITOR *e)
{
   const std::string path = e->ask_path ? e->ask_path(e->path) : "";
   if (path.empty()) {
      say(e, "not saved");
      return;
   }
   if (save_to(e, path))
      e->path = path;
}

} // namespace

void save_gradient(EDITOR *e)
{
   begin_action(e);
   if (e->path.empty())
      save_elsewhere(e);
   else
      save_to(e, e->path);
}

void save_gradient_as(EDITOR *e)
{
   begin_action(e);
   save_elsewhere(e);
}

void export_picture(EDITOR *e)
{
   begin_action(e);
   if (e->path.empty()) {
      say(e, "save first (Ctrl+S): the picture is named after the sources file", true);
      return;
   }
   const std::string png = picture_path(e->path);
   const std::string name = shown_name(png);
   if (png == e->path) {
      say(e, "cannot export " + name + ": it is the sources file itself", true);
      return;
   }
   struct stat there;
   if (stat(png.c_str(), &there) == 0) {
      if (!S_ISREG(there.st_mode)) {
         say(e, "cannot export " + name + ": not a regular file; only regular files are replaced", true);
         return;
      }
      if (!e->confirm_replace || !e->confirm_replace(png)) {
         say(e, "not exported: " + name + " is kept");
         return;
      }
   }
   velmora::EXPORT_SETTINGS settings;
   settings.format = velmora::IMAGE_FORMAT::PNG;
   settings.width = e->width;
   settings.height = e->height;
   settings.threads = e->threads;
   settings.depth = e->fine_view ? e->export_depth : 8; // the classic sums are 8-bit ones
   settings.options = view_options(*e, settings.depth);
   GRADIENT_LIST list;
   init_gradient_list(&list);
   std::string problem = "not enough memory";
   try {
      if (velmora::fill_gradient_list(&list, e->document.sources) == 0)
         problem = velmora::export_image_file(list, settings, png);
   } catch (const std::bad_alloc &) {
   }
   free_gradient_list(&list);
   if (!problem.empty()) {
      say(e, "cannot export " + name + ": " + problem, true);
      return;
   }
   say(e, "exported " + name + " (" + std::to_string(e->width) + "x" + std::to_string(e->height) +
             export_words(*e, settings.depth) + ")");
}

void press_escape(EDITOR *e)
{
   finish_drag(e);
   if (e->help_shown) {
      e->help_shown = false;
      return;
   }
   press_close_button(e);
}

void press_close_button(EDITOR *e)
{
   finish_drag(e);
   if (!has_unsaved_changes(*e) || e->quit_asked) {
      e->quitting = true;
      return;
   }
   e->quit_asked = true;
   say(e, UNSAVED_CHANGES_WARNING, true);
}

std::string window_title(const EDITOR &e)
{
   return std::string(PROGRAM) + " - " + (e.path.empty() ? "untitled" : shown_name(e.path)) +
          (has_unsaved_changes(e) ? " *" : "");
}

std::string picture_path(const std::string &sources_path)
{
   const std::string::size_type slash = sources_path.rfind('/');
   const std::string::size_type name = slash == std::string::npos ? 0 : slash + 1;
   const std::string::size_type dot = sources_path.rfind('.');
   // A name's leading dot (".scene") starts no extension.
   if (dot == std::string::npos || dot <= name)
      return sources_path + ".png";
   return sources_path.substr(0, dot) + ".png";
}

std::string describe_source(const SOURCE &s)
{
   char text[160];
   const std::string colour =
      "rgb " + std::to_string(s.r) + " " + std::to_string(s.g) + " " + std::to_string(s.b);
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

std::vector<std::string> status_lines(const EDITOR &e, double render_ms)
{
   std::vector<std::string> lines;
   lines.push_back(e.message.empty() ? "F1: keys and mouse" : e.message);

   const BRUSH &b = e.brush;
   char render[48];
   if (render_ms == RENDER_FAILED)
      std::snprintf(render, sizeof render, "render: not enough memory");
   else
      std::snprintf(render, sizeof render, "render %.2f ms", render_ms);
   char brush[200];
   std::snprintf(brush, sizeof brush, "new: %s, rgb %d %d %d, %s %d%s   %s   view: %s",
                 velmora::source_kind_name(b.kind), b.r, b.g, b.b, b.kind == GS_AMBIENT ? "intensity" : "radius",
                 b.kind == GS_AMBIENT ? b.intensity : b.radius, b.kind == GS_AMBIENT ? "%" : "", render,
                 view_words(e).c_str());
   lines.push_back(brush);

   const std::size_t count = e.document.sources.size();
   const std::string of = " of " + std::to_string(count);
   lines.push_back(e.selected == NO_SOURCE
                      ? "selected: none (" + std::to_string(count) + (count == 1 ? " source)" : " sources)")
                      : "selected: " + number(e.selected) + of + ": " +
                           describe_source(e.document.sources[e.selected]));

   std::string everywhere;
   for (std::size_t i = 0; i < count; i++) {
      const SOURCE &s = e.document.sources[i];
      if (!is_positioned(s.kind))
         everywhere += (everywhere.empty() ? "" : "; ") + number(i) + ": " + describe_source(s);
   }
   lines.push_back("ambient: " + (everywhere.empty() ? std::string("none") : everywhere));
   return lines;
}
