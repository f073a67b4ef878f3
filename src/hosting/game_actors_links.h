// What the game-actor step asks of the region selection of the scripts and of the raising rules, until those are written.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TFaction;
class TRegion;
class TUnitDef;

namespace game_actors_links {

// The region where the faction raises a new unit of the definition; nullptr when none.
TRegion* DeployRegion(TFaction& faction, const TUnitDef& def);
// A region of the area the main script engine picks for the faction with
// "OwnedCities;NotEnemy"; nullptr when none.
TRegion* InvestmentRegion(TFaction& faction, int32_t areaUID);

// For tests: stand-ins of the two picks while their rules are not written;
// nullptr removes them.
struct TGameActorsLinkHooks {
  std::function<TRegion*(TFaction&, const TUnitDef&)> DeployRegion;
  std::function<TRegion*(TFaction&, int32_t)> InvestmentRegion;
};
void SetGameActorsLinkHooks(const TGameActorsLinkHooks* hooks);

}  // namespace game_actors_links
}  // namespace tolk
