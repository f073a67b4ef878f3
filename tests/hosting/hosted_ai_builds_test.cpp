// Hosted turns of the demo game in which the computer opponent buys forces: outside a production turn its orders
// carry no purchase; on the production turn after it they carry replacements and new units, which the turn settles
// as a player's orders, so that the next turn's game holds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/uids.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_demo_fixture.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

constexpr int32_t BuildsLineInfantry = 23;
// The history record of the money a turn's replacements cost.
constexpr int32_t BuildsReplacementMoney = 1106;
constexpr int32_t BuildsMariscLineBrigade = 28;
// The definitions of the League's pool: its line brigades, light horse and batteries.
constexpr int32_t BuildsLeaguePool[] = {BuildsMariscLineBrigade, 30, 31};

class HostedAIBuildsTest : public testing::HostedDemoGameTest {
 protected:
  HostedAIBuildsTest() : savedLogs_(LogsFolder), savedAILogs_(AILogsFolder) {
    // Only the hosting player gives orders: the computer opponent plays Volskaya and the League.
    OthersGiveTheirOrders = false;
    UseZip = false;
    LogsFolder = Temp.Root + "Logs";
    AILogsFolder = LogsFolder + "\\AI\\";
    platform::ForceFolders(LogsFolder);
  }
  ~HostedAIBuildsTest() override {
    LogsFolder = savedLogs_;
    AILogsFolder = savedAILogs_;
  }

  // The lines of the nation's orders file of the last hosted turn, kept in the backup.
  std::vector<std::string> LastOrders(const std::string& tag) {
    TextLines lines;
    EXPECT_TRUE(LoadGameFileLines(Saved("Demo\\Backup1\\Demo~" + tag + ".ord"), lines)) << tag;
    return std::vector<std::string>(lines.begin(), lines.end());
  }

  static int CountAILines(const std::string& text) {
    int count = 0;
    for (const std::string& line : LogBuffers[ChannelAI])
      if (line.find(text) != std::string::npos) ++count;
    return count;
  }

  // The UIDs of the faction's units of the League's pool definitions.
  static std::set<int32_t> BrigadeUIDs(TFaction& faction) {
    std::set<int32_t> uids;
    for (TGroup* stack : faction.Groups())
      for (int32_t u = 0; u < stack->Count(); ++u)
        for (const int32_t def : BuildsLeaguePool)
          if (stack->GetUnit(u)->UnitType == def) uids.insert(stack->GetUnit(u)->UID);
    return uids;
  }

  static bool AnyLineHolds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::string savedLogs_, savedAILogs_;
};

TEST_F(HostedAIBuildsTest, TheProductionTurnsOrdersCarryReplacementsAndUnitsThatTheNextTurnHolds) {
  ResetGameFactions();
  ResetUIDCounters();
  ResetLogger();
  // The demo's rules buy units and replacements once a quarter, in its second month: February, May, August and
  // November. The demo game carries them in its rules line, which it took from its scenario.
  ASSERT_EQ(rulProductionIndexes, "1 4 7 10");
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  int32_t brigadesBefore = 0;
  std::set<int32_t> brigadeUIDsBefore;
  InspectHostFile([&](TGameSim& sim) {
    TFaction* volskia = sim.FindFactionByTag("VOL");
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(volskia, nullptr);
    ASSERT_NE(league, nullptr);
    EXPECT_EQ(volskia->GetRemplNumber("VOL", BuildsLineInfantry, true), 0);
    brigadesBefore = league->GetUnitDefCount(BuildsMariscLineBrigade, true);
    brigadeUIDsBefore = BrigadeUIDs(*league);
  });

  // The opening month is no production turn: the builders only open and close.
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_GE(CountAILines("Ended BuildNewUnits, not a production turn"), 2);
  EXPECT_EQ(CountAILines("Buying Unit"), 0);
  EXPECT_EQ(CountAILines("Buying a replacement for"), 0);
  for (const char* tag : {"VOL", "MAR"}) EXPECT_FALSE(AnyLineHolds(LastOrders(tag), "VOL&23&")) << tag;

  // February is one: Volskaya orders a replacement for its empty line infantry pool, and the League, whose
  // treasury is not pledged to options, a unit of its pool.
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(testing::CountLogLines("THost.AbortProcess"), 0);
  EXPECT_GE(CountAILines("RPL Buying a replacement for VOL"), 1);
  // Which units of its pool the League buys, and in which order, hang on the draws of the turn: the checks below
  // hold for whichever it bought.
  EXPECT_GE(CountAILines("_BNU Buying Unit Mariscan"), 1);
  EXPECT_TRUE(AnyLineHolds(LastOrders("VOL"), "5100|VOL&23&1&"));
  bool leagueBuild = false;
  for (const int32_t def : BuildsLeaguePool)
    leagueBuild = leagueBuild || AnyLineHolds(LastOrders("MAR"), std::to_string(def) + "|1|");
  EXPECT_TRUE(leagueBuild);

  // The next turn's game holds what was ordered: Volskaya paid for the replacement in the turn's replacement
  // segment (the turn's recovery may already have drawn on the pool), and the unit of its pool the League bought
  // stands in the field, its order settled like a player's.
  const int32_t hostedTurn = turnAfter - 1;
  InspectHostFile([&](TGameSim& sim) {
    TFaction* volskia = sim.FindFactionByTag("VOL");
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(volskia, nullptr);
    ASSERT_NE(league, nullptr);
    ASSERT_NE(volskia->History, nullptr);
    EXPECT_LT(volskia->History->GetTurnData(BuildsReplacementMoney, hostedTurn), 0);
    EXPECT_EQ(league->GetSimpleActorBuilt(BuildsMariscLineBrigade), 0);
    // The combining phases may have merged one of the old units into a combined unit meanwhile: the new one is
    // found by its UID, not by the count.
    EXPECT_GT(brigadesBefore, 0);
    bool newUnit = false;
    for (const int32_t uid : BrigadeUIDs(*league)) newUnit = newUnit || !brigadeUIDsBefore.count(uid);
    EXPECT_TRUE(newUnit) << "the unit the League ordered is in the field";
  });
}

}  // namespace
}  // namespace tolk
