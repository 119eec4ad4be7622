// render_gradient_over() and render_gradient_layer(): the light of a band of
// rows at a time (the canvas call's classic channels, or the fine
// renderer's sums), then each row of the band blended with the picture's,
// value by value, into the result.

#include <velmora/gradient.h>
#include "gradient/dither_tile.h"
#include "gradient/fine_renderer.h"
#include "gradient/light_over.h"
#include "gradient/render_internal.h"
#include "gradient/srgb_tables.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

namespace velmora {

namespace {

// About this many pixels of light at a time: 24 bytes each.
const std::int64_t BAND_PIXELS = std::int64_t{1} << 16;

bool depth_valid(int depth)
{
   return depth == 8 || depth == 16;
}

bool picture_valid(const GRADIENT_PICTURE &p)
{
   return p.values && p.width >= 0 && p.height >= 0 && depth_valid(p.depth) && p.channels >= 1 &&
          p.channels <= 4 && std::int64_t{p.stride} >= std::int64_t{p.width} * p.channels;
}

bool has_alpha(const GRADIENT_PICTURE &p)
{
   return p.channels == 2 || p.channels == 4;
}

bool plane_fits(int left, int width, int top, int height)
{
   return std::int64_t{left} + width <= INT_MAX && std::int64_t{top} + height <= INT_MAX;
}

// The options the canvas calls take (render_fine.cpp), for a result of the depth.
bool options_valid(const GRADIENT_OPTIONS &o, int depth)
{
   const bool light = o.light == GRADIENT_LIGHT_SRGB || o.light == GRADIENT_LIGHT_LINEAR;
   if (o.arithmetic == GRADIENT_CLASSIC)
      return o.dither == 0 && o.light == GRADIENT_LIGHT_SRGB;
   return o.arithmetic == GRADIENT_FINE && light && (o.dither == 0 || (o.dither == 1 && depth == 8));
}

bool linear_light(const GRADIENT_OPTIONS &o)
{
   return o.arithmetic == GRADIENT_FINE && o.light == GRADIENT_LIGHT_LINEAR;
}

const GRADIENT_OPTIONS CLASSIC = {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};

// The light of the region's rows, a band at a time: g of each pixel, red,
// green and blue, on 0 .. 255 (classic: whole numbers; fine: the sums
// clamped), or in linear light on [0, 1].
class LIGHT_BANDS {
 public:
   LIGHT_BANDS(const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options, int left, int top, int width,
               const FINE_KERNELS *kernels)
      : list_(list), options_(options), left_(left), top_(top), width_(width), kernels_(kernels),
        rows_(int(std::max<std::int64_t>(1, BAND_PIXELS / std::max(width, 1)))),
        light_(std::size_t(width) * std::size_t(rows_) * 3)
   {
      if (options.arithmetic == GRADIENT_CLASSIC)
         pixels_.resize(std::size_t(width) * std::size_t(rows_));
   }

   int rows() const { return rows_; }

   // Makes the light of rows first .. first + count - 1 of the region
   // (count <= rows()).
   void render(int first, int count)
   {
      const int y = top_ + first;
      if (options_.arithmetic == GRADIENT_CLASSIC) {
         GRADIENT_CANVAS canvas = {};
         canvas.pixels = pixels_.data();
         canvas.width = canvas.stride = width_;
         canvas.height = count;
         canvas.left = left_;
         canvas.top = y;
         canvas.red_shift = 16;
         canvas.green_shift = 8;
         render_canvas_with(&canvas, &list_, kernels_ ? row_kernels(kernels_->level) : nullptr);
         for (std::size_t p = 0; p < std::size_t(width_) * std::size_t(count); p++)
            for (int ch = 0; ch < 3; ch++)
               light_[3 * p + std::size_t(ch)] = double(pixels_[p] >> (16 - 8 * ch) & 255);
         return;
      }
      FINE_TARGET target = FINE_TARGET();
      target.mode.linear = linear_light(options_);
      target.mode.codes = FINE_CODES::SUMS;
      target.stride = std::ptrdiff_t(width_) * 3;
      target.sums = light_.data();
      render_fine_region(list_, {left_, left_ + width_, y, y + count}, target, kernels_);
      const double top = target.mode.linear ? 1.0 : 255.0;
      for (std::size_t k = 0; k < std::size_t(width_) * std::size_t(count) * 3; k++)
         light_[k] = std::min(std::max(light_[k], 0.0), top);
   }

   // Row j of the band made last.
   const double *row(int j) const { return light_.data() + std::size_t(j) * std::size_t(width_) * 3; }

 private:
   const GRADIENT_LIST &list_;
   const GRADIENT_OPTIONS options_;
   const int left_, top_, width_;
   const FINE_KERNELS *const kernels_;
   const int rows_;
   std::vector<double> light_;
   std::vector<std::uint32_t> pixels_; // classic: the canvas call's pixels
};

// A row's values of a picture, at depth 8 or 16.
template <class T> const T *row_of(const GRADIENT_PICTURE &p, int j)
{
   return static_cast<const T *>(p.values) + std::ptrdiff_t(j) * p.stride;
}
template <class T> T *row_of_result(const GRADIENT_PICTURE &p, int j)
{
   return static_cast<T *>(p.values) + std::ptrdiff_t(j) * p.stride;
}

// Scratch of one row: the picture's channels as doubles, red, green and blue
// of each pixel, then the blended values, then their codes.
struct ROW_SCRATCH {
   std::vector<double> in, out;
   std::vector<int> codes;
   explicit ROW_SCRATCH(int width)
      : in(std::size_t(width) * 3), out(std::size_t(width) * 3), codes(std::size_t(width) * 3)
   {
   }
};

// The picture's row as channels on 0 .. 255 (a 16-bit value / 257), a grey
// value given to all three; in linear light, decoded (8-bit pictures).
template <class T, int CHANNELS, bool LINEAR> void read_row_of(const T *values, int width, double *in)
{
   const bool grey = CHANNELS <= 2;
   for (int i = 0; i < width; i++)
      for (int ch = 0; ch < 3; ch++) {
         const unsigned value = values[i * CHANNELS + (grey ? 0 : ch)];
         in[3 * i + ch] = LINEAR ? SRGB_DECODE[value] : (sizeof(T) == 1 ? double(value) : double(value) / 257.0);
      }
}

template <class T, bool LINEAR> void read_row_linear(const GRADIENT_PICTURE &p, int j, double *in)
{
   const T *values = row_of<T>(p, j);
   switch (p.channels) {
   case 1: read_row_of<T, 1, LINEAR>(values, p.width, in); return;
   case 2: read_row_of<T, 2, LINEAR>(values, p.width, in); return;
   case 3: read_row_of<T, 3, LINEAR>(values, p.width, in); return;
   default: read_row_of<T, 4, LINEAR>(values, p.width, in); return;
   }
}

void read_row(const GRADIENT_PICTURE &p, int j, bool linear, double *in)
{
   if (p.depth == 16)
      read_row_linear<std::uint16_t, false>(p, j, in); // linear light takes 8-bit pictures only
   else if (linear)
      read_row_linear<std::uint8_t, true>(p, j, in);
   else
      read_row_linear<std::uint8_t, false>(p, j, in);
}

template <int BLEND> void blend_values(const double *in, const double *light, double *out, std::size_t n, bool linear)
{
   if (linear) {
      for (std::size_t k = 0; k < n; k++)
         out[k] = fine_value(blend_linear<BLEND>(in[k], light[k]), true);
   } else {
      for (std::size_t k = 0; k < n; k++)
         out[k] = blend_255<BLEND>(in[k], light[k]);
   }
}

// The values' codes: 16 bits; 8 bits to nearest, ties to even (classic); or
// the fine arithmetic's (nearest, halves up, or dithered by the plane's
// thresholds along row y from column x0).
void make_codes(const double *v, int *codes, int width, const GRADIENT_PICTURE &result, const GRADIENT_OPTIONS &o,
                int x0, int y)
{
   const std::size_t n = std::size_t(width) * 3;
   if (result.depth == 16) {
      for (std::size_t k = 0; k < n; k++)
         codes[k] = result_code_16(v[k]);
   } else if (o.arithmetic == GRADIENT_CLASSIC) {
      for (std::size_t k = 0; k < n; k++)
         codes[k] = nearest_even(v[k]);
   } else if (o.dither == 0) {
      for (std::size_t k = 0; k < n; k++)
         codes[k] = fine_code_8(v[k], 0.5);
   } else {
      double thresholds[DITHER_TILE_SIZE];
      for (int c = 0; c < DITHER_TILE_SIZE; c++)
         thresholds[c] = dither_threshold(c, y);
      for (int i = 0; i < width; i++) {
         const double t = thresholds[dither_cell(x0 + i)];
         for (int ch = 0; ch < 3; ch++)
            codes[3 * i + ch] = fine_code_8(v[3 * i + ch], t);
      }
   }
}

// An alpha value at the result's depth.
int alpha_code(unsigned value, int from, int to)
{
   if (from == to)
      return int(value);
   return to == 16 ? int(value) * 257 : nearest_even(double(value) / 257.0);
}

// The codes into the result's row j, with the picture's alpha (of the
// picture's type P) where it has one.
template <class R, class P, bool ALPHA>
void write_row_of(const GRADIENT_PICTURE &result, const GRADIENT_PICTURE &picture, int j, const int *codes)
{
   R *out = row_of_result<R>(result, j);
   const P *under = row_of<P>(picture, j);
   for (int i = 0; i < result.width; i++) {
      R *pixel = out + std::ptrdiff_t(i) * result.channels;
      for (int ch = 0; ch < 3; ch++)
         pixel[ch] = R(codes[3 * i + ch]);
      if (ALPHA)
         pixel[3] = R(alpha_code(under[std::ptrdiff_t(i) * picture.channels + picture.channels - 1], picture.depth,
                                 result.depth));
   }
}

template <class R> void write_row(const GRADIENT_PICTURE &result, const GRADIENT_PICTURE &picture, int j, const int *codes)
{
   if (result.channels == 3)
      write_row_of<R, std::uint8_t, false>(result, picture, j, codes);
   else if (picture.depth == 8)
      write_row_of<R, std::uint8_t, true>(result, picture, j, codes);
   else
      write_row_of<R, std::uint16_t, true>(result, picture, j, codes);
}

// Row j of the region: the picture's row blended with the light's.
template <int BLEND>
void blend_row(const GRADIENT_PICTURE &result, const GRADIENT_PICTURE &picture, int j, const double *light,
               const GRADIENT_OPTIONS &options, int left, int top, ROW_SCRATCH &s)
{
   const bool linear = linear_light(options);
   read_row(picture, j, linear, s.in.data());
   blend_values<BLEND>(s.in.data(), light, s.out.data(), s.out.size(), linear);
   make_codes(s.out.data(), s.codes.data(), picture.width, result, options, left, top + j);
   if (result.depth == 8)
      write_row<std::uint8_t>(result, picture, j, s.codes.data());
   else
      write_row<std::uint16_t>(result, picture, j, s.codes.data());
}

void put(const GRADIENT_PICTURE &r, int i, int j, int c, int code)
{
   const std::ptrdiff_t at = std::ptrdiff_t(j) * r.stride + std::ptrdiff_t(i) * r.channels + c;
   if (r.depth == 8)
      static_cast<std::uint8_t *>(r.values)[at] = std::uint8_t(code);
   else
      static_cast<std::uint16_t *>(r.values)[at] = std::uint16_t(code);
}

// Row j of the region as a transparent layer.
void layer_row(const GRADIENT_PICTURE &result, int j, const double *light, bool linear)
{
   for (int i = 0; i < result.width; i++) {
      double g[3];
      for (int ch = 0; ch < 3; ch++)
         g[ch] = linear ? fine_value(light[3 * i + ch], true) : light[3 * i + ch];
      const double a = std::max(std::max(g[0], g[1]), g[2]);
      for (int ch = 0; ch < 3; ch++) {
         const double c = a == 0.0 ? 0.0 : (g[ch] * 255.0) / a;
         put(result, i, j, ch, result.depth == 16 ? result_code_16(c) : nearest_even(c));
      }
      put(result, i, j, 3, result.depth == 16 ? result_code_16(a) : nearest_even(a));
   }
}

// Renders the light band by band and hands each row of it to `row`.
template <class ROW>
void over_rows(const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options, int left, int top, int width, int height,
               const FINE_KERNELS *kernels, ROW row)
{
   if (width == 0 || height == 0)
      return;
   LIGHT_BANDS light(list, options, left, top, width, kernels);
   for (int first = 0; first < height; first += light.rows()) {
      const int count = std::min(light.rows(), height - first);
      light.render(first, count);
      for (int j = 0; j < count; j++)
         row(first + j, light.row(j));
   }
}

} // namespace

int render_over_with(const GRADIENT_PICTURE *result, const GRADIENT_PICTURE *picture, int left, int top,
                     const GRADIENT_LIST *list, const GRADIENT_OPTIONS *options, int blend,
                     const FINE_KERNELS *kernels)
{
   if (!result || !picture || !list || !picture_valid(*result) || !picture_valid(*picture))
      return -1;
   const GRADIENT_PICTURE &r = *result, &p = *picture;
   const GRADIENT_OPTIONS &o = options ? *options : CLASSIC;
   const bool blend_known = blend == GRADIENT_BLEND_ADD || blend == GRADIENT_BLEND_MULTIPLY ||
                            blend == GRADIENT_BLEND_SCREEN;
   if (r.width != p.width || r.height != p.height || r.channels != (has_alpha(p) ? 4 : 3) || !blend_known ||
       !options_valid(o, r.depth) || (linear_light(o) && p.depth != 8) || !plane_fits(left, p.width, top, p.height))
      return -1;
   try {
      ROW_SCRATCH scratch(p.width);
      over_rows(*list, o, left, top, p.width, p.height, kernels, [&](int j, const double *light) {
         switch (blend) {
         case GRADIENT_BLEND_MULTIPLY: blend_row<GRADIENT_BLEND_MULTIPLY>(r, p, j, light, o, left, top, scratch); break;
         case GRADIENT_BLEND_SCREEN: blend_row<GRADIENT_BLEND_SCREEN>(r, p, j, light, o, left, top, scratch); break;
         default: blend_row<GRADIENT_BLEND_ADD>(r, p, j, light, o, left, top, scratch); break;
         }
      });
   } catch (const std::bad_alloc &) {
      return -1; // the light's band could not be had, before any row was written
   }
   return 0;
}

int render_layer_with(const GRADIENT_PICTURE *result, int left, int top, const GRADIENT_LIST *list,
                      const GRADIENT_OPTIONS *options, const FINE_KERNELS *kernels)
{
   if (!result || !list || !picture_valid(*result))
      return -1;
   const GRADIENT_PICTURE &r = *result;
   const GRADIENT_OPTIONS &o = options ? *options : CLASSIC;
   if (r.channels != 4 || !options_valid(o, r.depth) || o.dither != 0 || !plane_fits(left, r.width, top, r.height))
      return -1;
   try {
      over_rows(*list, o, left, top, r.width, r.height, kernels,
                [&](int j, const double *light) { layer_row(r, j, light, linear_light(o)); });
   } catch (const std::bad_alloc &) {
      return -1;
   }
   return 0;
}

} // namespace velmora

int render_gradient_over(const GRADIENT_PICTURE *result, const GRADIENT_PICTURE *picture, int left, int top,
                         const GRADIENT_LIST *list, const GRADIENT_OPTIONS *options, int blend)
{
   return velmora::render_over_with(result, picture, left, top, list, options, blend, velmora::best_fine_kernels());
}

int render_gradient_layer(const GRADIENT_PICTURE *result, int left, int top, const GRADIENT_LIST *list,
                          const GRADIENT_OPTIONS *options)
{
   return velmora::render_layer_with(result, left, top, list, options, velmora::best_fine_kernels());
}
