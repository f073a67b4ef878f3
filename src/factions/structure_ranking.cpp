// A faction's choice of what to build and where: the production structures worth building, the regions ranked for
// one definition, the producers of over-stocked goods switched off, and a construction started.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "factions/asset_lists.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"

namespace tolk {

namespace {

// The weight of a merchandise in the worth of a production structure: the assets the army and the state live on
// count more than what only the markets want.
int32_t ScarcityWeight(int32_t merchandise) {
  // The test for uid >= 0 keeps an asset UID that is negative from matching a negative merchandise
  // number.
  for (const int32_t uid : {SteelAssetUID, MoraleAssetUID, RareAssetUID, DiplomatAssetUID, MfgAssetUID})
    if (uid >= 0 && merchandise == uid) return 2;
  for (const int32_t uid : {CoalAssetUID, OfficerAssetUID, OilAssetUID})
    if (uid >= 0 && merchandise == uid) return 1;
  return 0;
}

int64_t RoundHalfEven64(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// Bonus of a region's transport level for a new production site.
int32_t TransportBonus(int32_t level) {
  switch (level) {
    case 3: return 100;
    case 131: return 50;
    case 4: return 150;
    case 132: return 75;
    default: return 0;
  }
}

// The penalty of the structures of the same sub-kind already standing in the record.
int32_t CrowdingPenalty(const TStrucDef& def, const TRegion& record) {
  // Each standing site of the same sub-kind takes off points: three of sub-kind 1 cost 75, three
  // of sub-kind 3 cost 150.
  if (def.IsSubKind1) return 25 * record.CountSubKind1();
  if (def.IsSubKind2) return 25 * record.CountSubKind2();
  if (def.IsSubKind3) return 50 * record.CountSubKind3();
  return 0;
}

}  // namespace

// Scores each legit region that passes the lighter build test. With 2 free resource sites, one
// sub-kind 1 structure standing, an importance of 30 and transport level 4, the score is 200 - 25
// + 30 + 150 = 355.
void TFaction::RankStrucRegions(int32_t defUID, TDoubleList& ranked) {
  ranked.Clear();
  const TStrucDef* def = StrucDefs ? StrucDefs->Get(defUID) : nullptr;
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!def || !Regions || !commons) return;
  for (int32_t i = 0; i < LegitRegions.Count(); ++i) {
    const int32_t regionUID = LegitRegions.Get(i);
    TRegion* record = Regions->Fetch(regionUID, false);
    // A region without a record cannot be tested for a siege here and goes on to the build test.
    if (record && record->IsBesieged()) continue;
    int64_t score = 0;
    if (def->ResourceNeed != -1) {
      const int32_t free = commons->GetFreeResourceSites(regionUID, def->ResourceNeed);
      // A definition that needs a resource is not ranked where no site is free, however good the
      // region is otherwise.
      if (free <= 0) continue;
      score = 100LL * free;
    }
    if (record) score -= CrowdingPenalty(*def, *record);
    if (CheckBuildStructure(regionUID, nullptr, false, false, def) != 0) continue;
    const TRegionCmn* common = commons->Get(regionUID);
    score += commons->GetRegionImportance(regionUID) + TransportBonus(common ? common->TransportLvl : 0);
    ranked.Add(regionUID, static_cast<int32_t>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX)));
  }
  ranked.Sort(true, true);
}

void TFaction::IdentifyProductionStrucsBuild(int32_t maxCount, TDoubleList& ranked, bool toAILog, bool refreshLevels,
                                             const TDoubleList* costLimit) {
  ranked.Clear();
  if (!StrucDefs) return;
  if (refreshLevels) CalcResourcesLevels(true, false, false);
  const TEcoModule* module = GameEcoModule();
  // Without the economy module every price is 0, so the worth below stays at its starting 1.
  const auto priceOf = [module](int32_t merchandise) { return module ? module->GetMerchandisePrice(merchandise) : 0; };
  for (int32_t i = 0; i < StrucPool.Count(); ++i) {
    const int32_t defUID = StrucPool.Keys().Get(i);
    const TStrucDef* def = StrucDefs->Get(defUID);
    if (!def || def->SubKind < 1 || def->SubKind > 3) continue;
    const int32_t remaining = GetStrucFamilyRemaining(defUID, true);
    if (remaining <= 0) continue;
    // Worth grows with what the structure turns scarce inputs into plentiful outputs, at current prices.
    double worth = 1;
    TDoubleList flows;
    def->GetInputs(flows);
    for (int32_t k = 0; k < flows.Count(); ++k) {
      const int32_t m = flows.Keys().Get(k);
      // A higher level of an input raises the worth: 2 units at level 8, weight 1 and price 10 add
      // 2 * (8 - 1 - 6) * 10 = 20.
      worth += static_cast<double>(flows.Values().Get(k)) * (GetResourceLevel(m) - ScarcityWeight(m) - 6) * priceOf(m);
    }
    def->GetOutputs(flows);
    for (int32_t k = 0; k < flows.Count(); ++k) {
      const int32_t m = flows.Keys().Get(k);
      // A higher level of an output lowers it, three times as steeply: 3 units at level 4, weight
      // 2 and price 10 add 3 * (2 - 12 + 18) * 10 = 240.
      worth += static_cast<double>(flows.Values().Get(k)) * (ScarcityWeight(m) - 3 * GetResourceLevel(m) + 18) *
               priceOf(m);
    }
    // Room left in the family adds 10 % a place, up to 20 places. A worth of 261 with 5 remaining
    // gives 261 * 140 / 100 = 365.4, rounded to 365, and a coefficient of 80 makes it 292.
    const int64_t scaled = RoundHalfEven64(static_cast<double>(RoundHalfEven64(
                                               worth * (10.0 * std::min(20, remaining) + 90) / 100.0)) *
                                           def->AIBuildCoeff / 100.0);
    if (scaled > 0) ranked.Add(defUID, static_cast<int32_t>(std::min<int64_t>(scaled, INT32_MAX)));
  }
  ranked.Sort(true, true);
  TDoubleList sites;
  // Walked from the end, so that a deletion does not shift the entries still to be tested, and
  // entry 0 is the first of the sorted list when its turn comes.
  for (int32_t i = ranked.Count() - 1; i >= 0; --i) {
    const int32_t defUID = ranked.Keys().Get(i);
    TAssetsRec cost;
    GetStructureCost(defUID, -1, cost, true);
    bool drop = false;
    // Entries after the first are held to costLimit, if one is given. The first is held to the
    // faction's own Resources, with 50 in place of 100.
    if (i > 0 && costLimit && !CanCoverAssets(*costLimit, cost, 100)) drop = true;
    if (!drop && i == 0 && !CanCoverAssets(Resources, cost, 50)) drop = true;
    if (!drop) {
      // The region search is the costly test, so it runs only for what passed the cost test. A
      // definition with no possible region is dropped.
      RankStrucRegions(defUID, sites);
      drop = sites.Count() == 0;
    }
    if (drop) ranked.Delete(i);
  }
  std::vector<LogValue> line{"IdentifyProductionStrucsBuild"};
  for (int32_t i = 0; i < ranked.Count(); ++i) {
    const TStrucDef* def = StrucDefs->Get(ranked.Keys().Get(i));
    line.insert(line.end(), {def ? def->Name : std::string(), " Worth:", ranked.Values().Get(i), " // "});
  }
  // Logged before the cut to maxCount, so the line also shows entries the caller will not receive.
  if (toAILog) WriteLog(line, LogReporting, ChannelAI);
  else WriteLog(line, LogWarning, ChannelMain);
  while (ranked.Count() > std::max(0, maxCount)) ranked.DeleteLast();
}

// Switches off active producers by chance, judged by their main product alone; other outputs do
// not count.
void TFaction::DeactivateOverstockedProduction() {
  const int32_t base = GetEcoBase();
  TDoubleList wastage;
  CalcMerchandisesWastage(wastage, false, false, false, false);
  std::vector<TStructure*> all;
  ListStructures(all);
  for (TStructure* structure : all) {
    if (!structure->IsActive() || !(structure->IsSubKind1() || structure->IsSubKind2() || structure->IsSubKind3()))
      continue;
    // The main product is the largest output, the first of equal ones.
    const TDoubleList& outputs = structure->GetOutputs();
    int32_t main = -1, largest = 0;
    for (int32_t k = 0; k < outputs.Count(); ++k)
      if (main < 0 || outputs.Values().Get(k) > largest) {
        main = outputs.Keys().Get(k);
        largest = outputs.Values().Get(k);
      }
    const TMerchandise* merchandise = main >= 0 ? GameMerchandise(main) : nullptr;
    // Producers with no output, an unknown product or an immaterial one are left running.
    if (!merchandise || merchandise->Immaterial) continue;
    const int32_t wasted = wastage.GetValue(main);
    // Two conditions must hold: a stock of at least a tenth of the base, in whole numbers (a base
    // of 250 asks for 25), and some wastage.
    if (GetResource(main) < base / 10 || wasted <= 0) continue;
    // The bar rises by 5 for each unit wasted: 4 wasted set it at 20, 12 at 60. The product is
    // taken in 64 bits, so a huge wastage cannot overflow.
    if (Dice(100) < static_cast<int64_t>(wasted) * 5) structure->SetActive(false);
  }
}

TStructure* TFaction::StartStructure(int32_t defUID, int32_t regionUID, const std::string& name) {
  // Nothing done yet: the turn's construction step raises it from 0 %.
  return CreateStructure(defUID, regionUID, name, false, false, 0, 1);
}

}  // namespace tolk
