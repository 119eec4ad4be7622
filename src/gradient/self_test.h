// The engine's self-test, for velmora's programs (velmora-render
// --self-test) as band_renderer.h is: every picture of the conformance
// corpus and the random lists' checksum, on every kernel set this build has
// and this processor runs and on several numbers of threads, held against
// the published digests (conformance_corpus.h).
#ifndef VELMORA_SELF_TEST_H
#define VELMORA_SELF_TEST_H

#include "gradient/conformance_corpus.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora {

struct FINE_KERNELS;

// What to check.
struct SELF_TEST_PLAN {
   std::vector<CORPUS_PICTURE> pictures; // the corpus's, or a test's own
   RANDOM_CHECKSUM random;               // the random lists' count and published CRC-32
   std::vector<int> threads;             // the numbers of threads each is rendered on
};

// The corpus, the short random checksum (or with full, the one of a million
// lists), on 1, 2 and as many threads as there are processors.
SELF_TEST_PLAN self_test_plan(bool full);

// One check done.
struct SELF_TEST_CHECK {
   std::string what;    // "example 2, --dither", "random lists (20000)"
   std::string kernels; // the kernel set's name
   int threads;
   std::string got, published;
   bool passed() const { return got == published; }
};

// "ok      example 2, --dither: avx2, 2 threads", and for a check that fails,
// "DIFFERS ..." with both digests.
std::string self_test_line(const SELF_TEST_CHECK &check);

// Every kernel set this build has and this processor runs, both arithmetics'
// (fine kernels name their level's classic ones).
std::vector<const FINE_KERNELS *> runnable_kernel_sets();

// Runs every check of the plan on every kernel set, calling report() after
// each; returns how many differ from what is published.
int run_self_test(const SELF_TEST_PLAN &plan, const std::function<void(const SELF_TEST_CHECK &)> &report);

// The SHA-256 of a corpus picture's bytes, rendered with the kernel set on
// `threads` threads.
std::string corpus_picture_digest(const CORPUS_PICTURE &picture, const FINE_KERNELS &kernels, int threads);

} // namespace velmora

#endif // VELMORA_SELF_TEST_H
