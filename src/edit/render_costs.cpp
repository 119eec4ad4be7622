// Each measurement is a running average, a new one counting half, so that
// the estimates follow a picture whose sources grow or shrink.

#include "edit/render_costs.h"

#include <algorithm>
#include <cmath>

namespace {

// The coarsest preview: one pixel for this many a side.
const int MAX_PREVIEW_FACTOR = 16;

// A first guess at the time a pixel takes for each source, before any render
// is measured.
const double GUESS_NS_PER_PIXEL_AND_SOURCE = 2;

// A first guess at the time making a preview's list takes, a source.
const double GUESS_LIST_NS_PER_SOURCE = 100;

// How much a new measurement counts against the ones before.
const double MEASURE_WEIGHT = 0.5;

// Takes a new measurement of `pixels` rendered in `ms` into the time a pixel takes.
void measured(double *ns_per_pixel, bool *is_measured, double ms, double pixels)
{
   const double now = ms * 1e6 / pixels;
   *ns_per_pixel = *is_measured ? *ns_per_pixel + MEASURE_WEIGHT * (now - *ns_per_pixel) : now;
   *is_measured = true;
}

double ns_per_pixel(double measured, bool is_measured, std::size_t sources)
{
   return is_measured ? measured : GUESS_NS_PER_PIXEL_AND_SOURCE * double(sources + 1);
}

} // namespace

double milliseconds_since(RENDER_CLOCK::time_point start)
{
   return std::chrono::duration<double, std::milli>(RENDER_CLOCK::now() - start).count();
}

void RENDER_COSTS::exact_rendered(double ms, double pixels)
{
   measured(&exact_ns_per_pixel, &exact_measured, ms, pixels);
}

void RENDER_COSTS::preview_rendered(double ms, double pixels)
{
   measured(&preview_ns_per_pixel, &preview_measured, ms, pixels);
}

void RENDER_COSTS::list_made(double ms, double sources)
{
   measured(&list_ns_per_source, &list_measured, ms, sources);
}

bool RENDER_COSTS::preview_pays(std::size_t sources, double dirty_pixels) const
{
   const double exact_ms = estimate_exact_ms(sources, dirty_pixels);
   // A preview needs a list of its own, made afresh each time: with very many
   // sources that alone can take longer than the exact tiles.
   const double list_ms = (list_measured ? list_ns_per_source : GUESS_LIST_NS_PER_SOURCE) * double(sources) / 1e6;
   return exact_ms > PREVIEW_BUDGET_MS && list_ms + PREVIEW_BUDGET_MS < exact_ms / 2;
}

double RENDER_COSTS::estimate_exact_ms(std::size_t sources, double dirty_pixels) const
{
   return ns_per_pixel(exact_ns_per_pixel, exact_measured, sources) * dirty_pixels / 1e6;
}

int RENDER_COSTS::preview_factor(std::size_t sources, double dirty_pixels) const
{
   const double factor =
      std::sqrt(ns_per_pixel(preview_ns_per_pixel, preview_measured, sources) * dirty_pixels / 1e6 / PREVIEW_BUDGET_MS);
   return std::min(MAX_PREVIEW_FACTOR, std::max(2, int(std::ceil(factor))));
}
