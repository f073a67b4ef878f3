// Tests of the leaders' careers at the end of the turn on the demo scenario: seniority earned in the turn, death and retirement by the service dates, and the leaders brought in from the pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

// Ardenia's General Ferrand: unit definition 36 of one element, model 48, a land leader of rank 2.
constexpr int32_t CareerFerrandDef = 36, CareerFerrandModel = 48;
constexpr int32_t CareerScriptKind = 27;
constexpr int32_t CareerSeniorityLost = 95, CareerSeniorityGain = 96, CareerPromotable = 97, CareerPromoted = 84;

class LeaderCareersTest : public testing::DemoGameTest {
 protected:
  LeaderCareersTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
    region_ = testing::FirstEmptyLandRegion(game_);
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_GE(region_, 0);
    ldrDeathBySickness = true;
    // No other leader of the scenario ever leaves, so none of them draws a die.
    for (int32_t uid = 0; uid < Models->Count(); ++uid)
      if (TModel* model = Models->Get(uid); model && model->LeaderRank > 0) model->DateOut = "NULL";
    // Ferrand is not in service anywhere before a test puts him there.
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* faction = game_.Factions->GetFaction(f);
      for (TGroup* stack : faction->Groups())
        for (int32_t u = stack->Count() - 1; u >= 0; --u)
          if (stack->GetUnit(u)->UnitType == CareerFerrandDef) stack->RemoveUnit(stack->GetUnit(u), false);
      faction->Events->Clear();
    }
    ferrand_ = Models->Get(CareerFerrandModel);
    ASSERT_NE(ferrand_, nullptr);
    ASSERT_TRUE(ferrand_->LandLeader);
    ASSERT_EQ(ferrand_->LeaderRank, 2);
  }

  // Ferrand in a stack of his own in the test's region.
  TSubUnit* FieldFerrand() {
    TGroup* stack = ardenia_->CreateUnitInRegion(region_, CareerFerrandDef, false, false);
    if (!stack || stack->Count() != 1) return nullptr;
    return stack->GetUnit(0)->GetSubUnit(0);
  }

  // Ardenia's units of the definition, anywhere.
  std::vector<TUnit*> UnitsOf(int32_t defUID) const {
    std::vector<TUnit*> units;
    for (TGroup* stack : ardenia_->Groups())
      for (int32_t u = 0; u < stack->Count(); ++u)
        if (stack->GetUnit(u)->UnitType == defUID) units.push_back(stack->GetUnit(u));
    return units;
  }

  const TGameEvent* ScriptMessage(const std::string& title) const {
    for (int32_t i = 0; i < ardenia_->Events->Count(); ++i) {
      const TGameEvent* event = ardenia_->Events->GetEvent(i);
      if (event->EventType == CareerScriptKind && event->Title == title) return event;
    }
    return nullptr;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  int32_t region_ = -1;
  TModel* ferrand_ = nullptr;
};

// ---- Seniority ----

// Points times 40 % rounded at random become the change, at most 5 either way: 3 points give -1 on a roll above
// 20 and -2 on 20 or below; 100 points are held to -5; lost points raise the value and never bring the
// promotable message.
TEST_F(LeaderCareersTest, SeniorityPointsBecomeABoundedChange) {
  struct Case {
    int32_t points, roll, promotable, change, kind;
  };
  const std::vector<Case> cases = {{3, 21, 0, -1, CareerSeniorityGain},  {3, 20, 0, -2, CareerSeniorityGain},
                                   {100, 1, 0, -5, CareerSeniorityGain}, {100, 100, 0, -5, CareerSeniorityGain},
                                   {-3, 21, 1, 1, CareerSeniorityLost},  {-3, 20, 1, 2, CareerSeniorityLost}};
  ferrand_->Seniority = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, roll " << c.roll);
    TSubUnit* leader = FieldFerrand();
    ASSERT_NE(leader, nullptr);
    leader->Promotable = c.promotable;
    leader->SeniorityPoints = c.points;
    ASSERT_EQ(leader->GetSeniority(), 20);
    SetRandSeed(testing::SeedForDraws({{100, c.roll}}));
    ASSERT_TRUE(game_.Host->CheckSeniority());
    EXPECT_EQ(leader->GetSeniority(), 20 + c.change);
    EXPECT_EQ(leader->SeniorityPoints, 0);
    EXPECT_EQ(testing::CountEvents(*ardenia_, c.kind), 1);
    EXPECT_EQ(testing::CountEvents(*ardenia_, CareerPromotable), 0);
    TGroup* stack = leader->GetGroup();
    ardenia_->KillGroup(stack, false);
    ardenia_->Events->Clear();
  }
}

// A leader who may rise and becomes more senior is reported as promotable instead; a leader without points draws
// nothing and keeps his value.
TEST_F(LeaderCareersTest, AMoreSeniorPromotableLeaderIsReportedAsPromotable) {
  ferrand_->Seniority = 3;
  TSubUnit* leader = FieldFerrand();
  ASSERT_NE(leader, nullptr);
  leader->Promotable = 1;
  rulGenericPromotions = true;
  ferrand_->GenPromotable = 3;
  TSubUnit* idle = FieldFerrand();
  ASSERT_NE(idle, nullptr);
  leader->SeniorityPoints = 5;  // exactly -2, no rest to round
  ASSERT_TRUE(game_.Host->CheckSeniority());
  EXPECT_EQ(leader->GetSeniority(), 1);
  ASSERT_TRUE(leader->CanBePromoted());
  EXPECT_EQ(testing::CountEvents(*ardenia_, CareerPromotable), 1);
  EXPECT_EQ(testing::CountEvents(*ardenia_, CareerSeniorityGain), 0);
  EXPECT_EQ(idle->GetSeniority(), 3);
}

// ---- Death and retirement ----

// Past the end of his service a leader always leaves: dead when his death chance reaches the roll, else retired.
// Within it he dies only when the chance reaches the roll. A model without an end of service never dies.
TEST_F(LeaderCareersTest, ServiceDatesAndTheDeathChanceDecideWhoLeaves) {
  enum Outcome { Stays, Dies, Retires };
  struct Case {
    std::string dateOut;
    int32_t deathChance, roll;
    Outcome outcome;
  };
  const int32_t turn = game_.CurrentTurn;
  const std::string thisTurn = TurnToDate(turn), lastTurn = TurnToDate(turn - 1);
  const std::vector<Case> cases = {{thisTurn, 50, 50, Dies},    {thisTurn, 50, 51, Stays},
                                   {lastTurn, 50, 50, Dies},    {lastTurn, 50, 51, Retires},
                                   {lastTurn, 1, 10000, Retires}, {"NULL", 10000, 1, Stays}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dateOut << " chance " << c.deathChance << " roll " << c.roll);
    ferrand_->DateOut = c.dateOut;
    ferrand_->DeathChance = c.deathChance;
    TSubUnit* leader = FieldFerrand();
    ASSERT_NE(leader, nullptr);
    const std::string name = leader->GetName();
    const uint32_t seed = testing::SeedForDraws({{10000, c.roll}});
    SetRandSeed(seed);
    ASSERT_TRUE(game_.Host->CheckMortality());
    const std::vector<TUnit*> units = UnitsOf(CareerFerrandDef);
    if (c.outcome == Stays) {
      ASSERT_EQ(units.size(), 1u);
      EXPECT_GT(units[0]->GetSubUnit(0)->Hits, 0);
      EXPECT_EQ(ardenia_->KnownLeaderModels.GetValue(CareerFerrandModel), 0);
      EXPECT_EQ(ardenia_->Events->Count(), 0);
      if (c.dateOut == "NULL") {
        EXPECT_EQ(GetRandSeed(), seed) << "a leader without an end of service draws nothing";
      }
      TGroup* stack = units[0]->GetParentGroup();
      ardenia_->KillGroup(stack, false);
    } else {
      EXPECT_TRUE(units.empty()) << "the leader's unit is cleared";
      EXPECT_EQ(ardenia_->KnownLeaderModels.GetValue(CareerFerrandModel), turn);
      const TGameEvent* dead = ScriptMessage(Localize("strDeathBySickness"));
      const TGameEvent* retired = ScriptMessage(Localize("strDeathByRetreat"));
      const TGameEvent* message = c.outcome == Dies ? dead : retired;
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(c.outcome == Dies ? retired : dead, nullptr);
      EXPECT_EQ(message->Param1, name);
      EXPECT_EQ(message->RegionUID, region_);
      ardenia_->KnownLeaderModels.Clear();
    }
    ardenia_->Events->Clear();
  }
}

TEST_F(LeaderCareersTest, NoLeaderLeavesWhileDeathBySicknessIsOff) {
  ldrDeathBySickness = false;
  ferrand_->DateOut = TurnToDate(game_.CurrentTurn - 1);
  ferrand_->DeathChance = 10000;
  ASSERT_NE(FieldFerrand(), nullptr);
  ardenia_->MortalityList.SetValue(2, 5, false, false);
  ardenia_->MortalityRegions.Add(CareerFerrandDef);
  ASSERT_TRUE(game_.Host->CheckMortality());
  EXPECT_EQ(UnitsOf(CareerFerrandDef).size(), 1u);
}

// ---- Promotion into free senior slots ----

// A free rank-3 land slot goes to the most senior rank-2 land leader able to rise; without a free slot, or without
// a capital, nobody rises.
TEST_F(LeaderCareersTest, AFreeSeniorSlotPromotesTheMostSeniorLeader) {
  int32_t seniors = 0;
  for (TGroup* stack : ardenia_->Groups())
    for (int32_t u = 0; u < stack->Count(); ++u) {
      const TSubUnit* leader = stack->GetUnit(u)->GetLeader();
      if (leader && leader->GetLeaderRank() == 3 && leader->IsLandLeader()) ++seniors;
    }
  rulGenericPromotions = true;
  ferrand_->GenPromotable = 3;
  ferrand_->Seniority = 10;
  struct Case {
    int32_t slots;
    bool capital, promoted;
  };
  for (const Case c : {Case{seniors + 1, true, true}, Case{seniors, true, false}, Case{seniors + 1, false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.slots << " slots, capital " << c.capital);
    TSubUnit* junior = FieldFerrand();
    TSubUnit* senior = FieldFerrand();
    ASSERT_NE(junior, nullptr);
    ASSERT_NE(senior, nullptr);
    senior->SeniorityMod = -3;
    ASSERT_TRUE(senior->HasPromotionPath());
    ardenia_->MortalityList.Clear();
    ardenia_->MortalityList.Add(3, c.slots);
    const TDoubleList capitals = ardenia_->CapitalRegions;
    if (!c.capital) {
      ardenia_->CapitalRegions.Clear();
      ardenia_->CapitalRegionUID = -1;
    }
    ASSERT_TRUE(game_.Host->CheckMortality());
    EXPECT_EQ(senior->GetLeaderRank(), c.promoted ? 3 : 2);
    EXPECT_EQ(junior->GetLeaderRank(), 2);
    EXPECT_EQ(testing::CountEvents(*ardenia_, CareerPromoted), c.promoted ? 1 : 0);
    ardenia_->CapitalRegions = capitals;
    ardenia_->CapitalRegionUID = -1;
    for (TUnit* unit : UnitsOf(CareerFerrandDef)) {
      TGroup* stack = unit->GetParentGroup();
      ardenia_->KillGroup(stack, false);
    }
    ardenia_->Events->Clear();
  }
}

// ---- Automated entry ----

// A provisional leader whose service covers the turn enters at the capital while the pool has a free slot of his
// rank; never when the faction fielded his model before, nor while he serves, nor without a free slot.
TEST_F(LeaderCareersTest, ALeaderEntersOnlyIfNeverFieldedAndASlotIsFree) {
  int32_t coeff = 0;
  TRegion* capital = ardenia_->FindCapitalRegion(coeff, true, false);
  ASSERT_NE(capital, nullptr);
  const int32_t turn = game_.CurrentTurn;
  ferrand_->DateIn = TurnToDate(turn);
  ferrand_->DateOut = TurnToDate(turn + 1);
  ferrand_->ProvLeaderTag.clear();
  ardenia_->MortalityRegions.Add(CareerFerrandDef);
  // The rank-2 land leaders Ardenia has in service now: the pool needs one more slot than these.
  ASSERT_TRUE(game_.Host->CheckMortality());
  ASSERT_TRUE(UnitsOf(CareerFerrandDef).empty()) << "no pool, no entry";
  int32_t serving = 0;
  for (TGroup* stack : ardenia_->Groups())
    for (int32_t u = 0; u < stack->Count(); ++u) {
      const TSubUnit* leader = stack->GetUnit(u)->GetLeader();
      if (leader && leader->GetLeaderRank() == 2 && leader->IsLandLeader()) ++serving;
    }
  struct Case {
    int32_t slots, knownTurn;
    bool fieldedNow;
    size_t entered;
  };
  const std::vector<Case> cases = {{serving, 0, false, 0},     {serving + 1, 0, false, 1},
                                   {serving + 1, 1, false, 0}, {serving + 2, 0, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.slots << " slots, known " << c.knownTurn << ", fielded " << c.fieldedNow);
    ardenia_->MortalityList.Clear();
    ardenia_->MortalityList.Add(2, c.slots);
    ardenia_->KnownLeaderModels.Clear();
    if (c.knownTurn > 0) ardenia_->KnownLeaderModels.Add(CareerFerrandModel, c.knownTurn);
    if (c.fieldedNow) {
      ASSERT_NE(FieldFerrand(), nullptr);
    }
    ASSERT_TRUE(game_.Host->CheckMortality());
    const std::vector<TUnit*> units = UnitsOf(CareerFerrandDef);
    ASSERT_EQ(units.size(), c.entered + (c.fieldedNow ? 1u : 0u));
    if (c.entered > 0 && !c.fieldedNow) {
      EXPECT_EQ(units[0]->GetParentGroup()->StartSubSpace, capital->UID);
      EXPECT_EQ(units[0]->GetParentGroup()->GetName(), units[0]->GetName());
      const TGameEvent* message = ScriptMessage(Localize("strAutomatedLeaderEntry") + " " + ferrand_->Name);
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(message->RegionUID, capital->UID);
    }
    for (TUnit* unit : units) {
      TGroup* stack = unit->GetParentGroup();
      stack->RemoveUnit(unit, false);
      if (stack->Count() == 0) ardenia_->KillGroup(stack, false);
    }
    ardenia_->Events->Clear();
  }
}

}  // namespace
}  // namespace tolk
