// The benchmarks' large frame: 64 sources of mixed kinds spread over a w x h
// frame, the same every run.
#ifndef VELMORA_BENCH_MIXED_SOURCES_H
#define VELMORA_BENCH_MIXED_SOURCES_H

#include <velmora/gradient.h>

#include <random>
#include <vector>

struct MixedSource {
   int kind, x, y, r, g, b, radius;
   int curve = 0; // GRADIENT_CURVE_LINEAR
};

inline std::vector<MixedSource> mixed_sources(int w, int h)
{
   std::mt19937 rng(2005);
   auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   std::vector<MixedSource> out;
   for (int i = 0; i < 64; i++) {
      const int kind = i % 4;
      out.push_back({kind, kind == GS_AMBIENT ? pick(0, 10) : pick(-w / 8, w + w / 8),
                     pick(-h / 8, h + h / 8), pick(0, 255), pick(0, 255), pick(0, 255),
                     pick(w / 16, w / 2)});
   }
   return out;
}

#endif // VELMORA_BENCH_MIXED_SOURCES_H
