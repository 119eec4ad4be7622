// The random lists' checksum: lists of random sources of every kind, with
// extreme values and random curves, each rendered at 13 x 7 pixels somewhere
// on the plane in three modes, and a CRC-32 over all their bytes. The
// generator is written out in docs/conformance.md, so that anyone can make
// the same lists, and the published checksums are in conformance_corpus.cpp.
#ifndef VELMORA_RANDOM_LISTS_H
#define VELMORA_RANDOM_LISTS_H

#include <velmora/gradient.h>

#include "sources/source.h"

#include <cstdint>
#include <vector>

namespace velmora {

struct FINE_KERNELS;

const int RANDOM_LIST_WIDTH = 13, RANDOM_LIST_HEIGHT = 7;

// splitmix64 from `state`.
struct SPLITMIX64 {
   std::uint64_t state;
   std::uint64_t next();
   std::uint64_t below(std::uint64_t n) { return next() % n; } // 0 .. n - 1
};

// List number `index` (from 0) and the part of the plane it is rendered at.
struct RANDOM_LIST {
   std::vector<SOURCE> sources; // in the order added
   int left, top;
};
RANDOM_LIST random_list(long long index);

// The modes each list is rendered in, one after the other: the classic
// arithmetic (3 bytes a pixel), the fine one with 16-bit codes (6 bytes a
// pixel, big-endian) and the fine one in linear light dithered to 8 bits.
struct RANDOM_LIST_MODE {
   GRADIENT_OPTIONS options;
   bool sixteen_bits;
};
extern const RANDOM_LIST_MODE RANDOM_LIST_MODES[3];

// The bytes of the list in every mode, with the given kernels (nullptr: the
// engine's own choice), added to `bytes`.
void random_list_bytes(const RANDOM_LIST &list, const FINE_KERNELS *kernels, std::vector<std::uint8_t> *bytes);

// The CRC-32 of the bytes of lists 0 .. lists - 1, in order, rendered with
// the given kernels on `threads` threads.
std::uint32_t random_lists_checksum(long long lists, const FINE_KERNELS *kernels, int threads);

} // namespace velmora

#endif // VELMORA_RANDOM_LISTS_H
