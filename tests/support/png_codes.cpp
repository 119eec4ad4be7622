/*
 * Decodes an RGB PNG held in memory into plain integer codes, with no change of depth or colour.
 * read_png_codes() hands libpng a cursor over the caller's string, libpng pulls the file through
 * read_bytes(), and the decoded rows are copied out before the libpng structs that own them are
 * destroyed.
 */
#include "support/png_codes.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

struct PngBytes {
   const std::string *bytes;
   std::size_t at;
};

void read_bytes(png_structp png, png_bytep data, png_size_t n)
{
   auto *from = static_cast<PngBytes *>(png_get_io_ptr(png));
   if (from->at + n > from->bytes->size())
      png_error(png, "the file ends too soon");
   std::memcpy(data, from->bytes->data() + from->at, n);
   from->at += n;
}

} // namespace

// libpng reports errors with longjmp(): no C++ object is made between the
// setjmp() and the calls that may jump back to it (16-bit values are
// big-endian in the file).
bool read_png_codes(const std::string &bytes, PngCodes *out)
{
   png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
   png_infop info = png ? png_create_info_struct(png) : nullptr;
   PngBytes from = {&bytes, 0};
   // setjmp() gives 0 at first and comes back non-zero when a later libpng call fails, so this one
   // branch frees the structs after a failed creation and after a bad file alike.
   if (!png || !info || setjmp(png_jmpbuf(png))) {
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
   }
   png_set_read_fn(png, &from, read_bytes);
   png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
   const bool rgb = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB;
   out->width = int(png_get_image_width(png, info));
   out->height = int(png_get_image_height(png, info));
   out->depth = png_get_bit_depth(png, info);
   png_bytepp rows = png_get_rows(png, info);
   const bool ok = rgb && (out->depth == 8 || out->depth == 16);
   if (ok)
      for (int y = 0; y < out->height; y++)
         for (int i = 0; i < out->width * 3; i++)
            out->codes.push_back(out->depth == 8 ? rows[y][i] : rows[y][2 * i] << 8 | rows[y][2 * i + 1]);
   png_destroy_read_struct(&png, &info, nullptr);
   return ok;
}
