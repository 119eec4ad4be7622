// Sources files on disk: loading one, with the line velmora's programs print
// when it cannot be read or has a mistake, and saving one, the text of
// sources_writer.h written through SAFE_FILE (safe_file.h), so that the old
// file stays whole until the new one is complete.
#ifndef VELMORA_SOURCES_FILE_H
#define VELMORA_SOURCES_FILE_H

#include "sources/canvas_size.h"
#include "sources/source.h"
#include "sources/sources_reader.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace velmora {

// What came of loading a sources file, with the one line velmora's programs
// print after their name when it went wrong:
//
//     NAME: cannot read: REASON       (result CANNOT_READ, exit status 1)
//     NAME:LINE: MESSAGE              (result MISTAKE, exit status 2)
//     NAME:LINE: not enough memory... (result TOO_MANY, exit status 1)
//
// NAME is the file's name with anything unprintable escaped.
struct SOURCES_LOADED {
   enum RESULT { READ, CANNOT_READ, MISTAKE, TOO_MANY } result = READ;
   int error = 0;       // CANNOT_READ: the errno value (ENOENT: no such file)
   std::string problem; // "" when READ
};

// What load_sources_file() opens, and what it tells of the file opened.
struct SOURCES_OPENING {
   // Only a regular file is read: a named pipe, a device or a socket, which
   // would wait for a writer or never end, is refused at once ("NAME: cannot
   // read: not a regular file", error EINVAL), a folder as "Is a directory".
   // Off, whatever can be read is read, a pipe from its writer to the end.
   bool regular_file_only = false;
   // If set, the file as fstat() saw it once opened, whatever becomes of its
   // name meanwhile; left alone where it could not be opened.
   struct stat *opened = nullptr;
};

// Reads the sources file at path, appending its sources to *sources. May
// throw std::bad_alloc.
SOURCES_LOADED load_sources_file(const std::string &path, std::vector<SOURCE> *sources,
                                 const SOURCES_READING &reading = {}, const SOURCES_OPENING &opening = {});

// The same from an open file descriptor (which stays open), shown as name
// (such as "<stdin>"; not escaped here).
SOURCES_LOADED load_sources_from(int fd, const std::string &name, std::vector<SOURCE> *sources,
                                 const SOURCES_READING &reading = {});

// The line for a file that cannot be read: "NAME: cannot read: REASON".
SOURCES_LOADED sources_unreadable(const std::string &name, int error);

// Writes sources_text() to the file at path, replacing it safely, with the
// size line when the size is given. Returns "" or what went wrong ("No space
// left on device"); on a failure the file that was there is left as it was.
// May throw std::bad_alloc.
std::string write_sources_file(const std::string &path, const std::vector<SOURCE> &sources,
                               const CANVAS_SIZE &size = {});

} // namespace velmora

#endif // VELMORA_SOURCES_FILE_H
