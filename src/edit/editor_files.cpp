// The editor's files: saving (the sources and the canvas's size line),
// exporting the picture (over the background, if there is one), opening another file, starting a new one, and the
// question asked before any of them, or quitting, loses unsaved changes.
// A failure says why in the status bar, naming the folder when the folder is
// the cause, and keeps everything as it was.
//
// Others may change the file while it is open: a save over a file that is
// not as the editor last read or wrote it asks first, and an export never
// lands on the sources file itself, nor on a file the program holds open.

#include "edit/editor.h"

#include "common/printable_text.h"
#include "edit/edit_options.h"
#include "files/file_place.h"
#include "files/image_export.h"
#include "files/png_reader.h"
#include "files/sources_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>

using velmora::SOURCE;

namespace {

const char *const PROGRAM = "velmora-edit";

// The canvas of a file without a size line.
const int DEFAULT_WIDTH = 640, DEFAULT_HEIGHT = 480;

// Why a file could not be written: the folder and what is wrong with it
// when the folder is the cause, else the problem as it was reported.
std::string write_problem(const std::string &path, const std::string &problem)
{
   const std::string folder = velmora::folder_problem(path);
   if (folder.empty())
      return problem;
   return "folder " + velmora::printable_text(velmora::folder_of(path), 60) + ": " + folder;
}

// What Esc, the close button, Ctrl+O and Ctrl+N say when they would lose
// unsaved changes, and what a second press of them then does.
struct QUESTION {
   ASKED asked;
   const char *again;
};
const QUESTION QUIT_BY_ESCAPE = {ASKED::QUIT, "press Esc again to quit without saving"};
const QUESTION QUIT_BY_CLOSING = {ASKED::QUIT, "close the window again to quit without saving"};
const QUESTION OPEN_ANOTHER = {ASKED::OPEN, "press Ctrl+O again to open another file without saving them"};
const QUESTION START_NEW = {ASKED::NEW, "press Ctrl+N again to start a new gradient without saving them"};

// Whether the action may go ahead: there is nothing to lose, or the question
// was asked and the same action came again. Else asks it.
bool may_lose_changes(EDITOR *e, const QUESTION &question)
{
   const bool confirmed = e->asked == question.asked;
   begin_action(e);
   if (!has_unsaved_changes(*e) || confirmed)
      return true;
   e->asked = question.asked;
   say(e, std::string("unsaved changes - ") + question.again + ", Ctrl+S to save", true);
   return false;
}

// Saves the sources to path and says how it went. Returns whether they were saved.
bool save_to(EDITOR *e, const std::string &path)
{
   std::string problem;
   try {
      problem = velmora::write_sources_file(path, e->document.sources, {e->width, e->height});
   } catch (const std::bad_alloc &) {
      problem = "not enough memory";
   }
   const std::string name = shown_name(path);
   if (!problem.empty()) {
      say(e,
          "cannot save " + name + ": " + write_problem(path, problem) +
             " - the changes are kept; Ctrl+Shift+S saves elsewhere",
          true);
      return false;
   }
   mark_saved(&e->document);
   e->on_disk = file_stamp(path);
   const std::size_t count = e->document.sources.size();
   say(e, "saved " + std::to_string(count) + (count == 1 ? " source" : " sources") + " to " + name);
   return true;
}

// Whether path leads to the file the gradient was read from or saved to.
bool is_own_file(const EDITOR &e, const std::string &path)
{
   return !e.path.empty() && (path == e.path || same_file(path, e.path));
}

// Whether a save over the gradient's own file may go ahead: at once where the
// file is as the editor last read or wrote it, else as the user answers (no
// one to ask: no).
SAVE_OVER may_save_over_own_file(EDITOR *e)
{
   const OUTSIDE_CHANGE change = e->on_disk.path == e->path ? outside_change(e->on_disk) : OUTSIDE_CHANGE::NONE;
   if (change == OUTSIDE_CHANGE::NONE)
      return SAVE_OVER::OVERWRITE;
   return e->ask_save_over ? e->ask_save_over(e->path, change) : SAVE_OVER::CANCEL;
}

void keep_file_on_disk(EDITOR *e)
{
   say(e, "not saved: " + shown_name(e->path) + " is kept as it is on disk");
}

// Asks where to save, and saves there; the gradient takes that name once
// saved. The gradient's own file, changed on disk, is asked about again.
void save_elsewhere(EDITOR *e)
{
   for (;;) {
      const std::string path = e->ask_path ? e->ask_path(e->path) : "";
      if (path.empty()) {
         say(e, "not saved");
         return;
      }
      const SAVE_OVER answer = is_own_file(*e, path) ? may_save_over_own_file(e) : SAVE_OVER::OVERWRITE;
      if (answer == SAVE_OVER::CANCEL) {
         keep_file_on_disk(e);
         return;
      }
      if (answer == SAVE_OVER::OVERWRITE) {
         if (save_to(e, path))
            e->path = path;
         return;
      }
   }
}

// Why the picture may not be written at png, or "": it is the sources file
// itself, whatever link or path leads there, or a file the program holds
// open (standard output, say).
std::string export_refusal(const EDITOR &e, const std::string &png)
{
   if (is_own_file(e, png))
      return "it is the sources file itself";
   if (held_open(png))
      return std::string(PROGRAM) + " holds it open";
   return "";
}

} // namespace

std::string shown_name(const std::string &path)
{
   const std::string::size_type slash = path.rfind('/');
   return velmora::printable_text(slash == std::string::npos ? path : path.substr(slash + 1), 60);
}

void save_gradient(EDITOR *e)
{
   begin_action(e);
   if (e->path.empty()) {
      save_elsewhere(e);
      return;
   }
   switch (may_save_over_own_file(e)) {
   case SAVE_OVER::OVERWRITE: save_to(e, e->path); break;
   case SAVE_OVER::ANOTHER_NAME: save_elsewhere(e); break;
   case SAVE_OVER::CANCEL: keep_file_on_disk(e); break;
   }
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
   const std::string refusal = export_refusal(*e, png);
   if (!refusal.empty()) {
      say(e, "cannot export " + name + ": " + refusal, true);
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
   // The background is read again from its file, a few rows at a time, as
   // velmora-render --over reads it: the same bytes.
   velmora::PNG_READER under;
   std::string problem = open_export_background(*e, &under);
   if (!problem.empty()) {
      say(e, "cannot export " + name + ": " + problem, true);
      return;
   }
   settings.picture = e->background.pixels ? &under : nullptr;
   settings.blend = e->background.blend;
   GRADIENT_LIST list;
   init_gradient_list(&list);
   problem = "not enough memory";
   try {
      if (velmora::fill_gradient_list(&list, e->document.sources) == 0)
         problem = velmora::export_image_file(list, settings, png);
   } catch (const std::bad_alloc &) {
   }
   free_gradient_list(&list);
   if (!problem.empty()) {
      say(e, "cannot export " + name + ": " + write_problem(png, problem), true);
      return;
   }
   say(e, "exported " + name + " (" + std::to_string(e->width) + "x" + std::to_string(e->height) +
             fine_words(*e, settings.depth) + background_words(*e) + ")");
}

bool open_gradient_file(EDITOR *e, const std::string &path)
{
   std::vector<SOURCE> sources;
   velmora::CANVAS_SIZE size;
   velmora::SOURCES_READING reading;
   reading.size = &size;
   struct stat opened;
   velmora::SOURCES_OPENING opening;
   opening.regular_file_only = true; // a pipe or a device would hold the editor up
   opening.opened = &opened;
   velmora::SOURCES_LOADED loaded;
   try {
      loaded = velmora::load_sources_file(path, &sources, reading, opening);
   } catch (const std::bad_alloc &) {
      loaded.result = velmora::SOURCES_LOADED::CANNOT_READ;
      loaded.problem = velmora::printable_text(path) + ": not enough memory";
   }
   const std::string name = shown_name(path);
   if (loaded.result != velmora::SOURCES_LOADED::READ) {
      // The reader's line names the file in full; the status bar names it shorter.
      const std::string unreadable = ": cannot read: ";
      const std::string::size_type reason = loaded.problem.find(unreadable);
      say(e,
          "cannot open " +
             (loaded.result == velmora::SOURCES_LOADED::CANNOT_READ && reason != std::string::npos
                 ? name + ": " + loaded.problem.substr(reason + unreadable.size())
                 : loaded.problem),
          true);
      return false;
   }
   if (size.width > EDIT_MAX_SIDE || size.height > EDIT_MAX_SIDE) {
      say(e,
          "cannot open " + name + ": its canvas, " + std::to_string(size.width) + "x" +
             std::to_string(size.height) + ", is larger than " + std::to_string(EDIT_MAX_SIDE) + " a side",
          true);
      return false;
   }
   int width = size.given() ? size.width : DEFAULT_WIDTH, height = size.given() ? size.height : DEFAULT_HEIGHT;
   if (e->background.pixels) { // the canvas is the background's, as with velmora-render --over
      width = e->width;
      height = e->height;
   }
   const std::size_t count = sources.size();
   start_editor(e, std::move(sources), path, width, height);
   e->on_disk = file_stamp(path, opened); // the file read, whatever became of its name meanwhile
   say(e, "opened " + name + ": " + std::to_string(count) + (count == 1 ? " source, " : " sources, ") +
             std::to_string(width) + "x" + std::to_string(height));
   return true;
}

void open_gradient(EDITOR *e)
{
   if (!may_lose_changes(e, OPEN_ANOTHER))
      return;
   const std::string path = e->ask_open_path ? e->ask_open_path(e->path) : "";
   if (path.empty()) {
      say(e, "nothing opened");
      return;
   }
   open_gradient_file(e, path);
}

void new_gradient(EDITOR *e)
{
   if (!may_lose_changes(e, START_NEW))
      return;
   start_editor(e, {}, "", e->width, e->height);
   say(e, "a new gradient, " + std::to_string(e->width) + "x" + std::to_string(e->height) +
             ": Ctrl+S asks for its name");
}

void press_escape(EDITOR *e)
{
   finish_drag(e);
   if (e->help_shown) {
      e->help_shown = false;
      return;
   }
   if (may_lose_changes(e, QUIT_BY_ESCAPE))
      e->quitting = true;
}

void press_close_button(EDITOR *e)
{
   if (may_lose_changes(e, QUIT_BY_CLOSING))
      e->quitting = true;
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
