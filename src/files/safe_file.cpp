#include "files/safe_file.h"

#include "files/temporary_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// How many links are followed before giving up, as the kernel does.
const int MAX_LINKS = 40;

std::string directory_of(const std::string &path)
{
   const std::string::size_type slash = path.rfind('/');
   if (slash == std::string::npos)
      return ".";
   return slash == 0 ? "/" : path.substr(0, slash);
}

// The contents of a symbolic link, or "" with errno set.
std::string read_link(const std::string &path)
{
   std::vector<char> text(256);
   for (;;) {
      const ssize_t n = readlink(path.c_str(), text.data(), text.size());
      if (n < 0)
         return "";
      if (std::size_t(n) < text.size())
         return std::string(text.data(), std::size_t(n));
      text.resize(text.size() * 2);
   }
}

const char *const PLANTED_LINK =
   "a symbolic link that another user owns, in a world-writable sticky folder, is not followed";
const char *const NOT_REGULAR = "not a regular file; only regular files are replaced";
const char *const STICKY_FOLDER =
   "Operation not permitted: in a sticky folder only the file's owner or the folder's may replace it";

// Whether the kernel's rule for links in shared folders (fs.protected_symlinks)
// lets the caller follow a link that `owner` owns in `folder`: anywhere but in
// a world-writable sticky folder; there only the caller's own links and those
// of the folder's owner.
bool may_follow_link(uid_t owner, const struct stat &folder)
{
   const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
   return !shared || owner == geteuid() || owner == folder.st_uid;
}

// Follows symbolic links from path to the file they lead to (which need not
// exist yet), as the kernel would follow them. Returns "" or what is wrong.
std::string follow_links(std::string path, std::string *target)
{
   for (int links = 0;; links++) {
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) {
         if (errno != ENOENT)
            return std::strerror(errno);
         break; // a new file, here
      }
      if (!S_ISLNK(st.st_mode))
         break;
      if (links == MAX_LINKS)
         return std::strerror(ELOOP);
      struct stat folder;
      if (stat(directory_of(path).c_str(), &folder) != 0)
         return std::strerror(errno);
      if (!may_follow_link(st.st_uid, folder))
         return PLANTED_LINK;
      const std::string next = read_link(path);
      if (next.empty())
         return std::strerror(errno ? errno : EINVAL);
      path = next[0] == '/' ? next : directory_of(path) + "/" + next;
   }
   *target = path;
   return "";
}

// Whether the rename into the folder would be refused: in a sticky folder only
// the owner of the file replaced, the folder's owner or root may replace it.
bool sticky_folder_refuses(const std::string &folder_path, const struct stat &existing)
{
   struct stat folder;
   if (stat(folder_path.c_str(), &folder) != 0 || !(folder.st_mode & S_ISVTX))
      return false;
   const uid_t me = geteuid();
   return me != 0 && existing.st_uid != me && folder.st_uid != me;
}

mode_t current_umask()
{
   const mode_t mask = umask(022);
   umask(mask);
   return mask;
}

// Gives the temporary file what the existing target has, or what a new file
// would get. Returns 0 or an errno value.
int set_permissions(int fd, const struct stat *existing)
{
   if (!existing)
      return fchmod(fd, 0666 & ~current_umask()) == 0 ? 0 : errno;
   // Ownership carries over where the user may give it (root may; others may
   // keep their group); where not, the file is the user's, like any new file.
   if (fchown(fd, existing->st_uid, existing->st_gid) != 0)
      (void)!fchown(fd, uid_t(-1), existing->st_gid);
   return fchmod(fd, existing->st_mode & 0777) == 0 ? 0 : errno;
}

// Syncs a directory, so that a rename in it lasts. Returns 0 or an errno value.
int sync_directory(const std::string &directory)
{
   const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   if (fd < 0)
      return errno;
   int problem = 0;
   if (fsync(fd) != 0 && errno != EINVAL) // some file systems cannot sync directories
      problem = errno;
   close(fd);
   return problem;
}

} // namespace

SAFE_FILE::~SAFE_FILE()
{
   abandon();
}

std::string SAFE_FILE::open(const std::string &path)
{
   if (fd_ >= 0 || path.empty())
      return std::strerror(path.empty() ? ENOENT : EBUSY);
   // What the kernel finds there, through links of its own such as
   // /dev/stdout's, which lead nowhere when read as text.
   struct stat found;
   if (stat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode) && !S_ISDIR(found.st_mode))
      return NOT_REGULAR;
   const std::string problem = follow_links(path, &target_);
   if (!problem.empty())
      return problem;

   struct stat existing;
   const bool exists = stat(target_.c_str(), &existing) == 0;
   if (!exists && errno != ENOENT)
      return std::strerror(errno);
   if (exists && S_ISDIR(existing.st_mode))
      return std::strerror(EISDIR);
   if (exists && !S_ISREG(existing.st_mode))
      return NOT_REGULAR;
   if (exists && access(target_.c_str(), W_OK) != 0)
      return std::strerror(errno);
   if (exists && sticky_folder_refuses(directory_of(target_), existing))
      return STICKY_FOLDER;

   temporary_ = directory_of(target_) + "/.velmora-XXXXXX";
   // No signal handler may run between the file's creation and its
   // registration: it would not know of the file.
   sigset_t all, before;
   sigfillset(&all);
   pthread_sigmask(SIG_BLOCK, &all, &before);
   fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
   const int created = errno;
   if (fd_ >= 0)
      slot_ = register_temporary_file(temporary_.c_str());
   pthread_sigmask(SIG_SETMASK, &before, nullptr);
   if (fd_ < 0) {
      temporary_.clear();
      return std::strerror(created);
   }
   try {
      writer_.reset(new CHECKED_WRITER(fd_));
   } catch (...) {
      abandon();
      throw;
   }
   if (const int e = set_permissions(fd_, exists ? &existing : nullptr)) {
      abandon();
      return std::strerror(e);
   }
   return "";
}

std::string SAFE_FILE::commit()
{
   if (fd_ < 0)
      return std::strerror(EBADF);
   writer_->flush();
   if (!writer_->error() && fsync(fd_) != 0)
      writer_->fail(errno);
   const int closed = close(fd_);
   fd_ = -1;
   if (closed != 0 && !writer_->error())
      writer_->fail(errno);
   if (!writer_->error() && rename(temporary_.c_str(), target_.c_str()) != 0)
      writer_->fail(errno);
   if (writer_->error()) {
      const std::string problem = std::strerror(writer_->error());
      abandon();
      return problem;
   }
   unregister_temporary_file(slot_);
   slot_ = -1;
   temporary_.clear();
   if (const int e = sync_directory(directory_of(target_)))
      return std::string("the file is in place, but its folder could not be synced: ") +
             std::strerror(e);
   return "";
}

std::string file_replaced_at(const std::string &path, std::string *target)
{
   return follow_links(path, target);
}

void SAFE_FILE::abandon()
{
   if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
   }
   if (!temporary_.empty()) {
      unlink(temporary_.c_str());
      temporary_.clear();
   }
   unregister_temporary_file(slot_);
   slot_ = -1;
}

} // namespace velmora
