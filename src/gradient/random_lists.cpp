// The random lists, drawn exactly as docs/conformance.md writes it: each list
// from a generator of its own (so lists can be rendered on any thread in any
// order), every draw a statement of its own (so the order of the draws is
// the order written).

#include "gradient/random_lists.h"

#include "common/job_threads.h"
#include "gradient/kernels/fine_kernels.h"
#include "gradient/render_internal.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "gradient/byte_digests.h"

namespace velmora {

namespace {

const std::uint64_t SEED = 0x76656c6d6f726121u; // "velmora!"

const int KINDS[5] = {GS_AMBIENT, GS_POINT, GS_HLINE, GS_VLINE, 7}; // 7: a kind the engine does not know
const int EXTREMES[8] = {INT_MIN, INT_MIN + 1, -(1 << 30), -1, 0, 1 << 24, 1 << 30, INT_MAX};

int saturated(std::int64_t v)
{
   return int(std::min<std::int64_t>(INT_MAX, std::max<std::int64_t>(INT_MIN, v)));
}

// The picture's edge: the plane's last columns or rows one time in 8, its
// first one time in 8, else near the origin.
int picture_edge(SPLITMIX64 &rng, int side)
{
   const std::uint64_t where = rng.below(8);
   if (where == 0)
      return INT_MAX - side;
   if (where == 1)
      return INT_MIN;
   return int(rng.below(2001)) - 1000;
}

// A position near the picture (within 20 of it), or an extreme one.
int position(SPLITMIX64 &rng, int edge, int side)
{
   if (rng.below(8) == 0)
      return EXTREMES[rng.below(8)];
   const std::int64_t offset = std::int64_t(rng.below(std::uint64_t(side) + 40)) - 20;
   return saturated(std::int64_t(edge) + offset);
}

int component(SPLITMIX64 &rng)
{
   if (rng.below(8) == 0)
      return EXTREMES[rng.below(8)];
   return int(rng.below(320)) - 32;
}

SOURCE random_source(SPLITMIX64 &rng, int left, int top)
{
   SOURCE s;
   s.kind = KINDS[rng.below(5)];
   if (s.kind == GS_AMBIENT)
      s.x = int(rng.below(121)) - 10; // the intensity, also beyond 0 .. 100
   else
      s.x = position(rng, left, RANDOM_LIST_WIDTH);
   s.y = position(rng, top, RANDOM_LIST_HEIGHT);
   s.r = component(rng);
   s.g = component(rng);
   s.b = component(rng);
   if (rng.below(8) == 0)
      s.radius = EXTREMES[rng.below(8)];
   else
      s.radius = int(rng.below(40));
   s.curve = s.kind == GS_AMBIENT ? GRADIENT_CURVE_LINEAR : int(rng.below(5));
   return s;
}

// Renders the list in one mode into `bytes`.
void render_mode(const GRADIENT_LIST &list, const RANDOM_LIST &where, const RANDOM_LIST_MODE &mode,
                 const FINE_KERNELS *kernels, std::vector<std::uint8_t> *bytes)
{
   const int w = RANDOM_LIST_WIDTH, h = RANDOM_LIST_HEIGHT;
   if (mode.sixteen_bits) {
      std::uint16_t channels[w * h * 3];
      const GRADIENT_CANVAS16 canvas = {channels, w, h, w * 3, where.left, where.top, 3, 0, 1, 2};
      if (render_canvas16_with(&canvas, &list, &mode.options, kernels) != 0)
         throw std::logic_error("a random list's canvas was refused");
      for (std::uint16_t v : channels) {
         bytes->push_back(std::uint8_t(v >> 8));
         bytes->push_back(std::uint8_t(v & 0xff));
      }
      return;
   }
   std::uint32_t pixels[w * h];
   const GRADIENT_CANVAS canvas = {pixels, w, h, w, where.left, where.top, 16, 8, 0, 0};
   if (render_canvas_options_with(&canvas, &list, &mode.options, kernels) != 0)
      throw std::logic_error("a random list's canvas was refused");
   for (std::uint32_t p : pixels)
      for (int shift : {16, 8, 0})
         bytes->push_back(std::uint8_t(p >> shift));
}

// A list of the engine's, freed however it is left.
struct OWNED_LIST {
   GRADIENT_LIST list;
   OWNED_LIST() { init_gradient_list(&list); }
   ~OWNED_LIST() { free_gradient_list(&list); }
};

const long long CHUNK_LISTS = 256; // the lists one job renders

} // namespace

const RANDOM_LIST_MODE RANDOM_LIST_MODES[3] = {
   {{GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}, false},
   {{GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}, true},
   {{GRADIENT_FINE, 1, GRADIENT_LIGHT_LINEAR}, false},
};

std::uint64_t SPLITMIX64::next()
{
   state += 0x9e3779b97f4a7c15u;
   std::uint64_t z = state;
   z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
   z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
   return z ^ (z >> 31);
}

RANDOM_LIST random_list(long long index)
{
   SPLITMIX64 rng = {SEED + std::uint64_t(index)};
   RANDOM_LIST list;
   list.left = picture_edge(rng, RANDOM_LIST_WIDTH);
   list.top = picture_edge(rng, RANDOM_LIST_HEIGHT);
   const int count = 1 + int(rng.below(6));
   for (int i = 0; i < count; i++)
      list.sources.push_back(random_source(rng, list.left, list.top));
   return list;
}

void random_list_bytes(const RANDOM_LIST &list, const FINE_KERNELS *kernels, std::vector<std::uint8_t> *bytes)
{
   OWNED_LIST owned;
   if (fill_gradient_list(&owned.list, list.sources) != 0)
      throw std::bad_alloc();
   for (const RANDOM_LIST_MODE &mode : RANDOM_LIST_MODES)
      render_mode(owned.list, list, mode, kernels ? kernels : best_fine_kernels(), bytes);
}

std::uint32_t random_lists_checksum(long long lists, const FINE_KERNELS *kernels, int threads)
{
   // Batches of chunks, rendered on the threads and added to the CRC in order.
   const int batch = std::max(threads, 1) * 4;
   std::vector<std::vector<std::uint8_t>> chunks(static_cast<std::size_t>(batch));
   std::uint32_t crc = 0;
   for (long long first = 0; first < lists; first += CHUNK_LISTS * batch) {
      const long long jobs = std::min<long long>(batch, (lists - first + CHUNK_LISTS - 1) / CHUNK_LISTS);
      run_jobs(threads, int(jobs), [&](int job) {
         std::vector<std::uint8_t> &bytes = chunks[std::size_t(job)];
         bytes.clear();
         const long long begin = first + job * CHUNK_LISTS, end = std::min(lists, begin + CHUNK_LISTS);
         for (long long i = begin; i < end; i++)
            random_list_bytes(random_list(i), kernels, &bytes);
      });
      for (long long job = 0; job < jobs; job++)
         crc = crc32_add(crc, chunks[std::size_t(job)].data(), chunks[std::size_t(job)].size());
   }
   return crc;
}

} // namespace velmora
