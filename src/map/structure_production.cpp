// What a structure takes in and turns out each turn: the transport, ruler, input, region and resource factors, its output efficiency, its recomputed inputs and outputs, and the paying of its inputs.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/keyed_lists.h"
#include "core/rounding.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "map/faction_links.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Faction modifier rows scoped by the structure family.
constexpr int32_t ModifierStrucInput = 78;
// GetRulerFactor reads this row and GetInputModifier the one above, both with the definition's
// family as scope.
constexpr int32_t ModifierStrucOutput = 79;
// The loyalty in the region shifts the output factor by this much.
constexpr int32_t LoyaltyOffset = 50;
// Each 100 points of colonial value take 10 points off the region factor,
// which never falls below 15.
constexpr int32_t ColonialFactorPer100 = -10;
// A colonial value of 300 gives 100 - 30 = 70; 850 gives exactly 15, and higher values stay there.
constexpr int32_t ColonialFactorFloor = 15;
// Each free resource site beyond two adds 5 points, each one short takes 5.
constexpr int32_t ResourceFactorPerSite = 5;
// With 2 free sites the factor is 100, with none 90, with five 115.
constexpr int32_t ResourceSitesNeutral = 2;

// Goes through the list that holds the structure, whose RegionUID names the region. A structure in
// no list, a negative region number or absent commons give nullptr, so callers must check the
// answer.
TRegionCmn* StructureProductionRegionCommonOf(const TStructure& structure) {
  const TStructures* list = structure.GetStructures();
  const int32_t regionUID = list ? list->RegionUID : -1;
  if (regionUID < 0) return nullptr;
  TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->Get(regionUID) : nullptr;
}

// Looks in the given faction's own records, so the region's owner and the structure's faction can
// give different records for the same region. Callers must be ready for nullptr.
TRegion* StructureProductionRecordOf(TFaction& faction, int32_t regionUID) {
  TListRegions* records = map_links::FactionRegions(faction);
  return records ? records->Fetch(regionUID, true) : nullptr;
}

// A collection point carries its own goods both ways; a record next to one
// adds its own network to that point's.
int32_t SupplyLinkOf(TRegion* record) {
  if (!record) return 0;
  // Tested before the neighbor, so a collection point next to another one counts only its own
  // coefficient, twice: 50 gives 100. A plain record of 30 beside that point gives 30 + 50 = 80.
  if (record->IsCollectionPoint(false)) return 2 * record->GetTransportProdCoeff();
  if (TRegion* neighbor = record->GetCollectionNeighbor(false))
    return record->GetTransportProdCoeff() + neighbor->GetTransportProdCoeff();
  // Zero here brings the whole output efficiency to 0 and scales every input amount to 0.
  return 0;
}

// The answer is a percentage that GetRegionEfficiency passes on as it is. A behavior outside -2 to
// 7 gives 0 and so stops production.
int32_t PopBehaviorProduction(int32_t behavior) {
  switch (behavior) {
    case -2: return PopBhv_ProdEnthusiast;
    case -1: return PopBhv_ProdContent;
    case 0: return PopBhv_ProdNormal;
    case 1: return PopBhv_ProdDemonstration;
    case 2: return PopBhv_ProdStrikeLight;
    case 3: return PopBhv_ProdStrikeSevere;
    case 4: return PopBhv_ProdRiotLight;
    case 5: return PopBhv_ProdRiotSevere;
    case 6: return PopBhv_ProdRevoltLight;
    case 7: return PopBhv_ProdRevoltSevere;
    default: return 0;
  }
}

// The definition's record of named assets (non-zero counters only), then
// its list of other merchandises, in one list.
void FillFromDef(const TAssetsRec& record, const TDoubleList& extra, TDoubleList& out) {
  // The target lists are members that are filled again on each call, so what the last call left
  // must go first.
  out.Clear();
  AssetsRecToList(record, out, true);
  for (int32_t i = 0; i < extra.Count(); ++i) out.SetValue(extra.Keys().Get(i), extra.Values().Get(i), true, false);
}

// Every amount of the list times factor / 100, rounded.
void Scale(TDoubleList& list, double factor) {
  // Each amount is rounded by itself, a half going to the even number: at 50 percent, 5 becomes 2
  // and 7 becomes 4.
  TDoubleList scaled;
  for (int32_t i = 0; i < list.Count(); ++i)
    scaled.Add(list.Keys().Get(i), RoundHalfEven(list.Values().Get(i) * factor / 100.0));
  list = scaled;
}

}  // namespace

// Reads the record of the region's owner and feeds the outputs. GetOwnSupplyLinkFactor reads that
// of the structure's own faction and feeds the inputs, so the two can differ when the region
// belongs to another faction.
int32_t TStructure::GetSupplyLinkFactor() const {
  const TRegionCmn* common = StructureProductionRegionCommonOf(*this);
  if (!common || !common->Owner) return 0;
  return SupplyLinkOf(StructureProductionRecordOf(*common->Owner, common->UID));
}

int32_t TStructure::GetOwnSupplyLinkFactor() const {
  const TRegionCmn* common = StructureProductionRegionCommonOf(*this);
  if (!common || !Faction) return 0;
  return SupplyLinkOf(StructureProductionRecordOf(*Faction, common->UID));
}

// Adds percentage points to a base of 100. With a modifier of 10, a rating 2 above
// rulerNoChangeValue and a change of 5 per point, the factor is 10 + 10 + 100 = 120.
int32_t TStructure::GetRulerFactor() const {
  const TRegionCmn* common = StructureProductionRegionCommonOf(*this);
  const TStrucDef* def = GetDef();
  if (!common || !common->Owner || !def) return 0;
  const TFaction& owner = *common->Owner;
  // Ratings and modifiers are small; 64 bits keep any product of settings exact.
  const int64_t factor =
      static_cast<int64_t>(production_links::FactionModifier(owner, ModifierStrucOutput, def->Family)) +
      static_cast<int64_t>(production_links::FactionAdministrationRating(owner) - rulerNoChangeValue) *
          rulerChangeStrucsOutput +
      100;
  // The lower bound keeps a poor rating from turning the output negative, and the upper one makes
  // the narrowing to 32 bits exact.
  return static_cast<int32_t>(std::clamp<int64_t>(factor, 0, INT32_MAX));
}

// A percentage for the inputs: a modifier of -20 gives 80, and anything at or below -100 gives 0,
// never a negative amount.
int32_t TStructure::GetInputModifier() const {
  const TRegionCmn* common = StructureProductionRegionCommonOf(*this);
  const TStrucDef* def = GetDef();
  if (!common || !common->Owner || !def) return 0;
  return std::max(0, production_links::FactionModifier(*common->Owner, ModifierStrucInput, def->Family) + 100);
}

int32_t TStructure::GetRegionEfficiency() const {
  const TRegionCmn* common = StructureProductionRegionCommonOf(*this);
  if (!common) return 0;
  // In diplomacy mode 2 the legitimate owner, if there is one, decides whether the region counts
  // as national and whose record gives the colonial value; otherwise the current owner does.
  TFaction* deciding = rulDiplomacyMode == 2 && common->LegitOwner ? common->LegitOwner : common->Owner;
  if (!deciding) return 0;
  if (map_links::FactionIsNationalRegion(*deciding, common->UID)) return PopBehaviorProduction(common->PopBehavior);
  const TRegion* record = StructureProductionRecordOf(*deciding, common->UID);
  // Without a record the colonial value counts as 0, which gives the full 100.
  const int32_t colonialValue = record ? record->GetColonialValue() : 0;
  return std::max(ColonialFactorFloor,
                  100 + RoundHalfEven(static_cast<double>(colonialValue) * ColonialFactorPer100 / 100.0));
}

int32_t TStructure::GetResourceFactor() const {
  const TStrucDef* def = GetDef();
  if (!def || def->ResourceNeed == -1) return 100;
  const TRegionCmn* common = StructureProductionRegionCommonOf(*this);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  // When the region cannot be found the count is 0, so the factor is 90 and not 0.
  const int32_t free = common && commons ? commons->GetFreeResourceSites(common->UID, def->ResourceNeed) : 0;
  return 100 + ResourceFactorPerSite * (free - ResourceSitesNeutral);
}

// Multiplies percentages, so one factor of 0 stops the output and the result may pass 100:
// staffing 80, link 150, ruler 110 and the rest at 100 give 132. Only the final product is rounded
// here.
int32_t TStructure::GetOutputEfficiency() const {
  const TRegionCmn* common = StructureProductionRegionCommonOf(*this);
  if (!common || !common->Owner) return 0;
  TFaction& owner = *common->Owner;
  double morale = 100, loyalty = 100, regionEff = 100;
  // The two social models exclude each other: below 2 morale and loyalty count and the region
  // factor stays at 100; from 2 on only the region factor counts. A loyalty of 50 is neutral, as
  // the offset makes it 100.
  if (rulSocialMode < 2) {
    morale = production_links::FactionMoraleEfficiency(owner);
    const TRegion* record = StructureProductionRecordOf(owner, common->UID);
    loyalty = (record ? record->Loyalty : 0) + LoyaltyOffset;
  } else {
    regionEff = GetRegionEfficiency();
  }
  const double product = GetStaffingEfficiency() * morale / 100 * loyalty / 100 * regionEff / 100 *
                         GetSupplyLinkFactor() / 100 * GetRulerFactor() / 100 * GetResourceFactor() / 100;
  return RoundHalfEven(product);
}

// Recomputes the member list and returns a reference to it, so a later call changes what an
// earlier caller still holds.
const TDoubleList& TStructure::GetInputs() {
  const TStrucDef* def = GetDef();
  if (!def) {
    Inputs.Clear();
    return Inputs;
  }
  FillFromDef(def->Inputs, def->InputGoods, Inputs);
  // Joins two percentages into one: link 150 and modifier 80 give 1.5 * 80 = 120, so 10 units
  // become 12.
  Scale(Inputs, GetOwnSupplyLinkFactor() / 100.0 * GetInputModifier());
  return Inputs;
}

const TDoubleList& TStructure::GetOutputs() {
  const TStrucDef* def = GetDef();
  if (!def) {
    Outputs.Clear();
    return Outputs;
  }
  FillFromDef(def->Outputs, def->OutputGoods, Outputs);
  Scale(Outputs, GetOutputEfficiency());
  return Outputs;
}

// Rebuilds the whole output list for one value; for several merchandises, call GetOutputs once and
// read from that.
int32_t TStructure::GetOutputOf(int32_t merchandiseUID) { return GetOutputs().GetValue(merchandiseUID); }

bool TStructure::HasInputs() { return GetInputs().Count() > 0; }

bool TStructure::HasOutputs() { return GetOutputs().Count() > 0; }

bool TStructure::CanPayInputs() {
  // This call also refreshes Inputs, which the payment check below reads directly. A structure
  // without inputs passes here, before its region or faction is looked at.
  if (!HasInputs()) return true;
  TRegion* record = GetRegion();
  if (!record || !Faction) return false;
  if (record->IsBesieged() || !IsActive() || !record->GetTradeAreaInfo()) return false;
  if (!production_links::FactionCanPayResources(*Faction, Inputs)) return false;
  return record->IsNearCollectionPoint(false);
}

// CanPayInputs has just recomputed Inputs, so the amounts paid are the ones checked. True also
// comes back when there was nothing to pay.
bool TStructure::PayInputs() {
  if (!CanPayInputs()) return false;
  if (Inputs.Count() > 0 && Faction) production_links::FactionPayResources(*Faction, Inputs);
  return true;
}

}  // namespace tolk
