// The mouse on the canvas: a press grabs a handle or adds a source there, a
// move drags it (or the view), a release ends the drag as one step to undo.

#include "edit/canvas_mouse.h"

#include <algorithm>
#include <climits>

using velmora::SOURCE;

namespace {

// How much of the canvas panning keeps in the view, in window pixels.
const int PAN_KEEP = 32;

bool on_canvas(const EDITOR &e, long long x, long long y)
{
   return x >= 0 && y >= 0 && x < e.width && y < e.height;
}

SOURCE new_source(const BRUSH &brush, int x, int y)
{
   switch (brush.kind) {
   case GS_AMBIENT: return {GS_AMBIENT, brush.intensity, 0, brush.r, brush.g, brush.b, 0};
   case GS_HLINE: return {GS_HLINE, 0, y, brush.r, brush.g, brush.b, brush.radius};
   case GS_VLINE: return {GS_VLINE, x, 0, brush.r, brush.g, brush.b, brush.radius};
   default: return {GS_POINT, x, y, brush.r, brush.g, brush.b, brush.radius};
   }
}

// A drag of the source at index from window position (x, y). A marker at the
// view's edge stands far from its source: grabbed there, the source follows
// the pointer itself.
void begin_drag(EDITOR *e, std::size_t index, int x, int y, bool placing)
{
   const SOURCE &s = e->document.sources[index];
   e->drag.index = index;
   e->drag.before = s;
   e->drag.placing = placing;
   const bool at_edge = handle_of(s, e->view).at_edge;
   e->drag.offset_x = at_edge ? 0 : s.x - plane_x(e->view, x);
   e->drag.offset_y = at_edge ? 0 : s.y - plane_y(e->view, y);
}

void begin_pan(EDITOR *e, int x, int y)
{
   e->pan = {true, x, y};
}

} // namespace

void canvas_press_left(EDITOR *e, int x, int y)
{
   begin_action(e);
   if (!in_view(e->view, x, y))
      return;
   if (e->space_held) {
      begin_pan(e, x, y);
      return;
   }
   const std::size_t grabbed =
      e->handles_shown ? handle_under(e->document.sources, e->view, x, y, e->selected) : NO_SOURCE;
   if (grabbed != NO_SOURCE) {
      select_source(e, grabbed);
      begin_drag(e, grabbed, x, y, false);
      return;
   }
   const long long px = plane_x(e->view, x), py = plane_y(e->view, y);
   if (!on_canvas(*e, px, py)) // beside the canvas: only handles are grabbed there
      return;
   const std::size_t added = add_source(&e->document, new_source(e->brush, int(px), int(py)));
   select_source(e, added);
   if (e->brush.kind != GS_AMBIENT)
      begin_drag(e, added, x, y, true);
}

void canvas_move(EDITOR *e, int x, int y)
{
   if (e->pan.active) {
      pan_by(&e->view, x - e->pan.last_x, y - e->pan.last_y, e->width, e->height, PAN_KEEP);
      e->pan.last_x = x;
      e->pan.last_y = y;
      return;
   }
   if (e->drag.index == NO_SOURCE)
      return;
   // Past the canvas's edge too: the source goes where the pointer goes.
   SOURCE s = e->document.sources[e->drag.index];
   const int new_x = int(std::clamp<long long>(plane_x(e->view, x) + e->drag.offset_x, INT_MIN, INT_MAX));
   const int new_y = int(std::clamp<long long>(plane_y(e->view, y) + e->drag.offset_y, INT_MIN, INT_MAX));
   if (s.kind != GS_HLINE)
      s.x = new_x;
   if (s.kind != GS_VLINE)
      s.y = new_y;
   preview_source(&e->document, e->drag.index, s);
}

void canvas_release_left(EDITOR *e)
{
   e->pan.active = false;
   finish_drag(e);
}

void press_middle(EDITOR *e, int x, int y)
{
   finish_drag(e);
   if (in_view(e->view, x, y))
      begin_pan(e, x, y);
}

void release_middle(EDITOR *e)
{
   e->pan.active = false;
}

void hold_space(EDITOR *e, bool held)
{
   e->space_held = held;
}

void canvas_press_right(EDITOR *e, int x, int y)
{
   begin_action(e);
   if (!e->handles_shown)
      return;
   const std::size_t index = handle_under(e->document.sources, e->view, x, y, e->selected);
   if (index == NO_SOURCE)
      return;
   delete_source(e, index);
}

void turn_wheel(EDITOR *e, int x, int y, int notches, bool fine)
{
   begin_action(e);
   std::size_t index =
      e->handles_shown ? handle_under(e->document.sources, e->view, x, y, e->selected) : NO_SOURCE;
   if (index == NO_SOURCE)
      index = e->selected;
   resize_source(e, index, notches, fine);
}

void zoom_wheel(EDITOR *e, int x, int y, int notches)
{
   begin_action(e);
   if (in_view(e->view, x, y))
      zoom_by(&e->view, notches, x, y);
   else
      zoom_step(e, notches);
}
