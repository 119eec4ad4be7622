// Prints one line per example of the demonstration: its 640x480 picture as the
// canvas call renders it (0x00RRGGBB words), hashed with 64-bit FNV-1a over
// each word's four bytes, lowest first, so that the hash does not depend on
// the processor's byte order; then a line for each mode of the fine
// arithmetic (8-bit codes dithered or nearest, 16-bit codes hashed over each
// value's two bytes, lowest first; in sRGB and in linear light). Before
// printing, it checks that every set of row kernels (or fine kernels) this
// build has and this processor runs, and pixel by pixel, give the same
// picture; if not, it says so on standard error and exits with 1.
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
#include "gradient/fine_internal.h"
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

template <class T> std::uint64_t fnv1a(const std::vector<T> &values)
{
   std::uint64_t h = 0xcbf29ce484222325u;
   for (T w : values)
      for (int byte = 0; byte < int(sizeof(T)); byte++) {
         h ^= (w >> (8 * byte)) & 0xff;
         h *= 0x100000001b3u;
      }
   return h;
}

// The modes of the fine arithmetic.
struct FINE_MODE_NAME {
   const char *name;
   bool sixteen_bits;
   GRADIENT_OPTIONS options;
};
const FINE_MODE_NAME FINE_MODES[] = {
   {"fine nearest", false, {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}},
   {"fine dithered", false, {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB}},
   {"fine 16-bit", true, {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}},
   {"linear nearest", false, {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}},
   {"linear dithered", false, {GRADIENT_FINE, 1, GRADIENT_LIGHT_LINEAR}},
   {"linear 16-bit", true, {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}},
};

// The example in a fine mode, hashed, with the given fine kernels (nullptr:
// pixel by pixel).
std::uint64_t fine_hash(const GRADIENT_LIST &list, const FINE_MODE_NAME &mode,
                        const velmora::FINE_KERNELS *kernels)
{
   int result;
   std::uint64_t hash;
   if (mode.sixteen_bits) {
      std::vector<std::uint16_t> channels(std::size_t(WIDTH) * HEIGHT * 3);
      const GRADIENT_CANVAS16 canvas = {channels.data(), WIDTH, HEIGHT, WIDTH * 3, 0, 0, 3, 0, 1, 2};
      result = velmora::render_canvas16_with(&canvas, &list, &mode.options, kernels);
      hash = fnv1a(channels);
   } else {
      std::vector<std::uint32_t> pixels(std::size_t(WIDTH) * HEIGHT);
      const GRADIENT_CANVAS canvas = {pixels.data(), WIDTH, HEIGHT, WIDTH, 0, 0, 16, 8, 0, 0};
      result = velmora::render_canvas_options_with(&canvas, &list, &mode.options, kernels);
      hash = fnv1a(pixels);
   }
   if (result != 0) {
      std::fprintf(stderr, "example_hashes: a fine call refused a valid canvas\n");
      std::exit(1);
   }
   return hash;
}

// Prints the hash of each fine mode of the example, once every way of
// computing it agrees; returns 1 where one does not.
int print_fine_hashes(const GRADIENT_LIST &list, int n)
{
   int status = 0;
   std::vector<const velmora::FINE_KERNELS *> ways = {nullptr}; // pixel by pixel
   for (int level = 0; level < velmora::KERNEL_LEVELS; level++)
      if (const velmora::FINE_KERNELS *k = velmora::fine_kernels(level))
         ways.push_back(k);
   for (const FINE_MODE_NAME &mode : FINE_MODES) {
      const std::uint64_t hash = fine_hash(list, mode, velmora::best_fine_kernels());
      for (const velmora::FINE_KERNELS *k : ways)
         if (fine_hash(list, mode, k) != hash) {
            std::fprintf(stderr, "example_hashes: example %d, %s differs with %s\n", n + 1, mode.name,
                         k ? k->name : "pixel by pixel");
            status = 1;
         }
      std::printf("example %d %s: %dx%d fnv1a64 %016" PRIx64 "\n", n + 1, mode.name, WIDTH, HEIGHT, hash);
   }
   return status;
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
      status |= print_fine_hashes(list, n);
      free_gradient_list(&list);
   }
   return status;
}
