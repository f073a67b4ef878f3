// Sub-units: the daily cohesion regain and the regain percentage commanders and abilities give.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cmath>
#include <vector>

#include "core/dates.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "factions/faction.h"
#include "forces/composition_links.h"
#include "forces/faction_links.h"
#include "forces/command_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t CohesionAbilityKind = 17;
constexpr int32_t HomeAbilityKind = 6;
constexpr int32_t FactionRegainRow = 199;
constexpr int32_t MineLayerFamily = 76;
constexpr int32_t LoyaltyThreshold = 50;

// Regain terms, in hundredths of a cohesion point a day.
constexpr int32_t LandBase = 100;
constexpr int32_t EntrenchedTerm = 50;
constexpr int32_t InStructureTerm = 100;
constexpr int32_t PortTerm = 200;
constexpr int32_t OffensiveTerm = -50;
constexpr int32_t RestingLandTerm = 100;
constexpr int32_t FactionKind3Term = 200;
constexpr int32_t CommerceShipTerm = 100;
constexpr int32_t BesiegedTerm = -100;
constexpr int32_t EnemyStructureTerm = -50;
constexpr int32_t LandInNavalTerm = -50;
constexpr int32_t Class1Term = 50;
constexpr int32_t MineLayerTerm = 50;
constexpr int32_t TutorialFactor = 5;

int32_t AILevelTerm(int32_t level) {
  switch (level) {
    case 1: return -25;
    case 2: return 50;
    case 3: return 75;
    case 4: return 100;
    default: return 0;
  }
}

int32_t SumParam(const std::vector<TAbiSubU*>& abilities, int32_t param) {
  int32_t sum = 0;
  for (const TAbiSubU* ability : abilities)
    if (ability && ability->Def) sum += ability->Def->Params[static_cast<size_t>(param)];
  return sum;
}

// The faction's record of the stack's region; none for a stack off the main
// map, which stands in no region of it.
TRegion* SubUnitCohesionRegainMapRegion(const TGroup& group) {
  return group.StartGameSpace == MainMapUID ? group.pStartRegion() : nullptr;
}

bool IsLandModel(const TModel& model) { return model.Kind != NavalKind; }

// The scope's terms, emptied first when they were found for another stack. The regain and its percentage set the
// scope up for the element's stack once, before any term is asked: the terms below are asked of a scope set up
// for the stack they are given, and no term sets it up for another.
TSubUnit::TRegainScope& RegainScopeOf(TSubUnit::TRegainScope& scope, const TGroup& group) {
  if (scope.Group != &group) {
    scope = TSubUnit::TRegainScope();
    scope.Group = &group;
  }
  return scope;
}

TRegion* ScopedRegion(TSubUnit::TRegainScope& scope, const TGroup& group) {
  if (!scope.RegionFound) {
    scope.Region = SubUnitCohesionRegainMapRegion(group);
    scope.RegionFound = true;
  }
  return scope.Region;
}

// The best leader of the region for elements of kind; one of a kind outside the kept ones is asked each time.
TSubUnit* ScopedChief(TSubUnit::TRegainScope& scope, const TRegion& region, int32_t kind) {
  if (kind < 0 || kind >= TSubUnit::TRegainScope::Kinds) return region.GetBestLeader(kind);
  const size_t k = static_cast<size_t>(kind);
  if (!scope.ChiefFound[k]) {
    scope.Chief[k] = region.GetBestLeader(kind);
    scope.ChiefFound[k] = true;
  }
  return scope.Chief[k];
}

// The stack's faction and the game's region commons, as the stack and the map links answer them.
TSubUnit::TRegainScope& ScopedLinks(TSubUnit::TRegainScope& scope, const TGroup& group) {
  if (!scope.LinksFound) {
    scope.StackFaction = group.GetFaction();
    scope.Commons = map_links::GameRegionCommons();
    scope.LinksFound = true;
  }
  return scope;
}

bool ScopedEnemyStructure(TSubUnit::TRegainScope& scope, const TGroup& group, const TRegionCmns& commons) {
  if (scope.EnemyStructure < 0)
    scope.EnemyStructure = commons.HasEnemyStruc(group.FactionUID, group.StartSubSpace, false) ? 1 : 0;
  return scope.EnemyStructure == 1;
}

int32_t ScopedImperialism(TSubUnit::TRegainScope& scope, const TFaction& faction) {
  if (!scope.ImperialismFound) {
    scope.Imperialism = FactionImperialismForCohesion(faction);
    scope.ImperialismFound = true;
  }
  return scope.Imperialism;
}

int32_t ScopedMoraleEfficiency(TSubUnit::TRegainScope& scope, const TFaction& faction) {
  if (!scope.MoraleFound) {
    scope.MoraleEfficiency = production_links::FactionMoraleEfficiency(faction);
    scope.MoraleFound = true;
  }
  return scope.MoraleEfficiency;
}

// The stack's terms of the base. Each is asked under the condition the element's base asked it under, so no
// question is put that an element of the stack would not have put; none of them reads an element's cohesion.
TSubUnit::TRegainScope& ScopedStackTerms(TSubUnit::TRegainScope& scope, const TGroup& group, const TFaction& faction,
                                         TRegion* region, const TRegionCmns* commons) {
  if (scope.StackTermsFound) return scope;
  scope.StackTermsFound = true;
  scope.LandStack = group.GetKind() == LandKind;
  scope.NavalStack = group.GetKind() == NavalKind;
  int32_t resting = scope.LandStack ? LandBase : 0;
  if (group.Entrenchment > 0 && group.InStructure != 1) resting += EntrenchedTerm;
  if (group.InStructure == 1) resting += InStructureTerm;
  if (scope.NavalStack && group.IsInPort()) resting += PortTerm;
  if (group.Posture == psOffensive) resting += OffensiveTerm;
  if (scope.LandStack && region) resting += std::max(0, region->GetCurrentLoyalty() - LoyaltyThreshold);
  if (faction.GetFactionKind() == 3) resting += FactionKind3Term;
  scope.RestingTerms = resting;
  // Off the main map the siege question names the stack in the log each time it is put: it is put per element.
  scope.Besieged = scope.LandStack && group.StartGameSpace == MainMapUID && group.IsBesieged();
  int32_t common = 0;
  if (commons && group.Posture != psPassive && ScopedEnemyStructure(scope, group, *commons)) common += EnemyStructureTerm;
  const int32_t aiLevel = FactionAILevel(faction);
  if (scope.LandStack) common += AILevelTerm(aiLevel);
  if (GameIsTutorial() && aiLevel == 0) common += MoveCoeffMilContr * TutorialFactor;
  scope.CommonTerms = common;
  scope.PopBehavior = 0;
  if (rulSocialMode > 1 && commons)
    if (const TRegionCmn* regionCommon = commons->Get(group.StartSubSpace)) scope.PopBehavior = regionCommon->PopBehavior;
  return scope;
}

// The regain percentage of an element of unit, in group (the unit's stack, for which the scope is set up), whose
// record of the region is region and whose model, where a region is found, is kindModel (GetModel's answer).
int32_t RegainPctOf(const TSubUnit& element, const TUnit& unit, const TGroup& group, const TRegion* region,
                    const TModel* kindModel, TSubUnit::TRegainScope& scope) {
  int32_t pct = 100;
  // Each term that asks abilities sets up its own list: most elements ask none, and a list set up for all of them
  // cost more than the rare second one.
  TSubUnit* chief = region ? ScopedChief(scope, *region, kindModel ? kindModel->Kind : LandKind) : nullptr;
  if (chief && chief != group.GetLeader()) {
    const TGroup* chiefStack = chief->GetGroup();
    if (chiefStack && chiefStack->AbilityPresent[CohesionAbilityKind]) {
      std::vector<TAbiSubU*> found;
      chief->GetAbilities(AbiApplyLeader, CohesionAbilityKind, true, found);
      pct += SumParam(found, 2);
      chief->GetAbilities(AbiApplyGroup, CohesionAbilityKind, true, found);
      pct += SumParam(found, 2);
    }
  }
  // The abilities take a non-const target; they do not change it.
  TSubUnit* self = const_cast<TSubUnit*>(&element);
  if (group.AbilityPresent[CohesionAbilityKind]) {
    std::vector<TAbiSubU*> found;
    group.GetAllAbilities(CohesionAbilityKind, found, self);
    pct += SumParam(found, 2);
  }
  if (group.AbilityPresent[HomeAbilityKind] && element.IsInHomeArea(group.StartSubSpace)) {
    std::vector<TAbiSubU*> found;
    group.GetAllAbilities(HomeAbilityKind, found, self);
    pct += SumParam(found, 4);
  }
  if (unit.AbilityKinds[CohesionAbilityKind]) {
    std::vector<TAbiSubU*> found;
    unit.GetAbilitiesOfKind(CohesionAbilityKind, found, nullptr);
    pct += SumParam(found, 2);
  }
  return std::max(0, pct);
}

}  // namespace

int32_t TSubUnit::GetCohesionRegainPct() const {
  TRegainScope scope;
  return CohesionRegainPctIn(scope);
}

int32_t TSubUnit::CohesionRegainPctIn(TRegainScope& scope) const {
  // The unit is asked once, and its stack read from it, as GetGroup would.
  TUnit* unit = GetUnit();
  TGroup* group = unit ? unit->GetParentGroup() : nullptr;
  if (!rulCohesion || !group || !unit) return 100;
  RegainScopeOf(scope, *group);
  const TRegion* region = ScopedRegion(scope, *group);
  // The element's kind, as GetKind answers it.
  return RegainPctOf(*this, *unit, *group, region, region ? GetModel() : nullptr, scope);
}

double TSubUnit::GetCohesionRegain() const { return GetCohesionRegainGivenMax(MaxCohesion()); }

double TSubUnit::GetCohesionRegainGivenMax(int32_t maxCohesion) const {
  TRegainScope scope;
  return GetCohesionRegainGivenMax(maxCohesion, scope);
}

double TSubUnit::GetCohesionRegainGivenMax(int32_t maxCohesion, TRegainScope& scope) const {
  return CohesionRegainOf(maxCohesion, -1, scope);
}

// The scope's helpers and the regain percentage, asked for every element that regains, are taken into its body
// (flattened): their calls cost a good part of an element's regain. A cohesion is never below 0, so -1 marks one
// the caller does not hold.
[[gnu::flatten]] double TSubUnit::CohesionRegainOf(int32_t maxCohesion, int32_t knownCohesion,
                                                   TRegainScope& scope) const {
  const uint64_t lines = LogLinesAdded;
  // The unit is asked once, and its stack read from it, as GetGroup would.
  TUnit* unit = GetUnit();
  TGroup* group = unit ? unit->GetParentGroup() : nullptr;
  if (group) RegainScopeOf(scope, *group);
  TFaction* faction = group ? ScopedLinks(scope, *group).StackFaction : nullptr;
  const TModel* model = GetModel();
  if (!rulCohesion || !group || !unit || !faction || !model) return 0.0;
  // The element's faction is the stack's, both found by UID in the game's list, but for an element of another
  // faction: it is looked up only then.
  const TFaction* own = FactionUID == group->FactionUID ? faction : GetFaction();
  if (!unit->IsSupplied() || (knownCohesion >= 0 ? knownCohesion : CohesionOf(own)) >= maxCohesion) return 0.0;
  const bool halted = Halted == 1;
  if (!halted && scope.KeptUnit == unit && scope.KeptModelUID == ModelUID && scope.KeptFactionUID == FactionUID)
    return scope.KeptRegain;
  const bool landModel = IsLandModel(*model);
  TRegion* region = ScopedRegion(scope, *group);
  const TRegionCmns* commons = scope.Commons;
  const TRegainScope& stack = ScopedStackTerms(scope, *group, *faction, region, commons);
  const bool landStack = stack.LandStack;
  const bool navalStack = stack.NavalStack;

  int32_t base = 0;
  if (halted) {
    // The full cohesion is regained in half a turn on land, in three quarters at sea.
    const double e = landModel ? 100.0 / 50.0 : 100.0 / 75.0;
    base = static_cast<int32_t>(std::nearbyint(maxCohesion * 100.0 / (std::max(1, DaysPerTurn) * e)));
  } else {
    base = stack.RestingTerms;
    if (landModel && (group->Posture == psPassive || group->InStructure == 1 || unit->HasHaltedSubUnit()))
      base += RestingLandTerm;
    if (own) base += FactionModifierValue(*own, FactionRegainRow, model->Family);
    if (navalStack && HasAttribute("*CommerceShip*") && FactionNavalPoolHolds(*faction, group->StartSubSpace))
      base += CommerceShipTerm;
  }
  if (halted && rulEconomyMode > 1 && !landModel) {
    const int32_t n = region ? region->Structures.GetMaxAttributeValue("*NavalBuild*") : 0;
    base = n <= 0 ? 0 : std::max(0, base * n);
  }
  const bool besieged = group->StartGameSpace == MainMapUID ? stack.Besieged : landStack && group->IsBesieged();
  if (besieged) base += BesiegedTerm;
  base += stack.CommonTerms;
  if (landModel && navalStack) base += LandInNavalTerm;
  if (model->ModelClass == 1) base += Class1Term;
  if (!landModel && region) {
    std::bitset<256> families;
    families.set(MineLayerFamily);
    if (region->GetNumOfSubUnits(families) > 0) base += MineLayerTerm;
  }

  double r = base + static_cast<double>(ScopedImperialism(scope, *faction) - rulerNoChangeValue) *
                        rulerChangeCohesionRegain;
  // The percentage, given the unit, stack, region and model found above, which CohesionRegainPctIn would find
  // again: GetModel answers a model only where it writes no line (a record it cannot answer for is reported and
  // answered with none), and the table and the UID are the same, so asked again it answers the same, quietly.
  if (!halted) r = RegainPctOf(*this, *unit, *group, region, region ? model : nullptr, scope) * r / 100.0;
  if (rulNationalMorale >= 0) r = ScopedMoraleEfficiency(scope, *faction) * r / 100.0;
  if (stack.PopBehavior == -2) r = std::nearbyint(r * PopBhv_ProdEnthusiast / 100.0);
  else if (stack.PopBehavior == -1) r = std::nearbyint(r * PopBhv_ProdContent / 100.0);
  r /= 100.0;
  if (halted) r = GetBuildRate() * r / 100.0;
  const int32_t column = model->Domain == fdLand ? 3 : (model->Domain == fdNaval ? 5 : 4);
  r = r * (100 + FactionTheaterCmdMod(*faction, group->StartSubSpace, column)) / 100.0;
  if (!halted && LogLinesAdded == lines) {
    scope.KeptUnit = unit;
    scope.KeptModelUID = ModelUID;
    scope.KeptFactionUID = FactionUID;
    scope.KeptRegain = r;
  }
  return r;
}

}  // namespace tolk
