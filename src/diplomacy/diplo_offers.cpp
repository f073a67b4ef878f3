// What a faction may propose to another, its new proposals, the list of everything it sent, and the diplomacy log.
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/factions.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t OfferedEverywhereKind = 2;
constexpr int32_t NeverOfferedKind = 3;
constexpr int32_t TribalFactionKind = 3;

// What the faction lists already hold for this pair, by option index: read
// once per question of the window or the AI, not once per option.
struct PairLists {
  std::vector<bool> SentThisTurn;     // the sender's outgoing list, to the receiver
  std::vector<bool> WaitingForReply;  // the receiver's incoming list, from the sender
  std::vector<bool> ReplyToDo;        // the sender's incoming list, from the receiver
};

void MarkOption(std::vector<bool>& marks, int32_t option) {
  if (option >= 0 && option < static_cast<int32_t>(marks.size())) marks[static_cast<size_t>(option)] = true;
}

PairLists ReadPairLists(const TFaction& sender, const TFaction& receiver, int32_t optionCount) {
  PairLists lists;
  lists.SentThisTurn.assign(static_cast<size_t>(optionCount), false);
  lists.WaitingForReply.assign(static_cast<size_t>(optionCount), false);
  lists.ReplyToDo.assign(static_cast<size_t>(optionCount), false);
  if (sender.DiploObjects)
    for (int32_t i = 0; i < sender.DiploObjects->Count(); ++i) {
      const TDiploObject* item = sender.DiploObjects->Get(i);
      if (item->ReceiverUID == receiver.UID) MarkOption(lists.SentThisTurn, item->DefIndex);
    }
  if (receiver.DiploObjects2)
    for (int32_t i = 0; i < receiver.DiploObjects2->Count(); ++i) {
      const TDiploObject* item = receiver.DiploObjects2->Get(i);
      if (item->SenderUID == sender.UID && item->ReceiverUID == receiver.UID)
        MarkOption(lists.WaitingForReply, item->DefIndex);
    }
  if (sender.DiploObjects2)
    for (int32_t i = 0; i < sender.DiploObjects2->Count(); ++i) {
      const TDiploObject* item = sender.DiploObjects2->Get(i);
      if (item->SenderUID == receiver.UID) MarkOption(lists.ReplyToDo, item->DefIndex);
    }
  return lists;
}

bool IsMarked(const std::vector<bool>& marks, int32_t option) {
  return option >= 0 && option < static_cast<int32_t>(marks.size()) && marks[static_cast<size_t>(option)];
}

// Some item between the pair has an option whose level for the word is at least the level.
bool BetweenHasLevel(const std::vector<TDiploObject*>& between, const std::string& word, int32_t level) {
  for (const TDiploObject* item : between) {
    const TDiplomacyDef* def = item->GetDef();
    if (def && def->GetAttribLevel(word) >= level) return true;
  }
  return false;
}

bool IsInEffect(const TFaction& sender, const TDiplomacyDef& def, const std::vector<TDiploObject*>& between) {
  for (const TDiploObject* item : between) {
    if (item->DefIndex != def.UID) continue;
    if (item->SenderUID == sender.UID) return true;
    if (item->ReceiverUID == sender.UID && !def.Bidirectional) return true;
  }
  return false;
}

// The reason the option is not offered; nullptr when it is. An option of
// kind 3, or one in effect, is passed over without a reason.
const char* SkipReason(TFaction& sender, TFaction& receiver, int32_t askedKind, const TDiplomacyDef& def,
                       const TDiploObject* war, const std::vector<TDiploObject*>& between, const PairLists& lists,
                       bool& silent) {
  silent = true;
  if (def.Kind == NeverOfferedKind) return "";
  if (def.Kind != OfferedEverywhereKind && def.Kind != askedKind) return "";
  if (IsInEffect(sender, def, between)) return "";
  silent = false;
  if (IsMarked(lists.SentThisTurn, def.UID)) return "Skipped: Already sent this turn.";
  if (IsMarked(lists.WaitingForReply, def.UID)) return "Skipped: Already sent last turn - waiting for reply.";
  if (IsMarked(lists.ReplyToDo, def.UID) && !def.Bidirectional)
    return "Skipped: Already in our list of reply-to-do this turn and one allowed per couple of faction.";
  if (diplomacy_links::FactionImperialismRating(sender) < def.MinImperialism)
    return "Skipped: Imperialism of faction ruler too low.";
  if (diplomacy_links::FactionDiplomacyRating(sender) < def.MinDiplomacy)
    return "Skipped: Diplomacy of faction ruler too low.";
  if (diplomacy_links::FactionAdministrationRating(sender) < def.MinAdministration)
    return "Skipped: Administration of faction ruler too low.";
  if (war) {
    const int32_t score = war->GetWarScoreFor(sender);
    if (score < def.MinWarscore) return "Skipped: Warscore of current war too low (and there is a war).";
    if (score > def.MaxWarscore) return "Skipped: Warscore of current war too high (and there is a war).";
  }
  for (int32_t i = 0; i < def.MustHaveCount(); ++i)
    if (!BetweenHasLevel(between, def.GetMustHave(i), def.GetMustHaveLevel(i))) return "Skipped: MustHaveAttribs";
  // The forbidden attributes are reported under the same text as the required ones.
  for (int32_t i = 0; i < def.MustNotHaveCount(); ++i)
    if (BetweenHasLevel(between, def.GetMustNotHave(i), def.GetMustNotHaveLevel(i))) return "Skipped: MustHaveAttribs";
  if (def.HasAttrib("*DOW*") && receiver.GetFactionKind() != TribalFactionKind && !sender.HasCBAgainst(&receiver))
    return "Skipped: Has DOW attribute and lacks CB";
  return nullptr;
}

}  // namespace

void TFaction::GetAvailableDiploObjects(TFaction* receiver, int32_t askedKind, std::vector<TDiplomacyDef*>* result) {
  int32_t debugStep = 0;
  try {
    // A window or an AI asking without a receiver or a list gets nothing;
    // it is no reason to end the program.
    if (!receiver || !result) {
      WriteLog({"TFaction.GetAvailableDiploObjects", "Invalid parameter."}, LogError);
      return;
    }
    debugStep = 1;
    const TDiploObject* war = GetWarObject(receiver);
    std::vector<TDiploObject*> between;
    GameDiploObjects().FetchDiploObjectsBiDir(*this, *receiver, true, between);
    debugStep = 2;
    result->clear();
    const TDiplomacyDefList& defs = GameDiplomacyDefs();
    const PairLists lists = ReadPairLists(*this, *receiver, defs.Count());
    const std::string senderName = GetFactionName();
    const std::string receiverName = receiver->GetFactionName();
    debugStep = 3;
    for (int32_t option = 0; option < defs.Count(); ++option) {
      TDiplomacyDef* def = defs.Get(option);
      if (!def) continue;
      debugStep = 4;
      bool silent = false;
      const char* reason = SkipReason(*this, *receiver, askedKind, *def, war, between, lists, silent);
      if (silent) continue;
      if (!reason) {
        result->push_back(def);
        reason = "*** Adding DI ***";
      }
      TDiplomacy::LogDiplo({"GetAvailableDiploObjects:", "Sender:", senderName, "Receiver:", receiverName, "DD:",
                            def->UID, def->Name, reason},
                           false, LogReporting);
    }
  } catch (const std::exception& error) {
    WriteLog({"TFaction.GetAvailableDiploObjects", "Exception caught:", error.what(), "DebugStep", debugStep},
             LogError);
  }
}

TDiploObject* TFaction::CreateDiploItem(TFaction* receiver, int32_t option) {
  // A proposal to nobody could never be delivered nor answered.
  if (!receiver) {
    WriteLog({"TFaction.CreateDiploItem", "Invalid parameter."}, LogError);
    return nullptr;
  }
  TDiploObjectStruc record;
  TDiploObject::ResetRecord(record);
  record.SenderUID = UID;
  record.ReceiverUID = receiver->UID;
  record.DefIndex = option;
  record.State = DiploNew;
  TDiploObject* item = DiploObjects->AddNew(record);
  item->RefreshName();
  return item;
}

TDiploObject* TFaction::AddDiploItemFromRecord(const TDiploObjectStruc& record) {
  TDiploObject* item = DiploObjects->AddNew(record);
  item->RefreshName();
  return item;
}

int32_t TFaction::GetOwnDiploItems(std::vector<TDiploObject*>& result) {
  result.clear();
  for (int32_t i = 0; i < DiploObjects->Count(); ++i) result.push_back(DiploObjects->Get(i));
  const TFactions& factions = GameFactions();
  for (int32_t f = 0; f < factions.Count(); ++f) {
    const TFaction* other = factions.GetFaction(f);
    if (!other || other == this || !other->DiploObjects2) continue;
    for (int32_t i = 0; i < other->DiploObjects2->Count(); ++i) {
      TDiploObject* item = other->DiploObjects2->Get(i);
      if (item->SenderUID == UID) result.push_back(item);
    }
  }
  return static_cast<int32_t>(result.size());
}

}  // namespace tolk
