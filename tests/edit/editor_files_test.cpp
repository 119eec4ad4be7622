// The editor's files without a window: the question before unsaved changes
// are lost (Esc, the close button, Ctrl+O, Ctrl+N), saving, exporting and
// opening, each refusal with its message, and the picture's name.

#include <gtest/gtest.h>

#include <allegro.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "edit/key_bindings.h"
#include "editing.h"
#include "sources/sources_writer.h"
#include "support/tool_process.h"

namespace {

using velmora::SOURCE;
using SOURCES = std::vector<SOURCE>;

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

} // namespace
