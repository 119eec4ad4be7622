// The status bar's text: the last message, what new sources are made of and
// how the picture is coming on, the selected source, the view (and the
// picture under the light), and the
// sources that reach everywhere alike. Every line is wrapped to the window's
// width at spaces; the message is always shown whole, and the other lines
// make room for it, the last ones first.
#ifndef VELMORA_EDIT_STATUS_BAR_H
#define VELMORA_EDIT_STATUS_BAR_H

#include "edit/editor.h"
#include "edit/live_picture.h"

#include <cstddef>
#include <string>
#include <vector>

// The most lines the status bar has.
const std::size_t STATUS_LINES = 6;

// The text cut into lines of at most `columns` characters, at spaces where
// it has them (a word longer than a line is cut where the line ends).
std::vector<std::string> wrap_text(const std::string &text, std::size_t columns);

// The status bar's lines, each at most `columns` characters, at most
// STATUS_LINES of them. The first lines are the message's (or the hint "F1:
// keys and mouse" without one).
std::vector<std::string> status_lines(const EDITOR &editor, const PICTURE_STATUS &picture, std::size_t columns);

// How many of the status bar's first lines are the message's.
std::size_t message_line_count(const EDITOR &editor, std::size_t columns);

#endif // VELMORA_EDIT_STATUS_BAR_H
