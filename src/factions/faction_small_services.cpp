// Small faction services: whole-faction stack updates, stacks around a region, areas with owned cities, nation
// tags of the stacks, tag tests, the computer-played test, power values and replacement pool lookups.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/strings.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/map_anchors.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

// Does nothing unless RegroupArmies is set. Stacks inside a structure or in port keep their
// coordinates. The start and end positions are handled separately, since the two may lie in
// different regions.
void TFaction::RepositionGroups() {
  if (!RegroupArmies) return;
  for (TGroup* group : Groups()) {
    if (group->InStructure != 0 || group->IsInPort()) continue;
    const int32_t kind = group->GetKind();
    GetCoo(this, group->StartSubSpace, kind, group->StartX, group->StartY);
    GetCoo(this, group->EndSubSpace, kind, group->EndX, group->EndY);
  }
}

void TFaction::ClearGroupsWaitMode() {
  for (TGroup* group : Groups()) group->WaitMode = 0;
}

void TFaction::SetLandGroupsTabbed(bool flag) {
  for (TGroup* group : Groups())
    if (group->GetKind() == 0) group->SetTabbed(flag);
}

// Collects this faction's stacks from the regions the list gives around the centre. A kind of -1
// accepts every kind. With clear false the matches are appended, so one vector can gather the
// results of several calls.
void TFaction::GetOwnGroupsAround(std::vector<TGroup*>& out, int32_t centreRegionUID, int32_t linkSteps,
                                  int32_t kind, bool clear) const {
  if (clear) out.clear();
  if (!RegionDefs || !Regions) return;
  TIntList around;
  RegionDefs->GetRegionsList(centreRegionUID, around, linkSteps, true, nullptr);
  for (int32_t i = 0; i < around.Count(); ++i) {
    // Regions without a record are skipped.
    const TRegion* record = Regions->Fetch(around.Get(i), false);
    if (!record) continue;
    for (TGroup* group : record->Groups)
      if (group->FactionUID == UID && (kind == -1 || group->GetKind() == kind)) out.push_back(group);
  }
}

void TFaction::CalcAreasWithOwnedCities() {
  // Cleared before the map is checked, so a missing map leaves an empty list rather than the areas
  // of an earlier call.
  AreasWithCities.Clear();
  const TRegionCmns* commons = map_links::GameRegionCommons();
  if (!Areas || !commons) return;
  TIntList cities;
  for (int32_t a = 0; a < Areas->Count(); ++a) {
    const TArea* area = Areas->Get(a);
    // Areas of the other hierarchy levels are passed over, so the list holds UIDs of a single
    // level.
    if (!area || area->Hierarchy != AreaHierarchyMid) continue;
    cities.Clear();
    commons->GetOwnedCitiesInArea(cities, area->UID, false, UID);
    if (cities.Count() > 0) AreasWithCities.Add(area->UID);
  }
}

// Appends to text, and what it already holds counts in the duplicate test. Stacks of nations A, B
// and A turn an empty text into "A|B|".
void TFaction::GetGroupNationTags(std::string& text) const {
  for (const TGroup* group : Groups()) {
    const TFactionDef* nation = group->GetNationFaction();
    if (!nation) continue;
    if (text.find(nation->FactionTag) != std::string::npos) continue;
    text += nation->FactionTag + "|";
  }
}

bool TFaction::IsPartOfNativeTag(std::string_view text) const {
  // An empty text is refused first: find would report it at position 0 and so match any tag.
  return !text.empty() && GetNativeTag().find(text) != std::string::npos;
}

bool TFaction::IsPartOfCoopTag(std::string_view text) const {
  return !text.empty() && GetCoopTag().find(text) != std::string::npos;
}

bool TFaction::IsAIControlled() const { return AILevel != 0; }

void TFaction::RestorePowerValues() {
  const std::string& text = TextSlots[TextPowerTotals];
  // Fields count from 1 and the array from 0, so field 1 fills PowerTotals[0] and field 4 fills
  // PowerTotals[3].
  for (int32_t field = 1; field <= 4; ++field)
    PowerTotals[static_cast<size_t>(field - 1)] = GetIntField(text, field, '|', true, 0);
}

// A pool whose values are all 0 counts as no entry; a negative value counts as one.
bool TFaction::HasRemplEntries(bool current) const {
  for (const TRemplEntry& pool : current ? CurrentRempls : MaxRempls)
    if (std::any_of(pool.Values.begin(), pool.Values.end(), [](int32_t v) { return v != 0; })) return true;
  return false;
}

// Gives the first pool whose key equals the tag exactly, or null. The pointer leads into the
// faction's own list, so it must not be kept across changes to that list.
const TRemplEntry* TFaction::FindRemplPool(std::string_view nationTag, bool current) const {
  for (const TRemplEntry& pool : current ? CurrentRempls : MaxRempls)
    if (pool.Key == nationTag) return &pool;
  return nullptr;
}

}  // namespace tolk
