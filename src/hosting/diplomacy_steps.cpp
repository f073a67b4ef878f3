// The diplomacy steps of the turn: relations drift, tribes, war score, the settling of proposals and answers, items
// in effect and their reparations, tariffs and crises; automatic casus belli; the yearly diplomats.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "core/text_builders.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// All three public steps in this namespace return true at once, changing nothing, while
// rulDiplomacyMode is below this value.
constexpr int32_t ItemDiplomacyMode = 2;
constexpr int32_t TribeKind = 3;
constexpr int32_t MajorKind = 0;
constexpr int32_t DiplomacyMessages = 7;
constexpr int32_t HistoryDiplomacyVP = 1064;
// Tested with a greater-than comparison, so a relation of exactly -25 still counts as tense while
// -24 does not.
constexpr int32_t TensionThreshold = -25;
// Factions that are not of MajorKind are looked at only when the turn of the year divides evenly
// by this, for example on turns 6 and 12.
constexpr int32_t MinorCasusBelliInterval = 6;
constexpr int32_t DiplomatsInterval = 12;
constexpr int32_t ReparationsMoneyPercent = 80;
constexpr int32_t TariffAttribute = 20;
constexpr int32_t TariffExemptValue = 2;
// Turns an objective's value into a chance: a value of 3 gives 15, which is then held against
// Dice(100).
constexpr int32_t ObjectiveWeight = 5;
// Once an enemy owns no region, each of its capitals held counts 5 points a turn instead of 1.
constexpr int32_t CapitalScoreWithoutRegions = 5;

// Outlaws are told apart by tag alone, not by faction kind, so a check on the kind cannot stand in
// for this one.
bool IsOutlaw(const TFaction& faction) {
  const std::string tag = faction.GetFactionTag();
  return tag == "REB" || tag == "NON";
}

// A null faction, or one without an event list, is skipped silently. Callers rely on this and pass
// senders and receivers that may not have been found.
void Tell(TFaction* faction, const std::string& key, const std::string& p1, const std::string& p2,
          const std::string& p3, const std::string& p4) {
  if (faction && faction->Events) faction->Events->AddTextEvent(key, -1, DiplomacyMessages, p1, p2, p3, p4);
}

// Gives an empty name for a null faction, so a message about a missing party can still be built.
std::string NameOf(const TFaction* faction) { return faction ? faction->GetFactionName() : std::string(); }

// Sums in these steps are made in 64 bits and narrowed here, so a total beyond the 32-bit range
// stops at the limit instead of wrapping to the other sign.
int32_t DiplomacyClamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Under the default rounding mode nearbyint takes halves to the even number: 10 percent of 25 is
// 2.5 and gives 2, while 10 percent of 35 is 3.5 and gives 4.
int32_t RoundedPercent(int64_t value, int64_t percent) {
  return DiplomacyClamped(static_cast<int64_t>(std::nearbyint(static_cast<double>(value) * percent / 100.0)));
}

void RecordDiplomacyVP(TFaction& faction, int32_t turn, int32_t change) {
  if (change != 0) host_links::FactionHistoryAdd(faction, HistoryDiplomacyVP, turn, change);
}

// Takes the loss from the faction's victory points or diplomats; a loss below
// 0 (a negative cost) is no gain.
void ApplyLoss(TFaction& faction, bool victoryPoints, int32_t loss) {
  if (loss <= 0) return;
  if (victoryPoints) {
    // Victory points may fall below 0 here, whereas the diplomats in the other branch stop at 0.
    diplomacy_links::SetFactionVictoryPoints(
        faction, DiplomacyClamped(static_cast<int64_t>(diplomacy_links::FactionVictoryPoints(faction)) - loss));
  } else {
    diplomacy_links::SetFactionDiplomats(
        faction, std::max(0, DiplomacyClamped(static_cast<int64_t>(diplomacy_links::FactionDiplomats(faction)) - loss)));
  }
}

// The war-state flags the start of the turn took, taken anew once the
// faction's proposals of the turn may have started or ended a war.
void RefreshWarStateFlags(TFaction& faction) {
  // This flag has to be set first, because the three that follow are derived from it.
  faction.StartAtWar = faction.IsAtWar();
  faction.StartAtPeace = !faction.StartAtWar;
  faction.StartThreatenedAtWar = faction.StartAtWar && faction.IsNationThreatened();
  faction.StartThreatenedAtPeace = faction.StartAtPeace && faction.GetNationalThreats();
}

// ---- 1. Relation drift ----

void DriftRelations(TFactions& factions) {
  for (int32_t f = 0; f < factions.Count(); ++f) {
    TFaction* faction = factions.GetFaction(f);
    if (!faction) continue;
    // Starting at f + 1 visits each pair once. Starting at 0 would handle every pair twice a turn.
    for (int32_t g = f + 1; g < factions.Count(); ++g) {
      TFaction* other = factions.GetFaction(g);
      if (!other) continue;
      if (IsOutlaw(*faction)) {
        faction->AlterRelationship(other, -100, false);
        continue;
      }
      const int32_t relation = faction->GetRelationship(other, false);
      // The further a relation is from 0, the likelier it is to move, and the step goes toward 0:
      // -40 becomes -39 and 40 becomes 39 if nothing else alters the change. The roll comes before
      // the zero test, so a neutral pair uses up a roll too; swapping the two conditions would
      // change how many rolls are drawn.
      if (std::abs(relation) >= Dice(100) && relation != 0) faction->AlterRelationship(other, relation < 0 ? 1 : -1, true);
    }
  }
}

// ---- 2. Tribes and who dominates their capital ----

// The colonial status of the colonial area the region belongs to; -1 when none.
int32_t AreaColonialStatus(int32_t regionUID) {
  // The capital lookup serves only to find out whether the region lies in a colonial area, which
  // keeps "no area" (-1) apart from an area whose status is 0.
  if (map_links::ColonialAreaCapital(regionUID) < 0) return -1;
  return map_links::ColonialAreaMaxStatus(regionUID);
}

// Each tribe with a capital moves its relation to the strongest land faction there by one point a
// turn: down while the area has no colonial status, up once it has one. A tribe that is itself the
// strongest, or whose capital has no strongest faction, is left as it is.
void TribesReact(TFactions& factions, const TRegionCmns* commons) {
  if (!commons) return;
  for (int32_t f = 0; f < factions.Count(); ++f) {
    TFaction* tribe = factions.GetFaction(f);
    if (!tribe || tribe->GetFactionKind() != TribeKind) continue;
    const TRegion* capital = tribe->GetCapitalRegion(false, false);
    if (!capital) continue;
    const int32_t status = AreaColonialStatus(capital->UID);
    TFaction* dominant = commons->GetStrongestFaction(LandKind, capital->UID, false, nullptr);
    if (!dominant || dominant == tribe) continue;
    // Kept from before the change so that the message goes out only on the turn the relation
    // arrives at -1 or 1, not on every turn it stays beyond that value.
    const int32_t before = tribe->GetRelationship(dominant, false);
    // Both 0 and the -1 for "no colonial area" land here, so a capital outside any colonial area
    // sours relations as well.
    if (status <= 0) {
      tribe->AlterRelationship(dominant, -1, true);
      if (before != -1 && tribe->GetRelationship(dominant, false) == -1)
        Tell(dominant, "strTribalAtWar" + std::to_string(Dice(3)), tribe->GetAdjectiveM(), "", "", "");
    } else {
      tribe->AlterRelationship(dominant, 1, true);
      // Even when the relation reaches 1, no peace message is sent while the dominant faction is
      // still at war with the tribe.
      if (before != 1 && tribe->GetRelationship(dominant, false) == 1 && !dominant->IsAtWarWith(tribe))
        Tell(dominant, "strTribalAtPeace" + std::to_string(Dice(3)), tribe->GetAdjectiveM(), "", "", "");
    }
  }
}

// ---- 3. War score from occupation ----

void ScoreOccupation(TFactions& factions, const TRegionCmns* commons) {
  // Ownership is read from the region commons, so without them no score can be worked out and the
  // step is left out.
  if (!commons) return;
  TDiploObjectList& items = GameDiploObjects();
  for (int32_t f = 0; f < factions.Count(); ++f) {
    TFaction* faction = factions.GetFaction(f);
    if (!faction) continue;
    std::vector<TFaction*> enemies;
    faction->GetWarOpponents(enemies, true, true, 1);
    for (TFaction* enemy : enemies) {
      // Worked out once per enemy, before its capitals are walked, so the same rate holds for all
      // of them.
      const int32_t perCapital = enemy->OwnsAnyRegion() ? 1 : CapitalScoreWithoutRegions;
      for (int32_t i = 0; i < enemy->CapitalRegions.Count(); ++i)
        if (commons->GetOwner(enemy->CapitalRegions.Keys().Get(i)) == faction)
          items.AddWarScore(*faction, *enemy, perCapital);
      for (int32_t i = 0; i < enemy->Objectives.Count(); ++i) {
        if (commons->GetOwner(enemy->Objectives.Keys().Get(i)) != faction) continue;
        const int64_t weight = static_cast<int64_t>(enemy->Objectives.Values().Get(i)) * ObjectiveWeight;
        // An objective adds at most 1 point a turn, and its value only sets the chance: a value of
        // 4 gives a weight of 20, which scores when Dice(100) rolls 20 or less. The product is
        // made in 64 bits so a large value cannot overflow.
        if (weight >= Dice(100)) items.AddWarScore(*faction, *enemy, 1);
      }
    }
  }
}

// ---- 4. Answers to last turn's proposals ----

// A request the host itself delivered: addressed to this faction by another
// one, and in one of the states an answer leaves it in. Anything else in the
// incoming list (an item an orders file made up, one already in force) would
// put an item in force nobody agreed to, or pay for one nobody sent.
bool IsDeliveredRequest(const TFaction& receiver, const TDiploObject& item) {
  if (item.ReceiverUID != receiver.UID || item.SenderUID == receiver.UID) return false;
  // SettleAnswers depends on this list of states: its switch names two of them and lets the
  // default branch stand for the refusal.
  return item.State == DiploNotAnswered || item.State == DiploAnsweredYes || item.State == DiploAnsweredNo;
}

// Walks the requests that wait in the receiver's DiploObjects2 and turns each accepted one into an
// item in effect. The caller must have checked that the list exists, since it is dereferenced at
// once.
void SettleAnswers(THost& host, TFaction& receiver) {
  TDiploObjectList& items = GameDiploObjects();
  TDiploObjectList& incoming = *receiver.DiploObjects2;
  const std::string receiverName = receiver.GetFactionName();
  for (int32_t i = 0; i < incoming.Count(); ++i) {
    TDiploObject& item = *incoming.Get(i);
    if (!IsDeliveredRequest(receiver, item)) {
      host.HostLog({"CheckDiplomacy", receiverName, "holds an item it was never sent, dropped:", item.Serialize()},
                   false, LogError);
      continue;
    }
    TFaction* sender = item.GetSender();
    const std::string name = item.Name;
    // Things may have changed since the request was sent, so it is validated again before the
    // answer counts. Anything but 0 cancels it, even if the answer was yes, and both sides are
    // told.
    if (items.Validate(item) != 0) {
      Tell(&receiver, "strOtherDiploObjPastTurnAborted", "", "", name, NameOf(sender));
      Tell(sender, "strOurDiploObjPastTurnAborted", "", "", name, receiverName);
      continue;
    }
    switch (item.State) {
      case DiploNotAnswered:
        Tell(&receiver, "strOurDiploObjGenericNoAnswer", "", "", name, NameOf(sender));
        Tell(sender, "strOtherDiploObjGenericNoAnswer", "", "", name, receiverName);
        break;
      case DiploAnsweredYes: {
        TDiploObjectStruc record;
        items.ProcessDiploRequest(item, record);
        // The record is handed to ProcessDiploRequest to be filled in. If its SenderUID is -1
        // afterwards there is nothing to put in effect, and adding it would create an item without
        // a sender.
        if (record.SenderUID != -1) items.AddNew(record);
        break;
      }
      // Only DiploAnsweredNo can get here, because IsDeliveredRequest has already dropped items in
      // other states. A state newly allowed there needs its own case, or it would be treated as a
      // refusal.
      default:
        Tell(&receiver, "strOtherDiploObjGenericAnswerNo", "", "", name, NameOf(sender));
        // The number picked becomes part of the message key and so selects the text. It is picked
        // against the sender, hence the null check that Tell alone would not cover.
        if (sender)
          Tell(sender, "strContentiousMatter" + std::to_string(receiver.PickContentiousMatter(sender)), "", "", name,
               receiverName);
        break;
    }
  }
  // The list is emptied whatever the answers were, so a request is settled once and an unanswered
  // one lapses instead of coming back next turn.
  incoming.Clear();
}

// ---- 5. Proposals sent this turn ----

void FailedProposal(TFaction& sender, const TDiplomacyDef& def, int32_t turn) {
  Tell(&sender, "strOurDiploObjThisTurnFailChance", "", "", def.Name, "");
  // With a rating of 4 the share is 80, so a prestige cost of 50 comes to 40 before rounding. From
  // a rating of 20 on, the share is 0 or negative, and ApplyLoss then takes nothing.
  const int64_t share = 100 - static_cast<int64_t>(diplomacy_links::FactionDiplomacyRating(sender)) * 5;
  const int32_t vpLoss = RandomRound(static_cast<double>(share) * def.PrestigeCost / 100.0);
  const int32_t diplomatsLoss = RandomRound(static_cast<double>(share) * def.DiplomatCost / 100.0);
  ApplyLoss(sender, true, vpLoss);
  // Uses the same condition as ApplyLoss, so the history notes a loss only when one was really
  // taken.
  if (vpLoss > 0) RecordDiplomacyVP(sender, turn, -vpLoss);
  ApplyLoss(sender, false, diplomatsLoss);
}

// Takes one proposal through its checks in a fixed order: validity, means, success roll, payment,
// delivery. Each early return leaves the later stages undone, so an invalid or unaffordable
// proposal costs nothing and is never rolled for.
void SendProposal(TDiploObject& item, TFaction& sender, int32_t turn) {
  TDiploObjectList& items = GameDiploObjects();
  TFaction* receiver = item.GetReceiver(true);
  const TDiplomacyDef* def = item.GetDef();
  const int32_t code = items.Validate(item);
  // Code 6 drops the proposal without telling either side; the other non-zero codes are reported
  // below.
  if (code == 6) return;
  // The receiver may be null in this branch. Both NameOf and Tell accept that, and past this point
  // def and receiver can be used freely.
  if (code != 0 || !def || !receiver) {
    Tell(&sender, "strOurDiploObjThisTurnAborted", "", "", item.Name, NameOf(receiver));
    Tell(receiver, "strOtherDiploObjThisTurnAborted", "", "", item.Name, sender.GetFactionName());
    return;
  }
  if (!item.CanAfford(sender)) {
    Tell(&sender, "strOurDiploObjCantPayCost", "", "", item.Name, receiver->GetFactionName());
    return;
  }
  if (!item.SuccessRoll()) {
    FailedProposal(sender, *def, turn);
    return;
  }
  // The full price is due only after a successful roll; a failed one has already been charged its
  // share in FailedProposal.
  item.PayCost(sender);
  // A crisis plan is paid for but creates no record here. It stays in the sender's outgoing list,
  // where SettleProposals keeps it as long as it is valid.
  if (item.State == DiploCrisisPlan) return;
  TDiploObjectStruc record;
  items.ProcessDiploRequest(item, record);
  if (record.SenderUID == -1) return;
  // A unilateral item needs no consent and takes effect at once. Others go to the receiver's
  // DiploObjects2; as CheckDiplomacy settles answers before proposals, they wait there until its
  // next run.
  if (def->Unilateral)
    items.AddNew(record);
  else
    receiver->DiploObjects2->AddNew(record);
}

void SettleProposals(TFaction& sender, int32_t turn) {
  TDiploObjectList& outgoing = *sender.DiploObjects;
  // Nothing is deleted during this pass, so the indexes stay valid while proposals are sent;
  // removal is left to the second loop.
  for (int32_t i = 0; i < outgoing.Count(); ++i) SendProposal(*outgoing.Get(i), sender, turn);
  TDiploObjectList& items = GameDiploObjects();
  // Runs backwards so that a deletion does not shift the entries still to be visited. Crisis plans
  // that still validate survive; everything else was dealt with above, whether it succeeded or
  // not.
  for (int32_t i = outgoing.Count() - 1; i >= 0; --i) {
    const TDiploObject* item = outgoing.Get(i);
    if (item->State != DiploCrisisPlan || items.Validate(*item) != 0) outgoing.Delete(i);
  }
  RefreshWarStateFlags(sender);
}

// ---- 6. Items in effect that ended or clash ----

void EndItems(int32_t turn) {
  TDiploObjectList& items = GameDiploObjects();
  for (int32_t i = items.Count() - 1; i >= 0; --i) {
    TDiploObject* item = items.Get(i);
    if (!item) continue;
    // The result steers the rest of the loop: 0 keeps the item, 1 and 6 may charge the sender's
    // prestige, 1 sends the notices of a regular end, 6 sends no notice to the two parties, and
    // other codes report an abort.
    const int32_t code = items.Validate(*item);
    if (code == 0) continue;
    TFaction* sender = item->GetSender(true);
    TFaction* receiver = item->GetReceiver(true);
    const TDiplomacyDef* def = item->GetDef();
    // Copied because the messages need it and the item itself is deleted at the end of the pass.
    const std::string name = item->Name;
    if (def && def->PrestigePercCostEnd != 0 && (code == 1 || code == 6) && sender) {
      // The percentage applies to the victory points the sender has now: with 200 points, 10
      // percent is a cost of 20, and -10 percent gives -20, a gain.
      const int32_t amount =
          RoundedPercent(diplomacy_links::FactionVictoryPoints(*sender), def->PrestigePercCostEnd);
      if (amount < 1)
        TGameEvents::AddTextEventToAll("strDiploObjBroadcastDeprecateGain", -1, DiplomacyMessages,
                                       std::to_string(std::abs(static_cast<int64_t>(amount))), "", name,
                                       sender->GetFactionName());
      else
        TGameEvents::AddTextEventToAll("strDiploObjBroadcastDeprecateCost", -1, DiplomacyMessages,
                                       std::to_string(amount), "", name, sender->GetFactionName());
      // Subtracting covers both cases, since a negative amount raises the total. The history entry
      // takes the opposite sign for the same reason.
      diplomacy_links::SetFactionVictoryPoints(
          *sender, DiplomacyClamped(static_cast<int64_t>(diplomacy_links::FactionVictoryPoints(*sender)) - amount));
      RecordDiplomacyVP(*sender, turn, -amount);
    }
    if (code == 1) {
      // In a reciprocal item neither side owns it, so both get the same text; otherwise the
      // wording differs for sender and receiver.
      if (def && def->Reciprocal) {
        Tell(sender, "strDiploObjIEDeprecated", "", "", name, NameOf(receiver));
        Tell(receiver, "strDiploObjIEDeprecated", "", "", name, NameOf(sender));
      } else {
        Tell(sender, "strOurDiploObjIEDeprecated", "", "", name, NameOf(receiver));
        Tell(receiver, "strOtherDiploObjIEDeprecated", "", "", name, NameOf(sender));
      }
    } else if (code != 6) {
      Tell(sender, "strOurDiploObjPastTurnAborted", "", "", name, NameOf(receiver));
      Tell(receiver, "strOtherDiploObjPastTurnAborted", "", "", name, NameOf(sender));
    }
    items.Delete(i);
  }
}

// ---- 7. Reparations and per-turn relation changes ----

void PayReparations(TDiploObject& item, TFaction& payer, TFaction& payee) {
  const int32_t due = item.GetReparations().first;
  // A due below 1 is nothing to pay: money never flows back to the payer
  // through terms that name a negative amount.
  if (due < 1) return;
  // At most 80 percent of the payer's money can be taken. A payer in debt has a cap of 0 and pays
  // nothing, so a payment never deepens a debt.
  const int32_t cap = std::max(0, RoundedPercent(payer.GetMoney(), ReparationsMoneyPercent));
  const int32_t paid = std::min(due, cap);
  payer.SetMoney(DiplomacyClamped(static_cast<int64_t>(payer.GetMoney()) - paid));
  payee.SetMoney(DiplomacyClamped(static_cast<int64_t>(payee.GetMoney()) + paid));
  std::string gain = "strDiploGainReparations";
  std::string pay = "strDiploPayReparations";
  if (paid < due) {
    // With 100 money and 120 due, the cap is 80, so 80 is paid, which is 67 percent after
    // rounding.
    const int32_t paidPercent =
        DiplomacyClamped(static_cast<int64_t>(std::nearbyint(static_cast<double>(paid) * 100.0 / due)));
    // The larger the share paid, the smaller the chance of a postponement: at 67 percent, a roll
    // of 67 or more extends the item by a year and a lower one does not.
    if (paidPercent <= Dice(100)) {
      item.EndTurn = DiplomacyClamped(static_cast<int64_t>(item.EndTurn) + TurnsPerYear);
      gain += "Postpone";
      pay += "Postpone";
    } else {
      gain += "NotPostpone";
      pay += "NotPostpone";
    }
  }
  // Built after the possible postponement so that both messages show the new end date.
  const std::string date = TurnToDateText(item.EndTurn, true);
  Tell(&payee, gain, "", date, item.Name, payer.GetFactionName());
  Tell(&payer, pay, "", date, item.Name, payee.GetFactionName());
}

void RunItemsInEffect(int32_t turn) {
  TDiploObjectList& items = GameDiploObjects();
  // Used as a divisor below, so it must not be 0.
  const int32_t year = std::max(1, TurnsPerYear);
  for (int32_t i = items.Count() - 1; i >= 0; --i) {
    TDiploObject* item = items.Get(i);
    if (!item) continue;
    TFaction* sender = item->GetSender(true);
    TFaction* receiver = item->GetReceiver(true);
    if (!sender || !receiver) continue;
    // This term also sets the direction of payment: when reparations are asked for, the receiver
    // pays the sender; when they are given, the sender pays the receiver.
    const bool ask = item->HasTerm("*AskReparations*");
    if ((ask || item->HasTerm("*GiveReparations*")) &&
        (static_cast<int64_t>(turn) - item->StartTurn) % year == 0) {
      if (ask)
        PayReparations(*item, *receiver, *sender);
      else
        PayReparations(*item, *sender, *receiver);
    }
    const TDiplomacyDef* def = item->GetDef();
    if (def && def->RelChangeRecurring != 0)
      sender->AlterRelationship(receiver, RandomRound(def->RelChangeRecurring / 100.0), true);
  }
}

// ---- 8. Tariffs ----

bool TradesAsNation(const TFaction& faction) {
  return faction.GetFactionKind() != TribeKind && !IsOutlaw(faction);
}

// One roll per faction decides for all its partners at once: either every partner that is not
// exempt loses a point of relation, or none does.
void TariffsSourRelations(THost& host, TFactions& factions) {
  for (int32_t f = 0; f < factions.Count(); ++f) {
    TFaction* faction = factions.GetFaction(f);
    if (!faction || !TradesAsNation(*faction) || !faction->OwnsAnyRegion()) continue;
    // A tenth of the tariff, but at least 1, so even a faction with no tariff keeps a small chance
    // of souring relations. A tariff of 30 gives 3.
    const int32_t value = std::max(1, RoundedPercent(faction->GetTariffTax(), 10));
    if (value < Dice(100)) continue;
    const std::string name = faction->GetFactionName();
    host.HostLog({name, "Reducing relations with other factions because of Tariffs level (check value failed:", value,
                  ")"},
                 false, LogReporting);
    for (int32_t g = 0; g < factions.Count(); ++g) {
      TFaction* other = factions.GetFaction(g);
      if (!other || other == faction || !TradesAsNation(*other)) continue;
      // Two things shield a partner: the exempting value of this attribute, or an investment right
      // it holds in the faction that levies the tariff.
      if (other->Attributes && other->Attributes->GetAttribute(TariffAttribute) == TariffExemptValue) continue;
      if (other->HasInvestmentRightIn(faction)) continue;
      faction->AlterRelationship(other, -1, true);
      host.HostLog({name, "reduced relation with", other->GetFactionName()}, false, LogReporting);
    }
  }
}

// ---- Casus belli ----

bool HoldsAnyRegion(const TFaction& faction) { return faction.OwnsAnyRegion(); }

// The controller of the region gets a casus belli against it from F when it is
// a nation other than F that holds regions and F has none against it yet.
void ClaimRegion(TFaction& faction, int32_t regionUID, const TRegionCmns& commons) {
  TFaction* holder = commons.GetOwner(regionUID);
  // The check for an existing casus belli also limits a holder of several claimed regions to one
  // grant, provided the first was recorded.
  if (!holder || holder == &faction || holder->GetFactionKind() == TribeKind || !HoldsAnyRegion(*holder) ||
      faction.HasCBAgainst(holder))
    return;
  // The grant can be refused, and the broadcast must not announce a casus belli that was not
  // given.
  if (!faction.GiveCBAgainst(holder, "*AutoCB*")) return;
  const TRegionCmn* common = commons.Get(regionUID);
  TGameEvents::AddTextEventToAll("strBroadCastGetAutoCB", -1, DiplomacyMessages, faction.GetFactionName(),
                                 holder->GetFactionName(), common ? common->Name : std::string(), "");
}

void TensionCasusBelli(TFaction& faction, TFaction& other) {
  // Rolled first, so the relation and war checks are made only for the few pairs that pass.
  if (Dice(100) != 1) return;
  // What counts is how the other faction regards this one, not the reverse.
  if (other.GetRelationship(&faction, false) > TensionThreshold || faction.HasCBAgainst(&other) ||
      faction.IsAtWarWith(&other))
    return;
  if (!faction.GiveCBAgainst(&other, "*AutoCB*")) return;
  TGameEvents::AddTextEventToAll("strBroadcastGetAutoCBTension", -1, DiplomacyMessages, faction.GetFactionName(),
                                 other.GetFactionName(), "", "");
}

}  // namespace

// Runs the turn's steps in an order they depend on. Answers come before proposals, so a new
// request is not taken for an unanswered one in the same turn. Ended items go before the remaining
// ones run, so an expired item pays no more reparations. Returns false only when a standard
// exception was caught; changes made before it stay in place.
bool THost::CheckDiplomacy() {
  int32_t debugStep = 0;
  try {
    if (rulDiplomacyMode < ItemDiplomacyMode) return true;
    HostLog({"Starting CheckDiplomacy"}, false, LogReporting);
    debugStep = 10;
    TFactions& factions = *Sim->Factions;
    const TRegionCmns* commons = Sim->RegionCmns.get();
    const int32_t turn = Sim->CurrentTurn;
    DriftRelations(factions);
    TribesReact(factions, commons);
    ScoreOccupation(factions, commons);
    for (int32_t f = 0; f < factions.Count(); ++f)
      if (TFaction* faction = factions.GetFaction(f); faction && faction->DiploObjects2) SettleAnswers(*this, *faction);
    for (int32_t f = 0; f < factions.Count(); ++f)
      if (TFaction* faction = factions.GetFaction(f); faction && faction->DiploObjects) SettleProposals(*faction, turn);
    EndItems(turn);
    RunItemsInEffect(turn);
    TariffsSourRelations(*this, factions);
    TDiplomacy::ProcessCrisis();
    TDiplomacy::GenerateNewCrisis(nullptr, nullptr, -1);
    TDiplomacy::CleanUpItems(GameDiploObjects());
    PumpMessages();
    HostLog({"Ending CheckDiplomacy"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckDiplomacy", "Exception caught:", e.what(), debugStep}, LogError, ChannelMain);
    return false;
  }
}

// Checks claims from strongest to weakest: de jure regions, then national, then claimed ones, and
// last the chance of a casus belli from tension. Majors are handled every turn, other kinds at the
// interval above.
bool THost::GiveCasusBelli() {
  int32_t debugStep = 0;
  try {
    if (rulDiplomacyMode < ItemDiplomacyMode) return true;
    HostLog({"Starting GiveCasusBelli"}, false, LogReporting);
    debugStep = 10;
    TFactions& factions = *Sim->Factions;
    const TRegionCmns* commons = Sim->RegionCmns.get();
    const int32_t turnOfYear = TurnOfYear(Sim->CurrentTurn);
    for (int32_t f = 0; f < factions.Count() && commons; ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || faction->GetFactionKind() == TribeKind || !HoldsAnyRegion(*faction)) continue;
      const int32_t kind = faction->GetFactionKind();
      if (kind != MajorKind && turnOfYear % MinorCasusBelliInterval != 0) continue;
      // Copies: a casus belli given below may change what the lists hold.
      const TIntList deJure = faction->GetDeJureRegions();
      for (int32_t region : deJure) ClaimRegion(*faction, region, *commons);
      debugStep = 20;
      const TIntList national = faction->GetNationalRegions();
      // Regions on the earlier list are passed over, so a region is tried once even if it is on
      // several lists.
      for (int32_t region : national)
        if (!deJure.Contains(region, false)) ClaimRegion(*faction, region, *commons);
      debugStep = 30;
      const TIntList claimed = faction->GetClaimedRegions();
      for (int32_t region : claimed) {
        if (deJure.Contains(region, false) || national.Contains(region, false)) continue;
        // A region its controller counts as its own is no lost region.
        if (TFaction* holder = commons->GetOwner(region))
          if (holder->GetDeJureRegions().Contains(region, false) || holder->GetNationalRegions().Contains(region, false)) continue;
        ClaimRegion(*faction, region, *commons);
      }
      debugStep = 40;
      // A major can draw tension with every other faction that is not a tribe, including minors
      // and factions without regions.
      if (kind == MajorKind) {
        for (int32_t g = 0; g < factions.Count(); ++g) {
          TFaction* other = factions.GetFaction(g);
          if (other && other != faction && other->GetFactionKind() != TribeKind) TensionCasusBelli(*faction, *other);
        }
      }
      debugStep = 50;
      // These kinds test tension only among themselves: majors, tribes and factions without
      // regions are left out as targets.
      if (kind == 1 || kind == 2) {
        for (int32_t g = 0; g < factions.Count(); ++g) {
          TFaction* other = factions.GetFaction(g);
          if (!other || other == faction) continue;
          const int32_t otherKind = other->GetFactionKind();
          if (otherKind == MajorKind || otherKind == TribeKind || !HoldsAnyRegion(*other)) continue;
          TensionCasusBelli(*faction, *other);
        }
      }
      debugStep = 60;
    }
    HostLog({"Ending GiveCasusBelli"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.GiveCasusBelli", "Exception caught:", e.what(), debugStep}, LogError, ChannelMain);
    return false;
  }
}

bool THost::MakeDiplomatsGain() {
  int32_t debugStep = 0;
  try {
    if (rulDiplomacyMode < ItemDiplomacyMode) return true;
    HostLog({"Starting MakeDiplomatsGain"}, false, LogReporting);
    debugStep = 10;
    // Diplomats are granted only on turns of the year that 12 divides evenly; on other turns the
    // step just logs its start and end.
    if (TurnOfYear(Sim->CurrentTurn) % DiplomatsInterval == 0) {
      TFactions& factions = *Sim->Factions;
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction) continue;
        const int32_t gain = faction->GetDiplomatGain();
        faction->SetDiplomats(DiplomacyClamped(static_cast<int64_t>(faction->GetDiplomats()) + gain));
      }
    }
    HostLog({"Ending MakeDiplomatsGain"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.MakeDiplomatsGain", "Exception caught:", e.what(), debugStep}, LogError, ChannelMain);
    return false;
  }
}

}  // namespace tolk
