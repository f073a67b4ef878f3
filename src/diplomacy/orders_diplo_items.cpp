// Taking a faction's proposals, crisis agendas and answers from its orders, and refusing what a peer may not change.
#include "diplomacy/orders_diplo_items.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/factions.h"

namespace tolk {

namespace {

// The margin bars of the diplomacy window run 0..50.
constexpr int32_t MaxMargin = 50;
constexpr int32_t MaxAgendaSteps = 6;

void Refuse(const TFaction& faction, std::string_view reason, const TDiploObject& item) {
  WriteLog({"Orders diplomatic items", "Faction (UID, Name):", faction.UID, faction.GetFactionName(),
            "refused an item of its orders:", reason, item.Serialize()},
           LogWarning, ChannelHost);
}

bool MarginInRange(int32_t margin) { return margin >= 0 && margin <= MaxMargin; }

// A text that would shift the fields of the item's record, or cut the list
// into other records, when written back.
bool BreaksRecord(std::string_view text) {
  return text.find('|') != std::string_view::npos || text.find('#') != std::string_view::npos;
}

// Options that only the host's crisis machinery creates.
bool HostOnlyOption(const TDiplomacyDef& def) {
  return def.HasAnyAttrib("*CrisisMain*|*CrisisPH*|*CrisisPlan*");
}

bool SameRecord(const TDiploObjectStruc& a, const TDiploObjectStruc& b) {
  return a.SenderUID == b.SenderUID && a.ReceiverUID == b.ReceiverUID && a.StartTurn == b.StartTurn &&
         a.EndTurn == b.EndTurn && a.DefIndex == b.DefIndex && a.Spare1 == b.Spare1 &&
         a.SendMargin == b.SendMargin && a.WarScore == b.WarScore && a.StakeKind == b.StakeKind &&
         a.StakeValue == b.StakeValue && a.SubItem == b.SubItem && a.Spare2 == b.Spare2 && a.Spare3 == b.Spare3 &&
         a.Spare4 == b.Spare4 && a.Entries == b.Entries && a.Rounds == b.Rounds && a.Terms == b.Terms &&
         a.Outcome == b.Outcome;
}

// The new proposal built by the host from what the sender chose: receiver,
// option, margin and terms. Empty (DefIndex -1) when it is refused.
bool TakeProposal(TFaction& faction, const TDiploObject& ordered, TDiploObjectStruc& record, std::string& reason) {
  const TDiplomacyDefList& defs = GameDiplomacyDefs();
  const TFaction* receiver = GameFactions().GetFactionByUID(ordered.ReceiverUID, false);
  const TDiplomacyDef* def =
      ordered.DefIndex >= 0 && ordered.DefIndex < defs.Count() ? defs.Get(ordered.DefIndex) : nullptr;
  if (ordered.SenderUID != faction.UID) {
    reason = "a proposal of another sender";
  } else if (!receiver || receiver->UID == faction.UID) {
    reason = "a proposal to no other faction of the game";
  } else if (!def) {
    reason = "a proposal of an option outside the table";
  } else if (HostOnlyOption(*def)) {
    reason = "a proposal of an option only the host creates";
  } else if (!MarginInRange(ordered.SendMargin)) {
    reason = "a proposal margin outside 0..50";
  } else if (BreaksRecord(ordered.Terms)) {
    reason = "proposal terms that break the record";
  } else {
    TDiploObject::ResetRecord(record);
    record.SenderUID = faction.UID;
    record.ReceiverUID = receiver->UID;
    record.StartTurn = diplomacy_links::CurrentTurn();
    record.EndTurn =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(record.StartTurn) + def->DIDuration, INT32_MAX));
    record.DefIndex = def->UID;
    record.State = DiploNew;
    record.SendMargin = ordered.SendMargin;
    record.Terms = ordered.Terms;
    // The war score a peace is proposed at is the war's, never the sender's word.
    if (const TDiploObject* war = faction.GetWarObject(receiver)) record.WarScore = war->GetWarScoreFor(faction);
    return true;
  }
  return false;
}

// An agenda of at most six steps, each empty or an option of the table.
bool ValidAgenda(std::string_view entries) {
  const std::vector<std::string_view> fields = ExactFields(entries, '&');
  if (static_cast<int32_t>(fields.size()) > MaxAgendaSteps || BreaksRecord(entries)) return false;
  const int32_t count = GameDiplomacyDefs().Count();
  for (std::string_view field : fields) {
    if (field.empty()) continue;
    int32_t option = -1;
    if (!TryParseInteger(field, option) || option < 0 || option >= count) return false;
  }
  return true;
}

TDiploObject* MatchingPlan(const TDiploObjectList& plans, const TDiploObject& ordered) {
  for (int32_t i = 0; i < plans.Count(); ++i) {
    TDiploObject* plan = plans.Get(i);
    if (plan->State == DiploCrisisPlan && plan->SenderUID == ordered.SenderUID &&
        plan->ReceiverUID == ordered.ReceiverUID && plan->DefIndex == ordered.DefIndex &&
        plan->StartTurn == ordered.StartTurn && plan->StakeValue == ordered.StakeValue)
      return plan;
  }
  return nullptr;
}

// The plan in the list for the crisis of that initiator; nullptr when none.
TDiploObject* PlanFor(const TDiploObjectList& plans, int32_t initiatorUID) {
  for (int32_t i = 0; i < plans.Count(); ++i)
    if (plans.Get(i)->State == DiploCrisisPlan && plans.Get(i)->ReceiverUID == initiatorUID) return plans.Get(i);
  return nullptr;
}

// The plan a faction's player made for a running crisis it takes part in, as the host builds it from the orders:
// the host keeps no plan of its own before the crisis is played, so a player's plan has nothing to match and would
// otherwise always give way to one drawn at random. True when it is taken; otherwise reason says why not.
bool TakeNewPlan(TFaction& faction, const TDiploObject& ordered, TDiploObjectStruc& record, std::string& reason) {
  const TDiplomacyDef* planOption = GameDiplomacyDefs().FindByAttrib("*CrisisPlan*");
  const TFaction* initiator = GameFactions().GetFactionByUID(ordered.ReceiverUID, false);
  const TDiploObject* crisis = initiator ? TDiplomacy::GetActiveCrisis(*initiator) : nullptr;
  const int32_t turn = diplomacy_links::CurrentTurn();
  if (ordered.SenderUID != faction.UID || !planOption || ordered.DefIndex != planOption->UID || !crisis ||
      crisis->SenderUID != initiator->UID ||
      (crisis->SenderUID != faction.UID && crisis->ReceiverUID != faction.UID && !crisis->IsThirdParty(faction))) {
    reason = "a crisis plan the host did not make";
  } else if (ordered.StartTurn != turn) {
    reason = "a crisis plan of another turn";
  } else if (!ValidAgenda(ordered.Entries)) {
    reason = "a crisis agenda of steps outside the table";
  } else {
    TDiploObject::ResetRecord(record);
    record.SenderUID = faction.UID;
    record.ReceiverUID = initiator->UID;
    record.StartTurn = turn;
    record.EndTurn = turn + 1;
    record.DefIndex = planOption->UID;
    record.State = DiploCrisisPlan;
    record.Entries = ordered.Entries;
    return true;
  }
  return false;
}

int32_t TakeOutgoing(TFaction& faction, const TDiploObjectList& ordered) {
  int32_t refused = 0;
  TDiploObjectList& outgoing = *faction.DiploObjects;
  // The host's own items of the list are its crisis plans; last turn's
  // proposals were handled by the host and are gone.
  std::vector<TDiploObjectStruc> kept;
  for (int32_t i = 0; i < outgoing.Count(); ++i) {
    const TDiploObject* item = outgoing.Get(i);
    if (item->State != DiploCrisisPlan) continue;
    kept.emplace_back();
    item->FillRecord(kept.back());
  }
  TDiploObjectList plans(&faction, false);
  for (const TDiploObjectStruc& record : kept) plans.AddNew(record);

  std::vector<TDiploObjectStruc> proposals;
  for (int32_t i = 0; i < ordered.Count(); ++i) {
    const TDiploObject& item = *ordered.Get(i);
    std::string reason;
    if (item.State == DiploNew) {
      TDiploObjectStruc record;
      if (TakeProposal(faction, item, record, reason)) {
        proposals.push_back(record);
        continue;
      }
    } else if (item.State == DiploCrisisPlan) {
      TDiploObject* plan = MatchingPlan(plans, item);
      if (!plan) {
        TDiploObjectStruc record;
        if (TakeNewPlan(faction, item, record, reason)) {
          // One plan per crisis: a later plan for the same initiator replaces an earlier one.
          if (TDiploObject* earlier = PlanFor(plans, record.ReceiverUID)) plans.Delete(plans.IndexOf(earlier));
          plans.AddNew(record);
          continue;
        }
      } else if (!ValidAgenda(item.Entries)) {
        reason = "a crisis agenda of steps outside the table";
      } else {
        plan->Entries = item.Entries;
        continue;
      }
    } else {
      reason = "an item a faction cannot put in its outgoing list";
    }
    Refuse(faction, reason, item);
    ++refused;
  }

  outgoing.Clear();
  for (int32_t i = 0; i < plans.Count(); ++i) {
    TDiploObjectStruc record;
    plans.Get(i)->FillRecord(record);
    outgoing.AddNew(record);
  }
  for (const TDiploObjectStruc& record : proposals) outgoing.AddNew(record);
  return refused;
}

int32_t TakeAnswers(TFaction& faction, const TDiploObjectList& ordered) {
  int32_t refused = 0;
  TDiploObjectList& incoming = *faction.DiploObjects2;
  std::vector<bool> answered(static_cast<size_t>(incoming.Count()), false);
  for (int32_t i = 0; i < ordered.Count(); ++i) {
    const TDiploObject& answer = *ordered.Get(i);
    TDiploObjectStruc given;
    answer.FillRecord(given);
    int32_t match = -1;
    for (int32_t j = 0; j < incoming.Count() && match < 0; ++j) {
      const TDiploObject* request = incoming.Get(j);
      TDiploObjectStruc delivered;
      request->FillRecord(delivered);
      if (!answered[static_cast<size_t>(j)] && request->State == DiploNotAnswered && SameRecord(delivered, given))
        match = j;
    }
    const char* reason = nullptr;
    if (match < 0)
      reason = "an answer to a request the faction was not sent";
    else if (answer.State != DiploNotAnswered && answer.State != DiploAnsweredYes && answer.State != DiploAnsweredNo)
      reason = "an answer other than yes or no";
    else if (answer.State == DiploAnsweredYes && !MarginInRange(answer.ReplyMargin))
      reason = "an answer margin outside 0..50";
    if (reason) {
      Refuse(faction, reason, answer);
      ++refused;
      continue;
    }
    answered[static_cast<size_t>(match)] = true;
    TDiploObject* request = incoming.Get(match);
    request->State = answer.State;
    request->ReplyMargin = answer.State == DiploAnsweredYes ? answer.ReplyMargin : request->ReplyMargin;
  }
  return refused;
}

}  // namespace

int32_t TakeOverOrdersDiploItems(TFaction& gameFaction, const TFaction& ordersCopy) {
  if (!gameFaction.DiploObjects || !gameFaction.DiploObjects2 || !ordersCopy.DiploObjects ||
      !ordersCopy.DiploObjects2)
    return 0;
  return TakeOutgoing(gameFaction, *ordersCopy.DiploObjects) + TakeAnswers(gameFaction, *ordersCopy.DiploObjects2);
}

}  // namespace tolk
