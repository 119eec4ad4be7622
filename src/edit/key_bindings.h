// The editor's keys and mouse actions as one table: the keyboard is read
// through it, and the F1 help, --help and the guide's list of keys (docs/velmora-edit.md) are all
// written from it, so that none of them can drift from what the keys do.
#ifndef VELMORA_EDIT_KEY_BINDINGS_H
#define VELMORA_EDIT_KEY_BINDINGS_H

#include "edit/editor.h"

#include <cstddef>
#include <string>
#include <vector>

// Which modifiers a key needs. A plain key is not taken with Ctrl held, and
// Shift held with it makes its steps fine.
enum HELD_WITH { PLAIN, CTRL, CTRL_SHIFT };

// One key: Allegro's scancode (KEY_Q, ...), its modifiers, and the argument
// the command is given for it (a direction, a kind).
struct KEY_BINDING {
   int scancode; // 0: no key
   HELD_WITH modifiers;
   int argument;
};

// One line of the help: the keys as they are shown, what they do, and the
// action with its keys (mouse lines have none: input.cpp handles the mouse).
struct COMMAND {
   const char *keys;
   const char *what;
   void (*act)(EDITOR *editor, int argument, bool fine);
   KEY_BINDING bindings[4];
};

extern const COMMAND COMMANDS[];
extern const std::size_t COMMAND_COUNT;

// Acts on a key pressed with these modifiers (Shift makes steps fine).
// Returns false when no command has the key.
bool run_key(EDITOR *editor, int scancode, bool ctrl, bool shift);

// The help as lines of text, the keys in a column of their own.
std::vector<std::string> help_lines();

// The help as a Markdown table, as the guide (docs/velmora-edit.md) shows it.
std::string help_markdown();

// The same table for the manual page (docs/velmora-edit.1): a .TP entry for
// each line, its keys in bold, minus signs escaped as roff wants them.
std::string help_roff();

#endif // VELMORA_EDIT_KEY_BINDINGS_H
