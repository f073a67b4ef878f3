// A faction's view of its population: averages over its regions, weighted totals, recruitable people, national contentment, and its national and foreign ethnic groups and religions.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/uid_objects.h"
#include "definitions/ethnics.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t SocialClassCount = 6;
// Colonial status of a fully penetrated region that is not national.
constexpr int32_t ColStatusPenetrated = 5;

// Rounded to the nearest integer, half to even; a figure beyond the 32-bit
// range (a whole world's weighted population can be) stops at its ends.
int32_t RoundFigure(double value) {
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return RoundHalfEven(value);
}

int32_t ClassHeadCount(const TRegionCmn& common, int32_t socialClass) {
  switch (socialClass) {
    case 0: return common.Serviles;
    case 1: return common.Peasants;
    case 2: return common.Workers;
    case 3: return common.MiddleClass;
    case 4: return common.UpperClass;
    case 5: return common.Aristocrats;
    default: return 0;
  }
}

const TUIDObjectList* EthnicTable() { return GameSim() ? GameSim()->Ethnics.get() : nullptr; }
const TUIDObjectList* ReligionTable() { return GameSim() ? GameSim()->Religions.get() : nullptr; }

// Appends every UID of the table, in table order, that the national list lacks.
void FillForeign(TIntList& foreign, const TIntList& national, const TUIDObjectList* table) {
  // Rebuilt whole each time: appending to what an earlier call left would
  // list every group again at each rebuild.
  foreign.Clear();
  if (!table) return;
  for (const auto& item : *table)
    if (item && national.IndexOf(item->UID) < 0) foreign.Add(item->UID);
}

// ---- The regions an average counts ----

// Calls visit with the shared record of each counted region: the national
// regions, or every region of the map, that this faction owns now.
template <typename Visit>
void ForEachOwnedRegion(TFaction& faction, bool nationalOnly, Visit visit) {
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return;
  const auto count = [&](int32_t uid) {
    TRegionCmn* common = commons->Get(uid);
    if (common && common->Owner == &faction) visit(*common);
  };
  if (nationalOnly) {
    for (int32_t uid : faction.GetNationalRegions()) count(uid);
  } else {
    for (int32_t uid = 0; uid < commons->Count(); ++uid) count(uid);
  }
}

// Population-weighted average of one of the region's percentages.
int32_t WeightedPercentage(TFaction& faction, bool nationalOnly, int32_t TRegionCmn::*percentage) {
  if (nationalOnly && faction.GetNationalRegions().Count() == 0) return 0;
  double sum = 0;
  double total = 0;
  ForEachOwnedRegion(faction, nationalOnly, [&](TRegionCmn& common) {
    const int32_t population = common.GetPopTotal();
    sum += RoundFigure(static_cast<double>(population) * (common.*percentage) / 100.0);
    total += population;
  });
  if (total <= 0) return 0;
  return RoundFigure(sum / total * 100.0);
}

// Unweighted mean of one group's share over the counted regions.
int32_t MeanShare(TFaction& faction, bool nationalOnly, TDoubleList TRegionCmn::*shares, int32_t groupUID) {
  double sum = 0;
  int32_t counted = 0;
  ForEachOwnedRegion(faction, nationalOnly, [&](TRegionCmn& common) {
    sum += (common.*shares).GetValue(groupUID);
    ++counted;
  });
  if (counted <= 0) return 0;
  return RoundFigure(sum / counted);
}

// The weight of a record in the totals (loyalty and control as fractions),
// or a negative value when the filters leave the record out.
double RecordWeight(const TRegion& record, bool skipNational, bool skipNonNational, bool byControl, bool byLoyalty,
                    bool skipColonial) {
  const int32_t loyalty = record.GetLoyalty();
  // A loyalty of -1 means none at all: weighing by it would count the
  // region's people negatively.
  if (byLoyalty && loyalty <= 0) return -1;
  if (byControl && record.Control == 0) return -1;
  if (skipNational && record.ColStatus == ColStatusMax) return -1;
  if (skipNonNational && record.ColStatus == ColStatusPenetrated) return -1;
  if (skipColonial && record.ColStatus < ColStatusPenetrated) return -1;
  double weight = 1;
  if (byLoyalty) weight = weight * loyalty / 100.0;
  if (byControl) weight = weight * record.Control / 100.0;
  return weight;
}

}  // namespace

int32_t TFaction::GetAvgEducation(bool nationalOnly) {
  return WeightedPercentage(*this, nationalOnly, &TRegionCmn::Education);
}

int32_t TFaction::GetAvgMilitancy(bool nationalOnly) {
  return WeightedPercentage(*this, nationalOnly, &TRegionCmn::Militancy);
}

int32_t TFaction::GetAvgContentment(bool nationalOnly) {
  return WeightedPercentage(*this, nationalOnly, &TRegionCmn::Contentment);
}

int32_t TFaction::GetAvgSocialPerc(int32_t socialClass, bool nationalOnly) {
  if (socialClass < 0 || socialClass >= SocialClassCount) {
    if (FullDebug)
      WriteLog({"TFaction.GetAvgSocialPerc", "AvgPercentage was asked for an invalid UID", socialClass}, LogWarning);
    return 0;
  }
  double sum = 0;
  double total = 0;
  ForEachOwnedRegion(*this, nationalOnly, [&](TRegionCmn& common) {
    sum += ClassHeadCount(common, socialClass);
    total += common.GetPopTotal();
  });
  if (total <= 0) return 0;
  return RoundFigure(sum / total * 100.0);
}

int32_t TFaction::GetAvgEthnicPerc(int32_t ethnicUID, bool nationalOnly) {
  return MeanShare(*this, nationalOnly, &TRegionCmn::Ethnics, ethnicUID);
}

int32_t TFaction::GetAvgReligionPerc(int32_t religionUID, bool nationalOnly) {
  return MeanShare(*this, nationalOnly, &TRegionCmn::Religions, religionUID);
}

// ---- Totals over the faction's records ----

int32_t TFaction::GetWeightedPopTotal(bool skipNational, bool skipNonNational, bool byControl, bool byLoyalty,
                                      bool skipColonial) {
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons || !Regions) return 0;
  double sum = 0;
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    const TRegion* record = Regions->Get(i);
    if (!record) continue;
    const double weight = RecordWeight(*record, skipNational, skipNonNational, byControl, byLoyalty, skipColonial);
    TRegionCmn* common = weight < 0 ? nullptr : commons->Get(record->UID);
    if (common) sum += common->GetPopTotal() * weight;
  }
  return RoundFigure(sum);
}

int32_t TFaction::GetWeightedPopByClass(bool byControl, bool byLoyalty, bool skipColonial, bool skipNonNational,
                                        bool skipNational, int32_t (&classes)[6]) {
  double sums[SocialClassCount] = {};
  TRegionCmns* commons = map_links::GameRegionCommons();
  for (int32_t i = 0; commons && Regions && i < Regions->Count(); ++i) {
    const TRegion* record = Regions->Get(i);
    if (!record) continue;
    const double weight = RecordWeight(*record, skipNational, skipNonNational, byControl, byLoyalty, skipColonial);
    const TRegionCmn* common = weight < 0 ? nullptr : commons->Get(record->UID);
    if (!common) continue;
    for (int32_t c = 0; c < SocialClassCount; ++c) sums[c] += ClassHeadCount(*common, c) * weight;
  }
  int64_t total = 0;
  for (int32_t c = 0; c < SocialClassCount; ++c) {
    classes[c] = RoundFigure(sums[c]);
    total += classes[c];
  }
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t TFaction::GetRecruitablePop() {
  const double national = GetWeightedPopTotal(false, true, true, true, true);
  const double penetrated = GetWeightedPopTotal(true, false, true, true, true);
  const double colonial = GetWeightedPopTotal(true, true, true, true, false);
  return RoundFigure(national * popRecruitNationalBasePerc / 100.0 + penetrated * popRecruitNonNatBasePerc / 100.0 +
                     colonial * popRecruitColonialBasePerc / 100.0);
}

// ---- Changes ----

void TFaction::ChangeNationalContentment(int32_t amount, bool inHundredths) {
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return;
  const TIntList& national = GetNationalRegions();
  for (int32_t i = 0; i < national.Count(); ++i) {
    TRegionCmn* common = commons->Get(national.Get(i));
    if (!common || common->Owner != this) continue;
    const int32_t change = inHundredths ? RandomRound(amount / 100.0) : amount;
    if (change == 0) continue;
    // 64 bits: a change near the ends of the range still lands in 0..100.
    const int64_t value = static_cast<int64_t>(common->Contentment) + change;
    common->SetContentment(static_cast<int32_t>(std::clamp<int64_t>(value, 0, 100)));
  }
}

// ---- National culture ----

int32_t TFaction::GetCapitalReligion() {
  const TRegion* capital = GetCapitalRegion(false, false);
  if (!capital) return -1;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const int32_t religion = commons ? commons->GetMainReligion(capital->UID, -1) : -1;
  return religion == -1 ? 0 : religion;
}

int32_t TFaction::GetNationalEthnic() {
  const TFactionDef* def = GetFactionDef();
  if (def && def->StateEthnic != -1) return def->StateEthnic;
  const TRegion* capital = GetCapitalRegion(false, false);
  if (!capital) return -1;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const int32_t ethnic = commons ? commons->GetMainEthnic(capital->UID) : -1;
  return ethnic == -1 ? 0 : ethnic;
}

void TFaction::CalcNationalEthnics() {
  NationalEthnics.Clear();
  const TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return;
  for (int32_t uid : GetNationalRegions()) {
    const int32_t ethnic = commons->GetMainEthnic(uid);
    if (ethnic != -1 && NationalEthnics.IndexOf(ethnic) < 0) NationalEthnics.Add(ethnic);
  }
}

void TFaction::CalcNationalReligions() {
  NationalReligions.Clear();
  const TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return;
  for (int32_t uid : GetNationalRegions()) {
    const int32_t religion = commons->GetMainReligion(uid, -1);
    if (religion != -1 && NationalReligions.IndexOf(religion) < 0) NationalReligions.Add(religion);
  }
}

void TFaction::CalcForeignEthnics() { FillForeign(ForeignEthnics, NationalEthnics, EthnicTable()); }

void TFaction::CalcForeignReligions() { FillForeign(ForeignReligions, NationalReligions, ReligionTable()); }

}  // namespace tolk
