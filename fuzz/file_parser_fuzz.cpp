// Fuzz target of the data-file parser: arbitrary bytes as a data file, an alias file and include lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/file_parser.h"
#include "core/strings.h"
#include "core/log.h"
#include "platform/dialogs.h"

namespace {

using tolk::TextLines;
using tolk::TFileParser;

std::string ToGamePath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

void WriteBytes(const std::string& nativePath, std::string_view bytes) {
  std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder on a memory file system when there is one, made once per run and
// removed at its end, with a few include files.
struct FuzzFolder {
  std::string native;  // with '/'
  std::string dataFile, aliasFolder, includeFolder;

  FuzzFolder() {
    namespace fs = std::filesystem;
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    native = (base / ("tolk-fuzz-" + std::to_string(getpid()))).string();
    fs::create_directories(native + "/Includes/sub");
    fs::create_directories(native + "/Aliases");
    WriteBytes(native + "/Includes/a.inc", "A = 1\r\nb.inc\r\n{A}\r\n");
    WriteBytes(native + "/Includes/b.inc", "B = $Price|2\n{/A}");
    WriteBytes(native + "/Includes/self.inc", "self.inc\r\n");
    WriteBytes(native + "/Includes/sub/deep.inc", "D = $Loop\r\n../a.inc\r\n");
    WriteBytes(native + "/outside.inc", "O = 1\r\n");
    const std::string game = ToGamePath(native);
    dataFile = game + "\\data.txt";
    aliasFolder = game + "\\Aliases";
    includeFolder = game + "\\Includes";
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(native, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;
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

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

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
  static tolk::platform::HeadlessDialogs silent(false);
  tolk::platform::SetDialogService(&silent);
  Folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFolder& folder = Folder();
  const uint8_t mode = size > 0 ? data[0] : 0;
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string expanded = (mode & 32) != 0 ? ExpandTokens(raw) : std::string();
  const std::string_view bytes = (mode & 32) != 0 ? std::string_view(expanded) : raw;

  // Nothing carries over from one input to the next: the logs would grow
  // without end, and the unknown-alias reports would hide paths.
  tolk::ResetLogger();
  TFileParser::Reset();
  TFileParser::AddAlias("Price", "150");
  TFileParser::AddAlias("Loop", "x$Loop");
  TFileParser::AddAlias("Pair", "$Price;$Loop");

  // The input as an alias file.
  WriteBytes(folder.native + "/Aliases/fuzz.ini", bytes);
  TFileParser::MakeAliases(folder.aliasFolder, "$");
  TFileParser::AddAlias("Price", "150");

  // The input as a data file, with and without alias replacement.
  WriteBytes(folder.native + "/data.txt", bytes);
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
  const int32_t includes = TFileParser::ParseForIncludes(script, folder.includeFolder, ".inc", (mode & 8) != 0);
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
    const TextLines after = tolk::SplitTextLines(ReadBytes(folder.native + "/data.txt"));
    const auto index = static_cast<size_t>(written);
    Check(written >= 0 && after.size() == std::max(before.size(), index + 1));
    for (size_t i = 0; i < before.size(); ++i) Check(i == index || before[i] == after[i]);
    Check(line == written);
  }
  return 0;
}
