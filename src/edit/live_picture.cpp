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

namespace {

bool same_options(const GRADIENT_OPTIONS &a, const GRADIENT_OPTIONS &b)
{
   return a.arithmetic == b.arithmetic && a.dither == b.dither && a.light == b.light;
}

// How long the thread waits for the next change before it renders exactly,
// when that is slow: long enough to see that the mouse rests.
const auto SETTLE = std::chrono::milliseconds(40);

} // namespace

LIVE_PICTURE::LIVE_PICTURE(int width, int height, const PIXEL_LAYOUT &layout, int threads)
   : width_(width), height_(height), layout_(layout), threads_(std::max(1, threads))
{
   try {
      mirror_.reset(new LIST_MIRROR);
      shown_.pixels.assign(std::size_t(width) * height, 0);
      tiles_.start(width, height);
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
   std::lock_guard<std::mutex> lock(inbox_mutex_);
   return !inbox_.empty() || options_waiting_ || stopping_;
}

void LIVE_PICTURE::apply(const SOURCE_CHANGE &c)
{
   LIST_MIRROR &m = *mirror_;
   switch (c.kind) {
   case SOURCE_CHANGE::SET:
      tiles_.mark_dirty(reach(m.record(c.index), width_, height_));
      m.set(c.index, c.source);
      tiles_.mark_dirty(reach(m.record(c.index), width_, height_));
      break;
   case SOURCE_CHANGE::INSERT:
      m.insert(c.index, c.source);
      tiles_.mark_dirty(reach(m.record(c.index), width_, height_));
      break;
   case SOURCE_CHANGE::ERASE:
      tiles_.mark_dirty(reach(m.record(c.index), width_, height_));
      m.erase(c.index);
      break;
   case SOURCE_CHANGE::MOVE:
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
      if (!same_options(options_, requested_options_)) {
         options_ = requested_options_;
         previewed_ = false;
         tiles_.mark_all_dirty();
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
      tiles_.mark_all_dirty();
   }
   lock.lock();
}

// Waits a moment for more changes; returns true when none came.
bool LIVE_PICTURE::settle(std::unique_lock<std::mutex> &lock)
{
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
   mirror_->records.clear();
   std::lock_guard<std::mutex> lock(shown_.mutex);
   std::fill(shown_.pixels.begin(), shown_.pixels.end(), 0);
   tiles_.forget_all();
   shown_.status.failed = true;
   shown_.generation++;
}

double LIVE_PICTURE::dirty_pixels() const
{
   return double(tiles_.count) * TILE * TILE;
}

RENDER_JOB LIVE_PICTURE::render_job()
{
   return {mirror_.get(), &options_, layout_, threads_, &tiles_, &costs_, &shown_,
           [this] { return changes_waiting(); }};
}

void LIVE_PICTURE::run()
{
   std::unique_lock<std::mutex> lock(inbox_mutex_);
   for (;;) {
      inbox_changed_.wait(lock,
                          [this] { return stopping_ || !inbox_.empty() || options_waiting_ || tiles_.count > 0; });
      if (stopping_)
         return;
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
      if (render && slow && !settle(lock))
         render = false;
      lock.unlock();
      if (render)
         render_exact(render_job());
      {
         std::lock_guard<std::mutex> picture_lock(shown_.mutex);
         shown_.status.refining = tiles_.count > 0; // as it was said with the pixels, unless a round was cut short
      }
      lock.lock();
      exact_ = inbox_.empty() && !options_waiting_ && tiles_.count == 0;
      if (exact_)
         inbox_changed_.notify_all();
   }
}

PLANE_RECT reach(const GRADIENT_SOURCE *record, int width, int height)
{
   int x0, y0, x1, y1;
   if (!record)
      return {0, 0, width, height};
   if (get_source_bounds(record, &x0, &y0, &x1, &y1) != 1)
      return {0, 0, 0, 0};
   return {x0, y0, (long long)x1 + 1, (long long)y1 + 1};
}

void DIRTY_TILES::start(int picture_width, int picture_height)
{
   width = picture_width;
   height = picture_height;
   across = (width + TILE - 1) / TILE;
   down = (height + TILE - 1) / TILE;
   dirty.assign(std::size_t(across) * down, 0);
   count = 0;
}

void DIRTY_TILES::mark_dirty(const PLANE_RECT &rect)
{
   const long long x0 = std::max(rect.x0, 0LL), y0 = std::max(rect.y0, 0LL);
   const long long x1 = std::min(rect.x1, (long long)width), y1 = std::min(rect.y1, (long long)height);
   if (x0 >= x1 || y0 >= y1)
      return;
   for (long long ty = y0 / TILE; ty <= (y1 - 1) / TILE; ty++)
      for (long long tx = x0 / TILE; tx <= (x1 - 1) / TILE; tx++) {
         unsigned char &tile = dirty[std::size_t(ty) * across + std::size_t(tx)];
         count += !tile;
         tile = 1;
      }
}

void DIRTY_TILES::mark_all_dirty()
{
   mark_dirty({0, 0, width, height});
}

void DIRTY_TILES::forget_all()
{
   std::fill(dirty.begin(), dirty.end(), 0);
   count = 0;
}

bool DIRTY_TILES::is_dirty(int tx, int ty) const
{
   return dirty[std::size_t(ty) * across + tx];
}

PLANE_RECT DIRTY_TILES::dirty_bounds() const
{
   int tx0 = across, ty0 = down, tx1 = -1, ty1 = -1;
   for (int ty = 0; ty < down; ty++)
      for (int tx = 0; tx < across; tx++)
         if (is_dirty(tx, ty)) {
            tx0 = std::min(tx0, tx);
            tx1 = std::max(tx1, tx);
            ty0 = std::min(ty0, ty);
            ty1 = std::max(ty1, ty);
         }
   return {(long long)tx0 * TILE, (long long)ty0 * TILE, std::min((long long)(tx1 + 1) * TILE, (long long)width),
           std::min((long long)(ty1 + 1) * TILE, (long long)height)};
}

std::vector<TILE_SPAN> DIRTY_TILES::dirty_spans() const
{
   std::vector<TILE_SPAN> spans;
   for (int ty = 0; ty < down; ty++) {
      int first = -1, last = -1;
      for (int tx = 0; tx < across; tx++)
         if (is_dirty(tx, ty)) {
            first = first < 0 ? tx : first;
            last = tx;
         }
      if (first >= 0)
         spans.push_back({ty * TILE, std::min(TILE, height - ty * TILE), first * TILE,
                          std::min((last + 1) * TILE, width) - first * TILE});
   }
   return spans;
}

void DIRTY_TILES::mark_clean(const TILE_SPAN &span)
{
   const int ty = span.top / TILE;
   for (int tx = span.left / TILE; tx * TILE < span.left + span.width; tx++) {
      unsigned char &tile = dirty[std::size_t(ty) * across + tx];
      count -= tile;
      tile = 0;
   }
}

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

namespace {

const int TILE = DIRTY_TILES::TILE;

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

// Adds to the list the sources that reach the region, in their order,
// shrunk for a preview by `factor` (1: as they are). False when memory runs out.
bool fill_reaching(GRADIENT_LIST *list, const RENDER_JOB &job, const PLANE_RECT &region, int factor)
{
   const LIST_MIRROR &m = *job.mirror;
   for (std::size_t i = 0; i < m.sources.size(); i++) {
      const SOURCE &s = m.sources[i];
      const PLANE_RECT r = reach(m.record(i), job.tiles->width, job.tiles->height);
      if (r.x1 <= region.x0 || r.x0 >= region.x1 || r.y1 <= region.y0 || r.y0 >= region.y1)
         continue; // adds nothing to any pixel of the region
      const SOURCE drawn = factor > 1 ? shrunk(s, factor) : s;
      if (add_gradient_source(list, drawn.kind, drawn.x, drawn.y, drawn.r, drawn.g, drawn.b, drawn.radius) != 0)
         return false;
   }
   return true;
}

// Copies rendered pixels into the picture, and the status with them (when
// status is not nullptr), under the picture's lock.
void publish(const RENDER_JOB &job, const TILE_SPAN &span, const std::uint32_t *pixels,
             const PICTURE_STATUS *status = nullptr)
{
   SHOWN_PICTURE &shown = *job.shown;
   const std::size_t picture_width = std::size_t(job.tiles->width);
   std::lock_guard<std::mutex> lock(shown.mutex);
   if (status)
      shown.status = *status;
   for (int y = 0; y < span.rows; y++)
      std::copy(pixels + std::size_t(y) * span.width, pixels + std::size_t(y) * span.width + span.width,
                shown.pixels.begin() + std::ptrdiff_t(std::size_t(span.top + y) * picture_width + span.left));
   shown.generation++;
}

} // namespace

void render_exact(const RENDER_JOB &job)
{
   DIRTY_TILES &tiles = *job.tiles;
   const std::vector<TILE_SPAN> spans = tiles.dirty_spans();
   std::size_t all_pixels = 0;
   for (const TILE_SPAN &s : spans)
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
      own_list = fill_reaching(&reaching, job, tiles.dirty_bounds(), 1);
   } catch (const std::bad_alloc &) {
   }
   if (!own_list)
      free_gradient_list(&reaching);
   const GRADIENT_LIST &list = own_list ? reaching : job.mirror->list;
   PICTURE_STATUS exact = job.shown->status; // read unlocked: only the picture's renders change it
   exact.refining = false;
   exact.rendered_pixels = all_pixels;
   const auto start = RENDER_CLOCK::now();
   run_jobs(job.threads, int(spans.size()), [&](int j) {
      if (job.stop())
         return; // stopped between tile rows: the rest waits for the next round
      const TILE_SPAN &s = spans[std::size_t(j)];
      std::vector<std::uint32_t> band(std::size_t(s.width) * s.rows);
      const GRADIENT_CANVAS canvas = canvas_for(band.data(), s.left, s.top, s.width, s.rows, job.layout);
      render_gradient_canvas_options(&canvas, &list, job.options);
      done[std::size_t(j)] = 1;
      // The last tile row and the news that the picture is exact are shown together.
      const bool last = ++finished == spans.size();
      PICTURE_STATUS now = exact;
      now.render_ms = milliseconds_since(start);
      publish(job, s, band.data(), last ? &now : nullptr);
   });
   const double ms = milliseconds_since(start);
   std::size_t pixels = 0;
   for (std::size_t j = 0; j < spans.size(); j++) {
      if (!done[j])
         continue;
      pixels += std::size_t(spans[j].width) * spans[j].rows;
      tiles.mark_clean(spans[j]);
   }
   if (pixels > 0)
      job.costs->exact_rendered(ms, double(pixels));
   free_gradient_list(&reaching);
}

void render_preview(const RENDER_JOB &job)
{
   const DIRTY_TILES &tiles = *job.tiles;
   const std::size_t sources = job.mirror->sources.size();
   const int f = job.costs->preview_factor(sources, double(tiles.count) * TILE * TILE);

   // The preview's region: the dirty tiles' bounds, in preview pixels.
   const PLANE_RECT bounds = tiles.dirty_bounds();
   const int tx0 = int(bounds.x0 / TILE), ty0 = int(bounds.y0 / TILE);
   const int tx1 = int((bounds.x1 - 1) / TILE), ty1 = int((bounds.y1 - 1) / TILE);
   const int left = int(bounds.x0) / f, top = int(bounds.y0) / f;
   const int right = int(bounds.x1 - 1) / f + 1, bottom = int(bounds.y1 - 1) / f + 1;
   const int width = right - left, height = bottom - top;

   GRADIENT_LIST list;
   init_gradient_list(&list);
   std::vector<std::uint32_t> preview;
   const auto start = RENDER_CLOCK::now();
   bool filled = false;
   try {
      preview.resize(std::size_t(width) * height);
      filled = fill_reaching(&list, job, bounds, f);
   } catch (const std::bad_alloc &) {
   }
   if (!filled) {
      free_gradient_list(&list);
      return; // no preview: the exact tiles follow
   }
   if (sources > 0)
      job.costs->list_made(milliseconds_since(start), double(sources));
   const auto rendering = RENDER_CLOCK::now();
   const int bands = std::min(height, job.threads * 4);
   run_jobs(job.threads, bands, [&](int band) {
      const int y0 = height * band / bands, y1 = height * (band + 1) / bands;
      const GRADIENT_CANVAS canvas =
         canvas_for(preview.data() + std::size_t(y0) * width, left, top + y0, width, y1 - y0, job.layout);
      render_gradient_canvas_options(&canvas, &list, job.options);
   });
   free_gradient_list(&list);
   job.costs->preview_rendered(milliseconds_since(rendering), double(width) * height);

   // Each preview pixel fills its block, in the dirty tiles only.
   SHOWN_PICTURE &shown = *job.shown;
   std::lock_guard<std::mutex> lock(shown.mutex);
   for (int ty = ty0; ty <= ty1; ty++)
      for (int tx = tx0; tx <= tx1; tx++) {
         if (!tiles.is_dirty(tx, ty))
            continue;
         for (int y = ty * TILE; y < std::min((ty + 1) * TILE, tiles.height); y++) {
            const std::uint32_t *from = preview.data() + std::size_t(y / f - top) * width;
            std::uint32_t *to = shown.pixels.data() + std::size_t(y) * tiles.width;
            for (int x = tx * TILE; x < std::min((tx + 1) * TILE, tiles.width); x++)
               to[x] = from[x / f - left];
         }
      }
   shown.status.refining = true;
   shown.generation++;
}
