// The battle log of a summary: per round and per unit, the unit's state, what it inflicted and suffered, its combat counters and flags, and the log's "#BtlLog#" text.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

namespace {

// Keeps one entry per unit, round and side while a battle runs, and turns the log into flat text
// and back. AddUnitInfo opens an entry with the unit's starting state, the two update methods
// gather results and counters in it, and SetRoundFlags then takes the end state and reduces the
// counter averages to flag bits. Each side owns its entries in a list and finds them through two
// maps of raw pointers, by unit and round and by round alone. Serialize writes four groups between
// marks, and UnSerialize relies on the same group and field order.
constexpr std::string_view BattleLogMark = "#BtlLog#";
// A unit row carries 22 real fields: two numbers, three names, fifteen more numbers, the flags and
// the committed count. Fillers PH1 to PH8 bring it to 30, the length the reader cuts by, so a new
// field must take a filler's place.
constexpr int32_t UnitRowFields = 30, UnitWrittenFields = 22;
// One text, the numbers of Values and six fillers; the sum comes to 11 only while Values holds
// four numbers.
constexpr int32_t SURowFields = 11;

// A text field of the log: "|" would split it, the summary's separator would
// cut the summary, and the group mark would end the group.
std::string BattleLogField(std::string_view text) {
  // The replacement is one-way: reading the log back yields the slashes, not the characters they
  // replaced.
  std::string field = ReplaceAll(text, BattleLogMark, "/BtlLog/");
  ReplaceChar(field, '|', '/');
  ReplaceChar(field, '\xA4', '/');
  return field;
}

// Text that does not parse as an integer counts as 0, so a damaged field never stops the loading
// of a log.
int32_t BattleLogInt(std::string_view text) {
  int32_t value = 0;
  return TryParseInteger(text, value) ? value : 0;
}

// The unit's hits, the sum of its sub-units' cohesion and their average experience level.
void BattleLogUnitState(const TUnit& unit, int32_t& hits, int32_t& cohesion, int32_t& experience) {
  hits = unit.GetHits(false);
  // Summed in 64 bits and clamped afterwards, so that a large total stops at the int32_t limits
  // instead of overflowing.
  int64_t sum = 0;
  for (int32_t i = 0; i < unit.Count(); ++i) sum += unit.GetSubUnit(i)->GetCohesion();
  cohesion = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  experience = unit.GetAvgExpLevel();
}

// One flag rule: the counter it reads and how its average decides the bits.
struct CbtFlagRule {
  // Numbered from 1, like the index UpdateUnitCbtFlag takes; the array position is one less.
  int32_t Counter;
  // Returns the bits to add, or 0 for none. Most rules look at the average alone; those for
  // counters 20 and 22 ask only whether there was an update.
  uint32_t (*Flags)(double average, int32_t updates);
};

// Within a rule the first matching threshold wins, so the order of the tests matters. Counter 14
// with a total of 230 over 2 updates averages 115, which misses 125 but reaches 110 and gives
// 8192. Counters without a row here are gathered but set no flag. The highest counter listed is
// 32, so the Counters and Updates arrays must hold at least that many.
constexpr CbtFlagRule CbtFlagRules[] = {
    {1, [](double a, int32_t) -> uint32_t { return a > 25 ? 1u : a > 10 ? 2u : 4u; }},
    {4, [](double a, int32_t) -> uint32_t { return a <= 20 ? 8u : a <= 35 ? 16u : 0u; }},
    {6, [](double a, int32_t) -> uint32_t { return a >= 0.5 ? 32u : 0u; }},
    {7, [](double a, int32_t) -> uint32_t { return a > 2 ? 128u : a > 0 ? 64u : 0u; }},
    {9, [](double a, int32_t) -> uint32_t { return a >= 0.5 ? 256u : 0u; }},
    {10, [](double a, int32_t) -> uint32_t { return a > 3 ? 1024u : a > 0 ? 512u : 0u; }},
    {12, [](double a, int32_t) -> uint32_t { return a >= 0.5 ? 2048u : 0u; }},
    {13, [](double a, int32_t) -> uint32_t { return a >= 0.5 ? 4096u : 0u; }},
    {14, [](double a, int32_t) -> uint32_t { return a >= 125 ? 16384u : a >= 110 ? 8192u : 0u; }},
    {16, [](double a, int32_t) -> uint32_t { return a >= 125 ? 65536u : a >= 110 ? 32768u : 0u; }},
    {18, [](double a, int32_t) -> uint32_t { return a >= 0.5 ? 131072u : 0u; }},
    {19, [](double a, int32_t) -> uint32_t { return a >= 0.5 ? 262144u : 0u; }},
    {20, [](double, int32_t updates) -> uint32_t { return updates > 0 ? 524288u : 0u; }},
    {21, [](double a, int32_t) -> uint32_t { return a >= 0.5 ? 1048576u : 0u; }},
    {22, [](double, int32_t updates) -> uint32_t { return updates > 0 ? 2097152u : 0u; }},
    {23, [](double a, int32_t) -> uint32_t { return a >= 0.33 ? 4194304u : 0u; }},
    {24, [](double a, int32_t) -> uint32_t { return a >= 0.33 ? 8388608u : 0u; }},
    {25, [](double a, int32_t) -> uint32_t { return a >= 0.33 ? 16777216u : 0u; }},
    {26, [](double a, int32_t) -> uint32_t { return a >= 0.5 ? 33554432u : 0u; }},
    {27, [](double a, int32_t) -> uint32_t { return a <= 35 ? 67108864u : a >= 65 ? 134217728u : 0u; }},
    {29, [](double a, int32_t) -> uint32_t { return a >= 0.2 ? 268435456u : 0u; }},
    {31, [](double a, int32_t) -> uint32_t { return a >= 2 ? 1073741824u : 0u; }},
    {32, [](double a, int32_t) -> uint32_t { return a >= 1 ? 2147483648u : 0u; }},
};

void DeriveCbtFlags(TBattleLogUnitInfo& info) {
  for (const CbtFlagRule& rule : CbtFlagRules) {
    const size_t k = static_cast<size_t>(rule.Counter - 1);
    const int32_t updates = info.Updates[k];
    // A counter never updated must be skipped, not just to avoid dividing by zero: an average of 0
    // would satisfy rules with an upper limit, such as counter 4's "20 or less", and set their
    // bits.
    if (updates <= 0) continue;
    const double average = static_cast<double>(info.Counters[k]) / updates;
    // Bits are only added, so flags set directly through UpdateUnitInfo stay.
    info.CbtFlags |= rule.Flags(average, updates);
  }
}

// The pieces of the text between its "#BtlLog#" marks: piece k lies between
// mark k and mark k + 1; the text before the first mark is not a piece.
std::vector<std::string_view> BattleLogGroups(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t at = text.find(BattleLogMark);
  while (at != std::string_view::npos) {
    const size_t start = at + BattleLogMark.size();
    const size_t next = text.find(BattleLogMark, start);
    // A piece needs a mark on both sides; text after the last mark, as in a log cut short, is
    // dropped.
    if (next == std::string_view::npos) break;
    pieces.push_back(text.substr(start, next - start));
    // The mark that closes one piece also opens the next, so four groups need five marks.
    at = next;
  }
  return pieces;
}

// The rows of a group: its fields cut into rows of length when the group
// holds at least minFields fields and a whole number of rows.
std::vector<std::vector<std::string_view>> BattleLogRows(std::string_view group, int32_t length, int32_t minFields) {
  std::vector<std::vector<std::string_view>> rows;
  const int32_t count = FieldCount(group, '|');
  // A group of the wrong length is dropped whole, since its rows could be out of step: with rows
  // of 30, 60 fields give two rows and 59 give none. The "NULL" written for an empty group is too
  // short and so gives no rows either.
  if (count < minFields || count % length != 0) return rows;
  // The fields are views into the caller's text, which must outlive the rows.
  const std::vector<std::string_view> fields = ExactFields(group, '|');
  for (size_t start = 0; start + static_cast<size_t>(length) <= fields.size(); start += static_cast<size_t>(length))
    rows.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(start),
                      fields.begin() + static_cast<std::ptrdiff_t>(start) + length);
  return rows;
}

}  // namespace

// ---- Entries ----

std::string TBattleLogUnitInfo::Serialize() const {
  // The order of the fields is the format: UnSerialize reads them by position. FactionUID,
  // Counters and Updates are not written, so after loading only the flags derived from the
  // counters remain.
  std::string text;
  const auto add = [&text](const std::string& field) {
    text += field;
    text += '|';
  };
  // Takes 64 bits so that CbtFlags, which may use its top bit, is written as a positive number
  // such as 2147483648.
  const auto addNumber = [&text](int64_t value) { AppendNumberThen(text, value, '|'); };
  addNumber(UnitUID);
  addNumber(Round);
  add(BattleLogField(UnitName));
  add(BattleLogField(GroupName));
  add(BattleLogField(CommanderName));
  for (const int32_t value : {UnitDefUID, StartHits, StartCohesion, StartExperience, EndHits, EndCohesion,
                              EndExperience, HitsInflicted, CohesionInflicted, HitsSuffered, CohesionSuffered,
                              LeaderModel, LeaderStrategic, LeaderOffensive, LeaderDefensive})
    addNumber(value);
  addNumber(CbtFlags);
  addNumber(Committed);
  for (int32_t i = 1; i <= UnitRowFields - UnitWrittenFields; ++i) add("PH" + std::to_string(i));
  return text;
}

std::string TBattleLogSUInfo::Serialize() const {
  std::string text = BattleLogField(Text) + "|";
  for (const int32_t value : Values) AppendNumberThen(text, value, '|');
  for (int32_t i = 1; i <= SURowFields - 5; ++i) text += "PH" + std::to_string(i) + "|";
  return text;
}

// ---- The log ----

void TBattleLog::Side::Clear() {
  ByUnitRound.clear();
  ByRound.clear();
  Units.clear();
}

// Takes ownership and indexes the entry. The maps' raw pointers stay good as the list grows,
// because the entries themselves live on the heap and do not move.
void TBattleLog::Side::Append(std::unique_ptr<TBattleLogUnitInfo> info) {
  TBattleLogUnitInfo* raw = info.get();
  Units.push_back(std::move(info));
  // The first entry of a unit and round is the one every look-up finds.
  ByUnitRound.emplace(std::make_pair(raw->UnitUID, raw->Round), raw);
  // Unlike the look-up by unit, this list also takes later entries of the same unit and round,
  // which a loaded text may contain.
  ByRound[raw->Round].push_back(raw);
}

void TBattleLog::Clear() {
  for (Side& side : sides_) side.Clear();
  ownSUInfos_.clear();
  oppSUInfos_.clear();
  unusedInfos_.clear();
}

bool TBattleLog::AddUnitInfo(TUnit* unit, int32_t round, bool own) {
  if (!BattleLogEnabled || !unit) return false;
  // A second call for the same unit, round and side changes nothing and returns false, so the
  // starting state stays that of the first call.
  if (FindUnitInfo(unit->UID, round, own)) return false;
  auto info = std::make_unique<TBattleLogUnitInfo>();
  info->UnitUID = unit->UID;
  info->FactionUID = unit->FactionUID;
  info->Round = round;
  info->UnitName = unit->GetName();
  const TGroup* group = unit->GetParentGroup();
  info->GroupName = group ? group->GetName() : std::string();
  const TSubUnit* commander = group ? group->GetLeader() : nullptr;
  const TModel* commanderModel = commander ? commander->GetModel() : nullptr;
  info->CommanderName = commanderModel ? commanderModel->Name : std::string("NULL");
  info->UnitDefUID = unit->UnitType;
  BattleLogUnitState(*unit, info->StartHits, info->StartCohesion, info->StartExperience);
  // Until an update or SetRoundFlags says otherwise, the unit ends as it started.
  info->EndHits = info->StartHits;
  info->EndCohesion = info->StartCohesion;
  info->EndExperience = info->StartExperience;
  if (const TSubUnit* leader = unit->GetLeader()) {
    info->LeaderModel = leader->ModelUID;
    info->LeaderStrategic = leader->Strategic();
    info->LeaderOffensive = leader->Offensive();
    info->LeaderDefensive = leader->Defensive();
  }
  // Index 0 is the own side and 1 the opposing one, here and in every other access to sides_.
  sides_[own ? 0 : 1].Append(std::move(info));
  return true;
}

bool TBattleLog::HasUnitInfo(const TUnit* unit, int32_t round, bool own) const {
  return FindUnitInfo(unit, round, own) != nullptr;
}

TBattleLogUnitInfo* TBattleLog::FindUnitInfo(const TUnit* unit, int32_t round, bool own) const {
  if (!BattleLogEnabled || !unit) return nullptr;
  return FindUnitInfo(unit->UID, round, own);
}

// The entry stays owned by the log, and the pointer is good only until Clear or UnSerialize.
TBattleLogUnitInfo* TBattleLog::FindUnitInfo(int32_t unitUID, int32_t round, bool own) const {
  if (!BattleLogEnabled) return nullptr;
  const auto& index = sides_[own ? 0 : 1].ByUnitRound;
  const auto found = index.find(std::make_pair(unitUID, round));
  return found == index.end() ? nullptr : found->second;
}

int32_t TBattleLog::CountUnitInfos(int32_t round, bool own) const {
  if (!BattleLogEnabled) return 0;
  const auto& byRound = sides_[own ? 0 : 1].ByRound;
  const auto found = byRound.find(round);
  return found == byRound.end() ? 0 : static_cast<int32_t>(found->second.size());
}

// n counts from 0 in the order the entries were added; together with CountUnitInfos it walks
// through a round.
TBattleLogUnitInfo* TBattleLog::GetUnitInfoByIndex(int32_t n, int32_t round, bool own) const {
  if (!BattleLogEnabled || n < 0) return nullptr;
  const auto& byRound = sides_[own ? 0 : 1].ByRound;
  const auto found = byRound.find(round);
  if (found == byRound.end() || static_cast<size_t>(n) >= found->second.size()) return nullptr;
  return found->second[static_cast<size_t>(n)];
}

// Kinds 1 to 3 overwrite the end state, 4 to 7 and 9 add to a running total, and 8 adds flag bits.
// An unknown kind changes nothing but still returns the entry. No entry is created here: without
// an earlier AddUnitInfo the result is nullptr and the value is lost.
TBattleLogUnitInfo* TBattleLog::UpdateUnitInfo(const TUnit* unit, int32_t round, bool own, int32_t kind,
                                               int32_t value) {
  TBattleLogUnitInfo* info = FindUnitInfo(unit, round, own);
  if (!info) return nullptr;
  switch (kind) {
    case 1: info->EndHits = value; break;
    case 2: info->EndCohesion = value; break;
    case 3: info->EndExperience = value; break;
    case 4: info->HitsInflicted += value; break;
    case 5: info->CohesionInflicted += value; break;
    case 6: info->HitsSuffered += value; break;
    case 7: info->CohesionSuffered += value; break;
    case 8: info->CbtFlags |= static_cast<uint32_t>(value); break;
    case 9: info->Committed += value; break;
    default: break;
  }
  return info;
}

TBattleLogUnitInfo* TBattleLog::UpdateUnitCbtFlag(const TUnit* unit, int32_t round, bool own, int32_t index,
                                                  int32_t value) {
  TBattleLogUnitInfo* info = FindUnitInfo(unit, round, own);
  if (!info) return nullptr;
  if (index < 1 || index > BattleLogCounterCount) {
    WriteLog({"TBattleLog.UpdateUnitCbtFlag", "Erroneous CbtFlag", index, "value", value}, LogError);
    return info;
  }
  // Total and number of updates are kept apart so that DeriveCbtFlags can average them: 10 and
  // then 20 for index 1 give 30 over 2 updates, an average of 15, and so flag 2.
  info->Counters[static_cast<size_t>(index - 1)] += value;
  info->Updates[static_cast<size_t>(index - 1)] += 1;
  return info;
}

// Belongs after the round's last counter update, as later ones would not reach the flags. The end
// state is read from the units as they stand at the call, replacing what kinds 1 to 3 of
// UpdateUnitInfo stored.
void TBattleLog::SetRoundFlags(int32_t round) {
  if (!BattleLogEnabled) return;
  for (Side& side : sides_) {
    const auto found = side.ByRound.find(round);
    if (found == side.ByRound.end()) continue;
    for (TBattleLogUnitInfo* info : found->second) {
      const TFaction* faction = GameFactions().GetFactionByUID(info->FactionUID, false);
      const TUnit* unit = faction ? faction->GetUnitByUID(info->UnitUID, true) : nullptr;
      if (unit) {
        BattleLogUnitState(*unit, info->EndHits, info->EndCohesion, info->EndExperience);
      } else {
        // A unit that can no longer be found, or whose faction cannot, ends the round with nothing
        // left.
        info->EndHits = 0;
        info->EndCohesion = 0;
        info->EndExperience = 0;
      }
      DeriveCbtFlags(*info);
    }
  }
}

std::string TBattleLog::Serialize() const {
  // The opening mark; each group then adds its closing one, five in all.
  std::string text(BattleLogMark);
  const auto group = [&text](const auto& entries) {
    if (entries.empty()) {
      text += "NULL";
    } else {
      for (const auto& entry : entries) text += entry->Serialize();
    }
    text += BattleLogMark;
  };
  // UnSerialize tells the groups apart only by this order: own and opposing sub-unit entries, then
  // own and opposing units.
  group(ownSUInfos_);
  group(oppSUInfos_);
  group(sides_[0].Units);
  group(sides_[1].Units);
  return text;
}

void TBattleLog::UnSerialize(std::string_view text) {
  // The text replaces the log instead of adding to it; one without complete groups leaves it
  // empty.
  Clear();
  const std::vector<std::string_view> groups = BattleLogGroups(text);
  // Pieces beyond the fourth are ignored, and missing ones leave their lists empty.
  for (size_t k = 0; k < groups.size() && k < 4; ++k) {
    if (k < 2) {
      auto& list = k == 0 ? ownSUInfos_ : oppSUInfos_;
      for (const auto& row : BattleLogRows(groups[k], SURowFields, SURowFields)) {
        auto info = std::make_unique<TBattleLogSUInfo>();
        info->Text = std::string(row[0]);
        for (size_t v = 0; v < info->Values.size(); ++v) info->Values[v] = BattleLogInt(row[1 + v]);
        list.push_back(std::move(info));
      }
      continue;
    }
    for (const auto& row : BattleLogRows(groups[k], UnitRowFields, UnitRowFields)) {
      auto info = std::make_unique<TBattleLogUnitInfo>();
      info->UnitUID = BattleLogInt(row[0]);
      info->Round = BattleLogInt(row[1]);
      info->UnitName = std::string(row[2]);
      info->GroupName = std::string(row[3]);
      info->CommanderName = std::string(row[4]);
      // Must list the fields in the order Serialize writes them; they fill row positions 5 to 19,
      // leaving 20 for the flags and 21 for the committed count.
      int32_t* const numbers[] = {&info->UnitDefUID,      &info->StartHits,        &info->StartCohesion,
                                  &info->StartExperience, &info->EndHits,          &info->EndCohesion,
                                  &info->EndExperience,   &info->HitsInflicted,    &info->CohesionInflicted,
                                  &info->HitsSuffered,    &info->CohesionSuffered, &info->LeaderModel,
                                  &info->LeaderStrategic, &info->LeaderOffensive,  &info->LeaderDefensive};
      for (size_t i = 0; i < std::size(numbers); ++i) *numbers[i] = BattleLogInt(row[5 + i]);
      // The flags are a set of 32 bits: written unsigned, read back whole.
      int64_t flags = 0;
      // Values from 2147483648 up do not fit an int32_t, so plain digits are read in 64 bits; the
      // limit of 10 digits keeps std::stoll within range. Other text goes through BattleLogInt,
      // where a signed "-1" becomes all 32 bits set and unreadable text becomes 0.
      const std::string flagText = Trim(row[20]);
      if (!flagText.empty() && flagText.find_first_not_of("0123456789") == std::string::npos && flagText.size() <= 10)
        flags = std::stoll(flagText);
      else
        flags = static_cast<uint32_t>(BattleLogInt(row[20]));
      info->CbtFlags = static_cast<uint32_t>(flags);
      info->Committed = BattleLogInt(row[21]);
      // Going through Append rebuilds both maps, so a loaded entry is found just like one added in
      // battle.
      sides_[k == 2 ? 0 : 1].Append(std::move(info));
    }
  }
}

}  // namespace tolk
