// The names a sources file gives the engine's kinds of source: "ambient",
// "point", "hline" and "vline" (any case when read); any other kind is
// written as its number. And the names of the fall-off curves: "linear",
// "smooth", "sharp", "soft", "light" (any case when read).
#ifndef VELMORA_SOURCES_SOURCE_KINDS_H
#define VELMORA_SOURCES_SOURCE_KINDS_H

#include <cstddef>

namespace velmora {

// The name the text gives a kind ("ambient", "point", "hline", "vline"), or
// nullptr for a kind that has none and is written as its number.
const char *source_kind_name(int kind);

// The kind that the length bytes at text name, in any case ("Point" is
// GS_POINT), in *kind; false (and *kind as it was) for any other text.
bool source_kind_named(const char *text, std::size_t length, int *kind);

// The name of a fall-off curve (GRADIENT_CURVE_...), or nullptr for a code
// that is none.
const char *source_curve_name(int curve);

// The curve that the length bytes at text name, in any case, in *curve;
// false (and *curve as it was) for any other text.
bool source_curve_named(const char *text, std::size_t length, int *curve);

} // namespace velmora

#endif // VELMORA_SOURCES_SOURCE_KINDS_H
