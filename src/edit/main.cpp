// velmora-edit - design a gradient by hand, live.
//
// This file is the program from beginning to end: the command line, the
// gradient to edit (read before any window opens, so that a file with a
// mistake ends the program at once with velmora-render's message), Allegro
// and the window, the main loop, and the shutdown in reverse order.
//
// The main loop looks at the keyboard and the mouse, acts on what the user
// did, renders the canvas again only when the sources changed, and copies a
// new frame to the window only when something changed; otherwise it sleeps
// with rest(), so that a waiting editor costs next to nothing.

#include <allegro.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "edit/drawing.h"
#include "edit/edit_options.h"
#include "edit/editor.h"
#include "sources/examples.h"
#include "edit/file_dialog.h"
#include <velmora/gradient.h>
#include "edit/input.h"
#include "common/printable_text.h"
#include "sources/sources_reader.h"
#include "common/standard_streams.h"
#include "common/ending_signals.h"
#include "files/temporary_files.h"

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

// The folder a file is in.
std::string folder_of(const std::string &path)
{
   const std::string::size_type slash = path.rfind('/');
   return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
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

// Reads the file to edit, or starts a new one (empty, or from an example).
// Returns 0 or the exit status.
int open_gradient(const EDIT_OPTIONS &options, EDITOR *editor)
{
   std::vector<SOURCE> sources;
   if (!options.file.empty()) {
      const std::string name = printable_text(options.file);
      const SOURCES_LOADED loaded = load_sources_file(options.file, &sources);
      const bool is_new = loaded.result == SOURCES_LOADED::CANNOT_READ && loaded.error == ENOENT;
      if (is_new && !is_folder(folder_of(options.file)))
         return fail(EXIT_TROUBLE, name + ": cannot create: " + std::strerror(ENOENT));
      if (!is_new && options.example)
         return fail(EXIT_MISTAKE, name + " exists already: --example starts a new file");
      if (!is_new && loaded.result != SOURCES_LOADED::READ)
         return fail(loaded.result == SOURCES_LOADED::MISTAKE ? EXIT_MISTAKE : EXIT_TROUBLE, loaded.problem);
   }
   if (options.example)
      sources = example_sources(options.example);
   start_editor(editor, sources, options.file, options.width, options.height, !options.example);
   return 0;
}

} // namespace

int main(int argc, char **argv)
{
   EDIT_OPTIONS options;
   EDITOR editor;
   VIEW view;
   POINTER pointer;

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
      if (const int status = open_gradient(options, &editor))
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
   const int width = window_width(editor.width), height = window_height(editor.height);
   if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, width, height, 0, 0) != 0)
      return fail(EXIT_TROUBLE, "cannot open a " + std::to_string(width) + "x" + std::to_string(height) +
                                   " window: " + allegro_error);
   set_close_button_callback(note_close_button);
   show_os_cursor(MOUSE_CURSOR_ARROW);

   if (!create_view(&view, editor.width, editor.height)) {
      destroy_view(&view);
      return fail(EXIT_TROUBLE, "not enough memory for the canvas");
   }
   editor.ask_path = ask_save_path;
   editor.confirm_replace = confirm_replace;
   editor.threads = int(std::max(1u, std::thread::hardware_concurrency()));
   editor.export_depth = options.export_depth;
   // A save or an export under way leaves nothing behind; Allegro's own
   // handlers then close the window.
   clean_up_on_signals(remove_temporary_files, AFTER_CLEANUP::EARLIER_HANDLER);

   //--------------------------------------------------------------------------
   // Main loop: act on the user, draw what changed, else sleep
   //--------------------------------------------------------------------------
   bool changed = true;
   while (!editor.quitting) {
      if (changed) {
         render_canvas(&view, editor);
         draw_frame(&view, editor);
         show_title(&view, editor);
      } else {
         rest(IDLE_REST_MS);
      }
      changed = read_input(&editor, &pointer);
   }

   //--------------------------------------------------------------------------
   // Shutdown
   //--------------------------------------------------------------------------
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
