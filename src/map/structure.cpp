// Structures of a region: the starting state of a structure and the storage of a region's list of structures.
#include "map/structure.h"

#include <algorithm>
#include <utility>

#include "core/log.h"

namespace tolk {

// Every field starts as declared: no UID, no definition, no owner, level 1,
// completed and switched off. The inputs count as paid until a production
// run says otherwise, so that a fresh structure is not reported as unpaid.
TStructure::TStructure(TStructures* list) : Structures(list) {}

TStructure::~TStructure() = default;

TStructures* TStructure::GetStructures() const { return Structures; }

void TStructures::ItemRelease::operator()(TStructure* structure) const {
  if (owns) delete structure;
}

TStructures::TStructures(int32_t regionUID, bool ownsItems) : RegionUID(regionUID), ownsItems_(ownsItems) {}

// A list of references leaves the structures to their owning records.
TStructures::~TStructures() = default;

TStructure* TStructures::Get(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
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
  return true;
}

void TStructures::Clear() { items_.clear(); }

}  // namespace tolk
