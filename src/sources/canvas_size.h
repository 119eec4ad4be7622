// The canvas a gradient was made for, as a sources file's size line names
// it ("size WIDTH HEIGHT"): read by sources_reader.h, written by
// sources_writer.h.
#ifndef VELMORA_SOURCES_CANVAS_SIZE_H
#define VELMORA_SOURCES_CANVAS_SIZE_H

#include <cstdint>

namespace velmora {

// The canvas a sources file names with its size line; 0 x 0 when it has none.
struct CANVAS_SIZE {
   int width = 0, height = 0;
   std::uint64_t line = 0; // the size line's (counted from 1), for messages; 0 when none was read
   bool given() const { return width > 0; }
};

} // namespace velmora

#endif // VELMORA_SOURCES_CANVAS_SIZE_H
