// The status bar's text without a window: lines wrapped at spaces, and a
// message shown whole at any width.

#include <gtest/gtest.h>

#include <algorithm>

#include "edit/status_bar.h"
#include "editing.h"

namespace {

using velmora::SOURCE;
using SOURCES = std::vector<SOURCE>;

TEST(StatusBar, WrapsAtSpacesAndCutsOnlyWordsLongerThanALine)
{
   const struct {
      const char *text;
      std::size_t columns;
      std::vector<std::string> lines;
   } cases[] = {
      {"short", 10, {"short"}},
      {"two words here", 9, {"two words", "here"}},
      {"exactly10!", 10, {"exactly10!"}},
      {"averyveryverylongword end", 8, {"averyver", "yverylon", "gword", "end"}},
      {"spaces   between", 8, {"spaces", "between"}},
      {"", 5, {""}},
   };
   for (const auto &c : cases)
      EXPECT_EQ(wrap_text(c.text, c.columns), c.lines) << c.text;
}

// A long message is shown whole, in as many lines as it needs, at any
// width; the other lines make room for it.
TEST_F(Editing, TheStatusBarShowsEveryMessageWhole)
{
   e.message = "cannot save a-rather-long-name-for-a-gradient.txt: folder /home/someone/gradients/2024/"
               "spring: Permission denied - the changes are kept; Ctrl+Shift+S saves elsewhere";
   for (std::size_t columns : {30u, 50u, 79u, 200u}) {
      const std::vector<std::string> lines = status_lines(e, PICTURE_STATUS(), columns);
      const std::size_t message_lines = message_line_count(e, columns);
      std::string joined, expected;
      for (std::size_t i = 0; i < message_lines; i++)
         joined += lines[i];
      for (char c : e.message)
         if (c != ' ')
            expected += c;
      joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
      EXPECT_EQ(joined, expected) << columns << ": every character of the message, in order";
      EXPECT_LE(lines.size(), std::max(STATUS_LINES, message_lines)) << columns;
      for (const std::string &line : lines)
         EXPECT_LE(line.size(), columns);
   }
}

// The selected source's line names its fall-off curve where it is not
// linear, as a sources file does.
TEST_F(Editing, TheSelectedSourceNamesItsCurve)
{
   const struct {
      SOURCE source;
      const char *line;
   } cases[] = {
      {{GS_POINT, 100, 80, 255, 255, 255, 300, GRADIENT_CURVE_SMOOTH},
       "selected: 1 of 1: point at 100, 80, #FFFFFF, radius 300, smooth"},
      {{GS_POINT, -5, 7, 1, 2, 3, 0, GRADIENT_CURVE_SHARP}, "selected: 1 of 1: point at -5, 7, #010203, radius 0, sharp"},
      {{GS_HLINE, 0, 150, 10, 20, 30, 40, GRADIENT_CURVE_LIGHT},
       "selected: 1 of 1: hline at row 150, #0A141E, radius 40, light"},
      {{GS_VLINE, 7, 0, 0, 0, 0, 5, GRADIENT_CURVE_SOFT}, "selected: 1 of 1: vline at column 7, #000000, radius 5, soft"},
      {{GS_POINT, 100, 80, 255, 255, 255, 160}, "selected: 1 of 1: point at 100, 80, #FFFFFF, radius 160"},
   };
   for (const auto &c : cases) {
      start_editor(&e, {c.source}, "", 320, 240);
      select_source(&e, 0);
      const std::vector<std::string> lines = status_lines(e, PICTURE_STATUS(), 200);
      const auto selected = std::find_if(lines.begin(), lines.end(),
                                         [](const std::string &line) { return line.rfind("selected:", 0) == 0; });
      ASSERT_NE(selected, lines.end()) << c.line;
      EXPECT_EQ(*selected, c.line);
   }
}

} // namespace
