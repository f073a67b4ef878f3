// One battle action's modifier chains: the attacker's final fire or troop quality and assault, the receiver's final protection or troop quality and assault, the square check and the receiver's handicaps.
#include <cstdint>

#include "battles/battle_engine.h"
#include "core/strings.h"
#include "battles/damage_action.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/map_constants.h"
#include "settings/settings.h"

namespace tolk {
namespace damage {

namespace {
// Turns one duel's inputs into the figures that the rolls read. Range picks the path: at range 0
// both sides get a troop quality and an assault value, otherwise the attacker gets a fire value
// and the receiver a protection. Each chain starts from the element's own figure, applies its
// modifiers one after another and leaves the result in the shared TDamageAction, reporting steps
// as counters, traces and narrative entries on the way. Terrain figures, bonuses and entrenchment
// must be in the action beforehand, and ApplyReceiverHandicaps must follow the receiver's chain
// because it rescales what that chain stored.
constexpr int32_t OrderForcedMarch = 7;
constexpr int32_t OrderAmbush = 8;
constexpr int32_t PassivePosture = 2;
constexpr int32_t FailedToDisengage = 4;
constexpr int32_t ArtillerySubType = 4;
// The KeptPct values are what remains after a penalty, not what is taken off: 85 costs 15 percent.
// GetSupCbtPen works the other way round and is subtracted from 100 where it is used.
constexpr int32_t AmmoShortageKeptPct = 50;
constexpr int32_t SupplyPresencePct = 110;
constexpr int32_t ForcedMarchFireKeptPct = 80;
constexpr int32_t ForcedMarchAssaultKeptPct = 85;
constexpr int32_t AmbushFireKeptPct = 50;
constexpr int32_t AmbushAssaultKeptPct = 25;
// Points added to protection, not a percentage.
constexpr int32_t AmbushProtection = 2;
constexpr int32_t PassiveTargetPct = 115;
// A troop quality of 5 is neutral for fire and each point away from it is worth 5 percent.
constexpr int32_t TQCorrectionBase = 5;
constexpr int32_t TQCorrectionStep = 5;
constexpr int32_t CohesionModifierScale = 10;
constexpr int32_t FailedRetreatPct = 80;
constexpr int32_t PassivePosturePct = 90;
constexpr int32_t SquareDie = 20;
constexpr int32_t CommanderSquareShare = 50;
constexpr int32_t SquareSoundChance = 30;
constexpr int32_t NarrativeWindGauge = 13, NarrativeNoSupply = 17, NarrativeNoAmmo = 18, NarrativeSupplyPresence = 19,
                  NarrativeForcedMarch = 20, NarrativeArtilleryTrench = 21, NarrativeAmbush = 22;

// The receiver's stack lies in ambush and its surprise beats the attacker's.
bool Ambushed(const TDamageAction& a) {
  // The comparison is strict, so equal surprise and counter-surprise leave the ambush without
  // effect. Both fire chains ask this separately: the attacker loses fire and the receiver gains
  // protection from the same answer.
  return a.ReceiverStack->HasOrder(OrderAmbush) && a.ReceiverStack->SurpriseValue > a.AttackerStack->CounterSurprise;
}

double Overcrowding(const TDamageAction& a, bool assault, bool own) {
  // Without region data the coefficient is the neutral 100. The callers pass own as true when the
  // side being computed is the one inside the structure, and false when it strikes at a side
  // inside.
  if (!a.Commons) return 100.0;
  return a.Commons->GetOvercrowdingCoeff(a.GarrisonStrength, a.Structure, own, assault);
}

// The leader's coefficient of the side, with its counter.
double LeaderStep(TDamageAction& a, TSubUnit* side, TSubUnit* opponent, TUnit* unit, double value) {
  // The coefficient is a percentage: 120 turns a fire of 40 into 48. The counter gets it rounded
  // to a whole number, while the value is multiplied by the unrounded figure.
  const double m = a.Engine.CommanderCoefficient(side, opponent);
  a.Counter(unit, 14, RoundHalfEven(m));
  return R2(value * m / 100.0);
}

// Supply units of its own stack, or of a stack of its region when it stands
// inside a structure.
bool SupplyUnitsNear(TDamageAction& a, TRegion* region) {
  TGroup* stack = a.AttackerStack;
  if (stack->GetKind() == 0 && stack->CountSupplyUnits() > 0) return true;
  // Supply units elsewhere in the region help only a stack inside a structure; a stack in the open
  // must bring its own. This test also keeps a null region away from the picks below.
  if (stack->InStructure != 1 || !region) return false;
  TGroup* sheltered = region->PickGroup(PickShelteredOnly | PickBySupplyUnits);
  TGroup* any = region->PickGroup(PickBySupplyUnits);
  return sheltered != nullptr || any != nullptr;
}

// Builds two separate figures. Leader, supply and forced march act on troop quality, which the
// rolls use for the quality check, for the comparison with the receiver and as a factor of the
// chance. Cohesion, ability, ambush, losses and overcrowding act on the assault value, the other
// factor of that chance.
void AttackerAssaultChain(TDamageAction& a) {
  TSubUnit* s = a.Attacker;
  const TBattleBonusAbiDesc& bonus = a.AttackerBonus;
  double t = s->TQ() + bonus.TQBonus;
  a.Trace("Assaulter base  + BB-abi TQ: ", t);
  // Terrain is added in points before the percentages, so the later steps scale it too. Quality 6
  // with bonus 1 and terrain -2 gives 5; a coefficient of 120 makes it 6, a supply penalty of 20
  // leaves 4.8 and a forced march 4.08.
  t = R2(t + a.AttackerTQTerrain());
  a.Trace("Assaulter TQ with terrain: ", t);
  const double m = a.Engine.CommanderCoefficient(a.Attacker, a.Receiver);
  a.Counter(a.AttackerUnit, 14, RoundHalfEven(m));
  t = R2(t * m / 100.0);
  if (m != 100.0) a.Trace("Assaulter value with leader tactical rating: ", t);
  const bool unsupplied = !a.AttackerUnit->IsSupplied();
  if (unsupplied) {
    t = Pct(t, 100 - s->GetSupCbtPen());
    a.Trace("Lacking general supplies, Assaulter value: ", t);
    a.Narrative(NarrativeNoSupply, a.AttackerFaction, s->GetName());
  }
  // The counter is called with 0 as well when the condition does not hold, as are those for
  // marching and ambush. Counter 16 below is called only when the ability changes the value.
  a.Counter(a.AttackerUnit, 18, unsupplied ? 1 : 0);
  const bool marching = a.AttackerStack->HasOrder(OrderForcedMarch);
  if (marching) {
    t = Pct(t, ForcedMarchAssaultKeptPct);
    a.Trace("Force Marching, Assaulter value: ", t);
    a.Narrative(NarrativeForcedMarch, a.AttackerFaction, s->GetName());
  }
  a.Counter(a.AttackerUnit, 21, marching ? 1 : 0);
  a.AttackerTQ = t;
  a.Trace("Assaulter final TQ value: ", t);

  double v = s->Assault(true);
  a.Trace("Assaulter base value : ", v);
  // Added in points ahead of the percentages, so each of them scales the entrenchment share along
  // with the base value.
  v += a.EntrenchAssault;
  if (a.EntrenchAssault != 0) a.Trace("Assaulter Assault with entrench penalty from defender: ", v);
  if (rulCohesion) {
    // Terrain enters the cohesion factor in tenfold points: a terrain quality of 2 is passed as
    // 20. The 0 is the assault range.
    v = Pct(v, s->GetCohesionFactor(0, a.AttackerTQTerrain() * CohesionModifierScale));
    a.Trace("Assaulter value with cohesion: ", v);
  }
  if (bonus.AssaultPct != 100) {
    v = Pct(v, bonus.AssaultPct);
    a.Trace("Assaulter value with leader battle ability: ", v);
    a.Counter(a.AttackerUnit, 16, bonus.AssaultPct);
  }
  const bool ambushed = Ambushed(a);
  if (ambushed) {
    v = Pct(v, AmbushAssaultKeptPct);
    a.Trace("Defenser is ambushing us, Assaulter value: ", v);
    // The entry names the receiver's faction and stack, since the ambush is their feat; the supply
    // and march entries name the attacking element.
    a.Narrative(NarrativeAmbush, a.ReceiverFaction, a.ReceiverStack->GetName());
  }
  a.Counter(a.AttackerUnit, 23, ambushed ? 1 : 0);
  v = Pct(v, s->GetLossesFactor());
  a.Trace("Assaulter value with penalty from losses: ", v);
  // One overcrowding step at most is applied. When both stacks are inside a structure, the
  // attacker's own crowding decides and the receiver's is ignored.
  if (a.AttackerStack->InStructure == 1) {
    v = Pct(v, Overcrowding(a, true, true));
    a.Trace("Assaulter value with penalty from being overcrowded ", v);
  } else if (a.ReceiverStack->InStructure == 1) {
    v = Pct(v, Overcrowding(a, true, false));
    a.Trace("Assaulter value with bonus from assaulting against overcrowded ", v);
  }
  a.AttackerAssault = v;
  a.Trace("Assaulter final Assault value: ", v);
}

// Builds the single fire value. Troop quality is only a percentage step here, so AttackerTQ keeps
// its initial value, which the fire roll does not read.
void AttackerFireChain(TDamageAction& a) {
  TSubUnit* s = a.Attacker;
  const TBattleBonusAbiDesc& bonus = a.AttackerBonus;
  // AttackerAtk chooses the offensive or defensive side three times: for the base fire, for the
  // terrain percentage and for the leader's ability. The three must agree, or an attacking element
  // would be given defensive modifiers.
  double f = a.AttackerAtk ? s->OffFire(a.Range) : s->DefFire(a.Range);
  a.Trace("Firer base fire: ", f);
  f = Pct(f, a.AttackerAtk ? a.AtkFire : a.DefFire);
  a.Trace("Firer value with terrain: ", f);
  f = LeaderStep(a, a.Attacker, a.Receiver, a.AttackerUnit, f);
  a.Trace("Firer value with leader tactical rating: ", f);
  const int32_t leaderPct = a.AttackerAtk ? bonus.OffFirePct : bonus.DefFirePct;
  if (leaderPct != 100) {
    f = Pct(f, leaderPct);
    a.Trace("Firer value with leader battle ability: ", f);
  }
  a.Counter(a.AttackerUnit, 16, leaderPct);
  // Uses the plain quality with its bonus but without terrain. Quality 7 and bonus 1 give (8 - 5)
  // x 5 + 100 = 115 percent; a total of 3 gives 90.
  f = Pct(f, (s->TQ() + bonus.TQBonus - TQCorrectionBase) * TQCorrectionStep + 100);
  a.Trace("Firer value with TQ correction: ", f);
  if (rulCohesion) {
    f = Pct(f, s->GetCohesionFactor(a.Range, a.AttackerTQTerrain() * CohesionModifierScale));
    a.Trace("Firer value with cohesion: ", f);
  }
  const bool unsupplied = !a.AttackerUnit->IsSupplied();
  if (unsupplied) {
    f = Pct(f, 100 - s->GetSupCbtPen());
    a.Trace("Lacking general supplies, Firer value: ", f);
    a.Narrative(NarrativeNoSupply, a.AttackerFaction, s->GetName());
  }
  a.Counter(a.AttackerUnit, 18, unsupplied ? 1 : 0);
  // Ammunition and general supply are independent and multiply: with a supply penalty of 20 and no
  // ammunition drawn, 40 percent of the fire remains. AmmoDrawn is only read here, so it must be
  // settled before the chain runs.
  if (!s->AmmoDrawn) {
    f = Pct(f, AmmoShortageKeptPct);
    a.Trace("Lacking Ammos, Firer value: ", f);
    a.Narrative(NarrativeNoAmmo, a.AttackerFaction, s->GetName());
  }
  a.Counter(a.AttackerUnit, 19, s->AmmoDrawn ? 0 : 1);
  TRegion* region = a.AttackerStack->pStartRegion();
  // Supply units and a depot give the same 10 percent and do not add up; the depot is looked at
  // only when no supply units were found.
  if (SupplyUnitsNear(a, region)) {
    f = Pct(f, SupplyPresencePct);
    a.Trace("Firer value with Supply Unit presence: ", f);
    a.Narrative(NarrativeSupplyPresence, a.AttackerFaction, s->GetName());
    a.Counter(a.AttackerUnit, 20, 1);
  } else if (region && region->GetDepot()) {
    f = Pct(f, SupplyPresencePct);
    a.Trace("Firer value with Depot presence: ", f);
    a.Narrative(NarrativeSupplyPresence, a.AttackerFaction, s->GetName());
    a.Counter(a.AttackerUnit, 20, 1);
  }
  const bool marching = a.AttackerStack->HasOrder(OrderForcedMarch);
  if (marching) {
    f = Pct(f, ForcedMarchFireKeptPct);
    a.Trace("Force Marching, Firer value: ", f);
    a.Narrative(NarrativeForcedMarch, a.AttackerFaction, s->GetName());
  }
  a.Counter(a.AttackerUnit, 21, marching ? 1 : 0);
  // Only a gain counts. The default of 100 skips the step, and so would any lower value.
  const bool windGauge = a.WindGaugePct >= 101;
  if (windGauge) {
    f = Pct(f, a.WindGaugePct);
    if (FullDebug) BattleLog(a.Engine, {"NAVAL:", "Wind Gauge bonus, Firer value: ", TwoDecimals(f)}, LogReporting);
    a.Narrative(NarrativeWindGauge, a.AttackerFaction, s->GetName());
  }
  a.Counter(a.AttackerUnit, 6, windGauge ? 1 : 0);
  if (a.AttackerSubType == ArtillerySubType && a.AttackerStack->Posture != 0) {
    // The levels compound before rounding: each rounding would shave the bonus of a deep trench.
    const int32_t levels = a.AttackerStack->Entrenchment;
    // With cbtProtCoef at 95 each level multiplies by 1.05, so three levels turn 100 into
    // 115.7625, stored as 115.76. The same coefficient lowers the chance to hit per point of
    // protection in the rolls. With no levels the fire stays as it is, though counter 22 is still
    // raised.
    for (int32_t i = 0; i < levels; ++i) f = f * (200 - cbtProtCoef) / 100.0;
    f = R2(f);
    a.Trace("Artillery trench bonus, Firer value: ", f);
    // The narrative mentions the trench from the third level on, while the bonus starts with the
    // first.
    if (levels > 2) a.Narrative(NarrativeArtilleryTrench, a.AttackerFaction, s->GetName());
    a.Counter(a.AttackerUnit, 22, 1);
  }
  const bool ambushed = Ambushed(a);
  if (ambushed) {
    f = Pct(f, AmbushFireKeptPct);
    a.Trace("Defenser is ambushing us, Firer value: ", f);
    a.Narrative(NarrativeAmbush, a.ReceiverFaction, a.ReceiverStack->GetName());
  }
  a.Counter(a.AttackerUnit, 23, ambushed ? 1 : 0);
  f = Pct(f, s->GetLossesFactor());
  a.Trace("Firer value with penalty from losses: ", f);
  // A routed element counts as a passive target whatever the posture of its stack.
  const bool passiveTarget = a.ReceiverStack->Posture == PassivePosture || a.Receiver->Routed;
  if (passiveTarget) {
    f = Pct(f, PassiveTargetPct);
    a.Trace("Firer value with bonus from firing on passive posture target: ", f);
  }
  a.Counter(a.AttackerUnit, 24, passiveTarget ? 1 : 0);
  // As in an assault, the attacker's own crowding goes before the receiver's, and the two are not
  // combined.
  if (a.AttackerStack->InStructure == 1) {
    f = Pct(f, Overcrowding(a, false, true));
    a.Trace("Firer value with penalty from being overcrowded ", f);
  } else if (a.ReceiverStack->InStructure == 1) {
    f = Pct(f, Overcrowding(a, false, false));
    a.Trace("Firer value with bonus from firing against overcrowded ", f);
  }
  a.Fire = f;
  a.Trace("Firer final fire value: ", f);
}

// A receiver that knows how to form square may do so against a successful charge.
void SquareCheck(TDamageAction& a) {
  TSubUnit* r = a.Receiver;
  // Without a successful charge and the attribute no die is thrown, but the flag is still cleared.
  // A square left from an earlier action would otherwise strengthen the receiver's counter-blow in
  // the rolls.
  if (!(a.Attacker->ChargeSucceeded && r->HasAttribute("*countercharge*"))) {
    r->InSquare = false;
    return;
  }
  int32_t v = r->TQ();
  // The unit's leader counts in full. Only when the unit has none does the stack's leader help,
  // with half his value rounded half to even: a defensive rating of 5 gives 2.5 and so adds 2.
  if (TSubUnit* unitLeader = a.ReceiverUnit->GetLeader()) {
    v += unitLeader->Defensive();
  } else if (TSubUnit* commander = a.ReceiverStack->GetLeader()) {
    v += RoundHalfEven(commander->Defensive() * CommanderSquareShare / 100.0);
  }
  v += a.ReceiverBonus.CounterChargeBonus;
  // A roll equal to the total still forms the square: with 9, a die of 9 succeeds and 10 fails.
  if (v < Dice(SquareDie)) {
    r->InSquare = false;
    if (FullDebug) BattleLog(a.Engine, {"Countercharge", r->UID, r->GetName(), "failed forming square."}, LogReporting);
    a.Counter(a.ReceiverUnit, 25, 0);
    return;
  }
  // AttackerRoll reads this to withhold the charge's extra damage, and ReceiverRoll to increase
  // the counter-blow.
  r->InSquare = true;
  // Which sound plays is for the display only and never moves the game's dice.
  const int32_t kind = DisplayRandom().Next(2) == 0 ? 7 : 15;
  a.Engine.BattleSound(a.RegionOf(a.ReceiverStack), r, kind, SquareSoundChance);
  if (FullDebug) BattleLog(a.Engine, {"Countercharge", r->UID, r->GetName(), "is forming square."}, LogReporting);
  a.Counter(a.ReceiverUnit, 25, 1);
}

// Follows the attacker's assault chain from the other side, but without narrative entries and
// without the entrenchment and ambush steps.
void ReceiverAssaultChain(TDamageAction& a) {
  TSubUnit* r = a.Receiver;
  const TBattleBonusAbiDesc& bonus = a.ReceiverBonus;
  double t = r->TQ() + bonus.TQBonus;
  a.Trace("Receiver base  + BB-abi TQ: ", t);
  t = R2(t + a.ReceiverTQTerrain());
  a.Trace("Receiver TQ with terrain: ", t);
  // The arguments are swapped against the attacker's chain: the receiver comes first as the side
  // whose leader is rated.
  const double m = a.Engine.CommanderCoefficient(a.Receiver, a.Attacker);
  a.Counter(a.ReceiverUnit, 14, RoundHalfEven(m));
  t = R2(t * m / 100.0);
  if (m != 100.0) a.Trace("Receiver TQ with leader tactical rating: ", t);
  const bool unsupplied = !a.ReceiverUnit->IsSupplied();
  if (unsupplied) {
    t = Pct(t, 100 - r->GetSupCbtPen());
    a.Trace("Lacking general supplies, Receiver value: ", t);
  }
  a.Counter(a.ReceiverUnit, 18, unsupplied ? 1 : 0);
  const bool marching = a.ReceiverStack->HasOrder(OrderForcedMarch);
  if (marching) {
    t = Pct(t, ForcedMarchAssaultKeptPct);
    a.Trace("Force Marching, Reicever value: ", t);
  }
  a.Counter(a.ReceiverUnit, 21, marching ? 1 : 0);
  a.ReceiverTQ = t;
  a.Trace("Receiver final TQ value: ", t);

  double v = r->Assault(false);
  // The outcome goes into InSquare and not into the assault value, so the percentages that follow
  // are the same with or without a square.
  SquareCheck(a);
  if (rulCohesion) {
    v = Pct(v, r->GetCohesionFactor(0, a.ReceiverTQTerrain() * CohesionModifierScale));
    a.Trace("Receiver value with cohesion: ", v);
  }
  if (bonus.AssaultPct != 100) {
    v = Pct(v, bonus.AssaultPct);
    a.Trace("Receiver value with leader battle ability: ", v);
    a.Counter(a.ReceiverUnit, 16, bonus.AssaultPct);
  }
  v = Pct(v, r->GetLossesFactor());
  a.Trace("Receiver value with penalty from losses: ", v);
  // Here the receiver's own crowding goes first, and the attacker's matters only when the receiver
  // is outside a structure.
  if (a.ReceiverStack->InStructure == 1) {
    v = Pct(v, Overcrowding(a, true, true));
    a.Trace("Receiver value with penalty from being overcrowded ", v);
  } else if (a.AttackerStack->InStructure == 1) {
    v = Pct(v, Overcrowding(a, true, false));
    a.Trace("Receiver value with bonus from counter-assaulting against overcrowded ", v);
  }
  a.ReceiverAssault = v;
  a.Trace("Receiver final Assault value: ", v);
}

// Protection is a sum of points with no percentages: base 3, terrain 2, entrenchment 4 and ambush
// 2 less a penetration of 1 make 10. ReceiverTQ is not set on this path.
void ReceiverFireChain(TDamageAction& a) {
  TSubUnit* r = a.Receiver;
  // Drops a square formed in an earlier assault, since SquareCheck does not run for fire.
  r->InSquare = false;
  double p = r->Protection();
  a.Trace("Receiver base protection: ", p);
  p += a.ReceiverAtk ? a.AtkProt : a.DefProt;
  a.Trace("Receiver protection with terrain: ", p);
  p += a.EntrenchProt;
  a.Trace("Receiver protection with entrenchment: ", p);
  if (a.ReceiverBonus.ProtBonus != 0) {
    p += a.ReceiverBonus.ProtBonus;
    a.Trace("Receiver protection with leader battle ability: ", p);
  }
  if (Ambushed(a)) {
    p += AmbushProtection;
    a.Narrative(NarrativeAmbush, a.ReceiverFaction, a.ReceiverStack->GetName());
    a.Trace("Defenser is ambushing , Protection with Ambush bonus: ", p);
  }
  const int32_t penetration = a.Attacker->Penetration(a.Range);
  if (penetration > 0) {
    p -= penetration;
    if (FullDebug) BattleLog(a.Engine, {"Penetration:", penetration}, LogReporting);
    a.Trace("Receiver with Penetration penalty from attacker: ", p);
  }
  // The sum may be negative and is kept so. In the rolls, protection that rounds to zero or less
  // leaves the chance unreduced, because CompoundPercent gives 100 for it.
  a.Protection = p;
  a.Trace("Receiver final Prot value: ", p);
}

}  // namespace

// Writes only the fields of the path taken; those of the other path keep their initial 0.0.
void RunAttackerChain(TDamageAction& a) {
  if (a.Range == 0)
    AttackerAssaultChain(a);
  else
    AttackerFireChain(a);
}

// Must see the same Range as the attacker's chain, since the rolls combine figures of both. For an
// assault, the charge must already be decided, because the square depends on ChargeSucceeded.
void RunReceiverChain(TDamageAction& a) {
  if (a.Range == 0)
    ReceiverAssaultChain(a);
  else
    ReceiverFireChain(a);
}

// Call it once and after RunReceiverChain: it multiplies the stored results, so a second call
// would apply the penalty again.
void ApplyReceiverHandicaps(TDamageAction& a) {
  int32_t pct = 0;
  const char* why = nullptr;
  // One handicap at most is applied, and a failed retreat takes precedence over a passive posture.
  // The posture counts only outside a structure, while the failed retreat counts inside one too.
  if (a.ReceiverStack->GetTargetMode() == FailedToDisengage) {
    pct = FailedRetreatPct;
    why = "Defender get a prot and TQ penalty for failed retreat";
  } else if (a.ReceiverStack->Posture == PassivePosture && a.ReceiverStack->InStructure != 1) {
    pct = PassivePosturePct;
    why = "Defender get a prot and TQ penalty for being in passive posture";
  }
  if (!why) return;
  // A negative protection is divided, so that the handicap makes it worse too.
  double& p = a.Protection;
  // At 80 percent a protection of 5 becomes 4, and one of -4 becomes -5. Zero takes the second
  // branch and stays zero, which is why both figures can be rescaled without asking for the range.
  p = p > 0 ? R2(p * pct / 100.0) : R2(p / pct * 100.0);
  a.ReceiverTQ = R2(pct * a.ReceiverTQ / 100.0);
  if (FullDebug) BattleLog(a.Engine, {why}, LogReporting);
  a.Trace("Receiver adjusted Prot: ", p);
}

}  // namespace damage
}  // namespace tolk
