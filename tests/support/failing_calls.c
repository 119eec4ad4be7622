/* Makes one system call fail for the temporary files of velmora's safe
   writing (names starting with ".velmora-"), as a disk or a file system may
   make it fail: the environment variable VELMORA_FAIL_CALL names the call,
   fsync, close or rename (rename() or renameat()), and it then fails with
   EIO ("Input/output error"; close closes the file all the same, as Linux
   does). Every other call goes through unchanged. Loaded into a program with LD_PRELOAD. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failing(const char *call)
{
   const char *chosen = getenv("VELMORA_FAIL_CALL");
   return chosen && strcmp(chosen, call) == 0;
}

static int temporary_name(const char *path)
{
   const char *slash = strrchr(path, '/');
   return strncmp(slash ? slash + 1 : path, ".velmora-", 9) == 0;
}

static int temporary_file(int fd)
{
   char link[64], target[4096];
   snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
   const ssize_t n = readlink(link, target, sizeof target - 1);
   if (n < 0)
      return 0;
   target[n] = '\0';
   return temporary_name(target);
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

int fsync(int fd)
{
   if (failing("fsync") && temporary_file(fd)) {
      errno = EIO;
      return -1;
   }
   return REAL("fsync", int (*)(int))(fd);
}

int close(int fd)
{
   const int fails = failing("close") && temporary_file(fd);
   const int closed = REAL("close", int (*)(int))(fd);
   if (fails) {
      errno = EIO;
      return -1;
   }
   return closed;
}

int rename(const char *from, const char *to)
{
   if (failing("rename") && temporary_name(from)) {
      errno = EIO;
      return -1;
   }
   return REAL("rename", int (*)(const char *, const char *))(from, to);
}

int renameat(int from_folder, const char *from, int to_folder, const char *to)
{
   if (failing("rename") && temporary_name(from)) {
      errno = EIO;
      return -1;
   }
   return REAL("renameat", int (*)(int, const char *, int, const char *))(from_folder, from, to_folder, to);
}
