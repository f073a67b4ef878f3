// Tests of the MD5 digests: the RFC 1321 test suite, messages at the block edges, the hex routines.
#include <gtest/gtest.h>

#include <string>

#include "game/md5.h"

namespace tolk {
namespace {

// A message of each length is the start of this text; the expected digests
// were computed with md5sum.
const std::string Md5PlainText = "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs.";

TEST(Md5Test, GivesTheDigestsOfTheRfc1321TestSuite) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(MD5String(c.message), c.digest);
    EXPECT_EQ(MD5Print(MD5Buffer(c.message.data(), c.message.size())), c.digest);
  }
}

TEST(Md5Test, MessagesAroundTheBlockEdgesSpillTheirLengthIntoAnotherBlock) {
  // 55 bytes leave room for the length in the block; 56 to 63 push it into a
  // second one; 64 fill the block exactly; 65 start a second one.
  struct Case {
    size_t length;
    const char* digest;
  };
  const Case cases[] = {
      {55, "9f460d6d285bf5199aebf3e8dc66bba5"}, {56, "517a7a617cb544be26fb320b70d7a323"},
      {63, "ad26a487273ed7dac82011f65cd38adb"}, {64, "1a378f60c6d302ef8e47e2d0a031a0d7"},
      {65, "4a93a3b9b4b2b99e05602f537aacaf41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(MD5String(Md5PlainText.substr(0, c.length)), c.digest);
  }
}

TEST(Md5Test, UpdatesInPiecesGiveTheDigestOfTheWholeMessage) {
  // 120 bytes cut so that pieces cross the block edge at 64.
  const std::string message = Md5PlainText.substr(0, 55) + Md5PlainText.substr(0, 55) + Md5PlainText.substr(0, 10);
  const size_t cuts[] = {1, 54, 63, 64, 65, 119};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    TMD5Context context;
    MD5Init(context);
    MD5Update(context, message.data(), cut);
    MD5Update(context, message.data() + cut, message.size() - cut);
    TMD5Digest digest{};
    MD5Final(context, digest);
    EXPECT_EQ(MD5Print(digest), "8e3c3ac24710319d072f3ebeb6388798");
    EXPECT_EQ(MD5Print(digest), MD5String(message));
  }
}

TEST(Md5Test, TheDigestIsOfTheTextsSingleBytes) {
  // "¤§" as the game keeps it: the two bytes 0xA4 0xA7, not their UTF-8 form.
  EXPECT_EQ(MD5String("\xA4\xA7"), "173ba0c1ae7f0e4116e5170977bd26f7");
}

TEST(Md5Test, FinalClearsTheContext) {
  TMD5Context context;
  MD5Init(context);
  MD5Update(context, "secret", 6);
  TMD5Digest digest{};
  MD5Final(context, digest);
  const TMD5Context cleared{};
  EXPECT_EQ(context.State, cleared.State);
  EXPECT_EQ(context.Count, 0u);
  EXPECT_EQ(context.Buffer, cleared.Buffer);
}

TEST(Md5Test, OnlyThirtyTwoLowercaseHexDigitsAreADigest) {
  const std::string valid = "900150983cd24fb0d6963f7d28e17f72";
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {valid, true},
      {valid.substr(0, 31), false},
      {valid + "0", false},
      {"900150983CD24FB0D6963F7D28E17F72", false},
      {"900150983cd24fb0d6963f7d28e17f7A", false},
      {"900150983cd24fb0d6963f7d28e17f7g", false},
      {"900150983cd24fb0d6963f7d28e17f7 ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MD5IsValidHex(c.text), c.valid);
    // A refused text leaves the digest as it was.
    TMD5Digest digest;
    digest.fill(0x5A);
    EXPECT_EQ(MD5FromHex(c.text, digest), c.valid);
    if (c.valid) {
      EXPECT_EQ(MD5Print(digest), c.text);
      EXPECT_TRUE(MD5Match(digest, MD5Digest("abc")));
    } else {
      TMD5Digest untouched;
      untouched.fill(0x5A);
      EXPECT_EQ(digest, untouched);
    }
  }
}

TEST(Md5Test, DigestsMatchOnlyWhenEveryByteIsEqual) {
  const TMD5Digest abc = MD5Digest("abc");
  for (size_t i = 0; i < abc.size(); i += 15) {
    TMD5Digest other = abc;
    other[i] ^= 1;
    EXPECT_FALSE(MD5Match(abc, other)) << i;
  }
  EXPECT_TRUE(MD5Match(abc, MD5Digest("abc")));
}

}  // namespace
}  // namespace tolk
