// The start-of-turn steps that prepare the factions and their forces: the snapshots taken before any rule runs,
// training, experience and technological upgrades of the stacks' elements, and the promotion of leaders.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "definitions/abilities.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t TrainingAbilityKind = 3;
constexpr int32_t NoDefinitionProvided = 999;

// The sub-unit takes the new model's name when it carried the old model's.
bool CarriesModelName(const TSubUnit& subUnit, const TModel& model) {
  return subUnit.Name.empty() || subUnit.Name == model.Name;
}

void UpgradeMessage(TFaction& faction, TSubUnit& subUnit, int32_t regionUID) {
  if (faction.Events) faction.Events->MakeUnitUpgradedEvent(subUnit.GetName(), regionUID);
}

// The training abilities of the stack that apply to its ground, one per family (the highest value), with their
// values, in the order their families were first met.
struct TrainingAbility {
  const TAbiDef* Def = nullptr;
  int32_t Value = 0;
};

std::vector<TrainingAbility> StackTrainingAbilities(const TGroup& stack) {
  std::vector<TrainingAbility> abilities;
  const int32_t terrain = stack.GetRegionTerrainType();
  for (TSubUnit* subUnit : stack.SubUnits) {
    std::vector<TAbiSubU*> own;
    subUnit->GetAbilities(AbiApplyGroup, TrainingAbilityKind, true, own);
    for (const TAbiSubU* ability : own) {
      if (!ability || !ability->Def || !ability->Def->AppliesToTerrain(terrain)) continue;
      const int32_t value = subUnit->GetAbilityLevel(*ability);
      auto same = std::find_if(abilities.begin(), abilities.end(),
                               [&](const TrainingAbility& a) { return a.Def->Family == ability->Def->Family; });
      if (same == abilities.end())
        abilities.push_back({ability->Def, value});
      else if (value > same->Value)
        *same = {ability->Def, value};
    }
  }
  return abilities;
}

// How many of the unit's elements the definition's model list does not provide for; 999 without a definition.
int32_t UnprovidedElements(const TDoubleList& counts, int32_t unitDefUID) {
  const TUnitDef* def = unitDefUID >= 0 && UnitDefs ? UnitDefs->Get(unitDefUID) : nullptr;
  if (!def) return NoDefinitionProvided;
  int32_t missing = 0;
  for (int32_t i = 0; i < counts.Count(); ++i)
    missing += std::max(0, def->SubtractModelCount(counts.Keys().Get(i), counts.Values().Get(i)));
  return missing;
}

constexpr int32_t HistoryVictoryPoints = 1061;
constexpr int32_t HistoryAngeredMorale = 1305;
// A passed-over leader takes offence only when he is more senior than the promoted one by more than this.
constexpr int32_t PromotionSeniorityMargin = 4;
constexpr int32_t PromotionMoraleDivisor = 5;
constexpr int32_t PromotionMoraleFactor = 50;
constexpr int32_t AngerSeniorityDie = 4;

// A leader put forward for promotion, and the region of the stack that put it forward.
struct PromotionCandidate {
  int32_t LeaderUID = -1;
  int32_t RegionUID = -1;
};

// The leaders of the stacks that carry the promotion order and may be promoted; the order is spent.
std::vector<PromotionCandidate> CollectPromotionCandidates(TFaction& faction) {
  std::vector<PromotionCandidate> candidates;
  for (TGroup* stack : faction.GroupsInPlace()) {
    if (!stack->HasOrder(soPromoteLeader)) continue;
    for (int32_t u = 0; u < stack->Count(); ++u) {
      TUnit* unit = stack->GetUnit(u);
      for (int32_t k = 0; k < unit->Count(); ++k)
        if (unit->GetSubUnit(k)->CanBePromoted()) candidates.push_back({unit->GetSubUnit(k)->UID, stack->StartSubSpace});
    }
    stack->SetOrder(soPromoteLeader, false, false);
  }
  return candidates;
}

}  // namespace

void THost::PassOverLeaders(TFaction& faction, const std::vector<int32_t>& listed, TSubUnit& promoted,
                            int32_t regionUID) {
  const int32_t kind = promoted.IsLandLeader() ? LandKind : promoted.IsNavalLeader() ? NavalKind : -1;
  if (kind == -1) return;
  TSubUnit* senior = faction.FindLeaderOfRank(promoted.GetNationTag(), promoted.GetLeaderRank(), kind, &listed);
  if (!senior || senior->GetSeniority() + PromotionSeniorityMargin >= promoted.GetSeniority()) return;
  const int32_t political = senior->POLValue();
  const int32_t vpCost = faction.ScaleByVP(political);
  const int32_t moraleCost = RoundHalfEven(static_cast<double>(political) / PromotionMoraleDivisor *
                                           PromotionMoraleFactor / 100.0);
  if (faction.Events)
    faction.Events->MakePOLCostLowerSenNewRankEvent(promoted.GetName(), senior->GetName(), promoted.GetTitle(), vpCost,
                                                    moraleCost, regionUID);
  faction.SetVP(faction.GetVP() - vpCost);
  faction.SetMorale(faction.GetMorale() - moraleCost);
  host_links::FactionHistoryAdd(faction, HistoryVictoryPoints, Sim->CurrentTurn, -vpCost);
  host_links::FactionHistoryAdd(faction, HistoryAngeredMorale, Sim->CurrentTurn, -moraleCost);
  senior->SeniorityMod += Dice(AngerSeniorityDie);
  HostLog({"CheckLeaderPromotion", senior->GetName(), "is angered by", promoted.GetName(), "promotion."}, false,
          LogReporting);
}

void THost::PromoteLeaders(TFaction& faction) {
  const std::vector<PromotionCandidate> candidates = CollectPromotionCandidates(faction);
  std::vector<int32_t> listed;
  for (const PromotionCandidate& candidate : candidates) listed.push_back(candidate.LeaderUID);
  for (const PromotionCandidate& candidate : candidates)
    if (TSubUnit* leader = faction.GetSubUnitByUID(candidate.LeaderUID, true))
      PassOverLeaders(faction, listed, *leader, candidate.RegionUID);
  for (const PromotionCandidate& candidate : candidates) {
    TSubUnit* leader = faction.GetSubUnitByUID(candidate.LeaderUID, true);
    if (!leader) continue;
    const std::string name = leader->GetName();
    if (leader->Promote() == 0) continue;
    if (faction.Events) faction.Events->MakeLeaderPromotedEvent(name, leader->GetTitle(), candidate.RegionUID);
    HostLog({"CheckLeaderPromotion", name, "has been promoted"}, false, LogReporting);
  }
  // A leader who is ready for promotion but is not promoted gives back one point of the seniority he gained
  // beyond his model's own, a point a turn, until he is back at it.
  for (TGroup* stack : faction.GroupsInPlace())
    for (int32_t u = 0; u < stack->Count(); ++u) {
      TUnit* unit = stack->GetUnit(u);
      for (int32_t k = 0; k < unit->Count(); ++k) {
        TSubUnit* leader = unit->GetSubUnit(k);
        const TModel* model = leader->GetModel();
        if (!model || !leader->CanBePromoted()) continue;
        if (leader->GetSeniority() < model->Seniority) ++leader->SeniorityMod;
      }
    }
}

bool THost::CheckLeaderPromotion() {
  try {
    HostLog({"Starting CheckLeaderPromotion"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f)
      if (TFaction* faction = factions.GetFaction(f)) PromoteLeaders(*faction);
    HostLog({"Ending CheckLeaderPromotion"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckLeaderPromotion", "Exception caught:", e.what()}, LogError, ChannelMain);
    return false;
  }
}

namespace {

// Every faction's UID: each faction's theater commanders are asked in turn.
std::vector<int32_t> FactionUIDs(const TFactions& factions) {
  std::vector<int32_t> uids;
  for (int32_t f = 0; f < factions.Count(); ++f)
    if (const TFaction* faction = factions.GetFaction(f)) uids.push_back(faction->UID);
  return uids;
}

}  // namespace

bool THost::UpdatesBeforeGameLogic() {
  try {
    HostLog({"Starting UpdatesBeforeGameLogic"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    const TMerchandises* merchandises = Sim->Merchandises.get();
    // Each faction's commanders in chief are asked of every theater's stacks: nothing in the walk changes a region's
    // list of stacks or a stack's faction (it reads the factions' wars and fills their stocks and histories), so the
    // theaters' stacks are sorted out by faction once for all of them.
    std::optional<TRegionCmns::TKeepAreaStacks> kept;
    if (Sim->RegionCmns) kept.emplace(*Sim->RegionCmns, TRegionCmns::TKeepAreaStacks::Theaters(), FactionUIDs(factions));
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      faction->CalcCICAbiMods();
      faction->StartStock.AddFrom(faction->Resources, true);
      faction->StartAtWar = faction->IsAtWar();
      faction->StartAtPeace = !faction->StartAtWar;
      faction->StartThreatenedAtWar = faction->StartAtWar && faction->IsNationThreatened();
      faction->StartThreatenedAtPeace = faction->StartAtPeace && faction->GetNationalThreats();
      if (faction->GetFactionKind() == 3 || !merchandises) continue;
      for (int32_t i = 0; i < merchandises->Count(); ++i) {
        const TUIDObject* merchandise = merchandises->TUIDObjectList::Get(i);
        if (merchandise)
          host_links::FactionHistoryAdd(*faction, i, Sim->CurrentTurn, faction->GetResource(merchandise->UID));
      }
    }
    PumpMessages();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.UpdatesBeforeGameLogic", "Exception caught:", e.what()}, LogError, ChannelMain);
    return false;
  }
}

bool THost::CheckTrainingAndUpgrades() {
  try {
    HostLog({"Starting CheckTrainingAndUpgrades"}, false, LogReporting);
    if (!Sim->IsTutorial) {
      TFactions& factions = *Sim->Factions;
      // As in UpdatesBeforeGameLogic: the training changes elements' models, experience, hits and cohesion, never a
      // region's list of stacks or a stack's faction, and each commander's stack has its kind asked afresh.
      std::optional<TRegionCmns::TKeepAreaStacks> kept;
      if (Sim->RegionCmns)
        kept.emplace(*Sim->RegionCmns, TRegionCmns::TKeepAreaStacks::Theaters(), FactionUIDs(factions));
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction) continue;
        faction->CalcCICAbiMods();
        for (TGroup* stack : faction->Groups())
          if (!stack->IsMoving()) TrainStack(*faction, *stack);
      }
    }
    HostLog({"Ending CheckTrainingAndUpgrades"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckTrainingAndUpgrades", "Exception caught:", e.what()}, LogError, ChannelMain);
    return false;
  }
}

void THost::TrainStack(TFaction& faction, TGroup& stack) {
  stack.BuildSubUnitList();
  const int32_t region = stack.StartSubSpace;
  const bool human = faction.AILevel == 0;

  // 1. Training abilities: experience for the stack, and upgrades of a few elements.
  const std::vector<TrainingAbility> abilities = StackTrainingAbilities(stack);
  int32_t trainingExperience = 0;
  for (const TrainingAbility& ability : abilities) {
    const TAbiDef& def = *ability.Def;
    trainingExperience += def.GetParam(0) * ability.Value;
    if (def.GetParam(1) <= 0 && def.GetParam(2) <= 0) continue;
    const int32_t most = std::max(1, def.GetParam(7));
    int32_t upgraded = 0;
    for (TSubUnit* subUnit : stack.SubUnits) {
      if (upgraded >= most) break;
      const TUnit* unit = subUnit->GetUnit();
      const TModel* model = subUnit->GetModel();
      if (!unit || !model || !unit->IsSupplied() || subUnit->Halted == 1) continue;
      if ((subUnit->IsLeader() && def.GetParam(4) == 0) || (!subUnit->IsLeader() && def.GetParam(5) == 0)) continue;
      if (subUnit->Experience < def.GetParam(6)) continue;
      const bool rename = CarriesModelName(*subUnit, *model);
      if (model->TechUpg != -1 && Dice(100) <= def.GetParam(1)) {
        subUnit->DoTechUpgradeUntilNotObsolete(rename);
      } else if (model->TrainUpg != -1 && Dice(100) <= def.GetParam(2)) {
        subUnit->ChangeModelType(model->TrainUpg, rename);
      } else {
        continue;
      }
      subUnit->SetExperience(subUnit->Experience * def.GetParam(3) / 100);
      UpgradeMessage(faction, *subUnit, region);
      ++upgraded;
    }
  }

  // 2. Experience by level, and training upgrades it earns.
  for (TSubUnit* subUnit : stack.SubUnits) {
    const TUnit* unit = subUnit->GetUnit();
    if (subUnit->IsLeader() || !unit || !unit->IsSupplied()) continue;
    if (subUnit->GetExpLevel() <= expAutoGainXPMaxLevel && Dice(100) <= expAutoGainXPChance)
      subUnit->SetExperience(subUnit->Experience + 1);
    const TModel* model = subUnit->GetModel();
    const int32_t level = subUnit->GetExpLevel();
    if (model && model->TrainUpg != -1 && level > 2 && level * expChancePerXPLevelTrain >= Dice(100)) {
      subUnit->ChangeModelType(model->TrainUpg, CarriesModelName(*subUnit, *model));
      subUnit->SetExperience(subUnit->Experience * expXPLevelUpgRetainPerc / 100);
      UpgradeMessage(faction, *subUnit, region);
    }
  }

  // 3. Technological upgrades of obsolete elements, where the stack can refit.
  const bool naval = stack.GetKind() == NavalKind;
  TRegion* record = stack.pStartRegion();
  bool qualifies = record != nullptr;
  if (qualifies && !naval && human && HardAttrition >= 1 && !record->GetDepot()) qualifies = false;
  if (qualifies && !naval && !record->CanReplenishKind(LandKind)) qualifies = false;
  if (qualifies && naval && human && stack.Posture == 2 && !record->HasDockableHarbor()) qualifies = false;
  for (int32_t u = 0; qualifies && u < stack.Count(); ++u) {
    TUnit* unit = stack.GetUnit(u);
    const bool navalUnit = unit->GetKind() == NavalKind;
    if (!unit->IsSupplied() || (navalUnit && !faction.CanUpgradeObsoleteUnit(*unit))) continue;
    for (int32_t k = 0; k < unit->Count(); ++k) {
      TSubUnit* subUnit = unit->GetSubUnit(k);
      const TModel* model = subUnit->GetModel();
      if (subUnit->IsLeader() || !model || model->TechUpg == -1 || !faction.IsModelObsolete(*model)) continue;
      if (faction.GetRemplNumber(subUnit->GetNationTag(), model->Family, true) < 1) continue;
      if (subUnit->Hits * 2 < subUnit->MaxHits() || subUnit->GetCohesion() * 2 < subUnit->MaxCohesion()) continue;
      const double loss = std::atof(model->TechUpgCost.c_str());
      subUnit->SetHits(std::max(1, subUnit->Hits - RoundHalfEven(loss * subUnit->MaxHits() / 100.0)));
      subUnit->SetCohesion(std::max(1, subUnit->GetCohesion() - RoundHalfEven(loss * subUnit->MaxCohesion() / 100.0)));
      if (navalUnit) {
        unit->SetSubUnitsHalted(true);
        subUnit->Upgraded = 1;
      }
      const int32_t modelClass = model->ModelClass;
      subUnit->ChangeModelType(model->TechUpg, CarriesModelName(*subUnit, *model));
      const int32_t kept = std::clamp(faction.FM_GetFacModValue(193, modelClass) + expXPLevelUpgRetainPerc, 0, 100);
      subUnit->SetExperience(subUnit->Experience * kept / 100);
      UpgradeMessage(faction, *subUnit, region);
    }
  }

  // 4. Units whose elements now fit an automatic upgrade of their definition take it.
  for (int32_t u = 0; u < stack.Count(); ++u) {
    TUnit* unit = stack.GetUnit(u);
    const TUnitDef* def = unit->GetUnitDef();
    if (!def || unit->Count() == 0) continue;
    const int32_t tech = def->TechAutoUpg, train = def->TrainAutoUpg;
    if ((tech == -1 && train == -1) || def->UID == tech || def->UID == train) continue;
    // A fault with one definition's data is reported and the others are still re-identified: one bad
    // definition must not stop the turn.
    try {
      TDoubleList counts;
      unit->CountModels(counts);
      const int32_t current = UnprovidedElements(counts, def->UID);
      if (current > UnprovidedElements(counts, train))
        unit->UnitType = train;
      else if (current > UnprovidedElements(counts, tech))
        unit->UnitType = tech;
    } catch (const std::exception& e) {
      WriteLog({"CheckTrainingAndUpgrades", "Error with", def->UID, def->Name, e.what()}, LogError, ChannelMain);
    }
  }

  // 5. The stack's training experience.
  if (trainingExperience != 0)
    for (TSubUnit* subUnit : stack.SubUnits)
      if (!subUnit->IsLeader()) subUnit->SetExperience(subUnit->Experience + trainingExperience);
}

}  // namespace tolk
