// Every mark is drawn in a light colour between dark rims (or dark beside
// light), so that it shows on any picture: on white, on black, and on the
// selected colour itself. With very many sources, the handles that are not
// selected are drawn as small dots, which keeps a frame quick.

#include "edit/drawing_parts.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>

using velmora::SOURCE;

namespace {

// Beyond this many handles, those not selected are dots, and lines have no dashes.
const std::size_t MANY_HANDLES = 4096;

// The dashes of a line across the view, and of an outline.
const int DASH = 4;

// A pixel of the frame, only within its clipping rectangle.
void plot(BITMAP *frame, long long x, long long y, int colour)
{
   if (x >= frame->cl && x < frame->cr && y >= frame->ct && y < frame->cb)
      reinterpret_cast<std::uint32_t *>(frame->line[y])[x] = std::uint32_t(colour);
}

void draw_ring(BITMAP *frame, int x, int y, bool selected, const FRAME_COLOURS &c)
{
   circle(frame, x, y, RING_RADIUS + 1, c.dark);
   circle(frame, x, y, RING_RADIUS, selected ? c.selected : c.light);
   circle(frame, x, y, RING_RADIUS - 1, c.dark);
   if (selected) {
      circle(frame, x, y, RING_RADIUS + 3, c.light);
      circle(frame, x, y, RING_RADIUS + 4, c.dark);
   }
}

void draw_knob(BITMAP *frame, int x, int y, bool selected, const FRAME_COLOURS &c)
{
   rectfill(frame, x - KNOB_HALF, y - KNOB_HALF, x + KNOB_HALF, y + KNOB_HALF, c.dark);
   rectfill(frame, x - KNOB_HALF + 1, y - KNOB_HALF + 1, x + KNOB_HALF - 1, y + KNOB_HALF - 1, c.light);
   rectfill(frame, x - KNOB_HALF + 3, y - KNOB_HALF + 3, x + KNOB_HALF - 3, y + KNOB_HALF - 3,
            selected ? c.selected : c.dark);
}

// A marker at the view's edge: a diamond, for a source beyond the view.
void draw_marker(BITMAP *frame, int x, int y, bool selected, const FRAME_COLOURS &c)
{
   const int r = KNOB_HALF + 1;
   triangle(frame, x - r, y, x, y - r, x + r, y, c.dark);
   triangle(frame, x - r, y, x, y + r, x + r, y, c.dark);
   triangle(frame, x - r + 2, y, x, y - r + 2, x + r - 2, y, selected ? c.selected : c.light);
   triangle(frame, x - r + 2, y, x, y + r - 2, x + r - 2, y, selected ? c.selected : c.light);
}

void draw_dot(BITMAP *frame, int x, int y, const FRAME_COLOURS &c)
{
   plot(frame, x, y, c.dark);
   plot(frame, x + 1, y + 1, c.dark);
   plot(frame, x + 1, y, c.light);
   plot(frame, x, y + 1, c.light);
}

// A line across the view at a window row (or column), dashed dark and light.
void draw_dashed_line(BITMAP *frame, long long at, bool across_rows, const FRAME_COLOURS &c)
{
   const int length = across_rows ? frame->cr : frame->cb;
   for (int i = 0; i < length; i++) {
      const int colour = (i / DASH) % 2 ? c.light : c.dark;
      if (across_rows)
         plot(frame, i, at, colour);
      else
         plot(frame, at, i, colour);
   }
}

// A circle of any radius, as far as it crosses the view: point by point
// along each column and each row it crosses, so that the time does not grow
// with the radius.
void draw_circle_outline(BITMAP *frame, long long cx, long long cy, long long r, const FRAME_COLOURS &c)
{
   const double r2 = double(r) * double(r);
   auto colour = [&](long long x, long long y) {
      return int(std::floor(std::atan2(double(y - cy), double(x - cx)) * double(r) / DASH)) % 2 ? c.light : c.dark;
   };
   for (long long x = std::max<long long>(frame->cl, cx - r); x <= std::min<long long>(frame->cr - 1, cx + r); x++) {
      const long long dy = std::llround(std::sqrt(std::max(0.0, r2 - double(x - cx) * double(x - cx))));
      plot(frame, x, cy - dy, colour(x, cy - dy));
      plot(frame, x, cy + dy, colour(x, cy + dy));
   }
   for (long long y = std::max<long long>(frame->ct, cy - r); y <= std::min<long long>(frame->cb - 1, cy + r); y++) {
      const long long dx = std::llround(std::sqrt(std::max(0.0, r2 - double(y - cy) * double(y - cy))));
      plot(frame, cx - dx, y, colour(cx - dx, y));
      plot(frame, cx + dx, y, colour(cx + dx, y));
   }
}

// The selected source's reach: the circle of a point, the two lines on
// either side of a line. Sources that reach everywhere have no outline.
void draw_reach(BITMAP *frame, const SOURCE &s, const VIEWPORT &v, const FRAME_COLOURS &c)
{
   const long long r = window_length(v, std::llabs((long long)s.radius));
   switch (s.kind) {
   case GS_POINT:
      draw_circle_outline(frame, window_x(v, s.x), window_y(v, s.y), r, c);
      draw_circle_outline(frame, window_x(v, s.x), window_y(v, s.y), r + 1, c);
      break;
   case GS_HLINE:
      for (long long y : {window_y(v, s.y) - r, window_y(v, s.y) + r})
         draw_dashed_line(frame, y, true, c);
      break;
   case GS_VLINE:
      for (long long x : {window_x(v, s.x) - r, window_x(v, s.x) + r})
         draw_dashed_line(frame, x, false, c);
      break;
   default:
      break;
   }
}

void draw_handle(BITMAP *frame, const SOURCE &s, const VIEWPORT &v, bool selected, bool with_line, const FRAME_COLOURS &c)
{
   const HANDLE h = handle_of(s, v);
   if (h.shape == HANDLE::NONE)
      return;
   if (with_line && !h.at_edge && h.shape != HANDLE::RING)
      draw_dashed_line(frame, h.line, h.shape == HANDLE::HLINE_KNOB, c);
   if (h.at_edge)
      draw_marker(frame, h.x, h.y, selected, c);
   else if (h.shape == HANDLE::RING)
      draw_ring(frame, h.x, h.y, selected, c);
   else
      draw_knob(frame, h.x, h.y, selected, c);
}

} // namespace

void draw_handles(BITMAP *frame, const EDITOR &e, const FRAME_COLOURS &c)
{
   const std::vector<SOURCE> &sources = e.document.sources;
   const bool many = sources.size() > MANY_HANDLES;
   if (e.selected != NO_SOURCE)
      draw_reach(frame, sources[e.selected], e.view, c);
   for (std::size_t i = 0; i < sources.size(); i++) {
      if (i == e.selected)
         continue;
      if (many) {
         const HANDLE h = handle_of(sources[i], e.view);
         if (h.shape != HANDLE::NONE)
            draw_dot(frame, h.x, h.y, c);
      } else {
         draw_handle(frame, sources[i], e.view, false, true, c);
      }
   }
   if (e.selected != NO_SOURCE)
      draw_handle(frame, sources[e.selected], e.view, true, true, c);
}
