// A diplomatic item: its record, its "#DO#" text form, its two factions, its costs and its success roll.
#include "diplomacy/diplo_objects.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/factions.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr std::string_view NullText = "NULL";
constexpr size_t IntFieldCount = 16;
constexpr size_t FieldCountOfItem = 20;

std::array<int32_t*, IntFieldCount> IntFields(TDiploObjectStruc& r) {
  return {&r.SenderUID, &r.ReceiverUID, &r.StartTurn, &r.EndTurn, &r.DefIndex,  &r.State,
          &r.Spare1,    &r.SendMargin,  &r.ReplyMargin, &r.WarScore, &r.StakeKind, &r.StakeValue,
          &r.SubItem,   &r.Spare2,      &r.Spare3,    &r.Spare4};
}

std::array<std::string*, 4> TextFields(TDiploObjectStruc& r) { return {&r.Entries, &r.Rounds, &r.Terms, &r.Outcome}; }

TFaction* FindGameFaction(int32_t uid, bool silent, const char* source) {
  TFaction* faction = GameFactions().GetFactionByUID(uid, false);
  // A missing party makes the item invalid, which the validity test reports;
  // it is no reason to end the program.
  if (!faction && !silent) WriteLog({source, "The faction of UID", uid, "was not found"}, LogError);
  return faction;
}

}  // namespace

TDiploObject::TDiploObject(TDiploObjectList* owner) : Owner(owner) { ResetRecord(*this); }

void TDiploObject::ResetRecord(TDiploObjectStruc& record) { record = TDiploObjectStruc{}; }

void TDiploObject::AssignFromRecord(const TDiploObjectStruc& record) {
  static_cast<TDiploObjectStruc&>(*this) = record;
}

void TDiploObject::FillRecord(TDiploObjectStruc& record) const { record = static_cast<const TDiploObjectStruc&>(*this); }

std::string TDiploObject::Serialize() const {
  // The item keeps its empty texts empty: only the written record says "NULL".
  std::string text = "#DO#";
  try {
    auto& self = const_cast<TDiploObject&>(*this);
    for (const int32_t* value : IntFields(self)) {
      text += IntToText(*value);
      text += '|';
    }
    for (const std::string* value : TextFields(self)) {
      text += value->empty() ? std::string(NullText) : *value;
      text += '|';
    }
  } catch (const std::exception& error) {
    WriteLog({"TDiploObject.Serialize", "Exception caught:", error.what()}, LogCritical);
  }
  text += "#DO#";
  return text;
}

bool TDiploObject::UnSerialize(std::string_view text) {
  const std::vector<std::string_view> fields = ExactFields(text, '|');
  if (fields.size() != FieldCountOfItem) {
    // One damaged record is kept as a new item and reported; it does not end
    // the program (an orders file could otherwise stop the host).
    WriteLog({"TDiploObject.UnSerialize", "Unable to unserialize the item (wrong number of single elements), string: ",
              text},
             LogError);
    return false;
  }
  TDiploObjectStruc record;
  size_t field = 0;
  for (int32_t* value : IntFields(record)) *value = StrToIntSafe(fields[field++], true, 0);
  for (std::string* value : TextFields(record)) {
    const std::string_view raw = fields[field++];
    *value = raw == NullText ? std::string() : std::string(raw);
  }
  AssignFromRecord(record);
  RefreshName();
  return true;
}

TFaction* TDiploObject::GetSender(bool silent) const { return FindGameFaction(SenderUID, silent, "TDiploObject.GetSender"); }

TFaction* TDiploObject::GetReceiver(bool silent) const {
  return FindGameFaction(ReceiverUID, silent, "TDiploObject.GetReceiver");
}

// An index outside the table is logged by the table and gives nothing.
TDiplomacyDef* TDiploObject::GetDef() const { return GameDiplomacyDefs().Get(DefIndex); }

void TDiploObject::RefreshName() {
  if (DefIndex < 0 || DefIndex >= GameDiplomacyDefs().Count()) return;
  if (const TDiplomacyDef* def = GetDef()) Name = def->Name;
}

TFaction* TDiploObject::GetOtherSide(const TFaction& faction) const {
  if (faction.UID == SenderUID) return GetReceiver();
  if (faction.UID == ReceiverUID) return GetSender();
  WriteLog({"TDiploObject.GetOtherSide", faction.GetFactionName(), "not found in DObj", Name},
           FullDebug ? LogError : LogReporting);
  return nullptr;
}

int32_t TDiploObject::GetWarScoreFor(const TFaction& faction) const {
  if (faction.UID != ReceiverUID) return WarScore;
  // The opposite of the most negative score does not fit: it is held at the limit.
  return WarScore == INT32_MIN ? INT32_MAX : -WarScore;
}

TFaction* TDiploObject::GetLeader() const { return WarScore <= 0 ? GetReceiver() : GetSender(); }

TFaction* TDiploObject::GetTrailer() const { return WarScore > 0 ? GetReceiver() : GetSender(); }

bool TDiploObject::CanAfford(const TFaction& faction) const {
  const TDiplomacyDef* def = GetDef();
  return def && def->CanAfford(faction);
}

bool TDiploObject::PayCost(TFaction& faction) const {
  const TDiplomacyDef* def = GetDef();
  if (!def) return true;
  // 64 bits: a negative cost (a gain) on a large stock cannot overflow.
  const auto less = [](int32_t have, int32_t cost) {
    const int64_t left = static_cast<int64_t>(have) - cost;
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
  };
  diplomacy_links::SetFactionVictoryPoints(faction,
                                           less(diplomacy_links::FactionVictoryPoints(faction), def->PrestigeCost));
  diplomacy_links::SetFactionDiplomats(faction, less(diplomacy_links::FactionDiplomats(faction), def->DiplomatCost));
  return true;
}

bool TDiploObject::SuccessRoll() const {
  const TDiplomacyDef* def = GetDef();
  const TFaction* sender = GetSender();
  if (!def || !sender) return false;
  // Ratings are 1..9 and weights small numbers; 64 bits hold any product.
  const int64_t chance = static_cast<int64_t>(diplomacy_links::FactionDiplomacyRating(*sender)) * def->SuccessDiplomacy +
                         static_cast<int64_t>(diplomacy_links::FactionImperialismRating(*sender)) *
                             def->SuccessImperialism +
                         static_cast<int64_t>(diplomacy_links::FactionAdministrationRating(*sender)) *
                             def->SuccessAdministration;
  return Dice(100) < chance;
}

}  // namespace tolk
