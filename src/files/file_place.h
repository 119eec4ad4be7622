// Where a file is written: the folder it goes in, held open, and its name
// there, found by walking the path one component at a time and following
// each symbolic link by hand, so that the rules below hold for every folder
// on the way and not only for the last name.
//
// Links are followed only where the kernel itself would follow them with
// fs.protected_symlinks on, whatever the system's setting: in a
// world-writable sticky folder such as /tmp, only a link that the caller
// (the effective user) or the folder's owner owns. Another user's link
// there is refused, wherever it is in the path, so that nobody can plant a
// link that sends the file, or a folder on its way, somewhere else. Relative
// links are relative to their folder, ".." after a link leads to the parent
// of where the link led (as the kernel has it), and more than 40 links are
// refused (ELOOP).
//
// A path that leads into /proc (a procfs, wherever it is mounted) is
// refused: /dev/stdout, /dev/fd/N and /proc/PID/fd/N name a process's open
// files, whatever they are, and not a place for a new file beside them.
//
// The folder is held as an O_PATH descriptor: the file and its temporary
// are made, renamed and removed through it (openat, renameat, unlinkat), so
// that nothing swapped on the way after the walk is followed.
#ifndef VELMORA_FILE_PLACE_H
#define VELMORA_FILE_PLACE_H

#include <string>

namespace velmora {

class FILE_PLACE {
 public:
   FILE_PLACE() = default;
   ~FILE_PLACE(); // closes the folder
   FILE_PLACE(const FILE_PLACE &) = delete;
   FILE_PLACE &operator=(const FILE_PLACE &) = delete;

   // Walks the path to its folder and name. Returns "" or what is wrong: the
   // system's reason ("No such file or directory", "Is a directory", ...),
   // a planted link (naming it as the path and the links' text lead to it,
   // unless it is the path itself), or a path into /proc.
   std::string find(const std::string &path);

   // The folder, as an O_PATH descriptor (-1 until found).
   int folder() const { return folder_; }
   // The file's name in the folder.
   const std::string &name() const { return name_; }
   // The folder as a path without links ("." or a path relative to it where
   // the path given was relative), for what cannot take a descriptor: the
   // signal handler that removes a temporary file.
   const std::string &folder_path() const { return folder_path_; }
   // The folder as the path given and the links' text name it, for messages.
   const std::string &folder_shown() const { return folder_shown_; }

 private:
   void close_folder();

   int folder_ = -1;
   std::string name_, folder_path_, folder_shown_;
};

// The folder a file is in, as its path names it (no link followed): "." for
// a bare name, "/" for one at the root.
std::string folder_of(const std::string &path);

// When a file cannot be written in its folder because of the folder (it does
// not exist, is no folder, or may not be written to): what is wrong with it
// ("Permission denied"), else "". SAFE_FILE names the folder only where it
// cannot make its temporary file there; a folder missing on the way it
// reports as the path's own "No such file or directory".
std::string folder_problem(const std::string &path);

} // namespace velmora

#endif // VELMORA_FILE_PLACE_H
