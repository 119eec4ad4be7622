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

// Follows symbolic links from path to the file they lead to (which need not
// exist yet). Returns 0, or an errno value.
int follow_links(std::string path, std::string *target)
{
   for (int links = 0;; links++) {
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) {
         if (errno != ENOENT)
            return errno;
         break; // a new file, here
      }
      if (!S_ISLNK(st.st_mode))
         break;
      if (links == MAX_LINKS)
         return ELOOP;
      const std::string next = read_link(path);
      if (next.empty())
         return errno ? errno : EINVAL;
      path = next[0] == '/' ? next : directory_of(path) + "/" + next;
   }
   *target = path;
   return 0;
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
   if (const int e = follow_links(path, &target_))
      return std::strerror(e);

   struct stat existing;
   const bool exists = stat(target_.c_str(), &existing) == 0;
   if (!exists && errno != ENOENT)
      return std::strerror(errno);
   if (exists && S_ISDIR(existing.st_mode))
      return std::strerror(EISDIR);
   if (exists && !S_ISREG(existing.st_mode))
      return "not a regular file; only regular files are replaced";
   if (exists && access(target_.c_str(), W_OK) != 0)
      return std::strerror(errno);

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
