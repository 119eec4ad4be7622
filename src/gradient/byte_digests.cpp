// SHA-256 as FIPS 180-4 section 6.2 writes it, and CRC-32 a byte at a time
// from a table of 256 remainders.

#include "gradient/byte_digests.h"

#include <cstring>

namespace velmora {

namespace {

// Bytes enter SHA256 through add(), which hands whole 64-byte blocks to compress() and keeps any
// remainder in block_ until later bytes fill it. finish() sends its padding through the same add()
// and then reads the digest out of state_, so one object serves one message. sha256_hex() runs
// that sequence over a single buffer. crc32_add() stands apart: its running state is just the
// value passed in and returned.
const std::uint32_t ROUND_CONSTANTS[64] = {
   0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
   0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
   0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
   0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
   0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
   0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
   0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
   0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

const std::uint32_t INITIAL_STATE[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

std::uint32_t rotate_right(std::uint32_t x, int n)
{
   // n must be 1 to 31: at 0 the left shift would be by 32, which is undefined for a 32-bit value.
   return (x >> n) | (x << (32 - n));
}

std::uint32_t big_endian_word(const std::uint8_t *p)
{
   // The casts come before the shifts because a byte promoted to int and shifted by 24 could
   // overflow the sign bit.
   return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct CRC_TABLE {
   std::uint32_t remainders[256];
   CRC_TABLE()
   {
      for (std::uint32_t n = 0; n < 256; n++) {
         std::uint32_t c = n;
         // Low bit first: n = 128 shifts down to 1 in seven steps, and the eighth gives
         // 0xedb88320.
         for (int bit = 0; bit < 8; bit++)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
         remainders[n] = c;
      }
   }
};

} // namespace

SHA256::SHA256()
{
   std::memcpy(state_, INITIAL_STATE, sizeof state_);
}

void SHA256::compress(const std::uint8_t *block)
{
   std::uint32_t w[64];
   for (int t = 0; t < 16; t++)
      w[t] = big_endian_word(block + 4 * t);
   for (int t = 16; t < 64; t++) {
      const std::uint32_t s0 = rotate_right(w[t - 15], 7) ^ rotate_right(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const std::uint32_t s1 = rotate_right(w[t - 2], 17) ^ rotate_right(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
   }
   std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
   std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
   for (int t = 0; t < 64; t++) {
      const std::uint32_t t1 = h + (rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25)) +
                               ((e & f) ^ (~e & g)) + ROUND_CONSTANTS[t] + w[t];
      const std::uint32_t t2 = (rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22)) +
                               ((a & b) ^ (a & c) ^ (b & c));
      // Moved from h downwards so that each variable is copied before it is overwritten; e needs
      // the old d.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
   }
   const std::uint32_t worked[8] = {a, b, c, d, e, f, g, h};
   for (int i = 0; i < 8; i++)
      state_[i] += worked[i];
}

void SHA256::add(const void *bytes, std::size_t count)
{
   const std::uint8_t *p = static_cast<const std::uint8_t *>(bytes);
   total_ += count;
   while (count > 0) {
      // Held bytes come earlier in the message, so the shortcut waits until block_ is empty. With
      // 10 held and 100 added, 54 complete the block and 46 stay held.
      if (held_ == 0 && count >= 64) { // whole blocks straight from the caller's bytes
         compress(p);
         p += 64;
         count -= 64;
         continue;
      }
      const std::size_t n = count < 64 - held_ ? count : 64 - held_;
      std::memcpy(block_ + held_, p, n);
      held_ += n;
      p += n;
      count -= n;
      if (held_ == 64) {
         compress(block_);
         held_ = 0;
      }
   }
}

std::array<std::uint8_t, 32> SHA256::finish()
{
   // A 1 bit, zeros up to 8 bytes short of a block's end, then the length in
   // bits, big-endian.
   const std::uint64_t bits = total_ * 8;
   // The bit count is already taken, since these add() calls raise total_ too.
   const std::uint8_t one = 0x80, zero = 0;
   add(&one, 1);
   // With 55 bytes held, the 0x80 makes 56 and no zeros follow; with 56 held, 63 zeros run on into
   // another block.
   while (held_ != 56)
      add(&zero, 1);
   std::uint8_t length[8];
   for (int i = 0; i < 8; i++)
      length[i] = std::uint8_t(bits >> (56 - 8 * i));
   // These 8 bytes fill the block, so add() compresses it before state_ is read.
   add(length, 8);
   std::array<std::uint8_t, 32> digest;
   for (int i = 0; i < 32; i++)
      digest[std::size_t(i)] = std::uint8_t(state_[i / 4] >> (24 - 8 * (i % 4)));
   return digest;
}

std::string hex_digest(const std::array<std::uint8_t, 32> &digest)
{
   static const char DIGITS[] = "0123456789abcdef";
   std::string hex;
   for (std::uint8_t byte : digest) {
      hex += DIGITS[byte >> 4];
      hex += DIGITS[byte & 15];
   }
   return hex;
}

std::string sha256_hex(const void *bytes, std::size_t count)
{
   SHA256 sha;
   sha.add(bytes, count);
   return hex_digest(sha.finish());
}

std::uint32_t crc32_add(std::uint32_t crc, const void *bytes, std::size_t count)
{
   static const CRC_TABLE table;
   const std::uint8_t *p = static_cast<const std::uint8_t *>(bytes);
   // Undoes the inversion of the previous call's result, so chunks chain and a count of 0 returns
   // crc unchanged.
   crc = ~crc;
   for (std::size_t i = 0; i < count; i++)
      crc = table.remainders[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
   return ~crc;
}

} // namespace velmora
