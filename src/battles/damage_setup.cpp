// One battle action's damage: its set-up (bookkeeping, what the attacker spends, leader bonuses and terrain effects of forts, breaches, rivers, beaches and entrenchment), then the chains and the rolls.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>

#include "battles/battle_engine.h"
#include "core/strings.h"
#include "battles/damage_action.h"
#include "core/code_texts.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "definitions/terrains.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace damage {

namespace {
constexpr int32_t NavalModelKind = 2;
constexpr int32_t WindGaugeFirePct = 115;
// A floor, not a fixed value: in a breached structure a fire column of 55 is raised to 80, while
// one of 95 stays as it is.
constexpr int32_t BreachedFireFloor = 80;
constexpr int32_t BreachedClamp = 1;
constexpr int32_t RetreatedFromBattle = 3;
constexpr int32_t NarrativeBreach = 14, NarrativeRiver = 15, NarrativeBeach = 16;
// Both ends are inclusive. The breach, river and beach codes, 14 to 16, fall inside this range, so
// Narrative drops their repeats unless told otherwise.
constexpr int32_t OnceOnlyFirst = 13, OnceOnlyLast = 23;

int32_t ClampBreached(int32_t value) { return std::clamp(value, -BreachedClamp, BreachedClamp); }
}  // namespace

// Rounds to two decimals with ties going up, so 1.237 becomes 123.7, then 124 after the half is
// added and floored, then 1.24. The floor also sends negative ties upwards, towards zero.
double R2(double value) { return std::floor(value / 0.01 + 0.5) * 0.01; }

double Pct(double value, double percent) { return R2(percent * value / 100.0); }

// The percentage is applied to the running result and rounded just once, at the end, so small
// losses do not add up over the steps: 90 taken three times gives 100, 90, 81, 72.9 and returns
// 73. Zero or negative times return 100, which leaves a value unchanged when used as a percentage.
int32_t CompoundPercent(int32_t percent, int32_t times) {
  if (times <= 0) return 100;
  double value = 100.0;
  for (int32_t i = 0; i < times; ++i) value = value * percent / 100.0;
  return RoundHalfEven(value);
}

// Scales the distance from 100 by the weight. A percent of 60 with a weight of 50 gives 100 - 40 *
// 50 / 100 = 80; weight 0 gives 100, no effect, and weight 100 gives the percent back. Values
// above 100 shrink towards 100 in the same way, 120 becoming 110. The product is taken in 64 bits
// so that a large weight cannot overflow it.
int32_t DampenPercent(int32_t percent, int32_t weight) {
  const int64_t dampened = 100 - static_cast<int64_t>(100 - percent) * weight / 100;
  return static_cast<int32_t>(dampened);
}

// The summary's own figures that hold what the battle rules name.
int32_t& AssaultsFailedQuality(TBattleSummary& s) { return s.OwnQualityFailures; }
// These accessors return references, so an assignment or increment through one changes the summary
// itself, and the reference must not outlive that summary.
int32_t& EnemyAssaultsFailedQuality(TBattleSummary& s) { return s.OppQualityFailures; }
int32_t& RollMarginSum(TBattleSummary& s) { return s.OwnRollAverage; }
int32_t& ShotCount(TBattleSummary& s) { return s.OwnRollCount; }
int32_t& EnemyRollSum(TBattleSummary& s) { return s.OppRollAverage; }
int32_t& EnemyShotCount(TBattleSummary& s) { return s.OppRollCount; }
int32_t& FireHitsDealt(TBattleSummary& s) { return s.OwnHitsInflicted1; }
int32_t& FireHitsTaken(TBattleSummary& s) { return s.OwnHitsSuffered1; }
int32_t& AssaultHitsDealt(TBattleSummary& s) { return s.OwnHitsInflicted2; }
int32_t& AssaultHitsTaken(TBattleSummary& s) { return s.OwnHitsSuffered2; }
int32_t& MenKilledOwn(TBattleSummary& s) { return s.OwnLossTotal1; }
int32_t& HorsesKilledOwn(TBattleSummary& s) { return s.OwnLossTotal2; }
int32_t& GunsKilledOwn(TBattleSummary& s) { return s.OwnLossTotal3; }
int32_t& MenKilledEnemy(TBattleSummary& s) { return s.OppLossTotal1; }
int32_t& HorsesKilledEnemy(TBattleSummary& s) { return s.OppLossTotal2; }
int32_t& GunsKilledEnemy(TBattleSummary& s) { return s.OppLossTotal3; }
int32_t& ElementsRouted(TBattleSummary& s) { return s.OwnDisrupted; }
int32_t& EnemyElementsRouted(TBattleSummary& s) { return s.OppDisrupted; }
int32_t& SupplyLost(TBattleSummary& s) { return s.OwnLossValue1; }
int32_t& SupplyTaken(TBattleSummary& s) { return s.OppLossValue1; }
int32_t& MenLost(TBattleSummary& s) { return s.OwnLossValue2; }
int32_t& PrisonersTaken(TBattleSummary& s) { return s.OppLossValue2; }
int32_t& VPGained(TBattleSummary& s) { return s.BattleFigure60; }
int32_t& VPLost(TBattleSummary& s) { return s.BattleFigure61; }

// Looks up everything the action needs once, each step tolerating a null before it. A missing
// unit, stack or faction therefore ends as a null member here, which MakeDamage tests before it
// uses them.
TDamageAction::TDamageAction(TBattleEngine& engine, TSubUnit* attacker, TSubUnit* receiver, int32_t range,
                             int32_t round, const TTerrainDef* terrain, int32_t weather, TStructure* structure,
                             int32_t garrisonStrength)
    : Engine(engine),
      Attacker(attacker),
      Receiver(receiver),
      Range(range),
      Round(round),
      Terrain(terrain),
      Weather(weather),
      Structure(structure),
      GarrisonStrength(garrisonStrength) {
  // The engine's own simulation comes first and the global one is the fallback. Both may be null,
  // which is why Commons and Narrative check Game.
  Game = engine.Sim ? engine.Sim : GameSim();
  Commons = Game ? Game->RegionCmns.get() : nullptr;
  AttackerUnit = attacker ? attacker->GetUnit() : nullptr;
  ReceiverUnit = receiver ? receiver->GetUnit() : nullptr;
  AttackerStack = AttackerUnit ? AttackerUnit->GetParentGroup() : nullptr;
  ReceiverStack = ReceiverUnit ? ReceiverUnit->GetParentGroup() : nullptr;
  AttackerFaction = attacker ? attacker->GetFaction() : nullptr;
  ReceiverFaction = receiver ? receiver->GetFaction() : nullptr;
  const TModel* attackerModel = attacker ? attacker->GetModel() : nullptr;
  const TModel* receiverModel = receiver ? receiver->GetModel() : nullptr;
  // An element without a model gets class 0. MakeDamage does not refuse such an element, so 0 is
  // then the class used in the terrain lookups.
  AttackerSubType = attackerModel ? attackerModel->ModelClass : 0;
  ReceiverSubType = receiverModel ? receiverModel->ModelClass : 0;
}

// Compares with the attacking unit alone: any other unit, null included, is taken as the
// receiver's. Pass just the two units of this action.
TFaction* TDamageAction::FactionOf(const TUnit* unit) const {
  return unit == AttackerUnit ? AttackerFaction : ReceiverFaction;
}

TFaction* TDamageAction::OpponentOf(const TUnit* unit) const {
  return unit == AttackerUnit ? ReceiverFaction : AttackerFaction;
}

TBattleSummary* TDamageAction::SummaryOf(TFaction* faction) { return faction ? faction->BattleSummary.get() : nullptr; }

// Writes the same counter to both sides' logs, with true in the log of the unit's own faction and
// false in the opponent's. A side without a summary or a battle log is skipped, and the other is
// still written.
void TDamageAction::Counter(TUnit* unit, int32_t counter, int32_t amount) const {
  if (!unit) return;
  if (TBattleSummary* own = SummaryOf(FactionOf(unit)); own && own->BattleLog)
    own->BattleLog->UpdateUnitCbtFlag(unit, Round, true, counter, amount);
  if (TBattleSummary* other = SummaryOf(OpponentOf(unit)); other && other->BattleLog)
    other->BattleLog->UpdateUnitCbtFlag(unit, Round, false, counter, amount);
}

// Follows the same two-log pattern as Counter, but reports through UpdateUnitInfo.
void TDamageAction::DamageTotal(TUnit* unit, int32_t total, int32_t amount) const {
  if (!unit) return;
  if (TBattleSummary* own = SummaryOf(FactionOf(unit)); own && own->BattleLog)
    own->BattleLog->UpdateUnitInfo(unit, Round, true, total, amount);
  if (TBattleSummary* other = SummaryOf(OpponentOf(unit)); other && other->BattleLog)
    other->BattleLog->UpdateUnitInfo(unit, Round, false, total, amount);
}

// Files the event under its code as round, faction name and given name, parted by bars. A null
// faction leaves the middle part empty but keeps both bars, so the number of parts does not
// change.
void TDamageAction::Narrative(int32_t code, const TFaction* faction, const std::string& name, bool everyTime) const {
  if (!Game) return;
  const bool onceOnly = !everyTime && code >= OnceOnlyFirst && code <= OnceOnlyLast;
  // The test is on the code alone: once a river crossing is recorded, a later one by another unit
  // or faction is dropped too, for as long as the key stays in CombatEvents.
  if (onceOnly && Game->CombatEvents.KeyExists(code)) return;
  Game->CombatEvents.Add(code, std::to_string(Round) + "|" + (faction ? faction->GetFactionName() : std::string()) +
                                   "|" + name);
}

void TDamageAction::Trace(const char* text, double value) const {
  if (!FullDebug) return;
  BattleLog(Engine, {text, TwoDecimals(value)}, LogReporting);
}

int32_t TDamageAction::RegionOf(const TGroup* stack) { return stack ? stack->StartSubSpace : -1; }

namespace {

// Posture 0 is the attacking one; any other posture, and a null stack, reads as defending.
const char* PostureText(const TGroup* stack) {
  return stack && stack->Posture == 0 ? "belong to a attacking group" : "belong to a  defending group";
}

// The structure belongs to the faction or to one of its allies.
bool HeldBySideOf(const TStructure* structure, const TFaction* faction) {
  if (!structure || !faction) return false;
  // The owner is compared first, so a faction counts as holder of its own structure without
  // needing an alliance entry for itself.
  return structure->FactionUID == faction->UID || faction->IsAlliedWithUID(structure->FactionUID);
}

void TraceTerrainValues(TDamageAction& a, const char* fireLabel, const char* protLabel) {
  if (!FullDebug) return;
  // The trace shows each side's values by its posture.
  const bool attackerDefends = a.AttackerStack->Posture != 0;
  // Posture alone decides here. SetColumns also looks at who holds the structure, so its flags can
  // differ from the traced column for a stack in defending posture inside another faction's
  // structure.
  const bool receiverDefends = a.ReceiverStack->Posture != 0;
  BattleLog(a.Engine,
            {a.Attacker->GetName(), fireLabel, attackerDefends ? a.DefFire : a.AtkFire, "TQ:",
             attackerDefends ? a.DefTQAttacker : a.AtkTQAttacker, ")"},
            LogReporting);
  BattleLog(a.Engine,
            {a.Receiver->GetName(), protLabel, receiverDefends ? a.DefProt : a.AtkProt, "TQ:",
             receiverDefends ? a.DefTQReceiver : a.AtkTQReceiver, ")"},
            LogReporting);
}

void TraceBonus(TDamageAction& a, const char* label, const TBattleBonusAbiDesc& bonus) {
  if (!FullDebug || !bonus.IsModified()) return;
  BattleLog(a.Engine,
            {label, "OffFire(%):", bonus.OffFirePct, "DefFire(%):", bonus.DefFirePct, "Assault(%):", bonus.AssaultPct,
             "TQ Bonus(pts):", bonus.TQBonus, "Prot Bonus(pts):", bonus.ProtBonus},
            LogReporting);
}

}  // namespace

// A river or a beach lowers both fire columns by its share and adds its protection and quality values.
void AddObstacle(TDamageAction& a, const TTerrainDef& obstacle, int32_t weight) {
  const int32_t w = a.Weather;
  // The obstacle multiplies the fire already in the action instead of replacing it. With fire at
  // 80 and an obstacle of 60 at weight 50, the dampened share is 80 and the result 80 * 80 / 100 =
  // 64. ReadTerrainEffects must have run before, as it overwrites these fields.
  a.AtkFire = static_cast<int32_t>(
      static_cast<int64_t>(DampenPercent(obstacle.GetATKFire(w, a.AttackerSubType, 1), weight)) * a.AtkFire / 100);
  a.DefFire = static_cast<int32_t>(
      static_cast<int64_t>(DampenPercent(obstacle.GetDEFFire(w, a.AttackerSubType, 1), weight)) * a.DefFire / 100);
  // The weight does not touch protection and quality: they are added in full even when the leader
  // bonus brings the fire share down to nothing.
  a.AtkProt += obstacle.GetATKProt(w, a.ReceiverSubType, 1);
  a.DefProt += obstacle.GetDEFProt(w, a.ReceiverSubType, 1);
  a.AtkTQAttacker += obstacle.GetATKTQ(w, a.AttackerSubType, 1);
  a.DefTQAttacker += obstacle.GetDEFTQ(w, a.AttackerSubType, 1);
  a.AtkTQReceiver += obstacle.GetATKTQ(w, a.ReceiverSubType, 1);
  a.DefTQReceiver += obstacle.GetDEFTQ(w, a.ReceiverSubType, 1);
}

void ReadTerrainEffects(TDamageAction& a) {
  const TTerrainDef& t = *a.Terrain;
  // A fort is looked up by its level; open ground and other structures use 1.
  const int32_t n = a.Structure && a.Structure->IsFort() ? a.Structure->Level : 1;
  const int32_t w = a.Weather;
  a.AtkFire = t.GetATKFire(w, a.AttackerSubType, 1);
  a.DefFire = t.GetDEFFire(w, a.AttackerSubType, n);
  a.AtkProt = t.GetATKProt(w, a.ReceiverSubType, n);
  a.DefProt = t.GetDEFProt(w, a.ReceiverSubType, n);
  a.AtkTQAttacker = t.GetATKTQ(w, a.AttackerSubType, n);
  a.DefTQAttacker = t.GetDEFTQ(w, a.AttackerSubType, n);
  a.AtkTQReceiver = t.GetATKTQ(w, a.ReceiverSubType, n);
  a.DefTQReceiver = t.GetDEFTQ(w, a.ReceiverSubType, n);
  if (a.Structure && a.Structure->IsBreached()) {
    a.AtkFire = std::max(a.AtkFire, BreachedFireFloor);
    a.DefFire = std::max(a.DefFire, BreachedFireFloor);
    // Protection and quality keep their sign but lose their size: 4 becomes 1, -3 becomes -1 and 0
    // stays 0.
    for (int32_t* value : {&a.AtkProt, &a.DefProt, &a.AtkTQAttacker, &a.DefTQAttacker, &a.AtkTQReceiver,
                           &a.DefTQReceiver})
      *value = ClampBreached(*value);
    a.Narrative(NarrativeBreach, a.AttackerFaction, a.Attacker->GetName());
    // Counted just when the attacker's faction does not own the structure; an alliance with the
    // owner is not considered here.
    if (a.Structure->FactionUID != a.AttackerFaction->UID) a.Counter(a.AttackerUnit, 9, 1);
  }
  if (FullDebug) {
    BattleLog(a.Engine,
              {"Terrain:", t.Name, "Weather:", t.GetWeatherName(w), "Complete list of values from TEC:"},
              LogReporting);
    TraceTerrainValues(a, "(Fire:", "(Prot:");
  }
  // This comes after the breach clamp, so a breached structure is credited with at most 1 point.
  // Holding by an ally of the receiver is enough.
  if (a.Structure && a.DefProt > 0 && HeldBySideOf(a.Structure, a.ReceiverFaction))
    a.Counter(a.ReceiverUnit, 7, a.DefProt);
  const int32_t entrenchment = a.ReceiverStack->Entrenchment;
  if (a.ReceiverStack->Posture != 0 && entrenchment > 0) {
    // The result is the level plus one, held at bmbMinEntrenchLevel. If that setting were 5, level
    // 2 would give 3, while levels 4 and 9 would both give 5.
    a.EntrenchProt = std::min(entrenchment, bmbMinEntrenchLevel - 1) + 1;
    // Grows with the square root, so deep works add less and less: before rounding, level 4 gives
    // 2 and level 9 gives 3. The sign is turned, making it a negative value.
    a.EntrenchAssault = -RandomRound(std::sqrt(static_cast<double>(entrenchment)));
    a.Counter(a.ReceiverUnit, 10, entrenchment);
  }
}

void SetColumns(TDamageAction& a) {
  // Being in a structure owned by another faction puts the attacker in the attack column whatever
  // its posture. The attacker's test compares the owner directly, while the receiver's also
  // accepts an allied owner.
  a.AttackerAtk = a.AttackerStack->Posture == 0 || (a.Structure && a.Structure->FactionUID != a.AttackerFaction->UID);
  a.ReceiverAtk = a.ReceiverStack->Posture == 0 || (a.Structure && !HeldBySideOf(a.Structure, a.ReceiverFaction));
}

namespace {

// A side that retreated from the battle cannot fire or be fired upon: the
// action is left out rather than resolved against a stack no longer there.
bool SidesStillInBattle(TDamageAction& a) {
  // A flag is carried instead of returning at once, so that when both stacks fail, both errors
  // reach the logs.
  bool inBattle = true;
  // An attacker flagged as retreated is refused just in attacking posture; in defending posture it
  // may still act. The receiver's test below ignores posture.
  if (a.AttackerStack->GetTargetMode() == RetreatedFromBattle && a.AttackerStack->Posture == 0) {
    const LogValue line[] = {"TBattleEngine.MakeDamage", "Erroneous logic: The group", a.AttackerStack->UID,
                             a.AttackerStack->GetName(), "is in offensive posture but is not staying in battle"};
    WriteLog(line, LogError);
    BattleLog(a.Engine, line, LogError, true);
    inBattle = false;
  }
  if (a.ReceiverStack->GetTargetMode() == RetreatedFromBattle) {
    const LogValue line[] = {"TBattleEngine.MakeDamage", "Erroneous logic: The group", a.ReceiverStack->UID,
                             a.ReceiverStack->GetName(),
                             "is being fired upon /assaulted but is flagged has having retreated from battle"};
    WriteLog(line, LogError);
    BattleLog(a.Engine, line, LogError, true);
    inBattle = false;
  }
  return inBattle;
}

// Closes the block opened by the start line in the log. Each way out of MakeDamage after that line
// has to call it.
void EndOfAction(TBattleEngine& engine) {
  BattleLog(engine, {"*** End of action ***"}, LogReporting);
  BattleLog(engine, {" "}, LogReporting);
}

}  // namespace
}  // namespace damage

// Checks the elements, settles columns and crossing, charges the attacker, gathers bonuses and
// terrain, then runs the chains and rolls. It returns false just for a crossing without a river
// definition. True does not prove that damage was resolved, since a missing unit or a retreated
// stack also returns true.
bool TBattleEngine::MakeDamage(TSubUnit* attacker, TSubUnit* receiver, int32_t range, int32_t round,
                               const TTerrainDef* terrain, int32_t weather, TStructure* structure,
                               int32_t garrisonStrength) {
  using namespace damage;
  TDamageAction a(*this, attacker, receiver, range, round, terrain, weather, structure, garrisonStrength);
  // Both sides come from the round list with their units, stacks and
  // factions; an element that lost one of them cannot be resolved.
  if (!attacker || !receiver || !terrain || !a.AttackerUnit || !a.ReceiverUnit || !a.AttackerStack ||
      !a.ReceiverStack || !a.AttackerFaction || !a.ReceiverFaction) {
    WriteLog({"TBattleEngine.MakeDamage", "Erroneous logic: an element of the action has no unit, group or faction"},
             LogError);
    return true;
  }
  BattleLog(*this, {" "}, LogReporting);
  BattleLog(*this,
            {"*** Start of action #", ActionCounter + 1, attacker->UID, attacker->GetName(), "vs", receiver->UID,
             receiver->GetName(), "***"},
            LogReporting);
  // Raised before the retreat and river checks, so actions dropped there still use up a number and
  // the log stays in sequence.
  ++ActionCounter;
  if (FullDebug) {
    BattleLog(*this,
              {"Attacker", PostureText(a.AttackerStack), "SubType:", UnitTypeText(a.AttackerSubType), "Defender",
               PostureText(a.ReceiverStack), "SubType:", UnitTypeText(a.ReceiverSubType)},
              LogReporting);
  }
  if (!SidesStillInBattle(a)) {
    EndOfAction(*this);
    return true;
  }
  // Has to follow the null checks above, because it reads both stacks and both factions directly.
  SetColumns(a);

  // The crossing is looked up before anything is spent: a stack sent across a
  // river that does not exist would otherwise pay ammunition and cohesion for
  // an action that never takes place.
  const int32_t crossingUID = a.AttackerStack->BattleCrossingKind;
  const TTerrainDef* river = nullptr;
  if (!structure && crossingUID != -1) {
    river = TerrainDefs ? TerrainDefs->Get(crossingUID) : nullptr;
    if (!river) {
      WriteLog({"TBattleEngine.MakeDamage", "Erroneous logic, this group", a.AttackerStack->GetName(),
                "is supposed to cross a river, but no river found"},
               LogError);
      EndOfAction(*this);
      return false;
    }
  }

  // A range of 1 or more is fire and costs ammunition; anything below is an assault and costs
  // none.
  if (range >= 1) {
    // Clearing the flag makes a naval element pay for each fire action. Other kinds keep it once
    // set and pay again only after it is cleared elsewhere.
    if (attacker->GetKind() == NavalModelKind) attacker->AmmoDrawn = false;
    const int32_t usage = attacker->GetAmmoUsage();
    // Ammunition cannot go below zero here. With a usage of 3 and 2 left, nothing is taken, the
    // flag stays unset and the action still goes on.
    if (!attacker->AmmoDrawn && usage <= attacker->Ammo) {
      attacker->Ammo -= usage;
      attacker->AmmoDrawn = true;
    }
  }
  if (rulCohesion) {
    // The settings are in hundredths of a point, so 150 stands for 1.5, which RandomRound turns
    // into a whole number. The attacker alone pays.
    const int32_t spent = RandomRound((range >= 1 ? cbtCohSpentFire : cbtCohSpentATKAssault) / 100.0);
    attacker->SetCohesion(attacker->GetCohesion() - spent);
  }
  // Reads cohesion back after the cost, so the logs show what the attacker has left, not what it
  // started with.
  a.Counter(a.AttackerUnit, 4, attacker->GetCohesion());
  a.Counter(a.ReceiverUnit, 4, receiver->GetCohesion());

  // Each side's own element is passed first, hence the swapped order in the second call. The
  // attacker's result must be ready before the obstacles below, which take their weights from it.
  a.AttackerBonus = a.AttackerStack->GetBattleBonuses(terrain->UID, attacker, receiver);
  a.ReceiverBonus = a.ReceiverStack->GetBattleBonuses(terrain->UID, receiver, attacker);

  const TModel* attackerModel = attacker->GetModel();
  // The stacks' command rolls decide which fleet holds the wind.
  if (attacker->GetKind() == NavalModelKind && attackerModel && attackerModel->UsesWindGauge &&
      a.ReceiverStack->CommandRoll < a.AttackerStack->CommandRoll) {
    if (FullDebug)
      BattleLog(*this, {"Ship", attacker->GetName(), "has the wind gauge over", receiver->GetName()}, LogReporting);
    // Needs a strictly higher command roll: on a tie the attacker gets nothing, and the receiver
    // is given no gauge in this action.
    a.WindGaugePct = WindGaugeFirePct;
  }
  TraceBonus(a, "Leader Battle Bonus (attacker):", a.AttackerBonus);
  TraceBonus(a, "Leader Battle Bonus (receiver):", a.ReceiverBonus);

  ReadTerrainEffects(a);

  if (crossingUID != -1) {
    if (structure) {
      if (FullDebug)
        BattleLog(*this,
                  {"The group of the firing/assaulting unit is crossing an obstacle, but exchange is in a structure"},
                  LogReporting);
    } else {
      // The river cannot be null here: with no structure and a crossing set, the earlier lookup
      // either found it or ended the action.
      AddObstacle(a, *river, a.AttackerBonus.RiverCrossingPct);
      if (FullDebug) {
        BattleLog(*this,
                  {"The group of the firing/assaulting unit is crossing a river, adjusted Terrains effects are:"},
                  LogReporting);
        TraceTerrainValues(a, "Fire:", "Prot:");
      }
      a.Narrative(NarrativeRiver, a.AttackerFaction, attacker->GetName());
      a.Counter(a.AttackerUnit, 12, 1);
    }
  }
  const TTerrainDef* beach = TerrainDefs ? TerrainDefs->BeachTerrain : nullptr;
  // Compares addresses, so the terrain passed in must be the very definition held by TerrainDefs,
  // not a copy of it.
  if (beach && terrain == beach) {
    if (structure) {
      if (FullDebug)
        BattleLog(*this, {"The group of the firing/assaulting unit is landing, but exchange is in a structure"},
                  LogReporting);
    } else {
      // The terrain is the beach itself, so this works on top of values ReadTerrainEffects already
      // took from it: a fire value of 80 at weight 50 becomes 80 * 90 / 100 = 72. A river crossed
      // in the same action has been applied before and adds to it.
      AddObstacle(a, *beach, a.AttackerBonus.BeachLandingPct);
      if (FullDebug) {
        BattleLog(*this,
                  {"The group of the firing/assaulting unit is landing on a beach, adjusted Terrains effects are:"},
                  LogReporting);
        TraceTerrainValues(a, "Fire:", "Prot:");
      }
      a.Narrative(NarrativeBeach, a.AttackerFaction, attacker->GetName());
      a.Counter(a.AttackerUnit, 13, 1);
    }
  }

  // These steps come last because by now the columns, bonuses, wind, entrenchment and adjusted
  // terrain values are all set in the action object they share.
  RunAttackerChain(a);
  RunReceiverChain(a);
  ApplyReceiverHandicaps(a);
  ResolveRolls(a);
  EndOfAction(*this);
  return true;
}

}  // namespace tolk
