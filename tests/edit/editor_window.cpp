/*
 * Drives a running editor from outside and checks what it draws. The constructor starts the
 * process and finds its window by process and title; keys, clicks and close requests then go to
 * that window, and the checks read captures of it. Both canvas and status bar are cut out of a
 * capture with part_of() and compared with a picture made here or by canvas_frame(). A waiting
 * check takes a new capture at each try, and returns an empty string on a match or else the last
 * difference.
 */
#include "edit/editor_window.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>

const std::string UNSAVED = "unsaved changes - press Esc again to quit without saving, Ctrl+S to save";

Frame part_of(const Frame &whole, int left, int top, int width, int height)
{
   Frame part;
   if (left < 0 || top < 0 || whole.w < left + width || whole.h < top + height)
      return part;
   part.w = width;
   part.h = height;
   for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
         part.pixels.push_back(whole.at(left + x, top + y));
   return part;
}

Frame status_line_frame(const std::string &text, int width, int colour)
{
   BITMAP *line = create_bitmap_ex(32, width, 8);
   clear_to_color(line, makecol32(STATUS_BACKGROUND >> 16, STATUS_BACKGROUND >> 8 & 255, STATUS_BACKGROUND & 255));
   // Background -1 makes textout_ex() draw the letters alone, so the cleared status bar colour
   // stays between their strokes.
   textout_ex(line, font, text.c_str(), STATUS_LEFT_MARGIN, 0, makecol32(colour >> 16, colour >> 8 & 255, colour & 255),
              -1);
   Frame frame(width, 8);
   for (int y = 0; y < 8; y++)
      for (int x = 0; x < width; x++) {
         // The pixel value is in Allegro's own 32-bit layout, so it is taken apart by channel and
         // put together again as 0xRRGGBB.
         const int p = getpixel(line, x, y);
         frame.pixels[std::size_t(y) * width + x] =
            std::uint32_t(getr32(p)) << 16 | std::uint32_t(getg32(p)) << 8 | std::uint32_t(getb32(p));
      }
   destroy_bitmap(line);
   return frame;
}

Editor::Editor(const std::vector<std::string> &args, const std::string &title, int w, int h, Launch launch)
   : process([&] {
        launch.program = VELMORA_EDIT;
        launch.args = args;
        return launch;
     }()),
     width(w), height(h)
{
   window = find_window(process.pid, title);
   if (window)
      focus(window);
}

void Editor::close_once()
{
   // Counted before the request, so that a frame drawn earlier cannot pass for the answer to it.
   // The wait for keys then starts one past that new frame.
   const std::size_t from = process.event_count();
   send_close_request(window);
   process.wait_event("waiting for keys", process.wait_event("frame", from) + 1);
}

void Editor::type(const std::string &keysym, const std::vector<std::string> &modifiers)
{
   type_key(process, keysym, modifiers);
}

void Editor::type_text(const std::string &text)
{
   for (char c : text)
      type(std::string(1, c));
}

void Editor::point(int x, int y)
{
   point_at(process, window, CANVAS_LEFT + x, CANVAS_TOP + y);
}

void Editor::click_at(int x, int y, int button)
{
   point(x, y);
   click(process, button);
}

Frame Editor::canvas() const
{
   return part_of(capture(window), CANVAS_LEFT, CANVAS_TOP, width, height);
}

std::string Editor::shows(const SOURCES &sources, int x, int y, int radius, int reach) const
{
   const Frame expected = canvas_frame(sources, width, height);
   // With the default radius and reach of -1 no distance qualifies, so every pixel is compared.
   // Otherwise the pixels drawn over are copied from the expected picture and cannot differ.
   auto drawn_over = [&](int i, int j) {
      const double d = std::hypot(i - x, j - y);
      return d <= radius || (reach >= 0 && std::fabs(d - reach) <= 2);
   };
   std::string difference;
   eventually([&] {
      Frame got = canvas();
      if (got.w == expected.w && got.h == expected.h)
         for (int j = 0; j < height; j++)
            for (int i = 0; i < width; i++)
               if (drawn_over(i, j))
                  got.pixels[std::size_t(j) * width + i] = expected.at(i, j);
      return (difference = frame_difference(got, expected)).empty();
   });
   return difference;
}

std::string Editor::shows_exactly(const SOURCES &sources)
{
   type("Tab");
   const std::string difference = shows(sources);
   type("Tab");
   return difference;
}

bool Editor::titled(const std::string &title) const
{
   return eventually([&] { return window_title(window) == title; });
}

std::string Editor::says(const std::string &text, int colour) const
{
   return says_lines({text}, colour);
}

std::string Editor::says_lines(const std::vector<std::string> &lines, int colour) const
{
   const int line_height = 10;
   std::string difference;
   eventually([&] {
      const Frame whole = capture(window);
      for (std::size_t i = 0; i < lines.size(); i++) {
         const Frame expected = status_line_frame(lines[i], whole.w, colour);
         // For a window 480 high the first line starts at 480 - 66 + 3 = 417 and the second at
         // 427.
         const int top = whole.h - STATUS_HEIGHT + STATUS_TOP_MARGIN + int(i) * line_height;
         difference = frame_difference(part_of(whole, 0, top, whole.w, 8), expected);
         if (!difference.empty()) {
            difference = "line " + std::to_string(i + 1) + ": " + difference;
            return false;
         }
      }
      return true;
   });
   return difference;
}
