// One thread takes the changes, keeps the engine's list in step and decides
// what to render; for each render it borrows threads - 1 helpers, which take
// tile rows (or bands of the preview) one at a time (picture_renders.cpp).

#include "edit/live_picture.h"

#include "edit/list_mirror.h"

#include "common/job_threads.h"

#include <velmora/gradient.h>

#include <algorithm>
#include <new>

using velmora::HELPER_THREADS;

namespace {

// Field by field; set_options() uses it to drop a request that changes nothing, take_changes() to
// spare a render of the whole picture when options were changed and changed back.
bool same_options(const GRADIENT_OPTIONS &a, const GRADIENT_OPTIONS &b)
{
   return a.arithmetic == b.arithmetic && a.dither == b.dither && a.light == b.light;
}

bool same_under(const UNDER_LIGHT &a, const UNDER_LIGHT &b)
{
   // The pixels are compared by address, so equal pixels in another object count as a change.
   // Without a picture the blend has no effect and is left out.
   return a.pixels == b.pixels && (!a.pixels || a.blend == b.blend);
}

// How long the thread waits for the next change before it renders exactly,
// when that is slow: long enough to see that the mouse rests.
const auto SETTLE = std::chrono::milliseconds(40);

} // namespace

// Memory that runs out is caught here and leaves usable_ false, on which follow(), set_options()
// and set_background() return at once.
LIVE_PICTURE::LIVE_PICTURE(int width, int height, const PIXEL_LAYOUT &layout, int threads)
   : width_(width), height_(height), layout_(layout), threads_(std::max(1, threads))
{
   try {
      mirror_.reset(new LIST_MIRROR);
      shown_.pixels.assign(std::size_t(width) * height, 0);
      tiles_.start(width, height);
      // Started last, because run() uses the mirror, the tiles and the shown picture from its own
      // thread as soon as it begins.
      worker_.reset(new HELPER_THREADS(1, [this] { run(); }));
      usable_ = worker_->started() == 1;
   } catch (const std::bad_alloc &) {
   }
}

LIVE_PICTURE::~LIVE_PICTURE()
{
   {
      std::lock_guard<std::mutex> lock(inbox_mutex_);
      // Set under the lock, so that run() cannot test its condition, miss the change and then
      // sleep through the notification. It also makes changes_waiting() true, which tells a render
      // under way to stop.
      stopping_ = true;
   }
   inbox_changed_.notify_all();
   worker_.reset();
}

void LIVE_PICTURE::follow(std::vector<SOURCE_CHANGE> changes)
{
   if (changes.empty() || !usable_)
      return;
   {
      std::lock_guard<std::mutex> lock(inbox_mutex_);
      // Changes are appended behind those still waiting: each one's index counts in the list as
      // the changes before it left it, so the order must hold.
      if (inbox_.empty())
         inbox_.swap(changes);
      else
         std::move(changes.begin(), changes.end(), std::back_inserter(inbox_));
      // Cleared under the same lock that hands over the changes, so a wait_until_exact() called
      // next cannot return on the old picture.
      exact_ = false;
   }
   inbox_changed_.notify_all();
}

void LIVE_PICTURE::set_options(const GRADIENT_OPTIONS &options)
{
   if (!usable_)
      return;
   {
      std::lock_guard<std::mutex> lock(inbox_mutex_);
      // Compared with the last request, not with options_, which belongs to the picture's thread
      // and is read there without this lock.
      if (same_options(options, requested_options_))
         return;
      requested_options_ = options;
      options_waiting_ = true;
      exact_ = false;
   }
   inbox_changed_.notify_all();
}

void LIVE_PICTURE::set_background(std::shared_ptr<const BACKGROUND_PIXELS> pixels, int blend)
{
   if (!usable_)
      return;
   {
      std::lock_guard<std::mutex> lock(inbox_mutex_);
      const UNDER_LIGHT under = {std::move(pixels), blend};
      if (same_under(under, requested_under_))
         return;
      requested_under_ = under;
      options_waiting_ = true;
      exact_ = false;
   }
   inbox_changed_.notify_all();
}

void LIVE_PICTURE::look(const std::function<void(const std::uint32_t *)> &look) const
{
   // Held during the whole callback, so the callback must not call generation() or status(): they
   // take the same mutex, which cannot be locked twice by one thread.
   std::lock_guard<std::mutex> lock(shown_.mutex);
   look(shown_.pixels.data());
}

std::uint64_t LIVE_PICTURE::generation() const
{
   std::lock_guard<std::mutex> lock(shown_.mutex);
   return shown_.generation;
}

PICTURE_STATUS LIVE_PICTURE::status() const
{
   std::lock_guard<std::mutex> lock(shown_.mutex);
   return shown_.status;
}

bool LIVE_PICTURE::wait_until_exact(std::chrono::milliseconds timeout) const
{
   std::unique_lock<std::mutex> lock(inbox_mutex_);
   return inbox_changed_.wait_for(lock, timeout, [this] { return exact_; });
}

bool LIVE_PICTURE::changes_waiting() const
{
   // Takes the inbox lock itself, so it must not be called with that lock held; settle() spells
   // out the same condition for that reason.
   std::lock_guard<std::mutex> lock(inbox_mutex_);
   return !inbox_.empty() || options_waiting_ || stopping_;
}

void LIVE_PICTURE::apply(const SOURCE_CHANGE &c)
{
   LIST_MIRROR &m = *mirror_;
   switch (c.kind) {
   case SOURCE_CHANGE::SET:
      // Marked before and after the change: the tiles the source leaves need rendering as much as
      // those it comes to.
      tiles_.mark_dirty(reach(m.record(c.index), width_, height_));
      m.set(c.index, c.source);
      tiles_.mark_dirty(reach(m.record(c.index), width_, height_));
      break;
   case SOURCE_CHANGE::INSERT:
      m.insert(c.index, c.source);
      // Only now is there a record to measure; for ERASE it is the other way round, and the tiles
      // are marked before the record goes.
      tiles_.mark_dirty(reach(m.record(c.index), width_, height_));
      break;
   case SOURCE_CHANGE::ERASE:
      tiles_.mark_dirty(reach(m.record(c.index), width_, height_));
      m.erase(c.index);
      break;
   case SOURCE_CHANGE::MOVE:
      // Once is enough: a move changes the source's place in the list, not its reach.
      tiles_.mark_dirty(reach(m.record(c.index), width_, height_));
      m.move(c.index, c.to);
      break;
   case SOURCE_CHANGE::RESET:
      tiles_.mark_all_dirty();
      m.sources = c.all;
      m.rebuild();
      break;
   }
}

// Takes the changes waiting (the lock held on entry and on return) and
// applies them.
void LIVE_PICTURE::take_changes(std::unique_lock<std::mutex> &lock)
{
   std::vector<SOURCE_CHANGE> changes;
   changes.swap(inbox_);
   if (options_waiting_) {
      options_waiting_ = false;
      if (!same_options(options_, requested_options_) || !same_under(under_, requested_under_)) {
         options_ = requested_options_;
         under_ = requested_under_;
         previewed_ = false;
         tiles_.mark_all_dirty();
      }
   }
   // The changes are now in a local vector, so they are applied without the lock and follow() need
   // not wait for them.
   lock.unlock();
   if (!changes.empty())
      previewed_ = false;
   try {
      for (const SOURCE_CHANGE &c : changes)
         apply(c);
   } catch (const std::bad_alloc &) {
      // The failure came part way through, so the marked tiles may not cover what changed: all are
      // marked, and the broken flag sends run() to rebuild_or_blacken().
      mirror_->broken = true;
      tiles_.mark_all_dirty();
   }
   lock.lock();
}

// Waits a moment for more changes; returns true when none came.
bool LIVE_PICTURE::settle(std::unique_lock<std::mutex> &lock)
{
   // wait_for() returns the condition's value at the end, hence the negation: after 40 ms of quiet
   // it is false and settle() gives true. The lock is released while waiting and held again on
   // return.
   return !inbox_changed_.wait_for(lock, SETTLE, [this] { return !inbox_.empty() || options_waiting_ || stopping_; });
}

void LIVE_PICTURE::rebuild_or_blacken()
{
   try {
      mirror_->rebuild();
   } catch (const std::bad_alloc &) {
      mirror_->broken = true;
   }
   if (!mirror_->broken)
      return;
   // A picture without some of its sources would mislead: none at all.
   free_gradient_list(&mirror_->list);
   // These pointed into the list just freed. The mirror stays broken, so the next round of run()
   // tries to rebuild again.
   mirror_->records.clear();
   std::lock_guard<std::mutex> lock(shown_.mutex);
   std::fill(shown_.pixels.begin(), shown_.pixels.end(), 0);
   tiles_.forget_all();
   shown_.status.failed = true;
   shown_.generation++;
}

double LIVE_PICTURE::dirty_pixels() const
{
   // A tile cut off by the canvas's edge counts as a whole one. The conversion comes first, so the
   // product is not computed in int.
   return double(tiles_.count) * TILE * TILE;
}

RENDER_JOB LIVE_PICTURE::render_job()
{
   // Hands out pointers to the thread's own members, so a job is for use at once, on the thread of
   // run(). The last member lets a render ask whether to stop early.
   return {mirror_.get(), &options_, &under_, layout_, threads_, &tiles_, &costs_, &shown_,
           [this] { return changes_waiting(); }};
}

// Each round takes what waits, then renders a preview, the exact tiles or nothing. A slow change
// takes two rounds: the first previews and leaves the tiles dirty, so the second starts without
// waiting, finds nothing fresh, settles for 40 ms and renders exactly.
void LIVE_PICTURE::run()
{
   std::unique_lock<std::mutex> lock(inbox_mutex_);
   for (;;) {
      inbox_changed_.wait(lock,
                          [this] { return stopping_ || !inbox_.empty() || options_waiting_ || tiles_.count > 0; });
      if (stopping_)
         return;
      // Noted before take_changes(), which empties the inbox and clears options_waiting_.
      const bool fresh = !inbox_.empty() || options_waiting_;
      take_changes(lock);
      lock.unlock();
      if (mirror_->broken)
         rebuild_or_blacken();
      else if (shown_.status.failed) {
         std::lock_guard<std::mutex> picture_lock(shown_.mutex);
         shown_.status.failed = false;
      }
      bool render = tiles_.count > 0;
      const bool slow = render && costs_.preview_pays(mirror_->sources.size(), dirty_pixels());
      if (slow && (fresh || !previewed_)) {
         render_preview(render_job());
         previewed_ = true;
         render = false; // back for what came meanwhile, else for the exact tiles
      }
      lock.lock();
      // Quick renders skip the wait. If something came meanwhile, the tiles stay dirty and the
      // next round takes the change first.
      if (render && slow && !settle(lock))
         render = false;
      // The render calls changes_waiting(), which locks this mutex.
      lock.unlock();
      if (render)
         render_exact(render_job());
      {
         std::lock_guard<std::mutex> picture_lock(shown_.mutex);
         shown_.status.refining = tiles_.count > 0; // as it was said with the pixels, unless a round was cut short
      }
      lock.lock();
      // Worked out under the inbox lock, so a change that arrived during the render keeps it
      // false.
      exact_ = inbox_.empty() && !options_waiting_ && tiles_.count == 0;
      if (exact_)
         inbox_changed_.notify_all();
   }
}
