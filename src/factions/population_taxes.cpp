// The faction's taxes that depend on its population: the tax bases, the contentment effect of each tax level, the census, income and maritime yields, and the tax base of foreign investment.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/random_bag.h"
#include "core/rounding.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/factions.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Faction modifier rows of the tax bases.
constexpr int32_t ModifierCensusBase = 186;
// The six tax base rows run from 186 to 191 in the order census, income, excise, tariff,
// corporate, maritime. That is not the order of the keys in GetTaxBase, so a row cannot be worked
// out from a key by adding an offset.
constexpr int32_t ModifierIncomeBase = 187;
constexpr int32_t ModifierExciseBase = 188;
constexpr int32_t ModifierTariffBase = 189;
constexpr int32_t ModifierCorporateBase = 190;
constexpr int32_t ModifierMaritimeBase = 191;
// The per-class factors of the census and income yields: national (and
// fully penetrated) regions, then colonial ones, six rows each.
constexpr int32_t ModifierNationalClassTax = 174;
// Row 180 + k belongs to class k, 0 to 5, just as 174 + k does for the national regions.
// ClassYield relies on the six rows being consecutive and in the class order of the people array.
constexpr int32_t ModifierColonialClassTax = 180;
// The trade and shipping modifiers that scale the maritime yield.
constexpr int32_t ModifierMaritimeTrade = 80;
constexpr int32_t ModifierMaritimeShipping = 81;

// A modifier below zero counts as a base of 0, so no tax base is ever negative.
int32_t ModifiedBase(const TFaction& faction, int32_t row) { return std::max(0, faction.FM_GetFacModValue(row)); }

// Σ_k round(M_k × (rate / 100 × people_k / 1000)), M_k the modifier of row first + k.
int32_t ClassYield(const TFaction& faction, int32_t firstRow, int32_t rate, const int32_t (&people)[6]) {
  int64_t total = 0;
  // Each class is rounded before it is added, so small yields do not build up across classes: six
  // classes of 0.4 give 0, not 2. With a modifier of 50, a rate of 10 and 30000 people, a class
  // yields 50 × (0.1 × 30) = 150.
  for (int32_t k = 0; k < TFaction::PopClasses; ++k)
    total += RoundHalfEven(faction.FM_GetFacModValue(firstRow + k) * (rate / 100.0 * people[k] / 1000.0));
  // The sum is kept in 64 bits and cut to the 32-bit range only here, so it cannot wrap on the
  // way.
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t TFaction::GetCensusTaxBase() const { return ModifiedBase(*this, ModifierCensusBase); }
int32_t TFaction::GetCorporateTaxBase() const { return ModifiedBase(*this, ModifierCorporateBase); }
int32_t TFaction::GetExciseTaxBase() const { return ModifiedBase(*this, ModifierExciseBase); }
int32_t TFaction::GetTariffTaxBase() const { return ModifiedBase(*this, ModifierTariffBase); }
int32_t TFaction::GetMaritimeTaxBase() const { return ModifiedBase(*this, ModifierMaritimeBase); }

int32_t TFaction::GetIncomeTaxBase() const {
  // Outside total war the income base is 0, whatever the modifier says. GetTaxContentEffects then
  // puts any income rate above 0 at the highest level.
  if (!faction_links::FactionInTotalWar(*this)) return 0;
  return ModifiedBase(*this, ModifierIncomeBase);
}

// The keys 0 to 5 follow the order of the rates array in GetTaxContentEffects and the last index
// of PopContentTaxMatrix. All three must change together. An unknown key gives a base of 0.
int32_t TFaction::GetTaxBase(int32_t key) const {
  switch (key) {
    case 0: return GetCensusTaxBase();
    case 1: return GetCorporateTaxBase();
    case 2: return GetExciseTaxBase();
    case 3: return GetTariffTaxBase();
    case 4: return GetIncomeTaxBase();
    case 5: return GetMaritimeTaxBase();
    default: return 0;
  }
}

void TFaction::GetTaxContentEffects(TTaxContentEffects& values) {
  const int32_t rates[6] = {GetCensusTax(), GetCorporateTax(), GetExciseTax(),
                            GetTariffTax(), GetIncomeTax(),    GetMaritimeTax()};
  for (int32_t t = 0; t < 6; ++t) {
    const double base = GetTaxBase(t);
    const double rate = rates[t];
    // The level tells which third of the base the rate falls in, upper bounds included. With a
    // base of 30, rates up to 10 are level 0, up to 20 level 1, and higher ones level 2. With a
    // base of 0, a rate of 0 is level 0 and any higher rate is level 2. The bases are doubles so
    // that the thirds are not cut to whole numbers.
    const size_t level = rate <= base / 3.0 ? 0 : rate <= 2.0 * base / 3.0 ? 1 : 2;
    for (int32_t k = 0; k < PopClasses; ++k)
      values[static_cast<size_t>(k)][static_cast<size_t>(t)] =
          PopContentTaxMatrix[static_cast<size_t>(k)][level][static_cast<size_t>(t)];
  }
}

// The two income results come colonial first, the two census results national first; a caller must
// pass its variables in that order. A tax whose rate is not above 0 leaves its results at 0.
void TFaction::GetPopTaxYields(int32_t& censusNational, int32_t& censusColonial, int32_t& incomeColonial,
                               int32_t& incomeNational) {
  censusNational = censusColonial = incomeColonial = incomeNational = 0;
  const int32_t census = GetCensusTax();
  const int32_t income = GetIncomeTax();
  // With both rates at 0 the results are already right, and the weighting of the population is
  // skipped.
  if (census == 0 && income == 0) return;
  // Weighted by control, not by loyalty: the national and fully penetrated
  // regions, then the colonial ones.
  int32_t national[6] = {};
  int32_t colonial[6] = {};
  GetWeightedPopByClass(true, false, true, false, false, national);
  GetWeightedPopByClass(true, false, false, true, true, colonial);
  if (census > 0) {
    // Census and income use the same class rows and the same people; only the rate differs between
    // them.
    censusNational = ClassYield(*this, ModifierNationalClassTax, census, national);
    censusColonial = ClassYield(*this, ModifierColonialClassTax, census, colonial);
  }
  if (income > 0) {
    incomeNational = ClassYield(*this, ModifierNationalClassTax, income, national);
    incomeColonial = ClassYield(*this, ModifierColonialClassTax, income, colonial);
  }
}

// The yield grows more slowly than the fleet, by the power 0.9, and is rounded at each of three
// steps. With 100 ships, a rate of 20 and modifiers of 20 and 0: 63.1 becomes 63, 12.6 becomes 13,
// and 13 × (120 + 100) / 200 = 14.3 becomes 14.
int32_t TFaction::GetMaritimeTaxYield() {
  const int32_t ships = GetCommerceShipsCount();
  const int32_t trade = std::max(0, FM_GetFacModValue(ModifierMaritimeTrade) + 100);
  const int32_t shipping = std::max(0, FM_GetFacModValue(ModifierMaritimeShipping) + 100);
  const int32_t taxed = RoundHalfEven(RoundHalfEven(std::pow(static_cast<double>(ships), 0.9)) *
                                      static_cast<double>(GetMaritimeTax()) / 100.0);
  return RoundHalfEven(static_cast<double>(taxed) * (trade + shipping) / 200.0);
}

int32_t TFaction::GetForeignInvestment(TFaction*& investor) {
  investor = nullptr;
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return 0;
  int64_t value = 0;
  TRandomBag owners;
  for (const int32_t regionUID : GetNationalRegions()) {
    const TRegionCmn* common = commons->Get(regionUID);
    // A national region held by another owner adds nothing.
    if (!common || common->Owner != this) continue;
    for (int32_t s = 0; s < common->Structures.Count(); ++s) {
      TStructure* structure = common->Structures.Get(s);
      if (!structure || structure->FactionUID == UID) continue;
      const TFaction* owner = Factions ? Factions->GetFactionByUID(structure->FactionUID, false) : nullptr;
      // The relationship is read from the structure's owner towards this faction. A value of 0
      // still counts as investment; only a negative one shuts the structure out.
      if (!owner || owner == this || owner->GetRelationship(this, false) < 0) continue;
      owners.Add(owner->UID);
      const TDoubleList& outputs = structure->GetOutputs();
      for (int32_t i = 0; i < outputs.Count(); ++i)
        value += int64_t{outputs.Values().Get(i)} * faction_links::MerchandisePrice(outputs.Keys().Get(i));
    }
  }
  // The investor is one pick among the owners found, while the returned value covers the
  // structures of all of them. It stays null when no structure counted.
  if (owners.Count() > 0 && Factions) investor = Factions->GetFactionByUID(owners.Pick(), false);
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace tolk
