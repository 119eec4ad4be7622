// Mistakes in a sources file, each with what both velmora-render and
// velmora-edit say of it after the file's name ("in.txt:3: unknown kind
// 'spot' ..."): the one list that both programs' tests run, so that the two
// keep reading files alike.
#ifndef VELMORA_TESTS_SOURCES_MISTAKES_H
#define VELMORA_TESTS_SOURCES_MISTAKES_H

#include <ostream>
#include <string>
#include <vector>

struct SourcesMistake {
   const char *what;
   std::string text;    // the file's contents
   std::string message; // after "NAME:", the line and the problem
};

inline void PrintTo(const SourcesMistake &m, std::ostream *os) { *os << m.what; }

extern const std::vector<SourcesMistake> SOURCES_MISTAKES;

#endif // VELMORA_TESTS_SOURCES_MISTAKES_H
