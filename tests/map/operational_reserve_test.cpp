// The operational reserve: stacks of linked land regions marching into a land battle by chance, and going back where they came from when it ends.
#include "forces/movement_links.h"
#include "map/battle_world.h"
#include "map/path_finder.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

// The battle is fought in Corvel (2), linked to Brenn (1), Dunmere (3) and the sea (4).
constexpr int32_t Brenn = 1, Corvel = 2, Dunmere = 3;
constexpr int32_t Day = 4, Round = 2;

class OperationalReserveTest : public BattleWorldTest {
 protected:
  OperationalReserveTest() {
    rulOpReserve = 1;
    rulROE = 1;
    resBaseChanceOff = 100;
    resBaseChanceDef = 100;
    resCostPerDay = 0;
    resCohCostPerDay = -1;
    resModLeaderStrat = 0;
    control_[Brenn] = 100;
    control_[Corvel] = 100;
    control_[Dunmere] = 100;
    finder_.AddMapNodes(*RegionDefs);
    finder_.LinkMapNodes(*RegionDefs, nullptr, nullptr);
    moves_.FactionPathFinder = [this](int32_t) { return &finder_; };
    movement_links::SetMovementLinkOverrides(&moves_);
    // The battle: a Red army with a general against a Blue brigade.
    TGroup& army = Stack(*red_, Corvel, 10, psDefensive);
    army.CreateUnit(LeaderDef, -2, 2, "_genName")->CreateSubUnitsFromDef(-1, -1, -1, 0);
    Stack(*blue_, Corvel, 20, psOffensive);
  }
  ~OperationalReserveTest() override { movement_links::SetMovementLinkOverrides(nullptr); }

  // A Red stack with a brigade and a general of rank 2, bound nowhere.
  TGroup& Reserve(int32_t region, int32_t uid, int32_t posture = psOffensive) {
    TGroup& stack = Stack(*red_, region, uid, posture);
    stack.CreateUnit(LeaderDef, -2, 2, "_genName")->CreateSubUnitsFromDef(-1, -1, -1, 0);
    stack.LeaderFound = 0;
    stack.KindCache = -1;
    return stack;
  }

  TPathFinder finder_{"RED", 12.0f / 220, 3000, false};
  movement_links::TMovementLinkOverrides moves_;
};

TEST_F(OperationalReserveTest, AReserveMarchesInForTheBattleAndGoesBackWithItsFormerState) {
  TGroup& reserve = Reserve(Brenn, 30);
  reserve.SetEntrenchment(2);
  reserve.SetInStructure(0);
  reserve.SetName("Reserve Corps");

  Commons().CheckOperationnalReserve(Day, Round, Corvel);

  EXPECT_EQ(reserve.StartSubSpace, Corvel);
  EXPECT_EQ(reserve.OpReserveOriginRegion, Brenn);
  EXPECT_EQ(reserve.OpReserveMarker, Day);
  EXPECT_EQ(reserve.OpReserveDestination, Corvel);
  EXPECT_EQ(reserve.OpReserveEntrenchment, 2);
  EXPECT_EQ(reserve.Entrenchment, 0);
  EXPECT_EQ(reserve.OpReservePosture, psOffensive);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], (std::pair<int32_t, std::string>{3, "2|Red|Reserve Corps"}));
  // Joining a new battle region costs cohesion by the days of the march.
  reserve.BuildSubUnitList();
  const int32_t cohesionAfterJoining = reserve.SubUnits.front()->GetCohesion();

  reserve.SetPosture(psDefensive);
  Commons().ReturnOperationalReserves(Corvel);

  EXPECT_EQ(reserve.StartSubSpace, Brenn);
  EXPECT_EQ(reserve.OpReserveOriginRegion, -1);
  EXPECT_EQ(reserve.Entrenchment, 2);
  EXPECT_EQ(reserve.Posture, psOffensive);
  reserve.BuildSubUnitList();
  EXPECT_EQ(reserve.SubUnits.front()->GetCohesion(), cohesionAfterJoining);
  EXPECT_EQ(world_.Record(*red_, Brenn).Groups.size(), 1u);
}

TEST_F(OperationalReserveTest, StacksThatAreNotCandidatesStayWhereTheyAre) {
  struct Case {
    const char* what;
    int32_t region, posture, roe;
    bool withLeader, besieged, markedToday, rankOneLeader;
  } cases[] = {
      {"passive", Brenn, psPassive, 1, true, false, false, false},
      {"rules of engagement 3", Brenn, psOffensive, 3, true, false, false, false},
      {"no general", Brenn, psOffensive, 1, false, false, false, false},
      {"besieged", Brenn, psOffensive, 1, true, true, false, false},
      {"joined a battle today", Brenn, psOffensive, 1, true, false, true, false},
      {"general of rank 1", Brenn, psOffensive, 1, true, false, false, true},
  };
  int32_t uid = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGroup& stack = c.withLeader ? Reserve(c.region, uid++, c.posture) : Stack(*red_, c.region, uid++, c.posture);
    stack.SetROE(c.roe);
    if (c.markedToday) stack.OpReserveMarker = Day;
    if (c.rankOneLeader) {
      Models->Get(Leader)->LeaderRank = 1;
      stack.LeaderFound = 0;
    }
    links_.StackIsBesieged = [&](const TGroup& s) { return c.besieged && &s == &stack; };
    Commons().CheckOperationnalReserve(Day, Round, Corvel);
    EXPECT_EQ(stack.StartSubSpace, c.region);
    EXPECT_EQ(stack.OpReserveOriginRegion, -1);
    // The state is saved whether the stack joins or not.
    EXPECT_EQ(stack.OpReservePosture, c.posture);
    Models->Get(Leader)->LeaderRank = 2;
    world_.Record(*red_, c.region).DetachGroup(&stack, true);
  }
  EXPECT_TRUE(reports_.empty());
}

TEST_F(OperationalReserveTest, TheChanceFallsWithControlAndAStackBoundForTheBattleJoinsForCertain) {
  // 100 - (100 - 60) / 5 - (100 - 40) / 5 = 80: a roll above 80 keeps it home.
  resBaseChanceOff = 100;
  control_[Brenn] = 60;
  control_[Corvel] = 40;
  TGroup& reserve = Reserve(Brenn, 30);
  SetRandSeed(1);
  const int32_t roll = Dice(100);
  SetRandSeed(1);
  Commons().CheckOperationnalReserve(Day, Round, Corvel);
  EXPECT_EQ(reserve.StartSubSpace == Corvel, roll <= 80) << "roll " << roll;

  // Far too dear a march for the dice, yet a stack already bound for the
  // battle region comes again, and pays no second cohesion cost.
  Commons().ReturnOperationalReserves(Corvel);
  ASSERT_EQ(reserve.StartSubSpace, Brenn);
  resBaseChanceOff = 1;
  control_[Brenn] = 0;
  reserve.OpReserveDestination = Corvel;
  reserve.OpReserveMarker = Day;
  reserve.BuildSubUnitList();
  const int32_t cohesion = reserve.SubUnits.front()->GetCohesion();
  for (uint64_t seed : {1u, 2u, 3u}) {
    SetRandSeed(seed);
    Commons().CheckOperationnalReserve(Day + 1, Round, Corvel);
    EXPECT_EQ(reserve.StartSubSpace, Corvel);
    Commons().ReturnOperationalReserves(Corvel);
    reserve.OpReserveMarker = Day;
  }
  reserve.BuildSubUnitList();
  EXPECT_EQ(reserve.SubUnits.front()->GetCohesion(), cohesion);
}

TEST_F(OperationalReserveTest, NeitherTheSeaNorAClosedLinkIsSearchedAndTheRuleCanBeOff) {
  // A fleet in the sea region next to the battle never joins.
  TGroup& fleet = Stack(*red_, 4, 50, psOffensive, 1, SquadronDef);
  fleet.CreateUnit(LeaderDef, -2, 2, "_genName")->CreateSubUnitsFromDef(-1, -1, -1, 0);
  // Dunmere is linked by a closed crossing.
  RegionDefs->Get(Corvel)->Links.FindLink(Dunmere)->JumpLink = 21;
  TGroup& beyondCrossing = Reserve(Dunmere, 51);
  Commons().CheckOperationnalReserve(Day, Round, Corvel);
  EXPECT_EQ(fleet.StartSubSpace, 4);
  EXPECT_EQ(beyondCrossing.StartSubSpace, Dunmere);

  rulOpReserve = 0;
  TGroup& reserve = Reserve(Brenn, 52);
  Commons().CheckOperationnalReserve(Day, Round, Corvel);
  EXPECT_EQ(reserve.StartSubSpace, Brenn);
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace tolk::testing
