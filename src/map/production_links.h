// The calls the regions' production and supply rules make into the factions, the weather and the region queries built elsewhere, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TFaction;
class TRegion;
class TDoubleList;
class TSubUnit;

namespace production_links {

// Each answers as a game without that collaborator would: full morale, no
// investment right abroad, no leader, no VP holder, and a record that holds
// the control it has itself.

// The faction's AI level; 0 for a faction played by a person.
int32_t FactionAILevel(const TFaction& faction);
// Efficiency percentage from national morale.
int32_t FactionMoraleEfficiency(const TFaction& faction);
// 100 minus half the faction's blockade level, rounded.
int32_t FactionBlockadeEfficiency(const TFaction& faction);
// The UID of the region of the faction's capital; -1 without one.
int32_t FactionCapitalRegionUID(const TFaction& faction);
// Whether faction may invest in owner's territory; a faction may in its own.
bool FactionHasInvestmentRightIn(const TFaction& faction, const TFaction& owner);
// The production coefficient of a transport level, in percent.
int32_t FactionTransportProdCoeff(const TFaction& faction, int32_t transportLevel);
// The summed control of the factions allied with the record's faction.
int32_t RecordAlliedControl(const TRegion& record);
// The region's current weather code; clear (0) without a weather.
int32_t RegionWeatherCode(int32_t regionUID);
// The best leader of the faction in the region for an ability kind; nullptr when none.
TSubUnit* LeaderByAbilityInRegion(int32_t factionUID, int32_t regionUID, int32_t abilityKind);
// The faction that holds the region's VP; nullptr when none.
TFaction* VPHolder(int32_t regionUID);
// The faction's modifier of a row for a scope slot (-1: without scope).
int32_t FactionModifier(const TFaction& faction, int32_t row, int32_t slot);
// The administration rating of the faction's rulers.
int32_t FactionAdministrationRating(const TFaction& faction);
// Whether the faction's stock covers every merchandise amount of the list.
bool FactionCanPayResources(TFaction& faction, const TDoubleList& list);
// Takes every amount of the list from the faction's stock, or nothing (false).
bool FactionPayResources(TFaction& faction, const TDoubleList& list);

// Stand-ins that tests put in place of the calls above, one per call.
struct TProductionLinkOverrides {
  std::function<int32_t(const TFaction&)> FactionAILevel;
  std::function<int32_t(const TFaction&)> FactionMoraleEfficiency;
  std::function<int32_t(const TFaction&)> FactionBlockadeEfficiency;
  std::function<int32_t(const TFaction&)> FactionCapitalRegionUID;
  std::function<bool(const TFaction&, const TFaction&)> FactionHasInvestmentRightIn;
  std::function<int32_t(const TFaction&, int32_t)> FactionTransportProdCoeff;
  std::function<int32_t(const TRegion&)> RecordAlliedControl;
  std::function<int32_t(int32_t)> RegionWeatherCode;
  std::function<TSubUnit*(int32_t, int32_t, int32_t)> LeaderByAbilityInRegion;
  std::function<TFaction*(int32_t)> VPHolder;
  std::function<int32_t(const TFaction&, int32_t, int32_t)> FactionModifier;
  std::function<int32_t(const TFaction&)> FactionAdministrationRating;
  std::function<bool(TFaction&, const TDoubleList&)> FactionCanPayResources;
  std::function<bool(TFaction&, const TDoubleList&)> FactionPayResources;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetProductionLinkOverrides(const TProductionLinkOverrides* overrides);

}  // namespace production_links
}  // namespace tolk
