// The PNG reader on pictures of every kind that libpng writes (grey, grey and
// alpha, RGB, RGBA, palettes; 1 to 16 bits; tRNS chunks), read in uneven
// pieces of rows into rows with gaps, against what PNG's rules make of them;
// and damaged, cut, foreign, missing and interlaced files, each refused with
// its own message.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/png_reader.h"
#include "support/png_writer.h"
#include "support/scratch.h"

namespace {

using velmora::PNG_READER;

const PngKind KINDS[] = {
   {"grey 1", PNG_COLOR_TYPE_GRAY, 1},
   {"grey 2", PNG_COLOR_TYPE_GRAY, 2},
   {"grey 4 with tRNS", PNG_COLOR_TYPE_GRAY, 4, true},
   {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
   {"grey 8 with tRNS", PNG_COLOR_TYPE_GRAY, 8, true},
   {"grey 16", PNG_COLOR_TYPE_GRAY, 16},
   {"grey 16 with tRNS", PNG_COLOR_TYPE_GRAY, 16, true},
   {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
   {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
   {"RGB 8", PNG_COLOR_TYPE_RGB, 8},
   {"RGB 8 with tRNS", PNG_COLOR_TYPE_RGB, 8, true},
   {"RGB 16", PNG_COLOR_TYPE_RGB, 16},
   {"RGB 16 with tRNS", PNG_COLOR_TYPE_RGB, 16, true},
   {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
   {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
   {"palette 1", PNG_COLOR_TYPE_PALETTE, 1},
   {"palette 4 with tRNS", PNG_COLOR_TYPE_PALETTE, 4, false, true},
   {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
   {"palette 8 with tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
};

// Every row of an opened picture, read 1, 3 and then the rest at a time into
// rows 5 values longer than the picture's; the values in order.
std::vector<unsigned> read_all(PNG_READER &reader, std::string *problem)
{
   const std::size_t row = std::size_t(reader.width() * reader.channels()), stride = row + 5;
   const std::size_t rows = std::size_t(reader.height());
   std::vector<std::uint8_t> v8(stride * rows);
   std::vector<std::uint16_t> v16(stride * rows);
   const int pieces[] = {1, 3, reader.height() - 4};
   int done = 0;
   for (int count : pieces) {
      const std::size_t at = std::size_t(done) * stride;
      *problem = reader.read_rows(reader.depth() == 16 ? static_cast<void *>(v16.data() + at)
                                                       : static_cast<void *>(v8.data() + at),
                                  std::ptrdiff_t(stride), count);
      if (!problem->empty())
         return {};
      done += count;
   }
   std::vector<unsigned> out;
   for (std::size_t y = 0; y < rows; y++)
      for (std::size_t i = 0; i < row; i++)
         out.push_back(reader.depth() == 16 ? v16[y * stride + i] : v8[y * stride + i]);
   return out;
}

TEST(PngReader, EveryKindComesOutExpanded)
{
   Scratch scratch;
   const int W = 23, H = 11;
   for (const PngKind &kind : KINDS) {
      ASSERT_TRUE(write_test_png(scratch.file("in.png"), kind, W, H)) << kind.name;
      const ExpandedPng expected = expanded_test_png(kind, W, H);
      PNG_READER reader;
      ASSERT_EQ(reader.open(scratch.file("in.png")), "") << kind.name;
      EXPECT_EQ(reader.width(), W);
      EXPECT_EQ(reader.height(), H);
      EXPECT_EQ(reader.depth(), expected.depth) << kind.name;
      ASSERT_EQ(reader.channels(), expected.channels) << kind.name;
      std::string problem;
      EXPECT_TRUE(read_all(reader, &problem) == expected.values) << kind.name;
      EXPECT_EQ(problem, "") << kind.name;
      EXPECT_EQ(reader.problem(), "") << kind.name;
   }
}

// The chunks of a PNG file: where each starts (its length field) and its type.
struct Chunk {
   std::size_t at, length;
   std::string type;
};
std::vector<Chunk> chunks_of(const std::string &png)
{
   std::vector<Chunk> chunks;
   for (std::size_t at = 8; at + 12 <= png.size();) {
      const auto byte = [&](std::size_t i) { return std::size_t(std::uint8_t(png[at + i])); };
      const std::size_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
      chunks.push_back({at, length, png.substr(at + 4, 4)});
      at += 12 + length;
   }
   return chunks;
}

const Chunk &chunk_named(const std::vector<Chunk> &chunks, const std::string &type)
{
   for (const Chunk &c : chunks)
      if (c.type == type)
         return c;
   static const Chunk none = {0, 0, ""};
   ADD_FAILURE() << "no " << type << " chunk";
   return none;
}

TEST(PngReader, BrokenFilesAreRefusedWithTheirReasons)
{
   Scratch scratch;
   const PngKind rgb = {"RGB 8", PNG_COLOR_TYPE_RGB, 8};
   // Large enough for several IDAT chunks: libpng writes 8 KiB a chunk.
   ASSERT_TRUE(write_test_png(scratch.file("good.png"), rgb, 300, 200, nullptr, 0));
   const std::string good = slurp(scratch / "good.png");
   const std::vector<Chunk> chunks = chunks_of(good);
   const Chunk &idat = chunk_named(chunks, "IDAT"), &iend = chunk_named(chunks, "IEND");
   std::string bad_crc = good, bad_header_crc = good;
   bad_crc[idat.at + 8 + idat.length] ^= 1;
   bad_header_crc[8 + 8 + 13] ^= 1; // IHDR's CRC
   // A text chunk after the header whose CRC is wrong: ancillary, damaged all the same.
   const std::string text_chunk = std::string("\0\0\0\x04tEXta\0bc", 12) + "\x01\x02\x03\x04";
   const std::string bad_text_crc = good.substr(0, 33) + text_chunk + good.substr(33);
   const std::string cut = "cannot read the picture: the file ends too soon: it is cut short";
   const struct {
      const char *what;
      std::string bytes;    // the file ("" with no file: missing)
      bool opens;           // the header is read well; the rows fail
      std::string message;
   } cases[] = {
      {"cut in the header", good.substr(0, 20), false, cut},
      {"cut in the first image data", good.substr(0, idat.at + 100), true, cut},
      {"cut before its end chunk", good.substr(0, iend.at), true, cut},
      {"a damaged image data chunk", bad_crc, true, "cannot read the picture: IDAT: CRC error"},
      {"a damaged header", bad_header_crc, false, "cannot read the picture: IHDR: CRC error"},
      {"a damaged text chunk", bad_text_crc, false, "cannot read the picture: tEXt: CRC error"},
      {"text", "size 10 10\npoint 1 1 255 0 0 5\n", false, "not a PNG file"},
      {"empty", "", false, "not a PNG file"},
      {"the signature alone", good.substr(0, 8), false, cut},
      {"missing", "", false, "cannot open: No such file or directory"},
   };
   for (const auto &c : cases) {
      const std::string path = scratch.file("broken.png");
      std::remove(path.c_str());
      if (std::string(c.what) != "missing")
         scratch.write("broken.png", c.bytes);
      PNG_READER reader;
      const std::string opened = reader.open(path);
      EXPECT_EQ(opened, c.opens ? "" : c.message) << c.what;
      if (!c.opens)
         continue;
      std::string problem;
      read_all(reader, &problem);
      EXPECT_EQ(problem, c.message) << c.what;
      EXPECT_EQ(reader.problem(), c.message) << c.what;
      std::uint8_t row[900];
      EXPECT_EQ(reader.read_rows(row, 900, 1), c.message) << c.what << ": nothing more is read";
   }
}

TEST(PngReader, InterlacedPicturesAreRefused)
{
   Scratch scratch;
   PngKind kind = {"RGBA 8, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8};
   kind.interlaced = true;
   ASSERT_TRUE(write_test_png(scratch.file("in.png"), kind, 20, 20));
   PNG_READER reader;
   EXPECT_EQ(reader.open(scratch.file("in.png")), "interlaced pictures are not read; save it without interlacing");
}

} // namespace
