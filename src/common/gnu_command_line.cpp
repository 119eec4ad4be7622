// The arguments are read one at a time: an operand, "--", a long option with
// its value attached or in the next argument, or a group of short letters.

#include "common/gnu_command_line.h"

#include "common/printable_text.h"

#include <cstdlib>
#include <set>

namespace velmora {

namespace {

struct READING {
   int argc;
   char **argv;
   int at; // the argument being read
   const std::vector<GNU_OPTION> &options;
   const GNU_OPTION_TAKER &take;
   std::set<std::size_t> seen;
   bool ended = false; // an option that ends the reading was taken
};

// Takes one option, with its value attached or read from the next argument if
// it needs one. `shown` is the option as written ("--size", "-o").
std::string take_option(READING *r, std::size_t index, bool value_attached, std::string value,
                        const std::string &shown)
{
   const GNU_OPTION &option = r->options[index];
   if (!r->seen.insert(index).second)
      return "--" + std::string(option.name) + " is given more than once";
   if (!option.takes_value && value_attached)
      return shown + " takes no value";
   if (option.takes_value && !value_attached) {
      if (r->at + 1 >= r->argc)
         return shown + " needs a value";
      value = r->argv[++r->at];
   }
   if (option.takes_value && value.empty()) // --size= or --size "": not a value to ignore
      return shown + " needs a value";
   r->ended = option.ends_reading;
   return r->take(index, value);
}

const std::size_t NOT_FOUND = std::size_t(-1);

std::size_t long_option(const std::vector<GNU_OPTION> &options, const std::string &name)
{
   for (std::size_t i = 0; i < options.size(); i++)
      if (name == options[i].name)
         return i;
   return NOT_FOUND;
}

std::size_t short_option(const std::vector<GNU_OPTION> &options, char letter)
{
   for (std::size_t i = 0; i < options.size(); i++)
      if (options[i].letter && letter == options[i].letter)
         return i;
   return NOT_FOUND;
}

// --name or --name=value.
std::string read_long_option(READING *r, const std::string &arg)
{
   const std::string::size_type equals = arg.find('=');
   const std::string shown = arg.substr(0, equals);
   const std::size_t index = long_option(r->options, shown.substr(2));
   if (index == NOT_FOUND)
      return "unknown option " + quoted_argument(shown);
   return take_option(r, index, equals != std::string::npos,
                      equals == std::string::npos ? "" : arg.substr(equals + 1), shown);
}

// -o OUT, -oOUT, and letters without values together (-qh).
std::string read_short_options(READING *r, const std::string &arg)
{
   for (std::string::size_type at = 1; at < arg.size() && !r->ended; at++) {
      const std::size_t index = short_option(r->options, arg[at]);
      if (index == NOT_FOUND)
         return "unknown option " + quoted_argument(std::string("-") + arg[at]);
      const bool takes_value = r->options[index].takes_value;
      const bool attached = takes_value && at + 1 < arg.size();
      const std::string problem =
         take_option(r, index, attached, attached ? arg.substr(at + 1) : "", std::string("-") + arg[at]);
      if (!problem.empty() || takes_value)
         return problem;
   }
   return "";
}

} // namespace

std::string read_gnu_command_line(int argc, char **argv, const std::vector<GNU_OPTION> &options,
                                  const GNU_OPTION_TAKER &take, std::vector<std::string> *operands)
{
   READING r{argc, argv, 1, options, take, {}};
   bool options_end = false;
   for (; r.at < argc && !r.ended; r.at++) {
      const std::string arg = argv[r.at];
      std::string problem;
      if (options_end || arg == "-" || arg.empty() || arg[0] != '-')
         operands->push_back(arg);
      else if (arg == "--")
         options_end = true;
      else if (arg[1] == '-')
         problem = read_long_option(&r, arg);
      else
         problem = read_short_options(&r, arg);
      if (!problem.empty())
         return problem;
   }
   return "";
}

std::string quoted_argument(const std::string &value)
{
   return "'" + printable_text(value, 40) + "'";
}

bool read_whole_number(const std::string &text, long lowest, long highest, long *value)
{
   if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
      return false;
   const long v = std::strtol(text.c_str(), nullptr, 10);
   if (v < lowest || v > highest)
      return false;
   *value = v;
   return true;
}

bool read_size(const std::string &text, long max_side, long *width, long *height)
{
   const std::string::size_type x = text.find_first_of("xX");
   return x != std::string::npos && read_whole_number(text.substr(0, x), 0, max_side, width) &&
          read_whole_number(text.substr(x + 1), 0, max_side, height);
}

} // namespace velmora
