// The range loop of a battle round: who may attack at each range, how the fleets close to grappling, and each drawn attack from its target to the losses, captures and destroyed stacks it brings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "battles/battle_day.h"
#include "battles/battle_engine.h"
#include "battles/battle_log.h"
#include "battles/damage_action.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/terrains.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Unit kinds as GetKind returns them: the first decides whether a lost unit is reported as sunk or
// destroyed, the second whether a captured one gets a stack of its own.
constexpr int32_t DrawNavalUnitKind = 2, DrawLandUnitKind = 0;
// Elements of this family can never be taken as a prize with their unit.
constexpr int32_t UncapturableFamily = 75;
constexpr int32_t CaptureDie = 100;
// Caps the tickets at 2 to the power of 30, so one extreme initiative cannot grow the weights
// without bound.
constexpr int32_t MaxInitiativeExponent = 30;
// The share of a lost leader's political value that its side's battle morale pays.
constexpr double LeaderMoraleCostDivisor = 10.0;
// A leader's loss stops costing battle morale once the result is down to
// minus a tenth of the side's national morale.
constexpr double MoraleCapTenths = 10.0;

// A negative UID stands for no faction and gives null without a lookup.
TFaction* DrawFactionOf(const TBattleDay& d, int32_t uid) {
  return d.Sim.Factions && uid >= 0 ? d.Sim.Factions->GetFactionByUID(uid, false) : nullptr;
}

// Accepts null and passes it on, so callers can test the summary alone.
TBattleSummary* DrawSummaryOf(TFaction* faction) { return faction ? faction->BattleSummary.get() : nullptr; }

std::string DrawFactionName(TFaction* faction) { return faction ? faction->GetFactionName() : std::string(); }

// Takes one shot off each sub-unit's count, which PlayDraw raises by one per shot. A sub-unit that
// fired once at range 3 has a count of 1 and enters range 2 with 0. Entries of destroyed units are
// null and skipped.
void EnterBattleRange(TBattleDay& d) {
  BattleLog(d.Engine, {""}, LogReporting);
  BattleLog(d.Engine, {"Round:", d.Round, "Battle is now at range", d.Range}, LogReporting);
  for (TSubUnit* s : d.RoundList)
    if (s && s->ShotsAtRange > 0) --s->ShotsAtRange;
}

// The fleets at range 1 must close before they can grapple: the stack with
// the wind decides, by its leader's gift or a boarding roll.
bool FleetsClose(TBattleDay& d) {
  // Without such a stack, or without a leader in it, the fleets do not close.
  const TGroup* windward = d.Commons.GetBestCommandRollGroup(d.RegionUID);
  const TSubUnit* leader = windward ? windward->GetLeader() : nullptr;
  if (leader && leader->HasAttribute("*NavCloseRange*")) {
    BattleLog(d.Engine, {"Naval Battle, range changed"}, LogReporting);
    return true;
  }
  // The roll must not exceed the leader's Offensive: with a value of 3, a 3 closes the range and a
  // 4 does not.
  return leader && Dice(cbtBoardingDiceSides) <= leader->Offensive();
}

// The unit's standing target, checked; false when the draw is skipped.
bool CheckStandingTarget(TBattleDay& d, TGroup& stack, TUnit& unit) {
  if (stack.TargetFactionUID == -1) {
    stack.TargetGroupUID = -1;
    unit.SetBattleTarget(-1);
    return true;
  }
  if (unit.BattleTarget == -1) return true;
  if (!DrawFactionOf(d, stack.TargetFactionUID)) {
    WriteLog({"While checking target of unit", unit.GetName(), "Unable to find target faction", stack.TargetFactionUID},
             LogError, ChannelMain);
    stack.ClearTargets();
    return false;
  }
  const TGroup* target = StackInBattle(d, stack.TargetGroupUID);
  // The target stack was destroyed or has left the region. Both the stack's and the unit's targets
  // are dropped, and since ChooseTarget needs a target faction, the unit passes this draw without
  // a defender.
  if (!target) {
    if (FullDebug) BattleLog(d.Engine, {"This group is no more, check if ok", stack.TargetGroupUID}, LogReporting);
    stack.TargetFactionUID = -1;
    stack.TargetGroupUID = -1;
    unit.SetBattleTarget(-1);
    return true;
  }
  if (unit.BattleTarget == 0) {
    BattleLog(d.Engine, {"Erroneous data (0) for ATKUnit.TargetUID", unit.GetName()}, LogError);
    stack.ClearTargets();
    return false;
  }
  // Only the unit is gone while its stack still stands, so the stack's target is kept and
  // ChooseTarget picks another unit from it.
  if (!target->GetUnitByUID(unit.BattleTarget, true)) {
    if (FullDebug) BattleLog(d.Engine, {"This unit is no more, check if ok", unit.BattleTarget}, LogReporting);
    unit.SetBattleTarget(-1);
  }
  return true;
}

// A new target unit when the unit has none; false when the draw is skipped.
bool ChooseTarget(TBattleDay& d, TGroup& stack, TUnit& unit) {
  if (unit.BattleTarget != -1) return true;
  if (stack.TargetFactionUID == -1) {
    if (FullDebug)
      BattleLog(d.Engine,
                {"Group", stack.GetName(), "has no more target, will pick a new one next round", unit.GetName(),
                 "iddle."},
                LogReporting);
    if (stack.TargetGroupUID != -1) {
      WriteLog({"TBattleEngine.CheckBattles", stack.UID, stack.GetName(), "has a target group specified",
                stack.TargetGroupUID, "but no faction reference"},
               LogError, ChannelMain);
      return false;
    }
    return true;
  }
  if (!DrawFactionOf(d, stack.TargetFactionUID)) {
    BattleLog(d.Engine,
              {"While giving a target to unit", unit.GetName(), "Unable to find target faction",
               stack.TargetFactionUID},
              LogError);
    stack.ClearTargets();
    return false;
  }
  TGroup* target = StackInBattle(d, stack.TargetGroupUID);
  if (!target) {
    stack.ClearTargets();
    return false;
  }
  d.TargetBag.Clear();
  // Combat units come first, weighted by their signature. Other units are considered only when
  // this leaves the bag empty, and then each has the same weight of 1.
  for (int32_t i = 0; i < target->Count(); ++i) {
    const TUnit* candidate = target->GetUnit(i);
    if (candidate->IsCombatUnit()) d.TargetBag.Add(candidate->UID, false, candidate->GetSignature(true));
  }
  if (d.TargetBag.Count() == 0) {
    if (FullDebug)
      BattleLog(d.Engine, {"Attacking either a Unit at cadre level, or an army/fleet asset"}, LogReporting);
    for (int32_t i = 0; i < target->Count(); ++i) d.TargetBag.Add(target->GetUnit(i)->UID, false, 1);
  }
  if (d.TargetBag.Count() == 0) {
    BattleLog(d.Engine,
              {"While giving a target to unit", unit.GetName(), "The target group is found empty", target->UID},
              LogError);
    stack.ClearTargets();
    return false;
  }
  unit.SetBattleTarget(d.TargetBag.Pick(true, true));
  return true;
}

// The attacker's own model must have a CapturePerc of 0 and the first element of the prize one
// above 0. The prize must also hold no element of the uncapturable family, and its definition must
// begin with a support model. An empty prize is refused, which lets TryCapture read element 0
// without asking again.
bool CanBeCaptured(const TSubUnit& attacker, const TUnit& prize) {
  const TModel* own = attacker.GetModel();
  if (!own || own->CapturePerc != 0 || prize.Count() == 0) return false;
  const TModel* first = prize.GetSubUnit(0)->GetModel();
  if (!first || first->CapturePerc <= 0) return false;
  TCodeSet uncapturable;
  uncapturable.set(UncapturableFamily);
  if (prize.CountFamilies(uncapturable) != 0) return false;
  const TUnitDef* def = prize.GetUnitDef();
  const TModel* defModel = def ? def->GetFirstModel() : nullptr;
  return defModel && defModel->IsSupport;
}

// Tries the capture of the defender unit; true when the draw ends with it.
bool TryCapture(TBattleDay& d, TSubUnit& attacker, TUnit& attackerUnit, TGroup& attackerStack, TUnit& prize) {
  if (!CanBeCaptured(attacker, prize)) return false;
  const int32_t chance = prize.GetSubUnit(0)->GetModel()->CapturePerc;
  // A chance of 30 succeeds on rolls up to 30 and fails from 31 on. After a failure the draw
  // continues as an ordinary attack.
  if (Dice(CaptureDie) > chance) return false;
  TGroup* losingStack = prize.GetParentGroup();
  TFaction* loser = losingStack ? losingStack->GetFaction() : nullptr;
  TFaction* captor = attackerStack.GetFaction();
  if (!captor || !losingStack) return false;
  // A captured unit changes hands without its crews' experience.
  for (int32_t i = 0; i < prize.Count(); ++i) prize.GetSubUnit(i)->SetExperience(0);
  // Stack, name and size are noted before the transfer, because afterwards the unit belongs to the
  // captor and no longer leads back to the stack it came from.
  const int32_t losingStackUID = losingStack->UID;
  const std::string prizeName = prize.GetName();
  const int32_t elements = prize.Count();
  bool moved = false;
  // A land unit taken on land gets a new stack of the captor in the same posture. Any other prize
  // joins the capturing stack directly.
  if (prize.GetKind() == DrawLandUnitKind && d.LandRegion) {
    TRegion* start = attackerStack.pStartRegion();
    TGroup* created =
        start ? captor->CreateGroup(start, -2, attackerStack.Posture, false, 0, DrawLandUnitKind, "_genName") : nullptr;
    if (created) {
      moved = created->BorrowUnit(&prize, false, true);
      // When the unit cannot be moved, the stack made for it is removed again so that no empty one
      // stays behind.
      if (!moved) captor->KillGroup(created, false);
    }
  } else {
    moved = attackerStack.BorrowUnit(&prize, false, true);
  }
  if (!moved) return false;
  BattleLog(d.Engine, {attackerUnit.GetName(), "captured", prizeName}, LogReporting);
  AddBattleEvent(d.Sim, cbtEventUnitCaptured, d.Round, DrawFactionName(loser), prizeName);
  if (captor->Events) captor->Events->MakeUnitCapturedEvent(prizeName, loser ? loser->UID : -1, d.RegionUID);
  if (TBattleSummary* summary = DrawSummaryOf(captor)) summary->OwnCaptured += elements;
  if (TBattleSummary* summary = DrawSummaryOf(attackerStack.GetFightAgainstFaction())) summary->OppCaptured += elements;
  // The losing stack is looked up again by UID, and is removed if the prize was its last unit.
  if (TGroup* emptied = StackInBattle(d, losingStackUID); emptied && emptied->Count() == 0) {
    BattleLog(d.Engine, {"The group", emptied->UID, emptied->GetName(), "has been destroyed"}, LogReporting);
    d.Engine.KillGroup(emptied);
  }
  return true;
}

// Copies what the later settlement needs while the leader still exists, because removing its unit
// may destroy the sub-unit. Hit stays false for null, for other elements and for leaders who
// survived.
TLeaderLoss NoteLeaderLoss(TBattleDay& d, TSubUnit* s) {
  TLeaderLoss loss;
  if (!s || !s->IsLeader() || !s->IsDestroyed()) return loss;
  const TModel* model = s->GetModel();
  loss.Hit = true;
  loss.ModelUID = s->ModelUID;
  loss.VPValue = model ? model->VPValue : 0;
  loss.POLValue = model ? model->POLValue : 0;
  loss.Experience = RandomRound((model ? model->GetPowerValue() : 0.0) * expXpGainCoeff / 100.0);
  AddBattleEvent(d.Sim, cbtEventLeaderWounded, d.Round, DrawFactionName(s->GetFaction()), s->GetName());
  return loss;
}

void LogDuelHealth(TBattleEngine& e, const char* role, TSubUnit& s) {
  if (rulCohesion)
    BattleLog(e, {role, s.UID, s.GetName(), "health:", s.Hits, " Cohesion:", s.GetCohesion()}, LogReporting);
  else
    BattleLog(e, {role, s.UID, s.GetName(), "health:", s.Hits}, LogReporting);
}

// Plays one attack: check or choose the target, try a capture, then attack, apply the damage and
// settle both sides. An early return ends this draw only, and RunRangeLoop goes on with the next.
void PlayDraw(TBattleDay& d, int32_t index) {
  TBattleEngine& e = d.Engine;
  d.Step = 200;
  // The entry can be null, since SettleUnitLosses blanks the sub-units of destroyed units instead
  // of shortening the list.
  TSubUnit* attacker =
      index >= 0 && static_cast<size_t>(index) < d.RoundList.size() ? d.RoundList[static_cast<size_t>(index)] : nullptr;
  TUnit* unit = attacker ? attacker->GetUnit() : nullptr;
  TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
  TFaction* faction = stack ? stack->GetFaction() : nullptr;
  if (!attacker || !unit || !stack || !faction) {
    WriteLog({"Erroneous logic checking attacking SubUnit index"}, LogError, ChannelMain);
    return;
  }
  BattleLog(e,
            {"Picked:", faction->GetFactionTag(), stack->GetName(), attacker->UID, attacker->GetName(),
             d.Range > 0 ? "firing" : "assaulting"},
            LogReporting);
  if (FullDebug && unit->IsSupportUnit()) BattleLog(e, {attacker->GetName(), "is an army/fleet asset"}, LogReporting);

  d.Step = 210;
  if (TBattleSummary* own = DrawSummaryOf(faction)) own->OwnMaxRange = std::max(own->OwnMaxRange, d.Range);
  if (TBattleSummary* fought = DrawSummaryOf(stack->GetFightAgainstFaction()))
    fought->OppMaxRange = std::max(fought->OppMaxRange, d.Range);

  d.Step = 220;
  if (!CheckStandingTarget(d, *stack, *unit)) return;
  d.Step = 230;
  if (!ChooseTarget(d, *stack, *unit)) return;

  d.Step = 240;
  TUnit* defenderUnit = unit->BattleTarget != -1 ? UnitInBattle(d, unit->BattleTarget) : nullptr;
  // The attempt is counted before the defender is tested, so an attacker that finds no defender
  // has used it all the same.
  if (d.Range > 0)
    ++attacker->ShotsAtRange;
  else
    attacker->HasAssaulted = true;
  if (!defenderUnit) return;

  d.Step = 250;
  if (TryCapture(d, *attacker, *unit, *stack, *defenderUnit)) return;

  d.Step = 260;
  // The parent stack needs no null test, as UnitInBattle returns only units whose stack stands in
  // this region.
  TGroup* defenderStack = defenderUnit->GetParentGroup();
  TFaction* defenderFaction = defenderStack->GetFaction();
  if (FullDebug) {
    if (unit->GetTotalHits(false) == 0) BattleLog(e, {unit->GetName(), "is at cadre level"}, LogReporting);
    if (defenderUnit->GetTotalHits(false) == 0)
      BattleLog(e, {defenderUnit->GetName(), "is at cadre level"}, LogReporting);
  }
  BattleLog(e,
            {"Target unit is: " + DrawFactionName(defenderFaction) + "\\" + defenderStack->GetName() + "\\" +
             defenderUnit->GetName()},
            LogReporting);
  if (defenderStack->DisengageFactionUID == stack->FactionUID)
    BattleLog(e, {"Defender failed to disengage."}, LogReporting);

  d.Step = 270;
  if (!BackgroundHosting && e.IsPlayerBattle(d.RegionUID, nullptr)) {
    TListGroups watched(false);
    for (TGroup* g : d.Targeting)
      if (g) watched.Add(g);
    e.BattleFeedback(d.RegionUID, watched, d.Round, d.Weather, d.Range, attacker, defenderStack,
                     d.AttackerBag.Count());
  }

  d.Step = 280;
  TSubUnit* defender = e.MakeAttack(attacker, defenderUnit, d.Range);
  if (!defender || !defenderUnit) {
    BattleLog(e, {attacker->GetName(), "failed to target any defender."}, LogReporting);
    return;
  }
  // Stack and faction are read again after MakeAttack, so everything below works with the defender
  // unit as the attack left it.
  defenderStack = defenderUnit->GetParentGroup();
  defenderFaction = defenderStack ? defenderStack->GetFaction() : nullptr;
  if (!defenderStack) return;
  if (FullDebug) {
    LogDuelHealth(e, "Attacker", *attacker);
    LogDuelHealth(e, "Defender", *defender);
  }

  d.Step = 290;
  TTerrainDef* duel = GetDuelTerrain(stack, defenderStack);
  // The owner's main structure plays a part only when the duel takes place in fort or city
  // terrain; otherwise it is null for both the damage and the losses.
  const bool fortified =
      duel && TerrainDefs && (duel == TerrainDefs->FortTerrain || duel == TerrainDefs->CityTerrain);
  TStructure* structure = fortified ? d.Commons.GetOwnerMainStruc(d.RegionUID) : nullptr;
  // Marks the day for settlement in AfterBattle. The attack itself is enough, whatever damage
  // follows, but one on a pure leader does not count.
  if (!defender->IsPureLeader()) e.DefenderHit = true;

  d.Step = 300;
  e.MakeDamage(attacker, defender, d.Range, d.Round, duel, d.Weather, structure, d.GarrisonStrength);

  d.Step = 310;
  // Each side is held by UID because settling the losses can remove its units and stacks. The
  // lookups in SettleUnitLosses then give null where a pointer would lead to a freed object.
  TDuelSide attacking{attacker->UID, unit->UID, stack->UID, faction, stack->Posture, {}};
  TDuelSide defending{defender->UID, defenderUnit->UID, defenderStack->UID, defenderFaction, defenderStack->Posture,
                     {}};
  // Both leaders are noted before either side is settled, since settling can remove the unit that
  // holds them.
  attacking.Leader = NoteLeaderLoss(d, attacker);
  defending.Leader = NoteLeaderLoss(d, defender);

  d.Step = 320;
  SettleUnitLosses(d, attacking, defending, structure != nullptr);
  d.Step = 330;
  // The same steps with the roles exchanged, so attacker and defender can both lose their unit in
  // one duel.
  SettleUnitLosses(d, defending, attacking, structure != nullptr);
  d.Step = 340;
  // A stack that lost its leader and still stands looks for a new one; a stack that is gone is
  // skipped.
  for (const TDuelSide* side : {&attacking, &defending})
    if (side->Leader.Hit)
      if (TGroup* standing = StackInBattle(d, side->StackUID)) standing->FindLeader();
}

}  // namespace

// The bag holds positions in RoundList, not UIDs, and the same position finds the initiative in
// Infos. The two lists must therefore stay aligned for the whole round.
void FillAttackerBag(TBattleDay& d) {
  TBattleEngine& e = d.Engine;
  d.AttackerBag.Clear();
  e.EligibleCount = 0;
  for (size_t i = 0; i < d.RoundList.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i);
    if (!IsEligibleToAttack(e, d.RoundList, d.Infos, index, d.Terrain, d.RegionUID, d.Weather, d.Range)) continue;
    d.AttackerBag.Add(index, false, InitiativeTickets(d.Infos[i].RoundInitiative));
    ++e.EligibleCount;
  }
  if (FullDebug)
    BattleLog(e,
              {"There are", e.EligibleCount,
               "SU eligibles to attack at this range (" + std::to_string(d.Range) + ")."},
              LogReporting);
}

// The bag is empty: the battle moves to the next range. False when the range
// stays as it is for one more pass.
bool ChangeRange(TBattleDay& d) {
  // On open water the step from range 1 to 0 depends on FleetsClose. The first refusal keeps the
  // range for one more pass; when the bag is empty again, the round ends at -1 without grappling.
  // RangeHeld is reset only at the start of a round.
  if (d.OpenWater && d.Range == 1) {
    if (d.RangeHeld) {
      d.Range = -1;
      return true;
    }
    if (!FleetsClose(d)) {
      BattleLog(d.Engine, {"Naval Battle, range remained same"}, LogReporting);
      d.RangeHeld = true;
      return false;
    }
  }
  --d.Range;
  if (d.Range == -1)
    BattleLog(d.Engine, {"Round", d.Round, "ended"}, LogReporting);
  else
    BattleLog(d.Engine, {"Changing range"}, LogReporting);
  if (d.OpenWater && d.Range == 0) BattleLog(d.Engine, {"Prepare to grapple!"}, LogReporting);
  return true;
}

// Victory points move from loser to winner as one amount, and the winning sub-unit gains the noted
// experience if it still exists. The loss is then entered in both summaries, as fire above range 0
// and as assault otherwise.
void SettleLeaderLoss(TBattleDay& d, TFaction* loser, TFaction* winner, int32_t winnerSubUnitUID,
                      const TLeaderLoss& leader) {
  TBattleEngine& e = d.Engine;
  const int32_t vp = leader.VPValue;
  e.ChangeBattleVP(loser, -vp);
  e.ChangeBattleVP(winner, vp);
  if (TSubUnit* gainer = TForceIndex::FindSubUnit(winnerSubUnitUID))
    gainer->SetExperience(gainer->Experience + leader.Experience);
  TBattleSummary* lost = DrawSummaryOf(loser);
  TBattleSummary* won = DrawSummaryOf(winner);
  const bool fire = d.Range > 0;
  if (lost) lost->AddOwnLoss(leader.ModelUID, fire);
  if (won) won->AddOppLoss(leader.ModelUID, fire);
  // The leader is counted once on each side, as every other element is.
  if (lost) damage::VPLost(*lost) += vp;
  if (won) damage::VPGained(*won) += vp;
  // With a national morale of 80 the limit is -8: at -7 the side still pays, at -8 it no longer
  // does. A POLValue of 20 costs 2 points, and the winner's view of its opponent drops by the same
  // amount.
  if (rulNationalMorale >= 0 && lost && loser &&
      lost->OwnPoints > -(loser->GetMorale() * MoraleCapTenths) / 100.0) {
    const int32_t cost = RandomRound(leader.POLValue / LeaderMoraleCostDivisor);
    lost->OwnPoints -= cost;
    if (won) won->OppPoints -= cost;
  }
}

// UIDs of 0 and below stand for no unit. A unit that exists but whose stack is in another region
// also gives null.
TUnit* UnitInBattle(const TBattleDay& d, int32_t uid) {
  TUnit* unit = uid > 0 ? TForceIndex::FindUnit(uid) : nullptr;
  const TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
  return stack && stack->StartSubSpace == d.RegionUID ? unit : nullptr;
}

// Settles one side of a duel; PlayDraw calls it once for each. It reads the unit's state, removes
// a destroyed unit and then its stack if that is left empty. The noted leader loss is settled only
// along with a destroyed unit.
void SettleUnitLosses(TBattleDay& d, TDuelSide& side, TDuelSide& other, bool withStructure) {
  TBattleEngine& e = d.Engine;
  TUnit* unit = UnitInBattle(d, side.UnitUID);
  TGroup* stack = StackInBattle(d, side.StackUID);
  if (unit && stack) {
    // The stack is brought up to date at the end of the round: refreshing a
    // large stack after every shot would cost more than the whole battle.
    uint8_t state = unit->CheckDamages(d.RoundList, false);
    // Only destroyed leaders left: the leader escapes or is lost for good.
    if (state == 2) {
      // The answer replaces the state, so the unit is removed below only if it now counts as
      // destroyed.
      state = unit->ResolveLeaderLoss();
      if (side.Leader.Hit) stack->FindLeader();
    }
    // The unit is looked up again because resolving the leader's loss may have taken it out of the
    // region.
    if (state == 1 && (unit = UnitInBattle(d, side.UnitUID)) != nullptr) {
      if (side.Faction) side.Faction->RegisterKnownModel(*unit);
      const std::string unitName = unit->GetName();
      BattleLog(e, {"The unit", unit->UID, unitName, "has been destroyed"}, LogReporting);
      AddBattleEvent(d.Sim, unit->GetKind() == DrawNavalUnitKind ? cbtEventUnitSunk : cbtEventUnitDestroyed, d.Round,
                     DrawFactionName(side.Faction), unitName);
      // The entries are blanked, not erased, before the unit is removed. Erasing would shift the
      // positions that Infos and the attacker bag rely on, and leaving them would keep pointers to
      // removed sub-units.
      for (int32_t i = 0; i < unit->Count(); ++i)
        std::replace(d.RoundList.begin(), d.RoundList.end(), unit->GetSubUnit(i), static_cast<TSubUnit*>(nullptr));
      stack->RemoveUnit(unit, true);
      if (side.Leader.Hit) stack->FindLeader();
      if (other.Posture == 0) ShiftControlAfterBattle(e, d.RegionUID, other.Faction, side.Faction, withStructure);
      if (side.Leader.Hit) SettleLeaderLoss(d, side.Faction, other.Faction, other.SubUnitUID, side.Leader);
    }
  }
  // Outside the block above, so an empty stack is removed even when its unit was already gone.
  if (TGroup* emptied = StackInBattle(d, side.StackUID); emptied && emptied->Count() == 0) {
    const std::string stackName = emptied->GetName();
    BattleLog(e, {"The group", emptied->UID, stackName, "has been destroyed"}, LogReporting);
    AddBattleEvent(d.Sim, cbtEventGroupDestroyed, d.Round, DrawFactionName(side.Faction), stackName);
    e.KillGroup(emptied);
  }
}

// Each further point of initiative doubles the tickets: 3 gives 8 and 5 gives 32, four times as
// many. A negative value counts as 0 and still gets one ticket.
double InitiativeTickets(int32_t initiative) {
  return std::ldexp(1.0, std::clamp(initiative, 0, MaxInitiativeExponent));
}

// Each pass plays one draw, or moves the range when nobody can attack. The loop ends with Range at
// -1, which the next round's retreat check relies on flooring to 0.
void RunRangeLoop(TBattleDay& d) {
  d.Step = 110;
  EnterBattleRange(d);
  while (d.Range >= 0) {
    d.Step = 120;
    // Collected again on each pass, since the last draw may have destroyed or emptied a stack.
    CollectTargetingGroups(*d.Region, d.Targeting);
    // With one stack or none left there is no fight. The cleared list keeps the bag empty, so the
    // range runs down to -1 and the loop ends by itself.
    if (d.Targeting.size() <= 1) d.RoundList.clear();
    d.Step = 130;
    FillAttackerBag(d);
    if (d.AttackerBag.Count() == 0) {
      d.Step = 140;
      ChangeRange(d);
      // Also runs when the range was held, so the shot counts drop before the extra pass at range
      // 1.
      if (d.Range >= 0) EnterBattleRange(d);
      continue;
    }
    // Only one attacker is taken before the bag is filled again, so that losses and shots from
    // this draw count when the next one is chosen.
    PlayDraw(d, d.AttackerBag.Pick(true, true));
  }
}

}  // namespace tolk
