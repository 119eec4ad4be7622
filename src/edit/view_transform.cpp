// Positions are long long throughout: a source may lie anywhere an int
// reaches, and at 16 times that is beyond an int.

#include "edit/view_transform.h"

#include <algorithm>

// In ascending order, as zoom_by() steps through it by index and fitting_zoom() walks down it. A
// step inserted before {1, 1} shifts that entry, so ZOOM_100 must move with it.
const ZOOM ZOOM_LADDER[] = {{1, 16}, {1, 12}, {1, 8}, {1, 6}, {1, 4}, {1, 3}, {1, 2}, {2, 3}, {1, 1},
                            {3, 2},  {2, 1},  {3, 1}, {4, 1}, {6, 1}, {8, 1}, {12, 1}, {16, 1}};
const int ZOOM_STEPS = sizeof ZOOM_LADDER / sizeof ZOOM_LADDER[0];
const int ZOOM_100 = 8;

namespace {

// Division rounding toward minus infinity.
long long floor_div(long long a, long long b)
{
   const long long q = a / b;
   // C++ division truncates toward zero, which would put window pixels on both sides of the origin
   // into plane pixel 0: at 200 %, -1 / 2 is 0, corrected here to -1.
   return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The index is not checked here: zoom must be 0 to ZOOM_STEPS - 1, which zoom_to() ensures by
// clamping.
const ZOOM &zoom_of(const VIEWPORT &v)
{
   return ZOOM_LADDER[v.zoom];
}

long long to_plane(const VIEWPORT &v, long long window, long long origin)
{
   return floor_div((window - origin) * zoom_of(v).per, zoom_of(v).times);
}

long long to_window_centre(const VIEWPORT &v, long long plane, long long origin)
{
   // The centre of pixel p is p + 1/2, doubled to stay in whole numbers: at 400 %, pixel 3 gives 7
   // * 4 / 2 = 14, within its block 12 to 15.
   return origin + floor_div((2 * plane + 1) * zoom_of(v).times, 2LL * zoom_of(v).per);
}

long long to_window_edge(const VIEWPORT &v, long long plane, long long origin)
{
   return origin + floor_div(plane * zoom_of(v).times, zoom_of(v).per);
}

int clamp_zoom(int zoom)
{
   return std::min(std::max(zoom, 0), ZOOM_STEPS - 1);
}

} // namespace

int zoom_percent(const VIEWPORT &view)
{
   return 100 * zoom_of(view).times / zoom_of(view).per;
}

long long plane_x(const VIEWPORT &view, long long window_x)
{
   return to_plane(view, window_x, view.origin_x);
}

long long plane_y(const VIEWPORT &view, long long window_y)
{
   return to_plane(view, window_y, view.origin_y);
}

long long window_x(const VIEWPORT &view, long long plane_x)
{
   return to_window_centre(view, plane_x, view.origin_x);
}

long long window_y(const VIEWPORT &view, long long plane_y)
{
   return to_window_centre(view, plane_y, view.origin_y);
}

long long window_edge_x(const VIEWPORT &view, long long plane_x)
{
   return to_window_edge(view, plane_x, view.origin_x);
}

long long window_edge_y(const VIEWPORT &view, long long plane_y)
{
   return to_window_edge(view, plane_y, view.origin_y);
}

long long window_length(const VIEWPORT &view, long long plane_length)
{
   return floor_div(plane_length * zoom_of(view).times, zoom_of(view).per);
}

int fitting_zoom(int canvas_width, int canvas_height, long long room_width, long long room_height)
{
   // Sizes are rounded up here, so a partly covered window pixel counts: 1000 pixels at 2/3 need
   // 667. Step 0 is returned untested when nothing larger fits.
   for (int zoom = ZOOM_100; zoom > 0; zoom--) {
      const ZOOM &z = ZOOM_LADDER[zoom];
      if (floor_div((long long)canvas_width * z.times + z.per - 1, z.per) <= room_width &&
          floor_div((long long)canvas_height * z.times + z.per - 1, z.per) <= room_height)
         return zoom;
   }
   return 0;
}

void fit_canvas(VIEWPORT *view, int canvas_width, int canvas_height, int margin)
{
   // Reads the view's width and height, so the caller sets them first.
   view->zoom = fitting_zoom(canvas_width, canvas_height, view->width - 2LL * margin, view->height - 2LL * margin);
   view->origin_x = margin;
   view->origin_y = margin;
}

void zoom_to(VIEWPORT *view, int zoom, long long x, long long y)
{
   // Found with the old zoom, so this must precede the change. The new origin puts this pixel's
   // top left corner at (x, y): with origin 0, x = 100 and 100 % to 200 %, the edge lies at 200
   // and the origin becomes -100.
   const long long px = plane_x(*view, x), py = plane_y(*view, y);
   // Where within the plane pixel the position lies, in window pixels of the old zoom.
   view->zoom = clamp_zoom(zoom);
   view->origin_x = x - (window_edge_x(*view, px) - view->origin_x);
   view->origin_y = y - (window_edge_y(*view, py) - view->origin_y);
}

void zoom_by(VIEWPORT *view, int steps, long long x, long long y)
{
   zoom_to(view, view->zoom + steps, x, y);
}

namespace {

// The origin along one axis, moved, as far as `keep` pixels of the canvas
// (or all of it) stay in the view.
long long panned(long long origin, long long by, long long canvas, long long view, int keep)
{
   // For a canvas of 1000 in a view of 640 with keep 32, the origin stays within -968 to 608; a
   // canvas of 20 is kept whole, within 0 to 620.
   const long long shown = std::min<long long>(keep, std::min(canvas, view));
   const long long lowest = shown - canvas, highest = view - shown;
   return std::min(std::max(origin + by, lowest), std::max(lowest, highest));
}

} // namespace

void pan_by(VIEWPORT *view, long long dx, long long dy, int canvas_width, int canvas_height, int keep)
{
   view->origin_x = panned(view->origin_x, dx, window_length(*view, canvas_width), view->width, keep);
   view->origin_y = panned(view->origin_y, dy, window_length(*view, canvas_height), view->height, keep);
}
