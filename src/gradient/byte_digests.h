// Digests of byte streams, of our own so that the engine's self-test needs no
// other library: SHA-256 (FIPS 180-4) for the pictures of the conformance
// corpus, and CRC-32 (the one of zlib, gzip and PNG: crc32() gives the same)
// for the random lists' checksum.
#ifndef VELMORA_BYTE_DIGESTS_H
#define VELMORA_BYTE_DIGESTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// SHA-256 of the bytes added, in the order added, however they are cut.
class SHA256 {
 public:
   SHA256();
   void add(const void *bytes, std::size_t count);
   // The digest; the object is not to be used again.
   std::array<std::uint8_t, 32> finish();

 private:
   void compress(const std::uint8_t *block);
   std::uint32_t state_[8];
   std::uint8_t block_[64];
   std::size_t held_ = 0;   // bytes in block_
   std::uint64_t total_ = 0; // bytes added in all
};

// The digest in lower-case hexadecimal, 64 digits, as sha256sum prints it.
std::string sha256_hex(const void *bytes, std::size_t count);
std::string hex_digest(const std::array<std::uint8_t, 32> &digest);

// The CRC-32 after adding the bytes to one that was `crc` (0 to start), as
// zlib's crc32(crc, bytes, count) gives it: reflected polynomial 0xEDB88320,
// starting from and ending with all bits inverted.
std::uint32_t crc32_add(std::uint32_t crc, const void *bytes, std::size_t count);

} // namespace velmora

#endif // VELMORA_BYTE_DIGESTS_H
