// The computer opponent's purchases of forces on production turns: replacements for the faction's pools, new units
// by region or by the pool ratios of its unit families, and the promotion order given to stack leaders.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "factions/asset_lists.h"
#include "core/assets.h"
#include "core/code_texts.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Doubles as a marker and a number: DefinitionRoom hands it back unchanged for an unlimited pool,
// and the weights further down then multiply by it like a real room of 999.
constexpr int32_t UnitBuildsUnlimitedPool = 999;
constexpr int32_t UnitBuildsReplacementActor = 5100;
constexpr int32_t UnitBuildsPoolOption = 5103;
// Upper bound on the weight of one bag entry in BuildReplacements and BuildNewUnitsByPools, so
// that a single large need or an unlimited pool cannot crowd out the rest. BuildNewUnits does not
// apply it.
constexpr int32_t UnitBuildsTicketCap = 255;
// Weight percent of a unit definition without a pool ratio of its own.
constexpr int32_t UnitBuildsDefaultWeight = 100;

// Model families the builders name.
// Leaders (FamilyLeader), general headquarters (FamilyHQ) and engineers (FamilyEngineer) are the forces' own.
constexpr int32_t FamilyHQDiv = 12;
constexpr int32_t FamilyLineInfantry = 23;
constexpr int32_t FamilyMilitia = 42;
constexpr int32_t FamilyHvyArtillery = 64;
constexpr int32_t FamilyNavalEng = 76;

// BuildReplacements uses this set to hold purchases back when money or supply is short, and
// BuildNewUnitsByPools uses it to raise a family's weight when supply is plentiful.
bool IsHeavyFamily(int32_t family) {
  switch (family) {
    case 63:
    case 64:
    case 92:
    case 93:
    case 96:
    case 98:
    case 99:
    case 100:
      return true;
    default:
      return false;
  }
}

// nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives
// 4. Values beyond 32 bits are clamped before the cast, which would otherwise be undefined.
int32_t Rounded(double value) {
  const double r = std::nearbyint(value);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// value x percent / 100, rounded half to even.
int32_t ScaledPercent(int64_t value, int32_t percent) {
  // The product is taken in floating point so that a large value times its percent cannot wrap. An
  // example: 5 at 50 percent is 2.5 and gives 2.
  return Rounded(static_cast<double>(value) * percent / 100.0);
}

// The family of a unit definition: that of its first model; -1 without one.
int32_t DefFamily(const TUnitDef& def) {
  const TModel* model = def.GetFirstModel();
  return model ? model->Family : -1;
}

// The area a definition is raised in: its Area, else its AltArea; -1 none.
int32_t RaisingArea(const TUnitDef& def) { return def.Area != -1 ? def.Area : def.AltArea; }

// Whether every region of the area is blocked; an unknown area is not.
bool RaisingAreaBlocked(const TAIEngine& engine, int32_t areaUID) {
  if (areaUID == -1 || !Areas) return false;
  const TArea* area = areaUID >= 0 && areaUID < Areas->Count() ? Areas->Get(areaUID) : nullptr;
  const TRegionCmns* commons = engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr;
  // AllRegionsBlocked is asked only of an area that has regions, so an empty area counts as open.
  return area && commons && area->Count() > 0 && commons->AllRegionsBlocked(*area);
}

// The stock covers every counter of the cost but inflation, victory points, foreign entry and days.
bool StockCoversCost(TFaction& faction, const TAssetsRec& cost) {
  // Each counter must be covered by itself; a surplus of one does not make up for a lack of
  // another.
  TAssetsRec stock;
  AssetsListToRec(faction.GetResources(), stock);
  for (int i = 0; i < AssetCounterCount; ++i) {
    if (i == acInflation || i == acVictoryPoints || i == acForeignEntry || i == acDays) continue;
    if (cost.At(i) > stock.At(i)) return false;
  }
  return true;
}

// What a definition may still be ordered: its pool limit less the units fielded and ordered; 999 when unlimited.
int32_t DefinitionRoom(TFaction& faction, int32_t uid) {
  const int32_t limit = faction.GetUnitPoolLimit(uid, false);
  // The marker is passed on before the subtraction, so units already held never eat into an
  // unlimited pool.
  if (limit == UnitBuildsUnlimitedPool) return UnitBuildsUnlimitedPool;
  // With a limit of 10, 6 fielded and 3 ordered, 1 is left; with 12 fielded the result is held at
  // 0, not negative.
  const int64_t room = static_cast<int64_t>(limit) - faction.GetUnitDefCount(uid, false) -
                       faction.GetSimpleActorBuilt(uid);
  return static_cast<int32_t>(std::max<int64_t>(0, room));
}

// The faction's theatre record of the area; nullptr when it keeps none.
const TArea* TheatreRecordOf(const TFaction& faction, int32_t areaUID) {
  // The pointer returned still belongs to the faction's list: use it at once and do not keep it.
  for (const auto& area : faction.AIAreas)
    if (area && area->UID == areaUID) return area.get();
  return nullptr;
}

}  // namespace

// Feeds the militia and line infantry weights of both unit builders, and the urgent capital area
// weight of the pool builder. The opening turn counts as threatened whatever the regions say.
bool TAIEngine::IsThreatenedForBuilds(TFaction& faction) {
  if (GameSim && GameSim->CurrentTurn == GameSim->StartTurn) return true;
  if (!faction.Regions) return false;
  for (int32_t i = 0; i < faction.CapitalRegions.Count(); ++i) {
    const TRegion* region = faction.Regions->Fetch(faction.CapitalRegions.Keys().Get(i), false);
    if (!region) continue;
    // LocalRatio is a fraction and the setting a percentage, hence the factor of 100. One such
    // capital is enough.
    if (region->LocalRatio * 100.0 <= ThreatenedCapitalRatio && !region->IsBesieged()) return true;
  }
  return false;
}

// Gives the stock of replacements to aim for as a share of the pool's maximum, in three stages:
// the opening turn, the turn after it, and all others. Without a game both turn numbers are 0,
// which selects the opening stage.
int32_t TAIEngine::ReplacementTarget(int32_t maxCount, int32_t family) const {
  const int32_t turn = GameSim ? GameSim->CurrentTurn : 0;
  const int32_t start = GameSim ? GameSim->StartTurn : 0;
  // Only here may the target be 0: a maximum of 1 at 40 percent rounds to none on the opening
  // turn, while the later stages ask for at least 1.
  if (turn == start) return std::max(0, ScaledPercent(maxCount, StartReplacementTarget));
  if (turn == start + 1)
    return std::max(1, ScaledPercent(maxCount, (StartReplacementTarget + LaterReplacementTarget) / 2));
  // The family matters only from the third turn on; the first two stages treat every family alike.
  const bool lineOrMilitia = family == FamilyLineInfantry || family == FamilyMilitia;
  return std::max(1, ScaledPercent(maxCount, lineOrMilitia ? LineReplacementTarget : LaterReplacementTarget));
}

// A coarse gate on the levels taken by BuildNewUnitsByPools, used before any definition is looked
// at. It does not replace the check of the real price, which the caller makes once a definition is
// picked.
bool TAIEngine::PoolFamilyAllowed(int32_t family, int32_t money, int32_t supply, int32_t conscripts) {
  switch (family) {
    case FamilyLeader:
    case FamilyHQ:
      return money >= 2;
    case FamilyHQDiv:
      // The combined-units rule folds divisional headquarters into their corps: none is bought while it holds.
      return !RemoveDivHQ;
    case 22:
    case 23:
    case 32:
    case 33:
    case 34:
    case 42:
    case 52:
    case 53:
      return conscripts >= 1;
    case 62:
    case 63:
      return supply >= 1;
    case 64:
      return supply >= 2;
    case 72:
    case 73:
    case 74:
    case 75:
    case 76:
      return money >= 1 && supply >= 1;
    case 92:
    case 96:
      return money >= 2 && supply >= 2;
    case 93:
    case 94:
    case 95:
    case 97:
    case 99:
    case 100:
      return money >= 2 && supply >= 1;
    default:
      // A family without a rule of its own passes whatever the levels are.
      return true;
  }
}

// Works in two passes: the first puts each pool and family that is below its target into a bag,
// weighted by the shortfall, and the second draws from the bag and orders one replacement for each
// draw that can be afforded.
bool TAIEngine::BuildReplacements(TFaction& faction) {
  return RunPhase("BuildReplacements", "_RPL_", false, [&] {
    if (!IsProductionTurn()) return true;
    // Decides how affordability is judged below: the simple modes look at asset levels and the
    // stock, the others at the MilSpend budget.
    const bool simple = rulEconomyMode <= 1;
    int32_t money = 0, supply = 0, conscripts = 0;
    const auto takeLevels = [&] {
      money = GetMoneyLevel(faction);
      supply = GetSupplyLevel(faction);
      conscripts = GetConscriptsLevel(faction);
    };
    if (simple) takeLevels();
    faction.BuildUnitsList(0, -1);
    faction.CountUnitsByDef();
    // Must come before the loop below, which reads its maxima from MaxRempls.
    faction.CalcAllMaxRempls();

    struct Entry {
      std::string Pool;
      int32_t Family;
    };
    // The bag holds indexes into this list. Nothing is removed from it while the bag is drawn, so
    // the indexes stay valid.
    std::vector<Entry> entries;
    TRandomBag bag;
    for (const TRemplEntry& pool : faction.MaxRempls) {
      if (!faction.IsPartOfNativeTag(pool.Key)) continue;
      // The position in Values is itself the family number.
      for (int32_t family = 0; family < static_cast<int32_t>(pool.Values.size()); ++family) {
        const int32_t maxCount = pool.Values[static_cast<size_t>(family)];
        if (maxCount == 0) continue;
        PhaseContext = pool.Key + " " + IntToText(family);
        // With a maximum of 40, a target of 50 percent and 8 in hand, the need is 20 - 8 = 12. A
        // pool at or above its target is left out of the bag.
        const int64_t need = static_cast<int64_t>(ReplacementTarget(maxCount, family)) -
                             faction.GetRemplNumber(pool.Key, family, true);
        if (need <= 0) continue;
        // The index is taken before the entry is appended; the other way round, each ticket would
        // point one entry too far.
        bag.Add(static_cast<int32_t>(entries.size()), false,
                static_cast<double>(std::min<int64_t>(UnitBuildsTicketCap, need)));
        entries.push_back({pool.Key, family});
      }
    }

    int32_t bought = 0;
    // Affordability does not end the loop, only an empty bag does: an entry that is refused is
    // passed over and cheaper ones still get their turn. It therefore relies on each pick
    // shrinking the bag.
    while (bag.Count() > 0) {
      const int32_t picked = bag.Pick(true, false);
      if (picked < 0 || picked >= static_cast<int32_t>(entries.size())) continue;
      const Entry& entry = entries[static_cast<size_t>(picked)];
      PhaseContext = entry.Pool + " " + IntToText(entry.Family);
      TAssetsRec cost;
      faction.GetRemplCost(entry.Pool, entry.Family, false, cost);
      if (simple) {
        // The first purchases are free of this rule. With a setting of 3 it starts once 4 have
        // been made, and from then on a heavy family needs both levels at 2 or more.
        if (bought > HeavyReplacementPurchases && IsHeavyFamily(entry.Family) && !(money >= 2 && supply >= 2))
          continue;
        // These families need a money level of at least 4, on top of the general minimum tested
        // next.
        const bool costly = entry.Family == FamilyHQDiv || entry.Family == FamilyHvyArtillery ||
                            entry.Family == FamilyEngineer || entry.Family == FamilyNavalEng;
        if (costly && money <= 3) continue;
        if (!(money >= 2 && conscripts >= 1 && supply >= 1)) continue;
        // The levels may be some purchases old, so the exact price is compared with the present
        // stock each time.
        if (!StockCoversCost(faction, cost)) continue;
        faction.PayAssets(cost, 0, false);
      } else {
        if (!CanCoverAssets(MilSpend, cost, 100)) continue;
        // The price leaves both the budget and the faction's own assets. Taking it from only one
        // would let the two drift apart over the following picks.
        PayAssetsFromList(MilSpend, cost);
        faction.PayAssets(cost, 0, false);
      }
      ++bought;
      // Levels are refreshed after the 5th, 10th and further fifth purchases; in between, the
      // gates above work with the older values.
      if (simple && bought % 5 == 0) takeLevels();
      TComplexActor actor;
      faction.GetComplexActor(UnitBuildsReplacementActor, entry.Pool, actor, IntToText(entry.Family));
      actor.Ordered = 1;
      actor.InUse = 0;
      faction.ChangeComplexActorBuilt(UnitBuildsReplacementActor, actor);
      AILog({"RPL", "Buying a replacement for", entry.Pool, UnitFamilyText(entry.Family)});
    }
    return true;
  });
}

// Weighs every definition in the faction's force pools by its remaining room, works out how many
// units to try for from income and war state, then draws that many times. Unlike
// BuildNewUnitsByPools, it chooses definitions directly, without picking a family first.
bool TAIEngine::BuildNewUnits(TFaction& faction) {
  return RunPhase("BuildNewUnits", "_BNU_", false, [&] {
    if (!IsProductionTurn()) {
      PhaseClosingNote = ", not a production turn";
      return true;
    }
    const bool simple = rulEconomyMode <= 1;
    const int32_t supply = GetSupplyLevel(faction);
    const bool threatened = IsThreatenedForBuilds(faction);
    faction.CountUnitsByDef();

    int64_t roomTotal = 0, heldTotal = 0;
    TRandomBag bag;
    for (int32_t i = 0; i < faction.ForcePools.Count(); ++i) {
      const int32_t uid = faction.ForcePools.Keys().Get(i);
      const TUnitDef* def = UnitDefs ? UnitDefs->Get(uid) : nullptr;
      if (!def) continue;
      PhaseContext = IntToText(uid) + " " + def->Name;
      const int64_t held = static_cast<int64_t>(faction.GetUnitDefCount(uid, false)) + faction.GetSimpleActorBuilt(uid);
      const int32_t room = DefinitionRoom(faction, uid);
      // An unlimited pool counts as much room as it holds units, so that 999 does not swamp the
      // totals. A limited pool with room 6 and 2 held, beside an unlimited one with 4 held, gives
      // a room total of 10 and a held total of 6.
      roomTotal += room == UnitBuildsUnlimitedPool ? held : room;
      heldTotal += held;
      if (room == 0) continue;
      int32_t weight = UnitBuildsDefaultWeight;
      faction.UnitPoolFigures.TryGetValue(uid, weight, UnitBuildsDefaultWeight);
      // Here the room of an unlimited pool does count as 999: at equal weights it outweighs a pool
      // with room 3 by 333 to 1.
      double w = static_cast<double>(weight) * room;
      const TModel* second = def->GetSecondModel();
      // Applies to naval units whose second model costs steel or war supply. With a setting of
      // 150, a weight of 300 becomes 450 when supply is above 4 and 200 when it is 2 or less;
      // levels 3 and 4 leave it alone. The setting must not be 0, as it is also a divisor.
      if (def->GetKind() == NavalKind && second && (second->Cost.Steel > 0 || second->Cost.WarSupply > 0)) {
        if (supply > 4)
          w = std::nearbyint(w * NavalSupplyWeight / 100.0);
        else if (supply <= 2)
          w = std::nearbyint(w / NavalSupplyWeight * 100.0);
      }
      if (threatened) {
        const int32_t family = DefFamily(*def);
        if (family == FamilyMilitia) w = std::nearbyint(w * ThreatenedMilitiaWeight / 100.0);
        if (family == FamilyLineInfantry) w = std::nearbyint(w * ThreatenedLineWeight / 100.0);
      }
      bag.Add(uid, true, RandomRound(w / 100.0));
    }

    // Income sets the base number, and the war state then scales it. The states are tested from
    // total war downwards, so the first that holds decides.
    int64_t wanted = static_cast<int64_t>(faction.CalcVPIncome()) + BaseUnitsPerTurn;
    int32_t scale = PeaceUnitsPercent;
    if (faction.IsInTotalWar())
      scale = TotalWarUnitsPercent;
    else if (faction.IsInLimitedWar())
      scale = LimitedWarUnitsPercent;
    else if (faction.IsAtWar())
      scale = WarUnitsPercent;
    wanted = ScaledPercent(wanted, scale);
    // Shrinks the number as the pools fill up: 8 wanted with room 10 and 6 held gives 8 x 10 / 16
    // = 5. The minimum applies only inside this branch, so a scaled number of 0 buys nothing.
    if (wanted > 0 && roomTotal + heldTotal > 0)
      wanted = std::max<int64_t>(LeastUnitsBought, std::nearbyint(static_cast<double>(wanted) * roomTotal /
                                                                   static_cast<double>(roomTotal + heldTotal)));

    int32_t bought = 0;
    while (bag.Count() > 0 && wanted > 0) {
      const int32_t uid = bag.Pick(true, false);
      // Counted before the checks, so a refused pick uses up a try: the number bounds the draws,
      // not the purchases.
      --wanted;
      const TUnitDef* def = UnitDefs ? UnitDefs->Get(uid) : nullptr;
      if (!def) continue;
      PhaseContext = IntToText(uid) + " " + def->Name;
      // Asked again although the bag was built from it, because every order placed in this loop
      // reduces the room.
      if (DefinitionRoom(faction, uid) <= 0) continue;
      if (RaisingAreaBlocked(*this, RaisingArea(*def))) continue;
      TAssetsRec cost;
      faction.GetUnitDefCost(uid, cost);
      if (!simple && !CanCoverAssets(MilSpend, cost, 100)) continue;
      std::array<int32_t, 8> classes{};
      TAssetsRec requested;
      faction.GetRequestedActorsCosts(classes, requested);
      TAssetsRec total = cost;
      AddCost(total, requested);
      // Paid only once the assets are known to cover it with everything already ordered: a unit refused here
      // would otherwise leave its price spent and nothing ordered for it.
      if (!faction.CanChangeAssets(total, 0)) continue;
      // In the simple modes nothing is paid here; the order is only recorded, and later picks take
      // it into account through the requested costs.
      if (!simple) {
        PayAssetsFromList(MilSpend, cost);
        faction.PayAssets(cost, 0, false);
      }
      faction.ChangeSimpleActorBuilt(uid, 1);
      ++bought;
      AILog({"_BNU", "Buying Unit", def->Name});
    }
    PhaseClosingValues = {std::string("Bought:"), IntToText(bought)};
    return true;
  });
}

// Picks a family first, by how far its share on the map lies from its pool ratio, then one of its
// definitions, by room and by the state of the area that raises it. Having no ratios or no area
// with an owned city is a normal end, not a failure.
bool TAIEngine::BuildNewUnitsByPools(TFaction& faction) {
  if (NationalOptions && !faction.HasAnyActorPool({UnitBuildsPoolOption})) return true;
  if (faction.UnitPoolFigures.Count() == 0) {
    AILog({"BuildNewUnits not possible, no Pool Ratios set (_BNU_)"});
    return true;
  }
  return RunPhase("BuildNewUnits", "_BNU_", false, [&] {
    if (!IsProductionTurn()) return true;
    int32_t money = 0, supply = 0, conscripts = 0;
    const auto takeLevels = [&] {
      money = GetMoneyLevel(faction);
      supply = GetSupplyLevel(faction);
      conscripts = GetConscriptsLevel(faction);
    };
    takeLevels();
    // Computed only when the list is empty; a list that is already filled is used as it stands.
    if (faction.AreasWithCities.Count() == 0) faction.CalcAreasWithOwnedCities();
    const TIntList& cityAreas = faction.AreasWithCities;
    if (cityAreas.Count() == 0) return true;
    // Bounds the picks, not the purchases: with 2 per area, 5 areas and a base of 3, there are at
    // most 13, refused ones included.
    const int32_t attempts = PoolAttemptsPerArea * cityAreas.Count() + PoolAttemptsBase;
    const bool threatened = IsThreatenedForBuilds(faction);

    const int64_t elements =
        static_cast<int64_t>(faction.CountLandSubUnits(true)) + faction.CountNavalSubUnits(true);
    int64_t ratioSum = 0;
    for (int32_t i = 0; i < faction.UnitPoolFigures.Count(); ++i) ratioSum += faction.UnitPoolFigures.Values().Get(i);
    // Brings the ratios to a sum of 100, whatever they add up to. The floor of 1 avoids a division
    // by zero.
    const double scale = 100.0 / static_cast<double>(std::max<int64_t>(ratioSum, 1));

    TRandomBag families;
    for (int32_t i = 0; i < faction.UnitPoolFigures.Count(); ++i) {
      const int32_t family = faction.UnitPoolFigures.Keys().Get(i);
      const int32_t ratio = faction.UnitPoolFigures.Values().Get(i);
      // With ratios of 30 and 20 the scale is 2; of 200 elements, the first family is then
      // expected to have 200 x 30 / 100 x 2 = 120.
      const int32_t expected = Rounded(static_cast<double>(elements) * ratio / 100.0 * scale);
      const int32_t onMap = faction.CountFamilyElements(family);
      int32_t w = ratio;
      // When nothing is expected the ratio stays as it is, which also keeps the division below
      // from having a zero divisor.
      if (expected > 0) {
        if (onMap == 0) {
          w = ScaledPercent(w, PoolNoneOnMapWeight);
        } else {
          // With 120 expected, 24 on the map is a share of 0.2 and takes the strongest of the two
          // shortage steps. The outer bounds are tested before the inner ones, which would
          // otherwise catch them too; between 0.5 and 1.5 the ratio is kept.
          const double share = static_cast<double>(onMap) / expected;
          if (share <= 0.2)
            w = ScaledPercent(w, PoolFewOnMapWeight);
          else if (share <= 0.5)
            w = ScaledPercent(w, PoolHalfOnMapWeight);
          else if (share >= 2.5)
            w = ScaledPercent(w, PoolFarTooManyWeight);
          else if (share >= 1.5)
            w = ScaledPercent(w, PoolTooManyWeight);
        }
      }
      // These adjustments build on each other: each takes its percentage of the result before it,
      // rounded to a whole number. The cap comes last, so it limits the combined weight.
      if (IsHeavyFamily(family) && supply >= 4) w = ScaledPercent(w, PoolPlentyWeight);
      if (family == FamilyMilitia && conscripts >= 4) w = ScaledPercent(w, PoolPlentyWeight);
      if (threatened && family == FamilyMilitia) w = ScaledPercent(w, ThreatenedMilitiaWeight);
      if (threatened && family == FamilyLineInfantry) w = ScaledPercent(w, ThreatenedLineWeight);
      w = std::min(UnitBuildsTicketCap, w);
      AILog({"_BNU", "Adjusted Coefficient for family", UnitFamilyText(family), w, "[Expected:", expected,
             ", On Map:", onMap, "]"});
      families.Add(family, false, w);
    }

    int32_t bought = 0;
    const int32_t defCount = UnitDefs ? UnitDefs->Count() : 0;
    for (int32_t attempt = 0; attempt < attempts && families.Count() > 0; ++attempt) {
      const int32_t family = families.Pick(true, false);
      // A family turned away here has still used one of the attempts.
      if (!PoolFamilyAllowed(family, money, supply, conscripts)) continue;
      AILog({"_BNU", "Picked family", UnitFamilyText(family)});
      TRandomBag definitions;
      // Goes through all definitions, not just those in the force pools; the room test drops those
      // with nothing left to order.
      for (int32_t uid = 0; uid < defCount; ++uid) {
        const TUnitDef* def = UnitDefs->Get(uid);
        if (!def || DefFamily(*def) != family) continue;
        const int32_t room = DefinitionRoom(faction, uid);
        if (room <= 0) continue;
        const int32_t areaUID = RaisingArea(*def);
        const TArea* area = areaUID >= 0 && Areas && areaUID < Areas->Count() ? Areas->Get(areaUID) : nullptr;
        // A definition without an area can be raised regardless of cities and skips these tests.
        // One that names an unknown area is dropped.
        if (areaUID != -1) {
          if (!area) continue;
          // An owned city in the area itself or in one of its direct subareas is enough; the
          // subareas of subareas are not searched.
          bool served = cityAreas.Contains(areaUID, false);
          for (int32_t s = 0; s < area->SubAreas.Count() && !served; ++s)
            served = cityAreas.Contains(area->SubAreas.Get(s), false);
          if (!served || RaisingAreaBlocked(*this, areaUID)) continue;
        }
        PhaseContext = IntToText(uid) + " " + def->Name;
        const TArea* record = area ? TheatreRecordOf(faction, areaUID) : nullptr;
        // An area without a theatre record counts as balanced, with a ratio of 1.
        const double ratio = record ? record->LandRatio : 1.0;
        const bool weak = ratio * 100.0 <= PoolWeakAreaRatio;
        int32_t tickets = 0;
        // The order decides: a capital's area comes first, whatever its ratio. Elsewhere, both
        // weak and strong areas get the plain room as their weight, and those in between a
        // percentage of it. With a setting of 50, a room of 8 would weigh 4.
        if (area && faction.HasCapitalIn(*area))
          tickets = ScaledPercent(room, weak || threatened ? PoolCapitalAreaUrgentWeight : PoolCapitalAreaWeight);
        else if (!area)
          tickets = ScaledPercent(room, PoolNoAreaWeight);
        else if (weak || ratio * 100.0 >= PoolStrongAreaRatio)
          tickets = room;
        else
          tickets = ScaledPercent(room, PoolAreaWeight);
        definitions.Add(uid, false, std::min(UnitBuildsTicketCap, tickets));
      }
      if (definitions.Count() == 0) continue;
      const int32_t uid = definitions.Pick(true, true);
      const TUnitDef* def = UnitDefs->Get(uid);
      if (!def) continue;
      TAssetsRec cost;
      faction.GetUnitDefCost(uid, cost);
      std::array<int32_t, 8> classes{};
      TAssetsRec requested;
      faction.GetRequestedActorsCosts(classes, requested);
      TAssetsRec total = cost;
      // Of what is already ordered, only money, war supply and conscripts are added to the price;
      // the other counters are tested for the new unit alone.
      TAssetsRec counted;
      counted.Money = requested.Money;
      counted.WarSupply = requested.WarSupply;
      counted.Conscripts = requested.Conscripts;
      AddCost(total, counted);
      if (!faction.CanChangeAssets(total, 0)) continue;
      // Only the order is recorded, with no payment at this point.
      faction.ChangeSimpleActorBuilt(uid, 1);
      // Tested before the count goes up, so the levels are refreshed at the 1st, 6th and 11th
      // purchase, unlike in BuildReplacements.
      if (bought % 5 == 0) takeLevels();
      ++bought;
      AILog({"_BNU", "Buying Unit", def->Name});
    }
    PhaseClosingValues = {std::string("Bought:"), IntToText(bought)};
    return true;
  });
}

// Gives the promotion order on one of two grounds: the stack lacks command, or the leader's
// ratings do not exceed those of the next model by more than a margin. The command test comes
// first and skips the comparison of ratings.
bool TAIEngine::PromoteLeaders(TFaction& faction) {
  return RunPhase("PromoteLeaders", "_PRL_", false, [&] {
    for (TGroup* stack : faction.Groups()) {
      TSubUnit* leader = stack ? stack->GetLeader() : nullptr;
      if (!leader || !leader->CanBePromoted()) continue;
      PhaseContext = IntToText(stack->UID) + " " + stack->GetName();
      // A stack short of command, with no leader of its own able to make up for it, needs a higher rank.
      if (stack->GetCommandBalance() < 0 && stack->GetLeadersCommandSurplus() < 0) {
        stack->SetOrder(soPromoteLeader, true, false);
        continue;
      }
      const TModel* model = leader->GetModel();
      // The technical upgrade is preferred and the training upgrade is used only without one; -1
      // means there is none.
      int32_t next = model ? model->TechUpg : -1;
      if (next == -1 && model) next = model->TrainUpg;
      const TModel* upgrade = next != -1 && Models ? Models->Get(next) : nullptr;
      if (upgrade) {
        // With an upgrade rated 4, 3 and 3 and a margin of 2, the bound is 12: a leader with a
        // total of 12 is promoted, one with 13 keeps his present rank.
        const int64_t own = static_cast<int64_t>(leader->Strategic()) + leader->Offensive() + leader->Defensive();
        const int64_t above = static_cast<int64_t>(upgrade->Strategic) + upgrade->Offensive + upgrade->Defensive +
                              PromotionRatingMargin;
        if (own > above) continue;
      }
      // Also reached when no upgrade model is found: a leader who can be promoted is then ordered
      // up without any comparison.
      stack->SetOrder(soPromoteLeader, true, false);
    }
    return true;
  });
}

}  // namespace tolk
