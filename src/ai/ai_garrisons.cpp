// Garrisons and holding positions: small stacks, detachments and weakened units become the garrisons of the
// valuable structured regions they stand in, distant stacks are sent to structured regions that still need one,
// stacks are proposed to hold where the ground defends them, and the garrisons of one region are gathered.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_enemy_presence.h"
#include "ai/ai_engine.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t GarrisonMaxBaseValue = 500;
constexpr int32_t GarrisonLooseLock = 50;   // the theatre's land ratio is above 1.0
constexpr int32_t GarrisonFirmLock = 100;   // otherwise
constexpr int32_t GarrisonWalkMaxLock = 100;  // steps 2 and 3 take only stacks below it
constexpr int32_t DistantMaxPickLock = 100;
constexpr int32_t DistantMaxStackLock = 50;
constexpr int32_t WeakMilitiaCondition = 40;
constexpr int32_t WeakLineCondition = 35;
constexpr int32_t WeakGarrisonPosture = 2;
constexpr int32_t KeepPositionLock = 50;
constexpr int32_t KeepPositionPosture = 1;
constexpr int32_t KeepPositionPeaceBonus = 50;
// The enemy stacks that put pressure on a held position: not passive, outside any structure, with units that are
// neither leaders only nor support.
constexpr int32_t KeepPositionEnemyFilter = 53;

TRegionCmns* GarrisonCommons(const TAIEngine& engine) {
  return engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr;
}

int32_t GarrisonAIValue(const TAIEngine& engine, TFaction& faction, int32_t regionUID, bool bestOfAll) {
  const TRegionCmns* commons = GarrisonCommons(engine);
  return commons ? commons->GetRegionAIValue(&faction, regionUID, bestOfAll) : 0;
}

int32_t GarrisonLockFor(const TArea& theatre) {
  return theatre.LandRatio > 1.0 ? GarrisonLooseLock : GarrisonFirmLock;
}

// The stack holds a combat unit of class 0.
bool HasRegularUnit(const TGroup& stack) {
  TCodeSet regulars;
  regulars.set(UnitClassRegular);
  return stack.CountUnitsOfClasses(regulars, false) > 0;
}

bool HasGarrisonHoldOrRecovery(const TGroup& stack) {
  return stack.Agendas && stack.Agendas->HasKinds({agGarrison, agRecover, agKeepPosition});
}

bool HasGarrisonAgenda(const TGroup& stack) { return stack.Agendas && stack.Agendas->HasKinds({agGarrison}); }

// The stacks every garrison walk starts from: standing in the theatre's core regions, land, free to move and with
// a combat unit.
bool IsFreeLandStackOfTheatre(const TGroup& stack, const TArea& theatre) {
  return theatre.InAIRegions(stack.StartSubSpace) && stack.GetKind() == LandKind && !stack.IsLocked(true, 0) &&
         stack.CountCombatUnits(false) >= 1;
}

// A region worth a garrison at all: the faction has a structure there, it is not already garrisoned above its
// need and it has some strategic interest.
bool IsGarrisonRegion(const TRegion& region, int32_t aiValue) {
  return region.HasStructures() && region.AssignedPower <= region.AINeed && aiValue != 0;
}

int32_t PowerAboveAverage(const TGroup& stack) {
  return static_cast<int32_t>(static_cast<int64_t>(stack.GetPower()) - stack.GetAvgCombatPower());
}

}  // namespace

bool TAIEngine::IsGarrisonThreatened(const TArea& theatre, const TRegion& region) {
  // Without land power of its own the faction has a ratio of 0, and the threshold grows without bound as the
  // ratio falls: no threat counts as one then, instead of a division by zero.
  if (!(theatre.LandRatio > 0.0)) return false;
  return region.AIThreat > GarrisonThreatBase / theatre.LandRatio;
}

TAIAgenda* TAIEngine::AddObjectiveGarrison(TGroup& stack, TRegion& region, int32_t fitness, int32_t lock,
                                           int32_t posture, bool book) {
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = stack.UID;
  desc.Kind = agGarrison;
  desc.BaseValue = std::min(GarrisonMaxBaseValue, region.AISelfVal);
  desc.TargetRegionUID = region.UID;
  desc.Fitness = fitness;
  desc.Lock = lock;
  desc.Posture = posture;
  desc.StartTurn = desc.EndTurn = GameSim ? GameSim->CurrentTurn : 0;
  TAIAgenda* agenda = AgendasOf(stack).AddFromDesc(desc);
  if (book) {
    const int64_t power = stack.GetPower();
    region.AssignedPower = ClampToInt32(static_cast<int64_t>(region.AssignedPower) + power);
    region.AINeed = static_cast<int32_t>(std::max<int64_t>(0, region.AINeed - power));
  }
  return agenda;
}

// What the small stacks' and the detachments' walks ask of a stack, kept by its place in the faction's list with
// the stack (and its UID) it was given for: whether it is a free land stack of the theatre, and for the small
// stacks' walk whether it is also no headquarters and neither raiders nor scouts.
struct TAIEngine::TGarrisonFit {
  enum : int8_t { Unasked, Unfit, PlaceFits, Fits };
  const TGroup* Stack = nullptr;
  int32_t StackUID = -1;
  int8_t Free = -1;  // whether it is a free land stack of the theatre; -1 until asked
  int8_t Fit = Unasked;
};

namespace {

// The entry kept for the stack at the place, made afresh when it was kept for another stack or none.
TAIEngine::TGarrisonFit& GarrisonFitAt(std::vector<TAIEngine::TGarrisonFit>& kept, size_t place, const TGroup& stack) {
  if (place >= kept.size()) kept.resize(place + 1);
  TAIEngine::TGarrisonFit& fit = kept[place];
  if (fit.Stack != &stack || fit.StackUID != stack.UID) fit = {&stack, stack.UID, -1, TAIEngine::TGarrisonFit::Unasked};
  return fit;
}

// A region's AI value for the faction as the garrison walks read it, kept for the rest of the phase. The value reads
// the region's victory points, structures and block, and the faction's objectives, capital and weights, none of which
// the walks change (they give agendas, book needs and split stacks). A value whose working-out wrote a line is not
// kept, so that asking again writes it again.
constexpr int64_t GarrisonValueUnknown = std::numeric_limits<int64_t>::min();

int32_t KeptGarrisonAIValue(const TAIEngine& engine, TFaction& faction, std::vector<int64_t>& values,
                            int32_t regionUID) {
  const bool keepable = regionUID >= 0 && static_cast<size_t>(regionUID) < values.size();
  if (keepable && values[static_cast<size_t>(regionUID)] != GarrisonValueUnknown)
    return static_cast<int32_t>(values[static_cast<size_t>(regionUID)]);
  const uint64_t lines = LogLinesAdded;
  const int32_t value = GarrisonAIValue(engine, faction, regionUID, false);
  if (keepable && LogLinesAdded == lines) values[static_cast<size_t>(regionUID)] = value;
  return value;
}

bool GarrisonFreeLandStack(TAIEngine::TGarrisonFit& fit, const TGroup& stack, const TArea& theatre) {
  if (fit.Free < 0) fit.Free = IsFreeLandStackOfTheatre(stack, theatre) ? 1 : 0;
  return fit.Free == 1;
}

}  // namespace

bool TAIEngine::GarrisonObjectives(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0) return true;
  return RunPhase("GarrisonObjectives", "_GAO_", false, [&] {
    // Whether each stack is a free land stack of the theatre is asked once for the small stacks' walk and the
    // detachments' walk after it: the small stacks' walk makes, frees, moves, locks or changes the units of no
    // stack, and the detachments' walk asks again only of a stack it split (the detachments are new stacks).
    std::vector<TGarrisonFit> kept(static_cast<size_t>(std::max(0, faction.GroupCount())));
    // Both walks read the AI value of each stack's region, the same for every stack standing there.
    std::vector<int64_t> regionValues(static_cast<size_t>(RegionDefs ? std::max(0, RegionDefs->Count()) : 0),
                                      GarrisonValueUnknown);
    GarrisonSmallStacks(faction, theatre, kept, regionValues);
    DetachGarrisons(faction, theatre, kept, regionValues);
    GarrisonWeakenedUnits(faction, theatre);
    return true;
  });
}

void TAIEngine::GarrisonSmallStacks(TFaction& faction, TArea& theatre, std::vector<TGarrisonFit>& kept,
                                    std::vector<int64_t>& regionValues) {
  const TRegionCmns* commons = GarrisonCommons(*this);
  // What the walks ask of a stack's units and place, whether it is a free land stack of the theatre, no
  // headquarters, and neither raiders nor scouts, is asked once for both passes: a pass gives stacks agendas and
  // books regions, and makes, frees, moves, locks or changes the units of no stack. Only whether a stack holds a
  // garrison agenda is asked again. Each answer is kept with the stack it was given for.
  enum : int8_t { Unasked = TGarrisonFit::Unasked, Unfit = TGarrisonFit::Unfit, PlaceFits = TGarrisonFit::PlaceFits,
                  Fits = TGarrisonFit::Fits };
  TEnemyPresence enemies(commons, RegionDefs ? RegionDefs->Count() : 0, LandKind);
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack) continue;
      TGarrisonFit& fit = GarrisonFitAt(kept, static_cast<size_t>(i), *stack);
      if (fit.Fit == Unasked)
        fit.Fit = GarrisonFreeLandStack(fit, *stack, theatre) && !stack->IsHQStack() ? PlaceFits : Unfit;
      if (fit.Fit == Unfit || HasGarrisonAgenda(*stack)) continue;
      if (fit.Fit == PlaceFits) fit.Fit = stack->IsRaiderStack() || stack->IsScoutStack() ? Unfit : Fits;
      if (fit.Fit == Unfit) continue;
      NameStackInContext(*stack);
      if (enemies.In(faction.UID, stack->StartSubSpace)) continue;
      if (stack->GetPower() >= aiCMN_CbtPwrBigLine) continue;
      TRegion* region = stack->pStartRegion();
      if (!region) continue;
      const int32_t aiValue = KeptGarrisonAIValue(*this, faction, regionValues, region->UID);
      if (!IsGarrisonRegion(*region, aiValue)) continue;
      const int32_t loyalty = region->GetLoyalty();
      if (!IsGarrisonThreatened(theatre, *region) && loyalty >= LoyalThreshold && aiValue < GarrisonMinAIValue &&
          !stack->IsSingleClass2Unit())
        continue;
      // A disloyal objective wants regulars first; the other stacks may still take it on the second pass.
      if (pass == 0 && commons && commons->IsObjectiveRegion(&faction, region->UID) && !HasRegularUnit(*stack) &&
          loyalty < LoyalThreshold)
        continue;
      const int32_t fitness =
          std::max(GetOperationFitness(faction, theatre, *region, OperationDefence, *stack, 0), GarrisonMinFitness);
      TAIAgenda* agenda = AddObjectiveGarrison(*stack, *region, fitness, GarrisonLockFor(theatre), -1, true);
      AILog({"_GAO_ Step 1", DescribeForAI(*stack), "is garrisoning region", region->UID, region->GetName(), "SelfVal",
             region->AISelfVal});
      if (agenda) AILog({agenda->Describe()});
    }
  }
}

void TAIEngine::DetachGarrisons(TFaction& faction, TArea& theatre, std::vector<TGarrisonFit>& kept,
                                std::vector<int64_t>& regionValues) {
  for (int32_t j = 0; j < 2; ++j) {
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack) continue;
      TGarrisonFit& fit = GarrisonFitAt(kept, static_cast<size_t>(i), *stack);
      if (!GarrisonFreeLandStack(fit, *stack, theatre)) continue;
      if (HasGarrisonHoldOrRecovery(*stack) || MaxLockOf(*stack) >= GarrisonWalkMaxLock) continue;
      NameStackInContext(*stack);
      TRegion* region = stack->pStartRegion();
      if (!region) continue;
      const int32_t aiValue = KeptGarrisonAIValue(*this, faction, regionValues, region->UID);
      if (!IsGarrisonRegion(*region, aiValue)) continue;
      const int32_t loyalty = region->GetLoyalty();
      if (!IsGarrisonThreatened(theatre, *region) && loyalty >= LoyalThreshold && aiValue < GarrisonMinAIValue)
        continue;
      const int32_t combat = stack->CountCombatUnits(false);
      if (combat < 2 || PowerAboveAverage(*stack) < region->AIThreat) continue;
      TSplitOrder order;
      InitSplitOrder(order);
      order.LineCount = 1;
      order.LineKeep = 1;
      order.ArtilleryCount = theatre.LandRatio * 100 < DetachArtyRatio ? 1 : 0;
      order.ArtilleryKeep = std::max(1, combat / DetachSupportShare);
      order.SupplyCount = theatre.LandRatio * 100 < DetachSupplyRatio ? 1 : 0;
      order.SupplyKeep = std::max(1, combat / DetachSupportShare);
      order.Class0Count = loyalty >= LoyalThreshold ? 0 : 1;
      order.MaxPercent = j == 0 ? DamagedCondition : 100;
      order.StrengthMode = false;
      order.LeaderMode = false;
      order.MaxPower = aiCMN_CbtPwrBigLine - 1;
      // A split changes the units of the stack split: it is asked again.
      kept[static_cast<size_t>(i)] = TGarrisonFit{};
      TGroup* detachment = stack->Split(order);
      if (!detachment) continue;
      const int32_t fitness = std::max(
          GetOperationFitness(faction, theatre, *region, OperationDefence, *detachment, 0), GarrisonMinFitness);
      TAIAgenda* agenda = AddObjectiveGarrison(*detachment, *region, fitness, GarrisonLockFor(theatre), -1, true);
      AILog({"_GAO_ Step 2", DescribeForAI(*detachment), "is garrisoning region", region->UID, region->GetName(),
             "New PickVal", region->PickValue});
      if (agenda) AILog({agenda->Describe()});
    }
  }
}

void TAIEngine::GarrisonWeakenedUnits(TFaction& faction, TArea& theatre) {
  TCodeSet lineClasses;
  for (int32_t c : {0, 3, 4}) lineClasses.set(static_cast<size_t>(c));
  // Only the stacks present before the walk: the garrisons it makes are garrisons already.
  const int32_t count = faction.GroupCount();
  for (int32_t i = 0; i < count; ++i) {
    TGroup* stack = faction.GetGroup(i);
    if (!stack || !theatre.InAIRegions(stack->StartSubSpace) || stack->GetKind() != LandKind ||
        stack->IsLocked(true, 0))
      continue;
    TRegion* region = stack->pStartRegion();
    if (!region || !region->HasStructures()) continue;
    if (HasGarrisonHoldOrRecovery(*stack) || MaxLockOf(*stack) >= GarrisonWalkMaxLock) continue;
    if (!region->GetCityScapeStruc() || stack->GetCmdPenalty() <= 0) continue;
    NameStackInContext(*stack);
    // The weakened units, the militia first; the last unit always stays, so the stack is never emptied.
    std::vector<TUnit*> weakened;
    const auto collect = [&](bool militia) {
      for (int32_t u = 0; u < stack->Count(); ++u) {
        if (static_cast<int32_t>(weakened.size()) >= stack->Count() - 1) return;
        TUnit* unit = stack->GetUnit(u);
        if (!unit || std::find(weakened.begin(), weakened.end(), unit) != weakened.end()) continue;
        const int32_t unitClass = unit->GetClass();
        const bool eligible = militia ? unitClass == UnitClassMilitia
                                      : unitClass >= 0 && lineClasses.test(static_cast<size_t>(unitClass));
        if (!eligible) continue;
        const int32_t condition = unit->GetConditionPct(true);
        if (condition > (militia ? WeakMilitiaCondition : WeakLineCondition)) continue;
        weakened.push_back(unit);
        AILog({"Adding", unit->UID, unit->GetName(), unit->GetPower(), condition});
      }
    };
    collect(true);
    collect(false);
    if (weakened.empty()) continue;
    const bool inCity = stack->InStructure != 0;
    TGroup* garrison = faction.CreateGroup(region, -2, WeakGarrisonPosture, inCity, stack->Entrenchment,
                                           stack->GetKind(), std::string(GeneratedNameRequest));
    if (!garrison) continue;
    // Both stacks are recomputed once, after all the moves.
    for (TUnit* unit : weakened) garrison->AddUnit(unit, 0);
    stack->Update(4);
    garrison->Update(4);
    garrison->UpdateName();
    AddObjectiveGarrison(*garrison, *region, 100, GarrisonLooseLock, WeakGarrisonPosture, false);
    AILog({"_GAO_ Step 3", garrison->UID, garrison->GetName(), "in region", stack->GetStartRegionName(),
           "will garrison weakened units in region", region->GetName(), "% Health", garrison->GetAvgStrengthPct(false),
           "% Cohesion", garrison->GetAvgCohesionPct()});
  }
}

bool TAIEngine::DistantGarrison(TFaction& faction, TArea& theatre) {
  if (theatre.OwnPowLand == 0 && faction.GetFactionKind() != 0) return true;
  return RunPhase("DistantGarrison", "_DGA_", false, [&] {
    // The regions of the widened theatre that want a garrison, drawn by their strategic value.
    TDoubleList candidates;
    for (int32_t r = 0; r < theatre.Count(); ++r) {
      const int32_t uid = theatre.Get(r);
      TRegion* region = faction.Regions->Fetch(uid, false);
      if (!region || !region->HasStructures() || region->AINeed < region->AssignedPower) continue;
      if (GarrisonAIValue(*this, faction, uid, false) == 0) continue;
      if (!IsGarrisonThreatened(theatre, *region) && region->GetLoyalty() >= LoyalThreshold) continue;
      candidates.Add(uid, region->AISelfVal);
    }
    TIntList scaled;
    scaled.CopyFrom(candidates.Values());
    scaled.ScaleToMax(100);
    TRandomBag bag;
    for (int32_t c = 0; c < candidates.Count(); ++c)
      bag.Add(candidates.Keys().Get(c), false, std::max(1, scaled.Get(c)));

    TIntList excluded;
    while (bag.Count() > 0) {
      const int32_t uid = bag.Pick(true, true);
      TRegion* region = faction.Regions->Fetch(uid, false);
      if (!region) continue;
      excluded.Clear();
      for (;;) {
        TGroup* stack = PickGroup(faction, nullptr, *region, DistantPickRadius, LandKind, DistantMaxPickLock, {},
                                  pgcSqrtPower | pgcTravelToTarget, &excluded);
        if (!stack) break;
        excluded.Add(stack->UID);
        NameStackInContext(*stack);
        if (!stack->IsIndependent() || stack->IsRaiderStack() || stack->IsScoutStack() || HasGarrisonAgenda(*stack))
          continue;
        const TRegion* home = stack->pStartRegion();
        if (PowerAboveAverage(*stack) < (home ? home->AIThreat : 0) || MaxLockOf(*stack) > DistantMaxStackLock)
          continue;
        TGroup* garrison = nullptr;
        if (stack->GetPower() < aiCMN_CbtPwrBigLine && stack->CountSupportUnits(false) <= 1) {
          garrison = stack;
        } else {
          TSplitOrder order;
          InitSplitOrder(order);
          order.LineCount = 1;
          order.LineKeep = 1;
          order.MaxPercent = 100;
          order.StrengthMode = false;
          order.LeaderMode = false;
          order.ArtilleryCount = theatre.LandRatio * 100 < DetachArtyRatio ? 1 : 0;
          order.ArtilleryKeep = 1;
          order.SupplyCount = theatre.LandRatio * 100 < DetachSupplyRatio ? 1 : 0;
          order.SupplyKeep = 1;
          order.Class0Count = region->GetLoyalty() >= LoyalThreshold ? 0 : 1;
          order.MaxPower = aiCMN_CbtPwrBigLine - 1;
          order.OnlyClass2 = true;
          garrison = stack->Split(order);
          if (!garrison) {
            order.OnlyClass2 = false;
            garrison = stack->Split(order);
          }
        }
        if (!garrison) continue;
        const int32_t fitness = GetOperationFitness(faction, theatre, *region, OperationDefence, *garrison, 0);
        if (fitness != 0) {
          TAIAgenda* agenda = AddObjectiveGarrison(*garrison, *region, fitness, GarrisonLockFor(theatre), -1, true);
          if (agenda) AILog({agenda->Describe()});
          AILog({"_DGA_", DescribeForAI(*garrison), "will garrison region", uid, region->GetName()});
          break;
        }
        // A detachment that cannot reach the region is never left without an agenda: it goes back.
        AILog({"DistantGarrison", "RollBack of", DescribeForAI(*garrison), "Fitness 0 toward", uid, region->GetName(),
               "can be a PF problem"});
        if (garrison != stack) stack->AddGroup(garrison, true, false);
      }
    }
    return true;
  });
}

int32_t TAIEngine::KeepPositionPressure(TFaction& faction, TRegion& region) {
  const TRegionCmns* commons = GarrisonCommons(*this);
  if (!commons) return 0;
  if (commons->GetEnemyGroupsNb(LandKind, faction.UID, false, KeepPositionEnemyFilter, region.UID) <= 0) return 0;
  // With no protection per entrenchment level every entrenched stack would have a factor of 0: the stacks then
  // count at their plain power rather than at a division by zero.
  return commons->GetEnemyPower(&faction, region.UID, cbtProtCoef > 0, false, LandKind);
}

bool TAIEngine::KeepPosition(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || !AIFullLib) return true;
  AILog({" "});
  // A failure is logged by the frame; the phase still answers true, as it does when it finds nothing to hold.
  RunPhase("KeepPosition", "_KPP_", false, [&] {
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !IsFreeLandStackOfTheatre(*stack, theatre) || stack->IsRaiderStack()) continue;
      TRegion* region = stack->pStartRegion();
      if (!region) continue;
      NameStackInContext(*stack);
      if (region->LocalRatio * 100 > KeepPosMaxRatio) continue;
      const TStructure* fort = region->GetFort();
      if (!fort && static_cast<int64_t>(stack->Entrenchment) * 2 <= faction.GetMaxEntrench() &&
          region->LocalRatio * 100 < KeepPosMinRatio)
        continue;
      int64_t defence = 100 + static_cast<int64_t>(stack->Entrenchment) * KeepPosEntrenchBonus;
      if (fort) defence += static_cast<int64_t>(fort->Level) * KeepPosFortBonus;
      if (const TSubUnit* leader = stack->GetLeader())
        defence += static_cast<int64_t>(leader->Defensive()) * cbtLeaderBonus;
      defence += stack->GetAvgDefFireMod(region->UID) - 100;
      int64_t pressure = KeepPositionPressure(faction, *region);
      const int32_t value = GarrisonAIValue(*this, faction, region->UID, true);
      if (value > 0) defence += static_cast<int64_t>(value) * KeepPosValueBonus;
      if (AtPeace) defence += KeepPositionPeaceBonus;
      region->UpdateNeighbors(true);
      const int64_t power = stack->GetPower();
      for (const TRegion* neighbour : region->Neighbors) {
        if (!neighbour) continue;
        const int32_t neighbourValue = GarrisonAIValue(*this, faction, neighbour->UID, true);
        if (neighbourValue > 0) defence += static_cast<int64_t>(neighbourValue) * KeepPosNeighbourBonus;
        if ((static_cast<int64_t>(neighbour->AIOppPower) - neighbour->AIOwnPower) * 100 >=
            power * KeepPosNeighbourShare)
          pressure += static_cast<int64_t>(
              std::nearbyint(static_cast<double>(neighbour->AIOppPower) * KeepPosNeighbourShare / 100.0));
      }
      TAIADesc desc;
      ResetAIADesc(desc);
      desc.OwnerGroupUID = stack->UID;
      desc.Kind = agKeepPosition;
      const double held = static_cast<double>(std::min(power, pressure) + AIBaseValue) * defence / 100.0;
      desc.BaseValue = ClampToInt32(static_cast<int64_t>(std::nearbyint(held)) / 2);
      desc.TargetRegionUID = stack->StartSubSpace;
      desc.Fitness = static_cast<int32_t>(std::min(100.0, std::nearbyint(region->LocalRatio * 100)));
      desc.Lock = KeepPositionLock;
      desc.Posture = KeepPositionPosture;
      desc.StartTurn = desc.EndTurn = GameSim ? GameSim->CurrentTurn : 0;
      if (TAIAgenda* agenda = AgendasOf(*stack).AddFromDesc(desc)) AILog({agenda->Describe()});
    }
    return true;
  });
  return true;
}

bool TAIEngine::GatherGarrisons(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0) return false;
  // The frame names this phase in its lines and in a failure's, with the stack under way.
  return RunPhase("GatherGarrisons", "_GTG_", false, [&] {
    for (int32_t r = 0; r < theatre.AIRegions.Count(); ++r) {
      const int32_t uid = theatre.AIRegions.Get(r);
      TRegion* region = faction.Regions->Fetch(uid, false);
      if (!region) continue;
      std::vector<int32_t> garrisons;
      for (const TGroup* stack : region->Groups)
        if (stack && stack->GetKind() == LandKind && HasGarrisonAgenda(*stack) && !HasStaticUnit(*stack))
          garrisons.push_back(stack->UID);
      if (garrisons.size() < 2) continue;
      TGroup* keeper = faction.GetGroupByUID(garrisons.front(), true);
      if (!keeper) continue;
      // Merging frees the merged stacks, so each is looked up again by its UID.
      for (size_t g = 1; g < garrisons.size(); ++g) {
        TGroup* other = faction.GetGroupByUID(garrisons[g], true);
        if (!other || !other->IsIndependent()) continue;
        NameStackInContext(*other);
        keeper->SetEntrenchment(std::max(keeper->Entrenchment, other->Entrenchment));
        keeper->AddGroup(other, true, false);
      }
      AILog({"_GTG_", DescribeForAI(*keeper), "is garrisoning", uid, region->GetName(), "having agregated",
             static_cast<int32_t>(garrisons.size()) - 1, "other(s) group(s)."});
    }
    return true;
  });
}

}  // namespace tolk
