// Reconnaissance and raids: leaders and light units suited to scouting detached from the theatre's stacks,
// gathered into small raiding and scouting stacks, and sent out against weakly held enemy places nearby.
#include <algorithm>
#include <cstdint>
#include <climits>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "core/dates.h"
#include "core/int_lists.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "core/random_bag.h"
#include "game/game_sim.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t ReconMaxDetachLock = 200;  // a stack locked from here on keeps its units
constexpr int32_t ReconGatherMaxLock = 50;   // stacks locked above this are not gathered
constexpr int32_t ReconGatherMaxAgendas = 3;
constexpr int32_t ReconSpareRole = 50;  // a leader whose role is above this leaves even a stack short of command
constexpr int32_t ReconKindMajor = 0, ReconKindUnorganised = 2;
constexpr int32_t ReconNearSteps = 2, ReconFarSteps = 5;  // link steps of the near and far searches
constexpr int32_t ReconExtendSteps = 3;                   // more steps for the lead search with more time
constexpr int32_t ReconLeadMaxLock = 50;                  // stacks locked from here on are not led or sent
constexpr int32_t ReconAgendaLock = 50;
constexpr int32_t ReconFullRole = 100;
constexpr int32_t ReconStrongPct = 300;  // per cent of the enemy power a stack must pass to take it on
constexpr int32_t ReconFortDanger = 200, ReconBaseDanger = 300;  // route danger per enemy fort level, and its base
constexpr int32_t ReconMinCondition = 65;
constexpr int32_t ReconMinAttackFitness = 50;
constexpr int32_t ReconAgendaValue = 500;
constexpr int32_t ReconAttackOrder = 6;

bool ReconInTheatre(const TGroup& stack, const TArea& theatre) { return theatre.InAIRegions(stack.StartSubSpace); }

bool ReconInLandRegion(const TGroup& stack) { return RegionDefs && RegionDefs->IsLandRegion(stack.StartSubSpace); }

int32_t ReconLightUnits(const TGroup& stack) {
  int32_t n = 0;
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (stack.GetUnit(i)->IsFamilyMixB()) ++n;
  return n;
}

// A stack the detach step may take units from: not already a small scouting force, and not a large force
// whose one light unit screens it.
bool ReconMayDetachFrom(const TGroup& stack, const TArea& theatre) {
  if (stack.GetKind() != LandKind || !ReconInTheatre(stack, theatre) || !ReconInLandRegion(stack)) return false;
  if (TAIEngine::MaxLockOf(stack) >= ReconMaxDetachLock) return false;
  const int32_t combat = stack.CountCombatUnits(false);
  if (stack.IsScoutStack() && combat <= ldrCommandMaximaRank1) return false;
  return combat < ldrCommandMaximaRank2 + 1 || ReconLightUnits(stack) != 1;
}

// The unit moved into a new stack of the source's posture, entrenchment, in-structure state and kind, named
// automatically; nullptr when it could not be made.
TGroup* ReconDetach(TFaction& faction, TGroup& source, TUnit& unit) {
  TGroup* created =
      faction.CreateGroup(source.pStartRegion(), -2, source.Posture, source.InStructure != 0, source.Entrenchment,
                          source.GetKind(), std::string(GeneratedNameRequest));
  if (!created) return nullptr;
  if (!created->AddUnit(&unit, 4)) return nullptr;
  created->UpdateName();
  return created;
}

// The pure leader the unit holds when it is suited to scouting or raiding and the roll lets it go.
bool ReconLeaderLeaves(const TGroup& stack, const TUnit& unit) {
  const TSubUnit* leader = unit.GetLeader();
  if (!leader || !leader->IsPureLeader() || unit.HasHQRole()) return false;
  const TModel* model = leader->GetModel();
  if (!model) return false;
  const int32_t raider = model->AIRole_Raider, skirmisher = model->AIRole_Skirmisher;
  if (raider <= 0 && skirmisher <= 0) return false;
  if (Dice(100) > std::max(raider, skirmisher)) return false;
  return stack.GetCommandBalance() >= leader->GetCommand() || raider > ReconSpareRole ||
         skirmisher > ReconSpareRole;
}

// The regions within the link steps of the region, in discovery order, the region first.
TIntList ReconRegionsAround(int32_t regionUID, int32_t steps) {
  TIntList around;
  if (RegionDefs) RegionDefs->GetRegionsList(regionUID, around, steps, true, nullptr);
  return around;
}

// A one-unit light stack that may go as the scout of a strong stack.
bool ReconIsScout(const TGroup& stack, const TArea& theatre) {
  return stack.GetKind() == LandKind && ReconInTheatre(stack, theatre) && stack.Count() == 1 &&
         stack.IsScoutStack() && !stack.GetUnit(0)->IsLeaderOnly() && stack.IsIndependent();
}

// The lone leader's role of the pass: raider for raids, skirmisher for recon; 0 when the stack is no lone leader.
int32_t ReconLoneLeaderRole(const TGroup& stack, bool raid) {
  if (stack.Count() != 1 || !stack.GetUnit(0)->IsLeaderOnly()) return 0;
  const TSubUnit* leader = stack.GetUnit(0)->GetLeader();
  const TModel* model = leader ? leader->GetModel() : nullptr;
  if (!model) return 0;
  return raid ? model->AIRole_Raider : model->AIRole_Skirmisher;
}

bool ReconFitsPass(const TGroup& stack, bool raiders) { return raiders ? stack.IsRaiderStack() : stack.IsScoutStack(); }

// A one-unit stack that may gather others or be gathered: unlocked, of the pass's kind, not a lone leader.
bool ReconGatherable(const TGroup& stack, bool raiders) {
  return stack.GetKind() == LandKind && stack.Count() == 1 && TAIEngine::MaxLockOf(stack) <= ReconGatherMaxLock &&
         !stack.IsLocked(false, 0) && ReconFitsPass(stack, raiders) && !stack.GetUnit(0)->IsLeaderOnly();
}

// Neither an agenda nor a lock of 50 or more: free for an attack or a raid of its own.
bool ReconIdle(const TGroup& stack) {
  return (!stack.Agendas || stack.Agendas->Count() == 0) && TAIEngine::MaxLockOf(stack) < ReconAgendaLock;
}

// Whether the stack could burn the structure of the region: a raiding force, with combat units, facing a main
// structure that a faction at war with its own holds.
bool ReconCanRaidStructureIn(const TRegionCmns& commons, const TFaction& faction, const TGroup& stack, int32_t r) {
  const TStructure* main = commons.GetOwnerMainStruc(r);
  const TFaction* owner = main ? main->Faction : nullptr;
  return owner && faction.IsAtWarWith(owner) && stack.IsRaiderStack() && stack.CountCombatUnits(false) > 0;
}

// A region worth a raid or a local attack for what it holds: stocks, something to pillage or a structure to burn.
bool ReconWorthRaiding(const TRegionCmns& commons, const TFaction& faction, const TGroup& stack, int32_t r) {
  return commons.GetStocksTotal(r) > 0 || stack.CanPillageRegion(r) ||
         ReconCanRaidStructureIn(commons, faction, stack, r);
}

}  // namespace

bool TAIEngine::ReconAndRaids(TFaction& faction, TArea& theatre) {
  if (FullPeace || theatre.OwnPowLand == 0) return true;
  const int32_t kind = faction.GetFactionKind();
  if (kind == ReconKindMajor ? !aiRAR_ReconAndRaidActive
                             : (kind != ReconKindUnorganised || !aiRAR_ReconAndRaidActiveUnOrg))
    return true;
  return RunPhase("ReconAndRaids", "_RAR_", false, [&] {
    // 1. Detach leaders and light units suited to scouting.
    const int32_t stacks = faction.GroupCount();
    for (int32_t g = 0; g < stacks; ++g) {
      TGroup* stack = faction.GetGroup(g);
      if (!stack || !ReconMayDetachFrom(*stack, theatre)) continue;
      NameStackInContext(*stack);
      for (int32_t i = stack->Count() - 1; i >= 0 && stack->Count() > 1; --i) {
        TUnit* unit = stack->GetUnit(i);
        if (!unit) continue;
        if (ReconLeaderLeaves(*stack, *unit)) {
          if (TGroup* created = ReconDetach(faction, *stack, *unit))
            AILog({"_RAR_", DescribeForAI(*created), " leader detached in region"});
        } else if (unit->IsFamilyMixB()) {
          const TRegion* region = stack->pStartRegion();
          const double ratio = region ? region->LocalRatio : 0.0;
          if (Dice(100) <= ratio * 100.0)
            if (TGroup* created = ReconDetach(faction, *stack, *unit))
              AILog({"_RAR_", DescribeForAI(*created), "created in region"});
        }
      }
    }

    // 2. Scouts for the strong stacks: one each, the nearest found first.
    std::vector<int32_t> scouted;
    for (int32_t g = faction.GroupCount() - 1; g >= 0; --g) {
      if (g >= faction.GroupCount()) continue;
      TGroup* scout = faction.GetGroup(g);
      if (!scout || !ReconIsScout(*scout, theatre)) continue;
      NameStackInContext(*scout);
      TGroup* found = nullptr;
      for (const int32_t steps : {ReconNearSteps, ReconFarSteps}) {
        for (const int32_t r : ReconRegionsAround(scout->StartSubSpace, steps)) {
          const TRegion* record = faction.Regions->Fetch(r, false);
          if (!record) continue;
          for (TGroup* strong : record->Groups) {
            if (!strong || strong == scout || strong->GetKind() != scout->GetKind()) continue;
            if (ReconLightUnits(*strong) > 0 || strong->IsLocked(true, 0)) continue;
            if (strong->CountCombatUnits(false) < ldrCommandMaximaRank2) continue;
            if (std::find(scouted.begin(), scouted.end(), strong->UID) != scouted.end()) continue;
            TRegion* target = strong->pStartRegion();
            if (!target || GetPathCost(*scout, *target, true, false, false) >= DaysPerTurn) continue;
            found = strong;
            break;
          }
          if (found) break;
        }
        if (found) break;
      }
      if (!found) continue;
      scouted.push_back(found->UID);
      if (found->StartSubSpace == scout->StartSubSpace) {
        AILog({"_RAR_ - ReconHelper", DescribeForAI(*scout), "will join in same region", found->UID,
               found->GetName()});
        found->AddGroup(scout, true, false);
      } else {
        // 64 bits: two stacks' power may pass the 32-bit range before it is halved.
        const int64_t value = (static_cast<int64_t>(scout->GetPower()) + found->GetPower()) / 2;
        AddMergeAgenda(*scout, *found, agMergeSlave, static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)),
                       ReconAgendaLock, -1);
        AILog({""});
        AILog({scout->Agendas->Get(scout->Agendas->Count() - 1)->Describe()});
        AILog({"_RAR_ - ReconHelper (Distant)", DescribeForAI(*scout), "will target", found->GetName(), "in region",
               found->GetStartRegionName()});
      }
    }

    // 3. Gathering: raiders first, then light forces.
    for (const bool raiders : {true, false}) {
      for (int32_t g = faction.GroupCount() - 1; g >= 0; --g) {
        if (g >= faction.GroupCount()) continue;
        TGroup* gatherer = faction.GetGroup(g);
        if (!gatherer || !ReconInTheatre(*gatherer, theatre) || !gatherer->IsIndependent() ||
            !ReconGatherable(*gatherer, raiders))
          continue;
        NameStackInContext(*gatherer);
        TRegion* region = gatherer->pStartRegion();
        if (!region) continue;
        for (int32_t t = static_cast<int32_t>(region->Groups.size()) - 1; t >= 0; --t) {
          if (gatherer->CountCombatUnits(false) >= ldrCommandMaximaRank1) break;
          if (t >= static_cast<int32_t>(region->Groups.size())) continue;
          TGroup* joining = region->Groups[static_cast<size_t>(t)];
          if (!joining || joining == gatherer || !ReconGatherable(*joining, raiders)) continue;
          if (joining->Agendas && joining->Agendas->Count() > ReconGatherMaxAgendas) continue;
          AILog({raiders ? "_RAR_ - GatherForRaid" : "_RAR_ - GatherForRecon", DescribeForAI(*joining),
                 "will join in same region", gatherer->UID, gatherer->GetName()});
          gatherer->AddGroup(joining, true, false);
        }
      }
    }

    // 4. Leaders for the gathered stacks: raids first, then recon; leaders made for the role before the others.
    const int32_t leadSteps = ReconFarSteps + (AIExtendTime ? ReconExtendSteps : 0);
    for (const bool raid : {true, false}) {
      for (const bool fullRoleOnly : {true, false}) {
        for (int32_t g = faction.GroupCount() - 1; g >= 0; --g) {
          if (g >= faction.GroupCount()) continue;
          TGroup* lead = faction.GetGroup(g);
          if (!lead || lead->GetKind() != LandKind || !ReconInTheatre(*lead, theatre) || lead->Count() != 1 ||
              !lead->IsIndependent() || MaxLockOf(*lead) >= ReconLeadMaxLock || lead->IsLocked(false, 0))
            continue;
          const int32_t role = ReconLoneLeaderRole(*lead, raid);
          if (fullRoleOnly ? role != ReconFullRole : role <= 0) continue;
          const TSubUnit* leader = lead->GetUnit(0)->GetLeader();
          NameStackInContext(*lead);
          auto fits = [&](const TGroup& led) {
            return &led != lead && led.GetKind() == LandKind &&
                   (!led.GetLeader() || led.GetStackCmdPenalty(false) != 0) && MaxLockOf(led) < ReconLeadMaxLock &&
                   !led.IsLocked(false, 0) && ReconFitsPass(led, raid) && leader->CanLeadKind(led.GetKind());
          };
          auto joinHere = [&](TGroup& led) {
            AILog({raid ? "_RAR_ - LeadForRaid" : "_RAR_ - LeadForRecon", lead->GetName(),
                   raid ? "will lead, in same region" : "will lead in same region", DescribeForAI(led)});
            led.AddGroup(lead, true, false);
          };
          TGroup* found = nullptr;
          if (TRegion* home = lead->pStartRegion())
            for (int32_t t = static_cast<int32_t>(home->Groups.size()) - 1; t >= 0 && !found; --t)
              if (TGroup* led = home->Groups[static_cast<size_t>(t)]; led && fits(*led)) found = led;
          if (found) {
            joinHere(*found);
            continue;
          }
          for (const int32_t r : ReconRegionsAround(lead->StartSubSpace, leadSteps)) {
            const TRegion* record = faction.Regions->Fetch(r, false);
            if (!record) continue;
            for (TGroup* led : record->Groups) {
              if (!led || !fits(*led)) continue;
              TRegion* target = led->pStartRegion();
              if (!target || GetPathCost(*lead, *target, true, false, false) >= ImpassableCost) continue;
              found = led;
              break;
            }
            if (found) break;
          }
          if (!found) continue;
          if (found->StartSubSpace == lead->StartSubSpace) {
            joinHere(*found);
            continue;
          }
          const int64_t value = (static_cast<int64_t>(lead->GetPower()) + found->GetPower()) / 2;
          AddMergeAgenda(*lead, *found, agMergeSlave, static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)),
                         ReconAgendaLock, -1);
          AILog({""});
          AILog({lead->Agendas->Get(lead->Agendas->Count() - 1)->Describe()});
          AILog({raid ? "_RAR_ - LeadForRaid (Distant)" : "_RAR_ - LeadForRecon (Distant)", lead->GetName(),
                 "will target", DescribeForAI(*found), "currently in region", found->GetStartRegionName()});
        }
      }
    }
    // 5. Attacks on weakly held enemy places nearby.
    TRegionCmns& commons = *GameSim->RegionCmns;
    const int32_t turn = GameSim->CurrentTurn;
    TRandomBag bag;
    for (int32_t g = faction.GroupCount() - 1; g >= 0; --g) {
      if (g >= faction.GroupCount()) continue;
      TGroup* stack = faction.GetGroup(g);
      if (!stack || stack->GetKind() != LandKind || !ReconInTheatre(*stack, theatre) || !stack->IsScoutStack() ||
          !ReconIdle(*stack) || stack->CountCombatUnits(false) == 0)
        continue;
      NameStackInContext(*stack);
      const int64_t power = stack->GetPower();
      bag.Clear();
      for (const int32_t r : ReconRegionsAround(stack->StartSubSpace, ReconNearSteps)) {
        if (!commons.HasEnemyStruc(faction.UID, r, false) || commons.GetDetectionLevel(r, &faction, DetectLand) == 0)
          continue;
        const TRegion* record = faction.Regions->Fetch(r, false);
        const int64_t enemy = record ? record->AIOppPower : 0;
        if (!ReconWorthRaiding(commons, faction, *stack, r) && !(enemy > 0 && power * 100 > enemy * ReconStrongPct))
          continue;
        bag.Add(r, false, static_cast<double>(commons.GetRegionAIValue(&faction, r, false)) + 1.0);
      }
      while (bag.Count() > 0) {
        const int32_t r = bag.Pick(true, true);
        TRegion* target = faction.Regions->Fetch(r, true);
        if (!target) continue;
        const int64_t fortDanger = static_cast<int64_t>(commons.GetEnemyFortLevel(faction.UID, r)) * ReconFortDanger +
                                   ReconBaseDanger;
        if (fortDanger * target->AIOppPower / 100 > power) continue;
        if (GetPathCost(*stack, *target, true, true, false) > DaysPerTurn) continue;
        // The way there passes no region whose enemies would stop the stack before it arrives.
        const TIntList& path = stack->GetPath();
        bool safe = true;
        for (int32_t i = 1; i + 1 < path.Count() && safe; ++i) {
          const TRegion* step = faction.Regions->Fetch(path.Get(i), false);
          safe = !step || fortDanger * step->AIOppPower / 100 <= power;
        }
        if (!safe) continue;
        TAIADesc desc;
        ResetAIADesc(desc);
        desc.OwnerGroupUID = stack->UID;
        desc.Kind = agAttack;
        desc.BaseValue = ReconAgendaValue;
        desc.TargetRegionUID = r;
        desc.Fitness =
            std::max(ReconMinAttackFitness, GetOperationFitness(faction, theatre, *target, OperationAttack, *stack, 0));
        desc.Lock = ReconAgendaLock;
        desc.StartTurn = desc.EndTurn = turn;
        desc.Posture = 0;
        desc.Order1 = ReconAttackOrder;
        AILog({""});
        if (TAIAgenda* added = AgendasOf(*stack).AddFromDesc(desc)) AILog({added->Describe()});
        AILog({"_RAR_ - Attack ", DescribeForAI(*stack), "will target region", r, target->GetName(),
               "Region AI SelfValue", target->AISelfVal});
        break;
      }
    }

    // 6. Raids and reconnaissance a few regions away.
    for (int32_t g = faction.GroupCount() - 1; g >= 0; --g) {
      if (g >= faction.GroupCount()) continue;
      TGroup* stack = faction.GetGroup(g);
      if (!stack || !ReconInTheatre(*stack, theatre) || !stack->IsScoutStack() || !ReconIdle(*stack) ||
          stack->CountCombatUnits(false) == 0)
        continue;
      // The cohesion counts only under the cohesion rule: the stack answers 100 without it.
      const int32_t condition = std::min(stack->GetAvgStrengthPct(false), stack->GetAvgCohesionPct());
      if (condition < ReconMinCondition) continue;
      NameStackInContext(*stack);
      const bool raider = stack->IsRaiderStack();
      const int64_t power = stack->GetPower();
      bag.Clear();
      for (const int32_t r : ReconRegionsAround(stack->StartSubSpace, ReconFarSteps)) {
        if (r == stack->StartSubSpace || !commons.HasEnemyStruc(faction.UID, r, false)) continue;
        const int32_t value = commons.GetRegionAIValue(&faction, r, false);
        if (!ReconWorthRaiding(commons, faction, *stack, r) && value <= 0) continue;
        bag.Add(r, false, static_cast<double>(value) + 1.0);
      }
      while (bag.Count() > 0) {
        const int32_t r = bag.Pick(true, true);
        TRegion* target = faction.Regions->Fetch(r, true);
        if (!target) continue;
        if (GetPathCost(*stack, *target, true, true, false) > (raider ? 2 * DaysPerTurn : DaysPerTurn)) continue;
        const TIntList path = stack->GetPath();
        bool safe = true;
        for (int32_t i = 0; !raider && i + 1 < path.Count() && safe; ++i) {
          const TRegion* step = faction.Regions->Fetch(path.Get(i), false);
          safe = !step || static_cast<int64_t>(step->AIOppPower) * ReconStrongPct / 100 <= power;
        }
        if (!safe) continue;
        const int32_t staging = path.Count() >= 3 ? path.Get(path.Count() - 2) : r;
        const TRegion* stagingRecord = faction.Regions->Fetch(staging, true);
        TAIADesc desc;
        ResetAIADesc(desc);
        desc.OwnerGroupUID = stack->UID;
        desc.Kind = agReconRaid;
        desc.BaseValue = ReconAgendaValue;
        desc.TargetRegionUID = staging;
        desc.Fitness = 100;
        desc.Lock = ReconAgendaLock;
        desc.StartTurn = desc.EndTurn = turn;
        desc.Posture = raider ? 2 : 1;
        AILog({""});
        if (TAIAgenda* added = AgendasOf(*stack).AddFromDesc(desc)) AILog({added->Describe()});
        const std::string stagingName = stagingRecord ? stagingRecord->GetName() : std::string();
        if (raider)
          AILog({"_RAR_ - Planify Raid", DescribeForAI(*stack), "will target region", staging, stagingName,
                 "raid target being", r, target->GetName()});
        else
          AILog({"_RAR_ - Planify Recon", DescribeForAI(*stack), "will target region", staging, stagingName,
                 "recon target being", r, target->GetName()});
        break;
      }
    }
    return true;
  });
}

}  // namespace tolk
