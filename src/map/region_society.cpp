// A region's society beyond its class counts: population changes carrying their ethnic group and religion, the cap of upward mobility, the growth rate a faction sees, the religious and ethnic relation to a faction, the colonial value, replenishment and the decay of entrenchments.
#include <cmath>
#include <cstdint>

#include "core/random.h"
#include "core/rounding.h"
#include "definitions/structures.h"
#include "map/faction_links.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t RegionSocietyTribalFactionKind = 3;
// A structure whose replacement level is 99 never replenishes.
constexpr int32_t NoReplenishLevel = 99;
// Faction modifier rows of the growth rate by religious relation (0, 1, 2),
// then by ethnic relation.
constexpr int32_t ModifierGrowthByReligion = 87;
constexpr int32_t ModifierGrowthByEthnic = 90;
// The faction attribute that holds the police mode.
constexpr int32_t FactionAttributePoliceMode = 30;

// A product of two integers divided by 10, as a real number.
double PerTen(int32_t a, int32_t b) { return static_cast<double>(a) * b / 10.0; }

}  // namespace

void TRegionCmn::ChgPopulation(int32_t amount, int32_t ethnicUID, int32_t religionUID) {
  ChgPopByClass(amount, true, true, true, true, true, true);
  // The new people's share of the region after the change; a region left
  // with nobody (amount + total at 0) changes no share.
  const int64_t base = static_cast<int64_t>(amount) + GetPopTotal();
  const int32_t share = base == 0 ? 0 : RandomRound(static_cast<double>(amount) * 100 / static_cast<double>(base));
  if (!Commons) return;
  if (religionUID != -1) Commons->ChangeReligionShare(UID, religionUID, share);
  if (ethnicUID != -1) Commons->ChangeEthnicShare(UID, ethnicUID, share);
}

int32_t TRegionCmn::GetUpperMobilityCap(bool fullCityLevel) const {
  const double cityFactor = fullCityLevel ? 1.0 : popSocMob_UpCapCityCoeff / 100.0;
  const int32_t city = Commons ? Commons->GetCityLevel(UID) : 0;
  const int32_t harbor = Commons ? Commons->GetHarborLevel(UID) : 0;
  return RoundHalfEven(static_cast<double>(GetStrucPopCapC()) * popSocMob_MidToUpCoeff / 100) +
         RoundHalfEven((city + popSocMob_UpCityLvlMod) * cityFactor) + harbor + popSocMob_UpHarborLvlMod;
}

double TRegion::GetPopGrowthRate() const {
  const TRegionCmn* common = GetCommon();
  if (!common) return 0;
  double x = popGR_BasePerc + PerTen(100 - GetCurrentLoyalty(), popGR_LoyaltyModPer10) +
             PerTen(100 - common->Education, popGR_EducationModPer10) +
             PerTen(100 - common->Contentment, popGR_ContentmentModPer10) +
             PerTen(100 - common->Development, popGR_DevelopmentModPer10);
  if (common->Forage == 1) x += popGR_PillageMod;
  double r = 0, t = 0;
  if (const TFaction* faction = GetFaction()) {
    r = production_links::FactionModifier(*faction, ModifierGrowthByReligion + GetReligionRelation(), -1);
    t = production_links::FactionModifier(*faction, ModifierGrowthByEthnic + GetEthnicRelation(), -1);
  }
  return (x + r + t) / 100;
}

int32_t TRegion::GetReligionRelation() const {
  TFaction* faction = GetFaction();
  const TRegionCmn* common = GetCommon();
  if (!faction || !common || !common->Commons) return 2;
  const int32_t religion = common->Commons->GetMainReligion(UID, -1);
  if (religion == map_links::FactionStateReligion(*faction)) return 0;
  return map_links::FactionToleratesReligion(*faction, religion) ? 1 : 2;
}

int32_t TRegion::GetEthnicRelation() const {
  TFaction* faction = GetFaction();
  const TRegionCmn* common = GetCommon();
  if (!faction || !common || !common->Commons) return 2;
  const int32_t ethnic = common->Commons->GetMainEthnic(UID);
  if (ethnic == region_rule_links::FactionNationalEthnic(*faction)) return 0;
  return map_links::FactionAcceptsEthnic(*faction, ethnic) ? 1 : 2;
}

bool TRegion::IsPoliceActive() const {
  const TFaction* faction = GetFaction();
  const TRegionCmn* common = GetCommon();
  if (!faction || !common) return false;
  const int32_t militancy = common->Militancy;
  switch (region_rule_links::FactionAttribute(*faction, FactionAttributePoliceMode)) {
    case 3: return militancy > 0;
    case 2: return militancy >= 10;
    default: return militancy >= 30;
  }
}

int32_t TRegion::GetColonialValue() const {
  const TFaction* faction = GetFaction();
  return faction ? map_links::ColonialValue(*faction, UID) : 0;
}

bool TRegion::CanReplenishKind(int32_t unitKind) const {
  const TFaction* faction = GetFaction();
  if (faction && map_links::FactionKind(*faction) == RegionSocietyTribalFactionKind) return true;
  if (Structures.Count() == 0) return false;
  if (GetCityScapeStruc() && !CanSupply()) return false;
  for (int32_t i = 0; i < Structures.Count(); ++i) {
    const TStructure* structure = Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    if (def && def->RecovKind == unitKind && def->RplMinLevel != NoReplenishLevel &&
        structure->Level >= def->RplMinLevel)
      return true;
  }
  return false;
}

void TRegion::DecayEntrenchments() {
  int32_t percent = 0;
  switch (production_links::RegionWeatherCode(UID)) {
    case 0: percent = trePctDecayClear; break;
    case 1: percent = trePctDecayMud; break;
    case 2: percent = trePctDecaySnow; break;
    case 3: percent = trePctDecayFrozen; break;
    case 4: percent = trePctDecayBlizzard; break;
    default: return;
  }
  SetEntrenchPtsStruct(EntrenchPtsStruct - RoundHalfEven(static_cast<double>(percent) * EntrenchPtsStruct / 100));
  SetEntrenchPts(EntrenchPts - RoundHalfEven(static_cast<double>(percent) * EntrenchPts / 100));
}

}  // namespace tolk
