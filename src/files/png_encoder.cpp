// libpng reports errors with longjmp(): every call into it sits alone in a
// small function with its own setjmp(), and no C++ object with a destructor
// lives in those frames, so the jump skips nothing that needs running.

#include "files/png_encoder.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace velmora {

struct PNG_ENCODER::LIBPNG {
   png_structp png = nullptr;
   png_infop info = nullptr;
   BYTE_SINK *sink = nullptr;
   char message[200] = "";
   bool failed = false;
};

namespace {

[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
   auto *p = static_cast<PNG_ENCODER::LIBPNG *>(png_get_error_ptr(png));
   if (!p->message[0])
      std::snprintf(p->message, sizeof p->message, "%s", message);
   png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length)
{
   auto *p = static_cast<PNG_ENCODER::LIBPNG *>(png_get_io_ptr(png));
   if (!p->sink->write(data, length))
      png_error(png, "the bytes could not be written");
}

void on_flush(png_structp) {} // the sink's owner flushes once at the end

bool write_header(PNG_ENCODER::LIBPNG *p, png_uint_32 width, png_uint_32 height, int compression, int depth)
{
   if (setjmp(png_jmpbuf(p->png)))
      return false;
   png_set_write_fn(p->png, p, on_write, on_flush);
   // PNG's own limits, not libpng's default of a million a side.
   png_set_user_limits(p->png, PNG_MAX_SIDE, PNG_MAX_SIDE);
   png_set_IHDR(p->png, p->info, width, height, depth, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
   png_set_sRGB(p->png, p->info, PNG_sRGB_INTENT_PERCEPTUAL);
   png_set_compression_level(p->png, compression);
   png_write_info(p->png, p->info);
   if (depth == 16) {
      // Rows of 16-bit values in the processor's order; PNG's is big-endian.
      if (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
         png_set_swap(p->png);
      return true;
   }
   png_set_filler(p->png, 0, PNG_FILLER_AFTER); // the rows' fourth byte is dropped
   return true;
}

bool write_one_row(PNG_ENCODER::LIBPNG *p, const void *row)
{
   if (setjmp(png_jmpbuf(p->png)))
      return false;
   png_write_row(p->png, static_cast<png_const_bytep>(row));
   return true;
}

bool write_end(PNG_ENCODER::LIBPNG *p)
{
   if (setjmp(png_jmpbuf(p->png)))
      return false;
   png_write_end(p->png, p->info);
   return true;
}

} // namespace

PNG_ENCODER::~PNG_ENCODER()
{
   if (png_) {
      png_destroy_write_struct(&png_->png, &png_->info);
      delete png_;
   }
}

std::string PNG_ENCODER::problem(const char *fallback) const
{
   if (sink_ && sink_->error())
      return std::strerror(sink_->error());
   if (png_ && png_->message[0])
      return png_->message;
   return fallback;
}

std::string PNG_ENCODER::start(BYTE_SINK &sink, std::int64_t width, std::int64_t height,
                               int compression, int depth)
{
   if (png_)
      return "the PNG encoder was started twice";
   if (width < 1 || height < 1 || width > PNG_MAX_SIDE || height > PNG_MAX_SIDE)
      return "a PNG image is 1 to 2147483647 pixels a side";
   if (compression < 0 || compression > 9)
      return "the PNG compression level is 0 to 9";
   if (depth != 8 && depth != 16)
      return "a PNG image here is of 8 or 16 bits a channel";
   sink_ = &sink;
   png_ = new LIBPNG;
   png_->sink = &sink;
   png_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, png_, on_error, on_warning);
   if (png_->png)
      png_->info = png_create_info_struct(png_->png);
   if (!png_->png || !png_->info) {
      png_->failed = true;
      return std::strerror(ENOMEM);
   }
   if (!write_header(png_, png_uint_32(width), png_uint_32(height), compression, depth)) {
      png_->failed = true;
      return problem("libpng could not start the file");
   }
   return "";
}

std::string PNG_ENCODER::write_row(const std::uint32_t *pixels)
{
   return write_any_row(pixels);
}

std::string PNG_ENCODER::write_row16(const std::uint16_t *channels)
{
   return write_any_row(channels);
}

std::string PNG_ENCODER::write_any_row(const void *row)
{
   if (!png_ || png_->failed)
      return problem("the PNG file was not started");
   if (!write_one_row(png_, row)) {
      png_->failed = true;
      return problem("libpng could not write a row");
   }
   return "";
}

std::string PNG_ENCODER::finish()
{
   if (!png_ || png_->failed)
      return problem("the PNG file was not started");
   if (!write_end(png_)) {
      png_->failed = true;
      return problem("libpng could not end the file");
   }
   return "";
}

} // namespace velmora
