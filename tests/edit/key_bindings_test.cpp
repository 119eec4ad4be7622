// The key table without a window: every key binding through run_key(), as
// the keyboard calls it, against a hand-written account of what it does; the
// modifiers each key needs; and the keys the guide and the manual page list.

#include <gtest/gtest.h>

#include <allegro.h>

#include <set>
#include <sstream>
#include <tuple>

#include "edit/key_bindings.h"
#include "editing.h"
#include "files/sources_file.h"
#include "support/tool_process.h"

// <sys/ttydefaults.h>, which the system headers above bring in, has a CTRL() of its own.
#undef CTRL

namespace {

using velmora::SOURCE;
using SOURCES = std::vector<SOURCE>;

// run_key() tells whether the key has a command with these modifiers, not whether the command
// succeeded. The clicked source starts with red 255, hence 255 - 8 = 247 and, with Shift, 247 - 1
// = 246.
TEST_F(Editing, KeysNeedTheirModifiers)
{
   click(100, 80);
   ASSERT_TRUE(run_key(&e, KEY_A, false, false)); // red down by 8
   EXPECT_EQ(e.document.sources[0].r, 247);
   ASSERT_TRUE(run_key(&e, KEY_A, false, true)); // with Shift, by 1
   EXPECT_EQ(e.document.sources[0].r, 246);
   EXPECT_FALSE(run_key(&e, KEY_A, true, false)) << "Ctrl+A is no command";
   // Each press is a step of its own, so this undo takes back the Shift press alone: 246 returns
   // to 247, not to 255.
   ASSERT_TRUE(run_key(&e, KEY_Z, true, false)); // Ctrl+Z undoes, Z alone does nothing
   EXPECT_EQ(e.document.sources[0].r, 247);
   EXPECT_FALSE(run_key(&e, KEY_Z, false, false));
   // Ctrl+S saves, Ctrl+Shift+S asks where, S alone is green down.
   int asked = 0;
   e.ask_path = [&asked](const std::string &) {
      asked++;
      return std::string();
   };
   // With a path set, Ctrl+S must go there without asking. The folder does not exist, so no file
   // is left behind, and run_key() is still expected to return true.
   e.path = "/nonexistent-folder/x.txt";
   ASSERT_TRUE(run_key(&e, KEY_S, true, false));
   EXPECT_EQ(asked, 0);
   ASSERT_TRUE(run_key(&e, KEY_S, true, true));
   EXPECT_EQ(asked, 1);
   ASSERT_TRUE(run_key(&e, KEY_S, false, false));
   EXPECT_EQ(e.document.sources[0].g, 247);
}

// Every key binding, through run_key() as the keyboard calls it, on a small
// document, each against a hand-written account of what the key must do
// (not the program's table): a point (selected), ambient light and a
// horizontal line, with one change in the history (the point's red, 108 to
// 100), saved to a file of its own.
struct KeyPress {
   int scancode;
   bool ctrl, shift;
};

// What a test can see of the editor after a key.
struct Seen {
   // KeyEditor::seen() and key_base() both fill this struct by position, so the order of the
   // fields matters. A new field also needs a line in differences(), or no case compares it.
   SOURCES sources;
   std::size_t selected;
   BRUSH brush; // what new sources are made of
   bool handles_shown, help_shown, quitting, unsaved;
   ASKED question; // the question about unsaved changes that waits for the same key again
   std::string message;
   int asked; // how often the editor asked where to save
   bool picker_open, form_open;
   int form_focus;
   std::string form_field; // the text of the field with the cursor
   int zoom;               // in percent
   // These defaults let key_base() end its list at the zoom.
   bool fine_view = false, linear_light = false; // the preview chosen
};

struct KeyCase {
   const char *what;
   std::vector<KeyPress> keys;
   // A plain function pointer, so the lambdas in the table cannot capture anything. Each gets
   // key_base() and changes only what its keys change; whatever it leaves alone is thereby
   // expected to stay as it was.
   void (*expect)(Seen &seen); // the base as it must be after the keys
   // Also expected: the file saved under this name ("" none), and the picture
   // beside it.
   const char *saved_as = "";
   bool exported = false;
};

// The point as the setup leaves it: KeyEditor starts it with red 108 and takes 8 off, which is the
// one change in the history.
const SOURCE KEYS_POINT = {GS_POINT, 100, 80, 100, 100, 100, 50};
const SOURCE KEYS_AMBIENT = {GS_AMBIENT, 40, 0, 10, 20, 30, 0};
const SOURCE KEYS_LINE = {GS_HLINE, 0, 150, 200, 0, 0, 20};

const std::string QUIT_QUESTION = "unsaved changes - press Esc again to quit without saving, Ctrl+S to save";

// Ctrl and Shift together have no short form, so those cases write out all three values, as in
// {KEY_S, true, true}.
const KeyPress KEY(int scancode) { return {scancode, false, false}; }
const KeyPress SHIFT(int scancode) { return {scancode, false, true}; }
const KeyPress CTRL(int scancode) { return {scancode, true, false}; }

// A case reads: what is pressed, the keys in order, the difference from the base, then the file
// saved and whether a picture is exported. An empty lambda means that the keys must leave
// everything as the base has it, the message included. The history is not compared directly, so
// cases about steps follow their keys with Ctrl+Z. EveryBindingHasACase looks up the keyboard's
// bindings here, so a new binding needs a case too.
const KeyCase KEY_CASES[] = {
   {"1: ambient light next", {KEY(KEY_1)}, [](Seen &s) { s.brush.kind = GS_AMBIENT, s.message = "new sources: ambient"; }},
   {"2: points next", {KEY(KEY_2)}, [](Seen &s) { s.brush.kind = GS_POINT, s.message = "new sources: point"; }},
   {"3: horizontal lines next", {KEY(KEY_3)}, [](Seen &s) { s.brush.kind = GS_HLINE, s.message = "new sources: hline"; }},
   {"4: vertical lines next", {KEY(KEY_4)}, [](Seen &s) { s.brush.kind = GS_VLINE, s.message = "new sources: vline"; }},
   {"PgUp: the source before, round to the last", {KEY(KEY_PGUP)}, [](Seen &s) {
       // One before index 0 wraps to index 2. The brush takes the line's colour and radius, but
       // its kind and intensity stay, so new sources are still points.
       s.selected = 2, s.brush.r = 200, s.brush.g = 0, s.brush.b = 0, s.brush.radius = 20;
    }},
   {"PgDn: the source after", {KEY(KEY_PGDN)}, [](Seen &s) {
       // Ambient light has no radius, so the brush keeps 50 and takes the intensity instead, which
       // an ambient source holds in its x field.
       s.selected = 1, s.brush.r = 10, s.brush.g = 20, s.brush.b = 30, s.brush.intensity = 40;
    }},
   {"Left: 8 left", {KEY(KEY_LEFT)}, [](Seen &s) { s.sources[0].x = 92; }},
   {"Shift+Left: 1 left", {SHIFT(KEY_LEFT)}, [](Seen &s) { s.sources[0].x = 99; }},
   {"Right: 8 right", {KEY(KEY_RIGHT)}, [](Seen &s) { s.sources[0].x = 108; }},
   {"Up: 8 up", {KEY(KEY_UP)}, [](Seen &s) { s.sources[0].y = 72; }},
   {"Down: 8 down", {KEY(KEY_DOWN)}, [](Seen &s) { s.sources[0].y = 88; }},
   {"Shift+Down: 1 down", {SHIFT(KEY_DOWN)}, [](Seen &s) { s.sources[0].y = 81; }},
   {"Q: red up 8", {KEY(KEY_Q)}, [](Seen &s) { s.sources[0].r = s.brush.r = 108; }},
   {"Shift+Q: red up 1", {SHIFT(KEY_Q)}, [](Seen &s) { s.sources[0].r = s.brush.r = 101; }},
   {"A: red down 8", {KEY(KEY_A)}, [](Seen &s) { s.sources[0].r = s.brush.r = 92; }},
   {"W: green up 8", {KEY(KEY_W)}, [](Seen &s) { s.sources[0].g = s.brush.g = 108; }},
   {"S: green down 8", {KEY(KEY_S)}, [](Seen &s) { s.sources[0].g = s.brush.g = 92; }},
   {"Shift+S: green down 1", {SHIFT(KEY_S)}, [](Seen &s) { s.sources[0].g = s.brush.g = 99; }},
   {"E: blue up 8", {KEY(KEY_E)}, [](Seen &s) { s.sources[0].b = s.brush.b = 108; }},
   {"D: blue down 8", {KEY(KEY_D)}, [](Seen &s) { s.sources[0].b = s.brush.b = 92; }},
   {"=: radius up 8", {KEY(KEY_EQUALS)}, [](Seen &s) { s.sources[0].radius = s.brush.radius = 58; }},
   {"Shift+=: radius up 1", {SHIFT(KEY_EQUALS)}, [](Seen &s) { s.sources[0].radius = s.brush.radius = 51; }},
   {"-: radius down 8", {KEY(KEY_MINUS)}, [](Seen &s) { s.sources[0].radius = s.brush.radius = 42; }},
   {"keypad +: radius up 8", {KEY(KEY_PLUS_PAD)}, [](Seen &s) { s.sources[0].radius = s.brush.radius = 58; }},
   {"keypad -: radius down 8", {KEY(KEY_MINUS_PAD)}, [](Seen &s) { s.sources[0].radius = s.brush.radius = 42; }},
   {"F: the point falls off smooth", {KEY(KEY_F)}, [](Seen &s) {
       s.sources[0].curve = GRADIENT_CURVE_SMOOTH, s.message = "source 1: smooth fall-off";
    }},
   {"F twice: sharp", {KEY(KEY_F), KEY(KEY_F)}, [](Seen &s) {
       // The curves go round in a ring of five, from linear through smooth and sharp to light in
       // fourth place, and the fifth press is back at linear.
       s.sources[0].curve = GRADIENT_CURVE_SHARP, s.message = "source 1: sharp fall-off";
    }},
   {"F four times: light", {KEY(KEY_F), KEY(KEY_F), KEY(KEY_F), KEY(KEY_F)}, [](Seen &s) {
       s.sources[0].curve = GRADIENT_CURVE_LIGHT, s.message = "source 1: light fall-off";
    }},
   {"F five times: round to linear", {KEY(KEY_F), KEY(KEY_F), KEY(KEY_F), KEY(KEY_F), KEY(KEY_F)}, [](Seen &s) {
       // The source equals the base again, so the message is the only trace of the five presses.
       s.message = "source 1: linear fall-off";
    }},
   {"PgUp, F: a line falls off smooth too", {KEY(KEY_PGUP), KEY(KEY_F)}, [](Seen &s) {
       // Messages count sources from 1 while the selection counts from 0, so index 2 is called
       // source 3.
       s.selected = 2, s.brush.r = 200, s.brush.g = 0, s.brush.b = 0, s.brush.radius = 20;
       s.sources[2].curve = GRADIENT_CURVE_SMOOTH, s.message = "source 3: smooth fall-off";
    }},
   {"PgDn, F: ambient light has no curve, nothing changes", {KEY(KEY_PGDN), KEY(KEY_F)}, [](Seen &s) {
       // The selection and the brush change because of PgDn; F itself adds only the message that
       // says why nothing happened.
       s.selected = 1, s.brush.r = 10, s.brush.g = 20, s.brush.b = 30, s.brush.intensity = 40;
       s.message = "ambient light reaches everywhere alike: it has no fall-off curve";
    }},
   {"Delete, F: nothing selected", {KEY(KEY_DEL), KEY(KEY_F)}, [](Seen &s) {
       // Delete leaves nothing selected rather than moving on to a neighbour, so F finds no
       // source. The brush keeps the deleted point's values.
       s.sources = {KEYS_AMBIENT, KEYS_LINE}, s.selected = NO_SOURCE,
       s.message = "no source selected: select one to change its fall-off";
    }},
   {"F, Ctrl+Z: linear again, one step", {KEY(KEY_F), CTRL(KEY_Z)}, [](Seen &s) {
       // Undoing F gives back the linear curve of the base. The setup's own change is still in the
       // history, so the document stays unsaved.
       s.message = "undid changing source 1";
    }},
   {"F, F, Ctrl+Z: smooth again, one step a press", {KEY(KEY_F), KEY(KEY_F), CTRL(KEY_Z)}, [](Seen &s) {
       // Had the two presses been joined into one step, this undo would have gone all the way back
       // to linear.
       s.sources[0].curve = GRADIENT_CURVE_SMOOTH, s.message = "undid changing source 1";
    }},
   {"F, Ctrl+Z, Ctrl+Y: smooth redone", {KEY(KEY_F), CTRL(KEY_Z), CTRL(KEY_Y)}, [](Seen &s) {
       s.sources[0].curve = GRADIENT_CURVE_SMOOTH, s.message = "redid changing source 1";
    }},
   {"F, Ctrl+S: saved with its curve", {KEY(KEY_F), CTRL(KEY_S)}, [](Seen &s) {
       s.sources[0].curve = GRADIENT_CURVE_SMOOTH, s.unsaved = false, s.message = "saved 3 sources to keys.txt";
    }, "keys.txt"},
   {"PgDn then =: ambient intensity up 5", {KEY(KEY_PGDN), KEY(KEY_EQUALS)}, [](Seen &s) {
       // Intensity moves by 5 where a radius moves by 8: 40 + 5 = 45, in both the source's x and
       // the brush.
       s.selected = 1, s.sources[1].x = 45, s.brush.r = 10, s.brush.g = 20, s.brush.b = 30, s.brush.intensity = 45;
    }},
   {"Delete: the selected source goes", {KEY(KEY_DEL)}, [](Seen &s) {
       s.sources = {KEYS_AMBIENT, KEYS_LINE}, s.selected = NO_SOURCE, s.message = "deleted source 1";
    }},
   {"keypad Delete: the same", {KEY(KEY_DEL_PAD)}, [](Seen &s) {
       s.sources = {KEYS_AMBIENT, KEYS_LINE}, s.selected = NO_SOURCE, s.message = "deleted source 1";
    }},
   {"Ctrl+Z: the last change undone", {CTRL(KEY_Z)}, [](Seen &s) {
       // This undoes the setup's own change: red returns from 100 to 108 and the brush follows the
       // selected source. The document is then as it was started, so it no longer counts as
       // unsaved.
       s.sources[0].r = s.brush.r = 108, s.unsaved = false, s.message = "undid changing source 1";
    }},
   {"Ctrl+Z, Ctrl+Y: and redone", {CTRL(KEY_Z), CTRL(KEY_Y)}, [](Seen &s) { s.message = "redid changing source 1"; }},
   {"Ctrl+S: saved to its file", {CTRL(KEY_S)}, [](Seen &s) {
       s.unsaved = false, s.message = "saved 3 sources to keys.txt";
    }, "keys.txt"},
   {"Ctrl+Shift+S: asked where, and saved there", {{KEY_S, true, true}}, [](Seen &s) {
       // The question is asked once although the editor has a path already, and the file goes to
       // the answer; keys.txt must not appear.
       s.asked = 1, s.unsaved = false, s.message = "saved 3 sources to elsewhere.txt";
    }, "elsewhere.txt"},
   {"Ctrl+E: the picture exported beside the file", {CTRL(KEY_E)}, [](Seen &s) {
       // An export is no save: the document stays unsaved, and the picture takes the name of the
       // sources file with .png.
       s.message = "exported keys.png (320x240)";
    }, "", true},
   {"Tab: the handles hidden", {KEY(KEY_TAB)}, [](Seen &s) { s.handles_shown = false; }},
   {"Tab twice: shown again", {KEY(KEY_TAB), KEY(KEY_TAB)}, [](Seen &) {}},
   {"F1: the help shown", {KEY(KEY_F1)}, [](Seen &s) { s.help_shown = true; }},
   {"F1, Esc: the help closed, nothing asked", {KEY(KEY_F1), KEY(KEY_ESC)}, [](Seen &) {}},
   {"F2: the fine preview", {KEY(KEY_F2)}, [](Seen &s) {
       s.fine_view = true, s.message = "fine preview: sums never truncated, dithered (F2 again: classic)";
    }},
   {"F2 twice: the classic picture again", {KEY(KEY_F2), KEY(KEY_F2)}, [](Seen &s) {
       s.message = "classic picture: sums truncated after every source";
    }},
   {"F3: linear light for the preview to come", {KEY(KEY_F3)}, [](Seen &s) {
       s.linear_light = true, s.message = "linear light for the fine preview (F2 shows it)";
    }},
   {"Esc: asks first", {KEY(KEY_ESC)}, [](Seen &s) { s.question = ASKED::QUIT, s.message = QUIT_QUESTION; }},
   {"Esc twice: quits", {KEY(KEY_ESC), KEY(KEY_ESC)}, [](Seen &s) { s.quitting = true; }},
   {"Ctrl+PgUp: the first source stays first", {CTRL(KEY_PGUP)}, [](Seen &s) {
       s.message = "source 1 is first in the list already";
    }},
   {"Ctrl+PgDn: the point one later in the list", {CTRL(KEY_PGDN)}, [](Seen &s) {
       // The selection follows the point from index 0 to index 1. The message counts from 1, so
       // that reads as source 1 becoming source 2.
       s.sources = {KEYS_AMBIENT, KEYS_POINT, KEYS_LINE}, s.selected = 1, s.message = "source 1 is now source 2 of 3";
    }},
   {"Ctrl+D: a copy of the point after it, 16 pixels aside", {CTRL(KEY_D)}, [](Seen &s) {
       // 100 + 16 = 116 across and 80 + 16 = 96 down. The copy goes in at index 1, right after its
       // original, and becomes the selected source.
       s.sources = {KEYS_POINT, {GS_POINT, 116, 96, 100, 100, 100, 50}, KEYS_AMBIENT, KEYS_LINE}, s.selected = 1,
       s.message = "source 2: a copy of source 1";
    }},
   {"C: the colour picker, for the point", {KEY(KEY_C)}, [](Seen &s) {
       s.picker_open = true, s.message = "colour of source 1";
    }},
   {"C, Enter: closed, nothing typed", {KEY(KEY_C), KEY(KEY_ENTER)}, [](Seen &) {}},
   {"C, keypad Enter: the same", {KEY(KEY_C), KEY(KEY_ENTER_PAD)}, [](Seen &) {}},
   {"C, Backspace: nothing typed to erase", {KEY(KEY_C), KEY(KEY_BACKSPACE)}, [](Seen &s) {
       s.picker_open = true, s.message = "colour of source 1";
    }},
   {"C, I: the eyedropper", {KEY(KEY_C), KEY(KEY_I)}, [](Seen &s) {
       s.picker_open = true, s.message = "click on the picture to take its colour";
    }},
   {"C, F1: the picker's keys", {KEY(KEY_C), KEY(KEY_F1)}, [](Seen &s) {
       // Opening the help clears the message that C had put up, while the picker stays open
       // underneath.
       s.picker_open = s.help_shown = true, s.message = "";
    }},
   {"C, Esc: closed", {KEY(KEY_C), KEY(KEY_ESC)}, [](Seen &s) { s.message = "colour of source 1"; }},
   {"Enter: the value form, for the point", {KEY(KEY_ENTER)}, [](Seen &s) {
       // The cursor starts in field 0, which holds the kind as a word.
       s.form_open = true, s.form_field = "point";
    }},
   {"keypad Enter: the same", {KEY(KEY_ENTER_PAD)}, [](Seen &s) { s.form_open = true, s.form_field = "point"; }},
   {"Enter, Tab: the next field", {KEY(KEY_ENTER), KEY(KEY_TAB)}, [](Seen &s) {
       s.form_open = true, s.form_focus = 1, s.form_field = "100";
    }},
   {"Enter, Shift+Tab: round to the last field, the curve", {KEY(KEY_ENTER), SHIFT(KEY_TAB)}, [](Seen &s) {
       // A point's form has six fields, 0 to 5, so one step back from field 0 lands on 5.
       s.form_open = true, s.form_focus = 5, s.form_field = "linear";
    }},
   {"Enter, Down: the next field", {KEY(KEY_ENTER), KEY(KEY_DOWN)}, [](Seen &s) {
       s.form_open = true, s.form_focus = 1, s.form_field = "100";
    }},
   {"Enter, Up: the field before, round to the curve", {KEY(KEY_ENTER), KEY(KEY_UP)}, [](Seen &s) {
       s.form_open = true, s.form_focus = 5, s.form_field = "linear";
    }},
   {"Enter, Backspace: a letter less", {KEY(KEY_ENTER), KEY(KEY_BACKSPACE)}, [](Seen &s) {
       // Only the text in the field changes; the source stays a point, since nothing is applied
       // before Enter.
       s.form_open = true, s.form_field = "poin";
    }},
   {"Enter twice: applied as it was, no step", {KEY(KEY_ENTER), KEY(KEY_ENTER)}, [](Seen &s) {
       // The colour 100, 100, 100 is 64 in hexadecimal for each channel, hence #646464.
       s.message = "source 1: point at 100, 80, #646464, radius 50";
    }},
   {"Enter, F1: the form's keys", {KEY(KEY_ENTER), KEY(KEY_F1)}, [](Seen &s) {
       s.form_open = s.help_shown = true, s.form_field = "point";
    }},
   {"Enter, Esc: closed", {KEY(KEY_ENTER), KEY(KEY_ESC)}, [](Seen &) {}},
   {"Ctrl+O: asks first", {CTRL(KEY_O)}, [](Seen &s) {
       s.question = ASKED::OPEN,
       s.message = "unsaved changes - press Ctrl+O again to open another file without saving them, Ctrl+S to save";
    }},
   {"Ctrl+O twice: nothing opened where nothing is chosen", {CTRL(KEY_O), CTRL(KEY_O)}, [](Seen &s) {
       // The second press answers the question, which is then no longer pending. With no file
       // chosen, the sources, the selection and the unsaved state must all survive.
       s.message = "nothing opened";
    }},
   {"Ctrl+B: no background where nothing is chosen", {CTRL(KEY_B)}, [](Seen &s) {
       s.message = "no background opened";
    }},
   {"Ctrl+Shift+B: no background to drop", {{KEY_B, true, true}}, [](Seen &s) {
       s.message = "no background picture: Ctrl+B opens one";
    }},
   {"B: no background to blend over", {KEY(KEY_B)}, [](Seen &s) {
       s.message = "no background picture: Ctrl+B opens one";
    }},
   {"Ctrl+N: asks first", {CTRL(KEY_N)}, [](Seen &s) {
       s.question = ASKED::NEW,
       s.message = "unsaved changes - press Ctrl+N again to start a new gradient without saving them, Ctrl+S to save";
    }},
   {"Ctrl+N twice: a new gradient", {CTRL(KEY_N), CTRL(KEY_N)}, [](Seen &s) {
       // The sources and the selection go, but the brush is expected to keep the values it took
       // from the point.
       s.sources = {}, s.selected = NO_SOURCE, s.unsaved = false,
       s.message = "a new gradient, 320x240: Ctrl+S asks for its name";
    }},
   {"Ctrl+=: zoomed in a step", {CTRL(KEY_EQUALS)}, [](Seen &s) { s.zoom = 150; }},
   {"Ctrl+keypad +: the same", {CTRL(KEY_PLUS_PAD)}, [](Seen &s) { s.zoom = 150; }},
   {"Ctrl+-: zoomed out a step", {CTRL(KEY_MINUS)}, [](Seen &s) { s.zoom = 66; }},
   {"Ctrl+keypad -: the same", {CTRL(KEY_MINUS_PAD)}, [](Seen &s) { s.zoom = 66; }},
   {"Ctrl+=, Ctrl+1: back to 100 %", {CTRL(KEY_EQUALS), CTRL(KEY_EQUALS), CTRL(KEY_1)}, [](Seen &) {}},
   {"Ctrl+-, Ctrl+0: fitted, 100 % for a canvas the view's size", {CTRL(KEY_MINUS), CTRL(KEY_0)}, [](Seen &) {}},
};

// The editor as the key cases find it, in a scratch folder of its own.
struct KeyEditor {
   // Declared before the editor because the constructor builds the document's path from it; as
   // members are destroyed in reverse order, the folder also outlasts the editor.
   Scratch scratch;
   EDITOR e;
   int asked = 0;

   KeyEditor()
   {
      // Only the path is given to the editor and no file is written, so the folder stays empty
      // until a key saves or exports.
      start_editor(&e, {{GS_POINT, 100, 80, 108, 100, 100, 50}, KEYS_AMBIENT, KEYS_LINE},
                   (scratch / "keys.txt").string(), 320, 240);
      // The lambda keeps a pointer to this object, so a KeyEditor must stay where it was made and
      // not be copied or moved.
      e.ask_path = [this](const std::string &) {
         asked++;
         return (scratch / "elsewhere.txt").string();
      };
      // With nothing selected, one step forward selects index 0 and loads the brush from it. The
      // change then takes red from 108 to 100 in both, adds the one step of history and makes the
      // document unsaved.
      select_neighbour(&e, +1);
      change_channel(&e, 0, -1, false);
      // Cleared so that a message found after the keys can only come from the keys.
      e.message.clear();
   }

   Seen seen() const
   {
      // The values stand in the order of the fields in Seen. The form's text is read only while
      // the form is open; otherwise it counts as empty, whatever the form held before.
      return {e.document.sources, e.selected,  e.brush,  e.handles_shown, e.help_shown, e.quitting,
              has_unsaved_changes(e), e.asked, e.message, asked,        e.picker.open, e.form.open,
              e.form.focus,       e.form.open ? e.form.fields[e.form.focus] : "", zoom_percent(e.view), e.fine_view, e.linear_light};
   }
};

// The base, as the key cases start from it.
Seen key_base()
{
   BRUSH brush;
   // These are the selected point's values after the setup. Kind and intensity keep the defaults
   // of BRUSH, since selecting a point touches neither.
   brush.r = brush.g = brush.b = 100;
   brush.radius = 50;
   return {{KEYS_POINT, KEYS_AMBIENT, KEYS_LINE}, 0, brush, true, false, false, true, ASKED::NOTHING, "", 0,
           false, false, 0, "", 100};
}

// Returns an empty string when the two agree, and otherwise names every field that differs, so
// that one failure shows all that a key did wrong. For the sources it prints just the list found.
std::string differences(const Seen &got, const Seen &want)
{
   std::ostringstream out;
   if (got.sources != want.sources) {
      out << "sources:";
      for (const SOURCE &s : got.sources)
         out << " [" << describe_source(s) << "]";
   }
   // Numbers, flags and enumerations are all widened to one type, so a single loop can compare and
   // print them.
   const struct {
      const char *name;
      long long got, want;
   } fields[] = {
      {"selected", (long long)got.selected, (long long)want.selected},
      {"kind of new sources", got.brush.kind, want.brush.kind},
      {"brush red", got.brush.r, want.brush.r},
      {"brush green", got.brush.g, want.brush.g},
      {"brush blue", got.brush.b, want.brush.b},
      {"brush radius", got.brush.radius, want.brush.radius},
      {"brush intensity", got.brush.intensity, want.brush.intensity},
      {"handles shown", got.handles_shown, want.handles_shown},
      {"help shown", got.help_shown, want.help_shown},
      {"question", int(got.question), int(want.question)},
      {"quitting", got.quitting, want.quitting},
      {"unsaved", got.unsaved, want.unsaved},
      {"asked", got.asked, want.asked},
      {"picker open", got.picker_open, want.picker_open},
      {"form open", got.form_open, want.form_open},
      {"form focus", got.form_focus, want.form_focus},
      {"zoom", got.zoom, want.zoom},
      {"fine view", got.fine_view, want.fine_view},
      {"linear light", got.linear_light, want.linear_light},
   };
   for (const auto &f : fields)
      if (f.got != f.want)
         out << " " << f.name << " " << f.got << " (expected " << f.want << ")";
   if (got.message != want.message)
      out << " message '" << got.message << "' (expected '" << want.message << "')";
   if (got.form_field != want.form_field)
      out << " form field '" << got.form_field << "' (expected '" << want.form_field << "')";
   return out.str();
}

TEST(KeyBindings, EveryKeyDoesWhatItSays)
{
   // Checked first, because a setup that differs from key_base() would make the cases below fail
   // for a reason that has nothing to do with their keys.
   EXPECT_EQ(differences(KeyEditor().seen(), key_base()), "") << "the base";
   for (const KeyCase &c : KEY_CASES) {
      // Each case gets a new editor and a new folder, so neither changes nor files carry over from
      // the case before.
      KeyEditor editor;
      for (const KeyPress &k : c.keys)
         EXPECT_TRUE(run_key(&editor.e, k.scancode, k.ctrl, k.shift)) << c.what;
      Seen want = key_base();
      c.expect(want);
      EXPECT_EQ(differences(editor.seen(), want), "") << c.what;
      std::vector<std::string> files;
      // True when the name has at least one character, that is, when the case expects a saved
      // file.
      if (*c.saved_as) {
         files.push_back(c.saved_as);
         SOURCES saved;
         // The file is read back through the program's own loader and compared with the expected
         // sources, so a curve or a value lost in saving shows up here.
         EXPECT_EQ(velmora::load_sources_file((editor.scratch / c.saved_as).string(), &saved).result,
                   velmora::SOURCES_LOADED::READ) << c.what;
         EXPECT_EQ(saved, want.sources) << c.what;
      }
      if (c.exported)
         files.push_back("keys.png");
      // The whole folder is compared, so a file that should not be there fails the case too. No
      // case both saves and exports, so at most one name is expected.
      EXPECT_EQ(editor.scratch.names(), files) << c.what << ": the files in the folder";
   }
}

// Keys with other modifiers than their own, and keys without a command, do
// nothing.
TEST(KeyBindings, OtherModifiersAreNoCommand)
{
   const KeyPress none[] = {CTRL(KEY_A), CTRL(KEY_Q), CTRL(KEY_DEL), CTRL(KEY_TAB), CTRL(KEY_2),
                            KEY(KEY_Z),  KEY(KEY_Y),  SHIFT(KEY_Z),  {KEY_E, true, true}, KEY(KEY_F5), CTRL(KEY_F2), CTRL(KEY_F3),
                            KEY(KEY_X),  KEY(KEY_BACKSPACE), KEY(KEY_I), CTRL(KEY_C)};
   // One editor serves all the keys, since none may change it. A key that did act would also show
   // in the checks of the keys after it.
   KeyEditor editor;
   for (const KeyPress &k : none) {
      EXPECT_FALSE(run_key(&editor.e, k.scancode, k.ctrl, k.shift))
         << "scancode " << k.scancode << (k.ctrl ? " with Ctrl" : "") << (k.shift ? " with Shift" : "");
      EXPECT_EQ(differences(editor.seen(), key_base()), "") << "scancode " << k.scancode;
   }
}

// Every binding the keyboard has is among the cases above.
TEST(KeyTable, EveryBindingHasACase)
{
   // Every key pressed in a case counts, not just the last one, so Ctrl+Z is covered by the cases
   // that use it after F as well.
   std::set<std::tuple<int, bool, bool>> cased;
   for (const KeyCase &c : KEY_CASES)
      for (const KeyPress &k : c.keys)
         cased.insert({k.scancode, k.ctrl, k.shift});
   for (std::size_t i = 0; i < COMMAND_COUNT; i++)
      for (const KEY_BINDING &k : COMMANDS[i].bindings) {
         // A scancode of 0 marks an unused place in a command's fixed list of bindings.
         if (!k.scancode)
            continue;
         // The table's modifiers are turned into the two flags of a KeyPress: PLAIN gives false,
         // false and CTRL_SHIFT gives true, true, while Ctrl alone gives true, false. A plain key
         // with Shift is not asked for, as it is the same binding.
         EXPECT_EQ(cased.count({k.scancode, k.modifiers != PLAIN, k.modifiers == CTRL_SHIFT}), 1u)
            << COMMANDS[i].keys << ": scancode " << k.scancode << " has no case in KEY_CASES";
      }
}

// No key does two things in one place, and every command of the keyboard has a key.
TEST(KeyTable, EveryKeyOnceEveryCommandReachable)
{
   // The context is part of the entry because one key may mean different things in different
   // places: Tab hides the handles on the canvas but moves to the next field in the form.
   std::set<std::tuple<int, int, int>> keys;
   for (std::size_t i = 0; i < COMMAND_COUNT; i++) {
      const COMMAND &c = COMMANDS[i];
      EXPECT_NE(*c.what, '\0') << c.keys;
      bool bound = false;
      for (const KEY_BINDING &k : c.bindings)
         if (k.scancode) {
            bound = true;
            // insert() reports false when the same context, scancode and modifiers are there
            // already, which means that two bindings claim one key.
            EXPECT_TRUE(keys.insert({int(c.context), k.scancode, int(k.modifiers)}).second) << c.keys << " shares a key";
         }
      // This holds both ways: a command with a function needs at least one key, and an entry
      // without a function must have none.
      EXPECT_EQ(bound, c.act != nullptr) << c.keys;
   }
}

} // namespace

namespace {

// The part of `text` between the lines `begin` and `end` is `expected`, the
// program's own table as the file writes it.
void expect_between_markers(const std::string &text, const std::string &begin, const std::string &end,
                            const std::string &expected, const std::string &file)
{
   // The begin marker is passed with its line break and the end marker without one, so the text
   // between them starts on a fresh line and must itself end with a line break.
   const std::string::size_type from = text.find(begin), to = text.find(end);
   const std::string table = "the program's table, to put between the markers:\n" + expected;
   // ASSERT_NE leaves this function at once, which keeps a position that was not found out of the
   // arithmetic below.
   ASSERT_NE(from, std::string::npos) << file << " has no " << begin << table;
   ASSERT_NE(to, std::string::npos) << file << " has no " << end << table;
   // With the begin marker at 100 and 30 characters long, and the end marker at 500, this compares
   // the 370 characters from position 130. A single differing space or line break fails it.
   EXPECT_EQ(text.substr(from + begin.size(), to - from - begin.size()), expected)
      << file << "'s keys differ from " << table;
}

// The editor's guide lists the table's keys, between its two markers.
TEST(KeyTable, TheGuideListsTheSameKeys)
{
   // The guide holds a copy of what help_markdown() returns, so a change to the key table fails
   // here until the new text, printed with the failure, is put between the markers.
   expect_between_markers(slurp(EDIT_GUIDE_FILE), "<!-- velmora-edit keys: begin -->\n",
                          "<!-- velmora-edit keys: end -->", help_markdown(), "docs/velmora-edit.md");
}

// So is the manual page's, between its two comment lines.
TEST(KeyTable, TheManualPageListsTheSameKeys)
{
   // In the manual page's source a line starting with a dot, a backslash and a double quote is a
   // comment, so the markers do not show on the page. The escapes here spell exactly those three
   // characters.
   expect_between_markers(slurp(MANUAL_PAGE_FILE), ".\\\" velmora-edit keys: begin\n",
                          ".\\\" velmora-edit keys: end", help_roff(), "the manual page");
}

} // namespace
