// Writing a bitmap to an image file: PNG through libpng, BMP and TGA through
// Allegro's save_bitmap(), by the file name's extension. A file is written
// beside the target under a temporary name and renamed over it only once
// complete, so that a failure never leaves a partial or clobbered file.
#ifndef VELMORA_IMAGE_FILE_H
#define VELMORA_IMAGE_FILE_H

#include <string>

struct BITMAP;

// The extension of a file name in lower case ("png"), or "" if it has none.
std::string file_extension(const std::string &path);

// Whether images can be written with this extension.
bool image_extension_known(const std::string &extension);

// Writes a 32-bit bitmap to path. Returns "" or what went wrong.
std::string write_image(BITMAP *bitmap, const std::string &path);

#endif // VELMORA_IMAGE_FILE_H
