// The canvas's picture, kept up to date on threads of its own while the
// editor goes on with the handles and the status bar.
//
// The picture follows the document's journal (document.h) change by change:
// a thread keeps a copy of the engine's source list in step with it, record
// by record, and renders again only the canvas's tiles that a change can
// affect: the union of the changed source's reach before and after (a
// moved, recoloured or resized source), or its reach alone (one added,
// removed or moved in the list). Each tile row is one render_gradient_canvas()
// call on a canvas positioned on the plane, or with a picture under the light
// one render_gradient_over() call over the picture's pixels of that row, so
// the pixels are the engine's own; the rows are shared among all the threads
// (one per processor).
//
// Where rendering exactly would take longer than a frame should, a coarse
// preview is shown first: the sources scaled down by a whole factor and
// rendered at that fraction of the size, each of its pixels standing for a
// block. The exact tiles follow as soon as no new change has come for a
// moment, and a new change stops them between tile rows. How long rendering
// takes is measured as it goes, and the preview's factor chosen from it.
//
// Here are the changes' way in and the picture's thread; the tiles, the cost
// model and the renders are parts of their own (picture_tiles.h,
// render_costs.h, picture_renders.h), each with a record of what it touches.
#ifndef VELMORA_EDIT_LIVE_PICTURE_H
#define VELMORA_EDIT_LIVE_PICTURE_H

#include "edit/document.h"
#include "edit/picture_renders.h"
#include "edit/picture_tiles.h"
#include "edit/render_costs.h"

#include <velmora/gradient.h>

#include <chrono>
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

   // Lays the light over this picture from now on, by the blend (none: the
   // light alone); a change renders the whole picture again. A picture of
   // another size than this one's is not shown.
   void set_background(std::shared_ptr<const BACKGROUND_PIXELS> pixels, int blend);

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
   UNDER_LIGHT requested_under_;
   bool options_waiting_ = false; // requested_options_ or _under_ not yet taken by the thread
   bool stopping_ = false;
   bool exact_ = true; // nothing waits to be rendered exactly (under inbox_mutex_)

   // The thread's own: the options, the picture under the light, the sources, the engine's list, the
   // tiles to render and what rendering costs.
   GRADIENT_OPTIONS options_ = {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};
   UNDER_LIGHT under_;
   std::unique_ptr<LIST_MIRROR> mirror_;
   DIRTY_TILES tiles_;
   bool previewed_ = false;    // the dirty tiles show a preview of the latest changes
   RENDER_COSTS costs_;

   std::unique_ptr<velmora::HELPER_THREADS> worker_; // runs run()
};

#endif // VELMORA_EDIT_LIVE_PICTURE_H
