// A faction's battle summary (the two-sided figures of its last battle) and its per-round battle log, with their text forms.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/int_lists.h"

namespace tolk {

class TSubUnit;
class TUnit;

// The battle log is kept with every summary; the switch is a constant that is on.
inline constexpr bool BattleLogEnabled = true;
inline constexpr int32_t BattleLogCounterCount = 32;

// One unit in one combat round, seen from the faction whose log holds it.
struct TBattleLogUnitInfo {
  // Not written: the unit and its faction (looked up by UID when used), the
  // combat counters fed by the battle engine and how often each was fed.
  int32_t FactionUID = -1;
  std::array<int32_t, BattleLogCounterCount> Counters{};
  std::array<int32_t, BattleLogCounterCount> Updates{};
  // Written, as fields 1 to 22.
  int32_t UnitUID = -1;
  int32_t Round = 0;
  std::string UnitName;
  std::string GroupName;
  std::string CommanderName = "NULL";
  int32_t UnitDefUID = -1;
  int32_t StartHits = 0;
  int32_t StartCohesion = 0;
  int32_t StartExperience = 0;
  int32_t EndHits = 0;
  int32_t EndCohesion = 0;
  int32_t EndExperience = 0;
  int32_t HitsInflicted = 0;
  int32_t CohesionInflicted = 0;
  int32_t HitsSuffered = 0;
  int32_t CohesionSuffered = 0;
  int32_t LeaderModel = -1;
  int32_t LeaderStrategic = 0;
  int32_t LeaderOffensive = 0;
  int32_t LeaderDefensive = 0;
  uint32_t CbtFlags = 0;  // bit k-1 for flag k
  int32_t Committed = 0;

  // The 22 fields and eight place-holders, each followed by "|".
  std::string Serialize() const;
};

// A sub-unit entry; only ever read from a text.
struct TBattleLogSUInfo {
  std::string Text;
  std::array<int32_t, 4> Values{};

  std::string Serialize() const;
};

// Per round and per unit: each unit's state at the start and end of the
// round, what it inflicted and suffered, and its combat counters. Entries are
// found by unit, round and side through an index, never by walking the list.
class TBattleLog {
 public:
  // Empties the five lists.
  void Clear();
  // A new entry of the unit for that round on that side; false when one exists.
  bool AddUnitInfo(TUnit* unit, int32_t round, bool own);
  bool HasUnitInfo(const TUnit* unit, int32_t round, bool own) const;
  // The first entry of that unit UID and round on that side; nullptr when none.
  TBattleLogUnitInfo* FindUnitInfo(const TUnit* unit, int32_t round, bool own) const;
  TBattleLogUnitInfo* FindUnitInfo(int32_t unitUID, int32_t round, bool own) const;
  int32_t CountUnitInfos(int32_t round, bool own) const;
  // The (n+1)-th entry of that round on that side, in list order; nullptr past the last.
  TBattleLogUnitInfo* GetUnitInfoByIndex(int32_t n, int32_t round, bool own) const;
  // Kind 1..3 set the end hits, cohesion and experience; 4..7 add to the
  // inflicted and suffered totals; 8 ors the value into the flags; 9 adds to
  // the commitment. Other kinds change nothing. The entry, nullptr when none.
  TBattleLogUnitInfo* UpdateUnitInfo(const TUnit* unit, int32_t round, bool own, int32_t kind, int32_t value);
  // Adds the value to counter index (1..32) and 1 to its update count.
  TBattleLogUnitInfo* UpdateUnitCbtFlag(const TUnit* unit, int32_t round, bool own, int32_t index, int32_t value);
  // Refreshes the end values and derives the combat flags of every entry of
  // the round, own side first.
  void SetRoundFlags(int32_t round);

  std::string Serialize() const;
  // Clears, then reads the four groups between the five "#BtlLog#" marks. A
  // group whose field count is not a whole number of rows stays empty.
  void UnSerialize(std::string_view text);

  // In list order.
  const std::vector<std::unique_ptr<TBattleLogUnitInfo>>& UnitInfos(bool own) const { return sides_[own ? 0 : 1].Units; }
  const std::vector<std::unique_ptr<TBattleLogSUInfo>>& SUInfos(bool own) const { return own ? ownSUInfos_ : oppSUInfos_; }

 private:
  struct Side {
    std::vector<std::unique_ptr<TBattleLogUnitInfo>> Units;
    // (unit UID, round) to the first such entry; round to its entries in list order.
    std::map<std::pair<int32_t, int32_t>, TBattleLogUnitInfo*> ByUnitRound;
    std::map<int32_t, std::vector<TBattleLogUnitInfo*>> ByRound;
    void Clear();
    void Append(std::unique_ptr<TBattleLogUnitInfo> info);
  };
  std::array<Side, 2> sides_;  // own, opposing
  std::vector<std::unique_ptr<TBattleLogSUInfo>> ownSUInfos_;
  std::vector<std::unique_ptr<TBattleLogSUInfo>> oppSUInfos_;
  std::vector<std::unique_ptr<TBattleLogSUInfo>> unusedInfos_;  // a fifth list nothing fills
};

// A tally: model UIDs and their counts, kept as two parallel lists.
struct TBattleTally {
  TIntList Models;
  TIntList Counts;
  void Clear() {
    Models.Clear();
    Counts.Clear();
  }
  // Adds 1 to the model's count; a new model is appended with 1.
  void Count(int32_t modelUID);
  int32_t CountOf(int32_t modelUID) const;
};

// The figures of the last battle a faction fought, seen from its side.
class TBattleSummary {
 public:
  static constexpr int32_t FieldCountInText = 95;
  static constexpr int32_t FirstFigure = 7, LastFigure = 82;
  static constexpr int32_t PlaceHolderCount = 10;

  TBattleSummary();
  ~TBattleSummary();
  TBattleSummary(const TBattleSummary&) = delete;
  TBattleSummary& operator=(const TBattleSummary&) = delete;

  // Empties the tallies and read-back lists, puts every figure to its reset
  // value and empties the battle log.
  void Reset();
  void AddOwnAtStart(const TSubUnit& subUnit);
  void AddOppAtStart(const TSubUnit& subUnit);
  void AddOwnAtStart(int32_t modelUID) { OwnAtStart.Count(modelUID); }
  void AddOppAtStart(int32_t modelUID) { OppAtStart.Count(modelUID); }
  void AddOppLoss(int32_t modelUID, bool atRange);
  void AddOwnLoss(int32_t modelUID, bool atRange);

  // The text of 95 fields separated by "¤". The tallies are sorted first.
  void Serialize(std::string& text);
  // Reads a text written by Serialize; false when the text is damaged (a
  // tally with an odd number of parts, fewer than 95 fields, or an
  // exception), so that a reader never takes a half-read summary for a
  // whole one. The summary then holds what was read before the damage.
  bool UnSerialize(std::string_view text);

  // The figure at a text position 7..82 (a reference to the member).
  int32_t& Figure(int32_t position);
  int32_t Figure(int32_t position) const;

  // ---- Tallies ----
  TBattleTally OwnAtStart, OppAtStart, OppLostAtRange, OppLostInContact, OwnLostAtRange, OwnLostInContact;
  // ---- Filled when a text is read back ----
  TIntList OwnLeaders, OppLeaders, OwnLeadersLost, OppLeadersLost, OwnLeaderAbilities, OppLeaderAbilities;

  // ---- Figures, in text position order 7 .. 82 ----
  int32_t OwnSuppliedPerc = 0, OwnAmmoPerc = 0, OwnInCSPerc = 0, OwnBattleValue1 = 0, OwnOrder7Perc = 0,
          OwnEntrenchment = 0, OwnCommanderModel = -1;
  int32_t OwnRetreats = 0, OppRetreats = 0, OwnMaxRange = 0, OppMaxRange = 0, OwnUnits = 0, OppUnits = 0,
          OwnUnitsPenalised = 0, OppUnitsPenalised = 0, OwnQualityFailures = 0, OppQualityFailures = 0;
  int32_t OwnCaptured = 0, OppCaptured = 0;  // sub-units of units captured, on the two sides
  int32_t OwnLandingUnits = 0, OppLandingUnits = 0, OwnBattleValue3Units = 0, OppBattleValue3Units = 0,
          OwnLanding8Units = 0, OppLanding8Units = 0;
  // Roll sums; the text holds their averages over the roll counts.
  int32_t OwnRollAverage = 0, OppRollAverage = 0;
  int32_t OwnRetreatsFailed = 0, OppRetreatsFailed = 0, OwnPosture = 2, OppPosture = 2, OwnPower = 0, OppPower = 0;
  int32_t OwnHitsSuffered1 = 0, OwnHitsInflicted1 = 0, OwnHitsSuffered2 = 0, OwnHitsInflicted2 = 0;
  int32_t OppSuppliedPerc = 0, OppAmmoPerc = 0, OppInCSPerc = 0, OppBattleValue1 = 0, OppOrder7Perc = 0,
          OppEntrenchment = 0, OppCommanderModel = -1;
  int32_t Weather = -1, OwnBattleValue2 = 0, OppBattleValue2 = 0;
  int32_t OwnLossValue1 = 0, OppLossValue1 = 0, OwnLossValue2 = 0, OppLossValue2 = 0, OwnDisrupted = 0,
          OppDisrupted = 0;
  int32_t BattleFigure60 = 0, BattleFigure61 = 0;  // kept by the battle engine
  int32_t OwnPoints = 0, OppPoints = 0;
  int32_t OwnMen = 0, OwnHorses = 0, OwnGuns = 0, OwnLossTotal1 = 0, OwnLossTotal2 = 0, OwnLossTotal3 = 0;
  int32_t OppMen = 0, OppHorses = 0, OppGuns = 0, OppLossTotal1 = 0, OppLossTotal2 = 0, OppLossTotal3 = 0;
  int32_t Result = 0, RegionUID = -1, OwnFactionDef = -1, OppFactionDef = -1, Turn = 0;
  int32_t EndFigure81 = 0, EndFigure82 = 0;  // stamped from the game state at the end of the battle
  // ---- Texts ----
  std::string OwnLeadersText, OppLeadersText;  // six fields per leader, each followed by "|"
  std::array<std::string, PlaceHolderCount> PlaceHolders;

  // ---- Never written ----
  std::array<int32_t, 6> SpareFigures{};
  int32_t RetreatNoticePosted = -1;  // the highest retreat notice already posted for this battle
  TSubUnit* OwnCommander = nullptr;  // not owned; valid only during the battle
  TSubUnit* OppCommander = nullptr;
  int32_t OwnRollCount = 0, OppRollCount = 0;

  // The battle log; nullptr only while the switch is off.
  std::unique_ptr<TBattleLog> BattleLog;
};

}  // namespace tolk
