// The bands go round a ring of buffers. Band b is rendered into buffer
// b % slots, by whichever thread takes it first, once band b - slots has been
// delivered; the calling thread delivers bands in order and, while the next
// band is not ready, renders one itself.

#include "files/band_renderer.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora {

namespace {

const std::size_t BAND_BYTES = std::size_t(1) << 20;  // what a band aims at
const std::size_t RING_BYTES = std::size_t(16) << 20; // what the ring may hold, beyond 2 bands

class BAND_RING {
 public:
   BAND_RING(const GRADIENT_LIST &list, const BAND_SETTINGS &settings)
      : list_(list), settings_(settings),
        band_rows_(settings.band_rows > 0 ? std::min(settings.band_rows, settings.height)
                                          : default_band_rows(settings.width, settings.height)),
        bands_((std::int64_t(settings.height) + band_rows_ - 1) / band_rows_)
   {
      const std::size_t band_pixels = std::size_t(settings.width) * std::size_t(band_rows_);
      const std::size_t affordable = std::max<std::size_t>(2, RING_BYTES / (band_pixels * 4));
      slots_ = int(std::min<std::int64_t>({std::int64_t(std::max(settings.threads, 1)) + 1,
                                           std::int64_t(affordable), std::max<std::int64_t>(bands_, 1)}));
      if (settings.depth == 16)
         channels_.reset(new std::uint16_t[band_pixels * 3 * std::size_t(slots_)]);
      else
         memory_.reset(new std::uint32_t[band_pixels * std::size_t(slots_)]);
      ready_.assign(std::size_t(slots_), false);
      band_pixels_ = band_pixels;
   }

   // The calling thread: delivers every band in order, rendering while it waits.
   bool run(const std::function<bool(const BAND &)> &deliver)
   {
      std::unique_lock<std::mutex> lock(mutex_);
      while (delivered_ < bands_) {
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
         changed_.wait(lock, [this] { return stopping_ || next_ >= bands_ || can_take(); });
         if (stopping_ || next_ >= bands_)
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
      const int rows = std::min(band_rows_, settings_.height - top);
      if (settings_.depth == 16)
         return {top, rows, nullptr, channels_.get() + slot(band) * band_pixels_ * 3};
      return {top, rows, memory_.get() + slot(band) * band_pixels_, nullptr};
   }

   // Renders one band: a canvas call on its rows of the plane.
   void render_band(const BAND &b) const
   {
      if (settings_.depth != 16) {
         GRADIENT_CANVAS canvas = {};
         canvas.pixels = const_cast<std::uint32_t *>(b.pixels);
         canvas.width = canvas.stride = settings_.width;
         canvas.height = b.rows;
         canvas.left = 0;
         canvas.top = b.top;
         canvas.red_shift = settings_.red_shift;
         canvas.green_shift = settings_.green_shift;
         canvas.blue_shift = settings_.blue_shift;
         canvas.fill_bits = settings_.fill_bits;
         render_gradient_canvas_options(&canvas, &list_, &settings_.options);
         return;
      }
      GRADIENT_CANVAS16 canvas = {};
      canvas.channels = const_cast<std::uint16_t *>(b.channels);
      canvas.width = settings_.width;
      canvas.stride = settings_.width * 3;
      canvas.height = b.rows;
      canvas.top = b.top;
      canvas.pixel_step = 3;
      canvas.red_offset = 0;
      canvas.green_offset = 1;
      canvas.blue_offset = 2;
      render_gradient_canvas16(&canvas, &list_, &settings_.options);
   }

   // Takes the next band and renders it without holding the lock.
   void render_next(std::unique_lock<std::mutex> &lock)
   {
      const std::int64_t band = next_++;
      lock.unlock();
      render_band(band_at(band));
      lock.lock();
      ready_[slot(band)] = true;
      changed_.notify_all();
   }

   const GRADIENT_LIST &list_;
   const BAND_SETTINGS &settings_;
   const int band_rows_;
   const std::int64_t bands_;
   int slots_ = 0;
   std::size_t band_pixels_ = 0;
   std::unique_ptr<std::uint32_t[]> memory_;
   std::unique_ptr<std::uint16_t[]> channels_; // depth 16

   std::mutex mutex_;
   std::condition_variable changed_;
   std::vector<bool> ready_;       // by slot: its band is rendered and not yet delivered
   std::int64_t next_ = 0;         // the next band to render
   std::int64_t delivered_ = 0;    // bands delivered so far
   bool stopping_ = false;
};

// Stops and joins the helper threads however render_bands() is left.
struct HELPERS {
   BAND_RING &ring;
   std::vector<std::thread> threads;
   ~HELPERS()
   {
      ring.stop();
      for (std::thread &t : threads)
         t.join();
   }
};

} // namespace

int default_band_rows(int width, int height)
{
   const std::size_t row_bytes = std::size_t(std::max(width, 1)) * 4;
   const std::size_t rows = std::max<std::size_t>(1, BAND_BYTES / row_bytes);
   return int(std::min<std::size_t>(rows, std::size_t(std::max(height, 1))));
}

bool render_bands(const GRADIENT_LIST &list, const BAND_SETTINGS &settings,
                  const std::function<bool(const BAND &)> &deliver)
{
   if (settings.width < 1 || settings.height < 1)
      return true;
   BAND_RING ring(list, settings);
   HELPERS helpers{ring, {}};
   for (int i = 1; i < settings.threads; i++) {
      try {
         helpers.threads.emplace_back(&BAND_RING::help, &ring);
      } catch (const std::system_error &) {
         break; // no more threads to be had: the ones there are will do
      }
   }
   return ring.run(deliver);
}

} // namespace velmora
