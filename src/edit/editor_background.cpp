// The background picture's keys (Ctrl+B, Ctrl+Shift+B, B), its reading and
// its words. The background is the editor's: none of it goes into the
// document or its history (the sources file holds the sources only), so its
// keys are no steps to undo; each takes back the other (Ctrl+B opens the
// picture again, B comes round to the same blend).

#include "edit/editor.h"

#include "edit/edit_options.h"
#include "files/png_reader.h"

namespace {

const char *const NO_BACKGROUND = "no background picture: Ctrl+B opens one";

std::string size_words(int width, int height)
{
   return std::to_string(width) + "x" + std::to_string(height);
}

// The reason a 16-bit picture and linear light do not go together.
std::string linear_light_problem(const std::string &name)
{
   return "linear light lays light over 8-bit pictures only: " + name + " has 16 bits a channel";
}

} // namespace

bool open_background_file(EDITOR *e, const std::string &path)
{
   const std::string name = shown_name(path);
   const FILE_STAMP stamp = file_stamp(path); // before reading: a change while it is read is seen at export
   std::shared_ptr<const BACKGROUND_PIXELS> pixels;
   std::string problem = read_background(path, EDIT_MAX_SIDE, BACKGROUND_MAX_BYTES, &pixels);
   if (problem.empty() && e->linear_light && pixels->depth == 16)
      problem = linear_light_problem(name) + " (F3 for sRGB light first)";
   if (!problem.empty()) {
      say(e, "cannot open the background " + name + ": " + problem, true);
      return false;
   }
   e->background.path = path;
   e->background.stamp = stamp;
   e->background.pixels = pixels;
   e->width = pixels->width;
   e->height = pixels->height;
   fit_canvas(&e->view, e->width, e->height, e->view_margin);
   say(e, "background " + name + ", " + size_words(e->width, e->height) + ", " + blend_name(e->background.blend) +
             ": B changes the blend, Ctrl+Shift+B drops it");
   return true;
}

void open_background(EDITOR *e)
{
   begin_action(e);
   const std::string path = e->ask_background_path ? e->ask_background_path(e->background.path) : "";
   if (path.empty()) {
      say(e, "no background opened");
      return;
   }
   open_background_file(e, path);
}

void drop_background(EDITOR *e)
{
   begin_action(e);
   if (!e->background.pixels) {
      say(e, NO_BACKGROUND);
      return;
   }
   const int blend = e->background.blend; // kept for the next background
   e->background = BACKGROUND();
   e->background.blend = blend;
   say(e, "no background: the light alone, on the " + size_words(e->width, e->height) + " canvas");
}

void cycle_blend(EDITOR *e)
{
   begin_action(e);
   if (!e->background.pixels) {
      say(e, NO_BACKGROUND);
      return;
   }
   e->background.blend = next_blend(e->background.blend);
   say(e, std::string("blend: ") + blend_name(e->background.blend) + " over " + shown_name(e->background.path));
}

std::string background_words(const EDITOR &e)
{
   if (!e.background.pixels)
      return "";
   return ", over " + shown_name(e.background.path) + ", " + blend_name(e.background.blend);
}

std::string open_export_background(const EDITOR &e, velmora::PNG_READER *reader)
{
   const BACKGROUND &b = e.background;
   if (!b.pixels)
      return "";
   const std::string name = shown_name(b.path);
   const std::string again = " (Ctrl+B opens it again)";
   if (outside_change(b.stamp) != OUTSIDE_CHANGE::NONE)
      return "the background " + name + " changed on disk since it was opened" + again;
   const std::string problem = reader->open(b.path);
   if (!problem.empty())
      return "the background " + name + ": " + problem;
   if (reader->width() != e.width || reader->height() != e.height || reader->depth() != b.pixels->depth ||
       reader->channels() != b.pixels->channels)
      return "the background " + name + " changed on disk since it was opened" + again;
   return "";
}

bool linear_light_refused(EDITOR *e)
{
   if (e->linear_light || !e->background.pixels || e->background.pixels->depth != 16)
      return false;
   say(e, linear_light_problem(shown_name(e->background.path)), true);
   return true;
}
