// render_gradient_canvas(): the gradient into pixel memory of the caller's,
// with no other library involved.

#include <velmora/gradient.h>
#include "gradient/render_internal.h"
#include "gradient/render_region.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace velmora {

namespace {

// The canvas's rows, one after another.
class CANVAS_ROWS final : public ROW_SINK {
 public:
   explicit CANVAS_ROWS(const GRADIENT_CANVAS &canvas) : canvas_(canvas) {}

   std::uint32_t *begin_row(int y, int *count) override
   {
      *count = canvas_.width;
      // Stride counts pixels, not bytes, and the row number is widened before the multiplication
      // so that the offset is not computed in int. With top 10 and stride 16, row 12 starts 32
      // pixels in.
      return canvas_.pixels + std::ptrdiff_t(y - canvas_.top) * canvas_.stride;
   }

   // A row's address depends only on y and the canvas, so no row relies on another having begun
   // before it.
   bool rows_in_any_order() const override { return true; }

 private:
   const GRADIENT_CANVAS &canvas_;
};

bool shift_valid(int shift)
{
   // At 24 an 8-bit channel fills the top byte of the pixel; any higher shift would push bits out.
   return shift >= 0 && shift <= 24;
}

} // namespace

bool canvas_valid(const GRADIENT_CANVAS &c)
{
   // An empty canvas passes but still needs a pixel pointer. The edges are summed in 64 bits: left
   // INT_MAX - 13 with width 13 passes, one column further is refused.
   return c.pixels && c.width >= 0 && c.height >= 0 && c.stride >= c.width &&
          shift_valid(c.red_shift) && shift_valid(c.green_shift) && shift_valid(c.blue_shift) &&
          std::int64_t{c.left} + c.width <= INT_MAX && std::int64_t{c.top} + c.height <= INT_MAX;
}

int render_canvas_with(const GRADIENT_CANVAS *canvas, const GRADIENT_LIST *list,
                       const ROW_KERNELS *kernels)
{
   if (!canvas || !list || !canvas_valid(*canvas))
      return -1;
   const GRADIENT_CANVAS &c = *canvas;
   const REGION region = {c.left, c.left + c.width, c.top, c.top + c.height};
   const PIXEL_FORMAT format = {{c.red_shift, c.green_shift, c.blue_shift}, c.fill_bits};
   CANVAS_ROWS rows(c);
   render_region(*list, region, format, kernels, rows);
   return 0;
}

} // namespace velmora

int render_gradient_canvas(const GRADIENT_CANVAS *canvas, const GRADIENT_LIST *list)
{
   return velmora::render_canvas_with(canvas, list, velmora::best_row_kernels());
}
