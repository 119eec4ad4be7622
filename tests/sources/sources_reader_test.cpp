// The sources reader fed the same text in pieces of every size.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <velmora/gradient.h>
#include "sources/sources_reader.h"

namespace velmora {

// Found by argument-dependent lookup, for printing lists of sources.
void PrintTo(const SOURCE &s, std::ostream *os)
{
   *os << "{" << s.kind << " " << s.x << " " << s.y << " " << s.r << " " << s.g << " " << s.b << " "
       << s.radius << "}";
}

} // namespace velmora

namespace {

using namespace velmora;

struct Reading {
   std::vector<SOURCE> sources;
   SOURCES_MISTAKE mistake;
};

// The text read in pieces of `piece` bytes.
Reading read_in_pieces(const std::string &text, std::size_t piece)
{
   Reading r;
   SOURCES_READER reader(&r.sources);
   for (std::size_t at = 0; at < text.size(); at += piece)
      if (!reader.read(text.data() + at, std::min(piece, text.size() - at)))
         break;
   reader.finish();
   r.mistake = reader.mistake();
   return r;
}

// However the text is cut (a byte-order mark, a CR LF, a number or a name in
// two pieces), the reader finds the same sources and the same mistakes.
TEST(SourcesReader, PiecesOfAnySizeReadAlike)
{
   const std::string texts[] = {
      "\xEF\xBB\xBFpoint 1 -2 3 4 5 6\r\n# \xC3\xA9\r\nHLINE\t7 +8 9 10 11 12\n\n0 50 0 1 1 1 0",
      "\xEF\xBB", // the start of a mark and no more: a mistake on line 1
      "vline 1 2 3 4 5 6\nvline 1 2 3 4 5\nvline x\n",
      "point 1 2 3 4 5 6\r",
      "-2147483648 2147483647 -0 0 255 0 2147483647\n",
   };
   for (const std::string &text : texts) {
      const Reading whole = read_in_pieces(text, text.size() + 1);
      for (std::size_t piece = 1; piece <= 7; piece++) {
         const Reading cut = read_in_pieces(text, piece);
         EXPECT_EQ(cut.sources, whole.sources) << piece;
         EXPECT_EQ(cut.mistake.line, whole.mistake.line) << piece;
         EXPECT_EQ(cut.mistake.message, whole.mistake.message) << piece;
      }
   }
   const Reading first = read_in_pieces(texts[0], 1);
   EXPECT_EQ(first.mistake.line, 0u) << first.mistake.message;
   EXPECT_EQ(first.sources, (std::vector<SOURCE>{{GS_POINT, 1, -2, 3, 4, 5, 6},
                                                      {GS_HLINE, 7, 8, 9, 10, 11, 12},
                                                      {GS_AMBIENT, 50, 0, 1, 1, 1, 0}}));
   EXPECT_EQ(read_in_pieces(texts[1], 1).mistake.message,
             "expected 7 fields (KIND X Y R G B RADIUS) or 8 (and CURVE), found 1");
   EXPECT_EQ(read_in_pieces(texts[2], 1).mistake.line, 2u);
   EXPECT_EQ(read_in_pieces(texts[3], 1).mistake.line, 1u);
   EXPECT_EQ(read_in_pieces(texts[4], 1).sources,
             (std::vector<SOURCE>{{INT_MIN, INT_MAX, 0, 0, 255, 0, INT_MAX}}));
}

// A cap on the count stops the reading at the first source beyond it, as a
// mistake of its own (too_many) on that source's line; each source's line is
// noted, comments and blank lines counted.
TEST(SourcesReader, TheCapStopsAtTheLineBeyondItAndLinesAreNoted)
{
   const std::string text = "# three sources\npoint 1 1 1 1 1 1\n\nhline 0 2 3 4 5 6\n  # more\nvline 7 0 1 1 1 1\n";
   const struct {
      std::uint64_t cap;
      std::size_t read;
      std::uint64_t mistake_line;
      std::string message;
   } cases[] = {
      {0, 0, 2, "not enough memory for more than 0 sources"},
      {2, 2, 6, "not enough memory for more than 2 sources"},
      {3, 3, 0, ""}, // exactly as many: no mistake
   };
   for (const auto &c : cases) {
      std::vector<SOURCE> sources;
      std::vector<std::uint64_t> lines;
      SOURCES_READING reading;
      reading.max_sources = c.cap;
      reading.lines = &lines;
      SOURCES_READER reader(&sources, reading);
      reader.read(text.data(), text.size());
      reader.finish();
      EXPECT_EQ(sources.size(), c.read) << c.cap;
      EXPECT_EQ(reader.mistake().line, c.mistake_line) << c.cap;
      EXPECT_EQ(reader.mistake().message, c.message) << c.cap;
      EXPECT_EQ(reader.mistake().too_many, c.mistake_line != 0) << c.cap;
      std::vector<std::uint64_t> expected_lines = {2, 4, 6};
      expected_lines.resize(c.read);
      EXPECT_EQ(lines, expected_lines) << c.cap;
   }
   // A mistake of another kind is not too_many.
   SOURCES_READER reader(nullptr);
   EXPECT_FALSE(reader.read("spot\n", 5));
   EXPECT_FALSE(reader.mistake().too_many);
}

// The fall-off curve: an optional eighth field, any case; a line without it
// is linear, whatever the line before had.
TEST(SourcesReader, TheCurveIsAnEighthField)
{
   const Reading r = read_in_pieces("point 1 2 3 4 5 6 Smooth\n"
                                    "point 1 2 3 4 5 6\n"
                                    "hline 1 2 3 4 5 6 light # a comment\n"
                                    "vline 1 2 3 4 5 6\tsoft\n"
                                    "7 1 2 3 4 5 6 sharp\n"
                                    "point 1 2 3 4 5 6 linear\n"
                                    "ambient 40 0 1 2 3 0\n",
                                    3);
   EXPECT_EQ(r.mistake.line, 0u) << r.mistake.message;
   EXPECT_EQ(r.sources, (std::vector<SOURCE>{{GS_POINT, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_SMOOTH},
                                             {GS_POINT, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_LINEAR},
                                             {GS_HLINE, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_LIGHT},
                                             {GS_VLINE, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_SOFT},
                                             {7, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_SHARP},
                                             {GS_POINT, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_LINEAR},
                                             {GS_AMBIENT, 40, 0, 1, 2, 3, 0, GRADIENT_CURVE_LINEAR}}));
}

// The size line: at most one, anywhere among the sources, in any case, with
// a width and a height of 1 or more; the sources around it are read as ever.
TEST(SourcesReader, TheSizeLine)
{
   const struct {
      const char *text;
      int width, height;      // what the reader gives, 0 x 0 for none
      std::size_t sources;    // how many sources it reads
      std::uint64_t line;     // the mistake's line, 0 for none
      const char *mistake;
   } cases[] = {
      {"size 1280 720\npoint 1 2 3 4 5 6\n", 1280, 720, 1, 0, ""},
      {"point 1 2 3 4 5 6\n  SIZE\t8 +9 # comment\n", 8, 9, 1, 0, ""},
      {"point 1 2 3 4 5 6\n", 0, 0, 1, 0, ""},
      {"size 2147483647 1", 2147483647, 1, 0, 0, ""},
      {"size 640\n", 0, 0, 0, 1, "expected 3 fields (size WIDTH HEIGHT), found 2"},
      {"size 640 480 1\n", 0, 0, 0, 1, "expected 3 fields (size WIDTH HEIGHT), found 4"},
      {"\nsize 0 480\n", 0, 0, 0, 2, "WIDTH '0' is not a whole number from 1 to 2147483647"},
      {"size 640 -1\n", 0, 0, 0, 1, "HEIGHT '-1' is not a whole number from 1 to 2147483647"},
      {"size 640 2147483648\n", 0, 0, 0, 1, "HEIGHT '2147483648' is not a whole number from 1 to 2147483647"},
      {"size 64x48 1\n", 0, 0, 0, 1, "WIDTH '64x48' is not a whole number from 1 to 2147483647"},
      {"size 64 48\npoint 1 2 3 4 5 6\nsize 64 48\n", 64, 48, 1, 3, "a second size line (the first is line 1)"},
      {"sizes 1 2 3 4 5 6\n", 0, 0, 0, 1, "unknown kind 'sizes' (use ambient, point, hline, vline or a number)"},
   };
   for (const auto &c : cases) {
      std::vector<SOURCE> sources;
      CANVAS_SIZE size;
      SOURCES_READING reading;
      reading.size = &size;
      SOURCES_READER reader(&sources, reading);
      reader.read(c.text, std::strlen(c.text));
      reader.finish();
      EXPECT_EQ(reader.mistake().line, c.line) << c.text;
      EXPECT_EQ(reader.mistake().message, c.mistake) << c.text;
      EXPECT_EQ(size.width, c.width) << c.text;
      EXPECT_EQ(size.height, c.height) << c.text;
      EXPECT_EQ(sources.size(), c.sources) << c.text;
   }
   // Without a place for it, the size line is still a line the reader knows.
   std::vector<SOURCE> sources;
   SOURCES_READER reader(&sources);
   const std::string text = "size 64 48\npoint 1 2 3 4 5 6\n";
   EXPECT_TRUE(reader.read(text.data(), text.size()));
   EXPECT_TRUE(reader.finish());
   EXPECT_EQ(sources, (std::vector<SOURCE>{{GS_POINT, 1, 2, 3, 4, 5, 6}}));
}

} // namespace
