// The plain C calls under the Python module and the WebAssembly package:
// pictures against the canvas call's own (packed another way), with every
// fall-off curve, the arguments they refuse, memory running out, and the
// sources text with the line and curve of every source.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <string>
#include <vector>

#include "bindings/bindings.h"
#include "bindings/curve_gallery.h"
#include "bindings/pack_rgb.h"
#include "sources/examples.h"
#include "support/allocation_failures.h"
#include <velmora/gradient.h>

namespace {

const VB_MODE CLASSIC = {8, 0, 0};

std::vector<int> flat(const std::vector<velmora::SOURCE> &sources)
{
   std::vector<int> fields;
   for (const velmora::SOURCE &s : sources)
      fields.insert(fields.end(), {s.kind, s.x, s.y, s.r, s.g, s.b, s.radius, s.curve});
   return fields;
}

std::vector<int> flat_example(int number)
{
   return flat(velmora::example_sources(number));
}

// The library's options for a mode, written out here from its header.
GRADIENT_OPTIONS library_options(const VB_MODE &m)
{
   GRADIENT_OPTIONS o = {};
   o.arithmetic = m.depth == 8 && !m.dither && !m.linear_light ? GRADIENT_CLASSIC : GRADIENT_FINE;
   o.dither = m.dither;
   o.light = m.linear_light ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB;
   return o;
}

// The region of the sources as the library's calls give it, packed another
// way than the bindings pack it (0x00RRGGBB pixels, or 16-bit BGRA), taken
// apart into what vb_render() must write: RGB or RGBA, bytes at depth 8,
// 16-bit values in the machine's byte order at 16.
std::vector<unsigned char> canvas_bytes(const std::vector<velmora::SOURCE> &sources, int w, int h,
                                        int left, int top, int channels, const VB_MODE &mode = CLASSIC)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   EXPECT_EQ(velmora::fill_gradient_list(&list, sources), 0);
   const GRADIENT_OPTIONS options = library_options(mode);
   const std::size_t count = std::size_t(w) * std::size_t(h);
   std::vector<unsigned char> bytes;
   if (mode.depth == 8) {
      std::vector<std::uint32_t> pixels(count + 1);
      GRADIENT_CANVAS canvas = {};
      canvas.pixels = pixels.data();
      canvas.width = canvas.stride = w;
      canvas.height = h;
      canvas.left = left;
      canvas.top = top;
      canvas.red_shift = 16;
      canvas.green_shift = 8;
      canvas.blue_shift = 0;
      EXPECT_EQ(render_gradient_canvas_options(&canvas, &list, &options), 0);
      for (std::size_t i = 0; i < count; i++) {
         const std::uint32_t p = pixels[i];
         bytes.insert(bytes.end(), {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p});
         if (channels == 4)
            bytes.push_back(255);
      }
   } else {
      std::vector<std::uint16_t> values(count * 4 + 1);
      GRADIENT_CANVAS16 canvas = {};
      canvas.channels = values.data();
      canvas.width = w;
      canvas.height = h;
      canvas.stride = w * 4;
      canvas.left = left;
      canvas.top = top;
      canvas.pixel_step = 4;
      canvas.red_offset = 2;
      canvas.green_offset = 1;
      canvas.blue_offset = 0;
      EXPECT_EQ(render_gradient_canvas16(&canvas, &list, &options), 0);
      for (std::size_t i = 0; i < count; i++) {
         std::uint16_t pixel[4] = {values[4 * i + 2], values[4 * i + 1], values[4 * i], 0xFFFF};
         const unsigned char *b = reinterpret_cast<const unsigned char *>(pixel);
         bytes.insert(bytes.end(), b, b + 2 * channels);
      }
   }
   free_gradient_list(&list);
   return bytes;
}

std::vector<unsigned char> canvas_bytes(int example, int w, int h, int left, int top, int channels,
                                        const VB_MODE &mode = CLASSIC)
{
   return canvas_bytes(velmora::example_sources(example), w, h, left, top, channels, mode);
}

struct Region {
   int example, width, height, left, top;
};

std::vector<VB_MODE> modes()
{
   std::vector<VB_MODE> m(vb_modes(nullptr, 0));
   vb_modes(m.data(), int(m.size()));
   return m;
}

// vb_render() of the sources over the region, against the canvas call's.
void expect_canvas_pixels(const std::vector<velmora::SOURCE> &sources, const Region &r, int channels,
                          const VB_MODE &mode)
{
   SCOPED_TRACE(::testing::Message() << r.width << "x" << r.height << " at " << r.left << "," << r.top
                                     << ", " << channels << " channels, depth " << mode.depth << " dither "
                                     << mode.dither << " linear " << mode.linear_light);
   std::size_t bytes = 0;
   ASSERT_EQ(vb_render_buffer_size(r.width, r.height, channels, &mode, &bytes), VB_OK);
   std::vector<std::uint32_t> buffer(bytes / 4 + 1); // aligned to 4 bytes
   const std::vector<int> fields = flat(sources);
   ASSERT_EQ(vb_render(fields.data(), sources.size(), r.width, r.height, r.left, r.top, channels, &mode,
                       buffer.data()),
             VB_OK);
   const std::vector<unsigned char> expected =
      canvas_bytes(sources, r.width, r.height, r.left, r.top, channels, mode);
   ASSERT_EQ(expected.size(), bytes);
   EXPECT_TRUE(bytes == 0 || std::memcmp(expected.data(), buffer.data(), bytes) == 0);
}

// Whole examples, regions off the picture and beyond it, one pixel, one row,
// one column and nothing at all, in RGB and RGBA, in every mode.
TEST(Bindings, RenderGivesTheCanvasCallsPixels)
{
   const Region regions[] = {
      {1, 640, 480, 0, 0},   {2, 640, 480, 0, 0},     {3, 640, 480, 0, 0}, {4, 640, 480, 0, 0},
      {5, 640, 480, 0, 0},   {2, 333, 77, -37, 431},  {4, 1, 1, 320, 240}, {1, 1000, 1, -180, 7},
      {5, 1, 700, 639, -90}, {3, 0, 5, 0, 0},         {3, 5, 0, 0, 0},     {3, 0, 0, INT_MAX, INT_MAX},
      {2, 70000, 2, -30000, 239}, // wider than a tile: rows in pieces
   };
   for (const VB_MODE &mode : modes())
      for (const Region &r : regions)
         for (const int channels : {3, 4}) {
            SCOPED_TRACE(::testing::Message() << "example " << r.example);
            expect_canvas_pixels(velmora::example_sources(r.example), r, channels, mode);
         }
}

// Each source's curve reaches the engine: the galleries of every curve, whole
// and in a region across their lines, in every mode. (The canvas call's
// picture of a gallery is not that of its sources all linear.)
TEST(Bindings, CurvesReachTheEngine)
{
   const Region regions[] = {{0, 640, 480, 0, 0}, {0, 201, 93, 97, 61}};
   for (const CurveGallery &g : CURVE_GALLERIES) {
      SCOPED_TRACE(g.name);
      std::vector<velmora::SOURCE> linear = g.sources;
      for (velmora::SOURCE &s : linear)
         s.curve = GRADIENT_CURVE_LINEAR;
      EXPECT_NE(canvas_bytes(g.sources, 640, 480, 0, 0, 3), canvas_bytes(linear, 640, 480, 0, 0, 3));
      for (const VB_MODE &mode : modes())
         for (const Region &r : regions)
            for (const int channels : {3, 4})
               expect_canvas_pixels(g.sources, r, channels, mode);
   }
}

// A curve the engine refuses is refused by vb_render() and vb_renderer_new(),
// which write nothing; linear on ambient light, and a curve on a kind of no
// name (whose distance is always 0), are taken.
TEST(Bindings, CurvesTheEngineRefusesAreRefused)
{
   const struct {
      const char *what;
      velmora::SOURCE source;
      int expected;
   } cases[] = {
      {"a curve past the last", {GS_POINT, 1, 1, 255, 0, 0, 5, GRADIENT_CURVE_LIGHT + 1}, VB_INVALID},
      {"a negative curve", {GS_HLINE, 1, 1, 255, 0, 0, 5, -1}, VB_INVALID},
      {"smooth ambient light", {GS_AMBIENT, 40, 0, 255, 0, 0, 0, GRADIENT_CURVE_SMOOTH}, VB_INVALID},
      {"linear ambient light", {GS_AMBIENT, 40, 0, 255, 0, 0, 0, GRADIENT_CURVE_LINEAR}, VB_OK},
      {"a sharp kind 7", {7, 0, 0, 255, 0, 0, 0, GRADIENT_CURVE_SHARP}, VB_OK},
   };
   const velmora::SOURCE good = {GS_POINT, 2, 2, 0, 255, 0, 9, GRADIENT_CURVE_SOFT};
   for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      const std::vector<int> fields = flat({good, c.source, good});
      for (const int channels : {3, 4}) {
         std::vector<unsigned char> buffer(4 * 4 * 4, 0xA5);
         EXPECT_EQ(vb_render(fields.data(), 3, 4, 4, 0, 0, channels, &CLASSIC, buffer.data()), c.expected);
         if (c.expected != VB_OK) {
            EXPECT_EQ(std::vector<unsigned char>(buffer.size(), 0xA5), buffer);
         }
         VB_RENDERER *renderer = nullptr;
         EXPECT_EQ(vb_renderer_new(fields.data(), 3, channels, &CLASSIC, &renderer), c.expected);
         EXPECT_EQ(renderer != nullptr, c.expected == VB_OK);
         vb_renderer_free(renderer);
      }
   }
}

// Without memory for its scratch tile, RGB still comes out right, in small
// tiles on the stack.
TEST(Bindings, RgbWithoutScratchMemory)
{
   const std::vector<int> sources = flat_example(1);
   const Region regions[] = {{1, 640, 480, 0, 0}, {1, 3000, 3, -100, 100}};
   for (const Region &r : regions) {
      std::vector<unsigned char> buffer(std::size_t(r.width) * r.height * 3);
      failing_nothrow_allocations = 1; // the scratch tile, asked for first
      const int result = vb_render(sources.data(), sources.size() / VB_SOURCE_FIELDS, r.width, r.height,
                                   r.left, r.top, 3, &CLASSIC, buffer.data());
      failing_nothrow_allocations = 0;
      ASSERT_EQ(result, VB_OK);
      EXPECT_EQ(buffer, canvas_bytes(1, r.width, r.height, r.left, r.top, 3)) << r.width;
   }
}

TEST(Bindings, RefusesWhatTheEngineRefusesAndWritesNothing)
{
   const std::vector<int> sources = flat_example(1);
   const VB_MODE unknown_depth = {12, 0, 0}, dithered_16 = {16, 1, 0};
   struct Call {
      const char *what;
      int width, height, left, top, channels;
      const VB_MODE *mode;
      int expected;
   } calls[] = {
      {"negative width", -1, 4, 0, 0, 3, &CLASSIC, VB_INVALID},
      {"negative height", 4, -1, 0, 0, 3, &CLASSIC, VB_INVALID},
      {"two channels", 4, 4, 0, 0, 2, &CLASSIC, VB_INVALID},
      {"five channels", 4, 4, 0, 0, 5, &CLASSIC, VB_INVALID},
      {"right edge beyond INT_MAX", 4, 4, INT_MAX - 3, 0, 3, &CLASSIC, VB_INVALID},
      {"bottom edge beyond INT_MAX", 4, 4, 0, INT_MAX - 3, 4, &CLASSIC, VB_INVALID},
      {"no mode", 4, 4, 0, 0, 3, nullptr, VB_INVALID},
      {"a depth no build has", 4, 4, 0, 0, 3, &unknown_depth, VB_UNAVAILABLE},
      {"16-bit channels dithered", 4, 4, 0, 0, 3, &dithered_16, VB_UNAVAILABLE},
   };
   for (const Call &c : calls) {
      SCOPED_TRACE(c.what);
      std::vector<unsigned char> buffer(4 * 4 * 4, 0xA5);
      EXPECT_EQ(vb_render(sources.data(), 4, c.width, c.height, c.left, c.top, c.channels, c.mode,
                          buffer.data()),
                c.expected);
      EXPECT_EQ(std::vector<unsigned char>(buffer.size(), 0xA5), buffer);
   }
   std::vector<unsigned char> buffer(16);
   EXPECT_EQ(vb_render(sources.data(), 4, 2, 2, 0, 0, 3, &CLASSIC, nullptr), VB_INVALID);
   EXPECT_EQ(vb_render(nullptr, 4, 2, 2, 0, 0, 3, &CLASSIC, buffer.data()), VB_INVALID);
   std::size_t bytes = 0;
   EXPECT_EQ(vb_render_buffer_size(INT_MAX, INT_MAX, 3, &CLASSIC, &bytes),
             sizeof(std::size_t) >= 8 ? VB_OK : VB_INVALID);
   const VB_MODE sixteen = {16, 0, 0};
   EXPECT_EQ(vb_render_buffer_size(INT_MAX / 3, 1, 3, &sixteen, &bytes), VB_OK);
   EXPECT_EQ(vb_render_buffer_size(INT_MAX / 3 + 1, 1, 3, &sixteen, &bytes), VB_INVALID);
   EXPECT_EQ(vb_render_buffer_size(INT_MAX / 4 + 1, 1, 4, &sixteen, &bytes), VB_INVALID);
}

// The classic arithmetic first, then every mode the library's fine
// arithmetic has: dithered or rounded 8-bit channels, 16-bit ones, in either
// light.
TEST(Bindings, TheModesAreTheLibrarys)
{
   const struct {
      VB_MODE mode;
      int available;
   } table[] = {
      {{8, 0, 0}, 1},  {{8, 1, 0}, 1},  {{8, 1, 1}, 1},  {{8, 0, 1}, 1}, {{16, 0, 0}, 1},
      {{16, 0, 1}, 1}, {{16, 1, 0}, 0}, {{16, 1, 1}, 0}, {{12, 0, 0}, 0}, {{0, 0, 0}, 0},
   };
   for (const auto &t : table)
      EXPECT_EQ(vb_mode_available(&t.mode), t.available)
         << t.mode.depth << " " << t.mode.dither << " " << t.mode.linear_light;
   EXPECT_EQ(vb_mode_available(nullptr), 0);
   const std::vector<VB_MODE> all = modes();
   ASSERT_FALSE(all.empty());
   EXPECT_EQ(all[0].depth, 8);
   EXPECT_EQ(all[0].dither | all[0].linear_light, 0);
   for (const VB_MODE &m : all)
      EXPECT_EQ(vb_mode_available(&m), 1);
}

TEST(Bindings, MemoryRunningOutWhileTheListIsBuiltIsReported)
{
   const std::vector<int> sources = flat_example(2);
   std::vector<unsigned char> buffer(4 * 4 * 4);
   failing_nothrow_allocations = 4; // the scratch tile and the first three sources
   const int result = vb_render(sources.data(), sources.size() / VB_SOURCE_FIELDS, 4, 4, 0, 0, 3,
                                &CLASSIC, buffer.data());
   failing_nothrow_allocations = 0;
   EXPECT_EQ(result, VB_NO_MEMORY);
}

// A picture rendered band by band through one renderer, in bands of the
// shapes vb_next_tile() gives (rows, pieces of a row; RGB at odd addresses),
// is the picture of one vb_render() call, in every mode.
TEST(Bindings, BandsThroughOneRendererMakeTheWholePicture)
{
   const std::vector<int> sources = flat_example(2);
   const size_t count = sources.size() / VB_SOURCE_FIELDS;
   const int width = 333, height = 77, left = -37, top = 431;
   const std::uint64_t band_sizes[] = {1, 500, 7, 3 * 333, 1000, 2};
   for (const VB_MODE &mode : modes())
      for (const int channels : {3, 4}) {
         SCOPED_TRACE(::testing::Message() << channels << " channels, depth " << mode.depth << " dither "
                                           << mode.dither << " linear " << mode.linear_light);
         std::size_t bytes = 0;
         ASSERT_EQ(vb_render_buffer_size(width, height, channels, &mode, &bytes), VB_OK);
         std::vector<std::uint32_t> whole(bytes / 4 + 1), banded(bytes / 4 + 1, 0xA5A5A5A5u);
         ASSERT_EQ(vb_render(sources.data(), count, width, height, left, top, channels, &mode, whole.data()),
                   VB_OK);
         VB_RENDERER *renderer = nullptr;
         ASSERT_EQ(vb_renderer_new(sources.data(), count, channels, &mode, &renderer), VB_OK);
         const std::size_t pixel_bytes = bytes / (std::size_t(width) * height);
         VB_TILE t = {};
         for (std::size_t band = 0; vb_next_tile(width, height, band_sizes[band % 6], &t); band++) {
            unsigned char *at = reinterpret_cast<unsigned char *>(banded.data()) + t.first * pixel_bytes;
            ASSERT_EQ(vb_renderer_render(renderer, t.width, t.height, left + t.x, top + t.y, at), VB_OK);
         }
         vb_renderer_free(renderer);
         EXPECT_EQ(std::memcmp(whole.data(), banded.data(), bytes), 0);
      }
}

// A renderer is refused what vb_render() is refused, writes nothing then,
// and lets go of what it took when memory runs out.
TEST(Bindings, RenderersRefuseWhatRenderRefuses)
{
   const std::vector<int> sources = flat_example(2);
   const VB_MODE unknown_depth = {12, 0, 0};
   VB_RENDERER *renderer = nullptr;
   EXPECT_EQ(vb_renderer_new(sources.data(), 9, 5, &CLASSIC, &renderer), VB_INVALID);
   EXPECT_EQ(vb_renderer_new(sources.data(), 9, 3, nullptr, &renderer), VB_INVALID);
   EXPECT_EQ(vb_renderer_new(nullptr, 9, 3, &CLASSIC, &renderer), VB_INVALID);
   EXPECT_EQ(vb_renderer_new(sources.data(), 9, 3, &CLASSIC, nullptr), VB_INVALID);
   EXPECT_EQ(vb_renderer_new(sources.data(), 9, 3, &unknown_depth, &renderer), VB_UNAVAILABLE);
   // Memory runs out for the scratch tile and two sources, or (no sources,
   // no tile) for the renderer's record.
   const struct {
      size_t count;
      int channels, failing;
   } short_of_memory[] = {{9, 3, 3}, {0, 4, 1}};
   for (const auto &m : short_of_memory) {
      failing_nothrow_allocations = m.failing;
      EXPECT_EQ(vb_renderer_new(sources.data(), m.count, m.channels, &CLASSIC, &renderer), VB_NO_MEMORY);
      failing_nothrow_allocations = 0;
   }
   EXPECT_EQ(renderer, nullptr); // set only for VB_OK
   ASSERT_EQ(vb_renderer_new(sources.data(), 9, 4, &CLASSIC, &renderer), VB_OK);
   std::vector<unsigned char> buffer(4 * 4 * 4, 0xA5);
   EXPECT_EQ(vb_renderer_render(renderer, -1, 4, 0, 0, buffer.data()), VB_INVALID);
   EXPECT_EQ(vb_renderer_render(renderer, 4, 4, INT_MAX - 3, 0, buffer.data()), VB_INVALID);
   EXPECT_EQ(vb_renderer_render(renderer, 4, 4, 0, 0, nullptr), VB_INVALID);
   EXPECT_EQ(vb_renderer_render(nullptr, 4, 4, 0, 0, buffer.data()), VB_INVALID);
   EXPECT_EQ(std::vector<unsigned char>(buffer.size(), 0xA5), buffer);
   vb_renderer_free(renderer);
   vb_renderer_free(nullptr);
}

// Walks the tiles of a width x height picture from the one before `from` on,
// at most `most` pixels each, checking that each lies inside the picture and
// begins where the last one ended, so that every pixel is covered once;
// returns the pixel after the last tile (width * height when all is well).
std::uint64_t walk_tiles(int width, int height, std::uint64_t most, VB_TILE from)
{
   VB_TILE t = from;
   std::uint64_t next = from.width == 0 ? 0 : from.first + std::uint64_t(from.width) * from.height;
   while (vb_next_tile(width, height, most, &t)) {
      const std::uint64_t pixels = std::uint64_t(t.width) * std::uint64_t(t.height);
      EXPECT_EQ(t.first, next) << "a tile at " << t.x << "," << t.y;
      EXPECT_EQ(t.first, std::uint64_t(t.y) * std::uint64_t(width) + std::uint64_t(t.x));
      const bool inside = t.x >= 0 && t.y >= 0 && t.width > 0 && t.height > 0 &&
                          std::int64_t{t.x} + t.width <= width && std::int64_t{t.y} + t.height <= height;
      const bool whole_rows_or_one = (t.x == 0 && t.width == width) || t.height == 1;
      if (!inside || !whole_rows_or_one || pixels > most || t.first != next) {
         ADD_FAILURE() << "tile " << t.x << "," << t.y << " " << t.width << "x" << t.height << " of "
                       << width << "x" << height << ", at most " << most;
         break;
      }
      next = t.first + pixels;
   }
   return next;
}

// Pictures of more pixels than an int counts, and rows as long as an int
// reaches, in tiles of the RGB scratch's size and of others: every pixel once,
// at its place in the buffer. The last tiles of the largest picture are walked
// from a tile near its end.
TEST(Bindings, TilesCoverEveryPixelOnceWhateverTheSize)
{
   const std::uint64_t MAX = INT_MAX, BIG = MAX * MAX;
   const struct {
      int width, height;
      std::uint64_t most;
      VB_TILE from;
   } pictures[] = {
      {INT_MAX - 1, 1, 131072, {}},
      {1, INT_MAX - 1, 131072, {}},
      {INT_MAX, 2, 1u << 30, {}},
      {2, INT_MAX, 1u << 30, {}},
      {70000, 3, 131072, {}},
      {640, 480, 131072, {}},
      {1, 1, 1, {}},
      {INT_MAX, INT_MAX, 1u << 20, {INT_MAX - 5, INT_MAX - 4, 5, 1, BIG - 3 * MAX - 5}},
      {INT_MAX, INT_MAX, 3 * MAX, {0, INT_MAX - 7, INT_MAX, 1, BIG - 7 * MAX}},
      {INT_MAX, INT_MAX, ~std::uint64_t{0}, {0, 0, INT_MAX, INT_MAX - 2, 0}},
   };
   for (const auto &p : pictures) {
      SCOPED_TRACE(::testing::Message() << p.width << "x" << p.height << ", at most " << p.most);
      EXPECT_EQ(walk_tiles(p.width, p.height, p.most, p.from), std::uint64_t(p.width) * p.height);
   }
}

std::vector<std::uint64_t> tile_fields(const VB_TILE &t)
{
   return {std::uint64_t(t.x), std::uint64_t(t.y), std::uint64_t(t.width), std::uint64_t(t.height), t.first};
}

// The tiles' shapes, and `most` changing between steps (as the Python module's
// bands do): whole rows where a tile begins a row and a row fits, else the
// rest of its row.
TEST(Bindings, TilesAreWholeRowsOrPiecesOfOne)
{
   struct Step {
      std::uint64_t most;
      VB_TILE tile;
   };
   const struct {
      int width, height;
      std::vector<Step> steps;
   } cases[] = {
      {5, 4, {{7, {0, 0, 5, 1, 0}}, {10, {0, 1, 5, 2, 5}}, {100, {0, 3, 5, 1, 15}}}},
      {10, 2, {{4, {0, 0, 4, 1, 0}}, {4, {4, 0, 4, 1, 4}}, {100, {8, 0, 2, 1, 8}}, {100, {0, 1, 10, 1, 10}}}},
      {10, 3, {{3, {0, 0, 3, 1, 0}}, {25, {3, 0, 7, 1, 3}}, {25, {0, 1, 10, 2, 10}}}},
   };
   for (const auto &c : cases) {
      VB_TILE t = {};
      for (const Step &s : c.steps) {
         ASSERT_EQ(vb_next_tile(c.width, c.height, s.most, &t), 1);
         EXPECT_EQ(tile_fields(t), tile_fields(s.tile))
            << c.width << "x" << c.height << ", at most " << s.most;
      }
      EXPECT_EQ(vb_next_tile(c.width, c.height, 1000, &t), 0);
   }
   VB_TILE none = {};
   EXPECT_EQ(vb_next_tile(0, 5, 10, &none), 0);
   EXPECT_EQ(vb_next_tile(5, 0, 10, &none), 0);
   EXPECT_EQ(vb_next_tile(5, 5, 0, &none), 0);
   EXPECT_EQ(vb_next_tile(5, 5, 10, nullptr), 0);
}

// Every way of packing RGBA into RGB that this processor has: each pixel's
// first three bytes, for every count around the ways' steps of 4 and 16 and
// every alignment of either side, and nothing written past the last pixel.
TEST(Bindings, EveryWayOfPackingKeepsRedGreenBlue)
{
   std::vector<unsigned char> rgba(4 * 1000 + 8);
   for (std::size_t i = 0; i < rgba.size(); i++)
      rgba[i] = (unsigned char)(i * 37 + i / 251);
   int tried = 0;
   for (std::size_t w = 0; w < velmora::PACK_RGB_WAY_COUNT; w++) {
      const velmora::PACK_RGB_WAY &way = velmora::PACK_RGB_WAYS[w];
      if (!way.available())
         continue;
      tried++;
      for (const std::size_t count : {0, 1, 3, 4, 5, 15, 16, 17, 31, 33, 47, 64, 999})
         for (const std::size_t from : {0, 1, 3})
            for (const std::size_t to : {0, 2}) {
               std::vector<unsigned char> rgb(3 * count + to + 5, 0x5A);
               way.pack(rgba.data() + from, count, rgb.data() + to);
               std::vector<unsigned char> expected(rgb.size(), 0x5A);
               for (std::size_t i = 0; i < count; i++)
                  for (std::size_t c = 0; c < 3; c++)
                     expected[to + 3 * i + c] = rgba[from + 4 * i + c];
               ASSERT_EQ(rgb, expected) << way.name << ", " << count << " pixels from +" << from
                                        << " to +" << to;
            }
   }
   EXPECT_GE(tried, 2); // the plain ways at least
}

struct Parsed {
   std::vector<int> fields;
   std::vector<std::size_t> lines;
   std::size_t mistake_line;
   std::string mistake;
};

Parsed take(VB_PARSED *p)
{
   Parsed out;
   const int *fields = vb_parsed_sources(p);
   out.fields.assign(fields, fields + vb_parsed_count(p) * VB_SOURCE_FIELDS);
   for (std::size_t i = 0; i < vb_parsed_count(p); i++)
      out.lines.push_back(vb_parsed_line(p, i));
   out.mistake_line = vb_parsed_mistake_line(p);
   out.mistake = vb_parsed_mistake(p);
   vb_parsed_free(p);
   return out;
}

// Each source's line, counted as the reader counts them, in texts with
// comments, blank lines, CR LF, no final line feed, and a mistake after
// sources that were read.
TEST(Bindings, ParsedSourcesKeepTheirLines)
{
   const struct {
      std::string text;
      std::vector<int> fields;
      std::vector<std::size_t> lines;
      std::size_t mistake_line;
      std::string mistake;
   } cases[] = {
      {"", {}, {}, 0, ""},
      {"point 1 2 3 4 5 6", {1, 1, 2, 3, 4, 5, 6, 0}, {1}, 0, ""},
      {"# a\n\nHLINE 0 9 1 2 3 4 # b\r\n\n7 50 0 0 0 0 1\n",
       {2, 0, 9, 1, 2, 3, 4, 0, 7, 50, 0, 0, 0, 0, 1, 0},
       {3, 5},
       0,
       ""},
      {"vline 5 0 1 1 1 9\n\nvline 5 0 1 256 1 9\npoint 0 0 0 0 0 0\n",
       {3, 5, 0, 1, 1, 1, 9, 0},
       {1},
       3,
       "G 256 is out of range 0..255"},
      // Curves by name in any case; linear where a line names none.
      {"point 1 2 3 4 5 6 SMOOTH\nhline 0 9 1 2 3 4\nvline 0 9 1 2 3 4 Light # c\n",
       {1, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_SMOOTH, 2, 0, 9, 1, 2, 3, 4, GRADIENT_CURVE_LINEAR,
        3, 0, 9, 1, 2, 3, 4, GRADIENT_CURVE_LIGHT},
       {1, 2, 3},
       0,
       ""},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.text);
      const Parsed p = take(vb_parse_text(c.text.data(), c.text.size()));
      EXPECT_EQ(p.fields, c.fields);
      EXPECT_EQ(p.lines, c.lines);
      EXPECT_EQ(p.mistake_line, c.mistake_line);
      EXPECT_EQ(p.mistake, c.mistake);
   }
}

// The size line's width and height, where the text has one before any
// mistake; the sources around it are read as without it.
TEST(Bindings, ParsedTextsGiveTheirSizeLine)
{
   const struct {
      std::string text;
      int given, width, height;
      std::size_t sources;
   } cases[] = {
      {"point 1 2 3 4 5 6\n", 0, 0, 0, 1},
      {"# made for a wide screen\nSize 1920 1080\npoint 1 2 3 4 5 6\n", 1, 1920, 1080, 1},
      {"point 1 2 3 4 5 6\nsize 1 2147483647", 1, 1, 2147483647, 1},
      {"size 0 480\n", 0, 0, 0, 0},
      {"point 1 2 3 4 5 -1\nsize 64 48\n", 0, 0, 0, 0},
      {"size 64 48\nsize 64 48\n", 1, 64, 48, 0},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.text);
      VB_PARSED *p = vb_parse_text(c.text.data(), c.text.size());
      ASSERT_NE(p, nullptr);
      int width = -1, height = -1;
      EXPECT_EQ(vb_parsed_size(p, &width, &height), c.given);
      if (c.given)
         EXPECT_EQ(std::make_pair(width, height), std::make_pair(c.width, c.height));
      else
         EXPECT_EQ(std::make_pair(width, height), std::make_pair(-1, -1));
      EXPECT_EQ(vb_parsed_count(p), c.sources);
      vb_parsed_free(p);
   }
}

// A file is read like the same text; one that cannot be read says why.
TEST(Bindings, FilesAreReadLikeTextOrSayWhyNot)
{
   char dir_template[] = "/tmp/velmora-bindings-test-XXXXXX";
   const std::string dir = mkdtemp(dir_template);
   const std::string path = dir + "/sources.txt";
   const std::string text = "ambient 40 0 255 255 255 0\n\npoint 1 2 3 4 5 6\nline\n";
   const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
   ASSERT_GE(fd, 0);
   ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
   close(fd);

   VB_PARSED *file = vb_read_file(path.c_str());
   EXPECT_EQ(vb_parsed_error(file), 0);
   const Parsed from_file = take(file);
   const Parsed from_text = take(vb_parse_text(text.data(), text.size()));
   EXPECT_EQ(from_file.fields, from_text.fields);
   EXPECT_EQ(from_file.lines, (std::vector<std::size_t>{1, 3}));
   EXPECT_EQ(from_file.mistake_line, 4u);
   EXPECT_EQ(from_file.mistake, from_text.mistake);

   const struct {
      std::string path;
      int error;
   } unreadable[] = {{dir + "/missing.txt", ENOENT}, {dir, EISDIR}};
   for (const auto &u : unreadable) {
      VB_PARSED *p = vb_read_file(u.path.c_str());
      EXPECT_EQ(vb_parsed_error(p), u.error) << u.path;
      EXPECT_EQ(vb_parsed_count(p), 0u);
      vb_parsed_free(p);
   }
   unlink(path.c_str());
   rmdir(dir.c_str());
}

TEST(Bindings, ExamplesAndNames)
{
   EXPECT_EQ(vb_example_count(), velmora::EXAMPLE_COUNT);
   for (int n = 1; n <= velmora::EXAMPLE_COUNT; n++) {
      const std::vector<int> expected = flat_example(n);
      std::vector<int> fields(expected.size() + VB_SOURCE_FIELDS, -7);
      ASSERT_EQ(vb_example(n, fields.data(), expected.size() / VB_SOURCE_FIELDS),
                expected.size() / VB_SOURCE_FIELDS);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fields.begin())) << n;
      EXPECT_EQ(fields.back(), -7) << n; // nothing past what was asked for
   }
   int one[VB_SOURCE_FIELDS] = {};
   EXPECT_EQ(vb_example(2, one, 1), 9u); // all nine counted, the first one written
   EXPECT_EQ(one[0], GS_POINT);
   EXPECT_EQ(one[1], -100);
   for (const int n : {0, velmora::EXAMPLE_COUNT + 1, -1})
      EXPECT_EQ(vb_example(n, one, 1), 0u) << n;

   const struct {
      int kind;
      const char *name;
   } kinds[] = {{GS_AMBIENT, "ambient"}, {GS_POINT, "point"}, {GS_HLINE, "hline"},
                {GS_VLINE, "vline"},     {4, nullptr},        {-1, nullptr}};
   for (const auto &k : kinds)
      EXPECT_STREQ(vb_kind_name(k.kind), k.name) << k.kind;

   const struct {
      int curve;
      const char *name;
   } curves[] = {{GRADIENT_CURVE_LINEAR, "linear"}, {GRADIENT_CURVE_SMOOTH, "smooth"},
                 {GRADIENT_CURVE_SHARP, "sharp"},   {GRADIENT_CURVE_SOFT, "soft"},
                 {GRADIENT_CURVE_LIGHT, "light"},   {GRADIENT_CURVE_LIGHT + 1, nullptr},
                 {-1, nullptr}};
   for (const auto &c : curves)
      EXPECT_STREQ(vb_curve_name(c.curve), c.name) << c.curve;
}

} // namespace
