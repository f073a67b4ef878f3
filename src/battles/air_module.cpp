// The air module: its creation, the factions flying from each region, and the planes of a faction in reach of a region by range ring and category.
#include "battles/air_module.h"

#include <algorithm>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The rings 1..range around the target: ring i holds every region within i
// link steps, the target included.
std::vector<TIntList> RangeRings(int32_t targetRegionUID, int32_t range) {
  // A negative range gives no rings at all, like a range of 0.
  std::vector<TIntList> rings(static_cast<size_t>(std::max(range, 0)));
  // Without the region table the rings stay empty lists, so RingOfRegion puts every region at
  // range + 1.
  if (!RegionDefs) return rings;
  for (int32_t i = 1; i <= range; ++i)
    RegionDefs->GetRegionsList(targetRegionUID, rings[static_cast<size_t>(i - 1)], i, true, nullptr);
  return rings;
}

// The rings are nested, so the first one that holds the region gives its distance. With range 3, a
// region two steps away is missing from ring 1 and found in ring 2; one five steps away gives 4.
// The target itself is in ring 1.
int32_t RingOfRegion(const std::vector<TIntList>& rings, int32_t regionUID) {
  if (rings.empty()) return 0;
  for (size_t i = 0; i < rings.size(); ++i)
    if (rings[i].IndexOf(regionUID) >= 0) return static_cast<int32_t>(i + 1);
  return static_cast<int32_t>(rings.size() + 1);
}

}  // namespace

TAirModule::TAirModule(TGameSim* owner) : Owner(owner) {
  if (!owner) AddLogLine({"TAirModule.Create", "parent is not the GameSim."});
}

// Builds every ring anew on each call; GetAirUnitsInRange builds them once and looks up many
// regions instead.
int32_t AirRangeRing(int32_t targetRegionUID, int32_t stackRegionUID, int32_t range) {
  return RingOfRegion(RangeRings(targetRegionUID, range), stackRegionUID);
}

TAirModule* GameAirModule() {
  TGameSim* sim = GameSim();
  return sim ? sim->AirModule.get() : nullptr;
}

void TAirModule::CalcAirFactionsList() {
  if (!Owner || !Owner->RegionCmns) return;
  const TRegionCmns& commons = *Owner->RegionCmns;
  // Drops all earlier lists and makes one per region UID, so that the UID can serve as the index.
  airFactions_.assign(static_cast<size_t>(std::max(commons.Count(), 0)), {});
  for (int32_t uid = 0; uid < commons.Count(); ++uid) {
    const TRegionCmn* common = commons.Get(uid);
    if (!common || !common->Groups) continue;
    std::vector<int32_t>& list = airFactions_[static_cast<size_t>(uid)];
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      const TGroup* stack = common->Groups->Get(g);
      // Skips the stack, not its faction: another stack in the region that is not locked can still
      // bring the faction in.
      if (!stack || stack->IsLocked(true, 0)) continue;
      // Keeps each faction once per region and spares counting the sub-units of its further
      // stacks.
      if (std::find(list.begin(), list.end(), stack->FactionUID) != list.end()) continue;
      if (stack->CountSubUnitsOfDomain(fdAir) > 0) list.push_back(stack->FactionUID);
    }
    if (Verbosity_Air && !list.empty())
      WriteLog({"TAirModule.CalcAirFactionsList", uid, common->Name, "has", static_cast<int32_t>(list.size()),
                "non fixed groups with air units"},
               LogReporting, ChannelHost, false, false);
  }
}

std::vector<TFaction*> TAirModule::GetAirFactions(int32_t regionUID) const {
  std::vector<TFaction*> out;
  // Also covers a call before CalcAirFactionsList has run, when there are no lists yet and any UID
  // is out of bounds.
  if (regionUID < 0 || static_cast<size_t>(regionUID) >= airFactions_.size() || !Owner || !Owner->Factions)
    return out;
  // The lists hold UIDs, not pointers, so a faction that can no longer be found is left out
  // instead of leaving a dangling pointer.
  for (int32_t uid : airFactions_[static_cast<size_t>(regionUID)])
    if (TFaction* faction = Owner->Factions->GetFactionByUID(uid, false)) out.push_back(faction);
  return out;
}

void TAirModule::GetAirUnitsInRange(std::vector<TSubUnit*>& primary, std::vector<TSubUnit*>& secondary,
                                    std::vector<TSubUnit*>& tertiary, bool clearFirst, int32_t range,
                                    TRegion* region, TFaction* faction, int32_t missionType) {
  // Clears before the null check below, so a call without region or faction still leaves empty
  // lists.
  if (clearFirst) {
    primary.clear();
    secondary.clear();
    tertiary.clear();
  }
  if (!region || !faction) return;
  const int32_t target = region->UID;
  range = std::max(range, 0);
  TIntList reach;
  if (RegionDefs)
    RegionDefs->GetRegionsList(target, reach, range, true, nullptr);
  else
    reach.Add(target);
  const std::vector<TIntList> rings = RangeRings(target, range);
  // The faction's stacks in reach, found through its records of the regions
  // in reach, nearest regions first.
  if (!faction->Regions) return;
  for (int32_t i = 0; i < reach.Count(); ++i) {
    const TRegion* record = faction->Regions->Fetch(reach.Get(i), false);
    if (!record) continue;
    const int32_t ring = RingOfRegion(rings, record->UID);
    // Walks a copy of the stack list, so a change to the record's groups during the calls cannot
    // invalidate the loop. The lists are passed from tertiary to primary, the reverse of this
    // method's own order.
    for (TGroup* stack : std::vector<TGroup*>(record->Groups))
      if (stack && stack->GetKind() == 0)
        stack->GetAirCombatElements(missionType, ring, target, tertiary, secondary, primary);
  }
}

// Looks up without inserting, so asking about a faction that never fought leaves the map
// unchanged.
uint8_t TAirModule::GetAirSide(const TFaction* faction) const {
  if (!faction) return AirSideMission;
  const auto found = airSides_.find(faction->UID);
  return found == airSides_.end() ? static_cast<uint8_t>(AirSideMission) : found->second;
}

// Replaces the side from an earlier battle; the entry then stays until the faction's next one.
void TAirModule::SetAirSide(const TFaction* faction, uint8_t side) {
  if (faction) airSides_[faction->UID] = side;
}

}  // namespace tolk
