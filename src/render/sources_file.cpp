/*
 * Turns text into a list of sources, a line at a time: the comment is cut off, the rest is split
 * at white space, and the words are checked and converted in one pass. Reading stops at the first
 * bad line, whose number and problem are returned; the sources of the lines before it stay in the
 * caller's vector.
 */
#include "sources_file.h"

#include "gradient.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <strings.h>

namespace {

const struct {
   const char *name;
   int kind;
} KIND_NAMES[] = {
   {"ambient", GS_AMBIENT},
   {"point", GS_POINT},
   {"hline", GS_HLINE},
   {"vline", GS_VLINE},
};

const char *const FIELD_NAMES[] = {"KIND", "X", "Y", "R", "G", "B", "RADIUS"};

// A whole decimal number that fits an int, or false.
bool parse_int(const std::string &word, int *value)
{
   if (word.empty())
      return false;
   // errno is cleared first because strtoll sets it on overflow but does not reset it on success.
   // The end pointer catches trailing text such as "12x", and the wider type lets 2147483648 be
   // seen and refused instead of wrapping.
   char *end = nullptr;
   errno = 0;
   const long long v = std::strtoll(word.c_str(), &end, 10);
   if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
      return false;
   *value = static_cast<int>(v);
   return true;
}

bool parse_kind(const std::string &word, int *kind)
{
   // Names are tried first, then a plain number, so any int is accepted as a kind, with or without
   // a name.
   for (const auto &k : KIND_NAMES)
      if (strcasecmp(word.c_str(), k.name) == 0) {
         *kind = k.kind;
         return true;
      }
   return parse_int(word, kind);
}

// Checks one line's words and fills the source; "" or what is wrong.
std::string parse_source(const std::vector<std::string> &words, SOURCE_LINE *s)
{
   if (words.size() != 7)
      return "expected 7 fields (KIND X Y R G B RADIUS), found " + std::to_string(words.size());
   if (!parse_kind(words[0], &s->kind))
      return "unknown kind '" + words[0] + "' (use ambient, point, hline, vline or a number)";
   // Slot 0 is null because the kind is already parsed; it keeps the indexes in step with words
   // and FIELD_NAMES.
   int *const fields[] = {nullptr, &s->x, &s->y, &s->r, &s->g, &s->b, &s->radius};
   for (int i = 1; i < 7; i++) {
      if (!parse_int(words[i], fields[i]))
         return std::string(FIELD_NAMES[i]) + " '" + words[i] +
                "' is not a whole number from " + std::to_string(INT_MIN) + " to " +
                std::to_string(INT_MAX);
      // Indexes 3 to 5 are the colours. X, Y and RADIUS may be any int, negative ones included.
      if (i >= 3 && i <= 5 && (*fields[i] < 0 || *fields[i] > 255))
         return std::string(FIELD_NAMES[i]) + " " + words[i] + " is out of range 0..255";
   }
   return "";
}

} // namespace

SOURCES_PROBLEM read_sources(std::istream &in, std::vector<SOURCE_LINE> *sources)
{
   std::string line;
   for (int number = 1; std::getline(in, line); number++) {
      const std::string::size_type hash = line.find('#');
      if (hash != std::string::npos)
         line.erase(hash);
      std::istringstream fields(line);
      std::vector<std::string> words;
      for (std::string w; fields >> w;)
         words.push_back(w);
      if (words.empty())
         continue;
      SOURCE_LINE s;
      const std::string problem = parse_source(words, &s);
      if (!problem.empty())
         return {number, problem};
      sources->push_back(s);
   }
   // getline fails alike at the end of the text and on a read error; only bad() tells them apart.
   if (in.bad())
      return {0, "cannot be read"};
   return {};
}
