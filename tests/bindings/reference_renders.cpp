// The pictures that the Python module, the WebAssembly package and the
// playground must give, byte for byte, rendered here by the C library's own
// canvas calls: reference_renders DIR writes DIR/cases.txt, one line a picture,
//
//     NAME EXAMPLE WIDTH HEIGHT LEFT TOP DEPTH DITHER LIGHT
//
// and each picture as DIR/NAME.rgb: its rows from the top, each pixel red,
// green, blue, one byte a channel at DEPTH 8, two (little-endian) at 16.
// Every example in every mode, and a region of example 2 that lies partly
// off its picture, for where the region lies on the plane.

#include <velmora/gradient.h>
#include "sources/examples.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct MODE {
   const char *suffix; // of the case's name ("" for the classic arithmetic)
   int depth;
   bool dither;
   bool linear;
};

const MODE MODES[] = {
   {"", 8, false, false},
   {"-dither", 8, true, false},
   {"-dither-linear", 8, true, true},
   {"-linear", 8, false, true},
   {"-16", 16, false, false},
   {"-16-linear", 16, false, true},
};

struct CASE {
   std::string name;
   int example;
   int width, height, left, top;
   MODE mode;
};

std::vector<CASE> cases()
{
   std::vector<CASE> all;
   for (const MODE &m : MODES) {
      for (int n = 1; n <= velmora::EXAMPLE_COUNT; n++)
         all.push_back({"example-" + std::to_string(n) + m.suffix, n, 640, 480, 0, 0, m});
      all.push_back({std::string("example-2-region") + m.suffix, 2, 333, 77, -37, 431, m});
   }
   return all;
}

GRADIENT_OPTIONS options_of(const MODE &m)
{
   GRADIENT_OPTIONS o = {};
   o.arithmetic = m.depth == 8 && !m.dither && !m.linear ? GRADIENT_CLASSIC : GRADIENT_FINE;
   o.dither = m.dither;
   o.light = m.linear ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB;
   return o;
}

// 8-bit: through XRGB pixels (0x00RRGGBB), taken apart here.
bool render_8(const CASE &c, const GRADIENT_LIST &list, std::vector<unsigned char> *rgb)
{
   std::vector<std::uint32_t> pixels(std::size_t(c.width) * std::size_t(c.height));
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels.data();
   canvas.width = canvas.stride = c.width;
   canvas.height = c.height;
   canvas.left = c.left;
   canvas.top = c.top;
   canvas.red_shift = 16;
   canvas.green_shift = 8;
   canvas.blue_shift = 0;
   const GRADIENT_OPTIONS options = options_of(c.mode);
   if (render_gradient_canvas_options(&canvas, &list, &options) != 0)
      return false;
   for (const std::uint32_t p : pixels)
      rgb->insert(rgb->end(), {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p});
   return true;
}

// 16-bit: through BGRA channels, written out little-endian here.
bool render_16(const CASE &c, const GRADIENT_LIST &list, std::vector<unsigned char> *rgb)
{
   std::vector<std::uint16_t> channels(std::size_t(c.width) * std::size_t(c.height) * 4);
   GRADIENT_CANVAS16 canvas = {};
   canvas.channels = channels.data();
   canvas.width = c.width;
   canvas.height = c.height;
   canvas.stride = c.width * 4;
   canvas.left = c.left;
   canvas.top = c.top;
   canvas.pixel_step = 4;
   canvas.red_offset = 2;
   canvas.green_offset = 1;
   canvas.blue_offset = 0;
   const GRADIENT_OPTIONS options = options_of(c.mode);
   if (render_gradient_canvas16(&canvas, &list, &options) != 0)
      return false;
   for (std::size_t i = 0; i < channels.size(); i += 4)
      for (const int k : {2, 1, 0})
         rgb->insert(rgb->end(), {(unsigned char)(channels[i + k] & 0xFF), (unsigned char)(channels[i + k] >> 8)});
   return true;
}

bool render(const CASE &c, std::vector<unsigned char> *rgb)
{
   GRADIENT_LIST list;
   if (velmora::fill_example_list(&list, c.example - 1) != 0)
      return false;
   const bool rendered = c.mode.depth == 8 ? render_8(c, list, rgb) : render_16(c, list, rgb);
   free_gradient_list(&list);
   return rendered;
}

bool write_file(const std::string &path, const void *bytes, std::size_t count)
{
   FILE *f = std::fopen(path.c_str(), "wb");
   if (!f)
      return false;
   const bool written = std::fwrite(bytes, 1, count, f) == count;
   return std::fclose(f) == 0 && written;
}

} // namespace

int main(int argc, char **argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: reference_renders DIR\n");
      return 2;
   }
   const std::string dir = argv[1];
   std::string manifest;
   for (const CASE &c : cases()) {
      std::vector<unsigned char> rgb;
      if (!render(c, &rgb)) {
         std::fprintf(stderr, "reference_renders: %s could not be rendered\n", c.name.c_str());
         return 1;
      }
      const std::string path = dir + "/" + c.name + ".rgb";
      if (!write_file(path, rgb.data(), rgb.size())) {
         std::fprintf(stderr, "reference_renders: %s: %s\n", path.c_str(), std::strerror(errno));
         return 1;
      }
      char line[256];
      std::snprintf(line, sizeof line, "%s %d %d %d %d %d %d %d %s\n", c.name.c_str(), c.example,
                    c.width, c.height, c.left, c.top, c.mode.depth, c.mode.dither ? 1 : 0,
                    c.mode.linear ? "linear" : "srgb");
      manifest += line;
   }
   if (!write_file(dir + "/cases.txt", manifest.data(), manifest.size())) {
      std::fprintf(stderr, "reference_renders: %s/cases.txt: %s\n", dir.c_str(), std::strerror(errno));
      return 1;
   }
   return 0;
}
