// Changes of a region's loyalty under the loyalty rule, in the per-faction and the simple two-sided model: a change balanced against another faction, the effect of capturing a city, and the loyalty summaries of an area.
#include <algorithm>
#include <cstdint>
#include <exception>

#include "core/log.h"
#include "core/random.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Loyalty the captor of a city gains in its region and in each neighbouring region.
constexpr int32_t CityRegionGain = 2;
constexpr int32_t CityNeighbourGain = 1;
// Per victory point of a captured city's region: in the region, in its
// Grand Area and in every other region holding victory points.
constexpr int32_t PerVPRegionGain = 2;
constexpr int32_t PerVPAreaGain = 1;
constexpr int32_t PerVPOtherGain = 2;

// Gives -1 when no Grand Area is found, and ScaledChange passes that value on to the coefficient
// lookup as it is.
int32_t GrandAreaUID(int32_t regionUID) {
  const TArea* area = Areas ? Areas->GetGrandArea(regionUID) : nullptr;
  return area ? area->UID : -1;
}

TRegion* RegionLoyaltyChangesRecordOf(TFaction& faction, int32_t regionUID, bool create) {
  TListRegions* records = map_links::FactionRegions(faction);
  return records ? records->Fetch(regionUID, create) : nullptr;
}

// The change scaled by the faction's coefficient for the region's Grand Area.
int32_t ScaledChange(const TFaction& faction, int32_t regionUID, int32_t amount) {
  const int32_t coefficient = region_rule_links::FactionLoyaltyCoeff(faction, GrandAreaUID(regionUID));
  // The division is done in double so that the fraction reaches RandomRound: an amount of 1 at
  // coefficient 50 arrives as 0.5, where whole-number division would already have made it 0.
  return RandomRound(static_cast<double>(amount) * coefficient / 100.0);
}

}  // namespace

// Moves one number in the simple model and two records in the per-faction one, where a second
// faction takes the opposite change. The condition onlyWhereLoyal is read in the per-faction model
// alone.
void TRegionCmns::ChangeLoyalty(TFaction* faction, int32_t regionUID, bool onlyWhereLoyal, int32_t amount) {
  // A zero amount does occur: ConvertLoyalties passes one in the simple model when a police
  // ability has nothing to push.
  if (!map_links::GameLoyaltyRule() || amount == 0) return;
  if (RegionDefs && RegionDefs->IsWaterRegion(regionUID)) return;
  TRegionCmn* common = Get(regionUID);
  if (!common) return;
  try {
    if (rulSimpleLoyalty) {
      // -1 marks a region without a loyalty value. Going on would turn it into a real one: -1 plus
      // a gain of 3 would be stored as 2.
      if (common->GetLoyalty() == -1) return;
      if (!faction) {
        if (FullDebug) WriteLog({"TRegionCmns.ChangeLoyalty", "Unknown faction"}, LogWarning);
      } else if (const int32_t side = map_links::FactionSide(*faction); side != -1) {
        const int32_t g = ScaledChange(*faction, regionUID, amount);
        // The shared number is side 0's loyalty, and side 1 reads it as 100 minus it, so a gain
        // for side 1 lowers it. With 60 stored and a gain of 5 for side 1, 55 is stored and side
        // 1's loyalty goes from 40 to 45.
        const int32_t shared = common->GetLoyalty() + (side == 0 ? g : -g);
        common->SetLoyalty(std::clamp(shared, 0, 100));
      }
    } else if (faction) {
      const int32_t c = ScaledChange(*faction, regionUID, amount);
      TRegion* record = RegionLoyaltyChangesRecordOf(*faction, regionUID, true);
      if (record && record->Loyalty != -1 && (!onlyWhereLoyal || record->Loyalty > 0)) {
        const int32_t before = record->Loyalty;
        // The balancing below uses before - after, not c, so that the other faction pays only for
        // what was really gained: at 95 with c = 10 the record stops at 100 and the other faction
        // loses 5.
        const int32_t after = std::clamp(before + c, 0, 100);
        record->SetLoyalty(after);
        Update(regionUID, RegionUpdateStructures);
        // What the faction gained another loses, and the other way round, so
        // that the shares of the region keep their sum.
        TFaction* other = PickLoyaltyFaction(regionUID, map_links::FactionUID(*faction));
        if (!other) other = region_rule_links::RebelFaction();
        // When the rebels are themselves the faction being changed, the fallback returns the same
        // faction. Balancing it against itself would undo the change: 40 raised to 45 would go
        // back to 40.
        if (other && other != faction)
          if (TRegion* balanced = RegionLoyaltyChangesRecordOf(*other, regionUID, true))
            balanced->SetLoyalty(std::clamp(balanced->Loyalty + before - after, 0, 100));
      }
    }
    // Reached in both models, and in the per-faction one after the balancing, which the update
    // inside the branch comes before.
    Update(regionUID, RegionUpdateStructures);
  } catch (const std::exception& e) {
    // The exception ends here, so a caller looping over regions goes on to the next one. Loyalty
    // already set before the throw is not rolled back.
    WriteLog({"TRegionCmns.ChangeLoyalty", "Exception caught:", e.what(), "in region", regionUID, common->Name},
             LogError);
  }
}

void TRegionCmns::ChangeLoyaltyInRegions(TFaction* faction, const TIntList& regions, bool onlyWhereLoyal,
                                         int32_t amount) {
  if (!map_links::GameLoyaltyRule()) return;
  for (const int32_t regionUID : regions) ChangeLoyalty(faction, regionUID, onlyWhereLoyal, amount);
}

void TRegionCmns::LoyaltyOnCaptureCity(TFaction* faction, int32_t regionUID) {
  if (!map_links::GameLoyaltyRule() || !faction) return;
  // Fetched outside the try because the handler below also reads it, and it can be null there.
  TRegionCmn* common = Get(regionUID);
  try {
    TRegion* record = RegionLoyaltyChangesRecordOf(*faction, regionUID, false);
    if (!record || !common) {
      WriteLog({"TRegionCmns.LoyaltyOnCaptureCity", "Unknown region", regionUID}, LogError);
      return;
    }
    const TArea* grandArea = Areas ? Areas->GetGrandArea(regionUID) : nullptr;
    if (!grandArea) {
      WriteLog({"TRegionCmns.LoyaltyOnCaptureCity", "Unknown GrandArea", GrandAreaUID(regionUID)}, LogError);
      return;
    }
    if (record->GetCity()) {
      ChangeLoyalty(faction, regionUID, false, CityRegionGain);
      // Has to come before the loop, which walks the Neighbors list.
      record->UpdateNeighbors(true);
      for (TRegion* neighbour : record->Neighbors) ChangeLoyalty(faction, neighbour->UID, false, CityNeighbourGain);
    }
    if (common->VP > 0) {
      WriteLog({"LoyaltyOnCaptureCity", "Region", common->Name, "belong to GrandArea", grandArea->Name},
               LogReporting);
      TIntList vpRegions;
      GetVPRegionsOnMap(vpRegions);
      // Each point is applied by itself, so VP 3 makes three changes of 2 in the region, each
      // scaled and rounded separately, and not one of 6. The region's own gain comes first and
      // needs no prior loyalty, so it can lift a region from 0 before the loyal-only pass over the
      // Grand Area.
      for (int32_t point = 0; point < common->VP; ++point) {
        ChangeLoyalty(faction, regionUID, false, PerVPRegionGain);
        ChangeLoyaltyInRegions(faction, *grandArea, true, PerVPAreaGain);
        // Only the captured region is left out. Another victory point region on the Grand Area's
        // list gets both gains, 1 + 2 = 3 per point before scaling.
        for (const int32_t other : vpRegions)
          if (other != regionUID) ChangeLoyalty(faction, other, true, PerVPOtherGain);
      }
    }
  } catch (const std::exception& e) {
    WriteLog({"TRegionCmns.LoyaltyOnCaptureCity", "Exception caught:", e.what(), "in region", regionUID,
              common ? common->Name : std::string()},
             LogError);
  }
}

// Sums the shared number over an area as weighted points for side 0 (loyal) and side 1 (disloyal).
// Both results are zeroed before the checks, so a failed call yields 0 and 0.
void TRegionCmns::GetLoyaltyPoints(int32_t areaUID, int32_t& loyal, int32_t& disloyal) const {
  loyal = 0;
  disloyal = 0;
  if (!rulSimpleLoyalty) {
    WriteLog({"TRegionCmns.GetLoyaltyPoints", "Not in simple loyalty"}, LogCritical);
    return;
  }
  const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
  if (!area) {
    WriteLog({"TRegionCmns.GetLoyaltyPoints", "Unknown area", areaUID}, LogCritical);
    return;
  }
  for (const int32_t regionUID : *area) {
    TRegionCmn* common = Get(regionUID);
    if (!common) continue;
    const int32_t shared = common->GetLoyalty();
    if (shared == -1) continue;
    const TStructure* city = GetCity(regionUID);
    // A region without a city weighs as one with a level 1 city. A level 3 city at development
    // level 2 weighs 3 + 2 * 2 = 7, so a shared loyalty of 60 adds 420 loyal and 280 disloyal
    // points.
    const int32_t weight = (city ? city->Level : 1) + 2 * common->GetDevLevel();
    loyal += weight * shared;
    disloyal += weight * (100 - shared);
  }
}

// Works under either loyalty rule, since TRegion::GetLoyalty picks the model. The results are
// written only once both area and faction are found; before that the caller's values stay
// untouched.
void TRegionCmns::GetLoyaltyInfos(int32_t factionUID, int32_t areaUID, int32_t& highestRegionUID,
                                  int32_t& lowestRegionUID, double& average, int32_t& highest,
                                  int32_t& lowest) const {
  const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
  if (!area) {
    WriteLog({"TRegionCmns.GetLoyaltyInfos", "Unknown area", areaUID}, LogCritical);
    return;
  }
  TFaction* faction = map_links::FactionByUID(factionUID, true);
  if (!faction) return;
  // If no region counts, these stay -1, which tells an empty result from a true loyalty of 0.
  highestRegionUID = -1;
  lowestRegionUID = -1;
  highest = 0;
  lowest = 0;
  int64_t sum = 0;
  int32_t count = 0;
  for (const int32_t regionUID : *area) {
    const TRegion* record = RegionLoyaltyChangesRecordOf(*faction, regionUID, false);
    if (!record) continue;
    const int32_t loyalty = record->GetLoyalty();
    if (loyalty == -1) continue;
    // The first counted region sets both extremes; otherwise lowest would stay at its initial 0.
    // The comparisons are strict, so on a tie the earlier region is kept: for 40, 70, 40 the
    // lowest is the first.
    if (count == 0 || loyalty < lowest) {
      lowest = loyalty;
      lowestRegionUID = regionUID;
    }
    if (count == 0 || loyalty > highest) {
      highest = loyalty;
      highestRegionUID = regionUID;
    }
    sum += loyalty;
    ++count;
  }
  // Dividing by at least 1 gives an average of 0 when nothing was counted, where 0.0 / 0 would
  // give NaN.
  average = static_cast<double>(sum) / std::max(1, count);
}

}  // namespace tolk
