// Tests of date texts, the game calendar and turn numbers.
#include "core/dates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/log.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Checks the reading of date texts and the conversion between dates and turns. All of it depends
// on globals: SetCalendar sets TurnsPerYear and DaysPerTurn, YearFirstTurn gives the year turns
// count from, and FullDebug decides whether wrong lengths are logged. The fixture restores them
// before and after each test. DateToTurn is first fixed by worked cases, and TurnToDate is then
// checked against it.
class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }
  static void Restore() {
    FullDebug = false;
    YearFirstTurn = 0;
    TurnsPerYear = 12;
    DaysPerTurn = 30;
  }
  testing::ServiceScope services;
};

TEST_F(DatesTest, CalendarStartsMonthly) {
  // The values of a fresh process, before any game sets them.
  EXPECT_EQ(TurnsPerYear, 12);
  EXPECT_EQ(DaysPerTurn, 30);
}

TEST_F(DatesTest, SetCalendar) {
  struct Case {
    int32_t asked, turnsPerYear, daysPerTurn;
  };
  // Zero and negative requests fall back to 12 turns. The days match 360 / turns cut to a whole
  // number, so 360 / 48 = 7.5 gives 7, but they stop at 90 for 2 and 1 turns.
  const Case cases[] = {{0, 12, 30},  {-3, 12, 30}, {4, 4, 90},   {12, 12, 30},
                        {24, 24, 15}, {48, 48, 7},  {2, 2, 90},   {1, 1, 90}};
  for (const Case& c : cases) {
    SetCalendar(c.asked);
    EXPECT_EQ(TurnsPerYear, c.turnsPerYear) << c.asked;
    EXPECT_EQ(DaysPerTurn, c.daysPerTurn) << c.asked;
  }
}

TEST_F(DatesTest, DayFirstDates) {
  struct Case {
    const char* text;
    bool french;
    const char* normalized;
  };
  const Case cases[] = {
      {"25.12.1914", false, "1914/12/25"},  // points become slashes first
      {"25/12/1914", true, "1914/12/25"},
      {"1914/12/25", false, "1914/12/25"},
      {"1914.12.25", false, "1914.12.25"},  // year first with points: unchanged, points kept
      {"5.12.1914", false, "5.12.1914"},
      {"25/12/19145", false, "25/12/19145"},
      {"", false, ""},
      {"2512/19/14", false, "2512/19/14"},
      {"25-12/1914", false, "25-12/1914"},
      {"25/12.1914", true, "1914/12/25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsFrenchDate(c.text), c.french);
    EXPECT_EQ(NormalizeDate(c.text), c.normalized);
  }
  EXPECT_EQ(FrenchToIsoDate("25/12/1914"), "1914/12/25");
  // Only the length is checked, and the pieces move by position: the last four characters, the
  // middle "-cd:" unchanged, then the first two.
  EXPECT_EQ(FrenchToIsoDate("ab-cd:efgh"), "efgh-cd:ab");
  EXPECT_EQ(FrenchToIsoDate("1/2/1914"), "1/2/1914");
  EXPECT_EQ(CountLogLines("wrong date length"), 0);  // reported only in full-debug mode
}

TEST_F(DatesTest, WrongLengthsAreReportedInFullDebugMode) {
  FullDebug = true;
  EXPECT_FALSE(IsFrenchDate("1/2/1914"));
  EXPECT_EQ(CountLogLines("UGlobProc.IsFrenchDate"), 1);
  EXPECT_EQ(FrenchToIsoDate("1/2/1914"), "1/2/1914");
  EXPECT_EQ(DateToTurn("1914/1/2"), 1);
  // Two lines although DateToTurn is called once: FrenchToIsoDate reports under this name as well.
  // With the line of IsFrenchDate that makes the three errors counted below.
  EXPECT_EQ(CountLogLines("UGlobProc.DateToTurn"), 2);
  EXPECT_EQ(CountLogLines("wrong date length (expected 10) 1914/1/2"), 1);
  EXPECT_EQ(CountLogLines("[Error    ]"), 3);
  EXPECT_EQ(services.Termination.Requests, 0);
}

TEST_F(DatesTest, DateToTurn) {
  struct Case {
    int32_t turnsPerYear, yearFirstTurn;
    const char* date;
    int32_t turn;
  };
  // Months count 30 days, and halves round to the even number. The weekly calendar has four turns
  // a month, and days after the 28th stay in the fourth: 1915/12/30 is 48 + 11 * 4 + 4 = 96. A
  // text of the wrong length gives turn 1.
  const Case cases[] = {
      {12, 1914, "1915/03/10", 14},  // Round(70 / 30) + 12
      {12, 1914, "1914/01/01", 0},
      {12, 1914, "1914/01/15", 0},   // 15 / 30 is a half: to the even 0
      {12, 1914, "1914/01/16", 1},
      {12, 1914, "1914/02/15", 2},   // 45 / 30 = 1.5: to 2
      {12, 1914, "1914/03/15", 2},   // 75 / 30 = 2.5: to 2
      {12, 1914, "1914/12/30", 12},
      {12, 1914, "1913/12/30", 0},
      {12, 1914, "1914/1/16", 1},    // wrong length
      {12, 1914, "", 1},
      {12, 0, "0001/01/16", 13},
      {48, 1914, "1914/01/01", 1},   // weekly
      {48, 1914, "1914/01/07", 1},
      {48, 1914, "1914/01/08", 2},
      {48, 1914, "1914/01/21", 3},
      {48, 1914, "1914/01/22", 4},
      {48, 1914, "1914/01/30", 4},
      {48, 1914, "1914/02/01", 5},
      {48, 1914, "1915/12/30", 96},
      {4, 1914, "1914/02/15", 0},    // 45 / 90 is a half: to 0
      {4, 1914, "1914/02/16", 1},
      {4, 1916, "1917/07/01", 6},    // 181 / 90 rounds to 2, plus 4
      {24, 1914, "1914/01/08", 1},   // 8 / 15 rounds to 1
      {12, 1914, "abcd/01/16", 1 - 1914 * 12},  // unreadable fields count as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.date << " turns " << c.turnsPerYear << " from " << c.yearFirstTurn);
    SetCalendar(c.turnsPerYear);
    YearFirstTurn = c.yearFirstTurn;
    EXPECT_EQ(DateToTurn(c.date), c.turn);
  }
}

// With zero or fewer days the turns come out as with 30: 16 / 30 rounds to 1 and 70 / 30 to 2.
TEST_F(DatesTest, ZeroDaysPerTurnDividesByNothing) {
  YearFirstTurn = 1914;
  DaysPerTurn = 0;
  EXPECT_EQ(DateToTurn("1914/01/16"), 1);
  DaysPerTurn = -4;
  EXPECT_EQ(DateToTurn("1914/03/10"), 2);
}

TEST_F(DatesTest, TurnToDateRoundTrips) {
  for (int32_t turnsPerYear : {4, 12, 24, 48}) {
    for (int32_t yearFirstTurn : {1914, 0, 1}) {
      SCOPED_TRACE(::testing::Message() << "turns " << turnsPerYear << " from " << yearFirstTurn);
      SetCalendar(turnsPerYear);
      YearFirstTurn = yearFirstTurn;
      for (int32_t turn = -100; turn <= 1000; ++turn) {
        const std::string date = TurnToDate(turn);
        // Checked before the round trip, because DateToTurn answers 1 for a wrong length, so a
        // malformed date would pass for turn 1. The substr calls below need this length too.
        ASSERT_EQ(date.size(), 10u) << turn;
        ASSERT_EQ(DateToTurn(date), turn) << turn << " " << date;
        if (turn >= 1 && yearFirstTurn > 0) {
          // The date lies in the turn's own year, and no earlier day of that year gives the turn.
          const int32_t year = std::stoi(date.substr(0, 4));
          // Taking 1 off first keeps the last turn in its year: with 12 turns, turn 12 adds 0
          // years and turn 13 adds 1.
          ASSERT_EQ(year, yearFirstTurn + (turn - 1) / turnsPerYear) << turn;
          const int32_t month = std::stoi(date.substr(5, 2)), day = std::stoi(date.substr(8, 2));
          // The first of January has no earlier day in its year to compare with.
          if (month > 1 || day > 1) {
            char before[48];
            // Steps back one day in months of 30 days, so the day before 1914/02/01 is 1914/01/30.
            std::snprintf(before, sizeof before, "%04d/%02d/%02d", year, day > 1 ? month : month - 1,
                          day > 1 ? day - 1 : 30);
            ASSERT_NE(DateToTurn(before), turn) << turn << " " << before;
          }
        }
      }
    }
  }
}

TEST_F(DatesTest, TurnToDateGivesTheFirstDayOfTheTurn) {
  struct Case {
    int32_t turnsPerYear, turn;
    const char* date;
  };
  // The first days shift because halves round to even: 15 / 30 still gives turn 0, so turn 1
  // starts on the 16th, while 45 / 30 already gives 2, so turn 2 starts on the 15th.
  const Case cases[] = {
      {12, 1, "1914/01/16"},  {12, 2, "1914/02/15"},  {12, 12, "1914/12/15"},
      {12, 13, "1915/01/16"}, {12, 14, "1915/02/15"}, {12, 0, "1913/12/15"},
      {48, 1, "1914/01/01"},  {48, 4, "1914/01/22"},  {48, 48, "1914/12/22"},
      {48, 49, "1915/01/01"}, {4, 1, "1914/02/16"},   {4, 4, "1914/11/15"},
      {24, 1, "1914/01/08"},  {24, 24, "1914/12/23"},
  };
  YearFirstTurn = 1914;
  for (const Case& c : cases) {
    SetCalendar(c.turnsPerYear);
    EXPECT_EQ(TurnToDate(c.turn), c.date) << c.turnsPerYear << " " << c.turn;
  }
}

}  // namespace
}  // namespace tolk
