// The ways the engine can compute on this machine, for the tests to compare:
// every set of row kernels this build has and this processor runs, and
// variants of each that take the roads the engine otherwise picks by itself.
#ifndef VELMORA_TESTS_KERNEL_SETS_H
#define VELMORA_TESTS_KERNEL_SETS_H

#include <string>
#include <vector>

#include "gradient/kernels/fine_kernels.h"
#include "gradient/kernels/row_kernels.h"

struct KernelSet {
   std::string name;
   const velmora::ROW_KERNELS *kernels; // nullptr: pixel by pixel
};

// Every set as it is; with variants, also each set with every row in passes,
// with every row in tiles, and with point tables made the other way (copied
// across or computed as needed).
std::vector<KernelSet> kernel_sets(bool variants);

// Pixel by pixel (no kernels) first, then kernel_sets(variants): every way
// the renderers can compute.
std::vector<KernelSet> every_way(bool variants);

struct FineKernelSet {
   std::string name;
   const velmora::FINE_KERNELS *kernels; // nullptr: pixel by pixel
};

// Pixel by pixel, and every set of fine kernels as it is; with variants, also
// each set with no weights kept for the whole render, with every row made
// from its own items, and with a row's items in batches of 16 rows of the
// strip however narrow it is.
std::vector<FineKernelSet> fine_kernel_sets(bool variants);

#endif // VELMORA_TESTS_KERNEL_SETS_H
