// libpng's calls are made in the C-style functions below, each with its own
// setjmp() and nothing but plain data in scope: a longjmp() from libpng never
// crosses a C++ frame with a destructor. Errors from libpng, and from the
// reading of the file, come back as the text in LIBPNG_READING::message.

#include "files/png_reader.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

const std::int64_t IDAT_BUFFER_BYTES = 64 << 10; // libpng's own buffers and zlib's window, and then some

// libpng's state and what its callbacks tell: plain data only.
struct LIBPNG_READING {
   std::FILE *file;
   png_structp png;
   png_infop info;
   char message[256];
};

void keep_message(LIBPNG_READING *r, const char *message)
{
   std::snprintf(r->message, sizeof r->message, "%s", message ? message : "libpng failed");
}

void on_error(png_structp png, png_const_charp message)
{
   LIBPNG_READING *r = static_cast<LIBPNG_READING *>(png_get_error_ptr(png));
   keep_message(r, message);
   std::longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp)
{
   // A warning leaves the picture readable (an odd ancillary chunk, say).
}

// libpng's reads from the file: a short read is an error, told apart as the
// file's end or the system's failure.
void read_file(png_structp png, png_bytep data, std::size_t count)
{
   LIBPNG_READING *r = static_cast<LIBPNG_READING *>(png_get_io_ptr(png));
   if (std::fread(data, 1, count, r->file) == count)
      return;
   if (std::ferror(r->file))
      png_error(png, std::strerror(errno ? errno : EIO));
   png_error(png, "the file ends too soon: it is cut short");
}

bool little_endian()
{
   const std::uint16_t one = 1;
   std::uint8_t first;
   std::memcpy(&first, &one, 1);
   return first == 1;
}

// Makes libpng's state, reads the header and sets the transformations to 8
// or 16 bits of 1 to 4 channels. 0, or -1 with the message.
int start_reading(LIBPNG_READING *r)
{
   r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, on_error, on_warning);
   r->info = r->png ? png_create_info_struct(r->png) : nullptr;
   if (!r->info) {
      keep_message(r, "not enough memory");
      return -1;
   }
   if (setjmp(png_jmpbuf(r->png)))
      return -1;
   png_set_read_fn(r->png, r, read_file);
   png_set_sig_bytes(r->png, 8);
   png_set_user_limits(r->png, 0x7fffffff, 0x7fffffff);
   // A damaged chunk is a damaged file, ancillary or not.
   png_set_crc_action(r->png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
   png_read_info(r->png, r->info);
   if (png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE)
      return 1;
   const int type = png_get_color_type(r->png, r->info), depth = png_get_bit_depth(r->png, r->info);
   if (type == PNG_COLOR_TYPE_PALETTE)
      png_set_palette_to_rgb(r->png);
   if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
      png_set_expand_gray_1_2_4_to_8(r->png);
   if (png_get_valid(r->png, r->info, PNG_INFO_tRNS))
      png_set_tRNS_to_alpha(r->png);
   if (depth == 16 && little_endian())
      png_set_swap(r->png);
   png_read_update_info(r->png, r->info);
   return 0;
}

// Reads `count` rows, `stride` bytes apart. 0, or -1 with the message.
int read_png_rows(LIBPNG_READING *r, unsigned char *first, std::ptrdiff_t stride, int count)
{
   if (setjmp(png_jmpbuf(r->png)))
      return -1;
   for (int row = 0; row < count; row++)
      png_read_row(r->png, first + row * stride, nullptr);
   return 0;
}

// Reads what follows the rows, up to IEND. 0, or -1 with the message.
int read_png_end(LIBPNG_READING *r)
{
   if (setjmp(png_jmpbuf(r->png)))
      return -1;
   png_read_end(r->png, nullptr);
   return 0;
}

} // namespace

std::uint64_t png_reader_memory(std::int64_t width)
{
   return 3 * (std::uint64_t(std::max<std::int64_t>(width, 1)) * 8 + 1) + IDAT_BUFFER_BYTES + (1 << 20);
}

struct PNG_READER::STATE {
   LIBPNG_READING r = {};
   int width = 0, height = 0, depth = 0, channels = 0;
   int rows_read = 0;
   std::string problem;

   ~STATE()
   {
      if (r.png)
         png_destroy_read_struct(&r.png, &r.info, nullptr);
      if (r.file)
         std::fclose(r.file);
   }
};

PNG_READER::PNG_READER() : state_(new STATE) {}

PNG_READER::~PNG_READER() = default;

std::string PNG_READER::fail(const std::string &problem)
{
   if (state_->problem.empty())
      state_->problem = problem;
   return state_->problem;
}

std::string PNG_READER::open(const std::string &path)
{
   STATE &s = *state_;
   if (s.r.file || !s.problem.empty())
      return fail("the picture was opened twice");
   s.r.file = std::fopen(path.c_str(), "rb");
   if (!s.r.file)
      return fail(std::string("cannot open: ") + std::strerror(errno));
   std::uint8_t signature[sizeof SIGNATURE];
   const std::size_t got = std::fread(signature, 1, sizeof signature, s.r.file);
   if (got != sizeof signature && std::ferror(s.r.file))
      return fail(std::string("cannot read: ") + std::strerror(errno));
   if (got != sizeof signature || std::memcmp(signature, SIGNATURE, sizeof SIGNATURE) != 0)
      return fail("not a PNG file");
   const int started = start_reading(&s.r);
   if (started < 0)
      return fail(std::string("cannot read the picture: ") + s.r.message);
   if (started > 0)
      return fail("interlaced pictures are not read; save it without interlacing");
   s.width = int(png_get_image_width(s.r.png, s.r.info));
   s.height = int(png_get_image_height(s.r.png, s.r.info));
   s.depth = png_get_bit_depth(s.r.png, s.r.info);
   s.channels = png_get_channels(s.r.png, s.r.info);
   return "";
}

int PNG_READER::width() const { return state_->width; }
int PNG_READER::height() const { return state_->height; }
int PNG_READER::depth() const { return state_->depth; }
int PNG_READER::channels() const { return state_->channels; }
const std::string &PNG_READER::problem() const { return state_->problem; }

std::string PNG_READER::read_rows(void *values, std::ptrdiff_t stride, int count)
{
   STATE &s = *state_;
   if (!s.problem.empty())
      return s.problem;
   if (!s.r.png || count < 0 || count > s.height - s.rows_read)
      return fail("the picture's rows were read beyond its height");
   const std::ptrdiff_t stride_bytes = stride * (s.depth / 8);
   if (read_png_rows(&s.r, static_cast<unsigned char *>(values), stride_bytes, count) != 0)
      return fail(std::string("cannot read the picture: ") + s.r.message);
   s.rows_read += count;
   if (s.rows_read == s.height && count > 0 && read_png_end(&s.r) != 0)
      return fail(std::string("cannot read the picture: ") + s.r.message);
   return "";
}

} // namespace velmora
