// The calls the diplomacy code makes into faction rules, rulers, item effects and peace terms built elsewhere.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tolk {

class TDiploObject;
class TDiploObjectList;
class TFaction;
class TGroup;
class TIntList;

namespace diplomacy_links {

// Each answers as a game without that rule would: no points, no diplomats,
// the lowest rating, no effect, no worth.

// The game's current turn.
int32_t CurrentTurn();
// The faction's victory points and diplomats, and their setters.
int32_t FactionVictoryPoints(const TFaction& faction);
int32_t FactionDiplomats(const TFaction& faction);
void SetFactionVictoryPoints(TFaction& faction, int32_t value);
void SetFactionDiplomats(TFaction& faction, int32_t value);
// The faction's national morale.
int32_t FactionMorale(const TFaction& faction);
// The ratings of the faction's rulers (1..9).
int32_t FactionDiplomacyRating(const TFaction& faction);
int32_t FactionImperialismRating(const TFaction& faction);
int32_t FactionAdministrationRating(const TFaction& faction);
// What an item does when it comes into force, against the game's item list.
void ApplyGameEffects(TDiploObject& item, TDiploObjectList& list);
// The faction's national regions and every region within two links of them.
void NationalNeighbourhood(TFaction& faction, TIntList& regions);
// The power of a stack.
int32_t GroupPower(const TGroup& group);
// The worth of peace terms for a faction.
int32_t ReparationsCost(TFaction& faction, int32_t amount, int32_t turns);
int32_t DemobilizationCost(TFaction& faction, int32_t first, int32_t second);
int32_t RegionCessionValue(TFaction& faction, int32_t regionUID, bool ownsAnyRegion);
int32_t RegionsWorth(TFaction& faction, const TIntList& regions);
// The sound index of a "$snd" alias.
int32_t SoundIndex(const std::string& alias);

// Stand-ins that tests install in place of the calls above; an empty member
// leaves its call alone.
struct TDiplomacyLinkOverrides {
  std::function<int32_t()> CurrentTurn;
  std::function<int32_t(const TFaction&)> FactionVictoryPoints;
  std::function<int32_t(const TFaction&)> FactionDiplomats;
  std::function<void(TFaction&, int32_t)> SetFactionVictoryPoints;
  std::function<void(TFaction&, int32_t)> SetFactionDiplomats;
  std::function<int32_t(const TFaction&)> FactionMorale;
  std::function<int32_t(const TFaction&)> FactionDiplomacyRating;
  std::function<int32_t(const TFaction&)> FactionImperialismRating;
  std::function<int32_t(const TFaction&)> FactionAdministrationRating;
  std::function<void(TDiploObject&, TDiploObjectList&)> ApplyGameEffects;
  std::function<void(TFaction&, TIntList&)> NationalNeighbourhood;
  std::function<int32_t(const TGroup&)> GroupPower;
};
// Installs the table (nullptr removes it); the caller keeps it alive.
void SetDiplomacyLinkOverrides(const TDiplomacyLinkOverrides* overrides);

}  // namespace diplomacy_links
}  // namespace tolk
