// The live picture without a window: fed the document's journal after runs
// of random changes (moves, recolouring, resizing, new fall-off curves,
// adding, deleting and reordering sources of every kind, on and off the
// canvas, some extreme), it settles on exactly the picture the canvas call
// gives for the sources as they end up, on one thread and on several, for canvases whose sides are
// no multiple of its tiles, slow enough to be previewed first or quick;
// and over a background picture, on exactly what render_gradient_over()
// lays over the whole picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "edit/document.h"
#include "edit/live_picture.h"
#include "support/frame.h"
#include "support/png_writer.h"
#include "support/random_sources.h"

namespace {

using velmora::SOURCE;
using namespace std::chrono_literals;

const GRADIENT_OPTIONS CLASSIC = {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};

// The canvas call's picture of the sources, the same channel order.
std::vector<std::uint32_t> canvas_call_pixels(const std::vector<SOURCE> &sources, int width, int height,
                                              const GRADIENT_OPTIONS &options = CLASSIC)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   EXPECT_EQ(velmora::fill_gradient_list(&list, sources), 0);
   Frame frame(width, height);
   const GRADIENT_CANVAS canvas = xrgb_canvas(frame);
   EXPECT_EQ(render_gradient_canvas_options(&canvas, &list, &options), 0);
   free_gradient_list(&list);
   return frame.pixels;
}

std::vector<std::uint32_t> shown(const LIVE_PICTURE &picture)
{
   std::vector<std::uint32_t> pixels;
   picture.look([&](const std::uint32_t *p) {
      pixels.assign(p, p + std::size_t(picture.width()) * picture.height());
   });
   return pixels;
}

// Where two pictures first differ, or "".
std::string difference(const std::vector<std::uint32_t> &got, const std::vector<std::uint32_t> &expected, int width)
{
   for (std::size_t i = 0; i < got.size(); i++)
      if (got[i] != expected[i])
         return "first difference at (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")";
   return got.size() == expected.size() ? "" : "sizes differ";
}

// One random source (the maker's lists may be empty); with `small`, only a
// point or a line whose reach is a small part of the canvas, so that every
// change leaves most of the canvas alone.
SOURCE random_source(SourceMaker &maker, int width, int height, bool small)
{
   if (small)
      return {maker.pick(GS_POINT, GS_VLINE), maker.pick(-8, width + 8), maker.pick(-8, height + 8), maker.pick(0, 255),
              maker.pick(0, 255), maker.pick(0, 255), maker.pick(1, width / 6)};
   for (;;) {
      const std::vector<Source> list = maker.list(width, height);
      if (!list.empty())
         return list[std::size_t(maker.pick(0, int(list.size()) - 1))]; // half of them with a curve
   }
}

// A position moved by `by`, kept within int (sources may lie at its ends).
int nudged(int position, int by)
{
   return int(std::clamp<long long>((long long)position + by, INT_MIN, INT_MAX));
}

// One random change to the document, of every kind the editor makes.
void change_at_random(DOCUMENT *d, SourceMaker &maker, int width, int height, bool small)
{
   const std::size_t count = d->sources.size();
   const int what = count == 0 ? 0 : maker.pick(0, 5);
   const std::size_t index = count ? std::size_t(maker.pick(0, int(count) - 1)) : 0;
   SOURCE moved = count ? d->sources[index] : SOURCE{};
   switch (what) {
   case 0: add_source(d, random_source(maker, width, height, small)); break;
   case 1: remove_source(d, index); break;
   case 2: // a drag: previews, then one step
      for (int step = 0; step < 4; step++) {
         moved.x = nudged(moved.x, maker.pick(-width / 8, width / 8));
         moved.y = nudged(moved.y, maker.pick(-height / 8, height / 8));
         preview_source(d, index, moved);
      }
      break;
   case 3:
      moved.r = maker.pick(0, 255);
      moved.radius = maker.pick(0, small ? width / 6 : width);
      if (moved.kind != GS_AMBIENT) // as F does; ambient light has no fall-off
         moved.curve = maker.pick(GRADIENT_CURVE_LINEAR, GRADIENT_CURVE_LIGHT);
      change_source(d, index, moved);
      break;
   case 4: move_source(d, index, std::size_t(maker.pick(0, int(count) - 1))); break;
   default: insert_source(d, index, random_source(maker, width, height, small)); break;
   }
}

struct Scene {
   const char *what;
   int width, height, threads, sources, rounds;
   unsigned seed;
   bool small; // points and lines of small reach only
};

void PrintTo(const Scene &scene, std::ostream *os) { *os << scene.what; }

class LivePictureSettles : public ::testing::TestWithParam<Scene> {};

TEST_P(LivePictureSettles, OnTheCanvasCallsPixels)
{
   const Scene &scene = GetParam();
   LIVE_PICTURE picture(scene.width, scene.height, PIXEL_LAYOUT(), scene.threads);
   ASSERT_TRUE(picture.usable());
   SourceMaker maker(scene.seed);
   DOCUMENT d;
   std::vector<SOURCE> start;
   while (int(start.size()) < scene.sources)
      start.push_back(random_source(maker, scene.width, scene.height, scene.small));
   start_document(&d, start);
   picture.follow(take_journal(&d));
   for (int round = 0; round < scene.rounds; round++) {
      for (int change = 0; change < (scene.sources > 3 ? 6 : 1); change++)
         change_at_random(&d, maker, scene.width, scene.height, scene.small);
      picture.follow(take_journal(&d));
      if (round % 3 == 2) // now and then the changes pile up before the picture settles
         continue;
      ASSERT_TRUE(picture.wait_until_exact(60s)) << "round " << round;
      EXPECT_EQ(difference(shown(picture), canvas_call_pixels(d.sources, scene.width, scene.height), scene.width), "")
         << "round " << round;
      EXPECT_FALSE(picture.status().refining);
   }
}

INSTANTIATE_TEST_SUITE_P(
   Scenes, LivePictureSettles,
   ::testing::Values(Scene{"tiny", 37, 29, 1, 6, 12, 1, false}, Scene{"oddSidesTwoThreads", 203, 97, 2, 12, 12, 2, false},
                     Scene{"manyThreads", 160, 120, 5, 24, 9, 3, false}, Scene{"empty", 50, 40, 2, 0, 6, 4, false},
                     Scene{"manySourcesPreviewedFirst", 320, 240, 2, 600, 6, 5, false},
                     Scene{"smallReaches", 250, 170, 2, 10, 40, 6, true},
                     Scene{"smallReachesOneChangeARound", 250, 170, 1, 3, 60, 7, true}),
   [](const ::testing::TestParamInfo<Scene> &info) { return info.param.what; });

// The options chosen (the editor's fine preview) hold for every tile
// rendered from then on, and a change of options renders the whole picture
// again: it settles on the canvas call's pixels with the same options, while
// the sources change too.
TEST(LivePicture, FollowsTheOptions)
{
   const int width = 203, height = 97;
   LIVE_PICTURE picture(width, height, PIXEL_LAYOUT(), 2);
   ASSERT_TRUE(picture.usable());
   SourceMaker maker(8);
   DOCUMENT d;
   std::vector<SOURCE> start;
   for (int i = 0; i < 12; i++)
      start.push_back(random_source(maker, width, height, false));
   start_document(&d, start);
   picture.follow(take_journal(&d));
   const GRADIENT_OPTIONS views[] = {{GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB},
                                     {GRADIENT_FINE, 1, GRADIENT_LIGHT_LINEAR},
                                     {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB},
                                     CLASSIC};
   for (const GRADIENT_OPTIONS &o : views) {
      picture.set_options(o);
      ASSERT_TRUE(picture.wait_until_exact(60s));
      EXPECT_EQ(difference(shown(picture), canvas_call_pixels(d.sources, width, height, o), width), "")
         << o.arithmetic << o.dither << o.light;
      change_at_random(&d, maker, width, height, false);
      picture.follow(take_journal(&d));
      ASSERT_TRUE(picture.wait_until_exact(60s));
      EXPECT_EQ(difference(shown(picture), canvas_call_pixels(d.sources, width, height, o), width), "")
         << "after a change: " << o.arithmetic << o.dither << o.light;
   }
   EXPECT_NE(canvas_call_pixels(d.sources, width, height, views[1]), canvas_call_pixels(d.sources, width, height))
      << "the views must differ for the test to tell them apart";
}

// A change near a corner renders again only the tiles that the source
// reaches, before and after, not the whole canvas.
TEST(LivePicture, RendersAgainOnlyWhatAChangeReaches)
{
   const int width = 256, height = 128, tile = LIVE_PICTURE::TILE;
   LIVE_PICTURE picture(width, height, PIXEL_LAYOUT(), 2);
   DOCUMENT d;
   start_document(&d, {{GS_POINT, 10, 10, 255, 0, 0, 5}, {GS_POINT, 200, 100, 0, 255, 0, 20}});
   picture.follow(take_journal(&d));
   ASSERT_TRUE(picture.wait_until_exact(10s));
   EXPECT_EQ(picture.status().rendered_pixels, std::size_t(width) * height) << "the first time, all of it";
   const struct {
      SOURCE to;
      std::size_t pixels; // the tile rows the reach before and after crosses, as far as their tiles do
   } moves[] = {
      // Reaches as the engine bounds them: the radius on either side, exactly.
      {{GS_POINT, 12, 10, 255, 0, 0, 5}, 2 * tile * tile}, // x 5..17, y 5..15: tile row 0, two tiles
      {{GS_POINT, 12, 40, 255, 0, 0, 5}, 2 * tile * 2 * tile}, // y 5..15 and 35..45: tile rows 0 and 2
      {{GS_HLINE, 0, 40, 255, 0, 0, 5}, tile * std::size_t(width)}, // y 35..45 both: tile row 2, all of it
   };
   for (const auto &m : moves) {
      change_source(&d, 0, m.to);
      picture.follow(take_journal(&d));
      ASSERT_TRUE(picture.wait_until_exact(10s));
      EXPECT_EQ(picture.status().rendered_pixels, m.pixels) << m.to.x << ", " << m.to.y;
      EXPECT_EQ(difference(shown(picture), canvas_call_pixels(d.sources, width, height), width), "");
   }
}

// A background as the editor reads it, of the values the PNG reader gives
// for a test picture of the kind (tests/support/png_writer.h).
std::shared_ptr<const BACKGROUND_PIXELS> test_background(const PngKind &kind, int width, int height)
{
   const ExpandedPng png = expanded_test_png(kind, width, height);
   auto b = std::make_shared<BACKGROUND_PIXELS>();
   b->width = width;
   b->height = height;
   b->depth = png.depth;
   b->channels = png.channels;
   b->words.resize((png.values.size() * std::size_t(png.depth / 8) + 1) / 2);
   for (std::size_t i = 0; i < png.values.size(); i++)
      if (png.depth == 16)
         b->words[i] = std::uint16_t(png.values[i]);
      else
         reinterpret_cast<std::uint8_t *>(b->words.data())[i] = std::uint8_t(png.values[i]);
   return b;
}

// render_gradient_over()'s result for the whole picture and list, its
// colours in the canvas's channel order (the alpha left out, as shown).
std::vector<std::uint32_t> over_call_pixels(const std::vector<SOURCE> &sources, const BACKGROUND_PIXELS &b,
                                            const GRADIENT_OPTIONS &options, int blend)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   EXPECT_EQ(velmora::fill_gradient_list(&list, sources), 0);
   const int values = b.channels % 2 == 0 ? 4 : 3;
   std::vector<std::uint8_t> result_values(std::size_t(b.width) * b.height * values);
   GRADIENT_PICTURE picture = {const_cast<std::uint16_t *>(b.words.data()), b.width, b.height, b.width * b.channels,
                               b.depth, b.channels};
   GRADIENT_PICTURE result = {result_values.data(), b.width, b.height, b.width * values, 8, values};
   EXPECT_EQ(render_gradient_over(&result, &picture, 0, 0, &list, &options, blend), 0);
   free_gradient_list(&list);
   std::vector<std::uint32_t> pixels(std::size_t(b.width) * b.height);
   for (std::size_t i = 0; i < pixels.size(); i++) {
      const std::uint8_t *v = result_values.data() + i * values;
      pixels[i] = std::uint32_t(v[0]) << 16 | std::uint32_t(v[1]) << 8 | v[2];
   }
   return pixels;
}

struct OverScene {
   const char *what;
   PngKind kind;
   int blend;
   GRADIENT_OPTIONS options;
   int sources; // many: previewed first
   unsigned seed;
};

void PrintTo(const OverScene &scene, std::ostream *os) { *os << scene.what; }

class LivePictureOver : public ::testing::TestWithParam<OverScene> {};

// With a background, every tile is the light laid over the picture's
// pixels there, whatever changed and however the tiles came (previewed
// first or not); a new blend renders it all again, and without the
// background the light alone is back.
TEST_P(LivePictureOver, SettlesOnTheOverCallsPixels)
{
   const OverScene &scene = GetParam();
   const int width = 203, height = 97;
   const std::shared_ptr<const BACKGROUND_PIXELS> background = test_background(scene.kind, width, height);
   LIVE_PICTURE picture(width, height, PIXEL_LAYOUT(), 2);
   ASSERT_TRUE(picture.usable());
   SourceMaker maker(scene.seed);
   DOCUMENT d;
   std::vector<SOURCE> start;
   while (int(start.size()) < scene.sources)
      start.push_back(random_source(maker, width, height, false));
   start_document(&d, start);
   picture.set_options(scene.options);
   picture.follow(take_journal(&d));
   ASSERT_TRUE(picture.wait_until_exact(60s));
   picture.set_background(background, scene.blend);
   ASSERT_TRUE(picture.wait_until_exact(60s));
   const std::vector<std::uint32_t> light_alone = canvas_call_pixels(d.sources, width, height, scene.options);
   ASSERT_NE(difference(over_call_pixels(d.sources, *background, scene.options, scene.blend), light_alone, width), "")
      << "the picture must change the light for this test to see it";
   EXPECT_EQ(difference(shown(picture), over_call_pixels(d.sources, *background, scene.options, scene.blend), width),
             "");
   for (int round = 0; round < 6; round++) {
      for (int change = 0; change < 3; change++)
         change_at_random(&d, maker, width, height, round % 2 == 0);
      picture.follow(take_journal(&d));
      ASSERT_TRUE(picture.wait_until_exact(60s)) << "round " << round;
      EXPECT_EQ(difference(shown(picture), over_call_pixels(d.sources, *background, scene.options, scene.blend), width),
                "")
         << "round " << round;
   }
   const int other = (scene.blend + 1) % 3;
   picture.set_background(background, other);
   ASSERT_TRUE(picture.wait_until_exact(60s));
   EXPECT_EQ(difference(shown(picture), over_call_pixels(d.sources, *background, scene.options, other), width), "")
      << "another blend";
   picture.set_background(nullptr, other);
   ASSERT_TRUE(picture.wait_until_exact(60s));
   EXPECT_EQ(difference(shown(picture), canvas_call_pixels(d.sources, width, height, scene.options), width), "")
      << "no background: the light alone";
}

const GRADIENT_OPTIONS DITHERED = {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB};
const GRADIENT_OPTIONS DITHERED_LINEAR = {GRADIENT_FINE, 1, GRADIENT_LIGHT_LINEAR};

INSTANTIATE_TEST_SUITE_P(
   Backgrounds, LivePictureOver,
   ::testing::Values(OverScene{"rgb8Add", {"rgb8", PNG_COLOR_TYPE_RGB, 8}, GRADIENT_BLEND_ADD, CLASSIC, 2, 11},
                     OverScene{"greyAlpha16MultiplyDithered", {"ga16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
                               GRADIENT_BLEND_MULTIPLY, DITHERED, 12, 12},
                     OverScene{"rgba8ScreenLinear", {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8}, GRADIENT_BLEND_SCREEN,
                               DITHERED_LINEAR, 12, 13},
                     OverScene{"grey8ManySourcesPreviewedFirst", {"g8", PNG_COLOR_TYPE_GRAY, 8},
                               GRADIENT_BLEND_MULTIPLY, CLASSIC, 600, 14}),
   [](const ::testing::TestParamInfo<OverScene> &info) { return info.param.what; });

} // namespace
