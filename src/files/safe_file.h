// Replacing a file so that nothing is ever lost: the new contents go to a
// temporary file beside the target, through checked writes; only when every
// byte is written, synced to the disk and the file closed without error is it
// renamed over the target, and the directory synced. Until then the target is
// untouched, and on any failure (or when the SAFE_FILE is dropped unfinished)
// the temporary file is removed.
//
// Replacing keeps what the file was: a symbolic link is followed and the file
// it points to is replaced (the link stays a link); an existing file's
// permission bits (and, where allowed, its owner and group) carry over; a file
// the user may not write is refused, as cp would; only regular files are
// replaced. A new file gets the permissions any new file gets (0666 less the
// umask). The file replaced gets a new inode: another hard link to it keeps
// the old contents, as with editors that save safely.
//
// The path is walked as file_place.h says: links are followed only where the
// kernel would follow them with fs.protected_symlinks on, whatever the
// system's setting, for every folder on the way as for the file itself
// (another user's link in a world-writable sticky folder such as /tmp is
// refused, so that nobody can plant a link that makes the program replace a
// file elsewhere), and a path into /proc (/dev/stdout, /dev/fd/N, ...) is
// refused. The temporary file is made, renamed and removed through the
// folder found, held open, so nothing swapped after the walk is followed.
// What the final rename cannot do is refused before anything is written: in a
// sticky folder, replacing another user's file (unless the caller owns the
// folder, or is root).
//
// The temporary file is registered with temporary_files.h while it exists, so
// that a signal handler can remove it. Writes beyond the file size limit fail
// with EFBIG ("File too large") only if the program ignores SIGXFSZ, whose
// default action kills it.
#ifndef VELMORA_SAFE_FILE_H
#define VELMORA_SAFE_FILE_H

#include "files/byte_sink.h"
#include "files/checked_writer.h"
#include "files/file_place.h"

#include <memory>
#include <string>

namespace velmora {

class SAFE_FILE {
 public:
   SAFE_FILE() = default;
   ~SAFE_FILE(); // removes the temporary file unless committed
   SAFE_FILE(const SAFE_FILE &) = delete;
   SAFE_FILE &operator=(const SAFE_FILE &) = delete;

   // Prepares to replace (or create) the file at path: finds the file that is
   // really replaced and creates the temporary file beside it. Returns "" or
   // what is wrong ("Permission denied", "Is a directory", ...). Not to be
   // called while other threads change the umask. May throw std::bad_alloc.
   // A folder where no file may be made is named: "folder out: Permission
   // denied".
   std::string open(const std::string &path);

   // Where the contents go, once open() succeeded.
   BYTE_SINK &sink() { return *writer_; }

   // Writes out the rest, syncs, closes and renames the file into place, then
   // syncs its directory. Returns "" or what went wrong; on a failure before
   // the rename the target is untouched and the temporary file is removed.
   std::string commit();

   // Removes the temporary file now, leaving the target untouched.
   void abandon();

   // The path of the temporary file while it exists, else "".
   const std::string &temporary_path() const { return temporary_; }

   // The file that is replaced: where the path given and its links lead.
   const std::string &target_path() const { return target_; }

 private:
   std::string create_temporary();

   FILE_PLACE place_;
   std::string target_, temporary_, temporary_name_;
   int fd_ = -1;
   int slot_ = -1; // in the registry of temporary files
   std::unique_ptr<CHECKED_WRITER> writer_;
};

// The file that SAFE_FILE::open(path) would replace: where the links at
// path's end lead, followed as open() follows them (the file need not
// exist). Returns "" or what is wrong, in open()'s words.
std::string file_replaced_at(const std::string &path, std::string *target);

} // namespace velmora

#endif // VELMORA_SAFE_FILE_H
