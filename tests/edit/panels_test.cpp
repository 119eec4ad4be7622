// The colour picker and the value form without a window, driven through the
// key table as the keyboard drives them (run_key, and type_key for what no
// command takes) and through the mouse's actions at window positions: what
// each changes, that each change is one step to undo, and that what does not
// read is refused without a change.

#include <gtest/gtest.h>

#include <allegro.h>

#include <string>

#include "edit/colour.h"
#include "edit/editor.h"
#include "edit/key_bindings.h"
#include "edit/mouse_routing.h"

namespace {

using velmora::SOURCE;
using SOURCES = std::vector<SOURCE>;

const SOURCE WHITE_POINT = {GS_POINT, 100, 80, 255, 255, 255, 160};
const SOURCE BAND = {GS_HLINE, 0, 150, 10, 20, 30, 40};

struct Panels : ::testing::Test {
   EDITOR e;
   void SetUp() override
   {
      start_editor(&e, {WHITE_POINT, BAND}, "", 640, 480);
      set_view_area(&e, 704, 544, 32);
   }
   void key(int scancode, bool ctrl = false, bool shift = false) { ASSERT_TRUE(run_key(&e, scancode, ctrl, shift)); }
   void type(const std::string &text)
   {
      for (char c : text)
         EXPECT_TRUE(type_key(&e, c)) << c;
   }
   void select(std::size_t index)
   {
      select_source(&e, index);
      ASSERT_EQ(e.selected, index);
   }
   // A window position in one of the picker's parts.
   int picker_x(const PICKER_BOX &part, int offset) const { return e.picker.left + part.left + offset; }
   int picker_y(const PICKER_BOX &part, int offset) const { return e.picker.top + part.top + offset; }
};

TEST_F(Panels, TypedHexColoursTheSelectedSourceAsOneStep)
{
   select(0);
   key(KEY_C);
   ASSERT_TRUE(e.picker.open);
   type("#3a7bd5");
   type("9"); // a seventh digit is not taken
   EXPECT_EQ(e.picker.typed, "#3A7BD5");
   key(KEY_ENTER);
   EXPECT_FALSE(e.picker.open);
   EXPECT_EQ(e.document.sources[0], (SOURCE{GS_POINT, 100, 80, 0x3A, 0x7B, 0xD5, 160}));
   EXPECT_EQ(e.document.done.size(), 1u);
   EXPECT_EQ(e.message, "source 1: #3A7BD5");
   undo_change(&e);
   EXPECT_EQ(e.document.sources[0], WHITE_POINT);

   // Not six digits: refused, nothing changes, the picker stays open.
   key(KEY_C);
   type("12g4");
   key(KEY_BACKSPACE);
   EXPECT_EQ(e.picker.typed, "12") << "the g not taken, the 4 erased";
   key(KEY_ENTER);
   EXPECT_TRUE(e.picker.open);
   EXPECT_TRUE(e.message_is_problem);
   EXPECT_EQ(e.document.sources[0], WHITE_POINT);
   key(KEY_ESC);
   EXPECT_FALSE(e.picker.open);
}

TEST_F(Panels, WithNothingSelectedThePickerColoursNewSources)
{
   key(KEY_C);
   type("102030");
   key(KEY_ENTER);
   EXPECT_EQ(e.brush.r, 0x10);
   EXPECT_EQ(e.brush.g, 0x20);
   EXPECT_EQ(e.brush.b, 0x30);
   EXPECT_TRUE(e.document.done.empty());
}

// A drag in the square previews on the way and is one step at the release;
// the hue bar turns the hue; the keys of the canvas do not act meanwhile.
TEST_F(Panels, TheSquareAndTheBarAreOneStepADrag)
{
   select(0);
   key(KEY_C);
   EXPECT_FALSE(run_key(&e, KEY_Q, false, false)) << "Q is no key of the picker";
   press_left(&e, picker_x(PICKER_HUE_BAR, 4), picker_y(PICKER_HUE_BAR, 0)); // hue 0: red
   release_left(&e);
   EXPECT_TRUE(e.document.done.empty()) << "white has no hue: the same colour, no step";
   press_left(&e, picker_x(PICKER_SQUARE, 0), picker_y(PICKER_SQUARE, 0)); // no saturation: white
   move_pointer(&e, picker_x(PICKER_SQUARE, 60), picker_y(PICKER_SQUARE, 30));
   move_pointer(&e, picker_x(PICKER_SQUARE, PICKER_SQUARE.width - 1), picker_y(PICKER_SQUARE, 0));
   EXPECT_EQ(e.document.sources[0].g, 0) << "previewed on the way";
   EXPECT_TRUE(e.document.done.empty()) << "but not yet a step";
   release_left(&e);
   EXPECT_EQ(e.document.done.size(), 1u);
   const SOURCE &s = e.document.sources[0];
   EXPECT_TRUE((COLOUR{s.r, s.g, s.b}) == (COLOUR{255, 0, 0})) << "full saturation and value at hue 0";
   undo_change(&e);
   EXPECT_EQ(e.document.sources[0], WHITE_POINT) << "the whole drag undone at once";

   // Beyond the square, the drag keeps to its edge.
   press_left(&e, picker_x(PICKER_SQUARE, 10), picker_y(PICKER_SQUARE, 10));
   move_pointer(&e, picker_x(PICKER_SQUARE, 500), picker_y(PICKER_SQUARE, 500));
   release_left(&e);
   EXPECT_EQ(e.document.sources[0].r, 0) << "value 0 at the bottom: black";

   // A click outside the picker closes it and does nothing else.
   const std::size_t count = e.document.sources.size();
   press_left(&e, 300, 300);
   release_left(&e);
   EXPECT_FALSE(e.picker.open);
   EXPECT_EQ(e.document.sources.size(), count);
}

TEST_F(Panels, TheEyedropperTakesThePicturesColourUnderTheNextClick)
{
   std::vector<std::pair<int, int>> asked;
   e.colour_at = [&asked](int x, int y, COLOUR *colour) {
      asked.push_back({x, y});
      if (x < 32)
         return false; // beside the canvas
      *colour = {x & 255, y & 255, 7};
      return true;
   };
   select(1);
   key(KEY_C);
   key(KEY_I);
   EXPECT_TRUE(e.picker.eyedropper);
   press_left(&e, 200, 90);
   release_left(&e);
   EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{200, 90}}));
   EXPECT_EQ(e.document.sources[1], (SOURCE{GS_HLINE, 0, 150, 200, 90, 7, 40}));
   EXPECT_EQ(e.document.done.size(), 1u);
   EXPECT_EQ(e.message, "took #C85A07 from the picture");
   EXPECT_TRUE(e.picker.open) << "the picker stays, the eyedropper is used up";
   EXPECT_FALSE(e.picker.eyedropper);

   // By its button, and beside the canvas: nothing taken.
   press_left(&e, picker_x(PICKER_EYEDROPPER, 2), picker_y(PICKER_EYEDROPPER, 2));
   release_left(&e);
   EXPECT_TRUE(e.picker.eyedropper);
   press_left(&e, 10, 300);
   release_left(&e);
   EXPECT_TRUE(e.message_is_problem);
   EXPECT_EQ(e.document.done.size(), 1u);
}

TEST_F(Panels, TheFormAppliesEveryFieldAsOneStep)
{
   select(0);
   key(KEY_ENTER);
   ASSERT_TRUE(e.form.open);
   EXPECT_EQ(e.form.fields[FORM_KIND], "point");
   EXPECT_EQ(e.form.fields[FORM_COLOUR], "#FFFFFF");
   const struct {
      int field;
      const char *text;
   } typed[] = {{FORM_X, "-40"}, {FORM_Y, "700"}, {FORM_COLOUR, "58 123 213"}, {FORM_RADIUS, "2000"}};
   for (const auto &t : typed) {
      while (e.form.focus != t.field)
         key(KEY_TAB);
      while (!e.form.fields[t.field].empty())
         key(KEY_BACKSPACE);
      type(t.text);
   }
   EXPECT_FALSE(run_key(&e, KEY_Z, true, false)) << "Ctrl+Z is no key of the form";
   key(KEY_ENTER);
   EXPECT_FALSE(e.form.open);
   EXPECT_EQ(e.document.sources[0], (SOURCE{GS_POINT, -40, 700, 58, 123, 213, 2000}));
   EXPECT_EQ(e.document.done.size(), 1u);
   undo_change(&e);
   EXPECT_EQ(e.document.sources[0], WHITE_POINT);

   // The kind too: a point becomes ambient light of 30 %.
   key(KEY_ENTER);
   e.form.fields[FORM_KIND] = "Ambient";
   e.form.fields[FORM_X] = "30";
   EXPECT_STREQ(form_label(e.form, FORM_X), "intensity %");
   key(KEY_ENTER);
   EXPECT_EQ(e.document.sources[0], (SOURCE{GS_AMBIENT, 30, 80, 255, 255, 255, 160}));
}

// The curve is typed by its name, in any case, and shown by its name.
TEST_F(Panels, TheFormTypesTheCurveByName)
{
   const struct {
      const char *typed;
      int curve;
   } cases[] = {
      {"smooth", GRADIENT_CURVE_SMOOTH}, {"SHARP", GRADIENT_CURVE_SHARP}, {"Soft", GRADIENT_CURVE_SOFT},
      {" light ", GRADIENT_CURVE_LIGHT}, {"linear", GRADIENT_CURVE_LINEAR},
   };
   select(1); // the band
   for (const auto &c : cases) {
      key(KEY_ENTER);
      key(KEY_UP); // round to the last field: the curve
      ASSERT_EQ(e.form.focus, FORM_CURVE);
      EXPECT_STREQ(form_label(e.form, FORM_CURVE), "curve");
      while (!e.form.fields[FORM_CURVE].empty())
         key(KEY_BACKSPACE);
      type(c.typed);
      key(KEY_ENTER);
      ASSERT_FALSE(e.form.open) << c.typed << ": " << e.form.problem;
      SOURCE band = BAND;
      band.curve = c.curve;
      EXPECT_EQ(e.document.sources[1], band) << c.typed;
   }
   EXPECT_EQ(e.document.done.size(), 5u) << "one step each";

   // Opened again, the form shows the source's curve by its name; applied,
   // the message names it too.
   e.document.sources[1].curve = GRADIENT_CURVE_SOFT;
   key(KEY_ENTER);
   EXPECT_EQ(e.form.fields[FORM_CURVE], "soft");
   key(KEY_ENTER);
   EXPECT_EQ(e.message, "source 2: hline at row 150, #0A141E, radius 40, soft");
}

// A field that does not read keeps the form open, says why, takes the
// cursor, and changes nothing; Esc then closes it without a change.
TEST_F(Panels, TheFormRefusesWhatDoesNotRead)
{
   const struct {
      int field;
      const char *text;
      const char *problem;
   } cases[] = {
      {FORM_KIND, "spot", "kind: ambient, point, hline, vline or a whole number"},
      {FORM_X, "12.5", "x: a whole number"},
      {FORM_Y, "3000000000", "y: a whole number"},
      {FORM_COLOUR, "#12345", "colour: #RRGGBB, or R G B from 0 to 255"},
      {FORM_RADIUS, "-1", "radius: a whole number, 0 or more"},
      {FORM_RADIUS, "", "radius: a whole number, 0 or more"},
      {FORM_CURVE, "bright", "curve: linear, smooth, sharp, soft or light"},
      {FORM_CURVE, "smoothly", "curve: linear, smooth, sharp, soft or light"},
      {FORM_CURVE, "", "curve: linear, smooth, sharp, soft or light"},
   };
   select(0);
   for (const auto &c : cases) {
      key(KEY_ENTER);
      e.form.fields[c.field] = c.text;
      e.form.focus = FORM_KIND;
      key(KEY_ENTER);
      EXPECT_TRUE(e.form.open) << c.text;
      EXPECT_EQ(e.form.problem, c.problem) << c.text;
      EXPECT_EQ(e.form.focus, c.field) << c.text;
      key(KEY_ESC);
      EXPECT_FALSE(e.form.open);
      EXPECT_EQ(e.document.sources[0], WHITE_POINT) << c.text;
   }
   EXPECT_TRUE(e.document.done.empty());

   // An ambient source's intensity is 0..100.
   start_editor(&e, {{GS_AMBIENT, 40, 0, 1, 2, 3, 0}}, "", 640, 480);
   select(0);
   key(KEY_ENTER);
   e.form.fields[FORM_X] = "101";
   key(KEY_ENTER);
   EXPECT_EQ(e.form.problem, "intensity: a whole number from 0 to 100");

   // Ambient light has no fall-off: linear only, whether it was ambient
   // already or is typed ambient now.
   const SOURCE SMOOTH_POINT = {GS_POINT, 10, 20, 1, 2, 3, 50, GRADIENT_CURVE_SMOOTH};
   const struct {
      SOURCE source;
      int field;
      const char *text;
   } ambient_cases[] = {
      {{GS_AMBIENT, 40, 0, 1, 2, 3, 0}, FORM_CURVE, "smooth"},
      {{GS_AMBIENT, 40, 0, 1, 2, 3, 0}, FORM_CURVE, "LIGHT"},
      {SMOOTH_POINT, FORM_KIND, "ambient"},
   };
   for (const auto &c : ambient_cases) {
      start_editor(&e, {c.source}, "", 640, 480);
      select(0);
      key(KEY_ENTER);
      e.form.fields[c.field] = c.text;
      e.form.fields[FORM_X] = "40";
      key(KEY_ENTER);
      EXPECT_TRUE(e.form.open) << c.text;
      EXPECT_EQ(e.form.problem, "curve: linear only, as ambient light has no fall-off") << c.text;
      EXPECT_EQ(e.form.focus, FORM_CURVE) << c.text;
      EXPECT_EQ(e.document.sources[0], c.source) << c.text;
   }

   // With nothing selected there is no form, only a word why.
   select_source(&e, NO_SOURCE);
   key(KEY_ESC);
   key(KEY_ENTER);
   EXPECT_FALSE(e.form.open);
   EXPECT_NE(e.message.find("no source selected"), std::string::npos);
}

} // namespace
