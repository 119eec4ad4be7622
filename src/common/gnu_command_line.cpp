// glibc's getopt_long() reads the arguments, in order (an optstring that
// starts with '-' hands operands back where they stand), and silently (its
// own messages are off, opterr = 0): each option it returns is checked here
// against the program's rules (each once, no empty values, prefixes only
// where the program takes them), and each mistake it reports is put in the
// program's words.

#include "common/gnu_command_line.h"

#include "common/printable_text.h"

#include <getopt.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace velmora {

namespace {

// What getopt_long() returns for an operand, and for an option without a
// letter: FIRST_LONG_CODE + its index (beyond any letter).
const int OPERAND = 1;
const int FIRST_LONG_CODE = 256;

const std::size_t NOT_FOUND = std::size_t(-1);

int option_code(const std::vector<GNU_OPTION> &options, std::size_t index)
{
   return options[index].letter ? static_cast<unsigned char>(options[index].letter) : FIRST_LONG_CODE + int(index);
}

std::size_t option_with_code(const std::vector<GNU_OPTION> &options, int code)
{
   for (std::size_t i = 0; i < options.size(); i++)
      if (option_code(options, i) == code)
         return i;
   return NOT_FOUND;
}

// "-:" (operands in order, ':' for a missing value) and each letter, with a
// ':' where it takes a value.
std::string short_options(const std::vector<GNU_OPTION> &options)
{
   std::string letters = "-:";
   for (const GNU_OPTION &o : options)
      if (o.letter)
         letters += std::string(1, o.letter) + (o.takes_value ? ":" : "");
   return letters;
}

std::vector<option> long_options(const std::vector<GNU_OPTION> &options)
{
   std::vector<option> table;
   for (std::size_t i = 0; i < options.size(); i++)
      table.push_back({options[i].name, options[i].takes_value ? required_argument : no_argument, nullptr,
                       option_code(options, i)});
   table.push_back({nullptr, 0, nullptr, 0});
   return table;
}

// The edit distance of a and b: insertions, deletions, substitutions and
// swaps of two neighbours, one each (the restricted Damerau-Levenshtein
// distance, which makes "exmaple" one step from "example").
std::size_t edit_distance(const std::string &a, const std::string &b)
{
   std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
   for (std::size_t i = 0; i <= a.size(); i++)
      d[i][0] = i;
   for (std::size_t j = 0; j <= b.size(); j++)
      d[0][j] = j;
   for (std::size_t i = 1; i <= a.size(); i++)
      for (std::size_t j = 1; j <= b.size(); j++) {
         d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
         if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
            d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
   return d[a.size()][b.size()];
}

// "--a", "--a or --b", "--a, --b or --c".
std::string alternatives(const std::vector<std::string> &names)
{
   std::string text;
   for (std::size_t i = 0; i < names.size(); i++)
      text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + ("--" + names[i]);
   return text;
}

// The option names nearest to `written` (without its dashes), where they
// are at most a third of its length away (and at least one step): a slip of
// the keys, not another word.
std::string nearest_names(const std::string &written, const std::vector<GNU_OPTION> &options)
{
   const std::size_t reach = std::max<std::size_t>(1, written.size() / 3);
   std::size_t best = reach + 1;
   std::vector<std::string> nearest;
   for (const GNU_OPTION &o : options) {
      const std::size_t distance = edit_distance(written, o.name);
      if (distance > reach)
         continue; // another word, however near the others are
      if (distance < best) {
         nearest.clear();
         best = distance;
      }
      if (distance == best)
         nearest.push_back(o.name);
   }
   return alternatives(nearest);
}

struct READING {
   const std::vector<GNU_OPTION> &options;
   const GNU_HABITS &habits;
   std::set<std::size_t> seen;
};

// The long option as written, without its value: "--ex" of "--ex=1".
std::string long_name_written(const std::string &argument)
{
   return argument.substr(0, argument.find('='));
}

std::string unknown_long_option(const READING &r, const std::string &written)
{
   const std::string message = "unknown option " + quoted_argument(written);
   const std::string nearest = r.habits.suggestions ? nearest_names(written.substr(2), r.options) : "";
   return nearest.empty() ? message : message + "; did you mean " + nearest + "?";
}

// A long option getopt_long() did not take: one it does not know, or a prefix
// of several (which it also returns as unknown).
std::string long_option_not_taken(const READING &r, const std::string &written)
{
   const std::string name = written.substr(2);
   std::vector<std::string> candidates;
   for (const GNU_OPTION &o : r.options)
      if (!name.empty() && std::string(o.name).compare(0, name.size(), name) == 0)
         candidates.push_back(o.name);
   if (r.habits.prefixes && candidates.size() > 1)
      return "option " + quoted_argument(written) + " is ambiguous: it may be " + alternatives(candidates);
   return unknown_long_option(r, written);
}

// One option getopt_long() returned, or reported a mistake in: `code` is
// what it returned, `argument` the argument it came from.
std::string check_option(READING &r, int code, const std::string &argument, const GNU_OPTION_TAKER &take,
                         bool *ends)
{
   const bool is_long = argument.compare(0, 2, "--") == 0;
   const std::string written = is_long ? long_name_written(argument) : "";
   if (code == '?' && optopt == 0)
      return long_option_not_taken(r, written);
   const std::size_t index = option_with_code(r.options, code == '?' || code == ':' ? optopt : code);
   if (index == NOT_FOUND)
      return "unknown option " + quoted_argument(std::string("-") + char(optopt));
   const GNU_OPTION &option = r.options[index];
   if (is_long && !r.habits.prefixes && written != std::string("--") + option.name)
      return unknown_long_option(r, written);
   const std::string shown = is_long ? std::string("--") + option.name : std::string("-") + option.letter;
   if (!r.seen.insert(index).second)
      return std::string("--") + option.name + " is given more than once";
   if (code == '?')
      return shown + " takes no value";
   const std::string value = code != ':' && option.takes_value ? optarg : "";
   if (option.takes_value && value.empty()) // --size= or --size "": not a value to ignore
      return shown + " needs a value";
   *ends = option.ends_reading;
   return take(index, value);
}

} // namespace

std::string read_gnu_command_line(int argc, char **argv, const std::vector<GNU_OPTION> &options,
                                  const GNU_OPTION_TAKER &take, std::vector<std::string> *operands,
                                  const GNU_HABITS &habits)
{
   READING r{options, habits, {}};
   const std::string letters = short_options(options);
   const std::vector<option> longs = long_options(options);
   opterr = 0;
   optind = 0; // getopt_long() starts afresh, at argv[1]
   for (bool ends = false; !ends;) {
      const int at = std::max(optind, 1); // the argument getopt_long() reads next
      const int code = getopt_long(argc, argv, letters.c_str(), longs.data(), nullptr);
      if (code == -1) { // the end, or "--": what follows it is operands
         for (int i = optind; i < argc; i++)
            operands->push_back(argv[i]);
         break;
      }
      if (code == OPERAND) {
         operands->push_back(optarg);
         continue;
      }
      const std::string problem = check_option(r, code, argv[at], take, &ends);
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

bool read_signed_number(const std::string &text, long lowest, long highest, long *value)
{
   const bool sign = !text.empty() && (text[0] == '-' || text[0] == '+');
   long magnitude = 0;
   if (!read_whole_number(text.substr(sign ? 1 : 0), 0, 9999999999L, &magnitude))
      return false;
   const long v = text[0] == '-' ? -magnitude : magnitude;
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
