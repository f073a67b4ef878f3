// Tests of a faction's knowledge of the map and of the garrison entries scripts give it.
#include <memory>
#include <string>

#include "core/log.h"
#include "factions/faction.h"
#include "faction_fixture.h"
#include "map/areas.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Checks two things a faction keeps as text: one '0' or '1' for each region it may know, and a
// list of garrison entries ended by '&'. The fixture sets up factions A and B, a table of 23
// regions and the exploration rule switched on. The tests write the text slots directly or through
// the faction's own calls, then query the faction, so they cover both the parsing and the cache
// built from the text. The region table is a global, which the destructor resets.
class MapKnowledgeTest : public FactionTest {
 protected:
  static constexpr int32_t RegionCount = 23;
  MapKnowledgeTest() {
    MakeDefs({{"ARD"}, {"VOL"}});
    A = AddFaction(0);
    B = AddFaction(1);
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid < RegionCount; ++uid) {
      auto region = std::make_unique<TRegionDef>();
      region->UID = uid;
      RegionDefs->Add(std::move(region));
    }
    rulExploration = 1;
  }
  ~MapKnowledgeTest() override { ResetRegionDefs(); }
  TFaction* A = nullptr;
  TFaction* B = nullptr;
};

TEST_F(MapKnowledgeTest, KnownRegionsComeFromTheTextAndItsChanges) {
  A->TextSlots[TFaction::TextKnownRegions] = "0110";
  struct Case {
    int32_t Region;
    bool Known;
  };
  // Regions 4 and 22 are in the table but past the four characters, so they read unknown. UID 23,
  // one past the last region, reads known, while -1 does not.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false},
                        Case{22, false}, Case{RegionCount, true}, Case{-1, false}})
    EXPECT_EQ(A->IsRegionKnown(c.Region), c.Known) << c.Region;

  // The text is short: regions beyond it cannot be made known one by one.
  A->SetRegionKnown(4);
  EXPECT_FALSE(A->IsRegionKnown(4));
  A->SetRegionKnown(3);
  EXPECT_TRUE(A->IsRegionKnown(3)) << "the cache is dropped with the change";
  A->SetRegionUnknown(1);
  EXPECT_FALSE(A->IsRegionKnown(1));
  // Setting 3 and clearing 1 turns "0110" into "0011"; the refused call for region 4 did not
  // lengthen the text.
  EXPECT_EQ(A->TextSlots[TFaction::TextKnownRegions], "0011");

  A->SetAllRegionsKnown();
  EXPECT_EQ(A->TextSlots[TFaction::TextKnownRegions], std::string(RegionCount, '1'));
  // The text now has a character for each of the 23 regions, so the last one can be changed alone.
  A->SetRegionUnknown(22);
  EXPECT_FALSE(A->IsRegionKnown(22));
  EXPECT_TRUE(A->IsRegionKnown(21));

  rulExploration = 0;
  EXPECT_TRUE(A->IsRegionKnown(22)) << "without exploration every region is known";
}

// Shared knowledge lives in the cache only: a change of the text forgets it.
TEST_F(MapKnowledgeTest, SharedKnowledgeLastsUntilTheCacheIsDropped) {
  A->TextSlots[TFaction::TextKnownRegions] = "1000";
  B->TextSlots[TFaction::TextKnownRegions] = "0101";
  B->ShareKnowledgeFrom(*A);
  EXPECT_TRUE(B->IsRegionKnown(0));
  EXPECT_TRUE(B->IsRegionKnown(1));
  EXPECT_FALSE(B->IsRegionKnown(2));
  EXPECT_EQ(B->TextSlots[TFaction::TextKnownRegions], "0101");
  // This makes B's text "0111". The cache is rebuilt from it, and position 0 still holds '0'.
  B->SetRegionKnown(2);
  EXPECT_FALSE(B->IsRegionKnown(0)) << "the shared region is forgotten with the cache";
  EXPECT_TRUE(B->IsRegionKnown(2));
}

TEST_F(MapKnowledgeTest, GarrisonEntriesReplaceMatchAndCount) {
  Areas = std::make_unique<TAreas>();
  EXPECT_EQ(A->CountGarrisonInfos(), 0);
  A->AddGarrisonsInfos(-1, 5, 100, 30);
  A->AddGarrisonsInfos(-1, -1, 101, 40);
  // The first two numbers identify an entry: this call matches the pair -1 and 5, so 102 replaces
  // 100 and the count stays 2.
  A->AddGarrisonsInfos(-1, 5, 102, 50);
  EXPECT_EQ(A->CountGarrisonInfos(), 2);
  EXPECT_EQ(A->TextSlots[TFaction::TextGarrisonInfos],
            "-1|-1|101|40|Gar1|Gar2|Gar3|Gar4&-1|5|102|50|Gar1|Gar2|Gar3|Gar4&")
      << "the replaced entry moves to the end";

  struct Case {
    int32_t StrucType;
    bool Exact;
    int32_t UnitDef, Chance;
  };
  // An inexact search takes the first entry that fits, and a stored type of -1 fits any type, so
  // type 5 yields 101 although a later entry names 5. An exact search skips that entry. When
  // nothing fits, the unit definition becomes -1 and the chance keeps the -9 passed in.
  const Case cases[] = {{5, false, 101, 40}, {5, true, 102, 50}, {7, false, 101, 40}, {7, true, -1, -9}};
  for (const Case& c : cases) {
    int32_t unitDef = 0, chance = -9;
    A->FindGarrisonInfo(3, c.StrucType, unitDef, chance, c.Exact);
    EXPECT_EQ(unitDef, c.UnitDef) << c.StrucType << " " << c.Exact;
    EXPECT_EQ(chance, c.Chance) << c.StrucType << " " << c.Exact;
  }
  A->TextSlots[TFaction::TextGarrisonInfos] = "-1|x|7|y|Gar1|Gar2|Gar3|Gar4&";
  int32_t unitDef = 0, chance = 0;
  A->FindGarrisonInfo(0, 0, unitDef, chance, true);
  EXPECT_EQ(unitDef, 7) << "a field that is no integer reads 0";
  EXPECT_EQ(chance, 0);
  A->ClearGarrisons();
  EXPECT_EQ(A->CountGarrisonInfos(), 0);
  // Only this test creates the areas, and the fixture's destructor does not reset them.
  ResetAreasAndTheaters();
}

}  // namespace
}  // namespace tolk::testing
