// A C++ program that finds the engine with find_package(velmora CONFIG).
#include <velmora/gradient.h>

#include <cstdio>
#include <string>

#include "check_example.h"

// Joins the header's three version numbers with dots and returns 1 if the result differs from the
// version string macro; otherwise the exit status is whatever check_example returns.
int main()
{
   const std::string version = std::to_string(VELMORA_GRADIENT_VERSION_MAJOR) + "." +
                               std::to_string(VELMORA_GRADIENT_VERSION_MINOR) + "." +
                               std::to_string(VELMORA_GRADIENT_VERSION_PATCH);
   if (version != VELMORA_GRADIENT_VERSION_STRING) {
      std::printf("version macros disagree: %s and %s\n", version.c_str(),
                  VELMORA_GRADIENT_VERSION_STRING);
      return 1;
   }
   return check_example("find_package consumer");
}
