#include "files/safe_file.h"

#include "common/printable_text.h"
#include "files/temporary_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

const char *const NOT_REGULAR = "not a regular file; only regular files are replaced";
const char *const STICKY_FOLDER =
   "Operation not permitted: in a sticky folder only the file's owner or the folder's may replace it";

// How many names are tried for the temporary file before giving up.
const int NAME_TRIES = 100;

// Whether the rename into the folder would be refused: in a sticky folder only
// the owner of the file replaced, the folder's owner or root may replace it.
bool sticky_folder_refuses(int folder_fd, const struct stat &existing)
{
   struct stat folder;
   if (fstat(folder_fd, &folder) != 0 || !(folder.st_mode & S_ISVTX))
      return false;
   const uid_t me = geteuid();
   return me != 0 && existing.st_uid != me && folder.st_uid != me;
}

// A fresh name for a temporary file: .velmora- and six letters or digits.
std::string temporary_name()
{
   static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
   static std::atomic<unsigned> count{0};
   unsigned char bytes[6];
   if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
      // No randomness yet (early boot): the time, the process and a count
      // still make names that O_EXCL can tell apart.
      struct timespec now;
      clock_gettime(CLOCK_REALTIME, &now);
      std::uint64_t mixed = std::uint64_t(now.tv_nsec) * 0x9E3779B97F4A7C15u ^ std::uint64_t(getpid()) << 20 ^
                            count.fetch_add(1);
      for (unsigned char &b : bytes) {
         b = static_cast<unsigned char>(mixed);
         mixed = mixed >> 8 | mixed << 56;
      }
   }
   std::string name = ".velmora-";
   for (unsigned char b : bytes)
      name += LETTERS[b % (sizeof LETTERS - 1)];
   return name;
}

// The path of a file in a folder given by its path.
std::string path_in(const std::string &folder, const std::string &name)
{
   return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Errors that say the folder is the cause, and are told as the folder's.
bool folder_is_the_cause(int error)
{
   return error == EACCES || error == EPERM || error == EROFS;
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

// Syncs the folder, so that a rename in it lasts. Returns 0 or an errno value.
int sync_folder(int folder)
{
   const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
   // /dev/stdout's: a terminal, a pipe, a device is not a file to replace.
   struct stat found;
   if (stat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode) && !S_ISDIR(found.st_mode))
      return NOT_REGULAR;
   const std::string problem = place_.find(path);
   if (!problem.empty())
      return problem;
   const int folder = place_.folder();
   const char *const name = place_.name().c_str();
   target_ = path_in(place_.folder_path(), place_.name());

   struct stat existing;
   const bool exists = fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0;
   if (!exists && errno != ENOENT)
      return std::strerror(errno);
   if (exists && S_ISDIR(existing.st_mode))
      return std::strerror(EISDIR);
   if (exists && !S_ISREG(existing.st_mode))
      return NOT_REGULAR;
   if (exists && faccessat(folder, name, W_OK, 0) != 0)
      return std::strerror(errno);
   if (exists && sticky_folder_refuses(folder, existing))
      return STICKY_FOLDER;

   const std::string made = create_temporary();
   if (!made.empty())
      return made;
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

// Makes the temporary file in the folder and registers it. Returns "" or
// what is wrong.
std::string SAFE_FILE::create_temporary()
{
   int created = EEXIST;
   for (int tries = 0; tries < NAME_TRIES && created == EEXIST; tries++) {
      const std::string name = temporary_name();
      const std::string path = path_in(place_.folder_path(), name);
      // No signal handler may run between the file's creation and its
      // registration: it would not know of the file.
      sigset_t all, before;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, &before);
      fd_ = openat(place_.folder(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      created = fd_ < 0 ? errno : 0;
      if (fd_ >= 0)
         slot_ = register_temporary_file(path.c_str());
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
      if (fd_ >= 0) {
         temporary_ = path;
         temporary_name_ = name;
      }
   }
   if (!created)
      return "";
   if (folder_is_the_cause(created))
      return "folder " + printable_text(place_.folder_shown()) + ": " + std::strerror(created);
   return std::strerror(created);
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
   if (!writer_->error() &&
       renameat(place_.folder(), temporary_name_.c_str(), place_.folder(), place_.name().c_str()) != 0)
      writer_->fail(errno);
   if (writer_->error()) {
      const std::string problem = std::strerror(writer_->error());
      abandon();
      return problem;
   }
   unregister_temporary_file(slot_);
   slot_ = -1;
   temporary_.clear();
   temporary_name_.clear();
   if (const int e = sync_folder(place_.folder()))
      return std::string("the file is in place, but its folder could not be synced: ") +
             std::strerror(e);
   return "";
}

std::string file_replaced_at(const std::string &path, std::string *target)
{
   FILE_PLACE place;
   const std::string problem = place.find(path);
   if (problem.empty())
      *target = path_in(place.folder_path(), place.name());
   return problem;
}

void SAFE_FILE::abandon()
{
   if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
   }
   if (!temporary_.empty()) {
      unlinkat(place_.folder(), temporary_name_.c_str(), 0);
      temporary_.clear();
      temporary_name_.clear();
   }
   unregister_temporary_file(slot_);
   slot_ = -1;
}

} // namespace velmora
