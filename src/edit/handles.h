// Where the handles of the sources are in the window, and which one is under
// the pointer. A point's handle is a ring at its centre; a horizontal line's
// a knob in the margin left of the canvas, on its row, and a vertical line's
// a knob above the canvas, on its column; a line is also grabbed anywhere
// along it. A handle that would lie beyond the view is drawn at the view's
// edge instead, as a marker pointing towards its source, so that every source
// with a position can be reached. Ambient sources and sources of any other
// kind reach everywhere alike and have none.
#ifndef VELMORA_EDIT_HANDLES_H
#define VELMORA_EDIT_HANDLES_H

#include "edit/view_transform.h"
#include "sources/source.h"

#include <cstddef>
#include <vector>

// The ring of a point: its radius in window pixels (with a dark rim outside
// and inside it, and a second ring around the selected one), and how near
// its centre the pointer must be to grab it.
const int RING_RADIUS = 6;
const int RING_GRAB_RADIUS = 9;

// The knob of a line: how far from the canvas's edge it sits, its half size,
// and how near the line the pointer must be to grab the line along it.
const int KNOB_GAP = 14;
const int KNOB_HALF = 6;
const int LINE_GRAB_DISTANCE = 4;

// How far from the view's edge the markers of sources beyond it are drawn.
const int EDGE_INSET = 8;

const std::size_t NO_SOURCE = std::size_t(-1);

// A source's handle in the window.
struct HANDLE {
   enum SHAPE { NONE, RING, HLINE_KNOB, VLINE_KNOB } shape = NONE;
   int x = 0, y = 0;     // its centre, in the window
   bool at_edge = false; // the source lies beyond the view: this is its marker at the edge
   long long line = 0;   // HLINE_KNOB: the line's window row; VLINE_KNOB: its column
};

HANDLE handle_of(const velmora::SOURCE &source, const VIEWPORT &view);

// Whether sources of this kind lie somewhere, and so have a handle: points
// and lines. The others reach everywhere alike.
bool has_position(int kind);

// Whether the window position lies in the view.
bool in_view(const VIEWPORT &view, long long x, long long y);

// The source whose handle is under the pointer at window position (x, y), or
// NO_SOURCE. Knobs, rings and markers come before the lines they belong to;
// where they overlap, the one drawn on top wins: `preferred` (the selected
// source) if its handle is there, else the newest.
std::size_t handle_under(const std::vector<velmora::SOURCE> &sources, const VIEWPORT &view, int x, int y,
                         std::size_t preferred);

#endif // VELMORA_EDIT_HANDLES_H
