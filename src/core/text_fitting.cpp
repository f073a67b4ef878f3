// Text measured in the interface fonts: widths, sizes, shortening to a width and word wrapping.
#include "core/text_fitting.h"

#include <vector>

#include "core/fields.h"
#include "core/percentages.h"
#include "core/strings.h"

namespace tolk {

namespace {

class PlainFontMetrics final : public FontMetrics {
 public:
  bool HasFont(int32_t font) const override { return font >= 0; }
  int32_t TextWidth(int32_t, std::string_view text) const override {
    return ClampToInt32(static_cast<int64_t>(text.size()) * PlainCharWidth);
  }
  int32_t FontSize(int32_t) const override { return PlainFontSize; }
};

const PlainFontMetrics PlainMetrics;
const FontMetrics* Installed = nullptr;

int32_t FontId(std::string_view fontIndex) {
  int32_t id = 0;
  return TryParseInteger(fontIndex, id) ? id : 0;
}

// Shortens text from its end, closing it with ".", until fits accepts it;
// stops at a lone ".".
template <typename Fits>
std::string Shortened(std::string_view text, Fits fits) {
  std::string head(text);
  while (!head.empty()) {
    head.pop_back();
    std::string candidate = head + ".";
    if (fits(candidate)) return candidate;
  }
  return ".";
}

// The lines of a text, cut at CR LF, CR or LF; a final break opens no line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] == '\r' || text[p] == '\n') {
      lines.emplace_back(text.substr(start, p - start));
      if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n') ++p;
      start = ++p;
    } else {
      ++p;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinWords(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string joined;
  for (size_t i = from; i < to; ++i) {
    if (i > from) joined += ' ';
    joined += words[i];
  }
  return Trim(joined);
}

}  // namespace

void SetFontMetrics(const FontMetrics* metrics) { Installed = metrics; }

const FontMetrics& CurrentFontMetrics() { return Installed ? *Installed : PlainMetrics; }

int32_t GetFontTextWidth(std::string_view text, std::string_view fontIndex) {
  return CurrentFontMetrics().TextWidth(FontId(fontIndex), text);
}

int32_t GetFontSize(std::string_view fontIndex) { return CurrentFontMetrics().FontSize(FontId(fontIndex)); }

std::string FitTextWidth(std::string_view text, std::string_view fontIndex, int32_t width) {
  const FontMetrics& metrics = CurrentFontMetrics();
  const int32_t font = FontId(fontIndex);
  auto fits = [&](std::string_view s) { return metrics.TextWidth(font, s) < width; };
  if (fits(text)) return std::string(text);
  return Shortened(text, fits);
}

std::string FitTextWidthAtMost(std::string_view text, std::string_view fontIndex, int32_t maxWidth) {
  const FontMetrics& metrics = CurrentFontMetrics();
  const int32_t font = FontId(fontIndex);
  if (maxWidth == 0 || metrics.TextWidth(font, text) < maxWidth) return std::string(text);
  return Shortened(text, [&](std::string_view s) { return metrics.TextWidth(font, s) <= maxWidth; });
}

std::string WrapText(std::string_view text, int32_t maxWidth, int32_t font) {
  const FontMetrics& metrics = CurrentFontMetrics();
  if (Trim(text).empty() || !metrics.HasFont(font)) return "";
  std::vector<std::string> lines = SplitLines(ReplaceAll(text, "\xA7", "\r\n"));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (metrics.TextWidth(font, Trim(lines[i])) <= maxWidth) continue;
    std::vector<std::string> words;
    SplitToList(lines[i], words, ' ');
    // Heads of all the words but one, down to two words; the first that fits
    // stays on the line and the rest moves to a new line after it.
    for (size_t head = words.size() - (words.empty() ? 0 : 1); head >= 2; --head) {
      std::string first = JoinWords(words, 0, head);
      if (metrics.TextWidth(font, first) > maxWidth) continue;
      std::string rest = JoinWords(words, head, words.size());
      lines[i] = std::move(first);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
      break;
    }
  }
  std::string result;
  for (const std::string& line : lines) result += line + "\r\n";
  return result;
}

}  // namespace tolk
