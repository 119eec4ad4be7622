/*
 * Small writes gather in a fixed 64 KiB buffer and reach the descriptor through write_out(), the
 * one place that calls ::write(). The first error sticks: once error_ is set, later writes and
 * flushes return false without touching the descriptor. Destruction does not flush, so flush()
 * must follow the last write().
 */
#include "files/checked_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

const std::size_t BUFFER_SIZE = 64 * 1024;

} // namespace

CHECKED_WRITER::CHECKED_WRITER(int fd) : fd_(fd), buffer_(new unsigned char[BUFFER_SIZE]) {}

void CHECKED_WRITER::fail(int error_number)
{
   if (!error_)
      error_ = error_number ? error_number : EIO;
}

bool CHECKED_WRITER::write_out(const unsigned char *bytes, std::size_t count)
{
   while (count > 0 && !error_) {
      const ssize_t done = ::write(fd_, bytes, count);
      if (done < 0) {
         if (errno != EINTR)
            fail(errno);
         continue;
      }
      if (done == 0) { // no progress and no reason given: not to be retried forever
         fail(EIO);
         break;
      }
      bytes += done;
      count -= std::size_t(done);
   }
   return !error_;
}

bool CHECKED_WRITER::write(const void *bytes, std::size_t count)
{
   if (error_)
      return false;
   if (count == 0)
      return true;
   taken_ += count;
   const unsigned char *p = static_cast<const unsigned char *>(bytes);
   // With 65,000 bytes held, 1,000 more would pass 65,536: the 65,000 go out first, then the 1,000
   // are buffered.
   if (used_ + count > BUFFER_SIZE) {
      if (!flush())
         return false;
      if (count >= BUFFER_SIZE) // large pieces go straight out
         return write_out(p, count);
   }
   std::memcpy(buffer_.get() + used_, p, count);
   used_ += count;
   return true;
}

bool CHECKED_WRITER::flush()
{
   const std::size_t count = used_;
   used_ = 0;
   return write_out(buffer_.get(), count);
}

} // namespace velmora
