// velmora-edit - design a gradient by hand, live.
//
// This file is the program from beginning to end: the command line, the
// gradient to edit and the picture under it (read before any window opens, so that a file with a
// mistake ends the program at once with velmora-render's message), Allegro
// and the window, the main loop, and the shutdown in reverse order.
//
// The main loop acts on what the user did (input.cpp queues it as it
// happens), hands the changes to the picture, which renders on threads of its
// own, and copies a new frame to the window only when something changed;
// otherwise it sleeps with rest(), so that a waiting editor costs next to
// nothing.

#include <allegro.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "common/printable_text.h"
#include "common/standard_streams.h"
#include "edit/drawing.h"
#include "edit/edit_options.h"
#include "edit/editor.h"
#include "edit/file_dialog.h"
#include "edit/input.h"
#include "common/ending_signals.h"
#include "common/job_threads.h"
#include "edit/window_layout.h"
#include "files/file_place.h"
#include "files/temporary_files.h"
#include "sources/examples.h"
#include "files/sources_file.h"
#include <velmora/gradient.h>

using namespace velmora;

namespace {

const char *const PROGRAM = "velmora-edit";

const int EXIT_TROUBLE = 1; // a file that cannot be read, no window, no memory
const int EXIT_MISTAKE = 2; // in the command line or in the file

// How long the main loop sleeps when nothing happens, in milliseconds.
const int IDLE_REST_MS = 5;

// Reports a problem as one line on stderr and gives the exit status.
int fail(int status, const std::string &problem)
{
   std::fprintf(stderr, "%s: %s\n", PROGRAM, problem.c_str());
   return status;
}

// Writes --help's or --version's text to standard output, checking that it
// got there. Returns the exit status.
int print(const std::string &text, const STANDARD_STREAMS &streams)
{
   int error = streams.closed[1] ? EBADF : 0;
   if (!error && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
      error = errno ? errno : EIO;
   if (std::fflush(stdout) != 0 && !error)
      error = errno;
   if (error)
      return fail(EXIT_TROUBLE, std::string("standard output: ") + std::strerror(error));
   return 0;
}

bool is_folder(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why allegro_init() failed: Allegro's message, or (it gives none when it
// finds no display at all) what is missing.
std::string why_allegro_failed()
{
   if (allegro_error[0])
      return allegro_error;
   const char *display = std::getenv("DISPLAY");
   if (!display || !*display)
      return "no X display (DISPLAY is not set)";
   return "cannot open the X display " + printable_text(display);
}

// Reads the file to edit, or starts a new one (empty, or from an example),
// at the canvas size --size gives, else the file's size line, else 640x480.
// Returns 0 or the exit status.
int load_starting_gradient(const EDIT_OPTIONS &options, EDITOR *editor)
{
   std::vector<SOURCE> sources;
   CANVAS_SIZE size;
   FILE_STAMP stamp;
   if (!options.file.empty()) {
      const std::string name = printable_text(options.file);
      SOURCES_READING reading;
      reading.size = &size;
      struct stat opened;
      SOURCES_OPENING opening;
      opening.regular_file_only = true; // a pipe or a device would hold the editor up
      opening.opened = &opened;
      const SOURCES_LOADED loaded = load_sources_file(options.file, &sources, reading, opening);
      const bool is_new = loaded.result == SOURCES_LOADED::CANNOT_READ && loaded.error == ENOENT;
      if (is_new && !is_folder(folder_of(options.file)))
         return fail(EXIT_TROUBLE, name + ": cannot create: " + std::strerror(ENOENT));
      if (!is_new && options.example)
         return fail(EXIT_MISTAKE, name + " exists already: --example starts a new file");
      if (!is_new && loaded.result != SOURCES_LOADED::READ)
         return fail(loaded.result == SOURCES_LOADED::MISTAKE ? EXIT_MISTAKE : EXIT_TROUBLE, loaded.problem);
      const bool size_counts = !options.size_given && options.over.empty();
      if (size_counts && (size.width > EDIT_MAX_SIDE || size.height > EDIT_MAX_SIDE))
         return fail(EXIT_MISTAKE, name + ": its size line asks for a " + std::to_string(size.width) + "x" +
                                      std::to_string(size.height) + " canvas, larger than " +
                                      std::to_string(EDIT_MAX_SIDE) + " a side (give --size)");
      stamp = is_new ? FILE_STAMP{options.file} : file_stamp(options.file, opened); // a new file's: absent
   }
   if (options.example)
      sources = example_sources(options.example);
   const bool from_file = size.given() && !options.size_given;
   start_editor(editor, sources, options.file, from_file ? size.width : options.width,
                from_file ? size.height : options.height, !options.example);
   editor->on_disk = stamp;
   return 0;
}

// Reads the picture of --over, which the canvas takes the size of, before
// any window opens. Returns 0 or the exit status.
int load_starting_background(const EDIT_OPTIONS &options, EDITOR *editor)
{
   if (options.over.empty())
      return 0;
   editor->background.blend = options.blend;
   if (!open_background_file(editor, options.over))
      return fail(EXIT_TROUBLE, editor->message);
   return 0;
}

// Asks with one of Allegro's dialogs, which read the keyboard and the mouse
// themselves meanwhile.
std::function<std::string(const std::string &)> asking(std::string (*ask)(const std::string &))
{
   return [ask](const std::string &current) {
      pause_input();
      const std::string answer = ask(current);
      resume_input();
      return answer;
   };
}

} // namespace

int main(int argc, char **argv)
{
   EDIT_OPTIONS options;
   EDITOR editor;
   VIEW view;

   //--------------------------------------------------------------------------
   // Command line
   //--------------------------------------------------------------------------
   const STANDARD_STREAMS streams = guard_standard_streams();
   note_ignored_signals();
   try {
      const std::string problem = parse_edit_command_line(argc, argv, &options);
      if (!problem.empty())
         return fail(EXIT_MISTAKE, problem + " (see " + PROGRAM + " --help)");
      if (options.action == EDIT_OPTIONS::HELP)
         return print(edit_help_text(), streams);
      if (options.action == EDIT_OPTIONS::VERSION)
         return print(std::string(PROGRAM) + " " + VELMORA_GRADIENT_VERSION_STRING + "\n", streams);

      //-----------------------------------------------------------------------
      // The gradient to edit, before any window opens
      //-----------------------------------------------------------------------
      if (const int status = load_starting_gradient(options, &editor))
         return status;
      if (const int status = load_starting_background(options, &editor))
         return status;
   } catch (const std::bad_alloc &) {
      return fail(EXIT_TROUBLE, "not enough memory");
   }

   //--------------------------------------------------------------------------
   // Initialisation
   //--------------------------------------------------------------------------
   if (allegro_init() != 0)
      return fail(EXIT_TROUBLE, "cannot start Allegro: " + why_allegro_failed());
   if (install_keyboard() != 0)
      return fail(EXIT_TROUBLE, std::string("no keyboard: ") + allegro_error);
   if (install_mouse() < 0)
      return fail(EXIT_TROUBLE, std::string("no mouse: ") + allegro_error);
   if (install_timer() != 0)
      return fail(EXIT_TROUBLE, std::string("no timer: ") + allegro_error);

   set_color_depth(32);
   int screen_width = 0, screen_height = 0;
   if (get_desktop_resolution(&screen_width, &screen_height) != 0)
      screen_width = screen_height = 0;
   const WINDOW_LAYOUT layout = window_layout(editor.width, editor.height, screen_width, screen_height);
   if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, layout.width, layout.height, 0, 0) != 0)
      return fail(EXIT_TROUBLE, "cannot open a " + std::to_string(layout.width) + "x" +
                                   std::to_string(layout.height) + " window: " + allegro_error);
   set_close_button_callback(note_close_button);
   show_os_cursor(MOUSE_CURSOR_ARROW);
   set_view_area(&editor, layout.view_width, layout.view_height, VIEW_MARGIN);

   const int threads = processor_count();
   if (!create_view(&view, layout.width, layout.height, editor, threads)) {
      destroy_view(&view);
      return fail(EXIT_TROUBLE, "not enough memory for the canvas");
   }
   editor.ask_path = asking(ask_save_path);
   editor.ask_open_path = asking(ask_open_path);
   editor.ask_background_path = asking(ask_background_path);
   editor.confirm_replace = [](const std::string &path) {
      pause_input();
      const bool replace = confirm_replace(path);
      resume_input();
      return replace;
   };
   editor.ask_save_over = [](const std::string &path, OUTSIDE_CHANGE change) {
      pause_input();
      const SAVE_OVER answer = ask_save_over(path, change);
      resume_input();
      return answer;
   };
   editor.colour_at = [&view, &editor](int x, int y, COLOUR *colour) {
      return picture_colour_at(view, editor, x, y, colour);
   };
   editor.threads = threads;
   editor.export_depth = options.export_depth;
   // A save or an export under way leaves nothing behind; Allegro's own
   // handlers then close the window.
   clean_up_on_signals(remove_temporary_files, AFTER_CLEANUP::EARLIER_HANDLER);
   start_input();

   //--------------------------------------------------------------------------
   // Main loop: act on the user, draw what changed, else sleep
   //--------------------------------------------------------------------------
   bool changed = true;
   while (!editor.quitting) {
      follow_document(&view, &editor);
      if (changed || picture_changed(view)) {
         draw_frame(&view, editor);
         show_title(&view, editor);
      } else {
         rest(IDLE_REST_MS);
      }
      changed = read_input(&editor);
   }

   //--------------------------------------------------------------------------
   // Shutdown
   //--------------------------------------------------------------------------
   pause_input();
   destroy_view(&view);
   set_close_button_callback(nullptr);
   set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
   remove_timer();
   remove_mouse();
   remove_keyboard();
   allegro_exit();
   return 0;
}
END_OF_MAIN()
