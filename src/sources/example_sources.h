// The demonstration's examples as sources, for the programs that render or
// edit them: the same lines a sources file would give.
#ifndef VELMORA_EXAMPLE_SOURCES_H
#define VELMORA_EXAMPLE_SOURCES_H

#include "sources/sources_reader.h"

#include <vector>

namespace velmora {

// The sources of example `number` (1 .. EXAMPLE_COUNT of examples.h) in the
// order they are added; empty for any other number.
std::vector<SOURCE_LINE> example_sources(int number);

} // namespace velmora

#endif // VELMORA_EXAMPLE_SOURCES_H
