// Two hosted turns of the demo game in which the computer opponent plays the Marisc League at war with Ardenia: on
// the first it stages a landing in Serenza and launches the loaded fleet towards the Ardenian coast, which its
// orders file carries; on the second the troops leave the ships for the shore their landing agenda names, and the
// turn after shows them ashore there.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_ai_fixture.h"
#include "map/region.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

constexpr const char* LandingInclude = "DemoAISea.inc";
constexpr const char* LandingWarDate = "1852/06/30";  // the date of the League's turn against Ardenia
// The League's orders of the turn last hosted: the newest backup of the game folder.
constexpr const char* LandingOrders = "Demo\\Backup1\\Demo~MAR.ord";
constexpr int32_t LandingSerenza = 32;  // the League's capital and only great harbour
constexpr int32_t LandingAmphibOperation = 35;
constexpr int32_t LandingLandingKind = 11;

// The fields of a row of an agenda table.
std::vector<std::string> LandingFields(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
  return fields;
}

// The first row of the agenda table whose selected mission starts with the agenda's name; empty when none.
std::string LandingRowOf(const std::string& csv, const std::string& mission) {
  std::istringstream lines(csv);
  for (std::string row; std::getline(lines, row);) {
    const std::vector<std::string> fields = LandingFields(row);
    if (fields.size() > 6 && fields[6].rfind(mission + " > ", 0) == 0) return row;
  }
  return {};
}

// The region UID a selected mission "Kind > UID Name" names; -1 when it names none.
int32_t LandingTargetOf(const std::string& row) {
  const std::vector<std::string> fields = LandingFields(row);
  if (fields.size() <= 6) return -1;
  const size_t arrow = fields[6].find(" > ");
  if (arrow == std::string::npos) return -1;
  return std::stoi(fields[6].substr(arrow + 3));
}

class HostedAILandingTest : public testing::HostedAIDemoTest {
 protected:
  // The copy of the demo game with the demo's own turn of the League against Ardenia already played on it: the
  // include's events run on the copy as at their date, so that the war, the squadron at sea and the landing corps
  // in Serenza meet the computer opponent on the first hosted turn. Kept for the last summer in the demo itself:
  // a war between the League and Ardenia from the start would change every other hosted turn of the demo.
  void CopyDemoGameAtWarWithTheLeague() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      ASSERT_NO_FATAL_FAILURE(RunDemoIncludeAt(sim, LandingInclude, LandingWarDate));
      TFaction* league = sim.FindFactionByTag("MAR");
      TFaction* ardenia = sim.FindFactionByTag("ARD");
      ASSERT_NE(league, nullptr);
      ASSERT_NE(ardenia, nullptr);
      ASSERT_TRUE(league->IsAtWarWith(ardenia));
      for (const TGroup* stack : league->Groups())
        if (stack->GetName() == "MAR Lienne Corps" && stack->StartSubSpace == LandingSerenza)
          for (int32_t i = 0; i < stack->Count(); ++i) corpsUnits_.insert(stack->GetUnit(i)->UID);
      ASSERT_FALSE(corpsUnits_.empty());
    });
  }

  // The AI log lines of the League's pass in the last hosted turn.
  static std::vector<std::string> LeagueLines() {
    std::vector<std::string> lines;
    bool league = false;
    for (const std::string& line : LogBuffers[ChannelAI]) {
      if (line.find("Processing ") != std::string::npos) league = line.find(" 1000003 ") != std::string::npos;
      if (league) lines.push_back(line);
    }
    return lines;
  }

  static int CountWith(const std::vector<std::string>& lines, std::initializer_list<std::string> texts) {
    int count = 0;
    for (const std::string& line : lines) {
      bool all = true;
      for (const std::string& text : texts) all = all && line.find(text) != std::string::npos;
      if (all) ++count;
    }
    return count;
  }

  std::set<int32_t> corpsUnits_;
};

// Rests on the demo's include DemoAISea.inc (the League's war on Ardenia, the Riviera Squadron in the Gulf of
// Serenza, the Lienne Corps and its transports in Serenza), on Serenza's harbour and on the Ardenian coast across
// the sea from it.
TEST_F(HostedAILandingTest, TheLeagueStagesLaunchesAndLandsOnTheArdenianCoast) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameAtWarWithTheLeague());

  // First turn: Serenza stages the landing and the invasion fleet sails, loaded, for the sea off the target.
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  for (const char* phase : {"TAIEngine.EnableStagingRegions", "TAIEngine.AmpibiousStaging",
                            "TAIEngine.AmphibiousLaunching", "TAIEngine.PrepareForDisembark"})
    EXPECT_EQ(testing::CountLogLines(phase), 0) << phase;
  std::vector<std::string> lines = LeagueLines();
  EXPECT_EQ(CountWith(lines, {"_ESR_ Amphibious Staging Region: 32 Serenza Preparing a Landing on:"}), 1);
  EXPECT_EQ(CountWith(lines, {"_AML_ Invasion force gathered into"}), 1);
  // The troops just embarked do not keep the costs they learnt ashore: the loaded fleet still reaches the sea.
  EXPECT_EQ(CountWith(lines, {"_AML_ The loaded fleet can no longuer reach the target region"}), 0);

  std::string csv;
  ASSERT_TRUE(platform::ReadWholeFile(AILogsFolder + "MAR1_Agendas.csv", csv));
  const std::string fleetRow = LandingRowOf(csv, "Amphib. Operation");
  ASSERT_FALSE(fleetRow.empty()) << csv;
  const std::vector<std::string> fleetFields = LandingFields(fleetRow);
  EXPECT_EQ(fleetFields[2], "NAV") << fleetRow;
  EXPECT_EQ(fleetFields[4], "Serenza") << fleetRow;
  EXPECT_EQ(fleetFields[5].find("/L 0/"), std::string::npos) << "the fleet carries the corps: " << fleetRow;
  const int32_t sea = LandingTargetOf(fleetRow);
  const std::string fleetUID = fleetFields[0];

  // Its orders carry the operation: the fleet leaves Serenza for the sea off the target, with its agenda.
  std::string orders;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(LandingOrders), orders));
  const std::vector<std::string> fleet = GroupHead(orders, fleetUID);
  ASSERT_FALSE(fleet.empty()) << orders;
  EXPECT_EQ(fleet[3], std::to_string(LandingSerenza));
  EXPECT_EQ(fleet[9], std::to_string(sea));
  bool operation = false;
  for (const std::string& line : GroupBlock(orders, fleetUID))
    operation = operation || line.find(fleetUID + "|-1|" + std::to_string(LandingAmphibOperation) + "|") !=
                                 std::string::npos;
  EXPECT_TRUE(operation) << orders;

  // Second turn: off the coast, the troops go ashore where their landing agenda sends them.
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  lines = LeagueLines();
  EXPECT_EQ(CountWith(lines, {"_PFD_ Prepare for Disembark", "will land in"}), 1);
  ASSERT_TRUE(platform::ReadWholeFile(AILogsFolder + "MAR2_Agendas.csv", csv));
  const std::string landerRow = LandingRowOf(csv, "Landing");
  ASSERT_FALSE(landerRow.empty()) << csv;
  const std::vector<std::string> landerFields = LandingFields(landerRow);
  EXPECT_EQ(landerFields[2], "LAND") << landerRow;
  const int32_t shore = LandingTargetOf(landerRow);
  ASSERT_TRUE(platform::ReadWholeFile(Saved(LandingOrders), orders));
  const std::vector<std::string> lander = GroupHead(orders, landerFields[0]);
  ASSERT_FALSE(lander.empty()) << orders;
  EXPECT_EQ(lander[3], std::to_string(sea));
  EXPECT_EQ(lander[9], std::to_string(shore));
  bool landing = false;
  for (const std::string& line : GroupBlock(orders, landerFields[0]))
    landing = landing || line.find(landerFields[0] + "|-1|" + std::to_string(LandingLandingKind) + "|") !=
                             std::string::npos;
  EXPECT_TRUE(landing) << orders;

  // The turn after shows the corps ashore in that region, off the ships.
  InspectHostFile([&](TGameSim& sim) {
    ASSERT_NE(RegionDefs, nullptr);
    EXPECT_TRUE(RegionDefs->IsLandRegion(shore));
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(league, nullptr);
    int ashore = 0;
    for (const TGroup* stack : league->Groups()) {
      if (stack->GetKind() != LandKind || stack->StartSubSpace != shore) continue;
      for (int32_t i = 0; i < stack->Count(); ++i)
        if (corpsUnits_.count(stack->GetUnit(i)->UID)) ++ashore;
    }
    EXPECT_GT(ashore, 0);
  });

  // The demo's events of both turns read without an error.
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
}

}  // namespace
}  // namespace tolk
