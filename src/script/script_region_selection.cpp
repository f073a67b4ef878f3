// Weighted choice of a region in an area by filter words, shared by the SelectRegInArea keyword and the turn
// processor's placements, and the UID checks every region and area keyword of the scripts goes through.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/random_bag.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The model family of naval engineers: they double the weight of a harbour region.
constexpr int32_t NavalEngineerFamily = 76;
// What a production site adds to a region's war-supply production when weighing it.
constexpr int32_t ProdSiteWSUBonus = 10;

// One region the pick may fall on, with its weight; its faction record is fetched when a filter needs it.
struct TAreaCandidate {
  int32_t UID;
  int64_t Weight;
  TRegion* Record;
};

// A weight squared with the Squared word. Weights are held in 64 bits: a square of a large war-supply
// production would overflow 32 bits; they are brought back into 32 bits when rescaled.
int64_t SquaredIf(bool squared, int64_t value) { return squared ? value * value : value; }

int32_t ClampedWeight(int64_t weight) {
  return static_cast<int32_t>(std::clamp<int64_t>(weight, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The region's war-supply production, plus the bonus when any faction has a production site there.
int64_t WarSupplyValue(const TRegionCmn& common) {
  int64_t value = common.WSUProd;
  for (int32_t i = 0; i < common.Structures.Count(); ++i) {
    const TStructure* structure = common.Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    if (def && def->Kind == skProdSite) {
      value += ProdSiteWSUBonus;
      break;
    }
  }
  return value;
}

bool HasNavalEngineers(const TRegion& record) {
  std::bitset<256> families;
  families.set(NavalEngineerFamily);
  return record.GetNumOfSubUnits(families) > 0;
}

bool OwnsCityOf(const TRegionCmns& commons, TFaction* faction, int32_t regionUID) {
  TStructure* city = nullptr;
  return commons.GetCityOwner(regionUID, city) == faction && city;
}

}  // namespace

TRegionCmns* TScriptEngine::RegionCommons() const {
  if (Owner) return Owner->RegionCmns.get();
  return map_links::GameRegionCommons();
}

bool TScriptEngine::IsKnownRegion(int32_t regionUID) {
  return RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() && RegionDefs->Get(regionUID);
}

TArea* TScriptEngine::FindArea(int32_t areaUID) {
  if (!Areas || areaUID < 0 || areaUID >= Areas->Count()) return nullptr;
  return Areas->Get(areaUID);
}

bool TScriptEngine::CheckRegionUID(const std::string& keyword, int32_t regionUID) {
  // A UID naming no region must never reach a faction's record list: fetching it would create a record of a
  // region the map does not have, saved with the faction and read by every later turn.
  if (IsKnownRegion(regionUID)) return true;
  ReportLine({"=> " + keyword + ", Unknown Region, UID:", IntToText(regionUID)});
  return false;
}

TArea* TScriptEngine::CheckAreaUID(const std::string& keyword, int32_t areaUID) {
  TArea* area = FindArea(areaUID);
  if (!area) ReportLine({"=> " + keyword + ", Unknown Area, UID:", IntToText(areaUID)});
  return area;
}

int32_t TScriptEngine::SelectRegInArea(const std::vector<std::string>& params, bool checkLoyalty,
                                       bool checkControl) {
  if (!SelFaction) {
    ReportLine({"=> SelectRegInArea, at least one faction must be selected"});
    return 1;
  }
  if (params.empty()) {
    ReportLine({"=> SelectRegInArea, erroneous number of params", "0",
                "Syntax: SelectRegInArea AreaUID[;CondSkip][;NotEnemy][;OpenHarbor][;OwnedVPCities][;OwnedObjCities]"
                "[;OwnedCities][;OwnedCitiesEmptyFirst][;Squared][;WildTerrains]"});
    return 1;
  }
  const int32_t areaUID = StrToIntSafe(params[0], true, 0);
  if (!IsInteger(params[0]) || areaUID < 0) {
    ReportLine({"=> SelectRegInArea, First parameter must be an area UID"});
    return 1;
  }
  const auto on = [&params](const char* word) { return !FindParam(word, params).empty(); };
  if (on("CondSkip") && SelRegions.Count() > 0) {
    ReportLine({"SelectRegInArea, CondSkip and List is not empty, exiting, List count:", IntToText(SelRegions.Count())});
    return 0;
  }
  const bool squared = on("Squared");
  int32_t errors = 0;
  // An unknown area reports its error and then selects from nothing, like an empty area.
  const TArea* area = CheckAreaUID("SelectRegInArea", areaUID);
  if (!area) ++errors;
  TRegionCmns* commons = RegionCommons();
  TFaction* faction = SelFaction;

  std::vector<TAreaCandidate> candidates;
  if (area && commons) {
    const bool landArea = area->IsLandArea();
    for (int32_t i = 0; i < area->Count(); ++i) {
      const int32_t uid = area->Get(i);
      if (!CheckRegionUID("SelectRegInArea", uid)) {
        ++errors;
        continue;
      }
      const TRegionCmn* common = commons->Get(uid);
      if (!common || common->BlockState != 0 || RegionDefs->IsLandRegion(uid) != landArea) continue;
      candidates.push_back({uid, 1, nullptr});
    }
  }
  const auto record = [faction](TAreaCandidate& candidate) -> TRegion& {
    if (!candidate.Record) candidate.Record = faction->Regions->Fetch(candidate.UID, true);
    return *candidate.Record;
  };
  // Each filter walks the list from its last entry to its first; keep decides and may change the weight.
  const auto filter = [&candidates](auto keep) {
    for (int32_t i = static_cast<int32_t>(candidates.size()) - 1; i >= 0; --i)
      if (!keep(candidates[static_cast<size_t>(i)])) candidates.erase(candidates.begin() + i);
  };
  const auto passesChecks = [&](TAreaCandidate& candidate) {
    if (checkControl && record(candidate).GetAlliedControl() < bldMinControlBuildUnit) return false;
    if (checkLoyalty && record(candidate).GetCurrentLoyalty() < bldMinLoyaltyBuildUnit) return false;
    return true;
  };
  const auto ownedCities = [&](TAreaCandidate& c) {
    if (!OwnsCityOf(*commons, faction, c.UID)) return false;
    c.Weight = SquaredIf(squared, commons->GetCityLevel(c.UID));
    return true;
  };

  if (commons) {
    if (on("NotEnemy")) filter([&](TAreaCandidate& c) { return !record(c).IsBesieged(true); });
    if (on("OpenHarborWSU")) {
      filter([&](TAreaCandidate& c) {
        if (!record(c).HarborOperating || !commons->GetCity(c.UID)) return false;
        c.Weight = std::max<int64_t>(1, SquaredIf(squared, WarSupplyValue(*commons->Get(c.UID)) + 1));
        if (HasNavalEngineers(record(c))) c.Weight *= 2;
        return true;
      });
    } else if (on("OpenHarbor")) {
      filter([&](TAreaCandidate& c) {
        if (!record(c).HarborOperating || !commons->GetCity(c.UID)) return false;
        // A blockaded harbour keeps the region at its weight; only a harbour open to the faction weighs more.
        if (const TStructure* harbour = commons->GetDockableHarbor(faction, c.UID)) {
          c.Weight = SquaredIf(squared, harbour->Level);
          if (HasNavalEngineers(record(c))) c.Weight *= 2;
        }
        return true;
      });
    }
    if (on("WarSupplies")) {
      filter([&](TAreaCandidate& c) {
        const int64_t supply = WarSupplyValue(*commons->Get(c.UID));
        if (supply != 0) {
          c.Weight = SquaredIf(squared, supply + 1);
          return true;
        }
        TStructure* city = nullptr;
        return commons->GetCityOwner(c.UID, city) == faction;
      });
    }
    if (on("OwnedVPCities")) {
      filter([&](TAreaCandidate& c) {
        if (commons->GetFactionVP(faction, c.UID) == 0) return false;
        if (commons->GetCity(c.UID)) c.Weight = SquaredIf(squared, commons->GetCityLevel(c.UID));
        return true;
      });
    }
    if (on("OwnedFort")) {
      filter([&](TAreaCandidate& c) {
        const TStructure* fort = record(c).GetFort();
        if (!fort) return false;
        c.Weight = SquaredIf(squared, fort->Level);
        return true;
      });
    }
    if (on("HasRR")) {
      filter([&](TAreaCandidate& c) {
        const int32_t level = commons->Get(c.UID)->TransportLvl;
        return level == 3 || level == 4;
      });
    }
    if (on("OwnedObjCities")) {
      filter([&](TAreaCandidate& c) {
        if (!commons->IsObjectiveHeld(faction, c.UID, false)) return false;
        c.Weight = SquaredIf(squared, faction->GetObjectiveValue(c.UID));
        return true;
      });
    }
    if (on("OwnedCitiesEmptyFirst")) {
      const std::vector<TAreaCandidate> copy = candidates;
      filter([&](TAreaCandidate& c) {
        if (!OwnsCityOf(*commons, faction, c.UID) || record(c).HasGarrison() || !passesChecks(c)) return false;
        c.Weight = SquaredIf(squared, commons->GetCityLevel(c.UID));
        if (record(c).GetDepot()) c.Weight *= 10;
        if (record(c).GetFort()) c.Weight *= 10;
        if (commons->IsObjectiveRegion(faction, c.UID)) c.Weight *= 10;
        return true;
      });
      if (candidates.empty()) {
        candidates = copy;
        filter(ownedCities);
      }
    } else if (on("OwnedCities")) {
      filter(ownedCities);
    }
    if (on("WildTerrains")) {
      filter([&](TAreaCandidate& c) {
        if (commons->GetCity(c.UID)) return false;
        const TTerrainDef* terrain = RegionDefs->GetTerrainDef(c.UID);
        return terrain && terrain->IsWildTerrain();
      });
    }
  }

  if (candidates.empty()) {
    ReportLine({"SelectRegInArea, no region selected"});
    return errors;
  }
  TIntList weights;
  for (const TAreaCandidate& c : candidates) weights.Add(ClampedWeight(c.Weight));
  weights.ScaleToMax(100);
  TRandomBag bag;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!passesChecks(candidates[i])) continue;
    bag.Add(candidates[i].UID, false, weights.Get(static_cast<int32_t>(i)));
    SelRegions.Add(candidates[i].UID);
  }
  const int32_t picked = bag.Pick();
  if (picked == TRandomBag::Empty) {
    ReportLine({"SelectRegInArea, no region selected"});
    return errors;
  }
  SetCurrentRegion(faction->Regions->Fetch(picked, true));
  ReportLine({"SelectRegInArea,", SelRegion ? SelRegion->GetName() : std::string(),
              "selected & Regions List has now ", IntToText(SelRegions.Count()), "regions."});
  return errors;
}

int32_t TScriptEngine::SelectRegInArea(const TScriptParams& params) { return SelectRegInArea(params, false, false); }

}  // namespace tolk
