// What a region, or a list of regions, is worth to the computer opponent: its victory points, the objectives and capitals it holds, and the forts, depots and levels of its structures.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>

#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "map/structure.h"

namespace tolk {

namespace {

constexpr int32_t BlockedForGood = 2;
constexpr int32_t CapitalGrade = 3;
// Structures of ten levels or more in all make a region worth one more.
constexpr int32_t ManyLevels = 10;
// Factions of these kinds keep a record of the regions they value.
constexpr int32_t RecordingKindLimit = 2;

bool Objective(const TFaction& faction, int32_t regionUID) { return map_links::FactionIsObjective(faction, regionUID); }

// The objective grade one faction gives the region: 3 for one of its
// capitals, the grade of its objective value for an objective, else 0.
int32_t ObjectiveGrade(const TFaction& faction, int32_t regionUID) {
  if (region_rule_links::FactionHasCapital(faction, regionUID)) return CapitalGrade;
  if (Objective(faction, regionUID))
    return TRegionCmns::GetVPLevel(region_rule_links::FactionObjectiveValue(faction, regionUID));
  return 0;
}

}  // namespace

int32_t TRegionCmns::GetRegionAIValue(TFaction* faction, int32_t regionUID, bool allFactions) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common || common->BlockState == BlockedForGood || (RegionDefs && RegionDefs->IsWaterRegion(regionUID)))
    return 0;
  const int32_t vpGrade = GetVPLevel(common->VP);
  int32_t grade = 0;
  if (!allFactions) {
    if (faction) grade = ObjectiveGrade(*faction, regionUID);
  } else if (TFactions* factions = map_links::GameFactions()) {
    for (int32_t i = 0; i < map_links::FactionCount(*factions) && grade < CapitalGrade; ++i)
      if (const TFaction* other = map_links::FactionAt(*factions, i))
        grade = std::max(grade, ObjectiveGrade(*other, regionUID));
  }
  int32_t objectiveWeight = 150, vpWeight = 75;
  if (faction) region_rule_links::FactionAIWeights(*faction, objectiveWeight, vpWeight);
  int64_t value = static_cast<int64_t>(std::nearbyint(std::sqrt(static_cast<double>(vpGrade)))) +
                  static_cast<int64_t>(std::nearbyint(static_cast<double>(grade) * objectiveWeight /
                                                      std::max(1, vpWeight)));
  int64_t levels = 0;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    const TStructure* structure = common->Structures.Get(i);
    if (!structure || (!allFactions && structure->Faction != faction)) continue;
    if (structure->IsFort() && structure->Level >= 1) value += structure->Level;
    if (structure->IsDepot() && structure->Level >= 1) value += 1;
    levels += structure->Level;
  }
  if (levels >= ManyLevels) ++value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t TRegionCmns::GetRegionsAIValue(TFaction* faction, const TIntList& regions, bool allFactions) const {
  if (!faction) return 0;
  TListRegions* records = map_links::FactionRegions(*faction);
  if (!records) return 0;
  const bool create = map_links::FactionKind(*faction) < RecordingKindLimit;
  int64_t total = 0;
  for (const int32_t regionUID : regions)
    if (records->Fetch(regionUID, create)) total += GetRegionAIValue(faction, regionUID, allFactions);
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t TRegionCmns::GetRegionsAIValue(TFaction* faction, int32_t areaUID, bool allFactions) const {
  const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
  return area ? GetRegionsAIValue(faction, area->AIRegions, allFactions) : 0;
}

}  // namespace tolk
