/*
 * Loads a PNG into one shared block of values and describes parts of that block to the engine
 * without copying them. Reading checks the sides and then the byte count before any memory is
 * taken for the values, and the caller's pointer is set only once all rows are in. A region is a
 * view into the same block, so the pixels must outlive it.
 */
#include "edit/background.h"

#include "files/png_reader.h"

#include <new>

namespace {

// Bytes in words: whole MiB (rounded up) from one MiB on.
std::string amount(std::uint64_t bytes)
{
   // Rounding up keeps a refusal readable: one byte over 256 MiB is reported as 257 MiB, not as
   // the limit itself.
   const std::uint64_t mib = std::uint64_t(1) << 20;
   return bytes < mib ? std::to_string(bytes) + " bytes" : std::to_string((bytes + mib - 1) / mib) + " MiB";
}

} // namespace

std::string read_background(const std::string &path, int max_side, std::uint64_t max_bytes,
                            std::shared_ptr<const BACKGROUND_PIXELS> *pixels)
{
   velmora::PNG_READER reader;
   std::string problem = reader.open(path);
   if (!problem.empty())
      return problem;
   const std::string size = std::to_string(reader.width()) + "x" + std::to_string(reader.height());
   if (reader.width() > max_side || reader.height() > max_side)
      return size + " is larger than " + std::to_string(max_side) + " a side";
   // Widened to 64 bits before multiplying, so that large sides cannot overflow int.
   const std::uint64_t bytes =
      std::uint64_t(reader.width()) * std::uint64_t(reader.height()) * std::uint64_t(reader.channels() * reader.depth() / 8);
   if (bytes > max_bytes)
      return size + " at " + std::to_string(reader.depth()) + " bits needs " + amount(bytes) + ", more than the " +
             amount(max_bytes) + " a background may take";
   try {
      std::shared_ptr<BACKGROUND_PIXELS> read = std::make_shared<BACKGROUND_PIXELS>();
      read->width = reader.width();
      read->height = reader.height();
      read->depth = reader.depth();
      read->channels = reader.channels();
      // An odd byte count needs one more word: 5 bytes take 3 words.
      read->words.resize(std::size_t((bytes + 1) / 2));
      problem = reader.read_rows(read->words.data(), std::ptrdiff_t(read->width) * read->channels, read->height);
      if (problem.empty())
         *pixels = read;
   } catch (const std::bad_alloc &) {
      problem = size + ": not enough memory";
   }
   return problem;
}

GRADIENT_PICTURE background_region(const BACKGROUND_PIXELS &b, int left, int top, int width, int height)
{
   GRADIENT_PICTURE picture;
   picture.stride = b.width * b.channels;
   // Stride and offset count values, not bytes: with width 100 and 3 channels the stride is 300,
   // and left 10, top 2 gives 630.
   const std::size_t first = std::size_t(top) * std::size_t(picture.stride) + std::size_t(left) * b.channels;
   std::uint16_t *const words = const_cast<std::uint16_t *>(b.words.data()); // only read: GRADIENT_PICTURE's is not const
   // The pointer type sets the step: value 630 lies at byte 630 for 8 bits and at byte 1260 for
   // 16.
   picture.values = b.depth == 16 ? static_cast<void *>(words + first)
                                  : static_cast<void *>(reinterpret_cast<std::uint8_t *>(words) + first);
   picture.width = width;
   picture.height = height;
   picture.depth = b.depth;
   picture.channels = b.channels;
   return picture;
}

int next_blend(int blend)
{
   return (blend + 1) % 3; // add, multiply, screen, add
}
