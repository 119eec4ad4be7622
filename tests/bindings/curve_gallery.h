// Lists of sources with every fall-off curve, which the bindings' tests render
// in every mode against the C library: one point of each curve side by side,
// and lines and points of each curve over one another with ambient light.
#ifndef VELMORA_TESTS_CURVE_GALLERY_H
#define VELMORA_TESTS_CURVE_GALLERY_H

#include "sources/source.h"

#include <string>
#include <vector>

struct CurveGallery {
   std::string name; // of its renders, and of its sources file ("NAME.txt")
   std::vector<velmora::SOURCE> sources;
};

extern const std::vector<CurveGallery> CURVE_GALLERIES;

#endif // VELMORA_TESTS_CURVE_GALLERY_H
