// Tests of a faction's history: figures per turn and year, the purge by faction kind, the running tables and the "#FacHis#" text, also through the faction block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/save_blocks.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "faction_fixture.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;
using testing::FactionTest;

// A game that started at turn 5 with four turns a year.
class FactionHistoryTest : public FactionTest {
 protected:
  static constexpr int32_t Start = 5, PerYear = 4;

  FactionHistoryTest() {
    links_.GameStartTurn = [] { return Start; };
    links_.GameTurnsPerYear = [] { return PerYear; };
    SetFactionGameLinkOverrides(&links_);
    faction_ = AddFaction(0);
  }
  ~FactionHistoryTest() override { SetFactionGameLinkOverrides(nullptr); }

  TFactionHistory& History() { return *faction_->History; }

  TFactionGameLinkOverrides links_;
  TFaction* faction_ = nullptr;
};

TEST_F(FactionHistoryTest, AmountsAddUpInTheTurnAndInItsYear) {
  History().SetOverTurnsData(7, 10, 5);
  History().SetOverTurnsData(7, 10, 5);
  EXPECT_EQ(History().GetTurnData(7, 10), 10);
  EXPECT_EQ(History().GetYearData(7, 10), 10);
  // Turn 10 is the sixth turn of the game, in its second year with turns 9 to 12.
  ASSERT_EQ(History().TurnData().size(), 6u);
  ASSERT_EQ(History().YearData().size(), 2u);
  EXPECT_EQ(History().YearData()[1]->GetValue(7), 10);
  EXPECT_EQ(History().YearData()[0], nullptr);

  History().SetOverTurnsData(7, 12, 3);
  History().SetOverTurnsData(7, 13, 4);
  EXPECT_EQ(History().GetYearData(7, 12), 13);
  EXPECT_EQ(History().GetYearData(7, 13), 4);
  EXPECT_EQ(History().GetTurnData(7, 11), 0);
  EXPECT_EQ(History().GetTurnData(8, 10), 0);

  // A negative amount is added like any other; the key stays.
  History().SetOverTurnsData(9, 13, -6);
  History().SetOverTurnsData(9, 13, 6);
  EXPECT_EQ(History().GetTurnData(9, 13), 0);
  EXPECT_TRUE(History().TurnData()[8]->HasKey(9));

  // Outside the history: before the start turn, and after the last turn kept.
  EXPECT_EQ(History().GetTurnData(7, Start - 1), 0);
  EXPECT_EQ(History().GetTurnData(7, 400), 0);
}

// Each faction kind keeps its last T turns and Y years: the entry of turn
// index i - T goes, the one after it stays.
TEST_F(FactionHistoryTest, ThePurgeKeepsTheTurnsAndYearsOfTheFactionKind) {
  const struct {
    int32_t kind, keptTurns, keptYears;
  } kinds[] = {{0, 120, 100}, {1, 24, 20}, {2, 24, 20}, {3, 1, 10}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    faction_->SetFactionKind(k.kind);
    History().ClearArrays();
    const int32_t last = Start + k.keptTurns + 10;
    for (int32_t turn = Start; turn < last; ++turn) History().SetOverTurnsData(1, turn, turn);
    EXPECT_EQ(History().GetTurnData(1, last - 1), last - 1);
    History().SetOverTurnsData(1, last, last);
    // Index last - Start; entries up to index last - Start - T are freed.
    const int32_t firstKept = last - k.keptTurns + 1;
    EXPECT_EQ(History().GetTurnData(1, firstKept - 1), 0);
    EXPECT_EQ(History().GetTurnData(1, firstKept), firstKept);
    EXPECT_EQ(History().GetTurnData(1, last), last);
    EXPECT_EQ(History().TurnData()[0], nullptr);
  }
}

TEST_F(FactionHistoryTest, AKindZeroFactionAtStartPlus130KeepsTheTurnsFromStartPlus11) {
  faction_->SetFactionKind(0);
  for (int32_t turn = Start; turn <= Start + 130; ++turn) History().SetOverTurnsData(3, turn, 1);
  for (int32_t turn = Start; turn <= Start + 10; ++turn) EXPECT_EQ(History().GetTurnData(3, turn), 0) << turn;
  for (int32_t turn = Start + 11; turn <= Start + 130; ++turn) EXPECT_EQ(History().GetTurnData(3, turn), 1) << turn;
}

TEST_F(FactionHistoryTest, YearsArePurgedByTheYearsTheKindKeeps) {
  links_.GameTurnsPerYear = [] { return 1; };
  faction_->SetFactionKind(3);
  for (int32_t turn = Start; turn <= Start + 12; ++turn) History().SetOverTurnsData(2, turn, 1);
  // Year index 12: years 0 to 2 go, year 3 stays.
  EXPECT_EQ(History().YearData()[2], nullptr);
  ASSERT_NE(History().YearData()[3], nullptr);
  EXPECT_EQ(History().GetYearData(2, Start + 3), 1);
}

// With one turn a year the years are the turns: each kind keeps its last Y
// years, the year of index j - Y goes and the one after it stays.
TEST_F(FactionHistoryTest, EachKindKeepsItsYears) {
  links_.GameTurnsPerYear = [] { return 1; };
  const struct {
    int32_t kind, keptYears;
  } kinds[] = {{0, 100}, {1, 20}, {2, 20}, {3, 10}, {7, 10}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    faction_->SetFactionKind(k.kind);
    History().ClearArrays();
    const int32_t last = Start + k.keptYears + 5;
    for (int32_t turn = Start; turn <= last; ++turn) History().SetOverTurnsData(4, turn, 1);
    const int32_t firstKept = last - k.keptYears + 1;
    EXPECT_EQ(History().GetYearData(4, firstKept - 1), 0);
    EXPECT_EQ(History().GetYearData(4, firstKept), 1);
  }
}

TEST_F(FactionHistoryTest, ATurnFarBeyondTheGameIsRefusedWithoutGrowingTheHistory) {
  History().SetOverTurnsData(1, 2000000000, 1);
  History().SetOverTurnsData(1, Start - 3, 1);
  EXPECT_TRUE(History().TurnData().empty());
  EXPECT_EQ(CountLogLinesWith({"THost.TFactionHistory.SetOverTurnsData", "DataUID:", "Turn:", "2000000000"}), 1);
}

TEST_F(FactionHistoryTest, RunningTablesAddByFamilyAndByNameWhateverTheCase) {
  History().AddFamilyTotal(21, 4);
  History().AddFamilyTotal(21, 3);
  History().AddFamilyTotal2(21, 9);
  History().AddNameTotal("Hussar Guard|Lancers of the Crown|", 2);
  History().AddNameTotal("hussars|HUSSAR", 5);
  History().AddNameTotal2("Hussar", 1);
  EXPECT_EQ(History().GetFamilyTotal(21), 7);
  EXPECT_EQ(History().FamilyTotals2.GetValue(21), 9);
  EXPECT_EQ(History().GetNameTotal("hussar"), 7);
  EXPECT_EQ(History().GetNameTotal("Hussars"), 5);
  EXPECT_EQ(History().GetNameTotal("Lancers"), 2);
  EXPECT_EQ(History().GetNameTotal("Guard"), 0);
  EXPECT_EQ(History().GetNameTotal2("HUSSAR"), 1);
  History().ClearTurnTotals();
  EXPECT_EQ(History().GetFamilyTotal(21), 0);
  EXPECT_EQ(History().GetNameTotal("Hussar"), 0);
}

TEST_F(FactionHistoryTest, WithoutTurnDataTheTextEndsAfterItsFourthAmpersand) {
  EXPECT_EQ(History().Serialize(), "NULL&NULL&NULL&NULL&");
  History().AddFamilyTotal(21, 4);
  History().AddNameTotal("Hussar", 2);
  History().AddNameTotal("R&D", 1);  // "&" would split the text
  EXPECT_EQ(History().Serialize(), "21|4|&NULL&2|Hussar|1|R/D|&NULL&");
}

TEST_F(FactionHistoryTest, TheTextHoldsTheYearsAndTurnsAndReadsBack) {
  History().AddFamilyTotal2(3, 8);
  History().SetOverTurnsData(1050, Start, 12);
  History().SetOverTurnsData(1050, Start + 2, 14);
  History().SetOverTurnsData(1104, Start + 2, -3);
  const std::string text = History().Serialize();
  EXPECT_EQ(text,
            "NULL&3|8|&NULL&NULL&#FacHis#1050|26|1104|-3|&#FacHis#1050|12|&NULL&1050|14|1104|-3|&#FacHis#");

  TFaction* other = AddFaction(1);
  other->History->SetOverTurnsData(77, Start + 40, 1);  // replaced by what is read
  ASSERT_TRUE(other->History->UnSerialize(text));
  EXPECT_EQ(other->History->GetTurnData(1050, Start + 2), 14);
  EXPECT_EQ(other->History->GetTurnData(1104, Start + 2), -3);
  EXPECT_EQ(other->History->GetTurnData(1050, Start + 1), 0);
  EXPECT_EQ(other->History->GetYearData(1050, Start + 3), 26);
  EXPECT_EQ(other->History->GetTurnData(77, Start + 40), 0);
  EXPECT_EQ(other->History->FamilyTotals2.GetValue(3), 8);
  EXPECT_EQ(other->History->Serialize(), text);

  // A short text without the arrays leaves them as they are.
  ASSERT_TRUE(other->History->UnSerialize("1|2|&NULL&"));
  EXPECT_EQ(other->History->GetTurnData(1050, Start + 2), 14);
}

TEST_F(FactionHistoryTest, TheHistoryTravelsInTheFactionBlock) {
  History().SetOverTurnsData(1075, Start + 1, 33);
  History().AddNameTotal("Hussar", 2);
  TextLines lines;
  ASSERT_TRUE(faction_->Serialize(lines, TFactionBlockContext{}));
  // Line 1 is the tag, 60 integers follow, then the texts.
  EXPECT_EQ(Trim(lines[61 + TFaction::TextHistory]),
            "NULL&NULL&2|Hussar|&NULL&#FacHis#1075|33|&#FacHis#NULL&1075|33|&#FacHis#");
  ResetGameFactions();
  TFaction* read = GameFactions().ReadFaction(lines, TFactionBlockContext{});
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->History->GetTurnData(1075, Start + 1), 33);
  EXPECT_EQ(read->History->GetNameTotal("hussar"), 2);
}

}  // namespace
}  // namespace tolk
