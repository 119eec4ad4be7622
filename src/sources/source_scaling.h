// Scaling a list of sources for a larger (or smaller) picture: positions and
// radii are multiplied by a factor and rounded half away from zero, in double
// precision. What a kind ignores is left alone (a horizontal line's X, a
// vertical line's Y), and so is everything of an ambient source: its X is an
// intensity, not a position. Colours never change.
#ifndef VELMORA_SOURCE_SCALING_H
#define VELMORA_SOURCE_SCALING_H

#include "sources/source.h"

#include <string>
#include <vector>

namespace velmora {

// Multiplies by factor (a positive, finite number) what positions and sizes
// the sources have. Returns "" or, when a result would not fit an int, what
// does not fit ("X 2000000000 scaled by 3 is beyond the range of an int"),
// leaving the sources as they were; *which (if given) is then that source's
// index.
std::string scale_sources(std::vector<SOURCE> *sources, double factor, std::size_t *which = nullptr);

// A length multiplied by factor and rounded half away from zero; false when it
// does not fit an int.
bool scale_length(int length, double factor, int *scaled);

} // namespace velmora

#endif // VELMORA_SOURCE_SCALING_H
