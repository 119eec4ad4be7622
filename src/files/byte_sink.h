// Where encoded bytes go: the one thing an image encoder needs to know about
// its output. A file being written safely, standard output, or a test's memory
// all look alike to the encoders behind this.
#ifndef VELMORA_BYTE_SINK_H
#define VELMORA_BYTE_SINK_H

#include <cstddef>

namespace velmora {

class BYTE_SINK {
 public:
   // Takes the next count bytes. Returns true, or false once anything has gone
   // wrong (this write or an earlier one); after a failure every later write
   // fails too, so an encoder may check only some of them and still learn of it.
   virtual bool write(const void *bytes, std::size_t count) = 0;

   // The errno value of the first failure, or 0 while all went well.
   virtual int error() const = 0;

 protected:
   ~BYTE_SINK() = default;
};

} // namespace velmora

#endif // VELMORA_BYTE_SINK_H
