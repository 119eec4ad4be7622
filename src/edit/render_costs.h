// The live picture's cost model (live_picture.h): how long rendering takes,
// measured as it goes (before that, guessed from the number of sources), and
// what follows from it: how long the dirty tiles would take exactly, whether
// a coarse preview first pays, and how coarse it must be to keep within its
// budget.
#ifndef VELMORA_EDIT_RENDER_COSTS_H
#define VELMORA_EDIT_RENDER_COSTS_H

#include <chrono>
#include <cstddef>

using RENDER_CLOCK = std::chrono::steady_clock;

double milliseconds_since(RENDER_CLOCK::time_point start);

struct RENDER_COSTS {
   // How long a preview may take.
   static constexpr double PREVIEW_BUDGET_MS = 25;

   // How long a pixel takes, as measured: exactly, and for a pixel of the
   // preview; and making a preview's list, a source.
   double exact_ns_per_pixel = 0, preview_ns_per_pixel = 0, list_ns_per_source = 0;
   bool exact_measured = false, preview_measured = false, list_measured = false;

   // Takes in a measurement: `pixels` rendered exactly or for a preview, a
   // preview's list of `sources` made, in `ms`.
   void exact_rendered(double ms, double pixels);
   void preview_rendered(double ms, double pixels);
   void list_made(double ms, double sources);

   // For `sources` sources and `dirty_pixels` pixels to render again:
   double estimate_exact_ms(std::size_t sources, double dirty_pixels) const;
   bool preview_pays(std::size_t sources, double dirty_pixels) const;
   // The smallest factor (2 at least) whose preview should take no longer
   // than the budget, up to the coarsest.
   int preview_factor(std::size_t sources, double dirty_pixels) const;
};

#endif // VELMORA_EDIT_RENDER_COSTS_H
