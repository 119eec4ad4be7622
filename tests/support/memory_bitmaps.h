// Helpers for tests that draw into real Allegro memory bitmaps, with the library
// started without any display (SYSTEM_NONE) at a colour depth of 32 bits.
#ifndef VELMORA_TESTS_MEMORY_BITMAPS_H
#define VELMORA_TESTS_MEMORY_BITMAPS_H

#include <allegro.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include <velmora/gradient.h>

// Starts Allegro once for the whole test program; see memory_bitmaps.cpp.
class AllegroWithoutDisplay : public ::testing::Environment {
 public:
   void SetUp() override;
};

struct BitmapDeleter {
   void operator()(BITMAP *b) const { destroy_bitmap(b); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

// A 32-bit memory bitmap filled with one colour, so that untouched pixels show.
BitmapPtr make_bitmap(int w, int h, int fill = 0x123456);

struct Rgb {
   int r, g, b;
   bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream &operator<<(std::ostream &os, const Rgb &c);

// The colour of one pixel of a 32-bit bitmap.
Rgb pixel_rgb(BITMAP *bmp, int x, int y);

// Where two 32-bit bitmaps of the same size first differ, or "" if they are equal.
std::string first_difference(BITMAP *a, BITMAP *b);

// A list that frees itself at the end of a test.
struct ScopedList {
   GRADIENT_LIST list;
   ScopedList() { init_gradient_list(&list); }
   ~ScopedList() { free_gradient_list(&list); }
   GRADIENT_LIST *operator&() { return &list; }
};

#endif // VELMORA_TESTS_MEMORY_BITMAPS_H
