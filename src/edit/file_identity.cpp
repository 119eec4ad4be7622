/*
 * Tells files apart by what stat() reports, not by the text of their paths. A stamp taken earlier
 * is compared with a fresh one of the same path to see whether the file changed in between. The
 * questions about where a write would land first pass each path through file_replaced_at(), and
 * answer false if that returns a message; only then are device and inode compared. Nothing is kept
 * between calls, so each answer holds only for the moment it was asked.
 */
#include "edit/file_identity.h"

#include "files/file_place.h"
#include "files/safe_file.h"

#include <dirent.h>

#include <cstdlib>

using velmora::folder_of;

namespace {

bool same_inode(const struct stat &a, const struct stat &b)
{
   return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name of a path's last part ("" for a path that ends in a slash).
std::string last_part(const std::string &path)
{
   const std::string::size_type slash = path.rfind('/');
   return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether two paths of files yet to be made name one place: one name in one
// folder (the folders told apart by device and inode).
bool same_place(const std::string &a, const std::string &b)
{
   struct stat folder_a, folder_b;
   // A path ending in a slash names no file, so it matches nothing, not even itself; a folder that
   // stat() cannot reach gives false too.
   return !last_part(a).empty() && last_part(a) == last_part(b) && stat(folder_of(a).c_str(), &folder_a) == 0 &&
          stat(folder_of(b).c_str(), &folder_b) == 0 && same_inode(folder_a, folder_b);
}

} // namespace

FILE_STAMP file_stamp(const std::string &path, const struct stat &st)
{
   FILE_STAMP stamp;
   stamp.path = path;
   stamp.exists = true;
   stamp.device = st.st_dev;
   stamp.inode = st.st_ino;
   stamp.size = st.st_size;
   stamp.modified = st.st_mtim;
   return stamp;
}

FILE_STAMP file_stamp(const std::string &path)
{
   struct stat st;
   if (stat(path.c_str(), &st) != 0) {
      FILE_STAMP absent;
      absent.path = path;
      return absent;
   }
   return file_stamp(path, st);
}

OUTSIDE_CHANGE outside_change(const FILE_STAMP &then)
{
   const FILE_STAMP now = file_stamp(then.path);
   // Existence is settled first, since an absent stamp holds only zeros in the fields compared
   // below.
   if (then.exists != now.exists)
      return now.exists ? OUTSIDE_CHANGE::CHANGED : OUTSIDE_CHANGE::REMOVED;
   if (!now.exists)
      return OUTSIDE_CHANGE::NONE;
   const bool same = now.device == then.device && now.inode == then.inode && now.size == then.size &&
                     now.modified.tv_sec == then.modified.tv_sec && now.modified.tv_nsec == then.modified.tv_nsec;
   return same ? OUTSIDE_CHANGE::NONE : OUTSIDE_CHANGE::CHANGED;
}

bool same_file(const std::string &a, const std::string &b)
{
   std::string end_a, end_b;
   if (!velmora::file_replaced_at(a, &end_a).empty() || !velmora::file_replaced_at(b, &end_b).empty())
      return false; // a save or an export there is refused anyway
   struct stat sa, sb;
   const bool a_there = stat(end_a.c_str(), &sa) == 0, b_there = stat(end_b.c_str(), &sb) == 0;
   // If just one of the two exists, they cannot be one file.
   if (a_there || b_there)
      return a_there && b_there && same_inode(sa, sb);
   return same_place(end_a, end_b);
}

bool held_open(const std::string &path)
{
   std::string end;
   struct stat wanted;
   if (!velmora::file_replaced_at(path, &end).empty() || stat(end.c_str(), &wanted) != 0)
      return false;
   DIR *const fds = opendir("/proc/self/fd");
   if (!fds)
      return false;
   bool found = false;
   while (const dirent *entry = readdir(fds)) {
      struct stat st;
      const int fd = std::atoi(entry->d_name);
      // The dot entries must be skipped, as atoi() would read them as descriptor 0; the descriptor
      // of this listing itself does not count either.
      if (entry->d_name[0] != '.' && fd != dirfd(fds) && fstat(fd, &st) == 0 && same_inode(st, wanted))
         found = true;
   }
   closedir(fds);
   return found;
}
