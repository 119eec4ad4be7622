// The editor's actions without a window, as the mouse and the keys call them:
// what a click adds, what a drag, the wheel, the keys and a right click
// change, the selection and the brush, undo and redo from the user's side,
// the question before quitting, saving and exporting, and the key table.

#include <gtest/gtest.h>

#include <allegro.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>

#include "edit/editor.h"
#include "edit/status_bar.h"
#include "edit/key_bindings.h"
#include "edit/mouse_routing.h"
#include "sources/sources_reader.h"
#include "sources/sources_writer.h"
#include "support/tool_process.h"

// <sys/ttydefaults.h>, which the system headers above bring in, has a CTRL() of its own.
#undef CTRL

namespace {

using velmora::SOURCE;
using SOURCES = std::vector<SOURCE>;

const SOURCE WHITE_POINT_AT_100_80 = {GS_POINT, 100, 80, 255, 255, 255, 160};

struct Editing : ::testing::Test {
   EDITOR e;
   void SetUp() override { start_editor(&e, {}, "", 320, 240); }
   void click(int x, int y)
   {
      press_left(&e, x, y);
      release_left(&e);
   }
};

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

TEST_F(Editing, EscAsksOnceWithUnsavedChangesAndAnyOtherActionForgetsIt)
{
   press_escape(&e);
   EXPECT_TRUE(e.quitting) << "nothing to lose: quits at once";

   start_editor(&e, {}, "", 320, 240);
   e.quitting = false;
   click(10, 10);
   press_escape(&e);
   EXPECT_FALSE(e.quitting);
   EXPECT_EQ(e.message, "unsaved changes - press Esc again to quit without saving, Ctrl+S to save");
   EXPECT_TRUE(e.message_is_problem);
   toggle_handles(&e); // anything else, and the question is forgotten
   EXPECT_EQ(e.message, "");
   press_escape(&e);
   EXPECT_FALSE(e.quitting);
   press_escape(&e);
   EXPECT_TRUE(e.quitting);

   // The close button asks the same; Esc first closes the help.
   e.quitting = false;
   e.asked = ASKED::NOTHING;
   press_close_button(&e);
   EXPECT_FALSE(e.quitting);
   EXPECT_EQ(e.message, "unsaved changes - close the window again to quit without saving, Ctrl+S to save");
   toggle_help(&e);
   press_escape(&e);
   EXPECT_FALSE(e.help_shown);
   EXPECT_FALSE(e.quitting);
   press_close_button(&e);
   press_close_button(&e);
   EXPECT_TRUE(e.quitting);

   // Undone back to the state loaded, there is nothing to lose.
   start_editor(&e, {}, "", 320, 240);
   e.quitting = false;
   click(10, 10);
   undo_change(&e);
   press_escape(&e);
   EXPECT_TRUE(e.quitting);
}

TEST_F(Editing, SavingNamesAsksKeepsChangesOnFailureAndExports)
{
   Scratch scratch;
   const std::string path = (scratch / "scene.txt").string();
   std::vector<std::string> asked;
   std::string answer;
   e.ask_path = [&](const std::string &current) {
      asked.push_back(current);
      return answer;
   };
   click(100, 80);
   EXPECT_EQ(window_title(e), "velmora-edit - untitled *");

   save_gradient(&e); // no name yet: asked, and cancelled
   EXPECT_EQ(asked, (std::vector<std::string>{""}));
   EXPECT_EQ(e.message, "not saved");
   EXPECT_TRUE(has_unsaved_changes(e));

   answer = (scratch / "no-such-folder" / "scene.txt").string();
   save_gradient(&e);
   EXPECT_EQ(e.message, "cannot save scene.txt: folder " + (scratch / "no-such-folder").string() +
                           ": No such file or directory - the changes are kept; Ctrl+Shift+S saves elsewhere");
   EXPECT_TRUE(e.message_is_problem);
   EXPECT_TRUE(has_unsaved_changes(e));
   EXPECT_EQ(e.path, "") << "a name that could not be saved to is not kept";

   answer = path;
   save_gradient(&e);
   EXPECT_EQ(e.message, "saved 1 source to scene.txt");
   EXPECT_EQ(slurp(path), velmora::sources_text({WHITE_POINT_AT_100_80}, {320, 240})) << "with the canvas's size";
   EXPECT_EQ(window_title(e), "velmora-edit - scene.txt");
   EXPECT_EQ(asked.size(), 3u);
   save_gradient(&e); // named now: not asked again
   EXPECT_EQ(asked.size(), 3u);

   export_picture(&e);
   EXPECT_EQ(e.message, "exported scene.png (320x240)");
   EXPECT_TRUE(std::filesystem::exists(scratch / "scene.png"));

   // Saving elsewhere fails: the file name and the changes stay.
   click(10, 10);
   answer = (scratch / "scene.txt" / "x.txt").string();
   save_gradient_as(&e);
   EXPECT_TRUE(e.message_is_problem);
   EXPECT_EQ(e.path, path);
   EXPECT_TRUE(has_unsaved_changes(e));
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"scene.png", "scene.txt"})) << "nothing left over";

   // The picture would replace the sources file itself: refused.
   e.path = (scratch / "odd.png").string();
   export_picture(&e);
   EXPECT_EQ(e.message, "cannot export odd.png: it is the sources file itself");
}

// Ctrl+E replaces a file only when the user says so, and never anything but
// a regular file: each thing in the picture's place, each answer.
TEST_F(Editing, ExportReplacesOnlyARegularFileAndOnlyWhenTheUserSaysSo)
{
   const std::string OLD = "an earlier picture";
   const struct {
      const char *what;
      std::function<void(const Scratch &)> place; // puts something at scene.png
      bool answer;
      bool asked;
      std::string message;
      bool png_there; // afterwards
   } cases[] = {
      {"nothing", [](const Scratch &) {}, false, false, "exported scene.png (320x240)", true},
      {"a file, kept", [&](const Scratch &s) { s.write("scene.png", OLD); }, false, true,
       "not exported: scene.png is kept", false},
      {"a file, replaced", [&](const Scratch &s) { s.write("scene.png", OLD); }, true, true,
       "exported scene.png (320x240)", true},
      {"a folder", [](const Scratch &s) { std::filesystem::create_directory(s / "scene.png"); }, true, false,
       "cannot export scene.png: not a regular file; only regular files are replaced", false},
      {"a pipe", [](const Scratch &s) { ASSERT_EQ(mkfifo(s.file("scene.png").c_str(), 0600), 0); }, true, false,
       "cannot export scene.png: not a regular file; only regular files are replaced", false},
   };
   for (const auto &c : cases) {
      Scratch scratch;
      c.place(scratch);
      std::vector<std::string> asked;
      e.path = scratch.file("scene.txt");
      e.confirm_replace = [&](const std::string &path) {
         asked.push_back(path);
         return c.answer;
      };
      export_picture(&e);
      EXPECT_EQ(e.message, c.message) << c.what;
      EXPECT_EQ(asked, c.asked ? std::vector<std::string>{scratch.file("scene.png")} : std::vector<std::string>{})
         << c.what;
      const bool regular = std::filesystem::is_regular_file(scratch / "scene.png");
      const std::string bytes = regular ? slurp(scratch / "scene.png") : "";
      EXPECT_EQ(bytes.rfind("\x89PNG", 0) == 0, c.png_there) << c.what;
      EXPECT_TRUE(c.png_there || !regular || bytes == OLD) << c.what << ": the file that was there is kept";
      EXPECT_EQ(scratch.names(), (std::vector<std::string>{"scene.png"})) << c.what << ": nothing else left";
   }
   // Without anyone to ask, an existing file is kept.
   Scratch scratch;
   scratch.write("scene.png", OLD);
   e.path = scratch.file("scene.txt");
   e.confirm_replace = nullptr;
   export_picture(&e);
   EXPECT_EQ(e.message, "not exported: scene.png is kept");
   EXPECT_EQ(slurp(scratch / "scene.png"), OLD);
}

// Saves and exports follow velmora-render's rule for links: another user's
// link in a world-writable sticky folder is not followed, and what it points
// to is left alone.
TEST_F(Editing, SavesAndExportsRefuseALinkAnotherUserPlanted)
{
   if (geteuid() != 0)
      GTEST_SKIP() << "a link of another user's needs root to make";
   const uid_t NOBODY = 65534;
   Scratch scratch;
   std::filesystem::permissions(scratch.dir, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
   scratch.write("precious", "not to be lost");
   for (const char *name : {"planted.txt", "planted.png"}) {
      std::filesystem::create_symlink("precious", scratch / name);
      ASSERT_EQ(lchown(scratch.file(name).c_str(), NOBODY, NOBODY), 0);
   }
   const std::string REFUSED = "a symbolic link that another user owns, in a world-writable sticky folder, is not followed";
   click(100, 80);
   e.path = scratch.file("planted.txt");
   e.confirm_replace = [](const std::string &) { return true; };
   save_gradient(&e);
   EXPECT_EQ(e.message, "cannot save planted.txt: " + REFUSED + " - the changes are kept; Ctrl+Shift+S saves elsewhere");
   EXPECT_TRUE(has_unsaved_changes(e));
   export_picture(&e);
   EXPECT_EQ(e.message, "cannot export planted.png: " + REFUSED);
   EXPECT_EQ(slurp(scratch / "precious"), "not to be lost");
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"planted.png", "planted.txt", "precious"}));
}

// A folder that cannot be written to: a read-only file system of its own
// for root (whom permissions do not stop), else a folder without write
// permission.
struct ReadOnlyFolder {
   std::string path;
   bool mounted = false, ready = false;
   explicit ReadOnlyFolder(const std::string &where) : path(where)
   {
      std::filesystem::create_directory(path);
      if (geteuid() == 0)
         ready = mounted = mount("tmpfs", path.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
      else
         ready = chmod(path.c_str(), 0555) == 0;
   }
   ~ReadOnlyFolder()
   {
      if (mounted)
         umount2(path.c_str(), MNT_DETACH);
      else
         chmod(path.c_str(), 0755);
   }
};

// When the folder is why a file cannot be written, the message names the folder.
TEST_F(Editing, AFolderThatCannotBeWrittenToIsNamed)
{
   Scratch scratch;
   ReadOnlyFolder folder((scratch / "locked").string());
   ASSERT_TRUE(folder.ready);
   const std::string reason = geteuid() == 0 ? "Read-only file system" : "Permission denied";
   e.path = folder.path + "/scene.txt";
   click(100, 80);
   save_gradient(&e);
   EXPECT_EQ(e.message, "cannot save scene.txt: folder " + folder.path + ": " + reason +
                           " - the changes are kept; Ctrl+Shift+S saves elsewhere");
   EXPECT_TRUE(has_unsaved_changes(e));
   export_picture(&e);
   EXPECT_EQ(e.message, "cannot export scene.png: folder " + folder.path + ": " + reason);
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

// Ctrl+O and Ctrl+N ask first while there are unsaved changes, as Esc does,
// and go ahead when pressed again. Opening takes the file's canvas size;
// a file that cannot be opened leaves everything as it was.
TEST_F(Editing, OpenAndNewAskBeforeChangesAreLost)
{
   Scratch scratch;
   scratch.write("wide.txt", "size 200 100\npoint 1 2 3 4 5 6\n");
   scratch.write("plain.txt", "point 1 2 3 4 5 6\n");
   scratch.write("mistake.txt", "point 1 2 3 4 500 6\n");
   scratch.write("huge.txt", "size 9000 10\n");
   ASSERT_EQ(mkfifo((scratch / "pipe.txt").c_str(), 0600), 0);
   std::string answer;
   int asked = 0;
   e.ask_open_path = [&](const std::string &) {
      asked++;
      return answer;
   };
   click(100, 80);
   answer = (scratch / "wide.txt").string();
   ASSERT_TRUE(run_key(&e, KEY_O, true, false));
   EXPECT_EQ(e.message, "unsaved changes - press Ctrl+O again to open another file without saving them, Ctrl+S to save");
   EXPECT_EQ(asked, 0);
   ASSERT_TRUE(run_key(&e, KEY_O, true, false));
   EXPECT_EQ(asked, 1);
   EXPECT_EQ(e.message, "opened wide.txt: 1 source, 200x100");
   EXPECT_EQ(e.document.sources, (SOURCES{{GS_POINT, 1, 2, 3, 4, 5, 6}}));
   EXPECT_EQ(e.width, 200);
   EXPECT_EQ(e.height, 100);
   EXPECT_EQ(window_title(e), "velmora-edit - wide.txt");

   const struct {
      const char *file;
      std::string message;
   } refused[] = {
      {"mistake.txt", "cannot open " + (scratch / "mistake.txt").string() + ":1: B 500 is out of range 0..255"},
      {"pipe.txt", "cannot open pipe.txt: not a regular file"},
      {"nowhere.txt", "cannot open nowhere.txt: No such file or directory"},
      {"huge.txt", "cannot open huge.txt: its canvas, 9000x10, is larger than 8192 a side"},
   };
   for (const auto &r : refused) {
      answer = (scratch / r.file).string();
      ASSERT_TRUE(run_key(&e, KEY_O, true, false));
      EXPECT_EQ(e.message, r.message);
      EXPECT_TRUE(e.message_is_problem);
      EXPECT_EQ(e.path, (scratch / "wide.txt").string()) << r.file << ": what was open stays";
      EXPECT_EQ(e.width, 200);
   }
   answer = (scratch / "plain.txt").string();
   ASSERT_TRUE(run_key(&e, KEY_O, true, false));
   EXPECT_EQ(e.width, 640) << "no size line: 640x480";
   answer = "";
   ASSERT_TRUE(run_key(&e, KEY_O, true, false));
   EXPECT_EQ(e.message, "nothing opened");

   click(10, 10);
   ASSERT_EQ(e.document.sources.size(), 2u);
   ASSERT_TRUE(run_key(&e, KEY_N, true, false));
   EXPECT_EQ(e.document.sources.size(), 2u) << "asked first";
   toggle_handles(&e); // anything else in between, and the question starts over
   ASSERT_TRUE(run_key(&e, KEY_N, true, false));
   EXPECT_EQ(e.document.sources.size(), 2u);
   ASSERT_TRUE(run_key(&e, KEY_N, true, false));
   EXPECT_TRUE(e.document.sources.empty());
   EXPECT_EQ(e.path, "");
   EXPECT_EQ(e.width, 640) << "the same canvas";
   EXPECT_FALSE(has_unsaved_changes(e));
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

TEST(StatusBar, WrapsAtSpacesAndCutsOnlyWordsLongerThanALine)
{
   const struct {
      const char *text;
      std::size_t columns;
      std::vector<std::string> lines;
   } cases[] = {
      {"short", 10, {"short"}},
      {"two words here", 9, {"two words", "here"}},
      {"exactly10!", 10, {"exactly10!"}},
      {"averyveryverylongword end", 8, {"averyver", "yverylon", "gword", "end"}},
      {"spaces   between", 8, {"spaces", "between"}},
      {"", 5, {""}},
   };
   for (const auto &c : cases)
      EXPECT_EQ(wrap_text(c.text, c.columns), c.lines) << c.text;
}

// A long message is shown whole, in as many lines as it needs, at any
// width; the other lines make room for it.
TEST_F(Editing, TheStatusBarShowsEveryMessageWhole)
{
   e.message = "cannot save a-rather-long-name-for-a-gradient.txt: folder /home/someone/gradients/2024/"
               "spring: Permission denied - the changes are kept; Ctrl+Shift+S saves elsewhere";
   for (std::size_t columns : {30u, 50u, 79u, 200u}) {
      const std::vector<std::string> lines = status_lines(e, PICTURE_STATUS(), columns);
      const std::size_t message_lines = message_line_count(e, columns);
      std::string joined, expected;
      for (std::size_t i = 0; i < message_lines; i++)
         joined += lines[i];
      for (char c : e.message)
         if (c != ' ')
            expected += c;
      joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
      EXPECT_EQ(joined, expected) << columns << ": every character of the message, in order";
      EXPECT_LE(lines.size(), std::max(STATUS_LINES, message_lines)) << columns;
      for (const std::string &line : lines)
         EXPECT_LE(line.size(), columns);
   }
}

TEST(Editor, PicturePathReplacesTheExtension)
{
   const struct {
      const char *sources, *picture;
   } cases[] = {
      {"scene.txt", "scene.png"},          {"dir/scene.txt", "dir/scene.png"},
      {"dir.v2/scene", "dir.v2/scene.png"}, {".scene", ".scene.png"},
      {"a/.scene", "a/.scene.png"},        {"two.dots.txt", "two.dots.png"},
      {"scene.PNG", "scene.png"},          {"/abs/scene.grad", "/abs/scene.png"},
   };
   for (const auto &c : cases)
      EXPECT_EQ(picture_path(c.sources), c.picture) << c.sources;
}

TEST_F(Editing, KeysNeedTheirModifiers)
{
   click(100, 80);
   ASSERT_TRUE(run_key(&e, KEY_A, false, false)); // red down by 8
   EXPECT_EQ(e.document.sources[0].r, 247);
   ASSERT_TRUE(run_key(&e, KEY_A, false, true)); // with Shift, by 1
   EXPECT_EQ(e.document.sources[0].r, 246);
   EXPECT_FALSE(run_key(&e, KEY_A, true, false)) << "Ctrl+A is no command";
   ASSERT_TRUE(run_key(&e, KEY_Z, true, false)); // Ctrl+Z undoes, Z alone does nothing
   EXPECT_EQ(e.document.sources[0].r, 247);
   EXPECT_FALSE(run_key(&e, KEY_Z, false, false));
   // Ctrl+S saves, Ctrl+Shift+S asks where, S alone is green down.
   int asked = 0;
   e.ask_path = [&asked](const std::string &) {
      asked++;
      return std::string();
   };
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
   bool fine_view = false, linear_light = false; // the preview chosen
};

struct KeyCase {
   const char *what;
   std::vector<KeyPress> keys;
   void (*expect)(Seen &seen); // the base as it must be after the keys
   // Also expected: the file saved under this name ("" none), and the picture
   // beside it.
   const char *saved_as = "";
   bool exported = false;
};

const SOURCE KEYS_POINT = {GS_POINT, 100, 80, 100, 100, 100, 50};
const SOURCE KEYS_AMBIENT = {GS_AMBIENT, 40, 0, 10, 20, 30, 0};
const SOURCE KEYS_LINE = {GS_HLINE, 0, 150, 200, 0, 0, 20};

const std::string QUIT_QUESTION = "unsaved changes - press Esc again to quit without saving, Ctrl+S to save";

const KeyPress KEY(int scancode) { return {scancode, false, false}; }
const KeyPress SHIFT(int scancode) { return {scancode, false, true}; }
const KeyPress CTRL(int scancode) { return {scancode, true, false}; }

const KeyCase KEY_CASES[] = {
   {"1: ambient light next", {KEY(KEY_1)}, [](Seen &s) { s.brush.kind = GS_AMBIENT, s.message = "new sources: ambient"; }},
   {"2: points next", {KEY(KEY_2)}, [](Seen &s) { s.brush.kind = GS_POINT, s.message = "new sources: point"; }},
   {"3: horizontal lines next", {KEY(KEY_3)}, [](Seen &s) { s.brush.kind = GS_HLINE, s.message = "new sources: hline"; }},
   {"4: vertical lines next", {KEY(KEY_4)}, [](Seen &s) { s.brush.kind = GS_VLINE, s.message = "new sources: vline"; }},
   {"PgUp: the source before, round to the last", {KEY(KEY_PGUP)}, [](Seen &s) {
       s.selected = 2, s.brush.r = 200, s.brush.g = 0, s.brush.b = 0, s.brush.radius = 20;
    }},
   {"PgDn: the source after", {KEY(KEY_PGDN)}, [](Seen &s) {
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
   {"PgDn then =: ambient intensity up 5", {KEY(KEY_PGDN), KEY(KEY_EQUALS)}, [](Seen &s) {
       s.selected = 1, s.sources[1].x = 45, s.brush.r = 10, s.brush.g = 20, s.brush.b = 30, s.brush.intensity = 45;
    }},
   {"Delete: the selected source goes", {KEY(KEY_DEL)}, [](Seen &s) {
       s.sources = {KEYS_AMBIENT, KEYS_LINE}, s.selected = NO_SOURCE, s.message = "deleted source 1";
    }},
   {"keypad Delete: the same", {KEY(KEY_DEL_PAD)}, [](Seen &s) {
       s.sources = {KEYS_AMBIENT, KEYS_LINE}, s.selected = NO_SOURCE, s.message = "deleted source 1";
    }},
   {"Ctrl+Z: the last change undone", {CTRL(KEY_Z)}, [](Seen &s) {
       s.sources[0].r = s.brush.r = 108, s.unsaved = false, s.message = "undid changing source 1";
    }},
   {"Ctrl+Z, Ctrl+Y: and redone", {CTRL(KEY_Z), CTRL(KEY_Y)}, [](Seen &s) { s.message = "redid changing source 1"; }},
   {"Ctrl+S: saved to its file", {CTRL(KEY_S)}, [](Seen &s) {
       s.unsaved = false, s.message = "saved 3 sources to keys.txt";
    }, "keys.txt"},
   {"Ctrl+Shift+S: asked where, and saved there", {{KEY_S, true, true}}, [](Seen &s) {
       s.asked = 1, s.unsaved = false, s.message = "saved 3 sources to elsewhere.txt";
    }, "elsewhere.txt"},
   {"Ctrl+E: the picture exported beside the file", {CTRL(KEY_E)}, [](Seen &s) {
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
       s.sources = {KEYS_AMBIENT, KEYS_POINT, KEYS_LINE}, s.selected = 1, s.message = "source 1 is now source 2 of 3";
    }},
   {"Ctrl+D: a copy of the point after it, 16 pixels aside", {CTRL(KEY_D)}, [](Seen &s) {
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
       s.picker_open = s.help_shown = true, s.message = "";
    }},
   {"C, Esc: closed", {KEY(KEY_C), KEY(KEY_ESC)}, [](Seen &s) { s.message = "colour of source 1"; }},
   {"Enter: the value form, for the point", {KEY(KEY_ENTER)}, [](Seen &s) {
       s.form_open = true, s.form_field = "point";
    }},
   {"keypad Enter: the same", {KEY(KEY_ENTER_PAD)}, [](Seen &s) { s.form_open = true, s.form_field = "point"; }},
   {"Enter, Tab: the next field", {KEY(KEY_ENTER), KEY(KEY_TAB)}, [](Seen &s) {
       s.form_open = true, s.form_focus = 1, s.form_field = "100";
    }},
   {"Enter, Shift+Tab: round to the last field", {KEY(KEY_ENTER), SHIFT(KEY_TAB)}, [](Seen &s) {
       s.form_open = true, s.form_focus = 4, s.form_field = "50";
    }},
   {"Enter, Down: the next field", {KEY(KEY_ENTER), KEY(KEY_DOWN)}, [](Seen &s) {
       s.form_open = true, s.form_focus = 1, s.form_field = "100";
    }},
   {"Enter, Up: the field before", {KEY(KEY_ENTER), KEY(KEY_UP)}, [](Seen &s) {
       s.form_open = true, s.form_focus = 4, s.form_field = "50";
    }},
   {"Enter, Backspace: a letter less", {KEY(KEY_ENTER), KEY(KEY_BACKSPACE)}, [](Seen &s) {
       s.form_open = true, s.form_field = "poin";
    }},
   {"Enter twice: applied as it was, no step", {KEY(KEY_ENTER), KEY(KEY_ENTER)}, [](Seen &s) {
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
       s.message = "nothing opened";
    }},
   {"Ctrl+N: asks first", {CTRL(KEY_N)}, [](Seen &s) {
       s.question = ASKED::NEW,
       s.message = "unsaved changes - press Ctrl+N again to start a new gradient without saving them, Ctrl+S to save";
    }},
   {"Ctrl+N twice: a new gradient", {CTRL(KEY_N), CTRL(KEY_N)}, [](Seen &s) {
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
   Scratch scratch;
   EDITOR e;
   int asked = 0;

   KeyEditor()
   {
      start_editor(&e, {{GS_POINT, 100, 80, 108, 100, 100, 50}, KEYS_AMBIENT, KEYS_LINE},
                   (scratch / "keys.txt").string(), 320, 240);
      e.ask_path = [this](const std::string &) {
         asked++;
         return (scratch / "elsewhere.txt").string();
      };
      select_neighbour(&e, +1);
      change_channel(&e, 0, -1, false);
      e.message.clear();
   }

   Seen seen() const
   {
      return {e.document.sources, e.selected,  e.brush,  e.handles_shown, e.help_shown, e.quitting,
              has_unsaved_changes(e), e.asked, e.message, asked,        e.picker.open, e.form.open,
              e.form.focus,       e.form.open ? e.form.fields[e.form.focus] : "", zoom_percent(e.view), e.fine_view, e.linear_light};
   }
};

// The base, as the key cases start from it.
Seen key_base()
{
   BRUSH brush;
   brush.r = brush.g = brush.b = 100;
   brush.radius = 50;
   return {{KEYS_POINT, KEYS_AMBIENT, KEYS_LINE}, 0, brush, true, false, false, true, ASKED::NOTHING, "", 0,
           false, false, 0, "", 100};
}

std::string differences(const Seen &got, const Seen &want)
{
   std::ostringstream out;
   if (got.sources != want.sources) {
      out << "sources:";
      for (const SOURCE &s : got.sources)
         out << " [" << describe_source(s) << "]";
   }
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
   EXPECT_EQ(differences(KeyEditor().seen(), key_base()), "") << "the base";
   for (const KeyCase &c : KEY_CASES) {
      KeyEditor editor;
      for (const KeyPress &k : c.keys)
         EXPECT_TRUE(run_key(&editor.e, k.scancode, k.ctrl, k.shift)) << c.what;
      Seen want = key_base();
      c.expect(want);
      EXPECT_EQ(differences(editor.seen(), want), "") << c.what;
      std::vector<std::string> files;
      if (*c.saved_as) {
         files.push_back(c.saved_as);
         SOURCES saved;
         EXPECT_EQ(velmora::load_sources_file((editor.scratch / c.saved_as).string(), &saved).result,
                   velmora::SOURCES_LOADED::READ) << c.what;
         EXPECT_EQ(saved, want.sources) << c.what;
      }
      if (c.exported)
         files.push_back("keys.png");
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
   std::set<std::tuple<int, bool, bool>> cased;
   for (const KeyCase &c : KEY_CASES)
      for (const KeyPress &k : c.keys)
         cased.insert({k.scancode, k.ctrl, k.shift});
   for (std::size_t i = 0; i < COMMAND_COUNT; i++)
      for (const KEY_BINDING &k : COMMANDS[i].bindings) {
         if (!k.scancode)
            continue;
         EXPECT_EQ(cased.count({k.scancode, k.modifiers != PLAIN, k.modifiers == CTRL_SHIFT}), 1u)
            << COMMANDS[i].keys << ": scancode " << k.scancode << " has no case in KEY_CASES";
      }
}

// No key does two things in one place, and every command of the keyboard has a key.
TEST(KeyTable, EveryKeyOnceEveryCommandReachable)
{
   std::set<std::tuple<int, int, int>> keys;
   for (std::size_t i = 0; i < COMMAND_COUNT; i++) {
      const COMMAND &c = COMMANDS[i];
      EXPECT_NE(*c.what, '\0') << c.keys;
      bool bound = false;
      for (const KEY_BINDING &k : c.bindings)
         if (k.scancode) {
            bound = true;
            EXPECT_TRUE(keys.insert({int(c.context), k.scancode, int(k.modifiers)}).second) << c.keys << " shares a key";
         }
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
   const std::string::size_type from = text.find(begin), to = text.find(end);
   const std::string table = "the program's table, to put between the markers:\n" + expected;
   ASSERT_NE(from, std::string::npos) << file << " has no " << begin << table;
   ASSERT_NE(to, std::string::npos) << file << " has no " << end << table;
   EXPECT_EQ(text.substr(from + begin.size(), to - from - begin.size()), expected)
      << file << "'s keys differ from " << table;
}

// The editor's guide lists the table's keys, between its two markers.
TEST(KeyTable, TheGuideListsTheSameKeys)
{
   expect_between_markers(slurp(EDIT_GUIDE_FILE), "<!-- velmora-edit keys: begin -->\n",
                          "<!-- velmora-edit keys: end -->", help_markdown(), "docs/velmora-edit.md");
}

// So is the manual page's, between its two comment lines.
TEST(KeyTable, TheManualPageListsTheSameKeys)
{
   expect_between_markers(slurp(MANUAL_PAGE_FILE), ".\\\" velmora-edit keys: begin\n",
                          ".\\\" velmora-edit keys: end", help_roff(), "the manual page");
}

} // namespace
