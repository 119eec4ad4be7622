// The five examples from the program's own table (src/sources/examples.cpp),
// through every entry point of the engine and every way each can compute,
// against the yardstick's picture of the tests' own copy of the examples
// (support/expected_examples.h). The yardstick's pictures are held to hashes
// fixed here, so that neither the yardstick nor the copy can drift unnoticed.

#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gradient/render_internal.h"
#include "sources/examples.h"
#include "support/expected_examples.h"
#include "support/frame.h"
#include "kernel_sets.h"
#include "support/memory_bitmaps.h"
#include "support/reference_render.h"

namespace {

using namespace velmora;

const int WIDTH = 640, HEIGHT = 480;

// The yardstick's pictures of the tests' copy of the examples, hashed as
// example_hashes prints them (frame_hash()).
const std::uint64_t YARDSTICK_HASHES[EXAMPLE_COUNT] = {
   0x85304765e372037eu, 0xd7ef4e5251e751d0u, 0x7058c2da82b47125u, 0xcfc4bbe53cb173b8u, 0xc31095d491091332u,
};

Frame yardstick_frame(const GRADIENT_LIST &list)
{
   Frame frame(WIDTH, HEIGHT);
   for (int y = 0; y < HEIGHT; y++)
      for (int x = 0; x < WIDTH; x++) {
         const REFERENCE_RGB c = reference_pixel(&list, x, y);
         frame.pixels[std::size_t(y) * WIDTH + x] = std::uint32_t(c.r << 16 | c.g << 8 | c.b);
      }
   return frame;
}

Frame frame_of(BITMAP *bmp)
{
   Frame frame(bmp->w, bmp->h);
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++) {
         const Rgb c = pixel_rgb(bmp, x, y);
         frame.pixels[std::size_t(y) * bmp->w + x] = std::uint32_t(c.r << 16 | c.g << 8 | c.b);
      }
   return frame;
}

// One of the engine's ways in: a bitmap or a canvas, chosen kernels or its own.
struct EntryPoint {
   const char *name;
   bool takes_kernels;
   Frame (*render)(const GRADIENT_LIST &list, const ROW_KERNELS *kernels);
};

const EntryPoint ENTRY_POINTS[] = {
   {"render_gradient", false,
    [](const GRADIENT_LIST &list, const ROW_KERNELS *) {
       BitmapPtr bmp = make_bitmap(WIDTH, HEIGHT);
       render_gradient(bmp.get(), &list);
       return frame_of(bmp.get());
    }},
   {"render_gradient_with", true,
    [](const GRADIENT_LIST &list, const ROW_KERNELS *kernels) {
       BitmapPtr bmp = make_bitmap(WIDTH, HEIGHT);
       render_gradient_with(bmp.get(), &list, kernels);
       return frame_of(bmp.get());
    }},
   {"render_gradient_canvas", false,
    [](const GRADIENT_LIST &list, const ROW_KERNELS *) { return canvas_frame(list, WIDTH, HEIGHT); }},
   {"render_canvas_with", true,
    [](const GRADIENT_LIST &list, const ROW_KERNELS *kernels) {
       Frame frame(WIDTH, HEIGHT);
       const GRADIENT_CANVAS canvas = xrgb_canvas(frame);
       EXPECT_EQ(render_canvas_with(&canvas, &list, kernels), 0);
       return frame;
    }},
};

TEST(Examples, EveryEntryPointAndWayMatchesTheYardstick)
{
   for (int n = 1; n <= EXAMPLE_COUNT; n++) {
      ScopedList copy;
      ASSERT_EQ(fill_gradient_list(&copy, expected_example(n)), 0);
      const Frame expected = yardstick_frame(copy.list);
      EXPECT_EQ(frame_hash(expected), YARDSTICK_HASHES[n - 1])
         << "example " << n << ": the yardstick's picture of the copy changed";

      ScopedList program;
      ASSERT_EQ(fill_example_list(&program, n - 1), 0);
      for (const EntryPoint &entry : ENTRY_POINTS) {
         const std::vector<KernelSet> ways =
            entry.takes_kernels ? every_way(true) : std::vector<KernelSet>{{"its own choice", nullptr}};
         for (const KernelSet &way : ways)
            EXPECT_EQ(frame_difference(entry.render(program.list, way.kernels), expected), "")
               << "example " << n << " through " << entry.name << ", " << way.name;
      }
   }
}

} // namespace
