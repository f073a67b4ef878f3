// A faction's advanced revolt record: the uprising a scenario prepares, its pool of hit points, and its saved text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/keyed_lists.h"

namespace tolk {

class TFaction;

// The kinds of a trigger of TFaction::TriggerAdvRevolt.
inline constexpr int32_t AdvRevoltReinforcement = 1;
inline constexpr int32_t AdvRevoltPrimary = 5;
inline constexpr int32_t AdvRevoltSecondary = 10;
inline constexpr int32_t AdvRevoltRecruitment = 15;
inline constexpr int32_t AdvRevoltTertiary = 20;

// One faction's revolt: what it raises, where, and the hit points it has
// left to raise with. Owned by its faction, made with it.
class TAdvRevolts {
 public:
  static constexpr int32_t DefaultLosePerc = 10;
  static constexpr int32_t DefaultWinPerc = 50;

  explicit TAdvRevolts(TFaction* faction) : Faction(faction) {}

  // Back to the values of a record nobody set up.
  void Clear();
  // No unit to raise, or no recruitment size.
  bool IsUndefined() const { return RevoltUnits.Count() == 0 || RegenAmount == 0; }
  // Every field as a fresh record has it.
  bool IsDefault() const;
  // The "#Revolt#" text of the faction block; empty for a record at its defaults.
  std::string Serialize() const;
  // Restores the defaults, then reads a text of Serialize; an empty text,
  // "NULL", "0" or one without the marker leaves the defaults. A text written
  // before the thresholds and the running flag were saved keeps their defaults.
  void UnSerialize(std::string_view text);

  TFaction* Faction;  // the owner; not owned
  bool Underway = false;   // a revolt is running
  int32_t RevoltStrength = 0;  // hits of a primary revolt; a tenth of it bounds the units of one trigger
  int32_t RegenAmount = 0;     // hits of a recruitment per 1000 inhabitants, and the reinforcement step
  int32_t HitPool = 0;         // hits waiting to be raised
  int32_t MaxRegen = 0;        // the most reinforcement one revolt may get
  int32_t LosePerc = DefaultLosePerc;
  int32_t WinPerc = DefaultWinPerc;
  int32_t RegenCount = 0;  // reinforcement got since the revolt started
  int32_t CityUp = -1;     // unit definition a recruitment raises where the centre has a city
  int32_t CountryUp = -1;  // and where it has none
  TDoubleList RevoltUnits;      // unit definition UID -> most units of it the revolt may field
  TDoubleList RevoltLocations;  // region UID -> weight; the first is the revolt's centre
};

}  // namespace tolk
