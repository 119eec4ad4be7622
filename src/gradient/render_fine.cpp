// render_gradient_canvas_options() and render_gradient_canvas16(): their
// arguments checked, then the classic renderer or the fine one.

#include <velmora/gradient.h>
#include "gradient/fine_renderer.h"
#include "gradient/render_internal.h"

#include <climits>
#include <cstdint>

namespace velmora {

namespace {

// Stands in for null options in the 8-bit call, and is what is_classic() compares against.
const GRADIENT_OPTIONS CLASSIC = {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};

bool light_valid(int light)
{
   return light == GRADIENT_LIGHT_SRGB || light == GRADIENT_LIGHT_LINEAR;
}

bool fine_options_valid(const GRADIENT_OPTIONS &o, bool dither_allowed)
{
   // Dither has to be exactly 0 or 1, not just nonzero, and 1 passes only where the caller allows
   // it.
   return o.arithmetic == GRADIENT_FINE && (o.dither == 0 || (dither_allowed && o.dither == 1)) &&
          light_valid(o.light);
}

bool is_classic(const GRADIENT_OPTIONS &o)
{
   // All three fields must match. Classic arithmetic with dither or linear light therefore counts
   // as not classic, and fine_options_valid() then refuses it for its arithmetic.
   return o.arithmetic == CLASSIC.arithmetic && o.dither == CLASSIC.dither && o.light == CLASSIC.light;
}

bool plane_fits(int left, int width, int top, int height)
{
   return std::int64_t{left} + width <= INT_MAX && std::int64_t{top} + height <= INT_MAX;
}

bool offset_valid(int offset, int step)
{
   return offset >= 0 && offset < step;
}

bool canvas16_valid(const GRADIENT_CANVAS16 &c)
{
   // Stride counts 16-bit values, so 13 pixels at a step of 3 need at least 39; the product is
   // taken in 64 bits because width times step can exceed int. The offsets must differ, or one
   // channel would overwrite another within the pixel.
   return c.channels && c.width >= 0 && c.height >= 0 && c.pixel_step >= 3 &&
          std::int64_t{c.stride} >= std::int64_t{c.width} * c.pixel_step && offset_valid(c.red_offset, c.pixel_step) &&
          offset_valid(c.green_offset, c.pixel_step) && offset_valid(c.blue_offset, c.pixel_step) &&
          c.red_offset != c.green_offset && c.red_offset != c.blue_offset && c.green_offset != c.blue_offset &&
          plane_fits(c.left, c.width, c.top, c.height);
}

FINE_MODE mode_of(const GRADIENT_OPTIONS &o, bool sixteen_bits)
{
   FINE_MODE mode;
   mode.linear = o.light == GRADIENT_LIGHT_LINEAR;
   // Sixteen bits takes precedence over dither, which is looked at only for 8-bit codes.
   mode.codes = sixteen_bits ? FINE_CODES::CODE_16 : o.dither ? FINE_CODES::DITHER_8 : FINE_CODES::NEAREST_8;
   return mode;
}

} // namespace

int render_canvas_options_with(const GRADIENT_CANVAS *canvas, const GRADIENT_LIST *list,
                               const GRADIENT_OPTIONS *options, const FINE_KERNELS *kernels)
{
   const GRADIENT_OPTIONS &o = options ? *options : CLASSIC;
   // This comes before the canvas checks because render_canvas_with() makes the same ones itself.
   // Null kernels stay null, keeping the meaning of pixel by pixel; otherwise the row kernels are
   // picked by the fine set's level.
   if (is_classic(o))
      return render_canvas_with(canvas, list, kernels ? row_kernels(kernels->level) : nullptr);
   if (!fine_options_valid(o, true))
      return -1;
   if (!canvas || !list || !canvas_valid(*canvas))
      return -1;
   const GRADIENT_CANVAS &c = *canvas;
   FINE_TARGET target = FINE_TARGET();
   target.mode = mode_of(o, false);
   target.stride = c.stride;
   target.pixels = c.pixels;
   target.shifts[0] = c.red_shift;
   target.shifts[1] = c.green_shift;
   target.shifts[2] = c.blue_shift;
   target.fill = c.fill_bits;
   // The right and bottom edges cannot overflow int here, since canvas_valid() has already bounded
   // both sums.
   render_fine_region(*list, {c.left, c.left + c.width, c.top, c.top + c.height}, target, kernels);
   return 0;
}

int render_canvas16_with(const GRADIENT_CANVAS16 *canvas, const GRADIENT_LIST *list,
                         const GRADIENT_OPTIONS *options, const FINE_KERNELS *kernels)
{
   // Unlike the 8-bit call, null options are refused rather than read as classic, and so are
   // classic arithmetic and dither. The pointers are tested first because the later checks
   // dereference them.
   if (!canvas || !list || !options || !canvas16_valid(*canvas) || !fine_options_valid(*options, false))
      return -1;
   const GRADIENT_CANVAS16 &c = *canvas;
   FINE_TARGET target = FINE_TARGET();
   // Passing true selects 16-bit codes, so the options contribute only the choice of light.
   target.mode = mode_of(*options, true);
   target.stride = c.stride;
   target.channels = c.channels;
   target.step = c.pixel_step;
   target.offsets[0] = c.red_offset;
   target.offsets[1] = c.green_offset;
   target.offsets[2] = c.blue_offset;
   render_fine_region(*list, {c.left, c.left + c.width, c.top, c.top + c.height}, target, kernels);
   return 0;
}

} // namespace velmora

int render_gradient_canvas_options(const GRADIENT_CANVAS *canvas, const GRADIENT_LIST *list,
                                   const GRADIENT_OPTIONS *options)
{
   return velmora::render_canvas_options_with(canvas, list, options, velmora::best_fine_kernels());
}

int render_gradient_canvas16(const GRADIENT_CANVAS16 *canvas, const GRADIENT_LIST *list,
                             const GRADIENT_OPTIONS *options)
{
   return velmora::render_canvas16_with(canvas, list, options, velmora::best_fine_kernels());
}
