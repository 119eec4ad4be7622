// The reader is a small state machine that takes the text a byte at a time:
// a field is checked when it ends and a line when it ends, so no line is ever
// held whole.

#include "sources/sources_reader.h"

#include <velmora/gradient.h>
#include "common/printable_text.h"
#include "sources/source_kinds.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <strings.h>

namespace velmora {

namespace {

// The size line's name, and its fields after it.
const char *const SIZE_NAME = "size";
const int SIZE_FIELD_COUNT = 3;
// Index 0 is the word "size" itself, which has no problem of its own to report, so its name is
// empty.
const char *const SIZE_FIELD_NAMES[SIZE_FIELD_COUNT] = {"", "WIDTH", "HEIGHT"};

const int FIELD_COUNT = 7; // and an eighth, CURVE, where a source has one
const int CURVE_FIELD = 7;
const char *const FIELD_NAMES[FIELD_COUNT] = {"KIND", "X", "Y", "R", "G", "B", "RADIUS"};
const char *const NUMBER_RANGE = "is not a whole number from -2147483648 to 2147483647";

const unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};

// Tab passes because it separates fields, and bytes from 0x80 up pass, so UTF-8 text can stand in
// comments. take_text() deals with LF and CR before it asks here.
bool is_control(unsigned char c)
{
   return (c < 0x20 && c != '\t') || c == 0x7f;
}

} // namespace

SOURCES_READER::SOURCES_READER(std::vector<SOURCE> *sources, const SOURCES_READING &reading)
   : sources_(sources), reading_(reading)
{
}

void SOURCES_READER::set_mistake(const std::string &message)
{
   if (mistake_.line == 0) {
      mistake_.line = line_;
      mistake_.message = message;
   }
}

// A bad field is held back until its line ends, because a wrong number of fields is reported in
// preference to it.
void SOURCES_READER::set_field_problem(const std::string &message)
{
   if (field_problem_.empty())
      field_problem_ = message;
}

// kept_ has only the first KEPT bytes of the field, so a longer one is shown cut, with "..." after
// it.
std::string SOURCES_READER::quoted_field() const
{
   return "'" + printable_text(kept_, std::size_t(std::min<std::uint64_t>(length_, KEPT))) +
          (length_ > KEPT ? "...'" : "'");
}

// The field as a whole number that fits an int, or false.
bool SOURCES_READER::field_number(int *value) const
{
   // A leading sign is not a digit: "-" alone leaves 0 digits and is refused, "+5" leaves 1.
   const std::uint64_t digits = length_ - (kept_[0] == '-' || kept_[0] == '+');
   if (!digits_only_ || digits == 0)
      return false;
   const std::int64_t v = negative_ ? -magnitude_ : magnitude_;
   if (v < INT_MIN || v > INT_MAX)
      return false;
   *value = int(v);
   return true;
}

// Runs at a blank, a #, a CR and a line's end. in_field_ makes a repeated call do nothing: in
// "255" CR LF the CR ends the field and the LF finds none open. fields_ already counts this field,
// hence the index one below it.
void SOURCES_READER::end_field()
{
   if (!in_field_)
      return;
   in_field_ = false;
   const std::uint64_t index = fields_ - 1;
   if (index == 0) {
      end_kind_field();
      return;
   }
   if (is_size_line_) {
      end_size_field(index);
      return;
   }
   if (index == std::uint64_t(CURVE_FIELD) && field_problem_.empty()) {
      end_curve_field();
      return;
   }
   if (index >= std::uint64_t(FIELD_COUNT) || !field_problem_.empty())
      return; // a line of the wrong length, or already wrong: told at its end
   int *const fields[FIELD_COUNT] = {nullptr,    &source_.x, &source_.y,     &source_.r,
                                     &source_.g, &source_.b, &source_.radius};
   int &value = *fields[index];
   const std::string name = FIELD_NAMES[index];
   if (!field_number(&value))
      set_field_problem(name + " " + quoted_field() + " " + NUMBER_RANGE);
   else if (index >= 3 && index <= 5 && (value < 0 || value > 255))
      set_field_problem(name + " " + std::to_string(value) + " is out of range 0..255");
   else if (index == 6 && value < 0)
      set_field_problem("RADIUS " + std::to_string(value) + " is negative");
}

// The first field: a kind, or the name of the size line.
void SOURCES_READER::end_kind_field()
{
   // Decides how the line's later fields are checked and which function ends the line. The length
   // test keeps "sizes" from matching.
   is_size_line_ = length_ == std::strlen(SIZE_NAME) && strncasecmp(kept_, SIZE_NAME, length_) == 0;
   if (is_size_line_)
      return;
   // The name lookup compares lengths before it reads any byte, so a field cut at KEPT cannot
   // match by its beginning.
   if (source_kind_named(kept_, std::size_t(length_), &source_.kind))
      return;
   if (!field_number(&source_.kind))
      set_field_problem("unknown kind " + quoted_field() + " (use ambient, point, hline, vline or a number)");
}

// The eighth field: the source's fall-off curve.
void SOURCES_READER::end_curve_field()
{
   if (!source_curve_named(kept_, std::size_t(length_), &source_.curve))
      set_field_problem("unknown curve " + quoted_field() + " (use linear, smooth, sharp, soft or light)");
}

// Fills line_size_, which reaches the caller's size only once end_size_line() has accepted the
// whole line.
void SOURCES_READER::end_size_field(std::uint64_t index)
{
   if (index >= std::uint64_t(SIZE_FIELD_COUNT) || !field_problem_.empty())
      return;
   int *const fields[SIZE_FIELD_COUNT] = {nullptr, &line_size_.width, &line_size_.height};
   if (!field_number(fields[index]) || *fields[index] < 1)
      set_field_problem(std::string(SIZE_FIELD_NAMES[index]) + " " + quoted_field() +
                        " is not a whole number from 1 to 2147483647");
}

// A size line may come before, between or after the sources, but only once. The checks run from
// the line's shape to its place in the file, and the first that fails gives the message.
void SOURCES_READER::end_size_line()
{
   if (fields_ != std::uint64_t(SIZE_FIELD_COUNT))
      set_mistake("expected 3 fields (size WIDTH HEIGHT), found " + std::to_string(fields_));
   else if (!field_problem_.empty())
      set_mistake(field_problem_);
   else if (size_line_ != 0)
      set_mistake("a second size line (the first is line " + std::to_string(size_line_) + ")");
   else {
      size_line_ = line_;
      line_size_.line = line_;
      if (reading_.size)
         *reading_.size = line_size_;
   }
}

void SOURCES_READER::end_source_line()
{
   // The count comes first because a short line leaves values of an earlier line in source_, which
   // must not be judged or added.
   if (fields_ != std::uint64_t(FIELD_COUNT) && fields_ != std::uint64_t(CURVE_FIELD + 1))
      set_mistake("expected 7 fields (KIND X Y R G B RADIUS) or 8 (and CURVE), found " + std::to_string(fields_));
   else if (!field_problem_.empty())
      set_mistake(field_problem_);
   else if (source_.kind == GS_AMBIENT && fields_ > std::uint64_t(FIELD_COUNT))
      set_mistake("ambient light has no fall-off: no CURVE on an ambient line");
   else if (source_.kind == GS_AMBIENT && (source_.x < 0 || source_.x > 100))
      set_mistake("ambient intensity X " + std::to_string(source_.x) + " is out of range 0..100");
   else if (count_ == reading_.max_sources) {
      set_mistake("not enough memory for more than " + std::to_string(count_) + " sources");
      mistake_.too_many = true;
   } else {
      // lines grows in step with sources, one number for each source added, so that a source can
      // be traced back to its line.
      sources_->push_back(source_);
      if (reading_.lines)
         reading_.lines->push_back(line_);
      count_++;
   }
}

void SOURCES_READER::end_line()
{
   // The last field may still be open, with no blank after it, and must be checked before the line
   // is judged. A blank or comment line has no fields and only moves the line number on.
   end_field();
   if (fields_ != 0 && is_size_line_)
      end_size_line();
   else if (fields_ != 0)
      end_source_line();
   fields_ = 0;
   // Only the curve is reset, being optional; an accepted line overwrites the other seven fields.
   source_.curve = GRADIENT_CURVE_LINEAR;
   is_size_line_ = false;
   field_problem_.clear();
   in_comment_ = false;
   // Moves on last, so that mistakes set above carry this line's number.
   line_++;
}

// One byte of the text past the byte-order mark.
void SOURCES_READER::take_text(unsigned char c)
{
   // A CR is judged by the byte after it, which may arrive in the next block, so the flag is
   // looked at before anything else.
   if (carriage_return_) {
      carriage_return_ = false;
      if (c != '\n') {
         set_mistake("control character \\x0d is not allowed (lines end with LF or CR LF)");
         return;
      }
   }
   if (c == '\n') {
      end_line();
      return;
   }
   if (c == '\r') {
      end_field();
      carriage_return_ = true;
      return;
   }
   // Tested before the comment check, so control characters are refused inside comments as well.
   if (is_control(c)) {
      set_mistake("control character " + printable_text(reinterpret_cast<const char *>(&c), 1) +
                  " is not allowed");
      return;
   }
   if (in_comment_)
      return;
   // A # ends a field even without a blank before it: "12#x" is the field 12 and a comment.
   if (c == ' ' || c == '\t' || c == '#') {
      end_field();
      in_comment_ = c == '#';
      return;
   }
   if (!in_field_) {
      in_field_ = true;
      fields_++;
      length_ = 0;
      negative_ = c == '-';
      digits_only_ = true;
      magnitude_ = 0;
   }
   // Bytes past KEPT are counted but not stored, so a field of any length takes fixed memory. Its
   // number is built in magnitude_ as the digits come and does not depend on kept_.
   if (length_ < KEPT)
      kept_[length_] = char(c);
   const bool sign = length_ == 0 && (c == '-' || c == '+');
   length_++;
   if (sign)
      return;
   if (c >= '0' && c <= '9') {
      // Growth stops once the value is above 2^31, which field_number() refuses with either sign.
      // The largest value reached is 2147483648 * 10 + 9, far inside 64 bits, however many digits
      // follow.
      if (magnitude_ <= std::int64_t(1) << 31)
         magnitude_ = magnitude_ * 10 + (c - '0');
   } else {
      digits_only_ = false;
   }
}

void SOURCES_READER::take(unsigned char c)
{
   // byte_order_mark_ counts the mark's bytes matched so far; -1 means that the start of the text
   // is past.
   if (byte_order_mark_ < 0) {
      take_text(c);
      return;
   }
   // Still at the start: a byte-order mark is held back until it is whole.
   if (c == BYTE_ORDER_MARK[byte_order_mark_]) {
      if (++byte_order_mark_ == 3)
         byte_order_mark_ = -1;
      return;
   }
   // The bytes held back were ordinary text after all and are replayed in order: EF BB 41 reaches
   // take_text() as those three bytes.
   const int held = byte_order_mark_;
   byte_order_mark_ = -1;
   for (int i = 0; i < held; i++)
      take_text(BYTE_ORDER_MARK[i]);
   take_text(c);
}

bool SOURCES_READER::read(const char *bytes, std::size_t count)
{
   const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
   for (std::size_t i = 0; i < count && mistake_.line == 0; i++) {
      // Comments are skipped in a tight loop of their own.
      if (in_comment_ && !carriage_return_) {
         // Stops at any byte below 0x20 and at 0x7f, so line ends and control characters still go
         // through take(). After a CR the loop is not entered, as the next byte has to be checked
         // against LF.
         while (i < count && p[i] >= 0x20 && p[i] != 0x7f)
            i++;
         if (i == count)
            break;
      }
      take(p[i]);
   }
   return mistake_.line == 0;
}

// To be called once after the last byte: it settles what was waiting for more text, namely a
// partial byte-order mark, a CR without its LF, and a last line without a newline.
bool SOURCES_READER::finish()
{
   if (mistake_.line != 0)
      return false;
   if (byte_order_mark_ > 0) { // the text was the start of a mark and no more
      const int held = byte_order_mark_;
      byte_order_mark_ = -1;
      for (int i = 0; i < held; i++)
         take_text(BYTE_ORDER_MARK[i]);
   }
   byte_order_mark_ = -1;
   if (carriage_return_) {
      set_mistake("control character \\x0d is not allowed (lines end with LF or CR LF)");
      return false;
   }
   if (mistake_.line == 0 && (fields_ != 0 || in_field_))
      end_line();
   return mistake_.line == 0;
}

// Returns 0 when the text was read, even if it holds a mistake, so the caller must look at
// *mistake too. On a read error it returns errno, leaves *mistake as it was and keeps the sources
// added so far.
int read_sources_from(int fd, std::vector<SOURCE> *sources, SOURCES_MISTAKE *mistake,
                      const SOURCES_READING &reading)
{
   SOURCES_READER reader(sources, reading);
   char block[64 * 1024];
   for (;;) {
      const ssize_t n = ::read(fd, block, sizeof block);
      if (n < 0) {
         // A signal interrupted the call before any data came; reading simply goes on.
         if (errno == EINTR)
            continue;
         return errno;
      }
      if (n == 0)
         break;
      if (!reader.read(block, std::size_t(n)))
         break;
   }
   // Must come before the mistake is fetched, since the last line may only be checked here.
   reader.finish();
   *mistake = reader.mistake();
   return 0;
}

} // namespace velmora
