// Region records: the ethnic and religious shares of the population, and the potential, discovered and used resource sites.
#include <algorithm>
#include <climits>

#include "core/keyed_lists.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/structures.h"
#include "map/region_common.h"
#include "map/structure.h"

namespace tolk {

namespace {

// The key with the largest value other than excluded (the first on equal
// values); -1 when none.
int32_t LargestShare(const TDoubleList& shares, int32_t excluded) {
  int32_t best = -1, bestShare = INT32_MIN;
  for (int32_t i = 0; i < shares.Count(); ++i) {
    const int32_t key = shares.Keys().Get(i);
    if (key == excluded) continue;
    const int32_t share = shares.Values().Get(i);
    // The -1 in best marks that nothing has been taken yet, so the first entry that isn't excluded
    // is accepted whatever its value. A caller that passes -1 as excluded therefore skips at most
    // an entry keyed -1.
    if (best == -1 || share > bestShare) {
      best = key;
      bestShare = share;
    }
  }
  return best;
}

int32_t ValueOf(const TDoubleList& list, int32_t key) {
  int32_t value = 0;
  list.TryGetValue(key, value, 0);
  return value;
}

int32_t Total(const TDoubleList& list) {
  // The sum runs in 64 bits and is clamped at the end, so large shares saturate instead of
  // wrapping to a wrong sign.
  int64_t total = 0;
  for (int32_t i = 0; i < list.Count(); ++i) total += list.Values().Get(i);
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t PickShare(const TDoubleList& shares, int32_t excluded) {
  TRandomBag bag;
  for (int32_t i = 0; i < shares.Count(); ++i) {
    const int32_t key = shares.Keys().Get(i);
    // The share goes into the bag with its key as the weight of the draw. The excluded key is left
    // out altogether, so a list holding just that key leaves the bag empty.
    if (key != excluded) bag.Add(key, false, shares.Values().Get(i));
  }
  return bag.Pick();
}

// The changed share keeps its new value; the others are scaled to percent of
// the new total with random rounding.
void ChangeShare(TDoubleList& shares, int32_t key, int32_t change) {
  // A zero change leaves before the scaling, because the random rounding below could otherwise
  // shift the other shares although nothing changed.
  if (change == 0) return;
  shares.SetValue(key, change, true, true);
  // The total is taken after the change and includes the changed share. If that share now stands
  // at 25 beside 60 and 40, the total is 125 and the others become 48 and 32.
  const int32_t total = Total(shares);
  // This keeps the division below from a zero total, and from a negative one that would flip the
  // signs.
  if (total <= 0) return;
  for (int32_t i = 0; i < shares.Count(); ++i) {
    if (shares.Keys().Get(i) == key) continue;
    const double scaled = shares.Values().Get(i) * 100.0 / total;
    shares.SetValue(shares.Keys().Get(i), RandomRound(scaled), false, false);
  }
}

}  // namespace

int32_t TRegionCmns::GetMainEthnic(int32_t regionUID) const {
  const TRegionCmn* region = Get(regionUID);
  return region ? LargestShare(region->Ethnics, -1) : -1;
}

int32_t TRegionCmns::GetSecondEthnic(int32_t regionUID) const {
  const TRegionCmn* region = Get(regionUID);
  // The main group is looked up first and then excluded, so a region with one ethnic group gives
  // -1, as does one with none.
  return region ? LargestShare(region->Ethnics, GetMainEthnic(regionUID)) : -1;
}

int32_t TRegionCmns::GetEthnicShare(int32_t regionUID, int32_t ethnicUID) const {
  const TRegionCmn* region = Get(regionUID);
  return region ? ValueOf(region->Ethnics, ethnicUID) : 0;
}

int32_t TRegionCmns::GetEthnicTotal(int32_t regionUID) const {
  const TRegionCmn* region = Get(regionUID);
  return region ? Total(region->Ethnics) : 0;
}

int32_t TRegionCmns::PickEthnic(int32_t regionUID, bool excludeMain) const {
  const TRegionCmn* region = Get(regionUID);
  if (!region) return TRandomBag::Empty;
  // INT32_MIN serves as the key that excludes nothing. An unknown region gives TRandomBag::Empty
  // here, not the -1 of the largest-share methods, so callers must test for that value.
  return PickShare(region->Ethnics, excludeMain ? GetMainEthnic(regionUID) : INT32_MIN);
}

void TRegionCmns::ChangeEthnicShare(int32_t regionUID, int32_t ethnicUID, int32_t change) {
  if (TRegionCmn* region = Get(regionUID)) ChangeShare(region->Ethnics, ethnicUID, change);
}

// The caller names the religion to leave out: -1 gives the main one, and passing the main one back
// gives the second.
int32_t TRegionCmns::GetMainReligion(int32_t regionUID, int32_t excludedUID) const {
  const TRegionCmn* region = Get(regionUID);
  return region ? LargestShare(region->Religions, excludedUID) : -1;
}

int32_t TRegionCmns::GetReligionShare(int32_t regionUID, int32_t religionUID) const {
  const TRegionCmn* region = Get(regionUID);
  return region ? ValueOf(region->Religions, religionUID) : 0;
}

int32_t TRegionCmns::GetReligionTotal(int32_t regionUID) const {
  const TRegionCmn* region = Get(regionUID);
  return region ? Total(region->Religions) : 0;
}

int32_t TRegionCmns::PickReligion(int32_t regionUID, bool excludeMain) const {
  const TRegionCmn* region = Get(regionUID);
  if (!region) return TRandomBag::Empty;
  return PickShare(region->Religions, excludeMain ? GetMainReligion(regionUID, -1) : INT32_MIN);
}

void TRegionCmns::ChangeReligionShare(int32_t regionUID, int32_t religionUID, int32_t change) {
  if (TRegionCmn* region = Get(regionUID)) ChangeShare(region->Religions, religionUID, change);
}

void TRegionCmns::GetUndiscoveredResources(int32_t regionUID, TDoubleList& out) const {
  // The list is cleared before the region is looked up, so an unknown region yields an empty list
  // and not the caller's old entries.
  out.Clear();
  const TRegionCmn* region = Get(regionUID);
  if (!region) return;
  for (int32_t i = 0; i < region->ResSites.Count(); ++i) {
    const int32_t resource = region->ResSites.Keys().Get(i);
    // With 3 potential sites and 1 discovered, 2 are left. A resource whose discovered count has
    // reached or passed its potential is omitted, so each entry in the result is positive.
    const int32_t left = region->ResSites.Values().Get(i) - ValueOf(region->ResDiscovered, resource);
    if (left > 0) out.SetValue(resource, left, false, false);
  }
}

bool TRegionCmns::HasUndiscoveredResources(int32_t regionUID) const {
  TDoubleList undiscovered;
  GetUndiscoveredResources(regionUID, undiscovered);
  return undiscovered.Count() > 0;
}

int32_t TRegionCmns::PickUndiscoveredResource(int32_t regionUID) const {
  TDoubleList undiscovered;
  GetUndiscoveredResources(regionUID, undiscovered);
  if (undiscovered.Count() == 0) return -1;
  TRandomBag bag;
  // Keys are added without a weight, so the number of sites left does not influence the draw.
  for (int32_t i = 0; i < undiscovered.Count(); ++i) bag.Add(undiscovered.Keys().Get(i));
  return bag.Pick();
}

int32_t TRegionCmns::GetDiscoveredResource(int32_t regionUID, int32_t resourceUID) const {
  const TRegionCmn* region = Get(regionUID);
  return region ? ValueOf(region->ResDiscovered, resourceUID) : 0;
}

// This is the discovered count floored at zero, with -1 standing for no resource. Structures
// already using the sites are not subtracted; GetFreeResourceSites does that.
int32_t TRegionCmns::GetResourceLeft(int32_t regionUID, int32_t resourceUID) const {
  if (resourceUID == -1) return 0;
  return std::max(0, GetDiscoveredResource(regionUID, resourceUID));
}

int32_t TRegionCmns::PickDiscoveredResource(int32_t regionUID) const {
  const TRegionCmn* region = Get(regionUID);
  if (!region || region->ResDiscovered.Count() == 0) return -1;
  // The roll counts from 1, so one is taken off to get an index. The test for an empty list above
  // must stay ahead of it.
  return region->ResDiscovered.Keys().Get(Dice(region->ResDiscovered.Count()) - 1);
}

void TRegionCmns::DiscoverResource(int32_t regionUID, int32_t resourceUID) {
  // Adds one to the discovered count without comparing it with ResSites.
  if (TRegionCmn* region = Get(regionUID)) region->ResDiscovered.SetValue(resourceUID, 1, true, false);
}

int32_t TRegionCmns::CountResourceStrucs(int32_t regionUID, int32_t resourceUID, bool activeOnly) const {
  const TRegionCmn* region = Get(regionUID);
  if (!region) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < region->Structures.Count(); ++i) {
    TStructure* structure = region->Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    // Structures without a definition are passed over, and the rest match on the resource they
    // need.
    if (!def || def->ResourceNeed != resourceUID) continue;
    if (activeOnly && !structure->IsActive()) continue;
    ++count;
  }
  return count;
}

int32_t TRegionCmns::GetFreeResourceSites(int32_t regionUID, int32_t resourceUID) const {
  if (resourceUID == -1) return 0;
  // Inactive structures occupy a site too, hence the false. With 3 discovered sites and 2
  // structures, one of them inactive, 1 site is free.
  return std::max(0, GetDiscoveredResource(regionUID, resourceUID) - CountResourceStrucs(regionUID, resourceUID, false));
}

}  // namespace tolk
