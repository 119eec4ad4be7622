// RGBA pixels (4 bytes each, red first) packed into RGB (3 bytes each): how
// the bindings turn the canvas call's 32-bit pixels into the Python module's
// arrays. The fastest way this processor has is chosen once.
#ifndef VELMORA_BINDINGS_PACK_RGB_H
#define VELMORA_BINDINGS_PACK_RGB_H

#include <cstddef>

namespace velmora {

// Packs count pixels from rgba into rgb; the two must not overlap.
void pack_rgb(const unsigned char *rgba, std::size_t count, unsigned char *rgb);

// Every way this build has, for the tests: each gives the same bytes.
struct PACK_RGB_WAY {
   const char *name;
   bool (*available)();
   void (*pack)(const unsigned char *rgba, std::size_t count, unsigned char *rgb);
};
extern const PACK_RGB_WAY PACK_RGB_WAYS[];
extern const std::size_t PACK_RGB_WAY_COUNT;

} // namespace velmora

#endif // VELMORA_BINDINGS_PACK_RGB_H
