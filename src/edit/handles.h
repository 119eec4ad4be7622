// Where the handles of the sources are on the canvas, and which one is under
// the pointer. A point source's handle is a small ring at its centre; a
// horizontal line's a short mark at the canvas's left edge, on its row; a
// vertical line's a short mark at the top edge, on its column. Ambient
// sources and sources of any other kind reach everywhere alike and have none;
// neither has a source whose handle would lie off the canvas.
#ifndef VELMORA_EDIT_HANDLES_H
#define VELMORA_EDIT_HANDLES_H

#include "sources/sources_reader.h"

#include <cstddef>
#include <vector>

// The ring of a point: its radius in pixels (outlines one pixel wider and
// narrower are drawn with it, and a second ring 3 and 4 pixels out around the
// selected one), and how near its centre the pointer must be to grab it.
const int RING_RADIUS = 5;
const int RING_GRAB_RADIUS = 8;

// The mark of a line: its length from the edge, its thickness on either side
// of the line (3 pixels in all), and the area that grabs it.
const int MARK_LENGTH = 12;
const int MARK_HALF_WIDTH = 1;
const int MARK_GRAB_LENGTH = 16;
const int MARK_GRAB_HALF_WIDTH = 4;

const std::size_t NO_SOURCE = std::size_t(-1);

// Whether the source has a handle on a width x height canvas.
bool has_handle(const velmora::SOURCE &source, int width, int height);

// The source whose handle is under the pointer at (x, y), or NO_SOURCE. Where
// handles overlap, the one drawn on top wins: `preferred` (the selected
// source) if its handle is there, else the newest.
std::size_t handle_under(const std::vector<velmora::SOURCE> &sources, int width, int height,
                         int x, int y, std::size_t preferred);

#endif // VELMORA_EDIT_HANDLES_H
