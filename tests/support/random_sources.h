// Random source lists for the differential tests: the engine against the plain
// yardstick on lists that nobody picked by hand.
#ifndef VELMORA_TESTS_RANDOM_SOURCES_H
#define VELMORA_TESTS_RANDOM_SOURCES_H

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <velmora/gradient.h>

#include "sources/source.h"

// One source as it is given to add_gradient_source().
using Source = velmora::SOURCE;
std::ostream &operator<<(std::ostream &os, const Source &s);

// The sources in one line, for a failure message.
std::string describe(const std::vector<Source> &sources);

// Adds the sources in order (so the last is applied first), each with its
// curve; a failure is fatal.
void fill(GRADIENT_LIST *list, const std::vector<Source> &sources);

// Random lists of ordinary sources for a w x h image: every kind and some
// unknown codes, positions on and off the image, radii from 0 to well beyond
// it, components 0..255, half of them with a fall-off curve other than
// linear; now and then an extreme value anywhere.
class SourceMaker {
 public:
   explicit SourceMaker(unsigned seed) : rng_(seed) {}

   std::vector<Source> list(int w, int h);

   // A whole number from lo to hi, from the same sequence.
   int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
   void extreme(Source &s);

   std::mt19937 rng_;
};

#endif // VELMORA_TESTS_RANDOM_SOURCES_H
