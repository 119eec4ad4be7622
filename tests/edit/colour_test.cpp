// Colours as the editor shows and takes them: hex text and three numbers
// read alike, and hue, saturation and value as the colour picker turns them.

#include <gtest/gtest.h>

#include "edit/colour.h"

namespace {

TEST(Colour, HexTextAndNumbersReadAlike)
{
   const struct {
      const char *text;
      bool reads;
      COLOUR colour;
   } cases[] = {
      {"#3A7BD5", true, {0x3A, 0x7B, 0xD5}}, {"3a7bd5", true, {0x3A, 0x7B, 0xD5}},
      {"  #000000 ", true, {0, 0, 0}},       {"58 123 213", true, {58, 123, 213}},
      {"255 0 0", true, {255, 0, 0}},        {"#3A7BD", false, {}},
      {"#3A7BD5F", false, {}},               {"#3A7BG5", false, {}},
      {"256 0 0", false, {}},                {"1 2", false, {}},
      {"1 2 3 4", false, {}},                {"-1 2 3", false, {}},
      {"", false, {}},
   };
   for (const auto &c : cases) {
      COLOUR got;
      EXPECT_EQ(read_colour(c.text, &got), c.reads) << c.text;
      if (c.reads) {
         EXPECT_TRUE(got == c.colour) << c.text;
      }
   }
   EXPECT_EQ(hex_text({0x3A, 0x7B, 0xD5}), "#3A7BD5");
}

// The corners of the square and the hues' sectors give the colours every
// painter expects, and a colour whose hue is a whole number of degrees
// comes back the same from its hue, saturation and value.
TEST(Colour, HueSaturationAndValue)
{
   const struct {
      HSV_COLOUR hsv;
      COLOUR rgb;
      bool round_trip;
   } cases[] = {
      {{0, 255, 255}, {255, 0, 0}, true},      {{120, 255, 255}, {0, 255, 0}, true},
      {{240, 255, 255}, {0, 0, 255}, true},    {{60, 255, 255}, {255, 255, 0}, true},
      {{300, 255, 255}, {255, 0, 255}, true},  {{0, 0, 255}, {255, 255, 255}, true},
      {{200, 255, 0}, {0, 0, 0}, true},        {{0, 0, 128}, {128, 128, 128}, true},
      {{30, 255, 255}, {255, 127, 0}, false},  {{180, 255, 204}, {0, 204, 204}, true},
      {{359, 255, 255}, {255, 0, 5}, false},
   };
   for (const auto &c : cases) {
      EXPECT_TRUE(rgb_of(c.hsv) == c.rgb) << c.hsv.h << " " << c.hsv.s << " " << c.hsv.v;
      if (c.round_trip) {
         EXPECT_TRUE(rgb_of(hsv_of(c.rgb, c.hsv)) == c.rgb) << c.hsv.h;
      }
   }
   EXPECT_EQ(hsv_of({128, 128, 128}, {77, 9, 0}).h, 77) << "a grey keeps the hue it had";
}

} // namespace
