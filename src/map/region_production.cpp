// A faction's region record: what the region produces for the faction (money, war supply, conscripts, VP, supply, ammunition and power), its countryside and structure supply with their caches, its stocks above reserve, and its collection points.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/log.h"
#include "core/text_builders.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "definitions/abilities.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The ability kind of leaders who raise conscripts, and the appliance code it is read with.
constexpr int32_t ConscriptAbilityKind = 6;
constexpr int32_t ConscriptAbilityScope = 3;
// The least allied control under which a region supplies or serves as a rail hub.
constexpr int32_t SupplyControlMin = 25;
// Percent of the storage capacity held back as reserve.
constexpr double CapacityReservePct = 75.0;

int32_t Saturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

int32_t RoundToInt(double value) {
  // The clamp comes before the cast because converting an out-of-range double to an integer is
  // undefined. Under the default rounding mode halves go to the even neighbor: 2.5 gives 2 and 3.5
  // gives 4.
  return static_cast<int32_t>(std::clamp<double>(std::nearbyint(value), INT32_MIN, INT32_MAX));
}

// The computer opponent's production bonus of assets and structures by AI level.
int32_t ProductionAIPercent(int32_t aiLevel) {
  switch (aiLevel) {
    case 1: return 75;
    case 3: return 150;
    case 4: return 200;
    default: return 100;
  }
}

// The computer opponent's bonus of structure supply and supply level by AI level.
int32_t SupplyAIPercent(int32_t aiLevel) {
  // Unlike the production table, this one has no reduction at level 1.
  switch (aiLevel) {
    case 3: return 120;
    case 4: return 150;
    default: return 100;
  }
}

int32_t StockOf(const TRegionCmn& common, int32_t kind) {
  // Kind 0 is supply, 1 ammunition and 2 power throughout this code. An unknown kind reads as 0
  // here, while AssetOf and RegionalProdOf treat anything else as power.
  return kind == 0 ? common.SupplyStock : kind == 1 ? common.AmmoStock : kind == 2 ? common.PowerStock : 0;
}

int32_t AssetOf(const TStructure& structure, int32_t kind) {
  return kind == 0 ? structure.GetSupplyAsset() : kind == 1 ? structure.GetAmmoAsset() : structure.GetPowerAsset();
}

int32_t RegionalProdOf(const TRegionCmn& common, int32_t kind) {
  return kind == 0 ? common.SupplyProd : kind == 1 ? common.AmmoProd : common.PowerProd;
}

int32_t MinLevelSendOf(const TStructure& structure) {
  const TStrucDef* def = structure.GetDef();
  return def ? def->MinLevelSend : 1;
}

// Whether the record produces for its faction at all.
bool ProducesForFaction(const TRegion& record, const TRegionCmn* common, const TFaction* faction) {
  // Several factions can hold a record of the same region, so the record's faction must also be
  // the region's owner. BlockState 2 stops production entirely; the reduced output of a siege is
  // handled by the callers.
  return common && faction && record.HasStructures() && common->BlockState != 2 && common->Owner == faction;
}

}  // namespace

// ---- Assets of the faction ----

void TRegion::GetAssetsProduction(bool productionTurn, TAssetsRec& out) {
  // Cleared first, so that each early return below leaves an empty result and not the caller's old
  // amounts.
  ClearCost(out);
  TRegionCmn* common = GetCommon();
  TFaction* faction = GetFaction();
  if (!ProducesForFaction(*this, common, faction)) return;
  // The limit to one turn of the year applies when the caller asks for a production turn and an
  // index is set; -1 means every turn. GetAssetsProductionCached passes false and so gets the
  // yield regardless of the date.
  if (productionTurn && aseTurnIndexProd != -1 &&
      TurnOfYear(region_rule_links::GameCurrentTurn()) != aseTurnIndexProd)
    return;

  const double morale = rulMoraleUsedSplProd ? production_links::FactionMoraleEfficiency(*faction) : 100.0;
  const double blockade = production_links::FactionBlockadeEfficiency(*faction);
  // Loyalty 50 is neutral: it gives a factor of 100 percent, while 75 gives 125 and 20 gives 70.
  const double loyalty = GetLoyalty() + 50.0;
  const double aiPct = ProductionAIPercent(production_links::FactionAILevel(*faction));
  const bool hasHarbor = GetHarbor() != nullptr;

  // Money and war supply share every factor but the objective's.
  auto tradeAsset = [&](double q) {
    // The siege and idle harbor reductions multiply, so a coefficient of 50 leaves a quarter when
    // both apply.
    if (Besieged) q = q * aseProdCoefLocked / 100.0;
    if (hasHarbor && !HarborOperating) q = q * aseProdCoefLocked / 100.0;
    if (hasHarbor) q = q * blockade / 100.0;
    q = morale * q / 100.0 * loyalty / 100.0;
    // Rounding happens once, at the end. A base of 200 with a working harbor, blockade efficiency
    // 80, morale 90, loyalty 75 and AI level 3 runs 160, 144, 180, 270.
    return RoundToInt(q * aiPct / 100.0);
  };

  double coeff = 1.0;
  // The floor of 1.0 means an objective can raise money but not lower it. With a coefficient of
  // 50, objective value 3 gives 1.5, while value 1 gives 0.5 and is lifted to 1.
  if (IsObjective())
    coeff = std::max(1.0, region_rule_links::FactionObjectiveValue(*faction, UID) * static_cast<double>(aseCapCoeffMoney) / 100.0);
  out.Money = tradeAsset(common->MoneyProd * coeff);
  out.WarSupply = tradeAsset(common->WSUProd);

  double conscripts = common->ConsProd;
  if (TSubUnit* leader = production_links::LeaderByAbilityInRegion(map_links::FactionUID(*faction), UID,
                                                                   ConscriptAbilityKind)) {
    const TAbiSubU* ability = leader->GetBestAbility(ConscriptAbilityScope, ConscriptAbilityKind);
    // A leader found without a matching ability is logged and brings no bonus, but the rest of the
    // production is still worked out.
    if (!ability || !ability->Def) {
      WriteLog({"TRegion.GetAssetsProduction", "While checking leader value: erroneous logic", leader->GetName()},
               LogError);
    } else if (const int32_t bonus = ability->Def->Params[1]; bonus != 0) {
      // Params[1] holds the bonus and Params[2] the city level it requires. A level of 0 grants
      // the bonus anywhere in the region; otherwise the city must reach that level and the
      // leader's group must have InStructure equal to 1.
      const int32_t cityLevel = ability->Def->Params[2];
      bool applies = cityLevel == 0;
      if (!applies) {
        const TStructure* city = GetCity();
        const TGroup* stack = leader->GetGroup();
        applies = city && city->Level >= cityLevel && stack && stack->InStructure == 1;
      }
      if (applies) conscripts += bonus;
    }
  }
  // Harbor and blockade do not affect conscripts. A total that is zero or negative skips the
  // siege, morale and loyalty factors, and just the AI percent is applied to it.
  if (conscripts > 0) {
    if (Besieged) conscripts = conscripts * aseProdCoefLocked / 100.0;
    conscripts = morale * conscripts / 100.0 * loyalty / 100.0;
  }
  out.Conscripts = RoundToInt(conscripts * aiPct / 100.0);

  // Victory points go to the holder of the region's VP and take none of the percentages above. The
  // holder must still have passed the ownership and turn tests at the top.
  if (production_links::VPHolder(UID) == faction) {
    int64_t vp = common->VP;
    if (map_links::FactionIsObjective(*faction, UID))
      vp += region_rule_links::VPLevel(region_rule_links::FactionObjectiveValue(*faction, UID));
    out.VictoryPoints = Saturated(vp);
  }
}

// The cache is never refreshed while the record lives: records are rebuilt
// whenever a game or turn file is read, which is when production can change.
void TRegion::GetAssetsProductionCached(TAssetsRec& out) {
  // Money alone carries the mark for not computed, so the whole record is filled whenever that
  // field holds it.
  if (AssetsProdCache.Money == CacheNotComputed) GetAssetsProduction(false, AssetsProdCache);
  out = AssetsProdCache;
}

void TRegion::GetStrucAssetsProduction(TAssetsRec& out) {
  ClearCost(out);
  TRegionCmn* common = GetCommon();
  TFaction* faction = GetFaction();
  if (!ProducesForFaction(*this, common, faction)) return;

  const double morale = rulMoraleUsedSplProd ? production_links::FactionMoraleEfficiency(*faction) : 100.0;
  const double loyalty = GetLoyalty() + 50.0;
  const int64_t blockade = production_links::FactionBlockadeEfficiency(*faction);
  const TStructure* harbor = GetHarbor();
  // An idle harbor also lowers what the other structures yield, not just its own output.
  const double efficiency = harbor && !HarborOperating ? aseProdCoefLocked : 100.0;

  bool shortage[3];
  // The shortages are read once, before any amount is added, so the order of the structures cannot
  // change who sends. A negative stock after reserve makes structures below their sending level
  // contribute as well.
  for (int32_t kind = 0; kind < 3; ++kind) shortage[kind] = GetStockAfterReserve(kind) < 0;

  int64_t amount[3] = {0, 0, 0};
  for (int32_t i = 0; i < Structures.Count(); ++i) {
    TStructure* structure = Structures.Get(i);
    if (!structure) continue;
    if (rulEconomyMode == 2 && !structure->IsActive()) continue;
    const bool sends = structure->Level >= MinLevelSendOf(*structure);
    if (structure->IsHarbor()) {
      // An idle harbor gives nothing. A working one adds its full amount without the efficiency
      // factor, which is 100 in that case anyway.
      if (!HarborOperating) continue;
      for (int32_t kind = 0; kind < 3; ++kind)
        if (sends || shortage[kind]) amount[kind] += static_cast<int64_t>(AssetOf(*structure, kind)) * structure->Level;
      continue;
    }
    // Harbors were dealt with above, so in a besieged region a working harbor is the one source
    // left.
    if (Besieged) continue;
    for (int32_t kind = 0; kind < 3; ++kind) {
      if (sends || shortage[kind])
        amount[kind] += RoundToInt(static_cast<double>(AssetOf(*structure, kind)) * structure->Level * efficiency / 100.0);
      // The region's own production comes in through its city, whatever the city's sending level.
      // Without a city among the structures, or under siege, it is not added.
      if (structure->IsCity()) amount[kind] += RoundToInt(RegionalProdOf(*common, kind) * efficiency / 100.0);
    }
  }

  const bool harborSends = harbor && harbor->Level >= MinLevelSendOf(*harbor);
  const double aiPct = ProductionAIPercent(production_links::FactionAILevel(*faction));
  int32_t result[3];
  for (int32_t kind = 0; kind < 3; ++kind) {
    int64_t value = amount[kind];
    // The blockade reduces the whole sum, not just the harbor's part, once the harbor has reached
    // its sending level.
    if (harborSends) value = value * blockade / 100;
    // Rounding happens here and again after the AI percent, and the two steps matter: 25 at morale
    // 90 and loyalty 50 is 22.5, which becomes 22, then 33 at 150 percent. A single rounding would
    // give 34.
    const double scaled = std::nearbyint(morale * static_cast<double>(value) / 100.0 * loyalty / 100.0);
    result[kind] = RoundToInt(scaled * aiPct / 100.0);
  }
  out.Supply = result[0];
  out.Ammo = result[1];
  out.Power = result[2];
}

// The same amounts the turn adds to the stocks, so that the faction's
// production figures never differ from what its regions really yield.
void TRegion::GetRegionalProduction(TAssetsRec& out) { GetStrucAssetsProduction(out); }

// ---- Countryside and structure supply ----

int32_t TRegion::GetSupplyLevel() const { return SupplyLevelGivenSiege(CountrySideSupply && IsBesieged()); }

int32_t TRegion::SupplyLevelGivenSiege(bool besieged) const {
  if (!CountrySideSupply || besieged) return 0;
  TRegionCmn* common = GetCommon();
  const TRegionDef* def = GetDef();
  const TTerrainDef* terrain = def ? def->GetTerrainDef() : nullptr;
  // Without a terrain definition the base is 0. For example, terrain 5 with transport level 5
  // makes 8, control 50 makes 4, development level 2 makes 8, and AI level 3 makes 9.6, rounded to
  // 10.
  double v = terrain ? terrain->GetSupply(production_links::RegionWeatherCode(UID)) : 0.0;
  const int32_t transport = common ? common->TransportLvl : 0;
  // The transport bonus is added before the percentages, so control, development and the later
  // factors scale it too.
  if (transport == 2) v += 1;
  if (transport == 5) v += 3;
  v = Control * v / 100.0;
  // A region without a common record counts as level 1, which leaves the value unchanged.
  const int32_t devLevel = common ? common->GetDevLevel() : 1;
  switch (devLevel) {
    case 0: v = v * 50 / 100.0; break;
    case 1: break;
    case 2: v = v * 200 / 100.0; break;
    case 3: v = v * 300 / 100.0; break;
    default:
      WriteLog({"TRegion.GetSupplyLevel", "Unknown civilization level for region", GetName(), "value found", devLevel},
               LogError);
  }
  if (common && common->Forage == 1) v = v * supPillagedMod / 100.0;
  // The threshold itself counts as low loyalty, and the penalty stacks with the pillage reduction
  // above.
  if (map_links::GameLoyaltyRule() && GetCurrentLoyalty() <= supLowLoyaltyThresold) v = v * supLowLoyaltyCoeff / 100.0;
  if (const TFaction* faction = GetFaction()) v = v * SupplyAIPercent(production_links::FactionAILevel(*faction)) / 100.0;
  return RoundToInt(v);
}

int32_t TRegion::GetStrucSupply(bool force) {
  const bool cutOff = GetCityScapeStruc() && !CanSupply();
  // Calling this method also updates WasBesieged, even when force is set, so it is not a pure
  // query.
  WasBesieged = cutOff ? 1 : 0;
  // A city that is cut off gets no fresh supply: it keeps what ConsumeSupply left in the cache.
  // The floor turns the -1 of a cache not yet computed into 0.
  if (!force && cutOff) return std::max(0, StrucSupplyCache);
  int64_t supply = 0;
  for (int32_t i = 0; i < Structures.Count(); ++i) {
    const TStructure* structure = Structures.Get(i);
    if (!structure || structure->IsUnderConstruction()) continue;
    supply += static_cast<int64_t>(structure->GetSupplyPerLevel()) * structure->Level;
  }
  if (const TRegionCmn* common = GetCommon()) supply += common->SupplyProd;
  if (const TFaction* faction = GetFaction()) supply = supply * SupplyAIPercent(production_links::FactionAILevel(*faction)) / 100;
  // This is reached under siege when the caller forces the figure or when the region can still
  // supply, for instance through a working harbor.
  if (Besieged) supply = RoundToInt(static_cast<double>(supply) * aseProdCoefLocked / 100.0);
  return Saturated(std::max<int64_t>(supply, 0));
}

void TRegion::RefreshSupplyCache() {
  // For a region that is cut off this stores the remaining amount again, so a refresh does not
  // refill it. The countryside level is recomputed in every case.
  StrucSupplyCache = GetStrucSupply(false);
  SupplyLevelCache = GetSupplyLevel();
}

int32_t TRegion::GetStrucSupplyCached() {
  // -1 means not computed yet. GetStrucSupply floors its result at 0, so a real amount cannot be
  // mistaken for the mark.
  if (StrucSupplyCache == -1) StrucSupplyCache = GetStrucSupply(false);
  return StrucSupplyCache;
}

int32_t TRegion::GetSupplyLevelCached() {
  if (SupplyLevelCache == -1) SupplyLevelCache = GetSupplyLevel();
  return SupplyLevelCache;
}

bool TRegion::ConsumeSupply(int32_t amount) {
  const int32_t structure = GetStrucSupplyCached();
  const int32_t level = GetSupplyLevelCached();
  // Structures are tried alone first, and true is returned just for that case. With structures 5
  // and countryside 3, an amount of 4 leaves 1 and 3.
  if (structure >= amount) {
    StrucSupplyCache = structure - amount;
    return true;
  }
  // Next the countryside is tried alone, leaving the structures untouched: with 2 and 6, an amount
  // of 5 leaves 2 and 1.
  if (level >= amount) {
    SupplyLevelCache = level - amount;
    return false;
  }
  // Otherwise both are pooled, the countryside is emptied and the structures keep any rest: 4 and
  // 3 less 6 leaves 1 and 0. If the pool is too small both end at 0, and false is returned as
  // well, so the result does not tell whether the need was met.
  StrucSupplyCache = Saturated(std::max<int64_t>(0, static_cast<int64_t>(structure) + level - amount));
  SupplyLevelCache = 0;
  return false;
}

int32_t TRegion::GetSupplyAvailable() {
  if (rulSupply <= 0) return 0;
  // At supply rule 1 the two caches make up the supply. Higher rules read the stock that
  // ProduceSupply fills.
  if (rulSupply == 1) return Saturated(static_cast<int64_t>(GetStrucSupplyCached()) + GetSupplyLevelCached());
  const TRegionCmn* common = GetCommon();
  return common && HasStructures() ? common->SupplyStock : 0;
}

bool TRegion::CanSupply() const {
  // Allied control below the minimum, or the lack of a city-scape structure, rules supply out
  // before the siege is looked at.
  if (production_links::RecordAlliedControl(*this) < SupplyControlMin || !GetCityScapeStruc()) return false;
  if (!Besieged) return true;
  // Under siege a working harbor is required, and at supply rule 1 the region must have sea access
  // too.
  if (!HarborOperating) return false;
  if (rulSupply != 1) return true;
  return RegionDefs && RegionDefs->HasSeaAccess(UID);
}

// ---- Stocks ----

int32_t TRegion::GetStockAfterReserve(int32_t kind) const {
  const TRegionCmn* common = GetCommon();
  const int64_t stock = common && HasStructures() ? StockOf(*common, kind) : 0;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const int64_t capacity = commons ? commons->GetStrucStockCapacity(UID, kind) : 0;
  const int64_t reserve = static_cast<int64_t>(std::nearbyint(CapacityReservePct * static_cast<double>(capacity) / 100.0));
  // Two days of use by the record's groups and 75 percent of the capacity are held back. Stock 100
  // with daily use 10 and capacity 80 leaves 100 - 20 - 60 = 20. The result may be negative, which
  // GetStrucAssetsProduction reads as a shortage.
  return Saturated(stock - 2 * static_cast<int64_t>(GetDailySupplyUse(kind)) - reserve);
}

int32_t TRegion::GetTotalStockAfterReserve() const {
  int64_t total = 0;
  // A deficit of one kind cancels a surplus of another here, whereas IsStockExhausted looks at
  // each kind by itself.
  for (int32_t kind = 0; kind < 3; ++kind) total += GetStockAfterReserve(kind);
  return Saturated(total);
}

bool TRegion::IsStockExhausted() const {
  for (int32_t kind = 0; kind < 3; ++kind)
    if (GetStockAfterReserve(kind) > 0) return false;
  return true;
}

int32_t TRegion::GetDailySupplyUse(int32_t kind) const {
  int64_t total = 0;
  for (const TGroup* group : Groups)
    if (group) total += group->GetDailySupplyUse(kind);
  return Saturated(total);
}

namespace {

// The preconditions both stock tests share: a record with structures, or,
// when access is checked, a faction allowed to draw from the region's stocks.
bool MayReadStocks(const TRegion& record, bool checkAccess) {
  if (!checkAccess) return record.HasStructures();
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons && commons->StockAccessAllowed(record.GetFaction(), record.UID);
}

}  // namespace

bool TRegion::HasAnyStock(bool checkAccess) const {
  const TRegionCmn* common = GetCommon();
  // The stocks first: most regions hold none, and the test of access, which
  // only reads, is then not made.
  if (!common || !(common->SupplyStock >= 1 || common->AmmoStock >= 1 || common->PowerStock >= 1)) return false;
  return MayReadStocks(*this, checkAccess);
}

bool TRegion::HasSupplyStock(bool checkAccess) const {
  const TRegionCmn* common = GetCommon();
  if (!common || !MayReadStocks(*this, checkAccess)) return false;
  return common->SupplyStock > 0;
}

bool TRegion::CanStoreSupply() const {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons && commons->HasSupplyRoom(UID) && !IsBesieged(true);
}

bool TRegion::HasAmmoRefill() const {
  for (int32_t i = 0; i < Structures.Count(); ++i) {
    const TStructure* structure = Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    // One structure of a filling type is enough; its level and activity are not asked about.
    if (def && def->FillAmmo) return true;
  }
  return false;
}

int32_t TRegion::GetBuildCapacity(int32_t domain) const {
  int64_t total = 0;
  for (int32_t i = 0; i < Structures.Count(); ++i)
    if (const TStructure* structure = Structures.Get(i)) total += structure->GetBuildWeight(domain);
  return Saturated(total);
}

// ---- Collection points and transport ----

bool TRegion::IsCollectionPoint(bool besieged) const {
  const TRegionCmn* common = GetCommon();
  // The common record's structures are used, not this record's own list, so structures of other
  // factions can qualify. This test comes before the capital's, so a capital region without
  // structures is no collection point.
  if (!common || common->Structures.Count() == 0) return false;
  // The parameter says whether a siege matters: with false, a besieged region can still be a
  // collection point.
  if (besieged && Besieged) return false;
  const TFaction* faction = GetFaction();
  if (!faction) return false;
  if (production_links::FactionCapitalRegionUID(*faction) == UID) return true;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    TStructure* structure = common->Structures.Get(i);
    if (!structure || !structure->Faction) continue;
    // The structure counts when the record's faction has an investment right with the structure's
    // owner.
    if (!production_links::FactionHasInvestmentRightIn(*faction, *structure->Faction)) continue;
    // An ECC qualifies at any level, a city from level 3 and a harbor from level 1.
    if (structure->IsECC() || (structure->IsCity() && structure->Level >= 3) ||
        (structure->IsHarbor() && structure->Level >= 1))
      return true;
  }
  return false;
}

bool TRegion::IsNearCollectionPoint(bool besieged) {
  // The neighbor list is brought up to date before it is read. The region itself is tested first
  // and is enough on its own.
  UpdateNeighbors(true);
  if (IsCollectionPoint(besieged)) return true;
  return std::any_of(Neighbors.begin(), Neighbors.end(),
                     [besieged](const TRegion* n) { return n && n->IsCollectionPoint(besieged); });
}

TRegion* TRegion::GetCollectionNeighbor(bool besieged) {
  UpdateNeighbors(true);
  TRegion* best = nullptr;
  int32_t bestLevel = 0;
  for (TRegion* neighbor : Neighbors) {
    if (!neighbor || !neighbor->IsCollectionPoint(besieged)) continue;
    const TRegionCmn* common = neighbor->GetCommon();
    const int32_t level = common ? common->TransportLvl : 0;
    // Starting from 0 with a strict comparison means a neighbor at transport level 0 is not
    // returned, so the result can be null although IsNearCollectionPoint is true. On equal levels
    // the earlier neighbor stays.
    if (level > bestLevel) {
      best = neighbor;
      bestLevel = level;
    }
  }
  return best;
}

int32_t TRegion::GetTransportProdCoeff() const {
  const TFaction* faction = GetFaction();
  const TRegionCmn* common = GetCommon();
  if (!faction || !common) return 0;
  return production_links::FactionTransportProdCoeff(*faction, common->TransportLvl);
}

bool TRegion::IsRailHub() const {
  const TRegionCmn* common = GetCommon();
  // Just transport levels 3 and 4 make a rail hub; level 5, which adds to countryside supply, does
  // not.
  if (!common || (common->TransportLvl != 3 && common->TransportLvl != 4)) return false;
  return production_links::RecordAlliedControl(*this) >= SupplyControlMin;
}

// ---- The turn's production into the stocks ----

void TRegionCmns::ProduceSupply() {
  // Supply rules below 2 draw on the caches or on nothing, so no stock is built up for them.
  if (rulSupply < 2) return;
  for (int32_t i = 0; i < Count(); ++i) {
    auto* common = static_cast<TRegionCmn*>(TUIDObjectList::Get(i));
    if (!common) continue;
    // The yield is taken from the record of the faction owning the region's structures. A region
    // without such an owner, or whose owner has no record of it, is skipped and its stocks stay as
    // they are.
    TFaction* owner = GetStrucOwner(common->UID);
    TListRegions* records = owner ? map_links::FactionRegions(*owner) : nullptr;
    TRegion* record = records ? records->Fetch(common->UID, false) : nullptr;
    if (!record) continue;
    TAssetsRec produced;
    // All three amounts must be worked out before any stock is written, because the shortage test
    // inside reads the current stocks.
    record->GetStrucAssetsProduction(produced);
    common->SetSupplyStock(Saturated(static_cast<int64_t>(common->SupplyStock) + produced.Supply));
    common->SetAmmoStock(Saturated(static_cast<int64_t>(common->AmmoStock) + produced.Ammo));
    common->SetPowerStock(Saturated(static_cast<int64_t>(common->PowerStock) + produced.Power));
  }
}

}  // namespace tolk
