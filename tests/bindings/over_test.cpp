// Light over pictures through the plain C calls: a renderer's light laid over
// every kind of picture, band by band, in every blend and mode, is the
// library's render_gradient_over() of the whole picture, and its layer
// render_gradient_layer()'s; what they refuse writes nothing, and memory
// running out in the engine is told apart from a refusal.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bindings/bindings.h"
#include "bindings/over_pictures.h"
#include "sources/examples.h"
#include "support/allocation_failures.h"
#include <velmora/gradient.h>

namespace {

const int BLENDS[] = {GRADIENT_BLEND_ADD, GRADIENT_BLEND_MULTIPLY, GRADIENT_BLEND_SCREEN};
// A region of example 2 partly off its picture; band sizes of every shape
// vb_next_tile() gives (pieces of a row, whole rows, rows and a piece).
const int WIDTH = 97, HEIGHT = 23, LEFT = -37, TOP = 431;
// banded_picture() takes these in turn with n % 6, so the 6 there must follow the length of this
// list.
const std::uint64_t BAND_SIZES[] = {1, 500, 7, 3 * WIDTH, 1000, 2};

// The first call, with no array, gives the count of modes; the second fills an array of that size.
// A mode added to the library is so tested without a change here.
std::vector<VB_MODE> modes()
{
   std::vector<VB_MODE> m(vb_modes(nullptr, 0));
   vb_modes(m.data(), int(m.size()));
   return m;
}

// The order and number of the fields must be those of VB_SOURCE_FIELDS, by which Renderer divides
// the length to get the count of sources.
std::vector<int> flat(const std::vector<velmora::SOURCE> &sources)
{
   std::vector<int> fields;
   for (const velmora::SOURCE &s : sources)
      fields.insert(fields.end(), {s.kind, s.x, s.y, s.r, s.g, s.b, s.radius, s.curve});
   return fields;
}

// The classic arithmetic is only for plain 8-bit sRGB; dither, linear light or 16 bits each call
// for the fine one. The comparisons hold only if this choice matches the one the renderer makes
// from the same mode.
GRADIENT_OPTIONS library_options(const VB_MODE &m)
{
   GRADIENT_OPTIONS o = {};
   o.arithmetic = m.depth == 8 && !m.dither && !m.linear_light ? GRADIENT_CLASSIC : GRADIENT_FINE;
   o.dither = m.dither;
   o.light = m.linear_light ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB;
   return o;
}

// The stride counts values, not bytes or pixels: 97 * 4 = 388 for RGBA at either depth. The result
// only points at the values, so their buffer must outlive it.
GRADIENT_PICTURE picture(void *values, int depth, int channels)
{
   GRADIENT_PICTURE p = {};
   p.values = values;
   p.width = WIDTH;
   p.height = HEIGHT;
   p.stride = WIDTH * channels;
   p.depth = depth;
   p.channels = channels;
   return p;
}

// A renderer of example 2's light, with result_channels and the mode.
struct Renderer {
   // Kept as a member, so that the array given to vb_renderer_new() lives as long as the renderer.
   std::vector<int> sources = flat(velmora::example_sources(2));
   VB_RENDERER *r = nullptr;
   // EXPECT rather than ASSERT, which cannot be used in a constructor. A failure is recorded, and
   // the test goes on.
   Renderer(int result_channels, const VB_MODE &mode)
   {
      EXPECT_EQ(vb_renderer_new(sources.data(), sources.size() / VB_SOURCE_FIELDS, result_channels, &mode, &r),
                VB_OK);
   }
   ~Renderer() { vb_renderer_free(r); }
};

// The library's call of the whole picture, with example 2's list.
template <class CALL> std::vector<unsigned char> library_picture(std::size_t bytes, CALL call)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   EXPECT_EQ(velmora::fill_gradient_list(&list, velmora::example_sources(2)), 0);
   // The extra element makes up for the halving of an odd size: 97 * 23 * 3 = 6693 bytes need 3347
   // values, not 3346.
   std::vector<std::uint16_t> out(bytes / 2 + 1); // aligned for 16-bit values
   EXPECT_EQ(call(list, out.data()), 0);
   free_gradient_list(&list);
   const unsigned char *b = reinterpret_cast<const unsigned char *>(out.data());
   return std::vector<unsigned char>(b, b + bytes);
}

// The picture band by band: band(width, height, left, top, first pixel, out) for each tile.
template <class BAND> std::vector<unsigned char> banded_picture(std::size_t pixel_bytes, BAND band)
{
   // Filled with 0xA5A5 where library_picture() starts from zeros, so that a pixel that neither
   // call writes shows as a difference.
   std::vector<std::uint16_t> out(WIDTH * HEIGHT * pixel_bytes / 2 + 1, 0xA5A5);
   unsigned char *bytes = reinterpret_cast<unsigned char *>(out.data());
   // The zeroed tile starts the walk; vb_next_tile() then moves it on from where it stands, so it
   // must not be changed between calls. The band size changes at each step, which mixes tile
   // shapes within one picture.
   VB_TILE t = {};
   for (std::size_t n = 0; vb_next_tile(WIDTH, HEIGHT, BAND_SIZES[n % 6], &t); n++)
      EXPECT_EQ(band(t, bytes + t.first * pixel_bytes), VB_OK);
   return std::vector<unsigned char>(bytes, bytes + WIDTH * HEIGHT * pixel_bytes);
}

TEST(BindingsOver, BandsOverEveryKindOfPictureAreTheLibrarysWholePicture)
{
   for (const VB_MODE &mode : modes())
      for (const OverPictureKind &kind : OVER_PICTURE_KINDS) {
         if (mode.linear_light && kind.depth == 16)
            continue; // refused: see RefusalsWriteNothing
         std::vector<unsigned char> under = over_picture_bytes(WIDTH, HEIGHT, kind.depth, kind.channels);
         // Grey comes out as RGB, and grey with alpha as RGBA: the result has alpha just when the
         // picture under it has.
         const int channels = kind.channels % 2 == 0 ? 4 : 3;
         const std::size_t pixel_bytes = std::size_t(channels) * std::size_t(mode.depth / 8);
         // The picture under and the result step by different sizes: 16-bit grey is 2 bytes a
         // pixel, while its 8-bit RGB result is 3. Each offset of a tile needs its own.
         const std::size_t under_pixel_bytes = std::size_t(kind.channels) * std::size_t(kind.depth / 8);
         const GRADIENT_OPTIONS options = library_options(mode);
         for (const int blend : BLENDS) {
            SCOPED_TRACE(::testing::Message() << kind.name << " blend " << blend << ", depth " << mode.depth
                                              << " dither " << mode.dither << " linear " << mode.linear_light);
            const std::vector<unsigned char> whole =
               library_picture(WIDTH * HEIGHT * pixel_bytes, [&](const GRADIENT_LIST &list, void *out) {
                  const GRADIENT_PICTURE result = picture(out, mode.depth, channels);
                  const GRADIENT_PICTURE below = picture(under.data(), kind.depth, kind.channels);
                  return render_gradient_over(&result, &below, LEFT, TOP, &list, &options, blend);
               });
            Renderer renderer(channels, mode);
            const std::vector<unsigned char> banded = banded_picture(pixel_bytes, [&](const VB_TILE &t, void *out) {
               // The call takes no stride, so a tile's pixels must lie one after another in both
               // buffers. Adding t.x and t.y to LEFT and TOP keeps each tile at its place on the
               // plane; without them every band would show the light of the region's corner.
               return vb_renderer_over(renderer.r, under.data() + t.first * under_pixel_bytes, kind.depth,
                                       kind.channels, blend, t.width, t.height, LEFT + t.x, TOP + t.y, out);
            });
            // Compared as a bool, since EXPECT_EQ would print the bytes of both pictures on a
            // mismatch; the trace above names the case.
            EXPECT_TRUE(whole == banded);
         }
      }
}

TEST(BindingsOver, LayerBandsAreTheLibrarysWholeLayer)
{
   // Counted so that the test cannot pass by skipping modes or by finding none.
   int layers = 0;
   for (const VB_MODE &mode : modes()) {
      // A dithered layer is refused, as RefusalsWriteNothing checks.
      if (mode.dither)
         continue;
      SCOPED_TRACE(::testing::Message() << "depth " << mode.depth << " linear " << mode.linear_light);
      const std::size_t pixel_bytes = 4 * std::size_t(mode.depth / 8);
      const GRADIENT_OPTIONS options = library_options(mode);
      const std::vector<unsigned char> whole =
         library_picture(WIDTH * HEIGHT * pixel_bytes, [&](const GRADIENT_LIST &list, void *out) {
            const GRADIENT_PICTURE result = picture(out, mode.depth, 4);
            return render_gradient_layer(&result, LEFT, TOP, &list, &options);
         });
      Renderer renderer(4, mode);
      const std::vector<unsigned char> banded = banded_picture(pixel_bytes, [&](const VB_TILE &t, void *out) {
         return vb_renderer_layer(renderer.r, t.width, t.height, LEFT + t.x, TOP + t.y, out);
      });
      EXPECT_TRUE(whole == banded);
      layers++;
   }
   EXPECT_EQ(layers, 4); // both lights at 8 and 16 bits
}

TEST(BindingsOver, RefusalsWriteNothing)
{
   // The fields are depth, dither and linear light.
   const VB_MODE classic = {8, 0, 0}, linear = {8, 0, 1}, linear_16 = {16, 0, 1}, dithered = {8, 1, 0};
   // 128 bytes hold the largest picture under that a 4 x 4 case describes: 16 pixels of four
   // 16-bit values.
   std::vector<unsigned char> under(64 * 2, 7);
   // Each row spoils one thing in a call that would otherwise do, so that a refusal has a single
   // cause. The limits are missed by one: a left of INT_MAX - 3 and a width of 4 end at INT_MAX +
   // 1, and a width of INT_MAX / 4 + 1 = 536870912 makes 2147483648 values of RGBA. That last row
   // has height 0, so the width alone must be refused, though there is no pixel to draw.
   const struct {
      const char *what;
      VB_MODE mode;
      int result_channels, depth, channels, blend, width, height, left, top;
      bool no_under, no_pixels, no_renderer;
   } refused[] = {
      {"RGB under a renderer of RGBA", classic, 4, 8, 3, 0, 4, 4, 0, 0, false, false, false},
      {"RGBA under a renderer of RGB", classic, 3, 8, 4, 0, 4, 4, 0, 0, false, false, false},
      {"grey and alpha under RGB", classic, 3, 8, 2, 0, 4, 4, 0, 0, false, false, false},
      {"a depth of 12", classic, 3, 12, 3, 0, 4, 4, 0, 0, false, false, false},
      {"no channels", classic, 3, 8, 0, 0, 4, 4, 0, 0, false, false, false},
      {"five channels", classic, 3, 8, 5, 0, 4, 4, 0, 0, false, false, false},
      {"a blend past the last", classic, 3, 8, 3, 3, 4, 4, 0, 0, false, false, false},
      {"a negative blend", classic, 3, 8, 3, -1, 4, 4, 0, 0, false, false, false},
      {"linear light over 16 bits", linear, 3, 16, 3, 0, 4, 4, 0, 0, false, false, false},
      {"linear light over 16 bits into 16", linear_16, 4, 16, 4, 1, 4, 4, 0, 0, false, false, false},
      {"a negative width", classic, 3, 8, 3, 0, -1, 4, 0, 0, false, false, false},
      {"a right edge past INT_MAX", classic, 3, 8, 3, 0, 4, 4, INT_MAX - 3, 0, false, false, false},
      {"a row of more than INT_MAX values", classic, 4, 8, 4, 0, INT_MAX / 4 + 1, 0, 0, 0, false, false, false},
      {"no picture under", classic, 3, 8, 3, 0, 4, 4, 0, 0, true, false, false},
      {"nowhere to write", classic, 3, 8, 3, 0, 4, 4, 0, 0, false, true, false},
      {"no renderer", classic, 3, 8, 3, 0, 4, 4, 0, 0, false, false, true},
   };
   for (const auto &c : refused) {
      SCOPED_TRACE(c.what);
      Renderer renderer(c.result_channels, c.mode);
      std::vector<unsigned char> out(64 * 8, 0xA5);
      EXPECT_EQ(vb_renderer_over(c.no_renderer ? nullptr : renderer.r, c.no_under ? nullptr : under.data(), c.depth,
                                 c.channels, c.blend, c.width, c.height, c.left, c.top,
                                 c.no_pixels ? nullptr : out.data()),
                VB_INVALID);
      // The whole buffer is compared, not just the 4 x 4 pixels, so a write past them is caught
      // too.
      EXPECT_EQ(out, std::vector<unsigned char>(out.size(), 0xA5));
   }
   // The layer takes its channels from the renderer, so RGB is refused through a renderer of 3.
   // INT_MAX - 1 plus a width of 4 passes INT_MAX.
   const struct {
      const char *what;
      VB_MODE mode;
      int channels, width, left;
      bool no_pixels;
   } layers_refused[] = {
      {"a layer of RGB", classic, 3, 4, 0, false},
      {"a dithered layer", dithered, 4, 4, 0, false},
      {"a layer past INT_MAX", classic, 4, 4, INT_MAX - 1, false},
      {"a layer with nowhere to go", classic, 4, 4, 0, true},
   };
   for (const auto &c : layers_refused) {
      SCOPED_TRACE(c.what);
      Renderer renderer(c.channels, c.mode);
      std::vector<unsigned char> out(64 * 8, 0xA5);
      EXPECT_EQ(vb_renderer_layer(renderer.r, c.width, 4, c.left, 0, c.no_pixels ? nullptr : out.data()), VB_INVALID);
      EXPECT_EQ(out, std::vector<unsigned char>(out.size(), 0xA5));
   }
   // Here the under buffer only serves as somewhere to write; a 4 x 4 RGBA layer would take 64 of
   // its 128 bytes.
   EXPECT_EQ(vb_renderer_layer(nullptr, 4, 4, 0, 0, under.data()), VB_INVALID);
}

TEST(BindingsOver, TheEnginesMemoryRunningOutIsNoRefusal)
{
   const VB_MODE fine = {8, 0, 1};
   // Once in the classic arithmetic and once in the fine one, here with linear light.
   for (const VB_MODE &mode : {VB_MODE{8, 0, 0}, fine}) {
      // The renderers and buffers are made before the failures are switched on, so that only the
      // two calls under test meet them.
      Renderer rgb(3, mode), rgba(4, mode);
      std::vector<unsigned char> under(16 * 3, 9), out(16 * 4, 0xA5);
      failing_throwing_allocations = true;
      // The results are kept in plain ints and checked after the switch is off again, since the
      // test library's own checks may allocate.
      const int over = vb_renderer_over(rgb.r, under.data(), 8, 3, GRADIENT_BLEND_SCREEN, 4, 4, 0, 0, out.data());
      const int layer = vb_renderer_layer(rgba.r, 4, 4, 0, 0, out.data());
      failing_throwing_allocations = false;
      EXPECT_EQ(over, VB_NO_MEMORY);
      EXPECT_EQ(layer, VB_NO_MEMORY);
      EXPECT_EQ(out, std::vector<unsigned char>(out.size(), 0xA5));
      // The same renderer then succeeds with the same arguments: running out of memory leaves it
      // usable, and the failure came from the allocation alone.
      EXPECT_EQ(vb_renderer_over(rgb.r, under.data(), 8, 3, GRADIENT_BLEND_SCREEN, 4, 4, 0, 0, out.data()), VB_OK);
   }
}

} // namespace
