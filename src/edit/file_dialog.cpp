#include "edit/file_dialog.h"

#include "common/printable_text.h"

#include <allegro.h>

#include <sys/stat.h>

#include <vector>

const char *const NEW_FILE_NAME = "untitled.txt";

namespace {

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

} // namespace

std::string ask_save_path(const std::string &current)
{
   set_dialog_colours();
   std::vector<char> path(4096, '\0');
   const std::string suggested = current.empty() ? NEW_FILE_NAME : current;
   suggested.copy(path.data(), path.size() - 1);
   // A size of 0 x 0 lets the selector fit itself to the window.
   if (!file_select_ex("Save the gradient as", path.data(), nullptr, int(path.size()), 0, 0))
      return "";
   const std::string chosen = path.data();
   if (chosen.empty() || chosen.back() == '/')
      return "";
   if (exists(chosen) && !(current.size() && same_file(chosen, current)) && !confirm_replace(chosen))
      return "";
   return chosen;
}

bool confirm_replace(const std::string &path)
{
   set_dialog_colours();
   const std::string name = velmora::printable_text(path, 60);
   return alert(name.c_str(), "exists already. Replace it?", nullptr, "&Replace", "&Cancel", 'r', 'c') == 1;
}
