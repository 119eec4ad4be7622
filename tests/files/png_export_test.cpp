// PNG files as velmora's export writes them, compressed band by band on
// several threads: decoded by libpng and by a decoder of the tests' own
// (Python's zlib and the filters undone by hand, png_decode.py), they must
// hold the pixels of one canvas call over the whole picture, and their bytes
// must not depend on the number of threads.

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/byte_sink.h"
#include "files/image_export.h"
#include <velmora/gradient.h>
#include "support/tool_process.h"

namespace {

using namespace velmora;

// The bytes an export writes, in memory.
class MEMORY_SINK final : public BYTE_SINK {
 public:
   bool write(const void *bytes, std::size_t count) override
   {
      data.append(static_cast<const char *>(bytes), count);
      return true;
   }
   int error() const override { return 0; }
   std::string data;
};

// Light of every kind: a point, lines both ways and an ambient, so that rows
// differ from the rows above them and some rows are one colour throughout.
struct SCENE {
   GRADIENT_LIST list;
   SCENE()
   {
      init_gradient_list(&list);
      add_gradient_source(&list, GS_POINT, 40, 30, 255, 160, 20, 90);
      add_gradient_source(&list, GS_HLINE, 0, 70, 0, 90, 255, 60);
      add_gradient_source(&list, GS_VLINE, 15, 0, 120, 0, 200, 25);
      add_gradient_source(&list, GS_AMBIENT, 85, 0, 30, 30, 30, 0);
   }
   ~SCENE() { free_gradient_list(&list); }
};

// The picture's red, green and blue bytes from one canvas call.
std::string canvas_rgb(const GRADIENT_LIST &list, int width, int height)
{
   std::vector<std::uint32_t> pixels(std::size_t(width) * height);
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels.data();
   canvas.width = canvas.stride = width;
   canvas.height = height;
   canvas.red_shift = 16;
   canvas.green_shift = 8;
   canvas.blue_shift = 0;
   EXPECT_EQ(render_gradient_canvas(&canvas, &list), 0);
   std::string rgb;
   for (std::uint32_t p : pixels)
      rgb += {char(p >> 16), char(p >> 8), char(p)};
   return rgb;
}

// libpng's reading of the file, as red, green and blue bytes ("" if it fails).
std::string libpng_rgb(const std::string &file)
{
   png_image image = {};
   image.version = PNG_IMAGE_VERSION;
   if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
      return "";
   image.format = PNG_FORMAT_RGB;
   std::string rgb(PNG_IMAGE_SIZE(image), '\0');
   if (!png_image_finish_read(&image, nullptr, &rgb[0], 0, nullptr))
      return "";
   return rgb;
}

std::string export_png(const GRADIENT_LIST &list, int width, int height, int band_rows,
                       int threads, int compression)
{
   EXPORT_SETTINGS settings;
   settings.width = width;
   settings.height = height;
   settings.band_rows = band_rows;
   settings.threads = threads;
   settings.compression = compression;
   MEMORY_SINK sink;
   EXPECT_EQ(export_image(list, settings, sink), "");
   return sink.data;
}

struct PngCase {
   const char *what;
   int width, height, band_rows, threads, compression;
};

const PngCase PNG_CASES[] = {
   {"one band", 123, 97, 0, 2, 6},
   {"one band, one thread", 123, 97, 0, 1, 6},
   {"bands far shorter than the window", 50, 400, 5, 2, 6},
   {"a row a band", 50, 300, 1, 3, 1},
   {"rows longer than the window", 12000, 6, 2, 2, 6},
   {"bands longer than the trial", 400, 240, 120, 2, 6},
   {"a column", 1, 700, 9, 2, 9},
   {"a pixel", 1, 1, 0, 1, 6},
   {"stored", 90, 80, 7, 2, 0},
   {"level 9", 90, 80, 7, 2, 9},
};

// Both decoders see the canvas call's pixels in every file.
TEST(PngExport, BandsDecodeToTheCanvasPixelsWithLibpngAndPython)
{
   SCENE scene;
   Scratch scratch;
   std::string command = std::string(PYTHON) + " " + PNG_DECODER;
   for (std::size_t i = 0; i < std::size(PNG_CASES); i++) {
      const PngCase &c = PNG_CASES[i];
      const std::string file =
         export_png(scene.list, c.width, c.height, c.band_rows, c.threads, c.compression);
      const std::string expected = canvas_rgb(scene.list, c.width, c.height);
      EXPECT_TRUE(libpng_rgb(file) == expected) << c.what << ": libpng";
      const std::string name = "case" + std::to_string(i);
      scratch.write(name + ".png", file);
      command += " " + (scratch / (name + ".png")).string() + " " + (scratch / (name + ".rgb")).string();
   }
   ASSERT_EQ(std::system(command.c_str()), 0) << command;
   for (std::size_t i = 0; i < std::size(PNG_CASES); i++) {
      const PngCase &c = PNG_CASES[i];
      EXPECT_TRUE(slurp(scratch / ("case" + std::to_string(i) + ".rgb")) ==
                  canvas_rgb(scene.list, c.width, c.height))
         << c.what << ": Python's zlib";
   }
}

// The same bytes whatever the threads, with many bands in flight at once;
// and level 0 stores: the file is larger than the pixels.
TEST(PngExport, TheSameBytesForEveryThreadCount)
{
   SCENE scene;
   for (const int level : {0, 1, 6, 9}) {
      const std::string one = export_png(scene.list, 210, 190, 3, 1, level);
      ASSERT_FALSE(one.empty());
      for (const int threads : {2, 3, 5}) {
         EXPECT_TRUE(export_png(scene.list, 210, 190, 3, threads, level) == one)
            << "level " << level << " on " << threads << " threads";
      }
      if (level == 0) {
         EXPECT_GT(one.size(), std::size_t(210) * 190 * 3);
      }
   }
}

} // namespace
