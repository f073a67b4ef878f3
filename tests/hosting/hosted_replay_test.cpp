// Tests of the replays of a hosted demo turn: one file per nation played by a person, read back equal plain and zipped, with the base shot, a shot a day and the battles each nation saw.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/file_utils.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/replay.h"
#include "hosted_demo_fixture.h"
#include "hosting/host_file_links.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

// The pass fort of Montbrume, which Volkmark storms on the demo's first turn.
constexpr int32_t HostedReplayMontbrume = 3;

class HostedReplayTest : public testing::HostedDemoGameTest {
 protected:
  ~HostedReplayTest() override {
    ResetRecordedReplays();
    UseZip = false;
  }

  // The replay of a nation in the game folder.
  std::string ReplayOf(const std::string& fileID) const { return Saved("Demo\\Replay_" + fileID + ".rpl"); }

  static bool SawBattleAt(const TReplay& replay, int32_t regionUID) {
    for (int32_t i = 0; i < replay.Count(); ++i)
      if (replay.Get(i)->BattleSummaries.FindByRegion(regionUID)) return true;
    return false;
  }
};

// One hosted turn of the demo game (its three nations, Ardenia, Volkmark and
// Marvalle, are all played by persons) writes one replay per nation played
// by a person and none for the others; each reads back equal, with the base
// shot at day -1 and one shot a day up to the turn's last day; written again
// zipped it reads back the same. The storm of Montbrume reaches the replays
// of both nations that fight it, not only the first one recorded.
TEST_F(HostedReplayTest, AHostedTurnWritesOneReplayPerPersonsNation) {
  ASSERT_TRUE(inoReplay) << "the demo's options record replays";
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  struct Recorded {
    std::string fileID;
    int32_t defUID;
    bool person;
  };
  std::vector<Recorded> nations;
  InspectHostFile([&](TGameSim&) {
    TFactions& factions = GameFactions();
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction& faction = *factions.GetFaction(f);
      nations.push_back({faction.GetFactionFileID(), faction.DefUID, faction.IsInGame() && !faction.IsAIControlled()});
    }
  });
  int32_t persons = 0;
  for (const Recorded& nation : nations) {
    SCOPED_TRACE(nation.fileID);
    const std::string file = ReplayOf(nation.fileID);
    ASSERT_EQ(platform::FileExists(file), nation.person);
    if (!nation.person) continue;
    ++persons;
    TReplay replay(nullptr);
    ASSERT_TRUE(replay.Load(file));
    EXPECT_TRUE(replay.Infos->Valid);
    EXPECT_EQ(replay.Infos->FactionDefUID, nation.defUID);
    EXPECT_EQ(replay.Infos->Turn, turnAfter - 1);
    // Dated by the turn's first game day, not the clock: hosting the turn
    // again must write the same bytes.
    EXPECT_EQ(replay.Infos->RecordDate, ReplayRecordDate(turnAfter - 1));
    EXPECT_LT(replay.Infos->RecordDate, 0) << "the demo's turns are in the 1850s";
    ASSERT_EQ(replay.Count(), DaysPerTurn);
    EXPECT_EQ(replay.BaseItem->Day, -1);
    for (int32_t day = 1; day <= DaysPerTurn; ++day) EXPECT_EQ(replay.Get(day - 1)->Day, day);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(file, bytes));
    EXPECT_EQ(replay.SaveToBytes(), bytes) << "read back equal";
    // The same replay zipped.
    UseZip = true;
    const std::string zipped = Saved("Demo\\Zipped_" + nation.fileID + ".rpl");
    ASSERT_TRUE(replay.Save(zipped));
    UseZip = false;
    TReplay unzipped(nullptr);
    ASSERT_TRUE(unzipped.Load(zipped));
    EXPECT_EQ(unzipped.SaveToBytes(), bytes);
    EXPECT_FALSE(platform::FileExists(ZipTempName(zipped)));
    if (nation.fileID == "ARD" || nation.fileID == "VOL") {
      EXPECT_TRUE(SawBattleAt(replay, HostedReplayMontbrume)) << "both nations fight at Montbrume";
    }
  }
  EXPECT_EQ(persons, 3);
  EXPECT_TRUE(RecordedReplays().empty());
}

// The day's shots are packed into their files' bytes before the next turn's files are written, which hold a whole
// game's text beside the game; the replays are written all the same.
TEST_F(HostedReplayTest, TheShotsArePackedBeforeTheFilesAreWritten) {
  ASSERT_TRUE(inoReplay) << "the demo's options record replays";
  CopyDemoGame();
  std::vector<size_t> recordedWhileWriting;
  std::vector<bool> packedWhileWriting;
  host_links::THostFileLinkOverrides links;
  links.GameSerialize = [&](std::string& text, TFaction* viewing, bool fullView) {
    recordedWhileWriting.push_back(RecordedReplays().size());
    for (const auto& replay : RecordedReplays()) packedWhileWriting.push_back(replay->IsPacked() && replay->Count() == 0);
    host_links::SetHostFileLinkOverrides(nullptr);
    const bool written = host_links::GameSerialize(text, viewing, fullView);
    host_links::SetHostFileLinkOverrides(&links);
    return written;
  };
  host_links::SetHostFileLinkOverrides(&links);
  const bool hosted = HostTurn(DemoTurnFile);
  host_links::SetHostFileLinkOverrides(nullptr);
  ASSERT_TRUE(hosted) << refusal;
  ASSERT_FALSE(recordedWhileWriting.empty());
  for (const size_t count : recordedWhileWriting) EXPECT_EQ(count, 3u);
  for (const bool packed : packedWhileWriting) EXPECT_TRUE(packed);
  TReplay replay(nullptr);
  ASSERT_TRUE(replay.Load(ReplayOf("ARD")));
  EXPECT_EQ(replay.Count(), DaysPerTurn);
}

}  // namespace
}  // namespace tolk
