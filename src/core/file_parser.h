// The data-file parser: Key = Value lines, records, aliases, parse variables and includes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

using TextLines = std::vector<std::string>;
class BlockLines;

// The text a line is looked up by: the trimmed text before its first "=";
// empty when the line has no "=" (and for "= x" lines). Compared without
// regard to ASCII case. Inlined: every key read and every line of every
// file loaded passes through it.
[[gnu::always_inline]] inline std::string_view LineKeyPart(std::string_view line) {
  const auto* eq = line.empty() ? nullptr : static_cast<const char*>(std::memchr(line.data(), '=', line.size()));
  if (!eq) return {};
  const char* start = line.data();
  const char* end = eq;
  while (start < end && static_cast<unsigned char>(*start) <= 32) ++start;
  while (end > start && static_cast<unsigned char>(end[-1]) <= 32) --end;
  return {start, static_cast<size_t>(end - start)};
}

// From each key to the first line that holds it, as the parser finds a key: the
// trimmed text before a line's first "=", compared without regard to ASCII
// case. An open-addressing table of line numbers, the keys being read from
// the lines themselves, which grows with the keys indexed (its cells kept
// from file to file), so that a file whose reader asks only for a key near
// its top clears no table made for all its lines. Lines may lose blanks at their ends after indexing, which leaves their
// key parts as they were: each key part is found again after the line's
// leading blanks, at the length kept in its slot. The lines are given to each
// call; they must be the ones indexed, and a line not indexed yet must not
// change.
//
// The lines are indexed as look-ups need them, from the first on: a key not
// in the table yet is looked for in the lines after those indexed, which are
// indexed on the way, up to its line (or to the last line for a key that no
// line holds). A reader that asks for a few keys near the top of a long file
// (a definition's UID) then indexes only the lines above them.
class TLineKeyIndex {
 public:
  // Makes the table ready for the lines; none is indexed yet.
  void Build(const TextLines& lines) { Build(lines.size()); }
  // The same for a count of lines, which may be given as either kind below.
  void Build(size_t lineCount);
  // The first line whose key part is the key; -1 when none.
  int32_t Find(const TextLines& lines, std::string_view key);
  // The same for lines held as views of a text (each as it is held, before
  // any trimming). Lines of both kinds may index one table while their
  // key parts are alike line for line.
  int32_t Find(const BlockLines& lines, std::string_view key);
  void Clear() {
    slots_ = {};
    grown_ = {};
    mask_ = 0;
    used_ = 0;
    indexed_ = 0;
    lineCount_ = 0;
  }

  // A cell of the table (its search, made inline where the parser reads
  // keys, is the parser's own).
  struct Slot {
    uint32_t hash;
    int32_t line;
    uint32_t keyLength;  // the length of the line's key part; 0 when free (a key part is never empty)
  };

 private:
  template <class Lines>
  int32_t FindIn(const Lines& lines, std::string_view key);
  // Indexes the lines from indexed_ on, up to the first one whose key part
  // is the key (of that hash), which it gives; -1 once every line is indexed.
  template <class Lines>
  int32_t IndexOnUpTo(const Lines& lines, std::string_view key, uint32_t hash);
  // Doubles the table, its keys moved into the new cells.
  void Grow();

  // The cells of the table, the first mask_ + 1 of these (a power of two,
  // at most half full); the rest are left from a larger file before. The
  // table grows into grown_, and the two are swapped.
  std::vector<Slot> slots_;
  std::vector<Slot> grown_;
  size_t mask_ = 0;
  size_t used_ = 0;          // the cells holding a key
  size_t indexed_ = 0;       // the lines before this one are in the table
  size_t lineCount_ = 0;     // the count of lines the table was made for
};

// The one reader and writer of the game's text data files. It has no
// instances: every operation works on one program-wide cache holding the
// lines of the file read last, and on the alias and parse-variable tables.
class TFileParser {
 public:
  static constexpr const char* AliasMarker = "$";
  static constexpr int incMaxNumber = 128;

  // ---- Program-wide state ----
  // While set, PreLoad reloads even the cached file.
  static bool ForceReload;
  // While set, every loaded line passes through alias replacement.
  static bool ReplaceAliasesOnLoad;
  // While true, a blank does not end an alias name.
  static bool BlanksInAliasNames;
  // While true, an unknown alias found in a value is logged (once per name).
  static bool ReportUnknownAliases;

  // Program start: empties the cache and both tables, then reads the Aliases folder.
  static void Init();
  // Back to the state of a fresh process (for tests): empty cache and tables, flags at their start values.
  static void Reset();

  // ---- The cache and key lookups ----
  // Loads the file into the cache unless it is cached already and ForceReload
  // is clear; true only when it loaded.
  static bool PreLoad(const std::string& file);
  // Loads the cached file again as a forced PreLoad would (with the aliases
  // replaced or not as ReplaceAliasesOnLoad says now), from the bytes its
  // last load read instead of from the disk: for a reader that wants the file
  // it has just loaded both with and without its aliases replaced. A file
  // other than the cached one is loaded from the disk, forced.
  static bool ReloadFromReadBytes(const std::string& file);
  // A file as a load read it: its name as given, its bytes and the native
  // path they were read at.
  struct TReadFile {
    std::string File;
    std::string Bytes;
    std::string NativePath;
  };
  // Copies what the load of the cached file read; false (out untouched)
  // when the cache holds no loaded file.
  static bool CopyCachedRead(TReadFile& out);
  // Loads a file as PreLoad would, from the bytes an earlier load of the
  // same reading read instead of from the disk, for a reader that loads
  // each of many files twice (the files do not change meanwhile). Nothing
  // is done when the cache holds the file and ForceReload is clear.
  static bool PreLoadFromBytes(const TReadFile& read);
  static const TextLines& CachedLines();
  // The cached lines as views, valid until the next load: those CachedLines
  // gives, but a line a read has trimmed may still hold its blanks here (for
  // a reader that trims each line itself, which then reads the same), and
  // the lines' strings are not made for it when nothing else asked for them.
  static BlockLines CachedLineViews();
  // The first cached line whose key part is the key (compared as given,
  // without regard to case), as ReadValue finds it; nullptr when none.
  static const std::string* CachedKeyLine(std::string_view key);
  static const std::string& CachedFileName();
  // A number that changes whenever the cached lines may have changed (a
  // load, a reload, an emptying, a read that trimmed a line): a copy made of
  // them is still theirs while it stays the same.
  static uint64_t CacheVersion();
  static bool KeyExists(const std::string& file, std::string_view key);
  static std::string ReadValue(const std::string& file, std::string_view key, std::string_view def,
                               bool cutComment);
  // The same, also giving the index of the line found in the cache (-1 when none).
  static std::string ReadValueWithLine(const std::string& file, std::string_view key, std::string_view def,
                                       bool cutComment, int32_t& lineIndex);
  // What ReadValue gives when the file holds the key, as a view of the
  // cached line, valid until the next read or load: true when found, value
  // untouched when not. For a reader that parses the value where it lies.
  static bool ReadValueView(const std::string& file, std::string_view key, bool cutComment,
                            std::string_view& value);
  static std::string ReadValueFromList(TextLines& list, std::string_view key, std::string_view def);
  static std::string ReadValueFromLine(std::string_view key, std::string_view line, std::string_view def);
  // What ReadValueFromLine answers when the line holds the key, as a view of
  // the line (valid as long as the line); false, and value untouched, when not.
  static bool ValueViewFromLine(std::string_view key, std::string_view line, std::string_view& value);
  // The same for a trimmed line already known to start with a key part of
  // keyLength bytes: what follows the key, without the blanks and "=" signs
  // that lead it (blanks, then "=" signs, then blanks).
  static std::string_view ValueAfterKey(std::string_view trimmedLine, size_t keyLength);
  static std::string ValueFromLine(std::string_view key, std::string_view line);
  static int32_t ReadIntFromLine(std::string_view key, std::string_view line);
  static std::string KeyOf(std::string_view line);
  static std::string ValueOf(std::string_view line);

  // ---- Records ----
  // Copies the n-th record (from 0) of the list into out, start and end lines included.
  static bool ReadRecord(const TextLines& list, std::string_view startTag, bool forgetCache, TextLines& out,
                         int32_t n, std::string_view endTag);
  // Where ReadRecord finds the n-th record, without copying it: the index of
  // its start line and its count of lines (0 when there is none); true when
  // its end line was found.
  static bool FindRecord(const TextLines& list, std::string_view startTag, int32_t n, std::string_view endTag,
                         size_t& first, size_t& count);
  // Copies the next record at or after the line cursor into out; the cursor is left on its end line.
  static bool ReadNextRecord(const TextLines& list, std::string_view startTag, bool forgetCache, TextLines& out,
                             int32_t& cursor, std::string_view endTag);
  static bool ReadRecordFromFile(const std::string& file, std::string_view startTag, TextLines& out, int32_t n,
                                 std::string_view endTag);

  // ---- Writing ----
  // Sets the key to the value in the file and saves it; the index of the line written.
  static int32_t WriteValue(const std::string& file, std::string_view key, bool indent, std::string_view value);
  static std::string FormatLine(std::string_view key, std::string_view value, bool indent);
  static std::string FormatIntLine(std::string_view key, int64_t value, bool indent);

  // ---- Aliases and parse variables ----
  static int32_t MakeAliases(const std::string& folder, std::string_view marker);
  static void AddAlias(std::string_view name, std::string_view value);
  static void AddParseVar(std::string_view name, std::string_view value);
  static std::string GetAliasValue(std::string_view name, bool emptyIfUnknown);
  static std::string GetParseVarValue(std::string_view name, bool emptyIfUnknown);
  static bool ReadParseVar(const std::string& file, std::string_view key, bool force, std::string& target);
  static bool ReplaceAliases(std::string& line, std::string_view marker);
  static bool ApplyAliases(TextLines& list, std::string_view marker);
  static void ClearAliases();
  static void ClearParseVars();

  // ---- Includes ----
  // Replaces include lines by the files they name; the number of includes done.
  static int32_t ParseForIncludes(TextLines& lines, const std::string& folder, std::string_view marker,
                                  bool recurse);

 private:
  // Reads a file's lines as bytes (split at LF, one trailing CR dropped),
  // refusing files above the size limit; false when it cannot be read.
  static bool ReadFileLines(const std::string& file, TextLines& lines);
  // Keeps the bytes in the cache and splits them into its lines, replacing
  // aliases when ReplaceAliasesOnLoad is set, and indexes their keys.
  static void LoadLines(std::string bytes);
  // Splits the bytes the cache keeps into its lines again, as LoadLines does.
  static void SplitCachedText();
  // Forgets which unknown alias names were already reported (for Reset).
  static void ForgetReportedAliases();
};

// Puts "$" in front of a non-empty text that lacks it, then replaces aliases in it.
std::string ResolveAliasText(std::string_view text);

// Sets the parser's two load flags for a scope and restores them when it ends,
// also when an exception passes.
class ParserFlagsScope {
 public:
  ParserFlagsScope(bool replaceAliasesOnLoad, bool forceReload);
  ~ParserFlagsScope();
  ParserFlagsScope(const ParserFlagsScope&) = delete;
  ParserFlagsScope& operator=(const ParserFlagsScope&) = delete;

 private:
  bool replaceAliasesOnLoad_, forceReload_;
};

// Sets BlanksInAliasNames for a scope and sets it back to true when it ends.
class AliasNameBlanksScope {
 public:
  explicit AliasNameBlanksScope(bool blanksInAliasNames);
  ~AliasNameBlanksScope();
  AliasNameBlanksScope(const AliasNameBlanksScope&) = delete;
  AliasNameBlanksScope& operator=(const AliasNameBlanksScope&) = delete;
};

// Turns off the unknown-alias report for a scope (files whose "$" names are
// definitions, not uses, such as the GAMESTRINGS section of the texts).
class UnknownAliasReportsOff {
 public:
  UnknownAliasReportsOff() : saved_(TFileParser::ReportUnknownAliases) { TFileParser::ReportUnknownAliases = false; }
  ~UnknownAliasReportsOff() { TFileParser::ReportUnknownAliases = saved_; }
  UnknownAliasReportsOff(const UnknownAliasReportsOff&) = delete;
  UnknownAliasReportsOff& operator=(const UnknownAliasReportsOff&) = delete;

 private:
  bool saved_;
};

}  // namespace tolk
