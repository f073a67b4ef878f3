// The calls the faction's asset, accessor and stack rules make into the economy, the scores, the rulers, the regions and the messages, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TFaction;
class TGroup;
class TLoss;
class TRegion;
struct TAssetsRec;

namespace faction_links {

// Each answers as a game without that collaborator would: no price, no
// production, no war, no tax base, no rank, no rating, no message.

// The current price of a merchandise on the faction's markets.
int32_t MerchandisePrice(int32_t merchandiseUID);
// The region's asset production (counters 0, 12 and 14) and its regional
// production (counters 15 to 17), written into a cleared record.
void RegionAssetsProduction(TRegion& region, TAssetsRec& record);
void RegionRegionalProduction(TRegion& region, TAssetsRec& record);
// The region definition's group key; -1 when the region has none.
int32_t RegionGroupKey(int32_t regionUID);
// True while the faction wages total war.
bool FactionInTotalWar(const TFaction& faction);
// The base of a tax (key 0 census .. 5 maritime) the faction's markets give.
int32_t FactionTaxBase(const TFaction& faction, int32_t key);
// The faction's rank by the victory component of its score record (1 the first).
int32_t FactionVictoryRank(TFaction& faction);
// The summed diplomacy rating of the faction's rulers.
int32_t FactionRulersDiplomacy(const TFaction& faction);
// Copies the settings of source over target, a stack split off it.
void CopyStackSettings(TGroup& target, TGroup& source);
// Posts the turn messages of one loss to the faction.
void MakeLossEvents(TFaction& faction, const TLoss& loss);
// The computer opponent's dormancy test: a dormant faction routes nothing.
bool FactionIsDormant(const TFaction& faction);

// Stand-ins that tests put in place of the calls above, one per call.
struct TFactionRuleLinkOverrides {
  std::function<int32_t(int32_t)> MerchandisePrice;
  std::function<void(TRegion&, TAssetsRec&)> RegionAssetsProduction;
  std::function<void(TRegion&, TAssetsRec&)> RegionRegionalProduction;
  std::function<int32_t(int32_t)> RegionGroupKey;
  std::function<bool(const TFaction&)> FactionInTotalWar;
  std::function<int32_t(const TFaction&, int32_t)> FactionTaxBase;
  std::function<int32_t(TFaction&)> FactionVictoryRank;
  std::function<int32_t(const TFaction&)> FactionRulersDiplomacy;
  std::function<void(TFaction&, const TLoss&)> MakeLossEvents;
  std::function<bool(const TFaction&)> FactionIsDormant;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetFactionRuleLinkOverrides(const TFactionRuleLinkOverrides* overrides);

}  // namespace faction_links
}  // namespace tolk
