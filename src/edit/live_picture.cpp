// One thread takes the changes, keeps the engine's list in step and decides
// what to render; for each render it borrows threads - 1 helpers, which take
// tile rows (or bands of the preview) one at a time. Rendered pixels go into
// a buffer of the worker's own, and only then, under the picture's lock,
// into the picture, so that the window can copy the picture at any time.

#include "edit/live_picture.h"

#include "edit/list_mirror.h"

#include "common/job_threads.h"

#include <velmora/gradient.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

using velmora::HELPER_THREADS;
using velmora::SOURCE;
using velmora::run_jobs;
using Clock = std::chrono::steady_clock;

namespace {

bool same_options(const GRADIENT_OPTIONS &a, const GRADIENT_OPTIONS &b)
{
   return a.arithmetic == b.arithmetic && a.dither == b.dither && a.light == b.light;
}

// How long the thread waits for the next change before it renders exactly,
// when that is slow: long enough to see that the mouse rests.
const auto SETTLE = std::chrono::milliseconds(40);

// The coarsest preview: one pixel for this many a side.
const int MAX_PREVIEW_FACTOR = 16;

// A first guess at the time a pixel takes for each source, before any render
// is measured.
const double GUESS_NS_PER_PIXEL_AND_SOURCE = 2;

// A first guess at the time making a preview's list takes, a source.
const double GUESS_LIST_NS_PER_SOURCE = 100;

// How much a new measurement counts against the ones before.
const double MEASURE_WEIGHT = 0.5;

double milliseconds_since(Clock::time_point start)
{
   return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a new measurement of `pixels` rendered in `ms` into the time a pixel takes.
void measured(double *ns_per_pixel, bool *is_measured, double ms, double pixels)
{
   const double now = ms * 1e6 / pixels;
   *ns_per_pixel = *is_measured ? *ns_per_pixel + MEASURE_WEIGHT * (now - *ns_per_pixel) : now;
   *is_measured = true;
}

// A source as the preview draws it: positions and the radius divided by the
// factor, so that preview pixel i stands for plane pixels i * factor ..
// i * factor + factor - 1 and is drawn as their middle one.
SOURCE shrunk(SOURCE s, int factor)
{
   auto position = [factor](int v) { return int(std::floor((double(v) - factor / 2) / factor + 0.5)); };
   switch (s.kind) {
   case GS_POINT:
      s.x = position(s.x);
      s.y = position(s.y);
      break;
   case GS_HLINE: s.y = position(s.y); break;
   case GS_VLINE: s.x = position(s.x); break;
   default: return s; // reaches everywhere alike
   }
   s.radius = int(std::lround(double(s.radius) / factor));
   return s;
}

GRADIENT_CANVAS canvas_for(std::uint32_t *pixels, int left, int top, int width, int height, const PIXEL_LAYOUT &l)
{
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels;
   canvas.width = canvas.stride = width;
   canvas.height = height;
   canvas.left = left;
   canvas.top = top;
   canvas.red_shift = l.red_shift;
   canvas.green_shift = l.green_shift;
   canvas.blue_shift = l.blue_shift;
   return canvas;
}

} // namespace

LIVE_PICTURE::LIVE_PICTURE(int width, int height, const PIXEL_LAYOUT &layout, int threads)
   : width_(width), height_(height), layout_(layout), threads_(std::max(1, threads))
{
   try {
      mirror_.reset(new LIST_MIRROR);
      pixels_.assign(std::size_t(width) * height, 0);
      tiles_across_ = (width + TILE - 1) / TILE;
      tiles_down_ = (height + TILE - 1) / TILE;
      dirty_.assign(std::size_t(tiles_across_) * tiles_down_, 0);
      worker_.reset(new HELPER_THREADS(1, [this] { run(); }));
      usable_ = worker_->started() == 1;
   } catch (const std::bad_alloc &) {
   }
}

LIVE_PICTURE::~LIVE_PICTURE()
{
   {
      std::lock_guard<std::mutex> lock(inbox_mutex_);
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
      if (inbox_.empty())
         inbox_.swap(changes);
      else
         std::move(changes.begin(), changes.end(), std::back_inserter(inbox_));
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
      if (same_options(options, requested_options_))
         return;
      requested_options_ = options;
      options_waiting_ = true;
      exact_ = false;
   }
   inbox_changed_.notify_all();
}

void LIVE_PICTURE::look(const std::function<void(const std::uint32_t *)> &look) const
{
   std::lock_guard<std::mutex> lock(picture_mutex_);
   look(pixels_.data());
}

std::uint64_t LIVE_PICTURE::generation() const
{
   std::lock_guard<std::mutex> lock(picture_mutex_);
   return generation_;
}

PICTURE_STATUS LIVE_PICTURE::status() const
{
   std::lock_guard<std::mutex> lock(picture_mutex_);
   return status_;
}

bool LIVE_PICTURE::wait_until_exact(std::chrono::milliseconds timeout) const
{
   std::unique_lock<std::mutex> lock(inbox_mutex_);
   return inbox_changed_.wait_for(lock, timeout, [this] { return exact_; });
}

bool LIVE_PICTURE::changes_waiting() const
{
   std::lock_guard<std::mutex> lock(inbox_mutex_);
   return !inbox_.empty() || options_waiting_ || stopping_;
}

void LIVE_PICTURE::publish(int left, int top, int width, int height, const std::uint32_t *pixels, int stride,
                           const PICTURE_STATUS *status)
{
   std::lock_guard<std::mutex> lock(picture_mutex_);
   if (status)
      status_ = *status;
   for (int y = 0; y < height; y++)
      std::copy(pixels + std::size_t(y) * stride, pixels + std::size_t(y) * stride + width,
                pixels_.begin() + std::ptrdiff_t(std::size_t(top + y) * width_ + left));
   generation_++;
}

LIVE_PICTURE::RECT LIVE_PICTURE::reach(const GRADIENT_SOURCE *record) const
{
   int x0, y0, x1, y1;
   if (!record)
      return {0, 0, width_, height_};
   if (get_source_bounds(record, &x0, &y0, &x1, &y1) != 1)
      return {0, 0, 0, 0};
   return {x0, y0, (long long)x1 + 1, (long long)y1 + 1};
}

// The record of source i, or nullptr where the list is broken.
static const GRADIENT_SOURCE *record_of(const LIST_MIRROR &m, std::size_t i)
{
   return m.broken ? nullptr : m.records[i];
}

void LIVE_PICTURE::mark_dirty(const RECT &rect)
{
   const long long x0 = std::max(rect.x0, 0LL), y0 = std::max(rect.y0, 0LL);
   const long long x1 = std::min(rect.x1, (long long)width_), y1 = std::min(rect.y1, (long long)height_);
   if (x0 >= x1 || y0 >= y1)
      return;
   for (long long ty = y0 / TILE; ty <= (y1 - 1) / TILE; ty++)
      for (long long tx = x0 / TILE; tx <= (x1 - 1) / TILE; tx++) {
         unsigned char &tile = dirty_[std::size_t(ty) * tiles_across_ + std::size_t(tx)];
         dirty_count_ += !tile;
         tile = 1;
      }
}

void LIVE_PICTURE::apply(const SOURCE_CHANGE &c)
{
   LIST_MIRROR &m = *mirror_;
   switch (c.kind) {
   case SOURCE_CHANGE::SET:
      mark_dirty(reach(record_of(m, c.index)));
      m.set(c.index, c.source);
      mark_dirty(reach(record_of(m, c.index)));
      break;
   case SOURCE_CHANGE::INSERT:
      m.insert(c.index, c.source);
      mark_dirty(reach(record_of(m, c.index)));
      break;
   case SOURCE_CHANGE::ERASE:
      mark_dirty(reach(record_of(m, c.index)));
      m.erase(c.index);
      break;
   case SOURCE_CHANGE::MOVE:
      mark_dirty(reach(record_of(m, c.index)));
      m.move(c.index, c.to);
      break;
   case SOURCE_CHANGE::RESET:
      mark_dirty({0, 0, width_, height_});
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
      if (!same_options(options_, requested_options_)) {
         options_ = requested_options_;
         previewed_ = false;
         mark_dirty({0, 0, width_, height_});
      }
   }
   lock.unlock();
   if (!changes.empty())
      previewed_ = false;
   try {
      for (const SOURCE_CHANGE &c : changes)
         apply(c);
   } catch (const std::bad_alloc &) {
      mirror_->broken = true;
      mark_dirty({0, 0, width_, height_});
   }
   lock.lock();
}

// Waits a moment for more changes; returns true when none came.
bool LIVE_PICTURE::settle(std::unique_lock<std::mutex> &lock)
{
   return !inbox_changed_.wait_for(lock, SETTLE, [this] { return !inbox_.empty() || options_waiting_ || stopping_; });
}

double LIVE_PICTURE::ns_per_pixel(double measured, bool is_measured) const
{
   return is_measured ? measured : GUESS_NS_PER_PIXEL_AND_SOURCE * double(mirror_->sources.size() + 1);
}

bool LIVE_PICTURE::preview_pays() const
{
   const double exact_ms = estimate_exact_ms();
   // A preview needs a list of its own, made afresh each time: with very many
   // sources that alone can take longer than the exact tiles.
   const double list_ms = (list_measured_ ? list_ns_per_source_ : GUESS_LIST_NS_PER_SOURCE) *
                          double(mirror_->sources.size()) / 1e6;
   return exact_ms > PREVIEW_BUDGET_MS && list_ms + PREVIEW_BUDGET_MS < exact_ms / 2;
}

double LIVE_PICTURE::estimate_exact_ms() const
{
   return ns_per_pixel(exact_ns_per_pixel_, exact_measured_) * double(dirty_count_) * TILE * TILE / 1e6;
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
   mirror_->records.clear();
   std::lock_guard<std::mutex> lock(picture_mutex_);
   std::fill(pixels_.begin(), pixels_.end(), 0);
   std::fill(dirty_.begin(), dirty_.end(), 0);
   dirty_count_ = 0;
   status_.failed = true;
   generation_++;
}

LIVE_PICTURE::RECT LIVE_PICTURE::dirty_bounds() const
{
   int tx0 = tiles_across_, ty0 = tiles_down_, tx1 = -1, ty1 = -1;
   for (int ty = 0; ty < tiles_down_; ty++)
      for (int tx = 0; tx < tiles_across_; tx++)
         if (dirty_[std::size_t(ty) * tiles_across_ + tx]) {
            tx0 = std::min(tx0, tx);
            tx1 = std::max(tx1, tx);
            ty0 = std::min(ty0, ty);
            ty1 = std::max(ty1, ty);
         }
   return {(long long)tx0 * TILE, (long long)ty0 * TILE, std::min((long long)(tx1 + 1) * TILE, (long long)width_),
           std::min((long long)(ty1 + 1) * TILE, (long long)height_)};
}

bool LIVE_PICTURE::fill_reaching(GRADIENT_LIST *list, const RECT &region, int factor) const
{
   const LIST_MIRROR &m = *mirror_;
   for (std::size_t i = 0; i < m.sources.size(); i++) {
      const SOURCE &s = m.sources[i];
      const RECT r = reach(record_of(m, i));
      if (r.x1 <= region.x0 || r.x0 >= region.x1 || r.y1 <= region.y0 || r.y0 >= region.y1)
         continue; // adds nothing to any pixel of the region
      const SOURCE drawn = factor > 1 ? shrunk(s, factor) : s;
      if (add_gradient_source(list, drawn.kind, drawn.x, drawn.y, drawn.r, drawn.g, drawn.b, drawn.radius) != 0)
         return false;
   }
   return true;
}

void LIVE_PICTURE::render_exact()
{
   struct SPAN {
      int top, rows, left, width;
   };
   std::vector<SPAN> spans;
   for (int ty = 0; ty < tiles_down_; ty++) {
      int first = -1, last = -1;
      for (int tx = 0; tx < tiles_across_; tx++)
         if (dirty_[std::size_t(ty) * tiles_across_ + tx]) {
            first = first < 0 ? tx : first;
            last = tx;
         }
      if (first >= 0)
         spans.push_back({ty * TILE, std::min(TILE, height_ - ty * TILE), first * TILE,
                          std::min((last + 1) * TILE, width_) - first * TILE});
   }
   std::size_t all_pixels = 0;
   for (const SPAN &s : spans)
      all_pixels += std::size_t(s.width) * s.rows;
   std::vector<unsigned char> done(spans.size(), 0);
   std::atomic<std::size_t> finished{0};
   // The sources that reach the region, in their order: the same pixels as
   // the whole list gives there, without the engine going through every
   // other source for every tile row. Without the memory for it, the whole list.
   GRADIENT_LIST reaching;
   init_gradient_list(&reaching);
   bool own_list = false;
   try {
      own_list = fill_reaching(&reaching, dirty_bounds(), 1);
   } catch (const std::bad_alloc &) {
   }
   if (!own_list)
      free_gradient_list(&reaching);
   const GRADIENT_LIST &list = own_list ? reaching : mirror_->list;
   PICTURE_STATUS exact = status_;
   exact.refining = false;
   exact.rendered_pixels = all_pixels;
   const auto start = Clock::now();
   run_jobs(threads_, int(spans.size()), [&](int j) {
      if (changes_waiting())
         return; // stopped between tile rows: the rest waits for the next round
      const SPAN &s = spans[std::size_t(j)];
      std::vector<std::uint32_t> band(std::size_t(s.width) * s.rows);
      const GRADIENT_CANVAS canvas = canvas_for(band.data(), s.left, s.top, s.width, s.rows, layout_);
      render_gradient_canvas_options(&canvas, &list, &options_);
      done[std::size_t(j)] = 1;
      // The last tile row and the news that the picture is exact are shown together.
      const bool last = ++finished == spans.size();
      PICTURE_STATUS now = exact;
      now.render_ms = milliseconds_since(start);
      publish(s.left, s.top, s.width, s.rows, band.data(), s.width, last ? &now : nullptr);
   });
   const double ms = milliseconds_since(start);
   std::size_t pixels = 0;
   for (std::size_t j = 0; j < spans.size(); j++) {
      if (!done[j])
         continue;
      pixels += std::size_t(spans[j].width) * spans[j].rows;
      const int ty = spans[j].top / TILE;
      for (int tx = spans[j].left / TILE; tx * TILE < spans[j].left + spans[j].width; tx++) {
         unsigned char &tile = dirty_[std::size_t(ty) * tiles_across_ + tx];
         dirty_count_ -= tile;
         tile = 0;
      }
   }
   if (pixels > 0)
      measured(&exact_ns_per_pixel_, &exact_measured_, ms, double(pixels));
   free_gradient_list(&reaching);
}

void LIVE_PICTURE::render_preview()
{
   // The smallest factor whose preview should take no longer than the budget.
   const double dirty_pixels = double(dirty_count_) * TILE * TILE;
   const double factor =
      std::sqrt(ns_per_pixel(preview_ns_per_pixel_, preview_measured_) * dirty_pixels / 1e6 / PREVIEW_BUDGET_MS);
   const int f = std::min(MAX_PREVIEW_FACTOR, std::max(2, int(std::ceil(factor))));

   // The preview's region: the dirty tiles' bounds, in preview pixels.
   const RECT bounds = dirty_bounds();
   const int tx0 = int(bounds.x0 / TILE), ty0 = int(bounds.y0 / TILE);
   const int tx1 = int((bounds.x1 - 1) / TILE), ty1 = int((bounds.y1 - 1) / TILE);
   const int left = int(bounds.x0) / f, top = int(bounds.y0) / f;
   const int right = int(bounds.x1 - 1) / f + 1, bottom = int(bounds.y1 - 1) / f + 1;
   const int width = right - left, height = bottom - top;

   GRADIENT_LIST list;
   init_gradient_list(&list);
   std::vector<std::uint32_t> preview;
   const auto start = Clock::now();
   bool filled = false;
   try {
      preview.resize(std::size_t(width) * height);
      filled = fill_reaching(&list, bounds, f);
   } catch (const std::bad_alloc &) {
   }
   if (!filled) {
      free_gradient_list(&list);
      return; // no preview: the exact tiles follow
   }
   if (!mirror_->sources.empty())
      measured(&list_ns_per_source_, &list_measured_, milliseconds_since(start), double(mirror_->sources.size()));
   const auto rendering = Clock::now();
   const int bands = std::min(height, threads_ * 4);
   run_jobs(threads_, bands, [&](int band) {
      const int y0 = height * band / bands, y1 = height * (band + 1) / bands;
      const GRADIENT_CANVAS canvas =
         canvas_for(preview.data() + std::size_t(y0) * width, left, top + y0, width, y1 - y0, layout_);
      render_gradient_canvas_options(&canvas, &list, &options_);
   });
   free_gradient_list(&list);
   measured(&preview_ns_per_pixel_, &preview_measured_, milliseconds_since(rendering), double(width) * height);

   // Each preview pixel fills its block, in the dirty tiles only.
   std::lock_guard<std::mutex> lock(picture_mutex_);
   for (int ty = ty0; ty <= ty1; ty++)
      for (int tx = tx0; tx <= tx1; tx++) {
         if (!dirty_[std::size_t(ty) * tiles_across_ + tx])
            continue;
         for (int y = ty * TILE; y < std::min((ty + 1) * TILE, height_); y++) {
            const std::uint32_t *from = preview.data() + std::size_t(y / f - top) * width;
            std::uint32_t *to = pixels_.data() + std::size_t(y) * width_;
            for (int x = tx * TILE; x < std::min((tx + 1) * TILE, width_); x++)
               to[x] = from[x / f - left];
         }
      }
   status_.refining = true;
   generation_++;
}

void LIVE_PICTURE::run()
{
   std::unique_lock<std::mutex> lock(inbox_mutex_);
   for (;;) {
      inbox_changed_.wait(lock,
                          [this] { return stopping_ || !inbox_.empty() || options_waiting_ || dirty_count_ > 0; });
      if (stopping_)
         return;
      const bool fresh = !inbox_.empty() || options_waiting_;
      take_changes(lock);
      lock.unlock();
      if (mirror_->broken)
         rebuild_or_blacken();
      else if (status_.failed) {
         std::lock_guard<std::mutex> picture_lock(picture_mutex_);
         status_.failed = false;
      }
      bool render = dirty_count_ > 0;
      const bool slow = render && preview_pays();
      if (slow && (fresh || !previewed_)) {
         render_preview();
         previewed_ = true;
         render = false; // back for what came meanwhile, else for the exact tiles
      }
      lock.lock();
      if (render && slow && !settle(lock))
         render = false;
      lock.unlock();
      if (render)
         render_exact();
      {
         std::lock_guard<std::mutex> picture_lock(picture_mutex_);
         status_.refining = dirty_count_ > 0; // as it was said with the pixels, unless a round was cut short
      }
      lock.lock();
      exact_ = inbox_.empty() && !options_waiting_ && dirty_count_ == 0;
      if (exact_)
         inbox_changed_.notify_all();
   }
}
