/*
 * Makes random source lists from a seed, puts them into a gradient list and prints them for
 * failure messages. SourceMaker draws every number through pick() from one generator, so adding,
 * removing or reordering a draw changes the rest of that seed's sequence.
 */
#include "support/random_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>

std::ostream &operator<<(std::ostream &os, const Source &s)
{
   os << "{" << s.kind << ", " << s.x << ", " << s.y << ", " << s.r << ", " << s.g << ", " << s.b << ", "
      << s.radius;
   if (s.curve != GRADIENT_CURVE_LINEAR)
      os << ", curve " << s.curve;
   return os << "}";
}

std::string describe(const std::vector<Source> &sources)
{
   std::ostringstream out;
   for (const Source &s : sources)
      out << s << " ";
   return out.str();
}

// The curve goes to list->first, so it must be set right after its source is added. A failed
// ASSERT returns from this function only; the caller's test goes on unless it checks.
void fill(GRADIENT_LIST *list, const std::vector<Source> &sources)
{
   for (const Source &s : sources) {
      ASSERT_EQ(add_gradient_source(list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius), 0);
      ASSERT_EQ(set_gradient_source_curve(list->first, s.curve), 0) << s;
   }
}

std::vector<Source> SourceMaker::list(int w, int h)
{
   std::vector<Source> out(pick(0, 10));
   const int span = std::max(w, h);
   for (Source &s : out) {
      const int kinds[] = {GS_AMBIENT, GS_POINT, GS_POINT, GS_HLINE, GS_VLINE, 4, -2};
      s.kind = kinds[pick(0, 6)];
      s.x = s.kind == GS_AMBIENT ? pick(-10, 110) : pick(-span, w + span);
      s.y = pick(-span, h + span);
      s.r = pick(0, 255);
      s.g = pick(0, 2) ? pick(0, 255) : 0;
      s.b = pick(0, 255);
      s.radius = pick(0, 4) ? pick(0, 2 * span) : pick(0, 3);
      if (pick(0, 40) == 0)
         extreme(s);
      // Half of them with another fall-off curve than linear (ambient light has none).
      s.curve = s.kind != GS_AMBIENT && pick(0, 1) ? pick(GRADIENT_CURVE_SMOOTH, GRADIENT_CURVE_LIGHT)
                                                    : GRADIENT_CURVE_LINEAR;
   }
   return out;
}

void SourceMaker::extreme(Source &s)
{
   // Among these, 2^24 + 1 is the first whole number that a float cannot hold.
   const int values[] = {INT_MIN, INT_MIN + 1, -(1 << 24) - 3, (1 << 24) + 1, INT_MAX - 1, INT_MAX};
   switch (pick(0, 2)) {
   case 0: s.x = values[pick(0, 5)]; break;
   case 1: s.y = values[pick(0, 5)]; break;
   default: s.radius = values[pick(0, 5)]; break;
   }
}
