/*
 * Fills each closed descriptor among 0, 1 and 2 with /dev/null and reports which ones were closed.
 */
#include "common/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {

STANDARD_STREAMS guard_standard_streams()
{
   STANDARD_STREAMS streams;
   // Upward order matters: open() returns the lowest free number, which is then fd itself.
   for (int fd = 0; fd < 3; fd++)
      if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
         streams.closed[fd] = true;
         const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
         if (null >= 0 && null != fd) { // lower numbers are open, so this cannot happen
            dup2(null, fd);
            close(null);
         }
      }
   return streams;
}

} // namespace velmora
