// velmora-render --self-test as a packager runs it: every check passes on
// this build, a line for each naming the case, the kernel set and the
// threads; with other options it is a mistake.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "gradient/conformance_corpus.h"
#include "gradient/kernels/fine_kernels.h"
#include "gradient/self_test.h"
#include "support/tool_process.h"

namespace {

// Splits at newlines and keeps blank lines as empty strings. A final newline adds no entry, so
// "a\nb\n" gives two lines, which the exact count below depends on.
std::vector<std::string> lines_of(const std::string &text)
{
   std::vector<std::string> lines;
   std::istringstream in(text);
   for (std::string line; std::getline(in, line);)
      lines.push_back(line);
   return lines;
}

// Compares whole lines, so a line with anything before or after the expected text does not count.
bool has_line(const std::vector<std::string> &lines, const std::string &line)
{
   for (const std::string &l : lines)
      if (l == line)
         return true;
   return false;
}

TEST(RenderSelfTest, PassesWithALineForEachCaseKernelSetAndThreads)
{
   Scratch scratch;
   const ToolRun r = run_tool(scratch, {"--self-test"});
   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(r.err, "");
   const std::vector<std::string> lines = lines_of(r.out);
   const std::vector<const velmora::FINE_KERNELS *> sets = velmora::runnable_kernel_sets();
   // The sets every processor of this build's family runs are among them.
   std::istringstream baselines(VELMORA_BASELINE_KERNELS);
   for (std::string baseline; baselines >> baseline;)
      EXPECT_TRUE(std::any_of(sets.begin(), sets.end(), [&](const velmora::FINE_KERNELS *k) {
         // baseline is a std::string, so this compares the characters of the names, not pointers.
         return k->name == baseline;
      })) << baseline;
   // Each run checks every corpus picture and, as one more check, the random lists.
   const std::size_t checks_per_run = velmora::corpus_pictures().size() + 1;
   const std::vector<int> threads = velmora::self_test_plan(false).threads;
   // The extra line is the closing summary: 2 sets, 2 thread counts and 10 pictures would give 2 *
   // 2 * 11 + 1 = 45 lines, the last one reporting 44 checks. Stopping here on a mismatch also
   // keeps lines.back() from being called on an empty vector.
   ASSERT_EQ(lines.size(), sets.size() * threads.size() * checks_per_run + 1);
   EXPECT_EQ(lines.back(), "velmora-render: self-test: all " + std::to_string(lines.size() - 1) + " checks match");
   for (const velmora::FINE_KERNELS *k : sets)
      for (int n : {1, 2}) {
         // The ending shared by the lines of one run, such as ": NAME, 1 thread" or ": NAME, 2
         // threads".
         const std::string where = std::string(": ") + k->name + ", " + std::to_string(n) + (n == 1 ? " thread" : " threads");
         EXPECT_TRUE(has_line(lines, "ok      example 3, --dither" + where)) << where;
         EXPECT_TRUE(has_line(lines, "ok      wide strips, --depth 16" + where)) << where;
         EXPECT_TRUE(has_line(lines, "ok      example 2 over a picture, classic light, multiply" + where)) << where;
         EXPECT_TRUE(has_line(lines, "ok      random lists (" + std::to_string(velmora::SHORT_RANDOM_CHECKSUM.lists) +
                                        ")" + where))
            << where;
      }
}

TEST(RenderSelfTest, OtherOptionsAreMistakes)
{
   // Messages give the long name without its value, so -q is reported as --quiet and --threads=2
   // as --threads. With several extra options, the first one is named.
   const struct {
      std::vector<std::string> args;
      std::string message;
   } cases[] = {
      {{"--self-test", "--example", "2", "-o", "out.png"}, "--self-test takes no other option than --full, not --example"},
      {{"--self-test", "--threads=2"}, "--self-test takes no other option than --full, not --threads"},
      {{"--full", "--self-test", "-q"}, "--self-test takes no other option than --full, not --quiet"},
      {{"--self-test", "glow.txt"}, "--self-test renders no sources file: 'glow.txt'"},
      {{"--full"}, "--full is for --self-test"},
      {{"--example=1", "--full", "-o", "out.png"}, "--full is for --self-test"},
   };
   for (const auto &c : cases) {
      Scratch scratch;
      const ToolRun r = run_tool(scratch, c.args);
      EXPECT_EQ(r.status, 2) << c.message;
      EXPECT_EQ(r.out, "") << c.message;
      EXPECT_EQ(r.err, "velmora-render: " + c.message + " (see velmora-render --help)\n");
      // Two cases ask for out.png, so this also shows that a refused command leaves no output
      // behind.
      EXPECT_TRUE(scratch.names().empty()) << c.message;
   }
}

} // namespace
