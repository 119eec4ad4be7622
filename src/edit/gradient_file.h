// Reading the sources file to edit. Only a regular file is read: a named
// pipe, a device or a socket as FILE would wait for a writer or never end,
// and is refused at once with a message instead.
#ifndef VELMORA_EDIT_GRADIENT_FILE_H
#define VELMORA_EDIT_GRADIENT_FILE_H

#include "edit/file_identity.h"
#include "files/sources_file.h"

#include <string>
#include <vector>

// Reads the sources file at path as load_sources_file() does (its sources
// appended to *sources, its size line to *size), refusing anything but a
// regular file: "NAME: cannot read: not a regular file". *stamp, if given,
// is the file's as it was read (absent where it could not be opened).
velmora::SOURCES_LOADED load_gradient_file(const std::string &path, std::vector<velmora::SOURCE> *sources,
                                           velmora::CANVAS_SIZE *size, FILE_STAMP *stamp = nullptr);

#endif // VELMORA_EDIT_GRADIENT_FILE_H
