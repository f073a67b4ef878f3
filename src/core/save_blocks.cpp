// Save blocks: the one writer and reader of their lines, and the escape of the texts they hold.
#include "core/save_blocks.h"

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/log.h"
#include "core/strings.h"

namespace tolk {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsSeparatorByte(unsigned char c) { return c == '|' || c == '&' || c == 0xA4 || c == 0xA7; }

void AppendEscape(std::string& out, unsigned char c) {
  out += '%';
  out += HexDigits[c >> 4];
  out += HexDigits[c & 15];
}

std::string Encode(std::string_view text, bool separators) {
  std::string out;
  out.reserve(text.size() + 4);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool atEdge = i == 0 || i + 1 == text.size();
    if (c == '%' || c == '{' || c == '}' || c < 32 || c == 127 || (c == ' ' && atEdge) ||
        (separators && IsSeparatorByte(c)))
      AppendEscape(out, c);
    else
      out += static_cast<char>(c);
  }
  // The word that stands for an empty text must not read back as one.
  if (out == BlockNullText) out.replace(0, 1, "%4E");
  return out;
}

int SaveBlocksHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the codes an escape writes are undone, so that an older text holding
// some other "%" sequence reads as it was written.
bool IsWrittenCode(unsigned char c) {
  return c == '%' || c == '{' || c == '}' || c < 32 || c == 127 || c == ' ' || c == 'N' || IsSeparatorByte(c);
}

}  // namespace

std::string EncodeLineText(std::string_view text) { return Encode(text, false); }

std::string EncodeFieldText(std::string_view text) { return Encode(text, true); }

std::string DecodeSaveText(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = SaveBlocksHexValue(text[i + 1]);
      const int low = SaveBlocksHexValue(text[i + 2]);
      if (high >= 0 && low >= 0 && IsWrittenCode(static_cast<unsigned char>(high * 16 + low))) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string TextSlotLine(std::string_view text) {
  return text.empty() ? std::string(BlockNullText) : EncodeLineText(text);
}

std::string TextSlotValue(std::string_view line) {
  const std::string trimmed = Trim(line);
  if (trimmed == BlockNullText) return {};
  return DecodeSaveText(trimmed);
}

TBlockWriter::TBlockWriter(TextLines& lines) : lines_(lines) { lines_.clear(); }

void TBlockWriter::Open(std::string_view tag) { lines_.push_back("{" + std::string(tag) + "}"); }

void TBlockWriter::Close(std::string_view tag) { lines_.push_back("{/" + std::string(tag) + "}"); }

void TBlockWriter::Int(int64_t value) { lines_.push_back(std::to_string(value)); }

void TBlockWriter::Ints(std::span<const int32_t> values) {
  for (int32_t value : values) Int(value);
}

void TBlockWriter::Text(std::string_view text) { lines_.push_back(TextSlotLine(text)); }

void TBlockWriter::Raw(std::string_view line) { lines_.emplace_back(line); }

void TBlockWriter::Nested(const TextLines& block) {
  for (const std::string& line : block) lines_.push_back("  " + line);
}

void TBlockWriter::Key(std::string_view key, std::string_view value, bool padded) {
  if (padded) {
    lines_.push_back(TFileParser::FormatLine(key, value, true));
    return;
  }
  std::string line(key);
  line += '=';
  line += value;
  lines_.push_back(std::move(line));
}

void TBlockWriter::Key(std::string_view key, int64_t value, bool padded) { Key(key, std::to_string(value), padded); }

bool CheckBlockFrame(const TextLines& lines, std::string_view tag, const TBlockOwner& owner) {
  // The owner's values lead every line: method, label and, when it has them, the UID and the name.
  auto report = [&owner](std::initializer_list<LogValue> rest) {
    std::vector<LogValue> values{owner.method, owner.label};
    if (owner.numbered) values.emplace_back(owner.uid);
    if (owner.named) values.emplace_back(owner.name);
    values.insert(values.end(), rest.begin(), rest.end());
    WriteLog(values, LogWarning);
  };
  if (lines.size() < 2) {
    report({"Too few entries", static_cast<int64_t>(lines.size())});
    return false;
  }
  const std::string start = "{" + std::string(tag) + "}";
  const std::string first = Trim(lines.front());
  if (first != start) {
    report({"Wrong start tag, found:", first, "expected:", start});
    return false;
  }
  const std::string end = "{/" + std::string(tag) + "}";
  const std::string last = Trim(lines.back());
  if (last != end) {
    report({"Wrong end tag, found:", last, "expected:", end});
    return false;
  }
  return true;
}

TBlockReader::TBlockReader(const TextLines& lines, size_t start)
    : lines_(lines), pos_(start), end_(lines.empty() ? 0 : lines.size() - 1) {}

size_t TBlockReader::Ints(std::span<int32_t* const> fields) {
  size_t read = 0;
  while (read < fields.size() && pos_ < end_) {
    const std::string line = Trim(lines_[pos_]);
    if (!IsInteger(line)) break;
    *fields[read++] = StrToIntSafe(line, true, 0);
    ++pos_;
  }
  return read;
}

size_t TBlockReader::Texts(std::span<std::string* const> slots) {
  size_t read = 0;
  while (read < slots.size() && pos_ < end_) {
    const std::string_view line = lines_[pos_];
    if (line.find('{') != std::string_view::npos) {
      slots[read]->clear();
      break;
    }
    *slots[read++] = TextSlotValue(line);
    ++pos_;
  }
  return read;
}

std::string TBlockReader::Line() { return pos_ < end_ ? Trim(lines_[pos_++]) : std::string(); }

TBlockKeys::TBlockKeys(const TextLines& lines, size_t from) {
  const size_t end = lines.empty() ? 0 : lines.size() - 1;
  for (size_t i = from; i < end; ++i) {
    const std::string line = Trim(lines[i]);
    if (!line.empty() && line.front() == '{') break;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = UpperCase(Trim(std::string_view(line).substr(0, eq)));
    if (Find(key)) continue;
    entries_.emplace_back(std::move(key), Trim(std::string_view(line).substr(eq + 1)));
  }
}

const std::string* TBlockKeys::Find(std::string_view key) const {
  for (const auto& [name, value] : entries_)
    if (SameText(name, key)) return &value;
  return nullptr;
}

bool TBlockKeys::Int(std::string_view key, int32_t& value) const {
  const std::string* text = Find(key);
  // Decimal digits with an optional "-" only, as every block writes them.
  if (!text || text->empty() || text->find_first_not_of("-0123456789") != std::string::npos) return false;
  int32_t read = 0;
  if (!TryParseInteger(*text, read)) return false;
  value = read;
  return true;
}

bool TBlockKeys::Text(std::string_view key, std::string& value) const {
  const std::string* text = Find(key);
  if (!text) return false;
  value = TextSlotValue(*text);
  return true;
}

std::vector<TextLines> NestedBlocks(const TextLines& lines, std::string_view tag, size_t from, size_t* unclosed) {
  const std::string start = "{" + std::string(tag) + "}";
  const std::string end = "{/" + std::string(tag) + "}";
  std::vector<TextLines> blocks;
  size_t dropped = 0;
  const size_t last = lines.empty() ? 0 : lines.size() - 1;
  size_t i = from;
  while (i < last) {
    if (Trim(lines[i]) != start) {
      ++i;
      continue;
    }
    TextLines block;
    int depth = 0;
    size_t j = i;
    for (; j < last; ++j) {
      std::string line = Trim(lines[j]);
      if (line == start) ++depth;
      if (line == end) --depth;
      block.push_back(std::move(line));
      if (depth == 0) break;
    }
    if (depth != 0) {
      // The enclosing block ended first: what was read is no block of its own.
      ++dropped;
      break;
    }
    blocks.push_back(std::move(block));
    i = j + 1;
  }
  if (unclosed) *unclosed = dropped;
  return blocks;
}

}  // namespace tolk
