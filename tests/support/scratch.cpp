/*
 * Gives a test a uniquely named folder, puts files in it, lists and reads them, and deletes the
 * folder with the object.
 */
#include "support/scratch.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

Scratch::Scratch()
{
   char pattern[] = "/tmp/velmora-test-XXXXXX";
   if (!mkdtemp(pattern))
      throw std::runtime_error("mkdtemp failed");
   dir = pattern;
}

Scratch::~Scratch()
{
   // The overload that takes an error code does not throw for files that cannot be removed, which
   // would end the program from a destructor.
   std::error_code ignored;
   fs::remove_all(dir, ignored);
}

void Scratch::write(const std::string &name, const std::string &text) const
{
   std::ofstream(dir / name, std::ios::binary) << text;
}

std::vector<std::string> Scratch::names() const
{
   return names_in(dir);
}

std::vector<std::string> names_in(const fs::path &dir)
{
   std::vector<std::string> names;
   for (const auto &entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename());
   // Directory iteration has no fixed order, so tests could not compare the list without this.
   std::sort(names.begin(), names.end());
   return names;
}

std::string slurp(const fs::path &p)
{
   std::ifstream in(p, std::ios::binary);
   std::ostringstream s;
   s << in.rdbuf();
   return s.str();
}
