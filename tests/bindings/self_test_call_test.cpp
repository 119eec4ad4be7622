// vb_self_test(): the engine's self-test through the plain C call, with a
// wrong digest planted so that a difference shows, the caller stopping it,
// and what it refuses.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bindings/bindings.h"
#include "gradient/conformance_corpus.h"
#include "gradient/kernels/fine_kernels.h"
#include "gradient/self_test.h"

namespace {

// Runs vb_self_test with callbacks that take each check and the caller's context pointer. keep
// copies the checks into a vector and lets the run go on, while stop_at_once counts the call and
// ends it. The tests then hold the checks, the number of reports and the return value against the
// engine's own plan and corpus.
struct REPORTED {
   std::string what, kernels, got, published, line;
   int threads, passed;
};

int keep(const VB_SELF_TEST_CHECK *c, void *context)
{
   // The texts become std::string copies, so they can be read after the call without relying on
   // the callback's pointers.
   static_cast<std::vector<REPORTED> *>(context)->push_back(
      {c->what, c->kernels, c->got, c->published, c->line, c->threads, c->passed});
   return 0;
}

int stop_at_once(const VB_SELF_TEST_CHECK *, void *context)
{
   ++*static_cast<int *>(context);
   return 1;
}

TEST(SelfTestCall, PlantedDigestDiffersOnEveryKernelSetAndThreadsAndNothingElseDoes)
{
   const int planted = 5;
   const velmora::CORPUS_PICTURE &picture = velmora::corpus_pictures()[planted];
   const std::string planted_case = velmora::corpus_picture_name(picture);
   std::vector<REPORTED> checks;
   const int differing = vb_self_test(0, planted, keep, &checks);

   const velmora::SELF_TEST_PLAN plan = velmora::self_test_plan(false);
   const size_t sets = velmora::runnable_kernel_sets().size();
   // The one added to the pictures is the random lists check. With 2 kernel sets, 3 thread counts
   // and 10 pictures there would be 2 * 3 * 11 = 66 checks, 6 of them differing.
   ASSERT_EQ(checks.size(), sets * plan.threads.size() * (plan.pictures.size() + 1));
   EXPECT_EQ(size_t(differing), sets * plan.threads.size());
   std::set<std::string> kernels;
   std::set<int> threads;
   for (const REPORTED &c : checks) {
      kernels.insert(c.kernels);
      threads.insert(c.threads);
      if (c.what == planted_case) {
         EXPECT_EQ(c.passed, 0) << c.line;
         // The planted digest shows up as the published one; what the engine computes still
         // matches the corpus.
         EXPECT_EQ(c.got, picture.sha256) << c.line;
         EXPECT_NE(c.published, picture.sha256) << c.line;
         EXPECT_EQ(c.line.rfind("DIFFERS " + planted_case + ": " + c.kernels, 0), 0u) << c.line;
      } else {
         EXPECT_EQ(c.passed, 1) << c.line;
         EXPECT_EQ(c.got, c.published) << c.line;
         EXPECT_EQ(c.line.rfind("ok      " + c.what + ": " + c.kernels, 0), 0u) << c.line;
      }
   }
   EXPECT_EQ(kernels.size(), sets);
   EXPECT_EQ(threads, std::set<int>(plan.threads.begin(), plan.threads.end()));
   EXPECT_EQ(checks.back().what, "random lists (20000)");
}

TEST(SelfTestCall, ReportAsksToStop)
{
   int reports = 0;
   EXPECT_EQ(vb_self_test(0, -1, stop_at_once, &reports), VB_STOPPED);
   EXPECT_EQ(reports, 1);
}

TEST(SelfTestCall, PlantedBeyondTheCorpusIsRefusedBeforeAnyCheck)
{
   const int pictures = int(velmora::corpus_pictures().size());
   // The test above passes -1 and is not refused, so -2 is the nearest bad value below; `pictures`
   // is one past the last index.
   for (int planted : {-2, pictures, 1 << 30}) {
      int reports = 0;
      EXPECT_EQ(vb_self_test(0, planted, stop_at_once, &reports), VB_INVALID) << planted;
      EXPECT_EQ(reports, 0) << planted;
   }
}

} // namespace
