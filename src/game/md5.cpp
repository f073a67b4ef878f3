// MD5 digests (RFC 1321): the block transform, the three steps and the hex routines.
#include "game/md5.h"

#include <algorithm>
#include <cstring>

namespace tolk {

namespace {

// Computes MD5 digests over data given in pieces or all at once, and turns digests into hex text
// and back. A computation runs MD5Init, then MD5Update as often as needed, then MD5Final, all on
// one TMD5Context that the caller owns. MD5Update gathers bytes into 64-byte blocks and
// Md5Transform folds each full block into the four state words. MD5Buffer, MD5Digest and MD5String
// wrap that sequence for data already in memory.
constexpr std::array<uint32_t, 64> Md5SineTable = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The shift of each step, four per round.
constexpr std::array<uint32_t, 16> Md5Shifts = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// Needs n from 1 to 31, since a shift by 32 is undefined; the table's shifts run from 4 to 23.
// Example: 0x80000001 rotated by 4 gives 0x00000018.
uint32_t Md5RotateLeft(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

void Md5Transform(std::array<uint32_t, 4>& state, const uint8_t* block) {
  uint32_t words[16];
  // Words are built low byte first by shifts, so the result does not depend on the machine's byte
  // order.
  for (int i = 0; i < 16; ++i)
    words[i] = uint32_t{block[i * 4]} | (uint32_t{block[i * 4 + 1]} << 8) | (uint32_t{block[i * 4 + 2]} << 16) |
               (uint32_t{block[i * 4 + 3]} << 24);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f = 0;
    int g = 0;
    const int round = i / 16;
    if (round == 0) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (round == 1) {
      // From here each round visits the 16 words in another order: step 16 reads word 1, step 17
      // word 6, step 32 word 5 and step 48 word 0.
      f = (b & d) | (c & ~d);
      g = (5 * i + 1) % 16;
    } else if (round == 2) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const uint32_t rotated = Md5RotateLeft(a + f + Md5SineTable[i] + words[g], Md5Shifts[round * 4 + i % 4]);
    a = d;
    d = c;
    c = b;
    b = b + rotated;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

int Md5HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void MD5Init(TMD5Context& context) {
  context.State = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  context.Count = 0;
  context.Buffer.fill(0);
}

void MD5Update(TMD5Context& context, const void* bytes, size_t length) {
  const auto* input = static_cast<const uint8_t*>(bytes);
  // Between calls fewer than 64 bytes wait in the buffer, so Count alone tells where to go on.
  // Example: 70 bytes into a fresh context transform one block and leave 6 waiting.
  size_t used = static_cast<size_t>(context.Count % 64);
  context.Count += length;
  while (length > 0) {
    const size_t take = std::min(length, size_t{64} - used);
    std::memcpy(context.Buffer.data() + used, input, take);
    used += take;
    input += take;
    length -= take;
    if (used == 64) {
      Md5Transform(context.State, context.Buffer.data());
      used = 0;
    }
  }
}

void MD5Final(TMD5Context& context, TMD5Digest& digest) {
  // Taken before the padding goes through MD5Update, which raises Count too.
  const uint64_t bits = context.Count * 8;
  // One 0x80 byte, zeros up to 56 bytes into a block, then the length in bits:
  // a message of 56 bytes or more in its last block spills into another one.
  const size_t used = static_cast<size_t>(context.Count % 64);
  // Makes the total a multiple of 64 once the 8 length bytes follow: 3 bytes used give 53 of
  // padding (3 + 53 + 8 = 64), 60 used give 60 (128 in all). The longest padding is 64, at 56
  // used, and fits in pad.
  const size_t padding = used < 56 ? 56 - used : 120 - used;
  uint8_t pad[72] = {0x80};
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
  MD5Update(context, pad, padding);
  MD5Update(context, length, 8);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) digest[i * 4 + k] = static_cast<uint8_t>(context.State[i] >> (8 * k));
  // The zeroed state is not MD5's starting state, so the context needs MD5Init before another
  // message.
  context.State.fill(0);
  context.Count = 0;
  context.Buffer.fill(0);
}

TMD5Digest MD5Buffer(const void* bytes, size_t length) {
  TMD5Context context;
  MD5Init(context);
  MD5Update(context, bytes, length);
  TMD5Digest digest{};
  MD5Final(context, digest);
  return digest;
}

TMD5Digest MD5Digest(std::string_view text) { return MD5Buffer(text.data(), text.size()); }

std::string MD5Print(const TMD5Digest& digest) {
  static const char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (uint8_t byte : digest) {
    text += Digits[byte >> 4];
    text += Digits[byte & 0x0f];
  }
  return text;
}

std::string MD5String(std::string_view text) { return MD5Print(MD5Digest(text)); }

bool MD5IsValidHex(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (Md5HexValue(c) < 0) return false;
  return true;
}

bool MD5FromHex(std::string_view text, TMD5Digest& digest) {
  if (!MD5IsValidHex(text)) return false;
  // The check above keeps every digit value within 0 to 15. Example: "a7" becomes 10 * 16 + 7 =
  // 167.
  for (size_t i = 0; i < 16; ++i)
    digest[i] = static_cast<uint8_t>(Md5HexValue(text[i * 2]) * 16 + Md5HexValue(text[i * 2 + 1]));
  return true;
}

bool MD5Match(const TMD5Digest& a, const TMD5Digest& b) { return a == b; }

}  // namespace tolk
