// What the renderers count of their memory (row_renderer_memory(),
// fine_renderer_memory(), which velmora-render's budget adds up) holds what
// they take at their peak, counted by the allocation hooks: lists made to
// take the most of each part (large points with many items a row, vertical
// lines whose weights fill the budget, many small points that are stamped,
// weight tables filled beside thousands of sources), over narrow regions,
// wide ones and ones wider than a strip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gradient/fine_renderer.h"
#include "gradient/render_internal.h"
#include "gradient/row_renderer.h"
#include "support/allocation_failures.h"
#include "kernel_sets.h"
#include <velmora/gradient.h>

namespace {

struct Crowd {
   const char *what;
   int width, count, kind, radius, height; // kind -1: points, vertical and horizontal lines in turn
   bool tables; // eight points of radii that fill the tables' budget first
};

// Narrow and wide regions, and wider than a strip (two strips, one after the other).
const Crowd CROWDS[] = {
   {"large points", 64, 3000, GS_POINT, 40000, 4, false},
   {"large points", 2048, 3000, GS_POINT, 40000, 4, false},
   {"large points", 40000, 200, GS_POINT, 40000, 2, false},
   {"vertical lines", 64, 3000, GS_VLINE, 40000, 4, false},
   {"vertical lines", 2048, 3000, GS_VLINE, 40000, 2, false},
   {"vertical lines", 40000, 200, GS_VLINE, 40000, 2, false},
   {"horizontal lines", 2048, 3000, GS_HLINE, 10, 4, false},
   {"small points", 64, 100000, GS_POINT, 3, 64, false},
   {"small points", 40000, 30000, GS_POINT, 3, 16, false},
   {"a mix", 64, 20000, -1, 5000, 16, false},
   {"a mix", 2048, 5000, -1, 5000, 4, false},
   {"full tables and a crowd", 1024, 50000, -1, 2000, 8, true},
   {"full tables and many sources", 1024, 160000, -1, 2000, 1, true},
   {"three points", 40000, 3, GS_POINT, 500, 8, false},
};

struct ScopedList {
   GRADIENT_LIST list;
   ScopedList() { init_gradient_list(&list); }
   ~ScopedList() { free_gradient_list(&list); }
};

void fill_crowd(GRADIENT_LIST *list, const Crowd &c)
{
   const int width = c.width;
   if (c.tables) {
      for (int i = 0; i < 8; i++)
         ASSERT_EQ(add_gradient_source(list, GS_POINT, i * 431 % width, i * 17 % c.height, 255 - i, i * 10, 128,
                                       1500 + i),
                   0);
   }
   for (int i = 0; i < c.count; i++) {
      const int kind = c.kind >= 0 ? c.kind : GS_POINT + i % 3;
      const std::int64_t x = std::int64_t{i} * 7919 % width - width / 4;
      const std::int64_t y = std::int64_t{i} * 104729 % (c.height + 2 * c.radius + 1) - c.radius;
      ASSERT_EQ(add_gradient_source(list, kind, int(x), int(y), 1 + i % 200, 3, 255 - i % 250, c.radius + i % 3), 0);
   }
}

// The narrowest and the widest kernel sets (the tile width is what the sets
// differ in here), to keep the test short under the sanitizers.
template <class SET> std::vector<SET> narrowest_and_widest(std::vector<SET> sets)
{
   sets.erase(std::remove_if(sets.begin(), sets.end(), [](const SET &k) { return !k.kernels; }), sets.end());
   if (sets.size() > 2)
      sets.erase(sets.begin() + 1, sets.end() - 1);
   return sets;
}

TEST(RendererMemory, PeakWithinWhatItCounts)
{
   const std::vector<KernelSet> classic = narrowest_and_widest(kernel_sets(false));
   const std::vector<FineKernelSet> fine = narrowest_and_widest(fine_kernel_sets(false));
   for (const Crowd &c : CROWDS) {
      const int width = c.width;
      ScopedList list;
      fill_crowd(&list.list, c);
      if (HasFatalFailure())
         return;
      const std::uint64_t sources = std::uint64_t(list.list.count);
      const std::string what = std::string(c.what) + ", " + std::to_string(width) + " wide";
      std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(c.height));
      std::vector<std::uint16_t> channels(pixels.size() * 3);
      const GRADIENT_CANVAS canvas = {pixels.data(), width, c.height, width, -7, 3, 16, 8, 0, 0};
      const GRADIENT_CANVAS16 canvas16 = {channels.data(), width, c.height, width * 3, -7, 3, 3, 0, 1, 2};
      for (const KernelSet &k : classic) {
         const ALLOCATION_RECORD record;
         ASSERT_EQ(velmora::render_canvas_with(&canvas, &list.list, k.kernels), 0);
         EXPECT_LE(record.peak_bytes(), velmora::row_renderer_memory(width, sources)) << what << ", " << k.name;
      }
      // The fine renderer takes the same memory for 8-bit and 16-bit codes:
      // one or the other, crowd by crowd.
      const bool sixteen = (&c - CROWDS) % 2 == 0;
      for (const FineKernelSet &k : fine) {
         const GRADIENT_OPTIONS dithered = {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB};
         const GRADIENT_OPTIONS linear = {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR};
         const ALLOCATION_RECORD record;
         ASSERT_EQ(sixteen ? velmora::render_canvas16_with(&canvas16, &list.list, &linear, k.kernels)
                           : velmora::render_canvas_options_with(&canvas, &list.list, &dithered, k.kernels),
                   0);
         EXPECT_LE(record.peak_bytes(), velmora::fine_renderer_memory(width, sources)) << what << ", " << k.name;
      }
   }
}

} // namespace
