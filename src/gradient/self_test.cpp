// The self-test renders each picture through the band renderer, as
// velmora-render does, in bands of a height that changes with the number of
// threads, and light over a picture in bands of rows shared out among the
// threads; the random lists are shared out in chunks.

#include "gradient/self_test.h"

#include "common/job_threads.h"
#include "gradient/band_renderer.h"
#include "gradient/byte_digests.h"
#include "gradient/kernels/fine_kernels.h"
#include "gradient/random_lists.h"
#include "gradient/render_internal.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace velmora {

namespace {

// A list of the engine's, freed however it is left.
struct OWNED_LIST {
   GRADIENT_LIST list;
   explicit OWNED_LIST(const std::vector<SOURCE> &sources)
   {
      init_gradient_list(&list);
      // A constructor that throws gets no destructor call, so what was filled so far is freed
      // here, before the throw.
      if (fill_gradient_list(&list, sources) != 0) {
         free_gradient_list(&list);
         throw std::bad_alloc();
      }
   }
   ~OWNED_LIST() { free_gradient_list(&list); }
};

// Each value goes in high byte first, whatever the machine's own byte order, so that one published
// digest holds on every processor: 0x1234 is digested as 12 34.
void add_big_endian(SHA256 &sha, const std::uint16_t *values, std::size_t count)
{
   std::vector<std::uint8_t> bytes(count * 2);
   for (std::size_t i = 0; i < count; i++) {
      bytes[2 * i] = std::uint8_t(values[i] >> 8);
      bytes[2 * i + 1] = std::uint8_t(values[i] & 0xff);
   }
   sha.add(bytes.data(), bytes.size());
}

// Takes the three bytes from bits 16 to 23, 8 to 15 and 0 to 7, in that order; the top eight bits
// stay out of the digest. 0x00102030 gives 10 20 30.
void add_rgb(SHA256 &sha, const std::uint32_t *pixels, std::size_t count)
{
   std::vector<std::uint8_t> bytes(count * 3);
   for (std::size_t i = 0; i < count; i++) {
      bytes[3 * i] = std::uint8_t(pixels[i] >> 16);
      bytes[3 * i + 1] = std::uint8_t(pixels[i] >> 8);
      bytes[3 * i + 2] = std::uint8_t(pixels[i]);
   }
   sha.add(bytes.data(), bytes.size());
}

// Bands of about a quarter of a thread's share of the rows.
int band_rows(int height, int threads)
{
   // 100 rows on 2 threads give bands of 100 / 8 = 12 rows. Fewer rows than 4 * threads would give
   // 0, and over_digest() divides by the result, hence the least of 1. threads must be at least 1.
   return std::max(1, height / (4 * threads));
}

std::string canvas_digest(const CORPUS_PICTURE &picture, const CORPUS_LIST &list, const FINE_KERNELS &kernels,
                          int threads)
{
   const OWNED_LIST owned(list.sources);
   BAND_SETTINGS settings;
   settings.width = list.width;
   settings.height = list.height;
   settings.left = list.left;
   settings.top = list.top;
   settings.band_rows = band_rows(list.height, threads);
   settings.threads = threads;
   settings.options = corpus_options(picture.mode);
   settings.depth = corpus_mode_16_bits(picture.mode) ? 16 : 8;
   settings.kernels = &kernels;
   SHA256 sha;
   // The digest is fed band by band without keeping the picture, so it depends on the bands coming
   // from the top down, one at a time.
   render_bands(owned.list, settings, [&](const BAND &band) {
      const std::size_t pixels = std::size_t(band.rows) * std::size_t(list.width);
      if (band.channels)
         add_big_endian(sha, band.channels, pixels * 3);
      else
         add_rgb(sha, band.pixels, pixels);
      return true;
   });
   return hex_digest(sha.finish());
}

// Unlike canvas_digest(), this keeps the whole result in memory: the bands may finish in any
// order, while the digest needs the rows in theirs.
std::string over_digest(const CORPUS_PICTURE &picture, const CORPUS_LIST &list, const FINE_KERNELS &kernels,
                        int threads)
{
   const OWNED_LIST owned(list.sources);
   const std::size_t values = std::size_t(list.width) * std::size_t(list.height) * 3;
   std::vector<std::uint8_t> under(values);
   for (int j = 0; j < list.height; j++)
      for (int i = 0; i < list.width; i++)
         for (int ch = 0; ch < 3; ch++)
            under[(std::size_t(j) * std::size_t(list.width) + std::size_t(i)) * 3 + std::size_t(ch)] =
               corpus_picture_value(i, j, ch);
   const bool sixteen = corpus_mode_16_bits(picture.mode);
   // Only the buffer of the mode's depth gets any memory; the other stays empty.
   std::vector<std::uint8_t> out8(sixteen ? 0 : values);
   std::vector<std::uint16_t> out16(sixteen ? values : 0);
   const GRADIENT_OPTIONS options = corpus_options(picture.mode);
   // The number of bands is rounded up so that the last rows are not lost: 100 rows in bands of 12
   // make 111 / 12 = 9 bands, the last with 100 - 96 = 4 rows.
   const int rows = band_rows(list.height, threads), bands = (list.height + rows - 1) / rows;
   run_jobs(threads, bands, [&](int band) {
      const int top = band * rows, height = std::min(rows, list.height - top);
      // Counted in values, not bytes, so the one offset serves the picture below and the results
      // of both depths. Each band writes only from its own offset on, for its own rows, so the
      // jobs share the buffers without a lock.
      const std::size_t first = std::size_t(top) * std::size_t(list.width) * 3;
      void *result_values = sixteen ? static_cast<void *>(out16.data() + first) : out8.data() + first;
      const GRADIENT_PICTURE below = {under.data() + first, list.width, height, list.width * 3, 8, 3};
      const GRADIENT_PICTURE result = {result_values, list.width, height, list.width * 3, sixteen ? 16 : 8, 3};
      // The band's top is added to the list's, so that the sources fall where they would if the
      // picture were rendered in one piece.
      if (render_over_with(&result, &below, list.left, list.top + top, &owned.list, &options,
                           GRADIENT_BLEND_MULTIPLY, &kernels) != 0)
         throw std::logic_error("the light over the corpus's picture was refused");
   });
   SHA256 sha;
   if (sixteen)
      add_big_endian(sha, out16.data(), out16.size());
   else
      sha.add(out8.data(), out8.size());
   return hex_digest(sha.finish());
}

std::string hex32(std::uint32_t v)
{
   // Eight digits and the ending zero. Leading zeros are kept, so that checksums compare as text.
   char text[9];
   std::snprintf(text, sizeof text, "%08x", unsigned(v));
   return text;
}

} // namespace

SELF_TEST_PLAN self_test_plan(bool full)
{
   SELF_TEST_PLAN plan;
   plan.pictures = corpus_pictures();
   plan.random = full ? FULL_RANDOM_CHECKSUM : SHORT_RANDOM_CHECKSUM;
   plan.threads = {1, 2};
   // With one or two processors the count is in the list already, and adding it would run the same
   // checks twice. Eight processors give 1, 2 and 8.
   if (processor_count() > 2)
      plan.threads.push_back(processor_count());
   return plan;
}

std::string self_test_line(const SELF_TEST_CHECK &check)
{
   // Both openings are eight characters long, which keeps the names in one column.
   std::string line = (check.passed() ? "ok      " : "DIFFERS ") + check.what + ": " + check.kernels + ", " +
                      std::to_string(check.threads) + (check.threads == 1 ? " thread" : " threads");
   if (!check.passed())
      line += ": got " + check.got + ", published " + check.published;
   return line;
}

std::vector<const FINE_KERNELS *> runnable_kernel_sets()
{
   std::vector<const FINE_KERNELS *> sets;
   // A level for which fine_kernels() returns null is passed over; the rest keep the order of
   // their levels.
   for (int level = 0; level < KERNEL_LEVELS; level++)
      if (const FINE_KERNELS *kernels = fine_kernels(level))
         sets.push_back(kernels);
   return sets;
}

std::string corpus_picture_digest(const CORPUS_PICTURE &picture, const FINE_KERNELS &kernels, int threads)
{
   const CORPUS_LIST &list = corpus_list(picture.list);
   return corpus_mode_over(picture.mode) ? over_digest(picture, list, kernels, threads)
                                         : canvas_digest(picture, list, kernels, threads);
}

int run_self_test(const SELF_TEST_PLAN &plan, const std::function<void(const SELF_TEST_CHECK &)> &report)
{
   int differing = 0;
   // A check that differs is counted and reported, but does not stop the ones after it.
   const auto done = [&](const SELF_TEST_CHECK &check) {
      differing += check.passed() ? 0 : 1;
      report(check);
   };
   for (const FINE_KERNELS *kernels : runnable_kernel_sets())
      for (int threads : plan.threads) {
         // The braces fill SELF_TEST_CHECK in the order of its fields: the digest just made comes
         // before the published one. Exchanged, they would still compare alike, but
         // self_test_line() would print them under each other's names.
         for (const CORPUS_PICTURE &picture : plan.pictures)
            done({corpus_picture_name(picture), kernels->name, threads,
                  corpus_picture_digest(picture, *kernels, threads), picture.sha256});
         const std::uint32_t crc = random_lists_checksum(plan.random.lists, kernels, threads);
         done({"random lists (" + std::to_string(plan.random.lists) + ")", kernels->name, threads, hex32(crc),
               hex32(plan.random.crc32)});
      }
   return differing;
}

} // namespace velmora
