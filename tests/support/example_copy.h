// The five examples of the demonstration, as the tests' own copy: kept apart
// from the program's table (src/sources/examples.cpp) on purpose, so that an
// example changed in the program makes the tests that compare with these fail.
#ifndef VELMORA_TESTS_EXAMPLE_COPY_H
#define VELMORA_TESTS_EXAMPLE_COPY_H

#include <vector>

struct Source {
   int kind, x, y, r, g, b, radius;
};

// The five examples, each in the order its sources are added.
extern const std::vector<std::vector<Source>> EXAMPLES;

#endif // VELMORA_TESTS_EXAMPLE_COPY_H
