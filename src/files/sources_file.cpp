#include "files/sources_file.h"

#include "common/printable_text.h"
#include "files/safe_file.h"
#include "sources/sources_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora {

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
                                 const SOURCES_READING &reading)
{
   const std::string name = printable_text(path);
   const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
   if (fd < 0)
      return sources_unreadable(name, errno);
   const SOURCES_LOADED loaded = load_sources_from(fd, name, sources, reading);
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
