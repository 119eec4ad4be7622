#include "edit/handles.h"

#include <velmora/gradient.h>

#include <cstdlib>

using velmora::SOURCE;

namespace {

bool on_canvas(int value, int size)
{
   return value >= 0 && value < size;
}

bool grabs(const SOURCE &s, int x, int y)
{
   const long dx = long(x) - s.x, dy = long(y) - s.y;
   switch (s.kind) {
   case GS_POINT:
      return dx * dx + dy * dy <= long(RING_GRAB_RADIUS) * RING_GRAB_RADIUS;
   case GS_HLINE:
      return x < MARK_GRAB_LENGTH && std::labs(dy) <= MARK_GRAB_HALF_WIDTH;
   case GS_VLINE:
      return y < MARK_GRAB_LENGTH && std::labs(dx) <= MARK_GRAB_HALF_WIDTH;
   default:
      return false;
   }
}

} // namespace

bool has_handle(const SOURCE &s, int width, int height)
{
   switch (s.kind) {
   case GS_POINT:
      return on_canvas(s.x, width) && on_canvas(s.y, height);
   case GS_HLINE:
      return on_canvas(s.y, height);
   case GS_VLINE:
      return on_canvas(s.x, width);
   default:
      return false;
   }
}

std::size_t handle_under(const std::vector<SOURCE> &sources, int width, int height, int x, int y,
                         std::size_t preferred)
{
   if (!on_canvas(x, width) || !on_canvas(y, height))
      return NO_SOURCE;
   auto grabbed = [&](std::size_t i) {
      return has_handle(sources[i], width, height) && grabs(sources[i], x, y);
   };
   if (preferred < sources.size() && grabbed(preferred))
      return preferred;
   for (std::size_t i = sources.size(); i-- > 0;)
      if (grabbed(i))
         return i;
   return NO_SOURCE;
}
