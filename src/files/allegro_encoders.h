// BMP and TGA files from Allegro 4's own encoders (save_bmp_pf() and
// save_tga_pf()), writing into a BYTE_SINK through a PACKFILE whose every
// write goes to the sink: a failed write cannot go unnoticed, whatever the
// encoder itself checks. The bitmap is written as Allegro writes it: 24-bit
// BMP, and uncompressed 32-bit TGA, from a 32-bit bitmap.
#ifndef VELMORA_ALLEGRO_ENCODERS_H
#define VELMORA_ALLEGRO_ENCODERS_H

#include "files/byte_sink.h"

#include <string>

struct BITMAP;

namespace velmora {

// Writes the bitmap as a BMP file. Returns "" or what went wrong.
std::string write_bmp(BITMAP *bitmap, BYTE_SINK &sink);

// Writes the bitmap as a TGA file. Returns "" or what went wrong.
std::string write_tga(BITMAP *bitmap, BYTE_SINK &sink);

} // namespace velmora

#endif // VELMORA_ALLEGRO_ENCODERS_H
