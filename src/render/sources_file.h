// Reading a gradient's sources from text: one source a line,
//
//     KIND X Y R G B RADIUS
//
// with KIND one of ambient, point, hline, vline (any case) or a number, the
// others whole numbers (R, G and B from 0 to 255), separated by spaces or
// tabs. Blank lines and everything after a # are ignored.
#ifndef VELMORA_SOURCES_FILE_H
#define VELMORA_SOURCES_FILE_H

#include <istream>
#include <string>
#include <vector>

// One source as it is given to add_gradient_source().
struct SOURCE_LINE {
   int kind, x, y, r, g, b, radius;
};

// What reading found wrong, if anything.
struct SOURCES_PROBLEM {
   int line = 0;         // counted from 1; 0 when the text could not be read at all
   std::string problem;  // empty when all went well
};

// Reads every source of the text, in order, into sources.
SOURCES_PROBLEM read_sources(std::istream &in, std::vector<SOURCE_LINE> *sources);

#endif // VELMORA_SOURCES_FILE_H
