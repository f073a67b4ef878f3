// A faction's battle hooks: its start-of-battle figures, its combat stance each round, the retreats it counts, the guard commitment and the attack rules of watched areas.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/rounding.h"
#include "definitions/abilities.h"
#include "diplomacy/battle_summary.h"
#include "factions/combat_start_scope.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/battle_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/event_states.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// CheckCombatStance returns these as bare integers, so the numbers are part of its contract: 0 for
// a retreat that is decided or forced by zero power, 1 for an automatic one, 2 for staying and 5
// for a rout of the whole side.
constexpr int32_t StanceRetreat = 0, StanceAutoRetreat = 1, StanceStay = 2, StanceRout = 5;
constexpr int32_t OrderAssault = 6, OrderForcedMarch = 7, OrderAmbush = 8;
constexpr int32_t SupplyModelClass = 5;
// CheckCommitGuard and UpdateCommitGuard look the ability up with this same pair, so that the
// thresholds that start a commitment and those that end it are read from the same kind of ability.
constexpr int32_t GuardAbilityKind = 22, GuardAbilityScope = 3;
constexpr int32_t TrenchDecayPercent = 85;

// A target of -1 marks a stack that fights nobody. The stance weighs such stacks in the cohesion,
// the remaining hits and the rout totals, but leaves them out of the engaged power and the
// averages built on it.
bool StanceEngaged(const TGroup& group) { return group.TargetFactionUID != -1; }

// Returns a copy of the region's list of stacks, empty when the faction has no record there, so
// callers can loop without a null check. The stacks themselves are shared: setting a posture or a
// rout flag through the pointers changes the real ones.
std::vector<TGroup*> StanceOwnStacks(const TFaction& faction, int32_t regionUID) {
  TRegion* record = faction.Regions ? faction.Regions->Fetch(regionUID, false) : nullptr;
  return record ? record->Groups : std::vector<TGroup*>{};
}

// Serves the log lines, so an unknown region gives an empty name instead of an error.
std::string StanceRegionName(int32_t regionUID) {
  if (!RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) return std::string();
  const TRegionDef* def = RegionDefs->Get(regionUID);
  return def ? def->Name : std::string();
}

// Sums are made in 64 bits and cut back here, so a total sticks at the limit instead of wrapping
// round: 3,000,000,000 becomes 2,147,483,647.
int32_t StanceClamp(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

int32_t StanceRound(double value) {
  return static_cast<int32_t>(std::clamp(std::nearbyint(value), static_cast<double>(INT32_MIN),
                                         static_cast<double>(INT32_MAX)));
}

// The side's counts of one pass over stacks: the figures summed per sub-unit,
// turned into percentages and averages at the end.
struct SideCounts {
  int64_t SubUnits = 0, Supplied = 0, Ammo = 0, InCS = 0, BattleValue1 = 0, Order7 = 0, Entrenchment = 0,
          BattleValue2 = 0;
};

// Values held by the stack or the unit are added once per sub-unit, so larger stacks weigh more in
// the averages. Three sub-units with a SurpriseValue of 10 and one with 2 add up to 32, and
// StoreSideCounts makes 8 of it. Leaders and supply sub-units count here too, unlike in OwnUnits.
void CountStackSubUnits(const TGroup& group, SideCounts& counts) {
  for (int32_t u = 0; u < group.Count(); ++u) {
    const TUnit& unit = *group.GetUnit(u);
    for (int32_t s = 0; s < unit.Count(); ++s) {
      const TSubUnit& subUnit = *unit.GetSubUnit(s);
      ++counts.SubUnits;
      if (unit.Supplied == 1) ++counts.Supplied;
      if (subUnit.Ammo >= subUnit.GetAmmoUsage()) ++counts.Ammo;
      if (group.InStructure == 1) ++counts.InCS;
      counts.BattleValue1 += group.SurpriseValue;
      if (group.HasOrder(OrderForcedMarch)) ++counts.Order7;
      // A stack in offensive posture adds no entrenchment but still counts in SubUnits, so it
      // pulls the side's figure down.
      if (group.Posture != psOffensive) counts.Entrenchment += group.Entrenchment;
      counts.BattleValue2 += group.BattleInitiative;
    }
  }
}

void AddSideCounts(const SideCounts& from, SideCounts& to) {
  to.SubUnits += from.SubUnits;
  to.Supplied += from.Supplied;
  to.Ammo += from.Ammo;
  to.InCS += from.InCS;
  to.BattleValue1 += from.BattleValue1;
  to.Order7 += from.Order7;
  to.Entrenchment += from.Entrenchment;
  to.BattleValue2 += from.BattleValue2;
}

// The figures of a stack that each side's start-of-battle summary counts
// alike, whether the stack is of the side or of its enemy.
struct StackStartFigures {
  const TGroup* Group = nullptr;
  int32_t UID = -1;
  int32_t Men = 0, Horses = 0, Guns = 0;
  SideCounts Counts;
};

// Walks the whole stack several times over, which is why StartFiguresOf keeps the result while a
// scope is open.
StackStartFigures WorkOutStartFigures(const TGroup& group) {
  StackStartFigures figures;
  figures.Group = &group;
  figures.UID = group.UID;
  figures.Men = group.GetTotalMen();
  figures.Horses = group.GetTotalHorses();
  figures.Guns = group.GetTotalGuns();
  CountStackSubUnits(group, figures.Counts);
  return figures;
}

// The figures kept in the open scopes (see TCombatStartScope), a few stacks
// of one region: looked for in order.
int32_t OpenStartScopes = 0;
// The stack pointers kept here are compared but not followed. The UID is compared as well, so a
// different stack that comes to lie at the same address does not get the old figures.
std::vector<StackStartFigures> KeptStartFigures;

// Outside a scope the figures are worked out afresh at each call. Inside one, the first answer for
// a stack stands until the outermost scope closes, so a change to its men, ammo or posture in
// between would not show. The result is a copy, because a later push_back may move the kept
// entries.
StackStartFigures StartFiguresOf(const TGroup& group) {
  if (OpenStartScopes == 0) return WorkOutStartFigures(group);
  for (const StackStartFigures& kept : KeptStartFigures)
    if (kept.Group == &group && kept.UID == group.UID) return kept;
  KeptStartFigures.push_back(WorkOutStartFigures(group));
  return KeptStartFigures.back();
}

// A side's totals take a stack's figures: its men, horses and guns (each
// total stopping at the 32-bit limit) and its elements' counts.
void AddStartFigures(const StackStartFigures& figures, int32_t& men, int32_t& horses, int32_t& guns,
                     SideCounts& counts) {
  men = StanceClamp(static_cast<int64_t>(men) + figures.Men);
  horses = StanceClamp(static_cast<int64_t>(horses) + figures.Horses);
  guns = StanceClamp(static_cast<int64_t>(guns) + figures.Guns);
  AddSideCounts(figures.Counts, counts);
}

// Where one side's results go. Callers fill it by position with seven pointers of the same type,
// so two swapped entries would compile and store figures in the wrong fields; none may be null
// once there are sub-units to count.
struct SideFigures {
  int32_t *Supplied, *Ammo, *InCS, *BattleValue1, *Order7, *Entrenchment, *BattleValue2;
};

// Divides the sums by the number of sub-units, cutting fractions off: 2 supplied out of 3 gives
// 66. Entrenchment goes through the percentage too, so it is a hundred times the average: levels
// adding up to 6 over 4 sub-units give 150. With no sub-units the fields keep their earlier
// values, which also avoids a division by zero.
void StoreSideCounts(const SideCounts& counts, const SideFigures& figures) {
  if (counts.SubUnits <= 0) return;
  const auto percent = [&counts](int64_t value) { return StanceClamp(value * 100 / counts.SubUnits); };
  *figures.Supplied = percent(counts.Supplied);
  *figures.Ammo = percent(counts.Ammo);
  *figures.InCS = percent(counts.InCS);
  *figures.Order7 = percent(counts.Order7);
  *figures.Entrenchment = percent(counts.Entrenchment);
  *figures.BattleValue1 = StanceClamp(counts.BattleValue1 / counts.SubUnits);
  *figures.BattleValue2 = StanceClamp(counts.BattleValue2 / counts.SubUnits);
}

// A pure leader's six fields, each followed by "|".
void AppendLeaderFields(const TSubUnit& leader, std::string& text) {
  // Nothing else separates one leader from the next, so the text can only be split by counting six
  // fields at a time. A leader with the values 12, 3, 4, 2, 1 and 0 adds "12|3|4|2|1|0|".
  for (const int32_t value : {leader.ModelUID, leader.Strategic(), leader.Offensive(), leader.Defensive(),
                              leader.GetLeaderRank(), leader.GetExpLevel()})
    text += IntToText(value) + "|";
}

// The stack's commander replaces the kept one when there is none yet or when it takes precedence.
void KeepCommander(const TGroup& group, int32_t regionUID, TSubUnit*& kept) {
  // A stack without a leader leaves the kept commander alone. The region decides whether leaders
  // are compared as land or naval ones, with naval also used when there are no region definitions.
  TSubUnit* leader = group.GetLeader();
  if (!leader) return;
  const int32_t kind = RegionDefs && RegionDefs->IsLandRegion(regionUID) ? LandKind : NavalKind;
  if (!kept || leader->LeaderIsPrevalent(kept, kind, false)) kept = leader;
}

// The faction goes on owning the summary. A missing faction and a faction without a summary both
// give nullptr, so callers need one test for the two.
TBattleSummary* SummaryOf(TFaction* faction) { return faction ? faction->BattleSummary.get() : nullptr; }

}  // namespace

// ---- Start-of-battle figures ----

TCombatStartScope::TCombatStartScope() {
  // Scopes may nest: the count lets the outermost one alone start with an empty store, and inner
  // ones share what it has gathered.
  if (OpenStartScopes++ == 0) KeptStartFigures.clear();
}

// The store is emptied when the last scope closes, so figures from one battle do not reach the
// next. Stacks should not change while a scope is open if their figures are still to be asked for.
TCombatStartScope::~TCombatStartScope() {
  if (--OpenStartScopes == 0) KeptStartFigures.clear();
}

// Works in two passes. The first walks the stacks allied with this faction, fills its own side and
// gathers the opponents they face; the second walks the stacks of those opponents for the other
// side. Men, powers and unit counts are added to what the summaries already hold, and nothing here
// resets them. The faction must have its BattleSummary and Regions.
void TFaction::StoreInitialCombatInfos(int32_t regionUID) {
  TBattleSummary& summary = *BattleSummary;
  TRegion* record = Regions->Fetch(regionUID, false);
  if (!record) {
    WriteLog({"TFaction.StoreInitialCombatInfos", "Missing region data"}, LogError);
    return;
  }
  summary.Weather = movement_links::RegionWeather(regionUID);
  TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  std::vector<TGroup*> present;
  if (common && common->Groups)
    for (int32_t i = 0; i < common->Groups->Count(); ++i)
      if (TGroup* group = common->Groups->Get(i)) present.push_back(group);

  std::vector<int32_t> opponents;  // sorted, without duplicates
  SideCounts own;
  for (TGroup* group : present) {
    if (!IsAlliedWithUID(group->FactionUID)) continue;
    // Two summaries are written for a stack: side belongs to the stack's own faction, which may be
    // an ally, and takes posture, power and unit counts, while summary belongs to this faction and
    // takes the totals of the whole alliance.
    TFaction* stackFaction = map_links::FactionByUID(group->FactionUID, false);
    TBattleSummary* side = SummaryOf(stackFaction);
    if (!side) continue;
    TFaction* opponent = group->GetFightAgainstFaction();
    // A stack that has no faction to fight is matched with the strongest one the region offers for
    // its kind. If that yields none either, just the stack's own side is recorded.
    if (!opponent && commons) opponent = commons->GetStrongestFaction(group->GetKind(), regionUID, false, stackFaction);
    TBattleSummary* opposing = SummaryOf(opponent);
    const bool assault = group->HasOrder(OrderAssault);
    // The lowest posture value among the stacks is kept, and an assault order counts as -1, so a
    // later stack with an ordinary posture does not replace it.
    side->OwnPosture = assault ? -1 : std::min(side->OwnPosture, group->Posture);
    const int32_t power = battle_links::StackPower(*group);
    side->OwnPower = StanceClamp(static_cast<int64_t>(side->OwnPower) + power);
    if (opposing) {
      opposing->OppPosture = assault ? -1 : std::min(opposing->OppPosture, group->Posture);
      opposing->OppPower = StanceClamp(static_cast<int64_t>(opposing->OppPower) + power);
      // Keeps the list sorted and free of duplicates. Without this, an opponent faced by two
      // stacks would have its men and guns counted twice in the second pass.
      const auto at = std::lower_bound(opponents.begin(), opponents.end(), opponent->UID);
      if (at == opponents.end() || *at != opponent->UID) opponents.insert(at, opponent->UID);
    }

    const int32_t landingState = group->GetLandingState();
    // The stack's command penalty, asked for its first element that counts
    // and kept for the others: nothing in this walk changes the stack's
    // leaders or its command (-1: not asked yet).
    int32_t penalised = -1;
    for (int32_t u = 0; u < group->Count(); ++u) {
      const TUnit& unit = *group->GetUnit(u);
      for (int32_t s = 0; s < unit.Count(); ++s) {
        const TSubUnit& subUnit = *unit.GetSubUnit(s);
        // Comes before the filters below, so pure leaders and supply sub-units are handed over as
        // well, though they are left out of the unit counts.
        summary.AddOwnAtStart(subUnit);
        const TModel* model = subUnit.GetModel();
        // A leader whose model has a single hit is a pure leader: it goes into the leaders' text
        // and not into the unit counts. A leader with more hits is counted like a fighting unit.
        if (subUnit.IsLeader() && model && model->Hits == 1) {
          AppendLeaderFields(subUnit, summary.OwnLeadersText);
          continue;
        }
        if (model && model->ModelClass == SupplyModelClass) continue;
        // Raises a figure for the stack's faction and its mirror for the opponent in one step, so
        // the two summaries stay in agreement. The opponent's half is skipped when it has no
        // summary.
        const auto both = [&](int32_t TBattleSummary::*ownFigure, int32_t TBattleSummary::*oppFigure) {
          side->*ownFigure += 1;
          if (opposing) opposing->*oppFigure += 1;
        };
        both(&TBattleSummary::OwnUnits, &TBattleSummary::OppUnits);
        if (penalised < 0) penalised = group->GetCmdPenalty() > 0 ? 1 : 0;
        if (penalised == 1) both(&TBattleSummary::OwnUnitsPenalised, &TBattleSummary::OppUnitsPenalised);
        if (group->GetKind() == LandKind && group->Posture != psOffensive && landingState != 7 && landingState != 8)
          both(&TBattleSummary::OwnLandingUnits, &TBattleSummary::OppLandingUnits);
        if (landingState == 8) both(&TBattleSummary::OwnLanding8Units, &TBattleSummary::OppLanding8Units);
        if (group->CommandRoll > 0) both(&TBattleSummary::OwnBattleValue3Units, &TBattleSummary::OppBattleValue3Units);
      }
    }
    KeepCommander(*group, regionUID, summary.OwnCommander);
    AddStartFigures(StartFiguresOf(*group), summary.OwnMen, summary.OwnHorses, summary.OwnGuns, own);
  }
  // Stored after the last stack, since the percentages refer to the sub-units of the whole side.
  // The fields must follow the order of SideFigures.
  StoreSideCounts(own, {&summary.OwnSuppliedPerc, &summary.OwnAmmoPerc, &summary.OwnInCSPerc, &summary.OwnBattleValue1,
                        &summary.OwnOrder7Perc, &summary.OwnEntrenchment, &summary.OwnBattleValue2});
  if (summary.OwnCommander) summary.OwnCommanderModel = summary.OwnCommander->ModelUID;

  SideCounts opp;
  // Takes all stacks an opponent has in the region, whether or not they target this side. A
  // missing faction or record ends the method: this side's figures are then already stored, but
  // the opponents' percentages and commander model are not.
  for (const int32_t uid : opponents) {
    TFaction* opponent = map_links::FactionByUID(uid, false);
    if (!opponent) {
      WriteLog({"TFaction.StoreInitialCombatInfos", "Unknown faction ", uid}, LogError);
      return;
    }
    TRegion* opponentRecord = opponent->Regions->Fetch(regionUID, false);
    if (!opponentRecord) {
      WriteLog({"TFaction.StoreInitialCombatInfos", "Missing region data while checking faction",
                opponent->GetFactionName()},
               LogError);
      return;
    }
    for (TGroup* group : opponentRecord->Groups) {
      for (int32_t u = 0; u < group->Count(); ++u) {
        const TUnit& unit = *group->GetUnit(u);
        for (int32_t s = 0; s < unit.Count(); ++s) {
          const TSubUnit& subUnit = *unit.GetSubUnit(s);
          summary.AddOppAtStart(subUnit);
          const TModel* model = subUnit.GetModel();
          if (subUnit.IsLeader() && model && model->Hits == 1) AppendLeaderFields(subUnit, summary.OppLeadersText);
        }
      }
      KeepCommander(*group, regionUID, summary.OppCommander);
      AddStartFigures(StartFiguresOf(*group), summary.OppMen, summary.OppHorses, summary.OppGuns, opp);
    }
  }
  StoreSideCounts(opp, {&summary.OppSuppliedPerc, &summary.OppAmmoPerc, &summary.OppInCSPerc, &summary.OppBattleValue1,
                        &summary.OppOrder7Perc, &summary.OppEntrenchment, &summary.OppBattleValue2});
  if (summary.OppCommander) summary.OppCommanderModel = summary.OppCommander->ModelUID;
}

// ---- Combat stance ----

void TFaction::RegisterRetreat(int32_t regionUID) {
  // CheckCombatStance calls this just before it returns a retreat, an automatic retreat or a rout,
  // so each such decision counts once here.
  BattleSummary->OwnRetreats += 1;
  // Lists the opponents already credited, so that three stacks fighting the same faction add one
  // to its OppRetreats and not three.
  std::vector<int32_t> counted;
  for (const TGroup* group : StanceOwnStacks(*this, regionUID)) {
    const int32_t marker = group->TargetFactionUID;
    if (marker == -1 || std::find(counted.begin(), counted.end(), marker) != counted.end()) continue;
    counted.push_back(marker);
    if (TBattleSummary* opposing = SummaryOf(map_links::FactionByUID(marker, false))) opposing->OppRetreats += 1;
  }
}

// Runs its tests from the most pressing to the least: zero power, rout, automatic retreat, then
// the ratio of powers, and last a dice roll on a chance built from several factors. The first test
// that settles the matter returns, so the roll is reached only when the enemy is stronger and
// nothing else has decided. It also changes state: it can mark stacks as routed, count retreats
// and reset a stack's posture.
int32_t TFaction::CheckCombatStance(int32_t regionUID, int32_t round) {
  if (!RetreatRule) return StanceStay;
  if (battle_links::GameIsTutorial() && round < 1) return StanceStay;
  const std::string name = GetFactionName();
  // The lines of the decision are sentences: their first value is not cut to the width of a source.
  const auto log = [](std::initializer_list<LogValue> values) {
    WriteLog(values, LogReporting, ChannelBattle, false, false);
  };
  log({"Checking combat stance for", name, "in region", regionUID, StanceRegionName(regionUID)});

  TRegionCmns* commons = map_links::GameRegionCommons();
  const std::vector<TGroup*> stacks = StanceOwnStacks(*this, regionUID);
  int64_t facPower = commons ? commons->GetEngagedPower(UID, regionUID) : 0;
  int64_t oppPower = commons ? commons->GetTargetingPowerOnFaction(UID, regionUID) : 0;

  // The hits taken are read from the enemies' side, as what every enemy faction present in the
  // region has inflicted according to its own summary.
  int64_t hitsTaken = 0;
  if (commons) {
    std::vector<TFaction*> present;
    commons->GetFactionsWithGroupsList(regionUID, present);
    for (const TFaction* other : present)
      if (other != this && IsEnemyOf(other) && other->BattleSummary)
        hitsTaken += static_cast<int64_t>(other->BattleSummary->OwnHitsInflicted1) +
                     other->BattleSummary->OwnHitsInflicted2;
  }

  // Hits beyond the core ones count at a percentage. With 200 core hits out of 300 and a
  // coefficient of 50, the stack weighs 250. The same weight is used for its cohesion, so a large
  // stack moves the average more than a small one.
  int64_t remainingHits = 0;
  double cohesionSum = 0;
  for (const TGroup* group : stacks) {
    const int64_t core = group->GetTotalHits(true);
    const int64_t support =
        StanceRound(static_cast<double>(group->GetTotalHits(false) - core) * cbtSupportCoeffAutoRet / 100.0);
    remainingHits += core + support;
    cohesionSum += static_cast<double>(group->GetAvgCohesionPct()) * static_cast<double>(core + support);
  }
  // The floor of 1 avoids a division by zero when no hits remain; the average cohesion is then 0.
  const int32_t avgCohesion = StanceRound(cohesionSum / static_cast<double>(std::max<int64_t>(1, remainingHits)));

  TSubUnit* cic = commons ? commons->GetBattleLeader(UID, regionUID) : nullptr;
  TGroup* cicStack = cic ? cic->GetGroup() : nullptr;

  const int64_t inflicted =
      static_cast<int64_t>(BattleSummary->OwnHitsInflicted1) + BattleSummary->OwnHitsInflicted2;
  // Hits dealt add twice their number to the power, but at most double it: a power of 100 becomes
  // 160 after 30 hits and 200 after 80. A side at zero power stays at zero, which the tests below
  // rely on.
  facPower += std::min<int64_t>(inflicted * 2, facPower);
  oppPower += std::min<int64_t>(hitsTaken * 2, oppPower);

  // A negative power is a fault of the figures, not of the battle: the side
  // stays, and the turn goes on.
  if (facPower < 0 || oppPower < 0) {
    for (const int channel : {static_cast<int>(ChannelBattle), static_cast<int>(ChannelMain)})
      WriteLog({"TFaction.CheckCombatStance: Erroneous logic, FacPower", facPower, "OppPower:", oppPower}, LogError,
               channel, false, false);
    return StanceStay;
  }
  // Tested before the enemy's power, so a side retreats when both stand at zero. Passing this test
  // also guarantees that the ratio further down is not divided by zero.
  if (facPower == 0) {
    log({"Retreating from this battle (we are at 0 power)."});
    RegisterRetreat(regionUID);
    return StanceRetreat;
  }
  if (oppPower == 0) {
    log({"No need to retreat from this battle (enemy at 0 power)."});
    return StanceStay;
  }

  if (rulCohesion) {
    int64_t total = 0;
    // A stack with no combat units still weighs 1, here and in the routed sum, so that both sums
    // use the same scale.
    for (const TGroup* group : stacks) total += std::max(1, group->CountCombatUnits(true));
    for (TGroup* group : stacks) {
      // An engaged stack is marked as routed when CheckRout returns false; a true result leaves it
      // as it was. The flag is not cleared here, so stacks routed earlier count again in the sum
      // below.
      if (!StanceEngaged(*group) || group->CheckRout()) continue;
      group->Routed = 1;
      log({"Stack:", group->UID, group->GetName(), "is routing"});
    }
    int64_t routed = 0;
    for (const TGroup* group : stacks)
      if (group->Routed) routed += std::max(1, group->CountCombatUnits(true));
    // More than half must be routed: with a total of 5 the half is 2, so 3 are enough, while with
    // a total of 4 it takes 3 as well.
    if (routed > total / 2) {
      log({"Side:", UID, name, "is routing!"});
      // The first engaged stack stands for the side: it is marked as routed and its faction gets
      // SideRouted, then the loop ends.
      for (TGroup* group : stacks) {
        if (!StanceEngaged(*group)) continue;
        group->Routed = 1;
        if (TFaction* owner = map_links::FactionByUID(group->FactionUID, false)) owner->SideRouted = 1;
        break;
      }
      RegisterRetreat(regionUID);
      return StanceRout;
    }
  }

  // Scales the hits for the automatic retreat test alone; the enemy's power above has already
  // taken them unscaled. With a retreat will of 50, 200 hits weigh as 100.
  if (rulROE && cicStack && commons)
    hitsTaken = StanceRound(static_cast<double>(hitsTaken) * commons->ROE_GetRetreatWill(cicStack, round) / 100.0);

  int64_t engagedPower = 0, inCSPower = 0;
  for (const TGroup* group : stacks) {
    if (!StanceEngaged(*group)) continue;
    const int32_t power = battle_links::StackPower(*group);
    engagedPower += power;
    if (group->InStructure == 1) inCSPower += power;
  }
  // Keeps the divisions below defined when no stack is engaged; the share in structures is then 0.
  engagedPower = std::max<int64_t>(1, engagedPower);
  const int32_t inCS = StanceRound(100.0 * static_cast<double>(inCSPower) / static_cast<double>(engagedPower));

  // The hits a side bears before it breaks off grow with its remaining hits and cohesion. With a
  // bonus of 20, a cohesion of 80, 400 remaining hits and a base of 50, the limit is 100 * 400 /
  // 100 * 50 / 100 = 200, and 201 hits go beyond it.
  const double autoRetreatLimit = (static_cast<double>(cbtCohBonusrAutoRetCoeff) + avgCohesion) *
                                  static_cast<double>(remainingHits) / 100.0 * cbtBasePercentAutoRet / 100.0;
  if (static_cast<double>(hitsTaken) > autoRetreatLimit) {
    // When all the engaged power is in structures the automatic retreat is dropped, and the
    // decision goes on to the ratio of powers.
    if (inCS < 100) {
      log({"Auto retreat triggered, TotalHits remaining: ", remainingHits, "Avg Cohesion%: ", avgCohesion,
           "Base AutoRet%: ", cbtBasePercentAutoRet, "Hits taken: ", hitsTaken});
      if (cic && cicStack && commons)
        log({"Auto retreat: Hits received altered by the CiC's ROE retreat will", cic->UID, cic->GetName(),
             commons->ROE_GetRetreatWill(cicStack, round)});
      RegisterRetreat(regionUID);
      // The battle's result counts a side that broke off by itself against it.
      AutoRetreated = true;
      return StanceAutoRetreat;
    }
    log({"Auto retreat deactivated, everyone in CS."});
  }

  const double ratio = static_cast<double>(oppPower) / static_cast<double>(facPower) * 100.0;
  if (ratio <= 100.0) {
    log({"Preliminary test: No need to retreat from this battle: OppPower:", oppPower, "FacPower:", facPower, "."});
    return StanceStay;
  }
  // The part of the ratio above parity becomes the base chance: 300 against 200 is a ratio of 150
  // and a chance of 50.
  double chance = (ratio - 100.0) * 100.0 / 100.0;
  int32_t will = 100;
  if (rulROE && cicStack && commons) will = commons->ROE_GetRetreatWill(cicStack, round);

  bool anyEngaged = false, allOrder8 = true, allPassive = true;
  for (const TGroup* group : stacks) {
    if (!StanceEngaged(*group)) continue;
    anyEngaged = true;
    allOrder8 = allOrder8 && group->HasOrder(OrderAmbush);
    allPassive = allPassive && group->Posture == psPassive;
  }
  // Both flags start out true, so without an engaged stack they would hold for nobody; this turns
  // them off in that case.
  allOrder8 = allOrder8 && anyEngaged;
  allPassive = allPassive && anyEngaged;

  // The share of power in structures lowers the will to retreat: a will of 100 with 40 percent
  // inside leaves 60.
  will = StanceRound(static_cast<double>(will) * (100 - inCS) / 100.0);
  log({"InCS %:", inCS, "New Retreat Will %:", will});

  int64_t ammoPower = 0;
  for (const TGroup* group : stacks)
    if (StanceEngaged(*group))
      ammoPower += StanceRound(static_cast<double>(group->GetSupplyPercent(1)) * battle_links::StackPower(*group) / 100.0);
  // Averages ammunition by stack power, with a floor of 1 because the will is divided by it next.
  // Low stocks raise the will: 60 at 50 percent becomes 120, so it may pass 100 until the final
  // chance is capped.
  const int32_t ammo =
      std::max(1, StanceRound(100.0 * static_cast<double>(ammoPower) / static_cast<double>(engagedPower)));
  will = StanceRound(static_cast<double>(will) / (ammo / 100.0));
  log({"Ammo %:", ammo, "New Retreat Will %:", will});

  double trenchSum = 0;
  for (const TGroup* group : stacks)
    if (StanceEngaged(*group))
      trenchSum += static_cast<double>(battle_links::StackPower(*group)) * group->Entrenchment;
  // A stack of power 30 at level 4 beside one of power 10 at level 0 gives 120 / 40 = 3.
  const int32_t trench = StanceRound(trenchSum / static_cast<double>(engagedPower));
  log({"Weighted average of Trench levels:", trench});
  // Capped before the will is applied, so a huge superiority cannot outweigh a low will: a first
  // result of 250 is cut to 100, and a will of 60 then leaves 60.
  int32_t finalChance = std::min(100, RandomRound(CompoundPercent(TrenchDecayPercent, trench) * chance / 100.0));
  finalChance = std::min(100, RandomRound(static_cast<double>(will) * finalChance / 100.0));

  // Replaces the chance worked out so far when all engaged stacks hold this order: they stay in
  // round 0 and get the full chance afterwards. The doubling for passive stacks comes after it and
  // leaves a 0 at 0.
  if (allOrder8) finalChance = round == 0 ? 0 : 100;
  if (allPassive) finalChance = std::min(finalChance * 2, 100);

  char ratioText[48];
  std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
  log({"Power of opponents compared to us:", std::string(ratioText), "%", "Base Retreat Will:", finalChance, "%"});
  const int32_t roll = Dice(100);
  log({"Dice rolled:", roll});

  // The roll must be below the chance, so an equal roll means staying: a chance of 60 retreats on
  // 59 and stays on 60.
  if (finalChance > 0 && finalChance > roll) {
    log({"=> We will try to retreat"});
    RegisterRetreat(regionUID);
    return StanceRetreat;
  }
  log({"=> We want to stay in battle"});
  for (TGroup* group : stacks) {
    // Once the side stays, the first stack that is disengaging and not routed gives up its
    // retreat: its test and target are reset along with its posture, and the loop ends there.
    if (group->GetTargetMode() != tmDisengaging || group->Routed) continue;
    group->RetreatTested = 0;
    group->DisengageFactionUID = -1;
    group->SetPosture(psDefensive);
    log({group->GetName(), "is no longer willing to retreat, switching to Defensive posture"});
    break;
  }
  return StanceStay;
}

// ---- Attack rules ----

void TFaction::AddAttackRule(int32_t areaUID, const std::string& eventName) {
  // Kept as two entries, as a saved game reads them back: one entry holding
  // both would never match before the game is saved and loaded again.
  AttackRules.push_back(IntToText(areaUID));
  // TriggerRulesOnAttack takes the event name from the entry right after the area, so the two must
  // stay next to each other in this order.
  AttackRules.push_back(eventName);
}

void TFaction::TriggerRulesOnAttack(int32_t regionUID) {
  if (!HostIsHosting()) {
    WriteLog({"TFaction.TriggerRulesOnAttack", "This function must only be called while hosting."}, LogError);
    return;
  }
  TEventStates* states = GameEventStates();
  // Each entry is tried as an area, and one that does not read as a number is passed over, which
  // is how event names are skipped. The bound leaves room for the name at i + 1, so a lone last
  // entry is not used.
  for (size_t i = 0; i + 1 < AttackRules.size(); ++i) {
    int32_t areaUID = 0;
    if (!TryParseInteger(AttackRules[i], areaUID)) continue;
    if (!Areas || !Areas->RegionInList(areaUID, regionUID)) continue;
    if (!states) continue;
    const std::string& eventName = AttackRules[i + 1];
    TEventState* state = states->FindByName(eventName);
    if (!state) {
      auto added = std::make_unique<TEventState>();
      added->Name = eventName;
      added->Occurences = 0;
      added->MaxOccurs = 1;
      states->Add(std::move(added));
      continue;
    }
    // Allows one more occurrence unless the event has already occurred more often than its
    // maximum: a maximum of 1 with one occurrence becomes 2, with two it stays. A maximum of -999
    // is left untouched.
    if (state->MaxOccurs >= state->Occurences && state->MaxOccurs != -999) {
      state->MaxOccurs = StanceClamp(static_cast<int64_t>(state->MaxOccurs) + 1);
      if (FullDebug)
        WriteLog({"TFaction.TriggerRulesOnAttack", eventName, "max occurences now at", state->MaxOccurs,
                  "currently at:", state->Occurences},
                 LogReporting, ChannelHost);
    }
  }
}

// ---- Guard commitment ----

bool TFaction::CheckCommitGuard(int32_t regionUID) {
  // A commitment that is under way or finished cannot be started again. CommitState is not set
  // here: a true result leaves that to the caller, and UpdateCommitGuard does nothing until the
  // state is 1.
  if (CommitState == 1 || CommitState == 2) {
    AddLogLine({"TFaction.CheckCommitGuard", "Unexpected value to Faction commit", GetFactionName(), regionUID,
                static_cast<int32_t>(CommitState)},
               LogError);
    return false;
  }
  TRegion* record = Regions->Fetch(regionUID, false);
  const TSubUnit* leader = record ? record->GetBestLeader(LandKind) : nullptr;
  const TAbiSubU* ability = leader ? leader->GetBestAbility(GuardAbilityScope, GuardAbilityKind) : nullptr;
  if (!ability || !ability->Def) return false;
  const auto& params = ability->Def->Params;
  int64_t guards = 0;
  for (const TGroup* group : StanceOwnStacks(*this, regionUID)) {
    if (!StanceEngaged(*group)) continue;
    for (int32_t u = 0; u < group->Count(); ++u) {
      const TUnit& unit = *group->GetUnit(u);
      for (int32_t s = 0; s < unit.Count(); ++s) {
        const TModel* model = unit.GetSubUnit(s)->GetModel();
        if (model && model->HasAttribute("*guard*")) ++guards;
      }
    }
  }
  // Params[8] is the largest number of engaged guard sub-units allowed: with 4, four pass and five
  // do not.
  if (params[8] < guards) return false;
  TRegionCmns* commons = map_links::GameRegionCommons();
  const int32_t ownRout = commons ? commons->GetRoutedPercent(this, regionUID, rrSelf) : 0;
  const int32_t enemyRout = commons ? commons->GetRoutedPercent(this, regionUID, rrEnemy) : 0;
  // Either pair of thresholds is enough, but within a pair both the own and the enemy's rout must
  // be reached.
  if ((ownRout >= params[0] && enemyRout >= params[1]) || (ownRout >= params[2] && enemyRout >= params[3])) {
    CommitCounter = 0;
    CommitValue = params[6];
    CommitPercent = params[5];
    return true;
  }
  return false;
}

// Adds up damage while the state is 1 and moves it to 2 when the commitment ends, after which
// further calls change nothing.
void TFaction::UpdateCommitGuard(int32_t regionUID, int32_t damage, bool force) {
  if (CommitState != 1) return;
  CommitCounter = StanceClamp(static_cast<int64_t>(CommitCounter) + damage);
  TRegion* record = Regions->Fetch(regionUID, false);
  const TSubUnit* leader = record ? record->GetBestLeader(LandKind) : nullptr;
  const TAbiSubU* ability = leader ? leader->GetBestAbility(GuardAbilityScope, GuardAbilityKind) : nullptr;
  if (ability && ability->Def) {
    // The damage must exceed Params[4], so at a limit of 30 the commitment holds at 30 and ends at
    // 31; force ends it at once.
    if (force || ability->Def->Params[4] < CommitCounter) {
      CommitValue = ability->Def->Params[7];
      CommitState = 2;
    }
    return;
  }
  // Reached when no leader in the region has the ability any more. The commitment ends at once and
  // its value turns into twice its opposite: 10 becomes -20.
  CommitValue = StanceClamp(-2 * static_cast<int64_t>(CommitValue));
  CommitState = 2;
}

}  // namespace tolk
