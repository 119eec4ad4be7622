// The pictures that the Python module, the WebAssembly package and the
// playground must give, byte for byte, rendered here by the C library's own
// canvas call: reference_renders DIR writes DIR/cases.txt, one line a picture,
//
//     NAME EXAMPLE WIDTH HEIGHT LEFT TOP DEPTH DITHER LIGHT
//
// and each picture as DIR/NAME.rgb: its rows from the top, each pixel red,
// green, blue, one byte a channel (DEPTH 8).

#include <velmora/gradient.h>
#include "sources/examples.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct CASE {
   const char *name;
   int example;
   int width, height, left, top;
   int depth;
   bool dither;
   const char *light;
};

// The five examples as the demo shows them, and a region of example 2 that
// lies partly off its picture, for where the region lies on the plane.
const CASE CASES[] = {
   {"example-1", 1, 640, 480, 0, 0, 8, false, "srgb"},
   {"example-2", 2, 640, 480, 0, 0, 8, false, "srgb"},
   {"example-3", 3, 640, 480, 0, 0, 8, false, "srgb"},
   {"example-4", 4, 640, 480, 0, 0, 8, false, "srgb"},
   {"example-5", 5, 640, 480, 0, 0, 8, false, "srgb"},
   {"example-2-region", 2, 333, 77, -37, 431, 8, false, "srgb"},
};

// The case's picture as RGB bytes, through XRGB pixels (0x00RRGGBB).
bool render_rgb(const CASE &c, std::vector<unsigned char> *rgb)
{
   GRADIENT_LIST list;
   if (velmora::fill_example_list(&list, c.example - 1) != 0)
      return false;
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
   const int rendered = render_gradient_canvas(&canvas, &list);
   free_gradient_list(&list);
   if (rendered != 0)
      return false;
   rgb->clear();
   for (const std::uint32_t p : pixels)
      rgb->insert(rgb->end(), {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p});
   return true;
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
   for (const CASE &c : CASES) {
      std::vector<unsigned char> rgb;
      if (!render_rgb(c, &rgb)) {
         std::fprintf(stderr, "reference_renders: %s could not be rendered\n", c.name);
         return 1;
      }
      const std::string path = dir + "/" + c.name + ".rgb";
      if (!write_file(path, rgb.data(), rgb.size())) {
         std::fprintf(stderr, "reference_renders: %s: %s\n", path.c_str(), std::strerror(errno));
         return 1;
      }
      char line[256];
      std::snprintf(line, sizeof line, "%s %d %d %d %d %d %d %d %s\n", c.name, c.example, c.width,
                    c.height, c.left, c.top, c.depth, c.dither ? 1 : 0, c.light);
      manifest += line;
   }
   if (!write_file(dir + "/cases.txt", manifest.data(), manifest.size())) {
      std::fprintf(stderr, "reference_renders: %s/cases.txt: %s\n", dir.c_str(), std::strerror(errno));
      return 1;
   }
   return 0;
}
