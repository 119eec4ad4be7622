// The window's layout: the view (the canvas with a margin around it, where
// handles and markers of sources beyond the canvas's edge have room) above
// the status bar. The window is never larger than the screen: a canvas too
// large for it at 100 % is shown at the largest zoom of the ladder that fits.
#ifndef VELMORA_EDIT_WINDOW_LAYOUT_H
#define VELMORA_EDIT_WINDOW_LAYOUT_H

#include "edit/status_bar.h"

// The margin around the canvas, in window pixels.
const int VIEW_MARGIN = 32;

// The status bar: its lines of text (Allegro's 8x8 font), their spacing and
// the margin around them.
const int STATUS_LINE_HEIGHT = 10;
const int STATUS_MARGIN = 3;
const int STATUS_HEIGHT = int(STATUS_LINES) * STATUS_LINE_HEIGHT + 2 * STATUS_MARGIN;

// The smallest window: room for the help and the panels beside a small canvas.
const int MIN_WINDOW_WIDTH = 640;
const int MIN_WINDOW_HEIGHT = 480;

// What the screen takes from a window's room for its frame and panels.
const int SCREEN_RESERVED_WIDTH = 16;
const int SCREEN_RESERVED_HEIGHT = 80;

struct WINDOW_LAYOUT {
   int width, height;           // the window
   int view_width, view_height; // the view, from the window's top left
};

// The window for a canvas on a screen of this size (0 x 0: unknown, taken as
// 1280 x 1024).
WINDOW_LAYOUT window_layout(int canvas_width, int canvas_height, int screen_width, int screen_height);

#endif // VELMORA_EDIT_WINDOW_LAYOUT_H
