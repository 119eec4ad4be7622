// How much of the memory budget the picture, its sources and its threads
// take: the sums behind the program's refusals and its thread count.

#include "render/memory_plan.h"

#include "common/memory_budget.h"

using namespace velmora;

namespace {

// What a source takes while it is read, kept and put in the list (the row
// renderers' share is band_memory()'s).
const std::uint64_t SOURCE_BYTES = 128;

// The settings on the fewest threads the command line allows: the --threads
// given, or one where the count is the default, which the budget may lower.
EXPORT_SETTINGS on_fewest_threads(const OPTIONS &o, EXPORT_SETTINGS settings)
{
   if (!o.threads_given)
      settings.threads = 1;
   return settings;
}

std::string threads_text(int threads)
{
   return threads == 1 ? "one thread" : std::to_string(threads) + " threads";
}

// What the picture needs on the fewest threads allowed, against the budget;
// beyond one thread, also on as many as fit, or on one if none does.
std::string picture_needs(const EXPORT_SETTINGS &fewest, std::uint64_t budget)
{
   const std::string needs = "needs " + memory_size_text(export_memory(fewest, 0)),
                     beyond = ", beyond the memory budget of " + memory_size_text(budget);
   if (fewest.threads == 1)
      return needs + " even on one thread" + beyond;
   EXPORT_SETTINGS fitting = fewest;
   fitting.threads = threads_that_fit(fewest, 0, budget);
   if (fitting.threads == 0) {
      fitting.threads = 1;
      return needs + " on " + threads_text(fewest.threads) + " and " +
             memory_size_text(export_memory(fitting, 0)) + " even on one thread" + beyond;
   }
   return needs + " on " + threads_text(fewest.threads) + beyond + "; on " + threads_text(fitting.threads) +
          " it needs " + memory_size_text(export_memory(fitting, 0));
}

} // namespace

std::string picture_memory_problem(const OPTIONS &o, const EXPORT_SETTINGS &settings, std::uint64_t budget)
{
   const EXPORT_SETTINGS fewest = on_fewest_threads(o, settings);
   if (export_memory(fewest, 0) <= budget)
      return "";
   return "not enough memory: a " + std::to_string(settings.width) + "x" + std::to_string(settings.height) + " " +
          image_format_name(settings.format) + " picture " + picture_needs(fewest, budget) +
          " (see --threads and --memory)";
}

std::uint64_t sources_that_fit(const OPTIONS &o, const EXPORT_SETTINGS &all_threads, std::uint64_t budget)
{
   const EXPORT_SETTINGS settings = on_fewest_threads(o, all_threads);
   const auto fits = [&](std::uint64_t n) { return export_memory(settings, n) + n * SOURCE_BYTES <= budget; };
   // The memory grows with the sources, though not by the same bytes for
   // each (a renderer's batch of items stops growing): the most that fit, by
   // halving the range.
   std::uint64_t lo = 0, hi = budget / SOURCE_BYTES;
   if (!fits(lo))
      return 0;
   while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo + 1) / 2;
      if (fits(mid))
         lo = mid;
      else
         hi = mid - 1;
   }
   return lo;
}

// The threads to render on: the --threads given, or as many of the default
// one per processor as the budget holds beside the sources.
int threads_to_render_on(const OPTIONS &o, const EXPORT_SETTINGS &settings, std::uint64_t sources,
                         std::uint64_t budget)
{
   if (o.threads_given)
      return o.threads;
   const int fit = threads_that_fit(settings, sources, budget);
   return fit > 0 ? fit : 1; // the picture fits on one, the sources were held to what fits beside it
}
