// A stack's order chances: forced march, ambush and surprise, and how deep and how fast it entrenches.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/dates.h"
#include "core/fields.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/order_chance_links.h"
#include "forces/sub_unit.h"
#include "forces/supply_links.h"
#include "forces/unit.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The ability kinds behind ambush and surprise (kind 10) and entrenching (kind 9).
constexpr int32_t AmbushAbilityKind = 10;
constexpr int32_t EntrenchAbilityKind = 9;
// Unit class of the light troops that may lie in ambush.
constexpr int32_t AmbushUnitClass = 1;
// Model class of artillery, which digs in deeper than other troops.
constexpr int32_t GroupOrderChancesArtilleryClass = 4;

bool GroupOrderChancesAllLeaderOnly(const TGroup& group) {
  for (int32_t i = 0; i < group.Count(); ++i)
    if (!group.GetUnit(i)->IsLeaderOnly()) return false;
  return true;
}

const TTerrainDef* RegionTerrain(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->GetTerrainDef() : nullptr;
}

// Whether an element other than a pure leader is artillery, which digs in as deep as its faction allows.
bool HoldsArtillery(const TGroup& group) {
  TCodeSet artillery;
  artillery.set(GroupOrderChancesArtilleryClass);
  return group.HasSubUnitOfClasses(artillery, true) != nullptr;
}

// Whether an element is an engineer: of the engineers' family, or of a model
// with the constructing engineers' attribute. A stack holds many elements of
// few models, so each model's attributes are searched once. The elements of
// a unit mostly share one model: an element of the model of the one before it
// is passed at once, as that model was found to be no engineer's.
bool HoldsEngineers(const TGroup& group) {
  std::array<const TModel*, 16> searched{};
  size_t searchedCount = 0;
  const TModel* previous = nullptr;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit* unit = group.GetUnit(i);
    for (int32_t j = 0; j < unit->Count(); ++j) {
      const TModel* model = unit->GetSubUnit(j)->GetModel();
      if (!model || model == previous) continue;
      previous = model;
      if (model->Family == FamilyEngineer) return true;
      const auto searchedEnd = searched.begin() + static_cast<std::ptrdiff_t>(searchedCount);
      if (std::find(searched.begin(), searchedEnd, model) != searchedEnd) continue;
      if (model->HasAttribute("*ConstEngineer*")) return true;
      if (searchedCount < searched.size()) searched[searchedCount++] = model;
    }
  }
  return false;
}

int32_t ClampChance(int64_t chance) { return static_cast<int32_t>(std::clamp<int64_t>(chance, 0, 100)); }

}  // namespace

int32_t TGroup::GetForcedMarchChance() const {
  if (GroupOrderChancesAllLeaderOnly(*this)) return 0;
  int64_t chance = 5 * static_cast<int64_t>(order_chance_links::StackTroopQuality(*this));
  if (const TSubUnit* leader = GetLeader()) chance += 5 * static_cast<int64_t>(leader->Strategic());
  const int32_t supplyState = GetSupplyState();
  if (supplyState == 1) chance -= 15;
  if (supplyState == 2) chance -= 45;
  if (RegionWeatherHarshness(StartSubSpace) != 0) chance -= 15;
  if (RegionWeatherHarshness(EndSubSpace) != 0) chance -= 15;
  chance += order_chance_links::ForcedMarchModifier(*this);
  return ClampChance(chance);
}

int32_t TGroup::GetAmbushChance(int32_t /*weather*/) const {
  if (GroupOrderChancesAllLeaderOnly(*this)) return 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    if (!unit->IsLeaderOnly() && unit->GetClass() != AmbushUnitClass) return 0;
  }
  const TTerrainDef* terrain = RegionTerrain(StartSubSpace);
  if ((terrain && terrain->IsOpenTerrain()) || InStructure == 1 || IsLocked(true, 0)) return 0;
  const int64_t stayCost = GetMoveCost(StartSubSpace, StartSubSpace, true);
  const int64_t daysPerTurn = 360 / std::max(4, TurnsPerYear);
  int64_t chance = 25 + 150 * (daysPerTurn - stayCost) / 100;
  if (const TSubUnit* leader = GetLeader()) chance += 3 * static_cast<int64_t>(leader->Strategic());
  if (const TAbiSubU* ability = order_chance_links::StackBestLeaderAbility(*this, AmbushAbilityKind))
    if (ability->Def && ability->Def->Params[0] == 1) chance += 10 * static_cast<int64_t>(ability->Level);
  if (RegionWeatherHarshness(StartSubSpace) != 0) chance += 15;
  return ClampChance(chance);
}

int32_t TGroup::GetSurpriseChance() const {
  int64_t chance = 0;
  if (const TAbiSubU* ability = order_chance_links::StackBestLeaderAbility(*this, AmbushAbilityKind))
    if (ability->Def && ability->Def->Params[1] == 1) chance += 10 * static_cast<int64_t>(ability->Level);
  return ClampChance(chance);
}

int32_t TGroup::GetMaxEntrenchment() const {
  const TFaction* faction = GetFaction();
  const int32_t maximum = faction ? faction->GetMaxEntrench() : 0;
  if (HoldsArtillery(*this)) return maximum;
  return std::min(maximum, cbtMaxEntrenchNotArt);
}

bool TGroup::CanEntrenchDeeper() const {
  const TFaction* faction = GetFaction();
  const int32_t maximum = faction ? faction->GetMaxEntrench() : 0;
  const int32_t withoutArtillery = std::min(maximum, cbtMaxEntrenchNotArt);
  // Only a depth from the limit of troops without artillery up to the
  // faction's own depends on the artillery, so only then are the elements
  // searched for it. Every reader of the stack's element list makes the list
  // before it reads it, so none waits for the search to have made it.
  if (Entrenchment < withoutArtillery || Entrenchment >= maximum) return Entrenchment < withoutArtillery;
  return HoldsArtillery(*this);
}

int32_t TGroup::GetEntrenchDays() const {
  int64_t days = 7;
  if (RegionWeatherHarshness(StartSubSpace) != 0) days += 2;
  const TRegionDef* region = RegionDefs ? RegionDefs->Get(StartSubSpace) : nullptr;
  if (region && region->GetTerrainType() != 0) days += 1;
  const std::vector<TAbiSubU*> abilities = order_chance_links::StackAbilities(*this, EntrenchAbilityKind);
  for (const TAbiSubU* ability : abilities) {
    const int32_t value = ability && ability->Def ? ability->Def->Params[0] : 0;
    if (value <= 0) continue;
    const int64_t percent = std::max<int64_t>(25, value - (static_cast<int64_t>(ability->Level) - 1) * 5);
    days = static_cast<int64_t>(std::nearbyint(static_cast<double>(days) * percent / 100.0));
  }
  if (abilities.empty() && HoldsEngineers(*this)) days = std::max<int64_t>(1, days - 5);
  days *= static_cast<int64_t>(Entrenchment) + 1;
  if (const TSubUnit* leader = GetLeader()) days -= leader->Strategic();
  return static_cast<int32_t>(std::clamp<int64_t>(days, 1, INT32_MAX));
}

}  // namespace tolk
