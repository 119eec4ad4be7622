// Time per frame of the engine's renderer against the plain baseline renderer
// (the tests' yardstick), side by side in one run.

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "examples.h"
#include "mixed_sources.h"
#include "gradient.h"
#include "reference_render.h"
#include "render_internal.h"

namespace {

using namespace velmora; // the renderer's inside, to compare its ways of drawing

using Renderer = void (*)(BITMAP *, const GRADIENT_LIST *);

template <class Render>
void render_frames(benchmark::State &state, Render render, const GRADIENT_LIST &list, int w, int h)
{
   BITMAP *bmp = create_bitmap_ex(32, w, h);
   for (auto _ : state) {
      render(bmp, &list);
      benchmark::ClobberMemory();
   }
   state.counters["pixel_sources"] = double(w) * h * list.count;
   destroy_bitmap(bmp);
}

template <class Render> void example_frame(benchmark::State &state, Render render)
{
   GRADIENT_LIST list;
   fill_example_list(&list, int(state.range(0)) - 1);
   render_frames(state, render, list, 640, 480);
   free_gradient_list(&list);
}

void mixed_frame(benchmark::State &state, Renderer render)
{
   const int w = int(state.range(0)), h = int(state.range(1));
   GRADIENT_LIST list;
   init_gradient_list(&list);
   for (const MixedSource &s : mixed_sources(w, h))
      add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
   render_frames(state, render, list, w, h);
   free_gradient_list(&list);
}

void BM_Example_Engine(benchmark::State &state) { example_frame(state, render_gradient); }
void BM_Example_Baseline(benchmark::State &state) { example_frame(state, reference_render); }
void BM_Mixed64_Engine(benchmark::State &state) { mixed_frame(state, render_gradient); }
void BM_Mixed64_Baseline(benchmark::State &state) { mixed_frame(state, reference_render); }

BENCHMARK(BM_Example_Engine)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Example_Baseline)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
// The baseline takes seconds per frame here: a few repetitions are plenty.
BENCHMARK(BM_Mixed64_Engine)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Mixed64_Baseline)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->Repetitions(3);

// The engine with each narrower set of row kernels this build has and this
// processor runs, to show what a processor without the widest vectors gets
// (BM_Example_<kernels>, registered in main(); BM_Example_Engine has the best).
void example_frame_with(benchmark::State &state, const ROW_KERNELS *kernels)
{
   example_frame(state, [kernels](BITMAP *bmp, const GRADIENT_LIST *list) {
      render_gradient_with(bmp, list, kernels);
   });
}

void register_kernel_benchmarks()
{
   for (int level = 0; level < KERNEL_LEVELS; level++) {
      const ROW_KERNELS *k = row_kernels(level);
      if (!k || k == best_row_kernels())
         continue;
      std::string name = std::string("BM_Example_") + k->name;
      name[11] = char(std::toupper(static_cast<unsigned char>(name[11])));
      benchmark::RegisterBenchmark(name.c_str(), example_frame_with, k)
         ->DenseRange(1, 5)
         ->Unit(benchmark::kMillisecond);
   }
}

} // namespace

// The usual console output, followed by a summary that sets each engine
// result beside the baseline of the same frame: time per frame, nanoseconds
// per pixel and source, and the speed-up. With repetitions, medians are used.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
   SummaryReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}

   void ReportRuns(const std::vector<Run> &runs) override
   {
      ConsoleReporter::ReportRuns(runs);
      for (const Run &run : runs) {
         const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
         if (run.error_occurred || !(median || run.run_type == Run::RT_Iteration))
            continue;
         if (median)
            have_medians_ = true;
         auto it = run.counters.find("pixel_sources");
         Result &r = results_[run.run_name.function_name + "/" + run.run_name.args][median];
         r.ms = run.GetAdjustedRealTime() / unit_per_ms(run.time_unit);
         r.pixel_sources = it == run.counters.end() ? 0 : double(it->second);
      }
   }

   void Finalize() override
   {
      ConsoleReporter::Finalize();
      std::printf("\n%-30s %11s %12s %9s %17s\n", "frame / renderer", "ms/frame", "baseline ms",
                  "speed-up", "ns/pixel/source");
      for (const auto &[name, by_kind] : results_) {
         // "BM_<frame>_<renderer>/<args>", set beside "BM_<frame>_Baseline/<args>".
         const std::string::size_type cut = name.find('_', 3), slash = name.find('/');
         if (cut == std::string::npos || slash == std::string::npos || cut > slash)
            continue;
         const std::string frame = name.substr(3, cut - 3), renderer = name.substr(cut + 1, slash - cut - 1);
         const std::string args = name.substr(slash + 1);
         const auto base = results_.find("BM_" + frame + "_Baseline/" + args);
         if (renderer == "Baseline" || base == results_.end() || !by_kind.count(have_medians_) ||
             !base->second.count(have_medians_))
            continue;
         const Result &e = by_kind.at(have_medians_), &b = base->second.at(have_medians_);
         const std::string label = frame + " " + args + " / " + renderer;
         std::printf("%-30s %11.3f %12.3f %8.1fx %17.3f\n", label.c_str(), e.ms, b.ms, b.ms / e.ms,
                     e.ms * 1e6 / e.pixel_sources);
      }
      if (have_medians_)
         std::printf("(medians)\n");
   }

 private:
   struct Result {
      double ms = 0, pixel_sources = 0;
   };
   static double unit_per_ms(benchmark::TimeUnit unit)
   {
      switch (unit) {
      case benchmark::kNanosecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1;
      default: return 1e-3;
      }
   }
   std::map<std::string, std::map<bool, Result>> results_; // name -> median? -> result
   bool have_medians_ = false;
};

int main(int argc, char **argv)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   set_color_depth(32);
   register_kernel_benchmarks();
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   SummaryReporter reporter;
   benchmark::RunSpecifiedBenchmarks(&reporter);
   benchmark::Shutdown();
   return 0;
}
