// Structures of a region: a region's list of structures, its {StrucList} block, the duplicate rule and the list queries.
#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

#include "core/fields.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "definitions/structures.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"

namespace tolk {

namespace {

constexpr std::string_view ListTag = "StrucList";
constexpr std::string_view StructureListStructureTag = "Structure";
// The list of a region's structure blocks, kept from one region read to the
// next rather than made and freed for each region of every faction.
TKeptBlockList keptStructureBlocks;
// What TStructures::RecordListChanges gives. Never set back, not even for a new game: a walk that kept what it found
// under one count must not take a later count for it.
uint64_t recordListChanges = 0;

// What TStructureRecords found for one faction's list, under the count of changes it was found at. The list is
// named by its address only to find its entry again, never read through a stale entry: an entry is used only under
// the count it was found at, and every entry of an older count is dropped when one is found anew.
struct TFoundRecords {
  const TListRegions* Records;
  uint64_t Changes;
  std::vector<TStructureRecords::TPlace> Places;
};
std::vector<TFoundRecords> foundRecords;

// How many records ahead a walk over a faction's records asks for a record's list to be brought in. A faction holds
// a record for every region of the map and structures in few of them: such a walk was mostly the wait for each
// record's list to be brought in, to find it empty.
constexpr int32_t FoundRecordsAhead = 24;

}  // namespace

uint64_t TStructures::RecordListChanges() { return recordListChanges; }

void TStructures::NoteCountChange() const {
  if (recordList_) ++recordListChanges;
}

void TStructures::ItemRelease::operator()(TStructure* structure) const {
  if (owns) delete structure;
}

TStructures::TStructures(int32_t regionUID, bool ownsItems) : RegionUID(regionUID), ownsItems_(ownsItems) {}

TStructures::TStructures(int32_t regionUID, TRecordList) : RegionUID(regionUID), ownsItems_(true), recordList_(true) {}

// A list of references leaves the structures to their owning records. A record's list freed with structures left
// counts as a change.
TStructures::~TStructures() {
  if (!items_.empty()) NoteCountChange();
}

// ---- Saving ----

bool TStructures::Serialize(TextLines& list) const {
  TBlockWriter w = TBlockWriter::Appending(list);
  return Serialize(w);
}

bool TStructures::Serialize(TBlockWriter& w) const {
  w.Open(ListTag);
  w.Int(RegionUID);
  TBlockWriter nested = w.Inner();
  for (const auto& item : items_) item->Serialize(nested);
  w.Close(ListTag);
  return true;
}

bool TStructures::UnSerialize(const BlockLines& list) {
  try {
    const TBlockOwner owner{"TStructures.UnSerialize", "Struc List of Rgn UID:", RegionUID, ""};
    if (!CheckBlockFrame(list, ListTag, owner)) return false;
    TBlockReader r(list);
    int32_t* const regionUID[] = {&RegionUID};
    r.Ints(regionUID);
    TLentBlockList lent(keptStructureBlocks);
    std::vector<BlockLines>& blocks = lent.Blocks();
    NestedBlocksInto(blocks, list, StructureListStructureTag, r.Position(), nullptr);
    for (const BlockLines& block : blocks) {
      std::unique_ptr<TStructure> structure = TStructure::Create(this, block);
      if (structure) AddStruc(std::move(structure), true);
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TStructures.UnSerialize", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

// ---- Contents ----

TStructure* TStructures::Get(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

bool TStructures::AddStruc(std::unique_ptr<TStructure> structure, bool logRefusal) {
  if (!structure) return true;
  const bool duplicate = GetStrucByDef(structure->DefUID) != nullptr;
  if (duplicate && !structure->CanDuplicate()) {
    if (logRefusal)
      WriteLog({"TStructure.AddStruc", "A structure of kind", structure->DefUID, "is already in the region of UID",
                RegionUID, "and don't accepts duplicates."},
               LogError);
    return true;
  }
  if (!ownsItems_) {
    // Only a record's own list takes structures: the refusal is logged and
    // frees the structure.
    Add(std::move(structure));
    return true;
  }
  structure->Structures = this;
  items_.emplace_back(structure.release(), ItemRelease{true});
  NoteCountChange();
  if (RegionUID != -1) {
    if (TRegionCmns* commons = map_links::GameRegionCommons()) commons->Update(RegionUID, RegionUpdateStructures);
  }
  return true;
}

int32_t TStructures::Add(std::unique_ptr<TStructure> structure) {
  if (!structure) return -1;
  if (!ownsItems_) {
    // The structure would have no owner left: it is freed with the refusal.
    WriteLog({"TStructures.Add", "Struc List of Rgn UID:", RegionUID, "holds references only, structure (UID):",
              structure->UID, "refused"},
             LogError);
    return -1;
  }
  TStructure* raw = structure.release();
  items_.emplace_back(raw, ItemRelease{true});
  NoteCountChange();
  return Count() - 1;
}

int32_t TStructures::Add(TStructure* structure) {
  if (!structure) return -1;
  if (ownsItems_) {
    // Taking a reference into an owning list would free someone else's structure.
    WriteLog({"TStructures.Add", "Struc List of Rgn UID:", RegionUID, "owns its structures, reference (UID):",
              structure->UID, "refused"},
             LogError);
    return -1;
  }
  items_.emplace_back(structure, ItemRelease{false});
  return Count() - 1;
}

bool TStructures::Remove(const TStructure* structure) {
  auto it = std::find_if(items_.begin(), items_.end(), [structure](const auto& item) { return item.get() == structure; });
  if (it == items_.end()) return false;
  items_.erase(it);
  NoteCountChange();
  return true;
}

std::unique_ptr<TStructure> TStructures::Extract(const TStructure* structure) {
  if (!ownsItems_) return nullptr;
  auto it = std::find_if(items_.begin(), items_.end(), [structure](const auto& item) { return item.get() == structure; });
  if (it == items_.end()) return nullptr;
  std::unique_ptr<TStructure> taken(it->release());
  items_.erase(it);
  NoteCountChange();
  taken->Structures = nullptr;
  return taken;
}

void TStructures::Clear() {
  if (!items_.empty()) NoteCountChange();
  items_.clear();
}

// ---- Lookups ----

TStructure* TStructures::GetStrucByUID(int32_t uid, bool silent) const {
  for (const auto& item : items_)
    if (item->UID == uid) return item.get();
  if (!silent) WriteLog({"TStructures.GetStrucByUID", "Struc UID", uid, "not found"}, LogCritical);
  return nullptr;
}

TStructure* TStructures::GetStrucByDef(int32_t defUID) const {
  for (const auto& item : items_)
    if (item->DefUID == defUID) return item.get();
  return nullptr;
}

TStructure* TStructures::GetHarbor() const {
  for (const auto& item : items_)
    if (item->IsHarbor()) return item.get();
  return nullptr;
}

TStructure* TStructures::GetFort() const {
  for (const auto& item : items_)
    if (item->IsFort()) return item.get();
  return nullptr;
}

TStructure* TStructures::GetCity() const {
  for (const auto& item : items_)
    if (item->IsCity()) return item.get();
  return nullptr;
}

TStructure* TStructures::GetDepot() const {
  for (const auto& item : items_)
    if (item->IsDepot()) return item.get();
  return nullptr;
}

TStructure* TStructures::GetCityScapeStruc() const {
  for (const auto& item : items_)
    if (item->IsInCityScape()) return item.get();
  return nullptr;
}

TStructure* TStructures::GetExclusiveStruc() const {
  for (const auto& item : items_)
    if (item->IsExclusive()) return item.get();
  return nullptr;
}

TStructure* TStructures::GetMainStruc() const {
  if (TStructure* fort = GetFort()) return fort;
  if (TStructure* city = GetCity()) return city;
  if (TStructure* depot = GetDepot()) return depot;
  return Get(0);
}

TStructure* TStructures::GetHighestSubKind4() const {
  TStructure* best = nullptr;
  for (const auto& item : items_)
    if (item->IsSubKind4() && (!best || item->DefUID > best->DefUID)) best = item.get();
  return best;
}

// ---- Tests and counts ----

bool TStructures::HasStrucOfKind(int32_t kind) const {
  for (const auto& item : items_)
    if (item->GetKind() == kind) return true;
  return false;
}

bool TStructures::HasAttribute(std::string_view tag, bool completedOnly) const {
  for (const auto& item : items_)
    if ((!completedOnly || item->IsCompleted()) && item->HasAttribute(tag)) return true;
  return false;
}

bool TStructures::HasAnyAttribute(std::string_view tags, bool completedOnly) const {
  for (const std::string_view tag : WordFields(tags, '|'))
    if (HasAttribute(tag, completedOnly)) return true;
  return false;
}

int32_t TStructures::GetMaxAttributeValue(std::string_view tag, bool completedOnly) const {
  int32_t best = INT32_MIN;
  for (const auto& item : items_)
    if (!completedOnly || item->IsCompleted()) best = std::max(best, item->GetAttributeValue(tag));
  return best;
}

TStructure* TStructures::ListStrucsWithAttribute(std::string_view tag, std::vector<TStructure*>& out,
                                                 bool completedOnly) const {
  TStructure* last = nullptr;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    TStructure* s = it->get();
    if ((completedOnly && !s->IsCompleted()) || !s->HasAttribute(tag)) continue;
    out.push_back(s);
    last = s;
  }
  return last;
}

TStructure* TStructures::ListStrucsWithAnyAttribute(std::string_view tags, std::vector<TStructure*>& out,
                                                    bool completedOnly) const {
  TStructure* last = nullptr;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    TStructure* s = it->get();
    if ((completedOnly && !s->IsCompleted()) || !s->HasAnyAttribute(tags)) continue;
    out.push_back(s);
    last = s;
  }
  return last;
}

int32_t TStructures::CountInCountrySide() const {
  return static_cast<int32_t>(
      std::count_if(items_.begin(), items_.end(), [](const auto& item) { return item->IsInCountrySide(); }));
}

int32_t TStructures::CountSubKind(int32_t subKind) const {
  return static_cast<int32_t>(std::count_if(items_.begin(), items_.end(), [subKind](const auto& item) {
    const TStrucDef* def = item->GetDef();
    return def && def->SubKind == subKind;
  }));
}

// ---- The records holding structures ----

bool TStructureRecords::Stands(const TListRegions& records, const TPlace& place) {
  return records.Get(place.Index) == place.Record && place.Record->Structures.Count() > 0;
}

const std::vector<TStructureRecords::TPlace>& TStructureRecords::Of(const TListRegions& records) {
  const uint64_t changes = recordListChanges;
  for (const TFoundRecords& entry : foundRecords) {
    if (entry.Records == &records && entry.Changes == changes &&
        std::all_of(entry.Places.begin(), entry.Places.end(), [&](const TPlace& place) { return Stands(records, place); }))
      return entry.Places;
  }
  // Found anew. The entries of older counts are of no use any more (their lists may be gone): they are dropped
  // with the list's own.
  std::erase_if(foundRecords,
                [&](const TFoundRecords& entry) { return entry.Changes != changes || entry.Records == &records; });
  TFoundRecords* found = &foundRecords.emplace_back(TFoundRecords{&records, changes, {}});
  for (int32_t r = 0; SkipToHolding(records, r); ++r) found->Places.push_back({r, records.Get(r)});
  return found->Places;
}

bool TStructureRecords::SkipToHolding(const TListRegions& records, int32_t& r) {
  const int32_t count = records.Count();
  for (; r < count; ++r) {
    records.PrefetchMember(r + FoundRecordsAhead, &TRegion::Structures);
    if (records.Get(r)->Structures.Count() > 0) return true;
  }
  return false;
}

}  // namespace tolk
