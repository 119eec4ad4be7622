// Reading a command line the GNU way, for velmora's programs, with glibc's
// getopt_long(): long options as --name=value or --name value, short ones as
// -o VALUE or -oVALUE, or several together when they take no value (-qh);
// "--" ends the options; "-" alone, and anything not starting with a dash, is
// an operand, wherever it stands. Each option may be given once. A program
// may take up more of GNU's habits (GNU_HABITS): unique prefixes of long
// options, and the nearest name suggested for an unknown one. What an
// option's value means is the program's own business.
#ifndef VELMORA_GNU_COMMAND_LINE_H
#define VELMORA_GNU_COMMAND_LINE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// One option a program takes.
struct GNU_OPTION {
   const char *name;  // the long name, without its dashes
   char letter;       // the short form, or 0 for none
   bool takes_value;
   bool ends_reading; // --help, --version: the rest of the line is not read
};

// What a program forgives beyond the plain rules; by default nothing.
struct GNU_HABITS {
   // A unique prefix of a long option stands for it (--ex for --example); a
   // prefix of several is a mistake that names them. Without it, a prefix is
   // an unknown option.
   bool prefixes = false;
   // An unknown long option names the nearest known ones, where one is near
   // enough to be a slip of the keys ("did you mean --example?").
   bool suggestions = false;
};

// Takes one option as it is read: its index in the program's table and its
// value ("" for an option without one). Returns "" or the mistake in it,
// which ends the reading.
using GNU_OPTION_TAKER = std::function<std::string(std::size_t index, const std::string &value)>;

// Reads argv[1] .. argv[argc - 1], handing each option to take() in order and
// appending each operand to *operands. Returns "" or the first mistake:
// "unknown option '--fast'" (with habits.suggestions, "unknown option
// '--exmaple'; did you mean --example?"), "option '--s' is ambiguous: it may
// be --size or --scale" (habits.prefixes), "--size is given more than once",
// "--quiet takes no value", "--threads needs a value" (also for an empty
// one: --threads=), or take()'s. Messages name a long option in full,
// however it was abbreviated. Not reentrant (getopt_long()'s state is the
// process's).
std::string read_gnu_command_line(int argc, char **argv, const std::vector<GNU_OPTION> &options,
                                  const GNU_OPTION_TAKER &take, std::vector<std::string> *operands,
                                  const GNU_HABITS &habits = GNU_HABITS());

// A value from the command line as messages quote it: in single quotes, at
// most 40 bytes, anything unprintable escaped ('a\x1bb').
std::string quoted_argument(const std::string &value);

// A whole number from lowest to highest written with digits alone (no sign,
// no spaces). Returns false for anything else.
bool read_whole_number(const std::string &text, long lowest, long highest, long *value);

// A whole number from lowest to highest written with digits and an optional
// sign (-12, +3). Returns false for anything else.
bool read_signed_number(const std::string &text, long lowest, long highest, long *value);

// A size written WIDTHxHEIGHT (or WIDTHXHEIGHT), each a whole number from 0
// to max_side. Returns false for anything else.
bool read_size(const std::string &text, long max_side, long *width, long *height);

} // namespace velmora

#endif // VELMORA_GNU_COMMAND_LINE_H
