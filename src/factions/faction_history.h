// A faction's history: its figures per turn and per year by data UID, and the running battle tables of the current turn.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyed_lists.h"

namespace tolk {

class TFaction;

// Keeps the last turns and years of a faction's figures; how many depends on
// the faction's kind. Saved in text slot 42 of the faction block.
class TFactionHistory {
 public:
  explicit TFactionHistory(TFaction* faction);

  // Frees every entry of both arrays and empties them.
  void ClearArrays();
  // Empties the four running tables.
  void ClearTurnTotals();
  std::string Serialize();
  // Always true: a damaged part reads as what it gives.
  bool UnSerialize(std::string_view text);
  // Grows the arrays to hold the turn and its year; new entries are absent.
  void EnsureCapacity(int32_t turn);
  // Frees the turns and years older than the faction kind keeps.
  void PurgeData(int32_t turn, int32_t factionKind);
  // Adds the amount under the data UID in the turn's entry and in its year's.
  void SetOverTurnsData(int32_t dataUID, int32_t turn, int32_t amount);
  // 0 outside the array, for an absent entry or a missing key.
  int32_t GetTurnData(int32_t dataUID, int32_t turn) const;
  int32_t GetYearData(int32_t dataUID, int32_t turn) const;
  void AddFamilyTotal(int32_t family, int32_t amount);
  void AddFamilyTotal2(int32_t family, int32_t amount);
  // Each "|" field of names adds the amount under its first word.
  void AddNameTotal(std::string_view names, int32_t amount);
  void AddNameTotal2(std::string_view names, int32_t amount);
  int32_t GetFamilyTotal(int32_t family) const;
  int32_t GetNameTotal(std::string_view name) const;
  int32_t GetNameTotal2(std::string_view name) const;

  // The arrays, entry i for turn start turn + i and year j since the start
  // turn; nullptr for an absent entry.
  const std::vector<std::unique_ptr<TDoubleList>>& TurnData() const { return turnData_; }
  const std::vector<std::unique_ptr<TDoubleList>>& YearData() const { return yearData_; }

  TFaction* Faction = nullptr;  // the owner; not owned
  TDoubleList FamilyTotals;
  TDoubleList FamilyTotals2;
  // The running total of a name is the key, the name the value: the text
  // form of the mixed list. Names compare without regard to case.
  TMixedDoubleList NameTotals;
  TMixedDoubleList NameTotals2;

 private:
  int32_t StartTurn() const;
  int32_t TurnsPerYear() const;
  std::vector<std::unique_ptr<TDoubleList>> turnData_;
  std::vector<std::unique_ptr<TDoubleList>> yearData_;
};

}  // namespace tolk
