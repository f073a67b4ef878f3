// The texts of the one-line-per-record caches.
#include "core/cache_text.h"

#include "core/fields.h"
#include "core/save_blocks.h"

namespace tolk {

std::string EncodeCacheText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%')
      out += "%25";
    else if (c == CacheSeparator)
      out += "%26";
    else
      out += c;
  }
  return out;
}

std::string DecodeCacheText(std::string_view field) { return DecodeSaveText(field); }

std::string CacheTextField(std::string_view text) {
  if (text.empty()) return std::string(CacheEmptyText);
  if (text == CacheEmptyText) return "%4EULL";
  return EncodeCacheText(text);
}

std::string TextOfCacheField(std::string_view field) {
  return field == CacheEmptyText ? std::string() : DecodeCacheText(field);
}

std::vector<std::string_view> SplitCacheLine(std::string_view line) { return ExactFields(line, CacheSeparator); }

}  // namespace tolk
