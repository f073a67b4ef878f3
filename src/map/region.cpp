// A faction's own record of a region and the faction's list of them: starting state and storage.
#include "map/region.h"

#include "map/map_constants.h"
#include "map/region_table.h"

namespace tolk {

// The starting state of a record: no control, no harbour worked out, both
// supply caches and the display-name cache empty, no colonial claim
// (status -1, penetration 0), and the production cache marked as not
// computed. The name is the region's own.
TRegion::TRegion(int32_t uid, TListRegions* owner) : Owner(owner), Structures(uid, true) {
  UID = uid;
  AssetsProdCache.Money = CacheNotComputed;
  // Without a region table (a tool, a test) the record simply has no name yet.
  if (RegionDefs) {
    if (const TRegionDef* def = RegionDefs->Get(uid)) Name = def->Name;
  }
}

// Structures go with the record; the stacks belong to the faction.
TRegion::~TRegion() = default;

void TRegion::SetAIInterest(int32_t value) { AIInterest = value; }

TListRegions::TListRegions(TFaction* faction) : Faction(faction) {}

TListRegions::~TListRegions() = default;

TRegion* TListRegions::Get(int32_t index) const { return static_cast<TRegion*>(TUIDObjectList::Get(index)); }

}  // namespace tolk
