/*
 * Reads PNG files back through libpng in three ways. The two frame readers start libpng's
 * simplified reader on a path or on bytes and share finish_reading(), which packs 8-bit RGB into
 * words. read_png_codes() decodes a whole picture without conversion, fed by read_bytes() from a
 * string. PngRows keeps a file open and decodes one row for each read(), so its constructor must
 * have accepted the picture first.
 */
#include "support/png_reader.h"

#include <csetjmp>
#include <cstring>

namespace {

// Reads what png_image_begin_read_*() started, as RGB.
Frame finish_reading(png_image &image)
{
   Frame frame;
   // The format is set before the buffer is sized, because PNG_IMAGE_SIZE() depends on it: a 2 x 2
   // picture as RGB takes 12 bytes.
   image.format = PNG_FORMAT_RGB;
   std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
   if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
      return frame;
   frame = Frame(int(image.width), int(image.height));
   for (std::size_t i = 0; i < frame.pixels.size(); i++)
      frame.pixels[i] = std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
   return frame;
}

// Where libpng reads read_png_codes()'s bytes from.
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

// The simplified reader needs a zeroed struct with its version filled in before a begin call.
png_image empty_image()
{
   png_image image;
   std::memset(&image, 0, sizeof image);
   image.version = PNG_IMAGE_VERSION;
   return image;
}

} // namespace

Frame read_png_frame(const std::string &path)
{
   png_image image = empty_image();
   if (!png_image_begin_read_from_file(&image, path.c_str()))
      return Frame();
   return finish_reading(image);
}

Frame read_png_frame_bytes(const std::string &bytes)
{
   png_image image = empty_image();
   if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
      return Frame();
   return finish_reading(image);
}

// libpng reports errors with longjmp(): no C++ object is made between the
// setjmp() and the calls that may jump back to it (16-bit values are
// big-endian in the file).
bool read_png_codes(const std::string &bytes, PngCodes *out)
{
   png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
   png_infop info = png ? png_create_info_struct(png) : nullptr;
   PngBytes from = {&bytes, 0};
   if (!png || !info || setjmp(png_jmpbuf(png))) {
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
   }
   png_set_read_fn(png, &from, read_bytes);
   // Raises libpng's default limits on width and height to 2^31 - 1, the largest a PNG can state.
   png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
   png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
   const int type = png_get_color_type(png, info);
   const bool rgb = type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA;
   out->channels = type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
   out->width = int(png_get_image_width(png, info));
   out->height = int(png_get_image_height(png, info));
   out->depth = png_get_bit_depth(png, info);
   png_bytepp rows = png_get_rows(png, info);
   const bool ok = rgb && (out->depth == 8 || out->depth == 16);
   // Codes are appended, so *out should come in with an empty vector. At 16 bits, the bytes 0x12
   // 0x34 become 0x1234.
   if (ok)
      for (int y = 0; y < out->height; y++)
         for (int i = 0; i < out->width * out->channels; i++)
            out->codes.push_back(out->depth == 8 ? rows[y][i] : rows[y][2 * i] << 8 | rows[y][2 * i + 1]);
   png_destroy_read_struct(&png, &info, nullptr);
   return ok;
}

PngRows::PngRows(const std::string &path)
{
   file_ = std::fopen(path.c_str(), "rb");
   if (!file_)
      return;
   png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
   info_ = png_ ? png_create_info_struct(png_) : nullptr;
   // An error in the header jumps back here and the constructor returns normally with width still
   // 0, so read() refuses and the destructor still cleans up.
   if (!info_ || setjmp(png_jmpbuf(png_)))
      return;
   png_set_user_limits(png_, 0x7fffffff, 0x7fffffff);
   png_init_io(png_, file_);
   png_read_info(png_, info_);
   if (png_get_color_type(png_, info_) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png_, info_) == 8 &&
       png_get_interlace_type(png_, info_) == PNG_INTERLACE_NONE) {
      width = png_get_image_width(png_, info_);
      height = png_get_image_height(png_, info_);
   }
}

PngRows::~PngRows()
{
   png_destroy_read_struct(&png_, &info_, nullptr);
   if (file_)
      std::fclose(file_);
}

bool PngRows::read(std::vector<std::uint32_t> *row)
{
   if (width == 0)
      return false;
   bytes_.resize(std::size_t(width) * 3);
   // The jump target set in the constructor died with its stack frame, so each call sets its own
   // before libpng can fail.
   if (setjmp(png_jmpbuf(png_)))
      return false;
   png_read_row(png_, bytes_.data(), nullptr);
   row->resize(width);
   for (std::size_t x = 0; x < width; x++)
      (*row)[x] = std::uint32_t(bytes_[3 * x]) << 16 | std::uint32_t(bytes_[3 * x + 1]) << 8 | bytes_[3 * x + 2];
   return true;
}
