// Time per frame of the engine against what a user would otherwise write,
// side by side in one run: a plain C loop over each source's bounding box
// (plain_loop.c, the baseline every case is compared to), the tests'
// yardstick (every pixel against every source) and simply writing the frame
// (memset of the same pixels), on the five examples and on frames made to
// find the engine's limits.
//
// Each frame is a list of sources and a size. For each there is:
//   BM_<frame>_Engine      render_gradient() into a 32-bit memory bitmap;
//   BM_<frame>_PlainLoop   the plain loop into the same pixels; after timing,
//                          its pixels are checked against the engine's, and a
//                          difference fails the benchmark;
//   BM_<frame>_Yardstick   the yardstick, every pixel (reference_render()), or
//                          for lists where that takes many seconds a frame, an
//                          evenly spread sample of its pixels, its time scaled
//                          to the whole frame (reported as "sampled");
//   BM_<frame>_Memset      memset() of the bitmap's pixels;
// and for the examples, BM_Example_<kernels> with each narrower kernel set.
// Frames whose sums pass 255 nearly everywhere (a white picture) are named
// ...Saturated. At the end a summary sets them side by side: milliseconds
// per frame, the speed-up over the plain loop, the yardstick's time, the time
// as a multiple of the memset, nanoseconds per covered pixel-source pair
// (pixels within a source's reach, counted exactly), and the share of
// channels at 255 in the picture. Times are the thread's CPU time.

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sources/examples.h"
#include "mixed_sources.h"
#include "plain_loop.h"
#include <velmora/gradient.h>
#include "support/reference_render.h"
#include "gradient/render_internal.h"

namespace {

using namespace velmora; // the renderer's inside, to compare its ways of drawing

using Source = MixedSource; // a source as add_gradient_source() takes it

// ---------------------------------------------------------------------------
// The frames.

struct FRAME {
   std::string name;             // BM_<name>_...
   int w, h;
   std::function<std::vector<Source>()> sources;
   long yardstick_samples;       // 0: the whole frame; else this many pixels, scaled
   int slow_repetitions;         // the plain loop's and yardstick's repetitions where slow
};

std::vector<Source> example_sources(int n)
{
   std::vector<Source> out;
   for (int k = 0; k < examples[n].count; k++) {
      const SOURCE &e = examples[n].sources[k];
      out.push_back({e.kind, e.x, e.y, e.r, e.g, e.b, e.radius});
   }
   return out;
}

#ifdef GRADIENT_CURVES
// The sources with the curve on every one that has a fall-off (not ambient light).
std::vector<Source> with_curve(std::vector<Source> sources, int curve)
{
   for (Source &s : sources)
      if (s.kind != GS_AMBIENT)
         s.curve = curve;
   return sources;
}
#endif

// n small points (radius 2..12) over 640x480, and with `far`, one more far
// off the frame whose red is INT_MAX (it reaches nothing).
std::vector<Source> small_points(int n, bool far)
{
   std::mt19937 rng(11);
   auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   std::vector<Source> out;
   for (int i = 0; i < n; i++)
      out.push_back({GS_POINT, pick(0, 639), pick(0, 479), pick(0, 255), pick(0, 255), pick(0, 255),
                     pick(2, 12)});
   if (far)
      out.push_back({GS_POINT, -100000000, 240, INT_MAX, 0, 0, 10});
   return out;
}

// 200 points overlapping in the middle of 640x480 (radius 200..400), with
// components 0..255, or 0..50,000,000: their sums go far past 2^31 and saturate.
std::vector<Source> overlapping_points(int top)
{
   std::mt19937 rng(7);
   auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   std::vector<Source> out;
   for (int i = 0; i < 200; i++) {
      const int x = pick(200, 440), y = pick(140, 340), radius = pick(200, 400);
      const int r = pick(0, 255), g = pick(0, 255), b = pick(0, 255);
      out.push_back({GS_POINT, x, y, int(std::int64_t{r} * top / 255), int(std::int64_t{g} * top / 255),
                     int(std::int64_t{b} * top / 255), radius});
   }
   return out;
}

// n points of radius 3 over 640x480, components 0..top.
std::vector<Source> tiny_points(int n, int top)
{
   std::mt19937 rng(3);
   auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   std::vector<Source> out(static_cast<std::size_t>(n));
   for (Source &s : out)
      s = {GS_POINT, pick(0, 639), pick(0, 479), pick(0, top), pick(0, top), pick(0, top), 3};
   return out;
}

// The mixed sources with every component divided by `divisor`.
std::vector<Source> dimmed_mixed_sources(int w, int h, int divisor)
{
   std::vector<Source> out = mixed_sources(w, h);
   for (Source &s : out) {
      s.r /= divisor;
      s.g /= divisor;
      s.b /= divisor;
   }
   return out;
}

// 64 points over 1920x1080, every one of its own radius (100..1045).
std::vector<Source> distinct_radii_points()
{
   std::mt19937 rng(64);
   auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   std::vector<Source> out;
   for (int i = 0; i < 64; i++)
      out.push_back({GS_POINT, pick(-100, 2020), pick(-100, 1180), pick(0, 255), pick(0, 255),
                     pick(0, 255), 100 + 15 * i});
   return out;
}

const std::vector<FRAME> &frames()
{
   static const std::vector<FRAME> all = [] {
      std::vector<FRAME> f;
      for (int n = 0; n < EXAMPLE_COUNT; n++)
         f.push_back({"Example" + std::to_string(n + 1), 640, 480, [n] { return example_sources(n); }, 0, 0});
#ifdef GRADIENT_CURVES
      // Example 1's points with two of the other curves, beside it.
      f.push_back({"Example1Light", 640, 480, [] { return with_curve(example_sources(0), GRADIENT_CURVE_LIGHT); }, 0, 0});
      f.push_back({"Example1Smooth", 640, 480, [] { return with_curve(example_sources(0), GRADIENT_CURVE_SMOOTH); }, 0, 0});
#endif
      f.push_back({"Mixed64", 1920, 1080, [] { return dimmed_mixed_sources(1920, 1080, 8); }, 0, 3});
      f.push_back({"Mixed64", 3840, 2160, [] { return dimmed_mixed_sources(3840, 2160, 8); }, 0, 3});
      f.push_back({"Mixed64Saturated", 1920, 1080, [] { return mixed_sources(1920, 1080); }, 0, 3});
      f.push_back({"Mixed64Saturated", 3840, 2160, [] { return mixed_sources(3840, 2160); }, 0, 3});
      f.push_back({"Points10k", 640, 480, [] { return small_points(10000, false); }, 8192, 3});
      f.push_back({"Points10kFarIntMax", 640, 480, [] { return small_points(10000, true); }, 8192, 3});
      f.push_back({"Overlap200", 640, 480, [] { return overlapping_points(255); }, 0, 3});
      f.push_back({"Overlap200Huge", 640, 480, [] { return overlapping_points(50000000); }, 0, 3});
      f.push_back({"Points1M", 640, 480, [] { return tiny_points(1000000, 12); }, 96, 3});
      f.push_back({"Points1MSaturated", 640, 480, [] { return tiny_points(1000000, 255); }, 96, 3});
      f.push_back({"DistinctRadii64", 1920, 1080, [] { return distinct_radii_points(); }, 0, 3});
      return f;
   }();
   return all;
}

std::string frame_label(const FRAME &f)
{
   return f.name + "/" + std::to_string(f.w) + "x" + std::to_string(f.h);
}

// A frame's list, made once per benchmark.
struct LIST {
   GRADIENT_LIST list;
   explicit LIST(const FRAME &f)
   {
      init_gradient_list(&list);
      for (const Source &s : f.sources()) {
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

// The pixels of a w x h frame within reach of each source, summed: exactly,
// with the per-pixel distance (a line's reach is the same on every row or
// column; a point's is tested pixel by pixel around it).
double covered_pairs(const GRADIENT_LIST &list, int w, int h)
{
   double pairs = 0;
   int visited = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && visited < list.count; s = s->next, visited++) {
      auto reaches = [s](int x, int y) { return get_source_distance(x, y, s) <= double(s->radius); };
      double count = 0;
      switch (s->kind) {
      case GS_POINT: {
         const std::int64_t r = std::int64_t{s->radius} + 1;
         const int x0 = int(std::max<std::int64_t>(0, s->x - r)), x1 = int(std::min<std::int64_t>(w - 1, s->x + r));
         const int y0 = int(std::max<std::int64_t>(0, s->y - r)), y1 = int(std::min<std::int64_t>(h - 1, s->y + r));
         for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
               count += reaches(x, y);
         break;
      }
      case GS_HLINE:
         for (int y = 0; y < h; y++)
            count += reaches(0, y) ? w : 0;
         break;
      case GS_VLINE:
         for (int x = 0; x < w; x++)
            count += reaches(x, 0) ? h : 0;
         break;
      default:
         count = reaches(0, 0) ? double(w) * h : 0;
         break;
      }
      pairs += count;
   }
   return pairs;
}

// ---------------------------------------------------------------------------
// The benchmarks.

using Renderer = std::function<void(BITMAP *, const GRADIENT_LIST *)>;

// The frame as the engine draws it, in 0x00RRGGBB words: once per frame.
const std::vector<std::uint32_t> &engine_picture(const FRAME &f, const LIST &l)
{
   static std::map<std::string, std::vector<std::uint32_t>> pictures;
   std::vector<std::uint32_t> &p = pictures[frame_label(f)];
   if (p.empty()) {
      p.resize(std::size_t(f.w) * std::size_t(f.h));
      GRADIENT_CANVAS c = {};
      c.pixels = p.data();
      c.width = c.stride = f.w;
      c.height = f.h;
      c.red_shift = 16;
      c.green_shift = 8;
      if (render_gradient_canvas(&c, &l.list) != 0)
         std::abort();
   }
   return p;
}

// The share of the picture's channels that are 255.
double saturated_share(const std::vector<std::uint32_t> &picture)
{
   double at_top = 0;
   for (std::uint32_t p : picture)
      for (int shift = 0; shift < 24; shift += 8)
         at_top += (p >> shift & 255) == 255;
   return at_top / (3.0 * double(picture.size()));
}

void set_counters(benchmark::State &state, const FRAME &f, const LIST &l)
{
   static std::map<std::string, double> counted, saturated; // counting takes a while: once per frame
   const std::string key = frame_label(f);
   if (!counted.count(key)) {
      counted[key] = covered_pairs(l.list, f.w, f.h);
      saturated[key] = saturated_share(engine_picture(f, l));
   }
   state.counters["covered_pairs"] = counted[key];
   state.counters["saturated"] = saturated[key];
}

void render_frames(benchmark::State &state, const FRAME &f, const Renderer &render)
{
   const LIST l(f);
   BITMAP *bmp = create_bitmap_ex(32, f.w, f.h);
   for (auto _ : state) {
      render(bmp, &l.list);
      benchmark::ClobberMemory();
   }
   set_counters(state, f, l);
   destroy_bitmap(bmp);
}

double thread_cpu_seconds()
{
   timespec t;
   clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
   return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The plain loop into the bitmap's pixels; then its picture against the engine's.
void plain_loop_frames(benchmark::State &state, const FRAME &f)
{
   const LIST l(f);
   BITMAP *bmp = create_bitmap_ex(32, f.w, f.h);
   auto *pixels = reinterpret_cast<std::uint32_t *>(bmp->line[0]); // a 32-bit memory bitmap is one block
   std::vector<std::int32_t> sums(3 * std::size_t(f.w) * std::size_t(f.h));
   const int shifts[3] = {16, 8, 0};
   for (auto _ : state) {
      plain_loop_render(&l.list, pixels, f.w, f.h, f.w, shifts, sums.data());
      benchmark::ClobberMemory();
   }
   const std::vector<std::uint32_t> &engine = engine_picture(f, l);
   if (std::memcmp(pixels, engine.data(), engine.size() * sizeof engine[0]) != 0)
      state.SkipWithError("the plain loop's pixels differ from the engine's");
   set_counters(state, f, l);
   destroy_bitmap(bmp);
}

// The yardstick on an evenly spread sample of the frame's pixels, each as
// reference_render() draws it; the time is scaled to the whole frame.
void sampled_yardstick(benchmark::State &state, const FRAME &f)
{
   const LIST l(f);
   BITMAP *bmp = create_bitmap_ex(32, f.w, f.h);
   const long pixels = long(f.w) * f.h, step = std::max(1L, pixels / f.yardstick_samples);
   const double scale = double(pixels) / double((pixels + step - 1) / step);
   for (auto _ : state) {
      const double start = thread_cpu_seconds();
      for (long i = 0; i < pixels; i += step) {
         const int x = int(i % f.w), y = int(i / f.w);
         const REFERENCE_RGB c = reference_pixel(&l.list, x, y);
         putpixel(bmp, x, y, makecol(c.r, c.g, c.b));
      }
      benchmark::ClobberMemory();
      state.SetIterationTime((thread_cpu_seconds() - start) * scale);
   }
   set_counters(state, f, l);
   state.SetLabel("sampled");
   destroy_bitmap(bmp);
}

void memset_frame(benchmark::State &state, const FRAME &f)
{
   BITMAP *bmp = create_bitmap_ex(32, f.w, f.h);
   const std::size_t bytes = std::size_t(f.w) * f.h * sizeof(std::uint32_t);
   int value = 0;
   for (auto _ : state) {
      std::memset(bmp->line[0], value++ & 255, bytes); // a 32-bit memory bitmap is one block
      benchmark::ClobberMemory();
   }
   destroy_bitmap(bmp);
}

std::string kernel_label(const ROW_KERNELS *k)
{
   std::string name = k->name;
   name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
   return name;
}

void register_benchmarks()
{
   for (const FRAME &f : frames()) {
      const std::string suffix = "/" + std::to_string(f.w) + "x" + std::to_string(f.h);
      auto engine = benchmark::RegisterBenchmark(("BM_" + f.name + "_Engine" + suffix).c_str(),
                                                 [&f](benchmark::State &s) { render_frames(s, f, render_gradient); });
      engine->Unit(benchmark::kMillisecond);
      auto plain = benchmark::RegisterBenchmark(("BM_" + f.name + "_PlainLoop" + suffix).c_str(),
                                                [&f](benchmark::State &s) { plain_loop_frames(s, f); });
      plain->Unit(benchmark::kMillisecond);
      benchmark::internal::Benchmark *yardstick;
      if (f.yardstick_samples)
         yardstick = benchmark::RegisterBenchmark(("BM_" + f.name + "_Yardstick" + suffix).c_str(),
                                                  [&f](benchmark::State &s) { sampled_yardstick(s, f); })
                        ->UseManualTime();
      else
         yardstick = benchmark::RegisterBenchmark(("BM_" + f.name + "_Yardstick" + suffix).c_str(),
                                                  [&f](benchmark::State &s) { render_frames(s, f, reference_render); });
      yardstick->Unit(benchmark::kMillisecond);
      if (f.slow_repetitions) { // up to seconds a frame: a few repetitions are plenty
         yardstick->Repetitions(f.slow_repetitions);
         plain->Repetitions(f.slow_repetitions);
      }
      benchmark::RegisterBenchmark(("BM_" + f.name + "_Memset" + suffix).c_str(),
                                   [&f](benchmark::State &s) { memset_frame(s, f); })
         ->Unit(benchmark::kMillisecond);
   }

   // The engine with each narrower set of row kernels this build has and this
   // processor runs, on the examples: what a processor without the widest
   // vectors gets (BM_Example<n>_Engine has the best).
   for (int level = 0; level < KERNEL_LEVELS; level++) {
      const ROW_KERNELS *k = row_kernels(level);
      if (!k || k == best_row_kernels())
         continue;
      for (const FRAME &f : frames()) {
         if (f.name.compare(0, 7, "Example") != 0)
            continue;
         const std::string name = "BM_" + f.name + "_" + kernel_label(k) + "/640x480";
         benchmark::RegisterBenchmark(name.c_str(), [&f, k](benchmark::State &s) {
            render_frames(s, f, [k](BITMAP *bmp, const GRADIENT_LIST *list) {
               render_gradient_with(bmp, list, k);
            });
         })->Unit(benchmark::kMillisecond);
      }
   }
}

} // namespace

// The usual console output, followed by a summary that sets each engine
// result beside the baseline and the memset of the same frame. With
// repetitions, medians are used, and the spread (smallest to largest) of the
// engine's times is shown.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
   SummaryReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}

   void ReportRuns(const std::vector<Run> &runs) override
   {
      ConsoleReporter::ReportRuns(runs);
      for (const Run &run : runs) {
         if (run.error_occurred)
            continue;
         Result &r = results_[run.run_name.function_name]; // BM_<frame>_<renderer>/<size>
         // CPU time, which other work on a shared machine disturbs less than
         // the clock; sampled runs set their own (scaled CPU time, below).
         const bool sampled = run.report_label == "sampled";
         const double ms = (sampled ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) / unit_per_ms(run.time_unit);
         auto it = run.counters.find("covered_pairs");
         const bool plain = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
         if (it != run.counters.end() && plain) // not from the stddev or cv of the repetitions
            r.pairs = double(it->second);
         auto saturated = run.counters.find("saturated");
         if (saturated != run.counters.end() && plain)
            r.saturated = double(saturated->second);
         if (sampled)
            r.sampled = true;
         if (run.run_type == Run::RT_Iteration)
            r.times.push_back(ms);
         else if (run.aggregate_name == "median")
            r.median = ms;
         else if (run.aggregate_name == "stddev")
            r.stddev = ms;
      }
   }

   void Finalize() override
   {
      ConsoleReporter::Finalize();
      std::printf("\n%-40s %9s %8s %10s %8s %11s %8s %9s %6s\n", "frame / renderer", "ms/frame", "+-sd",
                  "plain ms", "speed-up", "yardstick", "x memset", "ns/pair", "255s");
      for (const auto &[name, r] : results_) {
         // "BM_<frame>_<renderer>/<size>", set beside the others of "BM_<frame>_..../<size>".
         const std::string::size_type cut = name.find('_', 3), slash = name.find('/');
         if (cut == std::string::npos || slash == std::string::npos || cut > slash)
            continue;
         const std::string frame = name.substr(3, cut - 3), renderer = name.substr(cut + 1, slash - cut - 1);
         const std::string size = name.substr(slash + 1);
         if (renderer == "PlainLoop" || renderer == "Yardstick" || renderer == "Memset")
            continue;
         auto other = [&](const char *what) { return results_.find("BM_" + frame + "_" + what + "/" + size); };
         const auto plain = other("PlainLoop"), yardstick = other("Yardstick"), fill = other("Memset");
         const double ms = r.typical();
         const std::string label = frame + " " + size + " / " + renderer;
         std::printf("%-40s %9.3f %8.3f", label.c_str(), ms, r.stddev);
         if (plain != results_.end())
            std::printf(" %10.2f %7.2fx", plain->second.typical(), plain->second.typical() / ms);
         else
            std::printf(" %10s %8s", "", "");
         if (yardstick != results_.end())
            std::printf(" %10.1f%s", yardstick->second.typical(), yardstick->second.sampled ? "*" : " ");
         else
            std::printf(" %11s", "");
         if (fill != results_.end())
            std::printf(" %7.1fx", ms / fill->second.typical());
         else
            std::printf(" %8s", "");
         std::printf(" %9.4f %5.0f%%\n", r.pairs > 0 ? ms * 1e6 / r.pairs : 0.0, 100 * r.saturated);
      }
      std::printf("(medians and standard deviations where repeated; speed-up over the plain loop;\n"
                  " * yardstick from a sample of the frame's pixels, scaled to the whole frame;\n"
                  " 255s: the share of the picture's channels at 255)\n");
   }

 private:
   struct Result {
      std::vector<double> times;
      double median = -1, stddev = 0, pairs = 0, saturated = 0;
      bool sampled = false;
      double typical() const
      {
         if (median >= 0 || times.empty())
            return median;
         return times[times.size() / 2];
      }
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
   std::map<std::string, Result> results_; // by benchmark name
};

int main(int argc, char **argv)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   set_color_depth(32);
   register_benchmarks();
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   SummaryReporter reporter;
   benchmark::RunSpecifiedBenchmarks(&reporter);
   benchmark::Shutdown();
   return 0;
}
