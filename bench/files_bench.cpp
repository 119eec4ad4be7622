// velmora-render's own work, apart from the engine's: rendering a picture in
// bands on one thread and on two (the render part of a PNG export, without
// the encoding), against one canvas call for the whole frame; whole PNG files
// at 7680x4320 written by velmora's export on one and two threads, against a
// plain libpng writer of the same pixels; and reading sources files, in
// bytes a second.

#include <benchmark/benchmark.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "gradient/band_renderer.h"
#include "files/image_export.h"
#include <velmora/gradient.h>
#include "mixed_sources.h"
#include "sources/examples.h"
#include "sources/source_scaling.h"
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

// Whole PNG files of 7680x4320 pictures, written to a file on tmpfs.
// velmora's export (what velmora-render does once the sources are read) on
// state.range(1) threads at its default level, 6, against what a user would
// otherwise write: one canvas call for the whole picture, then libpng with
// its default settings (level 6, every filter tried on every row), one
// thread. Both report the file's size; CPU is all threads' time, so that on
// a busy machine the work is seen apart from the waiting. The scene is
// state.range(0): one radial light, or example 1 scaled 12 times.
const int PNG_WIDTH = 7680, PNG_HEIGHT = 4320;

enum PngScene { RADIAL_LIGHT = 0, EXAMPLE_1 = 1 };

struct SceneList {
   GRADIENT_LIST list;
   explicit SceneList(int scene)
   {
      init_gradient_list(&list);
      if (scene == RADIAL_LIGHT) {
         add_gradient_source(&list, GS_POINT, PNG_WIDTH / 2, PNG_HEIGHT / 2, 255, 200, 120, 4000);
         return;
      }
      std::vector<velmora::SOURCE> sources = velmora::example_sources(1);
      velmora::scale_sources(&sources, {velmora::scale_factor(12, 1)});
      velmora::fill_gradient_list(&list, sources);
   }
   ~SceneList() { free_gradient_list(&list); }
};

// A file on tmpfs named for the case, removed at the end.
struct TmpfsFile {
   std::string path;
   explicit TmpfsFile(const char *name)
      : path("/dev/shm/velmora-bench-" + std::to_string(getpid()) + "-" + name + ".png") {}
   ~TmpfsFile() { std::remove(path.c_str()); }
   double bytes() const
   {
      struct stat st;
      return stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0.0;
   }
};

void BM_PngFile_Velmora(benchmark::State &state)
{
   SceneList scene(int(state.range(0)));
   TmpfsFile file("velmora");
   velmora::EXPORT_SETTINGS settings;
   settings.width = PNG_WIDTH;
   settings.height = PNG_HEIGHT;
   settings.threads = int(state.range(1));
   for (auto _ : state) {
      const std::string problem = velmora::export_image_file(scene.list, settings, file.path);
      if (!problem.empty())
         state.SkipWithError(problem.c_str());
   }
   state.counters["file_bytes"] = file.bytes();
   state.counters["threads"] = double(settings.threads);
}

// The plain writer: libpng's usual calls, nothing tuned.
bool write_png_with_libpng(const std::vector<std::uint32_t> &pixels, const std::string &path)
{
   FILE *out = std::fopen(path.c_str(), "wb");
   if (!out)
      return false;
   png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
   png_infop info = png ? png_create_info_struct(png) : nullptr;
   bool written = false;
   if (info && !setjmp(png_jmpbuf(png))) {
      png_init_io(png, out);
      png_set_IHDR(png, info, PNG_WIDTH, PNG_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
      png_write_info(png, info);
      png_set_filler(png, 0, PNG_FILLER_AFTER);
      for (int y = 0; y < PNG_HEIGHT; y++)
         png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[std::size_t(y) * PNG_WIDTH]));
      png_write_end(png, info);
      written = true;
   }
   png_destroy_write_struct(&png, &info);
   return std::fclose(out) == 0 && written;
}

void BM_PngFile_PlainLibpng(benchmark::State &state)
{
   SceneList scene(int(state.range(0)));
   TmpfsFile file("libpng");
   std::vector<std::uint32_t> pixels(std::size_t(PNG_WIDTH) * PNG_HEIGHT);
   for (auto _ : state) {
      GRADIENT_CANVAS canvas = {};
      canvas.pixels = pixels.data();
      canvas.width = canvas.stride = PNG_WIDTH;
      canvas.height = PNG_HEIGHT;
      canvas.red_shift = 0;
      canvas.green_shift = 8;
      canvas.blue_shift = 16;
      render_gradient_canvas(&canvas, &scene.list);
      if (!write_png_with_libpng(pixels, file.path))
         state.SkipWithError("libpng could not write the file");
   }
   state.counters["file_bytes"] = file.bytes();
   state.counters["threads"] = 1;
}

BENCHMARK(BM_PngFile_Velmora)
   ->ArgNames({"scene", "threads"})
   ->Args({RADIAL_LIGHT, 1})->Args({RADIAL_LIGHT, 2})->Args({EXAMPLE_1, 1})->Args({EXAMPLE_1, 2})
   ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PngFile_PlainLibpng)
   ->ArgNames({"scene"})->Arg(RADIAL_LIGHT)->Arg(EXAMPLE_1)
   ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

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
