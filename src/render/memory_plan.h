// How much of the memory budget the picture, its sources and its threads
// take: the sums behind velmora-render's refusals and its thread count.
#ifndef VELMORA_RENDER_MEMORY_PLAN_H
#define VELMORA_RENDER_MEMORY_PLAN_H

#include "files/image_export.h"
#include "render/command_line.h"

#include <cstdint>
#include <string>

// "" when the picture's rows alone fit the budget on the fewest threads the
// command line allows (the --threads given, else one); else what it needs,
// on how many threads, and the budget.
std::string picture_memory_problem(const OPTIONS &o, const velmora::EXPORT_SETTINGS &settings,
                                   std::uint64_t budget);

// How many sources fit in the budget beside the picture, on the fewest
// threads allowed.
std::uint64_t sources_that_fit(const OPTIONS &o, const velmora::EXPORT_SETTINGS &all_threads, std::uint64_t budget);

// The threads to render on: the --threads given, or as many of the default
// one per processor as the budget holds beside the sources.
int threads_to_render_on(const OPTIONS &o, const velmora::EXPORT_SETTINGS &settings, std::uint64_t sources,
                         std::uint64_t budget);

#endif // VELMORA_RENDER_MEMORY_PLAN_H
