// Files on disk as the editor tells them apart: the file being edited as it
// was when the editor last read or wrote it, so that a change made meanwhile
// by someone else (another program, a shell) is seen before a save would
// drop it; and whether a path leads to a given file, whatever links, hard
// links or other names for its folder lie on the way, or to a file the
// program holds open, so that an export never writes over either.
#ifndef VELMORA_EDIT_FILE_IDENTITY_H
#define VELMORA_EDIT_FILE_IDENTITY_H

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <string>

// A file as stat() saw it (links followed): whether it was there, and if so
// which file it was (device and inode), its size and its modification time.
struct FILE_STAMP {
   std::string path; // what the stamp was taken of; "" for no stamp
   bool exists = false;
   dev_t device = 0;
   ino_t inode = 0;
   off_t size = 0;
   timespec modified{};
};

// The stamp of the file at path as it is now ("exists" false when stat()
// fails).
FILE_STAMP file_stamp(const std::string &path);

// The stamp of a file already opened as path, from its fstat().
FILE_STAMP file_stamp(const std::string &path, const struct stat &st);

// What became of a file since its stamp was taken.
enum class OUTSIDE_CHANGE {
   NONE,    // the same file, of the same size and time (or still absent)
   CHANGED, // another size, time or file, or a file where there was none
   REMOVED, // it is gone
};
OUTSIDE_CHANGE outside_change(const FILE_STAMP &then);

// The answers to the question asked before a save over a file changed on disk.
enum class SAVE_OVER { CANCEL, OVERWRITE, ANOTHER_NAME };

// Whether writing at the two paths would replace one file: the links at
// their ends followed as a save follows them (safe_file.h), then the same
// device and inode where the file exists, else the same name in the same
// folder (a file yet to be made). False where either would be refused.
bool same_file(const std::string &a, const std::string &b);

// Whether writing at path would replace a file that this program has open
// (links followed as above).
bool held_open(const std::string &path);

#endif // VELMORA_EDIT_FILE_IDENTITY_H
