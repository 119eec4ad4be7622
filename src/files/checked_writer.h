// Buffered writing to an open file descriptor where no error can slip by:
// every write() is checked, retried after a signal and continued after a short
// write, and the first failure is kept and reported from then on.
#ifndef VELMORA_CHECKED_WRITER_H
#define VELMORA_CHECKED_WRITER_H

#include "files/byte_sink.h"

#include <cstddef>
#include <memory>

namespace velmora {

class CHECKED_WRITER final : public BYTE_SINK {
 public:
   // Writes to fd, which stays the caller's (it is never closed here). The
   // buffer is allocated here: std::bad_alloc may be thrown.
   explicit CHECKED_WRITER(int fd);

   // Buffers the bytes, writing them out whenever the buffer fills. Returns
   // false once any write has failed.
   bool write(const void *bytes, std::size_t count) override;

   // Writes out what is buffered. Returns false once any write has failed.
   bool flush();

   // The errno value of the first failure, or 0.
   int error() const override { return error_; }

   // Records a failure found outside (such as by fsync or close), unless an
   // earlier one is already recorded.
   void fail(int error_number);

   // How many bytes have been handed to write() so far.
   unsigned long long bytes_taken() const { return taken_; }

 private:
   bool write_out(const unsigned char *bytes, std::size_t count);

   int fd_;
   int error_ = 0;
   std::unique_ptr<unsigned char[]> buffer_;
   std::size_t used_ = 0;
   unsigned long long taken_ = 0;
};

} // namespace velmora

#endif // VELMORA_CHECKED_WRITER_H
