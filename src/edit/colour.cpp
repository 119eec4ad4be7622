/*
 * Converts colours between text, red-green-blue and hue-saturation-value in whole numbers.
 * read_colour() trims the text and hands it to one of two readers, which write the result only
 * when the whole text is valid. rgb_of() and hsv_of() go opposite ways, but integer division
 * rounds, so a round trip may not give back exactly the same numbers.
 */
#include "edit/colour.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

bool operator==(const COLOUR &a, const COLOUR &b)
{
   return a.r == b.r && a.g == b.g && a.b == b.b;
}

std::string hex_text(const COLOUR &c)
{
   // Room for '#', six digits and the closing zero; the masks below hold each channel to two
   // digits.
   char text[8];
   std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r & 255, c.g & 255, c.b & 255);
   return text;
}

namespace {

std::string trimmed(const std::string &text)
{
   const std::string::size_type first = text.find_first_not_of(" \t");
   if (first == std::string::npos)
      return "";
   return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool read_hex(const std::string &text, COLOUR *colour)
{
   // text[0] relies on read_colour() having refused empty text.
   const std::string digits = text[0] == '#' ? text.substr(1) : text;
   // Checked before std::stol, which would otherwise throw on a non-number or accept a sign.
   if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit((unsigned char)c); }))
      return false;
   const long value = std::stol(digits, nullptr, 16);
   *colour = {int(value >> 16 & 255), int(value >> 8 & 255), int(value & 255)};
   return true;
}

bool read_numbers(const std::string &text, COLOUR *colour)
{
   std::istringstream in(text);
   std::string word;
   int channels[3];
   for (int &channel : channels) {
      // Three digits at most keep std::stoi within range; 256 to 999 are refused after it.
      if (!(in >> word) || word.size() > 3 || !std::all_of(word.begin(), word.end(), ::isdigit))
         return false;
      channel = std::stoi(word);
      if (channel > 255)
         return false;
   }
   // A fourth word makes the whole text invalid.
   if (in >> word)
      return false;
   *colour = {channels[0], channels[1], channels[2]};
   return true;
}

} // namespace

bool read_colour(const std::string &text, COLOUR *colour)
{
   const std::string t = trimmed(text);
   if (t.empty())
      return false;
   // After trimming, a blank can only stand between words, so it marks the "R G B" form.
   return t.find_first_of(" \t") == std::string::npos ? read_hex(t, colour) : read_numbers(t, colour);
}

// Hue in six sectors of 60 degrees; within a sector, one channel is the
// value, one the floor and one rises or falls between them.
COLOUR rgb_of(const HSV_COLOUR &c)
{
   // Hue wraps and the others are clamped: -30 becomes 330, since % alone would keep the minus
   // sign.
   const int h = ((c.h % 360) + 360) % 360, s = std::clamp(c.s, 0, 255), v = std::clamp(c.v, 0, 255);
   const int floor_ = v * (255 - s) / 255;
   const int sector = h / 60, within = h % 60;
   // Hue 30, saturation 255, value 200: the floor is 0 and rising is 200 * 30 / 60 = 100, giving
   // {200, 100, 0}.
   const int rising = floor_ + (v - floor_) * within / 60;
   const int falling = v - (v - floor_) * within / 60;
   switch (sector) {
   case 0: return {v, rising, floor_};
   case 1: return {falling, v, floor_};
   case 2: return {floor_, v, rising};
   case 3: return {floor_, falling, v};
   case 4: return {rising, floor_, v};
   default: return {v, floor_, falling};
   }
}

HSV_COLOUR hsv_of(const COLOUR &c, const HSV_COLOUR &hint)
{
   const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
   HSV_COLOUR out;
   out.v = high;
   // Returns early for black, as the saturation below divides by high.
   if (high == 0) {
      out.h = hint.h;
      out.s = hint.s;
      return out;
   }
   // Adding high / 2 rounds to nearest: high 200 and low 99 give 129, not 128.
   out.s = (255 * (high - low) + high / 2) / high;
   const int span = high - low;
   if (span == 0) {
      out.h = hint.h;
      return out;
   }
   int h;
   if (high == c.r)
      h = 60 * (c.g - c.b) / span;
   else if (high == c.g)
      h = 120 + 60 * (c.b - c.r) / span;
   else
      h = 240 + 60 * (c.r - c.g) / span;
   // Reds leaning to blue come out negative: {255, 0, 128} gives -30, stored as 330.
   out.h = (h + 360) % 360;
   return out;
}
