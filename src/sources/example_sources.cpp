/*
 * Copies one example's table rows into sources field by field, turning the number counted from 1
 * into an index once it is in range.
 */
#include "sources/example_sources.h"

#include "sources/examples.h"

namespace velmora {

std::vector<SOURCE_LINE> example_sources(int number)
{
   std::vector<SOURCE_LINE> sources;
   if (number < 1 || number > EXAMPLE_COUNT)
      return sources;
   const EXAMPLE &e = examples[number - 1];
   for (int i = 0; i < e.count; i++) {
      const EXAMPLE_SOURCE &s = e.sources[i];
      sources.push_back({s.kind, s.x, s.y, s.r, s.g, s.b, s.radius});
   }
   return sources;
}

} // namespace velmora
