// The mouse on the canvas without a window, as its routing hands it over:
// what a click adds, what a drag moves (past the canvas's edge, and back by
// a marker), the wheel, the help eating a click, hidden handles, and the view
// fitted, zoomed and panned.

#include <gtest/gtest.h>

#include <allegro.h>

#include "edit/key_bindings.h"
#include "editing.h"

namespace {

using velmora::SOURCE;
using SOURCES = std::vector<SOURCE>;

TEST_F(Editing, AClickAddsTheChosenKindWithTheBrushAndSelectsIt)
{
   click(100, 80);
   EXPECT_EQ(e.document.sources, (SOURCES{WHITE_POINT_AT_100_80})) << "defaults: point, white, 160";
   EXPECT_EQ(e.selected, 0u);
   EXPECT_TRUE(has_unsaved_changes(e));

   const struct {
      int kind, x, y;
      SOURCE added;
   } kinds[] = {
      {GS_AMBIENT, 30, 30, {GS_AMBIENT, 50, 0, 255, 255, 255, 0}}, // X is the intensity
      {GS_POINT, 40, 50, {GS_POINT, 40, 50, 255, 255, 255, 160}},
      {GS_HLINE, 60, 70, {GS_HLINE, 0, 70, 255, 255, 255, 160}},
      {GS_VLINE, 80, 90, {GS_VLINE, 80, 0, 255, 255, 255, 160}},
   };
   for (const auto &k : kinds) {
      choose_kind(&e, k.kind);
      click(k.x, k.y);
      EXPECT_EQ(e.document.sources.back(), k.added) << "kind " << k.kind;
      EXPECT_EQ(e.selected, e.document.sources.size() - 1);
   }
   // Outside the canvas (the status bar), nothing is added.
   click(10, 240);
   click(-1, 10);
   EXPECT_EQ(e.document.sources.size(), 5u);
}

TEST_F(Editing, ADragMovesItsSourceByItsKindAsOneStep)
{
   start_editor(&e, {{GS_POINT, 100, 80, 1, 2, 3, 50}, {GS_HLINE, 0, 150, 4, 5, 6, 20}, {GS_VLINE, 250, 0, 7, 8, 9, 20}},
                "", 320, 240);
   // Grabbed 3 pixels off its centre, the point keeps that offset.
   press_left(&e, 103, 82);
   for (int step = 1; step <= 10; step++)
      move_pointer(&e, 103 + step * 5, 82 + step * 2);
   EXPECT_EQ(e.document.sources[0].x, 150);
   EXPECT_EQ(e.document.sources[0].y, 100);
   EXPECT_TRUE(e.document.done.empty()) << "nothing recorded before the release";
   release_left(&e);
   EXPECT_EQ(e.document.done.size(), 1u);

   // A line moves across itself only, past the canvas's edge too, grabbed
   // anywhere along it or by its knob.
   press_left(&e, 200, 151); // along the horizontal line, a pixel off
   move_pointer(&e, 300, 400);
   release_left(&e);
   EXPECT_EQ(e.document.sources[1], (SOURCE{GS_HLINE, 0, 399, 4, 5, 6, 20}));
   press_left(&e, 249, 3); // the vertical line's knob at the top edge
   move_pointer(&e, 20, 200);
   release_left(&e);
   EXPECT_EQ(e.document.sources[2], (SOURCE{GS_VLINE, 21, 0, 7, 8, 9, 20}));
   EXPECT_EQ(e.document.done.size(), 3u);

   undo_change(&e);
   undo_change(&e);
   undo_change(&e);
   EXPECT_EQ(e.document.sources[0], (SOURCE{GS_POINT, 100, 80, 1, 2, 3, 50}));
   EXPECT_FALSE(has_unsaved_changes(e));

   // Pressing on empty canvas adds a source there, and dragging places it:
   // one step, undone at once.
   press_left(&e, 200, 200);
   move_pointer(&e, 210, 190);
   release_left(&e);
   EXPECT_EQ(e.document.sources.back(), (SOURCE{GS_POINT, 210, 190, 1, 2, 3, 50}))
      << "the last source touched gave the brush its colour and radius";
   undo_change(&e);
   EXPECT_EQ(e.document.sources.size(), 3u) << "one undo takes the placed source away";
   EXPECT_FALSE(has_unsaved_changes(e));
   redo_change(&e);
   EXPECT_EQ(e.document.sources.back(), (SOURCE{GS_POINT, 210, 190, 1, 2, 3, 50}));
}

// With a margin around the canvas (as in the window), a source beyond the
// view has a marker at the view's edge; grabbed there, it follows the
// pointer back onto the canvas. Dragged into the margin, a source goes past
// the canvas's edge. A click in the margin adds nothing.
TEST_F(Editing, SourcesBeyondTheViewComeBackByTheirMarkers)
{
   const SOURCE far_point = {GS_POINT, -400, -300, 255, 0, 0, 300}, low_band = {GS_HLINE, 0, 900, 0, 0, 255, 50};
   start_editor(&e, {far_point, low_band}, "", 320, 240);
   set_view_area(&e, 384, 304, 32); // the canvas at 32, 32, at 100 %
   const HANDLE marker = handle_of(far_point, e.view);
   EXPECT_TRUE(marker.at_edge);
   EXPECT_EQ(marker.x, EDGE_INSET);
   EXPECT_EQ(marker.y, EDGE_INSET);
   press_left(&e, marker.x, marker.y);
   EXPECT_EQ(e.selected, 0u);
   move_pointer(&e, 132, 112);
   release_left(&e);
   EXPECT_EQ(e.document.sources[0], (SOURCE{GS_POINT, 100, 80, 255, 0, 0, 300}));
   EXPECT_FALSE(handle_of(e.document.sources[0], e.view).at_edge);

   const HANDLE band_marker = handle_of(low_band, e.view);
   EXPECT_TRUE(band_marker.at_edge);
   EXPECT_EQ(band_marker.y, 304 - 1 - EDGE_INSET) << "at the bottom edge";
   press_left(&e, band_marker.x, band_marker.y);
   move_pointer(&e, 5, 232);
   release_left(&e);
   EXPECT_EQ(e.document.sources[1], (SOURCE{GS_HLINE, 0, 200, 0, 0, 255, 50}));

   press_left(&e, 133, 113); // the point, a pixel off its centre
   move_pointer(&e, 11, 6);  // into the margin
   release_left(&e);
   EXPECT_EQ(e.document.sources[0], (SOURCE{GS_POINT, -22, -27, 255, 0, 0, 300}));
   EXPECT_EQ(e.document.done.size(), 3u);
   undo_change(&e);
   undo_change(&e);
   undo_change(&e);
   EXPECT_EQ(e.document.sources, (SOURCES{far_point, low_band}));

   click(300, 290); // in the margin, on no handle
   EXPECT_EQ(e.document.sources.size(), 2u);
}

// A click while the help is shown closes it and does nothing else.
TEST_F(Editing, TheHelpClosesOnAClickAndEatsIt)
{
   for (auto press : {press_left, press_right}) {
      toggle_help(&e);
      ASSERT_TRUE(e.help_shown);
      press(&e, 100, 80);
      release_left(&e);
      EXPECT_FALSE(e.help_shown);
      EXPECT_TRUE(e.document.sources.empty()) << "no source added under the help";
   }
}

TEST_F(Editing, HiddenHandlesCannotBeGrabbed)
{
   click(100, 80);
   toggle_handles(&e);
   press_left(&e, 100, 80);
   move_pointer(&e, 50, 50);
   release_left(&e);
   EXPECT_EQ(e.document.sources.size(), 2u) << "the click added a source instead";
   EXPECT_EQ(e.document.sources[0], WHITE_POINT_AT_100_80);
}

TEST_F(Editing, TheWheelResizesThePointedOrSelectedSourceOrTheBrush)
{
   click(100, 80);
   click(200, 150);
   ASSERT_EQ(e.selected, 1u);
   turn_wheel(&e, 101, 79, 2, false); // over the first, not selected
   EXPECT_EQ(e.document.sources[0].radius, 176);
   EXPECT_EQ(e.selected, 0u) << "the source turned is selected";
   turn_wheel(&e, 10, 10, -3, true); // over nothing: the selected one, by 1
   EXPECT_EQ(e.document.sources[0].radius, 173);
   EXPECT_EQ(e.brush.radius, 173);
   turn_wheel(&e, 10, 10, -100, false);
   EXPECT_EQ(e.document.sources[0].radius, 0) << "never below 0";
   EXPECT_EQ(e.document.done.size(), 5u) << "each turn is a step";

   // An ambient source's size is its intensity: 5 a notch, 1 with Shift, 0..100.
   choose_kind(&e, GS_AMBIENT);
   click(5, 5);
   turn_wheel(&e, 5, 5, 3, false);
   EXPECT_EQ(e.document.sources.back().x, 65);
   turn_wheel(&e, 5, 5, 100, true);
   EXPECT_EQ(e.document.sources.back().x, 100);

   // With nothing selected, the brush.
   delete_selected(&e);
   ASSERT_EQ(e.selected, NO_SOURCE);
   choose_kind(&e, GS_POINT);
   turn_wheel(&e, 300, 200, 1, false);
   EXPECT_EQ(e.brush.radius, 8);
}

// The view fits a canvas larger than itself, 100 % shows one window pixel a
// canvas pixel, the wheel with Ctrl zooms about the pointer, and the middle
// button or Space with the left one moves the view without touching a source.
TEST_F(Editing, TheViewFitsZoomsAndPans)
{
   start_editor(&e, {}, "", 2000, 1500);
   set_view_area(&e, 1064, 814, 32);
   EXPECT_EQ(zoom_percent(e.view), 50);
   click(32 + 100, 32 + 50);
   EXPECT_EQ(e.document.sources.back().x, 200);
   EXPECT_EQ(e.document.sources.back().y, 100);

   ASSERT_TRUE(run_key(&e, KEY_1, true, false));
   EXPECT_EQ(zoom_percent(e.view), 100);
   for (int x : {0, 1, 2, 500})
      EXPECT_EQ(plane_x(e.view, x + 1) - plane_x(e.view, x), 1) << "one pixel for one at 100 %";
   ASSERT_TRUE(run_key(&e, KEY_0, true, false));
   EXPECT_EQ(zoom_percent(e.view), 50);
   EXPECT_EQ(e.view.origin_x, 32);

   const long long px = plane_x(e.view, 300), py = plane_y(e.view, 200);
   zoom_wheel(&e, 300, 200, 3);
   EXPECT_EQ(zoom_percent(e.view), 150);
   EXPECT_EQ(plane_x(e.view, 300), px) << "what was under the pointer stays there";
   EXPECT_EQ(plane_y(e.view, 200), py);
   ASSERT_TRUE(run_key(&e, KEY_MINUS, true, false));
   EXPECT_EQ(zoom_percent(e.view), 100);

   const long long origin_x = e.view.origin_x, origin_y = e.view.origin_y;
   press_middle(&e, 400, 400);
   move_pointer(&e, 350, 380);
   release_middle(&e);
   EXPECT_EQ(e.view.origin_x, origin_x - 50);
   EXPECT_EQ(e.view.origin_y, origin_y - 20);
   hold_space(&e, true);
   press_left(&e, 400, 400);
   move_pointer(&e, 410, 400);
   release_left(&e);
   hold_space(&e, false);
   EXPECT_EQ(e.view.origin_x, origin_x - 40);
   EXPECT_EQ(e.document.sources.size(), 1u) << "panning adds no source";

   // However far it is dragged, some of the canvas stays in the view.
   press_middle(&e, 500, 400);
   move_pointer(&e, 500 - 100000, 400);
   release_middle(&e);
   EXPECT_GT(window_edge_x(e.view, 2000), 0);
}

} // namespace
