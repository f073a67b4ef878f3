// A faction's own record of a region and the faction's list of them: starting state, storage, accessors and setters.
#include "map/region.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>

#include "core/fields.h"
#include "core/freed_blocks.h"
#include "core/log.h"
#include "core/uids.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Asks the game's shared state to rebuild the region's summaries.
void RequestCommonUpdate(int32_t regionUID, int32_t flags) {
  if (TRegionCmns* commons = map_links::GameRegionCommons()) commons->Update(regionUID, flags);
}

// The colonial penetration a region restarts from when it leaves the fully
// penetrated states for status 1, 2 or 4; -1 for any other status.
int32_t RestartPenetration(int32_t status) {
  switch (status) {
    case 1: return colMinCPOtherProtec;
    case 2: return colMinCPOtherColo;
    case 4: return colMinCPOtherDomi;
    default: return -1;
  }
}

// The least penetration of a colonial area's capital region for status 1, 2
// or 4; -1 for any other status.
int32_t CapitalPenetration(int32_t status) {
  switch (status) {
    case 1: return colMinCPCapitalProtec;
    case 2: return colMinCPCapitalColo;
    case 4: return colMinCPCapitalDomi;
    default: return -1;
  }
}

// The position of the list's record of the region, or -1. The records stand
// in ascending order of distinct UIDs (Add refuses a second record of a
// region and puts each in its place), so a record standing at the position
// of its own UID is the only one of that UID and the one the search would
// find: a faction holding a record of every region is answered at once, and
// any other list falls back on the search.
int32_t ListRegionsIndexOf(const TListRegions& list, int32_t regionUID) {
  if (regionUID >= 0 && regionUID < list.Count() && list.Get(regionUID)->UID == regionUID) return regionUID;
  return list.FastFind(regionUID);
}

}  // namespace

namespace {

// The memory of freed records, for the next record made.
constinit TFreedBlocks freedRecords(sizeof(TRegion));

// How many records' memory is asked of the system at once when no freed
// record's is left: a game's first rebuild makes a whole map's records of
// every faction, and asking for each alone cost the system allocator's
// search and its bookkeeping of each block. The blocks not yet used wait on
// the list of freed records, which keeps them, as it keeps every record's,
// for the rest of the program.
constexpr std::size_t RecordsAskedAtOnce = 16;

// Memory for one more record, from a fresh run of RecordsAskedAtOnce records
// whose other blocks go to the list of freed records. (Out of line: it runs
// once for a run of records, and the records' operator new stays small.)
[[gnu::noinline]] void* RecordFromFreshRun() {
  static_assert(sizeof(TRegion) % alignof(TRegion) == 0, "the blocks of a run must each be aligned as a record");
  char* run = static_cast<char*>(::operator new(sizeof(TRegion) * RecordsAskedAtOnce));
  // The last blocks are given first, so that records made one after the
  // other take the run's blocks in their order.
  for (std::size_t i = RecordsAskedAtOnce - 1; i > 0; --i) freedRecords.KeepUnused(run + i * sizeof(TRegion));
  return run;
}

}  // namespace

void* TRegion::operator new(std::size_t size) {
  // A run's blocks are kept for good; in a build that gives every record
  // memory of its own (or for a class of another size) each is asked alone.
  if (TFreedBlocks::Keeps && size == sizeof(TRegion) && !freedRecords.HasBlocks()) return RecordFromFreshRun();
  return freedRecords.Take(size);
}

void TRegion::operator delete(void* block, std::size_t size) noexcept { freedRecords.Give(block, size); }

bool TRegion::KeepsFreedMemory() { return TFreedBlocks::Keeps; }

// The starting state of a record: no control, no harbour worked out, both
// supply caches and the display-name cache empty, no colonial claim
// (status -1, penetration 0), and the production cache marked as not
// computed. The name is the region's own.
TRegion::TRegion(int32_t uid, TListRegions* owner) : Owner(owner), Structures(uid, TStructures::TRecordList{}) {
  UID = uid;
  AssetsProdCache.Money = CacheNotComputed;
  // Without a region table (a tool, a test) the record simply has no name yet.
  if (RegionDefs) {
    if (const TRegionDef* def = RegionDefs->Get(uid)) Name = def->Name;
  }
}

// Structures go with the record; the stacks belong to the faction.
TRegion::~TRegion() = default;

// ---- Accessors ----

TFaction* TRegion::GetFaction() const { return Owner ? Owner->Faction : nullptr; }

TRegionDef* TRegion::GetDef() const { return RegionDefs ? RegionDefs->Get(UID) : nullptr; }

TRegionCmn* TRegion::GetCommon() const {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->Get(UID) : nullptr;
}

std::string TRegion::GetName() const {
  const TRegionDef* def = GetDef();
  return def ? def->Name : std::string();
}

bool TRegion::IsEmpty(bool countStacks) const {
  if (Structures.Count() > 0 || (countStacks && !Groups.empty()) || Control != 0 || GetLoyalty() > 0 || ColonialPen != 0 ||
      AirRecoMod != 0)
    return false;
  const TFaction* faction = GetFaction();
  return !faction || !map_links::FactionHasRgnDecisionIn(*faction, UID);
}

bool TRegion::HasStructures() const { return Structures.Count() > 0; }

TStructure* TRegion::GetHarbor() const { return Structures.GetHarbor(); }

TStructure* TRegion::GetCity() const { return Structures.GetCity(); }

TStructure* TRegion::GetDepot() const { return Structures.GetDepot(); }

TStructure* TRegion::GetFort() const { return Structures.GetFort(); }

TStructure* TRegion::GetCityScapeStruc() const { return Structures.GetCityScapeStruc(); }

TStructure* TRegion::GetStrucByDef(int32_t defUID) const { return Structures.GetStrucByDef(defUID); }

int32_t TRegion::CountSubKind1() const { return Structures.CountSubKind(1); }

int32_t TRegion::CountSubKind2() const { return Structures.CountSubKind(2); }

int32_t TRegion::CountSubKind3() const { return Structures.CountSubKind(3); }

bool TRegion::AddStruc(std::unique_ptr<TStructure> structure) {
  return Structures.AddStruc(std::move(structure), true);
}

void TRegion::RemoveStruc(TStructure* structure) {
  Structures.Remove(structure);
  RequestCommonUpdate(UID, RegionUpdateStructures);
}

TTradeAreaInfo* TRegion::GetTradeAreaInfo() const {
  const TRegionDef* def = GetDef();
  return def ? def->TradeAreaInfo : nullptr;
}

bool TRegion::IsObjective() const {
  const TFaction* faction = GetFaction();
  return faction && map_links::FactionIsObjective(*faction, UID);
}

// ---- Setters ----

void TRegion::SetControl(int32_t value) {
  if (value != Control) Control = Clamp(value, 0, 100);
}

void TRegion::SetLoyalty(int32_t value) {
  if (value != Loyalty) Loyalty = Clamp(value, -1, 100);
}

void TRegion::SetAirRecoMod(int32_t value) {
  if (value != AirRecoMod) AirRecoMod = std::max(value, 0);
}

void TRegion::SetEntrenchPts(int32_t value) {
  if (value != EntrenchPts) EntrenchPts = std::max(value, 0);
}

void TRegion::SetEntrenchPtsStruct(int32_t value) {
  if (value != EntrenchPtsStruct) EntrenchPtsStruct = std::max(value, 0);
}

void TRegion::SetAIInterest(int32_t value) { AIInterest = value; }

void TRegion::SetColonialPen(int32_t value) {
  if (value == ColonialPen) return;
  ColonialPen = Clamp(value, 0, ColonialPenFull);
  TFaction* faction = GetFaction();
  if (ColonialPen == ColonialPenFull && faction && !map_links::FactionIsLoading(*faction))
    ColStatus = map_links::FactionIsNationalRegion(*faction, UID) ? 6 : 5;
  if (ColStatus > 0) RequestCommonUpdate(UID, RegionUpdateStructures);
}

void TRegion::SetColStatus(int32_t value) {
  if (value == ColStatus) return;
  const int32_t old = ColStatus;
  ColStatus = Clamp(value, ColStatusMin, ColStatusMax);
  if (ColStatus > 4) ColonialPen = ColonialPenFull;
  if (old > 4) {
    const int32_t restart = RestartPenetration(ColStatus);
    if (restart >= 0) ColonialPen = restart;
  }
  if (map_links::ColonialAreaCapital(UID) == UID) {
    const int32_t least = CapitalPenetration(ColStatus);
    if (least >= 0) ColonialPen = std::max(ColonialPen, least);
  }
  TFaction* faction = GetFaction();
  if (ColStatus == ColStatusMax && faction && map_links::HostIsProcessing() &&
      !map_links::FactionIsLoading(*faction) && !map_links::FactionIsNationalRegion(*faction, UID))
    map_links::FactionAddNationalRegion(*faction, UID);
  if (ColStatus >= 0) RequestCommonUpdate(UID, RegionUpdateStructures);
}

// ---- The faction's list of records ----

TListRegions::TListRegions(TFaction* faction) : Faction(faction) {}

TListRegions::~TListRegions() = default;

int32_t TListRegions::Add(std::unique_ptr<TRegion> region) {
  if (!region) return -1;
  const int32_t uid = region->UID;
  // A second record of a region would hide one of the two from every look-up.
  if (ListRegionsIndexOf(*this, uid) >= 0) {
    WriteLog({"TListRegions.Add", "A record of the region is already listed (UID):", uid}, LogError);
    return -1;
  }
  region->Owner = this;
  // Put in its place at once: sorting the whole list after each record that
  // comes out of order made reading a faction's records grow with their square.
  return InsertByUID(std::move(region));
}

void TListRegions::Remove(TRegion* region) {
  if (!region) return;
  const int32_t index = ListRegionsIndexOf(*this, region->UID);
  if (index >= 0 && Get(index) == region) Delete(index);
}

TRegion* TListRegions::FetchSearched(int32_t regionUID, bool create) {
  try {
    const int32_t index = ListRegionsIndexOf(*this, regionUID);
    if (index >= 0) return Get(index);
    if (!create) return nullptr;
    // Only regions of the map have records; a record of any other number
    // would answer every question about its region with nothing.
    if (regionUID < 0 || (RegionDefs && regionUID >= RegionDefs->Count())) {
      WriteLog({"TRegion.Fetch", "Unable to create region (UID):", regionUID}, LogError);
      return nullptr;
    }
    // The search above found no record of the region, and a new record holds
    // this list as its owner already: it goes straight to its place, whose
    // position the insertion gives, without Add searching the list for it
    // twice more.
    const int32_t created = InsertByUID(std::make_unique<TRegion>(regionUID, this));
    if (created < 0) {
      WriteLog({"TRegion.Fetch", "Unable to create region (UID):", regionUID}, LogCritical);
      return nullptr;
    }
    return Get(created);
  } catch (const std::exception& e) {
    WriteLog({"TListRegions.Fetch", "Exception caught:", e.what()}, LogCritical);
    return nullptr;
  }
}

void TListRegions::MakeMissing(int32_t count) {
  // Fetch makes records of regions of the map only (and logs any other):
  // those are left to it.
  if (RegionDefs) count = std::min(count, RegionDefs->Count());
  Items made;
  const int32_t listed = Count();
  // At most one record for each region not listed yet.
  if (count > listed) made.reserve(static_cast<size_t>(count - listed));
  int32_t next = 0;  // the first record not below the regions already passed
  for (int32_t uid = 0; uid < count; ++uid) {
    while (next < listed && Get(next)->UID < uid) ++next;
    if (next < listed && Get(next)->UID == uid) continue;
    made.push_back(std::make_unique<TRegion>(uid, this));
  }
  // Inserting each record alone shifted the records after it: making a
  // faction's records of a whole map grew with the square of its size.
  if (!made.empty()) InsertSortedByUID(std::move(made));
}

void TListRegions::FetchNeighbors() {
  std::vector<int32_t> touched;
  for (int32_t i = 0; i < Count(); ++i)
    if (!Get(i)->IsEmpty()) touched.push_back(Get(i)->UID);
  // The missing records are made as Fetch with create would make them, each
  // when its region is first met (the record's making may log), but put in
  // their places together at the end: put one by one, each shifted the
  // records after it. A region met again is found among those made already.
  Items made;
  std::vector<char> isMade;
  for (const int32_t uid : touched) {
    const TRegion* region = Fetch(uid, false);
    const TRegionDef* def = region ? region->GetDef() : nullptr;
    if (!def) continue;
    for (const auto& link : def->Links) {
      const int32_t linked = link->RegionUID;
      if (Fetch(linked, false)) continue;
      if (linked < 0 || (RegionDefs && linked >= RegionDefs->Count())) {
        WriteLog({"TRegion.Fetch", "Unable to create region (UID):", linked}, LogError);
        continue;
      }
      const auto slot = static_cast<size_t>(linked);
      if (slot >= isMade.size()) isMade.resize(slot + 1, 0);
      if (isMade[slot]) continue;
      isMade[slot] = 1;
      made.push_back(std::make_unique<TRegion>(linked, this));
    }
  }
  if (made.empty()) return;
  std::sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a->UID < b->UID; });
  InsertSortedByUID(std::move(made));
}

bool TListRegions::HasStrucNamed(std::string_view name) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TStructures& structures = Get(i)->Structures;
    for (int32_t j = 0; j < structures.Count(); ++j)
      if (structures.Get(j)->Name == name) return true;
  }
  return false;
}

}  // namespace tolk
