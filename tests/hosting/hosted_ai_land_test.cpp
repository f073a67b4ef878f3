// A hosted turn of the demo game with the computer opponent playing Volskia: its agenda table shows the garrison
// agendas of its valuable structured regions and the keep-position agendas of the stacks that hold their ground.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/strings.h"
#include "settings/settings.h"
#include "hosted_demo_fixture.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

class HostedAILandTest : public testing::HostedDemoGameTest {
 protected:
  HostedAILandTest() : savedLogs_(LogsFolder), savedAILogs_(AILogsFolder) {
    // Nobody but the hosting player gives orders: the computer opponent plays Volskia on the first turn.
    OthersGiveTheirOrders = false;
    UseZip = false;
    LogsFolder = Temp.Root + "Logs";
    AILogsFolder = LogsFolder + "\\AI\\";
    platform::ForceFolders(LogsFolder);
  }
  ~HostedAILandTest() override {
    LogsFolder = savedLogs_;
    AILogsFolder = savedAILogs_;
  }

  // The rows of the faction's agenda table of the turn, its header left out.
  std::vector<std::string> AgendaRows(const std::string& tag, int turn) {
    std::string text;
    EXPECT_TRUE(platform::ReadWholeFile(AILogsFolder + tag + std::to_string(turn) + "_Agendas.csv", text));
    std::vector<std::string> rows;
    for (const std::string& line : SplitTextLines(text))
      if (!line.empty() && line.rfind("UID;", 0) != 0) rows.push_back(line);
    return rows;
  }

  std::string savedLogs_, savedAILogs_;
};

// One hosted turn: Volskia's capital garrison gets a garrison agenda for Kresnograd, and its field army in open
// country before the border a keep-position agenda for the region it stands in.
TEST_F(HostedAILandTest, VolskiaGarrisonsItsCapitalAndHoldsItsGround) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  const std::vector<std::string> rows = AgendaRows("VOL", 1);
  ASSERT_FALSE(rows.empty());
  // The row of a stack by its UID, the first field.
  const auto row = [&rows](const char* uid) -> std::string {
    for (const std::string& line : rows)
      if (line.rfind(std::string(uid) + ";", 0) == 0) return line;
    return {};
  };
  const std::string garrison = row("1001067");
  EXPECT_NE(garrison.find(";Kresnograd;"), std::string::npos) << garrison;
  EXPECT_NE(garrison.find(";Garrison: "), std::string::npos) << garrison;
  // The garrison is the capital's own small stack, taken by the garrison phase of the theatre.
  EXPECT_EQ(testing::CountLogLinesWith({"_GAO_ Step 1", "1001067 ", "is garrisoning region", "11 Kresnograd"}), 1);
  const std::string army = row("1001051");
  EXPECT_NE(army.find(";Ostrakov;"), std::string::npos) << army;
  EXPECT_NE(army.find(";Keep Position: "), std::string::npos) << army;
  // Every keep-position agenda chosen holds the region the stack stands in.
  for (const std::string& line : rows) {
    const size_t chosen = line.find(";Keep Position > ");
    if (chosen == std::string::npos) continue;
    std::vector<std::string> fields(1);
    for (const char c : line) {
      if (c == ';')
        fields.emplace_back();
      else
        fields.back() += c;
    }
    ASSERT_GT(fields.size(), 6u) << line;
    EXPECT_NE(fields[6].find(" " + fields[4]), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace tolk
