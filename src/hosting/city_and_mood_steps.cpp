// The start-of-turn checks that keep a region's city and its people's mood in step with its population and its owner's policies: city levels and new cities, militancy with the police, contentment, and education.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/text_builders.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Faction modifier rows, each the first of six in the class order serviles,
// peasants, workers, middle class, upper class, aristocrats.
constexpr int32_t ModMilitancyPressure = 109;
constexpr int32_t ModContentmentPressure = 117;
constexpr int32_t ModContentmentPerMilitancy = 123;
constexpr int32_t ModEducationGrowth = 129;
constexpr int32_t ModEducationCap = 135;
// Single rows: the police effects, and the first of three by religion or
// ethnic status (0 capital's, 1 national, 2 foreign).
constexpr int32_t ModPoliceOnMilitancy = 115;
constexpr int32_t ModPoliceOnContentment = 116;
constexpr int32_t ModContentmentByReligion = 141;
constexpr int32_t ModContentmentByEthnic = 144;
// Contentment outside the owner's nation drifts toward this value.
constexpr int32_t ForeignContentmentLevel = 50;
// Militancy held by the computer opponent above this value only falls.
constexpr int32_t AIMilitancyCeiling = 20;

using ClassValues = std::array<int32_t, 6>;

// The six modifiers of a class-ordered row family.
ClassValues ClassModifiers(const TFaction& faction, int32_t firstRow) {
  ClassValues values{};
  for (size_t k = 0; k < values.size(); ++k)
    values[k] = faction.FM_GetFacModValue(firstRow + static_cast<int32_t>(k), -1);
  return values;
}

// The class shares in percent, in the class order of the modifier rows.
ClassValues ClassShares(TRegionCmn& common) {
  return {common.GetServilesPct(),    common.GetPeasantsPct(),   common.GetWorkersPct(),
          common.GetMiddleClassPct(), common.GetUpperClassPct(), common.GetAristocratsPct()};
}

// Whether a region is one of a faction's national regions. Each faction's
// list is sorted once per check, so that a check over every region asks in
// logarithmic time instead of walking the list for each region.
class NationalRegionIndex {
 public:
  bool Holds(TFaction& faction, int32_t regionUID) {
    auto found = sorted_.find(faction.UID);
    if (found == sorted_.end()) {
      const TIntList& list = faction.GetNationalRegions();
      std::vector<int32_t> regions(list.begin(), list.end());
      std::sort(regions.begin(), regions.end());
      found = sorted_.emplace(faction.UID, std::move(regions)).first;
    }
    return std::binary_search(found->second.begin(), found->second.end(), regionUID);
  }

 private:
  std::map<int32_t, std::vector<int32_t>> sorted_;
};

bool IsWaterRegionUID(int32_t uid) { return RegionDefs && RegionDefs->IsWaterRegion(uid); }

// The city level a population supports: the highest level from 1 upward
// whose threshold it reaches, the scan stopping at the first it misses.
int32_t ExpectedCityLevel(int32_t population) {
  int32_t expected = 0;
  for (int32_t n = 1; n <= stcCityMaxLevel; ++n) {
    const int32_t threshold = n < static_cast<int32_t>(CityPop.size()) ? CityPop[static_cast<size_t>(n)] : 0;
    if (threshold > population) break;
    expected = n;
  }
  return expected;
}

// The population a region's city is measured by: its town dwellers, more
// with a harbour, scaled by its development.
int32_t CityMeasurePopulation(TRegionCmns& commons, TRegionCmn& common) {
  int32_t population = common.GetUrbanPop();
  if (commons.GetHarbor(common.UID))
    population = RoundHalfEven(
        (static_cast<double>(commons.GetHarborLevel(common.UID)) * stcHarborModPop_ + 100) * population / 100.0);
  return RoundHalfEven(static_cast<double>(common.Development) * population / 100.0);
}

// A check runs when social rules are on, the game is not a tutorial and the
// turn's place in its year is a multiple of the check's frequency.
bool SocialCheckIsDue(const TGameSim& sim, int32_t frequency) {
  return rulSocialMode > 1 && !sim.IsTutorial && frequency != 0 && TurnOfYear(sim.CurrentTurn) % frequency == 0;
}

// Founds the region's city for its owner, named after the region's planned city name.
void FoundCity(TRegionCmns& commons, TRegionCmn& common, TFaction& owner) {
  TStrucDef* def = StrucDefs ? StrucDefs->GetCity() : nullptr;
  TRegion* record = def && owner.Regions ? owner.Regions->Fetch(common.UID, true) : nullptr;
  if (!record) return;
  TStructureStruc rec;
  InitStructureStruc(rec, def->UID, owner.UID);
  rec.Name = common.PlannedCityName;
  std::unique_ptr<TStructure> structure = TStructure::Create(&record->Structures, rec);
  if (!structure || !record->AddStruc(std::move(structure))) return;
  // A refused duplicate is freed by the list: the city is looked up again.
  TStructure* city = record->Structures.GetStrucByDef(def->UID);
  if (!city) return;
  city->SetLevel(def->BuildLevel);
  commons.Update(common.UID, RegionUpdateStructures);
  if (owner.Events) owner.Events->MakeCityDynamicEvent(common.UID, city->Name, city->Level, false, false, true);
}

}  // namespace

bool THost::CheckCityDynamic() {
  try {
    if (!SocialCheckIsDue(*Sim, stcPopDynamicFreq)) return true;
    HostLog({"Starting CheckCityDynamic"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    for (int32_t uid = 0; uid < commons.Count(); ++uid) {
      TRegionCmn* common = commons.Get(uid);
      if (!common) continue;
      const int32_t expected = ExpectedCityLevel(CityMeasurePopulation(commons, *common));
      TFaction* owner = commons.GetOwner(uid);
      if (TStructure* city = commons.GetCity(uid)) {
        const int32_t level = city->Level;
        const bool grows = level < expected && level < stcCityMaxLevel;
        const bool shrinks = level > expected && level > 1;
        if (!grows && !shrinks) continue;
        const int32_t chance = std::abs(expected - level) * (grows ? stcCityPopGrowth : stcCityPopShrink);
        if (Dice(100) > chance) continue;
        city->SetLevel(level + (grows ? 1 : -1));
        // A city already at its structure's highest level stays there: it
        // is not told, nor logged, as a level it did not gain.
        if (city->Level == level) continue;
        HostLog({"CheckCityDynamic", city->Name, "in", uid, common->Name,
                 grows ? "has gained a level and is now level" : "has lost a level and is now level", city->Level},
                false, LogReporting);
        TFaction* cityOwner = city->Faction;
        if (cityOwner && cityOwner->Events && (grows || common->Forage == 1))
          cityOwner->Events->MakeCityDynamicEvent(uid, city->Name, city->Level, grows, !grows, false);
      } else if (expected > 0 && owner) {
        if (Dice(100) <= stcCityPopGrowth * expected) FoundCity(commons, *common, *owner);
      }
    }
    HostLog({"Ending CheckCityDynamic"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckCityDynamic", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

bool THost::CheckPopMilitantism() {
  std::string progress;
  try {
    if (!SocialCheckIsDue(*Sim, stcPopMiliContFreq)) return true;
    HostLog({"Starting CheckPopMilitantism"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    NationalRegionIndex national;
    for (int32_t uid = 0; uid < commons.Count(); ++uid) {
      TRegionCmn* common = commons.Get(uid);
      if (!common) continue;
      common->MilitancyChg = common->PoliceMilitancyChg = common->PoliceContentmentChg = 0;
      if (IsWaterRegionUID(uid)) continue;
      TFaction* owner = commons.GetOwner(uid);
      if (!owner) continue;
      progress = "Militantism check, Region " + std::to_string(uid) + " " + common->Name;
      if (twkMilitancyResetTo != -1) {
        common->SetMilitancy(twkMilitancyResetTo);
      } else if (common->Militancy > 0 && commons.IsUncolonized(uid)) {
        common->SetMilitancy(common->Militancy - 1);
      } else if (common->Militancy > 0 && !national.Holds(*owner, uid) && Dice(10) == 1) {
        common->SetMilitancy(common->Militancy - 1);
      } else if (common->Militancy > AIMilitancyCeiling && owner->AILevel > 0) {
        common->SetMilitancy(common->Militancy - 1);
      } else {
        TRegion* record = owner->Regions ? owner->Regions->Fetch(uid, true) : nullptr;
        if (!record) continue;
        const ClassValues modifiers = ClassModifiers(*owner, ModMilitancyPressure);
        ClassValues pressure{};
        for (size_t k = 0; k < pressure.size(); ++k)
          pressure[k] = RandomRound(static_cast<double>(modifiers[k]) * (common->Education + 50) / 100.0);
        const int32_t before = common->Militancy;
        common->ChgMilitancyByClass(pressure[0], pressure[1], pressure[2], pressure[3], pressure[4], pressure[5],
                                    true);
        common->MilitancyChg = common->Militancy - before;
        if (record->IsPoliceActive()) {
          const double police = commons.GetPoliceValue(uid, owner->UID, false);
          const int32_t militancy = common->Militancy;
          const int32_t onMilitancy = std::min(
              RandomRound(police / 100.0 * owner->FM_GetFacModValue(ModPoliceOnMilitancy, -1) / 100.0 * militancy /
                          100.0),
              militancy);
          const int32_t onContentment = std::min(
              RandomRound(static_cast<double>(onMilitancy) * owner->FM_GetFacModValue(ModPoliceOnContentment, -1) /
                          100.0),
              common->Contentment);
          common->SetMilitancy(militancy - onMilitancy);
          common->SetContentment(common->Contentment - onContentment);
          common->PoliceMilitancyChg = -onMilitancy;
          common->PoliceContentmentChg = -onContentment;
        }
      }
    }
    HostLog({"Ending CheckPopMilitantism"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckPopMilitantism", "Exception caught:", e.what(), progress}, LogError);
    return false;
  }
}

bool THost::CheckPopContentment() {
  std::string progress;
  try {
    if (!SocialCheckIsDue(*Sim, stcPopMiliContFreq)) return true;
    HostLog({"Starting CheckPopContentment"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    NationalRegionIndex national;
    for (int32_t uid = 0; uid < commons.Count(); ++uid) {
      TRegionCmn* common = commons.Get(uid);
      if (!common) continue;
      common->ContentmentChgByClass = common->ContentmentChgByMilitancy = common->ContentmentChgByReligion =
          common->ContentmentChgByEthnic = 0;
      if (IsWaterRegionUID(uid)) continue;
      TFaction* owner = commons.GetOwner(uid);
      if (!owner) continue;
      progress = "Contentment check, Region " + std::to_string(uid) + " " + common->Name;
      if (!national.Holds(*owner, uid)) {
        if (common->Contentment < ForeignContentmentLevel) common->SetContentment(common->Contentment + 1);
        else if (common->Contentment > ForeignContentmentLevel) common->SetContentment(common->Contentment - 1);
        continue;
      }
      if (owner->AILevel < 2 && Dice(100) <= common->Contentment) common->SetContentment(common->Contentment - 1);
      TRegion* record = owner->Regions ? owner->Regions->Fetch(uid, true) : nullptr;
      if (!record) continue;
      const ClassValues pressure = ClassModifiers(*owner, ModContentmentPressure);
      int32_t before = common->Contentment;
      common->ChgContentmentByClass(pressure[0], pressure[1], pressure[2], pressure[3], pressure[4], pressure[5],
                                    true);
      common->ContentmentChgByClass = common->Contentment - before;
      const ClassValues perMilitancy = ClassModifiers(*owner, ModContentmentPerMilitancy);
      ClassValues loss{};
      for (size_t k = 0; k < loss.size(); ++k)
        loss[k] = -RandomRound(perMilitancy[k] / 100.0 * common->Militancy / 100.0);
      before = common->Contentment;
      common->ChgContentmentByClass(loss[0], loss[1], loss[2], loss[3], loss[4], loss[5], false);
      common->ContentmentChgByMilitancy = common->Contentment - before;
      before = common->Contentment;
      const int32_t religionRow = ModContentmentByReligion + record->GetReligionRelation();
      common->SetContentment(common->Contentment + RandomRound(owner->FM_GetFacModValue(religionRow, -1) / 100.0));
      common->ContentmentChgByReligion = common->Contentment - before;
      before = common->Contentment;
      const int32_t ethnicRow = ModContentmentByEthnic + record->GetEthnicRelation();
      common->SetContentment(common->Contentment + RandomRound(owner->FM_GetFacModValue(ethnicRow, -1) / 100.0));
      common->ContentmentChgByEthnic = common->Contentment - before;
    }
    HostLog({"Ending CheckPopContentment"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckPopContentment", "Exception caught:", e.what(), progress}, LogError);
    return false;
  }
}

bool THost::CheckPopEducation() {
  std::string progress;
  try {
    if (!SocialCheckIsDue(*Sim, stcPopDynamicFreq)) return true;
    HostLog({"Starting CheckPopEducation"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    NationalRegionIndex national;
    for (int32_t uid = 0; uid < commons.Count(); ++uid) {
      TRegionCmn* common = commons.Get(uid);
      if (!common) continue;
      common->EducationChg = 0;
      if (IsWaterRegionUID(uid)) continue;
      TFaction* owner = commons.GetOwner(uid);
      if (!owner || !national.Holds(*owner, uid)) continue;
      progress = "Education check, Region " + std::to_string(uid) + " " + common->Name;
      const ClassValues shares = ClassShares(*common);
      const ClassValues caps = ClassModifiers(*owner, ModEducationCap);
      double weighted = 0;
      for (size_t k = 0; k < shares.size(); ++k) weighted += static_cast<double>(shares[k]) * caps[k] / 100.0;
      const int32_t cap = RoundHalfEven(weighted / 6.0);
      const int32_t old = common->Education;
      if (old > cap) {
        common->SetEducation(old - 1);
        common->EducationChg = -1;
        continue;
      }
      const ClassValues growth = ClassModifiers(*owner, ModEducationGrowth);
      common->ChgEducationByClass(growth[0], growth[1], growth[2], growth[3], growth[4], growth[5], true);
      // Education may end above its cap; the change shown stops at the cap.
      common->EducationChg = std::min(common->Education, cap) - old;
    }
    HostLog({"Ending CheckPopEducation"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckPopEducation", "Exception caught:", e.what(), progress}, LogError);
    return false;
  }
}

}  // namespace tolk
