// Pieces compressed apart and joined in order make one zlib stream that
// zlib's own inflate takes back to the data, Adler-32 and all: for data that
// runs suit, data with a pattern runs miss, and noise that does not compress;
// at every kind of level; with pieces shorter than the window, longer than
// it, and the whole data in one.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "files/deflate_pieces.h"

namespace {

using namespace velmora;
using Bytes = std::vector<std::uint8_t>;

// Mostly zeros with short steps: filtered smooth light.
Bytes smooth(std::size_t size)
{
   Bytes data(size);
   for (std::size_t i = 0; i < size; i++)
      data[i] = i % 97 == 0 || i % 251 < 3 ? std::uint8_t(1 + i % 3) : 0;
   return data;
}

// The same three bytes over and over, now and then another three.
Bytes pattern(std::size_t size)
{
   Bytes data(size);
   for (std::size_t i = 0; i < size; i++)
      data[i] = std::uint8_t((i / 3000) % 2 ? "\x01\x00\xff"[i % 3] : "\x02\x05\x00"[i % 3]);
   return data;
}

Bytes noise(std::size_t size)
{
   std::mt19937 rng(7);
   Bytes data(size);
   for (auto &b : data)
      b = std::uint8_t(rng());
   return data;
}

// The data cut into pieces of piece_size, compressed apart and joined.
Bytes joined_stream(const Bytes &data, std::size_t piece_size, int level)
{
   const auto header = zlib_stream_header(level);
   Bytes stream(header.begin(), header.end());
   PIECE_DEFLATER deflater(level);
   uLong adler = 1;
   for (std::size_t at = 0; at < data.size(); at += piece_size) {
      const std::size_t size = std::min(piece_size, data.size() - at);
      const std::size_t window = std::min(at, DEFLATE_WINDOW);
      DEFLATE_PIECE piece;
      EXPECT_TRUE(deflater.compress(data.data() + at - window, window, data.data() + at, size,
                                    at + size == data.size(), &piece));
      EXPECT_EQ(piece.size, size);
      adler = adler32_combine(adler, piece.adler, z_off_t(piece.size));
      stream.insert(stream.end(), piece.bytes.begin(), piece.bytes.end());
   }
   for (int shift = 24; shift >= 0; shift -= 8)
      stream.push_back(std::uint8_t(adler >> shift));
   return stream;
}

TEST(DeflatePieces, JoinedPiecesInflateToTheData)
{
   const std::size_t SIZE = 200000;
   const struct {
      const char *what;
      Bytes data;
   } kinds[] = {{"smooth", smooth(SIZE)}, {"pattern", pattern(SIZE)}, {"noise", noise(SIZE)}};
   for (const auto &kind : kinds)
      for (const int level : {0, 1, 6, 9})
         for (const std::size_t piece_size : {std::size_t(1000), std::size_t(40000), std::size_t(90000), SIZE}) {
            const Bytes stream = joined_stream(kind.data, piece_size, level);
            Bytes back(SIZE + 1);
            uLongf back_size = uLongf(back.size());
            EXPECT_EQ(uncompress(back.data(), &back_size, stream.data(), uLong(stream.size())), Z_OK)
               << kind.what << " at level " << level << " in pieces of " << piece_size;
            back.resize(back_size);
            EXPECT_TRUE(back == kind.data) << kind.what << " at level " << level << " in pieces of " << piece_size;
         }
}

// Each piece takes the data before it as its dictionary: noise that repeats
// within the window costs its bytes once, however small the pieces.
TEST(DeflatePieces, TheWindowCarriesOverFromPieceToPiece)
{
   const Bytes once = noise(20000);
   Bytes data;
   for (int i = 0; i < 15; i++)
      data.insert(data.end(), once.begin(), once.end());
   for (const int level : {1, 6}) {
      const std::size_t whole = joined_stream(data, data.size(), level).size();
      const std::size_t in_pieces = joined_stream(data, 5000, level).size();
      EXPECT_LT(whole, once.size() * 5 / 4) << "level " << level;
      EXPECT_LT(in_pieces, whole + 60 * 100) << "level " << level << ": 60 pieces";
   }
}

} // namespace
