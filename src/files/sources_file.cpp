#include "files/sources_file.h"

#include "common/printable_text.h"
#include "files/safe_file.h"
#include "sources/sources_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

SOURCES_LOADED not_a_regular_file(const std::string &name)
{
   SOURCES_LOADED loaded;
   loaded.result = SOURCES_LOADED::CANNOT_READ;
   loaded.error = EINVAL;
   loaded.problem = name + ": cannot read: not a regular file";
   return loaded;
}

// What keeps the file open as fd from being read as the opening asks (READ
// when nothing does), telling the file's fstat() where it is asked for.
SOURCES_LOADED opened_file_problem(int fd, const std::string &name, const SOURCES_OPENING &opening)
{
   if (!opening.regular_file_only && !opening.opened)
      return {}; // nothing to ask of the file before it is read
   struct stat st;
   if (fstat(fd, &st) != 0)
      return sources_unreadable(name, errno);
   if (opening.opened)
      *opening.opened = st;
   if (opening.regular_file_only && S_ISDIR(st.st_mode))
      return sources_unreadable(name, EISDIR);
   if (opening.regular_file_only && !S_ISREG(st.st_mode))
      return not_a_regular_file(name);
   return {};
}

} // namespace

SOURCES_LOADED sources_unreadable(const std::string &name, int error)
{
   SOURCES_LOADED loaded;
   loaded.result = SOURCES_LOADED::CANNOT_READ;
   loaded.error = error;
   loaded.problem = name + ": cannot read: " + std::strerror(error);
   return loaded;
}

SOURCES_LOADED load_sources_from(int fd, const std::string &name, std::vector<SOURCE> *sources,
                                 const SOURCES_READING &reading)
{
   SOURCES_MISTAKE mistake;
   if (const int error = read_sources_from(fd, sources, &mistake, reading))
      return sources_unreadable(name, error);
   SOURCES_LOADED loaded;
   if (mistake.line) {
      loaded.result = mistake.too_many ? SOURCES_LOADED::TOO_MANY : SOURCES_LOADED::MISTAKE;
      loaded.problem = name + ":" + std::to_string(mistake.line) + ": " + mistake.message;
   }
   return loaded;
}

SOURCES_LOADED load_sources_file(const std::string &path, std::vector<SOURCE> *sources,
                                 const SOURCES_READING &reading, const SOURCES_OPENING &opening)
{
   const std::string name = printable_text(path);
   // Where only a regular file is read, it is opened without waiting, so that
   // a named pipe without a writer cannot hold the program up before it is
   // seen to be one.
   const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (opening.regular_file_only ? O_NONBLOCK : 0));
   if (fd < 0)
      return sources_unreadable(name, errno);
   SOURCES_LOADED loaded = opened_file_problem(fd, name, opening);
   if (loaded.result == SOURCES_LOADED::READ) {
      if (opening.regular_file_only)
         fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      loaded = load_sources_from(fd, name, sources, reading);
   }
   close(fd);
   return loaded;
}

std::string write_sources_file(const std::string &path, const std::vector<SOURCE> &sources,
                               const CANVAS_SIZE &size)
{
   const std::string text = sources_text(sources, size);
   SAFE_FILE file;
   std::string problem = file.open(path);
   if (!problem.empty())
      return problem;
   file.sink().write(text.data(), text.size());
   return file.commit(); // reports a failed write too, and then removes the temporary file
}

} // namespace velmora
