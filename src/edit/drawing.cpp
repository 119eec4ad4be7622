// The frame is drawn in layers, bottom to top: the canvas, the handles
// (clipped to the canvas), the status bar, the help.

#include "edit/drawing.h"

#include "edit/key_bindings.h"

#include <allegro.h>

#include <algorithm>
#include <chrono>

using velmora::SOURCE;

namespace {

struct COLOURS {
   int outline, handle, selected_handle, beside_canvas, status, status_text, problem_text, help,
      help_border, help_keys, help_text;
};

COLOURS colours()
{
   return {makecol(0, 0, 0),       makecol(255, 255, 255), makecol(255, 210, 0),
           makecol(64, 64, 64),    makecol(32, 32, 32),    makecol(220, 220, 220),
           makecol(255, 120, 100), makecol(0, 0, 0),       makecol(160, 160, 160),
           makecol(255, 210, 0),   makecol(235, 235, 235)};
}

// The canvas's pixels as the engine writes them: the bitmap's own lines, in
// the channel order of Allegro's 32-bit pixels.
GRADIENT_CANVAS canvas_of(BITMAP *bitmap)
{
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = reinterpret_cast<std::uint32_t *>(bitmap->line[0]);
   canvas.width = bitmap->w;
   canvas.height = bitmap->h;
   canvas.stride = bitmap->h > 1 ? int((bitmap->line[1] - bitmap->line[0]) / 4) : bitmap->w;
   canvas.red_shift = _rgb_r_shift_32;
   canvas.green_shift = _rgb_g_shift_32;
   canvas.blue_shift = _rgb_b_shift_32;
   canvas.fill_bits = 0;
   return canvas;
}

// Whether the bitmap's lines follow one another at one stride, as one canvas.
bool lines_evenly_spaced(BITMAP *bitmap)
{
   const std::ptrdiff_t stride = bitmap->h > 1 ? bitmap->line[1] - bitmap->line[0] : 0;
   for (int y = 1; y < bitmap->h; y++)
      if (bitmap->line[y] - bitmap->line[y - 1] != stride)
         return false;
   return stride >= std::ptrdiff_t(bitmap->w) * 4 || bitmap->h == 1;
}

void render_into(BITMAP *bitmap, const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options)
{
   if (lines_evenly_spaced(bitmap)) {
      const GRADIENT_CANVAS canvas = canvas_of(bitmap);
      render_gradient_canvas_options(&canvas, &list, &options);
      return;
   }
   for (int y = 0; y < bitmap->h; y++) { // row by row, each its own canvas
      GRADIENT_CANVAS row = canvas_of(bitmap);
      row.pixels = reinterpret_cast<std::uint32_t *>(bitmap->line[y]);
      row.height = 1;
      row.stride = bitmap->w;
      row.top = y;
      render_gradient_canvas_options(&row, &list, &options);
   }
}

// A ring in the fill colour between two black ones, to be seen on any
// colour; the selected one has a second ring around it.
void draw_ring(BITMAP *frame, int x, int y, int fill, bool selected, const COLOURS &c)
{
   circle(frame, x, y, RING_RADIUS + 1, c.outline);
   circle(frame, x, y, RING_RADIUS, fill);
   circle(frame, x, y, RING_RADIUS - 1, c.outline);
   if (selected) {
      circle(frame, x, y, RING_RADIUS + 3, fill);
      circle(frame, x, y, RING_RADIUS + 4, c.outline);
   }
}

void draw_mark(BITMAP *frame, int x1, int y1, int x2, int y2, int fill, const COLOURS &c)
{
   rectfill(frame, x1 - 1, y1 - 1, x2 + 1, y2 + 1, c.outline);
   rectfill(frame, x1, y1, x2, y2, fill);
}

void draw_handle(BITMAP *frame, const SOURCE &s, bool selected, const COLOURS &c)
{
   const int fill = selected ? c.selected_handle : c.handle;
   switch (s.kind) {
   case GS_POINT:
      draw_ring(frame, s.x, s.y, fill, selected, c);
      break;
   case GS_HLINE:
      draw_mark(frame, 0, s.y - MARK_HALF_WIDTH, MARK_LENGTH - 1, s.y + MARK_HALF_WIDTH, fill, c);
      break;
   case GS_VLINE:
      draw_mark(frame, s.x - MARK_HALF_WIDTH, 0, s.x + MARK_HALF_WIDTH, MARK_LENGTH - 1, fill, c);
      break;
   }
}

// Every handle on the canvas, the selected one last, on top.
void draw_handles(BITMAP *frame, const EDITOR &e, const COLOURS &c)
{
   set_clip_rect(frame, 0, 0, e.width - 1, e.height - 1);
   const std::vector<SOURCE> &sources = e.document.sources;
   for (std::size_t i = 0; i < sources.size(); i++)
      if (i != e.selected && has_handle(sources[i], e.width, e.height))
         draw_handle(frame, sources[i], false, c);
   if (e.selected != NO_SOURCE && has_handle(sources[e.selected], e.width, e.height))
      draw_handle(frame, sources[e.selected], true, c);
   set_clip_rect(frame, 0, 0, frame->w - 1, frame->h - 1);
}

void draw_status_bar(BITMAP *frame, const EDITOR &e, double render_ms, const COLOURS &c)
{
   rectfill(frame, 0, e.height, frame->w - 1, frame->h - 1, c.status);
   const std::vector<std::string> lines = status_lines(e, render_ms);
   for (std::size_t i = 0; i < lines.size(); i++) {
      const int colour = i == 0 && e.message_is_problem ? c.problem_text : c.status_text;
      textout_ex(frame, font, lines[i].c_str(), STATUS_MARGIN + 1,
                 e.height + STATUS_MARGIN + int(i) * STATUS_LINE_HEIGHT, colour, -1);
   }
}

// The help: every command of the key table, its keys in a column of their own.
void draw_help(BITMAP *frame, const COLOURS &c)
{
   const char *const title = "velmora-edit: keys and mouse (F1 or Esc closes this)";
   const int keys_width = 14 * 8;
   int width = text_length(font, title);
   for (std::size_t i = 0; i < COMMAND_COUNT; i++)
      width = std::max(width, keys_width + text_length(font, COMMANDS[i].what));
   const int left = 8, top = 8, right = left + width + 15;
   const int bottom = top + int(COMMAND_COUNT + 2) * 10 + 9;
   rectfill(frame, left, top, right, bottom, c.help);
   rect(frame, left, top, right, bottom, c.help_border);
   textout_ex(frame, font, title, left + 8, top + 8, c.help_text, -1);
   for (std::size_t i = 0; i < COMMAND_COUNT; i++) {
      const int y = top + 8 + int(i + 2) * 10;
      textout_ex(frame, font, COMMANDS[i].keys, left + 8, y, c.help_keys, -1);
      textout_ex(frame, font, COMMANDS[i].what, left + 8 + keys_width, y, c.help_text, -1);
   }
}

// The canvas shows the document as it is now, in the view chosen now.
void mark_rendered(VIEW *view, const EDITOR &e)
{
   view->rendered_version = e.document.version;
   view->rendered_fine = e.fine_view;
   view->rendered_linear = e.linear_light;
   view->rendered = true;
}

} // namespace

int window_width(int canvas_width)
{
   return std::max(canvas_width, MIN_WINDOW_WIDTH);
}

int window_height(int canvas_height)
{
   return canvas_height + STATUS_HEIGHT;
}

bool create_view(VIEW *view, int canvas_width, int canvas_height)
{
   view->canvas = create_bitmap_ex(32, canvas_width, canvas_height);
   view->frame = create_bitmap_ex(32, window_width(canvas_width), window_height(canvas_height));
   if (!view->canvas || !view->frame)
      return false;
   // Touched once now, so that the first render's time is the render's own
   // and not the memory's first page faults.
   clear_bitmap(view->canvas);
   clear_bitmap(view->frame);
   return true;
}

void destroy_view(VIEW *view)
{
   if (view->canvas)
      destroy_bitmap(view->canvas);
   if (view->frame)
      destroy_bitmap(view->frame);
   view->canvas = view->frame = nullptr;
}

void render_canvas(VIEW *view, const EDITOR &e)
{
   const GRADIENT_OPTIONS options = view_options(e);
   if (view->rendered && view->rendered_version == e.document.version && view->rendered_fine == e.fine_view &&
       view->rendered_linear == e.linear_light)
      return;
   GRADIENT_LIST list;
   init_gradient_list(&list);
   if (velmora::fill_gradient_list(&list, e.document.sources) != 0) {
      // A picture without some of its sources would mislead: none at all.
      free_gradient_list(&list);
      clear_to_color(view->canvas, makecol(0, 0, 0));
      view->render_ms = RENDER_FAILED;
      mark_rendered(view, e);
      return;
   }
   const auto start = std::chrono::steady_clock::now();
   render_into(view->canvas, list, options);
   const auto end = std::chrono::steady_clock::now();
   free_gradient_list(&list);
   view->render_ms = std::chrono::duration<double, std::milli>(end - start).count();
   mark_rendered(view, e);
}

void draw_frame(VIEW *view, const EDITOR &e)
{
   const COLOURS c = colours();
   BITMAP *frame = view->frame;
   clear_to_color(frame, c.beside_canvas);
   blit(view->canvas, frame, 0, 0, 0, 0, view->canvas->w, view->canvas->h);
   if (e.handles_shown)
      draw_handles(frame, e, c);
   draw_status_bar(frame, e, view->render_ms, c);
   if (e.help_shown)
      draw_help(frame, c);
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
