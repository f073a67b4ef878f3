// Tests of the demo game's first-turn battles in a hosted turn: the storm of the pass fort of Montbrume and the fight of
// two squadrons in the bight of Corlay, fought through the daily battle step into the battle log, the regions' battle
// items, the won, lost and drawn messages and the losses of the turn files; the same bytes when hosted again; and the
// airships' reconnaissance, whose air battle report travels in the turn messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "battles/complex_report.h"
#include "core/log.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_demo_fixture.h"
#include "hosting/game_folders.h"
#include "hosting/host.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;
using testing::FolderContent;

// The battle messages, by the outcome for the faction, and the air battle messages of a reconnaissance.
constexpr int32_t BattleWonMessage = 23, BattleLostMessage = 24, BattleDrawMessage = 25;
constexpr int32_t ReconMissionMessage = 200, ReconCounterMessage = 201;
// The regions of the first turn's battles, and where Ardenia's army and airships stand.
constexpr int32_t Valmeuse = 1, Montbrume = 3, CorlayBight = 14;
// The two nations' airships as the air battle reports name them.
constexpr const char* ArdAirship = "Royal Aerostat";
constexpr const char* VolAirship = "Imperial Airship";

// One battle of the demo: its region and the two stacks that meet there.
struct DemoBattle {
  int32_t region;
  const char* ardStack;
  const char* volStack;
};
const DemoBattle DemoBattles[] = {{Montbrume, "ARD Pass Garrison", "VOL Mountain Corps"},
                                  {CorlayBight, "ARD Coast Squadron", "VOL Raiding Squadron"}};

class HostedBattlesTest : public testing::HostedDemoGameTest {
 protected:
  HostedBattlesTest() {
    // The battle channel writes into the test's own folder.
    LogFileNames[ChannelBattle] = BattleLogFile();
    platform::ForceFolders(Temp.Root + "Logs");
  }
  ~HostedBattlesTest() override { LogFileNames[ChannelBattle].clear(); }

  std::string BattleLogFile() const { return Temp.Root + "Logs\\!BattleLog.txt"; }
  std::string BattleLogText() const {
    std::string text;
    platform::ReadWholeFile(platform::NativePath(BattleLogFile()), text);
    return text;
  }

  // Hosts the turn as HostTurn does, and hands the game to the watch after
  // each step of the turn: the regions' battle items live in the game from
  // one battle to the next and are not saved.
  bool HostTurnWatching(const std::string& relative, const std::function<void(TGameSim&)>& watch) {
    if (OthersGiveTheirOrders) GiveTheOthersTheirOrders(relative);
    THostingHold hold;
    if (!hold.Take(Saved(relative))) {
      refusal = hold.Refusal();
      return false;
    }
    TGameSim& sim = CreateGameSim();
    bool hosted = false;
    if (sim.OnLoadGame_FilePicked(Saved(relative))) {
      sim.OnEndTurn();
      const bool started = sim.Host->Processing;
      do {
        sim.Host->MakeStep();
        watch(sim);
      } while (sim.Host->Processing);
      hosted = started && !sim.Host->Aborted;
    }
    FreeGameSim();
    return hosted;
  }

  // Reads a game file of the folder and hands the game to the check.
  void InspectGameFile(const std::string& relative, const std::function<void(TGameSim&)>& check) {
    TGameSim& sim = CreateGameSim();
    const bool loaded = sim.OnLoadGame_FilePicked(Saved(relative));
    EXPECT_TRUE(loaded) << relative;
    if (loaded) check(sim);
    FreeGameSim();
  }

  // The faction's messages of the kinds given, in the region given (any region for -1).
  static std::vector<const TGameEvent*> Messages(const TFaction& faction, std::initializer_list<int32_t> kinds,
                                                 int32_t region = -1) {
    std::vector<const TGameEvent*> found;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const TGameEvent* event = faction.Events->GetEvent(i);
      if (region >= 0 && event->RegionUID != region) continue;
      for (int32_t kind : kinds)
        if (event->EventType == kind) found.push_back(event);
    }
    return found;
  }

  // The faction's stack of that name; nullptr when it has none.
  static const TGroup* StackNamed(const TFaction& faction, const std::string& name) {
    for (const TGroup* group : faction.Groups())
      if (group->GetName() == name) return group;
    return nullptr;
  }

  // Every file of the game folder with its text; a zipped game file is read
  // as its lines, since an archive's own bytes carry the time it was made.
  FolderContent GameFolderText() {
    FolderContent content;
    const std::string folder = Saved(DemoGameName);
    for (const std::string& path : platform::ListFilesRecursive(folder, "*")) {
      std::string bytes;
      EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
      if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K') {
        TextLines lines;
        EXPECT_TRUE(LoadGameFileLines(path, lines)) << path;
        bytes.clear();
        for (const std::string& line : lines) bytes += line + "\r\n";
      }
      content[path.substr(folder.size())] = bytes;
    }
    return content;
  }
};

// The result a battle message tells its faction, as the battle summary holds it.
int32_t ResultOf(int32_t kind) { return kind == BattleWonMessage ? 1 : kind == BattleLostMessage ? -1 : 0; }
// The message the enemy gets for the same battle.
int32_t EnemyKindOf(int32_t kind) {
  return kind == BattleWonMessage ? BattleLostMessage : kind == BattleLostMessage ? BattleWonMessage : kind;
}

// The Volskayan corps storms the pass fort of Montbrume and two squadrons
// meet in the bight of Corlay: the daily battle step fights both. The
// battle channel holds their trace, each region keeps one battle item per
// side with its summary, each side's turn file holds its won, lost or drawn
// message with the summary, the other side's the opposite one, and both
// sides' stacks have lost hits. The enemy's airships in reach support the
// storm of the fort.
TEST_F(HostedBattlesTest, TheFirstTurnsBattlesAreFoughtThroughTheDailyBattleStep) {
  CopyDemoGame();
  // The stacks' hits before the turn, by name.
  std::map<std::string, int32_t> hitsBefore;
  InspectGameFile(testing::DemoHostFile, [&hitsBefore](TGameSim& sim) {
    for (const DemoBattle& battle : DemoBattles)
      for (const auto& [tag, name] : {std::pair{"ARD", battle.ardStack}, std::pair{"VOL", battle.volStack}}) {
        const TGroup* stack = StackNamed(*sim.FindFactionByTag(tag), name);
        ASSERT_NE(stack, nullptr) << name;
        EXPECT_EQ(stack->StartSubSpace, battle.region);
        hitsBefore[name] = stack->GetTotalHits(false);
      }
  });

  // The battle items of each region, as the first day's battle leaves them.
  // The replay recorder empties them once the day's shots are taken: the
  // watch reads them between days while no replay is recorded.
  inoReplay = false;
  std::map<int32_t, std::vector<TBattleItem>> items;
  int32_t ardeniaUID = -1, volskayaUID = -1;
  ASSERT_TRUE(HostTurnWatching(DemoTurnFile, [&](TGameSim& sim) {
    ardeniaUID = sim.FindFactionByTag("ARD")->UID;
    volskayaUID = sim.FindFactionByTag("VOL")->UID;
    for (const DemoBattle& battle : DemoBattles)
      if (const TRegionCmn* common = sim.RegionCmns->Get(battle.region); common && !common->Battles.empty())
        items.try_emplace(battle.region, common->Battles);
  })) << refusal;
  // The storm of the pass fort is fought for any draw; whether the squadrons in the bight close with each other
  // hangs on the draws of the turn, and a fight with no side engaged leaves no items, messages or losses.
  ASSERT_FALSE(items[Montbrume].empty()) << "the storm of Montbrume was not fought";
  for (const DemoBattle& battle : DemoBattles) {
    SCOPED_TRACE(battle.region);
    if (battle.region != Montbrume && items[battle.region].empty()) continue;
    ASSERT_EQ(items[battle.region].size(), 2u) << "one battle item per side";
    std::vector<int32_t> sides;
    for (const TBattleItem& item : items[battle.region]) {
      sides.push_back(item.FactionUID);
      TBattleSummary summary;
      EXPECT_TRUE(summary.UnSerialize(item.Summary)) << item.Summary;
      EXPECT_EQ(summary.RegionUID, battle.region);
    }
    EXPECT_NE(std::find(sides.begin(), sides.end(), ardeniaUID), sides.end());
    EXPECT_NE(std::find(sides.begin(), sides.end(), volskayaUID), sides.end());
  }

  const std::string log = BattleLogText();
  ASSERT_FALSE(log.empty()) << "the battle channel's file is written";
  for (const char* line : {"Battle in 3 Montbrume Day: 1 Round: 0", "Battle in 14 Corlay Bight Day: 1 Round: 0",
                           "<<<-----START----->>>"})
    EXPECT_NE(log.find(line), std::string::npos) << line;

  // Each side's turn file: the messages of both battles, and its stacks' losses.
  std::map<int32_t, int32_t> ardKinds;
  for (const char* tag : {"ARD", "VOL"}) {
    SCOPED_TRACE(tag);
    const bool ard = std::string(tag) == "ARD";
    InspectGameFile(std::string("Demo\\Demo~") + tag + ".trn", [&](TGameSim& sim) {
      const TFaction* faction = sim.FindFactionByTag(tag);
      const TFaction* enemy = sim.FindFactionByTag(ard ? "VOL" : "ARD");
      ASSERT_NE(faction, nullptr);
      ASSERT_NE(enemy, nullptr);
      // Volskaya's airships at Kamenskoy are in reach of Montbrume: the
      // garrison is told of the enemy's air support over it.
      if (ard) {
        int32_t support = 0;
        for (int32_t i = 0; i < faction->Events->Count(); ++i) {
          const TGameEvent* event = faction->Events->GetEvent(i);
          if (event->RegionUID == Montbrume && event->Title.rfind("strTacS_MessageOpp", 0) == 0) {
            ++support;
            EXPECT_EQ(event->Param1, "Montbrume");
          }
        }
        EXPECT_GE(support, 1) << "no air support over Montbrume";
      }
      for (const DemoBattle& battle : DemoBattles) {
        SCOPED_TRACE(battle.region);
        if (items[battle.region].empty()) continue;
        const auto messages =
            Messages(*faction, {BattleWonMessage, BattleLostMessage, BattleDrawMessage}, battle.region);
        // The first day's battle; an assault called off may leave the sides fighting on a later day too.
        ASSERT_GE(messages.size(), 1u);
        const TGameEvent& message = *messages[0];
        EXPECT_EQ(message.OtherFactionUID, enemy->UID);
        TBattleSummary summary;
        ASSERT_TRUE(summary.UnSerialize(message.Attachment)) << message.Attachment;
        EXPECT_EQ(summary.RegionUID, battle.region);
        EXPECT_EQ(summary.Result, ResultOf(message.EventType));
        // The other side's message tells the opposite outcome.
        if (ard)
          ardKinds[battle.region] = message.EventType;
        else
          EXPECT_EQ(message.EventType, EnemyKindOf(ardKinds[battle.region]));
        const char* name = ard ? battle.ardStack : battle.volStack;
        const TGroup* stack = StackNamed(*faction, name);
        const int32_t hitsAfter = stack ? stack->GetTotalHits(false) : 0;
        EXPECT_LT(hitsAfter, hitsBefore[name]) << name << " lost hits in the battle";
      }
    });
  }
}

// Hosting the same turn of the same files again gives the same game files,
// byte for byte, and the same battle trace.
TEST_F(HostedBattlesTest, HostingTheTurnAgainGivesTheSameBytes) {
  const auto hostOnce = [this](std::string& log) {
    CopyDemoGame();
    EXPECT_TRUE(HostTurn(DemoTurnFile)) << refusal;
    FolderContent files = GameFolderText();
    log = BattleLogText();
    EXPECT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));
    return files;
  };
  std::string firstLog, secondLog;
  const FolderContent first = hostOnce(firstLog);
  const FolderContent second = hostOnce(secondLog);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(testing::FirstDifference(first, second), "");
  ASSERT_NE(firstLog.find("Battle in 3 Montbrume"), std::string::npos);
  EXPECT_TRUE(firstLog == secondLog) << "the battle trace differs";
}

// Volskaya's airships at Kamenskoy scout the strongest Ardenian force in
// their reach, the army at Valmeuse, where Ardenia's airships rise against
// them: the turn's reconnaissance fights an air battle over Valmeuse. Its
// report is a "#CoRe#" text in a message to each side, which the host file
// and each side's turn file keep and give back whole, with the planes of
// both sides in their lists.
TEST_F(HostedBattlesTest, TheReconnaissanceFightsAnAirBattleWhoseReportSurvivesSaveAndLoad) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  std::map<std::string, std::string> hostReports;
  InspectHostFile([&hostReports](TGameSim& sim) {
    for (const char* tag : {"ARD", "VOL"}) {
      SCOPED_TRACE(tag);
      const bool ard = std::string(tag) == "ARD";
      const TFaction* faction = sim.FindFactionByTag(tag);
      ASSERT_NE(faction, nullptr);
      const auto reports = Messages(*faction, {ReconMissionMessage, ReconCounterMessage});
      ASSERT_EQ(reports.size(), 1u);
      const TGameEvent& event = *reports[0];
      EXPECT_EQ(event.RegionUID, Valmeuse);
      EXPECT_EQ(event.OtherFactionUID, sim.FindFactionByTag(ard ? "VOL" : "ARD")->UID);
      ASSERT_EQ(event.Attachment.rfind("#CoRe#", 0), 0u) << event.Attachment;
      TComplexReport report;
      report.FromText(event.Attachment);
      EXPECT_EQ(report.ToText(), event.Attachment) << "read back, the report writes the same text";
      // The planes at the start: the faction's own two, then the enemy's two.
      ASSERT_EQ(report.Planes[0].size(), 2u);
      ASSERT_EQ(report.Planes[1].size(), 2u);
      EXPECT_EQ(report.Planes[0][0].Name, ard ? ArdAirship : VolAirship);
      EXPECT_EQ(report.Planes[1][0].Name, ard ? VolAirship : ArdAirship);
      hostReports[tag] = event.Attachment;
    }
  });
  // Each side's turn file carries the same report.
  for (const char* tag : {"ARD", "VOL"}) {
    SCOPED_TRACE(tag);
    InspectGameFile(std::string("Demo\\Demo~") + tag + ".trn", [&](TGameSim& sim) {
      const TFaction* faction = sim.FindFactionByTag(tag);
      ASSERT_NE(faction, nullptr);
      const auto reports = Messages(*faction, {ReconMissionMessage, ReconCounterMessage});
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0]->Attachment, hostReports[tag]);
    });
  }
}

}  // namespace
}  // namespace tolk
