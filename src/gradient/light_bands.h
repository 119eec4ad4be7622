// The light of a region for laying over a picture, a band of rows at a
// time: g of each pixel, red, green and blue, on 0 .. 255 (classic: the
// canvas call's whole numbers; fine: the fine renderer's sums clamped), or
// in linear light on [0, 1].
#ifndef VELMORA_LIGHT_BANDS_H
#define VELMORA_LIGHT_BANDS_H

#include <velmora/gradient.h>
#include "gradient/fine_renderer.h"

#include <cstdint>
#include <vector>

namespace velmora {

class LIGHT_BANDS {
 public:
   // With classic_only, the classic light is kept as the canvas call's
   // pixels alone (read by classic_row()), not as values. Throws
   // std::bad_alloc when the band's memory cannot be had.
   LIGHT_BANDS(const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options, int left, int top, int width,
               const FINE_KERNELS *kernels, bool classic_only = false);

   // Rows of a band: about 2^16 pixels.
   int rows() const { return rows_; }

   // Makes the light of rows first .. first + count - 1 of the region
   // (count <= rows()).
   void render(int first, int count);

   // Row j of the band made last, three values a pixel.
   const double *row(int j) const { return light_.data() + std::size_t(j) * std::size_t(width_) * 3; }

   // Row j of the band made last as the canvas call's pixels (classic),
   // red in bits 16..23, green 8..15, blue 0..7.
   const std::uint32_t *classic_row(int j) const { return pixels_.data() + std::size_t(j) * std::size_t(width_); }

 private:
   void render_classic(int y, int count);
   void render_fine(int y, int count);

   const GRADIENT_LIST &list_;
   const GRADIENT_OPTIONS options_;
   const int left_, top_, width_;
   const FINE_KERNELS *const kernels_;
   const int rows_;
   const bool classic_only_;
   std::vector<double> light_;
   std::vector<std::uint32_t> pixels_; // classic: the canvas call's pixels
};

} // namespace velmora

#endif // VELMORA_LIGHT_BANDS_H
