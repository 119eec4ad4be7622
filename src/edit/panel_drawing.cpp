// The panels over the view: the help, the colour picker and the value form,
// each a dark box with a grey border and Allegro's 8x8 font.

#include "edit/drawing_parts.h"

#include "edit/key_bindings.h"
#include "edit/status_bar.h"

#include <allegro.h>

#include <algorithm>

namespace {

// Two pixels more than the font's height; the picker's and the form's lines of text use it too.
const int LINE = 10;     // a line of text in the help
const int PADDING = 8;   // inside a panel's border
const int CHAR = 8;      // the font's width

void draw_box(BITMAP *frame, int left, int top, int width, int height, const FRAME_COLOURS &c)
{
   // Allegro's rectangles include both corners, hence the - 1: left 8 and width 100 cover columns
   // 8 to 107. The border is drawn over the fill.
   rectfill(frame, left, top, left + width - 1, top + height - 1, c.panel);
   rect(frame, left, top, left + width - 1, top + height - 1, c.panel_border);
}

void text(BITMAP *frame, const std::string &s, int x, int y, int colour)
{
   // The background -1 leaves the pixels between the letters as they are.
   textout_ex(frame, font, s.c_str(), x, y, colour, -1);
}

// A box of text in the window, with a border; the caret after the text
// where the box has the focus.
void draw_field(BITMAP *frame, int left, int top, int width, const std::string &s, bool focus, const FRAME_COLOURS &c)
{
   // A field is 14 pixels high: the 8-pixel text starts 3 down, which leaves 3 rows above and 3
   // below, the border among them.
   rect(frame, left, top, left + width - 1, top + 13, focus ? c.panel_keys : c.panel_border);
   text(frame, s + (focus ? "_" : ""), left + 3, top + 3, c.panel_text);
}

} // namespace

void draw_help(BITMAP *frame, const EDITOR &e, const FRAME_COLOURS &c)
{
   // Only the commands of the part that has the keys now are listed, so the help differs between
   // canvas, picker and form.
   const KEY_CONTEXT context = key_context(e);
   const std::string title = std::string("velmora-edit: ") + CONTEXT_HEADINGS[context] + " (F1, Esc or a click closes this)";
   const int keys_columns = 20;
   const int width = std::min(frame->w - 2 * PADDING, 96 * CHAR + 2 * PADDING);
   // In a window 640 wide the box is 624, which holds 76 characters, 20 for the keys and 56 for
   // the text. The minimum of 10 keeps a narrow window from giving a negative number, which would
   // turn huge as a size_t.
   const std::size_t what_columns = std::size_t(std::max(10, (width - 2 * PADDING) / CHAR - keys_columns));
   struct LINE_OF_HELP {
      std::string keys, what;
   };
   std::vector<LINE_OF_HELP> lines;
   for (std::size_t i = 0; i < COMMAND_COUNT; i++) {
      if (COMMANDS[i].context != context)
         continue;
      const std::vector<std::string> what = wrap_text(COMMANDS[i].what, what_columns);
      // A wrapped description names its keys on its first line only.
      for (std::size_t j = 0; j < what.size(); j++)
         lines.push_back({j == 0 ? COMMANDS[i].keys : "", what[j]});
   }
   const int left = PADDING, top = PADDING;
   // The 2 lines added are the title and the empty one below it; the 2 pixels taken off are the
   // gap after the last line. Ten lines give 120 + 16 - 2 = 134, with 8 pixels free under the
   // text.
   draw_box(frame, left, top, width, int(lines.size() + 2) * LINE + 2 * PADDING - 2, c);
   text(frame, title, left + PADDING, top + PADDING, c.panel_text);
   for (std::size_t i = 0; i < lines.size(); i++) {
      const int y = top + PADDING + int(i + 2) * LINE;
      text(frame, lines[i].keys, left + PADDING, y, c.panel_keys);
      text(frame, lines[i].what, left + PADDING + keys_columns * CHAR, y, c.panel_text);
   }
}

namespace {

void draw_square_and_bar(BITMAP *frame, int left, int top, const HSV_COLOUR &hsv)
{
   const PICKER_BOX &sq = PICKER_SQUARE, &bar = PICKER_HUE_BAR;
   for (int j = 0; j < sq.height; j++)
      for (int i = 0; i < sq.width; i++) {
         // Saturation grows to the right and value falls downwards, at the picker's hue. Dividing
         // by the size less one makes the last column exactly 255 and the last row exactly 0; a
         // side of 1 would divide by zero.
         const COLOUR rgb = rgb_of({hsv.h, i * 255 / (sq.width - 1), 255 - j * 255 / (sq.height - 1)});
         putpixel(frame, left + sq.left + i, top + sq.top + j, makecol(rgb.r, rgb.g, rgb.b));
      }
   for (int j = 0; j < bar.height; j++) {
      // The bar ends at 359, since 360 would be the hue of 0 again.
      const COLOUR rgb = rgb_of({j * 359 / (bar.height - 1), 255, 255});
      hline(frame, left + bar.left, top + bar.top + j, left + bar.left + bar.width - 1, makecol(rgb.r, rgb.g, rgb.b));
   }
}

// Where the colour is on the square and the bar: a ring and a notch, dark
// and light.
void draw_picker_marks(BITMAP *frame, int left, int top, const HSV_COLOUR &hsv, const FRAME_COLOURS &c)
{
   const PICKER_BOX &sq = PICKER_SQUARE, &bar = PICKER_HUE_BAR;
   // The reverse of the mapping in draw_square_and_bar(): saturation 0 falls on the first column,
   // 255 on the last. A change to one needs the same change in the other.
   const int x = left + sq.left + hsv.s * (sq.width - 1) / 255;
   const int y = top + sq.top + (255 - hsv.v) * (sq.height - 1) / 255;
   // Two rings of opposite brightness, so that the mark shows on dark and on light colours.
   circle(frame, x, y, 4, c.dark);
   circle(frame, x, y, 3, c.light);
   const int hy = top + bar.top + hsv.h * (bar.height - 1) / 359;
   // The notch stands out 2 pixels on either side of the bar, its light inner frame 1 pixel.
   rect(frame, left + bar.left - 2, hy - 2, left + bar.left + bar.width + 1, hy + 2, c.dark);
   rect(frame, left + bar.left - 1, hy - 1, left + bar.left + bar.width, hy + 1, c.light);
}

} // namespace

void draw_picker(BITMAP *frame, const EDITOR &e, const FRAME_COLOURS &c)
{
   const PICKER &p = e.picker;
   if (!p.open)
      return;
   const int left = p.left, top = p.top;
   draw_box(frame, left, top, PICKER_PANEL.width, PICKER_PANEL.height, c);
   // A target past the last source stands for the colour new sources get. Sources are counted from
   // 0 inside and from 1 on the screen.
   const bool for_source = p.target < e.document.sources.size();
   text(frame, for_source ? "colour of source " + std::to_string(p.target + 1) : "colour of new sources",
        left + PADDING, top + PADDING, c.panel_text);
   draw_square_and_bar(frame, left, top, p.hsv);
   draw_picker_marks(frame, left, top, p.hsv, c);

   // The swatch, the hex field and the RGB line show this colour, while the square and the marks
   // follow p.hsv.
   const COLOUR colour = picker_colour(p, e);
   const PICKER_BOX &sw = PICKER_SWATCH;
   rect(frame, left + sw.left, top + sw.top, left + sw.left + sw.width - 1, top + sw.top + sw.height - 1, c.light);
   rectfill(frame, left + sw.left + 1, top + sw.top + 1, left + sw.left + sw.width - 2, top + sw.top + sw.height - 2,
            makecol(colour.r, colour.g, colour.b));
   // Until something is typed the field shows the current colour without a caret; typed text
   // replaces it and brings the focus.
   draw_field(frame, left + PICKER_HEX_FIELD.left, top + PICKER_HEX_FIELD.top, PICKER_HEX_FIELD.width,
              p.typed.empty() ? hex_text(colour) : p.typed, !p.typed.empty(), c);
   const PICKER_BOX &ed = PICKER_EYEDROPPER;
   if (p.eyedropper)
      rectfill(frame, left + ed.left, top + ed.top, left + ed.left + ed.width - 1, top + ed.top + ed.height - 1,
               c.panel_keys);
   // Drawn after the fill, which covers the same rectangle and would hide the border. While the
   // eyedropper is on, the label takes the panel's colour to stand out from that fill.
   rect(frame, left + ed.left, top + ed.top, left + ed.left + ed.width - 1, top + ed.top + ed.height - 1,
        c.panel_border);
   text(frame, "pick (I)", left + ed.left + 3, top + ed.top + 3, p.eyedropper ? c.panel : c.panel_text);

   const std::string lines[] = {
      "RGB " + std::to_string(colour.r) + " " + std::to_string(colour.g) + " " + std::to_string(colour.b),
      p.eyedropper ? "click on the picture" : "type #RRGGBB, Enter",
      "Esc closes, F1: keys",
   };
   // The bound must match the number of lines above.
   for (int i = 0; i < 3; i++)
      text(frame, lines[i], left + PADDING, top + PICKER_TEXT_TOP + i * LINE, c.panel_text);
}

void draw_form(BITMAP *frame, const EDITOR &e, const FRAME_COLOURS &c)
{
   const VALUE_FORM &f = e.form;
   if (!f.open)
      return;
   draw_box(frame, f.left, f.top, FORM_WIDTH, FORM_HEIGHT, c);
   text(frame, "source " + std::to_string(f.target + 1) + ": Enter applies, Esc cancels", f.left + PADDING,
        f.top + 4, c.panel_text);
   for (int i = 0; i < FORM_FIELDS; i++) {
      // Row 0 is the title's, so field i stands on row i + 1 and the message on row FORM_FIELDS +
      // 1.
      const int y = f.top + (i + 1) * FORM_LINE_HEIGHT;
      // The same 3 pixels down as the text in draw_field(), so label and value stand on one line.
      text(frame, form_label(f, i), f.left + PADDING, y + 3, c.panel_text);
      draw_field(frame, f.left + FORM_FIELD_LEFT, y, FORM_WIDTH - FORM_FIELD_LEFT - PADDING, f.fields[i], i == f.focus,
                 c);
   }
   const int y = f.top + (FORM_FIELDS + 1) * FORM_LINE_HEIGHT + 3;
   const std::vector<std::string> lines =
      wrap_text(f.problem.empty() ? "Tab: next field, F1: keys" : f.problem, std::size_t((FORM_WIDTH - 2 * PADDING) / CHAR));
   // The form's height is fixed, so a problem that wraps to more than two lines is cut after the
   // second.
   for (std::size_t i = 0; i < lines.size() && i < 2; i++)
      text(frame, lines[i], f.left + PADDING, y + int(i) * LINE, f.problem.empty() ? c.panel_border : c.problem_text);
}
