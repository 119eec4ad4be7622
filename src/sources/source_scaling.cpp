// Every product is a 128-bit integer: an int times a term of at most 10^18
// is below 2^92, and twice that plus a denominator still fits, so rounding
// half away from zero is one integer division.

#include "sources/source_scaling.h"

#include <velmora/gradient.h>

#include <cctype>
#include <climits>
#include <cstdio>

namespace velmora {

namespace {

using WIDE = unsigned __int128;

// Decimal digits a WIDE holds for certain (10^38 < 2^128).
const int WIDE_DIGITS = 38;

WIDE greatest_common_divisor(WIDE a, WIDE b)
{
   while (b != 0) {
      const WIDE r = a % b;
      a = b;
      b = r;
   }
   return a;
}

WIDE power_of_ten(int n)
{
   WIDE v = 1;
   while (n-- > 0)
      v *= 10;
   return v;
}

// The significant digits of a decimal text and the power of ten they are
// multiplied by ("2.50e-3": "25", -4). False where the text is not a decimal.
bool read_decimal(const std::string &text, std::string *digits, long *exponent)
{
   std::size_t at = !text.empty() && text[0] == '+' ? 1 : 0;
   bool point = false, any = false;
   for (; at < text.size(); at++) {
      const char c = text[at];
      if (std::isdigit(static_cast<unsigned char>(c))) {
         any = true;
         if (!digits->empty() || c != '0')
            *digits += c;
         *exponent -= point ? 1 : 0;
      } else if (c == '.' && !point) {
         point = true;
      } else {
         break;
      }
   }
   if (!any)
      return false;
   if (at == text.size())
      return true;
   if (text[at] != 'e' && text[at] != 'E')
      return false;
   const std::string power = text.substr(at + 1 + (text[at + 1] == '+' || text[at + 1] == '-'));
   if (power.empty() || power.size() > 9 || power.find_first_not_of("0123456789") != std::string::npos)
      return false;
   *exponent += (text[at + 1] == '-' ? -1 : 1) * std::stol(power);
   return true;
}

} // namespace

SCALE_FACTOR scale_factor(std::int64_t p, std::int64_t q)
{
   const std::int64_t d = std::int64_t(greatest_common_divisor(WIDE(p), WIDE(q)));
   return {p / d, q / d};
}

bool decimal_scale_factor(const std::string &text, SCALE_FACTOR *factor, bool *within_terms)
{
   std::string digits;
   long exponent = 0;
   if (within_terms)
      *within_terms = true;
   if (!read_decimal(text, &digits, &exponent) || digits.empty())
      return false;
   while (digits.back() == '0') { // leading zeros were never kept
      digits.pop_back();
      exponent++;
   }
   const long places = long(digits.size()) + (exponent > 0 ? exponent : 0);
   bool within = places <= WIDE_DIGITS && -exponent <= WIDE_DIGITS;
   WIDE p = 0, q = 1;
   if (within) {
      for (char c : digits)
         p = p * 10 + WIDE(c - '0');
      if (exponent > 0)
         p *= power_of_ten(int(exponent));
      else
         q = power_of_ten(int(-exponent));
      const WIDE d = greatest_common_divisor(p, q);
      p /= d;
      q /= d;
      within = p <= WIDE(MAX_SCALE_TERM) && q <= WIDE(MAX_SCALE_TERM);
   }
   if (within_terms)
      *within_terms = within;
   if (within)
      *factor = {std::int64_t(p), std::int64_t(q)};
   return within;
}

bool scale_exactly(int value, SCALE_FACTOR factor, std::int64_t lowest, std::int64_t highest,
                   std::int64_t *scaled)
{
   const bool negative = value < 0;
   const WIDE magnitude = negative ? WIDE(-(std::int64_t(value))) : WIDE(value);
   const WIDE q = WIDE(factor.q);
   // floor(m * p / q + 1/2) = floor((2 m p + q) / 2q): half away from zero
   // once the sign is put back.
   const WIDE rounded = (2 * magnitude * WIDE(factor.p) + q) / (2 * q);
   if (rounded > WIDE(INT64_MAX))
      return false;
   const std::int64_t v = negative ? -std::int64_t(rounded) : std::int64_t(rounded);
   if (v < lowest || v > highest)
      return false;
   *scaled = v;
   return true;
}

SOURCE_SCALING fit_scaling(int design_w, int design_h, int box_w, int box_h)
{
   // box_w / design_w <= box_h / design_h, without a division.
   const bool by_width = std::int64_t(box_w) * design_h <= std::int64_t(box_h) * design_w;
   SOURCE_SCALING fit;
   fit.factor = by_width ? scale_factor(box_w, design_w) : scale_factor(box_h, design_h);
   // Neither scaled side exceeds its box: one is the box's, the other at
   // most its side times box / design, rounded to a whole number below it.
   std::int64_t w = 0, h = 0;
   scale_exactly(design_w, fit.factor, 0, box_w, &w);
   scale_exactly(design_h, fit.factor, 0, box_h, &h);
   fit.dx = (box_w - w) / 2;
   fit.dy = (box_h - h) / 2;
   return fit;
}

std::string scale_factor_text(SCALE_FACTOR factor)
{
   char text[32];
   std::snprintf(text, sizeof text, "%g", double(factor.p) / double(factor.q));
   return text;
}

std::string scale_sources(std::vector<SOURCE> *sources, const SOURCE_SCALING &scaling, std::size_t *which)
{
   std::vector<SOURCE> scaled = *sources;
   for (std::size_t i = 0; i < scaled.size(); i++) {
      SOURCE &s = scaled[i];
      if (s.kind == GS_AMBIENT)
         continue;
      const bool has_x = s.kind == GS_POINT || s.kind == GS_VLINE;
      const bool has_y = s.kind == GS_POINT || s.kind == GS_HLINE;
      const struct {
         bool used;
         int *value;
         std::int64_t offset;
         const char *name;
      } fields[] = {{has_x, &s.x, scaling.dx, "X"}, {has_y, &s.y, scaling.dy, "Y"}, {true, &s.radius, 0, "RADIUS"}};
      for (const auto &f : fields) {
         std::int64_t v = 0;
         if (!f.used)
            continue;
         if (scale_exactly(*f.value, scaling.factor, INT_MIN - f.offset, INT_MAX - f.offset, &v)) {
            *f.value = int(v + f.offset);
            continue;
         }
         if (which)
            *which = i;
         return std::string(f.name) + " " + std::to_string(*f.value) + " scaled by " +
                scale_factor_text(scaling.factor) +
                (f.offset ? " and moved by " + std::to_string(f.offset) : std::string()) +
                " is beyond the range of an int";
      }
   }
   *sources = scaled;
   return "";
}

} // namespace velmora
