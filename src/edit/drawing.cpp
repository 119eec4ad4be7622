// The frame is drawn in layers, bottom to top: the margin, the canvas's
// picture, the handles (clipped to the view), the status bar, and the help,
// the picker or the form.

#include "edit/drawing.h"

#include "edit/drawing_parts.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The picture is rendered with Allegro's own channel positions, so that its pixels can be copied
// into the 32-bit frame without conversion.
PIXEL_LAYOUT allegro_layout()
{
   PIXEL_LAYOUT layout;
   layout.red_shift = _rgb_r_shift_32;
   layout.green_shift = _rgb_g_shift_32;
   layout.blue_shift = _rgb_b_shift_32;
   return layout;
}

// Writes through this pointer go past Allegro's clipping, so the caller must keep y and the
// columns inside the frame.
std::uint32_t *frame_row(BITMAP *frame, long long y)
{
   return reinterpret_cast<std::uint32_t *>(frame->line[y]);
}

// The picture at the view's zoom: each window pixel shows the plane pixel
// under it (at 100 %, row for row).
void draw_canvas(BITMAP *frame, const VIEW &view, const EDITOR &e)
{
   // A picture of another size cannot be indexed with the editor's width and height, so the
   // margin's colour stays until follow_document() has made one that fits.
   if (!view.picture || view.picture->width() != e.width || view.picture->height() != e.height)
      return;
   const VIEWPORT &v = e.view;
   // The part of the window that both the view and the canvas cover. In a view 800 wide with the
   // canvas's edges at 80 and 720, x runs from 80 to 719 and `columns` has 640 entries.
   const long long x0 = std::max(0LL, window_edge_x(v, 0)), x1 = std::min((long long)v.width, window_edge_x(v, e.width));
   const long long y0 = std::max(0LL, window_edge_y(v, 0)), y1 = std::min((long long)v.height, window_edge_y(v, e.height));
   if (x0 >= x1 || y0 >= y1)
      return;
   std::vector<int> columns(std::size_t(x1 - x0));
   // The plane column under each window column is the same for every row, so it is worked out
   // once. The upper limit keeps the last columns from reading past the end of a row.
   for (long long x = x0; x < x1; x++)
      columns[std::size_t(x - x0)] = int(std::min<long long>(plane_x(v, x), e.width - 1));
   const bool actual_size = zoom_percent(v) == 100;
   view.picture->look([&](const std::uint32_t *pixels) {
      for (long long y = y0; y < y1; y++) {
         const long long py = std::min<long long>(plane_y(v, y), e.height - 1);
         const std::uint32_t *row = pixels + std::size_t(py) * std::size_t(e.width);
         std::uint32_t *out = frame_row(frame, y) + x0;
         // At 100 % neighbouring window pixels show neighbouring plane pixels, so one copy from
         // the first column does the whole row.
         if (actual_size)
            std::memcpy(out, row + columns[0], columns.size() * sizeof *out);
         else
            for (std::size_t i = 0; i < columns.size(); i++)
               out[i] = row[columns[i]];
      }
   });
}

void draw_status_bar(BITMAP *frame, const EDITOR &e, const PICTURE_STATUS &status, const FRAME_COLOURS &c)
{
   // Characters are 8 pixels wide. A frame of 640 gives (640 - 6 - 2) / 8 = 79 columns, and a very
   // narrow one still gets 1.
   const std::size_t columns = std::size_t(std::max(1, (frame->w - 2 * STATUS_MARGIN - 2) / 8));
   const std::vector<std::string> lines = status_lines(e, status, columns);
   const std::size_t message_lines = message_line_count(e, columns);
   // A message longer than the bar takes room from the view above it.
   const int height = std::max(STATUS_HEIGHT, int(lines.size()) * STATUS_LINE_HEIGHT + 2 * STATUS_MARGIN);
   const int top = frame->h - height;
   rectfill(frame, 0, top, frame->w - 1, frame->h - 1, c.status);
   for (std::size_t i = 0; i < lines.size(); i++) {
      // The message's lines come first in the list, so the index tells them from the status text.
      const int colour = i < message_lines && e.message_is_problem ? c.problem_text : c.status_text;
      textout_ex(frame, font, lines[i].c_str(), STATUS_MARGIN + 1, top + STATUS_MARGIN + int(i) * STATUS_LINE_HEIGHT,
                 colour, -1);
   }
}

} // namespace

FRAME_COLOURS frame_colours()
{
   // The values are matched to the fields of FRAME_COLOURS by position, so a new colour must go in
   // at the same place in both.
   return {makecol(0, 0, 0),       makecol(255, 255, 255), makecol(255, 210, 0),   makecol(64, 64, 64),
           makecol(32, 32, 32),    makecol(220, 220, 220), makecol(255, 120, 100), makecol(0, 0, 0),
           makecol(160, 160, 160), makecol(255, 210, 0),   makecol(235, 235, 235)};
}

// When the picture cannot be made, the frame is already there and stays in the view;
// destroy_view() frees it.
bool create_view(VIEW *view, int window_width, int window_height, const EDITOR &editor, int threads)
{
   view->threads = threads;
   view->frame = create_bitmap_ex(32, window_width, window_height);
   if (!view->frame)
      return false;
   clear_bitmap(view->frame);
   view->picture.reset(new (std::nothrow) LIVE_PICTURE(editor.width, editor.height, allegro_layout(), threads));
   return view->picture && view->picture->usable();
}

void destroy_view(VIEW *view)
{
   view->picture.reset();
   if (view->frame)
      destroy_bitmap(view->frame);
   // Cleared so that a second call finds nothing to destroy.
   view->frame = nullptr;
}

// Brings the picture up to date with the editor: first its size, then the options and the
// background, then the changes to the sources.
bool follow_document(VIEW *view, EDITOR *e)
{
   if (!view->picture || view->picture->width() != e->width || view->picture->height() != e->height) {
      view->picture.reset(); // its memory first, for the new one
      view->picture.reset(new (std::nothrow) LIVE_PICTURE(e->width, e->height, allegro_layout(), view->threads));
      if (!view->picture || !view->picture->usable()) {
         view->picture.reset();
         say(e, "not enough memory for a " + std::to_string(e->width) + "x" + std::to_string(e->height) + " canvas",
             true);
         return false;
      }
   }
   view->picture->set_options(view_options(*e));
   view->picture->set_background(e->background.pixels, e->background.blend);
   // Taking the journal empties it, so this comes after the returns above: when there is no memory
   // for the picture, the changes stay in the journal.
   view->picture->follow(take_journal(&e->document));
   return true;
}

// Compares the picture with what draw_frame() noted when it last drew, the render time and the
// flags included, because the status bar is given them too and must not go stale.
bool picture_changed(const VIEW &view)
{
   if (!view.picture)
      return false;
   const PICTURE_STATUS now = view.picture->status();
   return view.picture->generation() != view.drawn_generation || now.render_ms != view.drawn_status.render_ms ||
          now.refining != view.drawn_status.refining || now.failed != view.drawn_status.failed;
}

void draw_frame(VIEW *view, const EDITOR &e)
{
   const FRAME_COLOURS c = frame_colours();
   BITMAP *frame = view->frame;
   PICTURE_STATUS status;
   status.failed = !view->picture;
   if (view->picture) {
      // Noted before the pixels are read. If the picture moves on while the frame is being drawn,
      // picture_changed() reports it and the frame is drawn again; noted afterwards, that change
      // could be missed.
      view->drawn_generation = view->picture->generation();
      status = view->picture->status();
   }
   view->drawn_status = status;
   clear_to_color(frame, c.beside_canvas);
   draw_canvas(frame, *view, e);
   if (e.handles_shown) {
      // Allegro's clip rectangle includes its last column and row, hence the - 1. It must be
      // opened to the whole frame again afterwards, or the status bar would be cut off.
      set_clip_rect(frame, 0, 0, e.view.width - 1, e.view.height - 1);
      draw_handles(frame, e, c);
      set_clip_rect(frame, 0, 0, frame->w - 1, frame->h - 1);
   }
   draw_status_bar(frame, e, status, c);
   draw_picker(frame, e, c);
   draw_form(frame, e, c);
   if (e.help_shown)
      draw_help(frame, e, c);
   blit(frame, screen, 0, 0, 0, 0, frame->w, frame->h);
}

void show_title(VIEW *view, const EDITOR &e)
{
   const std::string title = window_title(e);
   if (title == view->title)
      return;
   set_window_title(title.c_str());
   view->title = title;
}

// Gives false, with *colour untouched, for a point outside the view or beside the canvas. With
// shifts of 16, 8 and 0, the pixel 0xFF8040 gives 255, 128, 64.
bool picture_colour_at(const VIEW &view, const EDITOR &e, int x, int y, COLOUR *colour)
{
   const long long px = plane_x(e.view, x), py = plane_y(e.view, y);
   if (!view.picture || !in_view(e.view, x, y) || px < 0 || py < 0 || px >= e.width || py >= e.height)
      return false;
   std::uint32_t pixel = 0;
   view.picture->look([&](const std::uint32_t *pixels) { pixel = pixels[std::size_t(py) * e.width + px]; });
   *colour = {int(pixel >> _rgb_r_shift_32 & 255), int(pixel >> _rgb_g_shift_32 & 255),
              int(pixel >> _rgb_b_shift_32 & 255)};
   return true;
}
