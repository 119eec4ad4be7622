// Saving a gradient's sources as a file: the text of sources_writer.h,
// written through SAFE_FILE (safe_file.h), so that the old file stays whole
// until the new one is complete.
#ifndef VELMORA_SOURCES_FILE_H
#define VELMORA_SOURCES_FILE_H

#include "sources/sources_reader.h"

#include <string>
#include <vector>

namespace velmora {

// Writes sources_text() to the file at path, replacing it safely, with the
// size line when the size is given. Returns "" or what went wrong ("No space
// left on device"); on a failure the file that was there is left as it was.
// May throw std::bad_alloc.
std::string write_sources_file(const std::string &path, const std::vector<SOURCE> &sources,
                               const CANVAS_SIZE &size = {});

} // namespace velmora

#endif // VELMORA_SOURCES_FILE_H
