// The settings loader: every option file of the Settings folder into the program-wide settings.
#include "settings/settings_loader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/colours.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "platform/files.h"
#include "settings/settings_catalogue.h"
#include "settings/settings_families.h"

namespace tolk {

namespace {

constexpr int32_t NoFallback = -2147483648;
constexpr int32_t AIAffinityKeyRows = 63;  // keys 0 to 62; row 63 stays unset
constexpr int32_t SpecOrderKeys = 35;
constexpr int32_t PopBehaviorRows = 21;
constexpr int32_t PopBlockKeys = 6;

bool IsFamily(const SettingDef& setting, std::string_view name) {
  return setting.Kind == SettingKind::Family && name == setting.Key;
}

// An option file being read, with the length and the first and last
// letters (without regard to case) of the key parts of its lines as bits
// while the parser's cache holds it: a key whose bit is clear is in no line
// of the file. Every setting of the catalogue is looked for in every option
// file, and a file sets few of them; the bits answer for the others without
// the look-up in the file's index. Made for one file's pass, whose name
// does not change meanwhile.
class OptionFile {
 public:
  explicit OptionFile(const std::string& file) : file_(file) {}
  const std::string& Name() const { return file_; }

  // False only when the file is the one in the cache and no line of it has
  // the (non-empty) key as its key part, as the parser compares keys.
  bool MayHold(std::string_view key) {
    if (key.empty() || TFileParser::ForceReload) return true;
    // The version changes at every load: while it is the one the bits were
    // made at, the cache holds the file they were made from, this one.
    if (!valid_ || version_ != TFileParser::CacheVersion()) {
      if (file_ != TFileParser::CachedFileName()) return true;
      Build();
    }
    return Has(Bit(key));
  }
  // After a read of a value: a read of the file in the cache trims the line
  // it reads, which leaves every key part as it was.
  void AfterRead(uint64_t versionBefore) {
    if (valid_ && !TFileParser::ForceReload && version_ == versionBefore && file_ == TFileParser::CachedFileName())
      version_ = TFileParser::CacheVersion();
  }

 private:
  static constexpr size_t Bits = 4096;
  static size_t Bit(std::string_view key) {
    const size_t first = static_cast<unsigned char>(UpperChar(key.front()));
    const size_t last = static_cast<unsigned char>(UpperChar(key.back()));
    return (key.size() * 131 + first * 31 + last) % Bits;
  }
  bool Has(size_t bit) const { return (words_[bit / 64] >> (bit % 64)) & 1; }
  void Build() {
    words_.fill(0);
    for (const std::string& line : TFileParser::CachedLines()) {
      // The key part: the trimmed text before the first "=" (none without one).
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string_view key = TrimmedView(std::string_view(line).substr(0, equals));
      if (key.empty()) continue;
      const size_t bit = Bit(key);
      words_[bit / 64] |= uint64_t{1} << (bit % 64);
    }
    version_ = TFileParser::CacheVersion();
    valid_ = true;
  }

  const std::string& file_;
  std::array<uint64_t, Bits / 64> words_{};
  uint64_t version_ = 0;
  bool valid_ = false;
};

// The value of a key of the file, when the file holds it. The key is looked
// up once, by the read that gives the value: a key without blanks at its
// ends is found by the read exactly when it exists (the read trims the key,
// which KeyExists does not), so only such a key is checked first.
bool FindOption(OptionFile& option, std::string_view key, std::string& value) {
  const std::string& file = option.Name();
  if (TrimmedView(key).size() != key.size()) {
    if (!TFileParser::KeyExists(file, key)) return false;
  } else if (!option.MayHold(key)) {
    return false;
  }
  const uint64_t versionBefore = TFileParser::CacheVersion();
  int32_t line = -1;
  std::string found = TFileParser::ReadValueWithLine(file, key, "", true, line);
  option.AfterRead(versionBefore);
  if (line < 0) return false;
  value = std::move(found);
  return true;
}

// "AIAffinity" n: pairs a|b setting the matrix entry [n][a] := b.
int32_t ReadAIAffinity(OptionFile& option) {
  int32_t count = 0;
  std::string value;
  for (int32_t n = 0; n < AIAffinityKeyRows; ++n) {
    if (!FindOption(option, "AIAffinity" + IntToText(n), value)) continue;
    ++count;
    const int32_t pairs = FieldCount(value, '|') / 2;
    for (int32_t p = 1; p <= pairs; ++p) {
      const int32_t a = GetIntField(value, 2 * p - 1, '|', true, -1);
      const int32_t b = GetIntField(value, 2 * p, '|', true, -1);
      if (a == -1 || b == -1) {
        WriteLog({"Settings", "Erroneous value or family alias while reading an AI Affinity", "Reading Affinity", n},
                 LogError);
        break;
      }
      // A column outside the matrix addresses nothing: the pair is ignored.
      if (a < 0 || a >= AIAffinityColumns) {
        WriteLog({"Settings", "AI Affinity column out of range, pair ignored:", a, "Reading Affinity", n},
                 LogWarning);
        continue;
      }
      if (n < static_cast<int32_t>(AIAffinity.size())) AIAffinity[n][a] = b;
    }
  }
  return count;
}

// "CityPop" 1 .. stcCityMaxLevel, the bound being the value left by earlier files.
int32_t ReadCityPop(OptionFile& option) {
  int32_t count = 0;
  std::string value;
  for (int32_t k = 1; k <= stcCityMaxLevel; ++k) {
    if (!FindOption(option, "CityPop" + IntToText(k), value)) continue;
    // A later file may raise the level bound: the list grows with it.
    if (static_cast<int32_t>(CityPop.size()) <= k)
      CityPop.resize(static_cast<size_t>(std::max(k, stcCityMaxLevel)) + 1, 0);
    CityPop[k] = StrToIntSafe(value, true, 0);
    ++count;
  }
  return count;
}

void ReadPopBehaviorMatrix(OptionFile& option) {
  std::string value;
  for (int32_t n = 0; n < PopBehaviorRows; ++n) {
    if (!FindOption(option, "PopBehaviorMatrix" + IntToText(n), value) || FieldCount(value, '|') != 10) continue;
    for (int i = 0; i < 10; ++i) PopBehaviorMatrix[n][i] = GetIntField(value, i + 1, '|', true, 0);
  }
}

void ReadPopBlockMatrix(OptionFile& option, const std::string& prefix, PopBlockMatrix& matrix) {
  std::string value;
  for (int32_t n = 0; n < PopBlockKeys; ++n) {
    if (!FindOption(option, prefix + IntToText(n), value) || FieldCount(value, '|') != 18) continue;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 6; ++j) matrix[n][i][j] = GetIntField(value, 6 * i + j + 1, '|', true, 0);
  }
}

// The four rules-of-engagement families, read together level by level.
int32_t ReadRulesOfEngagement(OptionFile& option) {
  struct Family {
    const char* prefix;
    std::array<std::vector<int32_t>, RulesOfEngagementLevels>* lists;
  } families[] = {{"roeRetreatWill", &roeRetreatWill},
                  {"roeRetreatChance", &roeRetreatChance},
                  {"roeCombatCoeffOwn", &roeCombatCoeffOwn},
                  {"roeCombatCoeffOpp", &roeCombatCoeffOpp}};
  int32_t count = 0;
  std::string value;
  for (int32_t n = 0; n < RulesOfEngagementLevels; ++n)
    for (const Family& family : families) {
      if (!FindOption(option, family.prefix + IntToText(n), value)) continue;
      const int32_t fields = FieldCount(value, '|');
      auto& list = (*family.lists)[n];
      list.assign(static_cast<size_t>(fields), 0);
      for (int32_t i = 0; i < fields; ++i) list[i] = GetIntField(value, i + 1, '|', true, 0);
      count += fields;
    }
  return count;
}

int32_t ReadSpecOrder(OptionFile& option) {
  int32_t count = 0;
  std::string value;
  for (int32_t n = 0; n < SpecOrderKeys; ++n) {
    if (!FindOption(option, "SpecOrder" + IntToText(n), value)) continue;
    if (static_cast<int32_t>(SpecOrder.size()) <= n) SpecOrder.resize(SpecOrderKeys, 0);
    SpecOrder[n] = StrToIntSafe(value, true, 0);
    ++count;
  }
  return count;
}

int32_t ReadFamily(OptionFile& option, const SettingDef& family) {
  if (IsFamily(family, "AIAffinity")) return ReadAIAffinity(option);
  if (IsFamily(family, "CityPop")) return ReadCityPop(option);
  if (IsFamily(family, "PopBehaviorMatrix")) {
    ReadPopBehaviorMatrix(option);
    return 0;
  }
  if (IsFamily(family, "PopNeedsGoodsMatrix")) {
    ReadPopBlockMatrix(option, "PopNeedsGoodsMatrix", PopNeedsGoodsMatrix);
    return 0;
  }
  if (IsFamily(family, "PopContentTaxMatrix")) {
    ReadPopBlockMatrix(option, "PopContentTaxMatrix", PopContentTaxMatrix);
    return 0;
  }
  if (IsFamily(family, "RulesOfEngagement")) return ReadRulesOfEngagement(option);
  if (IsFamily(family, "SpecOrder")) return ReadSpecOrder(option);
  WriteLog({"USettings.LoadSettings", "Unknown family of keys:", family.Key}, LogError);
  return 0;
}

// The count line is written however the pass ends.
class CountLine {
 public:
  explicit CountLine(const std::vector<std::string>& files) : files_(files) {}
  ~CountLine() {
    WriteLog({"USettings.LoadSettings ", Count, " settings loaded, out of ", static_cast<int64_t>(files_.size()),
              " settings files."});
  }
  int32_t Count = 0;

 private:
  const std::vector<std::string>& files_;
};

}  // namespace

bool StoreSetting(const SettingDef& setting, std::string_view value) {
  const bool ranged = setting.Min != INT32_MIN || setting.Max != INT32_MAX;
  int32_t number = 0;
  switch (setting.Kind) {
    case SettingKind::Flag:
      *static_cast<bool*>(setting.Variable) = StrToFlag(value);
      return true;
    case SettingKind::Int:
      number = StrToIntSafe(value, true, 0);
      break;
    case SettingKind::IntFallback:
      StrToIntChecked(value, number, setting.Fallback);
      break;
    case SettingKind::IntNoFallback:
      StrToIntChecked(value, number, NoFallback);
      break;
    case SettingKind::Colour:
      *static_cast<TColour*>(setting.Variable) = StrToColor(value);
      return true;
    case SettingKind::CappedColour:
      *static_cast<TColour*>(setting.Variable) = CapAlpha(StrToColor(value), 125);
      return true;
    case SettingKind::Text:
      *static_cast<std::string*>(setting.Variable) = std::string(value);
      return true;
    case SettingKind::Family:
      return false;
  }
  // A setting that sizes a table or divides keeps its value when the text
  // gives none it can use.
  int32_t parsed = 0;
  if (ranged && (!TryParseInteger(Trim(value), parsed) || number < setting.Min || number > setting.Max)) {
    WriteLog({"USettings.LoadSettings", "Value out of range, setting unchanged:", setting.Key, std::string(value)},
             LogWarning);
    return false;
  }
  *static_cast<int32_t*>(setting.Variable) = number;
  return true;
}

void LoadSettings(const std::string& settingsFolder) {
  const std::vector<std::string> files = platform::ListFilesRecursive(settingsFolder, "*.opt");
  CountLine line(files);
  std::string value;
  for (const std::string& file : files) {
    OptionFile option(file);
    for (const SettingDef& setting : SettingsCatalogue()) {
      if (setting.Kind == SettingKind::Family) {
        line.Count += ReadFamily(option, setting);
        continue;
      }
      // The 3D switch is only read while 3D can be used at all.
      const bool skipped = setting.Variable == &Use3D && !inoCanUse3DStuff;
      if (!skipped && FindOption(option, setting.Key, value)) {
        StoreSetting(setting, value);
        ++line.Count;
        if (setting.Variable == &aiAutoTurn) AIAutoTurnsLeft = aiAutoTurn;
      }
      if (setting.Variable == &MusicDelay) MusicEnabled = MusicDelay != 0;
    }
  }
}

}  // namespace tolk
