// A libFuzzer target for the renderer. Each input becomes a small bitmap (its
// size, a clipping rectangle, the kernels to use) and a source list whose every
// field may take any int, optionally with a crowd of up to 256 generated
// sources that come and go between rows (many sources, large sums, far and
// huge ones). Everything is built with AddressSanitizer and
// UndefinedBehaviorSanitizer, so undefined behaviour anywhere is a finding;
// every input is also drawn by the plain yardstick renderer, and any pixel
// that differs is a finding too. Every input is also rendered through the
// canvas call over the bitmap's clipping rectangle, in another pixel format,
// and must give the bitmap's colours there. With bit 5 of the options, a fine
// call renders the same rectangle too (8-bit nearest, 8-bit dithered or
// 16-bit codes as the bitmap's width plus height is 0, 1 or 2 modulo 3; in
// linear light with bit 6; with bit 7, the fine kernels keeping no weights
// and reusing no rows), and every code must be the fine yardstick's.
//
// Input: width, height, options (bits 0, 1 and 3: the kernels; 2: clip; 4: a
// crowd; 5, 6, 7: the fine calls), four bytes of clipping rectangle, with bit
// 4 the crowd (see add_crowd()), then sources: a lead byte and the source's
// fields (see below).

#include <allegro.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <velmora/gradient.h>
#include "support/fine_reference.h"
#include "support/reference_over.h"
#include "support/reference_render.h"
#include "gradient/render_internal.h"

namespace {

using namespace velmora; // the renderer's inside, to compare its ways of drawing

// Reads the input front to back; past its end, everything is zero.
struct Input {
   const std::uint8_t *data;
   std::size_t size;

   bool empty() const { return size == 0; }

   std::uint8_t byte()
   {
      if (!size)
         return 0;
      size--;
      return *data++;
   }

   std::int32_t int32()
   {
      std::uint32_t v = 0;
      for (int i = 0; i < 4; i++)
         v = v << 8 | byte();
      return static_cast<std::int32_t>(v);
   }

   // Mostly small values, near where sources and pixels are, now and then any
   // int at all: a leading byte with its top bit set takes the next four.
   std::int32_t field()
   {
      const std::uint8_t lead = byte();
      if (lead & 0x80)
         return int32();
      return static_cast<std::int8_t>(lead << 1) * 4 + (byte() % 4);
   }
};

// Up to 256 sources made from a few bytes: a count, which kinds, how far they
// reach, what components and a seed. They lie around a w x h bitmap, so that
// most reach a few of its rows each.
void add_crowd(Input &in, int w, int h, GRADIENT_LIST *list)
{
   const int count = 1 + in.byte();
   const std::uint8_t kinds = in.byte(), reach = in.byte(), components = in.byte();
   std::uint32_t state = 0x9E3779B9u ^ std::uint32_t(in.byte()) << 8 ^ in.byte();
   auto next = [&state] { // xorshift32
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return state;
   };
   auto within = [&next](int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo + 1)); };
   auto component = [&]() -> int {
      switch (components & 3) {
      case 0: return within(0, 255);
      case 1: return within(-255, 255);
      case 2: return int(next()); // any int: sums far past 2^31, either sign
      default: {
         const int extremes[] = {INT_MIN, -1, 0, 255, 1 << 30, INT_MAX};
         return extremes[next() % 6];
      }
      }
   };
   const int kind_codes[] = {GS_POINT, GS_HLINE, GS_VLINE, GS_AMBIENT, 7};
   for (int i = 0; i < count; i++) {
      int kind = GS_POINT;
      for (int tries = 0; tries < 5; tries++) { // a kind among those allowed
         const int k = int(next() % 5);
         if (kinds >> k & 1 || kinds == 0) {
            kind = kind_codes[k];
            break;
         }
      }
      // Mostly within a few pixels; with the top bit of reach, any radius.
      const int radius = reach & 0x80 && next() % 4 == 0 ? int(next() >> 1) : within(0, reach & 0x7f);
      const int x = kind == GS_AMBIENT ? within(0, 100) : within(-radius / 2 - 8, w + 8 + radius / 2);
      const int y = within(-radius / 2 - 8, h + 8 + radius / 2);
      if (add_gradient_source(list, kind, x, y, component(), component(), component(), radius) != 0)
         std::abort();
      if (kind != GS_AMBIENT)
         set_gradient_source_curve(list->first, int(next() % 5));
   }
}

struct FuzzCase {
   int w, h;
   bool clip;
   int cl, ct, cr, cb;
   const ROW_KERNELS *kernels;
};

BITMAP *make_target(const FuzzCase &c)
{
   BITMAP *bmp = create_bitmap_ex(32, c.w, c.h);
   clear_to_color(bmp, makecol(12, 34, 56));
   if (c.clip)
      set_clip_rect(bmp, c.cl, c.ct, c.cr, c.cb);
   return bmp;
}

// The canvas call over the drawn part of the bitmap, with blue in the low byte
// and alpha on top, must give the colours render_gradient_with() drew there.
void expect_canvas_equal(BITMAP *drawn, const GRADIENT_LIST &list, const FuzzCase &c)
{
   const int x0 = c.clip ? c.cl : 0, y0 = c.clip ? c.ct : 0;
   const int w = (c.clip ? c.cr + 1 : c.w) - x0, h = (c.clip ? c.cb + 1 : c.h) - y0;
   std::vector<std::uint32_t> pixels(std::size_t(w) * h);
   const GRADIENT_CANVAS canvas = {pixels.data(), w, h, w, x0, y0, 0, 8, 16, 0xFF000000u};
   if (render_canvas_with(&canvas, &list, c.kernels) != 0)
      std::abort();
   for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++) {
         const int bitmap = getpixel(drawn, x0 + i, y0 + j);
         const std::uint32_t want = 0xFF000000u | std::uint32_t(getr32(bitmap)) |
                                    std::uint32_t(getg32(bitmap)) << 8 |
                                    std::uint32_t(getb32(bitmap)) << 16;
         if (pixels[std::size_t(j) * w + i] != want) {
            std::fprintf(stderr, "canvas pixel (%d, %d) differs from the bitmap's (%s)\n",
                         x0 + i, y0 + j, c.kernels ? c.kernels->name : "pixel by pixel");
            std::abort();
         }
      }
}

// The fine kernels of the level of the classic ones chosen (nullptr: pixel by
// pixel), or a copy of them that takes the other roads.
const FINE_KERNELS *fine_kernels_like(const ROW_KERNELS *kernels, bool other_roads)
{
   static FINE_KERNELS copies[KERNEL_LEVELS];
   for (int level = 0; level < KERNEL_LEVELS; level++)
      if (kernels && row_kernels(level) == kernels) {
         const FINE_KERNELS *k = fine_kernels(level);
         if (!k || !other_roads)
            return k;
         copies[level] = *k;
         copies[level].weight_budget = 0;
         copies[level].reuse_rows = false;
         copies[level].batch_weight_bytes = 0;
         return &copies[level];
      }
   return nullptr;
}

// A fine call over the drawn part of the bitmap: the fine yardstick's codes,
// and nothing written beside them.
void expect_fine_equal(const GRADIENT_LIST &list, const FuzzCase &c, bool linear, bool other_roads)
{
   const REFERENCE_CODES modes[] = {REFERENCE_NEAREST_8, REFERENCE_DITHER_8, REFERENCE_CODE_16};
   const REFERENCE_CODES codes = modes[(c.w + c.h) % 3];
   const FINE_KERNELS *kernels = fine_kernels_like(c.kernels, other_roads);
   const int x0 = c.clip ? c.cl : 0, y0 = c.clip ? c.ct : 0;
   const int w = (c.clip ? c.cr + 1 : c.w) - x0, h = (c.clip ? c.cb + 1 : c.h) - y0;
   const int light = linear ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB;
   {
      const GRADIENT_OPTIONS options = {GRADIENT_FINE, codes == REFERENCE_DITHER_8 ? 1 : 0, light};
      std::vector<std::uint32_t> pixels(std::size_t(w) * h, 0xDEADBEEFu);
      std::vector<std::uint16_t> channels(std::size_t(w) * h * 4, 0xBEEF);
      const GRADIENT_CANVAS canvas = {pixels.data(), w, h, w, x0, y0, 0, 8, 16, 0xFF000000u};
      const GRADIENT_CANVAS16 canvas16 = {channels.data(), w, h, w * 4, x0, y0, 4, 2, 1, 0};
      const int result = codes == REFERENCE_CODE_16 ? render_canvas16_with(&canvas16, &list, &options, kernels)
                                                    : render_canvas_options_with(&canvas, &list, &options, kernels);
      if (result != 0)
         std::abort();
      for (int j = 0; j < h; j++)
         for (int i = 0; i < w; i++) {
            const REFERENCE_PIXEL p = fine_reference_pixel(&list, x0 + i, y0 + j, linear, codes);
            const std::size_t k = std::size_t(j) * w + i;
            const bool same = codes == REFERENCE_CODE_16
                                 ? channels[4 * k + 2] == p.r && channels[4 * k + 1] == p.g &&
                                      channels[4 * k] == p.b && channels[4 * k + 3] == 0xBEEF
                                 : pixels[k] == (0xFF000000u | std::uint32_t(p.r) | std::uint32_t(p.g) << 8 |
                                                 std::uint32_t(p.b) << 16);
            if (!same) {
               std::fprintf(stderr, "fine pixel (%d, %d), codes %d%s, differs from the yardstick (%s)\n", x0 + i,
                            y0 + j, int(codes), linear ? " in linear light" : "",
                            kernels ? kernels->name : "pixel by pixel");
               std::abort();
            }
         }
   }
}

// Light over a picture of the drawn part's size (its kind, values, blend and
// mode chosen from the case): the yardstick of the header's formulas.
void expect_over_equal(const GRADIENT_LIST &list, const FuzzCase &c, bool linear)
{
   const int x0 = c.clip ? c.cl : 0, y0 = c.clip ? c.ct : 0;
   const int w = (c.clip ? c.cr + 1 : c.w) - x0, h = (c.clip ? c.cb + 1 : c.h) - y0;
   const int depth = linear || (c.w + c.h) % 2 ? 8 : 16, channels = 1 + (c.w * 3 + c.h) % 4;
   const int blend = (c.w + 2 * c.h) % 3, result_depth = (c.h % 3 == 0) ? 16 : 8;
   const bool classic = !linear && c.w % 4 == 0, dither = !classic && result_depth == 8 && c.h % 2 == 0;
   const REFERENCE_LIGHT light = classic ? REFERENCE_CLASSIC : linear ? REFERENCE_FINE_LINEAR : REFERENCE_FINE;
   const GRADIENT_OPTIONS options = {classic ? GRADIENT_CLASSIC : GRADIENT_FINE, dither ? 1 : 0,
                                     linear ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB};
   const int out_channels = channels % 2 == 0 ? 4 : 3;
   std::vector<std::uint16_t> under(std::size_t(w) * h * channels), out(std::size_t(w) * h * out_channels);
   std::vector<std::uint8_t> under8(under.size()), out8(out.size());
   std::uint32_t state = 0x2545F491u ^ std::uint32_t(w * 131 + h);
   for (std::size_t k = 0; k < under.size(); k++) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      under[k] = std::uint16_t(depth == 8 ? state % 256 : state % 65536);
      under8[k] = std::uint8_t(under[k]);
   }
   const GRADIENT_PICTURE picture = {depth == 8 ? static_cast<void *>(under8.data()) : under.data(), w, h, w * channels,
                                     depth, channels};
   const GRADIENT_PICTURE result = {result_depth == 8 ? static_cast<void *>(out8.data()) : out.data(), w, h,
                                    w * out_channels, result_depth, out_channels};
   if (render_over_with(&result, &picture, x0, y0, &list, &options, blend, fine_kernels_like(c.kernels, false)) != 0)
      std::abort();
   for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++)
         for (int ch = 0; ch < 3; ch++) {
            const std::size_t at = (std::size_t(j) * w + i) * channels + (channels <= 2 ? 0 : ch);
            const double g = reference_light(&list, x0 + i, y0 + j, ch, light);
            const int want =
               reference_over_code(under[at], depth, g, blend, light, result_depth, dither, x0 + i, y0 + j);
            const std::size_t o = (std::size_t(j) * w + i) * out_channels + ch;
            if (int(result_depth == 8 ? out8[o] : out[o]) != want) {
               std::fprintf(stderr, "light over a picture: pixel (%d, %d) channel %d differs from the yardstick\n",
                            x0 + i, y0 + j, ch);
               std::abort();
            }
         }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      std::abort();
   set_color_depth(32);
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
   Input in{data, size};
   FuzzCase c;
   c.w = 1 + in.byte() % 64;
   c.h = 1 + in.byte() % 48;
   const std::uint8_t options = in.byte();
   c.clip = options & 4;
   c.cl = in.byte() % c.w;
   c.ct = in.byte() % c.h;
   c.cr = c.cl + in.byte() % (c.w - c.cl);
   c.cb = c.ct + in.byte() % (c.h - c.ct);
   // 0: pixel by pixel, else the kernels of level choice - 1, or the best
   // kernels where this build or processor has none of that level.
   const int choice = (options & 3) | (options & 8) >> 1;
   c.kernels = choice == 0 ? nullptr : row_kernels(choice - 1);
   if (choice != 0 && !c.kernels)
      c.kernels = best_row_kernels();

   GRADIENT_LIST list;
   init_gradient_list(&list);
   if (options & 0x10)
      add_crowd(in, c.w, c.h, &list);
   const int up_to = list.count + 48;
   while (!in.empty() && list.count < up_to) {
      const std::uint8_t lead = in.byte();
      const int kind = (lead & 0x80) ? in.int32() : lead % 6 - 1;
      const std::int32_t x = in.field(), y = in.field(), radius = in.field();
      const std::int32_t r = (lead & 0x40) ? in.int32() : in.byte();
      const std::int32_t g = (lead & 0x20) ? in.int32() : in.byte();
      const std::int32_t b = (lead & 0x10) ? in.int32() : in.byte();
      if (add_gradient_source(&list, kind, x, y, r, g, b, radius) != 0)
         std::abort();
      // A fall-off curve from the lead byte's other bits (refused, and so
      // linear, for ambient light).
      set_gradient_source_curve(list.first, (lead & 0x80) ? GRADIENT_CURVE_LINEAR : (lead / 6) % 5);
   }

   BITMAP *got = make_target(c);
   render_gradient_with(got, &list, c.kernels);
   expect_canvas_equal(got, list, c);
   if (options & 0x20) {
      expect_fine_equal(list, c, options & 0x40, options & 0x80);
      expect_over_equal(list, c, options & 0x40);
   }
   BITMAP *expected = make_target(c);
   reference_render(expected, &list);
   for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++)
         if (getpixel(got, x, y) != getpixel(expected, x, y)) {
            std::fprintf(stderr, "pixel (%d, %d) of %dx%d differs from the yardstick (%s)\n", x, y,
                         c.w, c.h, c.kernels ? c.kernels->name : "pixel by pixel");
            std::abort();
         }
   destroy_bitmap(expected);
   destroy_bitmap(got);
   free_gradient_list(&list);
   return 0;
}
