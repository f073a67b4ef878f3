// The siege phases on the demo world at war: a stack shut in a besieged city breaks out at 125 % of the threat (or
// at half of it when starving behind breached walls), is relieved by one stack or a force, or waits for help; a
// region with an enemy structure is stormed by a stack of the right size, by a detachment, or at least covered.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_sieges_fixture.h"
#include "hosting/weather.h"

namespace tolk::testing {
namespace {

// ---- Stacks shut in a besieged structure ----

struct SiegesBreakOutCase {
  const char* Name;
  int32_t Threat;
  bool Unsupplied;
  bool Breached;
  bool BreaksOut;
};

class SiegesBreakOutTest : public AISiegesTest, public ::testing::WithParamInterface<SiegesBreakOutCase> {};

// Twelve brigades of power 94 in the Kremlin of Kresnograd, the Ardenian raiders before the walls: the ratio is
// round(94 / threat x 100), doubled when the stack starves behind breached walls.
TEST_P(SiegesBreakOutTest, BreaksOutFromTheRatioOnAndWaitsBelowIt) {
  const SiegesBreakOutCase& c = GetParam();
  TGroup& regiments = ShutInRegiments(SiegesKresnograd);
  LaySiege(SiegesKresnograd);
  HoldAllBut({regiments.UID});
  if (c.Unsupplied) {
    ASSERT_NO_FATAL_FAILURE(CutSupply(regiments));
  }
  if (c.Breached) {
    ASSERT_NO_FATAL_FAILURE(Breach(SiegesKresnograd));
  }
  TRegion& kresnograd = Region(SiegesKresnograd);
  kresnograd.AIThreat = c.Threat;
  kresnograd.AISelfVal = 620;
  kresnograd.AssignedPower = 10;
  kresnograd.AINeed = 50;
  kresnograd.AIOppPower = 1000;  // no single relief

  EXPECT_TRUE(Engine->CheckBesiegedGroups(*Vol, *East));

  const std::vector<TAIAgenda*> breaks = AgendasOfKind(regiments, agBreakSiege);
  const std::vector<TAIAgenda*> waits = AgendasOfKind(regiments, agWaitForHelp);
  EXPECT_EQ(AgendaCount(regiments), 1);
  EXPECT_EQ(kresnograd.AssignedPower, 10 + SiegesRegimentsPower);
  EXPECT_EQ(kresnograd.AINeed, 0);
  if (c.BreaksOut) {
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_TRUE(waits.empty());
    const TAIAgenda& agenda = *breaks.front();
    EXPECT_EQ(agenda.BaseValue, 500);
    EXPECT_EQ(agenda.TargetRegionUID, SiegesKresnograd);
    EXPECT_EQ(agenda.Lock, 200);
    EXPECT_GE(agenda.Fitness, 50);
    EXPECT_EQ(agenda.StartTurn, Game.CurrentTurn);
    EXPECT_EQ(agenda.EndTurn, Game.CurrentTurn);
    EXPECT_EQ(regiments.InStructure, 0);
    EXPECT_EQ(AILines({"_CBG_", std::to_string(regiments.UID), "Will break siege alone"}).size(), 1u);
  } else {
    EXPECT_TRUE(breaks.empty());
    ASSERT_EQ(waits.size(), 1u);
    const TAIAgenda& agenda = *waits.front();
    EXPECT_EQ(agenda.BaseValue, 500);
    EXPECT_EQ(agenda.TargetRegionUID, SiegesKresnograd);
    EXPECT_EQ(agenda.Lock, 50);
    EXPECT_EQ(agenda.Fitness, 100);
    EXPECT_EQ(regiments.InStructure, 1);
    EXPECT_EQ(AILines({"_CBG_", std::to_string(regiments.UID), "Will wait for help"}).size(), 1u);
  }
  EXPECT_EQ(AILines({"Entering CheckBesiegedGroups (_CBG_)"}).size(), 1u);
  EXPECT_EQ(AILines({"Ended CheckBesiegedGroups"}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, SiegesBreakOutTest,
    ::testing::Values(SiegesBreakOutCase{"At125", 75, false, false, true},
                      SiegesBreakOutCase{"At124", 76, false, false, false},
                      // 94 / 134 is 70 %, doubled to 140 % only when starving behind breached walls.
                      SiegesBreakOutCase{"At70StarvingBreached", 134, true, true, true},
                      SiegesBreakOutCase{"At70StarvingWallsStand", 134, true, false, false},
                      SiegesBreakOutCase{"At70SuppliedBreached", 134, false, true, false},
                      // 63 % doubles to 126 %; 62 % (94 / 151) to 124 %.
                      SiegesBreakOutCase{"At63StarvingBreached", 150, true, true, true},
                      SiegesBreakOutCase{"At62StarvingBreached", 151, true, true, false}),
    [](const ::testing::TestParamInfo<SiegesBreakOutCase>& info) { return std::string(info.param.Name); });

// A city without a fort counts its walls breached at the first damage.
TEST_F(AISiegesTest, AStarvingStackBreaksOutOfADamagedCity) {
  TGroup& regiments = ShutInRegiments(SiegesDrevansk);
  HoldAllBut({regiments.UID});
  LaySiege(SiegesDrevansk);
  ASSERT_NO_FATAL_FAILURE(CutSupply(regiments));
  Region(SiegesDrevansk).AIThreat = 134;
  Region(SiegesDrevansk).AIOppPower = 1000;
  Engine->CheckBesiegedGroups(*Vol, *East);
  EXPECT_EQ(AgendasOfKind(regiments, agWaitForHelp).size(), 1u);

  regiments.Agendas->Clear();
  ASSERT_NO_FATAL_FAILURE(Breach(SiegesDrevansk));
  Engine->CheckBesiegedGroups(*Vol, *East);
  EXPECT_EQ(AgendasOfKind(regiments, agBreakSiege).size(), 1u);
}

// Only a free stack under a real threat with an enemy at the gates of a city is examined.
TEST_F(AISiegesTest, ACommittedLeaderlessOrUnthreatenedStackIsNotExamined) {
  TGroup& regiments = ShutInRegiments(SiegesKresnograd);
  HoldAllBut({regiments.UID});
  Region(SiegesKresnograd).AIThreat = 75;

  // No enemy in the region.
  Engine->CheckBesiegedGroups(*Vol, *East);
  EXPECT_EQ(AgendaCount(regiments), 0);

  LaySiege(SiegesKresnograd);
  // No threat.
  Region(SiegesKresnograd).AIThreat = 0;
  Engine->CheckBesiegedGroups(*Vol, *East);
  EXPECT_EQ(AgendaCount(regiments), 0);
  Region(SiegesKresnograd).AIThreat = 75;

  // Committed at lock 200.
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = regiments.UID;
  desc.Kind = agGarrison;
  desc.Lock = 200;
  TAIEngine::AgendasOf(regiments).AddFromDesc(desc);
  Engine->CheckBesiegedGroups(*Vol, *East);
  EXPECT_EQ(AgendaCount(regiments), 1);
  EXPECT_TRUE(AILines({"_CBG_ "}).empty());

  // One below the limit, it is examined.
  regiments.Agendas->Get(0)->Lock = 199;
  Engine->CheckBesiegedGroups(*Vol, *East);
  EXPECT_EQ(AgendasOfKind(regiments, agBreakSiege).size(), 1u);
}

// A stack outside the walls is not shut in: neither the regiments once out, nor a stack besieging an enemy city
// (Volskia's raiding corps before the Ardenian battery of Port-Aldric).
TEST_F(AISiegesTest, AStackOutsideTheWallsIsNotShutIn) {
  TGroup& regiments = ShutInRegiments(SiegesKresnograd);
  HoldAllBut({regiments.UID});
  LaySiege(SiegesKresnograd);
  Region(SiegesKresnograd).AIThreat = 75;
  regiments.SetInStructure(0);
  Engine->CheckBesiegedGroups(*Vol, *East);
  EXPECT_EQ(AgendaCount(regiments), 0);

  TGroup& raiders = VolStack(1001165);
  ASSERT_EQ(raiders.StartSubSpace, 15);
  ASSERT_TRUE(Commons().HasCityScapeStruc(15));
  raiders.Agendas.reset();
  Region(15).AIThreat = 5;
  Engine->CheckBesiegedGroups(*Vol, *West);
  EXPECT_EQ(AgendaCount(raiders), 0);
  EXPECT_TRUE(AILines({"_CBG_ "}).empty());
}

// A region without a city-scape structure holds nobody shut in: the Ardenian fort of Montbrume is a pass fort.
TEST_F(AISiegesTest, AStackBeforeAFortWithoutACityIsNotBesieged) {
  TGroup& corps = VolStack(SiegesVolMountainCorps);
  Region(SiegesMontbrume).AIThreat = 5;
  Engine->CheckBesiegedGroups(*Vol, *West);
  EXPECT_EQ(AgendaCount(corps), 0);
}

// Without land power of its own in the theatre the phase writes nothing at all.
TEST_F(AISiegesTest, ATheatreWithoutOwnLandPowerGetsNoSiegeLines) {
  TGroup& regiments = ShutInRegiments(SiegesKresnograd);
  LaySiege(SiegesKresnograd);
  Region(SiegesKresnograd).AIThreat = 75;
  East->OwnLandCoreValue = 0;
  EXPECT_TRUE(Engine->CheckBesiegedGroups(*Vol, *East));
  EXPECT_EQ(AgendaCount(regiments), 0);
  EXPECT_TRUE(AILines({"CheckBesiegedGroups"}).empty());
}

// One stack that brings the garrison within 125 % to 350 % of the threat, and at least the enemy's power, is sent
// alone; the garrison waits for it.
TEST_F(AISiegesTest, OneReliefStackIsSentWhenItRaisesTheSiegeWithTheGarrison) {
  TGroup& garrison = VolStack(SiegesVolGarrison);
  garrison.SetInStructure(1);
  TGroup& army = VolStack(SiegesVolFieldArmy);
  HoldAllBut({SiegesVolGarrison, SiegesVolFieldArmy});
  LaySiege(SiegesKresnograd);
  TRegion& kresnograd = Region(SiegesKresnograd);
  kresnograd.AIThreat = 20;  // 14 + 28 = 42: 210 %
  kresnograd.AIOppPower = 28;
  kresnograd.AISelfVal = 300;

  Engine->CheckBesiegedGroups(*Vol, *East);

  const std::vector<TAIAgenda*> relief = AgendasOfKind(army, agAttack);
  ASSERT_EQ(relief.size(), 1u);
  EXPECT_EQ(relief.front()->Lock, 200);
  EXPECT_EQ(relief.front()->BaseValue, 300);
  EXPECT_EQ(relief.front()->TargetRegionUID, SiegesKresnograd);
  EXPECT_GE(relief.front()->Fitness, 50);
  EXPECT_EQ(AILines({"_CBG_", std::to_string(army.UID), "Sent as relief in region", "11 Kresnograd"}).size(), 1u);
  EXPECT_EQ(AgendasOfKind(garrison, agWaitForHelp).size(), 1u);

  // An enemy stronger than the relief makes it one of a force instead, which at 42 of 20 x 125 % goes.
  army.Agendas->Clear();
  garrison.Agendas->Clear();
  kresnograd.AIOppPower = 29;
  Engine->CheckBesiegedGroups(*Vol, *East);
  const std::vector<TAIAgenda*> force = AgendasOfKind(army, agAttack);
  ASSERT_EQ(force.size(), 1u);
  EXPECT_EQ(force.front()->Lock, 100);
  EXPECT_EQ(force.front()->BaseValue, 500);
}

struct SiegesReliefCase {
  const char* Name;
  int32_t Region;
  int32_t Threat;
  bool ForceSent;
};

class SiegesReliefForceTest : public AISiegesTest, public ::testing::WithParamInterface<SiegesReliefCase> {};

// The field army (power 28) alone answers the call; it goes at 125 % of the threat (28 x 100 >= 22 x 125), and short
// of it only for the capital.
TEST_P(SiegesReliefForceTest, ARelievingForceShortOfTheRatioGoesOnlyForTheCapital) {
  const SiegesReliefCase& c = GetParam();
  TGroup& garrison = VolStack(SiegesVolGarrison);
  MoveTo(*Vol, garrison, c.Region);
  garrison.SetInStructure(1);
  TGroup& army = VolStack(SiegesVolFieldArmy);
  HoldAllBut({SiegesVolGarrison, SiegesVolFieldArmy});
  LaySiege(c.Region);
  TRegion& region = Region(c.Region);
  region.AIThreat = c.Threat;
  region.AIOppPower = 1000;  // no single relief

  Engine->CheckBesiegedGroups(*Vol, *East);

  const std::vector<TAIAgenda*> force = AgendasOfKind(army, agAttack);
  if (c.ForceSent) {
    ASSERT_EQ(force.size(), 1u);
    EXPECT_EQ(force.front()->TargetRegionUID, c.Region);
    EXPECT_EQ(force.front()->Lock, 100);
    EXPECT_EQ(force.front()->BaseValue, 500);
  } else {
    EXPECT_TRUE(force.empty());
  }
  EXPECT_EQ(AgendasOfKind(garrison, agWaitForHelp).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Regions, SiegesReliefForceTest,
                         ::testing::Values(SiegesReliefCase{"DrevanskAt125", SiegesDrevansk, 22, true},
                                           SiegesReliefCase{"DrevanskShort", SiegesDrevansk, 23, false},
                                           SiegesReliefCase{"CapitalAt125", SiegesKresnograd, 22, true},
                                           SiegesReliefCase{"CapitalShort", SiegesKresnograd, 23, true}),
                         [](const ::testing::TestParamInfo<SiegesReliefCase>& info) {
                           return std::string(info.param.Name);
                         });

// ---- Regions where the faction faces an enemy structure ----

// The Ardenian pass fort of Montbrume (level 2) with Volskia's Mountain Corps before it (power 18, lancers that may
// pillage once the fort may be razed).
class SiegesAssaultTest : public AISiegesTest {
 protected:
  void SetUp() override {
    AISiegesTest::SetUp();
    MakeRazeable(SiegesMontbrume);
    ASSERT_TRUE(Corps().CanPillageRegion(SiegesMontbrume));
    Montbrume().PickValue = 40;
    Montbrume().AISelfVal = 70;
    Montbrume().AIOppPower = 4;  // need (75 + 100 + 75 x 2) x 4 / 100 = 13: the corps of 18 storms alone
    Montbrume().AIThreat = 3;
  }
  TGroup& Corps() { return VolStack(SiegesVolMountainCorps); }
  TRegion& Montbrume() { return Region(SiegesMontbrume); }
  TStructure& Fort() { return *Commons().GetOwnerMainStruc(SiegesMontbrume); }
};

TEST_F(SiegesAssaultTest, AStackOfTheRightSizeStormsAloneAndTheRegionIsNotPickedAgain) {
  EXPECT_TRUE(Engine->CheckBesieging(*Vol, *West));

  const std::vector<TAIAgenda*> assault = AgendasOfKind(Corps(), agAttack);
  ASSERT_EQ(assault.size(), 1u);
  const TAIAgenda& agenda = *assault.front();
  EXPECT_EQ(agenda.BaseValue, 70);
  EXPECT_EQ(agenda.TargetRegionUID, SiegesMontbrume);
  EXPECT_EQ(agenda.Lock, 200);
  EXPECT_EQ(agenda.Fitness, 100);
  ASSERT_TRUE(Corps().IsActivated());
  EXPECT_EQ(agenda.Posture, psOffensive);
  EXPECT_EQ(agenda.Order1, soAssault);
  EXPECT_EQ(AILines({"_CBE_ Check Besieging, stand-alone assault step (1)."}).size(), 1u);
  EXPECT_EQ(AILines({"_CBE_ Cover/Besiege/Assault:", std::to_string(Corps().UID), "in 3 Montbrume", "PickVal: 40",
                     "SelfVal 70", "Opp Power: 4"})
                .size(),
            1u);
  EXPECT_EQ(Montbrume().PickValue, 0);

  // For the rest of the turn the region is out of every pick: a second pass leaves it alone.
  Engine->CheckBesieging(*Vol, *West);
  EXPECT_EQ(AgendasOfKind(Corps(), agAttack).size(), 1u);
  EXPECT_EQ(AILines({"Cover/Besiege/Assault:"}).size(), 1u);
}

struct SiegesWeatherCase {
  const char* Name;
  int32_t BreachForAssault;
  int32_t FortLevel;
  int32_t Weather;
  bool Breached;
  bool Assaulted;
};

class SiegesWeatherTest : public SiegesAssaultTest, public ::testing::WithParamInterface<SiegesWeatherCase> {};

// Walls of the level of rulBreachForAssault or more are not stormed in harsh weather, unless breached.
TEST_P(SiegesWeatherTest, StandingWallsAreNotStormedInHarshWeather) {
  const SiegesWeatherCase& c = GetParam();
  rulBreachForAssault = c.BreachForAssault;
  Fort().Level = c.FortLevel;
  if (c.Breached) Fort().Damage = Fort().Level;
  Game.Weather->SetWeather(SiegesMontbrume, c.Weather);
  ASSERT_GT(Game.Weather->GetRegionHarshness(SiegesMontbrume), 0);

  Engine->CheckBesieging(*Vol, *West);

  EXPECT_EQ(AILines({"_CBE_ Cover/Besiege/Assault:", "in 3 Montbrume"}).size(), c.Assaulted ? 1u : 0u);
  EXPECT_EQ(Montbrume().PickValue, c.Assaulted ? 0 : 40);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SiegesWeatherTest,
    ::testing::Values(SiegesWeatherCase{"Mode2Level2Harsh", 2, 2, WeatherMud, false, false},
                      SiegesWeatherCase{"Mode2Level2VeryHarsh", 2, 2, WeatherSnow, false, false},
                      SiegesWeatherCase{"Mode2Level1Harsh", 2, 1, WeatherMud, false, true},
                      SiegesWeatherCase{"Mode1Level1Harsh", 1, 1, WeatherMud, false, false},
                      SiegesWeatherCase{"Mode1Level2Harsh", 1, 2, WeatherMud, false, false},
                      SiegesWeatherCase{"Mode0Level2Harsh", 0, 2, WeatherMud, false, true},
                      SiegesWeatherCase{"Mode2Level2HarshBreached", 2, 2, WeatherMud, true, true}),
    [](const ::testing::TestParamInfo<SiegesWeatherCase>& info) { return std::string(info.param.Name); });

// The mountains of Montbrume are harsh in every weather; the walls of Port-Aldric (a coastal city with a battery)
// are stormed in fair weather and left alone in the first harsh one.
TEST_F(SiegesAssaultTest, WallsThatStandAreStormedInFairWeather) {
  constexpr int32_t portAldric = 15;
  MoveTo(*Vol, Corps(), portAldric);
  HoldAllBut({SiegesVolMountainCorps});
  MakeRazeable(portAldric);
  ASSERT_TRUE(Corps().CanPillageRegion(portAldric));
  TStructure& battery = *Commons().GetOwnerMainStruc(portAldric);
  ASSERT_TRUE(battery.IsFort());
  battery.Level = 2;
  rulBreachForAssault = 2;
  TRegion& region = Region(portAldric);
  region.PickValue = 40;
  region.AIOppPower = 4;
  region.AIThreat = 3;

  Game.Weather->SetWeather(portAldric, WeatherMud);
  ASSERT_EQ(Game.Weather->GetRegionHarshness(portAldric), 1);
  Engine->CheckBesieging(*Vol, *West);
  EXPECT_TRUE(AgendasOfKind(Corps(), agAttack).empty());
  EXPECT_EQ(region.PickValue, 40);

  Game.Weather->SetWeather(portAldric, WeatherClear);
  ASSERT_EQ(Game.Weather->GetRegionHarshness(portAldric), 0);
  Engine->CheckBesieging(*Vol, *West);
  EXPECT_EQ(AgendasOfKind(Corps(), agAttack).size(), 1u);
  EXPECT_EQ(region.PickValue, 0);
}

// The need never falls below the threat: a stack short of it storms nothing, and one of more than 250 % of it is
// not sent alone but leaves a detachment for the assault.
TEST_F(SiegesAssaultTest, AStackTooStrongLeavesADetachmentForTheAssault) {
  // Breached walls count as no fort: need max(round(175 x 2 / 100), 5) = 5; 18 is above 250 % of it.
  Fort().Damage = Fort().Level;
  Montbrume().AIOppPower = 2;
  Montbrume().AIThreat = 5;
  const int32_t before = Vol->GroupCount();

  Engine->CheckBesieging(*Vol, *West);

  EXPECT_TRUE(AgendasOfKind(Corps(), agAttack).empty());
  ASSERT_EQ(Vol->GroupCount(), before + 1);
  TGroup& detachment = *Vol->GetGroup(Vol->GroupCount() - 1);
  EXPECT_EQ(detachment.StartSubSpace, SiegesMontbrume);
  EXPECT_GE(detachment.GetPower(), 5);
  EXPECT_GE(Corps().Count(), 1);
  EXPECT_EQ(Vol->GetGroupByUID(detachment.UID, true), &detachment);
  const std::vector<TAIAgenda*> assault = AgendasOfKind(detachment, agAttack);
  ASSERT_EQ(assault.size(), 1u);
  EXPECT_EQ(assault.front()->Lock, 200);
  EXPECT_EQ(AILines({"Check Besieging, Detach for assault step (2)."}).size(), 1u);
  EXPECT_TRUE(AILines({"stand-alone assault step (1)."}).empty());
  EXPECT_EQ(Montbrume().PickValue, 0);
}

TEST_F(SiegesAssaultTest, AStackShortOfTheNeedCoversTheSiege) {
  Montbrume().AIThreat = 30;  // need 30: the corps of 18 cannot storm, but it outweighs the 4 of the enemy

  Engine->CheckBesieging(*Vol, *West);

  const std::vector<TAIAgenda*> cover = AgendasOfKind(Corps(), agAttack);
  ASSERT_EQ(cover.size(), 1u);
  EXPECT_EQ(cover.front()->Lock, 200);
  EXPECT_EQ(cover.front()->Posture, -1);
  EXPECT_EQ(cover.front()->Order1, -1);
  EXPECT_EQ(AILines({"Check Besieging, Cover siege step (3)."}).size(), 1u);
  EXPECT_EQ(Montbrume().PickValue, 0);

  // A stack weaker than the enemy does not even cover.
  Corps().Agendas->Clear();
  Montbrume().PickValue = 40;
  Montbrume().AIOppPower = 19;
  Engine->CheckBesieging(*Vol, *West);
  EXPECT_TRUE(AgendasOfKind(Corps(), agAttack).empty());
  EXPECT_EQ(Montbrume().PickValue, 40);
}

TEST_F(SiegesAssaultTest, NothingIsStormedAtPeaceOrWithoutTheFullLibrary) {
  Engine->AtPeace = true;
  EXPECT_TRUE(Engine->CheckBesieging(*Vol, *West));
  Engine->AtPeace = false;
  AIFullLib = false;
  EXPECT_TRUE(Engine->CheckBesieging(*Vol, *West));
  EXPECT_EQ(AgendaCount(Corps()), 0);
  EXPECT_EQ(Montbrume().PickValue, 40);
  EXPECT_TRUE(AILines({"CheckBesieging"}).empty());
}

// Where no structure may be razed nobody can pillage: no stand-alone assault, no detachment and no cover, and the
// second look for a stand-alone assault finds nobody either, whatever the size of the stack.
TEST_F(SiegesAssaultTest, WhereNobodyMayPillageNoStackIsSent) {
  Fort().GetDef()->NoRazeLevel = 0;
  ASSERT_FALSE(Corps().CanPillageRegion(SiegesMontbrume));
  for (int32_t threat : {3, 5, 30}) {  // alone, detached, covering
    SCOPED_TRACE(threat);
    Montbrume().AIThreat = threat;
    Engine->CheckBesieging(*Vol, *West);
    EXPECT_EQ(AgendaCount(Corps()), 0);
    EXPECT_EQ(Montbrume().PickValue, 40);
    EXPECT_TRUE(AILines({"Check Besieging"}).empty());
    EXPECT_TRUE(AILines({"Cover/Besiege/Assault:"}).empty());
  }
}

}  // namespace
}  // namespace tolk::testing
