// How the canvas is shown in the window: the part of the window given to it
// (the view, above the status bar), the zoom, and where the canvas lies in
// the view (which panning moves). The zoom is a fraction from a fixed ladder
// (1/16 to 16), so that window and plane positions convert with whole
// numbers only, and 100 % is one window pixel for one canvas pixel exactly.
//
// Plain data and arithmetic, without a window.
#ifndef VELMORA_EDIT_VIEW_TRANSFORM_H
#define VELMORA_EDIT_VIEW_TRANSFORM_H

// One step of the zoom ladder: window pixels = plane pixels * times / per.
struct ZOOM {
   int times, per;
};

extern const ZOOM ZOOM_LADDER[];
extern const int ZOOM_STEPS;
extern const int ZOOM_100; // the ladder's 100 %

struct VIEWPORT {
   int width = 640, height = 480;  // the view, in window pixels, from the window's top left
   long long origin_x = 0, origin_y = 0; // the window position of the plane's (0, 0)
   int zoom = ZOOM_100;            // the step of the ladder
};

// The zoom in percent, rounded down (66 for 2/3).
int zoom_percent(const VIEWPORT &view);

// The plane pixel under a window pixel.
long long plane_x(const VIEWPORT &view, long long window_x);
long long plane_y(const VIEWPORT &view, long long window_y);

// The window position of a plane pixel's centre (the middle of the block of
// window pixels that shows it when zoomed in).
long long window_x(const VIEWPORT &view, long long plane_x);
long long window_y(const VIEWPORT &view, long long plane_y);

// The window position of a plane pixel's top left corner: a length of n plane
// pixels covers window_edge(n) - window_edge(0) window pixels.
long long window_edge_x(const VIEWPORT &view, long long plane_x);
long long window_edge_y(const VIEWPORT &view, long long plane_y);

// A length in plane pixels as window pixels (rounded down).
long long window_length(const VIEWPORT &view, long long plane_length);

// The largest zoom of the ladder, 100 % at most, at which a canvas of this
// size fits in room_width x room_height window pixels (the smallest step if
// none does).
int fitting_zoom(int canvas_width, int canvas_height, long long room_width, long long room_height);

// Shows the canvas whole: the fitting zoom for the view less a margin on
// every side, the canvas at the margin's top left corner.
void fit_canvas(VIEWPORT *view, int canvas_width, int canvas_height, int margin);

// Zooms by `steps` steps of the ladder (or to the step `zoom`), keeping the
// plane pixel under the window position (x, y) where it is.
void zoom_by(VIEWPORT *view, int steps, long long x, long long y);
void zoom_to(VIEWPORT *view, int zoom, long long x, long long y);

// Moves the canvas by (dx, dy) window pixels, as far as some of it stays in
// the view (at least `keep` pixels of it, or all of it if it is smaller).
void pan_by(VIEWPORT *view, long long dx, long long dy, int canvas_width, int canvas_height, int keep);

#endif // VELMORA_EDIT_VIEW_TRANSFORM_H
