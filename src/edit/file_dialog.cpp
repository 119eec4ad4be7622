#include "edit/file_dialog.h"

#include "common/printable_text.h"

#include <allegro.h>

#include <sys/stat.h>

#include <vector>

const char *const NEW_FILE_NAME = "untitled.txt";

namespace {

// The selector lists folders and sources files (.txt) only.
const char *const SOURCES_FILES = "txt";

// Its size: wide enough for long names, its list clear of the buttons.
const int SELECTOR_WIDTH = 480, SELECTOR_HEIGHT = 320;

// Whether two paths name the same existing file.
bool same_file(const std::string &a, const std::string &b)
{
   struct stat sa, sb;
   return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
          sa.st_ino == sb.st_ino;
}

bool exists(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

// Allegro's dialogs draw with these colours; its defaults are palette
// indexes, which mean nothing at 32 bits a pixel.
void set_dialog_colours()
{
   gui_fg_color = makecol(0, 0, 0);
   gui_mg_color = makecol(128, 128, 128);
   gui_bg_color = makecol(255, 255, 255);
}

// Allegro's 8x8 font with three rows of space under each line: in the
// selector's list, rows of the plain font touch, and the focus's dotted frame
// runs through the selected name. Made once; nullptr if it cannot be.
FONT *dialog_font()
{
   static FONT *spaced = [] {
      const int first = 32, count = 95, per_row = 16, width = 8, height = 11;
      const int rows = (count + per_row - 1) / per_row;
      // Glyphs in colour 1 on 0, in cells bordered by colour 255, as
      // grab_font_from_bitmap() reads them.
      BITMAP *sheet = create_bitmap_ex(8, 1 + per_row * (width + 1), 1 + rows * (height + 1));
      if (!sheet)
         return static_cast<FONT *>(nullptr);
      clear_to_color(sheet, 255);
      for (int i = 0; i < count; i++) {
         const int x = 1 + (i % per_row) * (width + 1), y = 1 + (i / per_row) * (height + 1);
         const char glyph[2] = {char(first + i), '\0'};
         rectfill(sheet, x, y, x + width - 1, y + height - 1, 0);
         textout_ex(sheet, font, glyph, x, y + 1, 1, 0);
      }
      FONT *grabbed = grab_font_from_bitmap(sheet);
      destroy_bitmap(sheet);
      return grabbed;
   }();
   return spaced;
}

// Shows the file selector with `suggested` filled in: the path chosen, or
// "" when cancelled.
std::string select_file(const char *title, const std::string &suggested)
{
   set_dialog_colours();
   FONT *const plain = font;
   font = dialog_font() ? dialog_font() : plain;
   std::vector<char> path(4096, '\0');
   suggested.copy(path.data(), path.size() - 1);
   const bool chosen_one = file_select_ex(title, path.data(), SOURCES_FILES, int(path.size()), SELECTOR_WIDTH,
                                          SELECTOR_HEIGHT);
   font = plain;
   if (!chosen_one)
      return "";
   const std::string chosen = path.data();
   return chosen.empty() || chosen.back() == '/' ? "" : chosen;
}

} // namespace

std::string ask_open_path(const std::string &current)
{
   return select_file("Open a gradient", current.empty() ? "./" : current);
}

std::string ask_save_path(const std::string &current)
{
   const std::string chosen = select_file("Save the gradient as", current.empty() ? NEW_FILE_NAME : current);
   if (chosen.empty())
      return "";
   if (exists(chosen) && !(current.size() && same_file(chosen, current)) && !confirm_replace(chosen))
      return "";
   return chosen;
}

bool confirm_replace(const std::string &path)
{
   set_dialog_colours();
   const std::string name = velmora::printable_text(path, 60);
   FONT *const plain = font;
   font = dialog_font() ? dialog_font() : plain;
   const int answer = alert(name.c_str(), "exists already. Replace it?", nullptr, "&Replace", "&Cancel", 'r', 'c');
   font = plain;
   return answer == 1;
}
