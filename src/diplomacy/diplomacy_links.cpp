// The calls the diplomacy code makes into faction rules, rulers, item effects and peace terms, until those are written.
#include "diplomacy/diplomacy_links.h"

#include "core/int_lists.h"
#include "core/not_built.h"
#include "diplomacy/diplo_objects.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/supply_links.h"
#include "shell/sound_aliases.h"

namespace tolk::diplomacy_links {

namespace {

// Passes the diplomacy code's requests on to factions, stacks, items, the game turn and the sound
// table, so that its callers need not include those classes. Most calls first ask StandIn for a
// replacement in the installed override table and use the real object only when there is none. The
// peace-term values and the sound lookup have no replacement and go straight through. The table
// pointer is the one piece of state here and is shared by the whole program.
const TDiplomacyLinkOverrides* Overrides = nullptr;

// Takes the member to look up as a pointer to member, so one template serves hooks of different
// signatures. It returns null both when no table is installed and when that member is empty, and
// otherwise a pointer into the table, which avoids copying the std::function.
template <typename Hook>
const Hook* StandIn(Hook TDiplomacyLinkOverrides::*member) {
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

}  // namespace

// Stores the pointer, not a copy, so a member changed later takes effect at the next call. Remove
// the table with nullptr before it is destroyed.
void SetDiplomacyLinkOverrides(const TDiplomacyLinkOverrides* overrides) { Overrides = overrides; }

int32_t CurrentTurn() {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::CurrentTurn)) return (*hook)();
  return GameCurrentTurn();
}

int32_t FactionVictoryPoints(const TFaction& faction) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::FactionVictoryPoints)) return (*hook)(faction);
  // The stock getters move a legacy amount into the stock on first read;
  // every faction of the game is a mutable object.
  return const_cast<TFaction&>(faction).GetVP();
}

int32_t FactionDiplomats(const TFaction& faction) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::FactionDiplomats)) return (*hook)(faction);
  // The cast is needed for the same reason as in FactionVictoryPoints: reading the stock may
  // change the faction.
  return const_cast<TFaction&>(faction).GetDiplomats();
}

void SetFactionVictoryPoints(TFaction& faction, int32_t value) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::SetFactionVictoryPoints)) return (*hook)(faction, value);
  faction.SetVP(value);
}

void SetFactionDiplomats(TFaction& faction, int32_t value) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::SetFactionDiplomats)) return (*hook)(faction, value);
  faction.SetDiplomats(value);
}

int32_t FactionMorale(const TFaction& faction) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::FactionMorale)) return (*hook)(faction);
  return const_cast<TFaction&>(faction).GetMorale();
}

int32_t FactionDiplomacyRating(const TFaction& faction) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::FactionDiplomacyRating)) return (*hook)(faction);
  return faction.GetDiplomacyRating();
}

int32_t FactionImperialismRating(const TFaction& faction) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::FactionImperialismRating)) return (*hook)(faction);
  return faction.GetImperialismRating();
}

int32_t FactionAdministrationRating(const TFaction& faction) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::FactionAdministrationRating)) return (*hook)(faction);
  return faction.GetAdministrationRating();
}

void ApplyGameEffects(TDiploObject& item, TDiploObjectList& list) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::ApplyGameEffects)) return (*hook)(item, list);
  item.ApplyGameEffects(list);
}

void NationalNeighbourhood(TFaction& faction, TIntList& regions) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::NationalNeighbourhood)) return (*hook)(faction, regions);
  faction.GetNationalNeighbourhood(regions);
}

int32_t GroupPower(const TGroup& group) {
  if (const auto* hook = StandIn(&TDiplomacyLinkOverrides::GroupPower)) return (*hook)(group);
  return group.GetPower();
}

// Calls the faction directly; TDiplomacyLinkOverrides has no member for this or the functions
// below, so a test needs a real faction to reach the peace-term values.
int32_t ReparationsCost(TFaction& faction, int32_t amount, int32_t turns) {
  return faction.GetReparationsCost(amount, turns);
}

int32_t DemobilizationCost(TFaction& faction, int32_t first, int32_t second) {
  return faction.GetDemobilizationCost(first, second);
}

int32_t RegionCessionValue(TFaction& faction, int32_t regionUID, bool ownsAnyRegion) {
  // The last argument is fixed to false for the diplomacy code, whose callers cannot choose it.
  return faction.GetRegionCessionValue(regionUID, ownsAnyRegion, false);
}

int32_t RegionsWorth(TFaction& faction, const TIntList& regions) { return faction.GetRegionsWorth(regions); }

int32_t SoundIndex(const std::string& alias) { return GetSoundIndex(alias); }

}  // namespace tolk::diplomacy_links
