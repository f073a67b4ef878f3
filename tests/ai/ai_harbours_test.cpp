// Tests of the computer opponent's harbour regions on the demo world: the best harbour of a land theatre, the
// harbour levels of a region for its own, allied and enemy fleets, and the blockade step of the sea theatres.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "ai/ai_world_fixture.h"
#include "factions/faction.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"

namespace tolk::testing {
namespace {

// Regions of the demo map. Serenza and Santa Vesta hold the Marisc League's harbours, Port-Aldric Ardenia's; the
// Marisc hills of Montecalvo touch no water; Calvena is a coast without a structure.
constexpr int32_t PortAldric = 15;
constexpr int32_t Montecalvo = 25;
constexpr int32_t Serenza = 32;
constexpr int32_t Calvena = 33;
constexpr int32_t SantaVesta = 41;
constexpr int32_t VessaRoads = 36;
// The demo's theatres of the south and of the seas.
// The demo's harbour definition.
constexpr int32_t HarbourDef = 3;

class AIHarboursTest : public AIWorldTest {
 protected:
  // The faction's own copy of a theatre of the map, with the core regions given.
  static std::unique_ptr<TArea> OwnTheatre(int32_t theatreUID, const std::vector<int32_t>& core) {
    auto theatre = std::make_unique<TArea>();
    theatre->CopyFrom(*Areas->Get(theatreUID));
    for (const int32_t uid : core) theatre->AIRegions.Add(uid);
    return theatre;
  }

  TRegion& Record(TFaction& faction, int32_t regionUID) { return *faction.Regions->Fetch(regionUID, true); }

  // A harbour of the league in the hills of Montecalvo, open for its fleets: a harbour whose waters are none of
  // the open kinds.
  void BuildInlandHarbour() {
    TRegion& record = Record(*Mar, Montecalvo);
    TStructureStruc rec;
    InitStructureStruc(rec, HarbourDef, Mar->UID);
    rec.Level = 2;
    ASSERT_TRUE(record.AddStruc(TStructure::Create(&record.Structures, rec)));
    Game.RegionCmns->Update(Montecalvo, RegionUpdateStructures);
    ASSERT_TRUE(record.HasDockableHarbor());
    int32_t ocean = 0, coastal = 0, river = 0;
    RegionDefs->CountAdjWaterByTerrain(Montecalvo, ocean, coastal, river);
    ASSERT_EQ(ocean + coastal, 0);
    record.HarborOperating = true;
  }

  void SetValues(int32_t regionUID, int32_t selfValue, int32_t ownPower) {
    Record(*Mar, regionUID).AISelfVal = selfValue;
    Record(*Mar, regionUID).AIOwnPower = ownPower;
  }

  // The UID of the chosen region; -1 for none.
  int32_t BestHarbour(const std::vector<int32_t>& core) {
    const std::unique_ptr<TArea> theatre = OwnTheatre(SouthernTolkia, core);
    const TRegion* best = Engine->FindBestHarborRegion(*Mar, *theatre);
    return best ? best->UID : -1;
  }
};

TEST_F(AIHarboursTest, TheDemoHarboursStandWhereTheCasesNeedThem) {
  EXPECT_TRUE(Record(*Mar, Serenza).HasDockableHarbor());
  EXPECT_FALSE(Record(*Mar, Serenza).IsBlockaded());
  EXPECT_TRUE(Record(*Mar, SantaVesta).HasDockableHarbor());
  EXPECT_FALSE(Record(*Mar, SantaVesta).IsBlockaded());
  EXPECT_TRUE(Mar->IsEnemyOf(Vol));
  EXPECT_FALSE(Mar->IsEnemyOf(Ard));
}

// An inland harbour of 90 + 60 keeps round(150 x 33 / 100) = round(49.5) = 50: an open harbour of 51 beats it, one
// of 50 ties and leaves the earlier of the list chosen.
TEST_F(AIHarboursTest, AHarbourOffOpenWaterKeepsAThirdOfItsValue) {
  BuildInlandHarbour();
  SetValues(Montecalvo, 90, 60);
  struct Case {
    int32_t openValue;
    std::vector<int32_t> core;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {51, {Montecalvo, Serenza}, Serenza},
      {50, {Montecalvo, Serenza}, Montecalvo},
      {50, {Serenza, Montecalvo}, Serenza},
      {49, {Serenza, Montecalvo}, Montecalvo},
      {49, {Montecalvo, Serenza}, Montecalvo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("open harbour worth " + std::to_string(c.openValue) + ", listed " +
                 (c.core.front() == Serenza ? "first" : "second"));
    SetValues(Serenza, c.openValue - 1, 1);
    EXPECT_EQ(BestHarbour(c.core), c.expected);
  }
}

TEST_F(AIHarboursTest, OnlyAnUnblockadedDockableHarbourOnLandIsACandidate) {
  SetValues(Serenza, 100, 0);
  SetValues(SantaVesta, 10, 0);
  // Ardenia's harbour at Port-Aldric, blockaded for the league.
  Record(*Mar, PortAldric).HarborOperating = false;
  SetValues(PortAldric, 500, 0);
  struct Case {
    const char* label;
    std::vector<int32_t> core;
    bool serenzaBlockaded;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"the greater of two harbours", {SantaVesta, Serenza}, false, Serenza},
      {"a blockaded harbour is passed over", {SantaVesta, Serenza}, true, SantaVesta},
      {"a sea region and a coast without harbour are no candidates", {VessaRoads, Calvena}, false, -1},
      {"an ally's harbour blockaded for the league", {PortAldric, Calvena}, false, -1},
      {"an empty core list", {}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Record(*Mar, Serenza).HarborOperating = !c.serenzaBlockaded;
    EXPECT_EQ(BestHarbour(c.core), c.expected);
  }
}

// A value of 0 is chosen over none; a value below 0 never is.
TEST_F(AIHarboursTest, AHarbourOfNegativeValueIsNeverChosen) {
  SetValues(Serenza, -3, 2);
  EXPECT_EQ(BestHarbour({Serenza}), -1);
  SetValues(Serenza, -2, 2);
  EXPECT_EQ(BestHarbour({Serenza}), Serenza);
}

TEST_F(AIHarboursTest, HarbourLevelsOfOwnAlliedAndEnemyHarbours) {
  struct Case {
    const char* label;
    TFaction* faction;
    int32_t region;
    int32_t blockState;
    int32_t own;
    int32_t enemy;
  };
  const std::vector<Case> cases = {
      {"the league's own harbour", Mar, Serenza, 0, 3, 0},
      {"the league's harbour, open to Ardenia", Ard, Serenza, 0, 3, 0},
      {"the league's harbour, to its enemy", Vol, Serenza, 0, 0, 3},
      {"the small harbour of the island, to the enemy", Vol, SantaVesta, 0, 0, 1},
      {"Ardenia's harbour, open to the league", Mar, PortAldric, 0, 3, 0},
      {"a city without harbour", Ard, Kresnograd, 0, 0, 0},
      {"a coast without structure", Vol, Calvena, 0, 0, 0},
      {"a closed port, to its owner", Mar, Serenza, 1, 0, 0},
      {"a closed port, to the enemy", Vol, Serenza, 1, 0, 0},
      {"a port closed for good", Vol, SantaVesta, 2, 0, 0},
      {"a port closed for good, to an ally", Ard, Serenza, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TRegionCmn* common = Game.RegionCmns->Get(c.region);
    ASSERT_NE(common, nullptr);
    const int32_t savedState = common->BlockState;
    common->BlockState = c.blockState;
    int32_t own = -7, enemy = -7;
    Engine->GetHarborLevels(*c.faction, Record(*c.faction, c.region), own, enemy);
    EXPECT_EQ(own, c.own);
    EXPECT_EQ(enemy, c.enemy);
    common->BlockState = savedState;
  }
}

// The sea theatres have no blockade plan: the step gives no agenda, writes no line and leaves the game and the
// engine as they were.
TEST_F(AIHarboursTest, TheBlockadeStepChangesNothing) {
  const std::unique_ptr<TArea> seas = OwnTheatre(TolkianSeas, {VessaRoads});
  const std::unique_ptr<TArea> south = OwnTheatre(SouthernTolkia, {Serenza, SantaVesta});
  for (TFaction* faction : {Ard, Vol, Mar}) {
    SCOPED_TRACE(faction->GetFactionTag());
    // Played by the computer opponent, so that the saved game carries its stacks' agendas.
    faction->AILevel = 2;
    std::string before;
    ASSERT_TRUE(Game.Serialize(before));
    const size_t aiLines = LogBuffers[ChannelAI].size();
    const size_t mainLines = LogBuffers[ChannelMain].size();
    const int32_t progress = Engine->Progress;
    EXPECT_TRUE(Engine->BlockadeHarbors(*faction, *seas));
    EXPECT_TRUE(Engine->BlockadeHarbors(*faction, *south));
    std::string after;
    ASSERT_TRUE(Game.Serialize(after));
    EXPECT_TRUE(before == after) << "the blockade step changed the game";
    EXPECT_EQ(LogBuffers[ChannelAI].size(), aiLines);
    EXPECT_EQ(LogBuffers[ChannelMain].size(), mainLines);
    EXPECT_EQ(Engine->Progress, progress);
    EXPECT_EQ(Engine->WorkList.Count(), 0);
    EXPECT_EQ(Engine->StagingList.Count(), 0);
    EXPECT_EQ(seas->NavalGatheringRegion, -1);
  }
}

}  // namespace
}  // namespace tolk::testing
