// Tests of the hold a walk of stack refreshes keeps on a faction's rail pool of no level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "definitions/structures.h"
#include "factions/factions.h"
#include "factions/rail_pool_hold.h"
#include "faction_fixture.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr int32_t CityDefUID = 4;
constexpr int32_t CityRegion = 2;
constexpr int32_t CityLevel = 3;
// A region of the map without a shared summary: asking its summary writes a line.
constexpr int32_t UnsummedRegion = 4;
constexpr int32_t RailTransportLevel = 3;

// Regions 0 .. 3 with their shared summaries, a region 4 without one, and a
// city of level 3 of Ardenia in region 2, in the second economy.
class RailPoolHoldTest : public FactionTest {
 protected:
  RailPoolHoldTest() {
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid <= UnsummedRegion; ++uid) {
      if (uid == UnsummedRegion) commons_ = std::make_unique<TRegionCmns>(nullptr, &Game());
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      RegionDefs->Add(std::move(def));
    }
    mapLinks_.GameRegionCommons = [this] { return commons_.get(); };
    map_links::SetMapLinkOverrides(&mapLinks_);
    StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-structures-folder"));
    TStrucDefStruc def;
    def.UID = CityDefUID;
    def.Name = "Capital";
    def.IsCity = 1;
    def.MaxLevel = 10;
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(def));
    ard_ = AddFaction(0);
    vol_ = AddFaction(1);
    TRegion& record = *ard_->Regions->Fetch(CityRegion, true);
    TStructureStruc city;
    InitStructureStruc(city, CityDefUID, ard_->UID);
    city.Level = CityLevel;
    EXPECT_TRUE(record.AddStruc(TStructure::Create(&record.Structures, city)));
    EXPECT_NE(record.GetCity(), nullptr);
    savedEconomyMode_ = rulEconomyMode;
    rulEconomyMode = 2;
  }
  ~RailPoolHoldTest() override {
    rulEconomyMode = savedEconomyMode_;
    ResetGameFactions();
    map_links::SetMapLinkOverrides(nullptr);
    commons_.reset();
    ResetStrucDefs();
    ResetRegionDefs();
  }

  // The city's region gets the rail network that makes the city count.
  void LayRails() { commons_->Get(CityRegion)->TransportLvl = RailTransportLevel; }

  std::unique_ptr<TRegionCmns> commons_;
  map_links::TMapLinkOverrides mapLinks_;
  TFaction* ard_ = nullptr;
  TFaction* vol_ = nullptr;
  int32_t savedEconomyMode_ = 0;
};

// A pool of no level is worked out again when asked, but under a hold of its
// faction: there the first answer stands until the hold ends.
TEST_F(RailPoolHoldTest, APoolOfNoLevelIsKeptOnlyUnderAHoldOfItsFaction) {
  enum Holds { NoHold, OwnHold, OtherHold, OwnHoldAroundAnEndedOther };
  const struct Case {
    const char* name;
    Holds holds;
    int32_t afterRails;  // the pool asked again, once the rails are laid, under the holds
  } cases[] = {
      {"no hold", NoHold, CityLevel},
      {"a hold of the faction", OwnHold, 0},
      {"a hold of another faction", OtherHold, CityLevel},
      {"a hold of the faction, another faction's hold made and ended inside it", OwnHoldAroundAnEndedOther, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commons_->Get(CityRegion)->TransportLvl = 0;
    ard_->RailPoolCache = 0;
    {
      std::unique_ptr<TRailPoolHold> own;
      std::unique_ptr<TRailPoolHold> other;
      if (c.holds == OwnHold || c.holds == OwnHoldAroundAnEndedOther) own = std::make_unique<TRailPoolHold>(*ard_);
      if (c.holds == OtherHold) other = std::make_unique<TRailPoolHold>(*vol_);
      EXPECT_EQ(ard_->GetRailPool(), 0);
      if (c.holds == OwnHoldAroundAnEndedOther) {
        const TRailPoolHold inner(*vol_);
        EXPECT_EQ(vol_->GetRailPool(), 0);
      }
      LayRails();
      EXPECT_EQ(ard_->GetRailPool(), c.afterRails);
    }
    // Once the holds end, the pool is worked out again from the rails laid, and kept as any pool of some level.
    EXPECT_EQ(ard_->GetRailPool(), CityLevel);
    commons_->Get(CityRegion)->TransportLvl = 0;
    EXPECT_EQ(ard_->GetRailPool(), CityLevel);
  }
}

// A hold answers as the working out it spares would: the same pool, and the
// same lines. A pool whose working out writes a line is worked out again.
TEST_F(RailPoolHoldTest, UnderAHoldAPoolWorkedOutWithALineIsWorkedOutAgain) {
  ASSERT_NE(ard_->Regions->Fetch(UnsummedRegion, true), nullptr);
  const int before = CountLogLinesWith({"TRegionCmns.Get", "Region common infos not found for region UID:"});
  {
    const TRailPoolHold hold(*ard_);
    EXPECT_EQ(ard_->GetRailPool(), 0);
    EXPECT_EQ(ard_->GetRailPool(), 0);
  }
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.Get", "Region common infos not found for region UID:"}) - before, 2);
}

}  // namespace
}  // namespace tolk::testing
