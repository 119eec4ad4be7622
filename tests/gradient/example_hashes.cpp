// Prints one line per example of the demonstration: its 640x480 picture as the
// canvas call renders it (0x00RRGGBB words), hashed with 64-bit FNV-1a over
// each word's four bytes, lowest first (frame_hash()), so that the hash does
// not depend on the processor's byte order.
//
// scripts/test-aarch64.sh runs it natively and under emulation and compares
// the two outputs: the pictures must be the same on every processor. (That
// every way of computing gives the yardstick's pictures, whose hashes are
// fixed, is examples_test.cpp's.)

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "sources/examples.h"
#include "support/frame.h"

int main()
{
   for (int n = 1; n <= velmora::EXAMPLE_COUNT; n++) {
      try {
         const Frame picture = canvas_frame(velmora::example_sources(n), 640, 480);
         std::printf("example %d: %dx%d fnv1a64 %016" PRIx64 "\n", n, picture.w, picture.h, frame_hash(picture));
      } catch (const std::exception &e) {
         std::fprintf(stderr, "example_hashes: example %d: %s\n", n, e.what());
         return 1;
      }
   }
   return 0;
}
