// Inside pack_rgb.cpp's table: the plain way that every vector way finishes
// its tail with, and the vector ways, each in a file of its own built only
// for its processor family (pack_rgb_ssse3.cpp on x86-64, pack_rgb_neon.cpp
// on AArch64).
#ifndef VELMORA_BINDINGS_PACK_RGB_WAYS_H
#define VELMORA_BINDINGS_PACK_RGB_WAYS_H

#include <cstddef>

namespace velmora {

// Four pixels at a time as one 64-bit and one 32-bit store (little-endian;
// byte by byte elsewhere).
void pack_words(const unsigned char *rgba, std::size_t count, unsigned char *rgb);

// Sixteen pixels at a time with SSSE3 byte shuffles, where ssse3_runs().
bool ssse3_runs();
void pack_ssse3(const unsigned char *rgba, std::size_t count, unsigned char *rgb);

// Sixteen pixels at a time with NEON's interleaving loads and stores.
void pack_neon(const unsigned char *rgba, std::size_t count, unsigned char *rgb);

} // namespace velmora

#endif // VELMORA_BINDINGS_PACK_RGB_WAYS_H
