// A faction's structure production: its economic base, which structures work and pay their inputs, what they turn out, and the inputs and outputs of its production sites.
#include <algorithm>
#include <cstdint>

#include "core/keyed_lists.h"
#include "core/not_built.h"
#include "core/rounding.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/structure.h"

namespace tolk {

namespace {

// What a faction's kind adds to its economic base.
constexpr int32_t EcoBaseKind0 = 100;
constexpr int32_t EcoBaseKind1 = 50;
// A city counts its level above this.
constexpr int32_t EcoBaseCityOffset = 2;

// What one structure adds to the economic base.
int32_t EcoBaseOf(const TStructure& structure) {
  if (structure.IsCity()) return structure.Level - EcoBaseCityOffset;
  const TStrucDef* def = structure.GetDef();
  if (!def) return 0;
  int32_t divisor = 0;
  if (structure.IsSubKind3()) divisor = 3;
  else if (structure.IsSubKind2()) divisor = 4;
  else if (structure.IsSubKind1()) divisor = 5;
  if (divisor == 0) return 0;
  return RoundHalfEven(static_cast<double>(def->VPGainOnStcBuilt) / divisor) * structure.Level;
}

}  // namespace

int32_t TFaction::GetEcoBase() {
  // 64 bits: a map full of large structures never wraps the sum.
  int64_t base = 0;
  if (Regions)
    for (int32_t r = 0; r < Regions->Count(); ++r) {
      const TRegion* record = Regions->Get(r);
      if (!record) continue;
      for (int32_t s = 0; s < record->Structures.Count(); ++s)
        if (const TStructure* structure = record->Structures.Get(s)) base += EcoBaseOf(*structure);
    }
  const int32_t kind = GetFactionKind();
  if (kind == 0) base += EcoBaseKind0;
  else if (kind == 1) base += EcoBaseKind1;
  return static_cast<int32_t>(std::clamp<int64_t>(base, INT32_MIN, INT32_MAX));
}

void TFaction::GetStructuresInputs(TDoubleList& list, int32_t) {
  list.Clear();
  TOLK_NOT_BUILT("TFaction.GetStructuresInputs");
}

void TFaction::GetProdSitesEconomics(TDoubleList& inputs, TDoubleList& outputs, bool, TDoubleList& net) {
  inputs.Clear();
  outputs.Clear();
  net.Clear();
  TOLK_NOT_BUILT("TFaction.GetProdSitesEconomics");
}

void TFaction::AddTradeBalance(TDoubleList&, TDoubleList&, TDoubleList&) { TOLK_NOT_BUILT("TFaction.GetSalesBalance"); }

}  // namespace tolk
