// The sea phase of the supply distribution: the factions' naval pools carry stocks from harbours with spare supply
// to the coastal regions of the pool's waters that lack it.
#include "hosting/sea_supply_phase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Moves supply, ammo and fuel between a faction's own coastal regions, one naval pool at a time.
// For each pool it fills two weighted bags, one of harbours with spare stock and one of regions in
// need, and draws pairs from them until a bag or the pool's capacity runs out. Each pair goes to
// Move, which debits one region, credits the other and lowers the capacity that all pairs and
// kinds of the pool share. Stocks change at once, so later pairs and later pools see what earlier
// ones left.
constexpr int32_t SeaTribalFactionKind = 3;
// One point of a pool's transport capacity carries this many supply points.
constexpr int32_t SupplyPerCapacityPoint = 20;
// A destination's call is capped before the weight every destination gets anyway.
constexpr int32_t DestinationCallCap = 256;
// Keeps a region with no call in the draw: a call of 0 weighs 10, and a call of 300 is capped to
// 256 and weighs 266.
constexpr int32_t DestinationBaseWeight = 10;
// A source's spare counts in what a destination is sent by this fraction.
constexpr int32_t SourceSpareShare = 20;
constexpr int32_t NavalPoolMessageCategory = 5;

// Returns a reference so that Move can add to the counter in place. Kind 0 is supply, 1 is ammo
// and any other value falls to power.
int32_t& SeaReceived(TRegionCmn& common, int32_t kind) {
  return kind == 0 ? common.SupplyIn2 : kind == 1 ? common.AmmoIn2 : common.PowerIn2;
}

int32_t& SeaSent(TRegionCmn& common, int32_t kind) {
  return kind == 0 ? common.SupplyOut2 : kind == 1 ? common.AmmoOut2 : common.PowerOut2;
}

// Sums are made in 64 bits and brought back here, so a full counter stays at its limit instead of
// wrapping round.
int32_t SeaSaturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

class SeaSupply {
 public:
  // Dereferences RegionCmns at once, so the caller must have checked it before building the
  // object.
  SeaSupply(THost& host, TGameSim& sim) : host_(host), sim_(sim), commons_(*sim.RegionCmns) {}

  void Run() {
    Debug({"***** Sea Resupplying - Start *****"});
    TFactions& factions = *sim_.Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || faction->GetFactionKind() == SeaTribalFactionKind || !faction->Regions) continue;
      Debug({"Naval resupply: faction: ", faction->GetFactionName()});
      for (int32_t i = 0; i < faction->ConvoyBoxes.Count(); ++i) ServePool(*faction, i);
    }
    Debug({"***** Sea Resupplying - End *****"});
  }

 private:
  void Debug(std::initializer_list<LogValue> values) {
    // The flags are tested only in here, so the arguments of a Debug call are evaluated even when
    // nothing is logged.
    if (FullDebug && Verbosity_Supp) host_.HostLog(values, false, LogReporting);
  }

  static bool IsLand(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }

  // A land region borders a water region of the Grand Area.
  static bool BordersWatersOf(int32_t regionUID, int32_t grandAreaUID) {
    TIntList waters;
    RegionDefs->GetAdjWaterRegionsList(regionUID, waters, false);
    for (int32_t i = 0; i < waters.Count(); ++i) {
      const TRegionDef* def = RegionDefs->Get(waters.Get(i));
      // One matching water region is enough, so a harbour between two Grand Areas can serve the
      // pools of both.
      if (def && def->GrandAreaUID == grandAreaUID) return true;
    }
    return false;
  }

  void AddSource(TRandomBag& bag, const TRegion& record) {
    // The added 1 gives a harbour of level 0 a weight of 1, while one of level 3 weighs 4 and is
    // drawn more often.
    bag.Add(record.UID, false, commons_.GetHarborLevel(record.UID) + 1.0);
  }

  void FillSources(TFaction& faction, int32_t grandAreaUID, TRandomBag& bag) {
    Debug({"Naval resupply: checking sources: "});
    for (int32_t r = 0; r < faction.Regions->Count(); ++r) {
      TRegion* record = faction.Regions->Get(r);
      if (!record || !record->GetHarbor()) continue;
      // Must come before the test below, which reads the HarborOperating flag this call refreshes.
      record->CalcOperatingHarbor();
      if (!record->HarborOperating || record->IsStockExhausted() || !BordersWatersOf(record->UID, grandAreaUID))
        continue;
      Debug({record->GetName(), "is located in", grandAreaUID, ", Region", record->UID, "has harbor & spare supply"});
      AddSource(bag, *record);
    }
    // The harbours of the home waters serve every pool as well: a region may so enter twice.
    int32_t coeff = 0;
    const TRegion* capital = faction.FindCapitalRegion(coeff, false, false);
    const TArea* mid = capital && Areas ? Areas->GetMidArea(capital->UID) : nullptr;
    // Without a capital, or a middle area around it, the pool has only the harbours on its own
    // waters.
    if (!mid) return;
    std::vector<TStructure*> harbours;
    commons_.GetOwnedHarborsInArea(harbours, mid->UID, true, &faction);
    for (const TStructure* harbour : harbours)
      if (const TRegion* record = harbour->GetRegion()) AddSource(bag, *record);
  }

  // The land regions the pool's Grand Area reaches through its component areas: their land regions, and the land
  // regions on the coasts of their waters, each once, in area and link order.
  static std::vector<int32_t> ReachedLandRegions(const TArea& grandArea) {
    std::vector<int32_t> reached;
    const auto add = [&reached](int32_t uid) {
      // The linear search keeps the regions in the order they were first met, which a sorted set
      // would lose.
      if (IsLand(uid) && std::find(reached.begin(), reached.end(), uid) == reached.end()) reached.push_back(uid);
    };
    for (int32_t c = 0; c < grandArea.SubAreas.Count(); ++c) {
      const TArea* component = Areas->Get(grandArea.SubAreas.Get(c));
      if (!component) continue;
      for (const int32_t regionUID : *component) {
        if (IsLand(regionUID)) {
          add(regionUID);
          continue;
        }
        const TRegionDef* water = RegionDefs->Get(regionUID);
        if (!water) continue;
        // A water region contributes its neighbours instead of itself; add drops those that are
        // water too.
        for (const auto& link : water->Links) add(link->RegionUID);
      }
    }
    return reached;
  }

  void FillDestinations(TFaction& faction, const TArea& grandArea, TRandomBag& bag) {
    Debug({"Naval resupply: checking destinations: "});
    for (const int32_t regionUID : ReachedLandRegions(grandArea)) {
      const TRegionCmn* common = commons_.Get(regionUID);
      if (!common || common->BlockState != 0) continue;
      if (!commons_.GetHarbor(regionUID) && !commons_.GetDepot(regionUID)) continue;
      // Only the faction's own harbours and depots are supplied, not those of its allies.
      if (commons_.GetStrucOwner(regionUID) != &faction) continue;
      TRegion* record = faction.Regions->Fetch(regionUID, false);
      if (!record || !RegionDefs->HasSeaAccess(regionUID)) continue;
      // The blockade is judged on this turn's fleets, not on those of the last harbour calculation.
      record->CalcOperatingHarbor();
      if (record->IsBlockaded()) continue;
      const int32_t supplyLeft = record->GetStockAfterReserve(0);
      // A region is passed over only if both supply and ammo are left beyond the reserve. With 40
      // supply and no ammo it stays in; fuel is not looked at.
      if (supplyLeft >= 1 && record->GetStockAfterReserve(1) >= 1) continue;
      // The call is the storage room plus one point per element, less what is left: 100 + 12 - 30
      // gives 82, and so a weight of 92.
      const int64_t call = static_cast<int64_t>(commons_.GetStrucStockCapacity(regionUID, 0)) + Elements(*record) -
                           supplyLeft;
      const int64_t weight = std::min<int64_t>(DestinationCallCap, call) + DestinationBaseWeight;
      Debug({record->GetName(), "This region can receive:", supplyLeft, ",Supply call value:", weight});
      bag.Add(regionUID, true, static_cast<double>(weight));
    }
  }

  static int32_t Elements(const TRegion& record) { return record.CountSubUnitsOfKind(-1, false, false); }

  // Serves one entry of the faction's pool list. It does nothing for a pool without free capacity
  // or without a valid Grand Area.
  void ServePool(TFaction& faction, int32_t index) {
    const int32_t poolRegion = faction.ConvoyBoxes.Keys().Get(index);
    // A free capacity of 7 carries 140 points. The product is made in 64 bits and then clamped.
    const int32_t initial = SeaSaturated(static_cast<int64_t>(faction.GetNavalFreeCapacity(index)) *
                                         SupplyPerCapacityPoint);
    Debug({"Naval Pool", faction.GetFactionName(), poolRegion, "can transport up to", initial, "supply points"});
    if (initial <= 0) return;
    const int32_t grandAreaUID = faction.GetConvoyBoxGrandArea(index);
    const TArea* grandArea = grandAreaUID >= 0 && Areas && grandAreaUID < Areas->Count() ? Areas->Get(grandAreaUID)
                                                                                          : nullptr;
    if (!grandArea) return;
    TRandomBag sources, destinations;
    FillSources(faction, grandAreaUID, sources);
    FillDestinations(faction, *grandArea, destinations);
    int32_t capacity = initial;
    // Limits what one kind may take in one Move to half of the pool: with 140 points no more than
    // 70, so a single pair's supply cannot use up everything.
    const int32_t perMove = initial / 2;
    // A skipped pair leaves the capacity untouched, so the loop relies on Pick(true) using up the
    // entries to come to an end.
    while (sources.Count() > 0 && destinations.Count() > 0 && capacity > 0) {
      const int32_t sourceUID = sources.Pick(true);
      const int32_t targetUID = destinations.Pick(true);
      TRegion* source = faction.Regions->Fetch(sourceUID, false);
      TRegion* target = faction.Regions->Fetch(targetUID, false);
      // Stocks are tested again because an earlier pair may have drained this source, which can be
      // in the bag twice. A region can also be in both bags and must not supply itself.
      if (!source || !target || source->IsStockExhausted() || targetUID == sourceUID) continue;
      Move(*source, *target, capacity, perMove);
    }
    // The faction hears of the pool only if something was moved.
    if (capacity < initial && faction.Events) {
      const TRegionDef* pool = RegionDefs->Get(poolRegion);
      faction.Events->AddTextEvent("strNPSUsed", poolRegion, NavalPoolMessageCategory, pool ? pool->Name : "",
                                   std::to_string(capacity), std::to_string(initial), "");
    }
  }

  // Takes the capacity by reference and lowers it, which is how ServePool learns that the pool is
  // spent.
  void Move(TRegion& source, TRegion& target, int32_t& capacity, int32_t perMove) {
    TRegionCmn* from = commons_.Get(source.UID);
    TRegionCmn* to = commons_.Get(target.UID);
    if (!from || !to) return;
    Debug({"Naval resupply: Moving supply: ", "DstRegion", target.GetName()});
    static const std::array<const char*, 3> kindTexts = {"supply from", "ammo from", "fuel from"};
    const int64_t elements = Elements(target);
    // Supply goes first, then ammo, then fuel, so the later kinds get only the capacity that the
    // earlier ones left.
    for (int32_t kind = 0; kind < 3 && capacity > 0; ++kind) {
      const int64_t spare = source.GetStockAfterReserve(kind);
      // Asks for room plus elements plus a twentieth of the source's spare, less what the target
      // has left: 100 + 12 + 200 / 20 - 30 gives 92.
      const int64_t asked = commons_.GetStrucStockCapacity(target.UID, kind) + elements + spare / SourceSpareShare -
                            target.GetStockAfterReserve(kind);
      // The smallest limit wins: 92 asked, 200 spare, 140 capacity and 70 per move send 70. A
      // target that is full enough gives 0 or less and is skipped.
      const int64_t amount = std::min({asked, spare, static_cast<int64_t>(capacity), static_cast<int64_t>(perMove)});
      if (amount <= 0) continue;
      const int32_t moved = static_cast<int32_t>(amount);
      from->SetStockOfKind(kind, from->StockOfKind(kind) - moved);
      to->SetStockOfKind(kind, SeaSaturated(static_cast<int64_t>(to->StockOfKind(kind)) + moved));
      SeaSent(*from, kind) = SeaSaturated(static_cast<int64_t>(SeaSent(*from, kind)) + moved);
      SeaReceived(*to, kind) = SeaSaturated(static_cast<int64_t>(SeaReceived(*to, kind)) + moved);
      capacity -= moved;
      Debug({"DstRegion", target.GetName(), "receiving", moved, kindTexts[static_cast<size_t>(kind)], source.GetName(),
             "Naval Pool at", capacity});
    }
  }

  THost& host_;
  TGameSim& sim_;
  TRegionCmns& commons_;
};

}  // namespace

void MakeSeaSupplyDistribution(THost& host, TGameSim& sim) {
  // Run and its helpers use these three without further null checks, so they are tested here once.
  if (!sim.Factions || !sim.RegionCmns || !RegionDefs) return;
  SeaSupply(host, sim).Run();
}

}  // namespace tolk
