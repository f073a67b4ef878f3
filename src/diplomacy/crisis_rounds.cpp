// The diplomacy module's crisis queries, its diplomacy log, and the rounds that play every running crisis.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "diplomacy/crisis_links.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "diplomacy/peace_links.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* RoundsSource = "TDiplomacy.ProcessCrisis";
// Percent of the opening intensity that bounds the random rise before the first round.
constexpr int32_t IntensitySurge = 20;
// Kept below 100 so that neither the opening surge nor a third party can push a crisis out of
// control; only a main party's step can reach 100.
constexpr int32_t IntensityCap = 95;
// Added to a side's control for each requirement that its step fails.
constexpr int32_t FailedRequirementControl = -5;
constexpr int32_t TroopsNearStake = 10;
constexpr int32_t TroopsInNationalRegion = 25;
constexpr int32_t ShipsNearStake = 2;
constexpr int32_t ShipsInNationalRegion = 10;
constexpr int32_t LandKind = 0;
constexpr int32_t NavalKind = 2;
// Least value of one prestige point, for factions whose hundredth part of victory points is
// smaller.
constexpr int32_t LeastPrestigeUnit = 50;
// Percent of a prestige cost that a side holding the just cause still pays.
constexpr int32_t JustCausePrestigeDiscount = 50;
constexpr int32_t MobilizationPercent = 50;
// A lead of three in either direction decides the crisis.
constexpr int32_t DominanceNeeded = 3;
constexpr int32_t ControlDiplomacyWeight = 9;
constexpr int32_t ControlBase = 125;
constexpr int32_t ControlImperialismWeight = -2;
constexpr int32_t ControlIntensityWeight = 50;
// Added to the relation to give the percentage at which war is avoided after a loss of control.
constexpr int32_t DeclarationRelationOffset = 75;
// Stays below DominanceNeeded, so losing control without a war costs less than a full defeat.
constexpr int32_t FinalDominanceAfterLoss = 2;
constexpr int32_t FinalDominanceWithWar = 3;
constexpr int32_t ThirdPartyStepsPerRound = 2;
constexpr int32_t CrisisRoundCount = 6;
constexpr int32_t MaxThirdParties = 6;
constexpr int32_t StakeIsRegion = 0;

// Round record slots.
enum : size_t {
  // These index TCrisisRoundRec::Ints, which WriteRound stores, so a slot inserted in the middle
  // shifts the meaning of all the later ones.
  SlotInitiatorStep, SlotTargetStep, SlotThirdStep1, SlotThirdStep2, SlotInitiatorResult, SlotTargetResult,
  SlotThree, SlotPool, SlotDominance, SlotJustCause, SlotIntensity, SlotInitiatorControl, SlotTargetControl
};

// Results of a side in a round.
constexpr int32_t ResultScored = 0;
// Given when a side's own step costs it dominance or fails a requirement.
constexpr int32_t ResultSetback = 1;
constexpr int32_t ResultLostControl = 2;
constexpr int32_t ResultActed = 3;
// The value each side starts a round with; it remains when the crisis is decided before that side
// acts.
constexpr int32_t ResultIdle = 4;

int32_t RoundsClamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

void AddVictoryPoints(TFaction& faction, int64_t amount) {
  // The sum is made in 64 bits and clamped, so a large gain or loss stops at the limit instead of
  // wrapping round.
  diplomacy_links::SetFactionVictoryPoints(faction,
                                           RoundsClamp32(diplomacy_links::FactionVictoryPoints(faction) + amount));
}

// A third party taking part with a plan: its two steps and whether each was played.
struct ThirdPartyEntry {
  TFaction* Faction = nullptr;
  TDiploObject* Plan = nullptr;
  // -1 marks a slot without a step.
  std::array<int32_t, 2> Options{-1, -1};
  // Kept for the whole crisis, not per round, so a step is played at most once.
  std::array<bool, 2> Used{false, false};
};

// The working values of one crisis while it is played.
class CrisisPlay {
 public:
  // Holds references only: the crisis, the placeholder and both factions must outlive the object.
  CrisisPlay(TDiploObject& crisis, const TDiplomacyDef& placeHolder, TFaction& initiator, TFaction& target)
      : crisis_(crisis), placeHolder_(placeHolder), initiator_(initiator), target_(target) {}

  void Play(TDiploObject& initiatorPlan, TDiploObject& targetPlan, std::vector<ThirdPartyEntry>& thirdParties);

 private:
  struct Side {
    TFaction* Faction;
    TFaction* Opponent;
    bool IsInitiator;
  };

  // Dominance and just cause are positive for the initiator and negative for the target, and this
  // sign turns a side into that scale.
  int32_t Sign(const Side& side) const { return side.IsInitiator ? 1 : -1; }
  // With a just cause of 0, neither side holds it.
  bool HoldsJustCause(const Side& side) const { return justCause_ == Sign(side); }
  bool Dominates(const Side& side) const { return side.IsInitiator ? dominance_ > 0 : dominance_ < 0; }
  // Index 0 is the initiator and 1 the target, as in the shield arrays. Control adds up over the
  // rounds.
  int32_t& Control(bool initiator) { return control_[initiator ? 0 : 1]; }
  // A shield absorbs one attempt of the opponent to take the just cause and is then gone.
  bool& JCShield(bool initiator) { return jcShield_[initiator ? 0 : 1]; }
  // Absorbs one change of dominance against its holder, whether it comes from the opponent's step
  // or from the holder's own.
  bool& DomShield(bool initiator) { return domShield_[initiator ? 0 : 1]; }
  // Writes straight into the record of the current round; a later assignment in the same round
  // replaces an earlier one.
  int32_t& Result(bool initiator) { return record_.Ints[initiator ? SlotInitiatorResult : SlotTargetResult]; }

  // Whether the requirement of troops or ships near the stake or in a
  // national region of the opponent is met.
  bool HasForcesNear(const Side& side, int32_t kind, int32_t nearStake, int32_t inNational) const;
  // Whether an item of the attribute could be broken off (one drawn is removed).
  bool BreakItem(TFaction& faction, const char* attribute);
  void PlaySide(const Side& side, const TDiplomacyDef& chosen);
  void MoveDominance(const Side& side, int32_t amount, bool towards);
  void PlayThirdParties(std::vector<ThirdPartyEntry>& thirdParties);
  void PlayThirdPartyStep(const TDiplomacyDef& step);
  void EndCrisis(int32_t rounds, std::vector<ThirdPartyEntry>& thirdParties);

  TDiploObject& crisis_;
  const TDiplomacyDef& placeHolder_;
  TFaction& initiator_;
  TFaction& target_;
  int32_t pool_ = 0;
  int32_t intensity_ = 0;
  int32_t dominance_ = 0;
  int32_t justCause_ = 0;
  std::array<int32_t, 2> control_{0, 0};
  std::array<bool, 2> jcShield_{false, false};
  std::array<bool, 2> domShield_{false, false};
  // The side that lost control; null when the crisis ends by dominance, by calming down or by
  // running out of rounds.
  TFaction* ooc_ = nullptr;
  // Once set, no further round starts and the steps still to come have most of their effects
  // skipped.
  bool decided_ = false;
  // Read by EndCrisis: when set, the side that lost control declares war without a roll.
  bool lastDOW_ = false;
  TCrisisRoundRec record_;
};

// The threshold for the stake region is lower than for a national region, and the stake is tested
// only if it is a region, as StakeValue has another meaning otherwise.
bool CrisisPlay::HasForcesNear(const Side& side, int32_t kind, int32_t nearStake, int32_t inNational) const {
  if (crisis_.StakeKind == StakeIsRegion && side.Faction->CountSubUnitsNear(crisis_.StakeValue, kind) >= nearStake)
    return true;
  for (int32_t regionUID : side.Opponent->GetNationalRegions())
    if (side.Faction->CountSubUnitsNear(regionUID, kind) >= inNational) return true;
  return false;
}

// Removing an item changes the global list while ProcessCrisis is walking it, which is why that
// loop looks up its position again after each crisis.
bool CrisisPlay::BreakItem(TFaction& faction, const char* attribute) {
  TDiploObjectList& list = GameDiploObjects();
  std::vector<TDiploObject*> items;
  list.FetchAllDiploObjectsThisAttrib(faction, items, true, attribute);
  if (items.empty()) return false;
  // The dice give 1 to the size, so one is subtracted to get an index. The empty list has been
  // ruled out above.
  TDiploObject* broken = items[static_cast<size_t>(Dice(static_cast<int32_t>(items.size())) - 1)];
  list.RemoveItem(faction, broken, true);
  return true;
}

// Reads the amount as a percentage in which every full hundred is a sure point. 250 gives two sure
// points and a 50 percent chance of a third; 100 gives exactly one.
void CrisisPlay::MoveDominance(const Side& side, int32_t amount, bool towards) {
  // Moving away from the side means a point for its opponent, so the sign is reversed.
  const int32_t step = towards ? Sign(side) : -Sign(side);
  const int32_t result = towards ? ResultScored : ResultSetback;
  int32_t left = amount;
  while (left > 100) {
    left -= 100;
    dominance_ += step;
    Result(side.IsInitiator) = result;
  }
  if (left > 0 && Dice(100) <= left) {
    dominance_ += step;
    Result(side.IsInitiator) = result;
  }
}

// Applies one step of one side in a fixed order: requirements, control, intensity, dominance, just
// cause, shields, prestige, mobilization, and last the roll for keeping control. Each part can
// decide the crisis for those after it, so moving one changes outcomes.
void CrisisPlay::PlaySide(const Side& side, const TDiplomacyDef& chosen) {
  const TDiplomacyDef* step = &chosen;
  TFaction& own = *side.Faction;
  TFaction& other = *side.Opponent;
  const bool mine = side.IsInitiator;
  if (!decided_) {
    // A provisional result; scoring, a setback or a loss of control replaces it further down.
    Result(mine) = ResultActed;
    // Each requirement reads the step as it stands: once a failure has put
    // the placeholder in its place, the placeholder's own demands count.
    auto fail = [&] {
      step = &placeHolder_;
      Control(mine) += FailedRequirementControl;
    };
    if (step->CrisisBreakMilitary && !BreakItem(own, "*Military*")) fail();
    if (step->CrisisBreakCommercial && !BreakItem(own, "*Commerce*")) fail();
    if (step->CrisisMustHaveTroops && !HasForcesNear(side, LandKind, TroopsNearStake, TroopsInNationalRegion)) fail();
    if (step->CrisisMustHaveShips && !HasForcesNear(side, NavalKind, ShipsNearStake, ShipsInNationalRegion)) fail();
    // Choosing the placeholder on purpose is no setback; only being reduced to it is.
    if (step == &placeHolder_ && &chosen != &placeHolder_) Result(mine) = ResultSetback;
  }
  if (!decided_) {
    // A step can shift the control of both sides, and the opponent's share still counts in later
    // rounds.
    Control(mine) += step->CrisisControl;
    Control(!mine) += step->CrisisControlOth;
  }
  lastDOW_ = step->CrisisDOWOnOOC;
  if (!decided_ && step->CrisisIntensity != 0) {
    intensity_ += step->CrisisIntensity;
    // Reaching 100 makes the acting side the one that lost control: intensity 85 and a step of 20
    // give 105. Falling to 0 or below ends the crisis with no such side.
    if (intensity_ >= 100) {
      ooc_ = &own;
      decided_ = true;
    } else if (intensity_ <= 0) {
      decided_ = true;  // the crisis calms down
    }
  }
  // The value is a percentage for losing control on the spot, whatever the intensity.
  if (!decided_ && step->CrisisInstantOOC > 0 && Dice(100) <= step->CrisisInstantOOC) {
    ooc_ = &own;
    decided_ = true;
  }
  const int32_t dominanceStep = step->CrisisDominance;
  // A step marked CrisisDomifJC moves dominance only for the side that holds the just cause.
  if (!decided_ && dominanceStep != 0 && (!step->CrisisDomifJC || HoldsJustCause(side))) {
    if (dominanceStep > 0) {
      // The opponent's shield cancels the whole gain, however large, and is used up.
      if (DomShield(!mine))
        DomShield(!mine) = false;
      else
        MoveDominance(side, dominanceStep, true);
    } else if (DomShield(mine)) {
      // A negative value is dominance the side gives away, so here its own shield takes the blow.
      DomShield(mine) = false;
    } else {
      MoveDominance(side, -dominanceStep, false);
    }
  }
  if (!decided_ && step->CrisisJustCause > 0 && (!step->CrisisJCifDom || Dominates(side))) {
    // The opponent's shield is spent without a roll, so even a step with a small chance removes
    // it.
    if (JCShield(!mine)) {
      JCShield(!mine) = false;
    } else if (Dice(100) <= step->CrisisJustCause) {
      // There is one just cause between the two, so gaining it also takes it from the opponent.
      justCause_ = Sign(side);
      Result(mine) = ResultScored;
    }
  }
  // Only the holder of the just cause can shield it. Shields don't stack: while one stands, no new
  // roll is made.
  if (!decided_ && HoldsJustCause(side) && step->CrisisJustCauseProt > 0 && !JCShield(mine) &&
      Dice(100) <= step->CrisisJustCauseProt)
    JCShield(mine) = true;
  if (!decided_ && step->CrisisDominanceProt > 0 && !DomShield(mine) && Dice(100) <= step->CrisisDominanceProt)
    DomShield(mine) = true;
  if (!decided_) {
    // One prestige point is worth a hundredth of the side's victory points, but at least 50: 8000
    // points give 80, 3000 give 50.
    const int64_t unit = std::max(LeastPrestigeUnit, diplomacy_links::FactionVictoryPoints(own) / 100);
    const int32_t prestige = step->CrisisPrestige;
    if (prestige > 0) {
      int64_t amount = unit * prestige;
      // With a unit of 80, a step of prestige 2 costs 160, or 80 for the side holding the just
      // cause. The amount goes into the pool.
      if (HoldsJustCause(side))
        amount = static_cast<int64_t>(std::nearbyint(static_cast<double>(amount) * JustCausePrestigeDiscount / 100));
      pool_ = RoundsClamp32(static_cast<int64_t>(pool_) + amount);
      AddVictoryPoints(own, -amount);
    } else if (prestige < 0) {
      // A negative prestige draws points out of the pool, limited to what it holds: a unit of 80
      // and prestige -2 ask for 160, but a pool of 100 yields 100.
      const int64_t amount = std::min<int64_t>(unit * -static_cast<int64_t>(prestige), pool_);
      pool_ = RoundsClamp32(pool_ - amount);
      AddVictoryPoints(own, amount);
      Result(mine) = ResultScored;
    }
  }
  if (!decided_ && step->CrisisPrestigeOth > 0) {
    // The unit comes from the opponent's points because the opponent pays; no just cause discount
    // applies here.
    const int64_t unit = std::max(LeastPrestigeUnit, diplomacy_links::FactionVictoryPoints(other) / 100);
    const int64_t amount = unit * step->CrisisPrestigeOth;
    pool_ = RoundsClamp32(static_cast<int64_t>(pool_) + amount);
    AddVictoryPoints(other, -amount);
    Result(mine) = ResultScored;
  }
  // Not tied to decided_, so the mobilization and its cost in relations also take effect when the
  // crisis has just been settled.
  if (step->CrisisMobilize) {
    own.Mobilize(MobilizationPercent, "*Mobilize*");
    // Relations fall by 10 to 50 points.
    own.AlterRelationship(&other, -(9 + Dice(41)), true);
  }
  if (!decided_ && std::abs(dominance_) >= DominanceNeeded) {
    decided_ = true;
    // The result goes to the side that dominates, which need not be the one whose step was just
    // played.
    Result(dominance_ >= DominanceNeeded) = ResultScored;
  }
  if (!decided_) {
    // Diplomacy and gathered control raise the limit, imperialism and intensity lower it.
    // Diplomacy 2, control -20, imperialism 8 and intensity 90 give 18 + 125 - 20 - 16 - 45 = 62,
    // so a roll of 63 or more loses control. A limit of 100 or above can't fail.
    const int64_t limit = static_cast<int64_t>(diplomacy_links::FactionDiplomacyRating(own)) * ControlDiplomacyWeight +
                          ControlBase + Control(mine) +
                          static_cast<int64_t>(diplomacy_links::FactionImperialismRating(own)) * ControlImperialismWeight -
                          static_cast<int64_t>(std::nearbyint(ControlIntensityWeight * intensity_ / 100.0));
    if (Dice(100) > limit) {
      ooc_ = &own;
      decided_ = true;
    }
  }
  // Comes last so that a loss of control overrides whatever result the side had this round.
  if (decided_ && ooc_ == &initiator_) Result(true) = ResultLostControl;
  if (decided_ && ooc_ == &target_) Result(false) = ResultLostControl;
}

// Third parties only influence the crisis and never set decided_; a lead they bring about is
// noticed by the next PlaySide or by EndCrisis.
void CrisisPlay::PlayThirdPartyStep(const TDiplomacyDef& step) {
  // Held between 1 and 95, so a third party can neither calm the crisis to its end nor set it off.
  if (step.CrisisIntensity != 0)
    intensity_ = std::max(1, std::min(RoundsClamp32(static_cast<int64_t>(intensity_) + step.CrisisIntensity), IntensityCap));
  const int32_t side = step.Crisis3PSide;
  // A step that backs neither side has done its work once the intensity is changed.
  if (side != 1 && side != -1) return;
  Control(side == 1) += step.CrisisControl;
  // The value is a percentage for a single point; its sign tells whether the backed side gains or
  // loses it.
  if (step.CrisisDominance != 0 && Dice(100) <= std::abs(step.CrisisDominance))
    dominance_ += step.CrisisDominance > 0 ? side : -side;
}

// Puts a party into the bag once for each unused step, so a party with both steps left is entered
// twice. The bag is rebuilt every round and holds pointers into thirdParties, which must not be
// resized meanwhile.
void CrisisPlay::PlayThirdParties(std::vector<ThirdPartyEntry>& thirdParties) {
  TRandomPntBag<ThirdPartyEntry> bag;
  for (ThirdPartyEntry& entry : thirdParties)
    for (size_t n = 0; n < entry.Options.size(); ++n)
      if (entry.Options[n] != -1 && !entry.Used[n]) bag.Add(&entry);
  for (int32_t pick = 0; pick < ThirdPartyStepsPerRound; ++pick) {
    if (bag.Count() == 0) return;
    ThirdPartyEntry* entry = bag.Pick(true, true);
    int32_t option = -1;
    // Whichever entry was drawn, the party's first unused step is played, so its plan keeps its
    // order.
    for (size_t n = 0; n < entry->Options.size() && option == -1; ++n) {
      if (entry->Options[n] == -1 || entry->Used[n]) continue;
      entry->Used[n] = true;
      option = entry->Options[n];
    }
    const TDiplomacyDef* step = option == -1 ? nullptr : GameDiplomacyDefs().Get(option);
    if (!step) {
      WriteLog({RoundsSource, "Erroneous logic when picking a third party agenda in Crisis involving",
                initiator_.GetFactionName()},
               LogError);
      return;
    }
    record_.Ints[pick == 0 ? SlotThirdStep1 : SlotThirdStep2] = option;
    PlayThirdPartyStep(*step);
  }
}

// Reads the terms, plays up to six rounds, settles the crisis, and then takes the plans out of
// their owners' lists. In a round the initiator acts before the target, so its step can decide the
// crisis before the target's has full effect.
void CrisisPlay::Play(TDiploObject& initiatorPlan, TDiploObject& targetPlan,
                      std::vector<ThirdPartyEntry>& thirdParties) {
  const std::array<int32_t, 4> params = crisis_.GetCrisisParams();
  pool_ = params[0];
  intensity_ = params[1];
  dominance_ = params[2];
  justCause_ = params[3];
  // An opening intensity of 60 gives a surge of 12, so 1 to 12 points are added, up to the cap of
  // 95.
  const int32_t surge = static_cast<int32_t>(std::nearbyint(IntensitySurge * static_cast<double>(intensity_) / 100));
  intensity_ = std::min(RoundsClamp32(static_cast<int64_t>(intensity_) + Dice(surge)), IntensityCap);
  const Side initiatorSide{&initiator_, &target_, true};
  const Side targetSide{&target_, &initiator_, false};
  // Keeps the last round begun, which EndCrisis writes into the outcome after the loop variable is
  // gone.
  int32_t round = 0;
  for (int32_t r = 1; r <= CrisisRoundCount && !decided_; ++r) {
    round = r;
    const TDiplomacyDef* initiatorStep = initiatorPlan.GetAgendaEntry(r);
    const TDiplomacyDef* targetStep = targetPlan.GetAgendaEntry(r);
    if (!initiatorStep || !targetStep) {
      WriteLog({RoundsSource,
                !initiatorStep ? "Erroneous logic, no agenda for Initiator in round "
                               : "Erroneous logic, no agenda for Target in round ",
                r, "in crisis", initiator_.GetFactionName()},
               LogError);
      // A round with a missing step is passed over without a record, but still counts towards the
      // six.
      continue;
    }
    // A fresh record for every round, so nothing from the previous one shows through where a part
    // is skipped.
    record_ = TCrisisRoundRec{};
    record_.Ints[SlotInitiatorStep] = initiatorStep->UID;
    record_.Ints[SlotTargetStep] = targetStep->UID;
    record_.Ints[SlotThirdStep1] = -1;
    record_.Ints[SlotThirdStep2] = -1;
    record_.Ints[SlotInitiatorResult] = ResultIdle;
    record_.Ints[SlotTargetResult] = ResultIdle;
    record_.Ints[SlotThree] = ResultActed;
    PlaySide(initiatorSide, *initiatorStep);
    PlaySide(targetSide, *targetStep);
    if (!decided_) PlayThirdParties(thirdParties);
    record_.Ints[SlotPool] = pool_;
    record_.Ints[SlotDominance] = dominance_;
    record_.Ints[SlotJustCause] = justCause_;
    record_.Ints[SlotIntensity] = intensity_;
    record_.Ints[SlotInitiatorControl] = Control(true);
    record_.Ints[SlotTargetControl] = Control(false);
    // Also reached in the deciding round, so the last record shows the values before EndCrisis
    // changes dominance.
    crisis_.WriteRound(record_);
  }
  EndCrisis(round, thirdParties);
  // The plans are needed until the crisis is settled; after these removals the pointers to them
  // must not be used again.
  initiator_.DiploObjects->Remove(&initiatorPlan);
  target_.DiploObjects->Remove(&targetPlan);
  for (ThirdPartyEntry& entry : thirdParties) entry.Faction->DiploObjects->Remove(entry.Plan);
}

// Settles war or relations first, since that fixes the final dominance, then the stake, then the
// shares of the pool, and last writes the outcome and reports it.
void CrisisPlay::EndCrisis(int32_t rounds, std::vector<ThirdPartyEntry>& thirdParties) {
  bool declared = false;
  if (ooc_) {
    TFaction& loser = *ooc_;
    TFaction& other = ooc_ == &initiator_ ? target_ : initiator_;
    if (lastDOW_ && !loser.IsAtWarWith(&other)) {
      loser.DeclareWarTo(&other);
      declared = true;
    } else {
      const int32_t roll = Dice(100);
      // With a relation of -40 the sum is 35, so a roll of 36 or more means war. From a relation
      // of 25 upwards the sum reaches 100 and no roll can exceed it.
      if (loser.GetRelationship(&other, true) + DeclarationRelationOffset < roll && !loser.IsAtWarWith(&other)) {
        loser.DeclareWarTo(&other);
        declared = true;
      } else {
        // Without a war, relations suffer by intensity: 80 gives a loss of 40 plus 1 to 40 more.
        loser.AlterRelationship(&other, (-intensity_) / 2 - Dice(intensity_ / 2), true);
      }
    }
    const int32_t final = declared ? FinalDominanceWithWar : FinalDominanceAfterLoss;
    // The dominance played out so far is replaced: it now points against the side that lost
    // control, whatever lead that side had.
    dominance_ = ooc_ == &initiator_ ? -final : final;
  }
  // Only the initiator can win the stake; a target that dominates merely defends it.
  const bool stakeWon = !ooc_ && dominance_ >= DominanceNeeded;
  // When a side loses control the stake is left alone.
  if (!ooc_ && crisis_.StakeKind == StakeIsRegion) {
    const int32_t regionUID = crisis_.StakeValue;
    TRegionCmns* commons = map_links::GameRegionCommons();
    const bool uncolonized = commons && commons->IsUncolonized(regionUID);
    // In an uncolonized region only the standing in its colonial area passes to the winner; a
    // colonized region is transferred itself. The target, if it wins, can gain standing but never
    // a region.
    if (stakeWon && uncolonized) {
      const int32_t area = crisis_links::ColonialAreaOfRegion(regionUID);
      if (area != -1) peace_links::TransferColonialStanding(area, initiator_, target_);
    } else if (stakeWon && commons) {
      commons->TransferRegionData(&initiator_, &target_, true, true, regionUID);
    } else if (dominance_ <= -DominanceNeeded && uncolonized) {
      const int32_t area = crisis_links::ColonialAreaOfRegion(regionUID);
      if (area != -1) peace_links::TransferColonialStanding(area, target_, initiator_);
    }
  }
  std::vector<int32_t> results;
  int64_t positive = 0;
  for (const ThirdPartyEntry& entry : thirdParties) {
    // The first step a party actually played decides how it is judged; a party whose steps were
    // never drawn gets 0 and no share.
    const int32_t option = entry.Used[0] ? entry.Options[0] : entry.Used[1] ? entry.Options[1] : -1;
    const TDiplomacyDef* def = option == -1 ? nullptr : GameDiplomacyDefs().Get(option);
    int32_t result = 0;
    // A neutral party earns the most, 2, when no side lost control, and -1 otherwise. Backers of
    // the initiator earn 1 only if the stake is won, backers of the target in every other case.
    if (def && def->Crisis3PSide == 0) result = ooc_ ? -1 : 2;
    if (def && def->Crisis3PSide == 1) result = stakeWon ? 1 : -1;
    if (def && def->Crisis3PSide == -1) result = stakeWon ? -1 : 1;
    results.push_back(result);
    // Only positive results take a share, so the negative ones must not reduce the divisor.
    if (result > 0) positive += result;
  }
  const int64_t squared = static_cast<int64_t>(dominance_) * dominance_;
  // The parts add up to the divisor: the leader has the square plus 1, the other side 1, and third
  // parties their results. With dominance 3, one result of 1 and a pool of 600, the divisor is 12
  // and the shares are 500, 50 and 50.
  const float divisor = static_cast<float>(squared + 2 + positive);
  std::string shares;
  // Each share is rounded by itself, so the payments together may differ from the pool by a few
  // points.
  auto pay = [&](TFaction& faction, float fraction) {
    const int32_t amount = RoundsClamp32(static_cast<int64_t>(std::nearbyint(static_cast<double>(pool_) * fraction)));
    AddVictoryPoints(faction, amount);
    shares += faction.GetFactionTag() + " " + IntToText(amount) + "&";
  };
  pay(initiator_, dominance_ > 0 ? static_cast<float>(squared + 1) / divisor : 1.0f / divisor);
  pay(target_, dominance_ < 0 ? static_cast<float>(squared + 1) / divisor : 1.0f / divisor);
  // Relies on results having one entry per third party in the same order, zeros included.
  for (size_t i = 0; i < thirdParties.size(); ++i)
    if (results[i] > 0) pay(*thirdParties[i].Faction, static_cast<float>(results[i]) / divisor);
  // The fields are rounds, the side that lost control, war, stake, dominance and pool, then one
  // "tag amount" field per payment, as in 4&noOOC&noDOW&STAKE&3&600& followed by the shares.
  crisis_.Outcome = IntToText(rounds) + "&" + (ooc_ ? ooc_->GetFactionTag() : std::string("noOOC")) + "&" +
                    (declared ? "DOW" : "noDOW") + "&" + (stakeWon ? "STAKE" : "noStake") + "&" +
                    IntToText(dominance_) + "&" + IntToText(pool_) + "&" + shares;
  // From here on GetActiveCrisis passes the crisis over and GetEndedCrisis can find it.
  crisis_.State = DiploCrisisOver;
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i)
    if (TFaction* faction = factions.GetFaction(i))
      faction->Events->MakeCrisisReportEvent(initiator_.UID, target_.UID);
}

// The first plan of the planner towards the initiator made this turn; plans
// of other turns are reported and passed over.
TDiploObject* FindPlan(TFaction& planner, const TFaction& initiator, const TDiploObject& crisis, int32_t turn,
                       const char* wrongTurnText) {
  // Looks in the planner's own list, not the global one, for the pair of planner as sender and
  // initiator as receiver that the agenda methods store.
  TDiploObjectList& list = *planner.DiploObjects;
  for (int32_t i = 0; i < list.Count(); ++i) {
    TDiploObject* item = list.Get(i);
    if (item->State != DiploCrisisPlan || item->SenderUID != planner.UID || item->ReceiverUID != initiator.UID)
      continue;
    if (item->StartTurn == turn) return item;
    WriteLog({RoundsSource, wrongTurnText, crisis.SenderUID, crisis.ReceiverUID}, LogError);
  }
  return nullptr;
}

// Plays one crisis of this turn.
void PlayCrisis(TDiploObject& crisis, const TDiplomacyDef& placeHolder, int32_t turn) {
  TFaction* initiator = crisis.GetSender(true);
  TFaction* target = crisis.GetReceiver(true);
  // A crisis whose parties are gone (a faction destroyed, a damaged save)
  // cannot be played; it is reported and left alone rather than read through
  // a missing faction.
  if (!initiator || !target) {
    WriteLog({RoundsSource, "Can't find the parties of the crisis between", crisis.SenderUID, crisis.ReceiverUID},
             LogError);
    return;
  }
  std::vector<TFaction*> parties;
  // Tags beyond the sixth are ignored.
  const int32_t fields = std::min(MaxThirdParties, FieldCount(crisis.Entries, '&'));
  for (int32_t n = 1; n <= fields; ++n)
    parties.push_back(GameFactions().GetFactionByFactionTag(GetField(crisis.Entries, n, '&', false), false));
  // The initiator's plan is addressed to itself, so it is passed as planner and as initiator.
  TDiploObject* initiatorPlan = FindPlan(*initiator, *initiator, crisis, turn, "Wrong turn for Initiator planning");
  // A main party always gets an agenda if one can be made, even without having planned; -1 lets
  // the style be drawn.
  if (!initiatorPlan) initiatorPlan = initiator->GenerateCrisisAgenda(initiator, -1);
  TDiploObject* targetPlan = FindPlan(*target, *initiator, crisis, turn, "Wrong turn for Target planning");
  if (!targetPlan) targetPlan = target->GenerateCrisisAgenda(initiator, -1);
  // Without an agenda a side has no step to play: the crisis waits rather
  // than being played against nothing.
  if (!initiatorPlan || !targetPlan) {
    WriteLog({RoundsSource, !initiatorPlan ? "No agenda for Initiator in crisis between" : "No agenda for Target in crisis between",
              crisis.SenderUID, crisis.ReceiverUID},
             LogError);
    return;
  }
  initiatorPlan->AddCrisisAgenda();
  targetPlan->AddCrisisAgenda();
  std::vector<ThirdPartyEntry> thirdParties;
  for (TFaction* party : parties) {
    // A tag that matches no faction leaves a null entry, and that party simply drops out.
    if (!party) continue;
    TDiploObject* plan = FindPlan(*party, *initiator, crisis, turn, "Wrong turn for Target planning");
    // A third party with AILevel 0 gets no plan made for it: without one of its own it stays out
    // of the crisis.
    if (!plan && party->AILevel != 0) plan = party->GenerateCrisisAgenda(initiator, -1);
    if (!plan) continue;
    ThirdPartyEntry entry;
    entry.Faction = party;
    entry.Plan = plan;
    for (int32_t n = 1; n <= 2; ++n) {
      const TDiplomacyDef* step = plan->GetAgendaEntry(n);
      // A missing step becomes -1, which PlayThirdParties leaves out of its bag.
      entry.Options[static_cast<size_t>(n - 1)] = step ? step->UID : -1;
    }
    thirdParties.push_back(entry);
  }
  CrisisPlay(crisis, placeHolder, *initiator, *target).Play(*initiatorPlan, *targetPlan, thirdParties);
}

bool IsCrisisItem(const TDiploObject& item) {
  // An item may have no definition, and then it doesn't count as a crisis.
  const TDiplomacyDef* def = item.GetDef();
  return def && def->HasAttrib("*CrisisMain*");
}

// INT32_MIN as startTurn stands for any turn; otherwise the turn must match exactly. The first
// match in list order is returned.
TDiploObject* FirstCrisisInState(const TFaction& faction, int32_t state, int32_t startTurn) {
  std::vector<TDiploObject*> items;
  GameDiploObjects().FetchAllDiploObjectsThisAttrib(faction, items, true, "*CrisisMain*");
  for (TDiploObject* item : items)
    if (item->State == state && (startTurn == INT32_MIN || item->StartTurn == startTurn)) return item;
  return nullptr;
}

}  // namespace

void TDiplomacy::LogDiplo(std::initializer_list<LogValue> values, bool forceFlush, int level) {
  // Writes nothing at all unless diplomacy logging is switched on, whatever the level.
  if (!Verbosity_Diplo) return;
  WriteLog(values, level, ChannelHost, forceFlush);
}

TDiploObject* TDiplomacy::GetActiveCrisis(const TFaction& faction) {
  return FirstCrisisInState(faction, DiploInEffect, INT32_MIN);
}

TDiploObject* TDiplomacy::GetEndedCrisis(const TFaction& faction, int32_t turn) {
  // A crisis begun on turn 10 is played on 11, so a query on turn 12 looks for a start on turn 10.
  return FirstCrisisInState(faction, DiploCrisisOver, turn - 2);
}

// Plays every crisis begun last turn. Without a placeholder definition none can be played, as
// failed requirements fall back on it.
void TDiplomacy::ProcessCrisis() {
  const TDiplomacyDef* placeHolder = GameDiplomacyDefs().FindByAttrib("*CrisisPH*");
  if (!placeHolder) {
    WriteLog({"TDiploObject.ProcessCrisis", "No Agenda place holder found."}, LogError);
    return;
  }
  TDiploObjectList& list = GameDiploObjects();
  const int32_t turn = diplomacy_links::CurrentTurn();
  // Goes by index and reads the count anew on each pass because playing a crisis can add and
  // remove items.
  for (int32_t i = 0; i < list.Count(); ++i) {
    TDiploObject* crisis = list.Get(i);
    if (crisis->State != DiploInEffect || !IsCrisisItem(*crisis)) continue;
    // The turn in which a crisis starts is left for planning; it is played on the next turn and no
    // other.
    if (turn != crisis->StartTurn + 1) {
      WriteLog({RoundsSource, "Wrong turn for crisis between", crisis->SenderUID, crisis->ReceiverUID}, LogError);
      continue;
    }
    // An exception ends only the crisis that raised it; it is logged and the others are still
    // played.
    try {
      PlayCrisis(*crisis, *placeHolder, turn);
    } catch (const std::exception& error) {
      WriteLog({RoundsSource, "Exception caught:", error.what()}, LogError);
    }
    // Breaking an alliance off or declaring a war changes the list: the
    // next item is the one after the crisis wherever it now stands.
    const int32_t now = list.IndexOf(crisis);
    // If the crisis itself has left the list, i stays as it is and the loop goes on from there.
    if (now >= 0) i = now;
  }
}

}  // namespace tolk
