// The document's history on its own: every kind of step undone and redone
// exactly, without limit; a preview (a drag) recorded as one step; and the
// unsaved-changes state following the history back to the state saved.

#include <gtest/gtest.h>

#include "edit/document.h"
#include <velmora/gradient.h>

namespace velmora {

void PrintTo(const SOURCE &s, std::ostream *os)
{
   *os << "{" << s.kind << " " << s.x << " " << s.y << " " << s.r << " " << s.g << " " << s.b << " "
       << s.radius << "}";
}

} // namespace velmora

namespace {

using velmora::SOURCE;
using SOURCES = std::vector<SOURCE>;

const SOURCE RED = {GS_POINT, 10, 20, 255, 0, 0, 100};
const SOURCE BAND = {GS_HLINE, 0, 40, 0, 255, 0, 30};
const SOURCE GLOW = {GS_AMBIENT, 25, 0, 255, 255, 255, 0};

TEST(Document, EveryStepUndoesAndRedoesExactly)
{
   DOCUMENT d;
   start_document(&d, {GLOW});
   std::vector<SOURCES> states = {d.sources};
   EXPECT_EQ(add_source(&d, RED), 1u);
   states.push_back(d.sources);
   EXPECT_EQ(add_source(&d, BAND), 2u);
   states.push_back(d.sources);
   SOURCE moved = RED;
   moved.x = 99;
   EXPECT_TRUE(change_source(&d, 1, moved));
   states.push_back(d.sources);
   remove_source(&d, 0);
   states.push_back(d.sources);
   EXPECT_EQ(d.sources, (SOURCES{moved, BAND}));

   EDIT_STEP step;
   for (std::size_t i = states.size() - 1; i > 0; i--) {
      ASSERT_TRUE(undo(&d, &step));
      EXPECT_EQ(d.sources, states[i - 1]) << "after undoing to state " << i - 1;
   }
   EXPECT_FALSE(undo(&d, &step)) << "nothing left to undo";
   for (std::size_t i = 1; i < states.size(); i++) {
      ASSERT_TRUE(redo(&d, &step));
      EXPECT_EQ(d.sources, states[i]) << "after redoing to state " << i;
   }
   EXPECT_FALSE(redo(&d, &step));

   // A new step after an undo forgets what could be redone.
   ASSERT_TRUE(undo(&d, &step));
   add_source(&d, GLOW);
   EXPECT_FALSE(redo(&d, &step));
}

TEST(Document, HistoryHasNoLimit)
{
   DOCUMENT d;
   start_document(&d, {});
   const int steps = 5000;
   add_source(&d, RED);
   for (int i = 1; i < steps; i++) {
      SOURCE s = d.sources[0];
      s.x = i;
      change_source(&d, 0, s);
   }
   EDIT_STEP step;
   int undone = 0;
   while (undo(&d, &step))
      undone++;
   EXPECT_EQ(undone, steps);
   EXPECT_TRUE(d.sources.empty());
}

TEST(Document, UnsavedChangesFollowTheHistoryBackToTheSavedState)
{
   DOCUMENT d;
   EDIT_STEP step;
   start_document(&d, {RED});
   EXPECT_FALSE(has_unsaved_changes(d));
   add_source(&d, BAND);
   EXPECT_TRUE(has_unsaved_changes(d));
   undo(&d, &step);
   EXPECT_FALSE(has_unsaved_changes(d)) << "undone back to the state loaded";
   redo(&d, &step);
   EXPECT_TRUE(has_unsaved_changes(d));
   mark_saved(&d);
   EXPECT_FALSE(has_unsaved_changes(d));
   undo(&d, &step);
   EXPECT_TRUE(has_unsaved_changes(d)) << "before the save";
   redo(&d, &step);
   EXPECT_FALSE(has_unsaved_changes(d)) << "redone back to the state saved";

   // Saved, undone, and changed otherwise: the saved state cannot come back.
   undo(&d, &step);
   add_source(&d, GLOW);
   EXPECT_TRUE(has_unsaved_changes(d));
   undo(&d, &step);
   EXPECT_TRUE(has_unsaved_changes(d)) << "the state before the save is not the saved one";
   redo(&d, &step);
   EXPECT_TRUE(has_unsaved_changes(d));
   EXPECT_FALSE(redo(&d, &step)) << "the step saved is forgotten";

   // Sources that are in no file yet (an example's) are unsaved until saved,
   // undone or not.
   start_document(&d, {RED}, false);
   EXPECT_TRUE(has_unsaved_changes(d));
   add_source(&d, BAND);
   undo(&d, &step);
   EXPECT_TRUE(has_unsaved_changes(d));
   mark_saved(&d);
   EXPECT_FALSE(has_unsaved_changes(d));

   // A change that changes nothing is no step.
   mark_saved(&d);
   EXPECT_FALSE(change_source(&d, 0, d.sources[0]));
   EXPECT_FALSE(has_unsaved_changes(d));
}

TEST(Document, APreviewIsOneStepAndEveryPreviewRendersAgain)
{
   DOCUMENT d;
   start_document(&d, {RED, BAND});
   const SOURCE before = d.sources[0];
   std::uint64_t version = d.version;
   for (int x = 11; x <= 60; x++) {
      SOURCE s = d.sources[0];
      s.x = x;
      preview_source(&d, 0, s);
      EXPECT_GT(d.version, version) << "a moved source must be rendered again";
      version = d.version;
   }
   EXPECT_TRUE(d.done.empty()) << "nothing recorded while the drag is under way";
   EXPECT_TRUE(finish_preview(&d, 0, before));
   ASSERT_EQ(d.done.size(), 1u);
   EXPECT_EQ(d.done[0].before, before);
   EXPECT_EQ(d.done[0].after.x, 60);

   EDIT_STEP step;
   ASSERT_TRUE(undo(&d, &step));
   EXPECT_EQ(d.sources[0], before) << "one undo takes the whole drag back";
   EXPECT_FALSE(has_unsaved_changes(d));

   // A drag that ends where it began leaves no step.
   SOURCE away = before;
   away.y = 0;
   preview_source(&d, 0, away);
   preview_source(&d, 0, before);
   EXPECT_FALSE(finish_preview(&d, 0, before));
   EXPECT_TRUE(d.done.empty());
   EXPECT_EQ(d.undone.size(), 1u) << "and forgets nothing that could be redone";
}

} // namespace
