// Prints docs/conformance.md's tables of the corpus and the random lists'
// checksums, as conformance_corpus.cpp publishes them; with --render, the
// lines of that table as this build renders them now (the widest kernel set,
// as many threads as there are processors), for when the arithmetic changes
// on purpose. scripts/conformance-table.sh runs it.

#include "common/job_threads.h"
#include "gradient/kernels/fine_kernels.h"
#include "gradient/random_lists.h"
#include "gradient/self_test.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

using namespace velmora;

const char *mode_constant(CORPUS_MODE mode)
{
   switch (mode) {
   case CORPUS_MODE::CLASSIC: return "CLASSIC";
   case CORPUS_MODE::FINE_16: return "FINE_16";
   case CORPUS_MODE::DITHER: return "DITHER";
   case CORPUS_MODE::LINEAR_16: return "LINEAR_16";
   case CORPUS_MODE::OVER_MULTIPLY: return "OVER_MULTIPLY";
   case CORPUS_MODE::OVER_MULTIPLY_16: return "OVER_MULTIPLY_16";
   }
   return "?";
}

void print_rendered()
{
   const int threads = processor_count();
   for (const CORPUS_PICTURE &p : corpus_pictures())
      std::printf("   {\"%s\", M::%s, \"%s\"},\n", p.list, mode_constant(p.mode),
                  corpus_picture_digest(p, *best_fine_kernels(), threads).c_str());
   for (const RANDOM_CHECKSUM &c : {SHORT_RANDOM_CHECKSUM, FULL_RANDOM_CHECKSUM})
      std::printf("random lists %lld: %08x\n", c.lists,
                  unsigned(random_lists_checksum(c.lists, best_fine_kernels(), threads)));
}

} // namespace

int main(int argc, char **argv)
{
   try {
      if (argc == 2 && std::strcmp(argv[1], "--render") == 0)
         print_rendered();
      else
         std::fputs(corpus_markdown().c_str(), stdout);
   } catch (const std::exception &e) {
      std::fprintf(stderr, "conformance_table: %s\n", e.what());
      return 1;
   }
   return 0;
}
