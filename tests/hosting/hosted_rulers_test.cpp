// Tests of the rulers and modifier groups of the demo game across a hosted turn: kept in the files, the table rebuilt from them.
#include <gtest/gtest.h>

#include <string>

#include "diplomacy/ruler_list.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_demo_fixture.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoHostFile;
using testing::DemoTurnFile;

class HostedRulersTest : public testing::HostedDemoGameTest {
 protected:
  // Reads a game file of the test's Saves folder into a new game root.
  TGameSim& Load(const std::string& relative, int32_t dataType) {
    TextLines lines;
    EXPECT_TRUE(LoadGameFileLines(Saved(relative), lines));
    TGameSim& sim = CreateGameSim();
    sim.DataType = dataType;
    sim.GameFile = Saved(relative);
    EXPECT_TRUE(sim.UnSerialize(lines));
    return sim;
  }
};

TEST_F(HostedRulersTest, AHostedTurnKeepsTheRulersAndTheirGroups) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  EXPECT_EQ(CountLogLines("Unable to unserialize the Ruler Item"), 0);
  // Every rule that read the table read a cell of it, and the ratings are real.
  EXPECT_EQ(CountLogLines("Faction Modifier outside the table"), 0);
  EXPECT_EQ(CountLogLines("Rating is not built yet"), 0);
  EXPECT_EQ(CountLogLines("FM_GetFacModValue is not built yet"), 0);

  TGameSim& sim = Load(DemoHostFile, DataTypeHost);
  const struct {
    const char* Tag;
    const char* Head;
    const char* Groups;
    int32_t Imperialism;
  } expected[] = {// Public schools, mastered by the great powers in the first turn, add
                  // public schooling (group 4) after the society group (6) and
                  // their rulers' groups.
                  {"ARD", "Aldric the Fourth", "6|0|4|", 7},
                  {"VOL", "Dmitran the Second", "6|5|0|1|4|", 9},
                  {"MAR", "Aurelio Castrani", "6|4|", 9},
                  {"CMN", "Military Junta", "", 6}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.Tag);
    const TFaction* faction = sim.FindFactionByTag(e.Tag);
    ASSERT_NE(faction, nullptr);
    ASSERT_EQ(faction->Rulers->Count(), 2);
    EXPECT_EQ(faction->Rulers->GetByPosition(0)->Name, e.Head);
    EXPECT_EQ(faction->ModifierGroups.WriteToStr(), e.Groups);
    EXPECT_EQ(faction->GetImperialismRating(), e.Imperialism);
  }
  // The table is rebuilt from the groups read.
  EXPECT_EQ(sim.FindFactionByTag("VOL")->FM_GetFacModValue(115), 25);
  EXPECT_EQ(sim.FindFactionByTag("ARD")->FM_GetFacModValue(15, 11), 10);
  FreeGameSim();

  // Each faction's turn file carries its own rulers.
  TGameSim& volskia = Load("Demo\\Demo~VOL.trn", DataTypeTurn);
  const TFaction* own = volskia.FindFactionByTag("VOL");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Rulers->Count(), 2);
  EXPECT_EQ(own->FM_GetFacModValue(116, 3), -10);
  FreeGameSim();
}

}  // namespace
}  // namespace tolk
