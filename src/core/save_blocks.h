// Save blocks ({Tag} ... {/Tag}): the one writer and reader of their lines, and the escape of the texts they hold.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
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

// ---- Lines being read ----
// The lines of a file's text that hold a "{", noted by TFileText as it finds
// the lines: their indexes in the text, in order, each once. A search for tag
// lines goes from one to the next instead of looking through the bytes
// between them.
struct TBraceLines {
  const uint32_t* starts = nullptr;  // the offsets of the text's lines, which the indexes count
  const uint32_t* lines = nullptr;
  size_t count = 0;
  // The assignment that made the text: each TFileText::Assign takes a number
  // of its own, never given again, so that a reader that kept what it found
  // in a text's lines knows them again, and never takes another text's
  // lines, held at the same place later, for them. 0 for none.
  uint64_t assignment = 0;
};

// The lines of a block being read: views into bytes kept elsewhere (the text
// of a file, or the strings of a list of lines), a nested block being a range
// of its parent's lines, so that taking a block apart copies no line. The
// ranges NestedBlocks gives out, and the blocks of a game file, give each
// line trimmed (blanks and control characters at either end), as every
// reader takes it; the lines of a list come as they are. The bytes must
// outlive the views; the views of a list's lines are kept as long as any
// range of them is.
class BlockLines {
 public:
  BlockLines() = default;
  BlockLines(const TextLines& lines);  // NOLINT: a list of lines is read as it is
  BlockLines(std::initializer_list<std::string_view> lines);
  // The views as given, kept where they are (not copied).
  BlockLines(std::span<const std::string_view> lines, bool trimmed);
  // The lines of a text by the offsets of their first bytes, kept where they
  // are: line i runs from starts[i] to the byte before starts[i + 1], less
  // its "\n" and a "\r" before it; starts holds count + 1 offsets.
  BlockLines(const char* text, const uint32_t* starts, size_t count, bool trimmed);
  // The same, with the text's lines that hold a "{" (starts lies in their text's offsets).
  BlockLines(const char* text, const uint32_t* starts, size_t count, bool trimmed, const TBraceLines* braces)
      : text_(text), starts_(starts), braces_(braces), size_(count), trimmed_(trimmed) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view operator[](size_t i) const {
    return trimmed_ ? TrimmedLine(Untrimmed(i)) : Untrimmed(i);
  }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size_ - 1]; }
  // `count` lines from line `from`, sharing these lines' storage.
  BlockLines Range(size_t from, size_t count, bool trimmed) const;
  bool Trimmed() const { return trimmed_; }
  // The text these lines are held in and the offsets of their starts; null
  // for lines held as views.
  const char* HeldText() const { return text_; }
  const uint32_t* HeldStarts() const { return starts_; }
  // The lines of the text that hold a "{"; null when not known.
  const TBraceLines* HeldBraces() const { return braces_; }
  // Whether these are the lines of a block that a search for blocks of tag
  // found (see NestedBlocks) in a file's text: their first line, trimmed, is
  // then "{Tag}" and their last "{/Tag}", as the search compared them. Only
  // the tag's bytes at the place of the first line's "{" are looked at.
  bool FoundFramedBy(std::string_view tag) const {
    if (frameOpen_ == 0 || frameTagSize_ != tag.size()) return false;
    return std::memcmp(text_ + starts_[0] + frameOpen_, tag.data(), tag.size()) == 0;
  }
  // The line as it is held, before any trimming.
  std::string_view Untrimmed(size_t i) const {
    if (!starts_) return views_[i];
    const char* const line = text_ + starts_[i];
    size_t length = starts_[i + 1] - starts_[i] - 1;
    if (length > 0 && line[length - 1] == '\r') --length;
    return std::string_view(line, length);
  }

  // Calls take(i, line), in order, for each line i from `from` to before `to`
  // that may be a tag line, with the line as held (Untrimmed(i)): a line
  // that, as held, ends with "}" or a blank (a line such as "{Tag}  "); an
  // empty line may not. Of the lines of a text, only those holding a "{" are
  // taken, as every tag line does: the text is searched for that byte, and
  // most lines (numbers and names) are passed over by the search without
  // being looked at one by one; when the text's lines holding one are known,
  // those lines alone are looked at.
  template <typename Take>
  void ForEachTagCandidate(size_t from, size_t to, Take&& take) const {
    const auto endsTagLike = [](unsigned char last) { return last == '}' || last <= 32; };
    if (!starts_) {
      const std::string_view* const views = views_;
      for (size_t i = from; i < to; ++i)
        if (!views[i].empty() && endsTagLike(static_cast<unsigned char>(views[i].back()))) take(i, views[i]);
      return;
    }
    if (from >= to) return;
    // The text and its offsets are held in locals that what take does cannot change.
    const char* const text = text_;
    const uint32_t* const starts = starts_;
    if (const TBraceLines* const braces = braces_) {
      // The indexes count the text's lines; these lines start at line `base` of it.
      const auto base = static_cast<size_t>(starts - braces->starts);
      const uint32_t* const last = braces->lines + braces->count;
      const uint32_t* at = std::lower_bound(braces->lines, last, base + from);
      for (; at != last && *at < base + to; ++at) {
        // The lines lie apart in a text far larger than the cache: the bytes
        // of those some places on are asked for now, and their offsets before.
        if (last - at > 2 * BracesAhead) __builtin_prefetch(braces->starts + at[2 * BracesAhead]);
        if (last - at > BracesAhead) __builtin_prefetch(text + braces->starts[at[BracesAhead]]);
        const size_t line = *at - base;
        const uint32_t start = starts[line];
        uint32_t end = starts[line + 1] - 1;  // the line's "\n", or one past a last line without one
        if (end > start && text[end - 1] == '\r') --end;
        if (end > start && endsTagLike(static_cast<unsigned char>(text[end - 1])))
          take(line, std::string_view(text + start, end - start));
      }
      return;
    }
    // The bytes of the lines, less the end of the last one: starts[to] - 1 is
    // that line's "\n", or one past a last line of the text without one.
    const char* const end = text + (starts[to] - 1);
    size_t line = from;
    const char* next = text + starts[from];
    while (next < end) {
      const void* const brace = std::memchr(next, '{', static_cast<size_t>(end - next));
      if (!brace) return;
      line = LineHolding(starts, line, to, static_cast<uint32_t>(static_cast<const char*>(brace) - text));
      const uint32_t start = starts[line];
      uint32_t last = starts[line + 1] - 1;  // the line's "\n", or one past a last line without one
      if (last > start && text[last - 1] == '\r') --last;
      if (last > start && endsTagLike(static_cast<unsigned char>(text[last - 1])))
        take(line, std::string_view(text + start, last - start));
      // Any other "{" of the line is passed over.
      next = text + starts[++line];
    }
  }

  class Iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    Iterator(const BlockLines* lines, size_t i) : lines_(lines), i_(i) {}
    std::string_view operator*() const { return (*lines_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    const BlockLines* lines_;
    size_t i_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size_); }

 private:
  // How many lines holding a "{" on the search for tag lines asks for a line's bytes.
  static constexpr std::ptrdiff_t BracesAhead = 16;

  // The line from `from` on, before `to`, that holds the byte at offset `at`
  // (starts[from] <= at < starts[to] - 1): found by steps that double, then
  // halve, so that the lines passed over cost little more than their count's logarithm.
  static size_t LineHolding(const uint32_t* starts, size_t from, size_t to, uint32_t at) {
    size_t low = from;  // a line that starts at or before the byte
    size_t step = 1;
    size_t high = from + 1;
    while (high < to && starts[high] <= at) {
      low = high;
      step *= 2;
      high = low + step;
    }
    if (high > to) high = to;  // the byte comes before starts[to]
    return static_cast<size_t>(std::upper_bound(starts + low + 1, starts + high, at) - starts) - 1;
  }

  static std::string_view TrimmedLine(std::string_view line) {
    // Most lines need no trimming at their end, and their indentation is blanks.
    size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) ++start;
    size_t end = line.size();
    while (end > start && static_cast<unsigned char>(line[end - 1]) <= 32) --end;
    return line.substr(start, end - start);
  }

  std::shared_ptr<const std::vector<std::string_view>> owned_;
  // Either views of the lines, or a text and its lines' offsets.
  const std::string_view* views_ = nullptr;
  const char* text_ = nullptr;
  const uint32_t* starts_ = nullptr;
  const TBraceLines* braces_ = nullptr;  // only for lines of a text
  size_t size_ = 0;
  bool trimmed_ = false;
  // For the lines of a block a search found in a text (see FoundFramedBy):
  // one more than the offset of its first line's "{" in that line, and the
  // size of its tag; 0 for any other lines. A range of these lines is a
  // block of its own and has none.
  friend struct TFoundBlockFrames;
  uint8_t frameOpen_ = 0;
  uint8_t frameTagSize_ = 0;
};

// The lines as strings (for the callers and tests that keep or compare them).
TextLines ToTextLines(const BlockLines& lines);

// A file's text held in memory with the index of its lines: a line ends at
// "\n", a "\r" before it is no part of it, and there is no line after a final
// line end (as SplitTextLines cuts them). The index is the offset of each
// line's first byte, 4 bytes a line where a view would take 16 (a game file's
// lines are a dozen bytes long, so views would outweigh the text); a text
// too large for 32-bit offsets keeps views instead. The lines that hold a
// "{" are noted in the same pass (see TBraceLines). Neither copied nor
// moved: the lines point into its bytes.
class TFileText {
 public:
  TFileText() = default;
  TFileText(const TFileText&) = delete;
  TFileText& operator=(const TFileText&) = delete;
  // Takes the bytes and finds their lines.
  void Assign(std::string bytes);
  void Clear();
  const std::string& Bytes() const { return bytes_; }
  size_t LineCount() const { return count_; }
  // Every line as it stands in the file.
  BlockLines Lines() const;

 private:
  std::string bytes_;
  std::unique_ptr<uint32_t[]> starts_;  // count_ + 1 offsets, in room that may hold more
  std::vector<uint32_t> braceLines_;    // the lines holding a "{", by index
  TBraceLines braces_;
  std::vector<std::string_view> views_;  // only for a text of 4 GB or more
  size_t count_ = 0;
};

// ---- Writing ----
// Blocks kept from one text to be copied into the texts written after it:
// a block written once is found again by what it holds and added as it
// stands, its indentation and line ends included. A set of files written
// from a game that nothing changes between them (the host file and the turn
// files of one turn end) thus writes once a block that several of them hold
// alike. The text kept must stay as it is, and the objects as they were
// written, as long as blocks are copied from it.
class TBlockCopies {
 public:
  // What a block is kept by: its kind and the numbers of what it holds (a
  // UID, or the faction's UID and the region's UID or the message's place).
  struct Key {
    int32_t kind = 0;
    int64_t first = 0;
    int64_t second = 0;
    bool operator==(const Key&) const = default;
    bool operator<(const Key& other) const {
      if (kind != other.kind) return kind < other.kind;
      if (first != other.first) return first < other.first;
      return second < other.second;
    }
  };
  // The kinds of blocks a game file keeps.
  static constexpr int32_t StackKind = 1;
  static constexpr int32_t FactionKind = 2;
  static constexpr int32_t RegionRecordKind = 3;
  static constexpr int32_t EventKind = 4;
  static constexpr int32_t SharedStateKind = 5;
  // Not blocks: the numbers a writer noted beside the blocks (see NoteNumbers).
  static constexpr int32_t RecordListKind = 6;
  static constexpr int32_t EventListKind = 7;
  static constexpr int32_t QuietUnitsKind = 8;
  static constexpr int32_t StackClassesKind = 9;
  static constexpr int32_t StackBoxesKind = 10;

  // Starts keeping the blocks written into text; those kept before are forgotten.
  void Keep(const std::string& text);
  // Room for count more blocks of kind to be noted, asked once before they
  // are written rather than grown as they are noted: a set's first file
  // notes tens of thousands, and a list grown by doubling writes most of
  // them again into memory not touched before.
  void ExpectBlocks(int32_t kind, size_t count);
  // Ends the keeping: from now on the blocks kept are found. A key noted
  // more than once names no block (the copy could be of the wrong one).
  void Kept();
  bool Keeping() const { return keeping_; }
  // True when the blocks are kept and one is kept by key.
  bool Holds(const Key& key) const { return Find(key) != nullptr; }
  // Forgets the text and its blocks.
  void Clear();
  // A list of numbers noted by key beside the blocks, for a writer of a later
  // file of the set to start from what an earlier one found; noted again, the
  // list is replaced. Forgotten with the blocks, when keeping starts anew.
  void NoteNumbers(const Key& key, std::vector<int32_t> numbers);
  // The numbers noted by key; nullptr when none were.
  const std::vector<int32_t>* NumbersOf(const Key& key) const;
  // The numbers noted by key, to be changed in place; an empty list is noted first when none were.
  std::vector<int32_t>& NumbersFor(const Key& key);

 private:
  friend class TBlockWriter;
  struct Span {
    Key key;
    size_t from;
    size_t size;
    size_t indent;
  };
  // The span of key once kept; nullptr when there is none.
  const Span* Find(const Key& key) const;
  // The kinds below this have a list of spans each; all others share one.
  static constexpr int32_t ListedKinds = 16;
  static size_t ListOf(int32_t kind) {
    return kind >= 0 && kind < ListedKinds ? static_cast<size_t>(kind) : static_cast<size_t>(ListedKinds);
  }

  const std::string* text_ = nullptr;
  bool keeping_ = false;
  // The spans of each kind in the order noted, by key once kept: the blocks
  // of a set come kind after kind within each faction, and each kind's keys
  // mostly in order, so that kept they need no sort by kind.
  std::array<std::vector<Span>, ListedKinds + 1> spans_;
  // Of each list, the span after the last one found: a later file asks most
  // of its blocks in the order of their keys (a faction's records and
  // messages one after the other), so it is tried first.
  mutable std::array<size_t, ListedKinds + 1> next_{};
  std::vector<std::pair<Key, std::vector<int32_t>>> numbers_;  // in the order first noted
};

// A kept block that a text leaves out, to go at the offset `at` of the text
// when the text is saved: the bytes are those of the kept text, which must
// stay as it is until then. Empty bytes: nothing was left out.
struct TLeftOutBlock {
  size_t at = 0;
  std::string_view bytes;
};

// The lines of runs of numbers written lately into texts, each kept with
// the depth and the numbers it was written from, at a place chosen by the
// numbers; the run of a block of no nested block (TBlockWriter::Block) is
// kept with the text lines after it, and with the texts they were written
// from and whether an empty text gave an empty line (its end tag's line is
// written apart). Those lines depend on nothing else, and the blocks
// of a game's elements and units hold the same runs of numbers again and
// again after the few that tell them apart: a writer adds a run kept as
// it stands instead of writing each number's digits again. A run of more
// numbers, texts or bytes than an entry holds is not kept. A writer keeps one
// set for each kind of block it writes, in static storage: no page of it is
// taken before its entries are used.
class TKeptLineRuns {
 public:
  static constexpr size_t MostNumbers = 24;
  static constexpr size_t MostTexts = 4;
  static constexpr size_t MostTextBytes = 64;
  static constexpr uint32_t MostBytes = 448;

 private:
  // The writer alone finds and keeps runs.
  friend class TBlockWriter;

  // What a run was written from: its depth and numbers, and for the run of
  // a block of no nested block (closed), the texts after the numbers.
  struct Source {
    size_t indent = 0;
    std::span<const int32_t> numbers;
    bool closed = false;
    std::span<const std::string_view> texts;
    bool emptyAsLine = false;
  };
  // The place of a run of the source's numbers and depth.
  static size_t PlaceOf(const Source& source);
  // The lines kept at place for the source; empty when none are.
  std::string_view Find(size_t place, const Source& source) const;
  // Keeps the lines written for the source at place, in place of the run
  // that stood there.
  void Keep(size_t place, const Source& source, std::string_view lines);

  static constexpr size_t PlaceBits = 8;
  // The depth, the counts of numbers and texts and the flags of a source in
  // one word, compared at once: 0 for no entry (a run holds a number at
  // least), all bits set for a source of more than an entry holds.
  static uint64_t ShapeOf(const Source& source);
  struct Entry {
    uint64_t shape;
    uint32_t length;
    uint8_t textLengths[MostTexts];
    int32_t numbers[MostNumbers];
    char texts[MostTextBytes];
    char bytes[MostBytes];
  };
  Entry entries_[size_t{1} << PlaceBits];
};

// Writes the lines of one block, either into a list of lines or straight
// into a file's text (each line ended by CR LF). A nested block is written by
// a writer of its own that puts its lines where its parent's go, two blanks
// further in: no line is copied from one level to the next.
class TBlockWriter {
 public:
  // Fills a list with one block. Creating the writer empties the list.
  explicit TBlockWriter(TextLines& lines);
  // Adds the lines at the end of the text, each followed by CR LF.
  explicit TBlockWriter(std::string& text);
  // Adds the lines at the end of the list, keeping what it holds.
  static TBlockWriter Appending(TextLines& lines);
  // The writer of a block nested in this one.
  TBlockWriter Inner() const;

  // "{Tag}" and "{/Tag}"; the tag is given without braces.
  void Open(std::string_view tag);
  void Close(std::string_view tag);
  void Int(int64_t value);
  void Ints(std::span<const int32_t> values);
  // The head of a block: "{Tag}", the numbers and the texts, the lines Open,
  // Ints and then Text for each text write (EscapedLine with emptyAsLine),
  // made in a buffer and added to a text together.
  void Head(std::string_view tag, std::span<const int32_t> numbers, std::span<const std::string_view> texts,
            bool emptyAsLine = false);
  // A block of no nested block: its head (see Head) and "{/Tag}".
  void Block(std::string_view tag, std::span<const int32_t> numbers, std::span<const std::string_view> texts,
             bool emptyAsLine = false);
  // The same lines as Head and Block write, where those of the numbers from
  // `apart` on (and, for Block, of the texts after them) are taken from kept
  // when it holds them for what they are written from; written, they are
  // kept there. A head of more than eight numbers before them, or a writer
  // into a list, takes nothing from kept.
  void Head(std::string_view tag, std::span<const int32_t> numbers, std::span<const std::string_view> texts,
            size_t apart, TKeptLineRuns& kept);
  void Block(std::string_view tag, std::span<const int32_t> numbers, std::span<const std::string_view> texts,
             size_t apart, TKeptLineRuns& kept);
  // A text slot (see TextSlotLine).
  void Text(std::string_view text);
  // A line written as it is (a line the caller built from escaped fields).
  void Raw(std::string_view line);
  // A text escaped as on a line of its own (EncodeLineText), an empty text
  // giving an empty line.
  void EscapedLine(std::string_view text);
  // Every line of a nested block, with two blanks in front.
  void Nested(const TextLines& block);
  // A key line. Padded: two blanks, the key padded with blanks to 15
  // characters, "  = " and the value, the layout of the data files;
  // otherwise the key, "=" and the value, with no blank.
  void Key(std::string_view key, std::string_view value, bool padded);
  void Key(std::string_view key, int64_t value, bool padded);
  // The key and number of one key line.
  struct KeyNumber {
    std::string_view key;
    int64_t value = 0;
  };
  // Key lines of numbers one after the other, each as Key writes it, made in
  // a buffer and added to a text together.
  void Keys(std::span<const KeyNumber> lines, bool padded);

  // The bytes written so far into the text; 0 for a writer into a list.
  size_t Written() const;
  // Room in the text for `bytes` more, asked at once rather than as it
  // grows; nothing for a writer into a list.
  void Reserve(size_t bytes);
  // Notes in copies, as the block of key, what this writer wrote into the
  // text that copies keeps from the offset `from` on (see Written).
  void NoteBlock(TBlockCopies& copies, const TBlockCopies::Key& key, size_t from) const;
  // Adds the block of key that copies kept, when it was written at this
  // writer's depth and this writer writes into a text; answers whether it did.
  bool CopyBlock(const TBlockCopies& copies, const TBlockCopies::Key& key);
  // As CopyBlock, but the block is not added: `out` is given where it goes in
  // the text and its bytes in the kept text instead. Answers whether the
  // block was kept (out is left as it is when not).
  bool LeaveBlockOut(const TBlockCopies& copies, const TBlockCopies::Key& key, TLeftOutBlock& out) const;

 private:
  TBlockWriter(TextLines* lines, std::string* text, size_t indent) : lines_(lines), text_(text), indent_(indent) {}
  void WriteHead(std::string_view tag, std::span<const int32_t> numbers, std::span<const std::string_view> texts,
                 bool emptyAsLine, bool closed, size_t apart = 0, TKeptLineRuns* kept = nullptr);
  // The line being written: its indentation is in place; End() finishes it.
  std::string& Begin();
  void End();

  TextLines* lines_ = nullptr;
  std::string* text_ = nullptr;
  size_t indent_ = 0;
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
// A block that a search for blocks of the tag found in a file's text passed
// the search's own look at the same two lines, and is not looked at again.
bool CheckBlockFrameLines(const BlockLines& lines, std::string_view tag, const TBlockOwner& owner);
inline bool CheckBlockFrame(const BlockLines& lines, std::string_view tag, const TBlockOwner& owner) {
  return lines.FoundFramedBy(tag) || CheckBlockFrameLines(lines, tag, owner);
}

// A number line read as it stands, trimmed, into value, as TBlockReader::Ints
// reads each of its lines; false for a line that is no number, where Ints stops.
bool ReadNumberLine(std::string_view line, int32_t& value);

// Runs of number lines read lately from blocks held in a file's text, each
// kept with a copy of its bytes, at a place chosen by those bytes. A line's
// number depends on its bytes alone, and the blocks of a game's stacks,
// units and elements hold the same runs of numbers again and again after
// the few numbers that tell them apart. The bytes are copied, so an entry
// answers for them whatever text they were read from, living or freed. A
// run of more numbers or bytes than an entry holds is not kept. A reader
// keeps one set for each kind of block it reads, in static storage: no page
// of it is taken before its entries are used.
class TKeptNumberRuns {
 public:
  static constexpr size_t MostNumbers = 24;
  static constexpr uint32_t MostBytes = 400;
  // The `count` numbers kept for these bytes; null when none are.
  const int32_t* Find(const char* bytes, uint32_t length, size_t count) const {
    if (length < 16 || length > MostBytes || count > MostNumbers) return nullptr;
    const Entry& entry = entries_[PlaceOf(bytes, length)];
    if (entry.length != length || entry.count != count || std::memcmp(entry.bytes, bytes, length) != 0)
      return nullptr;
    return entry.numbers;
  }
  // The same, the run found or kept last looked at first, before the bytes'
  // place is worked out: the blocks of a stack's units most often hold the
  // run of the unit before. A run stands at the place of its own bytes, so
  // bytes alike to it have its place, and Find would answer it too.
  const int32_t* FindLastFirst(const char* bytes, uint32_t length, size_t count) {
    const Entry& last = entries_[last_];
    if (last.length == length && length != 0 && last.count == count && std::memcmp(last.bytes, bytes, length) == 0)
      return last.numbers;
    if (length < 16 || length > MostBytes || count > MostNumbers) return nullptr;
    const size_t place = PlaceOf(bytes, length);
    const Entry& entry = entries_[place];
    if (entry.length != length || entry.count != count || std::memcmp(entry.bytes, bytes, length) != 0)
      return nullptr;
    last_ = static_cast<uint8_t>(place);
    return entry.numbers;
  }
  // Keeps the numbers read from these bytes, in place of the run of other
  // bytes that stood at their place.
  void Keep(const char* bytes, uint32_t length, std::span<const int32_t> numbers) {
    if (length < 16 || length > MostBytes || numbers.size() > MostNumbers) return;
    const size_t place = PlaceOf(bytes, length);
    last_ = static_cast<uint8_t>(place);
    Entry& entry = entries_[place];
    entry.length = length;
    entry.count = static_cast<uint32_t>(numbers.size());
    std::memcpy(entry.bytes, bytes, length);
    std::copy(numbers.begin(), numbers.end(), entry.numbers);
  }

 private:
  static constexpr size_t PlaceBits = 8;
  struct Entry {
    uint32_t length;  // 0: none (no run of number lines is empty)
    uint32_t count;
    int32_t numbers[MostNumbers];
    char bytes[MostBytes];
  };
  // Where the run of `length` bytes (16 at least: runs shorter are not kept)
  // is kept. Every byte counts, sixteen at a time in two mixes made side by
  // side; the last sixteen are taken in a load that ends with the run.
  static size_t PlaceOf(const char* bytes, uint32_t length) {
    constexpr uint64_t First = 0x9E3779B97F4A7C15ULL;
    constexpr uint64_t Second = 0xC2B2AE3D27D4EB4FULL;
    uint64_t a = length;
    uint64_t b = First;
    const auto mix = [&a, &b](const char* at) {
      uint64_t low, high;
      std::memcpy(&low, at, 8);
      std::memcpy(&high, at + 8, 8);
      a = (a ^ low) * First;
      b = (b ^ high) * Second;
    };
    uint32_t at = 0;
    for (; at + 16 <= length; at += 16) mix(bytes + at);
    if (at < length) mix(bytes + length - 16);
    const uint64_t hash = (a ^ (b >> 31) ^ (b << 7)) * Second;
    return static_cast<size_t>(hash >> (64 - PlaceBits));
  }
  Entry entries_[size_t{1} << PlaceBits];
  // The place of the run found or kept last (see FindLastFirst): a byte
  // holds every place, and static storage starts it at 0.
  static_assert(PlaceBits == 8);
  uint8_t last_;
};

// Reads the lines of one block in order, from the line after its start tag.
class TBlockReader {
 public:
  explicit TBlockReader(const BlockLines& lines, size_t start = 1);
  // Fills the fields in order from the lines that are whole 32-bit integers
  // (trimmed), stopping at the first line that is not one or at the block's
  // end line; the fields left over keep their values. Answers how many were read.
  size_t Ints(std::span<int32_t* const> fields);
  // The same into fields that follow one another (a block's numbers read
  // into a scratch copy first).
  size_t Ints(std::span<int32_t> values);
  // The same, where the lines of the values from `plain` on, in a block held
  // in a file's text, hold the bytes of a run of lines kept: those values are
  // taken from it once the first `plain` are read. Lines read in full of
  // those values are kept.
  size_t Ints(std::span<int32_t> values, size_t plain, TKeptNumberRuns& kept);
  // Fills the text slots in order (see TextSlotValue). A line holding "{"
  // is not a text: its slot is emptied and the reading stops there, without
  // taking the line. Answers how many slots were filled from lines.
  size_t Texts(std::span<std::string* const> slots);
  // One line as it stands (trimmed), or an empty text past the end.
  std::string_view Line();
  size_t Position() const { return pos_; }
  // The end line of the block (its last line).
  size_t End() const { return end_; }
  bool AtEnd() const { return pos_ >= end_; }

 private:
  BlockLines lines_;
  size_t pos_;
  size_t end_;
};

// The key lines of a block ("Key = Value" or "Key=Value"), from line `from`
// up to its first nested block (a line that starts with "{") or its end line,
// found by key whatever their order. Keys compare without regard to ASCII
// case and the first line of a key wins; a line without "=" is no key line.
// The keys and values are views into the block's lines.
class TBlockKeys {
 public:
  explicit TBlockKeys(const BlockLines& lines, size_t from = 1);
  // The same keys, found faster in a block whose key lines are, from line
  // `from` on, "Key=Value" lines of the keys of `written`, in that order (as
  // the block's writer gives them), the first ones or all: the lines are
  // matched to those keys one by one, with no key of its own made for each
  // and none looked for among the keys before. Any other block (a line of
  // another key or form, more lines) is read as the constructor above reads
  // it. The keys written must be ExpectableKeys.
  TBlockKeys(const BlockLines& lines, std::span<const std::string_view> written, size_t from = 1);
  // Whether keys may be given as the keys written: none empty, none that
  // starts or ends with a blank or a control byte, starts with "{" or holds
  // "=", and no two alike without regard to ASCII case, so that the lines of
  // those keys are key lines of keys all different.
  static constexpr bool ExpectableKeys(std::span<const std::string_view> keys) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string_view key = keys[i];
      if (key.empty() || static_cast<unsigned char>(key.front()) <= 32 ||
          static_cast<unsigned char>(key.back()) <= 32 || key.front() == '{' ||
          key.find('=') != std::string_view::npos)
        return false;
      for (size_t j = 0; j < i; ++j) {
        const std::string_view other = keys[j];
        if (other.size() != key.size()) continue;
        bool alike = true;
        for (size_t k = 0; k < key.size() && alike; ++k) alike = fold(key[k]) == fold(other[k]);
        if (alike) return false;
      }
    }
    return true;
  }
  ~TBlockKeys();
  TBlockKeys(const TBlockKeys&) = delete;
  TBlockKeys& operator=(const TBlockKeys&) = delete;
  // The value of the key: the text after the line's first "=", trimmed;
  // nullptr when the block has no line of that key.
  const std::string_view* Find(std::string_view key) const;
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // Sets value and answers true when the key's value is a whole 32-bit
  // integer written in decimal; otherwise value is left as it was.
  bool Int(std::string_view key, int32_t& value) const;
  // Sets value from the key's text slot (see TextSlotValue) and answers true
  // when the key is present; otherwise value is left as it was.
  bool Text(std::string_view key, std::string& value) const;
  // The same for the key at `place` among the keys written given to the
  // constructor (key is that key): found by its place when the block's lines
  // were matched to those keys, else as Find finds it. Alike, the first line
  // of the key gives the answer.
  const std::string_view* Find(size_t place, std::string_view key) const {
    if (!asWritten_) return Find(key);
    return place < entries_.size() ? &entries_[place].value : nullptr;
  }
  bool Int(size_t place, std::string_view key, int32_t& value) const;
  bool Text(size_t place, std::string_view key, std::string& value) const;
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    // The key told apart without regard to case (its length and three
    // bytes); 0, not made, for the entries of lines matched to the keys written.
    uint64_t fold;
    std::string_view key;
    std::string_view value;
  };
  // Finds the key lines (see the constructor).
  void Fill(const BlockLines& lines, size_t from);
  // Finds them as the lines of the keys written (see the second
  // constructor); false, with no entry left, for a block of other lines.
  bool FillAsWritten(const BlockLines& lines, size_t from, std::span<const std::string_view> written);
  // Takes the kept room when no other set holds it (see keptEntries_).
  void TakeKeptRoom();
  // Gives the kept room back when this set took it.
  void GiveKeptRoomBack();
  std::vector<Entry> entries_;
  // The entry after the last one found: readers ask most keys in the order
  // the block was written, so it is tried first.
  mutable size_t next_ = 0;
  // Whether entries_ holds the kept room (see keptEntries_) while this lives.
  bool holdsKept_ = false;
  // Whether the entries are those of the lines matched to the keys written.
  bool asWritten_ = false;
  // The room of the entries, kept from one block to the next: the readers of
  // every region's blocks fill it again rather than make and free a list
  // each. A block read while another's keys live makes a list of its own.
  static std::vector<Entry> keptEntries_;
  static bool keptLent_;
};

// The nested blocks "{Tag}" ... "{/Tag}" found from line `from` to the end
// line of the block, each a range of the block's lines given trimmed; a
// block of the same tag inside one of them stays inside it. A start without
// its end is not returned (see the count of dropped ones).
std::vector<BlockLines> NestedBlocks(const BlockLines& lines, std::string_view tag, size_t from = 1,
                                     size_t* unclosed = nullptr);
// The same blocks, put in `blocks` (emptied first) instead of a list of their
// own, so that a reader of many blocks can fill one list's storage again.
void NestedBlocksInto(std::vector<BlockLines>& blocks, const BlockLines& lines, std::string_view tag, size_t from,
                      size_t* unclosed);

// The blocks of one tag nested in a block, found for its reader by a search
// made before it reads the block: the reader takes them instead of searching
// its lines again, and unclosed says whether one was dropped without its end.
struct TFoundBlocks {
  std::span<const BlockLines> blocks;
  bool unclosed = false;
};

// The blocks of `tag` that NestedBlocksInto finds from line `from` on, and
// with each the blocks of `innerTag` (another tag) that NestedBlocksInto
// finds in it from its second line on, all found in one pass over the lines.
// A reader of blocks of the first kind whose lines before their own nested
// blocks hold no tag line (numbers and texts) has its inner blocks at hand.
struct TNestedBlocksWithInner {
  std::vector<BlockLines> blocks;
  // The inner blocks of every block, one block's after the other's: those of
  // block k are from innerEnds[k - 1] (0 for the first) to before innerEnds[k].
  std::vector<BlockLines> inner;
  std::vector<size_t> innerEnds;
  // Whether block k had an inner block still open at its end line.
  std::vector<uint8_t> innerUnclosed;
  // Lent to one read at a time (see TLentBlockList).
  bool lent = false;

  TFoundBlocks InnerOf(size_t k) const {
    const size_t first = k == 0 ? 0 : innerEnds[k - 1];
    return TFoundBlocks{std::span<const BlockLines>(inner).subspan(first, innerEnds[k] - first), innerUnclosed[k] != 0};
  }
};
// Fills found (emptied first); *unclosed, when given, tells whether a block
// of `tag` was still open at the end line.
void NestedBlocksWithInnerInto(TNestedBlocksWithInner& found, const BlockLines& lines, std::string_view tag,
                               std::string_view innerTag, size_t from, size_t* unclosed);

// A list of blocks kept from one read to the next and lent to one read at a
// time: the readers of every stack and every unit of a game fill it again
// for each instead of making and freeing a list each time.
struct TKeptBlockList {
  std::vector<BlockLines> blocks;
  bool lent = false;
};
// The kept list for one read, or a list of its own for a read that starts
// while the kept one is lent (a block read inside another of its kind). The
// kept list is emptied when given back, so that no range outlives its read.
class TLentBlockList {
 public:
  explicit TLentBlockList(TKeptBlockList& kept) : kept_(kept.lent ? nullptr : &kept) {
    if (kept_) kept_->lent = true;
  }
  ~TLentBlockList() {
    if (!kept_) return;
    kept_->blocks.clear();
    kept_->lent = false;
  }
  TLentBlockList(const TLentBlockList&) = delete;
  TLentBlockList& operator=(const TLentBlockList&) = delete;
  std::vector<BlockLines>& Blocks() { return kept_ ? kept_->blocks : own_; }

 private:
  TKeptBlockList* kept_;
  std::vector<BlockLines> own_;
};
// The nested blocks of several tags found in one pass over the lines: for
// each tag, by position, the blocks NestedBlocks gives for it alone, and in
// unclosed its count of dropped ones. A reader that takes blocks of several
// kinds from one block (a faction's regions, stacks and messages) visits
// its lines once instead of once per kind.
// keep, when given, notes the tag lines the pass goes through (see TKeptTagLines).
class TKeptTagLines;
std::vector<std::vector<BlockLines>> NestedBlocksOfTags(const BlockLines& lines,
                                                        std::span<const std::string_view> tags, size_t from = 1,
                                                        std::vector<size_t>* unclosed = nullptr,
                                                        TKeptTagLines* keep = nullptr);

// The tag lines ("{...}" once trimmed) that a pass of NestedBlocksOfTags
// went through, with their trimmed texts. While it lives it is the current
// one, and NestedBlocks over lines of the same text that the pass went
// through (a faction's stacks, their units and elements, its regions'
// structures) walks these instead of searching the text again: whether a
// line is a tag line, and its text, depend on the line alone. The lines
// must stay alive and unchanged while it lives; lines of any other text,
// or lines the pass did not go through, are searched as before.
class TKeptTagLines {
 public:
  struct Line {
    size_t index;  // in the lines of the pass
    std::string_view text;
  };
  TKeptTagLines();
  ~TKeptTagLines();
  TKeptTagLines(const TKeptTagLines&) = delete;
  TKeptTagLines& operator=(const TKeptTagLines&) = delete;
  static const TKeptTagLines* Current();

  // Called by the pass: the lines it goes through, from line `from` to
  // before line `to`, and each tag line it meets, in order.
  void Cover(const BlockLines& lines, size_t from, size_t to);
  [[gnu::always_inline]] void Add(size_t index, std::string_view text) {
    // The lines are written into room made beforehand (see Cover), made
    // larger only when a block holds more tag lines than it was made for.
    if (count_ == lines_.size()) lines_.resize(lines_.size() * 2 + 16);
    lines_[count_++] = Line{index, text};
  }
  // Whether the pass went through lines from `from` to before `to` of
  // `lines`; shift is then the index, in the pass's lines, of lines[0].
  bool Covers(const BlockLines& lines, size_t from, size_t to, size_t& shift) const;
  std::span<const Line> Lines() const { return {lines_.data(), count_}; }
  // The position in Lines() of the first tag line at or after line `index`
  // of the pass (their count when there is none). The searches of a read
  // ask mostly a little after the answer before: the search starts from it,
  // in steps that double, and an index before it is searched from the start.
  size_t FirstAtOrAfter(size_t index) const;
  // Notes where a walk from such an answer stopped: the search after it, for
  // the lines after the walked ones (the next block of a faction's), starts there.
  void NoteWalkedTo(size_t position) const { lastFound_ = position; }

 private:
  const char* text_ = nullptr;
  const uint32_t* starts_ = nullptr;
  size_t from_ = 0;
  size_t to_ = 0;
  // The tag lines met are the first count_ of lines_.
  std::vector<Line> lines_;
  size_t count_ = 0;
  // The answer of the last search.
  mutable size_t lastFound_ = 0;
  TKeptTagLines* previous_ = nullptr;
};

}  // namespace tolk
