// The main attack-defence step: which own regions the faction's free land stacks defend and which other regions
// they attack, with the fitness of a stack for an operation and the small agenda services the phases share.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_agenda_defs.h"
#include "core/strings.h"
#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/dates.h"
#include "core/log.h"
#include "core/rounding.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

// The state of one CheckRegionForOperation call, read by the proposal and the auxiliary test it calls.
struct TAIOperationCall {
  // These four are set once at the start of the call and stay fixed through all its passes. Type
  // and Threshold go together: the faction's own region means defence, any other region means
  // attack.
  TFaction* Faction = nullptr;
  TArea* Theatre = nullptr;
  TRegion* Region = nullptr;
  int32_t Type = 0;
  int32_t Threshold = 0;
  // Fitness of the best stack found so far, or of the accepted pair. It starts at 0, later passes
  // must beat it strictly, and the proposal copies it into the agenda.
  int32_t BestFitness = 0;
  TDoubleList Candidates;  // stack UID -> fitness, in the order computed
  TIntList Extended;       // regions within the extended search radius
  TIntList Distant;        // core regions holding an available land stack
};

namespace {

constexpr int32_t MadTimerSlot = 5;
constexpr int32_t MadListTimerSlot = 3;
constexpr int32_t MadDrawTimerSlot = 4;
constexpr int32_t FitAcceptAtOnce = 80;
// Two stacks together must clear a raised bar: were the threshold 40, a pair would need 48.
constexpr int32_t PairFitPercent = 120;
constexpr int32_t PairTravelPercent = 50;
constexpr int32_t PairPowerPercent = 66;
constexpr int32_t ExtendedSearchRadius = 6;
constexpr int32_t MADOutsideCorePercent = 35;
constexpr int32_t MADPicksPerIdleStack = 3;
constexpr int32_t LockPenaltyFree = 2;
// Added for each costly agenda beyond LockPenaltyFree, so the value must stay negative to act as a
// penalty.
constexpr int32_t LockPenaltyStep = -5;
constexpr int32_t MaxNeedRefPercent = 90;
constexpr int32_t SmallStackFitCap = 65;
constexpr int32_t MidStackFitCap = 50;
constexpr int32_t ValuedTargetFitCap = 75;
constexpr double FitPowerExponent = 0.75;
constexpr int32_t OwnRegionDefencePercent = 135;
// A capped fitness is first doubled, then cut to the cap. Under a cap of 65, a raw 30 becomes 60
// and a raw 45 becomes 65.
constexpr int32_t FitCapDoublePercent = 200;
constexpr int32_t HarshFitPercent = 80;
constexpr int32_t VeryHarshFitPercent = 60;
constexpr int32_t LongTravelTurns = 3;
constexpr int32_t StaticMoveRatio = 15;
constexpr int32_t ConcDistanceFitness = 10;
// A stack counts as committed to an agenda from this lock on: an auxiliary must stay below it, and the distant
// pass looks only for stacks below it.
constexpr int32_t CommittedLock = 50;
constexpr int32_t CostlyAgendaLock = 100;
constexpr int32_t AuxiliaryLock = 200;
constexpr int32_t MaxOperationBaseValue = 500;
constexpr int32_t PowerChildSteps = 1;
constexpr int32_t EnemyLandFilter = 16;

TRegionCmns* Commons(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr; }

TFaction* RegionOwner(const TAIEngine& engine, int32_t regionUID) {
  const TRegionCmns* commons = Commons(engine);
  return commons ? commons->GetOwner(regionUID) : nullptr;
}

int32_t CurrentTurnOf(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

// Weather harshness 1 and 2 keep this share of a fitness.
double AfterHarshness(double value, int32_t harshness) {
  if (harshness == 1) return RoundHalfEven(value * HarshFitPercent / 100.0);
  if (harshness == 2) return RoundHalfEven(value * VeryHarshFitPercent / 100.0);
  return value;
}

// Turns distance into a fitness that loses 10 per step and never falls below 10: distance 3 gives
// 70, and 9 or more gives 10. Without a region table the distance counts as 0, which gives 100.
int32_t ScaledDistanceFitness(int32_t fromRegionUID, int32_t toRegionUID) {
  const int32_t distance = RegionDefs ? RegionDefs->GetDistance(fromRegionUID, toRegionUID, true) : 0;
  return std::max(10, 100 - ConcDistanceFitness * distance);
}

// Picks the quantity GetCommittedForce sums up. An unknown measure adds 0 rather than failing.
int32_t StackMeasure(const TGroup& stack, int32_t measure) {
  switch (measure) {
    case 0:
      return stack.GetPower();
    case 1:
      return stack.GetTotalWeight();
    case 2:
      return stack.GetFreeCapacity();
    case 3:
      // The mean of the attribute and the free capacity, rounded toward zero by the integer
      // division.
      return (stack.GetAttributeValue("*CommerceShip*") + stack.GetFreeCapacity()) / 2;
    default:
      return 0;
  }
}

// Whether the stack counts for GetCommittedForce.
bool IsCommittedTo(const TGroup& stack, int32_t regionUID, const TAgendaKindSet& kinds, int32_t stackKind) {
  // A stackKind of -1 accepts stacks of every kind.
  if (stackKind != -1 && stack.GetKind() != stackKind) return false;
  const TAIAgendas* agendas = stack.Agendas.get();
  // A stack without agendas has no target region to compare, so when the set holds agNoGoal an
  // unlocked one counts whatever regionUID is. This test must precede the null check below, which
  // would reject such a stack.
  if (kinds.Contains(agNoGoal) && (!agendas || agendas->Count() == 0) && !stack.IsLocked(true, 0)) return true;
  if (!agendas) return false;
  for (int32_t i = 0; i < agendas->Count(); ++i) {
    const TAIAgenda* agenda = agendas->Get(i);
    if (agenda && kinds.Contains(agenda->Kind) && agenda->TargetRegionUID == regionUID) return true;
  }
  return false;
}

// Clears the engine's pointer to a call's state on every way out of the call.
class OperationCallScope {
 public:
  // The previous pointer is saved, not assumed null, so a call nested inside another hands the
  // outer state back when it ends. The call object must outlive the scope, so it has to be
  // declared before it.
  OperationCallScope(TAIEngine& engine, TAIOperationCall& call) : engine_(engine), saved_(engine.OperationCall) {
    engine.OperationCall = &call;
  }
  ~OperationCallScope() { engine_.OperationCall = saved_; }
  OperationCallScope(const OperationCallScope&) = delete;
  OperationCallScope& operator=(const OperationCallScope&) = delete;

 private:
  TAIEngine& engine_;
  TAIOperationCall* saved_;
};

}  // namespace

// Written into one text, which most descriptions fit without growing.
std::string TAIEngine::DescribeForAI(const TGroup& stack) {
  std::string text;
  text.reserve(128);
  AppendNumber(text, stack.UID);
  text += ' ';
  text += stack.GetName();
  text += ", ";
  AppendNumber(text, stack.StartSubSpace);
  text += ' ';
  text += stack.GetStartRegionName();
  text += ", Pow:";
  AppendNumber(text, stack.GetPower());
  text += ", Count: ";
  AppendNumber(text, stack.Count());
  text += "(l ";
  AppendNumber(text, stack.CountLeaderUnits(-1, false));
  text += "/L ";
  AppendNumber(text, stack.CountCombatUnits(false));
  text += "/S ";
  AppendNumber(text, stack.CountSupportUnits(false));
  text += ')';
  return text;
}

// Creates the agenda list on first use. Readers elsewhere therefore have to accept a null Agendas
// and treat it as an empty list; code that adds an agenda goes through here.
TAIAgendas& TAIEngine::AgendasOf(TGroup& stack) {
  if (!stack.Agendas) stack.Agendas = std::make_shared<TAIAgendas>();
  return *stack.Agendas;
}

// A stack without an agenda list has lock 0 and so passes every "below this lock" test.
int32_t TAIEngine::MaxLockOf(const TGroup& stack) { return stack.Agendas ? stack.Agendas->GetMaxLock() : 0; }

// A region without an owner and the faction's own region both count as peaceful. Callers use this
// to tell regions that may need no operation from hostile ones.
bool TAIEngine::IsAtPeaceWithOwner(const TFaction& faction, const TFaction* owner) {
  return !owner || owner == &faction || faction.IsAtPeaceWith(owner);
}

// Handles the theatres in TheaterOrder one after another. In each it fills a bag with land regions
// weighted by PickValue, draws from it a number of times bounded by the idle stacks, and lets
// CheckRegionForOperation find and commit a stack for each drawn region that is not already held
// well enough.
bool TAIEngine::MainAttackDefence(TFaction& faction) {
  AILog({"Start of Main Attack-Defense Algorithm (_MAD_)"});
  StartTimer(MadTimerSlot);
  const TRegionCmns* commons = Commons(*this);
  TRandomBag ownBag;
  // Uses the engine's shared bag when there is one, otherwise a local one. It is emptied for each
  // theatre, so no region carries over from the one before.
  TRandomBag& bag = Bag ? *Bag : ownBag;
  std::vector<std::string> lines;
  for (int32_t i = 0; i < TheaterOrder.Count(); ++i) {
    const int32_t key = TheaterOrder.Keys().Get(i);
    // The keys are positions in AIAreas, so a key outside the list is skipped before it is used as
    // an index.
    if (key < 0 || key >= static_cast<int32_t>(faction.AIAreas.size())) continue;
    TArea& theatre = *faction.AIAreas[static_cast<size_t>(key)];
    // A theatre in which the faction has no land power has nothing to assign.
    if (!theatre.IsLandArea() || theatre.OwnPowLand == 0) continue;
    AILog({" "});
    AILog({"*** Starting process on extended theater", theatre.UID, theatre.InternalName, "Owned armies (extended):",
           commons ? commons->GetNumOfOwnedGroupsInArea(theatre, faction.UID, false, -1) : 0, "Enemy armies:",
           commons ? commons->GetNumOfEnemyGroupsInArea(theatre, faction.UID, false, -1) : 0, "Land Ratio:",
           TwoDecimals(theatre.LandRatio), "Land Core Ratio:", TwoDecimals(theatre.LandCoreRatio), " ***"});
    StartTimer(MadListTimerSlot);
    lines.clear();
    ListIdleStacks(faction, theatre, lines, LandKind);
    AILog({"List of idle, non-fixed groups in extended theater: ", lines.empty() ? "<None>" : ""});
    for (const std::string& line : lines) AILog({line});
    AdvanceProgress(1, 95);
    // Counted before any draw, so the limit on draws stays fixed even while operations started
    // below take up some of these stacks.
    const int32_t idle = CountIdleStacks(faction, theatre, LandKind);
    AILog({" "});
    StartTimer(MadDrawTimerSlot);

    // Regions outside the core are drawn less often: the faction fights first for the regions of the theatre.
    bag.Clear();
    for (int32_t r = 0; r < theatre.Count(); ++r) {
      const int32_t uid = theatre.Get(r);
      if (!RegionDefs || !RegionDefs->IsLandRegion(uid)) continue;
      const TRegion* record = faction.Regions->Fetch(uid, true);
      if (!record) continue;
      int32_t tickets = record->PickValue;
      // Integer division: a PickValue of 60 outside the core leaves 21 tickets, and values of 1 or
      // 2 leave 0.
      if (!theatre.InAIRegions(uid)) tickets = tickets * MADOutsideCorePercent / 100;
      bag.Add(uid, false, tickets);
    }

    lines.clear();
    // The count is tested before it is raised, so four idle stacks allow up to 13 draws and none
    // still allows one. A region that is skipped uses up a draw too.
    for (int32_t drawn = 0; bag.Count() > 0 && drawn <= MADPicksPerIdleStack * idle;) {
      ++drawn;
      const int32_t uid = bag.Pick(true, true);
      TRegion* region = faction.Regions->Fetch(uid, true);
      if (!region) continue;
      const int32_t pick = region->PickValue;
      const bool core = theatre.InAIRegions(uid);
      // The garrison shortcuts apply to own, unowned and peaceful regions. A hostile region always
      // goes on to the full check.
      if (IsAtPeaceWithOwner(faction, RegionOwner(*this, uid))) {
        // A highly rated region is skipped as soon as it has no need left. Outside the core this
        // takes a PickValue of exactly 100.
        if (pick >= 50 && (core || pick == 100) && region->AINeed == 0) {
          AILog({"Primary Region", uid, region->GetName(), "Pick", pick,
                 "has enough garrison (Value: " + std::to_string(region->AssignedPower) + ") - evaluation skipped"});
          continue;
        }
        // The threat is scaled by the theatre's land ratio: at a threat of 120 and a ratio of 2,
        // an assigned power of 60 is enough, while a ratio of 0.5 asks for 240. A core region that
        // fails the first test can still be skipped here.
        if ((pick < 50 || core) && region->AssignedPower >= region->AIThreat / theatre.LandRatio) {
          AILog({"Secondary Region", uid, region->GetName(), "Pick", pick,
                 "has enough garrison (Value: " + std::to_string(region->AssignedPower) + ") - evaluation skipped"});
          continue;
        }
      }
      if (!CheckRegionForOperation(faction, theatre, *region))
        AILog({"Region", uid, region->GetName(), "Pick", pick, "SelfVal", region->AISelfVal, "Need", region->AINeed,
               " no group candidate found"});
    }
  }
  const int64_t micros = StopTimer(MadTimerSlot, "", false);
  AILog({"Ended Main Attack-Defense Algorithm (_MAD_)", static_cast<int64_t>(std::nearbyint(micros / 1000.0)), "ms"});
  return true;
}

// Searches outward in passes: the region itself, its neighbours, a pair of weak stacks, the
// extended radius, then distant core regions. It stops early once a stack reaches FitAcceptAtOnce.
// The agenda is added here through ProposeOperation, so the caller needs the result just to know
// whether a stack was found.
TGroup* TAIEngine::CheckRegionForOperation(TFaction& faction, TArea& theatre, TRegion& region) {
  TAIOperationCall call;
  call.Faction = &faction;
  call.Theatre = &theatre;
  call.Region = &region;
  const bool own = RegionOwner(*this, region.UID) == &faction;
  call.Type = own ? OperationDefence : OperationAttack;
  call.Threshold = own ? aiGGF_FitDiscardDef : aiGGF_FitDiscardAtk;
  // Must stand before the first ProposeOperation or IsAuxiliaryFit call, as both read the state
  // through the engine's pointer and do nothing useful when it is null.
  OperationCallScope scope(*this, call);
  TGroup* best = nullptr;
  try {
    int32_t fitness = 0;
    // Home pass: a stack already in the region and fit enough takes the operation at once.
    TGroup* found =
        BestCandidateInRegion(faction, theatre, region, region, call.Type, call.Threshold, fitness, call.Candidates);
    if (found) {
      best = found;
      call.BestFitness = fitness;
      // Below this mark the stack is kept as the best so far, and the wider passes may still
      // replace it.
      if (fitness >= FitAcceptAtOnce) {
        ProposeOperation(*best, nullptr);
        return best;
      }
    }
    // Neighbour pass.
    region.UpdateNeighbors(true);
    // A copy, so the loop does not depend on the region's own list staying unchanged while stacks
    // are evaluated.
    const std::vector<TRegion*> neighbours = region.Neighbors;
    for (TRegion* neighbour : neighbours) {
      if (!neighbour || neighbour == &region) continue;
      found = BestCandidateInRegion(faction, theatre, *neighbour, region, call.Type, call.Threshold, fitness,
                                    call.Candidates);
      // The strict comparison lets an earlier pass, and thus a nearer stack, keep the operation
      // when fitnesses are equal.
      if (found && fitness > call.BestFitness) {
        best = found;
        call.BestFitness = fitness;
      }
    }
    if (best && call.BestFitness >= FitAcceptAtOnce) {
      ProposeOperation(*best, nullptr);
      return best;
    }
    // Pair pass: two stacks that are not fit alone may be together.
    if (!best && call.Candidates.Count() >= 2) {
      call.Candidates.Sort(true, true);
      TGroup* main = faction.GetGroupByUID(call.Candidates.Keys().Get(0), true);
      TGroup* auxiliary = faction.GetGroupByUID(call.Candidates.Keys().Get(1), true);
      if (main && auxiliary) {
        // The main stack is rated again with the auxiliary's power added. Everything else, such as
        // unit counts, path and weather, is still that of the main stack alone.
        const int32_t pair =
            GetOperationFitness(faction, theatre, region, call.Type, *main, auxiliary->GetPower());
        if (pair >= call.Threshold * PairFitPercent / 100.0 && IsAuxiliaryFit(*main, *auxiliary)) {
          best = main;
          call.BestFitness = pair;
          ProposeOperation(*main, auxiliary);
          return best;
        }
      }
    }
    // Extended pass: the regions within the search radius that the neighbour pass did not scan.
    const int32_t radius = ExtendedSearchRadius + (AIExtendTime ? 2 : 0);
    if (RegionDefs) RegionDefs->GetRegionsList(region.UID, call.Extended, radius, true, nullptr);
    for (int32_t i = 0; i < call.Extended.Count(); ++i) {
      const int32_t uid = call.Extended.Get(i);
      TRegion* scan = faction.Regions->Fetch(uid, false);
      if (!scan || scan == &region || scan->Groups.empty() || !theatre.Contains(uid)) continue;
      // Linked regions were already scanned in the neighbour pass; a second scan would rate their
      // stacks again.
      if (RegionDefs->RegionAreLinked(region.UID, uid, false, false)) continue;
      found =
          BestCandidateInRegion(faction, theatre, *scan, region, call.Type, call.Threshold, fitness, call.Candidates);
      if (found && fitness > call.BestFitness) {
        best = found;
        call.BestFitness = fitness;
      }
    }
    // The best here may come from any pass so far, including a stack in the region itself that was
    // fit but below FitAcceptAtOnce.
    if (best) {
      ProposeOperation(*best, nullptr);
      return best;
    }
    // Distant pass: the theatre's core regions beyond the radius that hold an uncommitted land stack.
    if (AIFullLib) {
      call.Distant.Clear();
      for (int32_t i = 0; i < theatre.AIRegions.Count(); ++i) {
        const int32_t uid = theatre.AIRegions.Get(i);
        TRegion* scan = faction.Regions->Fetch(uid, true);
        if (!scan || scan->Groups.empty() || scan == &region) continue;
        if ((RegionDefs && RegionDefs->RegionAreLinked(region.UID, uid, false, false)) ||
            call.Extended.Contains(uid, false))
          continue;
        // One uncommitted land stack is enough to list the region, so the break keeps it from
        // being added twice.
        for (const TGroup* stack : scan->Groups)
          if (stack && stack->GetKind() == LandKind && MaxLockOf(*stack) < CommittedLock) {
            call.Distant.Add(uid);
            break;
          }
      }
      for (int32_t i = 0; i < call.Distant.Count(); ++i) {
        TRegion* scan = faction.Regions->Fetch(call.Distant.Get(i), false);
        if (!scan || scan->Groups.empty()) continue;
        found = BestCandidateInRegion(faction, theatre, *scan, region, call.Type, call.Threshold, fitness,
                                      call.Candidates);
        if (found && fitness > call.BestFitness) {
          best = found;
          call.BestFitness = fitness;
        }
      }
      if (best) ProposeOperation(*best, nullptr);
    }
  } catch (const std::exception& error) {
    // The failure is logged and the turn goes on with whatever stack had been found by then.
    WriteLog({"TAIEngine.CheckRegionForOperation", "Exception caught:", error.what()}, LogError);
  }
  return best;
}

// Rates every eligible stack of scanRegion against the target. Each rated stack goes into
// candidates, even below the threshold, because the pair pass and the auxiliary search draw on
// them. A null result means that none reached the threshold, and bestFitness is then 0.
TGroup* TAIEngine::BestCandidateInRegion(TFaction& faction, TArea& theatre, TRegion& scanRegion, TRegion& target,
                                         int32_t type, int32_t threshold, int32_t& bestFitness,
                                         TDoubleList& candidates) {
  bestFitness = 0;
  TGroup* result = nullptr;
  const bool landTarget = RegionDefs && RegionDefs->IsLandRegion(target.UID);
  // From the back of the list, so that a stack deleted on the way does not shift those still to come, and so
  // that among equal fitnesses the one nearer the front wins.
  for (int32_t i = static_cast<int32_t>(scanRegion.Groups.size()) - 1; i >= 0; --i) {
    // KillGroup below can shorten the list, so the index is checked against its present size on
    // each round.
    if (i >= static_cast<int32_t>(scanRegion.Groups.size())) continue;
    TGroup* stack = scanRegion.Groups[static_cast<size_t>(i)];
    if (!stack) continue;
    if (stack->Count() == 0) {
      faction.KillGroup(stack, true);
      continue;
    }
    if (stack->GetKind() == NavalKind && landTarget) continue;
    // A lock of 1000 or more takes the stack out of consideration altogether, so it does not even
    // become a candidate for an auxiliary.
    if (MaxLockOf(*stack) >= 1000) continue;
    // A stack with a garrison agenda is not drawn into another defence but may still be rated for
    // an attack.
    if (type == OperationDefence && stack->Agendas && stack->Agendas->HasKinds({agGarrison})) continue;
    if (stack->IsRaiderStack()) continue;
    if (type == OperationDefence && stack->IsScoutStack()) continue;
    const int32_t committed = stack->Agendas ? stack->Agendas->CountLockAtLeast(CostlyAgendaLock) : 0;
    int32_t fitness = GetOperationFitness(faction, theatre, target, type, *stack, 0);
    // The first two costly agendas are free. With five of them the stack loses 15, so a fitness of
    // 60 becomes 45; the next line keeps the result from going negative.
    if (committed > LockPenaltyFree) fitness += (committed - LockPenaltyFree) * LockPenaltyStep;
    fitness = std::max(0, fitness);
    candidates.Add(stack->UID, fitness);
    if (fitness >= bestFitness && fitness >= threshold) {
      bestFitness = fitness;
      result = stack;
    }
  }
  return result;
}

// Rates how well the stack's power matches the region's need, on a scale where a close match is
// near 100 and both weakness and excess score lower. Special cases then cap the value, results
// under the discard limit become 0, and weather and travel reduce what is left. The extraPower is
// that of an auxiliary, or 0.
int32_t TAIEngine::GetOperationFitness(TFaction& faction, TArea& theatre, TRegion& region, int32_t type,
                                       TGroup& stack, int32_t extraPower) {
  if (!stack.CanEnterRegion(region.UID, true)) return 0;
  // A lasting change to the region, not a local correction: later readers see the need as 0.
  if (region.AINeed < 0) region.AINeed = 0;
  TFaction* owner = RegionOwner(*this, region.UID);
  const bool atPeace = IsAtPeaceWithOwner(faction, owner);
  // A peaceful region without need gives no reason for an operation. A hostile one goes on even at
  // need 0.
  if (region.AINeed == 0 && atPeace) return 0;
  // Powers are summed in 64 bits: a large headquarters with a large auxiliary may pass the 32-bit range.
  const int64_t power = static_cast<int64_t>(stack.GetPowerWithChildren(PowerChildSteps)) + extraPower;
  if (power == 0) return 0;
  const int64_t need = region.AINeed;
  // The fallback when no region of greatest need is known. It exceeds the stack's power, so the
  // attack case below, which wants power >= need and need >= referenceNeed, cannot hold.
  int64_t referenceNeed = power + 1;
  if (theatre.MaxNeedRegion >= 0)
    if (const TRegion* maxNeed = faction.Regions->Fetch(theatre.MaxNeedRegion, false))
      referenceNeed = static_cast<int64_t>(maxNeed->AINeed) * MaxNeedRefPercent / 100;

  const int32_t weightedCombat = stack.CountCombatUnits(true);
  const int32_t combat = stack.CountCombatUnits(false);
  const int32_t support = stack.CountSupportUnits(false);
  const int32_t half1 = ldrCommandMaximaRank1 / 2;
  const int32_t half2 = ldrCommandMaximaRank2 / 2;
  const TRegionCmns* commons = Commons(*this);
  const int32_t aiValue = commons ? commons->GetRegionAIValue(&faction, region.UID, false) : 0;
  // A cap of 0 means that no special case applies. The cases are tried in order and the first
  // match wins, so a stack exactly at half1 that meets the shared conditions gets the small-stack
  // cap, not the middle one.
  int32_t cap = 0;
  if (weightedCombat <= half1 && support <= combat && power >= need)
    cap = SmallStackFitCap;
  else if (half1 <= weightedCombat && weightedCombat <= half2 && support <= combat && power >= need)
    cap = MidStackFitCap;
  else if (type == OperationDefence && aiValue > 0 && weightedCombat <= half1 && support <= combat)
    cap = SmallStackFitCap;
  else if (type == OperationDefence && region.GetFort() && half1 <= weightedCombat && weightedCombat <= half2)
    cap = SmallStackFitCap;
  else if (type == OperationAttack && power >= need && need >= referenceNeed)
    cap = SmallStackFitCap;
  else if (type == OperationAttack && power >= need && aiValue > 0)
    cap = ValuedTargetFitCap;

  double effectiveNeed = static_cast<double>(need);
  if (!stack.IsHQStack()) {
    const int32_t fire =
        type == OperationDefence ? stack.GetAvgDefFireMod(region.UID) : stack.GetAvgAtkFireMod(region.UID);
    // Poor fire modifiers raise the need: at 80 a need of 100 becomes 125. The floor of 1 prevents
    // a division by zero, and headquarters stacks keep the plain need.
    effectiveNeed = RoundHalfEven(static_cast<double>(need) / std::max(1, fire) * 100.0);
  }
  double value;
  // Excess power lowers the value: power 160 against a need of 10 gives 12.5, which leaves strong
  // stacks for harder tasks. Otherwise the value is the share covered, so power 50 against an
  // effective need of 125 gives 40. The branch compares with the plain need, not the effective
  // one.
  if (power > need)
    value = std::pow(static_cast<double>(need), FitPowerExponent) / std::pow(static_cast<double>(power),
                                                                            FitPowerExponent) * 100.0;
  else
    value = static_cast<double>(power) / std::max(1.0, effectiveNeed) * 100.0;
  // A defender already standing in the region gains about a third: 60 becomes 81.
  if (type == OperationDefence && region.UID == stack.StartSubSpace) value = value * OwnRegionDefencePercent / 100.0;
  // Too weak a stack is punished harder where fighting is likely: squaring turns 60 into 36. The
  // bonus above is already included, so a value over 100 would grow here instead.
  if (power < effectiveNeed &&
      (!atPeace || (commons && commons->GetEnemyGroupsNb(LandKind, faction.UID, false, EnemyLandFilter, region.UID) > 0)))
    value = value * value / 100.0;
  if (cap > 0) value = std::min(value * FitCapDoublePercent / 100.0, static_cast<double>(cap));
  // The limit is tested before weather and travel. The returned fitness can therefore still lie
  // below it, and callers compare it with their threshold again.
  if (type == OperationDefence && value < aiGGF_FitDiscardDef) return 0;
  if (type == OperationAttack && value < aiGGF_FitDiscardAtk) return 0;
  if (type != OperationDefence && type != OperationAttack) return 0;

  const int32_t cost = GetPathCost(stack, region, true, false, false);
  if (cost >= ImpassableCost) return 0;
  const TWeather* weather = GameSim ? GameSim->Weather.get() : nullptr;
  if (weather) {
    // An attack suffers from the weather at its start and at its target, a defence from the
    // target's alone. With harshness 1 at both ends, an attack of 50 falls to 40 and then to 32.
    if (type == OperationAttack) value = AfterHarshness(value, weather->GetRegionHarshness(stack.StartSubSpace));
    value = AfterHarshness(value, weather->GetRegionHarshness(region.UID));
  }
  const int32_t days = std::max(1, DaysPerTurn);
  // A trip that fits into one turn costs nothing. Beyond that, only the part after the first turn
  // decays the value: with 7 days a turn and a cost of 21, the decay covers 14.
  if (cost > days && (static_cast<double>(cost) / days > stack.GetSupplyDaysLeft(0) || cost >= LongTravelTurns * days))
    DecayByTravel(std::max(0, cost - days), aiGGF_LandGroupTimePen, value);
  return static_cast<int32_t>(std::trunc(value));
}

// Adds the operation's agenda to the main stack and, where useful, a merge agenda to a helper. It
// works on the state of the running CheckRegionForOperation call and returns without effect
// outside one. BestFitness must be set before the call.
void TAIEngine::ProposeOperation(TGroup& main, TGroup* auxiliary) {
  if (!OperationCall) return;
  TAIOperationCall& call = *OperationCall;
  TFaction& faction = *call.Faction;
  TRegion& region = *call.Region;
  TAIADesc desc;
  ResetAIADesc(desc);
  const char* typeInfo = call.Type == OperationDefence ? "Defend_Region" : "Attack_Region";
  // Loads the defaults for this agenda type. The assignments below must follow it, or the defaults
  // would overwrite them.
  if (GameSim && GameSim->AgendaDefs) GameSim->AgendaDefs->InitAIADesc(typeInfo, desc);

  desc.OwnerGroupUID = main.UID;
  // Limits how much a very valuable region can weigh: an AISelfVal of 720 enters as 500.
  desc.BaseValue = std::min(MaxOperationBaseValue, region.AISelfVal);
  desc.TargetRegionUID = region.UID;
  desc.Fitness = call.BestFitness;
  TAIAgenda* agenda = AgendasOf(main).AddFromDesc(desc);
  AILog({"CheckRegionForOperation", DescribeForAI(main), "Fitness", agenda ? agenda->Fitness : desc.Fitness,
         "PickVal", region.PickValue, "SelfVal", region.AISelfVal, "AINeed", region.AINeed});
  if (agenda) AILog({agenda->Describe()});

  // A helper is sought when the caller brought none and the main stack is not fit enough alone.
  // Candidates then holds all stacks rated so far in the call.
  if (!auxiliary && call.Candidates.Count() > 0 && call.BestFitness < FitAcceptAtOnce) {
    call.Candidates.Sort(true, true);
    for (int32_t i = 0; i < call.Candidates.Count(); ++i) {
      const int32_t uid = call.Candidates.Keys().Get(i);
      if (uid == main.UID) continue;
      // The two separate fitnesses are added as a quick filter: were the threshold 40, a main
      // stack at 42 would need a candidate of at least 6.
      if (call.BestFitness + call.Candidates.Values().Get(i) < call.Threshold * PairFitPercent / 100.0) continue;
      auxiliary = faction.GetGroupByUID(uid, true);
      if (auxiliary && IsAuxiliaryFit(main, *auxiliary)) break;
      // Clears a rejected stack, so that running out of candidates leaves no helper.
      auxiliary = nullptr;
    }
  }
  if (auxiliary) {
    AILog({"Mobilizing auxiliary group", auxiliary->UID, auxiliary->GetName()});
    AddAuxiliaryAgenda(main, *auxiliary, region.AISelfVal);
  }
}

// Decides whether the candidate may support the main stack in the current operation: it must be
// uncommitted, independent, near enough and clearly weaker. Without a running operation the answer
// is no.
bool TAIEngine::IsAuxiliaryFit(TGroup& main, TGroup& candidate) {
  if (!OperationCall) return false;
  const TAIOperationCall& call = *OperationCall;
  if (MaxLockOf(candidate) >= CommittedLock) return false;
  if (!candidate.IsIndependent() || candidate.IsLeadersOnly()) return false;
  const int32_t power = candidate.GetPower();
  if (power == 0) return false;
  // A stack held as reserve artillery is released only for a region where HasEnemyStruc holds.
  if (candidate.Agendas && candidate.Agendas->GetBest(agReserveArty)) {
    const TRegionCmns* commons = Commons(*this);
    if (!commons || !commons->HasEnemyStruc(call.Faction->UID, call.Region->UID, true)) return false;
  }
  const double reach = DaysPerTurn * PairTravelPercent / 100.0;
  TRegion* mainRegion = call.Faction->Regions->Fetch(main.StartSubSpace, true);
  // If the main stack's region has no record, this route counts as impassable and the distance to
  // the target alone decides.
  const int32_t toMain = mainRegion ? GetPathCost(candidate, *mainRegion, true, false, false) : ImpassableCost;
  // Being within half a turn of either the main stack or the target is enough; with 7 days a turn
  // that is a cost of at most 3.5.
  if (toMain > reach && GetPathCost(candidate, *call.Region, true, false, false) > reach) return false;
  // Keeps the helper to about two thirds of the main stack's power: beside a main stack of 300, at
  // most 198.
  if (power > main.GetPower() * PairPowerPercent / 100.0) return false;
  return true;
}

void TAIEngine::AddAuxiliaryAgenda(TGroup& main, TGroup& auxiliary, int32_t value) {
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = auxiliary.UID;
  desc.Kind = agMergeSlave;
  desc.BaseValue = value;
  // The helper is sent to where the main stack starts, not to the region of the operation.
  desc.TargetRegionUID = main.StartSubSpace;
  desc.Lock = AuxiliaryLock;
  desc.Fitness = OperationCall ? OperationCall->BestFitness : 0;
  // Start and end are the same turn, so the agenda spans the current turn alone.
  desc.StartTurn = desc.EndTurn = CurrentTurnOf(*this);
  desc.TargetFactionUID = main.FactionUID;
  const TUnit* unit = main.PickUnitForDamage();
  desc.TargetUnitUID = unit ? unit->UID : -1;
  desc.MasterGroupUID = auxiliary.UID;
  AgendasOf(auxiliary).AddFromDesc(desc);
}

// Adds a one-turn agenda that ties the stack to the target stack's region, faction and a unit of
// it. A fitness of -1 asks for one derived from the distance between the two; any other value is
// taken as given.
void TAIEngine::AddMergeAgenda(TGroup& stack, TGroup& target, int32_t kind, int32_t baseValue, int32_t lock,
                               int32_t fitness) {
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = stack.UID;
  desc.Kind = kind;
  desc.BaseValue = baseValue;
  desc.TargetRegionUID = target.StartSubSpace;
  desc.Lock = lock;
  desc.Fitness = fitness == -1 ? ScaledDistanceFitness(target.StartSubSpace, stack.StartSubSpace) : fitness;
  desc.StartTurn = desc.EndTurn = CurrentTurnOf(*this);
  desc.TargetFactionUID = target.FactionUID;
  const TUnit* unit = target.PickUnitForDamage();
  desc.TargetUnitUID = unit ? unit->UID : -1;
  AgendasOf(stack).AddFromDesc(desc);
}

// The counterpart of AddMergeAgenda for a plain region, with no target stack, faction or unit set.
// Here too a fitness of -1 is replaced by the distance-based one, so -1 cannot be passed as a real
// fitness.
void TAIEngine::AddRegionAgenda(TGroup& stack, int32_t regionUID, int32_t kind, int32_t baseValue, int32_t lock,
                                int32_t fitness) {
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = stack.UID;
  desc.Kind = kind;
  desc.BaseValue = baseValue;
  desc.TargetRegionUID = regionUID;
  desc.Lock = lock;
  desc.Fitness = fitness == -1 ? ScaledDistanceFitness(stack.StartSubSpace, regionUID) : fitness;
  desc.StartTurn = desc.EndTurn = CurrentTurnOf(*this);
  AgendasOf(stack).AddFromDesc(desc);
}

// Sums one measure over the stacks committed to the region. The two flags choose stacks listed in
// the region, stacks that start elsewhere, or both; with neither set the result is 0.
int32_t TAIEngine::GetCommittedForce(TFaction& faction, int32_t regionUID, const TAgendaKindSet& kinds,
                                     int32_t measure, int32_t stackKind, bool inRegion, bool elsewhere) {
  int64_t total = 0;
  if (inRegion)
    if (const TRegion* record = faction.Regions->Fetch(regionUID, true))
      for (const TGroup* stack : record->Groups)
        if (stack && IsCommittedTo(*stack, regionUID, kinds, stackKind)) total += StackMeasure(*stack, measure);
  if (elsewhere)
    for (const TGroup* stack : faction.Groups())
      if (stack->StartSubSpace != regionUID && IsCommittedTo(*stack, regionUID, kinds, stackKind))
        total += StackMeasure(*stack, measure);
  // A sum beyond the 32-bit range is held at its limit rather than wrapping to a small or negative force.
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// One slow unit is enough, and a move ratio of exactly 15 counts as static. An empty stack gives
// false.
bool TAIEngine::HasStaticUnit(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (stack.GetUnit(i)->GetMoveRatio() <= StaticMoveRatio) return true;
  return false;
}

// Uses the same three tests as ListIdleStacks, so the count matches the list in the log; a change
// to one belongs in the other. The count also limits the draws in MainAttackDefence.
int32_t TAIEngine::CountIdleStacks(const TFaction& faction, const TArea& theatre, int32_t kind) {
  int32_t count = 0;
  for (const TGroup* stack : faction.Groups())
    if (!stack->IsLocked(false, 0) && stack->GetKind() == kind && stack->IsInAreaRecord(&theatre)) ++count;
  return count;
}

// Appends without clearing, so the caller has to empty lines first when it is reused between
// theatres.
void TAIEngine::ListIdleStacks(const TFaction& faction, const TArea& theatre, std::vector<std::string>& lines,
                               int32_t kind) {
  for (const TGroup* stack : faction.Groups())
    if (!stack->IsLocked(false, 0) && stack->GetKind() == kind && stack->IsInAreaRecord(&theatre))
      lines.push_back(std::to_string(stack->UID) + " " + stack->GetName() + " (Pow." +
                      std::to_string(stack->GetPower()) + ")");
}

}  // namespace tolk
