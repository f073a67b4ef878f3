// Fuzz target of the localized strings: arbitrary bytes as LocalStrings files, in a language and a year length chosen by the first byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/local_texts.h"
#include "core/log.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("strings");
  return folder;
}

constexpr int32_t YearLengths[] = {4, 12, 48, 7};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Empty("Settings");
  SettingsFolder = scratch.Game("Settings");
  LocalStringsMask = scratch.Game("Settings/LocalStrings*.csv");
  GameAcronym = "TLK";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte: the language in its three low bits, the turns per year
  // in the next two. The rest is the first LocalStrings file, and after a
  // NUL byte the second one, read after it.
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto [first, second] = fuzzing::CutAt(bytes, std::string_view("\0", 1));

  fuzzing::StartInput();
  TFileParser::Reset();
  ResetLocalStrings();
  Language = mode & 7;
  TurnsPerYear = YearLengths[(mode >> 3) & 3];
  GameVersion = (mode & 32) != 0 ? "0.1" : "";
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Write("Settings/LocalStrings.csv", first);
  if (second.empty())
    scratch.Remove("Settings/LocalStrings_2.csv");
  else
    scratch.Write("Settings/LocalStrings_2.csv", second);

  LoadLocalStrings();
  Check(Tips.size() == static_cast<size_t>(TipCount));
  Check(VersionCaption.rfind("TLK ", 0) == 0 && !strVersionUpd.empty());
  Check(TurnsPerYear == 4 || TurnsPerYear == 12 || TurnsPerYear == 48);
  Check(strMailSend.find('\xA7') == std::string::npos);

  // The texts in use: looked up by key and by alias, and filled in.
  for (std::string_view key : {"strAppTitle", "$strAppTitle", "$Infantry", "$", "", "strTip_0_0"}) Localize(key);
  const std::string shown = FormatLocal(strAppTitle, {strYes, "\xA4", strNo});
  Check(strAppTitle.find('\xA4') != std::string::npos || shown == strAppTitle);

  // Another year length rereads the turn names from the last file.
  TurnsPerYear = (mode & 64) != 0 ? 24 : 5;
  LoadTurnNames();
  Check(TurnsPerYear == 24 || TurnsPerYear == 12);

  TFileParser::Reset();
  ResetLocalStrings();
  ResetLogger();
  return 0;
}
