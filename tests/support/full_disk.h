// A file system of the test's own that can be filled to the last byte: a
// 64 KiB tmpfs mounted on a folder (which needs root), where any write
// fails with "No space left on device" once it is full.
#ifndef VELMORA_TESTS_FULL_DISK_H
#define VELMORA_TESTS_FULL_DISK_H

#include <filesystem>
#include <string>
#include <vector>

struct FullDisk {
   std::filesystem::path dir;
   bool mounted = false; // false: not root, or no tmpfs; the test should skip or fail

   explicit FullDisk(const std::filesystem::path &where); // the folder is made
   ~FullDisk(); // unmounted lazily: a program may still hold a file there
   FullDisk(const FullDisk &) = delete;
   FullDisk &operator=(const FullDisk &) = delete;

   // Fills every byte left with the file "filler".
   void fill() const;
   // Makes room again.
   void empty() const;
   // The names on the disk, sorted ("filler" included while it is full).
   std::vector<std::string> names() const;
};

#endif // VELMORA_TESTS_FULL_DISK_H
