/*
 * Formats each source or size in a stack buffer, then joins the lines under a fixed header, adding
 * line feeds only there.
 */
#include "sources/sources_writer.h"

#include "sources/source_kinds.h"

#include <velmora/gradient.h>

#include <cstdio>

namespace velmora {

namespace {

// Each line starts with # so that the reader skips it.
const char *const HEADER = "# velmora gradient: one source a line, KIND X Y R G B RADIUS [CURVE];\n"
                           "# the last line is applied first.\n";

} // namespace

std::string source_line(const SOURCE &s)
{
   char kind[16];
   if (const char *name = source_kind_name(s.kind))
      std::snprintf(kind, sizeof kind, "%s", name);
   else
      std::snprintf(kind, sizeof kind, "%d", s.kind);
   char line[128]; // seven ints of at most 11 characters each, a curve's name, and spaces
   // Linear is left out: the reader assumes it, and refuses any curve on an ambient line.
   const char *curve = s.curve == GRADIENT_CURVE_LINEAR ? nullptr : source_curve_name(s.curve);
   // Widths are minimums, so a longer number shifts the columns but is never cut.
   std::snprintf(line, sizeof line, "%-7s %5d %5d %3d %3d %3d %5d%s%s", kind, s.x, s.y, s.r, s.g, s.b, s.radius,
                 curve ? " " : "", curve ? curve : "");
   return line;
}

std::string size_line(const CANVAS_SIZE &size)
{
   char line[64];
   // Same widths as in source_line(), so WIDTH and HEIGHT stand under X and Y.
   std::snprintf(line, sizeof line, "%-7s %5d %5d", "size", size.width, size.height);
   return line;
}

std::string sources_text(const std::vector<SOURCE> &sources, const CANVAS_SIZE &size)
{
   std::string text = HEADER;
   if (size.given())
      text += size_line(size) + "\n";
   for (const SOURCE &s : sources)
      text += source_line(s) + "\n";
   return text;
}

} // namespace velmora
