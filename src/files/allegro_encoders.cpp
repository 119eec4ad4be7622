#include "files/allegro_encoders.h"

#include <allegro.h>

#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

// A write-only PACKFILE over a sink. Reading and seeking fail; writing stops
// at the sink's first failure, which stays recorded in the sink.
int sink_close(void *) { return 0; }
int sink_getc(void *) { return EOF; }
int sink_ungetc(int, void *) { return EOF; }
long sink_fread(void *, long, void *) { return 0; }
int sink_fseek(void *, int) { return -1; }
int sink_feof(void *) { return 1; }

int sink_putc(int c, void *userdata)
{
   const unsigned char byte = static_cast<unsigned char>(c);
   return static_cast<BYTE_SINK *>(userdata)->write(&byte, 1) ? byte : EOF;
}

long sink_fwrite(const void *bytes, long n, void *userdata)
{
   if (n <= 0)
      return 0;
   return static_cast<BYTE_SINK *>(userdata)->write(bytes, std::size_t(n)) ? n : 0;
}

int sink_ferror(void *userdata)
{
   return static_cast<BYTE_SINK *>(userdata)->error();
}

const PACKFILE_VTABLE SINK_VTABLE = {sink_close, sink_getc,  sink_ungetc, sink_fread, sink_putc,
                                     sink_fwrite, sink_fseek, sink_feof,   sink_ferror};

using ALLEGRO_ENCODER = int (*)(PACKFILE *, BITMAP *, const RGB *);

std::string write_with(ALLEGRO_ENCODER encode, BITMAP *bitmap, BYTE_SINK &sink)
{
   PACKFILE *file = pack_fopen_vtable(&SINK_VTABLE, &sink);
   if (!file)
      return std::strerror(ENOMEM);
   *allegro_errno = 0; // the encoders report failure through it, and only through it
   const int encoded = encode(file, bitmap, nullptr);
   pack_fclose(file);
   if (sink.error())
      return std::strerror(sink.error());
   if (encoded != 0)
      return "Allegro could not encode the image";
   return "";
}

} // namespace

std::string write_bmp(BITMAP *bitmap, BYTE_SINK &sink)
{
   return write_with(save_bmp_pf, bitmap, sink);
}

std::string write_tga(BITMAP *bitmap, BYTE_SINK &sink)
{
   return write_with(save_tga_pf, bitmap, sink);
}

} // namespace velmora
