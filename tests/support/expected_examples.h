// The five examples as the demonstration is meant to show them, written out
// here apart from the program's own table (src/sources/examples.cpp) on
// purpose: a changed example in the program makes every test that holds it
// against this copy fail.
#ifndef VELMORA_TESTS_EXPECTED_EXAMPLES_H
#define VELMORA_TESTS_EXPECTED_EXAMPLES_H

#include <vector>

#include "sources/source.h"

// The sources of example n (1 to 5) in the order they are added.
const std::vector<velmora::SOURCE> &expected_example(int n);

#endif // VELMORA_TESTS_EXPECTED_EXAMPLES_H
