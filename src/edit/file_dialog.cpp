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

// Shows the file selector with `suggested` filled in: the path chosen, or
// "" when cancelled.
std::string select_file(const char *title, const std::string &suggested)
{
   set_dialog_colours();
   std::vector<char> path(4096, '\0');
   suggested.copy(path.data(), path.size() - 1);
   if (!file_select_ex(title, path.data(), SOURCES_FILES, int(path.size()), SELECTOR_WIDTH, SELECTOR_HEIGHT))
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
   if (exists(chosen) && !(current.size() && same_file(chosen, current))) {
      const std::string name = velmora::printable_text(chosen, 60);
      if (alert(name.c_str(), "exists already. Replace it?", nullptr, "&Replace", "&Cancel", 'r', 'c') != 1)
         return "";
   }
   return chosen;
}
