// One battle action's rolls: chances to hit, hits and cohesion lost, special hits on ships, charges and squares, wipe-outs, routs, destruction, experience and the battle records.
#include <algorithm>
#include <cstdint>
#include <string>

#include "battles/battle_engine.h"
#include "core/strings.h"
#include "battles/damage_action.h"
#include "core/assets.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {
namespace damage {

namespace {
// Throws the dice of one duel on the values the chains left in TDamageAction, and writes the
// outcome into the elements, summaries, histories and logs. ResolveRolls fixes both chances first,
// then lets the attacker strike and, in an assault, the receiver strike back, and settles
// destroyed elements last. Within a strike the steps run from the roll through damage, special
// hits and caps to records, wipe-out, experience, morale damage and the rout test. Later steps
// read the hits and cohesion that earlier ones stored, so their order belongs to the rules.
constexpr int32_t QualityDie = 10;
constexpr int32_t HitDie = 100;
constexpr int32_t WipeOutFactor = 5;
// Entrenchment helps the rout test with at most 4 points, however strong the works are.
constexpr int32_t RoutEntrenchCap = 4;
// One point of terrain or entrenchment is worth 10 in the cohesion test.
constexpr int32_t RoutModifierScale = 10;
constexpr int32_t LeaderWorthDivisor = 10;
constexpr int32_t ConscriptsReturnedPct = 33;
constexpr int32_t IrregularSubType = 1;
constexpr int32_t DoubledVPFactionKind = 1;
constexpr int32_t IrregularVPPct = 200;
// Morale damage for a destroyed element is five times its model's victory point value, on top of
// the single value charged for each hit.
constexpr int32_t VPMoraleFactor = 5;
constexpr int32_t HitSoundChance = 2, ReceiverHitSoundChance = 20, ReceiverRoutSoundChance = 10,
                  AttackerRoutSoundChance = 20;
constexpr int32_t SoundReceiverHit = 11, SoundRout = 13;
constexpr int32_t LostOnItsWayFamily = 92;
constexpr int32_t NarrativeLostElement = 23, NarrativeTinyHit = 24, NarrativeCritical = 25, NarrativeGlancing = 26,
                  NarrativeDevastating = 27;
constexpr int32_t NavalShipKind = 2;

// Totals stop at the limits of 32 bits instead of wrapping round to the opposite sign.
int32_t Clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }
// The 64-bit amount makes the sum 64 bits wide, so it cannot overflow before it is clamped.
void AddTo(int32_t& figure, int64_t amount) { figure = Clamped(figure + amount); }

// A special hit on a ship; true for a critical hit.
bool RollSpecialHit(TDamageAction& a, TFaction* faction, TSubUnit* target, int32_t& h, int32_t& q) {
  // Elements other than ships leave before any die is thrown, with h and q untouched.
  if (target->GetKind() != NavalShipKind) return false;
  const std::string name = target->GetName();
  // Weak hits are tried first and critical ones only if that fails, each with a second throw at
  // the same chance for the stronger form. With both chances at 10, about 1 percent of hits are
  // tiny, 9 glancing, 8.1 critical and 0.9 devastating.
  if (Dice(100) <= cbtChanceDumbHit) {
    if (Dice(100) <= cbtChanceDumbHit) {
      // The tiny hit sets both values to 1 outright, so it also raises one that was 0.
      h = 1;
      q = 1;
      a.Narrative(NarrativeTinyHit, faction, name, true);
    } else {
      h = RoundHalfEven(h * cbtDamageDumbHit / 100.0);
      q = RoundHalfEven(q * cbtDamageDumbHit / 100.0);
      a.Narrative(NarrativeGlancing, faction, name, true);
    }
    return false;
  }
  if (Dice(100) > cbtChanceCriticalHit) return false;
  if (Dice(100) <= cbtChanceCriticalHit) {
    // The percentage is applied twice before the single rounding: at 150, a damage of 4 becomes 9,
    // against 6 for the plain critical hit below.
    h = RoundHalfEven(h * cbtDamageCriticalHit / 100.0 * cbtDamageCriticalHit / 100.0);
    q = RoundHalfEven(q * cbtDamageCriticalHit / 100.0 * cbtDamageCriticalHit / 100.0);
    a.Narrative(NarrativeDevastating, faction, name, true);
  } else {
    h = RoundHalfEven(h * cbtDamageCriticalHit / 100.0);
    q = RoundHalfEven(q * cbtDamageCriticalHit / 100.0);
    a.Narrative(NarrativeCritical, faction, name, true);
  }
  return true;
}

// The chance of one side to hit in an assault.
double AssaultChance(TDamageAction& a, TGroup* ownStack, TGroup* otherStack, double ownTQ, double ownAssault,
                     double otherTQ, TUnit* ownUnit, const char* plain, const char* reduced) {
  // Each stack's rules of engagement scale the chance: its own through one coefficient, the
  // opponent's through another. Without region data both are the neutral 100.
  const int32_t o = a.Commons ? a.Commons->ROE_GetCombatCoeffOwn(ownStack, a.Round) : 100;
  const int32_t d = a.Commons ? a.Commons->ROE_GetCombatCoeffOpp(otherStack, a.Round) : 100;
  if (FullDebug)
    BattleLog(a.Engine, {"AssaultCoeff %:", cbtAsltCoef, "Assaulter ROE %:", o, "C-Assaulter ROE %:", d}, LogReporting);
  // Quality 6, assault 20 and cbtAsltCoef 50 give 60; an own coefficient of 120 raises it to 72
  // and an opposing one of 75 lowers it to 54.
  double p = d * (o * (ownTQ * ownAssault * cbtAsltCoef / 100.0) / 100.0) / 100.0;
  // Equal quality is not penalised, only a lower one.
  if (ownTQ >= otherTQ) {
    p = std::max<double>(cbtMinToHit, p);
    a.Trace(plain, p);
    a.Counter(ownUnit, 26, 0);
  } else {
    // The minimum is applied after the reduction, so low quality cannot push the chance below
    // cbtMinToHit. There is no upper limit: a chance above 100 is turned into extra damage by the
    // roll.
    p = std::max<double>(cbtMinToHit, R2(p * cbtTQModifierForAssault / 100.0));
    a.Trace(reduced, p);
    a.Counter(ownUnit, 26, 1);
  }
  return p;
}

double AttackerChance(TDamageAction& a) {
  if (a.Range == 0) {
    // Only the attacker takes this check, and only in an assault. With a quality of 7.5, a die of
    // 7 passes and 8 fails.
    const int32_t q = Dice(QualityDie);
    if (q > a.AttackerTQ) {
      if (TBattleSummary* s = a.SummaryOf(a.AttackerFaction)) AddTo(AssaultsFailedQuality(*s), 1);
      if (TBattleSummary* s = a.SummaryOf(a.ReceiverFaction)) AddTo(EnemyAssaultsFailedQuality(*s), 1);
      if (FullDebug) BattleLog(a.Engine, {"Attacker failed to assault (Quality check failed)"}, LogReporting);
      // Zero tells ResolveRolls that the assault did not take place, so the receiver does not
      // strike back either.
      return 0.0;
    }
    return AssaultChance(a, a.AttackerStack, a.ReceiverStack, a.AttackerTQ, a.AttackerAssault, a.ReceiverTQ,
                         a.AttackerUnit, "Attacker assaulting, % chance: ",
                         "Attacker assaulting, TQ low, reduced value (%): ");
  }
  const int32_t o = a.Commons ? a.Commons->ROE_GetCombatCoeffOwn(a.AttackerStack, a.Round) : 100;
  const int32_t d = a.Commons ? a.Commons->ROE_GetCombatCoeffOpp(a.ReceiverStack, a.Round) : 100;
  if (FullDebug) BattleLog(a.Engine, {"ToHitCoeff %:", cbtHitCoef, "ATK ROE %:", o, "DEF ROE %:", d}, LogReporting);
  const double p = d * (o * (cbtHitCoef * a.Fire / 100.0) / 100.0) / 100.0;
  // Each point of protection multiplies the chance by cbtProtCoef percent. At 90, three points
  // leave 72.9, rounded to 73, and a chance of 40 falls to 29.2 and then 29.
  const int32_t k = CompoundPercent(cbtProtCoef, RoundHalfEven(a.Protection));
  // The minimum comes after protection, so even the best cover leaves a chance of cbtMinToHit.
  // Unlike the assault chance, this one is a whole number.
  const double chance = std::max(cbtMinToHit, RoundHalfEven(k * p / 100.0));
  a.Trace("Attacker final To Hit (%): ", chance);
  return chance;
}

// The records of hits dealt by hitter on hit: summaries, histories and the men lost.
void RecordHits(TDamageAction& a, TSubUnit* hitter, TSubUnit* hit, int32_t h, bool historyTallies) {
  // Expects h already capped at the hits the element had; otherwise more men would be booked as
  // lost than were there. The factions come from the elements themselves, so the same code serves
  // both directions of a strike.
  TFaction* hitterFaction = hitter->GetFaction();
  TFaction* hitFaction = hit->GetFaction();
  TBattleSummary* dealt = a.SummaryOf(hitterFaction);
  TBattleSummary* taken = a.SummaryOf(hitFaction);
  const bool fire = a.Range > 0;
  if (dealt) AddTo(fire ? FireHitsDealt(*dealt) : AssaultHitsDealt(*dealt), h);
  if (taken) AddTo(fire ? FireHitsTaken(*taken) : AssaultHitsTaken(*taken), h);
  const TModel* hitterModel = hitter->GetModel();
  // Both factions' history tallies are kept under the hitter's model, that is, by what caused the
  // hits. The men, horses and guns below depend on the model that was hit.
  if (historyTallies && hitterModel) {
    if (hitterFaction && hitterFaction->History) {
      hitterFaction->History->AddFamilyTotal(hitterModel->Family, h);
      hitterFaction->History->AddNameTotal(hitterModel->Attributes, h);
    }
    if (hitFaction && hitFaction->History) {
      hitFaction->History->AddFamilyTotal2(hitterModel->Family, h);
      hitFaction->History->AddNameTotal2(hitterModel->Attributes, h);
    }
  }
  const TModel* hitModel = hit->GetModel();
  // Without a model the hits stay recorded, but no men, horses or guns can be derived from them.
  if (!hitModel) return;
  // Widened before multiplying, so that a large product reaches the clamping in AddTo unharmed.
  const int64_t men = static_cast<int64_t>(hitModel->MenPerHit) * h;
  const int64_t horses = static_cast<int64_t>(hitModel->HorsesPerHit) * h;
  const int64_t guns = static_cast<int64_t>(hitModel->GunsPerHit) * h;
  // The faction's own figure counts men only; horses and guns go to the summaries.
  if (hitFaction) AddTo(hitFaction->BattleLosses, men);
  if (taken) {
    AddTo(MenKilledOwn(*taken), men);
    AddTo(HorsesKilledOwn(*taken), horses);
    AddTo(GunsKilledOwn(*taken), guns);
  }
  if (dealt) {
    AddTo(MenKilledEnemy(*dealt), men);
    AddTo(HorsesKilledEnemy(*dealt), horses);
    AddTo(GunsKilledEnemy(*dealt), guns);
  }
}

// A routed element of a retreating, mostly routed unit may be cut down whole.
void WipeOut(TDamageAction& a, TSubUnit* hitter, TUnit* hitterUnit, TSubUnit* hit, TUnit* hitUnit, TGroup* hitStack) {
  // Routed is read before this strike's own rout test, so an element that breaks under the blow is
  // not cut down by the same blow. The die below is thrown only when all three conditions hold.
  if (!(hitStack->RetreatDecided && hit->Routed && hitUnit->IsMostlyRouted())) return;
  // The fewer hits remain, the likelier the end: with 4 left a roll above 20 suffices, and from 20
  // on the product is 100 or more and no roll can exceed it.
  if (!(WipeOutFactor * hit->Hits < Dice(100))) return;
  // Must come before the hits are set to 0, because the remaining hits are the amount recorded.
  // The history tallies are left out for them.
  RecordHits(a, hitter, hit, hit->Hits, false);
  hit->SetHits(0);
  a.Counter(hitterUnit, 31, 1);
}

// The cohesion test of an element brought down to half its hits.
void RoutTest(TDamageAction& a, TSubUnit* s, TUnit* unit, TGroup* stack, int32_t modifier, bool receiver) {
  // An element already routed is not tested again. With a maximum of 10 hits the test starts at 5
  // left, and each further strike repeats it until the element breaks.
  if (!rulCohesion || s->Routed || s->Hits > s->MaxHits() / 2) return;
  // Passing leaves no trace; everything below happens only on the change from steady to routed, so
  // each rout is counted once in both summaries.
  if (s->PassCohesionTest(modifier * RoutModifierScale)) return;
  s->Routed = true;
  TFaction* own = s->GetFaction();
  TFaction* other = a.OpponentOf(unit);
  if (TBattleSummary* summary = a.SummaryOf(own)) AddTo(ElementsRouted(*summary), 1);
  if (TBattleSummary* summary = a.SummaryOf(other)) AddTo(EnemyElementsRouted(*summary), 1);
  const char* who = receiver ? "Receiver" : "Assaulter";
  if (s->HasAttribute("*guard*")) {
    // Elements with the guard attribute are also reported to their faction, with the sub-space
    // where their unit started.
    if (own) own->UpdateCommitGuard(unit->StartSubSpace, 1, false);
    BattleLog(a.Engine, {std::string(who) + " is routing and is a Guard Element!"}, LogReporting);
  } else {
    BattleLog(a.Engine, {std::string(who) + " is routing"}, LogReporting);
  }
  a.Engine.BattleSound(a.RegionOf(stack), s, SoundRout, receiver ? ReceiverRoutSoundChance : AttackerRoutSoundChance);
}

// Call it after the blow has been applied, since it prints the hits and cohesion that the struck
// element has left.
void LogStrike(TDamageAction& a, TSubUnit* striker, TSubUnit* struck, const char* side, const char* otherSide,
               double chance, int32_t roll) {
  BattleLog(a.Engine,
            {std::string(side) + " DmgDone:", striker->DmgDone(a.Range), "CohDone:", striker->CohDone(a.Range),
             "AsltDmgDone", striker->AsltDmgDone(a.Range), "AsltCohDone:", striker->AsltCohDone(a.Range)},
            LogReporting);
  BattleLog(a.Engine,
            {std::string(side) + " ToHit: ", TwoDecimals(chance), "rolled a", roll, "scoring a hit",
             std::string(otherSide) + " remaining Health&Cohesion", struck->Hits, "/", struck->GetCohesion()},
            LogReporting);
}

// Plays the attacker's strike at any range. The blow's effects are applied to the receiver before
// ReceiverRoll runs, but the receiver's chance has been fixed by then.
void AttackerRoll(TDamageAction& a, double p) {
  TSubUnit* att = a.Attacker;
  TSubUnit* rec = a.Receiver;
  const int32_t s = Dice(HitDie);
  if (TBattleSummary* summary = a.SummaryOf(a.AttackerFaction)) {
    // The striker's summary adds up how far its rolls lay below 100, the target's summary the
    // plain rolls: a roll of 30 adds 70 to one and 30 to the other.
    AddTo(RollMarginSum(*summary), 100 - s);
    AddTo(ShotCount(*summary), 1);
  }
  if (TBattleSummary* summary = a.SummaryOf(a.ReceiverFaction)) {
    AddTo(EnemyRollSum(*summary), s);
    AddTo(EnemyShotCount(*summary), 1);
  }
  // The chance and the roll are counted before the hit is decided, so misses are included.
  a.Counter(a.AttackerUnit, 1, RoundHalfEven(p));
  a.Counter(a.AttackerUnit, 27, s);
  // A roll equal to the chance hits: at 54 a roll of 54 hits and 55 misses.
  if (s > p) {
    if (FullDebug) BattleLog(a.Engine, {"Attacker rolled a", s, "and failed to hit"}, LogReporting);
    return;
  }
  // Which of the three sounds plays is for the display only.
  static constexpr int32_t HitSounds[] = {1, 9, 5};
  a.Engine.BattleSound(a.RegionOf(a.AttackerStack), att, HitSounds[DisplayRandom().Next(3)], HitSoundChance);
  const bool assault = a.Range == 0;
  int32_t h = 0, q = 0;
  if (assault) {
    h = att->AsltDmgDone(a.Range);
    q = att->AsltCohDone(a.Range);
    const TModel* model = att->GetModel();
    // First shock applies only to an assault in round 0 and changes only the cohesion loss, not
    // the hits.
    if (a.Round == 0 && model && model->FirstShockCoeff != 100) {
      q = RandomRound(model->FirstShockCoeff * static_cast<double>(q) / 100.0);
      a.Trace("Assaulter value first shock coefficient: ", model->FirstShockCoeff);
    }
  } else {
    h = att->DmgDone(a.Range);
    q = att->CohDone(a.Range);
  }
  // A chance above 100 cannot miss, so its excess becomes damage: at 150, 4 hits become 6.
  if (p > 100) {
    h = RoundHalfEven(p * h / 100.0);
    q = RoundHalfEven(p * q / 100.0);
  }
  // Comes after the excess chance and before the charge and the caps, so a critical hit is
  // multiplied by a successful charge but still limited by what the target has left.
  const bool critical = RollSpecialHit(a, a.ReceiverFaction, rec, h, q);
  a.Counter(a.ReceiverUnit, 29, critical ? 1 : 0);
  // A square cancels the charge's extra damage, but not the blow itself.
  const bool chargeBites = assault && att->ChargeSucceeded && !rec->InSquare;
  if (assault) {
    if (chargeBites) h = RandomRound(cbtChargeDmgIncCoeff * static_cast<double>(h) / 100.0);
    a.Counter(a.ReceiverUnit, 30, chargeBites ? 1 : 0);
  }
  // From here on h is what the target really loses, which the summaries, men lost and damage
  // totals rely on.
  h = std::min(h, rec->Hits);
  q = std::min(q, rec->GetCohesion());
  rec->SetHits(rec->Hits - h);
  // Without the cohesion rule the target keeps its cohesion, while q is still passed to the damage
  // totals below.
  if (rulCohesion) {
    // The charge's extra shock comes on top of what the element still had.
    if (chargeBites) q = RandomRound(cbtChargeDmgIncCoeff * static_cast<double>(q) / 100.0);
    rec->SetCohesion(rec->GetCohesion() - q);
  }
  RecordHits(a, att, rec, h, true);
  // Needs the new hit count, so it follows SetHits; the records above cover only the blow itself.
  WipeOut(a, att, a.AttackerUnit, rec, a.ReceiverUnit, a.ReceiverStack);
  a.DamageTotal(a.AttackerUnit, 4, h);
  a.DamageTotal(a.ReceiverUnit, 6, h);
  a.DamageTotal(a.AttackerUnit, 5, q);
  a.DamageTotal(a.ReceiverUnit, 7, q);
  // The setting is in hundredths of a point: 250 stands for 2.5, which RandomRound turns into a
  // whole number.
  att->SetExperience(att->Experience + RandomRound(expXPGainWhenHittingH / 100.0));
  const TModel* recModel = rec->GetModel();
  // Charged for each hit that lands, whether or not the element survives; a missing model counts
  // as 0.
  a.Engine.AddMoraleDamage(a.AttackerFaction, a.ReceiverFaction, recModel ? recModel->VPValue : 0);
  // Terrain 1 with an entrenchment of 6 gives 1 + 4 = 5, passed on as 50. The works protect only
  // the receiver, so ReceiverRoll's test of the attacker has terrain alone.
  RoutTest(a, rec, a.ReceiverUnit, a.ReceiverStack, a.ReceiverTQTerrain() + std::min(a.EntrenchProt, RoutEntrenchCap),
           true);
  LogStrike(a, att, rec, "Attacker", "Defender", p, s);
}

// The counter-blow of an assault, with the sides exchanged. It has no first shock and no charge;
// its own extra is the square.
void ReceiverRoll(TDamageAction& a, double p) {
  TSubUnit* att = a.Attacker;
  TSubUnit* rec = a.Receiver;
  const int32_t s = Dice(HitDie);
  // Defending costs cohesion even when the counter-blow misses, so this is taken before the roll
  // is judged. The setting is in hundredths, like the experience gain.
  if (rulCohesion) rec->SetCohesion(rec->GetCohesion() - RandomRound(cbtCohSpentDEFAssault / 100.0));
  if (TBattleSummary* summary = a.SummaryOf(a.ReceiverFaction)) {
    AddTo(RollMarginSum(*summary), 100 - s);
    AddTo(ShotCount(*summary), 1);
  }
  if (TBattleSummary* summary = a.SummaryOf(a.AttackerFaction)) {
    AddTo(EnemyRollSum(*summary), s);
    AddTo(EnemyShotCount(*summary), 1);
  }
  a.Counter(a.ReceiverUnit, 1, RoundHalfEven(p));
  a.Counter(a.ReceiverUnit, 27, s);
  if (s > p) {
    if (FullDebug) BattleLog(a.Engine, {"Defender rolled a", s, "and failed to hit"}, LogReporting);
    return;
  }
  a.Engine.BattleSound(a.RegionOf(a.ReceiverStack), rec, SoundReceiverHit, ReceiverHitSoundChance);
  int32_t h = rec->AsltDmgDone(a.Range);
  int32_t q = rec->AsltCohDone(a.Range);
  if (p > 100) {
    h = RoundHalfEven(p * h / 100.0);
    q = RoundHalfEven(p * q / 100.0);
  }
  const bool critical = RollSpecialHit(a, a.AttackerFaction, att, h, q);
  a.Counter(a.AttackerUnit, 29, critical ? 1 : 0);
  // Raised before the cap, so the square cannot take more hits than the attacker has left.
  if (rec->InSquare) h = RoundHalfEven(cbtCounterChargeDmgIncCoeff * h / 100.0);
  h = std::min(h, att->Hits);
  q = std::min(q, att->GetCohesion());
  att->SetHits(att->Hits - h);
  if (rulCohesion) {
    // The cohesion share is raised after its cap, as with the charge in AttackerRoll, so it may
    // exceed what the attacker still has.
    if (rec->InSquare) q = RoundHalfEven(cbtCounterChargeDmgIncCoeff * q / 100.0);
    att->SetCohesion(att->GetCohesion() - q);
  }
  RecordHits(a, rec, att, h, true);
  WipeOut(a, rec, a.ReceiverUnit, att, a.AttackerUnit, a.AttackerStack);
  a.DamageTotal(a.ReceiverUnit, 4, h);
  a.DamageTotal(a.AttackerUnit, 6, h);
  a.DamageTotal(a.ReceiverUnit, 5, q);
  a.DamageTotal(a.AttackerUnit, 7, q);
  rec->SetExperience(rec->Experience + RandomRound(expXPGainWhenHittingH / 100.0));
  const TModel* attModel = att->GetModel();
  a.Engine.AddMoraleDamage(a.ReceiverFaction, a.AttackerFaction, attModel ? attModel->VPValue : 0);
  // Tests the attacker with the terrain of its own column and no entrenchment.
  RoutTest(a, att, a.AttackerUnit, a.AttackerStack, a.AttackerTQTerrain(), false);
  LogStrike(a, rec, att, "Defender", "Attacker", p, s);
}

// The experience a destroyed element is worth to the side that destroyed it.
int32_t ExperienceWorth(TSubUnit* s) {
  const TModel* model = s->GetModel();
  // A missing model is worth 0.
  int32_t worth = RandomRound((model ? model->GetPowerValue() : 0.0) * expXpGainCoeff / 100.0);
  // Whole-number division: a leader worth 37 yields 3, and one worth less than 10 yields nothing.
  if (s->IsLeader()) worth /= LeaderWorthDivisor;
  return worth;
}

// The amount carries its own sign, and callers pass losses as negative numbers; gain only selects
// the wording. The same amount goes into the leader's battle tally, and a missing leader is
// skipped.
void ChangeLeaderXP(TDamageAction& a, TSubUnit* leader, int32_t amount, const std::string& label, bool gain) {
  if (!leader) return;
  leader->SetExperience(leader->Experience + amount);
  leader->LeaderBattleXP += amount;
  if (FullDebug && amount != 0)
    BattleLog(a.Engine, {label, leader->GetName(), gain ? "gained" : "has lost", amount, "XPs"}, LogReporting);
}

// The log wording for one direction of destruction. The pointers are not copied, so they must
// refer to texts that last, such as literals.
struct DestructionTexts {
  const char* destroyed;
  const char* winnerHasNow;
  const char* winnerGroupLeader;
  const char* winnerUnitLeader;
  const char* loserGroupLeader;
  const char* loserUnitLeader;
};

// The loser's element is gone: losses, conscripts, experience, victory
// points and morale, then the leaders of both sides.
void Destroyed(TDamageAction& a, TSubUnit* lost, TUnit* lostUnit, TGroup* lostStack, TSubUnit* winner,
               TUnit* winnerUnit, TGroup* winnerStack, int32_t worth, bool writeHistory, const DestructionTexts& texts) {
  TFaction* lostFaction = lost->GetFaction();
  TFaction* winnerFaction = winner->GetFaction();
  TBattleSummary* lostSummary = a.SummaryOf(lostFaction);
  TBattleSummary* winnerSummary = a.SummaryOf(winnerFaction);
  const TModel* model = lost->GetModel();
  // A destroyed leader element causes no losses, conscripts, victory points or morale damage here,
  // but the leaders on both sides still gain and lose experience below.
  if (!lost->IsLeader()) {
    const bool fire = a.Range > 0;
    if (lostSummary) lostSummary->AddOwnLoss(lost->ModelUID, fire);
    if (winnerSummary) winnerSummary->AddOppLoss(lost->ModelUID, fire);
    const TAssetsRec cost = lost->GetCost();
    // Gathers the part of the cost expressed in money. Where the database lacks war supply or
    // conscripts, a quarter of the money stands in for each: at a price of 100 and with both
    // lacking, supply and men are 25 each and x is 50.
    int32_t x = 0;
    const int32_t supply = aseWSUorSteelInDB ? cost.WarSupply : cost.Money / 4;
    if (!aseWSUorSteelInDB) x += supply;
    const int32_t men = aseConscriptInDB ? cost.Conscripts : cost.Money / 4;
    if (!aseConscriptInDB) x += men;
    if (lostSummary) {
      AddTo(SupplyLost(*lostSummary), supply);
      AddTo(MenLost(*lostSummary), men);
    }
    if (winnerSummary) {
      AddTo(SupplyTaken(*winnerSummary), supply);
      AddTo(PrisonersTaken(*winnerSummary), men);
    }
    // The loser's history gets the amount as positive and the winner's as negative. When the
    // database has both resources, x stays 0 and nothing is written.
    if (writeHistory && x != 0 && a.Game) {
      if (lostFaction && lostFaction->History)
        lostFaction->History->SetOverTurnsData(BattleLossValueHistoryUID, a.Game->CurrentTurn, x);
      if (winnerFaction && winnerFaction->History)
        winnerFaction->History->SetOverTurnsData(BattleLossValueHistoryUID, a.Game->CurrentTurn, -x);
    }
    // A third or so of the conscripts return to the loser's pool, 3 of 10, provided its stack is
    // of kind 0 and not besieged.
    if (lostFaction && lostStack->GetKind() == 0 && !lostStack->IsBesieged())
      lostFaction->SetConscripts(
          Clamped(static_cast<int64_t>(lostFaction->GetConscripts()) +
                  static_cast<int64_t>(cost.Conscripts) * ConscriptsReturnedPct / 100));
    BattleLog(a.Engine, {texts.destroyed}, LogReporting);
    winner->SetExperience(winner->Experience + worth);
    if (FullDebug) BattleLog(a.Engine, {texts.winnerHasNow, winner->Experience, "experience points"}, LogReporting);
    const int32_t vpValue = model ? model->VPValue : 0;
    // Victory points double only when both the model's class and the loser's faction kind match.
    const bool doubled = model && model->ModelClass == IrregularSubType && lostFaction &&
                         lostFaction->GetFactionKind() == DoubledVPFactionKind;
    const int32_t vp = doubled ? vpValue * IrregularVPPct / 100 : vpValue;
    a.Engine.ChangeBattleVP(winnerFaction, vp);
    if (winnerSummary) AddTo(VPGained(*winnerSummary), vp);
    if (lostSummary) AddTo(VPLost(*lostSummary), vp);
    // Uses the undoubled value: a model worth 3 gives 6 points when doubled, but 15 of morale
    // damage either way.
    a.Engine.AddMoraleDamage(winnerFaction, lostFaction, vpValue * VPMoraleFactor);
    if (model && model->Family == LostOnItsWayFamily)
      a.Narrative(NarrativeLostElement, lostFaction, lost->GetName());
    a.Counter(winnerUnit, 32, 1);
  }
  // Leaders get a percentage of the worth the winner received: at a coefficient of 50, a worth of
  // 20 brings 10. The leaders of the stack and of the unit each receive the full amount.
  const int32_t gain = RandomRound(expXpGainCoeffLeaderKill * static_cast<double>(worth) / 100.0);
  ChangeLeaderXP(a, winnerStack->GetLeader(), gain, texts.winnerGroupLeader, true);
  ChangeLeaderXP(a, winnerUnit->GetLeader(), gain, texts.winnerUnitLeader, true);
  const int32_t loss = RandomRound(expXpGainCoeffLeaderDie * static_cast<double>(worth) / 100.0);
  // The loss has its own coefficient, so it need not equal the winner's gain. It is negated here
  // because ChangeLeaderXP adds.
  ChangeLeaderXP(a, lostStack->GetLeader(), -loss, texts.loserGroupLeader, false);
  ChangeLeaderXP(a, lostUnit->GetLeader(), -loss, texts.loserUnitLeader, false);
}

}  // namespace

// Needs both chains, and the handicaps if any, to have been run on the action before.
void ResolveRolls(TDamageAction& a) {
  const double p = AttackerChance(a);
  double p2 = 0.0;
  // A counter-blow exists only in an assault that passed its quality check. Its chance is worked
  // out before the attacker's blow changes hits, cohesion or rout.
  if (a.Range == 0 && p > 0)
    p2 = AssaultChance(a, a.ReceiverStack, a.AttackerStack, a.ReceiverTQ, a.ReceiverAssault, a.AttackerTQ,
                       a.ReceiverUnit, "Defender assaulting, % chance): ",
                       "Defender defending against assault, TQ low, reduced value (%): ");
  if (p > 0) AttackerRoll(a, p);
  // Not tied to the outcome of the attacker's blow: the receiver strikes back even if that blow
  // missed or took its last hits.
  if (p2 > 0) ReceiverRoll(a, p2);
  // Both worths are fixed before any destruction is settled, since that changes experience on both
  // sides.
  const int32_t attackerWorth = ExperienceWorth(a.Attacker);
  const int32_t receiverWorth = ExperienceWorth(a.Receiver);
  // The two tests are independent, as both elements can fall in one exchange; each is then settled
  // as the other's victory.
  if (a.Attacker->IsDestroyed()) {
    static constexpr DestructionTexts texts{"Attacker is destroyed ", "Defender has now", "Defending Leader",
                                            "Defending Leader", "Attacking Leader", "Attacking Leader"};
    Destroyed(a, a.Attacker, a.AttackerUnit, a.AttackerStack, a.Receiver, a.ReceiverUnit, a.ReceiverStack,
              attackerWorth, true, texts);
  }
  if (a.Receiver->IsDestroyed()) {
    static constexpr DestructionTexts texts{"Defender is destroyed", "Attacker has now", "(group) Attacking Leader",
                                            "(unit) Attacking Leader", "(group) Defending Leader",
                                            "(unit) Defending Leader"};
    Destroyed(a, a.Receiver, a.ReceiverUnit, a.ReceiverStack, a.Attacker, a.AttackerUnit, a.AttackerStack,
              receiverWorth, false, texts);
  }
}

}  // namespace damage
}  // namespace tolk
