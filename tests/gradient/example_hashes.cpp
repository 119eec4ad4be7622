// Prints one line per example of the demonstration, and per picture of the
// curve gallery (a point, a horizontal and a vertical line with each fall-off
// curve): its 640x480 picture as the
// canvas call renders it (0x00RRGGBB words), hashed with 64-bit FNV-1a over
// each word's four bytes, lowest first (frame_hash()), so that the hash does
// not depend on the processor's byte order; then a line for each mode of the
// fine arithmetic (8-bit codes dithered or nearest, hashed the same way;
// 16-bit codes hashed over each value's two bytes, lowest first; in sRGB and
// in linear light). Before printing a fine mode's line, it checks that every
// set of fine kernels this build has and this processor runs, and pixel by
// pixel, give the same picture; if not, it says so on standard error and
// exits with 1.
//
// scripts/test-aarch64.sh runs it natively and under emulation and compares
// the two outputs: the pictures must be the same on every processor. (That
// every way of computing gives the yardstick's classic pictures, whose
// hashes are fixed, is examples_test.cpp's.)

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <velmora/gradient.h>
#include "gradient/conformance_corpus.h"
#include "gradient/render_internal.h"
#include "sources/examples.h"
#include "support/frame.h"

namespace {

using namespace velmora;

const int WIDTH = 640, HEIGHT = 480;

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
std::uint64_t fine_hash(const GRADIENT_LIST &list, const FINE_MODE_NAME &mode, const FINE_KERNELS *kernels)
{
   int result;
   std::uint64_t hash;
   if (mode.sixteen_bits) {
      std::vector<std::uint16_t> channels(std::size_t(WIDTH) * HEIGHT * 3);
      const GRADIENT_CANVAS16 canvas = {channels.data(), WIDTH, HEIGHT, WIDTH * 3, 0, 0, 3, 0, 1, 2};
      result = render_canvas16_with(&canvas, &list, &mode.options, kernels);
      hash = fnv1a(channels);
   } else {
      Frame frame(WIDTH, HEIGHT);
      const GRADIENT_CANVAS canvas = xrgb_canvas(frame);
      result = render_canvas_options_with(&canvas, &list, &mode.options, kernels);
      hash = frame_hash(frame);
   }
   if (result != 0)
      throw std::runtime_error("a fine call refused a valid canvas");
   return hash;
}

// Prints the hash of each fine mode of the list, named as given, once every
// way of computing it agrees; returns 1 where one does not.
int print_fine_hashes(const std::string &name, const std::vector<SOURCE> &sources)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   if (fill_gradient_list(&list, sources) != 0) {
      free_gradient_list(&list);
      throw std::runtime_error("the sources do not fit in a list");
   }
   int status = 0;
   std::vector<const FINE_KERNELS *> ways = {nullptr}; // pixel by pixel
   for (int level = 0; level < KERNEL_LEVELS; level++)
      if (const FINE_KERNELS *k = fine_kernels(level))
         ways.push_back(k);
   for (const FINE_MODE_NAME &mode : FINE_MODES) {
      const std::uint64_t hash = fine_hash(list, mode, best_fine_kernels());
      for (const FINE_KERNELS *k : ways)
         if (fine_hash(list, mode, k) != hash) {
            std::fprintf(stderr, "example_hashes: %s, %s differs with %s\n", name.c_str(), mode.name,
                         k ? k->name : "pixel by pixel");
            status = 1;
         }
      std::printf("%s %s: %dx%d fnv1a64 %016" PRIx64 "\n", name.c_str(), mode.name, WIDTH, HEIGHT, hash);
   }
   free_gradient_list(&list);
   return status;
}

} // namespace

int main()
{
   int status = 0;
   std::vector<std::pair<std::string, std::vector<SOURCE>>> pictures;
   for (int n = 1; n <= EXAMPLE_COUNT; n++)
      pictures.push_back({"example " + std::to_string(n), example_sources(n)});
   pictures.push_back({"curve gallery", corpus_list("curve gallery").sources}); // the published one
   for (const auto &[name, sources] : pictures) {
      try {
         const Frame picture = canvas_frame(sources, WIDTH, HEIGHT);
         std::printf("%s: %dx%d fnv1a64 %016" PRIx64 "\n", name.c_str(), picture.w, picture.h, frame_hash(picture));
         status |= print_fine_hashes(name, sources);
      } catch (const std::exception &e) {
         std::fprintf(stderr, "example_hashes: %s: %s\n", name.c_str(), e.what());
         return 1;
      }
   }
   return status;
}
