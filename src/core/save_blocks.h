// Save blocks ({Tag} ... {/Tag}): the one writer and reader of their lines, and the escape of the texts they hold.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolk {

using TextLines = std::vector<std::string>;

// ---- Texts ----
// A text in a block or cache is escaped as "%" and two hex digits. On its own
// line the escape covers "%", "{" and "}" (a line holding a brace is taken
// for a tag), control characters (a line break would split the line), blanks
// at either end (every line is trimmed when read) and the text "NULL" itself
// (the word for an empty text). A text that is a field of a list also has
// its separators "|", "&", "¤" and "§" escaped, so that it never shifts the
// later fields. Files written before the escape read the same unless they
// hold one of the escape codes as such.
std::string EncodeLineText(std::string_view text);
std::string EncodeFieldText(std::string_view text);
// Undoes either escape: every "%" followed by a code that an escape writes.
std::string DecodeSaveText(std::string_view text);

constexpr std::string_view BlockNullText = "NULL";
// The line of a text slot: "NULL" for an empty text, else the escaped text.
std::string TextSlotLine(std::string_view text);
// The text of a slot line: trimmed, "NULL" gives an empty text, escapes undone.
std::string TextSlotValue(std::string_view line);

// ---- Writing ----
// Fills a list with one block. Creating the writer empties the list.
class TBlockWriter {
 public:
  explicit TBlockWriter(TextLines& lines);
  // "{Tag}" and "{/Tag}"; the tag is given without braces.
  void Open(std::string_view tag);
  void Close(std::string_view tag);
  void Int(int64_t value);
  void Ints(std::span<const int32_t> values);
  // A text slot (see TextSlotLine).
  void Text(std::string_view text);
  // A line written as it is (a line the caller built from escaped fields).
  void Raw(std::string_view line);
  // Every line of a nested block, with two blanks in front.
  void Nested(const TextLines& block);
  // A key line. Padded: two blanks, the key padded with blanks to 15
  // characters, "  = " and the value, the layout of the data files;
  // otherwise the key, "=" and the value, with no blank.
  void Key(std::string_view key, std::string_view value, bool padded);
  void Key(std::string_view key, int64_t value, bool padded);

 private:
  TextLines& lines_;
};

// ---- Reading ----
// Who reads a block, for its log lines: the method, the object's label
// ("SubUnit (UID, Name):"), its UID and name. An owner known by its UID
// alone ("Region (UID):") has no name value in its lines, and a block that
// belongs to no numbered object (the game's weather) has no UID value either.
struct TBlockOwner {
  std::string_view method;
  std::string_view label;
  int64_t uid = 0;
  std::string_view name;
  bool named = true;
  bool numbered = true;
};

// The checks every reader makes first: at least two lines, the first
// "{Tag}" and the last "{/Tag}" (both trimmed). A failure logs a warning
// with the owner, "Too few entries" and the count, or "Wrong start tag,
// found:" / "Wrong end tag, found:", the line, "expected:" and the tag.
bool CheckBlockFrame(const TextLines& lines, std::string_view tag, const TBlockOwner& owner);

// Reads the lines of one block in order, from the line after its start tag.
class TBlockReader {
 public:
  explicit TBlockReader(const TextLines& lines, size_t start = 1);
  // Fills the fields in order from the lines that are whole 32-bit integers
  // (trimmed), stopping at the first line that is not one or at the block's
  // end line; the fields left over keep their values. Answers how many were read.
  size_t Ints(std::span<int32_t* const> fields);
  // Fills the text slots in order (see TextSlotValue). A line holding "{"
  // is not a text: its slot is emptied and the reading stops there, without
  // taking the line. Answers how many slots were filled from lines.
  size_t Texts(std::span<std::string* const> slots);
  // One line as it stands (trimmed), or an empty text past the end.
  std::string Line();
  size_t Position() const { return pos_; }
  // The end line of the block (its last line).
  size_t End() const { return end_; }
  bool AtEnd() const { return pos_ >= end_; }

 private:
  const TextLines& lines_;
  size_t pos_;
  size_t end_;
};

// The key lines of a block ("Key = Value" or "Key=Value"), from line `from`
// up to its first nested block (a line that starts with "{") or its end line,
// found by key whatever their order. Keys compare without regard to ASCII
// case and the first line of a key wins; a line without "=" is no key line.
class TBlockKeys {
 public:
  explicit TBlockKeys(const TextLines& lines, size_t from = 1);
  // The value of the key: the text after the line's first "=", trimmed;
  // nullptr when the block has no line of that key.
  const std::string* Find(std::string_view key) const;
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // Sets value and answers true when the key's value is a whole 32-bit
  // integer written in decimal; otherwise value is left as it was.
  bool Int(std::string_view key, int32_t& value) const;
  // Sets value from the key's text slot (see TextSlotValue) and answers true
  // when the key is present; otherwise value is left as it was.
  bool Text(std::string_view key, std::string& value) const;
  size_t Count() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // the upper-cased key and the value
};

// The nested blocks "{Tag}" ... "{/Tag}" found from line `from` to the end
// line of the block, each with its own lines trimmed; a block of the same tag
// inside one of them stays inside it. A start without its end is not
// returned (see the count of dropped ones).
std::vector<TextLines> NestedBlocks(const TextLines& lines, std::string_view tag, size_t from = 1,
                                    size_t* unclosed = nullptr);

}  // namespace tolk
