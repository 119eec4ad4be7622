// velmora-edit's window as the process tests see it: the layout they expect
// (stated here by hand, not taken from the program), and a running editor
// with its window found, to be driven with real keys and the pointer at
// canvas positions, and checked from window captures.
#ifndef VELMORA_TESTS_EDITOR_WINDOW_H
#define VELMORA_TESTS_EDITOR_WINDOW_H

#include <string>
#include <vector>

#include "sources/source.h"
#include "support/frame.h"
#include "support/velmora_process.h"

using SOURCES = std::vector<velmora::SOURCE>;

// The layout at 100 %: the canvas 32 pixels in from the window's top left
// (the margin, where markers and knobs lie), the window at least 640 x 480,
// the status bar the bottom 66 pixels, its first line 3 pixels down, 4 in.
const int CANVAS_LEFT = 32, CANVAS_TOP = 32;
const int MIN_WINDOW_WIDTH = 640, MIN_WINDOW_HEIGHT = 480;
const int STATUS_HEIGHT = 66, STATUS_TOP_MARGIN = 3, STATUS_LEFT_MARGIN = 4;
const int STATUS_BACKGROUND = 0x202020, STATUS_TEXT = 0xdcdcdc, PROBLEM_TEXT = 0xff7864;
const int HELP_BORDER = 0xa0a0a0;

// The question before unsaved changes are lost, as Esc asks it.
extern const std::string UNSAVED;

// A rectangle of a frame (empty where the frame is too small).
Frame part_of(const Frame &whole, int left, int top, int width, int height);

// One line of the status bar, `width` pixels wide, as it should look with
// this text in this colour.
Frame status_line_frame(const std::string &text, int width, int colour);

// A running editor with its window found and focused.
struct Editor {
   VelmoraProcess process;
   Window window = 0;
   int width, height; // the canvas

   Editor(const std::vector<std::string> &args, const std::string &title, int w = 320, int h = 240,
          Launch launch = {});

   // The close button pressed, and the program's loop round again: it drew
   // a frame and looked at the keys once more, so it did not quit.
   void close_once();

   // A key, with modifiers held ("Control_L", "Shift_L"), read and acted on.
   void type(const std::string &keysym, const std::vector<std::string> &modifiers = {});

   // Each character of the text as its key (letters, digits), read and acted on.
   void type_text(const std::string &text);

   // The pointer moved to the window position of canvas pixel (x, y) at 100 %.
   void point(int x, int y);

   // The pointer moved to canvas pixel (x, y) and a button clicked there.
   void click_at(int x, int y, int button = 1);

   // The canvas as the window shows it at 100 %.
   Frame canvas() const;

   // Waits for the canvas to show exactly the sources' picture, but where
   // the handle of the source at (x, y) is drawn: within `radius` of it, and
   // within 2 pixels of the circle of radius `reach` around it (its outline,
   // when it is selected); "" or the difference.
   std::string shows(const SOURCES &sources, int x = 0, int y = 0, int radius = -1, int reach = -1) const;

   // The canvas with the handles hidden (Tab), compared, and the handles shown again.
   std::string shows_exactly(const SOURCES &sources);

   bool titled(const std::string &title) const;

   // Waits for the status bar's first line to show the text in the colour.
   std::string says(const std::string &text, int colour = STATUS_TEXT) const;

   // The same for a message that takes the status bar's first lines.
   std::string says_lines(const std::vector<std::string> &lines, int colour = STATUS_TEXT) const;
};

#endif // VELMORA_TESTS_EDITOR_WINDOW_H
