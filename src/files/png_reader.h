// A PNG picture read a few rows at a time with libpng, for light laid over it
// in bands: the picture is never whole in memory.
//
// Every PNG colour type and bit depth comes out as 8- or 16-bit values of 1
// to 4 channels (grey, grey and alpha, RGB, RGBA), as GRADIENT_PICTURE holds
// them: palettes expanded to RGB, a tRNS chunk to an alpha channel, grey of
// 1, 2 or 4 bits to 8; 16-bit values in the processor's byte order. Colour
// profiles and gamma are not applied: the codes are taken as sRGB, as they
// are. Interlaced pictures are refused: their rows come in seven passes over
// the whole picture, which would have to be held.
//
// libpng reports errors with longjmp(): its calls stay in png_reader.cpp's
// small C-style functions, with no C++ object between a setjmp() and them.
#ifndef VELMORA_PNG_READER_H
#define VELMORA_PNG_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// What a reader holds beside the rows it is given: libpng's rows (the one
// read, the one above, each at most 8 bytes a pixel, and a third for its
// transformations) and its inflater and buffers.
std::uint64_t png_reader_memory(std::int64_t width);

class PNG_READER {
 public:
   PNG_READER();
   ~PNG_READER();
   PNG_READER(const PNG_READER &) = delete;
   PNG_READER &operator=(const PNG_READER &) = delete;

   // Opens the file and reads its header. Returns "" or what is wrong, as a
   // message to follow the file's name ("not a PNG file", "cannot open: No
   // such file or directory", "interlaced pictures are not read; save it
   // without interlacing").
   std::string open(const std::string &path);

   int width() const;
   int height() const;
   int depth() const;    // 8 or 16 bits a value
   int channels() const; // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA

   // Reads the next `count` rows into `values` (uint8_t values at depth 8,
   // uint16_t at 16), each row `stride` values after the one before. After
   // the last row, reads the rest of the file, so that a damaged or cut end
   // is found too. Returns "" or what went wrong; after a failure, nothing
   // more is read.
   std::string read_rows(void *values, std::ptrdiff_t stride, int count);

   // The first failure, "" if none.
   const std::string &problem() const;

   struct STATE; // inside png_reader.cpp

 private:
   std::string fail(const std::string &problem);

   std::unique_ptr<STATE> state_;
};

} // namespace velmora

#endif // VELMORA_PNG_READER_H
