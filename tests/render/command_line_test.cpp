// velmora-render's command line as a GNU program's: unique prefixes of long
// options, the nearest option named for a slip of the keys, names as values
// in any case; each written form against the same run spelt out in full.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;

// The file a run writes (and that it went well and quietly), or "".
std::string written_bytes(const Scratch &scratch, const std::vector<std::string> &args, const std::string &name)
{
   const ToolRun r = run_tool(scratch, args);
   EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
   EXPECT_EQ(r.err, "") << args[0];
   const std::string bytes = slurp(scratch / name);
   fs::remove(scratch / name);
   return bytes;
}

// Each way of writing a run gives the file of the run spelt out in full.
TEST(RenderCommandLine, PrefixesAndNamesInAnyCase)
{
   const struct {
      std::vector<std::string> written, in_full;
   } cases[] = {
      {{"--ex", "2", "--si=64x48", "-o", "out.png"}, {"--example", "2", "--size", "64x48", "-o", "out.png"}},
      {{"--example=3", "--sc", "0.125", "--ou", "out.png"}, {"--example", "3", "--scale", "0.125", "-o", "out.png"}},
      {{"--example=4", "--size=40x30", "--dit", "--li", "Linear", "-o", "out.png"},
       {"--example", "4", "--size", "40x30", "--dither", "--light", "linear", "-o", "out.png"}},
      {{"--example=4", "--size=40x30", "--de=16", "--light=SRGB", "-o", "out.png"},
       {"--example", "4", "--size", "40x30", "--depth", "16", "-o", "out.png"}},
      {{"--example=1", "--size=40x30", "--form", "Bmp", "-q", "-o", "out"},
       {"--example", "1", "--size", "40x30", "--format", "bmp", "--quiet", "-o", "out"}},
      {{"--example=1", "--size=40x30", "--comp=0", "--thr", "2", "--mem", "256m", "-o", "out.png"},
       {"--example", "1", "--size", "40x30", "--compression", "0", "--threads", "2", "--memory", "256M", "-o",
        "out.png"}},
   };
   Scratch scratch;
   for (const auto &c : cases) {
      const std::string name = c.in_full.back();
      const std::string expected = written_bytes(scratch, c.in_full, name);
      ASSERT_FALSE(expected.empty()) << c.in_full[0];
      EXPECT_TRUE(written_bytes(scratch, c.written, name) == expected) << c.written[0] << " " << c.written[2];
   }
}

// Mistakes in the GNU habits: a prefix of several options names them, an
// unknown option the nearest ones (only where one is a slip of the keys
// away), and messages name an abbreviated option in full.
TEST(RenderCommandLine, AmbiguousPrefixesAndSlipsOfTheKeys)
{
   const struct {
      std::vector<std::string> args;
      std::string message;
   } cases[] = {
      {{"--s", "2"}, "option '--s' is ambiguous: it may be --size, --scale or --self-test"},
      {{"--d"}, "option '--d' is ambiguous: it may be --depth or --dither"},
      {{"--exmaple", "2"}, "unknown option '--exmaple'; did you mean --example?"},
      {{"--example=2", "--sise=8x8"}, "unknown option '--sise'; did you mean --size?"},
      {{"--example=2", "--Threads=2"}, "unknown option '--Threads'; did you mean --threads?"},
      {{"--example=2", "--colour=red"}, "unknown option '--colour'"},
      {{"--example=2", "--dpeht=8"}, "unknown option '--dpeht'"}, // two slips from --depth: beyond the reach
      {{"--ex=1", "--example", "2"}, "--example is given more than once"},
      {{"--example=2", "--qu=yes"}, "--quiet takes no value"},
      {{"--example=2", "--thr"}, "--threads needs a value"},
      {{"--example=2", "--li", "lab"}, "--light 'lab' is not srgb or linear"},
   };
   for (const auto &c : cases) {
      Scratch scratch;
      scratch.write("out.png", "an earlier picture");
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), {"-o", "out.png"});
      const ToolRun r = run_tool(scratch, args);
      EXPECT_EQ(r.status, 2) << c.message;
      EXPECT_EQ(r.err, "velmora-render: " + c.message + " (see velmora-render --help)\n");
      EXPECT_EQ(slurp(scratch / "out.png"), "an earlier picture");
      EXPECT_EQ(scratch.names(), std::vector<std::string>{"out.png"}) << c.message;
   }
}

} // namespace
