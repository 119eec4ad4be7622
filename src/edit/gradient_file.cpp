#include "edit/gradient_file.h"

#include "common/printable_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace velmora;

SOURCES_LOADED load_gradient_file(const std::string &path, std::vector<SOURCE> *sources, CANVAS_SIZE *size,
                                  FILE_STAMP *stamp)
{
   const std::string name = printable_text(path);
   if (stamp)
      *stamp = FILE_STAMP{path};
   // Opened without waiting, so that a named pipe without a writer cannot hold
   // the program up before it is seen to be one.
   const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
   if (fd < 0)
      return sources_unreadable(name, errno);
   struct stat st;
   SOURCES_LOADED loaded;
   if (fstat(fd, &st) != 0) {
      loaded = sources_unreadable(name, errno);
   } else if (S_ISDIR(st.st_mode)) {
      loaded = sources_unreadable(name, EISDIR);
   } else if (!S_ISREG(st.st_mode)) {
      loaded.result = SOURCES_LOADED::CANNOT_READ;
      loaded.error = EINVAL;
      loaded.problem = name + ": cannot read: not a regular file";
   } else {
      if (stamp) // taken of the file read, whatever becomes of its name meanwhile
         *stamp = file_stamp(path, st);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      SOURCES_READING reading;
      reading.size = size;
      loaded = load_sources_from(fd, name, sources, reading);
   }
   close(fd);
   return loaded;
}
