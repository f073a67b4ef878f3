// A game root over a small map built by the test, with the ethnic groups, religions and shared region state that a faction's national rules read.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/int_lists.h"
#include "faction_fixture.h"
#include "map/faction_links.h"

namespace tolk {
class TGameSim;
class TRegion;
class TRegionCmn;
}  // namespace tolk

namespace tolk::testing {

class NationalWorldTest : public FactionTest {
 protected:
  static constexpr int32_t LandTerrain = 0;
  static constexpr int32_t SeaTerrain = 1;
  using Link = std::pair<int32_t, int32_t>;

  NationalWorldTest();
  ~NationalWorldTest() override;

  // Regions 0 .. count-1, each pair of links both ways, the sea regions on
  // water and the others on land; then a new game root over that map with
  // ethnic groups and religions 0 .. groups-1.
  void BuildWorld(int32_t count, const std::vector<Link>& links, const std::vector<int32_t>& seaRegions = {},
                  int32_t groups = 4);
  // Regions 0 .. count-1 in a row.
  void BuildRow(int32_t count);

  TRegionCmn& Common(int32_t uid);
  // The faction's record of the region, made when missing.
  static TRegion& Record(TFaction& faction, int32_t uid);
  // The faction's record, fully penetrated, at that loyalty.
  static TRegion& Penetrated(TFaction& faction, int32_t uid, int32_t loyalty);
  // The region's single ethnic group and religion (100 percent); -1 leaves the shares empty.
  void SetMainGroups(int32_t uid, int32_t ethnic, int32_t religion);
  // The six classes (serviles first) and the total they make.
  void SetClasses(int32_t uid, const std::array<int32_t, 6>& classes);
  // Gives the faction full control of the region, and no other faction any,
  // so that the shared state names it the owner.
  void SetOwner(int32_t uid, TFaction* faction);
  static void MakeCapital(TFaction& faction, int32_t uid);
  static std::vector<int32_t> ListOf(const TIntList& list) { return {list.begin(), list.end()}; }

  TGameSim* Sim = nullptr;
  map_links::TMapLinkOverrides MapLinks;
};

}  // namespace tolk::testing
