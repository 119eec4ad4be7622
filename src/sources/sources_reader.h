// Reading a gradient's sources from text, one source a line:
//
//     KIND X Y R G B RADIUS [CURVE]
//
// and at most one line that gives the canvas the gradient was made for:
//
//     size WIDTH HEIGHT
//
// KIND is ambient, point, hline or vline (any case, source_kinds.h) or a
// whole number (any other code); the others are whole decimal numbers that fit an int, with an
// optional sign, separated by spaces or tabs. R, G and B are 0..255, an
// ambient source's X (its intensity in percent) 0..100, RADIUS 0 or more;
// CURVE, the fall-off curve, is linear, smooth, sharp, soft or light (any
// case), linear when left out, and never on an ambient line (ambient light
// has no fall-off);
// WIDTH and HEIGHT 1 or more ("size" in any case, too).
// Blank lines and everything from a # to the end of its line are ignored.
// Lines end with LF or CR LF; any other control character (a NUL byte, an
// escape, ...) is a mistake. A UTF-8 byte-order mark at the very start is
// skipped.
//
// The text comes in pieces of any size (a file read block by block, or all at
// once); lines may be of any length, and memory does not grow with them.
// Messages quote at most 40 bytes of a wrong field, with everything that is
// not printable ASCII escaped (printable_text.h).
#ifndef VELMORA_SOURCES_READER_H
#define VELMORA_SOURCES_READER_H

#include "sources/canvas_size.h"
#include "sources/source.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// A mistake in the text: its line (counted from 1) and what is wrong.
struct SOURCES_MISTAKE {
   std::uint64_t line = 0; // 0: no mistake
   std::string message;
   bool too_many = false; // the line's source is one more than SOURCES_READING allows
};

// What a reading may take, and what it notes beyond the sources.
struct SOURCES_READING {
   // More sources than this is a mistake (too_many): "not enough memory for
   // more than N sources", so that endless text cannot take all memory.
   std::uint64_t max_sources = UINT64_MAX;
   // If set, each source's line is appended to it, in step with the sources.
   std::vector<std::uint64_t> *lines = nullptr;
   // If set, the size line, if any, goes to it.
   CANVAS_SIZE *size = nullptr;
};

class SOURCES_READER {
 public:
   // The sources read are appended to *sources, in the order of their lines.
   explicit SOURCES_READER(std::vector<SOURCE> *sources, const SOURCES_READING &reading = {});

   // Reads the next piece of the text. Returns false once a mistake is found
   // (see mistake()); later pieces are then ignored. May throw std::bad_alloc.
   bool read(const char *bytes, std::size_t count);

   // Ends the text (its last line needs no line feed). Returns false if the
   // text has a mistake.
   bool finish();

   // The first mistake found, if any.
   const SOURCES_MISTAKE &mistake() const { return mistake_; }

 private:
   void take(unsigned char c);
   void take_text(unsigned char c);
   void end_field();
   void end_kind_field();
   void end_curve_field();
   void end_size_field(std::uint64_t index);
   void end_line();
   void end_source_line();
   void end_size_line();
   bool field_number(int *value) const;
   std::string quoted_field() const;
   void set_mistake(const std::string &message);
   void set_field_problem(const std::string &message);

   std::vector<SOURCE> *sources_;
   SOURCES_READING reading_;
   std::uint64_t count_ = 0; // sources read
   std::uint64_t size_line_ = 0; // the line of the size line read, 0 for none yet
   SOURCES_MISTAKE mistake_;
   std::uint64_t line_ = 1;
   int byte_order_mark_ = 0; // bytes of a byte-order mark matched at the start; -1 when past it
   bool carriage_return_ = false, in_comment_ = false, in_field_ = false;

   // The line so far.
   std::uint64_t fields_ = 0; // fields begun on this line
   SOURCE source_ = {};
   bool is_size_line_ = false;
   CANVAS_SIZE line_size_;
   std::string field_problem_; // the first wrong field's message

   // The field being read.
   static constexpr std::size_t KEPT = 40;
   char kept_[KEPT];          // its first bytes, for names and messages
   std::uint64_t length_ = 0; // all of its bytes
   bool negative_ = false, digits_only_ = true;
   std::int64_t magnitude_ = 0; // stops growing past 2^31
};

// Reads the text from an open file descriptor to its end (fd stays open).
// Returns 0 when the text was read (*mistake then tells whether it was
// right), or the errno value of a failed read.
int read_sources_from(int fd, std::vector<SOURCE> *sources, SOURCES_MISTAKE *mistake,
                      const SOURCES_READING &reading = {});

} // namespace velmora

#endif // VELMORA_SOURCES_READER_H
