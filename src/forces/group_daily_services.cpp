// Stacks and elements: what the daily steps of the turn ask of them — covered passages, assaults called off, the worth of a disbanding stack, siege and conscript values, daily cohesion, and crippled elements lost in battle.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/int_lists.h"
#include "core/percentages.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// An element worn this far keeps half its combat values (a quarter of its
// hits or less): it is crippled and may be lost at the end of a round.
constexpr int32_t CrippledLossesFactor = 50;
constexpr int32_t CrippledChanceSides = 10000;
constexpr int32_t CrippledMessageCategory = 1;

bool IsStraitRegion(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def && def->StraitBlock != 0;
}

// The first element of the unit that battle has crippled; leaders are never
// crippled, they fall by their own death chance.
TSubUnit* FirstCrippledElement(const TUnit& unit) {
  for (int32_t k = 0; k < unit.Count(); ++k) {
    TSubUnit* element = unit.GetSubUnit(k);
    if (element->IsLeader() || element->Hits <= 0) continue;
    if (element->GetLossesFactor() <= CrippledLossesFactor) return element;
  }
  return nullptr;
}

}  // namespace

bool TGroup::IsPassageCovered(int32_t fromUID, int32_t toUID) const {
  if (fromUID == -1) fromUID = toUID;
  if (rulStraitBlockOn && !IsStraitRegion(fromUID) && !IsStraitRegion(toUID)) return false;
  TRegionCmns* commons = map_links::GameRegionCommons();
  TFaction* own = map_links::FactionByUID(FactionUID, false);
  if (!RegionDefs || !commons || !own) return false;
  TIntList common;
  RegionDefs->GetCommonRegion(fromUID, toUID, common);
  for (int32_t i = 0; i < common.Count(); ++i) {
    const int32_t regionUID = common.Get(i);
    const TRegionCmn* region = commons->Get(regionUID);
    if (!region || !region->Groups) continue;
    const int32_t weather = movement_links::RegionWeather(regionUID);
    for (int32_t k = region->Groups->Count() - 1; k >= 0; --k) {
      const TGroup* other = region->Groups->Get(k);
      if (!other || other == this || other->FactionUID == FactionUID) continue;
      if (!map_links::FactionIsEnemyOfUID(*own, other->FactionUID)) continue;
      if (!other->CanBombard() || !(other->HasOrder(soBombard) || other->IsBesieged())) continue;
      if (other->IsSeenBy(own, weather)) return true;
    }
  }
  return false;
}

// The assault order's own check answers the same three reasons.
int32_t TGroup::CheckAssaultCallOff(int32_t regionUID) { return CheckAssaultOrder(regionUID); }

// Leaders weigh twice; the victory points are the political value scaled by
// the faction's victory points, the morale the political value itself.
void TGroup::GetDisbandPoliticalCost(TAssetsRec& cost) const {
  ClearCost(cost);
  TFaction* faction = GetFaction();
  int64_t victoryPoints = 0, morale = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k) {
      TSubUnit& element = *unit.GetSubUnit(k);
      const int32_t political = element.POLValue();
      if (political == 0) continue;
      const int32_t weight = element.IsLeader() ? 2 : 1;
      victoryPoints += static_cast<int64_t>(weight) * (faction ? faction->ScaleByVP(political) : political);
      morale += static_cast<int64_t>(weight) * political;
    }
  }
  cost.VictoryPoints = ClampToInt32(victoryPoints);
  cost.Morale = ClampToInt32(morale);
}

// The same sums as the stack's upkeep value: its elements' models' costs.
void TGroup::GetBuildCost(TAssetsRec& cost) const { GetUpkeepValue(cost); }

int32_t TGroup::GetSiegeAttackValue() const { return GetSiegeValueA(); }

int32_t TGroup::GetSiegeDefenceValue() const { return GetSiegeValueB(); }

int32_t TGroup::GetConscriptValue() const { return GetTotalConscriptCost(); }

double TSubUnit::GetDailyCohesionGain() const { return GetCohesionRegain(); }

// A unit that draws no die (no crippled element, or a model that cannot be
// lost this way) leaves the round's dice as they were.
bool TGroup::LoseCrippledElements(std::vector<int32_t>& modelUIDs) {
  modelUIDs.clear();
  TFaction* faction = GetFaction();
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    TSubUnit* element = FirstCrippledElement(*unit);
    const TModel* model = element ? element->GetModel() : nullptr;
    if (!model || model->CombatDeathChance <= 0) continue;
    if (Dice(CrippledChanceSides) > model->CombatDeathChance) continue;
    const std::string elementName = element->GetName();
    const std::string unitName = unit->GetName();
    modelUIDs.push_back(model->UID);
    unit->ExtractSubUnit(element);
    if (faction && faction->Events)
      faction->Events->AddTextEvent("strCrippledElementLost", StartSubSpace, CrippledMessageCategory, elementName,
                                    unitName, "", "");
    if (unit->Count() == 0) {
      RemoveUnit(unit, false);
      --i;
    }
  }
  return !modelUIDs.empty();
}

}  // namespace tolk
