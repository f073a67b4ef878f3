// MD5 digests (RFC 1321) and the routines around them: hex text, parsing and comparison.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

// The 16 bytes of a digest, in the byte order of RFC 1321.
using TMD5Digest = std::array<uint8_t, 16>;

// The state of one computation: four state words, the count of bytes
// processed so far and the block being filled.
struct TMD5Context {
  std::array<uint32_t, 4> State{};
  uint64_t Count = 0;
  std::array<uint8_t, 64> Buffer{};
};

void MD5Init(TMD5Context& context);
void MD5Update(TMD5Context& context, const void* bytes, size_t length);
// Writes the digest, then clears the whole context so that nothing of the
// message stays in memory.
void MD5Final(TMD5Context& context, TMD5Digest& digest);

TMD5Digest MD5Buffer(const void* bytes, size_t length);
// The digest of the text's bytes, without a terminator.
TMD5Digest MD5Digest(std::string_view text);
// 32 lowercase hexadecimal digits, high nibble first.
std::string MD5Print(const TMD5Digest& digest);
std::string MD5String(std::string_view text);
// Exactly 32 characters, each "0".."9" or "a".."f"; capitals are refused.
bool MD5IsValidHex(std::string_view text);
// Fills the digest from the text when MD5IsValidHex holds it, and says so;
// otherwise the digest is left as it was and the answer is false.
bool MD5FromHex(std::string_view text, TMD5Digest& digest);
bool MD5Match(const TMD5Digest& a, const TMD5Digest& b);

}  // namespace tolk
