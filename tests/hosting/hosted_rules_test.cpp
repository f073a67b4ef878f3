// Tests of the demo events that set the Marisc League's behaviour, taxes and sub-units, a map hazard and a game rule,
// and Volskia's prepared revolt, new chancellor and next election, in a hosted turn of the demo game: the report shows
// no error for them and the changes are in the turn files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/keyed_lists.h"
#include "definitions/active_map_hazards.h"
#include "diplomacy/ruler_list.h"
#include "factions/advanced_revolts.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_script_fixture.h"
#include "platform/files.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

constexpr const char* LeagueEvent = "The League Prepares";
constexpr const char* MarchesEvent = "The Marches Stand Ready";
constexpr const char* VolskiaTurnFile = "Demo\\Demo~VOL.trn";
constexpr int32_t Chancellor = 1, Kiraslav = 12, Orlev = 11;
constexpr int32_t LeagueLineBrigade = 28;
constexpr int32_t VessaDelta = 6, SpringFloods = 1;
// The rules line of a game file, and the place of the supply decay flag in it.
constexpr size_t RulesLine = 27;
constexpr int32_t SupplyDecayField = 41;

class HostedRulesTest : public testing::HostedScriptTest {
 protected:
  // The lines the event's actions wrote, from its first action to its end.
  static std::string EventPart(const std::string& report, const std::string& event = LeagueEvent) {
    const size_t start = report.find("Entering triggered actions for event " + event);
    if (start == std::string::npos) return {};
    const size_t end = report.find("Finished processing event: " + event, start);
    return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  static int32_t Count(const std::string& text, const std::string& what) {
    int32_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  }
};

TEST_F(HostedRulesTest, TheLeaguePreparesInTheFirstTurnAndTheTurnFilesKeepIt) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const std::string report = Report(turnAfter);
  ASSERT_FALSE(report.empty()) << "no script report for turn " << turnAfter;
  const std::string part = EventPart(report);
  ASSERT_FALSE(part.empty()) << report;
  EXPECT_EQ(part.find("=>"), std::string::npos) << part;
  EXPECT_EQ(part.find("[WARNING]"), std::string::npos) << part;
  for (const char* line : {"SetTRSAssetsInfos Republic of Marisca", "SetUnitPoolInfos Republic of Marisca",
                           "SetUprisingInfos Republic of Marisca",
                           "SetTaxes, Tax 0 set to 12", "SetTaxes, Tax 4 set to 8",
                           "ChangeGameRules Rule:  SUPPLYDECAY has been changed to this value: 1",
                           "AddMapAlea Added an entry, AreaUID/DefUID 6 1", "Attempts set to: 2",
                           "All Attempts done, breaking loop"})
    EXPECT_NE(part.find(line), std::string::npos) << line << "\n" << part;
  EXPECT_EQ(Count(part, "level changed to"), 2) << part;

  InspectHostFile([](TGameSim& sim) {
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(league, nullptr);
    EXPECT_EQ(league->GetCensusTax(), 12);
    // The income tax is levied only in a total war; its rate is kept all the same.
    EXPECT_EQ(league->Taxes.GetValue(4), 8);
    EXPECT_EQ(league->TextSlots[TFaction::TextTransportAssets], "32|32|32|35");
    EXPECT_EQ(league->UnitPoolFigures.GetValue(LeagueLineBrigade), 60);
    EXPECT_EQ(league->TextSlots[TFaction::TextUprisingInfos].rfind("28|30|29|29|29|29|29|29|", 0), 0u)
        << league->TextSlots[TFaction::TextUprisingInfos];
    ASSERT_NE(sim.ActiveMapAleas, nullptr);
    const TMapAlea* floods = sim.ActiveMapAleas->Find(VessaDelta, SpringFloods);
    ASSERT_NE(floods, nullptr) << "the hazard is kept in the host file";
    EXPECT_FALSE(floods->Active);
  });
  // The rule is in the rules line of the host file and of every player's turn file.
  for (const std::string& file : {std::string(testing::DemoHostFile), std::string(DemoTurnFile)}) {
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(file), lines)) << file;
    ASSERT_GT(lines.size(), RulesLine);
    EXPECT_EQ(GetField(lines[RulesLine], SupplyDecayField, '|', false), "1") << file << ": " << lines[RulesLine];
  }
}

// Volskia's revolt, its chancellor and the counter of its next chancery election are kept in the host file and in
// Volskia's own turn file.
TEST_F(HostedRulesTest, TheMarchesStandReadyAndTheTurnFilesKeepTheRevoltAndTheChancellor) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const std::string part = EventPart(Report(turnAfter), MarchesEvent);
  ASSERT_FALSE(part.empty()) << Report(turnAfter);
  EXPECT_EQ(part.find("=>"), std::string::npos) << part;
  EXPECT_EQ(part.find("[WARNING]"), std::string::npos) << part;
  for (const char* line : {"Advanced revolts set with", "Gorelitsa", "is a revolt region with a coefficient of ",
                           "Forest Jaeger Battalion", "in pool, quantity:",
                           "AddRulerToFac: Ruler Position already taken: Will be replaced.",
                           "AddRulerToFac: New Ruler added to Faction. Ruler UID:",
                           "new election for position"})
    EXPECT_NE(part.find(line), std::string::npos) << line << "\n" << part;

  const auto check = [](TGameSim& sim, const std::string& file) {
    SCOPED_TRACE(file);
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskia, nullptr);
    ASSERT_NE(volskia->AdvRevolts, nullptr);
    const TAdvRevolts& revolt = *volskia->AdvRevolts;
    EXPECT_EQ(revolt.RevoltStrength, 40);
    EXPECT_EQ(revolt.RegenAmount, 5);
    EXPECT_EQ(revolt.MaxRegen, 20);
    EXPECT_EQ(revolt.LosePerc, 30);
    EXPECT_EQ(revolt.WinPerc, 50);
    EXPECT_EQ(revolt.CityUp, 17);
    EXPECT_EQ(revolt.CountryUp, 18);
    EXPECT_EQ(revolt.RevoltLocations.Count(), 3);
    for (const auto& [region, coefficient] : {std::pair{10, 4}, std::pair{11, 2}, std::pair{13, 3}})
      EXPECT_EQ(revolt.RevoltLocations.GetValue(region), coefficient) << region;
    EXPECT_EQ(revolt.RevoltUnits.Count(), 2);
    EXPECT_EQ(revolt.RevoltUnits.GetValue(17), 2);
    EXPECT_EQ(revolt.RevoltUnits.GetValue(18), 1);
    ASSERT_NE(volskia->Rulers, nullptr);
    EXPECT_EQ(volskia->Rulers->Count(), 2);
    const TRulerItem* chancellor = volskia->Rulers->GetByPosition(Chancellor);
    ASSERT_NE(chancellor, nullptr);
    EXPECT_EQ(chancellor->UID, Kiraslav);
    EXPECT_FALSE(volskia->Rulers->HasRuler(Orlev));
    // The political system is off in the demo, so no election step counts the turns down.
    EXPECT_EQ(volskia->NextElection1, 12);
  };
  InspectHostFile([&](TGameSim& sim) { check(sim, testing::DemoHostFile); });
  TextLines lines;
  ASSERT_TRUE(LoadGameFileLines(Saved(VolskiaTurnFile), lines));
  TGameSim& sim = CreateGameSim();
  sim.DataType = DataTypeTurn;
  sim.GameFile = Saved(VolskiaTurnFile);
  ASSERT_TRUE(sim.UnSerialize(lines));
  check(sim, VolskiaTurnFile);
  FreeGameSim();
}

}  // namespace
}  // namespace tolk
