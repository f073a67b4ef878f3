// The end-of-turn entrenchment budget: stacks feed their faction's pools per region, the pools decay with the
// weather, and each stack pays upkeep for its level and may buy the next one.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/rounding.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t TrenchHarshWeatherCut = 2;  // percent, harshness 1
constexpr int32_t TrenchOtherWeatherCut = 2;  // percent, any other harshness
constexpr int32_t TrenchTerrainCut = 1;       // percent, except on the open terrains below
// A sheltered stack can rise from level 0 to 1 by buying, but no further; stacks in the open have
// no such fixed cap.
constexpr int32_t TrenchShelteredLevelCap = 1;
// Together with the limit below, the weight of a stack in the draw grows up to 2560 hits and stays
// the same beyond that.
constexpr int32_t TrenchHitsPerTicket = 10;
constexpr int32_t TrenchMaxTickets = 256;

// The points one faction's stacks brought to one region this turn, before they join the pools.
struct TrenchCollection {
  // Entries are found by this pointer, one per faction, and live only while a single region is
  // handled.
  TFaction* faction = nullptr;
  int32_t open = 0;
  int32_t sheltered = 0;
};

// Falls back to the number as text when the region has no definition, so log lines still name the
// place.
std::string TrenchRegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::to_string(regionUID);
}

bool TrenchTerrainSpared(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  // Without a definition the terrain is unknown, and the region takes the terrain cut like
  // ordinary ground.
  if (!def) return false;
  const int32_t terrain = def->GetTerrainType();
  return terrain == 0 || terrain == 5 || terrain == 29 || terrain == 32;
}

// The cut is rounded, not the result, so small amounts can escape it: 2 percent of 20 is 0.4,
// which rounds to 0, while 150 loses 3 and becomes 147.
int32_t LessPercent(int32_t value, int32_t percent) {
  return value - RoundHalfEven(static_cast<double>(value) * percent / 100.0);
}

// Pools stay within 32 bits: a sum past the limit stops there.
int32_t AddPoints(int32_t pool, int64_t points) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(pool) + points, INT32_MIN, INT32_MAX));
}

// Upkeep per hit is the sum of the levels from 1 up to the present one: level 3 with 100 hits
// costs 6 * 100 = 600 points, and level 0 costs nothing.
int64_t TrenchUpkeep(int32_t level, int32_t hits) {
  return static_cast<int64_t>(level) * (level + 1) / 2 * hits;
}

// This equals the upkeep of the next level plus one point per hit. At level 2 with 100 hits it is
// (3 * 4 / 2 + 1) * 100 = 700, against an upkeep of 600 at level 3.
int64_t TrenchPrice(int32_t level, int32_t hits) {
  return static_cast<int64_t>(hits) * ((static_cast<int64_t>(level) + 1) * (level + 2) / 2 + 1);
}

int32_t TrenchTickets(const TGroup& stack) {
  // Integer division drops the remainder: 95 hits give 9 tickets, and a stack under 10 hits gets
  // 0.
  return std::min(stack.GetTotalHits(false) / TrenchHitsPerTicket, TrenchMaxTickets);
}

// The highest and lowest level of one class of stacks (in the open or sheltered).
struct TrenchLevels {
  // -1 stands for "no stack noted yet", which works because Note treats a negative value as unset
  // and takes the first level for both fields.
  int32_t highest = -1;
  int32_t lowest = -1;
  void Note(int32_t level) {
    highest = highest < 0 ? level : std::max(highest, level);
    lowest = lowest < 0 ? level : std::min(lowest, level);
  }
  // Also true when nothing was noted, as both fields are then -1.
  bool IsLevel() const { return highest == lowest; }
};

}  // namespace


// Works region by region in three passes: collect the points of the land stacks, add them to each
// faction's pools, then spend the pools on levels. A last sweep lets the pools of deserted regions
// decay. Returns true without doing anything when rulNewTrench is off, and false after a caught
// exception, in which case regions already handled keep their changes.
bool THost::UpdateEntrenchments() {
  if (!rulNewTrench) return true;
  // Holds the latest stage reached, and is written to the log if an exception ends the step.
  std::string trace = "Init";
  try {
    HostLog({"Starting UpdateEntrenchments"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns& commons = *sim.RegionCmns;
    std::vector<TrenchCollection> met;
    std::vector<TGroup*> land;
    TRandomPntBag<TGroup> bag;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common) continue;
      met.clear();
      const std::string regionName = TrenchRegionName(regionUID);
      // Collection.
      for (int32_t i = 0; i < common->Groups->Count(); ++i) {
        TGroup* stack = common->Groups->Get(i);
        if (!stack || stack->GetKind() != LandKind) continue;
        TFaction* faction = stack->GetFaction();
        if (!faction) continue;
        auto found = std::find_if(met.begin(), met.end(), [&](const TrenchCollection& c) { return c.faction == faction; });
        // Insertion may move the vector's contents, so the iterator it returns replaces the old
        // one.
        if (found == met.end()) found = met.insert(met.end(), TrenchCollection{faction, 0, 0});
        trace = "CollectEntrenchmentPts in " + regionName;
        HostLog({"CollectEntrenchmentPts in ", regionName, " : ", stack->GetName(), stack->UID, faction->GetFactionName()},
                false, LogReporting);
        HostLog({"Begin GetEntrenchPts with ", stack->GetName()}, false, LogReporting);
        const int32_t points = stack->GetEntrenchWork();
        HostLog({"End GetEntrenchPts with ", stack->GetName()}, false, LogReporting);
        if (stack->IsSheltered())
          found->sheltered = AddPoints(found->sheltered, points);
        else
          found->open = AddPoints(found->open, points);
        HostLog({"TempRgnEntrenchPts = ", found->open}, false, LogReporting);
        HostLog({"TempStructEntrenchPts = ", found->sheltered}, false, LogReporting);
      }
      // With no land stacks here there is nothing to pool or spend; pools left behind are seen to
      // by the sweep after this loop.
      if (met.empty()) continue;
      // Pooling.
      const int32_t harshness = sim.Weather ? sim.Weather->GetRegionHarshness(regionUID) : 0;
      const int32_t weatherCut = harshness == 1 ? TrenchHarshWeatherCut : TrenchOtherWeatherCut;
      const bool terrainSpared = TrenchTerrainSpared(regionUID);
      for (TrenchCollection& c : met) {
        TRegion* record = c.faction->Regions->Fetch(regionUID, true);
        const std::string factionName = c.faction->GetFactionName();
        trace = "Before Decay in " + regionName;
        HostLog({"Before Decay in ", regionName, factionName}, false, LogReporting);
        HostLog({"EntrenchPtsStruct = ", record->EntrenchPtsStruct}, false, LogReporting);
        HostLog({"EntrenchPts     = ", record->EntrenchPts}, false, LogReporting);
        // The old pool decays before the new points join it, so this turn's work is reduced only
        // by the weather and terrain cuts below.
        record->DecayEntrenchments();
        HostLog({"After Decay, EntrenchPtsStruct reduced to ", record->EntrenchPtsStruct}, false, LogReporting);
        HostLog({"After Decay, EntrenchPts reduced to ", record->EntrenchPts}, false, LogReporting);
        // The cuts apply one after the other: 1000 points become 980 after weather, and on terrain
        // that is not spared 970, as 1 percent of 980 rounds to 10.
        c.open = LessPercent(c.open, weatherCut);
        c.sheltered = LessPercent(c.sheltered, weatherCut);
        HostLog({"After Weather, TempRgnEntrenchPts reduced to ", c.open}, false, LogReporting);
        HostLog({"After Weather, TempStructEntrenchPts reduced to ", c.sheltered}, false, LogReporting);
        if (!terrainSpared) {
          c.open = LessPercent(c.open, TrenchTerrainCut);
          c.sheltered = LessPercent(c.sheltered, TrenchTerrainCut);
          HostLog({"After Terrrain, TempRgnEntrenchPts reduced to ", c.open}, false, LogReporting);
          HostLog({"After Terrrain, TempStructEntrenchPts reduced to ", c.sheltered}, false, LogReporting);
        }
        HostLog({"Region.EntrenchPts in ", regionName, " for ", factionName, " = ", record->EntrenchPts, " + ", c.open},
                false, LogReporting);
        HostLog({"Region.EntrenchPtsStruct in ", regionName, " for ", factionName, " = ", record->EntrenchPtsStruct,
                 " + ", c.sheltered},
                false, LogReporting);
        record->SetEntrenchPts(AddPoints(record->EntrenchPts, c.open));
        record->SetEntrenchPtsStruct(AddPoints(record->EntrenchPtsStruct, c.sheltered));
        HostLog({"Region.EntrenchPts = ", record->EntrenchPts}, false, LogReporting);
        HostLog({"Region.EntrenchPtsStruct = ", record->EntrenchPtsStruct}, false, LogReporting);
        c.open = 0;
        c.sheltered = 0;
      }
      // Levels.
      for (TrenchCollection& c : met) {
        TRegion* record = c.faction->Regions->Fetch(regionUID, true);
        const std::string factionName = c.faction->GetFactionName();
        land.clear();
        TrenchLevels open, sheltered;
        // The faction's own stacks are gathered anew from its region record, and their levels are
        // noted before either round below changes them. The gain round therefore measures against
        // the levels from before any loss.
        for (TGroup* stack : record->Groups) {
          if (!stack || stack->GetKind() != LandKind) continue;
          land.push_back(stack);
          (stack->IsSheltered() ? sheltered : open).Note(stack->Entrenchment);
        }
        HostLog({"Rgn trench level Min : ", open.lowest, " Max : ", open.highest}, false, LogReporting);
        // Both rounds draw from the bag until it is empty, so it has to be filled again for the
        // second one. Larger stacks hold more tickets and thus tend to reach the pool earlier.
        const auto fillBag = [&] {
          bag.Clear();
          for (TGroup* stack : land) bag.Add(stack, false, TrenchTickets(*stack));
        };
        // A round goes on while either pool has a point left. Once both are spent it stops, and
        // stacks not yet drawn neither pay nor change level.
        const auto poolsHold = [&] { return record->EntrenchPts >= 1 || record->EntrenchPtsStruct >= 1; };
        trace = "--Loss trench Level--";
        HostLog({"--Loss trench Level--"}, false, LogReporting);
        fillBag();
        while (bag.Count() > 0 && poolsHold()) {
          // The pick has to take the stack out of the bag: nothing else in the loop empties it,
          // and stacks at level 0 would not drain the pools either.
          TGroup* stack = bag.Pick(true, true);
          const bool inStructure = stack->IsSheltered();
          const int64_t upkeep = TrenchUpkeep(stack->Entrenchment, stack->GetTotalHits(false));
          const int32_t pool = inStructure ? record->EntrenchPtsStruct : record->EntrenchPts;
          HostLog({factionName, " - ", stack->GetName(), " has ", upkeep, " of TrenchConsumption and ", regionName,
                   " has ", pool},
                  false, LogReporting);
          // A stack that cannot be kept up loses one level, and the pool is not charged, so what
          // is left can still serve a smaller stack drawn later.
          if (pool < upkeep) {
            stack->AddEntrenchment(-1);
            HostLog({stack->GetName(), inStructure ? " has lost a level in a structure of " : " has lost a level in ",
                     regionName},
                    false, LogReporting);
          } else if (inStructure) {
            record->SetEntrenchPtsStruct(static_cast<int32_t>(pool - upkeep));
          } else {
            record->SetEntrenchPts(static_cast<int32_t>(pool - upkeep));
          }
        }
        trace = "--Gain trench Level--";
        HostLog({"--Gain trench Level--"}, false, LogReporting);
        fillBag();
        while (bag.Count() > 0 && poolsHold()) {
          TGroup* stack = bag.Pick(true, true);
          const bool inStructure = stack->IsSheltered();
          const int32_t level = stack->Entrenchment;
          // Priced on the level after the loss round, so a stack that has just lost a level is
          // charged for regaining the lower one.
          const int64_t price = TrenchPrice(level, stack->GetTotalHits(false));
          HostLog({stack->GetName(), level, " trench level", inStructure ? "In a Structure " : "Out of Structure "}, false,
                  LogReporting);
          HostLog({"TrenchConsumption for next level = ", price, " pts"}, false, LogReporting);
          if (inStructure) {
            // A sheltered stack must be below the cap and, unless all sheltered stacks were level
            // with each other, below the highest of them. Laggards thus catch up before the
            // leaders go on.
            const bool mayRise = level < TrenchShelteredLevelCap && (sheltered.IsLevel() || level < sheltered.highest);
            if (record->EntrenchPtsStruct >= price && mayRise) {
              stack->AddEntrenchment(1);
              record->SetEntrenchPtsStruct(static_cast<int32_t>(record->EntrenchPtsStruct - price));
              HostLog({stack->GetName(), " gain a level in a structure of ", regionName}, false, LogReporting);
              HostLog({" Region.EntrenchPtsStruct has now : ", record->EntrenchPtsStruct}, false, LogReporting);
            }
          } else {
            // With open stacks noted at levels 1 and 3, the one at 1 may rise and the one at 3 may
            // not; with all at 2, each of them may rise.
            const bool mayRise = open.IsLevel() || level < open.highest;
            if (record->EntrenchPts >= price && mayRise) {
              stack->AddEntrenchment(1);
              // The narrowing cast cannot lose anything, since the price was just found to be no
              // more than the pool.
              record->SetEntrenchPts(static_cast<int32_t>(record->EntrenchPts - price));
              HostLog({stack->GetName(), " gain a level in ", regionName}, false, LogReporting);
              HostLog({" Region.EntrenchPts has now : ", record->EntrenchPts}, false, LogReporting);
            }
          }
        }
      }
    }
    // Pools of regions the faction has left still wear away. Either pool counts: a record whose open pool
    // was spent would otherwise keep its sheltered points for ever.
    TFactions& factions = *sim.Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || !faction->Regions) continue;
      for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
        TRegion* record = faction->Regions->Get(r);
        // Records that still have groups are skipped, so a pool already decayed in the main loop
        // does not decay twice in one turn.
        if (!record || !record->Groups.empty()) continue;
        if (record->EntrenchPts == 0 && record->EntrenchPtsStruct == 0) continue;
        trace = "DecayEmptyRegion " + faction->GetFactionName() + " " + std::to_string(record->UID);
        record->DecayEntrenchments();
      }
    }
    PumpMessages();
    HostLog({"Ending UpdateEntrenchments"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.UpdateEntrenchments", "Exception caught:", e.what(), trace}, LogError, ChannelMain);
    return false;
  }
}

}  // namespace tolk
