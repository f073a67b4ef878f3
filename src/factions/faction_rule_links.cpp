// The calls of the faction's asset, accessor and stack rules into collaborators; each one not written yet is marked until it is wired.
#include "factions/faction_rule_links.h"

#include <array>
#include <cstddef>

#include "core/assets.h"
#include "core/not_built.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "map/region.h"
#include "forces/group.h"

namespace tolk::faction_links {

namespace {

const TFactionRuleLinkOverrides* Overrides = nullptr;

// The rank of the victory component in the score record.
constexpr size_t VictoryRankField = 15;

template <typename Hook>
const Hook* StandIn(Hook TFactionRuleLinkOverrides::*member) {
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

}  // namespace

void SetFactionRuleLinkOverrides(const TFactionRuleLinkOverrides* overrides) { Overrides = overrides; }

int32_t MerchandisePrice(int32_t merchandiseUID) {
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::MerchandisePrice)) return (*hook)(merchandiseUID);
  const TEcoModule* module = GameEcoModule();
  return module ? module->GetMerchandisePrice(merchandiseUID) : 0;
}

void RegionAssetsProduction(TRegion& region, TAssetsRec& record) {
  ClearCost(record);
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::RegionAssetsProduction)) return (*hook)(region, record);
  // The income of the turn is the production of a production turn.
  region.GetAssetsProduction(true, record);
}

void RegionRegionalProduction(TRegion& region, TAssetsRec& record) {
  ClearCost(record);
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::RegionRegionalProduction))
    return (*hook)(region, record);
  region.GetRegionalProduction(record);
}

int32_t RegionGroupKey(int32_t regionUID) {
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::RegionGroupKey)) return (*hook)(regionUID);
  // Region records carry no group key (the map's record keys define none),
  // so every region answers "no group" and counts at 100 percent.
  return -1;
}

bool FactionInTotalWar(const TFaction& faction) {
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::FactionInTotalWar)) return (*hook)(faction);
  return faction.IsInTotalWar();
}

int32_t FactionTaxBase(const TFaction& faction, int32_t key) {
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::FactionTaxBase)) return (*hook)(faction, key);
  return faction.GetTaxBase(key);
}

int32_t FactionVictoryRank(TFaction& faction) {
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::FactionVictoryRank)) return (*hook)(faction);
  std::array<int32_t, TFaction::ScoreFields> scores{};
  faction.CalcScores(scores);
  return scores[VictoryRankField];
}

int32_t FactionRulersDiplomacy(const TFaction& faction) {
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::FactionRulersDiplomacy)) return (*hook)(faction);
  return faction.GetDiplomacyRating();
}

void CopyStackSettings(TGroup& target, TGroup& source) { target.CopyFrom(source); }

void MakeLossEvents(TFaction& faction, const TLoss& loss) {
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::MakeLossEvents)) return (*hook)(faction, loss);
  if (faction.Events) faction.Events->MakeLossEvents(loss);
}

bool FactionIsDormant(const TFaction& faction) {
  if (const auto* hook = StandIn(&TFactionRuleLinkOverrides::FactionIsDormant)) return (*hook)(faction);
  return faction.IsDormant();
}

}  // namespace tolk::faction_links
