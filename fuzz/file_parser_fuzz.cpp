// Fuzz target of the data-file parser: arbitrary bytes as a data file, an alias file and include lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/strings.h"
#include "core/log.h"

#include "fuzz_support.h"

namespace {

using tolk::TextLines;
using tolk::TFileParser;

// The folder of the run, with a few include files.
struct FuzzFolder {
  tolk::fuzzing::ScratchFolder scratch{"parser"};
  std::string dataFile, aliasFolder, includeFolder, loopFolder;

  FuzzFolder() {
    scratch.Empty("Aliases");
    // The same includes twice; only the second folder has a file that
    // includes itself, whose loop runs to the include limit (a hundred file
    // reads), so that the inputs that reach it do not slow every other.
    for (const char* includes : {"Includes", "Loops"}) {
      const std::string at = std::string(includes) + "/";
      scratch.Empty(at + "sub");
      scratch.Write(at + "a.inc", "A = 1\r\nb.inc\r\n{A}\r\n");
      scratch.Write(at + "b.inc", "B = $Price|2\n{/A}");
      scratch.Write(at + "sub/deep.inc", "D = $Loop\r\n../a.inc\r\n");
    }
    scratch.Write("Loops/self.inc", "self.inc\r\n");
    scratch.Write("outside.inc", "O = 1\r\n");
    dataFile = scratch.Game("data.txt");
    aliasFolder = scratch.Game("Aliases");
    includeFolder = scratch.Game("Includes");
    loopFolder = scratch.Game("Loops");
  }
};

const FuzzFolder& Folder() {
  static const FuzzFolder folder;
  return folder;
}

// With a mode bit set, a few control bytes stand for the elements of the format
// (aliases, tags, include names), so that the fuzzer reaches records, alias
// chains and includes quickly; without it the bytes are used as they are.
std::string ExpandTokens(std::string_view bytes) {
  static constexpr const char* Tokens[] = {"$Price", "{A}\r\n", "{/A}\r\n", "a.inc\n", "self.inc\n",
                                           " = ",    "//",        "Cost",       "$Loop",   "sub\\deep.inc\n"};
  std::string text;
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 1 && code <= std::size(Tokens))
      text += Tokens[code - 1];
    else
      text += c;
  }
  return text;
}

using tolk::fuzzing::Check;

std::string ReadBytes(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WalkRecords(const TextLines& lines, std::string_view start, std::string_view end) {
  TextLines out;
  int32_t cursor = 0;
  int32_t previous = -1;
  while (TFileParser::ReadNextRecord(lines, start, false, out, cursor, end)) {
    Check(cursor > previous && cursor < static_cast<int32_t>(lines.size()));
    previous = cursor;
  }
  Check(cursor == static_cast<int32_t>(lines.size()));
  for (int32_t n = 0; n < 3; ++n) TFileParser::ReadRecord(lines, start, false, out, n, end);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tolk::fuzzing::InstallQuietServices();
  Folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFolder& folder = Folder();
  // The first byte, which is also the file's first, sets the modes: 1 aliases
  // replaced on load, 2 comments cut from the values read, 4 blanks in alias
  // names, 8 includes looked for in subfolders, 16 the written line indented,
  // 32 the tokens, 128 the include folder with the loop.
  const uint8_t mode = size > 0 ? data[0] : 0;
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string expanded = (mode & 32) != 0 ? ExpandTokens(raw) : std::string();
  const std::string_view bytes = (mode & 32) != 0 ? std::string_view(expanded) : raw;

  // Nothing carries over from one input to the next: the logs would grow
  // without end, and the unknown-alias reports would hide paths.
  tolk::fuzzing::StartInput();
  TFileParser::Reset();
  TFileParser::AddAlias("Price", "150");
  TFileParser::AddAlias("Loop", "x$Loop");
  TFileParser::AddAlias("Pair", "$Price;$Loop");

  // The input as an alias file.
  folder.scratch.Write("Aliases/fuzz.ini", bytes);
  TFileParser::MakeAliases(folder.aliasFolder, "$");
  TFileParser::AddAlias("Price", "150");

  // The input as a data file, with and without alias replacement.
  folder.scratch.Write("data.txt", bytes);
  {
    tolk::ParserFlagsScope flags((mode & 1) != 0, true);
    TFileParser::PreLoad(folder.dataFile);
  }
  const TextLines lines = TFileParser::CachedLines();
  for (const char* key : {"Cost", "Name", "", "A", "{A}"}) {
    int32_t line = -1;
    TFileParser::ReadValueWithLine(folder.dataFile, key, "<none>", (mode & 2) != 0, line);
    Check(line >= -1 && line < static_cast<int32_t>(lines.size()));
    TFileParser::KeyExists(folder.dataFile, key);
  }
  if (!lines.empty()) {
    // The key of the cache's first line is found on that line.
    const std::string key = TFileParser::KeyOf(lines.front());
    int32_t line = -1;
    TFileParser::ReadValueWithLine(folder.dataFile, key, "<none>", false, line);
    Check(key.empty() || line == 0);
  }
  WalkRecords(TFileParser::CachedLines(), "{A}", "{/A}");
  WalkRecords(TFileParser::CachedLines(), "{", "{/");
  WalkRecords(TFileParser::CachedLines(), "", "");

  // Every line through alias replacement, with both name rules.
  TextLines replaced = lines;
  {
    tolk::AliasNameBlanksScope blanks((mode & 4) != 0);
    TFileParser::ApplyAliases(replaced, "$");
  }
  TFileParser::ReadValueFromList(replaced, "Cost", "");
  for (const std::string& line : lines) {
    TFileParser::ReadIntFromLine("Cost", line);
    tolk::ResolveAliasText(line.substr(0, 64));
  }

  // The lines as a script with includes.
  TextLines script = lines;
  const std::string& includeFolder = (mode & 128) != 0 ? folder.loopFolder : folder.includeFolder;
  const int32_t includes = TFileParser::ParseForIncludes(script, includeFolder, ".inc", (mode & 8) != 0);
  Check(includes >= 0 && includes <= TFileParser::incMaxNumber);

  // Writing a key changes only its line: it reads back at once, also from
  // a file whose line ends are mixed or missing.
  {
    tolk::ParserFlagsScope flags(false, false);
    const int32_t written = TFileParser::WriteValue(folder.dataFile, "Cost", (mode & 16) != 0, "7");
    int32_t line = -1;
    Check(TFileParser::ReadValueWithLine(folder.dataFile, "Cost", "<none>", false, line) == "7");
    // Every other line is as it was; an appended line is the last one.
    const TextLines before = tolk::SplitTextLines(bytes);
    const TextLines after = tolk::SplitTextLines(ReadBytes(folder.scratch.Native("data.txt")));
    const auto index = static_cast<size_t>(written);
    Check(written >= 0 && after.size() == std::max(before.size(), index + 1));
    for (size_t i = 0; i < before.size(); ++i) Check(i == index || before[i] == after[i]);
    Check(line == written);
  }
  // Nothing is left allocated for the next input: a run whose allocations
  // and frees do not match is run again by the fuzzer to look for a leak.
  tolk::ResetLogger();
  TFileParser::Reset();
  return 0;
}
