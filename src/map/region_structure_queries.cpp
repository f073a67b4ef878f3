// The shared state of a region: which city, fort, depot or harbour it has, who may dock or faces enemy works there, and which structures stand in the way of a new one.
#include "core/log.h"
#include "definitions/structures.h"
#include "forces/group.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Every structure of the region in list order; none without a record.
template <typename Test>
TStructure* FirstStructure(const TRegionCmns& commons, int32_t regionUID, Test test) {
  // Stops at the first match, so list order decides among several. Null stands for both a missing
  // record and no match; several yes-or-no methods below return this pointer and let it convert to
  // bool.
  const TRegionCmn* common = commons.Get(regionUID);
  if (!common) return nullptr;
  for (int32_t i = 0; i < common->Structures.Count(); ++i)
    if (TStructure* s = common->Structures.Get(i); test(*s)) return s;
  return nullptr;
}

// No structure gives 0, so the level getters below need no null check of their own.
int32_t LevelOf(const TStructure* structure) { return structure ? structure->Level : 0; }

bool IsWorks(const TStructure& s) { return s.RemainingCost > 0; }

bool SubKindIs(const TStructure& s, int32_t subKind) {
  // A structure without a definition matches no sub-kind, so HasCityScapeWorks, which negates this
  // test, can still count it.
  const TStrucDef* def = s.GetDef();
  return def && def->SubKind == subKind;
}

// Under the economy mode 2 exclusive structures compete by family, else by kind.
bool SameRivalGroup(const TStrucDef& a, const TStrucDef& b) {
  // Two structures of the same Kind but different Family therefore compete in the other modes and
  // not in mode 2.
  return rulEconomyMode == 2 ? a.Family == b.Family : a.Kind == b.Kind;
}

}  // namespace

TStructure* TRegionCmns::GetCity(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  return common ? common->Structures.GetCity() : nullptr;
}
int32_t TRegionCmns::GetCityLevel(int32_t regionUID) const { return LevelOf(GetCity(regionUID)); }

TStructure* TRegionCmns::GetFort(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  return common ? common->Structures.GetFort() : nullptr;
}
int32_t TRegionCmns::GetFortLevel(int32_t regionUID) const { return LevelOf(GetFort(regionUID)); }

TStructure* TRegionCmns::GetDepot(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  return common ? common->Structures.GetDepot() : nullptr;
}
int32_t TRegionCmns::GetDepotLevel(int32_t regionUID) const { return LevelOf(GetDepot(regionUID)); }

TStructure* TRegionCmns::GetHarbor(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  return common ? common->Structures.GetHarbor() : nullptr;
}
int32_t TRegionCmns::GetHarborLevel(int32_t regionUID) const { return LevelOf(GetHarbor(regionUID)); }

TFaction* TRegionCmns::GetCityOwner(int32_t regionUID, TStructure*& city) const {
  // Cleared first so that the caller does not keep an old pointer. A null return with city set
  // means a city without a faction, so test city, not the result, to learn whether one exists.
  city = nullptr;
  const TRegionCmn* common = Fetch(regionUID);
  if (!common) return nullptr;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    TStructure* s = common->Structures.Get(i);
    const TStrucDef* def = s->GetDef();
    if (def && def->IsCity) {
      city = s;
      return s->Faction;
    }
  }
  return nullptr;
}

TStructure* TRegionCmns::GetFirstSubKind7Struc(int32_t regionUID) const {
  return FirstStructure(*this, regionUID, [](const TStructure& s) { return SubKindIs(s, 7); });
}

bool TRegionCmns::HasStructures(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  return common && common->Structures.Count() > 0;
}

bool TRegionCmns::HasCityScapeStruc(int32_t regionUID) const {
  const TRegionCmn* common = Fetch(regionUID);
  if (!common) return false;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    const TStrucDef* def = common->Structures.Get(i)->GetDef();
    if (def && def->InCityScape) return true;
  }
  return false;
}

bool TRegionCmns::HasStrucAttribute(int32_t regionUID, std::string_view tag) const {
  // The lambda holds only a view of the tag, which is enough because the search ends before this
  // method returns.
  return FirstStructure(*this, regionUID, [tag](const TStructure& s) {
           const TStrucDef* def = s.GetDef();
           return def && def->HasAttribute(tag);
         }) != nullptr;
}

int32_t TRegionCmns::CountCityScapeStrucs(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  int32_t count = 0;
  // The null test sits in the loop condition, so a region without a record counts 0.
  for (int32_t i = 0; common && i < common->Structures.Count(); ++i)
    if (common->Structures.Get(i)->IsInCityScape()) ++count;
  return count;
}

int32_t TRegionCmns::CountCountrySideStrucs(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  return common ? common->Structures.CountInCountrySide() : 0;
}

bool TRegionCmns::HasCityScapeWorks(int32_t regionUID) const {
  return FirstStructure(*this, regionUID, [](const TStructure& s) {
           return s.IsInCityScape() && !SubKindIs(s, 7) && IsWorks(s);
         }) != nullptr;
}

bool TRegionCmns::HasSubKind1Works(int32_t regionUID) const {
  return FirstStructure(*this, regionUID, [](const TStructure& s) { return SubKindIs(s, 1) && IsWorks(s); });
}

bool TRegionCmns::HasSubKind2Works(int32_t regionUID) const {
  return FirstStructure(*this, regionUID, [](const TStructure& s) { return SubKindIs(s, 2) && IsWorks(s); });
}

bool TRegionCmns::HasSubKind7Works(int32_t regionUID) const {
  return FirstStructure(*this, regionUID, [](const TStructure& s) { return SubKindIs(s, 7) && IsWorks(s); });
}

bool TRegionCmns::HasHarborWorks(int32_t regionUID) const {
  return FirstStructure(*this, regionUID, [](const TStructure& s) { return s.IsHarbor() && IsWorks(s); });
}

// With ownerOnly just the faction that GetStrucOwner names is asked; otherwise one structure of an
// allied faction is enough. If a neutral faction is that owner and an ally holds one other
// structure, the answers are false and true.
bool TRegionCmns::HasAlliedStruc(int32_t factionUID, int32_t regionUID, bool ownerOnly) const {
  if (!HasStructures(regionUID)) return false;
  if (ownerOnly) {
    const TFaction* owner = GetStrucOwner(regionUID);
    return owner && map_links::FactionIsAlliedWithUID(*owner, factionUID);
  }
  return FirstStructure(*this, regionUID, [factionUID](const TStructure& s) {
    return s.Faction && map_links::FactionIsAlliedWithUID(*s.Faction, factionUID);
  });
}

// Has the same two modes as HasAlliedStruc but is not its opposite: a structure without a faction,
// or of one neither allied nor hostile, counts for neither.
bool TRegionCmns::HasEnemyStruc(int32_t factionUID, int32_t regionUID, bool ownerOnly) const {
  if (!HasStructures(regionUID)) return false;
  if (ownerOnly) {
    const TFaction* owner = GetStrucOwner(regionUID);
    return owner && map_links::FactionIsEnemyOfUID(*owner, factionUID);
  }
  return FirstStructure(*this, regionUID, [factionUID](const TStructure& s) {
    return s.Faction && map_links::FactionIsEnemyOfUID(*s.Faction, factionUID);
  });
}

bool TRegionCmns::HasPassageThroughStruc(TFaction* faction, int32_t regionUID) const {
  const TFaction* owner = HasStructures(regionUID) ? GetStrucOwner(regionUID) : nullptr;
  if (!owner || !faction) return false;
  // The owner passes without a lookup; for others the passage list is asked from the side of the
  // passing faction.
  return owner == faction || region_rule_links::FactionIsInPassageList(*faction, *owner);
}

bool TRegionCmns::StockAccessAllowed(TFaction* faction, int32_t regionUID) const {
  const TFaction* owner = HasStructures(regionUID) ? GetStrucOwner(regionUID) : nullptr;
  if (!owner || !faction) return false;
  // Unlike HasPassageThroughStruc this has no shortcut for the owner itself: the answer comes from
  // the supply right alone.
  return region_rule_links::FactionHasSupplyRightIn(*owner, *faction);
}

int32_t TRegionCmns::GetEnemyFortLevel(int32_t factionUID, int32_t regionUID) const {
  const TStructure* fort = GetFort(regionUID);
  // A result of 0 covers a missing fort, a fort without a faction and one that is not hostile
  // alike.
  return fort && fort->Faction && map_links::FactionIsEnemyOfUID(*fort->Faction, factionUID) ? fort->Level : 0;
}

int32_t TRegionCmns::GetEnemyHarborLevel(int32_t factionUID, int32_t regionUID) const {
  // Regions that are not land leave quietly before the record lookup, so the critical log entry is
  // kept for land regions without a record.
  if (!RegionDefs || !RegionDefs->IsLandRegion(regionUID)) return 0;
  if (!Get(regionUID)) {
    WriteLog({"Region common infos not found for region UID:", regionUID}, LogCritical);
    return 0;
  }
  const TStructure* harbour = GetHarbor(regionUID);
  return harbour && harbour->Faction && map_links::FactionIsEnemyOfUID(*harbour->Faction, factionUID)
             ? harbour->Level
             : 0;
}

TStructure* TRegionCmns::GetDockableHarbor(TFaction* faction, int32_t regionUID) const {
  if (!faction || !RegionDefs || !RegionDefs->IsLandRegion(regionUID)) return nullptr;
  if (!Get(regionUID)) {
    WriteLog({"Region common infos not found for region UID:", regionUID}, LogCritical);
    return nullptr;
  }
  TStructure* harbour = GetHarbor(regionUID);
  if (!harbour || !harbour->Faction) return nullptr;
  // Ownership, a passage right or a supply right is enough by itself. Each is judged by the
  // harbour's own faction and not by the one GetStrucOwner names.
  if (harbour->Faction == faction || region_rule_links::FactionHasPassageRightIn(*harbour->Faction, *faction) ||
      region_rule_links::FactionHasSupplyRightIn(*harbour->Faction, *faction))
    return harbour;
  return nullptr;
}

// The structure found need not be exclusive itself, as only the two definitions' groups are
// compared. The one to ignore is matched by address; HasConflictingDef passes null, which leaves
// nothing out.
TStructure* TRegionCmns::FindExclusiveRival(int32_t regionUID, const TStrucDef* def, const TStructure* ignore) const {
  if (!def) return nullptr;
  return FirstStructure(*this, regionUID, [def, ignore](const TStructure& s) {
    const TStrucDef* other = s.GetDef();
    return &s != ignore && other && SameRivalGroup(*other, *def);
  });
}

TStructure* TRegionCmns::FindSameDefStruc(int32_t regionUID, int32_t defUID, const TStructure* ignore) const {
  return FirstStructure(*this, regionUID,
                        [defUID, ignore](const TStructure& s) { return &s != ignore && s.DefUID == defUID; });
}

// An exclusive structure conflicts with a rival of any faction. Another one conflicts only with
// the same definition under the same FactionUID, so two factions may each hold one in the region.
// The structure may already be listed there, hence the address test.
bool TRegionCmns::HasConflictingStruc(int32_t regionUID, const TStructure* structure) const {
  if (!structure) return false;
  const TStrucDef* def = structure->GetDef();
  if (!def) return false;
  if (def->IsExclusive) return FindExclusiveRival(regionUID, def, structure) != nullptr;
  return FirstStructure(*this, regionUID, [structure](const TStructure& s) {
    return &s != structure && s.DefUID == structure->DefUID && s.FactionUID == structure->FactionUID;
  });
}

// Stricter than HasConflictingStruc for definitions that are not exclusive: there is no owner to
// compare, so a structure of the same definition counts whichever faction holds it.
bool TRegionCmns::HasConflictingDef(int32_t regionUID, const TStrucDef* def) const {
  if (!def) return false;
  if (def->IsExclusive) return FindExclusiveRival(regionUID, def, nullptr) != nullptr;
  return FindSameDefStruc(regionUID, def->UID, nullptr) != nullptr;
}

bool TRegionCmns::ReleaseShelterWithoutCity(int32_t regionUID) {
  const TRegionCmn* common = Get(regionUID);
  // One structure in the city scape is enough to leave the groups where they are.
  if (!common || CountCityScapeStrucs(regionUID) > 0) return false;
  for (int32_t i = 0; i < common->Groups->Count(); ++i) {
    TGroup* group = common->Groups->Get(i);
    // These groups come from the region's shared list, so they are released whichever faction they
    // belong to.
    if (group->InStructure == 1) group->SetInStructure(0);
  }
  return false;
}

// Starts with the faction's own record and, with withPassage, goes on to the factions on its
// passage list. The result is true once at least one record expelled something, and a later record
// that expels nothing does not undo it.
bool TRegionCmns::ExpelGarrisons(TFaction* faction, int32_t regionUID, bool withPassage) {
  if (!faction) return false;
  TListRegions* records = map_links::FactionRegions(*faction);
  TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
  bool expelled = record && record->ExpelGarrisons();
  if (withPassage) {
    // The list has to be built before the loop reads it.
    region_rule_links::FactionBuildPassageList(*faction);
    for (TFaction* other : region_rule_links::FactionPassageList(*faction)) {
      // A null entry or a faction without a list of regions is skipped, and the rest still get
      // their turn.
      TListRegions* otherRecords = other ? map_links::FactionRegions(*other) : nullptr;
      TRegion* otherRecord = otherRecords ? otherRecords->Fetch(regionUID, true) : nullptr;
      if (otherRecord && otherRecord->ExpelGarrisons()) expelled = true;
    }
  }
  return expelled;
}

}  // namespace tolk
