// The texts of the one-line-per-record caches ("Models.Cached", "Units.Cached").
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

// Fields of a cache line each end with "&"; an empty text is written "NULL".
constexpr char CacheSeparator = '&';
constexpr std::string_view CacheEmptyText = "NULL";

// A text as a cache field holds it: "%" becomes "%25" and "&" "%26", so that
// every "&" of a line ends a field. The empty text is the caller's to write;
// a cache whose reader empties "NULL" writes the word itself as "%4EULL".
std::string EncodeCacheText(std::string_view text);
// EncodeCacheText written at the end of out, for the writers that build a
// whole line or file in one text.
void AppendCacheText(std::string& out, std::string_view text);
// Undoes EncodeCacheText: the escape of the save blocks' texts, which the
// cache's codes are part of (DecodeSaveText).
std::string DecodeCacheText(std::string_view field);
// A text as a cache field: "NULL" for the empty text, the word NULL itself
// as "%4EULL" (so that a reader that empties "NULL" gives it back), any
// other text through EncodeCacheText.
std::string CacheTextField(std::string_view text);
// CacheTextField written at the end of out.
void AppendCacheTextField(std::string& out, std::string_view text);
// The text of a field that CacheTextField wrote: "NULL" is the empty text.
std::string TextOfCacheField(std::string_view field);
// Every field of a line, empty ones included; a separator at the very end
// opens no further field.
std::vector<std::string_view> SplitCacheLine(std::string_view line);

}  // namespace tolk
