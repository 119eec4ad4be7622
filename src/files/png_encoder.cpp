// Each band is filtered into a worker's buffer together with the rows above
// it that make up its dictionary (all but the first of those rows, whose own
// row above is not there), compressed as one piece and kept, by its top row,
// until write_band() takes it; workers (a deflater and a buffer) are handed
// out from a pool, one to each thread at work, and kept for the next band.

#include "files/png_encoder.h"

#include "files/deflate_pieces.h"
#include "files/png_filter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace velmora {

namespace {

const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void put_big_endian(std::uint32_t value, std::uint8_t *out)
{
   out[0] = std::uint8_t(value >> 24);
   out[1] = std::uint8_t(value >> 16);
   out[2] = std::uint8_t(value >> 8);
   out[3] = std::uint8_t(value);
}

// Writes one chunk: its length, type, data and CRC-32 of type and data.
bool write_chunk(BYTE_SINK &sink, const char *type, const std::uint8_t *data, std::size_t size)
{
   std::uint8_t head[8], tail[4];
   put_big_endian(std::uint32_t(size), head);
   std::memcpy(head + 4, type, 4);
   uLong crc = crc32_z(0, head + 4, 4);
   if (size > 0) // crc32_z() given no data starts afresh
      crc = crc32_z(crc, data, size);
   put_big_endian(std::uint32_t(crc), tail);
   return sink.write(head, 8) && (size == 0 || sink.write(data, size)) && sink.write(tail, 4);
}

// A worker's tools, kept from band to band.
struct WORKER {
   explicit WORKER(int compression) : deflater(compression) {}
   PIECE_DEFLATER deflater;
   std::vector<std::uint8_t> filtered;
};

// A band as encode_band() left it for write_band().
struct ENCODED {
   DEFLATE_PIECE piece;
   std::string problem; // "" when the piece is good
};

} // namespace

struct PNG_ENCODER::STATE {
   BYTE_SINK *sink = nullptr;
   std::int64_t width = 0, height = 0;
   int compression = 6;
   int depth = 8;
   int values = 3;            // a pixel's: RGB or RGBA
   std::size_t row_bytes = 0; // a filtered row
   int rows_above = 0;

   std::string problem;           // the first failure, after which nothing is written
   std::int64_t rows_written = 0; // rows whose bytes went to the sink
   uLong adler = 1;               // of the filtered rows written so far

   std::mutex mutex; // guards what follows
   std::vector<std::unique_ptr<WORKER>> idle;
   std::map<std::int64_t, ENCODED> encoded; // by the band's top row
   bool band_lost = false;                   // a band could not be kept: no memory

   std::unique_ptr<WORKER> take_worker()
   {
      {
         std::lock_guard<std::mutex> lock(mutex);
         if (!idle.empty()) {
            std::unique_ptr<WORKER> worker = std::move(idle.back());
            idle.pop_back();
            return worker;
         }
      }
      return std::unique_ptr<WORKER>(new WORKER(compression));
   }

   void give_back(std::unique_ptr<WORKER> worker)
   {
      std::lock_guard<std::mutex> lock(mutex);
      idle.push_back(std::move(worker));
   }

   // Filters rows first .. first + count - 1 of the picture, the first at
   // `rows` (`values` pixels or channels a row), into out.
   template <typename VALUE, typename FILTER>
   void filter_rows(std::int64_t first, std::int64_t count, const VALUE *rows, std::size_t values,
                    FILTER filter, std::uint8_t *out) const
   {
      for (std::int64_t r = 0; r < count; r++) {
         const VALUE *row = rows + std::size_t(r) * values;
         const VALUE *above = first + r > 0 ? row - values : nullptr;
         filter(png_row_filter(compression, first + r), row, above, std::size_t(width),
                out + std::size_t(r) * row_bytes);
      }
   }

   // The same for the band's rows from `context` rows above it, of pixels,
   // channels or bytes as the band has them.
   void filter_band(const BAND &band, int context, std::uint8_t *out) const
   {
      const std::int64_t first = band.top - context, count = context + band.rows;
      const std::size_t w = std::size_t(width), n = w * std::size_t(values), above = std::size_t(context);
      const int v = values;
      if (band.channels)
         filter_rows(first, count, band.channels - above * n, n,
                     [v](PNG_FILTER f, const std::uint16_t *row, const std::uint16_t *up, std::size_t width_,
                         std::uint8_t *to) { filter_png_row16(f, row, up, width_, to, v); },
                     out);
      else if (band.bytes)
         filter_rows(first, count, band.bytes - above * n, n,
                     [v](PNG_FILTER f, const std::uint8_t *row, const std::uint8_t *up, std::size_t width_,
                         std::uint8_t *to) { filter_png_row8(f, row, up, width_, to, v); },
                     out);
      else
         filter_rows(first, count, band.pixels - above * w, w, filter_png_row, out);
   }

   // Filters and compresses the band into *piece. Returns "" or what went wrong.
   std::string encode(const BAND &band, WORKER &worker, DEFLATE_PIECE *piece) const
   {
      // The top row of the context is there only for the row below it,
      // unless it is the picture's top row.
      const int context =
         band.rows_above == 0 || band.top == band.rows_above ? band.rows_above : band.rows_above - 1;
      const std::size_t context_bytes = std::size_t(context) * row_bytes;
      const std::size_t band_bytes = std::size_t(band.rows) * row_bytes;
      worker.filtered.resize(context_bytes + band_bytes);
      filter_band(band, context, worker.filtered.data());
      const std::size_t window = std::min(context_bytes, DEFLATE_WINDOW);
      const bool last = band.top + band.rows == height;
      if (!worker.deflater.compress(worker.filtered.data() + context_bytes - window, window,
                                    worker.filtered.data() + context_bytes, band_bytes, last, piece))
         return "zlib could not compress the picture";
      return "";
   }

   // Writes the piece's bytes as IDAT chunks. Returns false when the sink fails.
   bool write_idat(const std::vector<std::uint8_t> &bytes) const
   {
      for (std::size_t at = 0; at < bytes.size(); at += PNG_CHUNK_BYTES)
         if (!write_chunk(*sink, "IDAT", bytes.data() + at, std::min(bytes.size() - at, PNG_CHUNK_BYTES)))
            return false;
      return true;
   }
};

int png_rows_above(std::int64_t width, std::int64_t height, int compression, int depth, int values)
{
   if (compression == 0 || width < 1 || height < 1)
      return 0;
   // The window's rows, and the row above them for the first one's filter.
   const std::size_t row_bytes = png_filtered_row_bytes(std::size_t(width), depth, values);
   const std::size_t window_rows = (DEFLATE_WINDOW + row_bytes - 1) / row_bytes;
   return int(std::min<std::int64_t>(std::int64_t(window_rows) + 1, height - 1));
}

std::uint64_t png_encoder_memory(std::int64_t width, const BAND_RING_SHAPE &ring, int threads, int depth,
                                 int values)
{
   const std::uint64_t row_bytes =
      png_filtered_row_bytes(std::size_t(std::max<std::int64_t>(width, 1)), depth, values);
   const std::uint64_t band = std::uint64_t(ring.band_rows) * row_bytes;
   const std::uint64_t compressed = band + band / 64 + 4096; // beyond deflateBound()
   const std::uint64_t filtered = std::uint64_t(ring.rows_above) * row_bytes + band;
   const std::uint64_t workers = std::uint64_t(std::max(1, std::min(threads, ring.slots)));
   return workers * (filtered + compressed + PNG_ZLIB_BYTES) + std::uint64_t(ring.slots) * compressed;
}

PNG_ENCODER::PNG_ENCODER() : state_(new STATE) {}

PNG_ENCODER::~PNG_ENCODER() = default;

std::string PNG_ENCODER::fail(const std::string &problem)
{
   STATE &s = *state_;
   if (s.problem.empty())
      s.problem = s.sink && s.sink->error() ? std::strerror(s.sink->error()) : problem;
   return s.problem;
}

std::string PNG_ENCODER::start(BYTE_SINK &sink, std::int64_t width, std::int64_t height,
                               int compression, int depth, int values)
{
   STATE &s = *state_;
   if (s.sink)
      return "the PNG encoder was started twice";
   if (width < 1 || height < 1 || width > PNG_MAX_SIDE || height > PNG_MAX_SIDE)
      return "a PNG image is 1 to 2147483647 pixels a side";
   if (compression < 0 || compression > 9)
      return "the PNG compression level is 0 to 9";
   if (depth != 8 && depth != 16)
      return "a PNG image here is of 8 or 16 bits a channel";
   if (values != 3 && values != 4)
      return "a PNG image here is RGB or RGBA";
   s.sink = &sink;
   s.width = width;
   s.height = height;
   s.compression = compression;
   s.depth = depth;
   s.values = values;
   s.row_bytes = png_filtered_row_bytes(std::size_t(width), depth, values);
   s.rows_above = png_rows_above(width, height, compression, depth, values);

   std::uint8_t header[13];
   put_big_endian(std::uint32_t(width), header);
   put_big_endian(std::uint32_t(height), header + 4);
   header[8] = std::uint8_t(depth); // bits a channel
   header[9] = values == 4 ? 6 : 2; // RGBA or RGB
   header[10] = 0; // deflate
   header[11] = 0; // PNG's five filters
   header[12] = 0; // not interlaced
   const std::uint8_t perceptual = 0;
   if (!sink.write(SIGNATURE, sizeof SIGNATURE) || !write_chunk(sink, "IHDR", header, sizeof header) ||
       !write_chunk(sink, "sRGB", &perceptual, 1))
      return fail("the PNG header could not be written");
   return "";
}

int PNG_ENCODER::rows_above() const
{
   return state_->rows_above;
}

void PNG_ENCODER::encode_band(const BAND &band)
{
   STATE &s = *state_;
   ENCODED result;
   try {
      std::unique_ptr<WORKER> worker = s.take_worker();
      result.problem = s.encode(band, *worker, &result.piece);
      s.give_back(std::move(worker));
   } catch (const std::bad_alloc &) {
      result.piece = DEFLATE_PIECE();
      result.problem = "not enough memory";
   }
   std::lock_guard<std::mutex> lock(s.mutex);
   try {
      s.encoded[band.top] = std::move(result);
   } catch (const std::bad_alloc &) {
      s.band_lost = true; // write_band() finds no band, and says why
   }
}

std::string PNG_ENCODER::write_band(const BAND &band)
{
   STATE &s = *state_;
   if (!s.sink)
      return "the PNG file was not started";
   if (!s.problem.empty())
      return s.problem;
   ENCODED band_bytes;
   {
      std::lock_guard<std::mutex> lock(s.mutex);
      auto found = s.encoded.find(band.top);
      if (found == s.encoded.end())
         return fail(s.band_lost ? "not enough memory" : "a band was written before it was encoded");
      band_bytes = std::move(found->second);
      s.encoded.erase(found);
   }
   if (band.top != s.rows_written || band.rows < 1 || band.top + band.rows > s.height)
      return fail("the bands were written out of order");
   if (!band_bytes.problem.empty())
      return fail(band_bytes.problem);

   DEFLATE_PIECE &piece = band_bytes.piece;
   s.adler = s.rows_written == 0 ? piece.adler
                                 : adler32_combine(s.adler, piece.adler, z_off_t(piece.size));
   if (s.rows_written == 0) {
      const auto head = zlib_stream_header(s.compression);
      piece.bytes.insert(piece.bytes.begin(), head.begin(), head.end());
   }
   s.rows_written += band.rows;
   if (s.rows_written == s.height) {
      std::uint8_t trailer[4];
      put_big_endian(std::uint32_t(s.adler), trailer);
      piece.bytes.insert(piece.bytes.end(), trailer, trailer + 4);
   }
   if (!s.write_idat(piece.bytes))
      return fail("the PNG data could not be written");
   return "";
}

std::string PNG_ENCODER::finish()
{
   STATE &s = *state_;
   if (!s.sink)
      return "the PNG file was not started";
   if (!s.problem.empty())
      return s.problem;
   if (s.rows_written != s.height)
      return fail("the picture's rows were not all written");
   if (!write_chunk(*s.sink, "IEND", nullptr, 0))
      return fail("the PNG end could not be written");
   return "";
}

} // namespace velmora
