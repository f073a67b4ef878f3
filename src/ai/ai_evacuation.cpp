// The phases that move land stacks by sea without a planned amphibious operation: stacks in a harbour call a fleet
// to fetch them, threatened stacks are evacuated aboard a fleet lying in their harbour, and healthy stacks in a
// safe harbour are shipped to a better landing region.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The faction's record of the region the stack stands in; nullptr when it has none.
TRegion* SeaMoveRegionOf(TFaction& faction, const TGroup& stack) {
  return faction.Regions ? faction.Regions->Fetch(stack.StartSubSpace, false) : nullptr;
}

// A land stack the sea-move phases may look at in the theatre: in one of its core regions, free to act.
bool IsSeaMoveLandStack(const TArea& theatre, const TGroup& stack) {
  return theatre.InAIRegions(stack.StartSubSpace) && stack.GetKind() == LandKind && !stack.IsLocked(true, 0);
}

// Raises the engine's path-cost flag for its lifetime and puts the flag back as it was.
class SeaMovePathFlag {
 public:
  explicit SeaMovePathFlag(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~SeaMovePathFlag() { flag_ = saved_; }
  SeaMovePathFlag(const SeaMovePathFlag&) = delete;
  SeaMovePathFlag& operator=(const SeaMovePathFlag&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

// ---- Calling a fleet ----

bool TAIEngine::WantsFleetCalled(TFaction& faction, TGroup& stack) {
  if (stack.CallsFleet || stack.GetKind() != LandKind || stack.IsLocked(true, 0)) return false;
  TRegion* region = SeaMoveRegionOf(faction, stack);
  if (!region || !region->GetHarbor()) return false;
  const TArea* theatre = faction.GetTheaterOfRegion(region->UID);
  if (!theatre) return false;
  // A besieged stack has no way out but the sea, however its theatre stands.
  const bool besieged = stack.IsBesieged();
  if (theatre->LandCoreRatio < 1.0 && !besieged) return false;
  if (region->LocalRatio < 1.0) return false;
  if (!HasNavalSuperiority(faction, *region, SeaMoveSuperiorityPercent)) return false;
  if (!besieged && stack.GetSupplyState() == 0 && region->GetCity()) {
    int32_t condition = stack.GetAvgStrengthPct(true);
    if (rulCohesion) condition = std::min(condition, stack.GetAvgCohesionPct());
    if (condition < CallFleetMinCondition) return false;
  }
  return true;
}

bool TAIEngine::CallFleet(TFaction& faction) {
  if (AtPeace) return true;
  AILog({" "});
  return RunPhase(TPhaseLines{"TAIEngine.CallFleet", "Evaluating CallFleet (_CLF_)", "Ended CallFleet", false, true},
                  [&] {
                    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
                      TGroup* stack = faction.GetGroup(i);
                      if (!stack || !WantsFleetCalled(faction, *stack)) continue;
                      stack->CallsFleet = 1;
                      AILog({DescribeForAI(*stack), "is calling fleet this turn."});
                    }
                    return true;
                  });
}

// ---- Shared by the evacuation and the simple landing ----

int32_t TAIEngine::SeaMoveBagWeight(const TGroup& stack) {
  return std::min(SeaMoveBagWeightCap, stack.GetTotalWeight());
}

void TAIEngine::CarryStackBySea(std::string_view tag, TGroup& stack, TGroup& fleet, TRegion& target) {
  const int32_t before = fleet.Count();
  if (!EmbarkLandStack(stack, fleet)) return;
  // The stack may be gone now: only the fleet is read below.
  GiveFleetMission(fleet, agTransport, target, SeaMoveMissionLock, SeaMoveMissionFitness);
  AILog({std::string(tag), fleet.UID, fleet.GetName(), "has now", fleet.Count(), "units (was:", before,
         "), Transporting to:", target.UID, target.GetName()});
}

bool TAIEngine::FleetMayCarry(const TGroup* fleet, bool landing) {
  if (!fleet) return false;
  // A fleet locked above this level is busy with more than an evacuation; a landing may still take it when a
  // transport mission is what holds it.
  return MaxLockOf(*fleet) <= SeaMoveMaxFleetLock ||
         (landing && fleet->Agendas && fleet->Agendas->HasKinds({agTransport}));
}

// ---- Evacuation ----

bool TAIEngine::IsEvacuationCandidate(TFaction& faction, TArea& theatre, TGroup& stack) {
  if (!IsSeaMoveLandStack(theatre, stack)) return false;
  const TRegion* region = SeaMoveRegionOf(faction, stack);
  if (!region || stack.GetPower() >= region->AIThreat || region->LocalRatio >= 1.0) return false;
  return region->HasDockedFleet() && FleetMayCarry(region->GetBestTransportFleet(), false);
}

int32_t TAIEngine::EvacuationChance(const TArea& theatre, TGroup& stack, const TRegion& region) {
  int32_t chance = 0;
  if (stack.GetSupplyDaysLeft(skSupply) < 1.0 || stack.GetSupplyDaysLeft(skAmmo) < 1.0)
    chance += EvacNoSuppliesChance;
  if (stack.CountSupplyUnits() == 0 && !region.GetDepot()) chance += EvacNoSupplySourceChance;
  const int32_t strength = stack.GetAvgStrengthPct(true);
  if (strength <= EvacWornStrength)
    chance += EvacWornChance;
  else if (strength <= EvacDamagedStrength)
    chance += EvacDamagedChance;
  if (region.LocalRatio < 1.0 && theatre.LandCoreRatio < 1.0) chance += EvacOutmatchedChance;
  return chance;
}

bool TAIEngine::EvacuateForce(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || AtPeace) return true;
  return RunPhase(
      TPhaseLines{"TAIEngine.EvacuateForce", "Entering Evacuate Force (_EVA_)", "Ended Evacuate Force (_EVA_)",
                  false, true},
      [&] {
        TRandomBag bag;
        for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
          TGroup* stack = faction.GetGroup(i);
          if (stack && IsEvacuationCandidate(faction, theatre, *stack))
            bag.Add(stack->UID, false, SeaMoveBagWeight(*stack));
        }
        // Stacks are looked up by UID at each draw: an embarkation frees the stacks it empties.
        while (bag.Count() > 0) {
          const int32_t uid = bag.Pick(true, true);
          TGroup* stack = faction.GetGroupByUID(uid, true);
          if (!stack) continue;
          TRegion* region = SeaMoveRegionOf(faction, *stack);
          TGroup* fleet = region ? region->GetBestTransportFleet() : nullptr;
          NameStackInContext(*stack);
          if (!FleetMayCarry(fleet, false)) continue;
          const int32_t chance = EvacuationChance(theatre, *stack, *region);
          AILog({"_EVA_", DescribeForAI(*stack), stack->IsBesieged() ? "(Besieged)" : "", "Loading Chance:", chance});
          if (chance < Dice(100)) continue;
          AILog({"_EVA_", stack->GetName(), "trying transportation (no further message if not possible)"});
          TRegion* target = PickLandingRegion(faction, *fleet, true, stack);
          if (!target || target->UID == stack->StartSubSpace) continue;
          CarryStackBySea("_EVA_", *stack, *fleet, *target);
        }
        return true;
      });
}

// ---- Simple landings ----

bool TAIEngine::IsSimpleLandingCandidate(TFaction& faction, TArea& theatre, TGroup& stack) {
  if (!IsSeaMoveLandStack(theatre, stack)) return false;
  TRegion* region = SeaMoveRegionOf(faction, stack);
  if (!region || stack.GetPower() < region->AIThreat || region->LocalRatio < 1.0) return false;
  if (!region->HasDockedFleet()) return false;
  // The staging harbour's stacks wait there for the planned landing.
  if (theatre.StagingEnabled && region->UID == theatre.NavalGatheringRegion) return false;
  if (!HasNavalSuperiority(faction, *region, SeaMoveSuperiorityPercent)) return false;
  return region->GetBestTransportFleet() != nullptr;
}

int32_t TAIEngine::SimpleLandingChance(const TArea& theatre, const TRegion& region) {
  return static_cast<int32_t>(
      std::nearbyint((theatre.LandCoreRatio + region.LocalRatio) / 2.0 * SimpleLandingChanceFactor));
}

bool TAIEngine::CheckSimpleLanding(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || AtPeace) return true;
  return RunPhase(
      TPhaseLines{"TAIEngine.CheckSimpleLanding", "Entering Check Simple Landing (_CSL_)",
                  "Ended Check Simple Landing (_CSL_)", false, true},
      [&] {
        TRandomBag bag;
        for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
          TGroup* stack = faction.GetGroup(i);
          if (stack && IsSimpleLandingCandidate(faction, theatre, *stack))
            bag.Add(stack->UID, false, SeaMoveBagWeight(*stack));
        }
        while (bag.Count() > 0) {
          const int32_t uid = bag.Pick(true, true);
          TGroup* stack = faction.GetGroupByUID(uid, true);
          if (!stack) continue;
          TRegion* region = SeaMoveRegionOf(faction, *stack);
          TGroup* fleet = region ? region->GetBestTransportFleet() : nullptr;
          NameStackInContext(*stack);
          if (!FleetMayCarry(fleet, true)) continue;
          // The fleet plans through waters a stronger enemy holds while the landing region is chosen; the flag
          // is lowered again even when the pick fails, or every later path of the pass would ignore that enemy.
          TRegion* target = nullptr;
          {
            const SeaMovePathFlag raised(PhaseFlag);
            target = PickLandingRegion(faction, *fleet, false, stack);
          }
          if (!target || target->UID == stack->StartSubSpace) continue;
          const TArea* targetTheatre = faction.GetTheaterOfRegion(target->UID);
          if (targetTheatre == &theatre) {
            if (StaysForSameTheatreLanding(*region, *target)) continue;
          } else if (targetTheatre && targetTheatre->LandCoreRatio >= theatre.LandCoreRatio) {
            continue;
          }
          const int32_t chance = SimpleLandingChance(theatre, *region);
          AILog({"_CSL_", DescribeForAI(*stack), "Loading Chance:", chance});
          if (chance < Dice(100)) continue;
          AILog({"_CSL_", stack->GetName(), "trying transportation (no further message if not possible)"});
          CarryStackBySea("_CSL_", *stack, *fleet, *target);
        }
        return true;
      });
}

}  // namespace tolk
