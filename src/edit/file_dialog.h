// Asking which file to open and where to save: Allegro's file selector over
// the window, listing folders and .txt files (.png ones for a background), and, when the file chosen for
// saving exists and is not the one being edited, whether to replace it (a
// question that an export onto an existing file asks too); and what to do
// when the file being edited changed on disk before a save.
#ifndef VELMORA_EDIT_FILE_DIALOG_H
#define VELMORA_EDIT_FILE_DIALOG_H

#include "edit/file_identity.h"

#include <string>

// The file name suggested when the gradient has none yet.
extern const char *const NEW_FILE_NAME;

// Shows the file selector with `current` (or NEW_FILE_NAME in the current
// folder) filled in. Returns the path chosen, or "" when the user cancelled
// or would not replace an existing file. The screen is drawn over: the caller
// draws its frame again afterwards.
std::string ask_save_path(const std::string &current);

// Asks whether to replace the existing file at path, over the window. Returns
// true for Replace. The screen is drawn over, as above.
bool confirm_replace(const std::string &path);

// Asks, over the window, what to do about a save over the file at path,
// which changed on disk or was removed: Overwrite, Another name, or Cancel,
// which has the focus, so that Enter answers it as Esc does. The screen is
// drawn over, as above.
SAVE_OVER ask_save_over(const std::string &path, OUTSIDE_CHANGE change);

// Shows the file selector in the current file's folder (or the current
// folder). Returns the path chosen, or "" when the user cancelled.
std::string ask_open_path(const std::string &current);

// The same for a background picture, listing folders and PNG files, in the
// current background's folder (or the current folder).
std::string ask_background_path(const std::string &current);

#endif // VELMORA_EDIT_FILE_DIALOG_H
