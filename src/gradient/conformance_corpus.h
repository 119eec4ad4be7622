// The conformance corpus: lists, sizes and modes whose pictures velmora
// gives byte for byte on every processor, kernel set, compiler flag, binding
// and number of threads, with the SHA-256 of each picture's bytes; and the
// published checksums of the random lists (random_lists.h). Written here
// once: the self-test checks them, docs/conformance.md's table is made from
// them, and the tests hold them against the yardstick.
#ifndef VELMORA_CONFORMANCE_CORPUS_H
#define VELMORA_CONFORMANCE_CORPUS_H

#include <velmora/gradient.h>

#include "sources/source.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// How a picture is rendered, and so what its bytes are: its pixels row after
// row from the top, red, green and blue each one byte at 8 bits, two bytes
// big-endian at 16 bits, nothing else.
enum class CORPUS_MODE {
   CLASSIC,          // the classic arithmetic (velmora-render's default)
   FINE_16,          // the fine arithmetic, 16-bit codes (--depth 16)
   DITHER,           // the fine arithmetic, 8-bit codes dithered (--dither)
   LINEAR_16,        // the fine sums in linear light, 16-bit codes (--depth 16 --light linear)
   OVER_MULTIPLY,    // the classic light multiplied over corpus_picture_value()'s picture, 8 bits
   OVER_MULTIPLY_16, // the fine light multiplied over that picture, 16-bit result
};

// A list of sources, and the part of the plane rendered.
struct CORPUS_LIST {
   std::string name;
   std::vector<SOURCE> sources; // in the order added (the last applied first)
   int width, height, left, top;
};

// One picture of the corpus and its published digest.
struct CORPUS_PICTURE {
   const char *list; // a CORPUS_LIST's name
   CORPUS_MODE mode;
   const char *sha256; // 64 lower-case hexadecimal digits
};

// Every list of the corpus, and the one of a name (std::out_of_range for none).
const std::vector<CORPUS_LIST> &corpus_lists();
const CORPUS_LIST &corpus_list(const std::string &name);

// Every picture of the corpus with its digest.
const std::vector<CORPUS_PICTURE> &corpus_pictures();

// The mode as velmora-render's options say it ("--depth 16"), or in words.
const char *corpus_mode_name(CORPUS_MODE mode);
// The picture's name in messages: "example 2, --dither".
std::string corpus_picture_name(const CORPUS_PICTURE &picture);
// The engine's options of the mode, and what its result is.
GRADIENT_OPTIONS corpus_options(CORPUS_MODE mode);
bool corpus_mode_16_bits(CORPUS_MODE mode);
bool corpus_mode_over(CORPUS_MODE mode);

// The picture under the light of the OVER modes: 8-bit red, green and blue,
// channel ch of its pixel (i, j) (from its top left corner) being
// (i * 7 + j * 13 + ch * 85) mod 256.
std::uint8_t corpus_picture_value(int i, int j, int ch);

// The published CRC-32 of the random lists (random_lists.h) of a count.
struct RANDOM_CHECKSUM {
   long long lists;
   std::uint32_t crc32;
};
extern const RANDOM_CHECKSUM SHORT_RANDOM_CHECKSUM; // the self-test's default
extern const RANDOM_CHECKSUM FULL_RANDOM_CHECKSUM;  // --self-test --full

// docs/conformance.md's tables of the corpus and the checksums, in Markdown.
std::string corpus_markdown();

} // namespace velmora

#endif // VELMORA_CONFORMANCE_CORPUS_H
