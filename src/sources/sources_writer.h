// Writing a gradient's sources as the text that sources_reader.h reads: one
// line a source, in the order given (the order in which they are added, so
// the last line is applied first), each
//
//     KIND X Y R G B RADIUS
//
// with the kind's name (ambient, point, hline, vline) or, for any other kind,
// its number, and the fields in columns for the eye; before them, when a
// canvas size is given, the line "size WIDTH HEIGHT". Reading the text back
// gives the same sources, field for field, as long as each is one the reader
// takes (R, G and B 0..255, an ambient X 0..100, RADIUS 0 or more).
//
// sources_file.h writes this text to a file, safely.
#ifndef VELMORA_SOURCES_WRITER_H
#define VELMORA_SOURCES_WRITER_H

#include "sources/canvas_size.h"
#include "sources/source.h"

#include <string>
#include <vector>

namespace velmora {

// One source's line, without its line feed: "point    320   240   0   0 255   500".
std::string source_line(const SOURCE &source);

// The size line, without its line feed: "size      640   480".
std::string size_line(const CANVAS_SIZE &size);

// A whole file's text: two comment lines that say what the file is, the size
// line if the size is given, then one line a source, each ending with a line
// feed. May throw std::bad_alloc.
std::string sources_text(const std::vector<SOURCE> &sources, const CANVAS_SIZE &size = {});

} // namespace velmora

#endif // VELMORA_SOURCES_WRITER_H
