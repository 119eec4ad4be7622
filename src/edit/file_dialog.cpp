#include "edit/file_dialog.h"

#include "common/printable_text.h"

#include <allegro.h>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

const char *const NEW_FILE_NAME = "untitled.txt";

namespace {

// The selector lists folders and sources files (.txt) only, or pictures.
const char *const SOURCES_FILES = "txt";
const char *const PICTURE_FILES = "png";

// Its size: wide enough for long names, its list clear of the buttons.
const int SELECTOR_WIDTH = 480, SELECTOR_HEIGHT = 320;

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
std::string select_file(const char *title, const std::string &suggested, const char *extensions = SOURCES_FILES)
{
   set_dialog_colours();
   FONT *const plain = font;
   font = dialog_font() ? dialog_font() : plain;
   std::vector<char> path(4096, '\0');
   suggested.copy(path.data(), path.size() - 1);
   const bool chosen_one = file_select_ex(title, path.data(), extensions, int(path.size()), SELECTOR_WIDTH,
                                          SELECTOR_HEIGHT);
   font = plain;
   if (!chosen_one)
      return "";
   const std::string chosen = path.data();
   return chosen.empty() || chosen.back() == '/' ? "" : chosen;
}

// A button of a question: its words (& before the key's letter) and key.
struct ANSWER {
   const char *words;
   int key;
};

// One object of a dialog, as Allegro's DIALOG lists them.
DIALOG dialog_item(DIALOG_PROC proc, int x, int y, int w, int h, const char *text = nullptr, int key = 0,
                   int flags = 0)
{
   return {proc, x, y, w, h, 0, 0, key, flags, 0, 0, const_cast<char *>(text), nullptr, nullptr};
}

// A question of three lines and three answers, drawn as Allegro's alert3()
// draws its own, but with the focus on the answer given, so that Enter takes
// that one. Returns the index of the answer, or -1 for Esc.
int ask_question(const std::string (&lines)[3], const ANSWER (&answers)[3], int focus)
{
   const int line = text_height(font), space = text_length(font, " ");
   int button = 0, text = 0;
   for (const ANSWER &a : answers)
      button = std::max(button, gui_strlen(a.words) + 3 * space);
   for (const std::string &l : lines)
      text = std::max(text, text_length(font, l.c_str()));
   const int width = std::max(text, 3 * button + 2 * space) + 4 * space;
   std::vector<DIALOG> dialog = {dialog_item(d_shadow_box_proc, 0, 0, width, 8 * line)};
   for (int i = 0; i < 3; i++)
      dialog.push_back(dialog_item(d_ctext_proc, width / 2, (i + 1) * line, 0, line, lines[i].c_str()));
   const int first_button = int(dialog.size());
   for (int i = 0; i < 3; i++)
      dialog.push_back(dialog_item(d_button_proc, width / 2 - button * 3 / 2 - space + i * (button + space),
                                   5 * line, button, 2 * line, answers[i].words, answers[i].key, D_EXIT));
   dialog.push_back(dialog_item(d_yield_proc, 0, 0, 0, 0));
   dialog.push_back(dialog_item(nullptr, 0, 0, 0, 0));
   centre_dialog(dialog.data());
   set_dialog_color(dialog.data(), gui_fg_color, gui_bg_color);
   for (int i = 1; i < first_button; i++)
      dialog[i].bg = -1; // the text on the box's own colour
   clear_keybuf(); // no key typed before the question answers it unseen
   const int chosen = popup_dialog(dialog.data(), first_button + focus);
   return chosen >= first_button && chosen < first_button + 3 ? chosen - first_button : -1;
}

} // namespace

std::string ask_open_path(const std::string &current)
{
   return select_file("Open a gradient", current.empty() ? "./" : current);
}

std::string ask_background_path(const std::string &current)
{
   return select_file("Lay the light over a picture", current.empty() ? "./" : current, PICTURE_FILES);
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

SAVE_OVER ask_save_over(const std::string &path, OUTSIDE_CHANGE change)
{
   set_dialog_colours();
   const std::string lines[3] = {velmora::printable_text(path, 60),
                                 change == OUTSIDE_CHANGE::REMOVED ? "was removed since it was opened or saved."
                                                                   : "changed on disk since it was opened or saved.",
                                 "Overwrite it, or save under another name?"};
   const ANSWER answers[3] = {{"&Overwrite", 'o'}, {"&Another name", 'a'}, {"&Cancel", 'c'}};
   FONT *const plain = font;
   font = dialog_font() ? dialog_font() : plain;
   const int answer = ask_question(lines, answers, 2);
   font = plain;
   return answer == 0 ? SAVE_OVER::OVERWRITE : answer == 1 ? SAVE_OVER::ANOTHER_NAME : SAVE_OVER::CANCEL;
}
