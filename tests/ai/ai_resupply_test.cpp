// Land resupply, concentration and gathering on the demo world at war: which stacks fall back to resupply and
// when, the commitment of a concentrating stack by its region's ratio, the search for its target, idle stacks merged
// with every list right, and the cap on long marches toward the gathering region.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_resupply_fixture.h"
#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

int32_t ResupplyGoalRegion(const TGroup& stack, int32_t kind) {
  if (!stack.Agendas) return -1;
  for (int32_t i = 0; i < stack.Agendas->Count(); ++i)
    if (stack.Agendas->Get(i)->Kind == kind) return stack.Agendas->Get(i)->TargetRegionUID;
  return -1;
}

}  // namespace

// ---- Land resupply ----

// Without supply the phase writes its opening line and nothing else; the same stack is sent back once supply is on.
TEST_F(AIResupplyTest, WithoutSupplyTheResupplyPhaseWritesOnlyItsOpeningLine) {
  TGroup& column = NewStack(ResupplyChernovod, {ResupplyLineBrigade, ResupplyJaegers});
  DrainTo(column, 5);
  rulSupply = 0;
  EXPECT_TRUE(Engine->CheckForLandResupply(*Vol, *Theatre));
  EXPECT_EQ(CountAILines("Start of AI Check for Land Resupply"), 1);
  EXPECT_EQ(static_cast<int>(LogBuffers[ChannelAI].size()), 1);
  EXPECT_EQ(AgendaOfKind(column, agResupply), nullptr);

  for (auto& buffer : LogBuffers) buffer.clear();
  rulSupply = 2;
  EXPECT_TRUE(Engine->CheckForLandResupply(*Vol, *Theatre));
  EXPECT_EQ(CountAILines("Ended CheckForLandResupply"), 1);
  const TAIAgenda* agenda = AgendaOfKind(column, agResupply);
  ASSERT_NE(agenda, nullptr);
  EXPECT_EQ(agenda->BaseValue, TAIEngine::MergeBaseValue);
  EXPECT_EQ(agenda->Lock, 200);
  EXPECT_EQ(agenda->Fitness, 100);
  EXPECT_EQ(agenda->EndTurn, Game.CurrentTurn + 2);
  EXPECT_EQ(CountLogLinesWith({"CheckForLandResupply", column.GetName(), "will resupply, in region",
                               std::to_string(agenda->TargetRegionUID)}),
            1);
}

// The east lies under winter's harshness at the opening turn. With winter quarters every stack there that is not
// well supplied and safe falls back, whatever its days of supply left; without them only a stack short of days.
// Well supplied and safe means supply and cohesion at the guide's percent and the region's loyalty and control at
// its own: loyalty 60 is safe, 59 is not.
TEST_F(AIResupplyTest, WinterQuartersSendEveryStackOfAHarshRegionThatIsNotWellSuppliedAndSafe) {
  ASSERT_GT(Game.Weather->GetRegionHarshness(ResupplyOstrakov), 0);
  struct Case {
    const char* name;
    int32_t supplyPercent, loyalty, winterQuarters;
    bool sent;
  };
  const std::vector<Case> cases{
      {"full and safe", 100, 75, 1, false},    {"loyalty at the edge", 100, 60, 1, false},
      {"loyalty one below", 100, 59, 1, true}, {"four fifths of its supply", 80, 75, 1, true},
      {"no winter quarters", 80, 75, 0, false}, {"no winter quarters, nearly dry", 3, 75, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup& column = NewStack(ResupplyOstrakov, {ResupplyLineBrigade, ResupplyJaegers});
    SetCohesion(column, 100);
    DrainTo(column, c.supplyPercent);
    Record(*Vol, ResupplyOstrakov).SetLoyalty(c.loyalty);
    ASSERT_EQ(Record(*Vol, ResupplyOstrakov).GetLoyalty(), c.loyalty);
    Param(TAIFactionGuide::aiCLR_WinterQuarters) = c.winterQuarters;
    EXPECT_TRUE(Engine->CheckForLandResupply(*Vol, *Theatre));
    EXPECT_EQ(AgendaOfKind(column, agResupply) != nullptr, c.sent)
        << "supply " << column.GetSupplyPercent(0) << "% days " << column.GetMinSupplyDaysLeft();
    Pin(column);
  }
}

// At full supply the threshold is at most the stack's own days of supply left, so it is never sent away for supply:
// a staff whose general supply lasts ten days, under a standard threshold raised to twenty, stays at full supply,
// shaken and in a region that is not safe, and falls back once a twentieth of its supply is gone. The region is
// made mild and the turn taken out of winter, so that nothing is added to the threshold.
TEST_F(AIResupplyTest, AStackAtFullSupplyIsNeverSentAway) {
  Game.Weather->SetWeather(ResupplyOstrakov, 0);
  ASSERT_EQ(Game.Weather->GetRegionHarshness(ResupplyOstrakov), 0);
  while (Game.Weather->IsNoGrowthTurn(ResupplyOstrakov, Game.CurrentTurn)) ++Game.CurrentTurn;
  Param(TAIFactionGuide::aiCLR_AutonomyStd) = 2000 - Theatre->OverallHarshness;
  TGroup& staff = NewStack(ResupplyOstrakov, {ResupplyArmyStaff});
  SetCohesion(staff, 50);
  Record(*Vol, ResupplyOstrakov).SetLoyalty(20);
  ASSERT_EQ(staff.GetSupplyPercent(0), 100);
  ASSERT_LT(staff.GetMinSupplyDaysLeft(), 20);
  EXPECT_TRUE(Engine->CheckForLandResupply(*Vol, *Theatre));
  EXPECT_EQ(AgendaOfKind(staff, agResupply), nullptr);

  DrainTo(staff, 95);
  ASSERT_LT(staff.GetSupplyPercent(0), 100);
  EXPECT_TRUE(Engine->CheckForLandResupply(*Vol, *Theatre));
  ASSERT_NE(AgendaOfKind(staff, agResupply), nullptr);
  EXPECT_NE(ResupplyGoalRegion(staff, agResupply), ResupplyOstrakov);
}

// A stack in a depot region resupplies where it stands; a stack held at a lock of 1000 or made of leaders only is
// left alone.
TEST_F(AIResupplyTest, AStackAtADepotResuppliesWhereItStandsAndGarrisonsStay) {
  TGroup& atDepot = NewStack(ResupplyBelozhar, {ResupplyLineBrigade});
  DrainTo(atDepot, 5);
  TGroup& garrison = NewStack(ResupplyChernovod, {ResupplyLineBrigade});
  DrainTo(garrison, 5);
  Pin(garrison);
  EXPECT_TRUE(Engine->CheckForLandResupply(*Vol, *Theatre));
  EXPECT_EQ(ResupplyGoalRegion(atDepot, agResupply), ResupplyBelozhar);
  EXPECT_EQ(AgendaOfKind(garrison, agResupply), nullptr);
}

// ---- Concentration ----

class AIConcentrateTest : public AIResupplyTest {
 protected:
  void SetUp() override {
    AIResupplyTest::SetUp();
    Theatre->LandRatio = 1.0;
  }
  // A lone brigade at Ostrakov and a stronger corps at Chernovod beside it.
  void Raise() {
    Weak = &NewStack(ResupplyOstrakov, {ResupplyLineBrigade});
    Strong = &NewStack(ResupplyChernovod, {ResupplyLineBrigade, ResupplyLineBrigade});
  }
  TGroup* Weak = nullptr;
  TGroup* Strong = nullptr;
};

// The lock of a concentration follows the ratio of the stack's region: 200 at 0.5 or below, 100 at 0.75 or below,
// 25 from 2.0; a region at 3.0 or a theatre at 4.0 keeps the stack where it is.
TEST_F(AIConcentrateTest, TheLockFollowsTheRegionRatio) {
  struct Case {
    double localRatio, landRatio;
    int32_t lock;  // 0: no concentration
  };
  for (const Case& c : std::vector<Case>{{0.5, 1.0, 200},
                                         {0.51, 1.0, 100},
                                         {0.75, 1.0, 100},
                                         {0.76, 1.0, 50},
                                         {1.99, 1.0, 50},
                                         {2.0, 1.0, 25},
                                         {2.99, 1.0, 25},
                                         {3.0, 1.0, 0},
                                         {1.0, 3.99, 50},
                                         {1.0, 4.0, 0}}) {
    SCOPED_TRACE(std::to_string(c.localRatio) + " / " + std::to_string(c.landRatio));
    Raise();
    Record(*Vol, ResupplyOstrakov).LocalRatio = c.localRatio;
    Theatre->LandRatio = c.landRatio;
    EXPECT_TRUE(Engine->Concentrate(*Vol, *Theatre));
    const TAIAgenda* agenda = AgendaOfKind(*Weak, agConcentrate);
    if (c.lock == 0) {
      EXPECT_EQ(agenda, nullptr);
    } else {
      ASSERT_NE(agenda, nullptr);
      EXPECT_EQ(agenda->Lock, c.lock);
      EXPECT_EQ(agenda->TargetRegionUID, ResupplyChernovod);
      EXPECT_EQ(agenda->BaseValue, Weak->GetPower());
      EXPECT_EQ(agenda->TargetFactionUID, Vol->UID);
      const TUnit* unit = Vol->GetUnitByUID(agenda->TargetUnitUID, true);
      ASSERT_NE(unit, nullptr);
      EXPECT_EQ(unit->GetParentGroup(), Strong);
    }
    Pin(*Weak);
    Pin(*Strong);
  }
  EXPECT_EQ(CountAILines("Evaluating Concentrate Stacks (_CSS_)"), 10);
  EXPECT_EQ(CountAILines("Ended Concentrate Stacks"), 10);
}

// The search takes the first candidate that is strong enough and not over-commanded: a stronger corps whose command
// penalty reaches the faction's level factor is passed over for the next; with no acceptable candidate at all the
// search still ends and the stack gets nothing.
TEST_F(AIConcentrateTest, TheSearchTakesTheFirstAcceptableStackAndAlwaysEnds) {
  TGroup& weak = NewStack(ResupplyOstrakov, {ResupplyLineBrigade});
  TGroup& crowd = NewStack(ResupplyChernovod, std::vector<int32_t>(8, ResupplyLineBrigade));
  TGroup& corps = NewStack(ResupplyBelozhar, {ResupplyLineBrigade, ResupplyLineBrigade});
  ASSERT_GE(crowd.GetCmdPenalty(), Vol->GetLevelFactor());
  ASSERT_LT(corps.GetCmdPenalty(), Vol->GetLevelFactor());
  ASSERT_GT(crowd.GetPower(), corps.GetPower());
  EXPECT_FALSE(Engine->AcceptsConcentration(*Vol, weak, crowd));
  EXPECT_TRUE(Engine->AcceptsConcentration(*Vol, weak, corps));
  EXPECT_TRUE(Engine->Concentrate(*Vol, *Theatre));
  const TAIAgenda* agenda = AgendaOfKind(weak, agConcentrate);
  ASSERT_NE(agenda, nullptr);
  EXPECT_EQ(agenda->TargetRegionUID, ResupplyBelozhar);

  // Only stacks below 30 % of its power around: each is looked at once, and the search ends without a target.
  for (TGroup* stack : {&weak, &crowd, &corps}) Pin(*stack);
  TGroup& big = NewStack(ResupplyOstrakov, std::vector<int32_t>(4, ResupplyLineBrigade));
  NewStack(ResupplyChernovod, {ResupplyJaegers});
  NewStack(ResupplyBelozhar, {ResupplyJaegers});
  for (auto& buffer : LogBuffers) buffer.clear();
  EXPECT_TRUE(Engine->Concentrate(*Vol, *Theatre));
  EXPECT_EQ(AgendaOfKind(big, agConcentrate), nullptr) << big.GetPower();
  EXPECT_EQ(CountAILines("Ended Concentrate Stacks"), 1);
}

// ---- Gathering ----

class AIGatherTest : public AIResupplyTest {
 protected:
  void SetUp() override {
    AIResupplyTest::SetUp();
    Theatre->HQRegion = ResupplyChernovod;
  }
};

// Two idle stacks standing together become one before any gathering decision, and every list and index follows;
// a lone admiral in the same region is neither merged nor sent on land.
TEST_F(AIGatherTest, IdleStacksStandingTogetherMergeBeforeGathering) {
  TGroup& first = NewStack(ResupplyGorelitsa, {ResupplyLineBrigade});
  TGroup& second = NewStack(ResupplyGorelitsa, {ResupplyJaegers});
  TGroup& admiral = NewStack(ResupplyGorelitsa, {ResupplyAdmiral});
  // The merge frees one of the two stacks: both are known by their UIDs from here.
  const int32_t firstUID = first.UID, secondUID = second.UID;
  const int32_t admiralUID = admiral.UID;
  const std::vector<int32_t> units{first.GetUnit(0)->UID, second.GetUnit(0)->UID};
  EXPECT_TRUE(Engine->GatherUnits(*Vol, *Theatre));
  EXPECT_EQ(CountAILines("_GTU_ Starting merge 2 at start"), 1);
  EXPECT_EQ(CountAILines("_GTU_ Finished merge 1 now"), 1);
  EXPECT_EQ(CountAILines("Ended AI Gather Units"), 1);

  // One of the two holds both units now; the other is gone from the faction, the game's index and the region.
  TGroup* kept = Vol->GetGroupByUID(firstUID, true);
  if (!kept) kept = Vol->GetGroupByUID(secondUID, true);
  ASSERT_NE(kept, nullptr);
  const int32_t goneUID = kept->UID == secondUID ? firstUID : secondUID;
  EXPECT_EQ(Vol->GetGroupByUID(goneUID, true), nullptr);
  EXPECT_EQ(Game.Factions->GetGroupByUID(goneUID), nullptr);
  EXPECT_EQ(kept->Count(), 2);
  for (int32_t uid : units) EXPECT_EQ(Vol->GetUnitByUID(uid, true)->GetParentGroup(), kept);
  ExpectListsRight(*kept);
  ASSERT_NE(kept->Agendas, nullptr);
  EXPECT_EQ(kept->Agendas->Count(), 1);

  TGroup* stillAlone = Vol->GetGroupByUID(admiralUID, true);
  ASSERT_NE(stillAlone, nullptr);
  EXPECT_EQ(stillAlone->Count(), 1);
  EXPECT_TRUE(!stillAlone->Agendas || stillAlone->Agendas->Count() == 0);
}

// Merges go one pair at a time, the stack listed last taking the last other stack of its region, until no two stand
// together: three stacks of one region end in the last of them, two of another region in the later one, and a lone
// admiral among them stays apart.
TEST_F(AIGatherTest, IdleStacksMergeIntoTheLastListedStackOfTheirRegion) {
  TGroup& first = NewStack(ResupplyGorelitsa, {ResupplyLineBrigade});
  TGroup& admiral = NewStack(ResupplyGorelitsa, {ResupplyAdmiral});
  TGroup& second = NewStack(ResupplyGorelitsa, {ResupplyJaegers});
  TGroup& eastFirst = NewStack(ResupplyOstrakov, {ResupplyJaegers});
  TGroup& third = NewStack(ResupplyGorelitsa, {ResupplyLineBrigade});
  TGroup& eastSecond = NewStack(ResupplyOstrakov, {ResupplyLineBrigade});
  const int32_t firstUID = first.UID, secondUID = second.UID, thirdUID = third.UID, admiralUID = admiral.UID;
  const int32_t eastFirstUID = eastFirst.UID, eastSecondUID = eastSecond.UID;
  const int32_t firstUnit = first.GetUnit(0)->UID, secondUnit = second.GetUnit(0)->UID;
  const int32_t thirdUnit = third.GetUnit(0)->UID, eastFirstUnit = eastFirst.GetUnit(0)->UID;
  EXPECT_TRUE(Engine->GatherUnits(*Vol, *Theatre));
  EXPECT_EQ(CountAILines("_GTU_ Starting merge 5 at start"), 1);
  EXPECT_EQ(CountAILines("_GTU_ Finished merge 2 now"), 1);

  for (int32_t gone : {firstUID, secondUID, eastFirstUID}) EXPECT_EQ(Vol->GetGroupByUID(gone, true), nullptr) << gone;
  TGroup* west = Vol->GetGroupByUID(thirdUID, true);
  TGroup* east = Vol->GetGroupByUID(eastSecondUID, true);
  ASSERT_NE(west, nullptr);
  ASSERT_NE(east, nullptr);
  EXPECT_EQ(west->Count(), 3);
  for (int32_t uid : {firstUnit, secondUnit, thirdUnit}) EXPECT_EQ(Vol->GetUnitByUID(uid, true)->GetParentGroup(), west);
  EXPECT_EQ(east->Count(), 2);
  EXPECT_EQ(Vol->GetUnitByUID(eastFirstUnit, true)->GetParentGroup(), east);
  ExpectListsRight(*west);
  ExpectListsRight(*east);
  TGroup* stillAlone = Vol->GetGroupByUID(admiralUID, true);
  ASSERT_NE(stillAlone, nullptr);
  EXPECT_EQ(stillAlone->Count(), 1);
}

// Of pairs in two regions, the one met first walking the list from its end merges first: stacks listed west, east,
// east, west merge the two western ones first (the last listed stack has a partner) and the eastern ones last. A lone
// admiral listed last in the west never merges, however the list shrinks before it.
TEST_F(AIGatherTest, TheRegionOfTheLastListedStackWithAPartnerMergesFirst) {
  TGroup& westFirst = NewStack(ResupplyGorelitsa, {ResupplyLineBrigade});
  TGroup& eastFirst = NewStack(ResupplyOstrakov, {ResupplyJaegers});
  TGroup& eastSecond = NewStack(ResupplyOstrakov, {ResupplyLineBrigade});
  TGroup& westSecond = NewStack(ResupplyGorelitsa, {ResupplyJaegers});
  TGroup& admiral = NewStack(ResupplyGorelitsa, {ResupplyAdmiral});
  const std::string lastMerge = "Merge " + std::to_string(eastFirst.UID) + " " + eastFirst.GetName() + " into " +
                                std::to_string(eastSecond.UID) + " " + eastSecond.GetName();
  std::vector<TGroup*> idle{&westFirst, &eastFirst, &eastSecond, &westSecond, &admiral};
  Engine->MergeIdleStacks(idle);
  EXPECT_EQ(idle, (std::vector<TGroup*>{&eastSecond, &westSecond, &admiral}));
  EXPECT_EQ(Engine->PhaseContext, lastMerge);
  EXPECT_EQ(westSecond.Count(), 2);
  EXPECT_EQ(eastSecond.Count(), 2);
  EXPECT_EQ(admiral.Count(), 1);
}

// A stack near the gathering region goes straight to it; a stack whose chosen stack stands in its own region waits
// for transport there.
TEST_F(AIGatherTest, AStackNearTheGatheringRegionGoesStraightToIt) {
  TGroup& near = NewStack(ResupplyOstrakov, {ResupplyLineBrigade});
  EXPECT_TRUE(Engine->GatherUnits(*Vol, *Theatre));
  const TAIAgenda* agenda = AgendaOfKind(near, agGatherToGHQ);
  ASSERT_NE(agenda, nullptr);
  EXPECT_EQ(agenda->TargetRegionUID, ResupplyChernovod);
  EXPECT_EQ(agenda->Lock, 25);
  EXPECT_EQ(agenda->BaseValue, TAIEngine::GatherBaseValue);
  EXPECT_EQ(CountLogLinesWith({"_GTU_", near.GetName(), "gathering toward primary region (short distance)"}), 1);
}

// A stack too far for the short march whose chosen stack near the gathering region stands in its own region waits
// there for transport: its target region is its own start region.
TEST_F(AIGatherTest, AStackWhoseChosenStackStandsBesideItWaitsForTransport) {
  TGroup& idle = NewStack(ResupplyGorelitsa, {ResupplyLineBrigade});
  TGroup& busy = NewStack(ResupplyGorelitsa, {ResupplyLineBrigade, ResupplyLineBrigade});
  TAIADesc defend;
  ResetAIADesc(defend);
  defend.OwnerGroupUID = busy.UID;
  defend.Kind = agDefend;
  defend.BaseValue = 100;
  defend.TargetRegionUID = ResupplyGorelitsa;
  defend.Fitness = 100;
  defend.Lock = 100;
  TAIEngine::AgendasOf(busy).AddFromDesc(defend);
  EXPECT_TRUE(Engine->GatherUnits(*Vol, *Theatre));
  EXPECT_EQ(CountAILines("gathering toward primary region (short distance)"), 0);
  const TAIAgenda* wait = AgendaOfKind(idle, agWaitForEmbarkment);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->TargetRegionUID, ResupplyGorelitsa);
  EXPECT_EQ(wait->Lock, 50);
  EXPECT_EQ(wait->BaseValue, TAIEngine::WaitLoadBaseValue);
  EXPECT_EQ(wait->EndTurn, Game.CurrentTurn + TAIEngine::WaitLoadTurns);
  EXPECT_EQ(busy.Count(), 2);
}

// Ten long marches per call (thirteen with extended time): past them a stack far from the gathering region stays
// idle, with its special moves off.
TEST_F(AIGatherTest, AfterTheLongMarchesOfTheCallFarStacksStayIdle) {
  // The gathering region far to the west, the whole of Tolkia's land in the theatre, one stack in each region
  // far from it, so that none merges.
  Theatre->HQRegion = ResupplyValmeuse;
  Theatre->AIRegions.Clear();
  for (int32_t r : {4, 5, 6, 10, 11, 12, 13, 18, 19, 20, 17, 22, 23, 24, ResupplyValmeuse}) Theatre->AIRegions.Add(r);
  const std::vector<int32_t> far{4, 5, 6, 10, 11, 12, 13, 18, 19, 20, 17, 22, 23, 24};
  struct Case {
    bool extend;
    int32_t stacks, gathered;
  };
  for (const Case& c : std::vector<Case>{{false, 10, 10}, {false, 11, 10}, {true, 13, 13}, {true, 14, 13}}) {
    SCOPED_TRACE(std::to_string(c.stacks) + (c.extend ? " extended" : ""));
    AIExtendTime = c.extend;
    for (auto& buffer : LogBuffers) buffer.clear();
    std::vector<TGroup*> raised;
    for (int32_t i = 0; i < c.stacks; ++i) raised.push_back(&NewStack(far[static_cast<size_t>(i)], {ResupplyJaegers}));
    EXPECT_TRUE(Engine->GatherUnits(*Vol, *Theatre));
    int32_t gathered = 0;
    for (TGroup* stack : raised) {
      const int32_t goal = std::max(ResupplyGoalRegion(*stack, agAttack), ResupplyGoalRegion(*stack, agGatherToGHQ));
      if (goal == ResupplyValmeuse) {
        ++gathered;
      } else {
        EXPECT_FALSE(stack->HasOrder(soRailMove));
        EXPECT_FALSE(stack->HasOrder(soRiverMove));
      }
    }
    EXPECT_EQ(gathered, c.gathered);
    EXPECT_EQ(CountAILines("gathering toward primary region (long distance)"), c.gathered);
    EXPECT_EQ(CountAILines("no gathering goal found, will be iddle this turn."), c.stacks - c.gathered);
    for (TGroup* stack : raised) Pin(*stack);
  }
}

// A far stack whose march would outlast its supply stays idle where it stands: the route priced for the long march
// is not left on it, so that its orders send it nowhere.
TEST_F(AIGatherTest, AFarStackThatCannotMarchThatLongKeepsItsPlace) {
  Theatre->HQRegion = ResupplyValmeuse;
  Theatre->AIRegions.Add(ResupplyValmeuse);
  TGroup& hungry = NewStack(ResupplyGorelitsa, {ResupplyJaegers});
  DrainTo(hungry, 0);
  const std::vector<int32_t> path = [&] {
    std::vector<int32_t> p;
    for (int32_t i = 0; i < hungry.Path.Count(); ++i) p.push_back(hungry.Path.Get(i));
    return p;
  }();
  EXPECT_TRUE(Engine->GatherUnits(*Vol, *Theatre));
  EXPECT_EQ(CountAILines("no gathering goal found, will be iddle this turn."), 1);
  EXPECT_TRUE(!hungry.Agendas || hungry.Agendas->Count() == 0);
  EXPECT_EQ(hungry.EndSubSpace, ResupplyGorelitsa);
  std::vector<int32_t> after;
  for (int32_t i = 0; i < hungry.Path.Count(); ++i) after.push_back(hungry.Path.Get(i));
  EXPECT_EQ(after, path);
}

// Without a gathering region the phase ends after its opening line; without idle stacks it says so and ends.
TEST_F(AIGatherTest, WithoutAGatheringRegionOrIdleStacksThePhaseEndsEarly) {
  Theatre->HQRegion = -1;
  EXPECT_TRUE(Engine->GatherUnits(*Vol, *Theatre));
  EXPECT_EQ(CountAILines("Evaluating Gather Units (_GTU_)"), 1);
  EXPECT_EQ(CountAILines("_GTU_ Gathering Region"), 0);
  EXPECT_EQ(CountAILines("Ended AI Gather Units"), 0);

  Theatre->HQRegion = ResupplyChernovod;
  for (auto& buffer : LogBuffers) buffer.clear();
  EXPECT_TRUE(Engine->GatherUnits(*Vol, *Theatre));
  EXPECT_EQ(CountAILines("_GTU_ Starting merge 0 at start"), 1);
  EXPECT_EQ(CountAILines("End of AI Gather Units"), 1);
  EXPECT_EQ(CountAILines("Ended AI Gather Units"), 0);
}

// The text a phase keeps while it handles a stack: the prefix, the UID, a blank and the name the stack shows, its
// own name when it has one; written over a longer text before it, nothing of which stays.
TEST_F(AIResupplyTest, AStackIsNamedInThePhaseContextByItsUIDAndShownName) {
  TGroup& stack = NewStack(ResupplyGorelitsa, {ResupplyLineBrigade});
  struct Case {
    const char* name;
    std::string customName;
    std::string_view prefix;
  };
  const Case cases[] = {{"no prefix", "", ""},
                        {"a prefix", "", "Gather "},
                        {"a custom name after a line break", "Iron Column", "\n\r_CLD_ Split Phase "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stack.CustomName = c.customName;
    Engine->PhaseContext = std::string(200, 'x');
    Engine->NameStackInContext(stack, c.prefix);
    EXPECT_EQ(Engine->PhaseContext, std::string(c.prefix) + std::to_string(stack.UID) + " " + stack.GetName());
    EXPECT_EQ(stack.GetName(), c.customName.empty() ? stack.Name : c.customName);
  }
  stack.CustomName.clear();
}

// A stack named in the context is joined into its text only when the text is read: whatever was written last is what
// the text says, a plain text over a naming as a naming over a plain text, a single stack over a pair leaves nothing
// of the second, and the names are those the stacks showed when they were named.
TEST_F(AIResupplyTest, ThePhaseContextSaysWhatWasWrittenLast) {
  TGroup& first = NewStack(ResupplyGorelitsa, {ResupplyLineBrigade});
  TGroup& second = NewStack(ResupplyOstrakov, {ResupplyJaegers});
  const std::string firstText = std::to_string(first.UID) + " " + first.GetName();
  const std::string secondText = std::to_string(second.UID) + " " + second.GetName();
  struct Case {
    const char* name;
    std::function<void()> write;
    std::string expected;
  };
  const Case cases[] = {
      {"a literal over a naming",
       [&] {
         Engine->NameStackInContext(first, "Gather ");
         Engine->PhaseContext = "Army formation";
       },
       "Army formation"},
      {"a view over a naming",
       [&] {
         Engine->NameStackInContext(first);
         Engine->PhaseContext = std::string_view("Refining Split");
       },
       "Refining Split"},
      {"a built text over a naming",
       [&] {
         Engine->NameStackInContext(first);
         Engine->PhaseContext = "Theater " + std::to_string(7);
       },
       "Theater 7"},
      {"cleared after a naming",
       [&] {
         Engine->NameStackInContext(first);
         Engine->PhaseContext.clear();
       },
       ""},
      {"a naming over a plain text",
       [&] {
         Engine->PhaseContext = std::string(300, 'x');
         Engine->NameStackInContext(second, "Select ");
       },
       "Select " + secondText},
      {"a pair",
       [&] {
         Engine->PhaseContext.NameStacks("Merge ", first.UID, first.GetName(), " into ", second.UID,
                                         second.GetName());
       },
       "Merge " + firstText + " into " + secondText},
      {"a single stack over a pair",
       [&] {
         Engine->PhaseContext.NameStacks("Merge ", first.UID, first.GetName(), " into ", second.UID, second.GetName());
         Engine->NameStackInContext(second);
       },
       secondText},
      {"renamed after the naming",
       [&] {
         Engine->NameStackInContext(first, "Gather ");
         first.CustomName = "Renamed Column";
       },
       "Gather " + firstText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine->PhaseContext.clear();
    first.CustomName.clear();
    c.write();
    EXPECT_EQ(Engine->PhaseContext.Text(), c.expected);
  }
  first.CustomName.clear();

  // The line of an exception reads the text so joined.
  for (auto& buffer : LogBuffers) buffer.clear();
  EXPECT_FALSE(Engine->RunPhase("ContextPhase", "_CTX_", false, [&]() -> bool {
    Engine->PhaseContext = "before";
    Engine->PhaseContext.NameStacks("Merge ", first.UID, first.GetName(), " into ", second.UID, second.GetName());
    throw std::runtime_error("boom");
  }));
  int lines = 0;
  for (const std::string& line : LogBuffers[ChannelMain])
    if (line.find("TAIEngine.ContextPhase") != std::string::npos) {
      ++lines;
      EXPECT_NE(line.find("Exception caught: Merge " + firstText + " into " + secondText + " boom"), std::string::npos)
          << line;
    }
  EXPECT_EQ(lines, 1);
}

}  // namespace tolk::testing
