// Pictures for the light to lie over in the bindings' tests: deterministic
// patterns of every kind the library takes (grey, grey and alpha, RGB, RGBA;
// 8 and 16 bits), whose values run over the whole range, alpha 0 and full
// among them, and change from pixel to pixel and channel to channel.
#ifndef VELMORA_TESTS_OVER_PICTURES_H
#define VELMORA_TESTS_OVER_PICTURES_H

#include <cstdint>
#include <string>
#include <vector>

struct OverPictureKind {
   const char *name; // "grey8", "rgba16", ...
   int depth, channels;
};

extern const std::vector<OverPictureKind> OVER_PICTURE_KINDS;

// A picture's values, row after row: uint8_t at depth 8, uint16_t at 16
// (held in the uint16_t vector; the 8-bit values are below 256).
std::vector<std::uint16_t> over_picture_values(int width, int height, int depth, int channels);

// The values as the C calls take them: bytes, or 16-bit values in the
// machine's byte order.
std::vector<unsigned char> over_picture_bytes(int width, int height, int depth, int channels);

// The values as a file holds them: bytes, or 16-bit values little-endian.
std::vector<unsigned char> over_picture_file_bytes(int width, int height, int depth, int channels);

#endif // VELMORA_TESTS_OVER_PICTURES_H
