// One zlib stream made of pieces that are compressed apart, on as many
// threads as there are, and joined in order. Each piece is raw deflate that
// ends on a byte boundary (an empty stored block, as zlib's Z_SYNC_FLUSH
// writes it; the last piece ends the stream instead) and takes the 32 KiB of
// data before it as its dictionary, so the joined pieces decode as one stream
// and lose next to nothing against one compressed in one go. The caller
// writes the stream's two header bytes (zlib_stream_header()) before the
// first piece and the Adler-32 of all the data after the last, combined from
// the pieces' with adler32_combine().
//
// Which deflate: at level 0 stored blocks; at levels 1..9 each piece is run-
// length coded (zlib's Z_RLE strategy, which looks one byte back only) where
// that does about as well as the level's own search, and gets the level's
// search otherwise. Filtered rows of smooth light are mostly runs: there run-
// length coding is several times faster than level 6 for a few per cent more
// bytes, or fewer. Pictures with repeats that runs miss (a pattern every
// pixel, a row like an earlier one) keep the level's search. See the choice
// in deflate_pieces.cpp.
#ifndef VELMORA_DEFLATE_PIECES_H
#define VELMORA_DEFLATE_PIECES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// How far back deflate looks: the dictionary a piece takes.
const std::size_t DEFLATE_WINDOW = 32768;

struct DEFLATE_PIECE {
   std::vector<std::uint8_t> bytes; // the compressed piece
   std::uint32_t adler = 1;         // Adler-32 of its uncompressed data
   std::uint64_t size = 0;          // how many bytes that data has
};

// The two bytes that start a zlib stream with a 32 KiB window whose data is
// compressed at `level` (0..9).
std::array<std::uint8_t, 2> zlib_stream_header(int level);

// Compresses pieces one at a time at one level; keeps zlib's state between
// pieces. One per thread: it is not safe to share while it works.
class PIECE_DEFLATER {
 public:
   explicit PIECE_DEFLATER(int level); // 0..9; throws std::bad_alloc
   ~PIECE_DEFLATER();
   PIECE_DEFLATER(const PIECE_DEFLATER &) = delete;
   PIECE_DEFLATER &operator=(const PIECE_DEFLATER &) = delete;

   // Compresses `size` bytes of data into *piece. `window` holds the
   // window_size bytes (at most DEFLATE_WINDOW) that come before the data in
   // the stream: the end of the previous pieces' data, none for the first.
   // `last` ends the stream with this piece. Returns false when zlib fails;
   // throws std::bad_alloc when memory for the piece runs out.
   bool compress(const std::uint8_t *window, std::size_t window_size, const std::uint8_t *data,
                 std::size_t size, bool last, DEFLATE_PIECE *piece);

   struct STREAMS; // zlib's, inside deflate_pieces.cpp

 private:
   int level_;
   std::unique_ptr<STREAMS> streams_;
};

} // namespace velmora

#endif // VELMORA_DEFLATE_PIECES_H
