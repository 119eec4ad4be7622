// The picture's size from --size, or from the size the gradient was made for
// times --scale, each held to the format's and the depth's limits.

#include "render/picture_size.h"

#include "common/gnu_command_line.h"
#include "gradient/band_renderer.h"
#include "files/png_encoder.h"

#include <climits>
#include <cmath>
#include <cstdio>

using velmora::IMAGE_FORMAT;
using velmora::quoted_argument;

namespace {

// A picture's side as a message shows it: whole, or as 6.4e+302 where it
// has more digits than a side could ever need.
std::string side_text(long double side)
{
   char text[64];
   if (side < 1e21L)
      std::snprintf(text, sizeof text, "%.0Lf", side);
   else if (std::isfinite(side))
      std::snprintf(text, sizeof text, "%.3Lg", side);
   else
      return "more than 1.8e+308";
   return text;
}

// A side of the design times the scale, by the sources' own rule
// (scale_exactly()): 0 where that is smaller than a pixel, -1 where it is
// beyond a side or the scale is not exact.
long long scaled_side(int side, const OPTIONS &o)
{
   std::int64_t scaled = -1;
   if (o.scale_exact)
      velmora::scale_exactly(side, o.scaling.factor, 0, velmora::PNG_MAX_SIDE, &scaled);
   return scaled;
}

// The design's size times the scale. Returns "" or what is wrong with it:
// "smaller than a pixel" (SMALLER), beyond what a side may be, or a scale
// that is not exact (INEXACT) for a picture within the sides.
const char *const SMALLER = "smaller than a pixel";
const char *const INEXACT = "inexact";
std::string scaled_size(int width, int height, const OPTIONS &o, long long *w, long long *h)
{
   *w = scaled_side(width, o);
   *h = scaled_side(height, o);
   if (*w == 0 || *h == 0)
      return SMALLER;
   if (*w > 0 && *h > 0)
      return "";
   // Told in long double, where 640 times a scale near the largest double
   // still is a number.
   const long double wl = std::round((long double)width * o.scale), hl = std::round((long double)height * o.scale);
   if (wl < 1 || hl < 1)
      return SMALLER;
   if (wl > velmora::PNG_MAX_SIDE || hl > velmora::PNG_MAX_SIDE || o.scale_exact)
      return side_text(wl) + "x" + side_text(hl) + ", beyond 2147483647 a side";
   return INEXACT;
}

} // namespace

std::string sixteen_bit_width_problem(const OPTIONS &o)
{
   if (o.depth == 16 && o.format == IMAGE_FORMAT::PNG && o.width > velmora::BAND_16_BIT_MAX_WIDTH)
      return "a 16-bit PNG file is at most " + std::to_string(velmora::BAND_16_BIT_MAX_WIDTH) + " pixels wide";
   return "";
}

std::string set_picture_size(long long w, long long h, OPTIONS *o)
{
   std::string problem = picture_size_problem(o->format, w, h);
   if (problem.empty() && (o->left + w > INT_MAX || o->top + h > INT_MAX))
      problem = "a " + std::to_string(w) + "x" + std::to_string(h) + " picture from column " +
                std::to_string(o->left) + ", row " + std::to_string(o->top) +
                " goes beyond the plane's last column or row (2147483646)";
   if (problem.empty()) {
      o->width = int(w);
      o->height = int(h);
   }
   return problem;
}

std::string inexact_scale_problem(const OPTIONS &o)
{
   if (o.scale_exact)
      return "";
   return "--scale " + quoted_argument(o.scale_text) +
          " needs a numerator or denominator beyond 10^18: scales are exact fractions";
}

void fit_design(int width, int height, OPTIONS *o)
{
   o->scaling = velmora::fit_scaling(width, height, o->width, o->height);
}

std::string scale_design_size(int width, int height, bool line, OPTIONS *o)
{
   long long w = 0, h = 0;
   const std::string scaled = scaled_size(width, height, *o, &w, &h);
   const std::string cause =
      line ? std::string("its size line times --scale") : "--scale " + quoted_argument(o->scale_text);
   if (scaled == SMALLER)
      return cause + (line ? " is " : " makes the picture ") + scaled;
   if (scaled == INEXACT)
      return inexact_scale_problem(*o);
   if (!scaled.empty())
      return cause + " makes the picture " + scaled;
   return set_picture_size(w, h, o);
}

std::string picture_size_problem(IMAGE_FORMAT format, long long w, long long h)
{
   if (velmora::image_size_allowed(format, w, h))
      return "";
   const std::string size = std::to_string(w) + "x" + std::to_string(h);
   if (format == IMAGE_FORMAT::PNG)
      return "a " + size + " picture is too large: PNG allows at most 2147483647 a side";
   return "a " + size + " picture is too large for " + velmora::image_format_name(format) + " (at most " +
          std::to_string(velmora::IMAGE_BITMAP_MAX_SIDE) + " a side and " +
          std::to_string(velmora::IMAGE_BITMAP_MAX_PIXELS) +
          " pixels, as its encoder needs the whole picture in memory; PNG has no such cap)";
}

std::string take_design_size(const velmora::CANVAS_SIZE &size, const std::string &name, OPTIONS *o)
{
   if (o->size_given || o->example)
      return "";
   const bool line = size.given();
   if (o->fit) {
      fit_design(line ? size.width : DESIGN_WIDTH, line ? size.height : DESIGN_HEIGHT, o);
      return "";
   }
   std::string problem =
      scale_design_size(line ? size.width : DESIGN_WIDTH, line ? size.height : DESIGN_HEIGHT, line, o);
   if (problem.empty())
      problem = sixteen_bit_width_problem(*o);
   if (problem.empty())
      return "";
   const bool of_the_line = line && problem != inexact_scale_problem(*o);
   return of_the_line ? name + ":" + std::to_string(size.line) + ": " + problem : problem + SEE_HELP;
}

