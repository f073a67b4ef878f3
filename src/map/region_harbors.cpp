// A faction's record of a region: whether its harbour operates, the blockade margin and boxes of a water region, the naval sums over its fleets, and the ejection or capture of fleets that may not stay.
#include <algorithm>
#include <exception>
#include <string>

#include "core/int_lists.h"
#include "core/log.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/kept_faction_answers.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Naval counts of the blockade: stacks that are not passive, combat sub-units only.
constexpr int32_t BlockadeFilter = 257;
constexpr int32_t MessageFleetCaptured = 8;
constexpr int32_t MessageFleetLost = 60;

TRegionCmns* Commons() { return map_links::GameRegionCommons(); }

bool ListHolds(const TIntList& list, int32_t value) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Get(i) == value) return true;
  return false;
}

bool IsNaval(const TGroup& group) { return group.GetKind() == NavalKind; }

// The bombarding stacks next to a water region, of the factions that pass the
// test; their power goes into power.
template <typename FactionTest>
bool ScanAdjacentBombard(const TRegion& water, int32_t& power, FactionTest passes) {
  const TRegionDef* def = water.GetDef();
  // With the strait rule on, a water region whose StraitBlock is 0 takes no bombardment at all, so
  // neither side's shore stacks count there. A region without a definition passes this test and is
  // scanned.
  if (rulStraitBlockOn && def && def->StraitBlock == 0) return false;
  TRegionCmns* commons = Commons();
  if (!RegionDefs || !commons) return false;
  TIntList lands;
  RegionDefs->GetAdjLandRegionsList(water.UID, lands, true);
  bool found = false;
  TKeptFactionAnswers answers;
  // A faction that cannot be found counts as failing the test, so its stacks are skipped rather
  // than dereferenced.
  const auto ask = [&passes](int32_t factionUID) {
    const TFaction* faction = map_links::FactionByUID(factionUID, false);
    return faction && passes(*faction);
  };
  for (int32_t i = 0; i < lands.Count(); ++i) {
    const int32_t land = lands.Get(i);
    const TRegionCmn* common = commons->Get(land);
    if (!common || common->BlockState != BlockOpen) continue;
    if (rulStraitBlockOn) {
      const TRegionDef* landDef = RegionDefs->Get(land);
      if (landDef && landDef->StraitBlock == 0) break;
    }
    // The waters of a land region are fetched at most once, and only when a sheltered stack of a
    // passing faction turns up there. The flag is needed because an empty list is also a valid
    // answer.
    TIntList landWaters;
    bool watersKnown = false;
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      const TGroup* group = common->Groups->Get(g);
      if (!answers.Get(group->FactionUID, ask)) continue;
      if (group->InStructure == 1) {
        // A sheltered stack fires only over the waters of its own region.
        if (!watersKnown) {
          RegionDefs->GetAdjWaterRegionsList(land, landWaters, false);
          watersKnown = true;
        }
        if (!ListHolds(landWaters, water.UID)) continue;
      }
      if (region_rule_links::GroupCanBombard(*group)) {
        // Power is added to whatever the caller passed in and is never reset here, so callers must
        // start it at zero if they want the sum for this region alone.
        power += region_rule_links::GroupPower(*group);
        found = true;
      }
    }
  }
  return found;
}

}  // namespace

void TRegion::CalcOperatingHarbor() {
  // Both flags are cleared first, so every early return and any exception leaves the harbour
  // closed. HarborOperating turns true only just before a return, once one adjacent water region
  // proves open.
  HarborOperating = false;
  NoWaterAccess = false;
  const char* step = "Accessing structure";
  try {
    TFaction* faction = GetFaction();
    TRegionCmns* commons = Commons();
    if (!faction || !commons || !HasStructures() || !commons->GetDockableHarbor(faction, UID)) return;
    step = "Making Water regions List";
    TIntList waters;
    if (RegionDefs) RegionDefs->GetAdjWaterRegionsList(UID, waters, false);
    // NoWaterAccess tells a harbour with no adjacent water apart from one that is merely
    // blockaded; HarborOperating stays false in both cases.
    if (waters.Count() == 0) {
      NoWaterAccess = true;
      return;
    }
    step = "Calculating blockades";
    const int32_t factionUID = map_links::FactionUID(*faction);
    for (int32_t i = 0; i < waters.Count(); ++i) {
      const int32_t water = waters.Get(i);
      TRegion* record = Owner->Fetch(water, true);
      // The balance is enemy minus friendly naval counts, shifted by the shore bombardment
      // settings, and the harbour works while it stays below the minimum. With a minimum of 3, 4
      // enemies against 2 friends give 2, so the harbour operates; a bombardment setting of 1
      // lifts that to 3 and closes this water. One open water region is enough, so the loop stops
      // at the first.
      int32_t x = region_rule_links::EnemyCount(NavalKind, factionUID, true, BlockadeFilter, water) -
                  region_rule_links::FriendlyCount(NavalKind, factionUID, true, BlockadeFilter, water);
      if (record && record->HasAdjFriendlyBombard()) x += bloAdjFriendlyFort;
      if (record && record->HasAdjEnemyBombard()) x += bloAdjEnemyFort;
      if (bloMinSUToBlockade > x) {
        HarborOperating = true;
        return;
      }
    }
  } catch (const std::exception& error) {
    // The exception ends here: the log names the step that was reached, and the harbour stays
    // closed for this calculation.
    WriteLog({"TRegion.CalcOperatingHarbor", "Exception caught:", error.what(), step, "Region:", GetName(), UID},
             LogCritical);
  }
}

// This only reads the flag left by CalcOperatingHarbor, so that must run again after fleets or
// structures change. It is also true for a region with no dockable harbour or no adjacent water,
// not just for one under blockade.
bool TRegion::IsBlockaded() const { return !HarborOperating; }

bool TRegion::HasDockableHarbor() const {
  TRegionCmns* commons = Commons();
  return commons && RegionDefs && RegionDefs->IsLandRegion(UID) && commons->GetDockableHarbor(GetFaction(), UID);
}

bool TRegion::GetAdjEnemyBombard(int32_t& power) const {
  const TFaction* own = GetFaction();
  if (!own) return false;
  const int32_t ownUID = map_links::FactionUID(*own);
  // Hostility is asked of the other faction towards this one, while the friendly scan asks this
  // faction about the other. Keep the directions in mind if the two relations can differ.
  return ScanAdjacentBombard(*this, power,
                             [ownUID](const TFaction& other) { return map_links::FactionIsEnemyOfUID(other, ownUID); });
}

bool TRegion::HasAdjEnemyBombard() const {
  int32_t power = 0;
  return GetAdjEnemyBombard(power);
}

bool TRegion::GetAdjFriendlyBombard(int32_t& power) const {
  const TFaction* own = GetFaction();
  if (!own) return false;
  return ScanAdjacentBombard(*this, power, [own](const TFaction& other) {
    return map_links::FactionIsAlliedWithUID(*own, map_links::FactionUID(other));
  });
}

bool TRegion::HasAdjFriendlyBombard() const {
  int32_t power = 0;
  return GetAdjFriendlyBombard(power);
}

// The result is how much is still missing to reach the blockade minimum, seen from this record's
// faction. With a minimum of 3, a friendly count of 2 and no bombardment, it is 1; zero or less
// means the minimum is met. Without a faction the friendly count is taken as 0.
int32_t TRegion::GetBlockadeMargin() const {
  const TFaction* own = GetFaction();
  int32_t presence =
      own ? region_rule_links::FriendlyCount(NavalKind, map_links::FactionUID(*own), true, BlockadeFilter, UID) : 0;
  if (HasAdjFriendlyBombard()) presence -= bloAdjFriendlyFort;
  if (HasAdjEnemyBombard()) presence -= bloAdjEnemyFort;
  return bloMinSUToBlockade - presence;
}

bool TRegion::IsBlockadeBox() const {
  // In commerce mode 2 the map definition decides alone, so blockade and convoy boxes are the same
  // trade hubs for every faction. In other modes each faction has its own boxes, and the last
  // argument selects the kind.
  if (rulCommerceMode == 2) {
    const TRegionDef* def = GetDef();
    return def && def->IsTradeHub;
  }
  const TFaction* faction = GetFaction();
  return faction && region_rule_links::FactionHasBoxRegion(*faction, UID, false);
}

bool TRegion::IsConvoyBox() const {
  if (rulCommerceMode == 2) {
    const TRegionDef* def = GetDef();
    return def && def->IsTradeHub;
  }
  const TFaction* faction = GetFaction();
  return faction && region_rule_links::FactionHasBoxRegion(*faction, UID, true);
}

bool TRegion::HasFleet() const {
  return std::any_of(Groups.begin(), Groups.end(), [](const TGroup* group) { return IsNaval(*group); });
}

int32_t TRegion::GetNavalPower() const {
  int32_t total = 0;
  for (const TGroup* group : Groups)
    if (IsNaval(*group)) total += region_rule_links::GroupPower(*group);
  return total;
}

int32_t TRegion::GetFleetCapacity(bool convoy) const {
  // Asking for convoy figures outside a convoy box gives 0 even when fleets are present; with
  // convoy false the box is not checked.
  if (convoy && !IsConvoyBox()) return 0;
  int32_t total = 0;
  for (const TGroup* group : Groups)
    if (IsNaval(*group)) total += region_rule_links::GroupAbilityTotal(*group);
  return total;
}

int32_t TRegion::GetCommerceShipsNb(bool convoy) const {
  if (convoy && !IsConvoyBox()) return 0;
  int32_t total = 0;
  for (const TGroup* group : Groups)
    if (IsNaval(*group)) total += region_rule_links::GroupAttributeValue(*group, "*CommerceShip*");
  return total;
}

int32_t TRegion::GetTradeShipsNb(bool convoy) const {
  if (rulSupply <= 1) return GetCommerceShipsNb(convoy);
  // The larger figure is used, not the sum: a capacity of 5 with 3 commerce ships gives 5.
  return std::max(GetFleetCapacity(convoy), GetCommerceShipsNb(convoy));
}

TGroup* TRegion::GetBestTransportFleet() const {
  TGroup* best = nullptr;
  // Starting at -1 lets a fleet with no free capacity still be chosen when nothing better exists.
  // The strict comparison below keeps the earliest of equals: capacities 0, 4, 4 select the second
  // fleet. Null means no unlocked fleet is here.
  int32_t bestCapacity = -1;
  for (TGroup* group : Groups) {
    if (!IsNaval(*group) || group->IsLocked(true, 0)) continue;
    const int32_t capacity = region_rule_links::GroupFreeCapacity(*group);
    if (capacity > bestCapacity) {
      best = group;
      bestCapacity = capacity;
    }
  }
  return best;
}

namespace {

// The fleet is lost: its faction is told and removes it.
void LoseFleet(TGroup& fleet, const TRegion& region) {
  TFaction* faction = fleet.GetFaction();
  if (!faction) return;
  // The message goes out before the removal because it needs the fleet's name.
  region_rule_links::FactionMessage(*faction, MessageFleetLost, {fleet.GetName(), std::to_string(region.UID)});
  region_rule_links::FactionKillGroup(*faction, fleet, false);
}

// Whether every unit of a fleet that could sail away lets it be taken.
bool FleetIsTakeable(const TGroup& fleet) {
  // A locked fleet is takeable whatever it holds. Otherwise a single non-naval unit, or one combat
  // unit without a halted sub-unit, is enough to prevent capture.
  if (fleet.IsLocked(true, 0)) return true;
  for (int32_t i = 0; i < fleet.Count(); ++i) {
    const TUnit* unit = fleet.GetUnit(i);
    if (unit->GetKind() != NavalKind) return false;
    if (!unit->IsSupportUnit() && !unit->HasHaltedSubUnit()) return false;
  }
  return true;
}

}  // namespace

bool TRegion::CheckEjectFleets(bool capture) {
  // The daily check asks every record of every faction, nearly all without a
  // stack: a record with none holds no fleet, and finding the shared state
  // and the faction first would only lead to the same answer.
  if (Groups.empty()) return false;
  bool handled = false;
  TRegionCmns* commons = Commons();
  TFaction* faction = GetFaction();
  // Fleets are dealt with only where the region has structures but neither a dockable harbour for
  // this faction nor the canal attribute. Anything else leaves them in place and returns false.
  if (!commons || !faction || !HasFleet() || !commons->HasStructures(UID) || commons->GetDockableHarbor(faction, UID) ||
      commons->HasStrucAttribute(UID, "*Is_Canal*"))
    return false;
  TIntList waters;
  if (RegionDefs) RegionDefs->GetAdjWaterRegionsList(UID, waters, false);
  if (waters.Count() > 0) {
    for (int32_t i = static_cast<int32_t>(Groups.size()) - 1; i >= 0; --i) {
      // Capturing or losing a fleet can shrink Groups during the loop. Going backwards and testing
      // the index again keeps the access in range: if five stacks drop to two after index 4,
      // indexes 3 and 2 are skipped and the loop resumes at 1.
      if (i >= static_cast<int32_t>(Groups.size())) continue;
      TGroup* fleet = Groups[static_cast<size_t>(i)];
      if (!IsNaval(*fleet)) continue;
      handled = true;
      TFaction* owner = commons->GetOwner(UID);
      bool canCapture = capture && owner && map_links::FactionIsEnemyOfUID(*owner, fleet->FactionUID);
      if (canCapture && rulDiplomacyMode > 1 && FactionAILevel(*faction) != 0) {
        // A fleet of a faction with a nonzero AI level is spared capture early in a war. With a
        // war started on turn 10, turns 10 and 11 rule it out and turn 12 allows it. A negative
        // start turn applies no such delay.
        const int32_t start = region_rule_links::FactionWarStartTurn(*faction, *owner);
        if (start >= 0 && region_rule_links::GameCurrentTurn() - start <= 1) canCapture = false;
      }
      TGroup* capturer = nullptr;
      if (canCapture) {
        const int32_t ownerUID = map_links::FactionUID(*owner);
        // The capturer is the region owner's first stack in the region where the fleet started,
        // not necessarily in this one. Its kind is not tested, so a land stack can take the ships,
        // hence the split after the merge.
        const TRegionCmn* common = commons->Get(fleet->StartSubSpace);
        for (int32_t g = 0; common && g < common->Groups->Count() && !capturer; ++g)
          if (common->Groups->Get(g)->FactionUID == ownerUID) capturer = common->Groups->Get(g);
      }
      if (capturer && FleetIsTakeable(*fleet)) {
        // The region where the fleet was taken, not the capturing stack's
        // UID: a stack UID names no region, and the message could not say where.
        region_rule_links::FactionMessage(*owner, MessageFleetCaptured,
                                          {std::to_string(fleet->FactionUID), std::to_string(UID)});
        TGroup* taken = fleet;
        capturer->AddGroup(taken, true, true);
        region_rule_links::GroupSplitNavFromLand(*capturer);
        continue;
      }
      int32_t destination = -1;
      for (int32_t w = 0; w < waters.Count() && destination == -1; ++w) {
        const int32_t water = waters.Get(w);
        // The first water region in list order wins, provided the fleet may enter it and this
        // faction's table has a record for it. If none qualifies, the fleet is lost.
        if (fleet->CanEnterRegion(water, false) && Owner->Fetch(water, false)) destination = water;
      }
      if (destination == -1) {
        LoseFleet(*fleet, *this);
        continue;
      }
      fleet->PositionEditable = 1;
      fleet->SetEndSubSpace(destination);
      int32_t x = 0, y = 0;
      // If no anchor point is found, the fleet still gets its new region but keeps its former end
      // coordinates.
      if (map_links::RegionAnchorPoint(faction, destination, NavalKind, x, y)) {
        fleet->SetEndX(x);
        fleet->SetEndY(y);
      }
      fleet->PositionEditable = 0;
    }
    return handled;
  }
  // With no adjacent water there is nowhere to sail, so every fleet is lost and capture is not
  // tried. Empty stacks of any kind are removed on the way, but they do not make the result true.
  for (int32_t i = static_cast<int32_t>(Groups.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int32_t>(Groups.size())) continue;
    TGroup* group = Groups[static_cast<size_t>(i)];
    if (group->Count() == 0) {
      region_rule_links::FactionKillGroup(*faction, *group, true);
      continue;
    }
    if (!IsNaval(*group)) continue;
    handled = true;
    if (FullDebug)
      WriteLog({"TRegion.CheckEjectFleets", "Faction", map_links::FactionName(*faction),
                "Fleet in landlocked region, check region adjacencies in:", UID, GetName(), group->GetName(),
                "destroyed"},
               LogReporting);
    LoseFleet(*group, *this);
  }
  return handled;
}

}  // namespace tolk
