// What the window shows: the canvas, rendered through render_gradient_canvas()
// straight into the lines of a 32-bit memory bitmap and only when the sources
// have changed; the handles over it; the status bar below it; the help over
// everything. All of it is put together in a frame bitmap and copied to the
// screen in one blit, so nothing flickers.
#ifndef VELMORA_EDIT_DRAWING_H
#define VELMORA_EDIT_DRAWING_H

#include "edit/editor.h"

#include <cstdint>
#include <string>

struct BITMAP;

// The status bar: its lines of text (Allegro's 8x8 font), their spacing and
// the margin around them.
const int STATUS_LINES = 4;
const int STATUS_LINE_HEIGHT = 10;
const int STATUS_MARGIN = 3;
const int STATUS_HEIGHT = STATUS_LINES * STATUS_LINE_HEIGHT + 2 * STATUS_MARGIN;

// The narrowest window: enough for most of the status bar beside a small canvas.
const int MIN_WINDOW_WIDTH = 320;

struct VIEW {
   BITMAP *canvas = nullptr; // the gradient alone, as large as the canvas
   BITMAP *frame = nullptr;  // everything the window shows
   std::uint64_t rendered_version = 0; // the document's version the canvas shows
   bool rendered_fine = false, rendered_linear = false; // and in which view (editor.h)
   bool rendered = false;
   double render_ms = 0;    // how long the last render took
   std::string title;       // the window's title as last set
};

// The window's size for a canvas of this size.
int window_width(int canvas_width);
int window_height(int canvas_height);

// Creates the view's bitmaps (32 bits a pixel; Allegro's graphics mode must be
// set). Returns false when memory runs out.
bool create_view(VIEW *view, int canvas_width, int canvas_height);
void destroy_view(VIEW *view);

// Renders the canvas again if the sources have changed since it was last
// rendered, timing the render.
void render_canvas(VIEW *view, const EDITOR &editor);

// Puts the frame together from the canvas and the editor's state, and copies
// it to the screen.
void draw_frame(VIEW *view, const EDITOR &editor);

// Sets the window's title if it has changed.
void show_title(VIEW *view, const EDITOR &editor);

#endif // VELMORA_EDIT_DRAWING_H
