/*
 * Builds test pictures by formula, so that two programs asking for the same size, depth and
 * channels get the same values with no image stored. The table of kinds supplies the depths and
 * channel counts that callers loop over. over_picture_values() is the one source of values; the
 * two byte functions only differ in how they lay out 16-bit ones, for memory or for a file.
 */
#include "bindings/over_pictures.h"

#include <cstring>

const std::vector<OverPictureKind> OVER_PICTURE_KINDS = {
   {"grey8", 8, 1},  {"grey-alpha8", 8, 2},  {"rgb8", 8, 3},  {"rgba8", 8, 4},
   {"grey16", 16, 1}, {"grey-alpha16", 16, 2}, {"rgb16", 16, 3}, {"rgba16", 16, 4},
};

namespace {

// Colours sweep the range along both axes at different rates a channel; the
// alpha runs in diagonal stripes from 0 to full.
unsigned value_at(int x, int y, int channel, bool is_alpha, int depth)
{
   // Unsigned arithmetic wraps on overflow, and the masks keep the low bits. At depth 8, pixel (2,
   // 1) gives 74 + 91 + 134 + 2 = 301 in channel 2, kept as 45.
   const unsigned ux = unsigned(x), uy = unsigned(y), c = unsigned(channel);
   if (depth == 8)
      return is_alpha ? (ux + 2 * uy) * 29u & 255u : (ux * 37u + uy * 91u + c * 67u + (ux * uy) % 13u) & 255u;
   return is_alpha ? (ux + 2 * uy) * 7451u & 0xFFFFu
                   : (ux * 9973u + uy * 40503u + c * 21011u + ux * uy * 7u) & 0xFFFFu;
}

} // namespace

std::vector<std::uint16_t> over_picture_values(int width, int height, int depth, int channels)
{
   std::vector<std::uint16_t> values;
   values.reserve(std::size_t(width) * std::size_t(height) * std::size_t(channels));
   // An even channel count means that the last channel is alpha.
   const bool alpha = channels % 2 == 0;
   for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
         for (int ch = 0; ch < channels; ch++)
            values.push_back(std::uint16_t(value_at(x, y, ch, alpha && ch == channels - 1, depth)));
   return values;
}

std::vector<unsigned char> over_picture_bytes(int width, int height, int depth, int channels)
{
   const std::vector<std::uint16_t> values = over_picture_values(width, height, depth, channels);
   if (depth == 8)
      return std::vector<unsigned char>(values.begin(), values.end());
   std::vector<unsigned char> bytes(values.size() * 2);
   std::memcpy(bytes.data(), values.data(), bytes.size());
   return bytes;
}

std::vector<unsigned char> over_picture_file_bytes(int width, int height, int depth, int channels)
{
   const std::vector<std::uint16_t> values = over_picture_values(width, height, depth, channels);
   if (depth == 8)
      return std::vector<unsigned char>(values.begin(), values.end());
   std::vector<unsigned char> bytes;
   // Shifts put the low byte first on any machine: 0x1234 becomes 34 12.
   for (const std::uint16_t v : values)
      bytes.insert(bytes.end(), {(unsigned char)(v & 0xFF), (unsigned char)(v >> 8)});
   return bytes;
}
