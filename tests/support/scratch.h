// A scratch folder for one test, and what tests do with files in it.
#ifndef VELMORA_TESTS_SCRATCH_H
#define VELMORA_TESTS_SCRATCH_H

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under /tmp, removed with all it holds at the end of the test.
struct Scratch {
   std::filesystem::path dir;
   Scratch();
   ~Scratch();
   Scratch(const Scratch &) = delete;
   Scratch &operator=(const Scratch &) = delete;

   std::filesystem::path operator/(const std::string &name) const { return dir / name; }
   // The same path as a string.
   std::string file(const std::string &name) const { return (dir / name).string(); }
   void write(const std::string &name, const std::string &text) const;
   // The names in the folder, sorted (dot files included).
   std::vector<std::string> names() const;
};

// A file's bytes ("" if it cannot be read).
std::string slurp(const std::filesystem::path &p);

// The names in a folder, sorted (dot files included).
std::vector<std::string> names_in(const std::filesystem::path &dir);

#endif // VELMORA_TESTS_SCRATCH_H
