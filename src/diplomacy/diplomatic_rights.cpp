// The rights that treaties grant between factions (intelligence, passage, supply, investment), their cached lists, and whether a faction's stacks may enter a region.
#include <algorithm>
#include <vector>

#include "factions/faction.h"
#include "factions/factions.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t RightsFriendlyRelation = 25;
constexpr int32_t RightsUnstableKind = 2;
constexpr int32_t RightsNativeKind = 3;
constexpr int32_t RightsItemMode = 2;
// A legitimate owner holding this much control keeps others out.
constexpr int32_t RightsOwnerHoldControl = 50;
// Enemy loyalty from this share on opens a region.
constexpr int32_t RightsEnemyLoyaltyShare = 50;

bool RightsFriendly(const TFaction& a, const TFaction& b) {
  return a.GetRelationship(&b, true) >= RightsFriendlyRelation;
}

// An item from sender to receiver whose option carries the word.
bool RightsItemSent(const TFaction& sender, const TFaction& receiver, const char* word) {
  return sender.HasTreatyAttribWith(&receiver, word, false, 1);
}

// The factions of the game's list for which the test holds, as UIDs.
template <typename Test>
void RightsRebuild(const TFaction& self, std::vector<int32_t>& list, Test test) {
  list.clear();
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    const TFaction* other = factions.GetFaction(i);
    if (!other || other == &self) continue;
    if (test(*other)) list.push_back(other->UID);
  }
}

bool RightsListed(const TFaction& self, const TFaction* other, const std::vector<int32_t>& list) {
  if (!other) return false;
  if (other == &self) return true;
  return std::find(list.begin(), list.end(), other->UID) != list.end();
}

std::vector<TFaction*> RightsResolve(const std::vector<int32_t>& list) {
  std::vector<TFaction*> out;
  const TFactions& factions = GameFactions();
  for (int32_t uid : list)
    if (TFaction* faction = factions.GetFactionByUID(uid, false)) out.push_back(faction);
  return out;
}

// Whether the region's colonial-area status can go unasked without a report
// going missing: the status look-up reports a region the table lacks and an
// area capital outside the map, and a region of the table in no colonial area
// has neither.
bool RightsAreaStatusQuiet(int32_t regionUID) {
  if (!RegionDefs) return true;
  const TUIDObject* item = RegionDefs->TUIDObjectList::Get(regionUID);
  return item && item->UID == regionUID && static_cast<const TRegionDef*>(item)->ColonialAreaUID == -1;
}

// Whether the region is an uncolonized land region of a colonial area nobody
// has begun to colonise, open to every faction (TRegionCmns::IsUncolonized,
// then the area's status). The water question comes first, as it always has:
// it reports a region or a terrain the tables lack. Finding the colonial owner
// walks every faction's summary of the region, so it is left out, with a
// false answer, when the region is open anyway (`openAnyway`) and the status
// question would report nothing.
bool RightsOpenUncolonized(const TRegionCmns& commons, int32_t regionUID, bool openAnyway) {
  if (RegionDefs && RegionDefs->IsWaterRegion(regionUID)) return false;
  if (openAnyway && RightsAreaStatusQuiet(regionUID)) return false;
  return commons.GetColonialOwner(regionUID) == nullptr && map_links::ColonialAreaMaxStatus(regionUID) < 1;
}

}  // namespace

bool TFaction::HasInvestmentRightIn(const TFaction* other) const {
  if (!other) return false;
  if (other == this) return true;
  const int32_t kind = other->GetFactionKind();
  if (kind == RightsUnstableKind || kind == RightsNativeKind) return true;
  if (rulDiplomacyMode == 0) return false;
  if (rulDiplomacyMode == 1) return RightsFriendly(*this, *other);
  return RightsItemSent(*this, *other, "*GetInvestmentRight*") ||
         RightsItemSent(*other, *this, "*GiveInvestmentRight*");
}

bool TFaction::GivesIntelTo(const TFaction* other) const {
  if (!other) return false;
  if (other == this) return true;
  if (rulDiplomacyMode == 0) return false;
  if (rulDiplomacyMode == 1) return RightsFriendly(*this, *other);
  return RightsItemSent(*this, *other, "*GiveIntelRight*") || RightsItemSent(*other, *this, "*GetIntelRight*");
}

bool TFaction::GrantsPassageTo(const TFaction* other) const {
  if (!other) return false;
  if (other == this) return true;
  if (rulDiplomacyMode == 0) return false;
  if (rulDiplomacyMode == 1) return RightsFriendly(*this, *other);
  return RightsItemSent(*this, *other, "*GivePassageRight*") || RightsItemSent(*other, *this, "*GetPassageRight*") ||
         other->GetFactionKind() == RightsNativeKind;
}

bool TFaction::GrantsSupplyTo(const TFaction* other) const {
  if (!other) return false;
  if (other == this) return true;
  if (rulDiplomacyMode == 0) return false;
  if (rulDiplomacyMode == 1) return RightsFriendly(*this, *other);
  if (GetFactionKind() == RightsNativeKind && RightsFriendly(*this, *other)) return true;
  return RightsItemSent(*this, *other, "*GiveSupplyRight*") || RightsItemSent(*other, *this, "*GetSupplyRight*");
}

bool TFaction::GetsIntelFrom(const TFaction* other) const { return RightsListed(*this, other, IntelGiverUIDs); }
bool TFaction::HasPassageRightIn(const TFaction* other) const {
  return RightsListed(*this, other, PassageGranterUIDs);
}
bool TFaction::HasSupplyRightIn(const TFaction* other) const { return RightsListed(*this, other, SupplyGranterUIDs); }

void TFaction::UpdateIntelLists() {
  RightsRebuild(*this, IntelGiverUIDs, [this](const TFaction& other) { return other.GivesIntelTo(this); });
  RightsRebuild(*this, IntelReceiverUIDs, [this](const TFaction& other) { return GivesIntelTo(&other); });
}

void TFaction::UpdatePassageList() {
  RightsRebuild(*this, PassageGranterUIDs, [this](const TFaction& other) { return other.GrantsPassageTo(this); });
}

void TFaction::UpdateSupplyList() {
  RightsRebuild(*this, SupplyGranterUIDs, [this](const TFaction& other) { return other.GrantsSupplyTo(this); });
}

void TFaction::UpdateRightsLists() {
  if (GetFactionKind() == RightsNativeKind) return;
  if (!IsMajor() && IsAtPeace()) return;
  UpdateIntelLists();
  UpdatePassageList();
  UpdateSupplyList();
}

std::vector<TFaction*> TFaction::IntelGivers() const { return RightsResolve(IntelGiverUIDs); }
std::vector<TFaction*> TFaction::PassageGranters() const { return RightsResolve(PassageGranterUIDs); }

bool TFaction::MayEnterRegion(int32_t regionUID, bool naval, bool leaderOnly) const {
  if (Loading || rulDiplomacyMode < RightsItemMode) return true;
  TRegionCmns* commons = map_links::GameRegionCommons();
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (!common) return true;
  TFaction* owner = common->LegitOwner;
  // A region without an owner, or of the faction's own, is open whatever the
  // colonial rule says.
  const bool ownOrNobodys = !owner || owner == this;
  if (rulColonialMode >= 1 && RightsOpenUncolonized(*commons, regionUID, ownOrNobodys)) return true;
  if (ownOrNobodys) return true;
  // The owner's questions come after the colonial rule's: asking whether the
  // two are at war reads the treaties, which report a treaty whose faction is
  // gone.
  if (owner->GetFactionKind() == RightsNativeKind) return true;
  if (IsAtWarWith(owner)) return true;
  if (HasPassageRightIn(owner)) return true;
  if (HasSupplyRightIn(owner) && (naval || leaderOnly)) return true;
  TRegion* record = owner->Regions ? owner->Regions->Fetch(regionUID, true) : nullptr;
  if (record && record->Control >= RightsOwnerHoldControl) return false;
  int64_t enemyLoyalty = 0;
  for (const auto& info : common->Infos)
    if (info->Faction && IsEnemyOf(info->Faction)) enemyLoyalty += info->Loyalty;
  return enemyLoyalty >= RightsEnemyLoyaltyShare;
}

}  // namespace tolk
