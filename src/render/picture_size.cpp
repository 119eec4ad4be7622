// The picture's size from --size, or from the size the gradient was made for
// times --scale, each held to the format's and the depth's limits.

#include "render/picture_size.h"

#include "common/gnu_command_line.h"
#include "gradient/band_renderer.h"
#include "files/png_encoder.h"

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

// The design's size times the scale, rounded half
// away from zero. Returns "" or what is wrong with it: "smaller than a pixel"
// (SMALLER), or beyond what a side may be.
const char *const SMALLER = "smaller than a pixel";
std::string scaled_size(long long width, long long height, double scale, long long *w, long long *h)
{
   const double wd = std::round(double(width) * scale), hd = std::round(double(height) * scale);
   if (wd < 1 || hd < 1)
      return SMALLER;
   if (wd > double(velmora::PNG_MAX_SIDE) || hd > double(velmora::PNG_MAX_SIDE))
      // In long double, where 640 times a scale near the largest double still is a number.
      return side_text(std::round((long double)width * scale)) + "x" +
             side_text(std::round((long double)height * scale)) + ", beyond 2147483647 a side";
   *w = std::llround(wd);
   *h = std::llround(hd);
   return "";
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
   if (problem.empty()) {
      o->width = int(w);
      o->height = int(h);
   }
   return problem;
}

std::string scale_design_size(long long width, long long height, bool line, OPTIONS *o)
{
   long long w = 0, h = 0;
   const std::string scaled = scaled_size(width, height, o->scale, &w, &h);
   const std::string cause =
      line ? std::string("its size line times --scale") : "--scale " + quoted_argument(o->scale_text);
   if (scaled == SMALLER)
      return cause + (line ? " is " : " makes the picture ") + scaled;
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
   std::string problem =
      scale_design_size(line ? size.width : DESIGN_WIDTH, line ? size.height : DESIGN_HEIGHT, line, o);
   if (problem.empty())
      problem = sixteen_bit_width_problem(*o);
   if (problem.empty())
      return "";
   return line ? name + ":" + std::to_string(size.line) + ": " + problem : problem + SEE_HELP;
}

