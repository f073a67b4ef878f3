// A faction with the named-asset merchandises, a small map, structure definitions and the shared region state, for the tests of the faction's economy.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "asset_fixture.h"
#include "factions/economy_links.h"
#include "map/faction_links.h"

namespace tolk {
class TRegion;
class TRegionCmns;
class TStructure;
}  // namespace tolk

namespace tolk::testing {

class EconomyTest : public AssetTest {
 protected:
  // Land regions 0 to 3 in a row.
  static constexpr int32_t RegionCount = 4;
  // Structure definitions (UID = index): the four kinds, a farm that takes
  // coal and turns out grain, and three structures of sub-kinds 1 to 3 whose
  // definitions give 12, 14 and 12 victory points when built.
  enum : int32_t { CityDef, FortDef, DepotDef, HarbourDef, FarmDef, ChapelDef, MarketDef, AcademyDef, StrucDefCount };

  EconomyTest();
  ~EconomyTest() override;

  // Sets one cell of the faction's modifier table, which stays empty while no
  // modifier group is active: the table is given its full size first.
  static void SetFacModCell(TFaction& faction, int32_t row, int32_t slot, int32_t value);

  // The faction's record of the region, made when missing.
  static TRegion& Record(TFaction& faction, int32_t regionUID);
  // A completed structure of the faction in its record of the region.
  TStructure& AddStructure(TFaction& faction, int32_t regionUID, int32_t defUID, int32_t level = 1);
  // Makes the region the faction's only capital.
  static void MakeCapital(TFaction& faction, int32_t regionUID);

  std::unique_ptr<TRegionCmns> Commons;
  map_links::TMapLinkOverrides MapLinks;
  economy_links::TEconomyLinkOverrides EconomyLinks;
};

}  // namespace tolk::testing
