// The sources reader, the examples and the names of kinds and curves behind
// plain C calls.
//
// The text goes to the reader a line at a time, so that the line each source
// came from is known (the playground moves a source by rewriting its line);
// the reader itself never holds a whole line.

#include "bindings/bindings.h"

#include "sources/examples.h"
#include "sources/source_kinds.h"
#include "sources/sources_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct VB_PARSED {
   std::vector<int> fields; // VB_SOURCE_FIELDS a source
   std::vector<size_t> lines;
   size_t mistake_line = 0;
   std::string mistake;
   int error = 0;
   velmora::CANVAS_SIZE size; // the size line's, 0 x 0 where the text has none
};

namespace {

static_assert(VB_SOURCE_FIELDS == 8, "a source is the eight fields of velmora::SOURCE");

// The reading notes the size line into the result.
velmora::SOURCES_READING reading_of(VB_PARSED &parsed)
{
   velmora::SOURCES_READING reading;
   reading.size = &parsed.size;
   return reading;
}

void append_fields(std::vector<int> &fields, const velmora::SOURCE &s)
{
   fields.insert(fields.end(), {s.kind, s.x, s.y, s.r, s.g, s.b, s.radius, s.curve});
}

// The reader, told where each line ends so that each source read gets its line.
class LINE_KEEPING_READER {
 public:
   explicit LINE_KEEPING_READER(VB_PARSED &parsed) : parsed_(parsed), reader_(&sources_, reading_of(parsed)) {}

   // Reads the next piece of the text; false once a mistake is found.
   bool read(const char *bytes, size_t count)
   {
      while (count > 0) {
         const void *feed = std::memchr(bytes, '\n', count);
         const size_t piece = feed ? size_t(static_cast<const char *>(feed) - bytes) + 1 : count;
         if (!reader_.read(bytes, piece))
            return false;
         if (feed)
            end_of_line();
         bytes += piece;
         count -= piece;
      }
      return true;
   }

   void finish()
   {
      reader_.finish();
      end_of_line();
      const velmora::SOURCES_MISTAKE &mistake = reader_.mistake();
      parsed_.mistake_line = size_t(mistake.line);
      parsed_.mistake = mistake.message;
   }

 private:
   // Whatever the reader added since the last line feed is on this line.
   void end_of_line()
   {
      for (const velmora::SOURCE &s : sources_) {
         append_fields(parsed_.fields, s);
         parsed_.lines.push_back(line_);
      }
      sources_.clear();
      line_++;
   }

   VB_PARSED &parsed_;
   std::vector<velmora::SOURCE> sources_;
   velmora::SOURCES_READER reader_;
   size_t line_ = 1;
};

// Reads the file open at fd to its end; false with errno set if a read failed.
bool read_fd(int fd, LINE_KEEPING_READER &reader)
{
   char block[64 * 1024];
   for (;;) {
      const ssize_t n = ::read(fd, block, sizeof block);
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0)
         return false;
      if (n == 0 || !reader.read(block, size_t(n)))
         return true;
   }
}

} // namespace

VB_PARSED *vb_parse_text(const char *text, size_t length)
{
   try {
      VB_PARSED *parsed = new VB_PARSED;
      try {
         LINE_KEEPING_READER reader(*parsed);
         reader.read(text, text ? length : 0);
         reader.finish();
         return parsed;
      } catch (const std::bad_alloc &) {
         delete parsed;
      }
   } catch (const std::bad_alloc &) {
   }
   return nullptr;
}

VB_PARSED *vb_read_file(const char *path)
{
   try {
      VB_PARSED *parsed = new VB_PARSED;
      const int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
      if (fd < 0) {
         parsed->error = path ? errno : EINVAL;
         return parsed;
      }
      try {
         LINE_KEEPING_READER reader(*parsed);
         if (read_fd(fd, reader))
            reader.finish();
         else
            parsed->error = errno;
      } catch (const std::bad_alloc &) {
         close(fd);
         delete parsed;
         return nullptr;
      }
      close(fd);
      return parsed;
   } catch (const std::bad_alloc &) {
   }
   return nullptr;
}

int vb_parsed_error(const VB_PARSED *parsed)
{
   return parsed->error;
}

size_t vb_parsed_mistake_line(const VB_PARSED *parsed)
{
   return parsed->mistake_line;
}

const char *vb_parsed_mistake(const VB_PARSED *parsed)
{
   return parsed->mistake.c_str();
}

size_t vb_parsed_count(const VB_PARSED *parsed)
{
   return parsed->lines.size();
}

const int *vb_parsed_sources(const VB_PARSED *parsed)
{
   return parsed->fields.data();
}

size_t vb_parsed_line(const VB_PARSED *parsed, size_t index)
{
   return index < parsed->lines.size() ? parsed->lines[index] : 0;
}

int vb_parsed_size(const VB_PARSED *parsed, int *width, int *height)
{
   if (!parsed->size.given())
      return 0;
   *width = parsed->size.width;
   *height = parsed->size.height;
   return 1;
}

void vb_parsed_free(VB_PARSED *parsed)
{
   delete parsed;
}

int vb_example_count(void)
{
   return velmora::EXAMPLE_COUNT;
}

size_t vb_example(int number, int *sources, size_t capacity)
{
   if (number < 1 || number > velmora::EXAMPLE_COUNT)
      return 0;
   const velmora::EXAMPLE &e = velmora::examples[number - 1];
   for (size_t i = 0; i < size_t(e.count) && i < capacity; i++) {
      const velmora::SOURCE &s = e.sources[i];
      const int fields[VB_SOURCE_FIELDS] = {s.kind, s.x, s.y, s.r, s.g, s.b, s.radius, s.curve};
      std::memcpy(sources + i * VB_SOURCE_FIELDS, fields, sizeof fields);
   }
   return size_t(e.count);
}

const char *vb_kind_name(int kind)
{
   return velmora::source_kind_name(kind);
}

const char *vb_curve_name(int curve)
{
   return velmora::source_curve_name(curve);
}
