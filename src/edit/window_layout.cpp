/*
 * Sizes the window by fitting the canvas into the room the screen leaves, then shrinking the view
 * to the canvas as zoomed, with its margins, but not below the minimum.
 */
#include "edit/window_layout.h"

#include "edit/view_transform.h"

#include <algorithm>

namespace {

const int UNKNOWN_SCREEN_WIDTH = 1280, UNKNOWN_SCREEN_HEIGHT = 1024;

} // namespace

WINDOW_LAYOUT window_layout(int canvas_width, int canvas_height, int screen_width, int screen_height)
{
   // One unknown side replaces both.
   if (screen_width <= 0 || screen_height <= 0) {
      screen_width = UNKNOWN_SCREEN_WIDTH;
      screen_height = UNKNOWN_SCREEN_HEIGHT;
   }
   const int room_width = std::max(MIN_WINDOW_WIDTH, screen_width - SCREEN_RESERVED_WIDTH);
   const int room_height = std::max(MIN_WINDOW_HEIGHT, screen_height - SCREEN_RESERVED_HEIGHT);
   VIEWPORT view;
   view.width = room_width;
   view.height = room_height - STATUS_HEIGHT;
   fit_canvas(&view, canvas_width, canvas_height, VIEW_MARGIN);
   WINDOW_LAYOUT layout;
   // A 1000 x 800 canvas on a 1280 x 1024 screen fits at 100 %: the view is 1064 x 864, the window
   // 1064 x 930.
   layout.view_width = std::max(MIN_WINDOW_WIDTH, int(window_length(view, canvas_width)) + 2 * VIEW_MARGIN);
   layout.view_height =
      std::max(MIN_WINDOW_HEIGHT - STATUS_HEIGHT, int(window_length(view, canvas_height)) + 2 * VIEW_MARGIN);
   layout.width = layout.view_width;
   layout.height = layout.view_height + STATUS_HEIGHT;
   return layout;
}
