// Who fights in one battle round: the stacks in the fight, their battleground, the frontage that limits the round list, each entry's attacks and initiative, and who may attack at a range.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "core/shared_records.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The movement cost of the ground is taken from this base, with a floor of 1, so easier ground
// gives a heavier weight.
constexpr int32_t FrontageWeightBase = 20;
constexpr int32_t OnRoundListWeightPct = 200, RoutedWeightPct = 50;
constexpr int32_t MaxFrontageWeight = 255;
constexpr int32_t LineLeaderQuotaBonus = 25, SupportLeaderQuotaBonus = 10;
constexpr int32_t FrontagePctPerAbilityLevel = 5;
constexpr int32_t DefaultFrontagePct = 100;
constexpr int32_t FrontageAbilityKind = 3;
constexpr int32_t AttackFrontageParam = 15, DefendFrontageParam = 16;
// Support elements that must come first in their faction's support frontage.
constexpr int32_t LeadingSupportSubType = 5;
constexpr int32_t SurpriseInitiativePct = 150, FailedAmbushInitiativePct = 75;
constexpr int32_t MinInitiative = 3, MaxInitiative = 15;
constexpr int32_t AmbushOrder = 8;
constexpr int32_t CommittedCounter = 9;
constexpr int32_t BattleRangeMode = -4;
constexpr int32_t NavalElementKind = 2, LandElementKind = 0;
constexpr int32_t LandOnlyTargetType = 2;

// Leaders, headquarters and non-combat families weigh 1 and wait in reserve.
bool IsReserveFamily(int32_t family) {
  return family == 0 || family == 11 || family == 12 || family == 73 || family == 74;
}

// A missing model gives -1, which is not a reserve family, so such a sub-unit is not held back on
// that ground.
int32_t FamilyOf(const TSubUnit& s) {
  const TModel* model = s.GetModel();
  return model ? model->Family : -1;
}

TTerrainDef* TerrainByUID(int32_t uid) {
  if (!TerrainDefs || uid < 0) return nullptr;
  return TerrainDefs->Get(uid);
}

// The -1 for no terrain fits TerrainByUID, which turns a negative UID back into null.
int32_t TerrainUID(const TTerrainDef* terrain) { return terrain ? terrain->UID : -1; }

bool FightsOn(const TGroup* stack, const TTerrainDef* ground) {
  return stack && ground && stack->BattleTerrain == ground->UID;
}

// A sheltered stack (in the structure, not passive) fights on the structure's ground while it stands built.
bool ShelteredBy(const TGroup& stack, const TStructure* structure) {
  return structure && stack.InStructure != 0 && stack.Posture != 0 && !structure->IsUnderConstruction();
}

// The frontage a sub-unit weighs when it competes for a place on the round list.
int32_t FrontageWeight(TSubUnit& s, const TGroup& stack, int32_t weather, const TFaction* faction) {
  // Works in steps, rounding after each. At cost 5 with 8 hits the weight is 15 * 8 / 10 = 12; a
  // cohesion of 50 percent makes it 6, and a place in the last round doubles it to 12 again.
  int32_t w = 1;
  if (!IsReserveFamily(FamilyOf(s))) {
    const TTerrainDef* ground = TerrainByUID(stack.BattleTerrain);
    const TModel* model = s.GetModel();
    // Without ground or model the impassable cost is used, so the sub-unit is still weighed
    // instead of being dropped.
    const int32_t cost = ground && model ? ground->GetDayCost(weather, model->MoveType) : ImpassableMoveCost;
    w = std::max(1, RoundHalfEven(static_cast<double>(std::max(1, FrontageWeightBase - cost)) * s.Hits / 10.0));
    if (rulCohesion) w = RoundHalfEven(static_cast<double>(w) * s.GetCohesionPct(false) / 100.0);
    w = std::max(1, w);
  }
  // OnRoundList still holds the result of the last full draw here, which favours sub-units that
  // are already fighting. GetRoundSubList clears the flag only after this call.
  if (s.OnRoundList) w = RoundHalfEven(static_cast<double>(w) * OnRoundListWeightPct / 100.0);
  if (s.Routed) w = RoundHalfEven(static_cast<double>(w) * RoutedWeightPct / 100.0);
  if (faction && faction->CommitState == 1 && s.HasAttribute("*guard*"))
    w = RoundHalfEven(static_cast<double>(w) * faction->CommitPercent / 100.0);
  // The cap comes last, after the doubling, so no combination of factors passes 255.
  return std::min(w, MaxFrontageWeight);
}

bool SkipsAssault(TSubUnit& s, const TGroup& stack, const TTerrainDef* regionTerrain) {
  if (!s.HasAttribute("*SkipAssault*") || !regionTerrain) return false;
  // A city battle is one fought on the city battleground, as a fort battle is
  // one fought on the fort's.
  if (cbtSkipCavOnAssaultCity && TerrainDefs && regionTerrain == TerrainDefs->CityTerrain) return true;
  if (cbtSkipCavOnAssaultFortB && regionTerrain->IsFort) return true;
  // This setting spares the sub-unit only while the fort is unbreached. If the stack's record or
  // the fort cannot be found, it takes part.
  if (cbtSkipCavOnAssaultFortNB && regionTerrain->IsFort) {
    const TRegion* record = stack.pStartRegion();
    const TStructure* fort = record ? record->GetFort() : nullptr;
    if (fort && !fort->IsBreached()) return true;
  }
  return false;
}

// The largest counting frontage parameter among the leader's frontage abilities; false when none counts.
bool LeaderFrontagePct(const TSubUnit* leader, const TGroup& stack, int32_t& pct) {
  if (!leader) return false;
  std::vector<TAbiSubU*> abilities;
  leader->GetAbilities(AbiApplyLeader, FrontageAbilityKind, true, abilities);
  bool counted = false;
  for (const TAbiSubU* ability : abilities) {
    if (!ability->Def) continue;
    int32_t v = ability->Def->GetParam(stack.Posture == 0 ? AttackFrontageParam : DefendFrontageParam);
    // Parameters of 0 and 100 mean no change and do not count, which lets the caller go on to its
    // next source. The test comes before the level bonus, so a high level cannot make such an
    // ability count.
    if (v == 0 || v == 100) continue;
    // Level 1 adds nothing and each further level adds 5: a parameter of 110 at level 3 gives 120.
    v += (ability->EffLevel - 1) * FrontagePctPerAbilityLevel;
    // The first counting value replaces whatever the caller had in pct; only later ones are
    // compared.
    pct = counted ? std::max(pct, v) : v;
    counted = true;
  }
  return counted;
}

void SetStackFrontagePct(TGroup& stack) {
  stack.FrontagePct = 0;
  const TRegion* record = stack.pStartRegion();
  int32_t pct = 0;
  // The region's best leader comes first and the stack's own is asked only if that one has no
  // counting ability. The two are not compared: 110 from the best leader stands even if the
  // stack's leader would give 130.
  if (LeaderFrontagePct(record ? record->GetBestLeader(stack.GetKind()) : nullptr, stack, pct) ||
      LeaderFrontagePct(stack.GetLeader(), stack, pct))
    stack.FrontagePct = pct;
  else
    stack.FrontagePct = DefaultFrontagePct;
}

// Tries to give the sub-unit a place in its faction's line or support frontage.
bool Commit(TSubUnit& s, TGroup& stack, TFaction& faction, int32_t weather) {
  // Cost and quota both depend on the stack's own battleground, so without one the sub-unit gets
  // no place.
  const TTerrainDef* ground = TerrainByUID(stack.BattleTerrain);
  if (!ground) return false;
  const bool support = s.IsSupport();
  int32_t cost = s.GetFrontageCost(stack.BattleTerrain, weather);
  // Attackers pay a percentage of the cost, cut down to a whole number: 7 at 150 percent is 10.
  if (stack.Posture == 0)
    cost = cost * (support ? ground->GetSupportUnitsOffCost(weather) : ground->GetCombatUnitsOffCost(weather)) / 100;
  int32_t quota = support ? ground->GetSupportUnitsQuota(weather) : ground->GetCombatUnitsQuota(weather);
  // Leaders widen the quota on open terrain only. For line troops, rank 2 with an offensive value
  // of 3 adds 2 * 25 + 25 * 3 = 125 on the attack; for support the same leader adds 50.
  if (const TSubUnit* commander = stack.GetLeader(); commander && ground->IsOpenTerrain()) {
    const int32_t k = support ? SupportLeaderQuotaBonus : LineLeaderQuotaBonus;
    quota += commander->GetLeaderRank() * k + k * (stack.Posture == 0 ? commander->Offensive() : commander->Defensive());
  }
  // The frontage percentage applies to the leader bonus too, so the bonus has to be added first.
  quota = RoundHalfEven(static_cast<double>(quota) * stack.FrontagePct / 100.0);
  // A reference, so the addition below is charged to the faction and seen by the next sub-unit
  // that competes.
  int32_t& used = support ? faction.SupportFrontageUsed : faction.LineFrontageUsed;
  // Filling the quota exactly is allowed: with 90 of 100 used, a cost of 10 fits and 11 does not.
  bool fits = quota >= used + cost;
  const TModel* model = s.GetModel();
  // Leaders and the leading support class are accepted only while the faction's support frontage
  // is untouched; once another support element has a place, they are refused.
  if (support && ((model && model->ModelClass == LeadingSupportSubType) || s.IsLeader())) fits = fits && used <= 0;
  // A refusal leaves the counters unchanged, so a cheaper sub-unit drawn later can still fit.
  if (!fits) return false;
  used += cost;
  ++(support ? faction.SupportCommitted : faction.LineCommitted);
  return true;
}

// Each faction with a battle log notes the commitment, flagged as its own or the enemy's. The
// unit's entry is added before its counter is updated.
void RecordCommitted(const std::vector<TFaction*>& factions, TSubUnit& s, int32_t round) {
  TUnit* unit = s.GetUnit();
  if (!unit) return;
  const TFaction* owner = s.GetFaction();
  for (TFaction* f : factions) {
    if (!f || !f->BattleSummary || !f->BattleSummary->BattleLog) continue;
    const bool own = f == owner;
    f->BattleSummary->BattleLog->AddUnitInfo(unit, round, own);
    f->BattleSummary->BattleLog->UpdateUnitInfo(unit, round, own, CommittedCounter, 1);
  }
}

int32_t RegionControl(const TFaction& faction, int32_t regionUID) {
  // No record counts as control 0, which gives the full 100 in the penalty worked out by
  // RoundInfos.
  const TRegion* record = faction.Regions ? faction.Regions->Fetch(regionUID, false) : nullptr;
  return record ? record->Control : 0;
}

TFaction* TargetFaction(const TGroup& stack, TGameSim* /*sim*/) {
  // The target must still belong to the faction that was aimed at; a stack that is gone or has
  // changed owner gives null.
  if (stack.TargetFactionUID < 0) return nullptr;
  const TGroup* target = TForceIndex::FindGroup(stack.TargetGroupUID);
  if (target && target->FactionUID == stack.TargetFactionUID) return target->GetFaction();
  return nullptr;
}

TSUBattleInfos RoundInfos(TBattleEngine& engine, TSubUnit& s, int32_t regionUID, const TTerrainDef* terrain,
                          int32_t round, int32_t range) {
  // Without a stack or faction the default record is returned, so the caller still gets one entry
  // for each sub-unit.
  TSUBattleInfos info;
  TGroup* stack = s.GetGroup();
  TFaction* faction = stack ? stack->GetFaction() : nullptr;
  if (!stack || !faction) return info;
  const TBattleBonusAbiDesc bonus = stack->GetBattleBonuses(TerrainUID(terrain), &s);

  int32_t penalty = stack->GetCmdPenalty();
  // A led but inactive stack in the open suffers from poor control. Control 70 gives 30, which
  // replaces a command penalty of 10; a level factor of 20 then caps the result at 20.
  if (stack->GetLeader() && !stack->IsActivated() && stack->Posture != 2 && stack->InStructure == 0)
    penalty = std::max(penalty, 100 - RegionControl(*faction, regionUID));
  penalty = std::min(penalty, faction->GetLevelFactor());

  info.RoundROF = s.ROF(range) + bonus.ROF;
  // The penalty never takes the last shot. The dice are rolled only if the tests before them pass,
  // so changing their order would change how many random numbers are drawn.
  if (penalty > 0 && info.RoundROF > 1 && Dice(100) <= penalty) --info.RoundROF;
  // This loss has no such floor: RoundROF can reach 0, and IsEligibleToAttack then refuses fire at
  // ranges other than 0. The failure is counted for the owner and for the enemy it is aiming at.
  if (!s.PassBattleTQTest()) {
    --info.RoundROF;
    if (faction->BattleSummary) ++faction->BattleSummary->OwnQualityFailures;
    if (TFaction* enemy = TargetFaction(*stack, engine.Sim); enemy && enemy->BattleSummary)
      ++enemy->BattleSummary->OppQualityFailures;
  }

  double initiative = s.Initiative(range) + bonus.Initiative;
  // Surprise counts in round 0 only. Without a target the counter value is 0, so any positive
  // surprise succeeds.
  if (round == 0) {
    const TGroup* target = stack->TargetGroupUID >= 0 ? TForceIndex::FindGroup(stack->TargetGroupUID) : nullptr;
    const int32_t counter = target ? target->CounterSurprise : 0;
    if (stack->TargetFactionUID < 0)
      WriteLog({"No counter surprise calculated while checking", stack->GetName()}, LogReporting, ChannelMain);
    // Surprise has to exceed the counter value; a tie gives nothing. An initiative of 8 becomes
    // 12.
    if (stack->SurpriseValue > counter) {
      initiative = initiative * SurpriseInitiativePct / 100.0;
      if (FullDebug)
        BattleLog(engine, {"Surprising/Ambushing enemy", s.GetName(), "initiative:", RoundHalfEven(initiative)},
                  LogReporting);
    } else if (stack->SurpriseValue < 0 && stack->HasOrder(AmbushOrder)) {
      // A failed ambush turns an initiative of 8 into 6. It needs both a negative surprise value
      // and the ambush order.
      initiative = initiative * FailedAmbushInitiativePct / 100.0;
      if (FullDebug)
        BattleLog(engine, {"Failed to ambush enemy", s.GetName(), "initiative:", RoundHalfEven(initiative)},
                  LogReporting);
    } else if (stack->SurpriseValue > 0 && FullDebug) {
      BattleLog(engine,
                {"Not enough surprise for group", stack->UID, stack->GetName(), "Surprise %:", stack->SurpriseValue,
                 "against CounterSurp of (%):", counter},
                LogReporting);
    }
  }
  // A second roll, independent of the one for the rate of fire: with a penalty of 30, an
  // initiative of 10 falls to 7.
  if (penalty > 0 && Dice(100) <= penalty) initiative = initiative * (100 - penalty) / 100.0;
  // The limits of 3 and 15 are applied after all bonuses and penalties, and before the value is
  // made whole.
  initiative = std::min<double>(MaxInitiative, std::max<double>(MinInitiative, initiative));
  info.RoundInitiative = RandomRound(initiative);

  if (FullDebug) {
    const TTerrainDef* ground = TerrainByUID(stack->BattleTerrain);
    BattleLog(engine,
              {faction->GetFactionTag(), s.UID, s.GetName(), s.IsSupport() ? "[Support]" : "[Line]", "Round ROF:",
               info.RoundROF, "Round Initiative:", info.RoundInitiative, "BattleGround:",
               ground ? ground->Name : std::string()},
              LogReporting);
  }
  return info;
}

}  // namespace

// Stacks without a target faction (-1) are left out. The output is emptied first, so a region
// without a stack list gives an empty result and not an old one.
void CollectTargetingGroups(const TRegionCmn& region, std::vector<TGroup*>& stacks) {
  stacks.clear();
  if (!region.Groups) return;
  for (int32_t i = 0; i < region.Groups->Count(); ++i) {
    TGroup* stack = region.Groups->Get(i);
    if (stack && stack->TargetFactionUID != -1) stacks.push_back(stack);
  }
}

// Returns the region's own terrain, while single stacks may be put on beach, fort or city ground.
TTerrainDef* SetGroupsBattleTerrain(const TRegionCmn& region, const std::vector<TGroup*>& stacks) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(region.UID) : nullptr;
  TTerrainDef* terrain = def ? def->GetTerrainDef() : nullptr;
  const int32_t terrainUID = TerrainUID(terrain);
  for (TGroup* stack : stacks) {
    if (!stack) continue;
    // Region terrain and no crossing are set first, so nothing remains from an earlier battle if
    // no case below applies.
    stack->BattleTerrain = terrainUID;
    stack->BattleCrossingKind = -1;
    const int32_t landing = stack->GetLandingState();
    // A crossing stack keeps the region's terrain and only notes what it crossed. Crossing and
    // landing are tested before shelter, so such a stack is not put on fort or city ground.
    if (landing == ldCrossing) {
      stack->BattleCrossingKind = RegionDefs ? RegionDefs->GetCrossingUID(stack->PrevSubSpace, region.UID) : -1;
    } else if (landing == ldLanding) {
      if (TerrainDefs && TerrainDefs->BeachTerrain) stack->BattleTerrain = TerrainDefs->BeachTerrain->UID;
    } else if (const TRegion* record = stack->pStartRegion(); record && TerrainDefs) {
      // The fort is tried before the city, so a stack that both would shelter fights on fort
      // ground.
      if (ShelteredBy(*stack, record->GetFort()) && TerrainDefs->FortTerrain)
        stack->BattleTerrain = TerrainDefs->FortTerrain->UID;
      else if (ShelteredBy(*stack, record->GetCity()) && TerrainDefs->CityTerrain)
        stack->BattleTerrain = TerrainDefs->CityTerrain->UID;
    }
  }
  return terrain;
}

// Special ground wins if either side stands on it, in the order fort, city, beach: an attacker
// from the beach against a defender in the fort fights on fort ground. Otherwise the defender's
// ground decides.
TTerrainDef* GetDuelTerrain(const TGroup* attacker, const TGroup* defender) {
  if (TerrainDefs) {
    for (TTerrainDef* ground : {TerrainDefs->FortTerrain, TerrainDefs->CityTerrain, TerrainDefs->BeachTerrain})
      if (FightsOn(attacker, ground) || FightsOn(defender, ground)) return ground;
  }
  return defender ? TerrainByUID(defender->BattleTerrain) : nullptr;
}

void CollectBattleSubUnits(const std::vector<TGroup*>& stacks, std::vector<TSubUnit*>& subUnits, bool reset,
                           bool firstRound) {
  subUnits.clear();
  for (TGroup* stack : stacks) {
    if (!stack) continue;
    // Cleared in the first round even without reset, unlike the sub-unit flags below, which need
    // both.
    if (firstRound) stack->RetreatOrdered = false;
    // The list is rebuilt before it is read, so the loop sees the stack's current sub-units.
    stack->BuildSubUnitList();
    for (TSubUnit* s : stack->SubUnits) {
      if (!s) continue;
      subUnits.push_back(s);
      if (!reset) continue;
      s->ShotsAtRange = 0;
      s->HasAssaulted = false;
      if (firstRound) {
        s->AmmoDrawn = false;
        s->Routed = false;
      }
    }
  }
}

void GetRoundSubList(TBattleEngine& engine, const std::vector<TFaction*>& factions,
                     const std::vector<TSubUnit*>& subUnits, std::vector<TSubUnit*>& roundList,
                     std::vector<TSUBattleInfos>& infos, const TTerrainDef* terrain, int32_t regionUID, int32_t round,
                     int32_t weather, int32_t range, bool full) {
  roundList.clear();
  // A partial call draws nothing anew: it gathers the sub-units that the last full call marked.
  if (!full) {
    for (TSubUnit* s : subUnits)
      if (s && s->OnRoundList) roundList.push_back(s);
    return;
  }
  for (TFaction* f : factions) {
    if (!f) continue;
    // Commit adds to these counters, so they must start each full draw at zero.
    f->LineFrontageUsed = f->SupportFrontageUsed = f->LineCommitted = f->SupportCommitted = 0;
    // Once the guard is committed the state stays at 1 here and is only updated. This has to come
    // before the weighing, which reads CommitState and CommitPercent.
    if (f->CommitState == 0) f->CommitState = f->CheckCommitGuard(regionUID) ? 1 : 0;
    if (f->CommitState == 1) f->UpdateCommitGuard(regionUID, 1, false);
  }
  BattleLog(engine,
            {"GetRound SubList", static_cast<int32_t>(subUnits.size()), "SUs can be involved during this round."},
            LogReporting);

  // The bags hold positions in subUnits, not pointers, so that vector must keep its order until
  // the draw is over.
  TRandomBag line, reserve;
  for (size_t i = 0; i < subUnits.size(); ++i) {
    TSubUnit* s = subUnits[i];
    TGroup* stack = s ? s->GetGroup() : nullptr;
    if (!stack) continue;
    if (SkipsAssault(*s, *stack, terrain)) {
      // The mark is cleared here too; otherwise a later partial call would bring the sub-unit
      // back.
      s->OnRoundList = false;
      continue;
    }
    const TFaction* faction = stack->GetFaction();
    const int32_t weight = FrontageWeight(*s, *stack, weather, faction);
    // Held back are the reserve families, guards whose faction has not committed them, routed
    // sub-units and those with no cohesion left.
    const bool reserveOnly = IsReserveFamily(FamilyOf(*s)) ||
                             (faction && faction->CommitState == 0 && s->HasAttribute("*guard*")) || s->Routed ||
                             s->GetCohesion() == 0;
    (reserveOnly ? reserve : line).Add(static_cast<int32_t>(i), false, weight);
    s->OnRoundList = false;
  }

  // The percentages must be set before the draw, since Commit scales each quota by them.
  if (const TRegionCmn* region = engine.Sim && engine.Sim->RegionCmns ? engine.Sim->RegionCmns->Get(regionUID) : nullptr;
      region && region->Groups) {
    for (int32_t i = 0; i < region->Groups->Count(); ++i)
      if (TGroup* stack = region->Groups->Get(i)) SetStackFrontagePct(*stack);
  }

  // Picks until both bags are empty. A reserve element competes by its weight inside the reserve,
  // then enters the line alone, where a weight of 1 is enough for it to be the next pick.
  while (line.Count() > 0) {
    const int32_t index = line.Pick(true, true);
    // When the line runs dry the reserve comes up one element at a time.
    if (line.Count() == 0 && reserve.Count() > 0) line.Add(reserve.Pick(true, true), false, 1);
    TSubUnit* s = subUnits[static_cast<size_t>(index)];
    TGroup* stack = s->GetGroup();
    TFaction* faction = stack ? stack->GetFaction() : nullptr;
    // A refused sub-unit is not put back, but the draw goes on because others may still fit.
    if (!faction || !Commit(*s, *stack, *faction, weather)) continue;
    roundList.push_back(s);
    s->OnRoundList = true;
    RecordCommitted(factions, *s, round);
  }

  if (FullDebug) {
    for (const TFaction* f : factions)
      if (f)
        BattleLog(engine,
                  {"Round:", round, f->GetFactionName(), "is committing", f->LineCommitted, "Lines SUs and",
                   f->SupportCommitted, "Supports SUs"},
                  LogReporting);
  }

  // Built after the list is complete and in the same order, since IsEligibleToAttack reads both by
  // one index.
  infos.clear();
  infos.reserve(roundList.size());
  for (TSubUnit* s : roundList) infos.push_back(RoundInfos(engine, *s, regionUID, terrain, round, range));
}

bool IsEligibleToAttack(TBattleEngine& engine, const std::vector<TSubUnit*>& roundList,
                        const std::vector<TSUBattleInfos>& infos, int32_t index, const TTerrainDef* terrain,
                        int32_t regionUID, int32_t weather, int32_t range) {
  if (index < 0 || static_cast<size_t>(index) >= roundList.size() || static_cast<size_t>(index) >= infos.size())
    return false;
  TSubUnit* s = roundList[static_cast<size_t>(index)];
  if (!s) return false;
  const TModel* model = s->GetModel();
  if (!model || !terrain) return false;
  // Terrain changes the reach and also caps it: a range of 4 with a modifier of -1 gives 3, and a
  // maximum of 2 cuts that to 2, so an attack at 3 is refused.
  const int32_t reach =
      std::min(s->Range(BattleRangeMode) + terrain->GetRangeMod(weather), terrain->GetMaxRange(weather));
  if (reach < range) return false;
  // With a RoundROF of 2, the third shot at a range is refused. Assault at range 0 is not limited
  // by shots but by HasAssaulted below.
  if (infos[static_cast<size_t>(index)].RoundROF <= s->ShotsAtRange && range != 0) return false;
  const int32_t kind = s->GetKind();
  // Ships need enough ammunition for a whole use before they may fire; at range 0 the stock is not
  // checked.
  if (range > 0 && kind == NavalElementKind && s->GetAmmoUsage() > s->Ammo) {
    if (FullDebug) BattleLog(engine, {"NAVAL:", s->GetName(), "bypassed, not enough ammos"}, LogReporting);
    return false;
  }
  if (s->IsSupport() && range == 0) return false;
  if (s->HasAssaulted && range == 0) return false;
  if (s->IsPureLeader()) return false;
  // Under the cohesion rule a steady sub-unit is also refused when most of its unit has routed.
  if (rulCohesion) {
    if (s->Routed) return false;
    if (const TUnit* unit = s->GetUnit(); unit && unit->IsMostlyRouted()) return false;
  }
  // Without region definitions the tests on land, water and closed waters cannot be made, and the
  // attack is allowed.
  if (!RegionDefs) return true;
  if (RegionDefs->IsLandRegion(regionUID) && model->TargetType == LandOnlyTargetType) return false;
  if (kind == NavalElementKind && RegionDefs->IsClosedToShips(regionUID, weather)) return false;
  // Land elements in a water region need a separate attribute for fire and for assault, so having
  // one does not permit the other.
  if (kind == LandElementKind && RegionDefs->IsWaterRegion(regionUID)) {
    if (range > 0 && !s->HasAttribute("*CanFireWater*")) return false;
    if (range == 0 && !s->HasAttribute("*CanAssaultWater*")) return false;
  }
  return true;
}

}  // namespace tolk
