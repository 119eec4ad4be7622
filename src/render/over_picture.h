// The picture of --over, opened before anything else is read: the output
// takes its size, and a picture that cannot be read, or that the options
// cannot go over, is refused before any file is made.
#ifndef VELMORA_RENDER_OVER_PICTURE_H
#define VELMORA_RENDER_OVER_PICTURE_H

#include "files/png_reader.h"
#include "render/command_line.h"

#include <string>

// Opens options->over into picture and sets the options' size to the
// picture's (a sources file's size line then does not count). Returns "" or
// the message, naming the picture; *status is then 1 where the picture
// cannot be read, 2 where the options do not go with it.
std::string open_over_picture(OPTIONS *options, velmora::PNG_READER *picture, int *status);

// Sets the export's picture, blend or layer from the options.
void set_over_export(const OPTIONS &options, velmora::PNG_READER *picture, velmora::EXPORT_SETTINGS *settings);

#endif // VELMORA_RENDER_OVER_PICTURE_H
