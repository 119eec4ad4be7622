// Standard streams that a program was started without: a closed standard
// input, output or error gets /dev/null in its place, so that no file the
// program opens can take its number. An image or a sources file must never
// receive a message meant for standard error, nor a message go into a file.
#ifndef VELMORA_STANDARD_STREAMS_H
#define VELMORA_STANDARD_STREAMS_H

namespace velmora {

struct STANDARD_STREAMS {
   bool closed[3] = {false, false, false}; // by descriptor: 0 input, 1 output, 2 error
};

// Puts /dev/null in place of every closed standard stream, and tells which
// were closed: reading or writing them should still fail, as it would have.
// Call it first thing in main, before anything opens a file.
STANDARD_STREAMS guard_standard_streams();

} // namespace velmora

#endif // VELMORA_STANDARD_STREAMS_H
