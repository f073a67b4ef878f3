// The yearly population steps that follow the mood of a region: unrest drawn from contentment (with the stock it
// destroys), the slow conversion of national regions to the owner's religion and ethnic group, and the development
// that lays tracks and roads and finds resource sites.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "core/text_builders.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "settings/settings_families.h"

namespace tolk {

namespace {

// Faction-modifier rows: the police effect in percent, then the conversions
// per check in hundredths by religion status 0, 1, 2 and by ethnic status.
constexpr int32_t ModifierUnrestPoliceEffect = 115;
constexpr int32_t ModifierReligiousConversion = 147;
constexpr int32_t ModifierEthnicAssimilation = 150;

// Behaviour levels: the first of the ten weights stands for level -2; police
// calms only strikes and worse; riots and revolts destroy stock.
constexpr int32_t LowestBehaviorLevel = -2;
constexpr int32_t BehaviorWeightCount = 10;
constexpr int32_t BehaviorRowCount = 21;
constexpr int32_t ContentmentPerBehaviorRow = 5;
constexpr int32_t FirstPoliceCalmedLevel = 2;
constexpr int32_t LightRiotLevel = 4;
constexpr int32_t SevereRiotLevel = 5;
constexpr int32_t LightRevoltLevel = 6;
// A stock entry buys one ticket per ten units in the loot draw.
constexpr double StockUnitsPerLootTicket = 10.0;

// Transport network levels.
constexpr int32_t NetworkNone = 0;
constexpr int32_t NetworkTrack = 1;
constexpr int32_t NetworkRoad = 2;
// Development draws a discovery against this many sides.
constexpr int32_t DiscoverySides = 10000;
constexpr int32_t ResourceMessageCategory = 6;

// Whether a population check of the frequency runs this turn: never at a
// frequency of 0, else on the turns whose index within the year is a
// multiple of it. Tutorials skip the checks that are not meant for them.
bool PopDynamicCheckIsDue(const TGameSim& sim, int32_t frequency, bool runsInTutorials) {
  if (frequency == 0 || (sim.IsTutorial && !runsInTutorials)) return false;
  return TurnOfYear(sim.CurrentTurn) % frequency == 0;
}

std::string RegionTrace(const char* label, int32_t regionUID, const TRegionCmn& common) {
  return label + std::to_string(regionUID) + " " + common.Name;
}

// The faction that unrest and conversion answer to: the structure owner,
// else the faction with the highest control.
TFaction* PopulationOwner(const TRegionCmns& commons, int32_t regionUID) {
  TFaction* owner = commons.GetStrucOwner(regionUID);
  return owner ? owner : commons.GetMaxControlFaction(regionUID, nullptr);
}

// Each faction's national regions as a flag per region UID, built the first
// time a check asks about the faction: a region's membership is then read
// without walking the list again for every region of the map.
class NationalRegionFlags {
 public:
  explicit NationalRegionFlags(int32_t regionCount) : regionCount_(regionCount) {}

  bool Contains(TFaction& faction, int32_t regionUID) {
    const Entry& entry = EntryOf(faction);
    return regionUID >= 0 && regionUID < regionCount_ && entry.Flags[static_cast<size_t>(regionUID)];
  }
  int32_t Count(TFaction& faction) { return EntryOf(faction).Count; }

 private:
  struct Entry {
    const TFaction* Faction = nullptr;
    std::vector<bool> Flags;
    int32_t Count = 0;
  };

  const Entry& EntryOf(TFaction& faction) {
    for (const Entry& entry : entries_)
      if (entry.Faction == &faction) return entry;
    Entry entry;
    entry.Faction = &faction;
    entry.Flags.assign(static_cast<size_t>(regionCount_), false);
    const TIntList& national = faction.GetNationalRegions();
    entry.Count = national.Count();
    for (int32_t i = 0; i < national.Count(); ++i) {
      const int32_t uid = national.Get(i);
      if (uid >= 0 && uid < regionCount_) entry.Flags[static_cast<size_t>(uid)] = true;
    }
    entries_.push_back(std::move(entry));
    return entries_.back();
  }

  int32_t regionCount_;
  std::vector<Entry> entries_;  // few factions own land: a short list
};

// The level drawn from the contentment band's weights; false when the band
// has no weight, and the region keeps its level.
bool DrawBehaviorLevel(TRandomBag& bag, int32_t contentment, int32_t& level) {
  bag.Clear();
  const int32_t row = std::clamp(contentment / ContentmentPerBehaviorRow, 0, BehaviorRowCount - 1);
  for (int32_t i = 0; i < BehaviorWeightCount; ++i) bag.Add(i, false, PopBehaviorMatrix[row][i]);
  if (bag.Count() == 0) return false;
  level = bag.Pick() + LowestBehaviorLevel;
  return true;
}

// A level drawn this far from the last one is pulled back one step toward it.
int32_t PullTowardLastLevel(int32_t drawn, int32_t last) {
  if (std::abs(last - drawn) < PopBhvRubberBandThres) return drawn;
  if (drawn < last) return drawn + 1;
  if (drawn > last) return drawn - 1;
  return drawn;
}

int32_t StockLossPercent(int32_t level) {
  if (level == LightRiotLevel) return PopBhv_StockDestRiotLight;
  if (level == SevereRiotLevel) return PopBhv_StockDestRiotSevere;
  if (level == LightRevoltLevel) return PopBhv_StockDestRevoltLight;
  return PopBhv_StockDestRevoltSevere;
}

int32_t MerchandisePriceNow(int32_t merchandise) {
  const TEcoModule* module = GameEcoModule();
  return module ? module->GetMerchandisePrice(merchandise) : 0;
}

// Riots and revolts destroy the region's part of the owner's tradable stock:
// one unit of each merchandise drawn, until its value is reached.
void DestroyStockInUnrest(TRandomBag& bag, TFaction& owner, int32_t regionUID, int32_t level, int32_t nationalCount) {
  const int32_t share = RoundToInt32(static_cast<double>(owner.GetStockValue()) / std::max(1, nationalCount));
  int32_t value = RoundToInt32(static_cast<double>(share) * StockLossPercent(level) / 100.0);
  if (value <= 0) return;
  bag.Clear();
  const TDoubleList& stock = owner.GetResources();
  for (int32_t i = 0; i < stock.Count(); ++i) {
    const TMerchandise* merchandise = GameMerchandise(stock.Keys().Get(i));
    if (merchandise && merchandise->CanTrade)
      bag.Add(stock.Keys().Get(i), true, stock.Values().Get(i) / StockUnitsPerLootTicket);
  }
  const int32_t maxDraws = value;
  int32_t draws = 0;
  while (bag.Count() > 0 && value > 0 && draws < maxDraws) {
    const int32_t merchandise = bag.Pick(true, true);
    ++draws;
    owner.ChangeResource(merchandise, -1);
    value = ClampToInt32(int64_t{value} - MerchandisePriceNow(merchandise));
  }
  if (draws > 0 && owner.Events) owner.Events->MakeStockpilePlunderedEvent(regionUID, draws);
}

// n conversions drawn from the region's shares: each moves one point from the
// drawn group to the owner's, unless the owner's own group was drawn.
template <typename Pick, typename Change>
void ConvertShares(int32_t count, int32_t target, Pick pick, Change change) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t drawn = pick();
    if (drawn == TRandomBag::Empty || drawn == target) continue;
    change(drawn, -1);
    change(target, 1);
  }
}

// The development a region tends to: its people, city and harbour, capped by
// the owner's style, raised by a railroad or a major road.
int32_t DevelopmentTarget(TRegionCmns& commons, TRegionCmn& common, const TFaction* owner) {
  int64_t target = RoundToInt32(static_cast<double>(common.GetPopTotal()) * devLvlPointsPerPopH / 100.0);
  target += int64_t{commons.GetCityLevel(common.UID)} * devLvlPointsPerCity;
  target += int64_t{commons.GetHarborLevel(common.UID)} * devLvlPointsPerHarbor;
  if (common.Forage == 1) target += devLvlPillageModifier;
  int32_t t = ClampToInt32(target);
  if (owner) {
    const int32_t style = owner->GetFactionStyle();
    if (!commons.IsUncolonized(common.UID)) {
      if (style == 1) t = std::max(t, devLvlMinStyleVar1);
      if (style == 2) t = std::max(t, devLvlMinStyleVar2);
    }
    if (style == 1) t = std::min(t, devLvlMaxStyleVar1);
    if (style == 2) t = std::min(t, devLvlMaxStyleVar2);
  } else {
    t = 0;
  }
  if (common.TransportLvl > NetworkRoad) t = std::max(t, devLvlRailroadsMin);
  return t;
}

// A developed region gets a road, a less developed one a track; railroads and
// major roads are never touched here.
void LayNetwork(TRegionCmn& common) {
  const bool unpaved = common.TransportLvl == NetworkNone || common.TransportLvl == NetworkTrack;
  if (common.Development >= devLvlForRoads && unpaved)
    common.TransportLvl = NetworkRoad;
  else if (common.Development >= devLvlForTracks && common.TransportLvl == NetworkNone)
    common.TransportLvl = NetworkTrack;
}

// The owner's people may find one of the region's undiscovered sites: a
// computer owner twice as often.
void TryDiscoverResource(TRegionCmns& commons, TRegionCmn& common, TFaction& owner) {
  if (!commons.HasUndiscoveredResources(common.UID)) return;
  const int64_t chance = int64_t{owner.AILevel == 0 ? 1 : 2} * common.Development;
  if (chance < Dice(DiscoverySides)) return;
  const int32_t merchandise = commons.PickUndiscoveredResource(common.UID);
  commons.DiscoverResource(common.UID, merchandise);
  const TMerchandise* def = GameMerchandise(merchandise);
  if (owner.Events)
    owner.Events->AddTextEvent("strResourceDiscovered", common.UID, ResourceMessageCategory, owner.GetAdjectiveM(),
                               def ? def->Name : std::string(), common.Name, "");
}

}  // namespace

bool THost::CheckPopContentmentEffects() {
  if (rulSocialMode <= 1 || !Sim || !Sim->RegionCmns || !PopDynamicCheckIsDue(*Sim, stcPopDynamicFreq, false))
    return true;
  std::string trace;
  try {
    HostLog({"Starting CheckPopContentmentEffects"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    NationalRegionFlags national(commons.Count());
    // One bag serves the whole check, so that the draws follow one another in
    // the same order on every host.
    TRandomBag bag;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || !RegionDefs || RegionDefs->IsWaterRegion(regionUID)) continue;
      TFaction* owner = PopulationOwner(commons, regionUID);
      if (!owner || !owner->Regions || !national.Contains(*owner, regionUID)) continue;
      TRegion* record = owner->Regions->Fetch(regionUID, true);
      trace = RegionTrace("Contentment Effect check, Region ", regionUID, *common);
      int32_t level = 0;
      if (!DrawBehaviorLevel(bag, common->Contentment, level)) continue;
      level = PullTowardLastLevel(level, common->PopBehavior);
      if (level >= FirstPoliceCalmedLevel) {
        int32_t police = commons.GetPoliceValue(regionUID, owner->UID, false);
        if (record && record->IsPoliceActive())
          police = ClampToInt32(int64_t{police} +
                                RoundToInt32(static_cast<double>(police) *
                                             owner->FM_GetFacModValue(ModifierUnrestPoliceEffect) / 100.0));
        if (police >= PopBhv_PolicePtForBhvMod) --level;
      }
      common->PopBehavior = level;
      if (level >= LightRiotLevel) DestroyStockInUnrest(bag, *owner, regionUID, level, national.Count(*owner));
    }
    PumpMessages();
    ColonialTribalRevoltBookkeeping();
    HostLog({"Ending CheckPopContentmentEffects"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckPopContentmentEffects", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

bool THost::CheckPopEthnicsAndReligions() {
  if (rulSocialMode <= 1 || !Sim || !Sim->RegionCmns || !PopDynamicCheckIsDue(*Sim, stcPopDynamicFreq, false))
    return true;
  std::string trace;
  try {
    HostLog({"Starting CheckPopEthnicsAndReligions"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    NationalRegionFlags national(commons.Count());
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || !RegionDefs || RegionDefs->IsWaterRegion(regionUID)) continue;
      TFaction* owner = PopulationOwner(commons, regionUID);
      if (!owner || !owner->Regions || !national.Contains(*owner, regionUID)) continue;
      const int32_t religion = owner->GetCapitalReligion();
      const int32_t ethnic = owner->GetNationalEthnic();
      if (religion == -1 || ethnic == -1) continue;
      TRegion* record = owner->Regions->Fetch(regionUID, true);
      if (!record) continue;
      // Both statuses are read before any share moves.
      const int32_t religionStatus = record->GetReligionRelation();
      const int32_t ethnicStatus = record->GetEthnicRelation();

      trace = RegionTrace("Religion check, Region ", regionUID, *common);
      const int32_t conversions =
          RandomRound(owner->FM_GetFacModValue(ModifierReligiousConversion + religionStatus) / 100.0);
      ConvertShares(
          conversions, religion, [&] { return commons.PickReligion(regionUID, religionStatus == 0); },
          [&](int32_t uid, int32_t change) { commons.ChangeReligionShare(regionUID, uid, change); });

      trace = RegionTrace("Ethnic check, Region ", regionUID, *common);
      const int32_t assimilations =
          RandomRound(owner->FM_GetFacModValue(ModifierEthnicAssimilation + ethnicStatus) / 100.0);
      ConvertShares(
          assimilations, ethnic, [&] { return commons.PickEthnic(regionUID, ethnicStatus == 0); },
          [&](int32_t uid, int32_t change) { commons.ChangeEthnicShare(regionUID, uid, change); });
    }
    PumpMessages();
    HostLog({"Ending CheckPopEthnicsAndReligions"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckPopEthnicsAndReligions", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

bool THost::CheckDevelopmentLevel() {
  if (rulSocialMode <= 0 || !Sim || !Sim->RegionCmns || !PopDynamicCheckIsDue(*Sim, stcPopDynamicFreq, true))
    return true;
  std::string trace;
  try {
    HostLog({"Starting CheckDevelopmentLevel"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || !RegionDefs || RegionDefs->IsWaterRegion(regionUID)) continue;
      trace = RegionTrace("Development check, Region ", regionUID, *common);
      TFaction* owner = commons.GetOwner(regionUID);
      const int32_t target = DevelopmentTarget(commons, *common, owner);
      if (target < common->Development && common->Forage == 1)
        common->SetDevelopment(common->Development - devLvlVariationPerCheck);
      else if (target > common->Development)
        common->SetDevelopment(common->Development + devLvlVariationPerCheck);
      LayNetwork(*common);
      if (owner) TryDiscoverResource(commons, *common, *owner);
    }
    PumpMessages();
    HostLog({"Ending CheckDevelopmentLevel"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckDevelopmentLevel", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

}  // namespace tolk
