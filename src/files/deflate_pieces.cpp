// The choice between run-length coding and the level's search is made on the
// piece's own data, so it depends on nothing but the data: the same bytes
// whatever the threads. Two looks, both cheap against compressing:
//  - a count over the whole piece: where nearly all bytes that break a run
//    repeat the byte one pixel (3 bytes) back, runs miss the picture's pattern
//    (a row of one colour, Up-filtered, is the same three bytes over and
//    over); the level's search is taken without trying;
//  - otherwise a trial on the piece's first SAMPLE_BYTES, both ways, with the
//    piece's dictionary: runs are taken when they come within RUN_MARGIN_PERCENT
//    of the level's search there.

#include "files/deflate_pieces.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace velmora {

namespace {

const std::size_t SAMPLE_BYTES = 65536;
const std::size_t RUN_MARGIN_PERCENT = 8;
// zlib counts in unsigned int: data and output go to it in parts of this size.
const std::size_t MOST_AT_ONCE = std::size_t(1) << 30;
// Space left for a flush, so that zlib never has to repeat its flush marker.
const std::size_t FLUSH_ROOM = 64;

bool start_stream(z_stream *z, int level, int strategy)
{
   *z = z_stream();
   return deflateInit2(z, level, Z_DEFLATED, -15, 8, strategy) == Z_OK;
}

// Compresses data after window with z into out (replacing what it held);
// ends with `flush_at_end`; `stored` says z is at level 0. Returns false when
// zlib fails.
bool deflate_with(z_stream *z, bool stored, const std::uint8_t *window, std::size_t window_size,
                  const std::uint8_t *data, std::size_t size, int flush_at_end,
                  std::vector<std::uint8_t> *out)
{
   if (deflateReset(z) != Z_OK)
      return false;
   if (window_size > 0 && deflateSetDictionary(z, window, uInt(window_size)) != Z_OK)
      return false;
   // Room for stored data at once; compressed data grows into what it needs.
   const std::size_t bound = deflateBound(z, uLong(std::min(size, MOST_AT_ONCE)));
   out->resize(stored ? bound : std::min(bound, std::max<std::size_t>(4096, size / 8)));
   std::size_t written = 0, read = 0;
   for (;;) {
      const std::size_t part = std::min(size - read, MOST_AT_ONCE);
      const bool end = read + part == size;
      z->next_in = const_cast<Bytef *>(data + read);
      z->avail_in = uInt(part);
      do {
         if (out->size() - written < FLUSH_ROOM)
            out->resize(out->size() * 2);
         const std::size_t room = std::min(out->size() - written, MOST_AT_ONCE);
         z->next_out = out->data() + written;
         z->avail_out = uInt(room);
         if (deflate(z, end ? flush_at_end : Z_NO_FLUSH) == Z_STREAM_ERROR)
            return false;
         written += room - z->avail_out;
      } while (z->avail_out == 0);
      read += part;
      if (end)
         break;
   }
   out->resize(written);
   return true;
}

// 0x01 in each byte of x that is not zero, 0x00 in the others.
inline std::uint64_t nonzero_bytes(std::uint64_t x)
{
   x |= x >> 4;
   x |= x >> 2;
   x |= x >> 1;
   return x & 0x0101010101010101u;
}

// How many bytes of x hold 0x01, where every byte holds 0x00 or 0x01: the
// multiplication adds them all into the top byte (at most 8, no carry out);
// without the popcount instruction this is what __builtin_popcountll costs
// a call for.
inline std::size_t count_flags(std::uint64_t x)
{
   return std::size_t((x * 0x0101010101010101u) >> 56);
}

inline std::uint64_t eight_bytes(const std::uint8_t *at)
{
   std::uint64_t v;
   std::memcpy(&v, at, 8);
   return v;
}

// Whether most bytes that break a run (over 4 in 5) repeat the byte one
// pixel back. Smooth light, Up-filtered, has about 1 in 2 to 3 in 4 of them:
// a channel that steps while the others stay. Counted eight bytes at a time.
bool repeats_beyond_runs(const std::uint8_t *data, std::size_t size)
{
   std::size_t breaks = 0, pixel_repeats = 0, i = 3;
   for (; i + 8 <= size; i += 8) {
      const std::uint64_t here = eight_bytes(data + i);
      const std::uint64_t broken = nonzero_bytes(here ^ eight_bytes(data + i - 1));
      const std::uint64_t unlike_pixel_back = nonzero_bytes(here ^ eight_bytes(data + i - 3));
      breaks += count_flags(broken);
      pixel_repeats += count_flags(broken & ~unlike_pixel_back);
   }
   for (; i < size; i++) {
      const bool broken = data[i] != data[i - 1];
      breaks += broken;
      pixel_repeats += broken & (data[i] == data[i - 3]);
   }
   return pixel_repeats * 5 > breaks * 4;
}

std::uint32_t adler_of(const std::uint8_t *data, std::size_t size)
{
   uLong adler = adler32_z(0, nullptr, 0);
   for (std::size_t read = 0; read < size; read += MOST_AT_ONCE)
      adler = adler32_z(adler, data + read, std::min(size - read, MOST_AT_ONCE));
   return std::uint32_t(adler);
}

} // namespace

struct PIECE_DEFLATER::STREAMS {
   z_stream searching = {}; // the level's own strategy
   z_stream runs = {};      // Z_RLE, at levels 1..9
   bool has_searching = false, has_runs = false;
   std::vector<std::uint8_t> trial; // the loser's bytes of a trial

   ~STREAMS()
   {
      if (has_searching)
         deflateEnd(&searching);
      if (has_runs)
         deflateEnd(&runs);
   }
};

std::array<std::uint8_t, 2> zlib_stream_header(int level)
{
   // CMF: deflate with a 32 KiB window. FLG: the level's group, as zlib
   // writes it, and the check bits that make CMF * 256 + FLG a multiple of 31.
   const unsigned cmf = 0x78;
   const unsigned group = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
   unsigned flg = group << 6;
   flg += 31 - (cmf * 256 + flg) % 31;
   return {std::uint8_t(cmf), std::uint8_t(flg)};
}

PIECE_DEFLATER::PIECE_DEFLATER(int level) : level_(level), streams_(new STREAMS)
{
   streams_->has_searching = start_stream(&streams_->searching, level, Z_DEFAULT_STRATEGY);
   if (level > 0)
      streams_->has_runs = start_stream(&streams_->runs, level, Z_RLE);
   if (!streams_->has_searching || (level > 0 && !streams_->has_runs))
      throw std::bad_alloc();
}

PIECE_DEFLATER::~PIECE_DEFLATER() = default;

bool PIECE_DEFLATER::compress(const std::uint8_t *window, std::size_t window_size,
                              const std::uint8_t *data, std::size_t size, bool last,
                              DEFLATE_PIECE *piece)
{
   const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
   window_size = std::min(window_size, DEFLATE_WINDOW);
   piece->adler = adler_of(data, size);
   piece->size = size;
   z_stream *chosen = &streams_->searching;
   if (level_ > 0 && !repeats_beyond_runs(data, size)) {
      const std::size_t sample = std::min(size, SAMPLE_BYTES);
      const int sample_flush = sample == size ? flush : Z_SYNC_FLUSH;
      std::vector<std::uint8_t> &trial = streams_->trial;
      if (!deflate_with(&streams_->searching, false, window, window_size, data, sample, sample_flush, &trial) ||
          !deflate_with(&streams_->runs, false, window, window_size, data, sample, sample_flush, &piece->bytes))
         return false;
      const bool runs_do = piece->bytes.size() * 100 <= trial.size() * (100 + RUN_MARGIN_PERCENT);
      if (sample == size) {
         if (!runs_do)
            piece->bytes.swap(trial);
         return true;
      }
      if (runs_do)
         chosen = &streams_->runs;
   }
   return deflate_with(chosen, level_ == 0, window, window_size, data, size, flush, &piece->bytes);
}

} // namespace velmora
