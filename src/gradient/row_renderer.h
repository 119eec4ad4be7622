// The row renderer: the pixels of a region of the gradient, one row at a
// time, fast and with exactly the per-pixel arithmetic of source_math.h.
// How it is fast without changing a rounding, and which file holds which
// part: docs/engine.md.
#ifndef VELMORA_ROW_RENDERER_H
#define VELMORA_ROW_RENDERER_H

#include <velmora/gradient.h>
#include "gradient/kernels/row_kernels.h"
#include "gradient/region.h"

#include <cstdint>
#include <memory>

namespace velmora {

// The widest row the row renderer takes; wider regions are rendered in strips.
const int MAX_ROW_WIDTH = 1 << 15;

struct ROW_RENDERER_STATE; // row_renderer.cpp

struct ROW_RENDERER {
   std::unique_ptr<ROW_RENDERER_STATE> state;

   ROW_RENDERER();
   ROW_RENDERER(ROW_RENDERER &&) noexcept;
   ROW_RENDERER &operator=(ROW_RENDERER &&) noexcept;
   ~ROW_RENDERER();
};

// Prepares the rows of a region from the list, packing pixels in the given
// format. Returns false if the region is empty or wider than MAX_ROW_WIDTH;
// then the caller renders pixel by pixel. Reads the list now and never again.
// Takes memory in proportion to the sources that reach the region, its width
// and a fixed budget for tables. May throw std::bad_alloc.
bool prepare_row_renderer(ROW_RENDERER &rows, const GRADIENT_LIST &list, const REGION &region,
                          const PIXEL_FORMAT &format, const ROW_KERNELS *kernels);

// Writes the first `count` packed pixels of row y (columns x0, x0 + 1, ...) to
// out. Rows are cheapest from the top down, each once: the sources are swept
// along (going back up starts the sweep again). A whole row is kept in out,
// which must then hold it until the next call, when it may serve as the next
// row if that is the same. May throw std::bad_alloc; the row is then unfinished
// and the renderer must not be used again.
void render_row(ROW_RENDERER &rows, int y, std::uint32_t *out, int count);

// The most memory a row renderer prepared over a region `width` columns wide
// for a list of `sources` sources takes (wider regions are rendered in
// strips of MAX_ROW_WIDTH, one at a time): its weight tables, its scratch
// rows, its plan of the sources and a batch of items. What a program that
// holds its work to a memory budget counts for each renderer at work.
std::uint64_t row_renderer_memory(int width, std::uint64_t sources);

} // namespace velmora

#endif // VELMORA_ROW_RENDERER_H
