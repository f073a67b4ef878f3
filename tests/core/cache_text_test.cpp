// Tests of the cache-field escapes: every text comes back, and no separator stays inside a field.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/cache_text.h"

namespace tolk {
namespace {

// Checks the coding that lets texts share one cache line. A text is coded, must then hold no
// separator, and must decode to itself, so a line can be cut at separators without cutting a text.
// The other tests fix the exact codes, the reading of fields without valid codes, and the
// splitting of lines.
TEST(CacheText, TextsRoundTripWithoutSeparatorsInsideTheField) {
  const std::string texts[] = {"plain", "Guns & Rifles", "A&", "&B", "100%", "%26 as such", "%", "&&%%",
                               "ends with %2", "\xA7 and \xE9"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string field = EncodeCacheText(text);
    EXPECT_EQ(field.find(CacheSeparator), std::string::npos);
    EXPECT_EQ(DecodeCacheText(field), text);
  }
}

TEST(CacheText, OnlyThePercentAndTheSeparatorAreCodedAndTheRestIsAppendedAsItIs) {
  EXPECT_EQ(EncodeCacheText("a%b&c"), "a%25b%26c");
  EXPECT_EQ(EncodeCacheText("&&%"), "%26%26%25");
  EXPECT_EQ(EncodeCacheText("no code"), "no code");
  EXPECT_EQ(EncodeCacheText(""), "");
  // Appending codes only the new text: the separator already in the line stays raw, while the one
  // in "Guns & 5%" becomes %26.
  std::string line = "kept&";
  AppendCacheText(line, "Guns & 5%");
  AppendCacheText(line, "");
  AppendCacheText(line, "&end");
  EXPECT_EQ(line, "kept&Guns %26 5%25%26end");
}

// A '%' without two hex digits after it stands for itself, so "50% off" stays while "%4E" gives
// "N".
TEST(CacheText, UnescapedFieldsReadAsTheyStand) {
  const struct {
    const char* field;
    const char* text;
  } cases[] = {{"no escape", "no escape"}, {"50% off", "50% off"}, {"%4EULL", "NULL"}, {"%2", "%2"},
               {"%zz%25", "%zz%"}};
  for (const auto& c : cases) EXPECT_EQ(DecodeCacheText(c.field), c.text) << c.field;
}

// A separator closes a field, so "a&" holds one field and "&" one empty field.
TEST(CacheText, LinesSplitAtEverySeparatorWithNoFieldAfterTheLast) {
  const struct {
    const char* line;
    std::vector<std::string_view> fields;
  } cases[] = {{"", {}}, {"a&", {"a"}}, {"a&&b&", {"a", "", "b"}}, {"a&b", {"a", "b"}}, {"&", {""}}};
  for (const auto& c : cases) EXPECT_EQ(SplitCacheLine(c.line), c.fields) << c.line;
}

}  // namespace
}  // namespace tolk
