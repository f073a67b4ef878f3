// Stacks: the forts and depots they build with their own units, the structures they may capture, pillage or breach, the terrain they fight on inside a structure, their siege values, and the loss of a garrison unit.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/local_strings.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/abilities.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "forces/detection_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Class-5 build elements are matched by the family of the unit's first
// sub-unit: supply or transport ships.
constexpr int32_t FamilyMatchedClass = 5;
// A percentage as UnitHealth gives it; a unit at exactly 50 still qualifies.
constexpr int32_t MinBuildHealth = 50;
constexpr int32_t GroupStructuresArtilleryClass = 4;
constexpr int32_t BreachAbilityKind = 9;
// Compared with >=, so a loyalty of 51 is enough.
constexpr int32_t LoyalRegionThreshold = 51;

// A unit with no sub-unit, or whose first one has no model, matches no family.
bool FirstSubUnitIsSupplyOrTransport(const TUnit& unit) {
  const TSubUnit* first = unit.GetSubUnit(0);
  const TModel* model = first ? first->GetModel() : nullptr;
  return model && (model->Family == FamilySupply || model->Family == FamilyTransportShip);
}

// round(hits / the models' maximum hits x 100), kept within 0..100.
int32_t UnitHealth(const TUnit& unit) {
  int64_t hits = 0, maximum = 0;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    const TSubUnit* subUnit = unit.GetSubUnit(i);
    hits += subUnit->Hits;
    if (const TModel* model = subUnit->GetModel()) maximum += model->Hits;
  }
  // No sub-units or no models would mean a division by zero; such a unit counts as having no
  // health.
  if (maximum <= 0) return 0;
  // In the default rounding mode halves go to the even number: 1 hit of 8 is 12.5 and gives 12.
  // The clamp below catches hits above the models' maximum.
  const int32_t health = static_cast<int32_t>(std::nearbyint(static_cast<double>(hits) / maximum * 100.0));
  return std::clamp(health, 0, 100);
}

// Units with a leader are never used up for a build, however healthy.
bool QualifiesForElement(const TUnit& unit) { return !unit.GetLeader() && UnitHealth(unit) >= MinBuildHealth; }

bool MatchesElementClass(const TUnit& unit, int32_t elementClass) {
  return elementClass == FamilyMatchedClass ? FirstSubUnitIsSupplyOrTransport(unit) : unit.GetClass() == elementClass;
}

// Each slot is checked by itself against the whole stack, so one unit may count for several slots.
// Amounts are in sub-units: with an amount of 3, two units of 2 give 2, then 4, and the slot is
// met.
bool ElementsCovered(const TGroup& group, const TStrucDef& def) {
  for (int32_t slot = 0; slot < StructureElementCount; ++slot) {
    const int32_t elementClass = def.EltSubType[static_cast<size_t>(slot)];
    // A negative class marks an unused slot.
    if (elementClass < 0) continue;
    int64_t sum = 0;
    bool met = false;
    for (int32_t i = 0; i < group.Count() && !met; ++i) {
      const TUnit& unit = *group.GetUnit(i);
      if (!MatchesElementClass(unit, elementClass) || !QualifiesForElement(unit)) continue;
      sum += unit.Count();
      met = sum >= def.EltAmount[static_cast<size_t>(slot)];
    }
    if (!met) return false;
  }
  return true;
}

// The units a build takes, slot by slot, and whether they cover every slot.
bool ChooseBuildUnits(const TGroup& group, const TStrucDef& def, std::vector<TUnit*>& taken) {
  int64_t needed = 0;
  for (int32_t slot = 0; slot < StructureElementCount; ++slot)
    if (def.EltSubType[static_cast<size_t>(slot)] >= 0) needed += def.EltAmount[static_cast<size_t>(slot)];
  for (int32_t slot = 0; slot < StructureElementCount; ++slot) {
    const int32_t elementClass = def.EltSubType[static_cast<size_t>(slot)];
    int64_t remaining = def.EltAmount[static_cast<size_t>(slot)];
    if (elementClass < 0 || remaining <= 0) continue;
    // Units are taken whole and in stack order until the slot is filled: for an amount of 3, two
    // units of 2 both go, leaving remaining at -1.
    for (int32_t i = 0; i < group.Count() && remaining > 0; ++i) {
      TUnit* unit = group.GetUnit(i);
      if (unit->GetLeader()) continue;
      if (elementClass == FamilyMatchedClass) {
        if (!FirstSubUnitIsSupplyOrTransport(*unit) || UnitHealth(*unit) < MinBuildHealth) continue;
      } else if (unit->GetClass() != elementClass) {
        continue;
      }
      // A unit may serve two slots, but it is given up only once.
      if (std::find(taken.begin(), taken.end(), unit) == taken.end()) taken.push_back(unit);
      remaining -= unit->Count();
      needed -= unit->Count();
    }
  }
  return needed <= 0;
}

}  // namespace

// The answer is in list, which is emptied first; the returned number is 0 either way. Definitions
// without elements are left out, as they would otherwise pass ElementsCovered with nothing to
// meet.
int32_t TGroup::GetBuildableStrucList(std::vector<TStrucDef*>& list) const {
  list.clear();
  BuildSubUnitList();
  if (!StrucDefs) return 0;
  for (int32_t i = 0; i < StrucDefs->Count(); ++i) {
    auto* def = static_cast<TStrucDef*>(StrucDefs->TUIDObjectList::Get(i));
    if (def && def->HasElements() && ElementsCovered(*this, *def)) list.push_back(def);
  }
  return 0;
}

bool TGroup::CanPayStruc(int32_t code) const {
  const TStrucDef* def = StrucDefs ? StrucDefs->GetSpecOpStruc(code) : nullptr;
  if (!def) return false;
  std::vector<TStrucDef*> buildable;
  GetBuildableStrucList(buildable);
  // Compares pointers, so it relies on the special-order lookup and the list giving the same
  // definition object.
  return std::find(buildable.begin(), buildable.end(), def) != buildable.end();
}

int32_t TGroup::CanBuildStruc(int32_t code, bool report) const {
  // Serves only the log entry: -1 until the lookups are done, 0 afterwards.
  int32_t step = -1;
  try {
    TFaction* faction = GetFaction();
    // While the faction is loading the answer is yes before region, lock or assets are looked at.
    if (faction && detection_links::FactionIsLoading(*faction)) return 1;
    TRegion* region = pStartRegion();
    const TStrucDef* def = StrucDefs ? StrucDefs->GetSpecOpStruc(code) : nullptr;
    step = 0;
    if (!region || !def || !faction) return 0;
    if (IsLocked(false, 0)) return 0;
    // Of all the refusals this is the only one reported, and only when report is set.
    if (!CanPayStruc(code)) {
      if (report)
        WriteLog({"Faction", map_links::FactionName(*faction), "Region", region->GetName(), Localize("strNotEnoughAssetStruc")},
                 LogReporting, ChannelHost);
      return 0;
    }
    // A structure of this kind below its highest level can be raised, so the faction's check for a
    // new one is not asked. At the highest level the code goes on to that check.
    if (const TStructure* existing = region->Structures.GetStrucByDef(def->UID))
      if (existing->Level < def->MaxLevel) return 1;
    // The faction's check gives 0 when it has no objection, which is turned into 1 here.
    return detection_links::FactionCheckBuildStructure(*faction, StartSubSpace, *def) == 0 ? 1 : 0;
  } catch (const std::exception& error) {
    WriteLog({"TGroup.CanBuildStruc", "Exception caught:", error.what(), "Step:", step, UID, GetName()}, LogError);
    return 0;
  }
}

// Carries out a fort or depot order in a fixed sequence: choose the units, build or raise the
// structure, and only then remove the units. Every early return before the last step leaves the
// stack whole.
void TGroup::BuildStructure(int32_t code) {
  if (code != SpecOrderBuildFort && code != SpecOrderBuildDepot) {
    WriteLog({"TGroup.BuildStructure", "The special operation", code, "is not handled"}, LogCritical);
    return;
  }
  // Editor mode gets past this test, but the chosen units must still cover the need further down.
  if (!CanPayStruc(code) && !EditorMode) return;
  TStrucDef* def = StrucDefs ? StrucDefs->GetSpecOpStruc(code) : nullptr;
  if (!def) {
    WriteLog({"TGroup.BuildStructure", "No related structure found in any of the structures defined"}, LogCritical);
    return;
  }
  TRegion* region = pStartRegion();
  if (!region) return;
  std::vector<TUnit*> taken;
  const bool covered = ChooseBuildUnits(*this, *def, taken);
  // The units are given up only for a structure actually built or raised: a
  // build whose slots are not covered, or whose structure already stands at
  // its highest level, would otherwise cost the stack its troops for nothing.
  if (!covered) return;
  TStructure* existing = region->Structures.GetStrucByDef(def->UID);
  if (existing) {
    if (existing->Level >= def->MaxLevel) return;
    // One order raises the structure by one level: from 2 to 3 if MaxLevel is 4.
    existing->SetLevel(existing->Level + 1);
  } else {
    TStructureStruc rec;
    InitStructureStruc(rec, def->UID, FactionUID);
    std::unique_ptr<TStructure> structure = TStructure::Create(&region->Structures, rec);
    if (!structure) return;
    TStructure* built = structure.get();
    built->SetActive(true);
    // Ownership passes to the region here, so built may no longer be valid until it has been
    // looked up again.
    region->AddStruc(std::move(structure));
    // A refused duplicate is freed by the list: look the structure up again.
    built = region->Structures.GetStrucByDef(def->UID);
    if (!built) return;
    built->SetLevel(def->BuildLevel);
    if (built->IsFort()) {
      const std::string generated = built->Name;
      // The fort's name gets the region's name as its suffix unless the leader branch below
      // replaces it; a stack without a leader therefore always uses the region.
      std::string suffix = region->GetName();
      if (const TSubUnit* leader = GetLeader()) {
        const TModel* model = leader->GetModel();
        const std::string withModel = generated + " " + (model ? model->ShortName : std::string());
        TFaction* faction = GetFaction();
        TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
        if (!(records && records->HasStrucNamed(withModel))) suffix = const_cast<TSubUnit*>(leader)->GetName();
      }
      built->Name = generated + " " + suffix;
    }
  }
  // Passing false skips the garrison roll in RemoveUnit: these units are spent on the build, not
  // lost from a garrison.
  for (TUnit* unit : taken) RemoveUnit(unit, false);
}

bool TGroup::CanCaptureStructure(int32_t regionUID) const {
  TRegionCmns* commons = map_links::GameRegionCommons();
  const TStructure* main = commons ? commons->GetOwnerMainStruc(regionUID) : nullptr;
  // With no main structure in the region there is nothing to hold the stack back.
  if (!main) return true;
  if (map_links::GameLoyaltyRule()) {
    const TRegion* region = pStartRegion();
    if (region && region->GetLoyalty() >= LoyalRegionThreshold) return true;
  }
  const TStrucDef* def = main->GetDef();
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    // One suitable combat unit is enough; the others are passed over.
    if (!unit->IsCombatUnit()) continue;
    // If the definition lets pillagers capture, any combat unit will do and its sub-units need not
    // be counted.
    if (def && def->PillagerCanCapture) return true;
    int32_t pillagers = 0;
    for (int32_t j = 0; j < unit->Count(); ++j) {
      const TSubUnit* subUnit = unit->GetSubUnit(j);
      if (subUnit->HasAttribute("*pillage*") || subUnit->HasAttribute("*fullpillage*")) ++pillagers;
    }
    // At least one sub-unit must be without a pillage attribute: 3 pillagers out of 4 pass, 4 out
    // of 4 do not.
    if (pillagers < unit->Count()) return true;
  }
  return false;
}

// A chain of conditions: a main structure in the region, a combat unit in the stack, a structure
// that can be razed, a fitting leader if there is one, and a pillager among the combat units.
bool TGroup::CanPillageRegion(int32_t regionUID) const {
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons || !commons->GetOwnerMainStruc(regionUID)) return false;
  bool hasCombat = false;
  for (int32_t i = 0; i < Count() && !hasCombat; ++i) hasCombat = GetUnit(i)->IsCombatUnit();
  if (!hasCombat) return false;
  if (const TRegionCmn* common = commons->Get(regionUID); common && common->Structures.Count() > 0) {
    // Only the last structure in the list is asked; the Count test above keeps the index from
    // becoming -1.
    const TStructure* last = common->Structures.Get(common->Structures.Count() - 1);
    if (!last->CanBeRazed()) return false;
  }
  // A stack without a leader skips this test. With one, his model must have a skirmisher or raider
  // role, and a leader without a model fails.
  if (const TSubUnit* leader = GetLeader()) {
    const TModel* model = leader->GetModel();
    if (!model || (model->AIRole_Skirmisher == 0 && model->AIRole_Raider == 0)) return false;
  }
  // The same unit must be both combat unit and pillager; one of each in separate units is not
  // enough.
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsCombatUnit() && GetUnit(i)->IsPillager()) return true;
  return false;
}

bool TGroup::CanThreatenEnemyStructure() const {
  TRegionCmns* commons = map_links::GameRegionCommons();
  // A passive stack threatens nothing, whatever it is made of.
  if (!commons || !commons->HasEnemyStruc(FactionUID, StartSubSpace, true) || Posture == psPassive) return false;
  // Support sub-units alone pose no threat, so at least one of another sort is needed.
  bool hasTroops = false;
  for (int32_t i = 0; i < Count() && !hasTroops; ++i)
    for (int32_t j = 0; j < GetUnit(i)->Count() && !hasTroops; ++j) hasTroops = !GetUnit(i)->GetSubUnit(j)->IsSupport();
  if (!hasTroops) return false;
  // Even with troops present, the answer is yes only if no enemy is counted in the region for this
  // stack's kind.
  return region_rule_links::EnemyCount(GetKind(), FactionUID, false, 21, StartSubSpace) == 0;
}

// A single sub-unit is enough, through its attribute or its model's family. The stack's abilities
// are gathered only when no sub-unit has settled the question.
bool TGroup::CanBreach() const {
  static constexpr int32_t BreachFamilies[] = {56, 57, 62, 63, 64, 65, 66, 75};
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    for (int32_t j = 0; j < unit->Count(); ++j) {
      if (unit->GetSubUnit(j)->HasAttribute("*CanDoBreach*")) return true;
      const TModel* model = unit->GetSubUnit(j)->GetModel();
      if (model && std::find(std::begin(BreachFamilies), std::end(BreachFamilies), model->Family) !=
                       std::end(BreachFamilies))
        return true;
    }
  }
  std::vector<TAbiSubU*> abilities;
  detection_links::GroupAllAbilities(*this, BreachAbilityKind, abilities);
  return !abilities.empty();
}

// Gives the fort's or city's terrain to a stack inside a structure, and the region's own terrain
// otherwise. level is set to 0 at the start and stays so unless a finished fort or city supplies
// it.
TTerrainDef* TGroup::GetBattleTerrain(int32_t& level) const {
  level = 0;
  TTerrainDef* terrain = RegionDefs ? RegionDefs->GetTerrainDef(StartSubSpace) : nullptr;
  if (InStructure != 1 || !TerrainDefs) return terrain;
  const TRegion* region = pStartRegion();
  if (!region) return terrain;
  // The fort comes before the city. One still under construction is passed over, so a finished
  // city in the same region can still count.
  if (const TStructure* fort = region->Structures.GetFort(); fort && !fort->IsUnderConstruction()) {
    level = fort->Level;
    // Without a fort terrain defined the region's terrain is used, but level remains that of the
    // fort.
    return TerrainDefs->FortTerrain ? TerrainDefs->FortTerrain : terrain;
  }
  if (const TStructure* city = region->Structures.GetCity(); city && !city->IsUnderConstruction()) {
    level = city->Level;
    return TerrainDefs->CityTerrain ? TerrainDefs->CityTerrain : terrain;
  }
  return terrain;
}

namespace {

// The artillery's share of a siege value: the first or second siege percentage.
int32_t SiegeValue(const TGroup& constGroup, bool first) {
  TGroup& group = const_cast<TGroup&>(constGroup);
  int32_t level = 0;
  const TTerrainDef* terrain = group.GetBattleTerrain(level);
  // With no terrain found, -1 is passed on as its UID.
  const int32_t terrainUID = terrain ? terrain->UID : -1;
  // Has to run before the loop, which reads SubUnits.
  group.BuildSubUnitList();
  double sum = 0.0;
  for (TSubUnit* subUnit : group.SubUnits) {
    const TModel* model = subUnit->GetModel();
    if (!model || model->ModelClass != GroupStructuresArtilleryClass) continue;
    int32_t a = 0, b = 0;
    detection_links::GroupSiegePercents(group, terrainUID, *subUnit, a, b);
    // Each artillery sub-unit adds its power times the chosen percentage: power 40 at 50 percent
    // adds 20.
    sum += detection_links::SubUnitPower(*subUnit) * (first ? a : b) / 100.0;
  }
  int32_t value = 0;
  // Guards the division; with a setting of 0 only abilities count. With a sum of 60, a command
  // penalty of 10 and a setting of 20, 60 x 90 / 100 / 20 gives 2.7, which RandomRound turns into
  // a whole number.
  if (sieValueForSiegeBonus != 0)
    value = RandomRound(sum * (100 - group.GetCmdPenalty()) / 100.0 / sieValueForSiegeBonus);
  std::vector<TAbiSubU*> abilities;
  detection_links::GroupAllAbilities(group, BreachAbilityKind, abilities);
  // Params[0] switches an ability on for value A and Params[1] for value B. An effective level of
  // 3 with Params[2] at 2 adds 3 - 1 + 2 = 4, untouched by the command penalty.
  for (const TAbiSubU* ability : abilities)
    if (ability->Def->Params[first ? 0 : 1] == 1) value += ability->EffLevel - 1 + ability->Def->Params[2];
  return value;
}

}  // namespace

int32_t TGroup::GetSiegeValueA() const { return SiegeValue(*this, true); }
int32_t TGroup::GetSiegeValueB() const { return SiegeValue(*this, false); }

// Takes the unit out of the stack. When it is lost from a garrison, the structure it guarded may
// first lose a level.
void TGroup::RemoveUnit(TUnit* unit, bool fromGarrison) {
  if (!unit) return;
  if (fromGarrison && unit->GarrisonStrucUID > 0) {
    TRegion* region = pStartRegion();
    TStructure* guarded = region ? region->Structures.GetStrucByUID(unit->GarrisonStrucUID, true) : nullptr;
    const TStrucDef* def = guarded ? guarded->GetDef() : nullptr;
    // A structure already marked to be destroyed is not rolled for again.
    if (def && def->OnGarrisonLossChanceLoseLvl > 0 && !guarded->PendingDestroy) {
      // The modifier counts levels above the first: a base of 20 with -5 per level gives 10 at
      // level 3, so a roll of 10 or less costs a level.
      const int32_t chance = def->ChanceLoseLvlModPerLevel * (guarded->Level - 1) + def->OnGarrisonLossChanceLoseLvl;
      if (chance >= Dice(100)) {
        // A level-1 structure falls: it is marked to be destroyed.
        if (guarded->Level == 1) guarded->PendingDestroy = true;
        else guarded->SetLevel(guarded->Level - 1);
      }
    }
  }
  // Comes last because the garrison check still reads the unit. What ExtractUnit hands over is
  // destroyed when removed goes out of scope, so callers must not use the pointer afterwards.
  std::unique_ptr<TUnit> removed = ExtractUnit(unit);
}

}  // namespace tolk
