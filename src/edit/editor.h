// The editor's state and what the user does to it: each function here is one
// action of the keyboard (the mouse's are in mouse_routing.h), on plain data,
// with no window (the window's part is in input.cpp and drawing.cpp). Every
// change to the sources goes through the document (document.h), so that it
// can be undone. What every part of the editor shares, and the actions they
// share, are in editor_actions.h.
//
// The mouse's positions are window pixels; the view (view_transform.h) says
// which plane pixels they show.
#ifndef VELMORA_EDIT_EDITOR_H
#define VELMORA_EDIT_EDITOR_H

#include "edit/background.h"
#include "edit/colour_picker.h"
#include "edit/editor_actions.h"
#include "edit/file_identity.h"
#include "edit/value_form.h"
#include <velmora/gradient.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The canvas being moved in the view: with the middle button, or the left
// one while Space is held.
struct PAN {
   bool active = false;
   int last_x = 0, last_y = 0;
};

// The editor: what its parts share (editing), the canvas's own state, the
// colour picker's and the value form's, and the file being edited.
struct EDITOR : EDITING {
   std::string path;              // where Ctrl+S saves; "" until the gradient has a name
   // The file at path as the editor last read or wrote it (the stamp of
   // another path, or none, tells nothing about it).
   FILE_STAMP on_disk;
   int width = 640, height = 480; // the canvas
   int view_margin = 0;           // around the canvas when it is fitted into the view
   bool view_given = false;       // set_view_area() gave the view a size of its own
   PAN pan;
   bool space_held = false;
   bool handles_shown = true;
   PICKER picker;
   VALUE_FORM form;
   bool quitting = false;         // the main loop ends
   int pointer_x = -1, pointer_y = -1; // the pointer's last window position
   int threads = 1;               // for exporting pictures
   // The fine preview: the fine arithmetic's sums, dithered (and added in
   // linear light where chosen), shown and exported instead of the classic
   // picture; exported with 16-bit channels where export_depth is 16.
   bool fine_view = false, linear_light = false;
   int export_depth = 8;
   // The picture under the light, shown and exported (not saved: the
   // sources file is the list of sources only).
   BACKGROUND background;
   // Asks the user where to save, suggesting the current path (or a new name
   // when it is ""): the path chosen, or "" when the user cancelled. May be
   // empty (then nothing is asked, and nothing saved without a path).
   std::function<std::string(const std::string &current)> ask_path;
   // Asks the user whether to replace the existing file at path: true to
   // replace it. May be empty (then an export never replaces a file).
   std::function<bool(const std::string &path)> confirm_replace;
   // Asks the user what to do about a save over the file at path, which
   // changed on disk (or was removed) since the editor read or wrote it. May
   // be empty (then such a save is cancelled).
   std::function<SAVE_OVER(const std::string &path, OUTSIDE_CHANGE change)> ask_save_over;
   // Asks the user which file to open, starting from the current path: the
   // path chosen, or "" when cancelled. May be empty (then nothing is opened).
   std::function<std::string(const std::string &current)> ask_open_path;
   // The same for a background picture, starting from the current one's path.
   std::function<std::string(const std::string &current)> ask_background_path;
};

// Starts editing these sources on a width x height canvas; path is where
// they are saved ("" for none yet); `saved`: whether the sources are what the
// file holds (an example's are not, and count as unsaved changes). The
// canvas is fitted into the view afresh.
void start_editor(EDITOR *editor, std::vector<velmora::SOURCE> sources, const std::string &path,
                  int width, int height, bool saved = true);

// Gives the canvas width x height window pixels and the margin around it,
// and fits the canvas in.
void set_view_area(EDITOR *editor, int width, int height, int margin);

// For the mouse and the keyboard alike: changes the size of the source at
// index (NO_SOURCE: the brush's) by `notches` steps, and selects it
// (`fine`: steps of 1); deletes the source at index, the selection staying
// on the same source, and says so. Each is one step to undo.
void resize_source(EDITOR *editor, std::size_t index, int notches, bool fine);
void delete_source(EDITOR *editor, std::size_t index);

// The keyboard. `fine`: Shift is held, and every step is 1.
void choose_kind(EDITOR *editor, int kind);
void select_neighbour(EDITOR *editor, int direction); // +1 the next source, -1 the one before
void nudge(EDITOR *editor, int dx, int dy, bool fine); // moves the selected source
void change_channel(EDITOR *editor, int channel, int direction, bool fine); // 0 red, 1 green, 2 blue
void change_size(EDITOR *editor, int direction, bool fine); // radius, or an ambient intensity
// F: the selected source's next fall-off curve, linear after light (ambient
// light has none: it says so and changes nothing).
void cycle_curve(EDITOR *editor);
void delete_selected(EDITOR *editor);
void duplicate_selected(EDITOR *editor);              // Ctrl+D: a copy right after it, selected
void reorder_selected(EDITOR *editor, int direction); // Ctrl+PgUp -1, Ctrl+PgDn +1: its place in the list
void undo_change(EDITOR *editor);
void redo_change(EDITOR *editor);
void toggle_handles(EDITOR *editor);
void toggle_help(EDITOR *editor);
void zoom_step(EDITOR *editor, int steps); // about the view's centre
void zoom_actual_size(EDITOR *editor);     // 100 %
void zoom_to_fit(EDITOR *editor);          // the whole canvas in the view
void toggle_fine_view(EDITOR *editor);    // the fine preview, or the classic picture
void toggle_linear_light(EDITOR *editor); // the fine preview's sums in linear light, or in sRGB
// Ctrl+S: asks for a name if there is none, and asks first (ask_save_over)
// when the file changed on disk since the editor read or wrote it.
void save_gradient(EDITOR *editor);
void save_gradient_as(EDITOR *editor); // Ctrl+Shift+S (the same question over the file itself)
// Ctrl+E: a PNG file of what is shown, beside the sources file; an existing
// one is replaced only if the user says so (confirm_replace), and only a
// regular file; never the sources file itself or a file the program holds
// open, through whatever link or path.
void export_picture(EDITOR *editor);
// Ctrl+B: asks for a PNG picture to lay the light over (open_background_file()).
void open_background(EDITOR *editor);
void drop_background(EDITOR *editor); // Ctrl+Shift+B: the light alone again; the canvas keeps its size
void cycle_blend(EDITOR *editor);     // B: add, multiply, screen, then add again
void open_gradient(EDITOR *editor);    // Ctrl+O (asks first if there are unsaved changes)
void new_gradient(EDITOR *editor);     // Ctrl+N (the same)
void press_escape(EDITOR *editor);     // closes the help, or asks to quit
void press_close_button(EDITOR *editor);

// Opens the sources file at path in place of the gradient being edited, at
// the canvas size its size line gives (640x480 without one; with a
// background, the background's size stays), and notes its
// stamp. On failure, says why and keeps what is being edited. Returns
// whether it opened.
bool open_gradient_file(EDITOR *editor, const std::string &path);

// Reads the PNG picture at path whole (background.h) and lays the light
// over it from now on, by the blend chosen; the canvas takes its size. On
// failure (a picture that cannot be read, is larger than EDIT_MAX_SIDE a
// side or than BACKGROUND_MAX_BYTES, or of 16 bits while linear light is
// chosen), says why and keeps what was there. Returns whether it opened.
bool open_background_file(EDITOR *editor, const std::string &path);

// A file's name without its folder, fit for the status bar.
std::string shown_name(const std::string &path);

// Whether there are changes that are not saved.
bool has_unsaved_changes(const EDITOR &editor);

// The window's title: "velmora-edit - NAME", with " *" while there are
// unsaved changes.
std::string window_title(const EDITOR &editor);

// The PNG file that Ctrl+E writes for a sources file: its name with the
// extension replaced by .png (or .png added where there is none).
std::string picture_path(const std::string &sources_path);

// What the canvas shows, as the canvas calls take it: the classic arithmetic,
// or the fine one dithered (as 8-bit codes; its 16-bit export needs none).
GRADIENT_OPTIONS view_options(const EDITOR &editor, int depth = 8);

// The fine preview in words for the status bar and an export's message
// ("" for the classic picture): ", fine", ", dithered" or ", 16-bit", and
// ", linear light" where chosen.
std::string fine_words(const EDITOR &editor, int depth);

// The background in words for the status bar and an export's message (""
// without one): ", over NAME, BLEND".
std::string background_words(const EDITOR &editor);

namespace velmora {
class PNG_READER;
}

// Opens the background's file for an export into reader: "" where there is
// no background or it opened as it was read, else why not (it changed on
// disk since, or cannot be read).
std::string open_export_background(const EDITOR &editor, velmora::PNG_READER *reader);

// Whether F3 may not turn linear light on: the background has 16 bits a
// channel, which the engine does not decode to linear light. Says so.
bool linear_light_refused(EDITOR *editor);

#endif // VELMORA_EDIT_EDITOR_H
