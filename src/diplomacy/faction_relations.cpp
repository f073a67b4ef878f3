// How a faction stands towards another: relation values, the friend-and-foe predicates, war, peace and casus belli, war state and partners.
#include <algorithm>
#include <array>
#include <climits>
#include <exception>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/sym_matrix.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t MaxRelation = 100;
constexpr int32_t MinRelation = -100;
constexpr int32_t NoRelation = -999;
constexpr int32_t AllianceThreshold = 25;
constexpr int32_t NeutralLowBound = -25;
constexpr int32_t NativeKind = 3;
constexpr int32_t FactionRelationsItemDiplomacyMode = 2;
constexpr int32_t ThreatSocialMode = -3;
constexpr int32_t ThreatMorale = 50;

// Exact, with case, as the tags are compared everywhere: "reb" is no outlaw.
// Every tag of another length is answered by its length alone.
bool IsOutlawTag(std::string_view tag) { return tag.size() == 3 && (tag == "REB" || tag == "NON"); }

bool IsNative(const TFaction& faction) { return faction.GetFactionKind() == NativeKind; }

// The reports of the relation queries, out of line: the queries, asked for
// every region record in the daily checks, then need no room for the texts.
[[gnu::noinline]] void ReportMissingFaction(int32_t uid) {
  WriteLog({"TFactions.GetFactionByUID", "The faction of UID", uid, "was not found"}, LogError);
}

[[gnu::noinline]] void ReportWrongRelation(int32_t value) {
  WriteLog({"TFaction.GetRelationship", "Wrong relationship value:", value}, LogCritical);
}

// The game's faction of that UID. A miss is reported as an error: a stale
// UID makes the answer "no", it is no reason to end the program.
TFaction* FindFactionReported(int32_t uid) {
  TFaction* faction = GameFactions().GetFactionByUID(uid, false);
  if (!faction) ReportMissingFaction(uid);
  return faction;
}

// An option's answer to HasAnyWord for one asked text, kept with the texts it
// was found from.
struct KeptWordAnswer {
  const TDiplomacyDef* Def = nullptr;
  std::string Attributes;
  std::string Asked;
  bool Has = false;
};

// HasAnyWord, asked again for the same options and texts in the war state of
// every pair of factions thousands of times a turn, and each time cutting
// the option's attributes into words. The answer depends on nothing but the
// option's attribute text and the asked text: a kept answer is taken only
// when both are those it was found from, so an option whose attributes
// changed, or a new option in the place of a freed one, is asked afresh.
bool HasAnyWordKept(const TDiplomacyDef& def, std::string_view attrib) {
  static std::array<KeptWordAnswer, 64> answers;
  size_t slot = static_cast<size_t>(def.UID) * 31 + attrib.size() * 7;
  if (attrib.size() > 1) slot += static_cast<unsigned char>(attrib[1]);
  KeptWordAnswer& kept = answers[slot % answers.size()];
  if (kept.Def == &def && kept.Asked == attrib && kept.Attributes == def.Attributes) return kept.Has;
  kept.Has = def.HasAnyWord(attrib);
  kept.Def = &def;
  kept.Asked = attrib;
  kept.Attributes = def.Attributes;
  return kept.Has;
}

// Whether an item's option has a word of attrib and, when a level other than 1
// is asked, the whole text taken as one word at that level or above.
bool OptionMatches(const TDiplomacyDef* def, std::string_view attrib, int32_t minLevel) {
  return def && HasAnyWordKept(*def, attrib) && (minLevel == 1 || def->GetAttribLevel(attrib) >= minLevel);
}

// The items whose option matches, in their order, kept in the list's own room.
void KeepItems(std::vector<TDiploObject*>& list, std::string_view attrib, int32_t minLevel) {
  size_t kept = 0;
  for (TDiploObject* item : list)
    if (OptionMatches(item->GetDef(), attrib, minLevel)) list[kept++] = item;
  list.resize(kept);
}

int64_t SurfacePower(const TFaction& faction) {
  return static_cast<int64_t>(faction.PowerTotals[2]) + faction.PowerTotals[1];
}

}  // namespace

// ---- Relation values ----

int32_t TFaction::GetRelationship(const TFaction* other, bool checkRange) const {
  if (other == this) return MaxRelation;
  if (!other) return 0;
  // Asked for every region record in the daily checks: the tags are compared
  // where they are stored, without building a string for each.
  if (IsOutlawTag(FactionTagView()) || IsOutlawTag(other->FactionTagView())) return MinRelation;
  if (rulSimpleLoyalty) {
    if (IsEnemyOf(other)) return MinRelation;
    if (IsAlliedWith(other)) return MaxRelation;
    return NoRelation;
  }
  int32_t value = GameRelations().GetValueByUID(UID, other->UID, NoRelation);
  if (value == NoRelation) value = 0;
  if (checkRange && (value < MinRelation || value > MaxRelation)) ReportWrongRelation(value);
  return value;
}

int32_t TFaction::GetRelationshipByTag(std::string_view tag) const {
  const TFaction* other = GameFactions().GetFactionByFactionTag(tag, false);
  return other ? GetRelationship(other, true) : NoRelation;
}

namespace {

int32_t NewRelation(int32_t current, int32_t value, bool add) {
  int64_t result = value;
  if (add && current != NoRelation && value != NoRelation) result = static_cast<int64_t>(current) + value;
  if (result == NoRelation) return NoRelation;
  return static_cast<int32_t>(std::clamp<int64_t>(result, MinRelation, MaxRelation));
}

}  // namespace

void TFaction::AlterRelationship(const TFaction* other, int32_t value, bool add) const {
  try {
    if (!other || other->UID == UID) return;
    const int32_t current = GetRelationship(other, true);
    GameRelations().SetValueByUID(NewRelation(current, value, add), UID, other->UID);
  } catch (const std::exception& error) {
    WriteLog({"TFaction.AlterRelationship (2)", "Exception caught:", error.what()}, LogCritical);
  }
}

void TFaction::AlterRelationshipByTag(std::string_view tag, int32_t value, bool add) const {
  try {
    const int32_t current = GetRelationshipByTag(tag);
    const TFaction* other = GameFactions().GetFactionByFactionTag(tag, false);
    if (!other) return;
    GameRelations().SetValueByUID(NewRelation(current, value, add), UID, other->UID);
  } catch (const std::exception& error) {
    WriteLog({"TFaction.AlterRelationship (1)", "Exception caught:", error.what()}, LogCritical);
  }
}

// ---- Predicates ----

bool TFaction::IsEnemyOf(const TFaction* other) const {
  if (!other || other->UID == UID) return false;
  if (rulSimpleLoyalty) return Side != other->Side;
  return IsAtWarWith(other);
}

bool TFaction::IsEnemyOfUID(int32_t uid) const {
  if (uid == UID) return false;
  return IsEnemyOf(FindFactionReported(uid));
}

bool TFaction::IsAlliedWith(const TFaction* other) const {
  if (!other) return false;
  if (other->UID == UID) return true;
  if (rulSimpleLoyalty) return Side == other->Side;
  if (rulDiplomacyMode == 0) return false;
  return GetRelationship(other, true) >= AllianceThreshold && IsAtPeaceWith(other);
}

bool TFaction::IsAlliedWithUID(int32_t uid) const {
  if (uid == UID) return true;
  return IsAlliedWith(FindFactionReported(uid));
}

bool TFaction::IsOtherAlly(const TFaction* other) const { return other != this && IsAlliedWith(other); }

bool TFaction::IsNeutralTo(const TFaction* other) const {
  if (!other || other->UID == UID) return false;
  if (rulSimpleLoyalty) return Side == other->Side;
  if (rulDiplomacyMode == 0) return false;
  const int32_t relation = GetRelationship(other, true);
  return relation > NeutralLowBound && relation < AllianceThreshold && !IsAtWarWith(other);
}

bool TFaction::IsHostileAtOrBelow(const TFaction* other, int32_t threshold) const {
  if (!other || other == this) return false;
  if (rulSimpleLoyalty) return Side != other->Side;
  if (rulDiplomacyMode == 0) return true;
  if (rulDiplomacyMode >= 1) return GetRelationship(other, true) <= threshold;
  return false;
}

namespace {

TWarStateScope* OpenWarStates = nullptr;

// The war state of the two factions, worked out from the rules, the relations and the treaties.
bool WarStateBetween(const TFaction& faction, const TFaction& other) {
  if (rulSimpleLoyalty) return faction.Side != other.Side;
  if (IsOutlawTag(faction.FactionTagView()) || IsOutlawTag(other.FactionTagView())) return true;
  if (rulDiplomacyMode == 0) return true;
  if (rulDiplomacyMode == 1) return faction.GetRelationship(&other, true) < 0;
  if ((IsNative(faction) || IsNative(other)) && faction.GetRelationship(&other, true) < 0) return true;
  return faction.HasTreatyAttribWith(&other, "*War*", true, 1);
}

}  // namespace

TWarStateScope::TWarStateScope() : outer_(OpenWarStates) { OpenWarStates = this; }

TWarStateScope::~TWarStateScope() { OpenWarStates = outer_; }

bool TFaction::IsAtWarWith(const TFaction* other) const {
  if (!other || other == this) return false;
  TWarStateScope* scope = OpenWarStates;
  if (!scope) return WarStateBetween(*this, *other);
  for (const TWarStateScope::Kept& kept : scope->Answers)
    if (kept.Faction == this && kept.Other == other) return kept.AtWar;
  const uint64_t lines = LogLinesAdded;
  const bool atWar = WarStateBetween(*this, *other);
  if (LogLinesAdded == lines) scope->Answers.push_back({this, other, atWar});
  return atWar;
}

bool TFaction::IsAtPeaceWith(const TFaction* other) const { return !IsAtWarWith(other); }

bool TFaction::IsMilitaryAllyOf(const TFaction* other) const {
  if (!other) return false;
  if (rulSimpleLoyalty) return Side == other->Side;
  if (rulDiplomacyMode == 0) return false;
  if (rulDiplomacyMode == 1) return GetRelationship(other, true) >= AllianceThreshold;
  return HasTreatyAttribWith(other, "*Military*", true, 1);
}

bool TFaction::HasCBAgainst(const TFaction* other) const {
  if (!other || other == this || rulDiplomacyMode < FactionRelationsItemDiplomacyMode) return false;
  return HasTreatyAttribWith(other, "*CB*", true, 1);
}

// ---- Acts ----

namespace {

// Creates the item in the target's incoming list, applies its effects to the
// game's list at once and deletes it again: only its effects remain.
void ApplyPassingItem(TFaction& sender, TFaction& target, const TDiplomacyDef& def) {
  TDiploObjectStruc record;
  TDiploObject::ResetRecord(record);
  record.SenderUID = sender.UID;
  record.ReceiverUID = target.UID;
  record.DefIndex = def.UID;
  record.State = DiploNew;
  TDiploObject* item = target.DiploObjects2->AddNew(record);
  diplomacy_links::ApplyGameEffects(*item, GameDiploObjects());
  target.DiploObjects2->Delete(target.DiploObjects2->IndexOf(item));
}

}  // namespace

bool TFaction::DeclareWarTo(TFaction* target) {
  if (!target || IsAtWarWith(target)) return false;
  const TDiplomacyDef* def = GameDiplomacyDefs().FindByAttrib("*DOW*");
  if (!def) {
    WriteLog({"TFaction.DeclareWarTo", "Unable to find Declaration of War in DB."}, LogError);
    return false;
  }
  ApplyPassingItem(*this, *target, *def);
  return true;
}

bool TFaction::SettleWhitePeace(TFaction* other) {
  if (!other || !GetWarObject(other)) return false;
  const TDiplomacyDef* def = GameDiplomacyDefs().FindByAttrib("*PeaceIE*");
  if (!def) {
    WriteLog({"TFaction.DeclareWarTo", "Unable to find a Peace in effect item in DB."}, LogError);
    return false;
  }
  ApplyPassingItem(*this, *other, *def);
  return true;
}

bool TFaction::GiveCBAgainst(TFaction* other, std::string_view attribute) {
  if (!other || HasCBAgainst(other)) return false;
  const TDiplomacyDef* def = GameDiplomacyDefs().FindByAttrib(attribute);
  if (!def) {
    WriteLog({"TFaction.GiveCBAgainst", "Unable to find the Auto CB item in DB."}, LogError);
    return false;
  }
  TDiploObjectStruc record;
  TDiploObject::ResetRecord(record);
  record.SenderUID = UID;
  record.ReceiverUID = other->UID;
  record.StartTurn = diplomacy_links::CurrentTurn();
  record.EndTurn =
      static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(record.StartTurn) + def->DIDuration, INT32_MAX));
  record.DefIndex = def->UID;
  record.State = DiploInEffect;
  TDiploObject* item = GameDiploObjects().AddNew(record);
  item->Name = def->Name;
  WriteLog({"TFaction.GiveCBAgainst", "Adding", item->Name, ":", GetFactionName(), "against", other->GetFactionName()},
           LogReporting, ChannelHost);
  return true;
}

// ---- Item queries ----

namespace {

// The items between the two factions, in either direction or from the first to the second, into list.
void FetchPairItems(const TFaction& faction, const TFaction& other, bool twoWay, std::vector<TDiploObject*>& list) {
  TDiploObjectList& items = GameDiploObjects();
  if (twoWay)
    items.FetchDiploObjectsBiDir(faction, other, true, list);
  else
    items.FetchDiploObjectsUniDir(faction, other, true, list);
}

}  // namespace

bool TFaction::GetTreatyAttribWith(std::vector<TDiploObject*>& list, const TFaction* other, std::string_view attrib,
                                   bool twoWay, int32_t minLevel) const {
  try {
    list.clear();
    if (!other) return false;
    FetchPairItems(*this, *other, twoWay, list);
    KeepItems(list, attrib, minLevel);
    return !list.empty();
  } catch (const std::exception& error) {
    WriteLog({"TFaction.GetTreatyAttribWith", "Exception caught:", error.what()}, LogError);
    return false;
  }
}

bool TFaction::HasTreatyAttribWith(const TFaction* other, std::string_view attrib, bool twoWay,
                                   int32_t minLevel) const {
  // The war state of every pair of factions is asked thousands of times a
  // turn: the items are fetched into room kept from call to call (nothing
  // the fetch or the tests call asks again), and once one item matches the
  // others are only looked up, for the line a missing option writes.
  static std::vector<TDiploObject*> items;
  try {
    items.clear();
    if (!other) return false;
    FetchPairItems(*this, *other, twoWay, items);
    bool found = false;
    for (const TDiploObject* item : items) {
      const TDiplomacyDef* def = item->GetDef();
      if (!found) found = OptionMatches(def, attrib, minLevel);
    }
    return found;
  } catch (const std::exception& error) {
    WriteLog({"TFaction.GetTreatyAttribWith", "Exception caught:", error.what()}, LogError);
    return false;
  }
}

bool TFaction::GetTreatyAttrib(std::vector<TDiploObject*>& list, std::string_view attrib, int32_t minLevel) const {
  try {
    list.clear();
    const TDiploObjectList& items = GameDiploObjects();
    for (int32_t i = 0; i < items.Count(); ++i) {
      TDiploObject* item = items.Get(i);
      if (item->SenderUID == UID || item->ReceiverUID == UID) list.push_back(item);
    }
    KeepItems(list, attrib, minLevel);
    return !list.empty();
  } catch (const std::exception& error) {
    WriteLog({"TFaction.GetTreatyAttribWith", "Exception caught:", error.what()}, LogError);
    return false;
  }
}

TDiploObject* TFaction::GetWarObject(const TFaction* other) const {
  std::vector<TDiploObject*> wars;
  if (!GetTreatyAttribWith(wars, other, "*War*", true, 1)) return nullptr;
  if (wars.size() == 1) return wars.front();
  WriteLog({"TFaction.GetWarObject", "At least two wars exist between these factions:", GetFactionName(),
            other->GetFactionName()},
           FullDebug ? LogError : LogReporting);
  TDiploObject* last = wars.back();
  TDiploObjectList& items = GameDiploObjects();
  for (size_t i = 0; i + 1 < wars.size(); ++i) {
    TFaction* sender = wars[i]->GetSender(true);
    if (sender)
      items.RemoveItem(*sender, wars[i], false);
    else
      items.Remove(wars[i]);
  }
  return last;
}

int32_t TFaction::CountNonWarItemsWith(const TFaction* other) const {
  if (!other) return 0;
  std::vector<TDiploObject*> list;
  GameDiploObjects().FetchDiploObjectsBiDir(*this, *other, true, list);
  int32_t count = 0;
  for (const TDiploObject* item : list) {
    const TDiplomacyDef* def = item->GetDef();
    if (def && !def->HasAttrib("*War*")) ++count;
  }
  return count;
}

// ---- War state ----

namespace {

bool HasNegativeRelation(const TFaction& faction, bool needsNative) {
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    const TFaction* other = factions.GetFaction(i);
    if (faction.GetRelationship(other, false) >= 0) continue;
    if (!needsNative || IsNative(faction) || IsNative(*other)) return true;
  }
  return false;
}

}  // namespace

bool TFaction::IsAtWar() const {
  if (rulDiplomacyMode == 0) return true;
  if (rulDiplomacyMode == 1 || IsNative(*this)) return HasNegativeRelation(*this, false);
  std::vector<TDiploObject*> wars;
  return GetTreatyAttrib(wars, "*War*", 1);
}

bool TFaction::IsAtPeace() const { return !IsAtWar(); }

bool TFaction::IsAtPeaceWithAll() const {
  if (IsAtWar()) return false;
  return !HasNegativeRelation(*this, true);
}

bool TFaction::IsInLimitedWar() const {
  if (rulDiplomacyMode == 0) return true;
  if (rulDiplomacyMode == 1) return HasNegativeRelation(*this, false);
  if (IsNative(*this)) return false;
  std::vector<TDiploObject*> list;
  return GetTreatyAttrib(list, "*LimitedWar*", 1);
}

bool TFaction::IsInTotalWar() const {
  if (rulDiplomacyMode == 0) return true;
  if (rulDiplomacyMode == 1) return HasNegativeRelation(*this, false);
  if (IsNative(*this)) return false;
  std::vector<TDiploObject*> list;
  return GetTreatyAttrib(list, "*TotalWar*", 1);
}

bool TFaction::GetNationalThreats() const { return false; }

bool TFaction::IsAtPeaceUnthreatened() const { return IsAtPeace() && !GetNationalThreats(); }

bool TFaction::IsNationThreatened() {
  if (!IsAtWar()) return false;
  if (rulSocialMode == ThreatSocialMode || diplomacy_links::FactionMorale(*this) <= ThreatMorale) return true;
  TIntList regions;
  diplomacy_links::NationalNeighbourhood(*this, regions);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  int64_t friendly = 0;
  int64_t hostile = 0;
  if (commons) {
    for (int32_t regionUID : regions) {
      const TRegionCmn* common = commons->Get(regionUID);
      if (!common || !common->Groups) continue;
      for (int32_t i = 0; i < common->Groups->Count(); ++i) {
        const TGroup* group = common->Groups->Get(i);
        const TFaction* owner = group ? GameFactions().GetFactionByUID(group->FactionUID, false) : nullptr;
        if (!owner) continue;
        if (owner->IsMilitaryAllyOf(this))
          friendly += diplomacy_links::GroupPower(*group);
        else if (owner->IsAtWarWith(this))
          hostile += diplomacy_links::GroupPower(*group);
      }
    }
  }
  // friendly < 1.25 x hostile, in whole numbers.
  return friendly * 4 < hostile * 5;
}

bool TFaction::IsAtWarUnthreatened() { return IsAtWar() && !IsNationThreatened(); }

bool TFaction::OwnsAnyRegion() const {
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    const TRegion* record = Regions->Get(i);
    const TRegionCmn* common = record ? record->GetCommon() : nullptr;
    if (common && common->Owner == this) return true;
  }
  return false;
}

// ---- Opponents and partners ----

int32_t TFaction::GetWarOpponents(std::vector<TFaction*>& list, bool asDeclarer, bool asTarget,
                                  int32_t minLevel) const {
  list.clear();
  std::vector<TDiploObject*> wars;
  GetTreatyAttrib(wars, "*War*", minLevel);
  for (const TDiploObject* war : wars) {
    TFaction* opponent = nullptr;
    if (war->SenderUID == UID && asDeclarer)
      opponent = war->GetReceiver();
    else if (war->ReceiverUID == UID && asTarget)
      opponent = war->GetSender();
    if (opponent) list.push_back(opponent);
  }
  return static_cast<int32_t>(list.size());
}

int32_t TFaction::CountWarOpponents(bool asDeclarer, bool asTarget, int32_t minLevel) const {
  std::vector<TFaction*> list;
  return GetWarOpponents(list, asDeclarer, asTarget, minLevel);
}

void TFaction::GetDipSupporters(std::vector<TFaction*>& list) const {
  list.clear();
  std::vector<TDiploObject*> items;
  GetTreatyAttrib(items, "*DipSupport*", 1);
  for (const TDiploObject* item : items)
    if (item->ReceiverUID == UID)
      if (TFaction* sender = item->GetSender()) list.push_back(sender);
}

void TFaction::GetMilitaryPartners(std::vector<TFaction*>& list) const {
  list.clear();
  std::vector<TDiploObject*> items;
  GetTreatyAttrib(items, "*Military*", 1);
  for (const TDiploObject* item : items)
    if (TFaction* other = item->GetOtherSide(*this)) list.push_back(other);
}

namespace {

int32_t PowerOf(const std::vector<TFaction*>& factions) {
  int64_t total = 0;
  for (const TFaction* faction : factions) total += SurfacePower(*faction);
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t TFaction::GetDipSupportersPower() const {
  std::vector<TFaction*> list;
  GetDipSupporters(list);
  return PowerOf(list);
}

int32_t TFaction::GetMilitaryPartnersPower() const {
  std::vector<TFaction*> list;
  GetMilitaryPartners(list);
  return PowerOf(list);
}

TFaction* TFaction::FindStrongestEnemy(int32_t kind) const {
  const TFactions& factions = GameFactions();
  TFaction* strongest = nullptr;
  int64_t best = -1;
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* candidate = factions.GetFaction(i);
    if (!candidate->IsEnemyOfUID(UID)) continue;
    int64_t power = 0;
    switch (kind) {
      case -1:
        power = static_cast<int64_t>(candidate->PowerTotals[2]) + candidate->PowerTotals[1] + candidate->PowerTotals[3];
        break;
      case 0:
        power = candidate->PowerTotals[2];
        break;
      case 1:
        power = candidate->PowerTotals[1];
        break;
      case 2:
        power = candidate->PowerTotals[3];
        break;
      default:
        WriteLog({"TFaction.FindStrongestEnemy", "Erroneous entry parameter.", kind}, LogError);
        break;
    }
    if (power > best) {
      best = power;
      strongest = candidate;
    }
  }
  return strongest;
}

}  // namespace tolk
