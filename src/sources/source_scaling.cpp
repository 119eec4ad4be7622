#include "sources/source_scaling.h"

#include <velmora/gradient.h>

#include <climits>
#include <cmath>
#include <cstdio>

namespace velmora {

bool scale_length(int length, double factor, int *scaled)
{
   const double v = std::round(double(length) * factor); // std::round: half away from zero
   if (!(v >= double(INT_MIN) && v <= double(INT_MAX)))
      return false;
   *scaled = int(v);
   return true;
}

std::string scale_sources(std::vector<SOURCE> *sources, double factor, std::size_t *which)
{
   std::vector<SOURCE> scaled = *sources;
   for (std::size_t i = 0; i < scaled.size(); i++) {
      SOURCE &s = scaled[i];
      if (s.kind == GS_AMBIENT)
         continue;
      const bool has_x = s.kind == GS_POINT || s.kind == GS_VLINE;
      const bool has_y = s.kind == GS_POINT || s.kind == GS_HLINE;
      const struct {
         bool used;
         int *value;
         const char *name;
      } fields[] = {{has_x, &s.x, "X"}, {has_y, &s.y, "Y"}, {true, &s.radius, "RADIUS"}};
      for (const auto &f : fields)
         if (f.used && !scale_length(*f.value, factor, f.value)) {
            if (which)
               *which = i;
            char by[32];
            std::snprintf(by, sizeof by, "%g", factor);
            return std::string(f.name) + " " + std::to_string(*f.value) + " scaled by " + by +
                   " is beyond the range of an int";
         }
   }
   *sources = scaled;
   return "";
}

} // namespace velmora
