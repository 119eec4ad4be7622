// The walk keeps the folder it has reached open and the names still ahead
// on a stack: a link's text goes on top of what follows it, as if the link's
// name were replaced by its text, which is how the kernel reads it.

#include "files/file_place.h"

#include "common/printable_text.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// How many links are followed before giving up, as the kernel does.
const int MAX_LINKS = 40;

const char *const PLANTED_LINK =
   "a symbolic link that another user owns, in a world-writable sticky folder, is not followed";
const char *const INTO_PROC =
   "the path leads into /proc, where names stand for processes' open files: nothing there is replaced";

const int FOLDER_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A path's names in order. A trailing slash adds ".": the name before it
// must be a folder, and the path names no file.
std::vector<std::string> names_in_path(const std::string &path)
{
   std::vector<std::string> names;
   std::string::size_type start = 0;
   while (start < path.size()) {
      std::string::size_type end = path.find('/', start);
      if (end == std::string::npos)
         end = path.size();
      if (end > start)
         names.push_back(path.substr(start, end - start));
      start = end + 1;
   }
   if (!path.empty() && path.back() == '/')
      names.push_back(".");
   return names;
}

std::string joined(const std::string &folder, const std::string &name)
{
   if (folder.empty())
      return name;
   return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The text of the link `name` in the folder, or "" with errno set.
std::string read_link_at(int folder, const std::string &name)
{
   std::vector<char> text(256);
   for (;;) {
      errno = 0;
      const ssize_t n = readlinkat(folder, name.c_str(), text.data(), text.size());
      if (n < 0)
         return "";
      if (std::size_t(n) < text.size())
         return std::string(text.data(), std::size_t(n));
      text.resize(text.size() * 2);
   }
}

// Whether the kernel's rule for links in shared folders (fs.protected_symlinks)
// lets the caller follow a link that `owner` owns in `folder`: anywhere but in
// a world-writable sticky folder; there only the caller's own links and those
// of the folder's owner.
bool may_follow_link(uid_t owner, const struct stat &folder)
{
   const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
   return !shared || owner == geteuid() || owner == folder.st_uid;
}

// The walk so far: the folder reached, how it is named, and what is ahead.
struct WALK {
   int folder = -1;
   bool absolute = false;
   std::vector<std::string> real; // the folder's path without links
   std::string shown;             // the folder as the path and the links' text name it
   std::vector<std::string> ahead; // the names still to walk, the next one last
   int links = 0;

   WALK() = default;
   WALK(const WALK &) = delete;
   WALK &operator=(const WALK &) = delete;
   ~WALK()
   {
      if (folder >= 0)
         close(folder);
   }

   void put_ahead(const std::string &path)
   {
      const std::vector<std::string> names = names_in_path(path);
      ahead.insert(ahead.end(), names.rbegin(), names.rend());
   }

   // Moves to the folder open as fd; "" or what is wrong with it.
   std::string enter(int fd)
   {
      if (fd < 0)
         return std::strerror(errno);
      if (folder >= 0)
         close(folder);
      folder = fd;
      struct statfs system;
      if (fstatfs(fd, &system) != 0)
         return std::strerror(errno);
      return system.f_type == PROC_SUPER_MAGIC ? INTO_PROC : "";
   }

   std::string start(bool from_root)
   {
      absolute = from_root;
      real.clear();
      shown = from_root ? "/" : "";
      return enter(open(from_root ? "/" : ".", FOLDER_FLAGS));
   }

   std::string go_down(int fd, const std::string &name)
   {
      real.push_back(name);
      shown = joined(shown, name);
      return enter(fd);
   }

   // ".." of the folder reached: its real parent, even after a link.
   std::string go_up()
   {
      if (!real.empty() && real.back() != "..")
         real.pop_back();
      else if (!absolute)
         real.push_back("..");
      shown = joined(shown, "..");
      return enter(openat(folder, "..", FOLDER_FLAGS));
   }

   // Follows the link `name` in the folder, if the rule allows it; the link
   // is named in the message as `named`, or not at all if that is "".
   std::string follow(const std::string &name, const struct stat &link, const std::string &named)
   {
      if (++links > MAX_LINKS)
         return std::strerror(ELOOP);
      struct stat here;
      if (fstat(folder, &here) != 0)
         return std::strerror(errno);
      if (!may_follow_link(link.st_uid, here))
         return named.empty() ? PLANTED_LINK : printable_text(named) + ": " + PLANTED_LINK;
      const std::string text = read_link_at(folder, name);
      if (text.empty())
         return std::strerror(errno ? errno : EINVAL);
      put_ahead(text);
      return text[0] == '/' ? start(true) : "";
   }

   std::string real_path() const
   {
      std::string path = absolute ? "/" : "";
      for (const std::string &name : real)
         path = joined(path, name);
      return path.empty() ? "." : path;
   }
};

} // namespace

FILE_PLACE::~FILE_PLACE()
{
   close_folder();
}

void FILE_PLACE::close_folder()
{
   if (folder_ >= 0)
      close(folder_);
   folder_ = -1;
}

std::string FILE_PLACE::find(const std::string &path)
{
   close_folder();
   if (path.empty())
      return std::strerror(ENOENT);
   WALK walk;
   std::string problem = walk.start(path[0] == '/');
   walk.put_ahead(path);
   bool through_link = false;
   while (problem.empty() && !walk.ahead.empty()) {
      const std::string name = walk.ahead.back();
      walk.ahead.pop_back();
      const bool last = walk.ahead.empty();
      if (name == "." || name == "..") {
         if (name == "..")
            problem = walk.go_up();
         if (last && problem.empty())
            problem = std::strerror(EISDIR);
         continue;
      }
      if (!last) {
         // Opened as a folder only if it is one, never through a link.
         const int fd = openat(walk.folder, name.c_str(), FOLDER_FLAGS | O_NOFOLLOW);
         if (fd >= 0) {
            problem = walk.go_down(fd, name);
            continue;
         }
         if (errno != ENOTDIR && errno != ELOOP)
            return std::strerror(errno);
      }
      struct stat st;
      const bool exists = fstatat(walk.folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      if (!exists && (errno != ENOENT || !last))
         return std::strerror(errno);
      if (exists && S_ISLNK(st.st_mode)) {
         // The path's own last name needs no naming: the message names the path.
         problem = walk.follow(name, st, last && !through_link ? "" : joined(walk.shown, name));
         through_link = true;
         continue;
      }
      if (!last)
         return std::strerror(ENOTDIR);
      folder_ = walk.folder;
      walk.folder = -1;
      name_ = name;
      folder_path_ = walk.real_path();
      folder_shown_ = walk.shown.empty() ? "." : walk.shown;
      return "";
   }
   return problem.empty() ? std::strerror(ENOENT) : problem;
}

std::string folder_of(const std::string &path)
{
   const std::string::size_type slash = path.rfind('/');
   return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string folder_problem(const std::string &path)
{
   const std::string folder = folder_of(path);
   struct stat st;
   if (stat(folder.c_str(), &st) != 0)
      return std::strerror(errno);
   if (!S_ISDIR(st.st_mode))
      return std::strerror(ENOTDIR);
   if (access(folder.c_str(), W_OK | X_OK) != 0)
      return std::strerror(errno);
   return "";
}

} // namespace velmora
