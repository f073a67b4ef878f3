// A faction's record of a region: the stacks standing in it (joining and leaving), the records of its neighbours, and its labels.
#include <algorithm>
#include <climits>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/text_fitting.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// A day cost above every passable one.
constexpr int32_t NoDayCost = ImpassableMoveCost + 1;

// Asks the game's shared state to rebuild the region's summaries.
void RegionStacksRequestCommonUpdate(int32_t regionUID, int32_t flags) {
  if (TRegionCmns* commons = map_links::GameRegionCommons()) commons->Update(regionUID, flags);
}

}  // namespace

std::string StackLabel(const TGroup& group) { return group.CustomName.empty() ? group.Name : group.CustomName; }

// ---- Membership ----

// A stack joins or leaves this record, so the shared state of this record's
// region is rebuilt. (Rebuilding the stack's start region instead would leave
// this region's summary without the stack whenever the two differ.) A stack
// listed twice, or a stack to leave that is not listed, is refused and, when
// asked, logged as an error: nothing is lost by going on.
void TRegion::AttachGroup(TGroup* group, bool report) {
  if (!group) return;
  if (std::find(Groups.begin(), Groups.end(), group) != Groups.end()) {
    if (report)
      WriteLog({"TRegion.AttachGroup", "Group reference already found in region (UID/Name)", UID, Name,
                "Group (UID/Name)", group->UID, StackLabel(*group)},
               LogError);
    return;
  }
  Groups.push_back(group);
  RegionStacksRequestCommonUpdate(UID, RegionUpdateGroups);
}

void TRegion::DetachGroup(TGroup* group, bool report, bool rebuildCommons) {
  if (!group) return;
  const auto found = std::find(Groups.begin(), Groups.end(), group);
  if (found == Groups.end()) {
    if (report)
      WriteLog({"TRegion.DetachGroup", "Group reference not found in region (UID/Name)", UID, Name,
                "Group (UID/Name)", group->UID, StackLabel(*group)},
               LogError);
    return;
  }
  Groups.erase(found);
  if (rebuildCommons) RegionStacksRequestCommonUpdate(UID, RegionUpdateGroups);
}

// ---- Look-ups over the stacks ----

TGroup* TRegion::GetGroupByUID(int32_t factionUID, int32_t groupUID) const {
  for (TGroup* group : Groups) {
    if (group->UID != groupUID) continue;
    if (group->FactionUID == factionUID) return group;
    WriteLog({"TRegion.GetGroupByUID", "Wrong faction reference in region (UID):", UID, "Faction (UID):", factionUID,
              "Group (UID/Name):", group->UID, StackLabel(*group)},
             LogCritical);
    return nullptr;
  }
  return nullptr;
}

void TRegion::GetUnitList(TIntList& list, bool clear) const {
  if (clear) list.Clear();
  for (const TGroup* group : Groups)
    for (int32_t i = 0; i < group->Count(); ++i) list.Add(group->GetUnit(i)->UID);
}

TGroup* TRegion::GetMostEntrenchedGroup(bool shelteredOnly) const {
  TGroup* best = nullptr;
  int32_t bestLevel = 0;
  for (TGroup* group : Groups) {
    if (shelteredOnly && group->InStructure == 0) continue;
    if (group->Entrenchment > bestLevel) {
      best = group;
      bestLevel = group->Entrenchment;
    }
  }
  return best;
}

bool PickFilterExcludes(const TGroup& group, int32_t filterBits) {
  return ((filterBits & PickSkipPassive) && group.Posture == 2) ||
         ((filterBits & PickOffensiveOnly) && group.Posture != 0) ||
         ((filterBits & PickSkipSheltered) && group.InStructure == 1) ||
         ((filterBits & PickShelteredOnly) && group.InStructure == 0);
}

// ---- Neighbours ----

void TRegion::UpdateNeighbors(bool create) {
  Neighbors.clear();
  const TRegionDef* def = GetDef();
  if (!def || !Owner) return;
  for (const auto& link : def->Links)
    if (TRegion* neighbor = Owner->Fetch(link->RegionUID, create)) Neighbors.push_back(neighbor);
}

void TRegion::SortListLinks(int32_t moveType) {
  std::vector<TRegion*> work = std::move(Neighbors);
  Neighbors.clear();
  while (!work.empty()) {
    auto cheapest = work.end();
    int32_t bound = NoDayCost;
    for (auto it = work.begin(); it != work.end(); ++it) {
      const int32_t cost = (*it)->GetDayCost(moveType);
      if (cost < bound) {
        bound = cost;
        cheapest = it;
      }
    }
    if (cheapest == work.end()) {
      WriteLog({"TRegion.SortListLinks", "Erroneous logic, no region found"}, LogCritical);
      return;
    }
    Neighbors.push_back(*cheapest);
    work.erase(cheapest);
  }
}

int32_t TRegion::GetDayCost(int32_t moveType) const {
  const TRegionDef* def = GetDef();
  const TTerrainDef* terrain = def ? def->GetTerrainDef() : nullptr;
  return terrain ? terrain->GetDayCost(0, moveType) : ImpassableMoveCost;
}

TRegion* TRegion::GetNearestSafeRegion(int32_t kind, const TIntList& regionUIDs) const {
  if (regionUIDs.Count() == 0 || !Owner) return nullptr;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  TRegion* best = nullptr;
  int32_t bestDistance = INT32_MAX;
  for (const int32_t uid : regionUIDs) {
    TRegion* candidate = Owner->Fetch(uid, false);
    if (!candidate) continue;
    if (kind == 2 && !(candidate->HarborOperating && RegionDefs && RegionDefs->HasSeaAccess(UID))) continue;
    const TRegionCmn* common = commons ? commons->Get(uid) : nullptr;
    if (!common || common->BlockState != BlockOpen || candidate->IsBesieged()) continue;
    const int32_t distance = RegionDefs ? RegionDefs->GetDistance(UID, uid, false) : 0;
    // On equal distances the later one in the list wins.
    if (distance <= bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

// ---- Labels ----

void TRegion::GetStrucLabel(std::string& text, int32_t& width, std::string_view font) {
  if (font != DisplayNameFont) {
    DisplayNameCache.clear();
    DisplayNameWidth = -1;
    DisplayNameFont = std::string(font);
  }
  if (DisplayNameCache.empty() || DisplayNameWidth == -1) {
    // The first of the city, the fort and the depot that carries a name of its own.
    for (const TStructure* s : {GetCity(), GetFort(), GetDepot()}) {
      const TStrucDef* def = s ? s->GetDef() : nullptr;
      if (def && s->Name != def->Name) {
        DisplayNameCache = s->Name;
        break;
      }
    }
    DisplayNameWidth = GetFontTextWidth(DisplayNameCache, font);
  }
  text = DisplayNameCache;
  width = DisplayNameWidth;
}

std::string TRegion::GetDisplayName(bool city) const {
  const TStructure* s = city ? GetCity() : Structures.GetMainStruc();
  return s ? s->Name : GetName();
}

}  // namespace tolk
