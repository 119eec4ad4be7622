// The C side of scripts/bench-bindings.sh: the frames that the Python module
// and the WebAssembly package are timed on, and the canvas call's own time
// on them, for the bindings to be set beside.
//
//     bindings_frames sources FRAME          the frame's sources, one a line:
//                                            KIND X Y R G B RADIUS (codes)
//     bindings_frames time FRAME W H REPS    milliseconds of processor time
//                                            of each of REPS
//                                            render_gradient_canvas() calls
//                                            into one W x H buffer, after one
//                                            call to warm up
//
// FRAME is example-1 (example 1's sources as they are, made for 640 x 480),
// example-1x3 (the same three times the size, as velmora-render --scale 3
// makes them) or mixed-64 (the benchmark's 64 mixed sources spread over
// 1920 x 1080).

#include <velmora/gradient.h>
#include "mixed_sources.h"
#include "sources/examples.h"
#include "sources/source_scaling.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// This thread's processor time in milliseconds: on a busy machine, what the
// call costs rather than how long it waited for a processor.
double thread_ms()
{
   timespec t;
   clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
   return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool frame_sources(const char *frame, std::vector<MixedSource> *out)
{
   if (std::strcmp(frame, "mixed-64") == 0) {
      *out = mixed_sources(1920, 1080);
      return true;
   }
   const bool scaled = std::strcmp(frame, "example-1x3") == 0;
   if (!scaled && std::strcmp(frame, "example-1") != 0)
      return false;
   std::vector<velmora::SOURCE> sources = velmora::example_sources(1);
   if (scaled && !velmora::scale_sources(&sources, {velmora::scale_factor(3, 1)}).empty())
      return false;
   for (const velmora::SOURCE &s : sources)
      out->push_back({s.kind, s.x, s.y, s.r, s.g, s.b, s.radius});
   return true;
}

int time_canvas(const std::vector<MixedSource> &sources, int w, int h, int reps)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   for (const MixedSource &s : sources)
      if (add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius) != 0)
         return 1;
   std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels.data();
   canvas.width = canvas.stride = w;
   canvas.height = h;
   canvas.red_shift = 0;
   canvas.green_shift = 8;
   canvas.blue_shift = 16;
   canvas.fill_bits = 0xFF000000u;
   for (int i = 0; i <= reps; i++) {
      const double start = thread_ms();
      if (render_gradient_canvas(&canvas, &list) != 0)
         return 1;
      const double took = thread_ms() - start;
      if (i > 0)
         std::printf("%.4f\n", took);
   }
   free_gradient_list(&list);
   return 0;
}

} // namespace

int main(int argc, char **argv)
{
   std::vector<MixedSource> sources;
   if (argc == 3 && std::strcmp(argv[1], "sources") == 0 && frame_sources(argv[2], &sources)) {
      for (const MixedSource &s : sources)
         std::printf("%d %d %d %d %d %d %d\n", s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
      return 0;
   }
   if (argc == 6 && std::strcmp(argv[1], "time") == 0 && frame_sources(argv[2], &sources))
      return time_canvas(sources, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
   std::fprintf(stderr, "usage: bindings_frames sources FRAME | time FRAME W H REPS\n");
   return 2;
}
