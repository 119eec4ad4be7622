// velmora-render's own work, apart from the engine's: rendering a picture in
// bands on one thread and on two (the render part of a PNG export, without
// the encoding), against one canvas call for the whole frame; and reading
// sources files, in bytes a second.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "files/band_renderer.h"
#include <velmora/gradient.h>
#include "mixed_sources.h"
#include "sources/sources_reader.h"

namespace {

struct MixedList {
   GRADIENT_LIST list;
   MixedList(int w, int h)
   {
      init_gradient_list(&list);
      for (const MixedSource &s : mixed_sources(w, h))
         add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
   }
   ~MixedList() { free_gradient_list(&list); }
};

// The whole frame in bands, on state.range(2) threads; the bands are dropped.
void BM_Bands(benchmark::State &state)
{
   const int w = int(state.range(0)), h = int(state.range(1));
   MixedList mixed(w, h);
   velmora::BAND_SETTINGS settings;
   settings.width = w;
   settings.height = h;
   settings.threads = int(state.range(2));
   for (auto _ : state)
      velmora::render_bands(mixed.list, settings, [](const velmora::BAND &band) {
         benchmark::DoNotOptimize(band.pixels[0]);
         return true;
      });
   state.counters["threads"] = double(settings.threads);
}

// The same frame in one canvas call: what cutting it into bands costs.
void BM_WholeFrame(benchmark::State &state)
{
   const int w = int(state.range(0)), h = int(state.range(1));
   MixedList mixed(w, h);
   std::vector<std::uint32_t> pixels(std::size_t(w) * h);
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels.data();
   canvas.width = canvas.stride = w;
   canvas.height = h;
   canvas.red_shift = 16;
   canvas.green_shift = 8;
   for (auto _ : state) {
      render_gradient_canvas(&canvas, &mixed.list);
      benchmark::ClobberMemory();
   }
}

BENCHMARK(BM_Bands)->Args({3840, 2160, 1})->Args({3840, 2160, 2})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeFrame)->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

// 8 MiB of sources text of one kind, read from memory.
void read_text(benchmark::State &state, const std::string &line)
{
   std::string text;
   while (text.size() < (8u << 20))
      text += line;
   for (auto _ : state) {
      std::vector<velmora::SOURCE> sources;
      velmora::SOURCES_READER reader(&sources);
      reader.read(text.data(), text.size());
      benchmark::DoNotOptimize(reader.finish());
   }
   state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_ReadSources_BlankLines(benchmark::State &state) { read_text(state, "\n"); }
void BM_ReadSources_Sources(benchmark::State &state) { read_text(state, "point 320 240 0 0 255 500\n"); }
void BM_ReadSources_Comments(benchmark::State &state)
{
   read_text(state, "# a comment that goes on for a while, as comments do\n");
}

BENCHMARK(BM_ReadSources_BlankLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSources_Sources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSources_Comments)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
