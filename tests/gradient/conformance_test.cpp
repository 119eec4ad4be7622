// The conformance corpus and its digests: SHA-256 and CRC-32 against their
// standards; every published digest against the yardstick's pictures, so a
// digest is never only what the engine under test made; the self-test
// naming what differs; and docs/conformance.md's tables against the source.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if VELMORA_TEST_ZLIB
#include <zlib.h>
#endif

#include "gradient/byte_digests.h"
#include "gradient/conformance_corpus.h"
#include "gradient/random_lists.h"
#include "gradient/self_test.h"
#include "support/fine_reference.h"
#include "support/memory_bitmaps.h"
#include "support/reference_over.h"
#include "support/reference_render.h"

namespace {

using namespace velmora;

std::string sha256_in_pieces(const std::string &text, std::size_t cut)
{
   SHA256 sha;
   sha.add(text.data(), cut);
   sha.add(text.data() + cut, text.size() - cut);
   return hex_digest(sha.finish());
}

// FIPS 180-4's examples (and NIST's of a million a), cut anywhere.
TEST(ByteDigests, Sha256OfTheStandardsVectors)
{
   const struct {
      std::string text, digest;
   } vectors[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
   };
   for (const auto &v : vectors) {
      EXPECT_EQ(sha256_hex(v.text.data(), v.text.size()), v.digest) << v.text.substr(0, 20);
      for (std::size_t cut : {std::size_t(0), v.text.size() / 2, v.text.size()}) {
         EXPECT_EQ(sha256_in_pieces(v.text, cut), v.digest) << v.text.substr(0, 20) << " cut at " << cut;
      }
   }
}

// Lengths about the block's edges (55, 56, 63, 64, 65 bytes ...) and a file
// of some size, as sha256sum has them.
TEST(ByteDigests, Sha256AsSha256sumHasIt)
{
   char path[] = "/tmp/velmora-sha256-XXXXXX";
   const int fd = mkstemp(path);
   ASSERT_GE(fd, 0);
   close(fd);
   std::string text;
   for (int i = 0; text.size() < 300000; i++)
      text += char(i * 131 + (i >> 7));
   for (std::size_t size : {std::size_t(55), std::size_t(56), std::size_t(63), std::size_t(64), std::size_t(65),
                            std::size_t(119), std::size_t(120), text.size()}) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, size);
      const std::string command = std::string("sha256sum ") + path;
      FILE *p = popen(command.c_str(), "r");
      ASSERT_NE(p, nullptr);
      char printed[65] = {};
      ASSERT_EQ(std::fread(printed, 1, 64, p), 64u) << command;
      ASSERT_EQ(pclose(p), 0) << command;
      EXPECT_EQ(sha256_hex(text.data(), size), printed) << size << " bytes";
   }
   std::remove(path);
}

TEST(ByteDigests, Crc32AsZlibHasIt)
{
   const std::string check = "123456789";
   EXPECT_EQ(crc32_add(0, check.data(), check.size()), 0xcbf43926u); // the standard's check value
   EXPECT_EQ(crc32_add(crc32_add(0, check.data(), 4), check.data() + 4, 5), 0xcbf43926u);
   EXPECT_EQ(crc32_add(0, "", 0), 0u);
#if VELMORA_TEST_ZLIB
   std::string text;
   for (int i = 0; i < 5000; i++)
      text += char(i * 7 + (i >> 3));
   EXPECT_EQ(crc32_add(0, text.data(), text.size()),
             crc32(0, reinterpret_cast<const Bytef *>(text.data()), uInt(text.size())));
#endif
}

// The yardstick's picture of a corpus case, its bytes as the corpus has them.
class YardstickBytes {
 public:
   void rgb8(int r, int g, int b)
   {
      for (int v : {r, g, b})
         bytes_.push_back(std::uint8_t(v));
   }
   void rgb16(int r, int g, int b)
   {
      for (int v : {r, g, b}) {
         bytes_.push_back(std::uint8_t(v >> 8));
         bytes_.push_back(std::uint8_t(v & 0xff));
      }
   }
   const std::vector<std::uint8_t> &bytes() const { return bytes_; }

 private:
   std::vector<std::uint8_t> bytes_;
};

void yardstick_pixel(const GRADIENT_LIST &list, CORPUS_MODE mode, int x, int y, int i, int j, YardstickBytes &out)
{
   switch (mode) {
   case CORPUS_MODE::CLASSIC: {
      const REFERENCE_RGB c = reference_pixel(&list, x, y);
      return out.rgb8(c.r, c.g, c.b);
   }
   case CORPUS_MODE::DITHER: {
      const REFERENCE_PIXEL c = fine_reference_pixel(&list, x, y, false, REFERENCE_DITHER_8);
      return out.rgb8(c.r, c.g, c.b);
   }
   case CORPUS_MODE::FINE_16:
   case CORPUS_MODE::LINEAR_16: {
      const REFERENCE_PIXEL c = fine_reference_pixel(&list, x, y, mode == CORPUS_MODE::LINEAR_16, REFERENCE_CODE_16);
      return out.rgb16(c.r, c.g, c.b);
   }
   case CORPUS_MODE::OVER_MULTIPLY:
   case CORPUS_MODE::OVER_MULTIPLY_16: {
      const bool sixteen = mode == CORPUS_MODE::OVER_MULTIPLY_16;
      const REFERENCE_LIGHT light = sixteen ? REFERENCE_FINE : REFERENCE_CLASSIC;
      int code[3];
      for (int ch = 0; ch < 3; ch++) {
         // The picture under the light, as docs/conformance.md writes it.
         const unsigned under = unsigned((i * 7 + j * 13 + ch * 85) % 256);
         code[ch] = reference_over_code(under, 8, reference_light(&list, x, y, ch, light), GRADIENT_BLEND_MULTIPLY,
                                        light, sixteen ? 16 : 8, false, x, y);
      }
      return sixteen ? out.rgb16(code[0], code[1], code[2]) : out.rgb8(code[0], code[1], code[2]);
   }
   }
}

std::string yardstick_digest(const CORPUS_PICTURE &picture)
{
   const CORPUS_LIST &l = corpus_list(picture.list);
   ScopedList list;
   EXPECT_EQ(fill_gradient_list(&list.list, l.sources), 0);
   YardstickBytes out;
   for (int j = 0; j < l.height; j++)
      for (int i = 0; i < l.width; i++)
         yardstick_pixel(list.list, picture.mode, l.left + i, l.top + j, i, j, out);
   return sha256_hex(out.bytes().data(), out.bytes().size());
}

// Every published digest is that of the yardstick's picture.
TEST(Conformance, PublishedDigestsAreTheYardsticks)
{
   for (const CORPUS_PICTURE &p : corpus_pictures())
      EXPECT_EQ(yardstick_digest(p), p.sha256) << corpus_picture_name(p);
}

// The short random checksum is that of the yardstick's pictures of the
// random lists.
TEST(Conformance, PublishedShortChecksumIsTheYardsticks)
{
   std::uint32_t crc = 0;
   for (long long n = 0; n < SHORT_RANDOM_CHECKSUM.lists; n++) {
      const RANDOM_LIST r = random_list(n);
      ScopedList list;
      ASSERT_EQ(fill_gradient_list(&list.list, r.sources), 0) << "list " << n;
      YardstickBytes out;
      for (const CORPUS_MODE mode : {CORPUS_MODE::CLASSIC, CORPUS_MODE::FINE_16})
         for (int j = 0; j < RANDOM_LIST_HEIGHT; j++)
            for (int i = 0; i < RANDOM_LIST_WIDTH; i++)
               yardstick_pixel(list.list, mode, r.left + i, r.top + j, i, j, out);
      for (int j = 0; j < RANDOM_LIST_HEIGHT; j++) // linear light, dithered
         for (int i = 0; i < RANDOM_LIST_WIDTH; i++) {
            const REFERENCE_PIXEL c = fine_reference_pixel(&list.list, r.left + i, r.top + j, true, REFERENCE_DITHER_8);
            out.rgb8(c.r, c.g, c.b);
         }
      crc = crc32_add(crc, out.bytes().data(), out.bytes().size());
   }
   char printed[9];
   std::snprintf(printed, sizeof printed, "%08x", unsigned(crc));
   char published[9];
   std::snprintf(published, sizeof published, "%08x", unsigned(SHORT_RANDOM_CHECKSUM.crc32));
   EXPECT_STREQ(printed, published);
}

// The generator as docs/conformance.md writes it: splitmix64's first value
// from 0, and from the seed (worked out apart, in Python, from its steps).
TEST(Conformance, RandomListsFollowTheWrittenGenerator)
{
   SPLITMIX64 rng = {0x76656c6d6f726121u};
   EXPECT_EQ(rng.next(), 0x12fa88c916b4cec7u);
   SPLITMIX64 zero = {0};
   EXPECT_EQ(zero.next(), 0xe220a8397b1dcdafu); // splitmix64's own first value from 0
}

// A digest that is not the picture's: the self-test says which case, on
// every kernel set and number of threads, and the rest still pass.
TEST(Conformance, SelfTestNamesAWrongDigest)
{
   SELF_TEST_PLAN plan;
   plan.pictures = {corpus_pictures()[2], corpus_pictures()[5]};
   const std::string planted(64, '0');
   plan.pictures[1].sha256 = planted.c_str();
   plan.random = {3, 0};
   plan.threads = {1, 2};
   std::vector<SELF_TEST_CHECK> checks;
   const int differ = run_self_test(plan, [&](const SELF_TEST_CHECK &c) { checks.push_back(c); });
   const std::size_t sets = runnable_kernel_sets().size();
   ASSERT_EQ(checks.size(), sets * 2 * 3);
   EXPECT_EQ(differ, int(sets * 2 * 2)); // the planted digest and the random lists' (0 for 3 lists)
   for (const SELF_TEST_CHECK &c : checks) {
      const bool planted_case = c.what == corpus_picture_name(plan.pictures[1]);
      const bool random_case = c.what == "random lists (3)";
      EXPECT_EQ(c.passed(), !planted_case && !random_case) << self_test_line(c);
      if (planted_case) {
         EXPECT_EQ(self_test_line(c), "DIFFERS " + c.what + ": " + c.kernels + ", " + std::to_string(c.threads) +
                                          (c.threads == 1 ? " thread" : " threads") + ": got " +
                                          corpus_pictures()[5].sha256 + ", published " + planted);
      }
   }
}

// The self-test as a packager runs it (velmora-render --self-test), here
// also where the programs are not built, as under an emulator: every
// picture of the corpus and the short checksum, on every kernel set this
// processor runs, match what is published.
TEST(Conformance, EveryKernelSetGivesThePublishedDigests)
{
   SELF_TEST_PLAN plan = self_test_plan(false);
   plan.threads = {2};
   std::vector<std::string> differing;
   std::size_t checks = 0;
   const int differ = run_self_test(plan, [&](const SELF_TEST_CHECK &c) {
      checks++;
      if (!c.passed())
         differing.push_back(self_test_line(c));
   });
   EXPECT_EQ(checks, runnable_kernel_sets().size() * (plan.pictures.size() + 1));
   EXPECT_EQ(differ, 0);
   for (const std::string &line : differing)
      ADD_FAILURE() << line;
}

// docs/conformance.md holds the corpus's tables as the source publishes them.
TEST(Conformance, DocsTablesAreUpToDate)
{
   std::ifstream in(std::string(VELMORA_DOCS_DIR) + "/conformance.md");
   ASSERT_TRUE(in) << "docs/conformance.md is missing";
   std::stringstream text;
   text << in.rdbuf();
   const std::string doc = text.str();
   const std::string begin = "<!-- the corpus's tables, from scripts/conformance-table.sh -->\n";
   const std::string end = "<!-- end of the tables -->";
   const std::size_t from = doc.find(begin), to = doc.find(end);
   ASSERT_NE(from, std::string::npos);
   ASSERT_NE(to, std::string::npos);
   EXPECT_EQ(doc.substr(from + begin.size(), to - from - begin.size()), corpus_markdown())
      << "docs/conformance.md is stale: run bash scripts/conformance-table.sh";
}

} // namespace
