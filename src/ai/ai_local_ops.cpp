// The theatre phases that act on the enemy stacks and on the faction's worn stacks close by: damaged units sent to
// recover, a superior group mustered against each strong enemy, local attacks on weak enemy regions next door, and
// the march modes a stack sent to a region takes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/dates.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/map_anchors.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t RecoverKindCriteria = rpcSupply + rpcTravel + rpcLowThreat + rpcSelfVal;  // 676
constexpr int32_t NearTargetCriteria = rpcAddAllLand + rpcTravel + rpcSelfVal;             // 545
constexpr int32_t FarTargetCriteria = rpcEnemyStruc + rpcTravel + rpcSelfVal;              // 33312
constexpr int32_t MasterHQCriteria = pgcHQPower + pgcTravelToTarget;                       // 8194
constexpr int32_t PowerCriteria = pgcPower + pgcTravelToTarget;                            // 18
constexpr int32_t RecoverBaseValue = 100;
constexpr int32_t RecoverLock = 50;
constexpr int32_t LocalAttackLock = 50;
constexpr int32_t LocalAttackMinValue = 100;
constexpr int32_t LocalAttackMaxValue = 500;
constexpr int32_t LocalAttackMinFitness = 50;
// Lock written into the agendas of masters and slaves alike. It stands above MasterMaxPickLock,
// the limit that masters and recruits are tested against.
constexpr int32_t InterceptLock = 200;
constexpr int32_t MasterMaxPickLock = 100;
constexpr int32_t PickByHits = 2;  // PickUnitOfClasses: weighted by hits
constexpr int32_t LeaderStrategicMin = 3;
constexpr int32_t DetachmentSteps = 3;
// The enemy value around a target counts its locked units by these percentages of their lock.
constexpr int32_t LockShares[5] = {10, 25, 50, 75, 100};

// Precondition: the engine has a GameSim with its RegionCmns, as both are dereferenced untested.
// LocalOpsTurn below, by contrast, answers 0 without a game.
TRegionCmns& LocalOpsCommons(const TAIEngine& engine) { return *engine.GameSim->RegionCmns; }

int32_t LocalOpsTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

// A stack whose units are carried by a fleet moves with the fleet: the phases leave it alone.
bool IsCarriedByFleet(TGroup& stack) {
  // The two link states that count as carried; a stack in any other state is examined like one
  // standing on its own.
  const int32_t state = stack.GetLinkState();
  return state == lsCarriedFree || state == lsTransported;
}

// The health the damaged-unit phase reads: the lower of strength and, with cohesion, cohesion.
int32_t DamagedHealth(const TGroup& stack) {
  // Without the cohesion rule, strength alone decides. With it, a stack at 80% strength and 45%
  // cohesion reads as 45, so either kind of wear can send it to recover.
  int32_t health = stack.GetAvgStrengthPct(true);
  if (rulCohesion) health = std::min(health, stack.GetAvgCohesionPct());
  return health;
}

// A stack without a leader reads as 0 and so fails the "above LeaderStrategicMin" tests below,
// which let a master wait for its recruits or a slave seek the enemy by itself.
int32_t LeaderStrategic(const TGroup& stack) {
  const TSubUnit* leader = stack.GetLeader();
  return leader ? leader->Strategic() : 0;
}

// The unit that an agenda names as its target; -1 stands for no unit when the stack can offer
// none.
int32_t UnitUIDForDamage(const TGroup& stack) {
  const TUnit* unit = stack.PickUnitForDamage();
  return unit ? unit->UID : -1;
}

// Agendas may be null, which counts as having no Defend agenda.
bool HasDefendAgenda(const TGroup& stack) { return stack.Agendas && stack.Agendas->HasKinds({agDefend}); }

}  // namespace

int32_t TAIEngine::DamageThreshold(double landRatio) {
  // At a ratio of 1.0 the result is exactly DamagedBase. At 1.5 half of DamagedSlope is added, at
  // 0.5 half of it is taken off. The result is not clamped here, so an extreme ratio can carry it
  // outside 0 to 100.
  return static_cast<int32_t>(std::nearbyint(DamagedSlope * (landRatio - 1.0))) + DamagedBase;
}

// ---- Damaged units ----

bool TAIEngine::DetachDamagedUnits(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0) return true;
  // Worked out once, so that every stack of the theatre is measured against the same bar during
  // the pass.
  const int32_t threshold = DamageThreshold(theatre.LandRatio);
  // The phase reports success whatever happened: a failure is logged and the pass goes on.
  RunPhase(TPhaseLines{"TAIEngine.DetachDamagedUnits", "Detach Damaged Units (_DDU_)", "Ended Damaged Units"}, [&] {
    PhaseContext = "Init";
    // The stacks split off here are appended to the list: walking from the end, none of them is examined again.
    for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack) continue;
      NameStackInContext(*stack, "Checking ");
      // Only unlocked land stacks that stand in the theatre and are not carried by a fleet go on
      // from here.
      if (stack->GetKind() != LandKind || IsCarriedByFleet(*stack) || !theatre.InAIRegions(stack->StartSubSpace) ||
          stack->IsLocked(true, 0))
        continue;
      const int32_t health = DamagedHealth(*stack);
      // DamagedMax is a ceiling independent of the threshold: however high the land ratio pushes
      // the threshold, a stack at or above this health is left alone.
      if (health >= DamagedMax) continue;

      TGroup* recovering = nullptr;
      // Three outcomes. With a threshold of 40, an independent stack of health 55 is only asked to
      // split off its worn units; a stack of health 55 that is not independent is left whole and
      // skipped; a stack of health 40 or less goes to recover as it stands, independent or not.
      if (threshold < health && stack->IsIndependent()) {
        TSplitOrder order;
        InitSplitOrder(order);
        // Both counts are set to the size of the whole stack so that they do not narrow the
        // choice; MaxPercent is the limit meant to pick out the worn units.
        order.LineCount = stack->Count();
        order.ArtilleryCount = stack->Count();
        order.MaxPercent = threshold;
        order.StrengthMode = false;
        order.LeaderMode = false;
        recovering = stack->Split(order);
        if (recovering) {
          AILog({"_DDU_", recovering->GetName(), "created in region", recovering->GetStartRegionName(), "with",
                 recovering->Count(), "unit(s), Health:", recovering->GetAvgStrengthPct(true), "%"});
          AILog({"_DDU_", stack->GetName(), stack->UID, "has now", stack->Count(), "units, Health:",
                 stack->GetAvgStrengthPct(true), "%"});
        }
      } else if (threshold >= health) {
        recovering = stack;
      }
      // Null here means either that the split yielded nothing or that the stack was too healthy to
      // go whole and not independent enough to be split.
      if (!recovering) continue;

      NameStackInContext(*recovering, "Recover ");
      // Measured again because the stack may be the new detachment, whose average differs from its
      // parent's. This value, not the earlier one, sets the agenda's fitness.
      const int32_t after = DamagedHealth(*recovering);
      // This only warns: a detachment whose average lies above the threshold still goes on to look
      // for a place to rest.
      if (after > threshold)
        AILog({"_DDU_ Erroneous logic for group", recovering->UID, recovering->GetName(),
               "too healthy/Too much cohesion"},
              LogWarning);

      TRegion* here = recovering->pStartRegion();
      if (!here) continue;
      TRegion* rest = nullptr;
      // The stack rests where it stands only when the supply rule is at least 2 and the region
      // still has stock beyond its reserve. Otherwise a region is sought around it, one radius
      // after another, and the first radius that yields one ends the search.
      if (rulSupply < 2 || here->GetStockAfterReserve(0) < 1) {
        for (int32_t radius : {RecoverRadius1, RecoverRadius2, RecoverRadius3}) {
          rest = PickRegionAround(*this, faction, here->UID, radius, recovering, RecoverKindCriteria, nullptr);
          if (rest) break;
        }
      } else {
        rest = here;
      }
      if (!rest) continue;

      TAIADesc desc;
      ResetAIADesc(desc);
      desc.OwnerGroupUID = recovering->UID;
      desc.Kind = agRecover;
      desc.BaseValue = RecoverBaseValue;
      desc.TargetRegionUID = rest->UID;
      // The worse the health, the fitter the agenda: health 30 gives 70, health 90 gives 10.
      desc.Fitness = 100 - after;
      desc.Lock = RecoverLock;
      // Start and end are the same turn, so the agenda covers the current turn only and a later
      // pass has to judge the stack afresh.
      desc.StartTurn = desc.EndTurn = LocalOpsTurn(*this);
      // LocalRatio is a fraction and RecoverSafeRatio a percentage, hence the factor of 100. Below
      // the safe ratio the stack recovers in a defensive posture instead of a passive one.
      desc.Posture = rest->LocalRatio * 100 >= RecoverSafeRatio ? psPassive : psDefensive;
      AgendasOf(*recovering).AddFromDesc(desc);
      AILog({"_DDU_, Standard Recover segment: Group", recovering->UID, recovering->GetName(), "in region",
             recovering->GetStartRegionName(), "will recover in region", rest->GetName(), "% Health",
             recovering->GetAvgStrengthPct(true), "% Cohesion", recovering->GetAvgCohesionPct()});
    }
    return true;
  });
  return true;
}

// ---- Superior groups ----

bool TAIEngine::MakeSuperiorGroup(TFaction& faction, TArea& theatre) {
  if (theatre.OwnPowLand == 0 || FullPeace) return true;
  return RunPhase(
      TPhaseLines{"TAIEngine.MakeSuperiorGroup", "Entering Make Superior Group (_MSG_)", "Ended Make Superior Group",
                  true, true},
      [&] {
        if (theatre.LandRatio * 100 < SuperiorMinRatio) {
          // Too weak to take anyone on: one line, and the phase ends without its closing line.
          AILog({"_MSG_", "0 Iteration planned, Make Superior Group Ended"});
          PhaseEndsSilently = true;
          return true;
        }
        PhaseContext = "Theater " + std::to_string(theatre.UID);
        TRegionCmns& commons = LocalOpsCommons(*this);
        const int32_t turn = LocalOpsTurn(*this);
        // A master farther than this from the enemy would come too late; compared in 64 bits as cost x 100.
        const int64_t maxDistance = static_cast<int64_t>(aiMSG_CounterGroupMaxDistanceInPercTurn) * DaysPerTurn;
        // Enemies already dealt with during this phase. The enemy search receives the list by
        // pointer, so additions made in one iteration are seen by the next.
        std::vector<TGroup*> handled;
        TIntList exclusion;
        for (int32_t iteration = 0; iteration < SuperiorIterations; ++iteration) {
          TGroup* enemy =
              commons.GetMostPowEnemyGroupSeen(nullptr, 1, &handled, FoWActivated, LandKind, &faction, theatre);
          if (!enemy) break;
          const TRegionCmn* enemyCommon = commons.Get(enemy->StartSubSpace);
          if (enemy->IsLeadersOnly() || (enemyCommon && enemyCommon->BlockState != 0)) continue;
          // Entered before a master is sought, so that an enemy for whom no master or too few
          // recruits are found does not come up again and use up the remaining iterations.
          handled.push_back(enemy);
          // The exclusions belong to one enemy: a stack unsuited as master against the last one
          // may suit this one.
          exclusion.Clear();
          TRegion* enemyRegion = faction.Regions->Fetch(enemy->StartSubSpace, true);
          if (!enemyRegion) continue;

          const int64_t power = enemy->GetPower();
          TIntList around;
          if (RegionDefs) RegionDefs->GetRegionsList(enemyRegion->UID, around, 1, true, nullptr);
          // Locked units count only for the share that goes with their lock, from LockShares, so
          // the sum is an estimate of what can be met around the enemy and not its full strength.
          const int64_t value = commons.GetEnemyUnitsValueInArea(around, faction.UID, LandKind, LockShares[0],
                                                                 LockShares[1], LockShares[2], LockShares[3],
                                                                 LockShares[4]);
          // The enemy's surroundings, its own power and its entrenchment are weighed separately,
          // each by a percentage and each division dropping the fraction. With value 300, power
          // 200, Entrenchment 1 and, for illustration, all weights at 50, the need is 50 + 100 +
          // 100 = 250. The 64-bit operands keep the products from overflowing.
          const int64_t need = (value - power) * SuperiorValueWeight / 100 + power * SuperiorPowerWeight / 100 +
                               power * enemy->Entrenchment * SuperiorEntrenchWeight / 100;

          TGroup* master = nullptr;
          // Each turn of the loop first asks for a stack by the headquarters criteria and falls
          // back on plain power. Every candidate enters the exclusion list before it is tested, so
          // a rejected one is not drawn again and the loop ends once both picks come back empty.
          while (true) {
            TGroup* candidate = PickGroup(faction, nullptr, *enemyRegion, SuperiorMasterRadius, LandKind,
                                          MasterMaxPickLock, {}, MasterHQCriteria, &exclusion);
            if (!candidate)
              candidate = PickGroup(faction, nullptr, *enemyRegion, SuperiorMasterRadius, LandKind,
                                    MasterMaxPickLock, {}, PowerCriteria, &exclusion);
            if (!candidate) break;
            exclusion.Add(candidate->UID);
            // A headquarters stack may have no combat units of its own, as its strength is
            // measured together with its children further down.
            if (!candidate->IsHQStack() && candidate->CountCombatUnits(false) == 0) continue;
            if (!candidate->IsActivated() || candidate->GetAvgConditionPct(true) <= SuperiorMinCondition) continue;
            // Both sides are in hundredths. With a setting of 200 and a turn of 15 days the limit
            // is 3000, so a path cost of 30 passes and 31 does not.
            if (static_cast<int64_t>(GetPathCost(*candidate, *enemyRegion, true, false, false)) * 100 > maxDistance)
              continue;
            // An upper bound only: the master must not be far stronger than needed, while a weak
            // one is accepted and filled up with recruits. With a need of 200 and an overkill of
            // 150, a candidate is accepted up to a power of 300.
            if (need * SuperiorMaxOverkill >= static_cast<int64_t>(candidate->GetPowerWithChildren(1)) * 100 &&
                MaxLockOf(*candidate) < MasterMaxPickLock) {
              master = candidate;
              break;
            }
          }
          if (!master) continue;

          TRegion* masterRegion = master->pStartRegion();
          if (!masterRegion) continue;
          const int32_t masterCost = GetPathCost(*master, *enemyRegion, true, false, false);
          // For a headquarters this starts from its power with children, which is why the child
          // stacks mustered below are not added to the sum again.
          int64_t gathered = master->GetPowerWithChildren(1);
          int32_t arrival = 0;
          std::vector<TGroup*> mustered;
          // Emptied so that stacks turned down as master can still be recruited.
          exclusion.Clear();
          if (master->IsHQStack()) {
            master->GetChildHQStackListInRadius(master->StartSubSpace, mustered, true, 1);
            AILog({"_MSG_", master->GetName(), "recruiting", static_cast<int32_t>(mustered.size()),
                   "adjacent Child HQStacks"});
            // Keeps the children from being recruited a second time and counted twice. A child at
            // or above InterceptLock needs no entry, since the recruit loop turns away anything
            // locked at MasterMaxPickLock or more.
            for (TGroup* child : mustered)
              if (MaxLockOf(*child) < InterceptLock) exclusion.Add(child->UID);
          }
          // Recruits are drawn around the master, not around the enemy, until the need is met. The
          // loop also stops, leaving the need unmet, when no stack is left to pick or the pick
          // holds only leaders.
          while (gathered < need) {
            exclusion.Add(master->UID);
            TGroup* recruit = PickGroup(faction, nullptr, *masterRegion, SuperiorRecruitRadius, LandKind,
                                        MasterMaxPickLock, {}, PowerCriteria, &exclusion);
            if (!recruit || recruit->IsLeadersOnly()) break;
            exclusion.Add(recruit->UID);
            if (MaxLockOf(*recruit) >= MasterMaxPickLock) continue;
            // A recruit stronger than the master with its children is passed over, so the master
            // remains the core of the group.
            if (master->GetPowerWithChildren(1) < recruit->GetPower()) continue;
            if (recruit->GetAvgConditionPct(true) <= SuperiorMinCondition) continue;
            // An independent master does not pull stacks away from a headquarters they are
            // attached to.
            if (master->IsIndependent() && recruit->IsAttachedToHQ()) continue;
            const int32_t toMaster = GetPathCost(*recruit, *masterRegion, true, false, false);
            // The recruit's way to the master and its own way to the enemy may together cost at
            // most twice the master's way to the enemy. With a master cost of 6, a recruit at 5
            // and 7 makes 12 and is taken; at 5 and 8 it makes 13 and is not.
            const int64_t detour =
                static_cast<int64_t>(toMaster) + GetPathCost(*recruit, *enemyRegion, true, false, false);
            if (detour > 2LL * masterCost) continue;
            AILog({"_MSG_", master->GetName(), "recruiting", recruit->UID, recruit->GetName(), "in",
                   recruit->GetStartRegionName()});
            gathered += recruit->GetPower();
            mustered.push_back(recruit);
            // The longest recruit's way to the master, later used as days to wait. Mustered
            // children do not enter it, so it stays 0 for a headquarters that recruited nobody
            // else.
            arrival = std::max(arrival, toMaster);
          }
          AILog({"_MSG_", "gathered", gathered, "cbt pts, needing:", need});
          // No order or agenda has been given yet at this point, so giving up leaves the master
          // and its recruits as they were, free for the next enemy.
          if (gathered < need) {
            AILog({"_MSG_", master->UID, master->GetName(), "abort its operation against", enemy->UID,
                   enemy->GetName(), "not enough forces gathered"});
            continue;
          }

          TAIADesc desc;
          ResetAIADesc(desc);
          desc.OwnerGroupUID = master->UID;
          desc.Kind = agInterceptMaster;
          desc.BaseValue = static_cast<int32_t>(std::nearbyint(power * SuperiorValueFactor / 100.0));
          desc.TargetRegionUID = enemyRegion->UID;
          // Nearer masters are fitter, and the floor keeps a distant one from dropping to a
          // useless or negative value: a cost of 12 gives 88 if SuperiorMinFitness is lower.
          desc.Fitness = std::max(SuperiorMinFitness, 100 - masterCost);
          desc.Lock = InterceptLock;
          desc.StartTurn = desc.EndTurn = turn;
          desc.TargetFactionUID = enemy->FactionUID;
          desc.TargetUnitUID = UnitUIDForDamage(*enemy);
          desc.Posture = psOffensive;
          if (master->IsHQStack()) master->SetOrder(soMarchTogether, true, false);
          if (TAIAgenda* added = AgendasOf(*master).AddFromDesc(desc)) AILog({added->Describe()});

          // A master standing where it is not safe waits for recruits that come from outside its chain, so that
          // they arrive together; one that recruited nobody, or is safe, marches at once.
          if (master->GetPower() != gathered && arrival > 0 && masterRegion->LocalRatio <= 1.0 &&
              LeaderStrategic(*master) > LeaderStrategicMin && !mustered.empty() &&
              !mustered.front()->ShareParentHQ(master)) {
            // The wait is capped at one turn: a recruit 20 days away with a 15-day turn makes the
            // master wait 15.
            arrival = std::min(arrival, DaysPerTurn);
            master->SetOrder(soWait, true, false);
            // A longer wait already set on the master is kept, never shortened.
            master->SpecOrderDays = std::max(arrival, master->SpecOrderDays);
          } else {
            ChooseMarchModes(*master, enemyRegion->UID);
          }
          AILog({"_MSG_ - MASTER", DescribeForAI(*master), "will target (enemy)", enemy->UID, enemy->GetName(),
                 "Pow.:", master->GetPowerWithChildren(1), "vs.", power, "mustered",
                 static_cast<int32_t>(mustered.size()), "other groups"});

          for (TGroup* slave : mustered) {
            TRegion* slaveRegion = slave->pStartRegion();
            const int32_t slaveCost = GetPathCost(*slave, *enemyRegion, true, false, false);
            // The descriptor is shared with the master and the previous slave, so it must be reset
            // before each use or their targets and postures would carry over.
            ResetAIADesc(desc);
            desc.OwnerGroupUID = slave->UID;
            desc.BaseValue = SlaveBaseValue;
            desc.Lock = InterceptLock;
            desc.StartTurn = desc.EndTurn = turn;
            // A slave acts by itself only with an able leader, in a region where its side is the
            // stronger, and under the same parent headquarters as the master. It then gets the
            // same kind of agenda against the same enemy; all others are sent to the master.
            if (LeaderStrategic(*slave) > LeaderStrategicMin && slaveRegion && slaveRegion->LocalRatio > 1.0 &&
                slave->ShareParentHQ(master)) {
              desc.Kind = agInterceptMaster;
              desc.TargetRegionUID = enemyRegion->UID;
              desc.Fitness = 100 - slaveCost;
              desc.TargetFactionUID = enemy->FactionUID;
              desc.TargetUnitUID = UnitUIDForDamage(*enemy);
              desc.Posture = psOffensive;
              AILog({"_MSG_ - SLAVE", DescribeForAI(*slave), "in region", slave->GetStartRegionName(),
                     "will seek target of Master ", enemy->GetName()});
            } else {
              // A child stack of the master's headquarters only keeps pace with it and stays a
              // stack of its own; any other recruit is to merge into the master.
              const bool synchronise = master->IsHQStack() && slave->GetParentHQ() == master;
              desc.Kind = synchronise ? agSynchronize : agMergeSlave;
              desc.TargetRegionUID = master->StartSubSpace;
              desc.Fitness = std::max(0, 100 - slaveCost);
              desc.TargetFactionUID = master->FactionUID;
              desc.TargetUnitUID = UnitUIDForDamage(*master);
              desc.Posture = psDefensive;
              AILog({synchronise ? "_MSG_ - SLAVE HQStack" : "_MSG_ - SLAVE", DescribeForAI(*slave), "in region",
                     slave->GetStartRegionName(), synchronise ? "will synch with (GHQ)" : "will target & merge (master)",
                     master->GetName()});
            }
            ChooseMarchModes(*slave, enemyRegion->UID);
            if (TAIAgenda* added = AgendasOf(*slave).AddFromDesc(desc)) AILog({added->Describe()});
          }
        }
        return true;
      });
}

// ---- Local opportunities ----

bool TAIEngine::CheckLocalOpportunities(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || AtPeace) return true;
  return RunPhase(
      TPhaseLines{"TAIEngine.CheckLocalOpportunities", "Evaluating CheckLocalOpportunities (_CLP_)",
                  "Ended CheckLocalOpportunities", false, true},
      [&] {
        PhaseContext = "Unknown";
        TRegionCmns& commons = LocalOpsCommons(*this);
        // Stacks holding a Defend agenda are normally left to it; they may be used for attacks
        // only while the theatre's land ratio is below LocalDefendMaxRatio.
        const bool defendersMayAttack = theatre.LandRatio * 100 < LocalDefendMaxRatio;
        // Detachments made here are appended to the list: only the stacks present at the start are examined, so
        // that no detachment is sent twice.
        const int32_t count = faction.GroupCount();
        for (int32_t i = 0; i < count; ++i) {
          TGroup* stack = faction.GetGroup(i);
          if (!stack) continue;
          NameStackInContext(*stack);
          if (!theatre.InAIRegions(stack->StartSubSpace) || stack->GetKind() != LandKind ||
              stack->IsLocked(true, 0) || stack->GetPower() <= 0 || stack->CountCombatUnits(false) < 1)
            continue;
          TRegion* here = stack->pStartRegion();
          // The stack needs a good enough local balance and must not be bound by an agenda locked
          // above LocalAttackLock; a lock of exactly that value still lets it through.
          if (!here || here->LocalRatio < LocalAttackMinRatio || MaxLockOf(*stack) > LocalAttackLock) continue;
          if (HasDefendAgenda(*stack) && !defendersMayAttack) continue;

          // The power the region can spare once the opposing power is matched; a target's threat
          // must fit within it. Computed in 64 bits and negative when the enemy is the stronger.
          const int64_t margin = static_cast<int64_t>(here->AIOwnPower) - here->AIOppPower;
          // Lists the enemy-owned regions within the radius that the stack can enter and whose
          // threat the margin covers. Halving is for regions next door: with a margin of 50, a
          // threat of 101 halves to 50 and passes, 102 halves to 51 and does not, while the
          // unhalved search stops at 50. Regions without an owner are left out.
          auto candidates = [&](int32_t radius, bool halfThreat) {
            TIntList area, kept;
            if (RegionDefs) RegionDefs->GetRegionsList(here->UID, area, radius, true, nullptr);
            for (int32_t uid : area) {
              const TRegion* record = faction.Regions->Fetch(uid, true);
              if (!record) continue;
              const int32_t threat = halfThreat ? record->AIThreat / 2 : record->AIThreat;
              if (margin < threat) continue;
              const TFaction* owner = commons.GetOwner(uid);
              if (!owner || !faction.IsAtWarWith(owner)) continue;
              if (!stack->CanEnterWithControl(uid)) continue;
              kept.Add(uid);
            }
            return kept;
          };
          TRegion* target = PickRegion(*this, faction, candidates(1, true), stack, NearTargetCriteria, nullptr);
          TRegion* fallback = nullptr;
          if (target && !commons.HasStructures(target->UID)) {
            // A region without any structure is worth less than one a few regions farther that holds one.
            fallback = target;
            target = nullptr;
          }
          // Reached when nothing suitable lies next door or the near choice holds no structure.
          // The threat counts in full here, and the near choice is kept in reserve in case this
          // search finds nothing.
          if (!target)
            target = PickRegion(*this, faction, candidates(LocalSearchRadius, false), stack, FarTargetCriteria,
                                nullptr);
          if (!target) target = fallback;
          if (!target) continue;

          // The full threat, even for a neighbour that was let in at half: whoever is sent must
          // measure up to all of it.
          const int32_t threat = target->AIThreat;
          // The cheapest answer is tried first: one militia unit that matches the threat alone,
          // then one regular unit that also costs less than LocalMaxCmdCost in command. If neither
          // is found, the whole stack or a detachment is considered below.
          TUnit* unit = stack->PickUnitOfClasses(TCodeSet().set(UnitClassMilitia), true, PickByHits);
          if (unit && unit->GetPower() < threat) unit = nullptr;
          if (!unit) {
            unit = stack->PickUnitOfClasses(TCodeSet().set(UnitClassRegular), true, PickByHits);
            if (unit && (unit->GetPower() < threat || unit->GetCommandCost() >= LocalMaxCmdCost)) unit = nullptr;
          }

          const int32_t weightedCombat = stack->CountCombatUnits(true);
          TGroup* attacker = nullptr;
          if (unit) {
            // The last unit never leaves: the stack would be left empty, so it goes itself.
            if ((weightedCombat >= LocalMaxCmdCost || stack->Count() > ldrCommandMaximaRank1) && stack->Count() > 1) {
              attacker = faction.CreateGroup(here, -2, stack->Posture, false, 0, LandKind,
                                             std::string(GeneratedNameRequest));
              if (attacker && !attacker->AddUnit(unit, 4)) attacker = nullptr;
              if (attacker) attacker->UpdateName();
            } else {
              attacker = stack;
            }
          } else if (weightedCombat <= ldrCommandMaximaRank1 && stack->GetPower() >= threat) {
            // No single unit is enough, but the stack is small and strong enough to go as a whole.
            attacker = stack;
          } else if (!stack->IsAttachedToHQ()) {
            // A larger stack that is free of a headquarters gives up a detachment, keeping at
            // least one line and one supply unit by the order's Keep fields. A stack attached to a
            // headquarters is not split and sends nobody.
            TSplitOrder order;
            InitSplitOrder(order);
            order.LineCount = ldrCommandMaximaRank1;
            order.LineKeep = 1;
            order.SupplyCount = 1;
            order.SupplyKeep = 1;
            TGroup* detachment = stack->Split(order);
            if (detachment) {
              // Tops up a detachment that is too weak: two tries for a unit picked by hits, then
              // one for a non-combat unit. It stops early once the threat is matched or the parent
              // is down to its last unit.
              for (int32_t step = 0; step < DetachmentSteps; ++step) {
                if (detachment->GetPower() >= threat || stack->Count() <= 1) break;
                TUnit* moving = step < 2 ? stack->PickUnitByHits(true, true) : stack->PickNonCombatUnit(true, true);
                if (moving) detachment->AddUnit(moving, 4);
              }
              if (stack->GetPower() < threat) {
                stack->AddGroup(detachment, true, false);
              } else {
                detachment->UpdateName();
                attacker = detachment;
              }
            }
          }
          if (attacker) ProposeLocalAttack(faction, theatre, *attacker, *target);
        }
        return true;
      });
}

void TAIEngine::ProposeLocalAttack(TFaction& faction, TArea& theatre, TGroup& stack, TRegion& target) {
  AILog({" "});
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = stack.UID;
  desc.Kind = agAttack;
  // The region's value is held between 100 and 500, so a poor region worth 30 counts as 100 and a
  // rich one worth 730 as 500.
  desc.BaseValue = std::max(LocalAttackMinValue, std::min(LocalAttackMaxValue, target.AISelfVal));
  desc.TargetRegionUID = target.UID;
  desc.Fitness =
      std::max(LocalAttackMinFitness, GetOperationFitness(faction, theatre, target, OperationAttack, stack, 0));
  desc.Lock = LocalAttackLock;
  desc.StartTurn = LocalOpsTurn(*this);
  // Unlike the agendas of the other two phases, which end on the turn they start, this one runs on
  // into the next turn.
  desc.EndTurn = desc.StartTurn + 1;
  if (TAIAgenda* added = AgendasOf(stack).AddFromDesc(desc)) AILog({added->Describe()});
  AILog({"_CLO_", DescribeForAI(stack)});
}

// ---- March modes ----

bool TAIEngine::ChooseMarchModes(TGroup& group, int32_t destinationUID) {
  TFaction* faction = group.GetFaction();
  TRegion* destination = faction ? faction->Regions->Fetch(destinationUID, true) : nullptr;
  if (!destination) return false;
  // Remembered because setting orders and asking for paths below may change the stack's end
  // region, which must come out of this method unchanged.
  const int32_t entryEnd = group.EndSubSpace;
  // Rail is settled before river, so the river trial is costed with the rail decision already in
  // force.
  for (int32_t code : {soRailMove, soRiverMove}) {
    if (!group.CanUseSpecOrder(code)) continue;
    // The stack's cache holds one cost per region: each cost is asked afresh under the order as it stands.
    group.SetOrder(code, false, true);
    const int32_t without = GetPathCost(group, *destination, true, false, true);
    group.SetOrder(code, true, true);
    const int32_t with = GetPathCost(group, *destination, true, false, true);
    // The order stays only if it makes the way strictly cheaper: 6 without and 5 with keeps it, 6
    // and 6 clears it again.
    if (with >= without) group.SetOrder(code, false, true);
    // Asked for its effect, the result being unused: the last trial may have been costed under an
    // order since withdrawn, and this leaves the cost of the order that stands.
    GetPathCost(group, *destination, true, true, true);
  }
  // The dice are rolled only for a stack that can take the order, so the others draw no random
  // number. A chance of 20 with a bonus of 10 succeeds on rolls up to 30.
  if (group.CanUseSpecOrder(soForcedMarch) && Dice(100) <= group.GetForcedMarchChance() + ForcedMarchBonus)
    group.SetOrder(soForcedMarch, true, false);
  if (group.EndSubSpace != entryEnd) {
    // The earlier suspension state is saved and put back, not simply cleared, as a caller may
    // already have suspended updates. Region and coordinates are thus changed together before
    // updates resume.
    const uint8_t suspended = group.UpdateSuspended;
    group.UpdateSuspended = 1;
    group.PositionEditable = 1;
    group.SetEndSubSpace(entryEnd);
    // The coordinates must follow the restored region, otherwise the stack would keep the end
    // point of the place it was moved to.
    int32_t x = group.EndX, y = group.EndY;
    GetCoo(faction, entryEnd, group.GetKind(), x, y);
    group.SetEndX(x);
    group.SetEndY(y);
    group.PositionEditable = 0;
    group.UpdateSuspended = suspended;
  }
  return false;
}

}  // namespace tolk
