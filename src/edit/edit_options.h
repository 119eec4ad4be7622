// velmora-edit's command line: [OPTION]... [FILE], with GNU-style options as
// velmora-render has them (gnu_command_line.h), and the text of --help.
#ifndef VELMORA_EDIT_OPTIONS_H
#define VELMORA_EDIT_OPTIONS_H

#include <string>

struct EDIT_OPTIONS {
   enum ACTION { EDIT, HELP, VERSION } action = EDIT;
   std::string file;              // the sources file; "" for none
   int example = 0;               // 1..5: start from that example; 0: from the file, or empty
   int width = 640, height = 480; // the canvas
   bool size_given = false;       // by --size: a file's size line does not count
   int export_depth = 8;          // 16: Ctrl+E writes the fine preview with 16-bit channels
   std::string over;              // the background picture (--over); "" for none
   int blend = 0;                 // GRADIENT_BLEND_ADD, ... (--blend)
   bool blend_given = false;
};

// The largest canvas side.
const int EDIT_MAX_SIDE = 8192;

// Reads the command line. Returns "" or the mistake in it.
std::string parse_edit_command_line(int argc, char **argv, EDIT_OPTIONS *options);

// The text of --help, the keys included.
std::string edit_help_text();

#endif // VELMORA_EDIT_OPTIONS_H
