// The texts of the one-line-per-record caches.
#include "core/cache_text.h"

#include "core/fields.h"
#include "core/save_blocks.h"

namespace tolk {

void AppendCacheText(std::string& out, std::string_view text) {
  // Runs without a code are copied whole.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%' && c != CacheSeparator) continue;
    // Writes the pending run before its code. For "a&b" that is "a", then "%26", and start moves
    // to 2.
    out.append(text.data() + start, i - start);
    out += c == '%' ? "%25" : "%26";
    start = i + 1;
  }
  // The tail after the last code, or the whole text when it holds none.
  out.append(text.data() + start, text.size() - start);
}

std::string EncodeCacheText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCacheText(out, text);
  return out;
}

std::string DecodeCacheText(std::string_view field) { return DecodeSaveText(field); }

void AppendCacheTextField(std::string& out, std::string_view text) {
  // The bare word must stay reserved for the empty text, so a literal NULL gets its first letter
  // as a code.
  if (text.empty())
    out += CacheEmptyText;
  else if (text == CacheEmptyText)
    out += "%4EULL";
  else
    AppendCacheText(out, text);
}

std::string CacheTextField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCacheTextField(out, text);
  return out;
}

std::string TextOfCacheField(std::string_view field) {
  // The raw field is compared, before decoding: "%4EULL" differs here and decodes to the word
  // NULL, not to an empty text.
  return field == CacheEmptyText ? std::string() : DecodeCacheText(field);
}

std::vector<std::string_view> SplitCacheLine(std::string_view line) { return ExactFields(line, CacheSeparator); }

}  // namespace tolk
