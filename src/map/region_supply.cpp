// Shared region state: the regions' supply stocks, the capacity their structures give them, the decay of stocks beyond it, their loss on capture, and the storage limit that makes the stacks' own supplies decay.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "forces/group.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_supply.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "map/supply_stock_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Stocks above this multiple of a region's capacity decay.
constexpr int64_t DecayCapacityMultiple = 12;
// Percent of the capacity that the source and room tests measure against.
constexpr int64_t SourceCapacityPct = 500;
// Percent of the excess lost per turn, by kind.
constexpr int32_t DecayPct[3] = {25, 10, 10};

int32_t WantOf(const TStrucDef& def, int32_t kind) {
  return kind == 0 ? def.SupplyWant : kind == 1 ? def.AmmoWant : kind == 2 ? def.PowerWant : 0;
}

// The stock of a kind; none for a kind beyond the three.
int32_t KindStock(const TRegionCmn& common, int32_t kind) { return kind >= 0 && kind <= 2 ? common.StockOfKind(kind) : 0; }

int32_t RegionSupplySaturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

int32_t RoundSaturated(double value) {
  return static_cast<int32_t>(std::clamp<double>(std::nearbyint(value), INT32_MIN, INT32_MAX));
}

// Percent of the stocks a capture leaves when no stack takes them, or when
// the capturing stack burns them on its way.
constexpr int64_t CaptureLeftPct = 10;
// Percent of the stocks a scorching stack reports as destroyed.
constexpr int64_t ScorchedReportPct = 90;
// The order under which a moving stack burns what it captures.
constexpr int32_t ScorchOrder = 29;
// Turn messages of a capture of stocks: taken, and burnt.
constexpr int32_t MessageStocksCaptured = 104;
constexpr int32_t MessageStocksScorched = 105;
// Faction modifier rows of the storage limit, for supply, ammunition and power.
constexpr int32_t StorageModifierRow = 204;

bool IsEnemyOf(const TFaction& faction, const TFaction* other) {
  return other && other != &faction && map_links::FactionIsEnemyOfUID(faction, map_links::FactionUID(*other));
}

bool IsEnemyOfUID(const TFaction& faction, int32_t otherUID) {
  return otherUID != map_links::FactionUID(faction) && map_links::FactionIsEnemyOfUID(faction, otherUID);
}

// The supplies of a kind that the stacks in the region hold, of the
// factions the test accepts.
template <typename Accepts>
int64_t StackSupplies(const TRegionCmn& common, int32_t kind, Accepts accepts) {
  int64_t total = 0;
  if (!common.Groups) return 0;
  for (int32_t i = 0; i < common.Groups->Count(); ++i) {
    const TGroup* group = common.Groups->Get(i);
    if (group && accepts(group->FactionUID)) total += group->GetTotalSupplies(kind);
  }
  return total;
}

// The name a capture message gives the region: its main structure's own
// name, or the region's when the structure goes by its definition's name.
std::string CaptureLabel(const TRegionCmn& common, const TStructure& main) {
  const TStrucDef* def = main.GetDef();
  if (def && main.Name == def->Name) return common.Name;
  return main.Name;
}

}  // namespace

// A loss percentage below 2 has no half to roll: a die of no sides would
// still come up 1 and cost the capturer a point the loser never had.
int32_t CaptureKeptPercent(int32_t evasionValue, int32_t supplyLossPercent) {
  int64_t kept = std::min<int64_t>(100, static_cast<int64_t>(evasionValue) * 10);
  const int32_t half = supplyLossPercent / 2;
  const int32_t roll = half >= 1 ? Dice(half) : 0;
  kept = std::min<int64_t>(kept, 100 - static_cast<int64_t>(roll) - half);
  return static_cast<int32_t>(std::clamp<int64_t>(kept, 0, 100));
}

// Each further layer of excess costs one more limit than the last and adds
// the increase once. A limit of 0 or less (from settings that lower it that
// far) would never use the excess up and the count would not end; the layers
// are then counted with the smallest positive limit, 1. Without stocks there
// is nothing to decay and nothing to divide by.
int32_t SupplyDecayPercent(int64_t storageLimit, int64_t friendlyStocks, int64_t ownedStocks, bool lowestDifficulty) {
  if (storageLimit >= friendlyStocks || friendlyStocks <= 0) return 0;
  int64_t percent = supBaseDecayPerc;
  if (lowestDifficulty) {
    const int64_t limit = std::max<int64_t>(1, storageLimit);
    int64_t layer = 1;
    int64_t excess = friendlyStocks - storageLimit;
    while (excess > limit) {
      ++layer;
      excess -= limit * layer;
      percent += supIncDecayPerc;
    }
  }
  const double share = std::nearbyint(static_cast<double>(percent) * ownedStocks / friendlyStocks);
  const int32_t rounded = static_cast<int32_t>(std::clamp<double>(share, INT32_MIN, INT32_MAX));
  return Clamp(rounded, supMinDecayPerc, supMaxDecayPerc);
}

int32_t TRegionCmns::GetStocksTotal(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common) return 0;
  return RegionSupplySaturated(static_cast<int64_t>(common->SupplyStock) + common->AmmoStock + common->PowerStock);
}

bool TRegionCmns::HasStocks(int32_t regionUID) const { return GetStocksTotal(regionUID) > 0; }

int32_t TRegionCmns::GetStrucStockCapacity(int32_t regionUID, int32_t kind) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common) return 0;
  int64_t capacity = 0;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    TStructure* structure = common->Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    if (!def || !structure->IsActive()) continue;
    capacity += static_cast<int64_t>(WantOf(*def, kind)) * structure->Level;
  }
  return RegionSupplySaturated(capacity);
}

bool TRegionCmns::IsSupplySource(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common) return false;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    const TStructure* structure = common->Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    if (def && structure->Level >= def->MinLevelSend) return true;
  }
  for (int32_t kind = 0; kind <= 2; ++kind)
    if (static_cast<int64_t>(common->StockOfKind(kind)) * 100 >
        static_cast<int64_t>(GetStrucStockCapacity(regionUID, kind)) * SourceCapacityPct)
      return true;
  return false;
}

bool TRegionCmns::HasSupplyRoom(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common || common->Structures.Count() == 0) return false;
  int64_t room = 0;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    TStructure* structure = common->Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    if (def && structure->IsActive() && structure->Level >= def->MinLevelWant)
      room += static_cast<int64_t>(def->SupplyWant) * structure->Level * SourceCapacityPct / 100;
    if (common->SupplyStock < room) return true;
  }
  return false;
}

int32_t TRegionCmns::DecayStocks(int32_t regionUID) {
  TRegionCmn* common = Get(regionUID);
  if (!common || !GetStrucOwner(regionUID)) return 0;
  for (int32_t kind = 0; kind <= 2; ++kind) {
    const int64_t excess =
        common->StockOfKind(kind) - static_cast<int64_t>(GetStrucStockCapacity(regionUID, kind)) * DecayCapacityMultiple;
    if (excess <= 0) continue;
    const int64_t loss = static_cast<int64_t>(std::nearbyint(static_cast<double>(excess) * DecayPct[kind] / 100.0));
    common->SetStockOfKind(kind, RegionSupplySaturated(common->StockOfKind(kind) - loss));
  }
  return 0;
}

int32_t TRegionCmns::GetSupplyUsersNb(int32_t regionUID, TFaction* faction) {
  TRegionInfos* infos = GetRegionInfos(regionUID, faction);
  return infos ? infos->GetSupplyUsersNb() : 0;
}

void TRegionCmns::OnCaptureSupply(int32_t capturingFactionUID, int32_t regionUID) {
  if (rulSupply == 1) return;
  TRegionCmn* common = Get(regionUID);
  TFaction* capturer = map_links::FactionByUID(capturingFactionUID, false);
  if (!common || !capturer) return;
  TListRegions* records = map_links::FactionRegions(*capturer);
  TRegion* record = records ? records->Fetch(regionUID, false) : nullptr;
  if (!record) return;
  const TStructure* main = GetOwnerMainStruc(regionUID);
  if (!main) return;

  TFaction* loser = GetStrucOwner(regionUID);
  if (!loser || !IsEnemyOf(*capturer, loser)) {
    WriteLog({"TRegionCmns.OnCaptureSupply", "No exclusive structure owner or owner is not an enemy in Region:",
              common->Name, "Gaining Faction:", map_links::FactionName(*capturer)},
             LogError);
    return;
  }

  const int64_t supply = common->SupplyStock;
  const int64_t ammo = common->AmmoStock;
  auto keep = [common](int64_t percent) {
    for (int32_t kind = 0; kind <= 2; ++kind)
      common->SetStockOfKind(kind, static_cast<int32_t>(common->StockOfKind(kind) * percent / 100));
  };

  const TGroup* taker = record->PickGroup(PickSkipPassive | PickByCombatUnits);
  if (!taker) {
    keep(CaptureLeftPct);
    return;
  }
  if (taker->HasOrder(ScorchOrder) && taker->IsMoving()) {
    if (supply > 0 || ammo > 0)
      region_rule_links::FactionMessage(*capturer, MessageStocksScorched,
                                        {CaptureLabel(*common, *main), std::to_string(supply * ScorchedReportPct / 100),
                                         std::to_string(ammo * ScorchedReportPct / 100), std::to_string(regionUID)});
    keep(CaptureLeftPct);
    return;
  }

  const int64_t evasion = supply_stock_links::StackEvasionValue(*taker);
  const int32_t percent = CaptureKeptPercent(RegionSupplySaturated(evasion), supply_stock_links::FactionSupplyLossPercent(*loser));
  if (Dice(100) <= supply_stock_links::FactionPillageChance(*loser)) common->Forage = 1;
  if (supply > 0 || ammo > 0)
    region_rule_links::FactionMessage(*capturer, MessageStocksCaptured,
                                      {CaptureLabel(*common, *main), std::to_string(supply * percent / 100),
                                       std::to_string(ammo * percent / 100), std::to_string(regionUID)});
  keep(percent);
}

int32_t TRegionCmns::GetFriendlyStocks(int32_t regionUID, int32_t kind, TFaction* faction) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common || !faction) return 0;
  int64_t total = 0;
  if (common->Owner && !IsEnemyOf(*faction, common->Owner)) total = KindStock(*common, kind);
  total += StackSupplies(*common, kind, [faction](int32_t uid) { return !IsEnemyOfUID(*faction, uid); });
  return RegionSupplySaturated(total);
}

int32_t TRegionCmns::GetOwnedStocks(int32_t regionUID, int32_t kind, TFaction* faction) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common || !faction) return 0;
  const int32_t factionUID = map_links::FactionUID(*faction);
  int64_t total = common->Owner == faction ? KindStock(*common, kind) : 0;
  total += StackSupplies(*common, kind, [factionUID](int32_t uid) { return uid == factionUID; });
  return RegionSupplySaturated(total);
}

int32_t TRegionCmns::GetStorageLimit(int32_t regionUID, int32_t kind, TFaction* faction) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common || !faction) return 0;
  int64_t total = 0;
  if (RegionDefs && RegionDefs->IsWaterRegion(regionUID)) {
    total = supSSLNavBase;
  } else {
    total = supSSLLandBase + static_cast<int64_t>(common->Development) * RoundSaturated(supSSLPerDevH / 100.0);
    if (IsUncolonized(regionUID)) {
      total += std::min<int64_t>(100, GetNonEnemyColPen(faction, regionUID)) * RoundSaturated(supSSLPerColH / 100.0);
    } else if (const TFaction* colonialOwner = GetColonialOwner(regionUID)) {
      if (colonialOwner == faction)
        total += supSSLNatSelf;
      else if (!IsEnemyOf(*faction, colonialOwner))
        total += supSSLIfNatNotEnemy;
    }
  }

  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    const TStructure* structure = common->Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    if (!def || IsEnemyOf(*faction, structure->Faction)) continue;
    if (structure->IsCity())
      total += RoundSaturated(common->PopTotal * (supSSLPerPopH / 100.0) * (common->Development / 100.0));
    else
      total += RoundSaturated(static_cast<double>(def->SupplyWant) * structure->Level * supSSLPerStrucWantH / 100.0);
  }

  const int32_t harshness = supply_stock_links::RegionHarshness(regionUID);
  if (harshness == 1) total += supSSLModHarsh;
  if (harshness == 2) total += supSSLModVHarsh;
  if (common->Forage == 1) total += supSSLModVHarsh;

  const int64_t limit = std::max<int64_t>(total, supSSLMinimum);
  if (kind < 0 || kind > 2) return RegionSupplySaturated(limit);
  const int64_t modifier = supply_stock_links::FactionModifier(*faction, StorageModifierRow + kind);
  return RoundSaturated(static_cast<double>(limit) * static_cast<double>(modifier + 100) / 100.0);
}

int32_t TRegionCmns::GetSupplyDecayPerc(int32_t regionUID, int32_t kind, TFaction* faction) const {
  if (!faction) return 0;
  const int32_t limit = GetStorageLimit(regionUID, kind, faction);
  const int32_t friendly = GetFriendlyStocks(regionUID, kind, faction);
  if (limit >= friendly) return 0;
  const int32_t owned = GetOwnedStocks(regionUID, kind, faction);
  return SupplyDecayPercent(limit, friendly, owned, production_links::FactionAILevel(*faction) == 0);
}

}  // namespace tolk
