// The texts of the one-line-per-record caches.
#include "core/cache_text.h"

#include "core/fields.h"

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

std::string DecodeCacheText(std::string_view field) {
  if (field.find('%') == std::string_view::npos) return std::string(field);
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '%' && i + 2 < field.size()) {
      const std::string_view code = field.substr(i + 1, 2);
      const char decoded = code == "25" ? '%' : code == "26" ? CacheSeparator : code == "4E" ? 'N' : '\0';
      if (decoded != '\0') {
        out += decoded;
        i += 2;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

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
