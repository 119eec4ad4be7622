// The editor's actions on the canvas without a window, as the keys call
// them: colours, moves, sizes and the selection, deleting and undo keeping
// the selection on the right source, and duplicate and reorder.

#include <gtest/gtest.h>

#include <allegro.h>

#include "edit/key_bindings.h"
#include "editing.h"

namespace {

using velmora::SOURCE;
using SOURCES = std::vector<SOURCE>;

TEST_F(Editing, KeysRecolourMoveAndSelectByKind)
{
   start_editor(&e, {{GS_AMBIENT, 40, 0, 10, 20, 30, 0}, {GS_HLINE, 0, 100, 250, 0, 128, 5}}, "", 320, 240);
   change_channel(&e, 0, +1, false);
   EXPECT_EQ(e.brush.r, 255) << "with nothing selected, the brush alone";
   EXPECT_TRUE(e.document.done.empty());

   select_neighbour(&e, +1);
   EXPECT_EQ(e.selected, 0u);
   EXPECT_EQ(e.brush.intensity, 40) << "the brush takes the selected source's size";
   change_size(&e, +1, false);
   EXPECT_EQ(e.document.sources[0].x, 45);
   nudge(&e, 1, 0, false);
   EXPECT_EQ(e.document.sources[0].x, 45) << "ambient light has no position";

   select_neighbour(&e, +1);
   change_channel(&e, 0, +1, false); // 250 + 8, clamped
   change_channel(&e, 1, -1, true);  // 0 - 1, clamped
   change_channel(&e, 2, +1, true);
   EXPECT_EQ(e.document.sources[1], (SOURCE{GS_HLINE, 0, 100, 255, 0, 129, 5}));
   EXPECT_EQ(e.document.done.size(), 3u) << "a change that changes nothing is no step";
   nudge(&e, 1, 1, false); // a horizontal line moves up and down only
   nudge(&e, 0, -1, true);
   EXPECT_EQ(e.document.sources[1].x, 0);
   EXPECT_EQ(e.document.sources[1].y, 107);
   change_size(&e, -1, false);
   EXPECT_EQ(e.document.sources[1].radius, 0);

   select_neighbour(&e, +1);
   EXPECT_EQ(e.selected, 0u) << "wraps around";
   select_neighbour(&e, -1);
   EXPECT_EQ(e.selected, 1u);
}

TEST_F(Editing, DeletingAndUndoKeepTheSelectionOnTheRightSource)
{
   start_editor(&e, {{GS_POINT, 10, 10, 1, 1, 1, 9}, {GS_POINT, 50, 50, 2, 2, 2, 9}, {GS_POINT, 90, 90, 3, 3, 3, 9}},
                "", 320, 240);
   select_neighbour(&e, -1);
   ASSERT_EQ(e.selected, 2u);
   press_right(&e, 50, 52); // the middle one's handle
   EXPECT_EQ(e.document.sources.size(), 2u);
   EXPECT_EQ(e.selected, 1u) << "still the same source, one place on";
   EXPECT_EQ(e.message, "deleted source 2");
   press_right(&e, 200, 200); // no handle there
   EXPECT_EQ(e.document.sources.size(), 2u);

   undo_change(&e);
   EXPECT_EQ(e.document.sources[1].r, 2);
   EXPECT_EQ(e.selected, 1u) << "what comes back is selected";
   EXPECT_EQ(e.message, "undid deleting source 2");
   redo_change(&e);
   EXPECT_EQ(e.selected, NO_SOURCE);
   EXPECT_EQ(e.message, "redid deleting source 2");
   redo_change(&e);
   EXPECT_EQ(e.message, "nothing to redo");
}

// Ctrl+D copies the selected source right after it, a little aside, and
// selects the copy; Ctrl+PgUp and Ctrl+PgDn move the selected source in the
// list, which changes the order in which the sources are applied. Each is
// one step to undo.
TEST_F(Editing, DuplicateAndReorderThroughTheKeyTable)
{
   const SOURCE a = {GS_POINT, 10, 10, 1, 1, 1, 9}, b = {GS_POINT, 50, 50, 2, 2, 2, 9}, band = {GS_HLINE, 0, 90, 3, 3, 3, 9},
                glow = {GS_AMBIENT, 20, 0, 4, 4, 4, 0};
   start_editor(&e, {a, b, band, glow}, "", 320, 240);
   select_source(&e, 1);
   ASSERT_TRUE(run_key(&e, KEY_D, true, false));
   const SOURCE b_copy = {GS_POINT, 66, 66, 2, 2, 2, 9};
   EXPECT_EQ(e.document.sources, (SOURCES{a, b, b_copy, band, glow}));
   EXPECT_EQ(e.selected, 2u);
   EXPECT_EQ(e.message, "source 3: a copy of source 2");

   ASSERT_TRUE(run_key(&e, KEY_PGDN, true, false));
   EXPECT_EQ(e.document.sources, (SOURCES{a, b, band, b_copy, glow}));
   EXPECT_EQ(e.selected, 3u);
   ASSERT_TRUE(run_key(&e, KEY_PGDN, true, false));
   EXPECT_EQ(e.message, "source 4 is now source 5 of 5 (applied first)");
   ASSERT_TRUE(run_key(&e, KEY_PGDN, true, false));
   EXPECT_EQ(e.message, "source 5 is last in the list already");
   EXPECT_EQ(e.document.done.size(), 3u) << "no step where nothing moved";
   for (int i = 0; i < 5; i++)
      ASSERT_TRUE(run_key(&e, KEY_PGUP, true, false));
   EXPECT_EQ(e.document.sources, (SOURCES{b_copy, a, b, band, glow}));
   EXPECT_EQ(e.message, "source 1 is first in the list already");

   undo_change(&e);
   EXPECT_EQ(e.document.sources, (SOURCES{a, b_copy, b, band, glow}));
   EXPECT_EQ(e.selected, 1u) << "the source moved back, still selected";
   while (e.document.done.size() > 0)
      undo_change(&e);
   EXPECT_EQ(e.document.sources, (SOURCES{a, b, band, glow}));

   // A line's copy moves across it only; ambient light's not at all.
   select_source(&e, 2);
   ASSERT_TRUE(run_key(&e, KEY_D, true, false));
   EXPECT_EQ(e.document.sources[3], (SOURCE{GS_HLINE, 0, 106, 3, 3, 3, 9}));
   select_source(&e, 4);
   ASSERT_TRUE(run_key(&e, KEY_D, true, false));
   EXPECT_EQ(e.document.sources[5], glow);
   select_source(&e, NO_SOURCE);
   ASSERT_TRUE(run_key(&e, KEY_D, true, false));
   EXPECT_EQ(e.document.sources.size(), 6u) << "nothing selected, nothing copied";
   EXPECT_EQ(e.document.sources[0].b, 1) << "and D alone is still blue down, on nothing";
}

} // namespace
