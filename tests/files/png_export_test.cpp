// PNG files as velmora's export writes them, compressed band by band on
// several threads: decoded by libpng and by a decoder of the tests' own
// (Python's zlib and the filters undone by hand, png_decode.py), they must
// hold the pixels of one canvas call over the whole picture (classic, fine
// 8-bit, or 16-bit channels), and their bytes must not depend on the number
// of threads.

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/byte_sink.h"
#include "files/image_export.h"
#include <velmora/gradient.h>
#include "support/frame.h"
#include "support/png_reader.h"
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
   std::string rgb;
   for (std::uint32_t p : canvas_frame(list, width, height).pixels)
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

// How the picture is worked out and kept: the arithmetic and the bits a
// channel.
struct Arithmetic {
   const char *what;
   GRADIENT_OPTIONS options;
   int depth;
};

const Arithmetic CLASSIC = {"classic", {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}, 8};
const Arithmetic FINE_MODES[] = {
   {"16-bit", {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}, 16},
   {"16-bit in linear light", {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}, 16},
   {"dithered", {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB}, 8},
   {"nearest in linear light", {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}, 8},
};

// The picture's bytes as a PNG file holds them, from one call over the whole
// picture: red, green and blue bytes, or with depth 16 each value's two
// bytes, the high one first.
std::string canvas_bytes(const GRADIENT_LIST &list, int width, int height, const Arithmetic &a)
{
   if (a.depth == 8) {
      std::vector<std::uint32_t> pixels(std::size_t(width) * height);
      const GRADIENT_CANVAS canvas = {pixels.data(), width, height, width, 0, 0, 16, 8, 0, 0};
      EXPECT_EQ(render_gradient_canvas_options(&canvas, &list, &a.options), 0);
      std::string rgb;
      for (std::uint32_t p : pixels)
         rgb += {char(p >> 16), char(p >> 8), char(p)};
      return rgb;
   }
   std::vector<std::uint16_t> channels(std::size_t(width) * height * 3);
   const GRADIENT_CANVAS16 canvas = {channels.data(), width, height, width * 3, 0, 0, 3, 0, 1, 2};
   EXPECT_EQ(render_gradient_canvas16(&canvas, &list, &a.options), 0);
   std::string bytes;
   for (std::uint16_t v : channels)
      bytes += {char(v >> 8), char(v)};
   return bytes;
}

// libpng's reading of the file's codes as they are, in the same bytes ("" if
// it fails or has another depth).
std::string libpng_bytes(const std::string &file, int depth)
{
   PngCodes png;
   if (!read_png_codes(file, &png) || png.depth != depth)
      return "";
   std::string bytes;
   for (int code : png.codes)
      if (depth == 8)
         bytes += char(code);
      else
         bytes += {char(code >> 8), char(code)};
   return bytes;
}

std::string export_png(const GRADIENT_LIST &list, int width, int height, int band_rows,
                       int threads, int compression, const Arithmetic &a = CLASSIC)
{
   EXPORT_SETTINGS settings;
   settings.options = a.options;
   settings.depth = a.depth;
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

// The fine arithmetic's bands, 16-bit ones with their own row size, filters
// of 6 bytes a pixel and dictionary rows above: both decoders see the fine
// call's codes over the whole picture, in every case above.
TEST(PngExport, FineAndSixteenBitBandsDecodeToTheCallsCodes)
{
   SCENE scene;
   Scratch scratch;
   std::string command = std::string(PYTHON) + " " + PNG_DECODER;
   std::vector<std::string> expected;
   for (const Arithmetic &a : FINE_MODES)
      for (const PngCase &c : PNG_CASES) {
         const std::string what = std::string(c.what) + ", " + a.what;
         const std::string file =
            export_png(scene.list, c.width, c.height, c.band_rows, c.threads, c.compression, a);
         expected.push_back(canvas_bytes(scene.list, c.width, c.height, a));
         EXPECT_TRUE(libpng_bytes(file, a.depth) == expected.back()) << what << ": libpng";
         const std::string name = "case" + std::to_string(expected.size());
         scratch.write(name + ".png", file);
         command += " " + (scratch / (name + ".png")).string() + " " + (scratch / (name + ".rgb")).string();
      }
   ASSERT_EQ(std::system(command.c_str()), 0) << command;
   for (std::size_t i = 0; i < expected.size(); i++)
      EXPECT_TRUE(slurp(scratch / ("case" + std::to_string(i + 1) + ".rgb")) == expected[i])
         << PNG_CASES[i % std::size(PNG_CASES)].what << ", " << FINE_MODES[i / std::size(PNG_CASES)].what
         << ": Python's zlib";
}

// The same bytes whatever the threads, with many bands in flight at once,
// classic and 16-bit; and level 0 stores: the file is larger than the pixels.
TEST(PngExport, TheSameBytesForEveryThreadCount)
{
   SCENE scene;
   for (const Arithmetic &a : {CLASSIC, FINE_MODES[0]})
      for (const int level : {0, 1, 6, 9}) {
         const std::string one = export_png(scene.list, 210, 190, 3, 1, level, a);
         ASSERT_FALSE(one.empty());
         for (const int threads : {2, 3, 5}) {
            EXPECT_TRUE(export_png(scene.list, 210, 190, 3, threads, level, a) == one)
               << a.what << ", level " << level << " on " << threads << " threads";
         }
         if (level == 0) {
            EXPECT_GT(one.size(), std::size_t(210) * 190 * 3 * std::size_t(a.depth / 8)) << a.what;
         }
      }
}

} // namespace
