// A faction's side of building structures: its structure pool, building and upgrade costs, the build test and its reason codes, creation, counts, lists and the on/off switch.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/keyed_lists.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Works out which structures a faction may still build, at what cost and where, and puts new ones
// into its regions. Pool entries are scaled by the faction's modifiers into allowances, and the
// cached counts are taken off to give what remains. The build test sets these figures against the
// region's shared record and the faction's own, and answers with a code that the reason table
// turns into a text key. Creation can run that test first, then hands the structure to the
// region's record. Listings walk the records afresh, while counts keep the last recount until a
// new one is asked for.
constexpr int32_t UnlimitedStructures = 999;
constexpr int32_t PoolModifierRow = 207;
constexpr int32_t CostModifierRow = 200;
constexpr int32_t DaysModifierRow = 201;
constexpr int32_t UpgradeRefundModifierRow = 192;
constexpr int32_t ColonialCapitalModifierRow = 220;
// Production sites beyond this many of a family cost 20 % more each.
constexpr int32_t FreeProdSites = 5;
constexpr int32_t ProdSiteStepPercent = 20;
constexpr int32_t LowestCostPercent = 25;
constexpr int32_t ImpassableCostPercent = 10000;
constexpr int32_t CostWeather = 0, CostMoveType = 6;
constexpr int32_t MaxSubKind3 = 9;

// Rounds to the nearest whole number, a half going to the even neighbour in the default rounding
// mode: 5 at 50 % is 2.5 and gives 2, 7 at 50 % is 3.5 and gives 4. The cast does not check the
// range, so the result must fit 32 bits.
int32_t RoundPercent(int64_t value, int64_t percent) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(value) * static_cast<double>(percent) / 100.0));
}

const TStrucDef* DefOf(int32_t defUID) { return StrucDefs ? StrucDefs->Get(defUID) : nullptr; }

// The pool percentage applied to a pool entry, and the result in 0 .. 999.
int32_t PoolAllowance(const TFaction& faction, const TStrucDef& def, int64_t entry) {
  // Each rating point above rulerNoChangeValue adds rulerChangeStrucsFP points. With a row value
  // of 10, a rating 2 above and a step of 5, the sum is 10 + 10 + 100 = 120, and an entry of 4
  // gives 4.8, rounded to 5.
  int64_t percent = static_cast<int64_t>(faction.FM_GetFacModValue(PoolModifierRow, def.Family)) +
                    static_cast<int64_t>(faction.GetAdministrationRating() - rulerNoChangeValue) * rulerChangeStrucsFP +
                    100;
  // The setting adds points to the sum and does not multiply it: 120 becomes 170 at setting 1.
  if (rulUIExtStrucPool == 1) percent += 50;
  if (rulUIExtStrucPool == 2) percent += 100;
  if (rulUIExtStrucPool == 3) percent += 200;
  const double allowance = std::nearbyint(static_cast<double>(percent) * static_cast<double>(entry) / 100.0);
  // Clamped while still a double, since casting a value outside the 32-bit range is undefined. A
  // negative percentage ends at 0, and a result that reaches 999 is read as unlimited by
  // Remaining.
  return static_cast<int32_t>(std::clamp(allowance, 0.0, static_cast<double>(UnlimitedStructures)));
}

// An allowance of 999 means no limit, so the owned structures are not taken off it. Below that the
// result stops at 0: 5 allowed and 7 owned leave 0, not -2.
int32_t Remaining(int32_t allowance, int32_t owned) {
  return allowance >= UnlimitedStructures ? UnlimitedStructures : std::max(0, allowance - owned);
}

// The percentage points the region's terrain adds to a definition's cost;
// impassable when the terrain cannot be crossed.
struct TTerrainTerm {
  int32_t Points = 0;
  bool Impassable = false;
};

// Gives 0 points when there is no region (a negative UID), when the definition has no terrain
// surcharge, or when a table or terrain is absent.
TTerrainTerm TerrainTerm(const TStrucDef& def, int32_t regionUID) {
  TTerrainTerm term;
  if (regionUID < 0 || def.CostIncreaseTerrainPerc == 0 || !RegionDefs || !TerrainDefs) return term;
  const TTerrainDef* terrain = RegionDefs->GetTerrainDef(regionUID);
  const TTerrainDef* plain = TerrainDefs->Get(0);
  if (!terrain || !plain) return term;
  const int32_t days = terrain->GetDayCost(CostWeather, CostMoveType);
  // Terrain 0 is the yardstick that the region's day cost is measured against.
  const int32_t plainDays = plain->GetDayCost(CostWeather, CostMoveType);
  // Our terrain tables mark a ground the mover cannot enter with the
  // impassable day cost rather than a negative one.
  if (days < 0 || days >= ImpassableMoveCost) {
    term.Impassable = true;
  } else if (plainDays != 0) {
    // The surcharge grows with the extra days relative to terrain 0: with 50 %, 6 days against 4
    // give 50 * 2 / 4 = 25 points. Ground quicker than terrain 0 gives negative points and so a
    // discount. A yardstick of 0 days is skipped above to avoid dividing by it.
    term.Points = static_cast<int32_t>(std::nearbyint(static_cast<double>(def.CostIncreaseTerrainPerc) *
                                                      (days - plainDays) / plainDays));
  }
  return term;
}

// Another structure of the region that a definition refuses to stand beside.
bool HoldsConflictingStructure(const TStructures& structures, const TStrucDef& def, const TStructure* tested,
                               const TFaction& faction) {
  for (int32_t i = 0; i < structures.Count(); ++i) {
    const TStructure* other = structures.Get(i);
    // The structure under test may already stand in the region and must not conflict with itself.
    if (!other || other == tested) continue;
    const TStrucDef* otherDef = other->GetDef();
    if (!otherDef) continue;
    // An exclusive definition clashes with a whole family in economy mode 2, otherwise with a
    // whole kind, whoever owns the other structure. A definition that is not exclusive clashes
    // only with its own twin: with no tested structure any owner's twin counts, with one only this
    // faction's.
    if (def.IsExclusive) {
      if (rulEconomyMode == 2 ? otherDef->Family == def.Family : otherDef->Kind == def.Kind) return true;
    } else if (other->DefUID == def.UID && (!tested || other->FactionUID == faction.UID)) {
      return true;
    }
  }
  return false;
}

// Looks at the region itself first, then one link out. A neighbour for which Fetch gives no record
// is passed over.
bool NearCollectionPoint(TFaction& faction, const TRegion& record) {
  if (record.IsCollectionPoint(false)) return true;
  const TRegionDef* regionDef = RegionDefs ? RegionDefs->Get(record.UID) : nullptr;
  if (!regionDef || !faction.Regions) return false;
  for (const auto& link : regionDef->Links) {
    const TRegion* neighbour = faction.Regions->Fetch(link->RegionUID, false);
    if (neighbour && neighbour->IsCollectionPoint(false)) return true;
  }
  return false;
}

bool IsProductionStructure(const TStructure& structure) {
  return structure.IsSubKind1() || structure.IsSubKind2() || structure.IsSubKind3();
}

}  // namespace

// The codes are those CheckBuildStructure and CheckColonialBuild return, so a new code there needs
// a case here; without one it shows as strStrucUnknown.
const char* StructureBuildReasonKey(int32_t code) {
  switch (code) {
    case 0: return "strStrucCanBuild";
    case 1: return "strStrucForcePool";
    case 2: return "strStrucOnWater";
    case 3: return "strStrucBlocked";
    case 4: return "strStrucExclusive";
    case 5: return "strStrucMilControl";
    case 6: return "strStrucLoyalty";
    case 7: return "strStrucEnemy";
    case 17: return "strStrucSpecific";
    case 18: return "strStrucLocalPop";
    case 19: return "strStrucResource";
    case 20: return "strStrucAdjWater";
    case 21: return "strStrucDuplicate";
    case 22: return "strStrucTreaty";
    case 23: return "strStrucDevHLevel";
    case 24: return "strStrucDevLLevel";
    case 25: return "strStrucColLevel";
    case 26: return "strStrucIndustry";
    case 27: return "strStrucTransport";
    case 28: return "stStrucLackAttribStc";
    case 29: return "strStrucExclAttribStc";
    case 30: return "strStrucNotColonialRgn";
    case 31: return "strStrucNotDisorgaRgn";
    case 32: return "strStrucMinAvgCP";
    case 33: return "strStrucWrongColStatus";
    case 34: return "strStrucColCapital";
    case 35: return "strStrucNoECC";
    default: return "strStrucUnknown";
  }
}

// ---- The structure pool ----

int32_t TFaction::GetStrucPoolAllowance(int32_t defUID) {
  const TStrucDef* def = DefOf(defUID);
  if (!def || !StrucPool.HasKey(defUID)) return 0;
  return PoolAllowance(*this, *def, StrucPool.GetValue(defUID));
}

int32_t TFaction::GetStrucFamilyAllowance(int32_t defUID) {
  const TStrucDef* def = DefOf(defUID);
  if (!def) return 0;
  // The raw entries are added first and scaled once, so that rounding falls on the sum: three
  // entries of 1 at 120 % give 3.6 and so 4, where scaling each alone would give 3.
  int64_t entries = 0;
  for (int32_t i = 0; i < StrucPool.Count(); ++i) {
    const TStrucDef* other = DefOf(StrucPool.Keys().Get(i));
    if (other && other->Family == def->Family) entries += StrucPool.Values().Get(i);
  }
  return PoolAllowance(*this, *def, entries);
}

int32_t TFaction::GetStrucDefRemaining(int32_t defUID, bool hideFiltered) {
  const TStrucDef* def = DefOf(defUID);
  if (!def || (hideFiltered && def->HasAttribute("*HideGUI*"))) return 0;
  return Remaining(GetStrucPoolAllowance(defUID), GetStructureCount(defUID, false, false));
}

// Any definition of the family can stand for it: the allowance and the count both cover the whole
// family, so one member's structures use up the room of the others.
int32_t TFaction::GetStrucFamilyRemaining(int32_t defUID, bool hideFiltered) {
  const TStrucDef* def = DefOf(defUID);
  if (!def || (hideFiltered && def->HasAttribute("*HideGUI*"))) return 0;
  return Remaining(GetStrucFamilyAllowance(defUID), GetStructureCount(defUID, true, false));
}

void TFaction::ChangeStrucPool(int32_t defUID, int32_t delta) { StrucPool.SetValue(defUID, delta, true, true); }

// Takes at most what the entry holds, and all of it for -1: from an entry of 3, an amount of 5
// moves 3. An emptied entry is deleted, not kept at 0. True means that something reached the
// target definition.
bool TFaction::MoveStrucPool(int32_t fromDefUID, int32_t toDefUID, int32_t amount) {
  const int32_t index = StrucPool.IndexOfKey(fromDefUID);
  if (index < 0) return false;
  const int32_t entry = StrucPool.Values().Get(index);
  int32_t taken = amount;
  if (amount == -1 || amount >= entry) {
    taken = entry;
    StrucPool.Delete(index);
  } else {
    StrucPool.SetValue(fromDefUID, -amount, true, true);
  }
  // An entry of 0 that was deleted above has nothing to pass on.
  if (taken < 1) return false;
  ChangeStrucPool(toDefUID, taken);
  return true;
}

// ---- Costs ----

void TFaction::GetStructureCost(int32_t defUID, int32_t regionUID, TAssetsRec& cost, bool includeNew) {
  // Cleared before the lookup, so an unknown definition leaves an empty cost and not the caller's
  // old figures.
  ClearCost(cost);
  const TStrucDef* def = DefOf(defUID);
  if (!def) return;
  cost = def->BuildCost;
  // The sign is the reverse of the pool's: with a step of 5, a rating 2 above rulerNoChangeValue
  // takes 10 points off the cost.
  const int64_t rulerTerm = static_cast<int64_t>(rulerNoChangeValue - GetAdministrationRating()) * rulerChangeStrucCosts;
  int64_t percent = static_cast<int64_t>(FM_GetFacModValue(CostModifierRow, def->Family)) + rulerTerm + 100;
  if (regionUID >= 0 && RegionDefs) {
    int32_t ocean = 0, coastal = 0, river = 0;
    RegionDefs->CountAdjWaterByTerrain(regionUID, ocean, coastal, river);
    // Ocean and coastal neighbours make a region coastal; with neither it is inland. River
    // neighbours are counted but change nothing here.
    if (def->CostChangeCoastal != 0 && ocean + coastal > 0) percent += def->CostChangeCoastal;
    if (def->CostChangeInland != 0 && ocean + coastal == 0) percent += def->CostChangeInland;
  }
  const TTerrainTerm terrain = TerrainTerm(*def, regionUID);
  // Impassable ground replaces every point gathered so far, so no discount can soften the
  // hundredfold price.
  if (terrain.Impassable)
    percent = ImpassableCostPercent;
  else
    percent += terrain.Points;
  // Inflation raises money and capital alone, and is applied apart from the percentage, so the
  // lowest-cost floor below does not include it.
  const int32_t inflation = GetInflation();
  cost.Money = RoundPercent(cost.Money, 100 + static_cast<int64_t>(inflation));
  cost.Capital = RoundPercent(cost.Capital, 100 + static_cast<int64_t>(inflation));
  if (def->IsProdSite) {
    // With includeNew the site about to be built counts too: 7 sites of the family and the new one
    // make 8, 3 beyond the free 5, so money and capital go to 160 %.
    const int32_t beyond = std::max(0, GetStructureCount(defUID, true, false) + (includeNew ? 1 : 0) - FreeProdSites);
    const int64_t step = 100 + static_cast<int64_t>(ProdSiteStepPercent) * beyond;
    cost.Money = RoundPercent(cost.Money, step);
    cost.Capital = RoundPercent(cost.Capital, step);
  }
  // Summed discounts cannot push the price below a quarter: points adding up to 10 % are charged
  // as 25 %.
  percent = std::max<int64_t>(percent, LowestCostPercent);
  if (percent != 100) ScaleCost(cost, false, static_cast<double>(percent) / 100.0);
  TRegionCmns* commons = map_links::GameRegionCommons();
  // Where another faction leads the colonial region, capital is charged at 200 % plus that
  // faction's own modifier: a row value of -50 gives 150 %. The leader itself pays no such extra.
  if (regionUID >= 0 && commons && commons->GetMaxColStatus(regionUID) > 4) {
    TFaction* top = commons->GetTopColonialFaction(regionUID);
    if (top && top != this)
      cost.Capital = RoundPercent(cost.Capital, static_cast<int64_t>(top->FM_GetFacModValue(ColonialCapitalModifierRow)) + 200);
  }
  // Building time follows the administration and the terrain, never the
  // water around the region: a harbour takes no longer for being coastal.
  const int64_t daysPercent =
      static_cast<int64_t>(FM_GetFacModValue(DaysModifierRow, def->Family)) + rulerTerm + 100 + terrain.Points;
  // A row value of -10, a ruler term of -10 and 25 terrain points make 105 %, so 20 days become
  // 21. Impassable ground leaves the points at 0, so the hundredfold price does not carry over to
  // the days.
  if (daysPercent != 100) cost.Days = RoundPercent(cost.Days, daysPercent);
}

void TFaction::GetStructureCostList(int32_t defUID, int32_t regionUID, bool includeNew, TDoubleList& list) {
  TAssetsRec cost;
  GetStructureCost(defUID, regionUID, cost, includeNew);
  AssetsRecToList(cost, list, true);
}

// The price is the target's cost less a refund on the present structure, 50 % plus the modifier,
// held within 0 to 100. With a row value of 10, a target of 300 and a present cost of 200 the
// price is 300 - 120 = 180. Any which other than 1 means the second upgrade, and the list stays
// empty when the target is -1.
void TFaction::GetUpgradeCost(int32_t defUID, int32_t which, TDoubleList& list) {
  list.Clear();
  const TStrucDef* def = DefOf(defUID);
  if (!def) return;
  const int32_t target = which == 1 ? def->UpgradeTo1 : def->UpgradeTo2;
  if (target == -1) return;
  const int32_t refund = std::clamp(FM_GetFacModValue(UpgradeRefundModifierRow) + 50, 0, 100);
  // Both costs are taken with region -1, which leaves out water, terrain and the colonial
  // surcharge, so the two compare on the same terms.
  GetStructureCostList(target, -1, false, list);
  TDoubleList current;
  GetStructureCostList(defUID, -1, false, current);
  for (int32_t i = 0; i < current.Count(); ++i) {
    const int32_t asset = current.Keys().Get(i);
    const int32_t index = list.IndexOfKey(asset);
    // An asset that only the present structure costs is not refunded, since the target's list has
    // no entry to lower.
    if (index < 0) continue;
    const int32_t lowered = list.Values().Get(index) - RoundPercent(current.Values().Get(i), refund);
    // The entry stays even at 0 or below, so that the list keeps the shape of the target's cost.
    list.SetValue(asset, lowered, false, false);
  }
}

void TFaction::GetUpgrade1Cost(int32_t defUID, TDoubleList& list) { GetUpgradeCost(defUID, 1, list); }
void TFaction::GetUpgrade2Cost(int32_t defUID, TDoubleList& list) { GetUpgradeCost(defUID, 2, list); }
// Gives the same result as GetUpgrade1Cost; both go through GetUpgradeCost, so a change to the
// rule belongs there.
void TFaction::GetUpgradeCost1(int32_t defUID, TDoubleList& list) { GetUpgradeCost(defUID, 1, list); }
void TFaction::GetUpgradeCost2(int32_t defUID, TDoubleList& list) { GetUpgradeCost(defUID, 2, list); }

// ---- Availability and the build test ----

bool TFaction::IsStrucDefAvailable(int32_t defUID) const {
  const TStrucDef* def = DefOf(defUID);
  if (!def || (def->UpgradeTo1 == -1 && def->UpgradeTo2 == -1) || def->Generation.empty()) return false;
  for (int32_t i = 1; i <= FieldCount(AvailableGenerations); ++i)
    if (GetField(AvailableGenerations, i, '|', false) == def->Generation) return true;
  return false;
}

// The first test that fails gives the code, so their order decides which reason is reported. Tests
// marked strict are left out of the lighter check that RankStrucRegions makes, while
// CreateStructure asks for the strict one. A structure's own definition takes precedence over
// given, which serves when nothing has been created yet. Code 0 also comes back while loading and
// when a definition or record is absent, so it does not prove that the region exists.
int32_t TFaction::CheckBuildStructure(int32_t regionUID, const TStructure* structure, bool alreadyCounted, bool strict,
                                      const TStrucDef* given) {
  if (Loading) return 0;
  const TStrucDef* def = structure ? structure->GetDef() : given;
  if (!def || !Regions) return 0;
  const bool mode2 = rulEconomyMode == 2;
  if (strict && mode2 && GetStrucPoolAllowance(def->UID) == 0) return 1;
  // A structure already in the counts has used up its own place, so that place is given back: 3
  // allowed and 3 owned leave 0, and the added 1 lets it pass.
  if (strict && mode2 && GetStrucFamilyRemaining(def->UID, false) + (alreadyCounted ? 1 : 0) == 0) return 1;
  // The lighter check minds an empty pool only for definitions with DestroyedNoFP set.
  if (!strict && GetStrucPoolAllowance(def->UID) == 0 && def->DestroyedNoFP) return 1;
  if (RegionDefs && RegionDefs->IsWaterRegion(regionUID)) return 2;
  if (strict && def->IsHarbor && !(RegionDefs && RegionDefs->IsCoastalRegion(regionUID))) return 20;
  TRegion* record = Regions->Fetch(regionUID, true);
  TRegionCmns* commons = map_links::GameRegionCommons();
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (!record || !common) return 0;
  if (strict && common->BlockState != 0) return 3;
  const TStructure* city = record->GetCity();
  if (def->IsExclusive && common->Owner && common->Owner != this) return 4;
  // A minimum city level above 0 needs a city in the faction's own record; its level is compared
  // on the next line.
  if (def->MinCityLvl > 0 && !city) return 4;
  if (city && city->Level < def->MinCityLvl) return 4;
  if (!def->CanDuplicate && HoldsConflictingStructure(common->Structures, *def, structure, *this)) return 21;
  if (!def->AllowEnemyPresence) {
    // Control is compared between sides: the enemies' must exceed the allies' to refuse, so equal
    // shares pass.
    if (strict && commons->GetEnemyControl(this, regionUID) > record->GetAlliedControl()) return 5;
    if (strict && (record->IsBesieged() || commons->HasOpposingForces(regionUID, false))) return 7;
  }
  if (strict && mode2 && rulDiplomacyMode == 2 && def->IsProdSite && !commons->IsUncolonized(regionUID) &&
      common->LegitOwner && common->LegitOwner != this && !HasInvestmentRightIn(common->LegitOwner))
    return 22;
  if (strict && mode2 && !def->IsECC() && !def->IsAlwaysActive() && def->InputGoods.Count() > 0 &&
      !NearCollectionPoint(*this, *record))
    return 35;
  // Too little development refuses only in the strict check, too much in both.
  if (strict && common->Development < def->MinDev) return 24;
  if (common->Development > def->MaxDev) return 23;
  if (strict && def->HasAttribute("*StrucNeed*") &&
      !record->Structures.HasAttribute(def->GetAttributeText("*StrucNeed*", 1), true))
    return 17;
  if (strict && def->HasAttribute("*LevelUp*")) {
    std::vector<TStructure*> tagged;
    record->Structures.ListStrucsWithAttribute(def->GetAttributeText("*LevelUp*", 1), tagged, true);
    // One tagged structure below its top level is enough. With none tagged at all the test fails
    // as well, since any_of is false for an empty list.
    const bool roomToGrow = std::any_of(tagged.begin(), tagged.end(), [](const TStructure* s) {
      const TStrucDef* d = s->GetDef();
      return d && s->Level < d->MaxLevel;
    });
    if (!roomToGrow) return 17;
  }
  if (strict && def->IsSubKind3 && (!city || record->CountSubKind3() >= MaxSubKind3)) return 26;
  if (strict) {
    const int32_t level = common->TransportLvl;
    // The first railroad is refused where the transport level is already 3, 4, 131 or 132; the
    // second is accepted at level 3 alone.
    if (def->HasAttribute("*Railroad1*") && (level == 3 || level == 4 || level == 131 || level == 132)) return 27;
    if (def->HasAttribute("*Railroad2*") && level != 3) return 27;
  }
  // A new structure needs a site of its own: 1 free gives 1 - 1 = 0 and passes, 0 free gives -1
  // and fails. One already counted holds its site, so 0 free still passes.
  if (strict && def->ResourceNeed != -1 &&
      commons->GetFreeResourceSites(regionUID, def->ResourceNeed) - (alreadyCounted ? 0 : 1) < 0)
    return 19;
  if (strict && def->Peasants + def->Workers > 0 && common->Peasants == 0 && common->Workers == 0) return 18;
  if (strict && !def->RequireOtherAttribs.empty() && !record->Structures.HasAnyAttribute(def->RequireOtherAttribs, true))
    return 28;
  if (!def->ExcludeOtherAttribs.empty() && record->Structures.HasAnyAttribute(def->ExcludeOtherAttribs, true))
    return 29;
  if (rulColonialMode <= 0) return 0;
  return CheckColonialBuild(regionUID, *record, *def, strict);
}

// Runs last, from CheckBuildStructure and only with colonial mode on, so a code from the general
// tests comes first. It reads Regions without testing it, relying on the caller having done so.
int32_t TFaction::CheckColonialBuild(int32_t regionUID, TRegion& record, const TStrucDef& def, bool strict) {
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return 0;
  // The upper limit on ColonialPen does not bind exclusive definitions; the lower one binds all.
  if (record.ColonialPen < def.MinCP || (!def.IsExclusive && record.ColonialPen > def.MaxCP)) return 25;
  const int32_t capital = map_links::ColonialAreaCapital(regionUID);
  if (def.ColonialCapitalOnly && (capital == -1 || capital != regionUID)) return 34;
  const bool hasArea = def.ColonialStructure && capital != -1;
  const bool uncolonized = commons->IsUncolonized(regionUID);
  // A colonial structure needs a region that is uncolonised and belongs to an area with a capital,
  // unless the definition allows unorganised land.
  if (def.ColonialStructure && !((hasArea && uncolonized) || def.AllowUnorganized)) return 30;
  // A definition that is not colonial has no area to measure: the area tests pass.
  if (hasArea) {
    if (strict && def.MinAvgCPColArea > 0) {
      int64_t total = 0;
      int32_t count = 0;
      for (const int32_t uid : map_links::ColonialAreaRegions(regionUID)) {
        const TRegion* member = Regions->Fetch(uid, false);
        total += member ? member->ColonialPen : 0;
        ++count;
      }
      if (count > 0 && total / count > def.MinAvgCPColArea) return 32;
    }
    // A limit of -1 switches this test off. Once the area's status reaches the limit, only its
    // dominant faction passes; an area without one refuses everybody.
    if (def.ExcludeColAreaStatusOther > -1 && map_links::ColonialAreaMaxStatus(regionUID) >= def.ExcludeColAreaStatusOther) {
      const TFaction* holder = map_links::ColonialAreaDominant(regionUID);
      if (holder != this) return 33;
    }
  }
  // In uncolonised land where another faction leads, production sites are refused, except to
  // factions of kind 2.
  if (uncolonized && def.IsProdSite && commons->GetMaxColStatus(regionUID) >= 1) {
    const TFaction* top = commons->GetTopColonialFaction(regionUID);
    if (top && top != this && GetFactionKind() != 2) return 33;
  }
  return 0;
}

// ---- Creation ----

TStructure* TFaction::CreateStructure(int32_t defUID, int32_t regionUID, const std::string& name,
                                      bool applyBuiltEffects, bool checkFirst, int32_t completionPercent,
                                      int32_t level) {
  const TStrucDef* def = DefOf(defUID);
  if (!def || !Regions) return nullptr;
  // Tested as a new structure, not yet in the counts, with every strict rule. Without checkFirst
  // the caller answers for the rules.
  if (checkFirst && CheckBuildStructure(regionUID, nullptr, false, true, def) != 0) return nullptr;
  TRegion* record = Regions->Fetch(regionUID, true);
  if (!record) return nullptr;
  TStructureStruc rec;
  InitStructureStruc(rec, defUID, UID);
  rec.Level = level;
  rec.CompletionPercent = completionPercent;
  rec.Name = name;
  std::unique_ptr<TStructure> created = TStructure::Create(&record->Structures, rec);
  if (!created) return nullptr;
  // Anything short of 100 % starts switched off.
  created->SetActive(completionPercent == 100);
  // A duplicate the region refuses is freed by the list: it is looked up
  // again by its UID rather than trusted.
  const int32_t uid = created->UID;
  record->AddStruc(std::move(created));
  TStructure* raw = record->Structures.GetStrucByUID(uid, true);
  if (!raw) return nullptr;
  // Build effects are for finished structures only, so the flag does nothing for one started at a
  // lower percentage.
  if (applyBuiltEffects && completionPercent == 100) raw->ApplyBuildEffects();
  return raw;
}

// ---- Counts and lists ----

void TFaction::RecountStructures() {
  const int32_t defs = StrucDefs ? StrucDefs->Count() : 0;
  StrucDefCounts.assign(static_cast<size_t>(defs), 0);
  StrucFamilyCounts.assign(static_cast<size_t>(defs), 0);
  std::vector<TStructure*> structures;
  ListStructures(structures);
  for (const TStructure* structure : structures) {
    const TStrucDef* def = structure->GetDef();
    // The definition UID serves as the index into the counters, so one outside the table is left
    // out.
    if (!def || structure->DefUID < 0 || structure->DefUID >= defs) continue;
    ++StrucDefCounts[static_cast<size_t>(structure->DefUID)];
    // A family number beyond the table has no counter of its own.
    if (def->Family >= 0 && def->Family < defs) ++StrucFamilyCounts[static_cast<size_t>(def->Family)];
  }
}

// Answers from the cached counters, which are rebuilt on request or when their size no longer
// matches the definition table, as on first use. Otherwise the figure is that of the last recount
// and may lag behind later building.
int32_t TFaction::GetStructureCount(int32_t defUID, bool byFamily, bool recount) {
  const int32_t defs = StrucDefs ? StrucDefs->Count() : 0;
  if (recount || static_cast<int32_t>(StrucDefCounts.size()) != defs) RecountStructures();
  const TStrucDef* def = DefOf(defUID);
  if (!def) return 0;
  if (byFamily) {
    if (def->Family < 0 || def->Family >= defs) return 0;
    return StrucFamilyCounts[static_cast<size_t>(def->Family)];
  }
  return defUID >= 0 && defUID < defs ? StrucDefCounts[static_cast<size_t>(defUID)] : 0;
}

// The records holding structures, in list order, are those a walk of every record would reach: the listing is made
// from them alone.
void TFaction::ListStructures(std::vector<TStructure*>& list) const {
  list.clear();
  if (!Regions) return;
  for (const TStructureRecords::TPlace& place : TStructureRecords::Of(*Regions)) {
    const TStructures& structures = place.Record->Structures;
    // The list borrows the pointers; the regions' records own the structures, so an entry must not
    // be used once its structure is removed.
    for (int32_t s = 0; s < structures.Count(); ++s) list.push_back(structures.Get(s));
  }
}

int32_t TFaction::ListStructuresOfSubKind(int32_t subKind, bool onlyActiveOrUnfinished,
                                          std::vector<TStructure*>& list) const {
  std::vector<TStructure*> all;
  ListStructures(all);
  list.clear();
  for (TStructure* structure : all) {
    const TStrucDef* def = structure->GetDef();
    if (!def || def->SubKind != subKind) continue;
    // Finished structures that are switched off drop out, while unfinished ones stay although they
    // are not active.
    if (onlyActiveOrUnfinished && structure->IsCompleted() && !structure->IsActive()) continue;
    list.push_back(structure);
  }
  return static_cast<int32_t>(list.size());
}

void TFaction::ListNotStartedStructures(std::vector<TStructure*>& list) const {
  std::vector<TStructure*> all;
  ListStructures(all);
  list.clear();
  for (TStructure* structure : all)
    if (structure->IsNotStarted()) list.push_back(structure);
}

void TFaction::ListUpgradeRequests(std::vector<TStructure*>& list) const {
  std::vector<TStructure*> all;
  ListStructures(all);
  list.clear();
  for (TStructure* structure : all)
    if (structure->UpgradeOrder != 0) list.push_back(structure);
}

void TFaction::ListStructuresProducing(int32_t merchandiseUID, std::vector<TStructure*>& list) const {
  std::vector<TStructure*> all;
  ListStructures(all);
  list.clear();
  for (TStructure* structure : all)
    if (structure->GetOutputOf(merchandiseUID) > 0) list.push_back(structure);
}

void TFaction::SetStructuresActive(bool production, bool depots, bool deactivate, bool others) {
  std::vector<TStructure*> all;
  ListStructures(all);
  for (TStructure* structure : all) {
    // Unfinished structures keep their state, so this switch cannot start one early.
    if (!structure->IsCompleted()) continue;
    const bool isProduction = IsProductionStructure(*structure);
    const bool isDepot = structure->IsDepot();
    // The flags choose groups, and others covers what is neither production nor depot. A structure
    // that is both follows either flag. One call sets a single state for all it picks: on, or off
    // with deactivate.
    if ((isProduction && production) || (isDepot && depots) || (!isDepot && !isProduction && others))
      structure->SetActive(!deactivate);
  }
}

}  // namespace tolk
