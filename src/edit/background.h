// The picture under the light: a PNG file read whole into memory, laid
// under the canvas's light by one of the engine's blends (gradient.h,
// render_gradient_over()). The canvas takes its size; it is shown, and
// exported, as velmora-render --over PICTURE --blend NAME makes it.
//
// The background is the editor's, not the gradient's: the sources file
// stays the list of sources, and saving writes nothing of it.
#ifndef VELMORA_EDIT_BACKGROUND_H
#define VELMORA_EDIT_BACKGROUND_H

#include "edit/file_identity.h"
#include "files/over_export.h"

#include <velmora/gradient.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A picture's values as the PNG reader gives them: 8 or 16 bits, 1 to 4
// channels, rows one after another. Never changed once read, so that the
// live picture's threads may share it.
struct BACKGROUND_PIXELS {
   int width = 0, height = 0, depth = 8, channels = 3;
   std::vector<std::uint16_t> words; // the values, aligned for 16-bit ones (two 8-bit values a word)
};

// The background of the editor: none where pixels is empty.
struct BACKGROUND {
   std::string path;
   FILE_STAMP stamp; // the file as it was read: an export reads it again, if it is still so
   std::shared_ptr<const BACKGROUND_PIXELS> pixels;
   int blend = GRADIENT_BLEND_ADD;
};

// The most memory a background may take, in bytes of its values.
const std::uint64_t BACKGROUND_MAX_BYTES = std::uint64_t(256) << 20;

// Reads the PNG file at path whole, refusing a picture wider or taller than
// max_side, or whose values would take more than max_bytes. Returns "" or
// what is wrong, as a message to follow the file's name ("not a PNG file",
// "4000x9000 is larger than 8192 a side").
std::string read_background(const std::string &path, int max_side, std::uint64_t max_bytes,
                            std::shared_ptr<const BACKGROUND_PIXELS> *pixels);

// The pixels of a region of the background as a picture of the engine's
// (the region must lie within it).
GRADIENT_PICTURE background_region(const BACKGROUND_PIXELS &background, int left, int top, int width, int height);

// The blends by name, as velmora-render takes them.
using velmora::blend_name;
using velmora::blend_named;

// The blend after this one: add, multiply, screen, then add again.
int next_blend(int blend);

#endif // VELMORA_EDIT_BACKGROUND_H
