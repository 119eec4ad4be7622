/*
 * Renders a region's light a band of rows at a time into buffers sized once by the constructor and
 * overwritten by each render(). Classic arithmetic draws packed pixels and then, unless those
 * alone are wanted, unpacks them into doubles; other arithmetic writes its sums straight into the
 * doubles and clamps them. A row pointer's contents therefore last only until the next render().
 */
#include "gradient/light_bands.h"
#include "gradient/render_internal.h"

#include <algorithm>

namespace velmora {

namespace {

// About this many pixels of light at a time: 24 bytes each as values.
const std::int64_t BAND_PIXELS = std::int64_t{1} << 16;

} // namespace

// A width of 1000 gives 65536 / 1000 = 65 rows, and one above 65536 still gets 1. rows_ is
// declared before light_, so it is already set when light_ is sized from it.
LIGHT_BANDS::LIGHT_BANDS(const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options, int left, int top, int width,
                         const FINE_KERNELS *kernels, bool classic_only)
   : list_(list), options_(options), left_(left), top_(top), width_(width), kernels_(kernels),
     rows_(int(std::max<std::int64_t>(1, BAND_PIXELS / std::max(width, 1)))), classic_only_(classic_only),
     light_(classic_only ? 0 : std::size_t(width) * std::size_t(rows_) * 3)
{
   if (options.arithmetic == GRADIENT_CLASSIC)
      pixels_.resize(std::size_t(width) * std::size_t(rows_));
}

void LIGHT_BANDS::render(int first, int count)
{
   if (options_.arithmetic == GRADIENT_CLASSIC)
      render_classic(top_ + first, count);
   else
      render_fine(top_ + first, count);
}

void LIGHT_BANDS::render_classic(int y, int count)
{
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels_.data();
   canvas.width = canvas.stride = width_;
   canvas.height = count;
   canvas.left = left_;
   canvas.top = y;
   canvas.red_shift = 16;
   canvas.green_shift = 8;
   render_canvas_with(&canvas, &list_, kernels_ ? row_kernels(kernels_->level) : nullptr);
   if (classic_only_)
      return;
   // Red comes first, from the top byte: 0x0A1464 becomes 10, 20, 100.
   for (std::size_t p = 0; p < std::size_t(width_) * std::size_t(count); p++)
      for (int ch = 0; ch < 3; ch++)
         light_[3 * p + std::size_t(ch)] = double(pixels_[p] >> (16 - 8 * ch) & 255);
}

void LIGHT_BANDS::render_fine(int y, int count)
{
   FINE_TARGET target = FINE_TARGET();
   target.mode.linear = options_.light == GRADIENT_LIGHT_LINEAR;
   target.mode.codes = FINE_CODES::SUMS;
   target.stride = std::ptrdiff_t(width_) * 3;
   target.sums = light_.data();
   render_fine_region(list_, {left_, left_ + width_, y, y + count}, target, kernels_);
   // Clamped only after all sources are summed: on the 255 scale, -12.5 becomes 0 and 300 becomes
   // 255.
   const double top = target.mode.linear ? 1.0 : 255.0;
   for (std::size_t k = 0; k < std::size_t(width_) * std::size_t(count) * 3; k++)
      light_[k] = std::min(std::max(light_[k], 0.0), top);
}

} // namespace velmora
