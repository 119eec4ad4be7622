// The fine arithmetic's time per frame beside the classic arithmetic's, in
// one run, on the five examples (640x480) and the 64 mixed sources
// (1920x1080), each through the public canvas calls with this machine's best
// kernels:
//   BM_<frame>_Classic        render_gradient_canvas(), 32-bit pixels;
//   BM_<frame>_Fine16         render_gradient_canvas16(), 16-bit RGB;
//   BM_<frame>_Dithered       render_gradient_canvas_options(), fine, dithered;
//   BM_<frame>_Linear16       16-bit RGB, the sums in linear light;
//   BM_<frame>_LinearDithered dithered, the sums in linear light.
// Run with repetitions and random interleaving (bash scripts/bench.sh does),
// so that the machine's drift spreads over all alike. At the end a summary
// gives each median, its spread (smallest to largest) and its ratio to the
// classic median of the same frame, in processor time: on a shared machine
// the wall clock also counts the time other programs have the processor.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mixed_sources.h"
#include "sources/examples.h"
#include <velmora/gradient.h>

namespace {

struct FRAME {
   std::string name;
   int w, h;
   std::vector<MixedSource> sources;
};

std::vector<FRAME> frames()
{
   std::vector<FRAME> out;
   for (int n = 0; n < velmora::EXAMPLE_COUNT; n++) {
      FRAME f = {"Example" + std::to_string(n + 1), 640, 480, {}};
      for (int k = 0; k < velmora::examples[n].count; k++) {
         const velmora::SOURCE &e = velmora::examples[n].sources[k];
         f.sources.push_back({e.kind, e.x, e.y, e.r, e.g, e.b, e.radius});
      }
      out.push_back(f);
   }
#ifdef GRADIENT_CURVES
   // Example 1's points with the light curve, beside it.
   FRAME light = out[0];
   light.name = "Example1Light";
   for (MixedSource &s : light.sources)
      if (s.kind != GS_AMBIENT)
         s.curve = GRADIENT_CURVE_LIGHT;
   out.push_back(light);
#endif
   out.push_back({"Mixed64", 1920, 1080, mixed_sources(1920, 1080)});
   return out;
}

struct LIST {
   GRADIENT_LIST list;
   explicit LIST(const FRAME &f)
   {
      init_gradient_list(&list);
      for (const MixedSource &s : f.sources) {
         if (add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius) != 0)
            std::abort();
#ifdef GRADIENT_CURVES
         if (set_gradient_source_curve(list.first, s.curve) != 0)
            std::abort();
#endif
      }
   }
   ~LIST() { free_gradient_list(&list); }
};

// How a frame is rendered: into 32-bit pixels with options, or into 16-bit RGB.
struct WAY {
   const char *name;
   bool sixteen_bits;
   GRADIENT_OPTIONS options;
};
const WAY WAYS[] = {
   {"Classic", false, {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}},
   {"Fine16", true, {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}},
   {"Dithered", false, {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB}},
   {"Linear16", true, {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}},
   {"LinearDithered", false, {GRADIENT_FINE, 1, GRADIENT_LIGHT_LINEAR}},
};

void render_frames(benchmark::State &state, const FRAME &f, const WAY &way)
{
   const LIST l(f);
   std::vector<std::uint32_t> pixels(std::size_t(f.w) * f.h);
   std::vector<std::uint16_t> channels(std::size_t(f.w) * f.h * 3);
   const GRADIENT_CANVAS canvas = {pixels.data(), f.w, f.h, f.w, 0, 0, 16, 8, 0, 0xFF000000u};
   const GRADIENT_CANVAS16 canvas16 = {channels.data(), f.w, f.h, f.w * 3, 0, 0, 3, 0, 1, 2};
   for (auto _ : state) {
      const int result = way.sixteen_bits ? render_gradient_canvas16(&canvas16, &l.list, &way.options)
                                          : (way.options.arithmetic == GRADIENT_CLASSIC
                                                ? render_gradient_canvas(&canvas, &l.list)
                                                : render_gradient_canvas_options(&canvas, &l.list, &way.options));
      if (result != 0)
         state.SkipWithError("the call refused its canvas");
      benchmark::ClobberMemory();
   }
}

void register_benchmarks()
{
   static const std::vector<FRAME> all = frames();
   for (const FRAME &f : all)
      for (const WAY &way : WAYS)
         benchmark::RegisterBenchmark(
            ("BM_" + f.name + "_" + way.name + "/" + std::to_string(f.w) + "x" + std::to_string(f.h)).c_str(),
            [&f, &way](benchmark::State &s) { render_frames(s, f, way); })
            ->Unit(benchmark::kMillisecond);
}

} // namespace

// The usual console output, then each frame's renderers side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
   SummaryReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}

   void ReportRuns(const std::vector<Run> &runs) override
   {
      ConsoleReporter::ReportRuns(runs);
      for (const Run &run : runs)
         if (!run.error_occurred && run.run_type == Run::RT_Iteration)
            times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime() / per_ms(run.time_unit));
   }

   void Finalize() override
   {
      ConsoleReporter::Finalize();
      std::printf("\n%-26s %-15s %9s %19s %9s\n", "frame", "renderer", "cpu ms", "spread ms", "x classic");
      std::map<std::string, double> classic;
      for (const auto &[name, t] : times_)
         if (part(name, 1) == "Classic")
            classic[part(name, 0)] = median(t);
      for (const auto &[name, t] : times_) {
         const double m = median(t);
         const auto c = classic.find(part(name, 0));
         std::printf("%-26s %-15s %9.3f %9.3f-%9.3f", part(name, 0).c_str(), part(name, 1).c_str(), m,
                     *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()));
         if (c != classic.end())
            std::printf(" %8.2fx", m / c->second);
         std::printf("\n");
      }
      std::printf("(processor time of the rendering thread, medians of %s repetitions; ratios of medians\n"
                  " of the same run)\n",
                  times_.empty() ? "0" : std::to_string(times_.begin()->second.size()).c_str());
   }

 private:
   // "BM_<frame>_<renderer>/<size>": part 0 is "<frame>/<size>", part 1 the renderer.
   static std::string part(const std::string &name, int which)
   {
      const std::string::size_type cut = name.find('_', 3), slash = name.find('/');
      if (which == 1)
         return name.substr(cut + 1, slash - cut - 1);
      return name.substr(3, cut - 3) + name.substr(slash);
   }
   static double median(std::vector<double> t)
   {
      std::sort(t.begin(), t.end());
      return t[t.size() / 2];
   }
   static double per_ms(benchmark::TimeUnit unit)
   {
      switch (unit) {
      case benchmark::kNanosecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1;
      default: return 1e-3;
      }
   }
   std::map<std::string, std::vector<double>> times_;
};

int main(int argc, char **argv)
{
   register_benchmarks();
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   SummaryReporter reporter;
   benchmark::RunSpecifiedBenchmarks(&reporter);
   benchmark::Shutdown();
   return 0;
}
