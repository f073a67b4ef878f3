// Air battles between mission and counter planes, and the complex report they write for each faction.
#include <algorithm>
#include <string>
#include <vector>

#include "air_fixture.h"
#include "hosting/host_links.h"

namespace tolk::testing {
namespace {

using AirBattleTest = AirFixture;

// ---- The complex report ----

TEST(ComplexReportTest, ARecordReadsBackAsWrittenAndWritingLeavesItAlone) {
  TComplexReport report;
  report.Ints[0] = 17;
  report.Ints[31] = -5;
  report.Ints2[0] = 4;
  // This is the largest 32-bit signed value, so a reader that parses into something narrower or
  // overflows on the way fails the comparison below.
  report.Ints2[63] = 2147483647;
  // Names that hold the report's own separators or its empty word.
  const std::vector<std::string> names = {"a|b", "x#SU#y", "#CoRe#", "NULL", "100% {raid}", " edge ", "#LDR#|#CBT#"};
  // The seven names land in Texts[8] to Texts[14], so the literal word "NULL" sits in Texts[11]
  // among slots that are otherwise empty.
  for (size_t i = 0; i < names.size(); ++i) report.Texts[8 + i] = names[i];
  report.Texts2[5] = "NULL";
  report.Texts2[62] = "ends in #CoRe";
  report.Texts2[63] = "tail#CoRe#CoRe#";
  // The copy is taken before ToText runs. Comparing with it shows whether writing changed the
  // record in place, and it serves as the expected value for the read below.
  const TComplexReport before = report;
  const std::string text = report.ToText();
  EXPECT_EQ(report.Texts, before.Texts);  // empty slots are written "NULL" but stay empty
  EXPECT_EQ(report.Texts2, before.Texts2);
  // Searching backwards from position 0 can only match at the start, so this is a prefix check:
  // the separator, then Ints[0] = 17 and Ints[1] = 0.
  EXPECT_EQ(text.rfind("#CoRe#17|0|", 0), 0u);

  TComplexReport read;
  read.FromText(text);
  EXPECT_EQ(read.Ints, before.Ints);
  EXPECT_EQ(read.Ints2, before.Ints2);
  // An empty slot and a slot holding the word "NULL" have to differ in the text. Otherwise
  // Texts[11] would come back empty, or the unused slots would come back as "NULL".
  EXPECT_EQ(read.Texts, before.Texts);
  EXPECT_EQ(read.Texts2, before.Texts2);
  // Writing the record that was read must give the same text byte for byte, so a report can be
  // passed on repeatedly without drifting.
  EXPECT_EQ(read.ToText(), text);
}

// Lists are put into the text slots by hand, and only FromText cuts them into records. The slots
// must therefore survive the round trip with their own separators intact.
TEST(ComplexReportTest, ListsAreParsedFromTheirSlotsAndFillersAreIgnored) {
  TComplexReport report;
  TCRSUInfo plane;
  plane.ModelUID = 7;
  // The name contains the field separator, the record separator and the empty word. Unless the
  // plane record encodes them, this one plane would split into several records or fields.
  plane.Name = "Eagle|#SU#NULL";
  plane.ExpLevel = 3;
  plane.Hits = 12;
  plane.Cohesion = 40;
  plane.LeaderRank = 0;
  plane.FacDefIndex = 2;
  // The second record is written raw with nine fields: 8 is the model, "NULL" the name, and the
  // seventh field, 5, the FacDefIndex. The surplus "junk" and "more" are dropped, and the outer
  // separators must not yield empty planes.
  report.Texts[2] = "#SU#" + ComplexReportPlaneRecord(plane) + "#SU#" + "8|NULL|1|2|3|4|5|junk|more#SU#";
  report.Texts[0] = "#LDR#9|Hans|Ott|1|2|3|4|5|6|7#LDR#";
  report.Texts[15] = "#CBT#54|1|Ardenia|x|y#CBT#55|NULL#CBT#";
  TComplexReport read;
  read.FromText(report.ToText());
  ASSERT_EQ(read.Planes[0].size(), 2u);
  EXPECT_EQ(read.Planes[0][0].Name, plane.Name);
  EXPECT_EQ(read.Planes[0][0].ModelUID, 7);
  EXPECT_EQ(read.Planes[0][0].Hits, 12);
  EXPECT_EQ(read.Planes[0][0].FacDefIndex, 2);
  EXPECT_EQ(read.Planes[0][1].Name, "NULL");  // a raw field is taken as written
  EXPECT_EQ(read.Planes[0][1].FacDefIndex, 5);
  for (size_t list = 1; list < read.Planes.size(); ++list) EXPECT_TRUE(read.Planes[list].empty());
  ASSERT_EQ(read.LeadersA.size(), 1u);
  EXPECT_EQ(read.LeadersA[0].Text2, "Ott");
  // The two texts after the leading 9 are followed by seven numbers, so Values[6] is the last of
  // them.
  EXPECT_EQ(read.LeadersA[0].Values[6], 7);
  ASSERT_EQ(read.CombatEvents.Count(), 1);  // the record holding NULL is skipped
  EXPECT_EQ(read.CombatEvents.Keys().Get(0), 54);
  // The first field, 54, becomes the key. The rest of the record stays one string with its
  // separators.
  EXPECT_EQ(read.CombatEvents.Values()[0], "1|Ardenia|x|y");
}

// Damaged input need not be restored, but it must settle: once read and written, reading and
// writing it again has to give the same text.
TEST(ComplexReportTest, DamagedTextsGiveDefinedRecords) {
  for (const std::string text : {"", "#CoRe#", "#CoRe#1|2", "#CoRe#x|#CoRe##CoRe##SU#", "garbage", "#CoRe##CoRe##CoRe#%",
                                 "#CoRe#|#CoRe#|#CoRe#%23%2"}) {
    TComplexReport read;
    read.FromText(text);
    TComplexReport again;
    again.FromText(read.ToText());
    EXPECT_EQ(again.ToText(), read.ToText()) << text;
  }
  TComplexReport read;
  read.FromText("#CoRe#1|2");
  EXPECT_EQ(read.Ints[0], 1);
  EXPECT_EQ(read.Ints[1], 2);
  // The text stops after two numbers, so the slots it does not reach keep the value zero.
  EXPECT_EQ(read.Ints[2], 0);
}

// ---- The battle ----

TEST_F(AirBattleTest, OneAgainstThreeSetsTwoPlanesAsideAndLendsTheirWorth) {
  ASSERT_TRUE(Ready());
  const int32_t fighter = PlaneDef({.Combat = 10});
  std::vector<TSubUnit*> missions{Plane(*ardenia_, region_, fighter)};
  std::vector<TSubUnit*> counters{Plane(*volskaya_, region_, fighter), Plane(*volskaya_, region_, fighter),
                                  Plane(*volskaya_, region_, fighter)};
  // The worth expected below is worked out for planes of this grade, so a change in grading stops
  // the test here instead of giving a puzzling number later.
  for (TSubUnit* plane : counters) ASSERT_EQ(plane->GetAirMissionGrade(amtAirCombat, 1), 1);
  // A die with one side can only roll 1, so the number of rounds is 0 + 1 = 1 whatever the seed.
  airRndCbtNbDiceAdd = 1;
  airBaseRndCbtNb = 0;  // one round
  SetRandSeed(77);
  Air().MakeAirBattle(region_, 3, AirBattleRecon, missions, counters, 2);
  const std::vector<std::string> lines = HostLines("Excess plane(s):");
  ASSERT_EQ(lines.size(), 1u);
  // 2 planes of worth 10 x 33 / 100 each, for the one counter plane that fights.
  EXPECT_NE(lines[0].find("2"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("True"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("6.6"), std::string::npos) << lines[0];
  // Three counters came, but with two set aside only one pair is left to duel in the single round.
  EXPECT_EQ(HostLines("Duel between:").size(), 1u);
}

// With one plane on each side the tie has to go one way. The choice also decides who is plane A in
// a duel, so reversing the comparison would swap the roles.
TEST_F(AirBattleTest, EqualCountsMakeTheCountersTheFewerSide) {
  ASSERT_TRUE(Ready());
  const int32_t fighter = PlaneDef({.Combat = 10});
  std::vector<TSubUnit*> missions{Plane(*ardenia_, region_, fighter)};
  std::vector<TSubUnit*> counters{Plane(*volskaya_, region_, fighter)};
  airRndCbtNbDiceAdd = 1;
  airBaseRndCbtNb = 0;
  SetRandSeed(5);
  Air().MakeAirBattle(region_, 3, AirBattleRecon, missions, counters, 2);
  const std::vector<std::string> lines = HostLines("Excess in counters?");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("False"), std::string::npos) << lines[0];  // the more side is the mission side
  // The fewer side's plane (A) is named first in the duel.
  const std::vector<std::string> duel = HostLines("Duel between:");
  ASSERT_EQ(duel.size(), 1u);
  EXPECT_LT(duel[0].find(volskaya_->GetFactionName()), duel[0].find(ardenia_->GetFactionName()));
}

TEST_F(AirBattleTest, EqualFinalValuesChangeNothingAndFourRoundsAreStored) {
  ASSERT_TRUE(Ready());
  // Combat 1 and no initiative bonus: every roll is a one-sided die, both
  // planes end every duel at 1.
  airCbtModHighInit = 0;
  const int32_t weak = PlaneDef({.Combat = 1});
  TSubUnit* mission = Plane(*ardenia_, region_, weak);
  TSubUnit* counter = Plane(*volskaya_, region_, weak);
  std::vector<TSubUnit*> missions{mission}, counters{counter};
  const int32_t hits = mission->Hits, cohesion = mission->GetCohesion(), experience = counter->Experience;
  // The four rounds expected below are this base of 3 plus a round die fixed at 1 by the chosen
  // seed.
  ASSERT_EQ(airBaseRndCbtNb, 3);
  SetRandSeed(SeedForDraws({{airRndCbtNbDiceAdd, 1}}));
  Air().MakeAirBattle(region_, 3, AirBattleRecon, missions, counters, 2);
  // The battle edits the caller's vectors, so an unchanged list means that the plane neither
  // aborted nor was lost.
  EXPECT_EQ(missions, std::vector<TSubUnit*>{mission});
  EXPECT_EQ(counters, std::vector<TSubUnit*>{counter});
  EXPECT_EQ(mission->Hits, hits);
  EXPECT_EQ(mission->GetCohesion(), cohesion);
  EXPECT_EQ(counter->Experience, experience);
  EXPECT_EQ(HostLines("Duel between:").size(), 4u);
  EXPECT_FALSE(game_.CombatEvents.KeyExists(55));

  // Both factions hear of it; the report says four rounds, one plane each side at every stage.
  const std::vector<TGameEvent*> own = Messages(*ardenia_, 200);
  // The faction of the first list gets kind 200 and that of the second kind 201. Each message is
  // looked up under its own kind.
  const std::vector<TGameEvent*> theirs = Messages(*volskaya_, 201);
  ASSERT_EQ(own.size(), 1u);
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(own[0]->OtherFactionUID, volskaya_->UID);
  EXPECT_EQ(own[0]->Value1, 2);
  TComplexReport report;
  report.FromText(own[0]->Attachment);
  EXPECT_EQ(report.Ints2[0], 4);
  EXPECT_EQ(report.Ints[0], region_);
  EXPECT_EQ(report.Ints[1], 3);
  for (const auto& list : report.Planes) EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(report.Planes[0][0].Name, mission->GetName());
  EXPECT_EQ(report.Planes[1][0].Name, counter->GetName());
}

TEST_F(AirBattleTest, ALoserThatKeepsItsHitsAbortsAndTheWinnerLearns) {
  ASSERT_TRUE(Ready());
  airRndCbtNbDiceAdd = 1;
  airBaseRndCbtNb = 0;
  // With 100 hits the plane can lose the duel badly and still survive, which is what separates an
  // abort from a shooting down.
  TSubUnit* mission = Plane(*ardenia_, region_, PlaneDef({.Combat = 1, .Hits = 100}));
  TSubUnit* counter = Plane(*volskaya_, region_, PlaneDef({.Combat = 60, .Hits = 100}));
  std::vector<TSubUnit*> missions{mission}, counters{counter};
  const int32_t cohesion = mission->GetCohesion();
  SetRandSeed(31);
  Air().MakeAirBattle(region_, 3, AirBattleRecon, missions, counters, 2);
  ASSERT_LT(mission->Hits, 100);
  EXPECT_GT(mission->Hits, 0);
  EXPECT_LT(mission->GetCohesion(), cohesion);
  EXPECT_GT(counter->Experience, 0);
  // Aborting takes the plane out of the mission list only. Its faction still owns it, as the
  // lookup below shows.
  EXPECT_TRUE(missions.empty());
  EXPECT_EQ(counters, std::vector<TSubUnit*>{counter});
  EXPECT_EQ(ardenia_->GetSubUnitByUID(mission->UID, true), mission);  // still in the game
  // Events 55 and 58 belong to this abort, while a plane shot down leaves 54 and 59 instead, as
  // the next test checks.
  EXPECT_TRUE(game_.CombatEvents.KeyExists(55));
  EXPECT_TRUE(game_.CombatEvents.KeyExists(58));
  EXPECT_FALSE(game_.CombatEvents.KeyExists(59));

  const std::vector<TGameEvent*> own = Messages(*ardenia_, 200);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0]->Value2, 100 - mission->Hits);  // the hits the own side lost
  EXPECT_EQ(own[0]->Value3, 0);
  TComplexReport report;
  report.FromText(own[0]->Attachment);
  EXPECT_EQ(report.Planes[2].size(), 1u);  // after combat: still flying
  EXPECT_TRUE(report.Planes[4].empty());   // but not flying on
  // Planes[4] and Planes[5] hold the mission and counter planes that fly on, so only the winner's
  // list has an entry.
  EXPECT_EQ(report.Planes[5].size(), 1u);
}

TEST_F(AirBattleTest, APlaneShotDownLeavesTheGameAndEveryList) {
  ASSERT_TRUE(Ready());
  airRndCbtNbDiceAdd = 1;
  airBaseRndCbtNb = 0;
  // The seed and combat values match the abort test. Only the hits differ: with a single hit, the
  // same defeat destroys the plane.
  TSubUnit* mission = Plane(*ardenia_, region_, PlaneDef({.Combat = 1, .Hits = 1}));
  TSubUnit* counter = Plane(*volskaya_, region_, PlaneDef({.Combat = 60, .Hits = 100}));
  // The UID is saved before the battle because the plane leaves the game during it, and its
  // pointer must not be read afterwards.
  const int32_t missionUID = mission->UID;
  std::vector<TSubUnit*> missions{mission}, counters{counter};
  SetRandSeed(31);
  Air().MakeAirBattle(region_, 3, AirBattleRecon, missions, counters, 2);
  EXPECT_TRUE(missions.empty());
  EXPECT_EQ(counters, std::vector<TSubUnit*>{counter});
  EXPECT_EQ(ardenia_->GetSubUnitByUID(missionUID, true), nullptr);
  EXPECT_TRUE(game_.CombatEvents.KeyExists(54));
  EXPECT_TRUE(game_.CombatEvents.KeyExists(59));
  EXPECT_FALSE(game_.CombatEvents.KeyExists(58));
}

TEST_F(AirBattleTest, TheReconnaissanceReachesTheBattleThroughItsLink) {
  ASSERT_TRUE(Ready());
  const int32_t fighter = PlaneDef({});
  // The reconnaissance passes its interceptors first: they are the battle's mission side.
  std::vector<TSubUnit*> interceptors{Plane(*volskaya_, region_, fighter)};
  std::vector<TSubUnit*> reconnaissance{Plane(*ardenia_, region_, fighter)};
  SetRandSeed(3);
  host_links::AirModuleMakeAirBattle(region_, 3, AirBattleRecon, interceptors, reconnaissance, 2);
  EXPECT_EQ(Messages(*volskaya_, 200).size(), 1u);
  EXPECT_EQ(Messages(*ardenia_, 201).size(), 1u);
  // The recorded side follows the position of the list and not the role flown: Ardenia flew the
  // reconnaissance but was passed second, so it counts as the intercepting side.
  EXPECT_EQ(game_.AirModule->GetAirSide(ardenia_), AirSideIntercept);
}

TEST_F(AirBattleTest, OneSideOnlyIsAnErrorAndFightsNothing) {
  ASSERT_TRUE(Ready());
  const int32_t fighter = PlaneDef({});
  std::vector<TSubUnit*> missions{Plane(*ardenia_, region_, fighter)};
  // Both lists hold planes of the same faction, so there is no opponent even though neither list
  // is empty.
  std::vector<TSubUnit*> counters{Plane(*ardenia_, region_, fighter)};
  Air().MakeAirBattle(region_, 3, AirBattleRecon, missions, counters, 2);
  bool logged = false;
  // The error goes to the main channel, unlike the duel lines, which are read from the host
  // channel.
  for (const std::string& line : LogBuffers[ChannelMain])
    logged = logged || line.find("Erroneous logic, only one side found for battle in") != std::string::npos;
  EXPECT_TRUE(logged);
  // The battle stops before touching the lists or sending a report, so the caller keeps its
  // planes.
  EXPECT_EQ(missions.size(), 1u);
  EXPECT_TRUE(Messages(*ardenia_, 200).empty());
}

}  // namespace
}  // namespace tolk::testing
