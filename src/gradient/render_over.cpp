// render_gradient_over() and render_gradient_layer(): the light of a band of
// rows at a time (the canvas call's classic channels, or the fine
// renderer's sums), then each row of the band blended with the picture's,
// value by value, into the result. The classic light over an 8-bit picture
// takes its codes from a table of every (i, g), made by the same arithmetic.

#include <velmora/gradient.h>
#include "gradient/band_renderer.h"
#include "gradient/dither_tile.h"
#include "gradient/light_bands.h"
#include "gradient/light_over.h"
#include "gradient/render_internal.h"
#include "gradient/row_renderer.h"
#include "gradient/srgb_tables.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

namespace velmora {

namespace {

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

// The classic light over an 8-bit picture: both i and g are whole numbers
// 0 .. 255, so every code the blend can give is in a table of 256 x 256
// codes of the result's type R, made once for each blend and type from the
// same arithmetic.
template <int BLEND, class R> const R *classic_codes()
{
   static const std::vector<R> table = [] {
      std::vector<R> codes(256 * 256);
      for (int i = 0; i < 256; i++)
         for (int g = 0; g < 256; g++) {
            const double v = blend_255<BLEND>(double(i), double(g));
            codes[std::size_t(i) * 256 + std::size_t(g)] = R(sizeof(R) == 2 ? result_code_16(v) : nearest_even(v));
         }
      return codes;
   }();
   return table.data();
}

template <class R> const R *classic_codes(int blend)
{
   switch (blend) {
   case GRADIENT_BLEND_MULTIPLY: return classic_codes<GRADIENT_BLEND_MULTIPLY, R>();
   case GRADIENT_BLEND_SCREEN: return classic_codes<GRADIENT_BLEND_SCREEN, R>();
   default: return classic_codes<GRADIENT_BLEND_ADD, R>();
   }
}

// Row j of the region from the classic light's pixels, through the table.
template <class R, int CHANNELS>
void table_row_of(const GRADIENT_PICTURE &result, const GRADIENT_PICTURE &picture, int j, const std::uint32_t *light,
                  const R *codes)
{
   const std::uint8_t *under = row_of<std::uint8_t>(picture, j);
   R *out = row_of_result<R>(result, j);
   const bool grey = CHANNELS <= 2, alpha = CHANNELS % 2 == 0;
   const int out_channels = alpha ? 4 : 3;
   for (int i = 0; i < picture.width; i++, under += CHANNELS, out += out_channels) {
      const std::uint32_t g = light[i];
      out[0] = codes[std::size_t(under[0]) << 8 | (g >> 16 & 255)];
      out[1] = codes[std::size_t(under[grey ? 0 : 1]) << 8 | (g >> 8 & 255)];
      out[2] = codes[std::size_t(under[grey ? 0 : 2]) << 8 | (g & 255)];
      if (alpha)
         out[3] = R(sizeof(R) == 1 ? under[CHANNELS - 1] : under[CHANNELS - 1] * 257);
   }
}

// The classic light over an 8-bit picture, a band of light at a time.
template <class R>
void classic_over(const GRADIENT_PICTURE &r, const GRADIENT_PICTURE &p, int left, int top, const GRADIENT_LIST &list,
                  int blend, const FINE_KERNELS *kernels)
{
   if (p.width == 0 || p.height == 0)
      return;
   const R *codes = classic_codes<R>(blend);
   void (*const row)(const GRADIENT_PICTURE &, const GRADIENT_PICTURE &, int, const std::uint32_t *, const R *) =
      p.channels == 1 ? table_row_of<R, 1>
      : p.channels == 2 ? table_row_of<R, 2>
      : p.channels == 3 ? table_row_of<R, 3>
                        : table_row_of<R, 4>;
   LIGHT_BANDS light(list, CLASSIC, left, top, p.width, kernels, true);
   for (int first = 0; first < p.height; first += light.rows()) {
      const int count = std::min(light.rows(), p.height - first);
      light.render(first, count);
      for (int j = 0; j < count; j++)
         row(r, p, first + j, light.classic_row(j), codes);
   }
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

std::uint64_t over_call_memory(int width, std::uint64_t sources, const GRADIENT_OPTIONS &options)
{
   // The light of about 2^16 pixels at a time, at least a row: three doubles
   // a pixel and the classic arithmetic's pixel beside them; a row's
   // scratch: three doubles twice and three ints a pixel (ROW_SCRATCH).
   const std::uint64_t w = std::uint64_t(std::max(width, 1)), light_pixels = std::max(w, (65536 / w) * w);
   const std::uint64_t renderer = options.arithmetic == GRADIENT_CLASSIC ? row_renderer_memory(width, sources)
                                                                       : fine_renderer_memory(width, sources);
   return renderer + light_pixels * (3 * 8 + 4) + w * (2 * 3 * 8 + 3 * 4);
}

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
      if (o.arithmetic == GRADIENT_CLASSIC && p.depth == 8) {
         if (r.depth == 8)
            classic_over<std::uint8_t>(r, p, left, top, *list, blend, kernels);
         else
            classic_over<std::uint16_t>(r, p, left, top, *list, blend, kernels);
         return 0;
      }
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
