// Unit models: the model files with their templates and value corrections, the table and its checks.
#include "forces/models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/abilities.h"
#include "definitions/merchandise.h"
#include "definitions/terrains.h"
#include "forces/forces_constants.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "settings/settings.h"

namespace tolk {

std::unique_ptr<TModels> Models;

void CreateModels() { Models = std::make_unique<TModels>(ModelsFolder); }

void ResetModels() { Models.reset(); }

namespace {

constexpr int32_t NoInteger = -2147483647 - 1;
constexpr const char* LoaderName = "TListModels.Create";
constexpr const char* CheckName = "TModel.Create";
constexpr int ExitOnFailedCheck = 3;
// The custom-name groups of a model file are separated by this byte ("§").
constexpr char NameGroupSeparator = '\xA7';
constexpr int32_t NavalWeight = -999;
// A cache larger than this is not one the game wrote.
constexpr uint64_t MaxCacheBytes = 256ull * 1024 * 1024;

bool StripsAccents() { return Language == 4 || Language == 6; }

// Texts shown to the player lose their accents in the languages whose
// fonts lack them.
std::string ShownText(std::string text) { return StripsAccents() ? StripAccents(text) : text; }

// A four-character date is a year: the first or the last day of it.
void CompleteYear(std::string& date, const char* monthAndDay) {
  if (date.size() == 4 && date != "NULL") date += monthAndDay;
}

// The model's Kind, Domain and ModelClass, decided by its family.
void SetClassFromFamily(TModel& m) {
  const int32_t f = m.Family;
  m.Kind = LandKind;
  m.Domain = fdLand;
  if (f == 0 || f == 11 || f == 12)
    m.ModelClass = 5;
  else if (f == 22 || f == 23)
    m.ModelClass = 0;
  else if (f >= 32 && f <= 34)
    m.ModelClass = 1;
  else if (f == 42)
    m.ModelClass = 2;
  else if (f >= 52 && f <= 57)
    m.ModelClass = 3;
  else if (f >= 62 && f <= 66)
    m.ModelClass = 4;
  else if (f >= 72 && f <= 76)
    m.ModelClass = 5;
  else if (f >= 92 && f <= 100) {
    m.Kind = NavalKind;
    m.Domain = fdNaval;
    m.ModelClass = 6;
  } else if (f >= 112 && f <= 121) {
    m.Domain = fdAir;
    m.ModelClass = 5;
  } else {
    m.ModelClass = 5;
  }
}

// The key parts of the lines the parser holds for one file (each the
// trimmed text before a line's first "=", as the parser looks a key up by
// them), as a filter of their caseless hashes: a key whose hash no key part
// has is a key the parser finds no line for. A model is read by some hundred
// and seventy keys, and its file mostly sets a dozen or two: each absent key
// asked of the parser cost a look-up in its index, where the filter answers
// most of them from one pass over the file's lines. A key it lets through
// (one a line holds, or a rare other of a hash alike) is asked of the parser.
class CachedKeyFilter {
 public:
  // Takes the key parts of the parser's lines, which hold the file when it
  // is the cached one and no load is forced (a read then loads nothing);
  // otherwise every key is asked of the parser.
  // Lines the cache's version shows unchanged since the last take (a
  // reload of bytes that name no alias, with no line trimmed since, splits
  // nothing again) keep their key parts.
  void Take(const std::string& file) {
    const bool cached = !TFileParser::ForceReload && TFileParser::CachedFileName() == file;
    if (cached && usable_ && version_ == TFileParser::CacheVersion()) return;
    bits_.fill(0);
    usable_ = cached;
    if (!usable_) return;
    version_ = TFileParser::CacheVersion();
    const BlockLines lines = TFileParser::CachedLineViews();
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string_view part = LineKeyPart(lines.Untrimmed(i));
      if (part.empty()) continue;
      const uint32_t bit = Bit(part);
      bits_[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }

  // Whether the parser surely holds no line for the key.
  bool SurelyAbsent(std::string_view key) const {
    if (!usable_ || TFileParser::ForceReload) return false;
    const uint32_t bit = Bit(TrimmedView(key));
    return !((bits_[bit / 64] >> (bit % 64)) & 1);
  }

 private:
  static constexpr uint32_t BitCount = 1024;
  // A key part's length with its first and last bytes, case aside (bit 5
  // cleared, which an ASCII letter's two cases differ by alone): most of the
  // keys a model is read by differ in those, and a full hash of every key
  // asked cost more than the look-ups it spared. Keys equal case aside get
  // the same bit.
  static uint32_t Bit(std::string_view part) {
    if (part.empty()) return 0;
    const auto folded = [](char c) { return static_cast<uint32_t>(static_cast<unsigned char>(c) & 0xDFu); };
    return (static_cast<uint32_t>(part.size()) * 0x9E3779B1u ^ folded(part.front()) * 0x85EBCA6Bu ^
            folded(part.back()) * 0xC2B2AE35u) >> 22;
  }

  std::array<uint64_t, BitCount / 64> bits_{};
  uint64_t version_ = 0;  // the cache's version at the last take
  bool usable_ = false;
};

// Reads the keys of one model file. A key the file lacks comes from the
// template when there is one, else from the key's own default ("built-in"
// keeps the value of a new model). A value that cannot be read is logged
// and treated as absent, so it gets that same default: a typo never turns
// into a stray number such as -2147483648 or 0.
class ModelFileReader {
 public:
  ModelFileReader(const std::string& file, TModel& model, const TModel* templ)
      : file_(file), m_(model), t_(templ) {}

  const std::string& File() const { return file_; }
  const TModel* Template() const { return t_; }

  // Takes the key parts of the file's lines as the parser holds them now:
  // called after each load of them, before their keys are read.
  void TakeKeyParts() { parts_.Take(file_); }

  // The value of the key when the file has it: a view of the parser's line,
  // used before the parser reads another key (most keys a model is read by
  // are absent, and most values are taken as numbers, neither needing a copy).
  std::optional<std::string_view> Find(std::string_view key) const {
    if (parts_.SurelyAbsent(key)) return std::nullopt;
    std::string_view value;
    if (!TFileParser::ReadValueView(file_, key, false, value)) return std::nullopt;
    return value;
  }

  void LogBad(std::string_view key, std::string_view text) const {
    WriteLog({LoaderName, "Not a valid value in file", file_, "key:", key, "value:", text, "(default used)"},
             LogError);
  }

  // The integer of the key; nothing when it is absent or (logged) not an integer.
  std::optional<int32_t> IntOf(std::string_view key, bool logBad = true) const {
    const std::optional<std::string_view> text = Find(key);
    if (!text) return std::nullopt;
    int32_t value = 0;
    if (StrToIntChecked(*text, value, NoInteger)) return value;
    if (logBad) LogBad(key, *text);
    return std::nullopt;
  }

  void Text(std::string_view key, std::string TModel::*field, const char* absent) {
    if (const std::optional<std::string_view> text = Find(key))
      m_.*field = *text;
    else if (t_)
      m_.*field = t_->*field;
    else if (absent)
      m_.*field = absent;
  }

  // Inlined where a key is read, so that a key the filter knows absent (most
  // of them) costs no call; a key the file may hold is read out of line.
  [[gnu::always_inline]] void Int(std::string_view key, int32_t TModel::*field, const std::optional<int32_t>& absent) {
    if (parts_.SurelyAbsent(key))
      Absent(field, absent);
    else
      ReadInt(key, field, absent);
  }
  [[gnu::noinline]] void ReadInt(std::string_view key, int32_t TModel::*field, const std::optional<int32_t>& absent) {
    if (const std::optional<int32_t> value = IntOf(key))
      m_.*field = *value;
    else
      Absent(field, absent);
  }

  void Absent(int32_t TModel::*field, const std::optional<int32_t>& absent) {
    if (t_)
      m_.*field = t_->*field;
    else if (absent)
      m_.*field = *absent;
  }

  // Flags are "1" or "0"; NoWindGauge is stored inverted.
  void Flag(std::string_view key, bool TModel::*field, std::optional<bool> absent, bool inverted = false) {
    if (const std::optional<std::string_view> text = Find(key)) {
      const std::string trimmed = Trim(*text);
      if (trimmed == "1" || trimmed == "0") {
        m_.*field = (trimmed == "1") != inverted;
        return;
      }
      LogBad(key, *text);
    }
    if (t_)
      m_.*field = t_->*field;
    else if (absent)
      m_.*field = *absent;
  }

  void CostInt(std::string_view key, int counter) {
    if (const std::optional<int32_t> value = IntOf(key))
      m_.Cost.At(counter) = *value;
    else if (t_)
      m_.Cost.At(counter) = t_->Cost.At(counter);
    else
      m_.Cost.At(counter) = 0;
  }

 private:
  const std::string& file_;
  TModel& m_;
  const TModel* t_;
  CachedKeyFilter parts_;
};

void ReadTextKeys(ModelFileReader& r, TModel& m) {
  r.Text("Name", &TModel::Name, "InvalidString");
  r.Text("ShortName", &TModel::ShortName, "InvalidString");
  r.Text("Title", &TModel::Title, nullptr);
  r.Text("Text", &TModel::Text, nullptr);
  r.Text("DateIn", &TModel::DateIn, nullptr);
  CompleteYear(m.DateIn, "/01/01");
  r.Text("DateOut", &TModel::DateOut, nullptr);
  CompleteYear(m.DateOut, "/12/31");
  r.Text("ProvLeaderTag", &TModel::ProvLeaderTag, nullptr);
  m.Name = ShownText(m.Name);
  m.ShortName = ShownText(m.ShortName);
  m.Title = ShownText(m.Title);
  m.Text = ShownText(m.Text);
}

void ReadCombatKeys(ModelFileReader& r, TModel& m) {
  r.Int("OffFire", &TModel::OffFire, 1);
  r.Int("DefFire", &TModel::DefFire, 1);
  r.Int("Initiative", &TModel::Initiative, 1);
  r.Int("Range", &TModel::Range, 1);
  r.Int("ROF", &TModel::ROF, 1);
  r.Int("Protection", &TModel::Protection, std::nullopt);
  r.Int("TQ", &TModel::TQ, 1);
  r.Int("Assault", &TModel::Assault, 1);
  r.Int("Police", &TModel::Police, 1);
  r.Int("Patrol", &TModel::Patrol, 1);
  r.Int("Evasion", &TModel::Evasion, 1);
  r.Int("Hits", &TModel::Hits, 1);
  r.Int("MenPerHit", &TModel::MenPerHit, 50);
  r.Int("GunsPerHit", &TModel::GunsPerHit, std::nullopt);
  r.Int("HorsesPerHit", &TModel::HorsesPerHit, std::nullopt);
  r.Int("ArmouredPerHit", &TModel::ArmouredPerHit, std::nullopt);
  r.Int("PlanesPerHit", &TModel::PlanesPerHit, std::nullopt);
  r.Int("VehiclesPerHit", &TModel::VehiclesPerHit, std::nullopt);
  r.Int("HitsPerShip", &TModel::HitsPerShip, std::nullopt);
  r.Int("Cohesion", &TModel::Cohesion, 100);
  r.Int("CohMove", &TModel::CohMove, 100);
  r.Int("AtrMove", &TModel::AtrMove, 100);
  r.Int("DmgDone", &TModel::DmgDone, 1);
  r.Int("AsltDmgDone", &TModel::AsltDmgDone, 1);
  r.Int("CohDone", &TModel::CohDone, 1);
  r.Int("AsltCohDone", &TModel::AsltCohDone, 1);
  r.Int("TargetType", &TModel::TargetType, -1);
  r.Int("Blockade", &TModel::Blockade, std::nullopt);
  // A home area is usually an alias; one that did not resolve names no area.
  if (const std::optional<int32_t> area = r.IntOf("HomeArea", false)) {
    m.HomeArea = *area;
  } else if (r.Find("HomeArea")) {
    WriteLog({"Bad HomeArea alias for Model of UID", m.UID}, LogError);
    m.HomeArea = -1;
  } else {
    r.Absent(&TModel::HomeArea, std::nullopt);
  }
  r.Int("CbtSignature", &TModel::CbtSignature, 100);
  r.Int("BaseCohLoss", &TModel::BaseCohLoss, 100);
  r.Int("BaseAttrition", &TModel::BaseAttrition, 20);
  r.Flag("NoWindGauge", &TModel::UsesWindGauge, true, true);
}

void ReadMovementAndRankKeys(ModelFileReader& r, TModel& m) {
  r.Int("Move Type", &TModel::MoveType, 2);
  r.Int("Move Ratio", &TModel::MoveRatio, 100);
  r.Int("DetectLand", &TModel::DetectLand, 2);
  r.Int("DetectSea", &TModel::DetectSea, 2);
  r.Int("HideValue", &TModel::HideValue, 1);
  r.Flag("IsSupport", &TModel::IsSupport, std::nullopt);
  r.Int("Weight", &TModel::Weight, 1);
  r.Int("ProgRate", &TModel::ProgRate, -1);
  r.Int("TechUpg", &TModel::TechUpg, -1);
  r.Int("TrainUpg", &TModel::TrainUpg, -1);
  r.Int("VPValue", &TModel::VPValue, std::nullopt);
  r.Int("POLValue", &TModel::POLValue, std::nullopt);
  r.Int("CapturePerc", &TModel::CapturePerc, std::nullopt);
  r.Int("Family", &TModel::Family, FamilyNone);
  // Family codes are never negative.
  if (m.Family < 0) {
    r.LogBad("Family", std::to_string(m.Family));
    r.Absent(&TModel::Family, FamilyNone);
    if (m.Family < 0) m.Family = FamilyNone;
  }
  r.Int("natoSize", &TModel::natoSize, 4);
  r.Int("LeaderRank", &TModel::LeaderRank, std::nullopt);
  if (const std::optional<int32_t> seniority = r.IntOf("Seniority", false)) {
    m.Seniority = *seniority;
  } else {
    if (r.Find("Seniority")) WriteLog({"Model Creation", "Erroneous Seniority for", m.UID, m.Name}, LogError);
    r.Absent(&TModel::Seniority, std::nullopt);
  }
  r.Int("CombatDeathChance", &TModel::CombatDeathChance, 20);
  r.Int("DeathChance", &TModel::DeathChance, std::nullopt);
  r.Int("DeathChanceInc", &TModel::DeathChanceInc, 1);
  r.Int("DeathBySicknessThresold", &TModel::DeathBySicknessThresold, 10000);
  r.Flag("LandLeader", &TModel::LandLeader, std::nullopt);
  r.Flag("NavalLeader", &TModel::NavalLeader, std::nullopt);
  r.Int("Strategic", &TModel::Strategic, std::nullopt);
  r.Int("Offensive", &TModel::Offensive, std::nullopt);
  r.Int("Defensive", &TModel::Defensive, std::nullopt);
  r.Text("Generation", &TModel::Generation, nullptr);
  r.Int("TechLevel", &TModel::TechLevel, -1);
  r.Text("TechUpgCost", &TModel::TechUpgCost, "100");
  r.Int("GenPromotable", &TModel::GenPromotable, 0);
  r.Flag("CanBeHQStack", &TModel::CanBeHQStack, m.LeaderRank > 0);
  r.Flag("CanBeGHQStack", &TModel::CanBeGHQStack, m.LeaderRank > 0);
}

void ReadSupplyAndCostKeys(ModelFileReader& r, TModel& m) {
  r.Int("SupplyUsage", &TModel::SupplyUsage, std::nullopt);
  r.Int("AmmoUsage", &TModel::AmmoUsage, std::nullopt);
  r.Int("PowerUsage", &TModel::PowerUsage, std::nullopt);
  r.Int("SupplyStore", &TModel::SupplyStore, std::nullopt);
  r.Int("AmmoStore", &TModel::AmmoStore, std::nullopt);
  r.Int("PowerStore", &TModel::PowerStore, std::nullopt);
  r.Flag("ShareSupply", &TModel::ShareSupply, std::nullopt);
  r.Int("SupHitPen", &TModel::SupHitPen, std::nullopt);
  r.Int("SupMovePen", &TModel::SupMovePen, std::nullopt);
  r.Int("SupCbtPen", &TModel::SupCbtPen, std::nullopt);
  r.Int("AIRole_Raider", &TModel::AIRole_Raider, std::nullopt);
  r.Int("AIRole_Skirmisher", &TModel::AIRole_Skirmisher, std::nullopt);
  r.Int("AIAffinity", &TModel::AIAffinity, -1);

  r.CostInt("Money", acMoney);
  r.CostInt("Capital", acCapital);
  r.CostInt("Steel", acSteel);
  r.CostInt("Coal", acCoal);
  r.CostInt("Supply", acSupply);
  r.CostInt("Ammo", acAmmo);
  r.CostInt("Inflation", acInflation);
  r.CostInt("VPTotal", acVictoryPoints);
  // "Prestige" fills the same counter and is read after "VPTotal", by the
  // rule of every key: absent, it copies the template's counter over
  // whatever "VPTotal" gave, and without a template it leaves the counter.
  if (const std::optional<int32_t> prestige = r.IntOf("Prestige")) {
    m.Cost.VictoryPoints = *prestige;
  } else if (r.Template()) {
    m.Cost.VictoryPoints = r.Template()->Cost.VictoryPoints;
  }
  r.CostInt("Morale", acMorale);
  r.CostInt("Conscript", acConscripts);
  r.CostInt("WarSupply", acWarSupply);
  r.CostInt("ForeignEntry", acForeignEntry);
  r.CostInt("Rare", acRare);
  r.CostInt("Diplomat", acDiplomats);
  r.CostInt("Officer", acOfficers);
  r.CostInt("Engagement", acEngagementPts);
  r.CostInt("Mineral", acMinerals);
  r.CostInt("Goods", acGoods);
  r.CostInt("Oil", acOil);
  r.CostInt(r.Find("Day") ? "Day" : "Days", acDays);
}

void ReadLookKeys(ModelFileReader& r, TModel& m) {
  r.Text("ImageID", &TModel::ImageID, "InvalidBitmap.bmp");
  r.Text("Portrait", &TModel::Portrait, nullptr);
  if (m.Portrait.empty()) m.Portrait = m.ImageID;
  r.Text("NationTag", &TModel::NationTag, nullptr);
  r.Text("Sound_FactionTag", &TModel::Sound_FactionTag, nullptr);
  r.Text("Attributes", &TModel::Attributes, nullptr);
  bool colourRead = false;
  if (const std::optional<std::string_view> text = r.Find("Color")) {
    bool whole = true;
    for (int n = 1; n <= 4; ++n) whole = whole && IsInteger(GetField(*text, n, '|', true));
    if (whole) {
      m.Color = StrToColor(*text);
      colourRead = true;
    } else {
      r.LogBad("Color", *text);
    }
  }
  if (!colourRead && r.Template()) m.Color = r.Template()->Color;
  r.Int("AirCombat", &TModel::AirCombat, 0);
  r.Int("AirRecon", &TModel::AirRecon, 0);
  r.Int("AirSpotting", &TModel::AirSpotting, 0);
  r.Int("AirBombing", &TModel::AirBombing, 0);
  r.Int("AirTacRange", &TModel::AirTacRange, 0);
  r.Int("AirStratRange", &TModel::AirStratRange, 0);
  r.Int("AirMissionNb", &TModel::AirMissionNb, 0);
  r.Int("SoundCloseCmn", &TModel::SoundCloseCmn, 0);
  r.Int("SoundRangedRare", &TModel::SoundRangedRare, m.SoundCloseCmn);
  r.Int("SoundRangedCmn", &TModel::SoundRangedCmn, m.SoundCloseCmn);
  r.Int("SoundCloseRare", &TModel::SoundCloseRare, m.SoundCloseCmn);
  r.Int("SoundDamaged", &TModel::SoundDamaged, m.SoundCloseCmn);
  r.Int("SoundDestroyed", &TModel::SoundDestroyed, m.SoundDamaged);
  r.Int("FirstShockCoeff", &TModel::FirstShockCoeff, 100);
  r.Int("UpkeepCoeff", &TModel::UpkeepCoeff, 100);
  if ((m.LandLeader || m.NavalLeader) && !m.IsSupport) {
    WriteLog({"TModels.Create", m.UID, m.Name, "must be a support."});
    m.IsSupport = true;
  }
}

void CopyAbilities(const TModel& from, TModel& to) {
  for (const auto& source : from.Abilities) {
    auto copy = std::make_unique<TAbiModel>();
    copy->Assign(*source);
    to.Abilities.push_back(std::move(copy));
  }
}

// Field n of an ability value at "|", or the definition's value when the
// field is missing or (logged) not an integer.
int32_t AbilityField(const ModelFileReader& r, std::string_view key, const std::string& value, int n, int32_t def) {
  const std::string field = Trim(GetField(value, n, '|', true));
  if (field.empty()) return def;
  int32_t result = 0;
  if (TryParseInteger(field, result)) return result;
  r.LogBad(key, value);
  return def;
}

void ReadAbilities(const ModelFileReader& r, TModel& m) {
  for (int32_t n = 0;; ++n) {
    const std::string key = "Ability" + std::to_string(n);
    const std::string value = TFileParser::ReadValue(r.File(), key, "", false);
    if (Trim(value).empty()) {
      if (n == 0 && r.Template()) CopyAbilities(*r.Template(), m);
      return;
    }
    // The UID is the first word: "12 |3|0|5" is ability 12, "12|3|0|5" is not.
    int32_t uid = 0;
    if (!TryParseInteger(GetField(value, 1, ' ', true), uid)) {
      r.LogBad(key, value);
      uid = 0;
    }
    if (sysErroneousZero && uid == 0)
      WriteLog({"TModels.Create", m.UID, m.Name, "is using the Erroneous Ability of UID 0"},
               FullDebug ? LogError : LogReporting);
    const TAbiDef* def = AbiDefs ? AbiDefs->Get(uid) : nullptr;
    if (!def) {
      // The model keeps the abilities read so far; the load goes on.
      WriteLog({std::string(LoaderName) + " ", "Wrong abilities definition for model", m.UID, m.Name}, LogError);
      return;
    }
    auto ability = std::make_unique<TAbiModel>();
    ability->AbiUID = uid;
    ability->Def = def;
    ability->Level = AbilityField(r, key, value, 2, def->Level);
    ability->ProgRate = AbilityField(r, key, value, 3, def->ProgRate);
    ability->MaxUse = AbilityField(r, key, value, 4, def->MaxUse);
    m.Abilities.push_back(std::move(ability));
  }
}

void ReadCustomNames(const ModelFileReader& r, TModel& m) {
  const std::string value = TFileParser::ReadValue(r.File(), "CustomNames", "", false);
  if (Trim(value).empty()) {
    if (!r.Template()) return;
    const TMixedDoubleList& names = r.Template()->CustomNames;
    for (int32_t i = 0; i < names.Count(); ++i) m.CustomNames.Add(names.Keys().Get(i), names.Values()[static_cast<size_t>(i)]);
    return;
  }
  const std::vector<std::string_view> groups = WordFields(value, NameGroupSeparator);
  if (groups.size() <= 1) {
    for (const std::string_view group : groups)
      for (const std::string_view field : WordFields(group, '|')) {
        std::string name = Trim(field);
        if (!name.empty()) m.CustomNames.Add(-1, std::move(name));
      }
    return;
  }
  for (const std::string_view group : groups) {
    const std::vector<std::string_view> fields = WordFields(group, '|');
    if (fields.size() < 2)
      WriteLog({"While loading model definition: ", m.UID, "Error when reading CustomNames string, check format"},
               LogError);
    if (fields.empty()) continue;
    int32_t key = -1;
    if (!TryParseInteger(Trim(fields[0]), key)) {
      r.LogBad("CustomNames", value);
      key = -1;
    }
    for (size_t i = 1; i < fields.size(); ++i) {
      std::string name = Trim(fields[i]);
      if (!name.empty()) m.CustomNames.Add(key, std::move(name));
    }
  }
}

// The four leading values of every correction line.
void LogCorrection(const TModel& m, std::initializer_list<LogValue> rest, int level) {
  std::vector<LogValue> values{CheckName, "The model", m.UID, m.Name};
  values.insert(values.end(), rest.begin(), rest.end());
  WriteLog(values, level);
}

// Derived values and corrections of a model read from its file.
void CheckValues(TModel& m) {
  SetClassFromFamily(m);
  if (m.Kind == NavalKind && m.HitsPerShip == 0) m.HitsPerShip = m.Hits;
  AssetsRecToList(m.Cost, m.CostList, true);
  if (m.LeaderRank == 0 && m.Seniority > 0) {
    LogCorrection(m, {"has some values pertaining to a leader, but the leader rank is 0 (Value corrected)"}, LogError);
    m.Seniority = 0;
  }
  if (m.MoveType < 0 || m.MoveType >= MoveTypeCount) {
    m.MoveType = mtWheeled;
    LogCorrection(m, {"has an erroneous Move Type (Value corrected to Wheeled)"}, LogError);
  }
  if (m.UID != 0 && m.Cohesion <= 0) {
    m.Cohesion = 1;
    LogCorrection(m, {"has a Max Cohesion of 0 or less (Value corrected to 1)"}, LogError);
  }
  if (m.Hits > ModelMaxHits) {
    LogCorrection(m,
                  {"has a Max Hits of", m.Hits,
                   "(Value corrected to " + std::to_string(ModelMaxHits) +
                       ", if the value is correct, change modMaxHitsCheck_"},
                  LogError);
    m.Hits = ModelMaxHits;
  }
  if (m.UID != 0 && m.Hits <= 0) {
    LogCorrection(m, {"has to few Hits:", m.Hits, "(Value corrected to 1"}, LogError);
    m.Hits = 1;
  }
  if (m.TrainUpg < -1) {
    LogCorrection(m, {"has a TrainUpg value of ", m.TrainUpg, "Check if the alias is correct, corrected to -1"},
                  LogWarning);
    m.TrainUpg = -1;
  }
  if (m.TechUpg < -1) {
    LogCorrection(m, {"has a TechUpg value of ", m.TechUpg, "Check if the alias is correct, corrected to -1"},
                  LogWarning);
    m.TechUpg = -1;
  }
  if (m.Kind == NavalKind) m.Weight = NavalWeight;
  m.Weight = std::max(NavalWeight, m.Weight);
  if (m.Kind == LandKind) m.UsesWindGauge = false;
}

// Reads every key of a model file into a model that carries its UID.
void ReadModelFile(const std::string& file, TModel& m, const TModel* templ) {
  ModelFileReader r(file, m, templ);
  if (sysCachedModels) {
    // The texts keep their "$" aliases so that the cache keeps them too;
    // they are resolved once the cache is written. The file was loaded just
    // before (its UID was read): its bytes are split again, not read again.
    {
      ParserFlagsScope flags(false, true);
      TFileParser::ReloadFromReadBytes(file);
    }
    r.TakeKeyParts();
    ReadTextKeys(r, m);
    {
      ParserFlagsScope flags(true, true);
      TFileParser::ReloadFromReadBytes(file);
    }
    r.TakeKeyParts();
  } else {
    r.TakeKeyParts();
    ReadTextKeys(r, m);
  }
  ReadCombatKeys(r, m);
  ReadMovementAndRankKeys(r, m);
  ReadSupplyAndCostKeys(r, m);
  ReadLookKeys(r, m);
  ReadAbilities(r, m);
  ReadCustomNames(r, m);
  CheckValues(m);
}

// The template a file names; -1 (none) when absent or (logged) not an integer.
int32_t ReadTemplateUID(const std::string& file) {
  std::string text;
  {
    // The first read of the file in this load: never the parser's older copy of it.
    ParserFlagsScope flags(TFileParser::ReplaceAliasesOnLoad, true);
    text = TFileParser::ReadValue(file, "TemplateUID", "-1", false);
  }
  int32_t uid = -1;
  if (StrToIntChecked(text, uid, NoInteger)) return uid;
  WriteLog({LoaderName, "Not a valid value in file", file, "key:", "TemplateUID", "value:", text, "(no template)"},
           LogError);
  return -1;
}

bool HasAIRole(const TModel& m) { return m.AIRole_Raider != 0 || m.AIRole_Skirmisher != 0 || m.AIAffinity != -1; }

int CompareModelUID(const TUIDObject& a, const TUIDObject& b) { return CompareUID(a, b); }

double Milliseconds(int slot) { return static_cast<double>(StopTimer(slot, "", false)) / 1000.0; }

}  // namespace

// Resolves the "$" aliases a model's texts kept for the cache, and strips
// the accents of the shown ones where the language needs it.
void ResolveModelTexts(TModel& m) {
  const auto resolve = [](std::string& text) {
    if (text.find('$') != std::string::npos) text = TFileParser::GetAliasValue(text, false);
  };
  for (std::string* text : {&m.Name, &m.ShortName, &m.Text, &m.Title}) {
    resolve(*text);
    *text = ShownText(std::move(*text));
  }
  for (std::string* text : {&m.DateIn, &m.DateOut, &m.ProvLeaderTag}) resolve(*text);
  CompleteYear(m.DateIn, "/01/01");
  CompleteYear(m.DateOut, "/12/31");
}

// ---- TModel ----

TModel::TModel() {
  UID = -1;
  Kind = 0;
  Name = "InvalidString";
  ImageID = "InvalidBitmap.bmp";
  Color = PackColor(255, 255, 255, 255);
}

TModel::~TModel() = default;

int32_t TModel::GetLeaderValue() const { return IsLeader() ? Strategic + Offensive + Defensive : 0; }

bool TModel::HasAttribute(std::string_view tag) const {
  // An empty tag occurs nowhere.
  if (tag.empty()) return false;
  // Compared in place, A-Z without regard to case and every other byte as it
  // is: asked for each element in the turn's rules, so nothing is copied.
  return ContainsText(Attributes, tag);
}

void TModel::SetShortName(std::string_view text) {
  if (ShortName != text) ShortName = std::string(text);
}

double TModel::GetPowerValue() const {
  if (Family == FamilySupply || (IsLeader() && Hits == 1)) return 0.0;
  // Only model 0 may lack hits; it has no power rather than a division by zero.
  if (Hits <= 0) return 0.0;
  const double a = OffFire / 8.0 + DefFire / 8.0 + Assault / 10.0 + Protection / 2.0 + Hits / 10.0;
  const double b = TQ / 8.0 + Initiative / 8.0 + Range / 4.0 + Protection / 6.0 + Hits / 20.0;
  double p = a * b;
  for (const auto& ability : Abilities) {
    if (!ability->Def) continue;
    const int32_t kind = ability->Def->Kind;
    if (kind == 0 || kind == 9 || kind == 10 || kind == 11) p += 2.0;
  }
  return p * (Hits + 0.5) / Hits;
}

int32_t TModel::GetTerrainCost(int32_t terrainUID, int32_t weather) const {
  if (MoveRatio <= 0) return ImpassableMoveCost;
  const TTerrainDef* terrain = TerrainDefs ? TerrainDefs->Get(terrainUID) : nullptr;
  if (!terrain) return ImpassableMoveCost;
  const int32_t cost = terrain->GetDayCost(weather, MoveType);
  if (cost == ImpassableMoveCost) return cost;
  const double days = std::nearbyint(static_cast<double>(cost) * 100.0 / MoveRatio);
  // A day cost from the data near the 32-bit limit would not fit once scaled.
  return static_cast<int32_t>(std::clamp(days, 1.0, 2147483647.0));
}

// ---- TModels ----

TModels::TModels(const std::string& folder) {
  const std::string cache = IncludeTrailingBackslash(folder) + std::string(ModelsCacheFileName);
  if (sysCachedModels && platform::FileExists(cache) && LoadFromCache(cache)) return;
  const bool complete = LoadFromFiles(folder);
  // A cache written from a table that failed its check, or that misses a
  // file, would hand the same faults to every later start, unchecked.
  if (sysCachedModels && complete && !platform::FileExists(cache)) {
    if (!platform::WriteFileAtomic(cache, SerializeFile()))
      WriteLog({"TModels.Create", "Could not write the model cache", cache}, LogError);
  }
  if (sysCachedModels)
    for (const auto& item : *this) ResolveModelTexts(static_cast<TModel&>(*item));
}

bool TModels::LoadFromFiles(const std::string& folder) {
  StartTimer(ModelsLoadTimerSlot);
  const std::vector<std::string> files = platform::ListFilesRecursive(folder, "*.mdl");
  Checked = false;
  std::vector<int32_t> templates;
  templates.reserve(files.size());
  // The bytes read for the templates serve the models' own load below:
  // each file is read from the disk once.
  std::vector<TFileParser::TReadFile> reads(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    templates.push_back(ReadTemplateUID(files[i]));
    if (TFileParser::CachedFileName() == files[i]) TFileParser::CopyCachedRead(reads[i]);
  }
  // Claimed UIDs, so that the duplicate test costs no scan of the table per file.
  std::unordered_set<int32_t> claimed;
  for (const auto& item : *this) claimed.insert(item->UID);
  int32_t loaded = 0;
  bool anyAIRole = false;
  bool allRead = true;
  // Models without a template first, so that every base exists before a
  // model copies from it.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < files.size(); ++i) {
      if ((templates[i] == -1) != (pass == 0)) continue;
      const std::string& file = files[i];
      try {
        if (!reads[i].File.empty()) TFileParser::PreLoadFromBytes(reads[i]);
        int32_t uid = NoInteger;
        if (!StrToIntChecked(TFileParser::ReadValue(file, "UID", "", false), uid, NoInteger)) {
          // One bad file that the table leaves out is no reason to end the program.
          WriteLog({LoaderName, "Model UID is not a numeric in file", file}, LogError);
          continue;
        }
        if (claimed.count(uid) != 0 && IsRedundant(uid)) continue;
        // The template is looked up before the model joins the table, so a
        // model never copies from itself.
        const TModel* templ = templates[i] == -1 ? nullptr : FindTemplate(templates[i]);
        auto model = std::make_unique<TModel>();
        model->UID = uid;
        TModel& added = *model;
        Add(std::move(model));
        claimed.insert(uid);
        ReadModelFile(file, added, templ);
        anyAIRole = anyAIRole || HasAIRole(added);
        ++loaded;
      } catch (const std::exception& error) {
        WriteLog({"TModels.Create", "Exception caught:", error.what(), file}, LogError);
        allRead = false;
      }
    }
  }
  WriteLog({std::string(LoaderName) + " ", loaded, " models loaded, out of ", static_cast<int64_t>(files.size()),
            " models files in", Milliseconds(ModelsLoadTimerSlot), "ms"});
  if (!anyAIRole && FullDebug)
    WriteLog({LoaderName,
              "No models have an AIRole Raider or Skirmisher, this sounds suspicious! (used to check if a leader "
              "allows structure burning & Help the AI for some missions)"});
  const bool checked = SortAndCheck();
  return checked && allRead;
}

bool TModels::SortAndCheck() {
  Sort(CompareModelUID);
  Checked = true;
  if (CheckDatas()) return true;
  WriteLog({"Models.LoadFromFile", "Error(s) while checking datas, the application will now terminate."},
           LogCritical);
  platform::Termination().RequestTermination(ExitOnFailedCheck);
  return false;
}

bool TModels::LoadFromCache(const std::string& cacheFile) {
  StartTimer(ModelsLoadTimerSlot);
  std::string bytes;
  if (!platform::ReadWholeFile(cacheFile, bytes, MaxCacheBytes)) {
    // The model files still hold everything the cache would have given.
    WriteLog({"TModels.Create", "Could not read the model cache, the model files are read instead:", cacheFile},
             LogError);
    return false;
  }
  const std::vector<std::string> lines = SplitTextLines(bytes);
  Unserialize(lines);
  WriteLog({"TModels.Create ", static_cast<int64_t>(lines.size()), " (Cached) Models loaded in",
            Milliseconds(ModelsLoadTimerSlot), "ms"});
  // A cache with a gap or a line out of order would otherwise answer a
  // lookup with the model of another UID, silently.
  SortAndCheck();
  return true;
}

TModel* TModels::GetOrReport(int32_t uid) const {
  if (uid < 0) {
    WriteLog({"TListModels.Get", "Model UID", uid, "too low"}, LogError);
    return nullptr;
  }
  if (uid > Count() - 1) {
    WriteLog({"TListModels.Get", "Model UID", uid, "too high"}, LogError);
    return nullptr;
  }
  auto* model = static_cast<TModel*>(TUIDObjectList::Get(uid));
  if (Checked && model->UID != uid) {
    WriteLog({"TListModels.Get", "Data container for models definitions has some discrepancies, for UID", uid},
             LogError);
    return nullptr;
  }
  return model;
}

TModel* TModels::FindTemplate(int32_t uid) const {
  for (const auto& item : *this)
    if (item->UID == uid) return static_cast<TModel*>(item.get());
  return Count() > 0 ? static_cast<TModel*>(TUIDObjectList::Get(0)) : nullptr;
}

TModel* TModels::GetLastTechModel(TModel* model) const {
  if (!model) return nullptr;
  const int level = FullDebug ? LogError : LogReporting;
  TModel* current = model;
  for (int32_t steps = 0; current->TechUpg != -1; ++steps) {
    if (current->TechUpg == current->UID) {
      WriteLog({"TListModels.GetLastTechModel", "Model UID", model->UID, "Self Referencing in the TechUpg data"},
               level);
      break;
    }
    // A longer loop never comes back to a model next to itself; no chain can
    // be longer than the table.
    if (steps >= Count()) {
      WriteLog({"TListModels.GetLastTechModel", "Model UID", model->UID, "Circular Reference in the TechUpg data"},
               level);
      break;
    }
    TModel* next = Get(current->TechUpg);
    if (!next) break;
    if (next->TechUpg == current->UID) {
      WriteLog({"TListModels.GetLastTechModel", "Model UID", model->UID, "Circular Reference in the TechUpg data"},
               level);
      break;
    }
    current = next;
  }
  return current;
}

bool TModels::CheckDatas() const {
  bool ok = true;
  for (int32_t i = 0; i < Count(); ++i) {
    auto* model = static_cast<TModel*>(TUIDObjectList::Get(i));
    if (model->UID != i) {
      WriteLog({"Models.CheckDatas", "The entry", model->UID, model->Name, "has an erroneous UID"}, LogCritical);
      ok = false;
    }
    GetLastTechModel(model);
  }
  return ok;
}

}  // namespace tolk
