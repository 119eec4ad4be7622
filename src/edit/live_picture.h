// The canvas's picture, kept up to date on threads of its own while the
// editor goes on with the handles and the status bar.
//
// The picture follows the document's journal (document.h) change by change:
// a thread keeps a copy of the engine's source list in step with it, record
// by record, and renders again only the canvas's tiles that a change can
// affect: the union of the changed source's reach before and after (a
// moved, recoloured or resized source), or its reach alone (one added,
// removed or moved in the list). Each tile row is one render_gradient_canvas()
// call on a canvas positioned on the plane, so the pixels are the engine's
// own; the rows are shared among all the threads (one per processor).
//
// Where rendering exactly would take longer than a frame should, a coarse
// preview is shown first: the sources scaled down by a whole factor and
// rendered at that fraction of the size, each of its pixels standing for a
// block. The exact tiles follow as soon as no new change has come for a
// moment, and a new change stops them between tile rows. How long rendering
// takes is measured as it goes, and the preview's factor chosen from it.
#ifndef VELMORA_EDIT_LIVE_PICTURE_H
#define VELMORA_EDIT_LIVE_PICTURE_H

#include "edit/document.h"

#include <velmora/gradient.h>

#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora {
class HELPER_THREADS;
}

struct LIST_MIRROR; // the engine's list in step with the document (list_mirror.h)

// The tiles: the canvas cut into squares of TILE pixels a side, each marked
// dirty while it waits to be rendered again. A change marks the tiles its
// source can reach; the exact render takes the dirty tiles a tile row at a
// time and marks clean the rows it finished.

// A region of the plane, in plane pixels (x1 and y1 beyond).
struct PLANE_RECT {
   long long x0, y0, x1, y1;
};

// Where the engine says the record may change pixels: everywhere on a
// width x height picture for none (a list that memory ran out for).
PLANE_RECT reach(const GRADIENT_SOURCE *record, int width, int height);

// The dirty tiles of one tile row, from the first to the last, in pixels:
// what one render call draws.
struct TILE_SPAN {
   int top, rows, left, width;
};

struct DIRTY_TILES {
   static constexpr int TILE = 16;

   int width = 0, height = 0;         // the picture's
   int across = 0, down = 0;          // the tiles'
   std::vector<unsigned char> dirty;  // a row of tiles after another
   std::size_t count = 0;             // how many are dirty

   // The tiles of a width x height picture, none dirty. May throw
   // std::bad_alloc.
   void start(int width, int height);

   // Marks dirty the tiles the region touches (none beyond the picture).
   void mark_dirty(const PLANE_RECT &region);
   void mark_all_dirty();
   // Marks every tile clean, with nothing rendered.
   void forget_all();

   bool is_dirty(int tile_x, int tile_y) const;

   // The smallest region that holds every dirty tile, within the picture.
   PLANE_RECT dirty_bounds() const;

   // The dirty tiles as spans, one a tile row that has any, top to bottom.
   std::vector<TILE_SPAN> dirty_spans() const;

   // Marks clean the tiles of a span that was rendered.
   void mark_clean(const TILE_SPAN &span);
};

// The cost model: how long rendering takes, measured as it goes (before
// that, guessed from the number of sources), and what follows from it: how
// long the dirty tiles would take exactly, whether a coarse preview first
// pays, and how coarse it must be to keep within its budget.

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

// The renders: the dirty tiles exactly, a tile row at a time shared among
// the picture's threads, or a coarse preview of them first, each from a list
// of only the sources that reach them. Rendered pixels go into a buffer of
// the render's own, and only then, under the picture's lock, into the
// picture as shown, so that the window can copy it at any time.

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

// What a render may touch: it reads the picture thread's list and options,
// marks clean the tiles it rendered exactly, measures itself into the costs,
// and puts its pixels into the picture shown. Between tile rows it asks
// whether to stop (new changes wait): the rest is left for the next round.
struct RENDER_JOB {
   const LIST_MIRROR *mirror;
   const GRADIENT_OPTIONS *options;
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

class LIVE_PICTURE {
 public:
   // A black width x height picture of no sources, rendered on `threads`
   // threads (at least 1). Never throws: see usable().
   LIVE_PICTURE(int width, int height, const PIXEL_LAYOUT &layout, int threads);
   ~LIVE_PICTURE();
   LIVE_PICTURE(const LIVE_PICTURE &) = delete;
   LIVE_PICTURE &operator=(const LIVE_PICTURE &) = delete;

   // Whether the picture's memory and its thread could be had.
   bool usable() const { return usable_; }
   int width() const { return width_; }
   int height() const { return height_; }

   // Hands over the document's changes, oldest first, to be rendered.
   void follow(std::vector<SOURCE_CHANGE> changes);

   // How the pixels are computed from now on (the classic arithmetic at
   // first); a change renders the whole picture again. The preview is the
   // same arithmetic on the shrunk sources.
   void set_options(const GRADIENT_OPTIONS &options);

   // Calls look() with the picture's pixels (width() x height(), a row after
   // another) while no rendering writes to them. look() should be quick.
   void look(const std::function<void(const std::uint32_t *pixels)> &look) const;

   // Grows each time new pixels are put into the picture.
   std::uint64_t generation() const;

   PICTURE_STATUS status() const;

   // Waits until every change handed over is shown exactly, or the time is
   // up. Returns whether it is.
   bool wait_until_exact(std::chrono::milliseconds timeout) const;

   // How the picture's tiles are cut, and how long a preview may take.
   static constexpr int TILE = DIRTY_TILES::TILE;
   static constexpr double PREVIEW_BUDGET_MS = RENDER_COSTS::PREVIEW_BUDGET_MS;

 private:
   void run();
   void apply(const SOURCE_CHANGE &change);
   void take_changes(std::unique_lock<std::mutex> &lock);
   bool settle(std::unique_lock<std::mutex> &lock);
   void rebuild_or_blacken();
   bool changes_waiting() const;
   // The dirty tiles in pixels, as the cost model counts them.
   double dirty_pixels() const;
   // What a render may touch.
   RENDER_JOB render_job();

   int width_, height_;
   PIXEL_LAYOUT layout_;
   int threads_;
   bool usable_ = false;

   // The picture as shown, and its lock.
   SHOWN_PICTURE shown_;

   // Changes handed over and not yet taken by the thread.
   mutable std::mutex inbox_mutex_;
   mutable std::condition_variable inbox_changed_;
   std::vector<SOURCE_CHANGE> inbox_;
   GRADIENT_OPTIONS requested_options_ = {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};
   bool options_waiting_ = false; // requested_options_ not yet taken by the thread
   bool stopping_ = false;
   bool exact_ = true; // nothing waits to be rendered exactly (under inbox_mutex_)

   // The thread's own: the options, the sources, the engine's list, the
   // tiles to render and what rendering costs.
   GRADIENT_OPTIONS options_ = {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};
   std::unique_ptr<LIST_MIRROR> mirror_;
   DIRTY_TILES tiles_;
   bool previewed_ = false;    // the dirty tiles show a preview of the latest changes
   RENDER_COSTS costs_;

   std::unique_ptr<velmora::HELPER_THREADS> worker_; // runs run()
};

#endif // VELMORA_EDIT_LIVE_PICTURE_H
