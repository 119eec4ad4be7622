// The live picture's renders (live_picture.h): the dirty tiles exactly, a
// tile row at a time shared among the picture's threads, or a coarse preview
// of them first, each from a list of only the sources that reach them.
// Rendered pixels go into a buffer of the render's own, and only then, under
// the picture's lock, into the picture as shown, so that the window can copy
// it at any time.
#ifndef VELMORA_EDIT_PICTURE_RENDERS_H
#define VELMORA_EDIT_PICTURE_RENDERS_H

#include "edit/background.h"
#include "edit/picture_tiles.h"
#include "edit/render_costs.h"

#include <velmora/gradient.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct LIST_MIRROR; // the engine's list in step with the document (list_mirror.h)

// How the picture is coming on, as the status bar tells it.
struct PICTURE_STATUS {
   double render_ms = 0;  // the last exact render's time
   std::size_t rendered_pixels = 0; // and how many pixels it rendered
   bool failed = false;   // the list could not be made: not enough memory
   bool refining = false; // what is shown is coarse or stale: the exact picture follows
};

// Where each 8-bit channel goes in a 32-bit pixel, as in GRADIENT_CANVAS.
struct PIXEL_LAYOUT {
   int red_shift = 16, green_shift = 8, blue_shift = 0;
};

// The picture as shown, and its lock.
struct SHOWN_PICTURE {
   mutable std::mutex mutex;
   std::vector<std::uint32_t> pixels; // a row after another
   std::uint64_t generation = 0;      // grows each time new pixels are put in
   PICTURE_STATUS status;
};

// The picture under the light, and the blend (background.h): none where
// pixels is empty, or not of the picture's size.
struct UNDER_LIGHT {
   std::shared_ptr<const BACKGROUND_PIXELS> pixels;
   int blend = GRADIENT_BLEND_ADD;
};

// What a render may touch: it reads the picture thread's list, options and
// picture under the light, marks clean the tiles it rendered exactly,
// measures itself into the costs, and puts its pixels into the picture shown. Between tile rows it asks
// whether to stop (new changes wait): the rest is left for the next round.
struct RENDER_JOB {
   const LIST_MIRROR *mirror;
   const GRADIENT_OPTIONS *options;
   const UNDER_LIGHT *under;
   PIXEL_LAYOUT layout;
   int threads;
   DIRTY_TILES *tiles;
   RENDER_COSTS *costs;
   SHOWN_PICTURE *shown;
   std::function<bool()> stop;
};

void render_exact(const RENDER_JOB &job);

// Where the list for it can be had: the preview is shown in the dirty tiles,
// and the status says the picture is refining.
void render_preview(const RENDER_JOB &job);

#endif // VELMORA_EDIT_PICTURE_RENDERS_H
