// vb_self_test(): the engine's self-test (gradient/self_test.h) behind a
// plain C call, each check reported through the caller's function.

#include "bindings/bindings.h"

#include "gradient/self_test.h"

#include <new>
#include <stdexcept>
#include <string>

namespace {

// Thrown from the report to leave the runner when the caller asks to stop.
struct STOP_ASKED {};

// WebAssembly without threads runs every job on the calling thread: a
// check "on 2 threads" would name threads that never ran.
bool build_has_threads()
{
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
   return false;
#else
   return true;
#endif
}

// The published digest with its last digit changed: one no picture has.
std::string wrong_digest(const std::string &published)
{
   std::string wrong = published;
   wrong.back() = wrong.back() == '0' ? '1' : '0';
   return wrong;
}

} // namespace

int vb_self_test(int full, int planted, VB_SELF_TEST_REPORT report, void *context)
{
   try {
      velmora::SELF_TEST_PLAN plan = velmora::self_test_plan(full != 0);
      if (!build_has_threads())
         plan.threads = {1};
      std::string planted_digest; // lives as long as the plan that points to it
      if (planted != -1) {
         if (planted < 0 || size_t(planted) >= plan.pictures.size())
            return VB_INVALID;
         planted_digest = wrong_digest(plan.pictures[size_t(planted)].sha256);
         plan.pictures[size_t(planted)].sha256 = planted_digest.c_str();
      }
      return velmora::run_self_test(plan, [&](const velmora::SELF_TEST_CHECK &c) {
         const std::string line = velmora::self_test_line(c);
         const VB_SELF_TEST_CHECK check = {c.what.c_str(),      c.kernels.c_str(), c.threads, c.passed() ? 1 : 0,
                                           c.got.c_str(),       c.published.c_str(), line.c_str()};
         if (report && report(&check, context) != 0)
            throw STOP_ASKED();
      });
   } catch (const STOP_ASKED &) {
      return VB_STOPPED;
   } catch (const std::bad_alloc &) {
      return VB_NO_MEMORY;
   } catch (const std::exception &) {
      // The runner refuses nothing of its own corpus; should it, the test
      // has not been run, which is no pass.
      return VB_INVALID;
   }
}
