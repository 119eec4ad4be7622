/*
 * Prepares what the window shows of light over a background. One function has the engine blend the
 * light into a buffer of 8-bit values, then packs these into window pixels; the other shrinks a
 * background by picking one pixel from each block. They share no state, and both return rows
 * without padding.
 */
#include "edit/light_over.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

bool render_light_over(std::uint32_t *pixels, int left, int top, const GRADIENT_PICTURE &under,
                       const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options, int blend, const PIXEL_LAYOUT &l)
{
   const std::size_t count = std::size_t(under.width) * std::size_t(under.height);
   // The engine keeps a picture's alpha: a fourth value the window leaves out.
   const int values = under.channels == 2 || under.channels == 4 ? 4 : 3;
   // Stays false if the buffer cannot be allocated, so that a refusal and a lack of memory end in
   // the same black pixels.
   bool done = false;
   try {
      std::vector<std::uint8_t> blended(count * std::size_t(values));
      GRADIENT_PICTURE result;
      result.values = blended.data();
      result.width = under.width;
      result.height = under.height;
      result.stride = under.width * values;
      result.depth = 8;
      result.channels = values;
      done = render_gradient_over(&result, &under, left, top, &list, &options, blend) == 0;
      for (std::size_t i = 0; done && i < count; i++) {
         const std::uint8_t *v = blended.data() + i * std::size_t(values);
         pixels[i] = std::uint32_t(v[0]) << l.red_shift | std::uint32_t(v[1]) << l.green_shift |
                     std::uint32_t(v[2]) << l.blue_shift;
      }
   } catch (const std::bad_alloc &) {
   }
   if (!done)
      std::fill(pixels, pixels + count, 0u);
   return done;
}

BACKGROUND_PIXELS sampled_background(const BACKGROUND_PIXELS &b, int factor, int left, int top, int width, int height)
{
   BACKGROUND_PIXELS sampled;
   sampled.width = width;
   sampled.height = height;
   sampled.depth = b.depth;
   sampled.channels = b.channels;
   const std::size_t pixel_bytes = std::size_t(b.channels) * std::size_t(b.depth / 8);
   // Two bytes to a word, rounded up: 3 x 1 pixels of three 8-bit channels are 9 bytes, so 5
   // words.
   sampled.words.resize((std::size_t(width) * std::size_t(height) * pixel_bytes + 1) / 2);
   const std::uint8_t *from = reinterpret_cast<const std::uint8_t *>(b.words.data());
   std::uint8_t *to = reinterpret_cast<std::uint8_t *>(sampled.words.data());
   // With factor 4, blocks 0 and 1 give pixels 2 and 6; on a side of 10, block 2 gives 10, held to
   // 9. The side must be at least 1, or the clamp's bounds would cross.
   auto middle = [factor](int i, int side) {
      return int(std::clamp<long long>((long long)i * factor + factor / 2, 0, side - 1));
   };
   for (int j = 0; j < height; j++) {
      const std::size_t row = std::size_t(middle(top + j, b.height)) * std::size_t(b.width);
      for (int i = 0; i < width; i++)
         std::memcpy(to + (std::size_t(j) * width + i) * pixel_bytes,
                     from + (row + std::size_t(middle(left + i, b.width))) * pixel_bytes, pixel_bytes);
   }
   return sampled;
}
