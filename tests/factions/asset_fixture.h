// A faction with a merchandise table whose UIDs 0 to 21 are the named assets, for the tests of the asset stock.
#pragma once
#include <cstdint>

#include "definitions/merchandise.h"
#include "faction_fixture.h"
#include "factions/faction_rule_links.h"
#include "factions/game_links.h"

namespace tolk::testing {

class AssetTest : public FactionTest {
 protected:
  // The named assets in table order; merchandise 22 is a plain good.
  enum : int32_t {
    Money, Capital, Steel, Coal, Supply, Ammo, Inflation, VP, Rail, River, Morale, Conscripts, WarSupply,
    Foreign, Rare, Diplomats, Officers, EngagementPts, Minerals, Goods, Oil, Days, Grain, MerchandiseCount
  };

  AssetTest();
  ~AssetTest() override;

  TMerchandises Merchandises;
  TFactionGameLinkOverrides GameLinks;
  faction_links::TFactionRuleLinkOverrides RuleLinks;
  TFaction* Ard = nullptr;
};

}  // namespace tolk::testing
