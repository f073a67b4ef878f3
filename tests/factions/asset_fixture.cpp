// A faction with a merchandise table of the named assets.
#include "asset_fixture.h"

#include <memory>
#include <string>

#include "factions/faction.h"

namespace tolk::testing {

// Builds the asset table the faction tests run on and binds the game's global asset numbers to it,
// then creates the faction Ard. The names and the bound variables must follow the order of the
// enum in the header, because position alone joins them: the third entry is steel in all three.
// The links are registered before the faction is added.
AssetTest::AssetTest() {
  Merchandises.Clear();
  const char* names[] = {"Money", "Capital", "Steel",   "Coal",     "Supply",   "Ammo",     "Inflation", "VP",
                         "Rail",  "River",   "Morale",  "Conscript", "WarSupply", "ForeignEntry", "Rare", "Diplomat",
                         "Officer", "EngPts", "Minerals", "Goods",   "Oil",      "Days",     "Grain"};
  for (int32_t uid = 0; uid < MerchandiseCount; ++uid) {
    auto merchandise = std::make_unique<TMerchandise>();
    merchandise->UID = uid;
    merchandise->Name = names[uid];
    merchandise->CanTrade = uid == Steel || uid == Coal || uid == Grain;
    Merchandises.Add(std::move(merchandise));
  }
  int32_t* bound[] = {&MoneyAssetUID,   &CapitalAssetUID,  &SteelAssetUID,    &CoalAssetUID,   &SupplyAssetUID,
                      &AmmoAssetUID,    &InflationAssetUID, &VPAssetUID,      &RailAssetUID,   &TrsptAssetUID,
                      &MoraleAssetUID,  &ConscriptAssetUID, &WSUAssetUID,     &FEAssetUID,     &RareAssetUID,
                      &DiplomatAssetUID, &OfficerAssetUID, &EPAssetUID,       &MineralAssetUID, &MfgAssetUID,
                      &OilAssetUID,     &DayAssetUID};
  // Binds 22 of the 23 goods; the last, grain, has no global number.
  for (int32_t i = 0; i < 22; ++i) *bound[i] = i;
  GameLinks.GameMerchandises = [this] { return &Merchandises; };
  GameLinks.UpdateRegionCommons = [](int32_t, int32_t) {};
  SetFactionGameLinkOverrides(&GameLinks);
  faction_links::SetFactionRuleLinkOverrides(&RuleLinks);
  Ard = AddFaction(0);
}

AssetTest::~AssetTest() {
  // The override objects are members of the fixture, so they are withdrawn before those are
  // destroyed.
  faction_links::SetFactionRuleLinkOverrides(nullptr);
  SetFactionGameLinkOverrides(nullptr);
  ResetNamedAssetUIDs();
}

}  // namespace tolk::testing
