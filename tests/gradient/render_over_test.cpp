// Light over pictures: render_gradient_over() against the yardstick of the
// header's definitions (support/reference_over.h) for every blend, picture
// kind (grey, grey and alpha, RGB, RGBA; 8 and 16 bits) and result mode, with
// every set of kernels and pixel by pixel; the identities (adding over black
// and multiplying over white give the light's own codes); the light as a
// transparent layer; invalid arguments.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "gradient/render_internal.h"
#include "kernel_sets.h"
#include "support/memory_bitmaps.h"
#include "support/random_sources.h"
#include "support/reference_over.h"
#include <velmora/gradient.h>

namespace {

using velmora::FINE_KERNELS;

// One way of asking for light, tied to the reference light it is judged by. options goes to the
// renderer, light and result_depth go to the yardstick, so the fields of a row have to describe
// the same rendering; a mismatch would show up as wrong pixels.
struct Mode {
   const char *name;
   GRADIENT_OPTIONS options;
   int result_depth;
   REFERENCE_LIGHT light;
};

// Dither appears only with fine arithmetic and 8-bit results, since InvalidArgumentsWriteNothing
// expects -1 for a dither into 16 bits and for a classic dither. Every row must be valid for an
// 8-bit picture: the tests below assert a status of 0 there.
const Mode MODES[] = {
   {"classic", {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}, 8, REFERENCE_CLASSIC},
   {"classic into 16 bits", {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}, 16, REFERENCE_CLASSIC},
   {"fine nearest", {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}, 8, REFERENCE_FINE},
   {"fine dithered", {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB}, 8, REFERENCE_FINE},
   {"fine 16-bit", {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}, 16, REFERENCE_FINE},
   {"linear nearest", {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}, 8, REFERENCE_FINE_LINEAR},
   {"linear dithered", {GRADIENT_FINE, 1, GRADIENT_LIGHT_LINEAR}, 8, REFERENCE_FINE_LINEAR},
   {"linear 16-bit", {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}, 16, REFERENCE_FINE_LINEAR},
};

// PicturesOfManyBandsOfLight picks from this table with k % 3, so that divisor has to follow if
// the number of entries changes.
const int BLENDS[] = {GRADIENT_BLEND_ADD, GRADIENT_BLEND_MULTIPLY, GRADIENT_BLEND_SCREEN};

// A picture of its own memory, rows `gap` values apart beyond the width.
struct Picture {
   // Only the vector that fits the depth given to the constructor is filled; the other stays
   // empty.
   std::vector<std::uint8_t> v8;
   std::vector<std::uint16_t> v16;
   // What the renderer is handed. p.values points into v8 or v16 and owns nothing, so it is good
   // only as long as that vector keeps its buffer.
   GRADIENT_PICTURE p;

   // The stride counts values, not bytes: 23 pixels of 4 channels with a gap of 1 make 93, at
   // either depth.
   Picture(int width, int height, int depth, int channels, int gap = 0)
   {
      p.width = width;
      p.height = height;
      p.depth = depth;
      p.channels = channels;
      p.stride = width * channels + gap;
      const std::size_t n = std::size_t(p.stride) * std::size_t(height);
      if (depth == 8) {
         // A start value other than 0 makes a skipped write visible where black is expected;
         // zeroed memory would hide it.
         v8.assign(n, 0xA5);
         p.values = v8.data();
      } else {
         v16.assign(n, 0xA5A5);
         p.values = v16.data();
      }
   }
   // Value c of pixel (i, j), stepping over the row gaps: with a stride of 93 and 4 channels,
   // value 3 of pixel (2, 1) is at 93 + 8 + 3 = 104. The vector is chosen by p.depth, so p.depth
   // must still be the depth the picture was built with.
   unsigned at(int i, int j, int c) const
   {
      const std::size_t k = std::size_t(j) * std::size_t(p.stride) + std::size_t(i) * std::size_t(p.channels) + std::size_t(c);
      return p.depth == 8 ? v8[k] : v16[k];
   }
   // The value is narrowed to the picture's depth without a check, so callers keep it within 0 to
   // 255 or 0 to 65535.
   void set(int i, int j, int c, unsigned value)
   {
      const std::size_t k = std::size_t(j) * std::size_t(p.stride) + std::size_t(i) * std::size_t(p.channels) + std::size_t(c);
      if (p.depth == 8)
         v8[k] = std::uint8_t(value);
      else
         v16[k] = std::uint16_t(value);
   }
   // Goes through set() pixel by pixel, so the gaps between rows keep their starting pattern.
   void fill(unsigned value)
   {
      for (int j = 0; j < p.height; j++)
         for (int i = 0; i < p.width; i++)
            for (int c = 0; c < p.channels; c++)
               set(i, j, c, value);
   }
};

// A picture of every value now and then: the ends, halves, and the rest at random.
Picture random_picture(SourceMaker &maker, int width, int height, int depth, int channels)
{
   // The gap of 3 differs from the gaps of the results below, so a renderer that used one
   // picture's stride for the other would read or write the wrong rows.
   Picture picture(width, height, depth, channels, 3);
   const unsigned top = depth == 8 ? 255u : 65535u;
   for (int j = 0; j < height; j++)
      for (int i = 0; i < width; i++)
         for (int c = 0; c < channels; c++) {
            // The first pick decides the sort of value: 0 gives 0, 1 the top value, 2 the half
            // rounded down (127 or 32767), and the others draw a second number from the whole
            // range. Without this the ends, where blends clamp, would hardly occur at 16 bits.
            const int pick = maker.pick(0, 9);
            picture.set(i, j, c, pick == 0 ? 0u : pick == 1 ? top : pick == 2 ? top / 2 : unsigned(maker.pick(0, int(top))));
         }
   // Returning by value keeps p.values right: if the picture is moved at all, the vector hands
   // over its buffer and the address does not change.
   return picture;
}

// The first value of the result that is not the yardstick's, or "".
std::string over_difference(const Picture &result, const Picture &picture, const GRADIENT_LIST *list, int left,
                            int top, int blend, const Mode &m)
{
   // One or two channels mean a single grey value per pixel, and an even count means that the last
   // value is alpha.
   const bool grey = picture.p.channels <= 2, alpha = picture.p.channels == 2 || picture.p.channels == 4;
   for (int j = 0; j < picture.p.height; j++)
      for (int i = 0; i < picture.p.width; i++) {
         // The result has three colour channels even over a grey picture, because the light may be
         // coloured: the one grey value is blended with the red, green and blue light in turn.
         for (int ch = 0; ch < 3; ch++) {
            const double g = reference_light(list, left + i, top + j, ch, m.light);
            // The dither is given the position on the plane, left + i and top + j, as the light
            // is, and not the position within the picture.
            const int want = reference_over_code(picture.at(i, j, grey ? 0 : ch), picture.p.depth, g, blend, m.light,
                                                 m.result_depth, m.options.dither == 1, left + i, top + j);
            if (int(result.at(i, j, ch)) != want)
               return "pixel (" + std::to_string(i) + ", " + std::to_string(j) + ") channel " + std::to_string(ch) +
                      " is " + std::to_string(result.at(i, j, ch)) + ", not " + std::to_string(want);
         }
         if (alpha) {
            // Alpha is the picture's last value, index 1 or 3, but always index 3 of the result.
            // The light plays no part in it; it is only converted between depths.
            const int want = reference_alpha(picture.at(i, j, picture.p.channels - 1), picture.p.depth, m.result_depth);
            if (int(result.at(i, j, 3)) != want)
               return "pixel (" + std::to_string(i) + ", " + std::to_string(j) + ") alpha is " +
                      std::to_string(result.at(i, j, 3)) + ", not " + std::to_string(want);
         }
      }
   return "";
}

TEST(RenderOver, EveryBlendPictureAndModeMatchesTheYardstick)
{
   SourceMaker maker(3401);
   const std::vector<FineKernelSet> ways = fine_kernel_sets(false);
   // The picture covers columns -4 to 18 and rows 5 to 13 of the plane, so a renderer that ignored
   // or swapped the offsets would take its light from the wrong place.
   const int W = 23, H = 9, LEFT = -4, TOP = 5;
   for (int depth : {8, 16})
      for (int channels = 1; channels <= 4; channels++) {
         ScopedList list;
         std::vector<Source> sources = maker.list(W, H);
         // Added to the random sources so that a smooth curve is in every list. The point lies
         // inside the picture, at its pixel (14, 4), and its radius of 30 takes in the whole of
         // it: the farthest corners are about 14.6 away.
         sources.push_back({GS_POINT, 10, 9, 200, 120, 255, 30, GRADIENT_CURVE_SMOOTH});
         sources.push_back({GS_AMBIENT, 30, 0, 255, 255, 255, 0});
         fill(&list.list, sources);
         const Picture picture = random_picture(maker, W, H, depth, channels);
         const int result_channels = channels == 2 || channels == 4 ? 4 : 3;
         for (const Mode &m : MODES)
            for (int blend : BLENDS)
               for (const FineKernelSet &k : ways) {
                  // A fresh result for each combination, so that values left by an earlier kernel
                  // set cannot pass for this one's.
                  Picture result(W, H, m.result_depth, result_channels, 1);
                  const std::string what = std::string(m.name) + ", blend " + std::to_string(blend) + ", " +
                                           std::to_string(depth) + "-bit picture of " + std::to_string(channels) +
                                           " channels, " + k.name + ", sources " + describe(sources);
                  const int status = velmora::render_over_with(&result.p, &picture.p, LEFT, TOP, &list.list,
                                                               &m.options, blend, k.kernels);
                  // A refusal is the right answer here, and there is no result to compare, hence
                  // the continue.
                  if (m.light == REFERENCE_FINE_LINEAR && depth == 16) {
                     EXPECT_EQ(status, -1) << what << ": linear light decodes 8-bit pictures only";
                     continue;
                  }
                  ASSERT_EQ(status, 0) << what;
                  ASSERT_EQ(over_difference(result, picture, &list.list, LEFT, TOP, blend, m), "") << what;
               }
      }
}

// A picture taller than one band of light (the light is made a few rows at
// a time: here 16 rows of 4099 pixels) is blended row for row with the
// light of its own rows, in every mode.
TEST(RenderOver, PicturesOfManyBandsOfLight)
{
   SourceMaker maker(5209);
   // 37 rows make bands of 16, 16 and 5, so the last one is only partly filled.
   const int W = 4099, H = 37, LEFT = -1000, TOP = 11;
   ScopedList list;
   std::vector<Source> sources = maker.list(W, H);
   // The line's reach ends at plane row 32, which lights picture rows 0 to 20. The light therefore
   // still changes from row to row across the band boundary between picture rows 15 and 16, and a
   // band started at the wrong row would show.
   sources.push_back({GS_HLINE, 0, 20, 90, 255, 30, 12, GRADIENT_CURVE_LIGHT});
   fill(&list.list, sources);
   for (int channels : {3, 2}) {
      const Picture picture = random_picture(maker, W, H, 8, channels);
      for (std::size_t k = 0; k < sizeof MODES / sizeof MODES[0]; k++) {
         const Mode &m = MODES[k];
         // Walks through the blends along with the modes instead of crossing them, which keeps
         // these large pictures affordable: the eight modes use add and multiply three times each
         // and screen twice.
         const int blend = BLENDS[k % 3];
         Picture result(W, H, m.result_depth, channels == 2 ? 4 : 3);
         ASSERT_EQ(render_gradient_over(&result.p, &picture.p, LEFT, TOP, &list.list, &m.options, blend), 0);
         EXPECT_EQ(over_difference(result, picture, &list.list, LEFT, TOP, blend, m), "")
            << m.name << ", blend " << blend << ", " << channels << " channels";
      }
   }
}

// Adding over black and multiplying over white give the light's own codes,
// the canvas calls' of the same mode, byte for byte.
TEST(RenderOver, AddOverBlackAndMultiplyOverWhiteAreTheLight)
{
   SourceMaker maker(77);
   const int W = 41, H = 17;
   for (int round = 0; round < 4; round++) {
      ScopedList list;
      const std::vector<Source> sources = maker.list(W, H);
      fill(&list.list, sources);
      for (const Mode &m : MODES) {
         // The light's own codes, from the canvas calls.
         std::vector<unsigned> light;
         // Both branches flatten the light to red, green, blue per pixel, row by row, the order in
         // which the results are gathered below. The canvases take the same origin, (2, -3), as
         // render_gradient_over(); otherwise light and dither would be shifted.
         if (m.result_depth == 16) {
            std::vector<std::uint16_t> channels(std::size_t(W) * H * 3);
            const GRADIENT_CANVAS16 canvas = {channels.data(), W, H, W * 3, 2, -3, 3, 0, 1, 2};
            GRADIENT_OPTIONS fine = m.options;
            fine.arithmetic = GRADIENT_FINE; // the classic light into 16 bits: its whole numbers times 257
            if (m.light == REFERENCE_CLASSIC) {
               std::vector<std::uint32_t> pixels(std::size_t(W) * H);
               const GRADIENT_CANVAS c = {pixels.data(), W, H, W, 2, -3, 16, 8, 0, 0};
               ASSERT_EQ(render_gradient_canvas(&c, &list.list), 0);
               // Each 8-bit code is widened by 257, which maps 0 to 0 and 255 to 65535, the full
               // 16-bit range.
               for (std::uint32_t p : pixels)
                  for (int ch = 0; ch < 3; ch++)
                     light.push_back((p >> (16 - 8 * ch) & 255) * 257);
            } else {
               ASSERT_EQ(render_gradient_canvas16(&canvas, &list.list, &fine), 0);
               light.assign(channels.begin(), channels.end());
            }
         } else {
            std::vector<std::uint32_t> pixels(std::size_t(W) * H);
            const GRADIENT_CANVAS c = {pixels.data(), W, H, W, 2, -3, 16, 8, 0, 0};
            ASSERT_EQ(render_gradient_canvas_options(&c, &list.list, &m.options), 0);
            for (std::uint32_t p : pixels)
               for (int ch = 0; ch < 3; ch++)
                  light.push_back(p >> (16 - 8 * ch) & 255);
         }
         const struct {
            int blend;
            unsigned value; // of the picture under, 8 bits
         } identities[] = {{GRADIENT_BLEND_ADD, 0}, {GRADIENT_BLEND_MULTIPLY, 255}};
         for (const auto &id : identities) {
            // Eight bits for every mode, since linear light refuses a 16-bit picture.
            Picture under(W, H, 8, 3);
            under.fill(id.value);
            Picture result(W, H, m.result_depth, 3);
            ASSERT_EQ(render_gradient_over(&result.p, &under.p, 2, -3, &list.list, &m.options, id.blend), 0);
            std::vector<unsigned> got;
            for (int j = 0; j < H; j++)
               for (int i = 0; i < W; i++)
                  for (int ch = 0; ch < 3; ch++)
                     got.push_back(result.at(i, j, ch));
            // Compared as a whole inside EXPECT_TRUE, so a failure prints the mode and sources and
            // not two lists of 2091 numbers.
            EXPECT_TRUE(got == light) << m.name << ", blend " << id.blend << ", sources " << describe(sources);
         }
      }
   }
}

TEST(RenderOver, TheLightAsALayer)
{
   SourceMaker maker(505);
   const int W = 19, H = 11, LEFT = 7, TOP = -2;
   for (int round = 0; round < 3; round++) {
      ScopedList list;
      fill(&list.list, maker.list(W, H));
      for (const Mode &m : MODES) {
         Picture result(W, H, m.result_depth, 4, 2);
         const int status = velmora::render_layer_with(&result.p, LEFT, TOP, &list.list, &m.options,
                                                       velmora::best_fine_kernels());
         // The dithered modes stay in the loop to check that they are refused; nothing is compared
         // for them.
         if (m.options.dither == 1) {
            EXPECT_EQ(status, -1) << m.name << ": a layer is not dithered";
            continue;
         }
         ASSERT_EQ(status, 0) << m.name;
         for (int j = 0; j < H; j++)
            for (int i = 0; i < W; i++) {
               // Filled by reference_layer() with the four values expected of this pixel, at the
               // result's own depth.
               int want[4];
               reference_layer(&list.list, LEFT + i, TOP + j, m.light, m.result_depth, want);
               for (int c = 0; c < 4; c++)
                  ASSERT_EQ(int(result.at(i, j, c)), want[c]) << m.name << ", pixel " << i << ", " << j << ", value " << c;
            }
      }
   }
}

TEST(RenderOver, InvalidArgumentsWriteNothing)
{
   ScopedList list;
   // With a source in the list, an empty list cannot be the reason why a result stays unchanged.
   ASSERT_EQ(add_gradient_source(&list.list, GS_POINT, 3, 3, 255, 0, 0, 5), 0);
   const GRADIENT_OPTIONS classic = {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};
   const GRADIENT_OPTIONS dither = {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB};
   const GRADIENT_OPTIONS linear = {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR};
   const GRADIENT_OPTIONS bogus = {GRADIENT_CLASSIC, 1, GRADIENT_LIGHT_SRGB};
   // stride_less is taken off the result's stride once its memory is allocated; the other numbers
   // describe the two pictures and the call. The picture under is 6 by 4 throughout.
   struct Case {
      const char *what;
      int result_w, result_depth, result_channels, stride_less;
      int picture_depth, picture_channels;
      int left, blend;
      const GRADIENT_OPTIONS *options;
   };
   // Each row breaks one rule, so a -1 points to that rule's check. In the last one, six columns
   // starting at INT_MAX - 3 would end at INT_MAX + 2, which an int cannot hold.
   const Case cases[] = {
      {"another width", 5, 8, 3, 0, 8, 3, 0, GRADIENT_BLEND_ADD, &classic},
      {"alpha lost", 6, 8, 3, 0, 8, 4, 0, GRADIENT_BLEND_ADD, &classic},
      {"alpha made up", 6, 8, 4, 0, 8, 3, 0, GRADIENT_BLEND_ADD, &classic},
      {"a depth of 12", 6, 12, 3, 0, 8, 3, 0, GRADIENT_BLEND_ADD, &classic},
      {"a stride too small", 6, 8, 3, 1, 8, 3, 0, GRADIENT_BLEND_ADD, &classic},
      {"an unknown blend", 6, 8, 3, 0, 8, 3, 0, 3, &classic},
      {"a dither into 16 bits", 6, 16, 3, 0, 8, 3, 0, GRADIENT_BLEND_ADD, &dither},
      {"linear light over 16 bits", 6, 8, 3, 0, 16, 3, 0, GRADIENT_BLEND_ADD, &linear},
      {"options the canvas calls refuse", 6, 8, 3, 0, 8, 3, 0, GRADIENT_BLEND_ADD, &bogus},
      {"beyond the plane", 6, 8, 3, 0, 8, 3, INT_MAX - 3, GRADIENT_BLEND_ADD, &classic},
   };
   for (const Case &c : cases) {
      Picture picture(6, 4, c.picture_depth, c.picture_channels);
      // Built with a real depth first; the invalid depth and stride are then written into p alone,
      // so the memory keeps its full size.
      Picture result(c.result_w, 4, c.result_depth == 12 ? 8 : c.result_depth, c.result_channels);
      result.p.depth = c.result_depth;
      result.p.stride -= c.stride_less;
      // Whole vectors are compared, gaps included, and directly rather than through at(), which
      // would look in the empty v16 once p.depth says 12.
      const std::vector<std::uint8_t> before8 = result.v8;
      const std::vector<std::uint16_t> before16 = result.v16;
      EXPECT_EQ(render_gradient_over(&result.p, &picture.p, c.left, 0, &list.list, c.options, c.blend), -1) << c.what;
      EXPECT_TRUE(result.v8 == before8 && result.v16 == before16) << c.what << ": nothing written";
   }
   // Both pictures are valid, so in the three calls that follow the null argument is the only
   // thing to refuse.
   Picture picture(6, 4, 8, 3), result(6, 4, 8, 3);
   EXPECT_EQ(render_gradient_over(nullptr, &picture.p, 0, 0, &list.list, &classic, 0), -1);
   EXPECT_EQ(render_gradient_over(&result.p, nullptr, 0, 0, &list.list, &classic, 0), -1);
   EXPECT_EQ(render_gradient_over(&result.p, &picture.p, 0, 0, nullptr, &classic, 0), -1);
   EXPECT_EQ(render_gradient_over(&result.p, &picture.p, 0, 0, &list.list, nullptr, 0), 0) << "no options: classic";
   // Valid but for its three channels: the layer needs a fourth for its alpha.
   Picture rgb(6, 4, 8, 3);
   EXPECT_EQ(render_gradient_layer(&rgb.p, 0, 0, &list.list, &classic), -1) << "a layer has alpha";
   EXPECT_EQ(render_gradient_layer(nullptr, 0, 0, &list.list, &classic), -1);
}

} // namespace
