// velmora-edit and the files that others change: a save over a file that
// changed on disk since the editor read or wrote it asks first (overwrite,
// another name, or cancel, the default), and an export never writes over the
// sources file itself or a file the editor holds open, whatever link or path
// leads there. The real program in a real X server, driven by real keys; a
// question is seen as a dialog of the library's waiting for keys (the Allegro
// spy), and what happened is read from the files on disk and the status bar.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "edit/editor_window.h"
#include "sources/sources_writer.h"

namespace {

namespace fs = std::filesystem;
using velmora::SOURCE;

const SOURCE RED = {GS_POINT, 40, 30, 255, 0, 0, 50};
const std::string SCENE = "size 160 120\npoint 40 30 255 0 0 50\n";
const std::string KEPT = "not saved: scene.txt is kept as it is on disk";

// A white point of radius 160 at (x, y): what a click adds.
SOURCE white_at(int x, int y)
{
   return {GS_POINT, x, y, 255, 255, 255, 160};
}

std::string saved_text(const SOURCES &sources)
{
   return velmora::sources_text(sources, {160, 120});
}

void append(const std::string &path, const std::string &text)
{
   std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// The key typed, and whether the program then asked a question: one of the
// library's dialogs waited for keys before the program's loop did.
bool asks_after(Editor &editor, const std::string &key, const std::vector<std::string> &modifiers = {})
{
   const std::size_t from = editor.process.event_count();
   editor.type(key, modifiers);
   const std::vector<std::string> events = editor.process.events();
   return std::find(events.begin() + std::min(from, events.size()), events.end(), "dialog waiting for keys") !=
          events.end();
}

bool ctrl_s_asks(Editor &editor)
{
   return asks_after(editor, "s", {"Control_L"});
}

// A file's modification time set, its other times left alone.
void set_modified(const std::string &path, const timespec &when)
{
   const timespec times[2] = {{0, UTIME_OMIT}, when};
   ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

timespec modified(const std::string &path)
{
   struct stat st;
   EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
   return st.st_mtim;
}

// Saves over a file unchanged since it was opened, or since it was last saved,
// go ahead without a word; a line appended from a shell meanwhile makes
// Ctrl+S ask, and Esc, Enter (on Cancel, the default) and C each keep the
// file byte for byte and the changes; Overwrite writes the editor's text.
TEST(EditOutsideChanges, CtrlSAsksBeforeItWritesOverAFileChangedOnDisk)
{
   Scratch dir;
   const std::string file = dir.file("scene.txt");
   dir.write("scene.txt", SCENE);
   Editor editor({file}, "velmora-edit - scene.txt", 160, 120);
   ASSERT_NE(editor.window, 0u) << editor.process.err();

   editor.click_at(100, 80);
   EXPECT_FALSE(ctrl_s_asks(editor)) << "unchanged since it was opened";
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt"));
   EXPECT_EQ(read_file(file), saved_text({RED, white_at(100, 80)}));
   editor.click_at(120, 90);
   EXPECT_FALSE(ctrl_s_asks(editor)) << "unchanged since it was last saved";
   EXPECT_EQ(read_file(file), saved_text({RED, white_at(100, 80), white_at(120, 90)}));

   append(file, "point 1 2 3 4 5 6\n");
   const std::string outside = read_file(file);
   editor.click_at(130, 100);
   for (const char *no : {"Escape", "Return", "c"}) {
      ASSERT_TRUE(ctrl_s_asks(editor)) << no;
      editor.type(no);
      EXPECT_EQ(editor.says(KEPT), "") << no;
      EXPECT_EQ(read_file(file), outside) << no << ": the line appended is kept";
      EXPECT_TRUE(editor.titled("velmora-edit - scene.txt *")) << no << ": and so are the changes";
   }

   ASSERT_TRUE(ctrl_s_asks(editor));
   editor.type("o");
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt"));
   const SOURCES mine = {RED, white_at(100, 80), white_at(120, 90), white_at(130, 100)};
   EXPECT_EQ(read_file(file), saved_text(mine)) << "overwritten with the editor's text";
   EXPECT_FALSE(ctrl_s_asks(editor)) << "what was written is known again";
   EXPECT_EQ(dir.names(), (std::vector<std::string>{"scene.txt"}));
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

struct OutsideChange {
   const char *what;
   bool exists_at_start;
   std::function<void(const Scratch &)> make; // changes scene.txt behind the editor's back
};

void PrintTo(const OutsideChange &c, std::ostream *os) { *os << c.what; }

class EditOutsideChange : public ::testing::TestWithParam<OutsideChange> {};

// Each sign of a change is enough alone: the size, the modification time,
// another file in its place, the file gone, a file where there was none.
// Esc then leaves the disk as the change left it.
TEST_P(EditOutsideChange, CtrlSAsksAndEscKeepsTheDiskAsItIs)
{
   const OutsideChange &c = GetParam();
   Scratch dir;
   const std::string file = dir.file("scene.txt");
   if (c.exists_at_start)
      dir.write("scene.txt", SCENE);
   Editor editor({file, "--size", "160x120"}, "velmora-edit - scene.txt", 160, 120);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(100, 80);
   c.make(dir);
   const bool there = fs::exists(file);
   const std::string outside = read_file(file);

   ASSERT_TRUE(ctrl_s_asks(editor));
   editor.type("Escape");
   EXPECT_EQ(editor.says(KEPT), "");
   EXPECT_EQ(fs::exists(file), there);
   EXPECT_EQ(read_file(file), outside);
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt *"));
   editor.type("Escape"); // unsaved: asked, then quit
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
   Cases, EditOutsideChange,
   ::testing::Values(
      OutsideChange{"aLineAppended", true, [](const Scratch &s) { append(s.file("scene.txt"), "point 1 2 3 4 5 6\n"); }},
      OutsideChange{"onlyTheTime", true,
                    [](const Scratch &s) {
                       timespec later = modified(s.file("scene.txt"));
                       later.tv_sec += 10;
                       set_modified(s.file("scene.txt"), later);
                    }},
      OutsideChange{"onlyTheSize", true,
                    [](const Scratch &s) {
                       const timespec then = modified(s.file("scene.txt"));
                       append(s.file("scene.txt"), "# a comment\n");
                       set_modified(s.file("scene.txt"), then);
                    }},
      OutsideChange{"anotherFileOfTheSameSizeAndTime", true,
                    [](const Scratch &s) {
                       std::string other = SCENE;
                       other[other.size() - 2] = '9'; // radius 59
                       s.write("other.txt", other);
                       set_modified(s.file("other.txt"), modified(s.file("scene.txt")));
                       ASSERT_EQ(rename(s.file("other.txt").c_str(), s.file("scene.txt").c_str()), 0);
                    }},
      OutsideChange{"removed", true, [](const Scratch &s) { fs::remove(s / "scene.txt"); }},
      OutsideChange{"madeWhereThereWasNone", false, [](const Scratch &s) { s.write("scene.txt", SCENE); }}),
   [](const ::testing::TestParamInfo<OutsideChange> &info) { return info.param.what; });

// "Another name" shows the file selector; the name it suggests is the file
// itself, and choosing it asks again; a new name saves there, and the file
// changed on disk is left as it is.
TEST(EditOutsideChanges, AnotherNameLeadsToTheFileSelector)
{
   Scratch dir;
   const std::string file = dir.file("scene.txt");
   dir.write("scene.txt", SCENE);
   Editor editor({file}, "velmora-edit - scene.txt", 160, 120);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(100, 80);
   append(file, "point 1 2 3 4 5 6\n");
   const std::string outside = read_file(file);

   ASSERT_TRUE(ctrl_s_asks(editor));
   ASSERT_TRUE(asks_after(editor, "a")) << "the file selector";
   EXPECT_TRUE(asks_after(editor, "Return")) << "scene.txt chosen again: asked again";
   editor.type("Escape");
   EXPECT_EQ(editor.says(KEPT), "");
   EXPECT_EQ(read_file(file), outside);

   ASSERT_TRUE(ctrl_s_asks(editor));
   ASSERT_TRUE(asks_after(editor, "a"));
   for (int i = 0; i < 4; i++) // before ".txt"
      editor.type("Left");
   editor.type("2");
   EXPECT_FALSE(asks_after(editor, "Return")) << "a new name: nothing to ask";
   EXPECT_TRUE(editor.titled("velmora-edit - scene2.txt"));
   EXPECT_EQ(read_file(dir.file("scene2.txt")), saved_text({RED, white_at(100, 80)}));
   EXPECT_EQ(read_file(file), outside);
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

struct OwnPicture {
   const char *what;
   bool sources_there; // scene.txt exists (else it is yet to be saved)
   // Makes scene.png lead to a file of the running editor's.
   std::function<void(const Scratch &, const Editor &)> make;
   std::string why; // after "cannot export scene.png: "
};

void PrintTo(const OwnPicture &c, std::ostream *os) { *os << c.what; }

class EditOwnPicture : public ::testing::TestWithParam<OwnPicture> {};

const std::string ITSELF = "it is the sources file itself";

// Ctrl+E whose picture would land on the sources file, or on a file the
// editor holds open, is refused in the status bar before any question, as
// velmora-render refuses its input as its output; nothing is written.
TEST_P(EditOwnPicture, CtrlERefusesItBeforeAnyQuestion)
{
   const OwnPicture &c = GetParam();
   Scratch dir;
   const std::string file = dir.file("scene.txt"), png = dir.file("scene.png");
   if (c.sources_there)
      dir.write("scene.txt", SCENE);
   Editor editor({file, "--size", "160x120"}, "velmora-edit - scene.txt", 160, 120);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   c.make(dir, editor);
   struct stat before;
   ASSERT_EQ(lstat(png.c_str(), &before), 0);
   const std::string stdout_before = editor.process.out();

   EXPECT_FALSE(asks_after(editor, "e", {"Control_L"}));
   EXPECT_EQ(editor.says("cannot export scene.png: " + c.why, PROBLEM_TEXT), "");
   EXPECT_EQ(fs::exists(file), c.sources_there);
   EXPECT_EQ(read_file(file), c.sources_there ? SCENE : "");
   struct stat after;
   ASSERT_EQ(lstat(png.c_str(), &after), 0);
   EXPECT_EQ(after.st_ino, before.st_ino) << "scene.png is what it was";
   EXPECT_EQ(after.st_mode, before.st_mode);
   EXPECT_EQ(editor.process.out(), stdout_before);
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
   EXPECT_EQ(editor.process.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
   Cases, EditOwnPicture,
   ::testing::Values(
      OwnPicture{"aLinkToTheSourcesFile", true,
                 [](const Scratch &s, const Editor &) { fs::create_symlink("scene.txt", s / "scene.png"); }, ITSELF},
      OwnPicture{"aLinkThroughALinkedFolder", true,
                 [](const Scratch &s, const Editor &) {
                    fs::create_directory_symlink(s.dir, s / "alias");
                    fs::create_symlink("alias/scene.txt", s / "scene.png");
                 },
                 ITSELF},
      OwnPicture{"aHardLink", true,
                 [](const Scratch &s, const Editor &) { fs::create_hard_link(s / "scene.txt", s / "scene.png"); },
                 ITSELF},
      OwnPicture{"aLinkToTheSourcesFileNotSavedYet", false,
                 [](const Scratch &s, const Editor &) { fs::create_symlink("scene.txt", s / "scene.png"); }, ITSELF},
      OwnPicture{"aLinkToItsStandardOutput", true,
                 [](const Scratch &s, const Editor &e) { fs::create_symlink(e.process.dir.file("stdout"), s / "scene.png"); },
                 "velmora-edit holds it open"}),
   [](const ::testing::TestParamInfo<OwnPicture> &info) { return info.param.what; });

} // namespace
