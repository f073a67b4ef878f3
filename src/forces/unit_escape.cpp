// Units: what becomes of a leader whose troops are all gone, his escape roll, the refuge he flees to and the evacuation of a unit into a new stack.
#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/faction_links.h"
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

// Turn message kinds: a lost leader draws one of six texts, 50 to 55.
constexpr int32_t LeaderLostBaseMessage = 49;
constexpr int32_t LeaderLostTexts = 6;
constexpr int32_t LeaderRecoverMessage = 64;
constexpr int32_t OnlyDestroyedLeadersLeft = 2;
constexpr int32_t UnitLost = 1;
constexpr int32_t SeniorCommanderRank = 3;
constexpr int32_t TopSeniority = 1;

// Drops from candidates the excluded regions, those where the faction is
// besieged and those the stack cannot enter.
void KeepReachableRefuges(TIntList& candidates, const TIntList& exclude, TFaction& faction, const TGroup& stack) {
  TListRegions* records = map_links::FactionRegions(faction);
  for (int32_t i = candidates.Count() - 1; i >= 0; --i) {
    const int32_t regionUID = candidates.Get(i);
    const TRegion* record = records ? records->Fetch(regionUID, false) : nullptr;
    if (exclude.Contains(regionUID, false) || (record && record->Besieged) ||
        stack.GetMoveCost(stack.StartSubSpace, regionUID, false) >= ImpassableCost)
      candidates.Delete(i);
  }
}

// The friendly cities within steps of the stack's region, kept as above.
void GatherRefuges(TIntList& candidates, int32_t steps, bool vpOnly, const TIntList& exclude, TFaction& faction,
                   const TGroup& stack) {
  candidates.Clear();
  const TRegionCmns* commons = map_links::GameRegionCommons();
  if (!RegionDefs || !commons) return;
  TIntList around;
  RegionDefs->GetRegionsList(stack.StartSubSpace, around, steps, true, nullptr);
  commons->GetFriendlyCitiesInRegions(around, candidates, vpOnly, faction.UID);
  KeepReachableRefuges(candidates, exclude, faction, stack);
}

}  // namespace

uint8_t TUnit::ResolveLeaderLoss() {
  const uint8_t state = RunCheckDamages(true);
  if (state != OnlyDestroyedLeadersLeft) return state;
  TGroup* stack = ParentGroup;
  TRegion* refuge = nullptr;
  const bool killedInSiege =
      cbtLdrRecovPreKillSiege > 0 && Dice(100) <= cbtLdrRecovPreKillSiege && stack && stack->IsBesieged();
  if (!killedInSiege && GetEscapeChance() >= Dice(100)) {
    TIntList exclude;
    exclude.Add(StartSubSpace);
    refuge = FindRefugeRegion(exclude);
  }
  if (refuge) {
    Evacuate(refuge);
    return state;
  }
  if (stack) {
    const int32_t kind = LeaderLostBaseMessage + Dice(LeaderLostTexts);
    const std::string name = Count() > 0 ? GetSubUnit(0)->GetName() : GetName();
    movement_links::AddStackEvent(stack->FactionUID, kind, name, std::string(), stack->StartSubSpace, {0, 0, 0});
    stack->FindLeader();
    stack->GatherBattleBonuses(-1);
  }
  return UnitLost;
}

bool TUnit::Evacuate(TRegion* region) {
  if (!region) {
    WriteLog({"TUnit.Evacuate", "no region defined when evacuating unit", GetName()}, LogError);
    return false;
  }
  TFaction* faction = GetFaction();
  TGroup* stack =
      faction ? faction->CreateGroup(region, -2, psDefensive, false, 0, GetKind(), GetName()) : nullptr;
  if (!stack) return false;
  if (!stack->AddUnit(this, 4)) return false;
  stack->UpdateName();
  for (int32_t i = 0; i < Count(); ++i) GetSubUnit(i)->SetHits(std::max(1, GetSubUnit(i)->Hits));
  if (HasLeader()) {
    const TModel* model = Count() > 0 ? GetSubUnit(0)->GetModel() : nullptr;
    movement_links::AddStackEvent(stack->FactionUID, LeaderRecoverMessage, model ? model->Name : GetName(),
                                  std::string(), stack->StartSubSpace, {0, 0, 0});
    LockTurns = Dice(cbtLdrLockedByWoundDice);
  }
  return true;
}

int32_t TUnit::GetEscapeChance() const {
  TSubUnit* leader = Count() > 0 ? GetSubUnit(0) : nullptr;
  if (!leader || !leader->IsLeader()) return 0;
  const int32_t rank = leader->GetLeaderRank();
  int32_t chance = cbtLdrRecovBaseRank1Perc;
  if (rank == SeniorCommanderRank)
    chance = cbtLdrRecovBaseRank3Perc;
  else if (rank == 2)
    chance = cbtLdrRecovBaseRank2Perc;
  if (rank == SeniorCommanderRank && leader->GetSeniority() == TopSeniority) chance += cbtLdrRecovHRAOBonusPerc;
  return std::min(chance, cbtLdrRecovMaximalPerc);
}

TRegion* TUnit::FindRefugeRegion(const TIntList& exclude) const {
  try {
    TGroup* stack = ParentGroup;
    TFaction* faction = GetFaction();
    if (!stack || !faction) return nullptr;
    TIntList candidates;
    GatherRefuges(candidates, cbtLdrShortRedeployDist, false, exclude, *faction, *stack);
    if (candidates.Count() == 0) GatherRefuges(candidates, cbtLdrLongRedeployDist, true, exclude, *faction, *stack);
    if (candidates.Count() == 0) return nullptr;
    TRandomBag bag;
    for (int32_t i = 0; i < candidates.Count(); ++i) bag.Add(candidates.Get(i));
    return FactionRegion(*faction, bag.Pick());
  } catch (const std::exception& error) {
    WriteLog({"TBattleEngine.GetRegionForGhostedLeader", "Exception caught:", error.what()}, LogCritical);
    return nullptr;
  }
}

}  // namespace tolk
