// Pictures as the tests compare them: 0xRRGGBB words, row after row, and the
// engine's canvas call writing such a picture (an XRGB canvas).
#ifndef VELMORA_TESTS_FRAME_H
#define VELMORA_TESTS_FRAME_H

#include <cstdint>
#include <string>
#include <vector>

#include <velmora/gradient.h>

#include "sources/source.h"

// A picture of 0xRRGGBB pixels.
struct Frame {
   int w = 0, h = 0;
   std::vector<std::uint32_t> pixels;
   Frame() = default;
   Frame(int width, int height) : w(width), h(height), pixels(std::size_t(width) * height) {}
   std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * w + x]; }
};

// Where two frames first differ ("" if equal), with a count of differing pixels.
std::string frame_difference(const Frame &got, const Frame &expected);

// The pixels hashed with 64-bit FNV-1a over each word's four bytes, lowest
// first, so that the hash does not depend on the processor's byte order.
std::uint64_t frame_hash(const Frame &frame);

// A canvas over the frame's pixels in XRGB (0x00RRGGBB), showing the plane
// from (left, top).
GRADIENT_CANVAS xrgb_canvas(Frame &frame, int left = 0, int top = 0);

// The canvas call's picture of the list, or of the sources added in order,
// over width x height pixels of the plane from (left, top).
Frame canvas_frame(const GRADIENT_LIST &list, int width, int height, int left = 0, int top = 0);
Frame canvas_frame(const std::vector<velmora::SOURCE> &sources, int width, int height, int left = 0,
                   int top = 0);

#endif // VELMORA_TESTS_FRAME_H
