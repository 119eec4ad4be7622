// What the list keeps of a source beside its public record: its fall-off
// curve. add_gradient_source() makes each record as a SOURCE_RECORD, whose
// first member is the GRADIENT_SOURCE the list links; the engine reads the
// curve from there.
#ifndef VELMORA_SOURCE_RECORD_H
#define VELMORA_SOURCE_RECORD_H

#include <velmora/gradient.h>

#include <type_traits>

namespace velmora {

struct SOURCE_RECORD {
   GRADIENT_SOURCE source; // first: a pointer to it is a pointer to the record
   int curve = GRADIENT_CURVE_LINEAR;
};
static_assert(std::is_standard_layout<SOURCE_RECORD>::value, "the record starts with its GRADIENT_SOURCE");

inline const SOURCE_RECORD &record_of(const GRADIENT_SOURCE &source)
{
   return *reinterpret_cast<const SOURCE_RECORD *>(&source);
}

inline SOURCE_RECORD &record_of(GRADIENT_SOURCE &source)
{
   return *reinterpret_cast<SOURCE_RECORD *>(&source);
}

// The source's fall-off curve (GRADIENT_CURVE_...).
inline int source_curve(const GRADIENT_SOURCE &source)
{
   return record_of(source).curve;
}

} // namespace velmora

#endif // VELMORA_SOURCE_RECORD_H
