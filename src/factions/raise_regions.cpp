// Raising units: whether a unit definition may be raised in a region, the search for such a region, and raising the
// unit itself into the region's stacks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/strings.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The place kinds of a unit definition (its raise rule): where its units may be raised.
constexpr int32_t PlaceCity = 0, PlaceHarbour = 1, PlaceWarSupplies = 2, PlaceHarbourWarSupplies = 3,
                  PlaceObjective = 4, PlaceWilds = 5, PlaceCapital = 7, PlaceRailCity = 8, PlaceFort = 9;
// Tries of the raise-region search; the later half looks in the alternative area.
constexpr int32_t RaiseRegionTries = 4;

// Either a production site structure or a nonzero WSUProd is enough.
bool HasWarProduction(const TRegionCmn& common) {
  return common.Structures.HasStrucOfKind(skProdSite) || common.WSUProd != 0;
}

// Every "&"-separated build attribute of the definition is carried by one of the region's structures.
bool HasBuildAttributes(const TRegionCmns& commons, int32_t regionUID, const std::string& attributes) {
  // Blank pieces are skipped, so a definition without attributes passes everywhere. Each attribute
  // is looked up on its own, so different structures may supply them.
  for (const std::string_view piece : WordFields(attributes, '&')) {
    const std::string tag = Trim(piece);
    if (!tag.empty() && !commons.HasStrucAttribute(regionUID, tag)) return false;
  }
  return true;
}

}  // namespace

// Returns 0 when the unit may be raised, otherwise the number of the first test that failed. The
// order of the tests therefore decides which reason a caller sees when several apply. Codes 15 and
// 17 each stand for more than one reason.
int32_t TFaction::CheckRaiseUnitInRegion(int32_t regionUID, int32_t unitDefUID) {
  const TUnitDef* def = UnitDefs ? UnitDefs->Get(unitDefUID) : nullptr;
  if (!def) return 1;
  // The pool must have at least one unit left: a limit of 5 with 5 counted gives 0 and refuses.
  if (GetUnitPoolLimit(unitDefUID, RaiseMobilizing) - GetUnitDefCount(unitDefUID, !RaiseMobilizing) <= 0) return 1;
  if (!RegionDefs || RegionDefs->IsWaterRegion(regionUID)) return 2;
  TRegionCmns* commons = map_links::GameRegionCommons();
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  TRegion* record = Regions ? Regions->Fetch(regionUID, true) : nullptr;
  if (!common || !record) return 2;
  if (common->BlockState != 0) return 3;
  const int32_t place = def->RaiseRule;
  // The wilds rule is the exception to ownership here and to the siege test below; the control and
  // loyalty limits still hold for it.
  if (common->Owner != this && place != PlaceWilds) return 4;
  if (record->GetAlliedControl() < bldMinControlBuildUnit) return 5;
  if (record->GetCurrentLoyalty() < bldMinLoyaltyBuildUnit) return 6;
  if (record->IsBesieged(true) && place != PlaceWilds) return 7;
  const int32_t domain = def->GetDomain();
  // 64 bits: a need near the integer range must not wrap below the capacity.
  if (static_cast<int64_t>(record->GetBuildCapacity(domain)) <
      static_cast<int64_t>(GetCommittedProduction(regionUID, domain)) + def->BuildWeight)
    return 8;
  // The alternative area only widens a main area. With Area at -1 no area test is made, even if
  // AltArea is set.
  if (def->Area != -1 && !AreasRegionInList(def->Area, regionUID) &&
      !(def->AltArea != -1 && AreasRegionInList(def->AltArea, regionUID)))
    return 9;
  const bool city = commons->GetCity(regionUID) != nullptr;
  const bool harbour = commons->GetHarbor(regionUID) != nullptr;
  if (place == PlaceCity && !city) return 10;
  if (place == PlaceHarbour && !harbour) return 11;
  if (place == PlaceWilds && city) return 12;
  // The capital is looked up only for this rule, and a faction without one cannot raise such a
  // unit anywhere.
  if (place == PlaceCapital) {
    const TRegion* capital = GetCapitalRegion(false, false);
    if (!capital || capital->UID != regionUID) return 13;
  }
  if (place == PlaceObjective && commons->GetRegionAIValue(this, regionUID, false) == 0) return 14;
  // Three place rules share code 15. The rail city rule needs both a city and transport level 3 or
  // 4, so a city at level 2 is refused.
  if ((place == PlaceWarSupplies && !HasWarProduction(*common)) ||
      (place == PlaceRailCity && (!city || (common->TransportLvl != 3 && common->TransportLvl != 4))) ||
      (place == PlaceFort && !commons->GetFort(regionUID)))
    return 15;
  if (place == PlaceHarbourWarSupplies && (!harbour || !HasWarProduction(*common))) return 16;
  if (rulEconomyMode >= 2) {
    // Naval units need the build attribute on top of whatever their own definition lists.
    if (def->GetKind() == NavalKind && !commons->HasStrucAttribute(regionUID, "*NavalBuild*")) return 17;
    if (!HasBuildAttributes(*commons, regionUID, def->BuildAttributes)) return 17;
  }
  // A region without people refuses only units that cost conscripts; others may still be raised
  // there.
  if (rulSocialMode > 0 && common->GetPopTotal() == 0) {
    TAssetsRec cost;
    GetUnitDefCost(unitDefUID, cost);
    if (cost.Conscripts > 0) return 18;
  }
  return 0;
}

// Raises the unit without asking CheckRaiseUnitInRegion, so a caller bound by the raising rules
// must ask it first. Returns null when no unit was made.
TUnit* TFaction::RaiseUnit(int32_t regionUID, int32_t unitDefUID, bool pay) {
  const TUnitDef* def = UnitDefs ? UnitDefs->Get(unitDefUID) : nullptr;
  TRegion* record = Regions ? Regions->Fetch(regionUID, true) : nullptr;
  if (!def || !record) return nullptr;
  if (pay) {
    TAssetsRec cost;
    GetUnitDefCost(unitDefUID, cost);
    // Nothing is taken unless the whole cost can be met; with pay false the cost is not even
    // worked out.
    if (!CanChangeAssets(cost, 0)) return nullptr;
    PayAssets(cost, 0, false);
  }
  const int32_t kind = def->GetKind();
  TGroup* stack = nullptr;
  // The new unit joins the first stack of this faction and kind that has at least one unit out of
  // production. A stack whose units are all still in production is passed over.
  for (TGroup* present : record->Groups)
    if (present && present->FactionUID == UID && present->GetKind() == kind && !present->AreAllUnitsInProduction()) {
      stack = present;
      break;
    }
  if (!stack) {
    // A land stack goes inside the region's city-scape structure, where there is one.
    stack = CreateGroup(record, -2, psPassive, true, 0, kind, std::string(GeneratedNameRequest));
    if (!stack) return nullptr;
  }
  TUnit* unit = stack->CreateUnit(unitDefUID, -2, 2, std::string(GeneratedNameRequest));
  if (!unit) {
    // A stack just created for this unit would otherwise stay in the region empty. A stack that
    // already held units is kept.
    if (stack->Count() == 0) KillGroup(stack, true);
    return nullptr;
  }
  // The elements must exist before the calls below, which cap and halt them.
  unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  // A unit of leaders alone is ready at once. Any other starts in production, halted, with
  // cohesion and hits capped at 1.
  if (!unit->IsLeaderOnly()) {
    unit->CapCohesion(1);
    unit->CapHits(1);
    unit->SetSubUnitsHalted(true);
    unit->InProduction = 1;
  }
  // The stack is refreshed only now, so that it sees the unit in its final state.
  stack->Update(3);
  // A definition beyond the end of the table is left uncounted; the table is not grown here.
  if (unitDefUID < static_cast<int32_t>(UnitDefCounts.size())) ++UnitDefCounts[static_cast<size_t>(unitDefUID)];
  UpdateRegionCommons(regionUID, 16);
  return unit;
}

// Returns a region that has passed CheckRaiseUnitInRegion, or null when there is no area to search
// or no try succeeds.
TRegion* TFaction::FindRaiseRegion(const TUnitDef& def) {
  const int32_t area = def.Area != -1 ? def.Area : def.AltArea;
  if (area == -1) return nullptr;
  TGameSim* sim = Sim ? Sim : GameSim();
  // Without an engine no region can be picked, and only the capital rule can still give one.
  TScriptEngine* engine = sim ? sim->ScriptEngine.get() : nullptr;
  const std::string filter = RaiseRegionFilter(def.RaiseRule);
  for (int32_t attempt = 1; attempt <= RaiseRegionTries; ++attempt) {
    // With Area 7 and AltArea 9 the four tries search 7, 7, 9, 9. With only one of them set, all
    // four search that one.
    const int32_t searched = attempt >= 3 && def.AltArea != -1 ? def.AltArea : area;
    TRegion* region = def.RaiseRule == PlaceCapital ? GetCapitalRegion(false, false) : nullptr;
    // The capital rule comes here only when the faction has no capital.
    if (!region && engine) region = engine->PickRegionInArea(*this, searched, filter, true, true);
    // The pick is only a candidate, since the filter is built from the place rule alone. Pool,
    // control, capacity and the other limits are tested here, and a refusal moves on to the next
    // try.
    if (region && CheckRaiseUnitInRegion(region->UID, def.UID) == 0) return region;
  }
  return nullptr;
}

}  // namespace tolk
