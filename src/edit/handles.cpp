/*
 * Turns sources into handles in window coordinates and finds the one under a given position.
 * Handles are worked out afresh from the source and the viewport at each call, so none can go
 * stale when either changes. The search uses the same handle_of() as the drawing code, which keeps
 * what is grabbed in step with what is shown.
 */
#include "edit/handles.h"

#include <velmora/gradient.h>

#include <algorithm>

using velmora::SOURCE;

namespace {

// A position in the view stays; one beyond it is brought to EDGE_INSET
// pixels from the view's edge, and *clamped set.
long long within(long long value, int size, bool *clamped)
{
   if (value >= 0 && value < size)
      return value;
   *clamped = true;
   // The inner max keeps highest from falling below lowest in a view too small for both insets.
   const long long lowest = EDGE_INSET, highest = std::max(EDGE_INSET, size - 1 - EDGE_INSET);
   return std::min(std::max(value, lowest), highest);
}

bool near_knob(const HANDLE &h, long long x, long long y)
{
   const long long dx = x - h.x, dy = y - h.y;
   switch (h.shape) {
   case HANDLE::RING:
      return dx * dx + dy * dy <= (long long)RING_GRAB_RADIUS * RING_GRAB_RADIUS;
   case HANDLE::HLINE_KNOB:
   case HANDLE::VLINE_KNOB:
      // The larger of the two distances makes the grab area a square, two pixels wider than the
      // knob on each side.
      return std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy) <= KNOB_HALF + 2;
   default:
      return false;
   }
}

bool near_line(const HANDLE &h, long long x, long long y)
{
   if (h.at_edge)
      return false;
   // The -1 only fills in for shapes without a line; the shape tests below reject them.
   const long long d = h.shape == HANDLE::HLINE_KNOB ? y - h.line : h.shape == HANDLE::VLINE_KNOB ? x - h.line : -1;
   return h.shape != HANDLE::RING && h.shape != HANDLE::NONE && (d < 0 ? -d : d) <= LINE_GRAB_DISTANCE;
}

} // namespace

bool has_position(int kind)
{
   return kind == GS_POINT || kind == GS_HLINE || kind == GS_VLINE;
}

bool in_view(const VIEWPORT &view, long long x, long long y)
{
   return x >= 0 && y >= 0 && x < view.width && y < view.height;
}

HANDLE handle_of(const SOURCE &s, const VIEWPORT &view)
{
   HANDLE h;
   long long x = 0, y = 0;
   switch (s.kind) {
   case GS_POINT:
      h.shape = HANDLE::RING;
      x = window_x(view, s.x);
      y = window_y(view, s.y);
      break;
   case GS_HLINE:
      h.shape = HANDLE::HLINE_KNOB;
      x = view.origin_x - KNOB_GAP;
      y = h.line = window_y(view, s.y);
      break;
   case GS_VLINE:
      h.shape = HANDLE::VLINE_KNOB;
      x = h.line = window_x(view, s.x);
      y = view.origin_y - KNOB_GAP;
      break;
   default:
      return h;
   }
   // A knob pushed into the view across the line is no marker; a source
   // beyond the view is.
   bool along = false, across = false;
   // For a horizontal line only y can set across: scrolled sideways it keeps its knob, but at
   // window y -30 it becomes a marker. A point sets across on either axis.
   h.x = int(within(x, view.width, s.kind == GS_HLINE ? &along : &across));
   h.y = int(within(y, view.height, s.kind == GS_VLINE ? &along : &across));
   h.at_edge = across;
   return h;
}

std::size_t handle_under(const std::vector<SOURCE> &sources, const VIEWPORT &view, int x, int y,
                         std::size_t preferred)
{
   if (!in_view(view, x, y))
      return NO_SOURCE;
   // All knobs are tried before any line, so a knob lying on another source's line can still be
   // grabbed.
   for (bool (*near)(const HANDLE &, long long, long long) : {near_knob, near_line}) {
      if (preferred < sources.size() && near(handle_of(sources[preferred], view), x, y))
         return preferred;
      // Runs from last to first because later handles are drawn over earlier ones, so the topmost
      // wins.
      for (std::size_t i = sources.size(); i-- > 0;)
         if (near(handle_of(sources[i], view), x, y))
            return i;
   }
   return NO_SOURCE;
}
