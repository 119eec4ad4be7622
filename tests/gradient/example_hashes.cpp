// Prints one line per example of the demonstration: its 640x480 picture as the
// canvas call renders it (0x00RRGGBB words), hashed with 64-bit FNV-1a over
// each word's four bytes, lowest first, so that the hash does not depend on
// the processor's byte order. Before printing, it checks that every set of
// row kernels this build has and this processor runs, and pixel by pixel, give
// the same words; if not, it says so on standard error and exits with 1.
//
// scripts/test-aarch64.sh runs it natively and under emulation and compares
// the two outputs: the pictures must be the same on every processor.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sources/examples.h"
#include <velmora/gradient.h>
#include "gradient/render_internal.h"

namespace {

using namespace velmora;

const int WIDTH = 640, HEIGHT = 480;

// The example in 0x00RRGGBB words: through render_gradient_canvas() itself
// when `call` is true, else with the given row kernels (nullptr: pixel by pixel).
std::vector<std::uint32_t> render_example(const GRADIENT_LIST &list, bool call,
                                          const velmora::ROW_KERNELS *kernels)
{
   std::vector<std::uint32_t> pixels(std::size_t(WIDTH) * HEIGHT);
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels.data();
   canvas.width = canvas.stride = WIDTH;
   canvas.height = HEIGHT;
   canvas.red_shift = 16;
   canvas.green_shift = 8;
   canvas.blue_shift = 0;
   const int result = call ? render_gradient_canvas(&canvas, &list)
                           : velmora::render_canvas_with(&canvas, &list, kernels);
   if (result != 0) {
      std::fprintf(stderr, "example_hashes: the canvas call refused a valid canvas\n");
      std::exit(1);
   }
   return pixels;
}

std::uint64_t fnv1a(const std::vector<std::uint32_t> &words)
{
   std::uint64_t h = 0xcbf29ce484222325u;
   for (std::uint32_t w : words)
      for (int byte = 0; byte < 4; byte++) {
         h ^= (w >> (8 * byte)) & 0xff;
         h *= 0x100000001b3u;
      }
   return h;
}

} // namespace

int main()
{
   int status = 0;
   for (int n = 0; n < EXAMPLE_COUNT; n++) {
      GRADIENT_LIST list;
      init_gradient_list(&list);
      if (fill_example_list(&list, n) != 0) {
         std::fprintf(stderr, "example_hashes: example %d does not fit in a list\n", n + 1);
         return 1;
      }
      const std::vector<std::uint32_t> pixels = render_example(list, true, nullptr);
      std::vector<const velmora::ROW_KERNELS *> ways = {nullptr}; // pixel by pixel
      for (int level = 0; level < velmora::KERNEL_LEVELS; level++)
         if (const velmora::ROW_KERNELS *k = velmora::row_kernels(level))
            ways.push_back(k);
      for (const velmora::ROW_KERNELS *k : ways)
         if (render_example(list, false, k) != pixels) {
            std::fprintf(stderr, "example_hashes: example %d differs with %s\n", n + 1,
                         k ? k->name : "pixel by pixel");
            status = 1;
         }
      std::printf("example %d: %dx%d fnv1a64 %016" PRIx64 "\n", n + 1, WIDTH, HEIGHT, fnv1a(pixels));
      free_gradient_list(&list);
   }
   return status;
}
