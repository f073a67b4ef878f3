// The model text cache: one "&"-separated line per model, its writer and its reader.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/cache_text.h"
#include "core/assets.h"
#include "core/colours.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/abilities.h"
#include "definitions/merchandise.h"
#include "forces/models.h"

namespace tolk {

namespace {

// The fields of the earlier line format; two more follow them (below).
constexpr int32_t BaseFieldCount = 120;
// Field 95 lists the ability UIDs padded with -1 up to this many entries.
constexpr int32_t AbilityEntries = 25;
// The fields added after those, because the earlier line loses
// values: the whole cost record (its merchandise list leaves out supply,
// ammunition, power and the extra counters), and every ability with its
// own level, progression rate and maximum use.
constexpr int32_t FullCostField = 121;
constexpr int32_t AbilityValuesField = 122;
constexpr int32_t LineFieldCount = 122;
constexpr int32_t RangeBandCount = 32;

// In the lines written now, texts are escaped (CacheTextField). A line of
// the earlier format (120 fields) holds its texts as they are: it reads the
// same as long as no text holds a separator.
// Every field is written straight at the end of the text that receives the
// line (a whole cache file is one text), with no text of its own. The text
// is kept longer than what is written, so that a number or a separator is
// stored in place with no check of the text's room per byte; Finish gives it
// its written length.
class LineWriter {
 public:
  explicit LineWriter(std::string& out) : out_(out), used_(out.size()) {}
  // To be called once the last field is written, before the text is used.
  void Finish() { out_.resize(used_); }

  void Int(int64_t value) {
    char* end = PutDecimal(Room(MaxDecimalLength + 1), value);
    *end++ = CacheSeparator;
    Advance(end);
  }
  // A run of numbers, the room for the whole run asked once.
  void Ints(std::initializer_list<int32_t> values) {
    char* end = Room(values.size() * (MaxDecimalLength + 1));
    for (const int32_t value : values) {
      end = PutDecimal(end, value);
      *end++ = CacheSeparator;
    }
    Advance(end);
  }
  void Flag(bool value) {
    char* end = Room(2);
    *end++ = value ? '1' : '0';
    *end++ = CacheSeparator;
    Advance(end);
  }
  // A text whose reader empties "NULL": the word itself is escaped.
  void Text(std::string_view text) {
    if (!text.empty() && text != CacheEmptyText && HoldsNoCode(text)) {
      Put(text);
      Put(CacheSeparator);
      return;
    }
    out_.resize(used_);
    AppendCacheTextField(out_, text);
    used_ = out_.size();
    Put(CacheSeparator);
  }
  // A text whose reader keeps "NULL": empty and the word itself are both
  // written "NULL", which they read back as.
  void KeptText(std::string_view text) {
    if (text.empty() || text == CacheEmptyText)
      Put(CacheEmptyText);
    else
      Escaped(text);
    Put(CacheSeparator);
  }
  void Raw(std::string_view field) {
    Put(field);
    Put(CacheSeparator);
  }
  // One entry of a "|" list inside a field; EndField closes the field.
  void ListEntry(int64_t value) {
    char* end = PutDecimal(Room(MaxDecimalLength + 1), value);
    *end++ = '|';
    Advance(end);
  }
  // The "-1" that pads the list of ability UIDs.
  void NoEntry() { Put("-1|"); }
  void EndField() { Put(CacheSeparator); }
  void EndLine() { Put("\r\n"); }

 private:
  // What the text grows by beyond the room asked for.
  static constexpr size_t Slack = 512;

  // Where the next n bytes go, the text grown first when it lacks them.
  char* Room(size_t n) {
    if (out_.size() - used_ < n) out_.resize(used_ + n + Slack);
    return out_.data() + used_;
  }
  // A text without "%" or the separator is what the escaping rule copies
  // whole: it goes in place like a number, sparing the cut to the text's
  // true end and the room grown again after it.
  static bool HoldsNoCode(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '%' || c == CacheSeparator; });
  }
  void Advance(const char* end) { used_ = static_cast<size_t>(end - out_.data()); }
  void Put(std::string_view bytes) {
    char* at = Room(bytes.size());
    std::copy(bytes.begin(), bytes.end(), at);
    Advance(at + bytes.size());
  }
  void Put(char byte) {
    char* at = Room(1);
    *at = byte;
    Advance(at + 1);
  }
  // The one escaping rule of the caches writes at the text's true end.
  void Escaped(std::string_view text) {
    if (HoldsNoCode(text)) {
      Put(text);
      return;
    }
    out_.resize(used_);
    AppendCacheText(out_, text);
    used_ = out_.size();
  }


  std::string& out_;
  size_t used_;
};

void ComposeLine(TModel& m, LineWriter& w) {
  w.Ints({m.UID, m.Kind});
  w.KeptText(m.Name);
  w.KeptText(m.Text);
  w.Int(m.Domain);
  w.KeptText(m.ImageID);
  w.KeptText(m.Portrait);
  w.KeptText(m.ShortName);
  uint8_t r = 0, g = 0, b = 0, a = 0;
  UnpackColor(m.Color, r, g, b, a);
  w.Ints({r, g, b, a});
  w.KeptText(m.NationTag);
  w.Text(m.Sound_FactionTag);
  w.Text(m.Attributes);
  w.Ints({m.OffFire, m.DefFire, m.Initiative, m.Range, m.ROF, m.Protection, m.TQ, m.Assault,
          m.Police, m.Patrol, m.Evasion, m.Hits, m.MenPerHit, m.GunsPerHit, m.HorsesPerHit,
          m.PlanesPerHit, m.ArmouredPerHit, m.VehiclesPerHit, m.HitsPerShip, m.Cohesion, m.CohMove,
          m.AtrMove, m.DmgDone, m.AsltDmgDone, m.CohDone, m.AsltCohDone, m.TargetType, m.Blockade,
          m.HomeArea, m.CbtSignature, m.BaseCohLoss, m.BaseAttrition});
  w.Flag(m.UsesWindGauge);
  w.Ints({m.MoveType, m.MoveRatio, m.DetectLand, m.DetectSea, m.HideValue});
  w.Flag(m.IsSupport);
  w.Ints({m.Weight, m.ProgRate});
  w.Flag(m.Reserved1);
  w.Ints({m.TechUpg, m.TrainUpg, m.ModelClass, m.Family, m.VPValue, m.POLValue, m.CapturePerc, m.LeaderRank,
          m.Seniority, m.CombatDeathChance, m.DeathChance, m.DeathChanceInc, m.DeathBySicknessThresold});
  w.Flag(m.LandLeader);
  w.Flag(m.NavalLeader);
  w.Flag(m.Reserved2);
  w.Ints({m.Strategic, m.Offensive, m.Defensive});
  w.Text(m.Title);
  w.Int(m.GenPromotable);
  w.Flag(m.CanBeGHQStack);
  w.Flag(m.CanBeHQStack);
  w.Ints({m.SupplyUsage, m.PowerUsage, m.AmmoUsage, m.SupplyStore, m.PowerStore, m.AmmoStore});
  w.Flag(m.ShareSupply);
  w.Ints({m.SupHitPen, m.SupMovePen, m.SupCbtPen, m.AIRole_Raider, m.AIRole_Skirmisher, m.Reserved3});
  w.Raw(m.CostList.Serialize());
  int32_t entries = 0;
  for (const auto& ability : m.Abilities) {
    w.ListEntry(ability->AbiUID);
    ++entries;
  }
  for (; entries < AbilityEntries; ++entries) w.NoEntry();
  w.EndField();
  for (const auto& row : m.RangeBands)
    for (int32_t value : row) w.ListEntry(value);
  w.EndField();
  w.Text(m.CustomNames.Serialize(false));
  w.Text(m.Generation);
  w.Text(m.TechUpgCost);
  w.Ints({m.TechLevel, m.AirCombat, m.AirRecon, m.AirSpotting, m.AirBombing, m.AirTacRange, m.AirStratRange,
          m.AirMissionNb, m.AIAffinity});
  w.KeptText(m.DateIn);
  w.KeptText(m.DateOut);
  w.Int(m.natoSize);
  w.KeptText(m.ProvLeaderTag);
  w.Ints({m.SoundRangedRare, m.SoundRangedCmn, m.SoundCloseRare, m.SoundCloseCmn, m.SoundDamaged,
          m.SoundDestroyed, m.FirstShockCoeff, m.UpkeepCoeff});
  for (int i = 0; i < AssetCounterCount; ++i) w.ListEntry(m.Cost.At(i));
  w.EndField();
  if (m.Abilities.empty()) {
    w.Raw(CacheEmptyText);
    return;
  }
  for (const auto& ability : m.Abilities)
    for (int32_t value : {ability->AbiUID, ability->Level, ability->ProgRate, ability->MaxUse}) w.ListEntry(value);
  w.EndField();
}

// The empty texts are written "NULL"; the model then holds what reading its
// line back gives: "NULL" where the reader keeps it (a DateOut of "NULL"
// means no date), the empty text where the reader empties it, "100" for the
// upgrade cost.
void KeepReadBackTexts(TModel& m) {
  for (std::string* text : {&m.Name, &m.Text, &m.ImageID, &m.Portrait, &m.ShortName, &m.NationTag, &m.DateIn,
                            &m.DateOut, &m.ProvLeaderTag})
    if (text->empty()) *text = CacheEmptyText;
  if (m.TechUpgCost.empty()) m.TechUpgCost = "100";
}

bool IsListSeparator(char c) { return c == '|'; }

// Reads one cache line into a model.
class LineReader {
 public:
  // The fields are split into the given list, which the reader of a whole
  // cache keeps from line to line so that each line costs no allocation.
  LineReader(std::string_view line, std::vector<std::string_view>& fields, TModel& model)
      : fields_(SplitInto(line, fields)), escaped_(fields_.size() == static_cast<size_t>(LineFieldCount)), m_(model) {}

  int32_t Count() const { return static_cast<int32_t>(fields_.size()); }
  // Field n as written; a missing field is empty.
  std::string_view Field(int32_t n) const {
    return n >= 1 && n <= Count() ? fields_[static_cast<size_t>(n - 1)] : std::string_view();
  }
  // A text field, its escapes undone in a line written now.
  std::string Text(int32_t n) const { return escaped_ ? DecodeCacheText(Field(n)) : std::string(Field(n)); }
  // Field n as an integer; 0 (logged) when it is not one.
  int32_t Int(int32_t n) {
    int32_t value = 0;
    if (TryParseInteger(Field(n), value)) return value;
    if (n <= Count())
      WriteLog({"TModels.Unserialize", "Not an integer in field", n, "of the line of model", Field(1), ":", Field(n)},
               LogError);
    return 0;
  }
  bool Flag(int32_t n) const { return Field(n) == "1"; }
  std::string TextOrEmpty(int32_t n) const { return Field(n) == CacheEmptyText ? std::string() : Text(n); }

  // The integers of a "|" list field; false when one is not an integer.
  bool IntList(int32_t n, std::vector<int32_t>& out) const {
    out.clear();
    if (Field(n) == CacheEmptyText) return true;
    bool whole = true;
    ForEachWord(Field(n), IsListSeparator, [&](std::string_view part) {
      int32_t value = 0;
      if (!TryParseInteger(part, value)) return whole = false;
      out.push_back(value);
      return true;
    });
    return whole;
  }

  void Read() {
    if (Count() < BaseFieldCount)
      WriteLog({"TModels.Unserialize", "The line of model", Field(1), "has", Count(), "fields instead of",
                LineFieldCount, "(the missing ones read as 0)"},
               LogError);
    m_.UID = Int(1);
    m_.Kind = Int(2);
    m_.Name = Text(3);
    m_.Text = Text(4);
    m_.Domain = Int(5);
    m_.ImageID = Text(6);
    m_.Portrait = Text(7);
    m_.SetShortName(Text(8));
    m_.Color = PackColor(Int(9), Int(10), Int(11), Int(12));
    m_.NationTag = Text(13);
    m_.Sound_FactionTag = TextOrEmpty(14);
    m_.Attributes = TextOrEmpty(15);
    int32_t n = 16;
    for (int32_t* value : {&m_.OffFire, &m_.DefFire, &m_.Initiative, &m_.Range, &m_.ROF, &m_.Protection, &m_.TQ,
                           &m_.Assault, &m_.Police, &m_.Patrol, &m_.Evasion, &m_.Hits, &m_.MenPerHit,
                           &m_.GunsPerHit, &m_.HorsesPerHit, &m_.PlanesPerHit, &m_.ArmouredPerHit,
                           &m_.VehiclesPerHit, &m_.HitsPerShip, &m_.Cohesion, &m_.CohMove, &m_.AtrMove, &m_.DmgDone,
                           &m_.AsltDmgDone, &m_.CohDone, &m_.AsltCohDone, &m_.TargetType, &m_.Blockade,
                           &m_.HomeArea, &m_.CbtSignature, &m_.BaseCohLoss, &m_.BaseAttrition})
      *value = Int(n++);
    m_.UsesWindGauge = Flag(48);
    n = 49;
    for (int32_t* value : {&m_.MoveType, &m_.MoveRatio, &m_.DetectLand, &m_.DetectSea, &m_.HideValue})
      *value = Int(n++);
    m_.IsSupport = Flag(54);
    m_.Weight = Int(55);
    m_.ProgRate = Int(56);
    m_.Reserved1 = Flag(57);
    m_.TechUpg = Int(58);
    m_.TrainUpg = Int(59);
    m_.ModelClass = Int(60);
    m_.Family = Int(61);
    n = 62;
    for (int32_t* value : {&m_.VPValue, &m_.POLValue, &m_.CapturePerc, &m_.LeaderRank, &m_.Seniority,
                           &m_.CombatDeathChance, &m_.DeathChance, &m_.DeathChanceInc, &m_.DeathBySicknessThresold})
      *value = Int(n++);
    m_.LandLeader = Flag(71);
    m_.NavalLeader = Flag(72);
    m_.Reserved2 = Flag(73);
    m_.Strategic = Int(74);
    m_.Offensive = Int(75);
    m_.Defensive = Int(76);
    m_.Title = TextOrEmpty(77);
    m_.GenPromotable = Int(78);
    m_.CanBeGHQStack = Flag(79);
    m_.CanBeHQStack = Flag(80);
    n = 81;
    for (int32_t* value : {&m_.SupplyUsage, &m_.PowerUsage, &m_.AmmoUsage, &m_.SupplyStore, &m_.PowerStore,
                           &m_.AmmoStore})
      *value = Int(n++);
    m_.ShareSupply = Flag(87);
    m_.SupHitPen = Int(88);
    m_.SupMovePen = Int(89);
    m_.SupCbtPen = Int(90);
    m_.AIRole_Raider = Int(91);
    m_.AIRole_Skirmisher = Int(92);
    m_.Reserved3 = Int(93);
    m_.CostList.UnSerialize(Field(94), true);
    ReadCost();
    ReadAbilities();
    ReadRangeBands();
    if (!Field(97).empty() && Field(97) != CacheEmptyText) m_.CustomNames.UnSerialize(Text(97), true);
    m_.Generation = TextOrEmpty(98);
    m_.TechUpgCost = Field(99) == CacheEmptyText ? std::string("100") : Text(99);
    m_.TechLevel = Int(100);
    n = 101;
    for (int32_t* value : {&m_.AirCombat, &m_.AirRecon, &m_.AirSpotting, &m_.AirBombing, &m_.AirTacRange,
                           &m_.AirStratRange, &m_.AirMissionNb})
      *value = Int(n++);
    m_.AIAffinity = Int(108);
    m_.DateIn = Text(109);
    m_.DateOut = Text(110);
    m_.natoSize = Int(111);
    m_.ProvLeaderTag = Text(112);
    n = 113;
    for (int32_t* value : {&m_.SoundRangedRare, &m_.SoundRangedCmn, &m_.SoundCloseRare, &m_.SoundCloseCmn,
                           &m_.SoundDamaged, &m_.SoundDestroyed})
      *value = Int(n++);
    m_.FirstShockCoeff = Int(119);
    m_.UpkeepCoeff = Int(120);
    ResolveModelTexts(m_);
  }

 private:
  void ReadCost() {
    std::vector<int32_t> counters;
    if (Count() >= FullCostField) {
      if (IntList(FullCostField, counters) && counters.size() == static_cast<size_t>(AssetCounterCount)) {
        for (int i = 0; i < AssetCounterCount; ++i) m_.Cost.At(i) = counters[static_cast<size_t>(i)];
        return;
      }
      WriteLog({"TModels.Unserialize", "Erroneous cost record for model", m_.UID, m_.Name, ":",
                Field(FullCostField)},
               LogError);
    }
    // A line without the whole record: what the merchandise list carries.
    AssetsListToRec(m_.CostList, m_.Cost);
  }

  // Appends the ability; false when its definition is missing.
  bool AddAbility(int32_t uid, const int32_t* values) {
    const TAbiDef* def = AbiDefs ? AbiDefs->Get(uid) : nullptr;
    if (!def) {
      WriteLog({"TModels.Unserialize", "Wrong abilities definition for model", m_.UID, m_.Name}, LogError);
      return false;
    }
    auto ability = std::make_unique<TAbiModel>();
    ability->AbiUID = uid;
    ability->Def = def;
    ability->Level = values ? values[0] : def->Level;
    ability->ProgRate = values ? values[1] : def->ProgRate;
    ability->MaxUse = values ? values[2] : def->MaxUse;
    m_.Abilities.push_back(std::move(ability));
    return true;
  }

  void ReadAbilities() {
    std::vector<int32_t> entries;
    if (Count() >= AbilityValuesField) {
      if (IntList(AbilityValuesField, entries) && entries.size() % 4 == 0) {
        for (size_t i = 0; i < entries.size(); i += 4)
          if (!AddAbility(entries[i], &entries[i + 1])) return;
        return;
      }
      WriteLog({"TModels.Unserialize", "Erroneous ability list for model", m_.UID, m_.Name, ":",
                Field(AbilityValuesField)},
               LogError);
    }
    // A line without the values: the definitions' own.
    for (std::string_view part : WordFields(Field(95), '|')) {
      int32_t uid = 0;
      if (!TryParseInteger(part, uid) || uid < 0) return;
      if (!AddAbility(uid, nullptr)) return;
    }
  }

  // The bands the field lacks, and those that are no integer, are 0.
  void ReadRangeBands() {
    for (auto& row : m_.RangeBands) row.fill(0);
    int32_t i = 0;
    ForEachWord(Field(96), IsListSeparator, [&](std::string_view part) {
      if (i >= RangeBandCount) return false;
      int32_t value = 0;
      if (!TryParseInteger(part, value)) value = 0;
      m_.RangeBands[static_cast<size_t>(i / 8)][static_cast<size_t>(i % 8)] = value;
      ++i;
      return true;
    });
  }

  // The fields as SplitCacheLine gives them, split into the kept list: it
  // keeps its size from line to line, and grows only for a longer line.
  static const std::vector<std::string_view>& SplitInto(std::string_view line,
                                                        std::vector<std::string_view>& fields) {
    if (fields.size() < static_cast<size_t>(LineFieldCount)) fields.resize(static_cast<size_t>(LineFieldCount));
    size_t count = ExactFieldsInto(line, CacheSeparator, fields);
    if (count > fields.size()) {
      fields.resize(count);
      count = ExactFieldsInto(line, CacheSeparator, fields);
    }
    fields.resize(count);
    return fields;
  }

  const std::vector<std::string_view>& fields_;
  bool escaped_;
  TModel& m_;
};

}  // namespace

void TModels::Serialize(std::vector<std::string>& lines) {
  lines.clear();
  for (const auto& item : *this) {
    TModel& model = static_cast<TModel&>(*item);
    KeepReadBackTexts(model);
    std::string line;
    LineWriter writer(line);
    ComposeLine(model, writer);
    writer.Finish();
    lines.push_back(std::move(line));
  }
}

std::string TModels::SerializeFile() {
  std::string bytes;
  LineWriter writer(bytes);
  for (const auto& item : *this) {
    TModel& model = static_cast<TModel&>(*item);
    KeepReadBackTexts(model);
    ComposeLine(model, writer);
    writer.EndLine();
  }
  writer.Finish();
  return bytes;
}

void TModels::Unserialize(const std::vector<std::string>& lines) {
  Clear();
  std::vector<std::string_view> fields;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    auto model = std::make_unique<TModel>();
    LineReader(line, fields, *model).Read();
    if (model->Family < 0) {
      WriteLog({"TModels.Unserialize", model->UID, model->Name, "Erroneous Family"}, LogError);
      model->Family = 1;
    }
    Add(std::move(model));
  }
}

}  // namespace tolk
