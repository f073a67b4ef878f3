// The validity test of diplomatic items, the answering of a request, war scores and the end-of-turn cleanup.
#include <algorithm>
#include <climits>

#include "core/log.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/factions.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t DiplomacyCategory = 7;
constexpr int32_t ItemDiplomacyMode = 2;

// An index outside the table is tested here first, since the table logs such a look-up; it simply
// counts as not bidirectional.
bool OptionIsBidirectional(int32_t option) {
  const TDiplomacyDefList& defs = GameDiplomacyDefs();
  if (option < 0 || option >= defs.Count()) return false;
  const TDiplomacyDef* def = defs.Get(option);
  return def && def->Bidirectional;
}

// Sends one faction its own wording of an event. A null faction, or one without an event list,
// gets nothing, so callers need not test for either.
void Tell(TFaction* faction, const char* key, const std::string& p1, const std::string& p2, const std::string& p3,
          const std::string& p4) {
  if (faction && faction->Events) faction->Events->AddTextEvent(key, -1, DiplomacyCategory, p1, p2, p3, p4);
}

// The lasting part of an item that came into force: its turns, and the record
// the caller stores in the game's list.
void KeepIfLasting(TDiploObject& item, const TDiplomacyDef& def, TDiploObjectStruc& record) {
  // An option without a duration acts once and leaves no lasting item: the record stays as the
  // caller reset it, with DefIndex -1, so nothing is stored.
  if (def.DIDuration <= 0) return;
  item.StartTurn = diplomacy_links::CurrentTurn();
  // A duration so long that the end turn would pass the largest turn ends there.
  item.EndTurn = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(item.StartTurn) + def.DIDuration, INT32_MAX));
  // Copied last, so the record carries the new state and both turns. With turn 12 and a duration
  // of 5 the item ends at 17: Validate lets it stand through turn 16 and returns 1 on turn 17.
  item.FillRecord(record);
}

}  // namespace

// ---- Validity ----

int32_t TDiploObjectList::ValidateParties(const TFaction& sender, const TFaction& receiver, int32_t defIndex,
                                          const TDiploObject* self) const {
  // The first match decides, so the order of the searches matters: this list comes before the
  // lists of the factions, and an item found both here and in the sender's outgoing list gives 2,
  // not 4. An option index of another value never conflicts.
  for (const auto& other : items_) {
    // Self is skipped by address, not by content. Without this, an item tested while it sits in
    // one of these lists would be reported as its own duplicate.
    if (other.get() == self || other->DefIndex != defIndex) continue;
    if (other->SenderUID == sender.UID && other->ReceiverUID == receiver.UID) return 2;
    // The same option running the other way blocks a new one only when the option is not
    // bidirectional.
    if (other->SenderUID == receiver.UID && other->ReceiverUID == sender.UID && !OptionIsBidirectional(other->DefIndex))
      return 3;
  }
  if (sender.DiploObjects) {
    for (int32_t i = 0; i < sender.DiploObjects->Count(); ++i) {
      const TDiploObject* other = sender.DiploObjects->Get(i);
      if (other != self && other->DefIndex == defIndex && other->ReceiverUID == receiver.UID) return 4;
    }
  }
  // The other side's proposal of this option already awaits the sender, so it gives the same code
  // 3 as an opposite item in this list.
  if (sender.DiploObjects2) {
    for (int32_t i = 0; i < sender.DiploObjects2->Count(); ++i) {
      const TDiploObject* other = sender.DiploObjects2->Get(i);
      if (other != self && other->DefIndex == defIndex && other->SenderUID == receiver.UID &&
          !OptionIsBidirectional(other->DefIndex))
        return 3;
    }
  }
  if (receiver.DiploObjects2) {
    for (int32_t i = 0; i < receiver.DiploObjects2->Count(); ++i) {
      const TDiploObject* other = receiver.DiploObjects2->Get(i);
      if (other != self && other->DefIndex == defIndex && other->SenderUID == sender.UID &&
          other->ReceiverUID == receiver.UID)
        return 5;
    }
  }
  return 0;
}

// Returns 0 for a valid item, -1 for unusable parties, 1 or 6 for an item past its time, and
// otherwise the conflict code 2 to 5 of ValidateParties. Expiry is tested before conflicts, so an
// ended item that also has a duplicate reports its end.
int32_t TDiploObjectList::Validate(const TDiploObject& item) const {
  const TFaction* sender = item.GetSender();
  const TFaction* receiver = item.GetReceiver();
  if (!sender || !receiver) return -1;
  // Only a crisis plan may name the same faction on both sides.
  if (sender == receiver && item.State != DiploCrisisPlan) return -1;
  const int32_t turn = diplomacy_links::CurrentTurn();
  // EndTurn is the first turn on which the item no longer holds. Code 1 marks the end of an option
  // that has a duration; an item whose option has none, or is not in the table, gives 6.
  if (item.State == DiploInEffect && turn >= item.EndTurn) {
    const TDiplomacyDef* def = item.GetDef();
    return def && def->DIDuration > 0 ? 1 : 6;
  }
  if ((item.State == DiploCrisisPlan || item.State == DiploCrisisOver) && turn >= item.EndTurn) return 6;
  return ValidateParties(*sender, *receiver, item.DefIndex, &item);
}

// Reads only the two UIDs and the option of the record. Turns and state play no part, so the
// expiry codes 1 and 6 cannot come from here, and no item is excluded as self.
int32_t TDiploObjectList::ValidateRecord(const TDiploObjectStruc& record) const {
  const TFactions& factions = GameFactions();
  const TFaction* sender = factions.GetFactionByUID(record.SenderUID, false);
  const TFaction* receiver = factions.GetFactionByUID(record.ReceiverUID, false);
  if (!sender || !receiver || sender == receiver) return -1;
  return ValidateParties(*sender, *receiver, record.DefIndex, nullptr);
}

int32_t TDiploObjectList::ValidateNew(const TFaction& sender, const TFaction& receiver, bool inEffect,
                                      int32_t option) const {
  TDiploObjectStruc record;
  TDiploObject::ResetRecord(record);
  record.SenderUID = sender.UID;
  record.ReceiverUID = receiver.UID;
  record.StartTurn = diplomacy_links::CurrentTurn();
  const TDiplomacyDefList& defs = GameDiplomacyDefs();
  const TDiplomacyDef* def = option >= 0 && option < defs.Count() ? defs.Get(option) : nullptr;
  record.EndTurn = static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(record.StartTurn) + (def ? def->DIDuration : 0), INT32_MAX));
  record.DefIndex = option;
  record.State = inEffect ? DiploInEffect : DiploNew;
  return ValidateRecord(record);
}

// ---- Answering a request ----

void TDiploObjectList::ProcessDiploRequest(TDiploObject& item, TDiploObjectStruc& record) {
  // Reset before any test, so that every early return leaves DefIndex at -1, which tells the
  // caller to store nothing.
  TDiploObject::ResetRecord(record);
  if (Validate(item) != 0) return;
  if (item.State != DiploNew && item.State != DiploAnsweredYes) {
    WriteLog({"TDiploObjectList.ProcessDiploRequest", "Erroneous logic, can only process requests in New or Yes state."},
             LogCritical);
    return;
  }
  const TDiplomacyDef* def = item.GetDef();
  TFaction* sender = item.GetSender();
  TFaction* receiver = item.GetReceiver();
  // Validate does not check that DefIndex names an option, so an item that passed it can still
  // lack one here.
  if (!def || !sender || !receiver) return;
  const std::string option = def->Name;
  const std::string senderName = sender->GetFactionName();
  const std::string receiverName = receiver->GetFactionName();

  if (item.State == DiploNew && def->Unilateral) {
    // A unilateral option needs no answer and goes straight from new to in force. The state is set
    // before the effects run, so they see an item already in force.
    item.State = DiploInEffect;
    diplomacy_links::ApplyGameEffects(item, *this);
    if (def->HasAttrib("*War*")) {
      TGameEvents::AddTextEventToAll("strCMNDOWInEffect", -1, DiplomacyCategory, "", "", receiverName, senderName);
    } else {
      TGameEvents::AddTextEventToOthers("strCMNDiploObjUnilateralInEffect", -1, DiplomacyCategory, sender->UID,
                                        receiver->UID, "", senderName, option, receiverName, false);
      Tell(sender, "strOurDiploObjUnilateralInEffect", "", "", option, receiverName);
      Tell(receiver, "strOtherDiploObjUnilateralInEffect", "", "", option, senderName);
    }
    KeepIfLasting(item, *def, record);
    return;
  }
  if (item.State == DiploNew) {
    Tell(sender, "strOurDiploObjBilateralSent", "", "", option, receiverName);
    Tell(receiver, "strOtherDiploObjBilateralReceive", "", "", option, senderName);
    // The first pass of a bilateral proposal only delivers it. The record carries the waiting
    // state, and the effects come in a later call, once the item is answered yes.
    item.State = DiploNotAnswered;
    item.FillRecord(record);
    return;
  }
  // Even an accepted proposal fails when the sender's margin is the smaller: 3 against 5 fails,
  // while 5 against 5 goes through. A failure applies no effects and leaves the record reset.
  if (item.SendMargin < item.ReplyMargin) {
    Tell(sender, "strOurDiploObjGenericAnswerMarginFail", "", "", option, receiverName);
    Tell(receiver, "strOtherDiploObjGenericAnswerMarginFail", "", "", option, senderName);
    return;
  }
  item.State = DiploInEffect;
  diplomacy_links::ApplyGameEffects(item, *this);
  TGameEvents::AddTextEventToOthers("strCMNDiploObjGenericAnswerYes", -1, DiplomacyCategory, sender->UID,
                                    receiver->UID, "", receiverName, senderName, option, false);
  Tell(sender, "strOurDiploObjGenericAnswerYes", "", "", option, receiverName);
  Tell(receiver, "strOtherDiploObjGenericAnswerYes", "", "", option, senderName);
  KeepIfLasting(item, *def, record);
}

// WarScore is kept from the point of view of the war's sender, so a gain of the receiver is
// subtracted: at a score of 25, 10 points for the receiver give 15. Without a war between the two,
// nothing happens.
void TDiploObjectList::AddWarScore(TFaction& faction, const TFaction& other, int32_t amount) {
  if (amount == 0) return;
  TDiploObject* war = faction.GetWarObject(&other);
  if (!war) return;
  // Held within 32 bits: a long war cannot wrap round to the other side's favour.
  const int64_t change = war->SenderUID == faction.UID ? static_cast<int64_t>(amount) : -static_cast<int64_t>(amount);
  war->WarScore = static_cast<int32_t>(std::clamp<int64_t>(war->WarScore + change, INT32_MIN, INT32_MAX));
}

// ---- End-of-turn cleanup ----

void TDiplomacy::CleanUpItems(TDiploObjectList& list) {
  if (rulDiplomacyMode < ItemDiplomacyMode) return;
  // Runs from the end, so a removal shifts only items already visited. It also makes the earlier
  // of two equal items survive: with copies at 2 and 5, the one at 5 finds the one at 2 and goes,
  // and at 2 no match is left.
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    TDiploObject* item = list.Get(i);
    if (!item) continue;
    const bool bidirectional = OptionIsBidirectional(item->DefIndex);
    bool duplicate = false;
    for (int32_t j = 0; j < list.Count() && !duplicate; ++j) {
      const TDiploObject* other = list.Get(j);
      if (other == item || other->DefIndex != item->DefIndex) continue;
      duplicate = (other->SenderUID == item->SenderUID && other->ReceiverUID == item->ReceiverUID) ||
                  (bidirectional && other->SenderUID == item->ReceiverUID && other->ReceiverUID == item->SenderUID);
    }
    // Looked up silently, as a missing faction is an expected case here and is handled below.
    TFaction* sender = item->GetSender(true);
    TFaction* receiver = item->GetReceiver(true);
    if (duplicate) {
      // RemoveItem needs a faction to refer to, so an item whose sender no longer exists is taken
      // out by the plain removal.
      if (sender)
        list.RemoveItem(*sender, item, false);
      else
        list.Remove(item);
      continue;
    }
    const TDiplomacyDef* def = item->GetDef();
    if (!def || !def->HasAttrib("*War*") || !sender || !receiver) continue;
    std::vector<TDiploObject*> peace;
    // Either side may have sent the peace, so both directions are searched.
    if (list.FetchDiploObjectsWithAttribBiDir(*receiver, *sender, true, peace, "*PeaceIE*") > 0)
      list.RemoveItem(*sender, item, false);
  }
}

}  // namespace tolk
