/*
 * Mounts a small tmpfs for the object's lifetime and fills or empties it through one file.
 */
#include "support/full_disk.h"

#include "support/scratch.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

FullDisk::FullDisk(const fs::path &where) : dir(where)
{
   fs::create_directory(dir);
   // A refused mount is only recorded; dir then stays an ordinary folder.
   mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
}

FullDisk::~FullDisk()
{
   if (mounted)
      umount2(dir.c_str(), MNT_DETACH);
}

void FullDisk::fill() const
{
   const int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
   if (fd < 0)
      return;
   // Large blocks first, then single bytes for the last partial page.
   static const char block[4096] = {};
   // The sizes run 4096, 512, 64, 8, 1, and 1 / 8 = 0 ends the loop; each repeats until a write
   // fails or falls short.
   for (std::size_t size = sizeof block; size >= 1; size /= 8)
      while (write(fd, block, size) == ssize_t(size)) {
      }
   close(fd);
}

void FullDisk::empty() const
{
   fs::remove(dir / "filler");
}

std::vector<std::string> FullDisk::names() const
{
   return names_in(dir);
}
