// The editor's keys and mouse actions as one table: the keyboard is read
// through it, and the F1 help, --help, the guide's list of keys
// (docs/velmora-edit.md) and the manual page's (docs/velmora-edit.1) are all
// written from it, so that none of them can drift from what the keys do.
//
// The table has a part for each place the keys act in: the canvas, the
// colour picker and the value form. While the picker or the form is open,
// only its own keys act, and what they do not take is typed into it.
#ifndef VELMORA_EDIT_KEY_BINDINGS_H
#define VELMORA_EDIT_KEY_BINDINGS_H

#include "edit/editor.h"

#include <cstddef>
#include <string>
#include <vector>

// Which modifiers a key needs. A plain key is not taken with Ctrl held, and
// Shift held with it makes its steps fine.
enum HELD_WITH { PLAIN, CTRL, CTRL_SHIFT };

// Where a key acts.
enum KEY_CONTEXT { ON_CANVAS, IN_PICKER, IN_FORM, KEY_CONTEXTS };

// One key: Allegro's scancode (KEY_Q, ...), its modifiers, and the argument
// the command is given for it (a direction, a kind).
struct KEY_BINDING {
   int scancode; // 0: no key
   HELD_WITH modifiers;
   int argument;
};

// One line of the help: the keys as they are shown, what they do, and the
// action with its keys (mouse lines and typing have none: input.cpp handles
// the mouse, type_key() the typing).
struct COMMAND {
   KEY_CONTEXT context;
   const char *keys;
   const char *what;
   void (*act)(EDITOR *editor, int argument, bool fine);
   KEY_BINDING bindings[4];
};

extern const COMMAND COMMANDS[];
extern const std::size_t COMMAND_COUNT;

// The heading of each part of the help.
extern const char *const CONTEXT_HEADINGS[KEY_CONTEXTS];

// Where the keys act now: in the picker or the form while one is open. The
// mouse goes to the same part (mouse_routing.h).
KEY_CONTEXT key_context(const EDITOR &editor);

// Acts on a key pressed with these modifiers (Shift makes steps fine), in
// the current context. Returns false when no command there has the key.
bool run_key(EDITOR *editor, int scancode, bool ctrl, bool shift);

// A character typed that no command took: into the picker's or the form's
// field while one is open. Returns whether it was taken.
bool type_key(EDITOR *editor, int character);

// The help as lines of text, the keys in a column of their own, each part
// under its heading.
std::vector<std::string> help_lines();

// The help as Markdown tables, as the guide (docs/velmora-edit.md) shows it.
std::string help_markdown();

// The same for the manual page (docs/velmora-edit.1): a .TP entry for each
// line, its keys in bold, minus signs escaped as roff wants them.
std::string help_roff();

#endif // VELMORA_EDIT_KEY_BINDINGS_H
