// The bands go round a ring of buffers. Band b is rendered into buffer
// b % slots (with the rows asked for above it, rendered again for it), and
// prepared, by whichever thread takes it first, once band b - slots has been
// delivered; the calling thread delivers bands in order and, while the next
// band is not ready, renders one itself.

#include "gradient/band_renderer.h"

#include "common/job_threads.h"

#include "gradient/fine_renderer.h"
#include "gradient/kernels/fine_kernels.h"
#include "gradient/kernels/row_kernels.h"
#include "gradient/row_renderer.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace velmora {

namespace {

const std::size_t BAND_BYTES = std::size_t(1) << 20;  // what a band aims at
const std::size_t RING_BYTES = std::size_t(16) << 20; // what the ring may hold, beyond 2 bands

bool is_classic(const GRADIENT_OPTIONS &o)
{
   return o.arithmetic == GRADIENT_CLASSIC && o.dither == 0 && o.light == GRADIENT_LIGHT_SRGB;
}

// Renders one band and the rows above it with the row renderer, a strip of
// at most MAX_ROW_WIDTH columns at a time, as the canvas call does, but never
// pixel by pixel: where the row renderer's memory cannot be had,
// std::bad_alloc.
void render_classic_band(const GRADIENT_LIST &list, const BAND_SETTINGS &settings, const BAND &band)
{
   const PIXEL_FORMAT format = {{settings.red_shift, settings.green_shift, settings.blue_shift},
                                settings.fill_bits};
   const int top = band.top - band.rows_above, rows = band.rows_above + band.rows;
   std::uint32_t *const first = const_cast<std::uint32_t *>(band.pixels) -
                                std::size_t(band.rows_above) * std::size_t(settings.width);
   for (std::int64_t x0 = 0; x0 < settings.width; x0 += MAX_ROW_WIDTH) {
      const int x1 = int(std::min<std::int64_t>(settings.width, x0 + MAX_ROW_WIDTH));
      ROW_RENDERER renderer;
      // It declines only empty regions and wider ones than these strips.
      const REGION region = {settings.left + int(x0), settings.left + x1, settings.top + top,
                             settings.top + top + rows};
      const ROW_KERNELS *kernels = settings.kernels ? row_kernels(settings.kernels->level) : best_row_kernels();
      if (!prepare_row_renderer(renderer, list, region, format, kernels))
         throw std::bad_alloc();
      for (int y = 0; y < rows; y++)
         render_row(renderer, region.y0 + y, first + std::size_t(y) * std::size_t(settings.width) + std::size_t(x0),
                    x1 - int(x0));
   }
}

// Renders one band and the rows above it with the fine renderer, as the
// fine calls render their canvases (8-bit codes into 32-bit pixels, or 16-bit
// channels with depth 16), but never pixel by pixel: where its memory cannot
// be had, std::bad_alloc.
void render_fine_band(const GRADIENT_LIST &list, const BAND_SETTINGS &settings, const BAND &band)
{
   const GRADIENT_OPTIONS &o = settings.options;
   const std::size_t above = std::size_t(band.rows_above) * std::size_t(settings.width);
   FINE_TARGET target = FINE_TARGET();
   target.mode.linear = o.light == GRADIENT_LIGHT_LINEAR;
   if (settings.depth == 16) {
      target.mode.codes = FINE_CODES::CODE_16;
      target.stride = std::ptrdiff_t(settings.width) * 3;
      target.channels = const_cast<std::uint16_t *>(band.channels) - above * 3;
      target.step = 3;
      target.offsets[0] = 0;
      target.offsets[1] = 1;
      target.offsets[2] = 2;
   } else {
      target.mode.codes = o.dither ? FINE_CODES::DITHER_8 : FINE_CODES::NEAREST_8;
      target.stride = settings.width;
      target.pixels = const_cast<std::uint32_t *>(band.pixels) - above;
      target.shifts[0] = settings.red_shift;
      target.shifts[1] = settings.green_shift;
      target.shifts[2] = settings.blue_shift;
      target.fill = settings.fill_bits;
   }
   const REGION region = {settings.left, settings.left + settings.width, settings.top + band.top - band.rows_above,
                          settings.top + band.top + band.rows};
   render_fine_region_or_throw(list, region, target, settings.kernels ? *settings.kernels : *best_fine_kernels());
}

void render_band(const GRADIENT_LIST &list, const BAND_SETTINGS &settings, const BAND &band)
{
   if (settings.make)
      settings.make(band);
   else if (settings.depth != 16 && is_classic(settings.options))
      render_classic_band(list, settings, band);
   else
      render_fine_band(list, settings, band);
}

// The options the band renderer takes: classic or fine ones for 8-bit
// pixels, fine ones without a dither for 16-bit channels (as gradient.h has
// it).
bool settings_valid(const BAND_SETTINGS &s)
{
   if (s.make) // the options are make's; the values what it makes
      return (s.depth == 8 || s.depth == 16) && (s.values == 3 || s.values == 4) &&
             std::int64_t(s.width) * s.values <= 0x7fffffff;
   const GRADIENT_OPTIONS &o = s.options;
   const bool light = o.light == GRADIENT_LIGHT_SRGB || o.light == GRADIENT_LIGHT_LINEAR;
   if (std::int64_t(s.left) + s.width > INT_MAX || std::int64_t(s.top) + s.height > INT_MAX)
      return false; // beyond the plane
   if (s.depth == 16)
      return o.arithmetic == GRADIENT_FINE && o.dither == 0 && light && s.width <= BAND_16_BIT_MAX_WIDTH;
   return s.depth == 8 && (is_classic(o) || (o.arithmetic == GRADIENT_FINE && (o.dither == 0 || o.dither == 1) && light));
}

class BAND_RING {
 public:
   BAND_RING(const GRADIENT_LIST &list, const BAND_SETTINGS &settings,
             const std::function<void(const BAND &)> &prepare)
      : list_(list), settings_(settings), prepare_(prepare), layout_(band_ring_shape(settings)),
        band_rows_(layout_.band_rows), bands_(layout_.bands), rows_above_(layout_.rows_above),
        slots_(layout_.slots), band_pixels_(std::size_t(layout_.slot_pixels)),
        values_(settings.make ? settings.values : 3)
   {
      if (settings.depth == 16)
         channels_.reset(new std::uint16_t[band_pixels_ * std::size_t(values_) * std::size_t(slots_)]);
      else if (settings.make)
         bytes_.reset(new std::uint8_t[band_pixels_ * std::size_t(values_) * std::size_t(slots_)]);
      else
         memory_.reset(new std::uint32_t[band_pixels_ * std::size_t(slots_)]);
      ready_.assign(std::size_t(slots_), false);
   }

   // The calling thread: delivers every band in order, rendering while it waits.
   bool run(const std::function<bool(const BAND &)> &deliver)
   {
      std::unique_lock<std::mutex> lock(mutex_);
      while (delivered_ < bands_) {
         if (out_of_memory_)
            throw std::bad_alloc();
         const std::int64_t band = delivered_;
         if (ready_[slot(band)]) {
            lock.unlock();
            const bool go_on = deliver(band_at(band));
            lock.lock();
            ready_[slot(band)] = false;
            delivered_++;
            changed_.notify_all();
            if (!go_on)
               return false;
         } else if (can_take()) {
            render_next(lock);
         } else {
            changed_.wait(lock);
         }
      }
      return true;
   }

   // A helper thread: renders bands while there are any to take.
   void help()
   {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
         changed_.wait(lock, [this] { return stopping_ || out_of_memory_ || next_ >= bands_ || can_take(); });
         if (stopping_ || out_of_memory_ || next_ >= bands_)
            return;
         render_next(lock);
      }
   }

   void stop()
   {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
   }

 private:
   std::size_t slot(std::int64_t band) const { return std::size_t(band % slots_); }

   bool can_take() const { return next_ < bands_ && next_ < delivered_ + slots_; }

   BAND band_at(std::int64_t band) const
   {
      const int top = int(band * band_rows_);
      const int above = std::min(rows_above_, top);
      const int rows = std::min(band_rows_, settings_.height - top);
      const std::size_t before = std::size_t(above) * std::size_t(settings_.width);
      const std::size_t at = (slot(band) * band_pixels_ + before) * std::size_t(values_);
      if (channels_)
         return {top, rows, nullptr, above, channels_.get() + at};
      if (bytes_)
         return {top, rows, nullptr, above, nullptr, bytes_.get() + at};
      return {top, rows, memory_.get() + slot(band) * band_pixels_ + before, above, nullptr};
   }

   // Takes the next band and renders it without holding the lock.
   void render_next(std::unique_lock<std::mutex> &lock)
   {
      const std::int64_t band = next_++;
      lock.unlock();
      const BAND b = band_at(band);
      bool rendered = true;
      try {
         render_band(list_, settings_, b);
      } catch (const std::bad_alloc &) {
         rendered = false;
      }
      if (rendered && prepare_)
         prepare_(b);
      lock.lock();
      ready_[slot(band)] = rendered;
      out_of_memory_ = out_of_memory_ || !rendered;
      changed_.notify_all();
   }

   const GRADIENT_LIST &list_;
   const BAND_SETTINGS &settings_;
   const std::function<void(const BAND &)> &prepare_;
   const BAND_RING_SHAPE layout_;
   const int band_rows_;
   const std::int64_t bands_;
   const int rows_above_;
   const int slots_;
   const std::size_t band_pixels_;
   const int values_; // a pixel's channels or bytes
   std::unique_ptr<std::uint32_t[]> memory_;
   std::unique_ptr<std::uint16_t[]> channels_; // depth 16
   std::unique_ptr<std::uint8_t[]> bytes_;     // depth 8, made by settings.make

   std::mutex mutex_;
   std::condition_variable changed_;
   std::vector<bool> ready_;       // by slot: its band is rendered and not yet delivered
   std::int64_t next_ = 0;         // the next band to render
   std::int64_t delivered_ = 0;    // bands delivered so far
   bool stopping_ = false;
   bool out_of_memory_ = false; // a band could not be rendered: nothing more is rendered
};

// Tells the helpers to stop however render_bands() is left, before they
// are joined.
struct STOP_ON_LEAVING {
   BAND_RING &ring;
   ~STOP_ON_LEAVING() { ring.stop(); }
};

} // namespace

int default_band_rows(int width, int height)
{
   const std::size_t row_bytes = std::size_t(std::max(width, 1)) * 4;
   const std::size_t rows = std::max<std::size_t>(1, BAND_BYTES / row_bytes);
   return int(std::min<std::size_t>(rows, std::size_t(std::max(height, 1))));
}

std::uint64_t band_memory(const BAND_SETTINGS &settings, std::uint64_t sources)
{
   if (settings.width < 1 || settings.height < 1)
      return 0;
   const BAND_RING_SHAPE l = band_ring_shape(settings);
   const std::uint64_t bands = l.slot_pixels * std::uint64_t(l.slots) * std::uint64_t(l.pixel_bytes);
   if (settings.make)
      return bands;
   const std::uint64_t renderers = std::uint64_t(std::min<std::int64_t>(std::max(settings.threads, 1), l.bands));
   const std::uint64_t renderer = settings.depth != 16 && is_classic(settings.options)
                                     ? row_renderer_memory(settings.width, sources)
                                     : fine_renderer_memory(settings.width, sources);
   return bands + renderers * renderer;
}

BAND_RING_SHAPE band_ring_shape(const BAND_SETTINGS &settings)
{
   BAND_RING_SHAPE l;
   l.band_rows = settings.band_rows > 0 ? std::min(settings.band_rows, settings.height)
                                        : default_band_rows(settings.width, settings.height);
   l.bands = (std::int64_t(settings.height) + l.band_rows - 1) / l.band_rows;
   l.rows_above = std::min(std::max(settings.rows_above, 0), settings.height - 1);
   l.slot_pixels = std::uint64_t(settings.width) * (std::uint64_t(l.band_rows) + std::uint64_t(l.rows_above));
   if (settings.make)
      l.pixel_bytes = settings.values * settings.depth / 8;
   else
      l.pixel_bytes = settings.depth == 16 ? 6 : 4;
   const std::uint64_t affordable =
      std::max<std::uint64_t>(2, RING_BYTES / (l.slot_pixels * std::uint64_t(l.pixel_bytes)));
   l.slots = int(std::min<std::int64_t>({std::int64_t(std::max(settings.threads, 1)) + 1,
                                         std::int64_t(affordable), std::max<std::int64_t>(l.bands, 1)}));
   return l;
}

bool render_bands(const GRADIENT_LIST &list, const BAND_SETTINGS &settings,
                  const std::function<bool(const BAND &)> &deliver)
{
   return render_bands(list, settings, std::function<void(const BAND &)>(), deliver);
}

bool render_bands(const GRADIENT_LIST &list, const BAND_SETTINGS &settings,
                  const std::function<void(const BAND &)> &prepare,
                  const std::function<bool(const BAND &)> &deliver)
{
   if (!settings_valid(settings))
      throw std::invalid_argument("the bands' arithmetic options do not fit their depth");
   if (settings.width < 1 || settings.height < 1)
      return true;
   BAND_RING ring(list, settings, prepare);
   const HELPER_THREADS helpers(settings.threads - 1, [&ring] { ring.help(); });
   const STOP_ON_LEAVING stop{ring}; // destroyed first: the helpers stop, then are joined
   return ring.run(deliver);
}

} // namespace velmora
