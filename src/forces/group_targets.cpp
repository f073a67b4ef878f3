// Stacks: battle targets, the retreat chance and test, the hits a retreating stack takes, and the retreat itself.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "forces/faction_links.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/battle_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

// Keeps track of whom a stack fights and takes it out of a battle. The target fields hold UIDs
// that are looked up when asked for, with -1 for none. CheckRetreat draws on GetRetreatChance for
// its roll, records the outcome in RetreatTested and DisengageFactionUID, from which GetTargetMode
// derives the stack's state, and on success stores the damage from GetRetreatHits in RetreatHits.
// MakeRetreat then chooses a neighbouring region as the stack's end region, or keeps the stack
// where it is; it relies on LastTargetFactionUID, which ClearTargets saves when the target is
// dropped.
int32_t NoRetreatRound = -1;

namespace {

// Points of percent added to the retreat chance, the second one once per round: round 2 starts
// from 10 + 2 * 20 = 50.
constexpr int32_t RetreatBaseChance = 10;
constexpr int32_t RetreatPerRound = 20;
constexpr int32_t HideWeight = 4;
constexpr int32_t EvasionWeight = 2;
// A percentage applied to the hide or evasion part alone, so 200 doubles that part and leaves the
// rest of the chance as it is.
constexpr int32_t RetreaterFactor = 200;
constexpr int32_t CommandBonusRank1 = 20;
constexpr int32_t CommandBonusRank2 = 10;
constexpr int32_t FirstRoundBonus = 15;
constexpr int32_t FirstRoundPerStrategic = 5;
constexpr int32_t AmbushOrderBonus = 50;
constexpr int32_t DisengagingNeighbourBonus = 15;
constexpr int32_t PassiveFirstRoundBonus = 10;
constexpr int32_t WindGauge = 20;
constexpr int32_t RetreatHitCoeff = 8;
constexpr int32_t RetreatDaysPct = 50;

// Answers null both without a region table and when the table answers null for the region, so
// callers test a single pointer.
TRegionCmn* RegionRecordOf(int32_t regionUID) {
  TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->Get(regionUID) : nullptr;
}

// The stacks of the region's shared record, in list order.
std::vector<TGroup*> StacksIn(int32_t regionUID) {
  // A list of its own, so a caller may change the stacks while walking it; the pointers still
  // belong to others. A region without a record gives an empty list.
  std::vector<TGroup*> stacks;
  const TRegionCmn* record = RegionRecordOf(regionUID);
  if (!record || !record->Groups) return stacks;
  for (int32_t i = 0; i < record->Groups->Count(); ++i)
    if (TGroup* group = record->Groups->Get(i)) stacks.push_back(group);
  return stacks;
}

int32_t CountSubUnitsWithAttribute(const TGroup& group, const std::string& tag) {
  int32_t count = 0;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit& unit = *group.GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (battle_links::SubUnitHasAttribute(*unit.GetSubUnit(k), tag)) ++count;
  }
  return count;
}

int32_t CountLeaderSubUnits(const TGroup& group) {
  int32_t count = 0;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit& unit = *group.GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (unit.GetSubUnit(k)->IsLeader()) ++count;
  }
  return count;
}

// May be null, as the lookup can fail; each caller checks it before use.
TFaction* FactionOf(const TGroup& group) { return map_links::FactionByUID(group.FactionUID, false); }

}  // namespace

// ---- Targets ----

void TGroup::ClearTargets() {
  // The target must be saved before it is reset, because MakeRetreat still asks whom the stack was
  // fighting. A second call in a row saves -1 and so loses that memory.
  LastTargetFactionUID = TargetFactionUID;
  TargetFactionUID = -1;
  TargetGroupUID = -1;
  for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->SetBattleTarget(-1);
}

void TGroup::ClearAllTargets() {
  // Has to come first: ClearTargets writes LastTargetFactionUID, which would otherwise hold the
  // old target again after being reset.
  ClearTargets();
  LastTargetFactionUID = -1;
  DisengageFactionUID = -1;
}

// A refused target (null, own faction or allied) leaves the former one in place. If the stack's
// own faction can't be found, the alliance test is skipped and the target is accepted.
void TGroup::SetTarget(TGroup* enemy) {
  if (!enemy) return;
  if (enemy->FactionUID == FactionUID) {
    WriteLog({"TGroup.SetTarget", "This group", UID, GetName(), "is targeting a group of his faction"}, LogError);
    return;
  }
  const TFaction* faction = FactionOf(*this);
  if (faction && map_links::FactionIsAlliedWithUID(*faction, enemy->FactionUID)) {
    WriteLog({"TGroup.SetTarget", "This group", UID, GetName(), "is targeting a group of a friendly faction"},
             LogError);
    return;
  }
  TargetFactionUID = enemy->FactionUID;
  TargetGroupUID = enemy->UID;
  if (FullDebug) WriteLog({"TGroup.SetTarget", GetName(), "is targetting", enemy->GetName()}, LogReporting, ChannelBattle);
}

int32_t TGroup::GetTargetMode() const {
  // No test passed or failed yet means the stack still fights. After a test, the faction noted by
  // a failed one tells a stack that is disengaging from one that got away.
  if (RetreatTested == 0) return tmEngaged;
  return DisengageFactionUID == -1 ? tmRetreated : tmDisengaging;
}

TFaction* TGroup::GetFightAgainstFaction() const {
  if (TargetFactionUID == -1) return nullptr;
  TFaction* faction = map_links::FactionByUID(TargetFactionUID, false);
  if (!faction)
    WriteLog({"TGroup.GetFightAgainstFaction", UID, GetName(), "unable to find the faction", TargetFactionUID},
             LogError);
  return faction;
}

// Looks the target up anew and forgets it when the stack is gone or now belongs to another
// faction. When the target's faction itself is not found, the answer is null but the UIDs stay as
// they are. LastTargetFactionUID is not touched in either case.
TGroup* TGroup::GetTargetGroup() {
  if (TargetGroupUID == -1) return nullptr;
  if (!map_links::FactionByUID(TargetFactionUID, false)) return nullptr;
  TGroup* target = TForceIndex::FindGroup(TargetGroupUID);
  if (target && target->FactionUID == TargetFactionUID) return target;
  TargetFactionUID = -1;
  TargetGroupUID = -1;
  return nullptr;
}

// ---- Retreat ----

int32_t TGroup::GetRetreatChance(int32_t round, int32_t terrain) {
  // With the limit at -1, rounds from 0 on can give a chance; raising it to 0 would rule out
  // retreat in round 0 as well.
  if (round <= NoRetreatRound) return 0;
  int32_t chance = RetreatBaseChance;
  if (!CanEnterRegion(StartSubSpace, true)) return 0;
  chance += RetreatPerRound * round;
  int32_t k = std::max(HideWeight * battle_links::StackHideValue(*this, terrain),
                       EvasionWeight * battle_links::StackEvasionValue(*this));
  // Leader-only units lower the number of retreaters required, by one for every two of them: 10
  // sub-units with 3 such units need 10 - 3 / 2 = 9, as the division drops the fraction.
  if (CountSubUnitsWithAttribute(*this, "*Retreater*") >= GetSubUnitCount() - CountLeaderOnlyUnits() / 2)
    k = RoundHalfEven(static_cast<double>(k) * RetreaterFactor / 100.0);
  chance += k;
  if (GetKind() == LandKind) {
    const int32_t need = GetCommandNeed();
    if (need <= ldrCommandMaximaRank1)
      chance += CommandBonusRank1;
    else if (need <= ldrCommandMaximaRank2)
      chance += CommandBonusRank2;
  }
  if (round == 0) {
    const TSubUnit* leader = GetLeader();
    // The leader's skill replaces the flat bonus instead of adding to it: a strategic value of 4
    // gives 20, while 3 or less, or no leader, gives 15.
    chance += std::max(FirstRoundBonus, leader ? FirstRoundPerStrategic * leader->Strategic() : 0);
  }
  if (HasOrder(soAmbush)) chance += AmbushOrderBonus;
  for (TGroup* other : StacksIn(StartSubSpace)) {
    // One such stack is enough and more add nothing, hence the break. Its faction is not asked.
    if (other != this && other->GetTargetMode() == tmRetreated) {
      chance += DisengagingNeighbourBonus;
      break;
    }
  }
  chance += battle_links::RetreatAbilityBonus(*this, round);
  if (!rulROE && Posture == psPassive && round == 0) chance += PassiveFirstRoundBonus;
  if (GetKind() == NavalKind && rulWindGauge && DisengageFactionUID != -1 && TargetFactionUID != -1) {
    TRegionCmns* commons = map_links::GameRegionCommons();
    const TGroup* enemy = commons ? commons->GetTargetingGroup(this, StartSubSpace) : nullptr;
    const bool enemyNaval = enemy && enemy->GetKind() == NavalKind;
    // The bonus also goes to a stack with no enemy targeting it, or with one that is not naval.
    // Against a naval enemy the higher CommandRoll decides: above it gains 20, below it loses 20
    // in the next test, and a tie changes nothing.
    if (!(enemyNaval && enemy->CommandRoll >= CommandRoll)) {
      chance += WindGauge;
      if (FullDebug)
        WriteLog({"NAVAL:", GetName(), "has the wind gauge, Retreat Perc raised to:", chance, "%"}, LogReporting,
                 ChannelBattle);
    }
    if (enemyNaval && CommandRoll < enemy->CommandRoll) {
      chance -= WindGauge;
      if (FullDebug)
        WriteLog({"NAVAL:", GetName(), "has NOT the wind gauge, Retreat Perc lowered to:", chance, "%"}, LogReporting,
                 ChannelBattle);
    }
  }
  if (rulROE) {
    TRegionCmns* commons = map_links::GameRegionCommons();
    const int32_t percent = commons ? commons->ROE_GetRetreatChance(this, round) : 100;
    // Scales the whole sum, bonuses included: 50 percent of a chance of 42 gives 21.
    chance = RoundHalfEven(static_cast<double>(percent) * chance / 100.0);
    if (FullDebug) WriteLog({"Retreat Chance after ROE:", chance, "%"}, LogReporting, ChannelBattle);
  }
  // An ambush order lifts the ceiling to 100. The inner max keeps the upper bound from falling
  // below 0, since std::clamp needs its bounds in order.
  chance = std::clamp(chance, 0, std::max(0, HasOrder(soAmbush) ? 100 : cbtRetreatMax));
  if (FullDebug)
    WriteLog({"The retreat chance for", UID, GetName(), " is: ", chance, "%"}, LogReporting, ChannelBattle);
  return chance;
}

// Tests the retreat and settles the stack's targets accordingly. A landing stack, one inside a
// structure and a locked one leave before RetreatTested is set, so they stay engaged and keep
// their targets.
void TGroup::CheckRetreat(int32_t mode, int32_t round, int32_t terrain, int32_t range) {
  if (RetreatTested == 0 && DisengageFactionUID != -1) {
    WriteLog({"TGroup.CheckRetreat", "Group", UID, GetName(), "Erroneous logic: Disengaging", DisengageFactionUID,
              "with retreat not checked", "correcting data"},
             LogError, ChannelBattle);
    DisengageFactionUID = -1;
  }
  if (GetLandingState() == ldLanding) {
    WriteLog({GetName(), "is landing on a beach, wont retreat."}, LogReporting, ChannelBattle);
    return;
  }
  if (InStructure == 1) {
    WriteLog({GetName(), "is inside CityScape, can't retreat."}, LogReporting, ChannelBattle);
    return;
  }
  if (IsLocked(false, 0)) {
    WriteLog({GetName(), "is still fixed or static, can't retreat."}, LogReporting, ChannelBattle);
    return;
  }
  RetreatTested = 1;
  // These starting values make the automatic cases succeed, as 100 is not below 0; only the last
  // branch replaces them.
  int32_t chance = 100;
  int32_t roll = 0;
  if (Routed || mode == RetreatModeForced) {
    WriteLog({"Group", UID, GetName(), "is routed, retreat is automatic"}, LogReporting, ChannelBattle);
  } else if (mode == RetreatModeAutoLevel) {
    WriteLog({"Group", UID, GetName(), "faction losses reached Auto retreat level, retreat is automatic"},
             LogReporting, ChannelBattle);
  } else {
    chance = GetRetreatChance(round, terrain);
    roll = Dice(100);
    WriteLog({"Dice rolled:", roll}, LogReporting, ChannelBattle);
  }
  // A roll equal to the chance still succeeds: with 42 percent, 42 retreats and 43 fails.
  if (chance < roll) {
    WriteLog({GetName(), "failed to retreat"}, LogReporting, ChannelBattle);
    if (TargetFactionUID == -1) WriteLog({GetName(), ".. but  was not engaged (yet)."}, LogReporting, ChannelBattle);
    KeepOrders(TCodeSet{});
    if (Posture == psOffensive) SetPosture(psDefensive);
    // Must precede ClearTargets, which sets TargetFactionUID to -1; the other way round the stack
    // would never count as disengaging from its enemy.
    DisengageFactionUID = TargetFactionUID;
    ClearTargets();
    return;
  }
  WriteLog({GetName(), "succeeded in retreating"}, LogReporting, ChannelBattle);
  DisengageFactionUID = -1;
  ClearTargets();
  // Worked out while the attackers still target this stack, since their fire is summed from the
  // stacks targeting it. Clearing their targets first, as the end of the method does, would leave
  // nobody to fire.
  RetreatHits = GetRetreatHits(range, round);
  KeepOrders(TCodeSet{});
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return;
  std::vector<TGroup*> attackers;
  commons->GetTargetingGroups(this, attackers, StartSubSpace);
  for (TGroup* attacker : attackers) {
    if (attacker->TargetFactionUID != FactionUID || attacker->TargetGroupUID != UID)
      WriteLog({"TGroup.CheckRetreat", "The group", attacker->GetName(), "is supposed to target", GetName(),
                "but his not"},
               LogError, ChannelBattle);
    attacker->ClearTargets();
  }
}

// Sums the fire of all stacks targeting this one, then applies in turn rout, screen, base
// coefficient and round, stack size and AI level. It stays a fraction until the single rounding at
// the end, so small contributions are not lost one by one.
int32_t TGroup::GetRetreatHits(int32_t range, int32_t round) const {
  const int32_t subUnits = GetSubUnitCount();
  const int32_t leaders = CountLeaderSubUnits(*this);
  double screen = 0;
  // Leaders don't count in the share of screeners, and a stack of leaders alone gets no screen,
  // which also avoids dividing by zero. Three screeners among 14 sub-units with 2 leaders give 2 *
  // 3 * 100 / 12 = 50 percent, if the setting allows that much.
  if (subUnits > leaders)
    screen = std::min(RoundHalfEven(2.0 * CountSubUnitsWithAttribute(*this, "*Screener*") * 100.0 /
                                    (subUnits - leaders)),
                      cbtMaxDmgReducScreener);
  double hits = 0;
  // At least 1, because the scale below divides by it.
  const int32_t days = std::max(1, DaysPerTurn);
  std::vector<TGroup*> attackers;
  if (TRegionCmns* commons = map_links::GameRegionCommons())
    commons->GetTargetingGroups(const_cast<TGroup*>(this), attackers, StartSubSpace);
  for (const TGroup* attacker : attackers) {
    const TRegionDef* def = RegionDefs ? RegionDefs->Get(attacker->StartSubSpace) : nullptr;
    const int32_t terrain = def ? def->TerrainType : -1;
    for (int32_t i = 0; i < attacker->Count(); ++i) {
      const TUnit& unit = *attacker->GetUnit(i);
      for (int32_t k = 0; k < unit.Count(); ++k) {
        const TSubUnit& subUnit = *unit.GetSubUnit(k);
        const TModel* model = subUnit.GetModel();
        if (!model || model->ModelClass == 5 || subUnit.IsPureLeader() || subUnit.BattleDisrupted) continue;
        const int32_t dayCost = subUnit.GetDayCost(attacker->StartSubSpace, terrain, false, -1);
        if (dayCost > days) continue;
        // The days left after reaching the fight set the share of fire: with 30 days and a cost of
        // 10, two thirds of it count. A cost equal to the whole turn gives 0.
        const double scale = static_cast<double>(days - dayCost) / days;
        const double fire = (range <= 0 ? subUnit.Assault(attacker->Posture == psOffensive) : subUnit.OffFire(range)) *
                            scale;
        const double damage = range <= 0 ? subUnit.AsltDmgDone(range) : subUnit.DmgDone(range);
        // Damage 10 with fire 50 gives 10 * 50 / 2 * 8 / 100 = 20.
        double h = damage * fire / 2.0 * RetreatHitCoeff / 100.0;
        if (battle_links::SubUnitHasAttribute(subUnit, "*charge*") || battle_links::SubUnitHasAttribute(subUnit, "*disrupt*"))
          h *= (cbtMaxDmgIncDisrupter + 100) / 100.0;
        hits += h;
      }
    }
  }
  if (Routed) hits = hits * cbtRoutCoeffDmg / 100.0;
  hits = (100.0 - screen) * hits / 100.0;
  // The round's part is added after rout and screen, so neither changes it, and it applies even
  // when nobody fires. Size and AI level still scale it.
  hits = hits / 100.0 * cbtRetreatBaseCoeff + static_cast<double>(cbtRetreatCoeffChangeRnd) * round;
  // The chunk settings divide; a value below 1 is raised to 1 and kept so.
  cbtRetreatMoreSizeChunk = std::max(1, cbtRetreatMoreSizeChunk);
  cbtRetreatLessSizeChunk = std::max(1, cbtRetreatLessSizeChunk);
  const int32_t size = subUnits - CountLeaderOnlyUnits();
  const int32_t base = cbtRetreatCoeffBaseSize;
  int32_t sizeMod = 100;
  // Whole chunks only, as the integer division drops the remainder: a stack less than one chunk
  // away from the base size keeps 100.
  if (size < base) sizeMod = (size - base) / cbtRetreatLessSizeChunk + 100;
  if (size > base) sizeMod = 100 - (size - base) / cbtRetreatMoreSizeChunk;
  hits = hits * std::clamp(sizeMod, cbtRetreatMinSizeMod, std::max(cbtRetreatMinSizeMod, cbtRetreatMaxSizeMod)) /
         100.0;
  if (const TFaction* faction = FactionOf(*this); faction && GetFaction()) {
    switch (FactionAILevel(*GetFaction())) {
      case 2: hits = hits * 70 / 100.0; break;
      case 3: hits = hits * 50 / 100.0; break;
      case 4: hits = hits * 30 / 100.0; break;
      default: break;
    }
  }
  const int32_t answer = RoundHalfEven(hits);
  WriteLog({GetName(), "will take", answer, "hits while retreating (though no hits can be done on round 0)"},
           LogReporting, ChannelBattle);
  return answer;
}

// Answers the region chosen, or -1 when the stack stays. It sets the end region and grants days to
// move, but leaves StartSubSpace as it is.
int32_t TGroup::MakeRetreat(int32_t mode) {
  SetOrder(soMarchTogether, false, false);
  TRegionCmns* commons = map_links::GameRegionCommons();
  TRegionCmn* here = commons ? commons->Get(StartSubSpace) : nullptr;
  TFaction* faction = FactionOf(*this);
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  TRegion* ownRecord = records ? records->Fetch(StartSubSpace, true) : nullptr;
  const TStructure* city = here ? here->Structures.GetCityScapeStruc() : nullptr;
  const std::string regionName = here ? here->Name : std::string();
  // Resetting RetreatTested puts the stack back to engaged in GetTargetMode, so a later
  // CheckRetreat tests it afresh.
  auto stayInRegion = [&](const char* what) {
    SetPosture(psDefensive);
    CancelMove(false);
    WriteLog({"Group", UID, GetName(), what, regionName}, LogReporting, ChannelBattle);
    RetreatTested = 0;
    AgendasFromText(*this, std::string());
    return -1;
  };
  if (city) {
    const bool besieged = ownRecord && ownRecord->Besieged;
    // A garrison unit opens the structure even under siege; the order to enter does so only when
    // the region is not besieged.
    if (InStructure == 0 && (HasGarrisonUnitIn(StartSubSpace) || (HasOrder(soEnterStructure) && !besieged))) {
      SetInStructure(1);
      return stayInRegion("is retreating into the region structure");
    }
  } else if (mode == RetreatModeAutoLevel && Posture == psOffensive) {
    return stayInRegion("has called off offensive");
  }
  // The best neighbour. A stack already inside the city structure looks at none.
  int32_t best = -1;
  int32_t bestValue = 0;
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(StartSubSpace) : nullptr;
  if (def && !(city && InStructure == 1)) {
    for (int32_t i = 0; i < def->Links.Count(); ++i) {
      const int32_t target = def->Links.Get(i)->RegionUID;
      TRegion* record = records ? records->Fetch(target, true) : nullptr;
      if (!record) {
        WriteLog({"TGroup.MakeRetreat", "No reference found on this region ", target}, LogError, ChannelBattle);
        // Ends the whole search, not just this neighbour, and skips the state changes made below
        // for a stack without a way out. A missing faction ends here too, as it has no records.
        return -1;
      }
      if (!CanEnterRegion(target, true)) continue;
      const int32_t control = battle_links::RegionAlliedControl(*record);
      if (GetKind() == LandKind && control < ctlAllowRetreat) continue;
      if (GetPathCost(true, 0) >= 1000) {
        // Slow units are split off to bring the path cost down. If that is not enough they rejoin
        // the stack and this neighbour is passed over; if it is, they remain a separate stack and
        // the retreat goes on without them.
        TGroup* slow = SplitSlowUnits(10, false);
        const bool stillSlow = GetPathCost(true, 0) >= 1000;
        if (slow && stillSlow) AddGroup(slow, true, false);
        if (stillSlow) continue;
      }
      int32_t value = GetKind() == LandKind ? control : 100;
      const TRegionCmn* there = commons ? commons->Get(target) : nullptr;
      const TFaction* holder = commons ? commons->GetOwner(target) : nullptr;
      if (there && holder && faction &&
          map_links::FactionIsAlliedWithUID(*faction, map_links::FactionUID(*holder))) {
        const TStructure* c = there->Structures.GetCity();
        const TStructure* f = there->Structures.GetFort();
        const TStructure* d = there->Structures.GetDepot();
        value += (c ? c->Level : 0) * ctlRetreatAdjCity + (f ? f->Level : 0) * ctlRetreatAdjFort +
                 (d ? d->Level : 0) * ctlRetreatAdjDepot;
      }
      if (commons) value -= battle_links::EnemyGroupsNb(*commons, -1, FactionUID, target) * cltRetPenaltyPerNmySU;
      // Only a positive value gains from land links, since a percentage of a negative one would
      // push it further down. With value 80, 3 links and a setting of 5, it gains 12.
      if (value > 0 && RegionDefs)
        value += RoundHalfEven(static_cast<double>(value) * RegionDefs->CountAdjLandRegions(target, false) *
                               ctlRetreatLandLink / 100.0);
      // The region the stack came from is weighted by a percentage, 92 becoming 138 at 150. A
      // value of 0 or less is replaced by the coefficient itself, as multiplying could not lift
      // it.
      if (target == PrevSubSpace)
        value = value > 0 ? value * ctlRetreatPrevSubSpaceCoeffH / 100 : ctlRetreatPrevSubSpaceCoeffH;
      // The first neighbour that qualifies is taken whatever its value, even a negative one; later
      // ones must beat it, so a tie goes to the earlier link.
      if (best == -1 || value > bestValue) {
        best = target;
        bestValue = value;
      }
    }
  }
  // A stack crossing from a landing goes back to its previous region, whatever the values said,
  // when control both here and there reaches its threshold. It needs some neighbour to have
  // qualified first.
  if (best != -1 && GetLandingState() == ldCrossing && records) {
    TRegion* prev = records->Fetch(PrevSubSpace, false);
    if (ownRecord && prev && battle_links::RegionAlliedControl(*ownRecord) >= ctlNoBeachHead &&
        battle_links::RegionAlliedControl(*prev) >= ctlAllowRetreat)
      best = PrevSubSpace;
  }
  if (best == -1) {
    if (faction) {
      battle_links::CountRetreatWithoutRoom(*faction);
      // TargetFactionUID is already cleared after a successful CheckRetreat, so the enemy is found
      // through the saved one.
      if (LastTargetFactionUID != -1) {
        if (TFaction* enemy = map_links::FactionByUID(LastTargetFactionUID, false))
          battle_links::CountRetreatWithoutRoom(*enemy, true);
      }
    }
    DisengageFactionUID = -1;
    RetreatTested = 0;
    SetPosture(psDefensive);
    SetOrder(soAssault, false, false);
    WriteLog({GetName(),
              "managed a tactical retreat, but has no retreat possibilities in another region, staying in battle in "
              "Defensive posture"},
             LogReporting, ChannelBattle);
    return -1;
  }
  PathExists(best, true, false, false);
  OpReserveOriginRegion = -1;
  SetPosture(psPassive);
  SetOrder(soAssault, false, false);
  // Raised just around the three end position setters and lowered again straight after them.
  PositionEditable = 1;
  SetEndSubSpace(best);
  SetEndX(-1);
  SetEndY(-1);
  PositionEditable = 0;
  if (TUnit* leaderUnit = GetLeaderUnit()) leaderUnit->Activated = 1;
  ClearIntercept();
  // Half the turn's days, rounded down: 30 days grant 15, 7 grant 3.
  GrantMoveDays(best, DaysPerTurn * RetreatDaysPct / 100);
  if (LinkGroupUID > 0) ClearBothLinking(true);
  AgendasFromText(*this, std::string());
  const TRegionDef* bestDef = RegionDefs ? RegionDefs->Get(best) : nullptr;
  WriteLog({GetName(), "is retreating toward", bestDef ? bestDef->Name : std::string()}, LogReporting, ChannelBattle);
  return best;
}

}  // namespace tolk
