/*
 * Builds the status bar's text from the editor's state and the last render's status. The message,
 * or a hint in its place, comes first, then one text each for the brush, the selection, the view
 * and the sources without a position. Each is wrapped to the given columns on its own, and the
 * joined list is cut to the lines there is room for.
 */
#include "edit/status_bar.h"

#include "sources/source_kinds.h"

#include <cstdio>

using velmora::SOURCE;

namespace {

const char *const HINT = "F1: keys and mouse";

std::string message_text(const EDITOR &e)
{
   return e.message.empty() ? HINT : e.message;
}

std::string brush_line(const EDITOR &e, const PICTURE_STATUS &picture)
{
   const BRUSH &b = e.brush;
   char render[64];
   // After a failure the time would belong to an earlier render, so it is left out.
   if (picture.failed)
      std::snprintf(render, sizeof render, "render: not enough memory");
   else
      std::snprintf(render, sizeof render, "render %.2f ms%s", picture.render_ms, picture.refining ? ", refining" : "");
   char line[200];
   std::snprintf(line, sizeof line, "new: %s, %s, %s %d%s   %s", velmora::source_kind_name(b.kind),
                 hex_text({b.r, b.g, b.b}).c_str(), b.kind == GS_AMBIENT ? "intensity" : "radius",
                 b.kind == GS_AMBIENT ? b.intensity : b.radius, b.kind == GS_AMBIENT ? "%" : "", render);
   // The fine preview says so; the classic picture needs no word.
   return e.fine_view ? std::string(line) + "   view: fine preview" + fine_words(e, 8).substr(6) : std::string(line);
}

std::string selected_line(const EDITOR &e)
{
   const std::size_t count = e.document.sources.size();
   if (e.selected == NO_SOURCE)
      return "selected: none (" + std::to_string(count) + (count == 1 ? " source)" : " sources)");
   // Sources are numbered from 1 here and in the ambient line, so the two agree.
   return "selected: " + std::to_string(e.selected + 1) + " of " + std::to_string(count) + ": " +
          describe_source(e.document.sources[e.selected]);
}

std::string view_line(const EDITOR &e)
{
   std::string line = "view " + std::to_string(zoom_percent(e.view)) + "% of " + std::to_string(e.width) + "x" +
                      std::to_string(e.height) + background_words(e);
   if (in_view(e.view, e.pointer_x, e.pointer_y))
      line += ", pointer at " + std::to_string(plane_x(e.view, e.pointer_x)) + ", " +
              std::to_string(plane_y(e.view, e.pointer_y));
   return line;
}

std::string ambient_line(const EDITOR &e)
{
   std::string everywhere;
   std::size_t listed = 0;
   const std::size_t count = e.document.sources.size();
   for (std::size_t i = 0; i < count; i++) {
      const SOURCE &s = e.document.sources[i];
      if (s.kind == GS_POINT || s.kind == GS_HLINE || s.kind == GS_VLINE)
         continue;
      // Counts past eight while the text stops there, so that 11 such sources end in "; and 3
      // more".
      if (++listed <= 8)
         everywhere += (everywhere.empty() ? "" : "; ") + std::to_string(i + 1) + ": " + describe_source(s);
   }
   if (listed > 8)
      everywhere += "; and " + std::to_string(listed - 8) + " more";
   return "ambient: " + (everywhere.empty() ? std::string("none") : everywhere);
}

} // namespace

// Breaks at the last space that fits, or inside a word too long for a line: "red green" in 3
// columns gives "red", "gre", "en". Columns are counted in bytes.
std::vector<std::string> wrap_text(const std::string &text, std::size_t columns)
{
   std::vector<std::string> lines;
   // With no columns the cut would stay where the line starts and the loop would not end.
   if (columns == 0)
      columns = 1;
   std::string::size_type at = 0;
   while (text.size() - at > columns) {
      // The search includes the place just after the line, so a word that exactly fills it stays
      // whole.
      std::string::size_type cut = text.rfind(' ', at + columns);
      if (cut == std::string::npos || cut <= at)
         cut = at + columns; // a word longer than the line
      const std::string::size_type end = text.find_last_not_of(' ', cut - 1);
      lines.push_back(text.substr(at, end == std::string::npos || end < at ? 0 : end + 1 - at));
      at = cut;
      // Spaces at the break belong to neither line.
      while (at < text.size() && text[at] == ' ')
         at++;
   }
   // Empty text still gives one empty line, while spaces used up at the end add none.
   if (at < text.size() || lines.empty())
      lines.push_back(text.substr(at));
   return lines;
}

std::size_t message_line_count(const EDITOR &e, std::size_t columns)
{
   return wrap_text(message_text(e), columns).size();
}

std::vector<std::string> status_lines(const EDITOR &e, const PICTURE_STATUS &picture, std::size_t columns)
{
   std::vector<std::string> lines = wrap_text(message_text(e), columns);
   for (const std::string &part : {brush_line(e, picture), selected_line(e), view_line(e), ambient_line(e)})
      for (const std::string &line : wrap_text(part, columns))
         lines.push_back(line);
   // A long message may take more than the usual lines and is shown whole; what gets cut is at the
   // end, the ambient line first.
   const std::size_t kept = std::max(STATUS_LINES, message_line_count(e, columns));
   if (lines.size() > kept)
      lines.resize(kept);
   return lines;
}
