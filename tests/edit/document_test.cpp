// The document's history on its own: every kind of step undone and redone
// exactly, without limit; a preview (a drag) recorded as one step; and the
// unsaved-changes state following the history back to the state saved.

#include <gtest/gtest.h>

#include <functional>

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
   EXPECT_EQ(insert_source(&d, 1, GLOW), 1u);
   states.push_back(d.sources);
   EXPECT_EQ(d.sources, (SOURCES{moved, GLOW, BAND}));
   EXPECT_TRUE(move_source(&d, 2, 0));
   states.push_back(d.sources);
   EXPECT_EQ(d.sources, (SOURCES{BAND, moved, GLOW}));
   EXPECT_TRUE(move_source(&d, 0, 1));
   states.push_back(d.sources);
   EXPECT_EQ(d.sources, (SOURCES{moved, BAND, GLOW}));
   EXPECT_FALSE(move_source(&d, 1, 1)) << "a move to where it is is no step";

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

// Replaying the journal on the sources as they were gives the sources as
// they are, after every kind of change: steps, previews, undo, redo, and a
// fresh start.
TEST(Document, TheJournalReplaysEveryChange)
{
   DOCUMENT d;
   start_document(&d, {RED, BAND});
   SOURCES replayed;
   auto replay = [&] {
      for (const SOURCE_CHANGE &c : take_journal(&d))
         switch (c.kind) {
         case SOURCE_CHANGE::SET: replayed[c.index] = c.source; break;
         case SOURCE_CHANGE::INSERT: replayed.insert(replayed.begin() + std::ptrdiff_t(c.index), c.source); break;
         case SOURCE_CHANGE::ERASE: replayed.erase(replayed.begin() + std::ptrdiff_t(c.index)); break;
         case SOURCE_CHANGE::MOVE: {
            const SOURCE moving = replayed[c.index];
            replayed.erase(replayed.begin() + std::ptrdiff_t(c.index));
            replayed.insert(replayed.begin() + std::ptrdiff_t(c.to), moving);
            break;
         }
         case SOURCE_CHANGE::RESET: replayed = c.all; break;
         }
      EXPECT_TRUE(d.journal.empty()) << "taken, the journal is empty";
      return replayed == d.sources;
   };
   EXPECT_TRUE(replay()) << "the start";
   EDIT_STEP step;
   SOURCE moved = RED;
   const std::function<void()> actions[] = {
      [&] { add_source(&d, GLOW); },
      [&] { insert_source(&d, 0, BAND); },
      [&] { moved.x += 7; preview_source(&d, 1, moved); },
      [&] { moved.y -= 3; preview_source(&d, 1, moved); finish_preview(&d, 1, RED); },
      [&] { move_source(&d, 3, 0); },
      [&] { remove_source(&d, 2); },
      [&] { undo(&d, &step); },
      [&] { undo(&d, &step); undo(&d, &step); },
      [&] { redo(&d, &step); },
      [&] { change_source(&d, 0, GLOW); },
      [&] { start_document(&d, {BAND}); },
      [&] { add_source(&d, RED); add_source(&d, RED); move_source(&d, 0, 2); },
   };
   for (std::size_t i = 0; i < sizeof actions / sizeof actions[0]; i++) {
      actions[i]();
      EXPECT_TRUE(replay()) << "after action " << i;
   }
}

// A source added by a press and placed by the drag that follows is one step:
// undone, it is gone; redone, it is back where it was placed.
TEST(Document, AddingAndPlacingIsOneStep)
{
   DOCUMENT d;
   start_document(&d, {BAND});
   const std::size_t index = add_source(&d, RED);
   SOURCE placed = RED;
   for (int x = 11; x <= 40; x++) {
      placed.x = x;
      preview_source(&d, index, placed);
   }
   finish_placing(&d, index);
   ASSERT_EQ(d.done.size(), 1u);
   EDIT_STEP step;
   ASSERT_TRUE(undo(&d, &step));
   EXPECT_EQ(d.sources, (SOURCES{BAND}));
   ASSERT_TRUE(redo(&d, &step));
   EXPECT_EQ(d.sources, (SOURCES{BAND, placed}));
}

} // namespace
