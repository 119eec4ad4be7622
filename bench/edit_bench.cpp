// velmora-edit's live picture while a source is dragged, against what an
// editor does without it: render the whole canvas again for every step of
// the drag (with the canvas call, on both threads, the list changed in
// place). Two scenes: 2,000 points of radius 200 to 500 on a 640x480
// canvas, a point among them dragged; and 1,000,000 points of radius 1 to 6,
// one of them moved.
//
//   *_WholeCanvas      one step, the whole canvas rendered exactly
//   *_NextPicture      one step, until the live picture shows something new
//                      (a coarse preview where exact would be slow)
//   *_ExactAfterStop   one step, until the live picture is exact again: the
//                      wait for the mouse to rest, and the exact tiles
//
// Build the tree with the programs (the editor's core) and run
// build/bench/edit_bench.

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "edit/document.h"
#include "edit/live_picture.h"

namespace {

using velmora::SOURCE;

const int WIDTH = 640, HEIGHT = 480, THREADS = 2;

std::vector<SOURCE> random_points(std::size_t count, int least, int most)
{
   std::mt19937 rng(2026);
   auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   std::vector<SOURCE> sources;
   for (std::size_t i = 0; i < count; i++)
      sources.push_back({GS_POINT, pick(0, WIDTH - 1), pick(0, HEIGHT - 1), pick(0, 255), pick(0, 255),
                         pick(0, 255), pick(least, most)});
   return sources;
}

const std::vector<SOURCE> &large_lights()
{
   static const std::vector<SOURCE> sources = random_points(2000, 200, 500);
   return sources;
}

const std::vector<SOURCE> &small_points()
{
   static const std::vector<SOURCE> sources = random_points(1000000, 1, 6);
   return sources;
}

// Where the dragged source is at step i: back and forth across the canvas.
SOURCE dragged(SOURCE s, long step)
{
   const int phase = int(step % 64);
   s.x = 100 + 6 * (phase < 32 ? phase : 64 - phase);
   s.y = 100 + 3 * (phase < 32 ? phase : 64 - phase);
   return s;
}

// The baseline: the list changed in place, the whole canvas rendered again,
// half of it on a second thread.
void whole_canvas(benchmark::State &state, const std::vector<SOURCE> &sources)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   velmora::fill_gradient_list(&list, sources);
   GRADIENT_SOURCE *moving = list.first; // the last source added
   std::vector<std::uint32_t> pixels(std::size_t(WIDTH) * HEIGHT);
   auto half = [&](int part) {
      GRADIENT_CANVAS canvas = {};
      canvas.pixels = pixels.data() + std::size_t(part) * (HEIGHT / 2) * WIDTH;
      canvas.width = canvas.stride = WIDTH;
      canvas.height = HEIGHT / 2;
      canvas.top = part * (HEIGHT / 2);
      canvas.red_shift = 16;
      canvas.green_shift = 8;
      render_gradient_canvas(&canvas, &list);
   };
   long step = 0;
   for (auto _ : state) {
      const SOURCE s = dragged(sources.back(), ++step);
      moving->x = s.x;
      moving->y = s.y;
      std::thread other(half, 1);
      half(0);
      other.join();
      benchmark::ClobberMemory();
   }
   free_gradient_list(&list);
}

// A live picture of the sources, rendered exactly once to begin with.
struct Live {
   DOCUMENT document;
   LIVE_PICTURE picture{WIDTH, HEIGHT, PIXEL_LAYOUT(), THREADS};
   explicit Live(const std::vector<SOURCE> &sources)
   {
      start_document(&document, sources);
      picture.follow(take_journal(&document));
      picture.wait_until_exact(std::chrono::minutes(5));
   }
   void step(long i)
   {
      const std::size_t last = document.sources.size() - 1;
      preview_source(&document, last, dragged(document.sources[last], i));
      picture.follow(take_journal(&document));
   }
};

void next_picture(benchmark::State &state, const std::vector<SOURCE> &sources)
{
   Live live(sources);
   long step = 0;
   for (auto _ : state) {
      const std::uint64_t before = live.picture.generation();
      live.step(++step);
      while (live.picture.generation() == before)
         std::this_thread::sleep_for(std::chrono::microseconds(100));
   }
   state.counters["exact"] = live.picture.status().refining ? 0 : 1;
}

void exact_after_stop(benchmark::State &state, const std::vector<SOURCE> &sources)
{
   Live live(sources);
   long step = 0;
   for (auto _ : state) {
      live.step(++step);
      live.picture.wait_until_exact(std::chrono::minutes(1));
   }
}

void BM_LargeLights_WholeCanvas(benchmark::State &state) { whole_canvas(state, large_lights()); }
void BM_LargeLights_NextPicture(benchmark::State &state) { next_picture(state, large_lights()); }
void BM_LargeLights_ExactAfterStop(benchmark::State &state) { exact_after_stop(state, large_lights()); }
void BM_MillionPoints_WholeCanvas(benchmark::State &state) { whole_canvas(state, small_points()); }
void BM_MillionPoints_NextPicture(benchmark::State &state) { next_picture(state, small_points()); }
void BM_MillionPoints_ExactAfterStop(benchmark::State &state) { exact_after_stop(state, small_points()); }

} // namespace

BENCHMARK(BM_LargeLights_WholeCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeLights_NextPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeLights_ExactAfterStop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MillionPoints_WholeCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MillionPoints_NextPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MillionPoints_ExactAfterStop)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
