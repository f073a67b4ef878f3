// The move ratio of a sub-unit and of a crossing: the home area, the computer levels, command, cohesion and ships left without power.
#include <memory>
#include <string>

#include "factions/factions.h"
#include "force_fixture.h"
#include "map/areas.h"
#include "map/region.h"

namespace tolk::testing {
namespace {

// The area of region 1 only: the stacks stand in LandRegion, outside it.
constexpr int32_t FarArea = 0;
constexpr int32_t FarRegion = 1;

class MoveRatioTest : public ForceTablesTest {
 protected:
  MoveRatioTest() {
    ResetGameFactions();
    faction_ = AddGameFaction(40);
    Areas = std::make_unique<TAreas>();
    auto area = std::make_unique<TArea>();
    area->UID = FarArea;
    area->Name = "Far Marches";
    area->Add(FarRegion);
    Areas->Add(std::move(area));
  }
  ~MoveRatioTest() override {
    Areas.reset();
    ResetGameFactions();
  }

  // A stack of the faction in the land region, listed by the faction and its region record.
  TGroup& Stack(const std::string& name) {
    auto stack = MakeStack(faction_->UID, LandRegion, name);
    TGroup* raw = stack.get();
    faction_->AddGroup(std::move(stack));
    faction_->Regions->Fetch(LandRegion, true)->AttachGroup(raw, true);
    return *raw;
  }

  TFaction* faction_ = nullptr;
};

TEST_F(MoveRatioTest, HomeAreaComputerLevelCommandAndCohesionScaleTheRatio) {
  struct Case {
    const char* name;
    int32_t aiLevel;
    bool outsideHome;      // the infantry's home area is elsewhere
    bool outsideDefArea;   // the brigade is raised for an area elsewhere, as a class 1 model
    bool leaderActivated;  // the stack's leader acts this turn
    int32_t cohesionPct;
    bool forcedMarch;
    int32_t final, crossing;
  };
  const Case cases[] = {
      {"plain march", 0, false, false, true, 100, false, 100, 100},
      {"outside the home area", 0, true, false, true, 100, false, 66, 66},
      // Only the full ratio knows the area a unit is raised for.
      {"outside the unit's own area", 0, false, true, true, 100, false, 66, 100},
      // A leader that does not act holds his stack to the worst penalty (35).
      {"leader not activated", 0, false, false, false, 100, false, 65, 65},
      {"half cohesion", 0, false, false, true, 50, false, 75, 75},
      // 65 x 75 % = 48.75: the full ratio drops the fraction, the crossing rounds it.
      {"idle leader and half cohesion", 0, false, false, false, 50, false, 48, 49},
      {"forced march outside home, idle", 0, true, false, false, 100, true, 59, 59},
      // Computer factions get neither command nor cohesion terms, and their
      // crossings ignore the home area; level 4 marches 20 points faster.
      {"computer level 2", 2, true, false, false, 50, false, 66, 100},
      {"computer level 4", 4, true, false, false, 50, false, 79, 120},
      {"computer level 1", 1, false, false, false, 50, false, 85, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faction_->AILevel = c.aiLevel;
    Models->Get(Infantry)->HomeArea = c.outsideHome ? FarArea : -1;
    Models->Get(Infantry)->ModelClass = c.outsideDefArea ? 1 : 0;
    UnitDefs->Get(BrigadeDef)->Area = c.outsideDefArea ? FarArea : -1;
    TGroup& stack = Stack(c.name);
    TUnit* leader = AddUnitOf(stack, LeaderDef);
    TUnit* brigade = AddUnitOf(stack, BrigadeDef);
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(brigade, nullptr);
    leader->Activated = c.leaderActivated ? 1 : 0;
    ASSERT_EQ(stack.IsActivated(), c.leaderActivated);
    ASSERT_EQ(stack.GetCmdPenalty(), 0);  // the general commands the brigade in full
    if (c.forcedMarch) stack.SetOrder(soForcedMarch, true, false);
    TSubUnit* infantry = brigade->GetSubUnit(0);
    infantry->SetCohesionPct(c.cohesionPct);
    // A computer faction's share may come out a point lower by rounding; it
    // counts for nothing in its ratio.
    if (c.aiLevel == 0) {
      ASSERT_EQ(infantry->GetCohesionPct(true), c.cohesionPct);
    }
    ASSERT_LE(infantry->GetCohesionPct(true), c.cohesionPct);
    EXPECT_EQ(infantry->GetFinalMoveRatio(LandRegion), c.final);
    EXPECT_EQ(infantry->GetFinalMoveRatio_ForCrossing(0), c.crossing);
  }
}

TEST_F(MoveRatioTest, TheCommandPenaltyOfAnActiveStackAndTheLevelFactor) {
  // Without a leader the brigade's stack counts as acting and pays its own
  // command penalty.
  TGroup& stack = Stack("Leaderless");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef);
  ASSERT_NE(brigade, nullptr);
  const int32_t penalty = stack.GetCmdPenalty();
  ASSERT_GT(penalty, 0);
  EXPECT_EQ(brigade->GetSubUnit(0)->GetFinalMoveRatio(LandRegion), 100 - penalty);
  // The worst penalty eases with the computer level.
  struct Level {
    int32_t aiLevel, factor;
  };
  for (const Level& level : {Level{0, 35}, Level{1, 35}, Level{2, 23}, Level{3, 17}, Level{4, 0}, Level{5, 35}}) {
    faction_->AILevel = level.aiLevel;
    EXPECT_EQ(faction_->GetLevelFactor(), level.factor) << "level " << level.aiLevel;
  }
}

TEST_F(MoveRatioTest, ShipsThatCannotStorePowerCrawlWithoutIt) {
  TModel* ship = Models->Get(Ship);
  ship->Weight = -999;
  ship->PowerUsage = 2;
  ship->PowerStore = 0;
  ldrMaxStackCmdPenalty = 0;
  rulPowerUsage = 1;
  struct Case {
    const char* name;
    int32_t economyMode, aiLevel, powerUsage, powerStore, expected;
  };
  const Case cases[] = {
      {"human fleet", 2, 0, 2, 0, 20},
      {"computer fleet", 2, 2, 2, 0, 33},
      {"simple economy", 1, 0, 2, 0, 100},
      {"ships that store power", 2, 0, 2, 9, 100},
      {"ships that barely use power", 2, 0, 1, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rulEconomyMode = c.economyMode;
    faction_->AILevel = c.aiLevel;
    ship->PowerUsage = c.powerUsage;
    ship->PowerStore = c.powerStore;
    auto fleet = MakeStack(faction_->UID, SeaRegion, c.name);
    TUnit* squadron = AddUnitOf(*fleet, SquadronDef);
    ASSERT_NE(squadron, nullptr);
    TGroup* raw = fleet.get();
    faction_->AddGroup(std::move(fleet));
    EXPECT_EQ(raw->GetUnit(0)->GetSubUnit(0)->GetFinalMoveRatio(SeaRegion), c.expected);
  }
}

}  // namespace
}  // namespace tolk::testing
