// The small adapters between a key's argument and the editor's actions, the
// table itself, then the lookup of a key and the help written from the table.

#include "edit/key_bindings.h"

#include <allegro.h>

#include <algorithm>

namespace {

void kind(EDITOR *e, int argument, bool) { choose_kind(e, argument); }
void neighbour(EDITOR *e, int argument, bool) { select_neighbour(e, argument); }
void move_left_right(EDITOR *e, int argument, bool fine) { nudge(e, argument, 0, fine); }
void move_up_down(EDITOR *e, int argument, bool fine) { nudge(e, 0, argument, fine); }
void red(EDITOR *e, int argument, bool fine) { change_channel(e, 0, argument, fine); }
void green(EDITOR *e, int argument, bool fine) { change_channel(e, 1, argument, fine); }
void blue(EDITOR *e, int argument, bool fine) { change_channel(e, 2, argument, fine); }
void size(EDITOR *e, int argument, bool fine) { change_size(e, argument, fine); }
void erase(EDITOR *e, int, bool) { delete_selected(e); }
void undo_key(EDITOR *e, int, bool) { undo_change(e); }
void redo_key(EDITOR *e, int, bool) { redo_change(e); }
void save_key(EDITOR *e, int, bool) { save_gradient(e); }
void save_as_key(EDITOR *e, int, bool) { save_gradient_as(e); }
void export_key(EDITOR *e, int, bool) { export_picture(e); }
void handles_key(EDITOR *e, int, bool) { toggle_handles(e); }
void help_key(EDITOR *e, int, bool) { toggle_help(e); }
void fine_key(EDITOR *e, int, bool) { toggle_fine_view(e); }
void light_key(EDITOR *e, int, bool) { toggle_linear_light(e); }
void escape_key(EDITOR *e, int, bool) { press_escape(e); }

const int UP = 1, DOWN = -1;

} // namespace

const COMMAND COMMANDS[] = {
   {"left click", "add a source of the chosen kind there; drag to place it", nullptr, {}},
   {"left drag", "on a handle: move its source", nullptr, {}},
   {"wheel", "radius of the source pointed at (or selected) +-8 (Shift: 1)", nullptr, {}},
   {"right click", "on a handle: delete its source", nullptr, {}},
   {"1 2 3 4", "kind of new sources: ambient, point, hline, vline", kind,
    {{KEY_1, PLAIN, GS_AMBIENT}, {KEY_2, PLAIN, GS_POINT}, {KEY_3, PLAIN, GS_HLINE}, {KEY_4, PLAIN, GS_VLINE}}},
   {"PgUp PgDn", "select the source before or after (ambient ones too)", neighbour,
    {{KEY_PGUP, PLAIN, -1}, {KEY_PGDN, PLAIN, +1}}},
   {"Left Right", "move the selected source 8 pixels (Shift: 1)", move_left_right,
    {{KEY_LEFT, PLAIN, -1}, {KEY_RIGHT, PLAIN, +1}}},
   {"Up Down", "move it up or down the same way", move_up_down, {{KEY_UP, PLAIN, -1}, {KEY_DOWN, PLAIN, +1}}},
   {"Q A", "red of the selected source (or of new ones) +8 -8 (Shift: 1)", red,
    {{KEY_Q, PLAIN, UP}, {KEY_A, PLAIN, DOWN}}},
   {"W S", "green, the same way", green, {{KEY_W, PLAIN, UP}, {KEY_S, PLAIN, DOWN}}},
   {"E D", "blue, the same way", blue, {{KEY_E, PLAIN, UP}, {KEY_D, PLAIN, DOWN}}},
   {"= -", "radius +8 -8, ambient intensity +5 -5 % (Shift: 1)", size,
    {{KEY_EQUALS, PLAIN, UP}, {KEY_MINUS, PLAIN, DOWN}, {KEY_PLUS_PAD, PLAIN, UP}, {KEY_MINUS_PAD, PLAIN, DOWN}}},
   {"Delete", "delete the selected source", erase, {{KEY_DEL, PLAIN, 0}, {KEY_DEL_PAD, PLAIN, 0}}},
   {"Ctrl+Z", "undo the last change, as far back as you like", undo_key, {{KEY_Z, CTRL, 0}}},
   {"Ctrl+Y", "redo what was undone", redo_key, {{KEY_Y, CTRL, 0}}},
   {"Ctrl+S", "save (the first time without a file: asks for a name)", save_key, {{KEY_S, CTRL, 0}}},
   {"Ctrl+Shift+S", "save under another name", save_as_key, {{KEY_S, CTRL_SHIFT, 0}}},
   {"Ctrl+E", "export the picture as a PNG file beside the sources file", export_key, {{KEY_E, CTRL, 0}}},
   {"F2", "fine preview (sums never truncated, dithered) or classic", fine_key, {{KEY_F2, PLAIN, 0}}},
   {"F3", "linear light or sRGB for the fine preview", light_key, {{KEY_F3, PLAIN, 0}}},
   {"Tab", "hide or show the handles", handles_key, {{KEY_TAB, PLAIN, 0}}},
   {"F1", "show or hide this help", help_key, {{KEY_F1, PLAIN, 0}}},
   {"Esc", "quit (asks again first if there are unsaved changes)", escape_key, {{KEY_ESC, PLAIN, 0}}},
};

const std::size_t COMMAND_COUNT = sizeof COMMANDS / sizeof COMMANDS[0];

namespace {

bool modifiers_match(HELD_WITH wanted, bool ctrl, bool shift)
{
   switch (wanted) {
   case PLAIN: return !ctrl;
   case CTRL: return ctrl && !shift;
   default: return ctrl && shift;
   }
}

} // namespace

bool run_key(EDITOR *editor, int scancode, bool ctrl, bool shift)
{
   for (const COMMAND &command : COMMANDS)
      for (const KEY_BINDING &key : command.bindings)
         if (key.scancode != 0 && key.scancode == scancode && modifiers_match(key.modifiers, ctrl, shift)) {
            command.act(editor, key.argument, shift);
            return true;
         }
   return false;
}

// The width of the help's first column, in characters.
const std::size_t KEYS_COLUMN = 14;

std::vector<std::string> help_lines()
{
   std::vector<std::string> lines;
   for (const COMMAND &command : COMMANDS) {
      std::string keys = command.keys;
      keys.resize(std::max(KEYS_COLUMN, keys.size() + 1), ' ');
      lines.push_back(keys + command.what);
   }
   return lines;
}

std::string help_markdown()
{
   std::string table = "| key or mouse | what it does |\n|---|---|\n";
   for (const COMMAND &command : COMMANDS)
      table += std::string("| ") + command.keys + " | " + command.what + " |\n";
   return table;
}

namespace {

// Text for roff: every '-' a minus sign, as in the keys "= -" and "+-8".
std::string roff_text(const char *text)
{
   std::string out;
   for (; *text; text++)
      out += *text == '-' ? std::string("\\-") : std::string(1, *text);
   return out;
}

} // namespace

std::string help_roff()
{
   std::string entries;
   for (const COMMAND &command : COMMANDS)
      entries += ".TP\n.B " + roff_text(command.keys) + "\n" + roff_text(command.what) + "\n";
   return entries;
}
