// Fuzz target of the option files: arbitrary bytes as the files the settings loader reads, the display options and one setting's text.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "settings/settings.h"
#include "settings/settings_loader.h"
#include "settings/startup_configuration.h"
#include "settings/stored_secrets.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("settings");
  return folder;
}

bool Ranged(const SettingDef& setting) { return setting.Min != INT32_MIN || setting.Max != INT32_MAX; }

bool IsInteger(const SettingDef& setting) {
  return setting.Kind == SettingKind::Int || setting.Kind == SettingKind::IntFallback ||
         setting.Kind == SettingKind::IntNoFallback;
}

// A setting that sizes a table or divides holds a value of its range,
// whatever the files said.
void CheckRanges() {
  for (const SettingDef& setting : SettingsCatalogue()) {
    if (!Ranged(setting) || !IsInteger(setting)) continue;
    const int32_t value = *static_cast<const int32_t*>(setting.Variable);
    Check(value >= setting.Min && value <= setting.Max);
  }
}

// The tables that the start-up presets before the option files are read.
void StartFromDefaults() {
  ResetSettingsToDefaults();
  ResetSettingFamilies();
  ResetDisplayOptions();
  AIAffinity.assign(AIAffinityRows, {});
  for (auto& row : AIAffinity) row.fill(-1);
  SpecOrder.assign(35, 0);
}

std::string_view FirstLine(std::string_view bytes) {
  const size_t end = bytes.find_first_of("\r\n");
  return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Empty("Settings/Sub");
  scratch.Empty("Config");
  // The account key is made under the configuration folder: the scratch
  // folder's, never the user's.
  setenv("XDG_CONFIG_HOME", scratch.Native("Config").c_str(), 1);
  SettingsFolder = scratch.Game("Settings");
  StartFromDefaults();
  CheckRanges();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two bytes choose a setting of the catalogue (and the lowest bit whether
  // the display options are read); the rest is "Display.opt", and after a
  // NUL byte a second option file in a subfolder, read after it.
  if (size < 2) return 0;
  const uint32_t choice = data[0] | (static_cast<uint32_t>(data[1]) << 8);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const auto [first, second] = fuzzing::CutAt(bytes, std::string_view("\0", 1));

  fuzzing::StartInput();
  TFileParser::Reset();
  StartFromDefaults();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Write("Settings/Display.opt", first);
  if (second.empty())
    scratch.Remove("Settings/Sub/Rules.opt");
  else
    scratch.Write("Settings/Sub/Rules.opt", second);

  LoadSettings(SettingsFolder);
  CheckRanges();
  Check(AIAffinity.size() == static_cast<size_t>(AIAffinityRows));
  if ((choice & 1) != 0) LoadDisplayOptions();

  // One setting given the first line as its text: a ranged one takes it only
  // when it is a number of its range.
  const std::span<const SettingDef> catalogue = SettingsCatalogue();
  const SettingDef& setting = catalogue[(choice >> 1) % catalogue.size()];
  const std::string_view text = FirstLine(first);
  const bool stored = StoreSetting(setting, text);
  Check(stored || setting.Kind == SettingKind::Family || Ranged(setting));
  CheckRanges();

  // The account password as the files keep it, and the line as one.
  UnsealAccountPassword(MultiplayerPass);
  UnsealAccountPassword(text);

  TFileParser::Reset();
  ResetLogger();
  return 0;
}
