/*
 * Turns the command line into EDIT_OPTIONS and puts together the text of --help. The shared
 * GNU-style reader splits the arguments and hands each option to take_option(), which passes its
 * value to a small reader; each of these fills in its fields or returns a message, "" meaning
 * success. Rules that involve more than one option, and the check of the file name, come after the
 * reading, so the order of the options does not matter to them. The help is two fixed texts with
 * the lines of the key table between them.
 */
#include "edit/edit_options.h"

#include "sources/examples.h"
#include "common/gnu_command_line.h"
#include "edit/background.h"
#include "edit/key_bindings.h"

#include <vector>

using velmora::quoted_argument;

namespace {

using velmora::EXAMPLE_COUNT;

// The limits and defaults written out here (1 to 5, 8192, 640x480) are plain text and do not
// follow EXAMPLE_COUNT, EDIT_MAX_SIDE or the defaults in EDIT_OPTIONS; a change to one of those
// must be made here as well.
const char *const HELP_BEFORE_KEYS =
   "usage: velmora-edit [OPTION]... [FILE]\n"
   "\n"
   "Designs a gradient in a window, live: click to place colour sources, drag\n"
   "them, change their colours and sizes, and watch the exact picture change.\n"
   "FILE is a sources file as velmora-render reads it: opened if it exists, else\n"
   "made by the first save. Without FILE, the first save (Ctrl+S) asks for a\n"
   "file name.\n"
   "\n"
   "      --example=N  start from example N of the demonstration (1 to 5);\n"
   "                   FILE, if given, must not exist yet\n"
   "      --size=WxH   the canvas's width and height in pixels (at most 8192 a\n"
   "                   side; default: FILE's size line, else 640x480); a\n"
   "                   canvas larger than the screen is shown scaled to fit\n"
   "      --export-depth=BITS\n"
   "                   8 (default) or 16: Ctrl+E writes the fine preview (F2)\n"
   "                   with 16 bits a channel\n"
   "      --over=PICTURE\n"
   "                   lay the light over a PNG picture, as velmora-render\n"
   "                   --over does: the canvas takes its size (no --size);\n"
   "                   shown and exported, never saved in FILE\n"
   "      --blend=NAME add (default), multiply or screen, in any case: how the\n"
   "                   light is laid over the picture\n"
   "  -h, --help       show this text\n"
   "      --version    show the version\n"
   "\n"
   "Keys and mouse (F1 shows them in the window):\n";

const char *const HELP_AFTER_KEYS =
   "\n"
   "Saving writes the canvas's size line and one line a source, in their order\n"
   "(the last line is applied first), and leaves out the file's comments; the\n"
   "file is replaced only once the new one is complete. A failed save says why\n"
   "in the status bar and keeps the changes. A file changed on disk since it was\n"
   "opened or saved is not saved over without asking (overwrite, another name,\n"
   "or cancel). Ctrl+E writes the canvas as FILE's name with .png, the same\n"
   "picture as 'velmora-render FILE -o NAME.png' (with the fine preview,\n"
   "--dither or --depth 16, and --light linear where F3 chose it, and --over\n"
   "PICTURE --blend NAME with a background); never over FILE itself, through\n"
   "whatever link, nor over a file the editor holds open.\n"
   "\n"
   "Exit status: 0 after quitting, 1 when FILE or PICTURE cannot be read or the\n"
   "window cannot be opened, 2 for a mistake in the command line or in FILE.\n";

// Positions in OPTION_SPELLINGS: the two lists must keep the same order, or an option's value
// would go to another option's reader.
enum OPTION_INDEX { EXAMPLE, SIZE, EXPORT_DEPTH, OVER, BLEND, HELP, VERSION };

const std::vector<velmora::GNU_OPTION> OPTION_SPELLINGS = {
   {"example", 0, true, false},
   {"size", 0, true, false},
   {"export-depth", 0, true, false},
   {"over", 0, true, false},
   {"blend", 0, true, false},
   {"help", 'h', false, true},
   {"version", 0, false, true},
};

std::string read_example(const std::string &v, EDIT_OPTIONS *o)
{
   long n = 0;
   // The limit and the message both come from EXAMPLE_COUNT. On a mistake the options are left as
   // they were.
   if (!velmora::read_whole_number(v, 1, EXAMPLE_COUNT, &n))
      return "--example " + quoted_argument(v) + " is not a number from 1 to " + std::to_string(EXAMPLE_COUNT);
   o->example = int(n);
   return "";
}

std::string read_size(const std::string &v, EDIT_OPTIONS *o)
{
   long w = 0, h = 0;
   // The namespace is needed to reach the shared reader and not this function. The tests against 1
   // turn down an empty side, such as 0x480.
   if (!velmora::read_size(v, EDIT_MAX_SIDE, &w, &h) || w < 1 || h < 1)
      return "--size " + quoted_argument(v) + " is not WIDTHxHEIGHT, such as 640x480 (each 1 to " +
             std::to_string(EDIT_MAX_SIDE) + ")";
   o->width = int(w);
   o->height = int(h);
   o->size_given = true;
   return "";
}

std::string read_export_depth(const std::string &v, EDIT_OPTIONS *o)
{
   // The text is compared, not a number, so "08" or "16 " is refused.
   if (v != "8" && v != "16")
      return "--export-depth " + quoted_argument(v) + " is not 8 or 16";
   o->export_depth = v == "16" ? 16 : 8;
   return "";
}

std::string read_over(const std::string &v, EDIT_OPTIONS *o)
{
   // An empty name would look the same as no --over at all, since "" in `over` means no
   // background.
   if (v.empty())
      return "--over needs a picture's file name";
   o->over = v;
   return "";
}

std::string read_blend(const std::string &v, EDIT_OPTIONS *o)
{
   if (!blend_named(v, &o->blend))
      return "--blend " + quoted_argument(v) + " is not add, multiply or screen";
   // Kept apart from the value, because naming the default blend would otherwise look like giving
   // none; parse_edit_command_line() needs to know in order to refuse --blend without --over.
   o->blend_given = true;
   return "";
}

std::string take_option(std::size_t index, const std::string &value, EDIT_OPTIONS *o)
{
   switch (index) {
   case EXAMPLE: return read_example(value, o);
   case SIZE: return read_size(value, o);
   case EXPORT_DEPTH: return read_export_depth(value, o);
   case OVER: return read_over(value, o);
   case BLEND: return read_blend(value, o);
   // HELP alone is the option's position in this file; the qualified name is the action in
   // EDIT_OPTIONS. The default takes whatever is left, so a new option needs a case of its own or
   // it would show the version.
   case HELP: o->action = EDIT_OPTIONS::HELP; return "";
   default: o->action = EDIT_OPTIONS::VERSION; return "";
   }
}

} // namespace

std::string parse_edit_command_line(int argc, char **argv, EDIT_OPTIONS *o)
{
   std::vector<std::string> operands;
   const std::string problem = velmora::read_gnu_command_line(
      argc, argv, OPTION_SPELLINGS,
      [o](std::size_t index, const std::string &value) { return take_option(index, value, o); }, &operands);
   // With --help or --version the remaining rules do not apply: --help with two file names still
   // shows the help.
   if (!problem.empty() || o->action != EDIT_OPTIONS::EDIT)
      return problem;
   // Checked after all options are read, so that --blend=screen --over=a.png is as good as the
   // other way round.
   if (o->blend_given && o->over.empty())
      return "--blend needs --over PICTURE";
   if (!o->over.empty() && o->size_given)
      return "--over takes the picture's size: --size does not go with it";
   if (operands.size() > 1)
      return "more than one file: give at most one FILE";
   if (!operands.empty()) {
      // By convention "-" means standard input, which could be neither opened by name nor saved
      // to.
      if (operands[0] == "-")
         return "standard input cannot be edited: give a file name";
      if (operands[0].empty())
         return "the file name is empty";
      o->file = operands[0];
   }
   return "";
}

std::string edit_help_text()
{
   std::string text = HELP_BEFORE_KEYS;
   // Taken from the key bindings, so that the list of keys here follows the key table.
   for (const std::string &line : help_lines())
      text += "  " + line + "\n";
   return text + HELP_AFTER_KEYS;
}
