// The computer opponent's diplomat: it answers the requests a faction received, offers a losing peace with terms,
// and sends new treaties, wars and casus belli, all as the faction's own diplomatic items that its orders file carries
// to the turn processor like a player's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_engine.h"
#include "ai/ai_faction_guide.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/percentages.h"
#include "core/random.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Below this value of rulDiplomacyMode the whole phase reports success and does nothing.
constexpr int32_t DiploItemDiplomacyMode = 2;
constexpr int32_t DiploMajorKind = 0;
constexpr int32_t DiploTribalKind = 3;
// The only kind of item the diplomat proposes on its own.
constexpr int32_t DiploProposedKind = 1;
// AIRange on a definition: 0 bars the diplomat from proposing it, 1 limits it to the neighbour
// list, and any other value sets no range limit here.
constexpr int32_t DiploNeverProposed = 0;
constexpr int32_t DiploNeighboursOnly = 1;
constexpr int32_t DiploNewItemAttempts = 4;
constexpr int32_t DiploNewItemPeriod = 4;
// Attribute value 1 or 2 under this code lets a faction of any eligible kind approach factions far
// from its borders.
constexpr int32_t DiploPowerProjectionCode = 80;
// The share of the relationship in a value, and the bonus of a request without grievance.
constexpr int32_t DiploRelationShare = 33;
constexpr int32_t DiploNoGrievanceBonus = 50;
constexpr int32_t DiploMajorToMinorPercent = 50;
constexpr int32_t DiploMinorToMajorPercent = 133;
// A war proposal toward a far stronger faction is practically never sent.
constexpr int32_t DiploOverwhelmingPenalty = 500;
constexpr int32_t DiploStrongerPenalty = 20;
constexpr int32_t DiploPerWarPenalty = 10;
// The losing peace: five passes of terms, six tries for a region or a colony, reparations over at most 20 turns.
constexpr int32_t DiploPeacePasses = 5;
constexpr int32_t DiploCessionTries = 6;
constexpr int32_t DiploMaxReparationTurns = 20;
constexpr int32_t DiploNoCapitalWorth = 9999;

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The clamp works on the 64-bit
// value, so a large result is limited instead of wrapping.
int32_t DiploRoundHalfEven(double value) { return ClampToInt32(static_cast<int64_t>(std::nearbyint(value))); }

// round(value x percent / 100), halves to even.
int32_t DiploPercentRounded(int64_t value, int32_t percent) {
  return DiploRoundHalfEven(static_cast<double>(value) * percent / 100.0);
}

int64_t DiploLandPower(const TFaction& faction) { return faction.PowerTotals[2]; }
int64_t DiploNavalPower(const TFaction& faction) { return faction.PowerTotals[1]; }

// Matters only when candidates come from the full faction list, where these two tags have to be
// filtered out.
bool DiploIsOutlaw(const TFaction& faction) {
  const std::string tag = faction.GetFactionTag();
  return tag == "NON" || tag == "REB";
}

bool DiploContains(const std::vector<TFaction*>& list, const TFaction* faction) {
  return std::find(list.begin(), list.end(), faction) != list.end();
}

// One of n at random, drawn as a die: index 0..n-1.
int32_t DiploDrawIndex(size_t count) { return Dice(static_cast<int32_t>(count)) - 1; }

// The morale figures against their levels, compared in integers: at most 1.5 x the defeat level, at least 0.9 x
// the victory level.
bool DiploMoraleNearDefeat(int64_t morale, int64_t loseLevel) { return 2 * morale <= 3 * loseLevel; }
// With a victory level of 100, a morale of 90 already counts, since 900 >= 900, while 89 does not.
bool DiploMoraleNearVictory(int64_t morale, int64_t winLevel) { return 10 * morale >= 9 * winLevel; }

// Without a GameSim the turn is 0, which leaves the waiting bonuses without a meaningful age.
int32_t DiploCurrentTurnOf(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

// What freeing the nation costs the faction: the worth of the nation's first capital as a region the faction
// cedes; a nation without a capital cannot be freed at any price.
int32_t DiploLiberationWorth(TFaction& faction, const TFaction& nation, bool ownsAny) {
  if (nation.CapitalRegions.Count() == 0) return DiploNoCapitalWorth;
  return faction.GetRegionCessionValue(nation.CapitalRegions.Keys().Get(0), ownsAny, false);
}

// A term costs less than one and a half times the war score still owed.
bool DiploAffordableTerm(int64_t worth, int32_t warScore) { return 2 * worth < 3 * std::llabs(warScore); }

}  // namespace

// A bias set for this particular kind of item wins. Only when that one is neutral does the general
// bias toward the other faction apply, and fromRelation tells the caller which of the two it got.
int32_t TAIEngine::DiploBiasToward(const TFaction& faction, const TFaction& other, std::string_view mainAttrib,
                                   bool& fromRelation) {
  const int32_t itemBias = faction.AIGuide.GetDiploItemBias(other, mainAttrib);
  fromRelation = itemBias == TAIFactionGuide::NeutralBias;
  return fromRelation ? faction.AIGuide.GetDiploRelBias(other) : itemBias;
}

// Own land power plus a quarter of the supporters' and half of the military partners'. With 100 of
// its own, supporters totalling 40 and partners totalling 60, the result is 100 + 10 + 30 = 140.
// One vector serves both queries, so the sums rely on each query replacing its contents.
int64_t TAIEngine::LandStrengthWithFriends(const TFaction& faction) {
  std::vector<TFaction*> friends;
  int64_t supporters = 0;
  faction.GetDipSupporters(friends);
  for (const TFaction* other : friends) supporters += DiploLandPower(*other);
  int64_t allies = 0;
  faction.GetMilitaryPartners(friends);
  for (const TFaction* other : friends) allies += DiploLandPower(*other);
  return DiploLandPower(faction) + supporters / 4 + allies / 2;
}

bool TAIEngine::HandleAdvancedDiplomacy(TFaction& faction) {
  if (rulDiplomacyMode < DiploItemDiplomacyMode) return true;
  return RunPhase("HandleAdvancedDiplomacy", "_HAD_", false, [&] {
    AnswerDiploRequests(faction);
    OfferLosingPeace(faction);
    SendNewDiploItems(faction);
    return true;
  });
}

// ---- Answers ----

void TAIEngine::AnswerDiploRequests(TFaction& faction) {
  TDiploObjectList* incoming = faction.DiploObjects2.get();
  // A faction without an item list has nothing to answer, and the later steps of the phase still
  // run.
  if (!incoming) return;
  for (int32_t i = 0; i < incoming->Count(); ++i) {
    TDiploObject* request = incoming->Get(i);
    // Only a request still waiting can be answered: the turn processor takes no other answer from the orders.
    if (!request || request->State != DiploNotAnswered) continue;
    TFaction* sender = request->GetSender(true);
    const TDiplomacyDef* def = request->GetDef();
    if (!sender || !def) continue;
    int32_t value = 0;
    // A request that cannot be valued, such as a peace request with no matching war, is left
    // waiting instead of being refused.
    if (!DiploRequestValue(faction, *request, value)) continue;
    bool fromRelation = false;
    const int32_t bias = DiploBiasToward(faction, *sender, def->GetMainAttrib(), fromRelation);
    // The bias is a percentage of the value: a value of 40 with a bias of 150 gives a chance of 60
    // in 100.
    const int32_t chance = RandomRound(static_cast<double>(value) * bias / 100.0);
    const int32_t roll = Dice(100);
    const int32_t relation = faction.GetRelationship(sender, true);
    // One roll decides between three outcomes. With a chance of 20 and a relationship of zero or
    // less, 1 to 20 accepts, 21 to 60 refuses and 61 to 100 leaves the request waiting. With a
    // positive relationship every roll above 20 refuses, so a friend gets a definite answer.
    if (chance >= roll) {
      request->State = DiploAnsweredYes;
      // The answer asks no more than the sender offered, so a Yes takes effect.
      request->ReplyMargin = request->SendMargin;
    } else if (relation > 0 || roll <= 3 * static_cast<int64_t>(chance)) {
      request->State = DiploAnsweredNo;
    }
  }
}

// Peace is valued from the state of the war; everything else from the relationship, the
// definition's own modifier, the two faction kinds and grievances. The result is a percentage
// before bias and may be negative or above 100.
bool TAIEngine::DiploRequestValue(TFaction& faction, const TDiploObject& request, int32_t& value) {
  TFaction* sender = request.GetSender(true);
  const TDiplomacyDef* def = request.GetDef();
  if (!sender || !def) return false;
  if (def->HasAttrib("*Peace*")) return PeaceRequestValue(faction, *sender, request, value);
  const int32_t relation = faction.GetRelationship(sender, true);
  int64_t g = static_cast<int64_t>(DiploPercentRounded(relation, DiploRelationShare)) + def->AIAcceptMod;
  const int32_t kind = faction.GetFactionKind();
  // Scaling comes before the grievance bonus, so the bonus always counts in full. Relationship 60
  // with a modifier of 10 gives 20 + 10 = 30; a major answering a lesser faction makes that 15, a
  // lesser one answering a major makes it 40. Without a grievance these become 65 and 90.
  const int32_t senderKind = sender->GetFactionKind();
  if (kind == DiploMajorKind && senderKind != DiploMajorKind)
    g = DiploPercentRounded(g, DiploMajorToMinorPercent);
  else if (kind != DiploMajorKind && senderKind == DiploMajorKind)
    g = DiploPercentRounded(g, DiploMinorToMajorPercent);
  if (faction.PickContentiousMatter(sender) == 0) g += DiploNoGrievanceBonus;
  value = ClampToInt32(g);
  return true;
}

bool TAIEngine::PeaceRequestValue(TFaction& faction, TFaction& sender, const TDiploObject& request, int32_t& value) {
  const TDiploObject* war = faction.GetWarObject(&sender);
  if (!war) return false;
  TFaction* loser = war->GetTrailer();
  TFaction* leader = war->GetLeader();
  if (!loser || !leader) return false;
  const TDiplomacyDef* warDef = war->GetDef();
  const int32_t level = warDef ? warDef->GetAttribLevel("*War*") : 0;
  // The higher the war level, the harder it is to agree; the larger the score, whichever side it
  // favours, the easier. Level 3 with a score of 40 starts at 50 - 45 + 13 = 18.
  int64_t g = 50 - 15 * static_cast<int64_t>(level) +
              DiploPercentRounded(std::llabs(static_cast<int64_t>(request.WarScore)), DiploRelationShare);
  // A winner whose enemy has lost its capital to a third nation at war with it presses on.
  if (leader == &faction && level > 2) {
    const TRegion* capital = loser->GetCapitalRegion(false, false);
    const TRegionCmns* commons = GameSim ? GameSim->RegionCmns.get() : nullptr;
    const TFaction* controller = capital && commons ? commons->GetOwner(capital->UID) : nullptr;
    if (controller && controller->IsAtWarWith(loser)) g += 15;
  }
  // Strictly more than one and a half times the other's land power is needed to move the value:
  // 150 against 100 changes nothing, 151 does. The naval test below uses the same ratio at half
  // the weight.
  if (2 * DiploLandPower(sender) > 3 * DiploLandPower(faction))
    g += 20;
  else if (2 * DiploLandPower(faction) > 3 * DiploLandPower(sender))
    g -= 20;
  if (2 * DiploNavalPower(sender) > 3 * DiploNavalPower(faction))
    g += 10;
  else if (2 * DiploNavalPower(faction) > 3 * DiploNavalPower(sender))
    g -= 10;
  if (loser == &faction) g += 3 * std::llabs(static_cast<int64_t>(request.GetTermsBalance()));
  // Defeat is tested first, so at most one of the two adjustments applies. The sender's morale
  // below works with opposite signs: a sender close to defeat makes this faction less willing.
  if (DiploMoraleNearDefeat(faction.GetMorale(), faction.MoraleLoseLevel))
    g += 15;
  else if (DiploMoraleNearVictory(faction.GetMorale(), faction.MoraleWinLevel))
    g -= 5;
  if (DiploMoraleNearDefeat(sender.GetMorale(), sender.MoraleLoseLevel))
    g -= 10;
  else if (DiploMoraleNearVictory(sender.GetMorale(), sender.MoraleWinLevel))
    g += 10;
  // A positive value gains one point for every three turns since the request's start, but at most
  // its own size: after 30 turns a value of 40 becomes 50, while a value of 6 becomes only 12.
  const int64_t waited = (static_cast<int64_t>(DiploCurrentTurnOf(*this)) - request.StartTurn) / 3;
  g += std::min(g, waited);
  value = ClampToInt32(g);
  return true;
}

// ---- The losing peace ----

void TAIEngine::OfferLosingPeace(TFaction& faction) {
  if (faction.GetFactionKind() == DiploTribalKind || !faction.IsAtWar()) return;
  TDiploObjectList& items = GameDiploObjects();
  std::vector<TDiploObject*> wars;
  items.FetchAllDiploObjectsThisAttrib(faction, wars, true, "*War*");
  if (wars.empty()) return;
  // One war is drawn per call. If the faction is not behind in the war drawn, the call ends
  // without trying another.
  const TDiploObject* war = wars[static_cast<size_t>(DiploDrawIndex(wars.size()))];
  // Negative when the faction is behind. From here on this local copy is the debt still to be
  // paid, and each accepted term moves it toward zero.
  int32_t warScore = war->GetWarScoreFor(faction);
  TFaction* other = war->GetOtherSide(faction);
  if (!other) return;
  bool fromRelation = false;
  const int32_t bias = DiploBiasToward(faction, *other, "*Peace*", fromRelation);
  // A score of -30 with a neutral bias of 100 gives a wish of 60. A war 12 turns old adds 4, so
  // the offer goes ahead on a roll of 64 or less.
  int64_t wish = RandomRound(2.0 * std::fabs(static_cast<double>(warScore)) * bias / 100.0);
  wish += std::min<int64_t>(wish, (static_cast<int64_t>(DiploCurrentTurnOf(*this)) - war->StartTurn) / 3);
  const int32_t roll = Dice(100);
  const TDiplomacyDef* def = GameDiplomacyDefs().FindByAttrib("*PeaceLoseProp*");
  TFaction* winner = war->GetLeader();
  if (wish < roll || !def || warScore >= 0 || !winner || winner == &faction) return;
  // Zero means the item may be created. Checking here avoids working out terms for an offer that
  // would not be allowed.
  if (items.ValidateNew(faction, *winner, false, def->UID) != 0) return;

  TDoubleList claimable;
  winner->GetClaimableRegions(&faction, claimable);
  // The colonies the faction itself dominates: only those can pass to the winner when the peace is settled.
  TIntList colonies;
  winner->GetCedableColonies(&faction, colonies);
  std::vector<TFaction*> nations;
  winner->GetLiberableFactions(&faction, nations);
  const bool ownsAny = faction.OwnsAnyRegion();

  // Terms are gathered in these lists first and the offer is created only once all passes are
  // done.
  TDoubleList ceded;
  TIntList givenColonies;
  TIntList freed;
  // Later passes are less generous. The chance of trying a region falls from 100 to 20 percent
  // over the five passes, a colony from 43 to 15 and a nation from 18 to 10. A pass adds at most
  // one of each.
  for (int32_t k = 1; k <= DiploPeacePasses; ++k) {
    if (Dice(100) <= 120 - 20 * k) {
      for (int32_t t = 0; t < DiploCessionTries && claimable.Count() > 0 && warScore < 0; ++t) {
        const int32_t index = DiploDrawIndex(static_cast<size_t>(claimable.Count()));
        const int32_t regionUID = claimable.Keys().Get(index);
        const int32_t worth = faction.GetRegionCessionValue(regionUID, ownsAny, false);
        // A term may overshoot the debt a little. At -40 a region worth 59 passes, as 118 < 120,
        // and leaves +19, which ends further concessions; one worth 60 is refused. A refused
        // region stays in the list, so the next try may draw it again.
        if (!DiploAffordableTerm(worth, warScore)) continue;
        warScore = ClampToInt32(static_cast<int64_t>(warScore) + worth);
        ceded.Add(regionUID, worth);
        // Removing the region keeps it from being ceded twice in later passes.
        claimable.Delete(index);
        break;
      }
    }
    if (Dice(100) <= 50 - 7 * k) {
      for (int32_t t = 0; t < DiploCessionTries && colonies.Count() > 0 && warScore < 0; ++t) {
        const int32_t index = DiploDrawIndex(static_cast<size_t>(colonies.Count()));
        const int32_t areaUID = colonies.Get(index);
        const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
        const int32_t worth = area ? faction.GetRegionsWorth(*area) : 0;
        if (!DiploAffordableTerm(worth, warScore)) continue;
        warScore = ClampToInt32(static_cast<int64_t>(warScore) + worth);
        givenColonies.Add(areaUID);
        colonies.Delete(index);
        break;
      }
    }
    // A nation gets a single draw per pass, with no second try when it costs too much.
    if (Dice(100) <= 20 - 2 * k && !nations.empty() && warScore < 0) {
      const int32_t index = DiploDrawIndex(nations.size());
      const TFaction* nation = nations[static_cast<size_t>(index)];
      const int32_t worth = DiploLiberationWorth(faction, *nation, ownsAny);
      if (DiploAffordableTerm(worth, warScore)) {
        warScore = ClampToInt32(static_cast<int64_t>(warScore) + worth);
        freed.Add(nation->UID);
        nations.erase(nations.begin() + index);
      }
    }
  }
  // Money covers only what the territorial terms left unpaid; a debt already at zero or above
  // needs none.
  const bool reparations = warScore < 0;
  int32_t amount = 0;
  int32_t turns = DiploMaxReparationTurns;
  if (reparations) {
    // The yearly or per-turn sum stays fixed at a third of the wealth and only the duration
    // varies. The loop takes the shortest duration whose cost covers the debt; if none does, the
    // full 20 turns are offered and the offer still goes out.
    amount = faction.CalcWealth() / 3;
    for (int32_t t = 1; t <= DiploMaxReparationTurns; ++t) {
      if (static_cast<int64_t>(warScore) + faction.GetReparationsCost(amount, t) >= 0) {
        turns = t;
        break;
      }
    }
  }
  TDiploObject* offer = faction.CreateDiploItem(winner, def->UID);
  if (!offer) return;
  // Read afresh from the war, because the local warScore has been reduced by the terms.
  offer->WarScore = war->GetWarScoreFor(faction);
  if (ceded.Count() > 0) offer->AddClaimTerm(false, ceded);
  if (givenColonies.Count() > 0) offer->AddColonyTerm(false, givenColonies);
  if (freed.Count() > 0) offer->AddFreeNationTerm(false, freed);
  if (reparations) offer->AddReparationsTerm(false, amount, turns);
}

// ---- New items ----

int32_t TAIEngine::DiploProposalValue(TFaction& faction, TFaction& target, const TDiplomacyDef& def) {
  // The relationship and the definition's own modifier form a base that the bias scales. War and
  // casus belli then add their own rules, and the caller compares the result with a roll of 100.
  const int32_t relation = faction.GetRelationship(&target, true);
  const int64_t base = static_cast<int64_t>(DiploPercentRounded(relation, DiploRelationShare)) + def.AIProposeMod;
  bool fromRelation = false;
  int32_t bias = DiploBiasToward(faction, target, def.GetMainAttrib(), fromRelation);
  // A one-sided act toward a nation the faction likes is the less likely the more it likes it.
  if (fromRelation && def.Unilateral) bias = std::max(0, 200 - bias);
  int64_t v = RandomRound(static_cast<double>(base) * bias / 100.0);
  if (def.HasAttrib("*War*")) {
    // Hostility feeds war: a relationship of -60 adds 14, one of +60 takes away 6.
    v += 4 - DiploRoundHalfEven(relation / 6.0);
    v -= DiploPerWarPenalty * static_cast<int64_t>(faction.CountWarOpponents(true, true, 1));
    // The target is measured together with its friends, but the faction only by its own land
    // power, so it does not count on help when starting a war.
    const int64_t strength = LandStrengthWithFriends(target);
    if (strength > 3 * DiploLandPower(faction))
      v -= DiploOverwhelmingPenalty;
    else if (strength > 2 * DiploLandPower(faction))
      v -= DiploStrongerPenalty;
    v += faction.GetObjectivesOwnedBy(&target, true);
    // An existing casus belli makes war likelier, by 5 points on its own. With the *AutoCBPen*
    // attribute as well it is 15, or 30 when the relationship is negative.
    if (faction.HasTreatyAttribWith(&target, "*CB*", true, 1)) {
      if (faction.HasTreatyAttribWith(&target, "*AutoCBPen*", true, 1))
        v += relation < 0 ? 30 : 15;
      else
        v += 5;
    }
  } else if (def.HasAttrib("*CB*")) {
    // This branch discards the value computed above. A target with friends beyond one and a half
    // times the faction's land power yields 0, which no roll can meet.
    if (2 * LandStrengthWithFriends(target) > 3 * DiploLandPower(faction)) {
      v = 0;
    } else {
      // A relationship of -40 gives 2 + 5 = 7, and objectives held by the target come on top. At
      // +40 it is -3, and objectives are ignored so that they cannot turn a friend into a target.
      v = 2 - DiploRoundHalfEven(relation / 8.0);
      if (v > 0) v += faction.GetObjectivesOwnedBy(&target, true);
    }
  }
  return ClampToInt32(v);
}

void TAIEngine::SendNewDiploItems(TFaction& faction) {
  const int32_t kind = faction.GetFactionKind();
  if (faction.GetDiplomats() <= 0 || !faction.GetCapitalRegion(false, false) || kind == DiploTribalKind) return;
  // Major factions pass every time; the others only when the periodic gate opens.
  if (kind != DiploMajorKind && !PeriodicGate(faction, DiploNewItemPeriod, "HandleAdvancedDiplomacy")) return;
  std::vector<TFaction*> neighbours;
  // Kept apart from the candidates, because the range check below needs this list even when the
  // candidates come from a wider one.
  faction.GetNeighbourFactions(neighbours, false);
  std::vector<TFaction*> candidates;
  const int32_t projection = faction.Attributes ? faction.Attributes->GetAttribute(DiploPowerProjectionCode) : -1;
  if (projection == 1 || projection == 2) {
    const TFactions& factions = GameFactions();
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* other = factions.GetFaction(i);
      if (other && other != &faction && !DiploIsOutlaw(*other)) candidates.push_back(other);
    }
  } else if (kind == DiploMajorKind) {
    faction.GetNeighbourFactions(candidates, true);
  } else {
    candidates = neighbours;
  }
  const std::string name = faction.GetFactionName();
  // Every draw uses up an attempt, including one rejected by the filters. Targets are not removed,
  // so the same faction can be drawn again.
  for (int32_t attempt = 0; attempt < DiploNewItemAttempts; ++attempt) {
    if (candidates.empty()) break;
    TFaction* target = candidates[static_cast<size_t>(DiploDrawIndex(candidates.size()))];
    std::vector<TDiplomacyDef*> offers;
    faction.GetAvailableDiploObjects(target, DiploProposedKind, &offers);
    if (offers.empty()) break;
    const TDiplomacyDef* def = offers[static_cast<size_t>(DiploDrawIndex(offers.size()))];
    if (def->Kind != DiploProposedKind || def->AIRange == DiploNeverProposed) continue;
    if (def->AIRange == DiploNeighboursOnly && !DiploContains(neighbours, target)) continue;
    // Peace is left out here because OfferLosingPeace builds it with terms, which an item created
    // below would lack.
    if (target->GetFactionKind() == DiploTribalKind || def->HasAttrib("*Peace*") || !def->CanAfford(faction)) continue;
    const int32_t chance = DiploProposalValue(faction, *target, *def);
    // A chance of zero or less never sends, and 100 or more always does.
    if (chance >= Dice(100)) {
      faction.CreateDiploItem(target, def->UID);
      AILog({"_HAD_ Send Treaty", name, "sent", def->Name, "toward", target->GetFactionName()});
    } else {
      AILog({"_HAD_ Send Treaty", name, "failed sending", def->Name, "toward", target->GetFactionName(), "chance",
             chance});
    }
  }
}

}  // namespace tolk
