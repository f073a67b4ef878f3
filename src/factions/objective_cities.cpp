// The faction's best objective cities: the candidates for a new capital, best first.
#include <algorithm>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/region_table.h"
#include "map/structure.h"

namespace tolk {

// Scans the objectives for the highest-scoring city region, and builds a ranked list by repeating
// that scan. Each round passes the list so far as the exclusions, so the next best region comes
// out.
TRegion* TFaction::FindBestObjectiveCity(const std::vector<TRegion*>* exclusions, bool noCapitals) {
  TRegion* best = nullptr;
  int32_t bestScore = 0;
  for (int32_t i = 0; i < Objectives.Count(); ++i) {
    const int32_t regionUID = Objectives.Keys().Get(i);
    TRegion* record = Regions->Fetch(regionUID, true);
    if (!record || record->GetLoyalty() < 50) continue;
    const TStructure* city = record->GetCity();
    if (!city) continue;
    if (exclusions && std::find(exclusions->begin(), exclusions->end(), record) != exclusions->end()) continue;
    if (noCapitals && CapitalRegions.HasKey(regionUID)) continue;
    // Half the city level is added in whole numbers: value 10 with level 5 scores 12. On a tie the
    // earlier objective stays.
    const int32_t score = Objectives.Values().Get(i) + city->Level / 2;
    if (!best || score > bestScore) {
      best = record;
      bestScore = score;
    }
  }
  return best;
}

// The list may end up shorter than count, and capitals are left out of it.
void TFaction::ListBestObjectiveCities(int32_t count, std::vector<TRegion*>& result) {
  result.clear();
  for (int32_t n = 0; n < count; ++n) {
    TRegion* next = FindBestObjectiveCity(&result, true);
    if (!next) return;
    result.push_back(next);
  }
}

}  // namespace tolk
