// Tests of the battle summary and its battle log: the reset text, the round trip, the tallies, the roll averages, damaged texts, leaders read back, and the log's entries, look-ups and combat flags on real units.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../forces/movement_world.h"
#include "core/fields.h"
#include "definitions/abilities.h"
#include "diplomacy/battle_summary.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// Separates the fields of a summary. The '|' inside the tallies, the leader texts and the log is
// an ordinary character at this level, so a split on Sep leaves each of those in one piece.
constexpr char Sep = '\xA4';

// Copies each field out of the view it is read through, so that a test can change single fields
// and join them again. The vector counts from 0 while Figure() counts positions from 1: position p
// of the text is fields[p - 1].
std::vector<std::string> SummaryFields(const std::string& text) {
  std::vector<std::string> fields;
  for (std::string_view field : ExactFields(text, Sep)) fields.emplace_back(field);
  return fields;
}

// The inverse of SummaryFields. The separator goes before every field but the first, so the text
// neither starts nor ends with one, just as the writer's own text; a trailing separator could read
// as one field more.
std::string JoinFields(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i ? std::string(1, Sep) : std::string()) + fields[i];
  return text;
}

// The model table of the forces tests (1 infantry, 2 a leader, 3 a ship, 4
// guns) and, with it, a real faction whose stacks the log reads.
class BattleSummaryTest : public testing::MovementWorldTest {
 protected:
  // Gives the leader model four abilities with UIDs 40 to 43, so UID 42 is the one of kind 5. The
  // leader tests expect exactly these numbers in the ability lists, which makes both the order of
  // the kinds and the first UID part of their expectations.
  BattleSummaryTest() {
    // The leader's abilities: kinds 0, 9, 5 and 11, in this order.
    int32_t uid = 40;
    for (const int32_t kind : {0, 9, 5, 11}) {
      auto def = std::make_unique<TAbiDef>();
      def->UID = uid++;
      def->Kind = kind;
      auto ability = std::make_unique<TAbiModel>();
      ability->AbiUID = def->UID;
      // The ability holds a plain pointer to its definition. Moving the unique_ptr into
      // abilityDefs_ below does not move the object itself, so the pointer stays valid for as long
      // as abilityDefs_ keeps the definition.
      ability->Def = def.get();
      Models->Get(Leader)->Abilities.push_back(std::move(ability));
      abilityDefs_.push_back(std::move(def));
    }
  }
  // Members of this class are destroyed before those of its base, so abilityDefs_ goes before the
  // base class is torn down. Clearing the leader's abilities first keeps any of them from pointing
  // at a definition already freed.
  ~BattleSummaryTest() override {
    if (Models) Models->Get(Leader)->Abilities.clear();
  }

  // Owns the definitions that the leader's abilities point to, and so must not be cleared while
  // those abilities are still in the model table.
  std::vector<std::unique_ptr<TAbiDef>> abilityDefs_;
};

// ---- The summary's text ----

TEST_F(BattleSummaryTest, AResetSummaryIsWrittenAsNinetyFiveFieldsWithTheResetValues) {
  // The 95 fields are 6 tallies at positions 1 to 6, 76 figures at 7 to 82, two leader texts, the
  // battle log, and 10 place-holders: 6 + 76 + 2 + 1 + 10. A field added anywhere but at the end
  // shifts every index used in these tests.
  TBattleSummary summary;
  std::string text;
  summary.Serialize(text);
  const std::vector<std::string> fields = SummaryFields(text);
  ASSERT_EQ(fields.size(), 95u);
  EXPECT_NE(text.front(), Sep);
  EXPECT_NE(text.back(), Sep);
  for (int32_t tally = 1; tally <= 6; ++tally) EXPECT_EQ(fields[tally - 1], " | |") << tally;
  for (int32_t position = 7; position <= 82; ++position) {
    std::string expected = "0";
    // Some figures reset to a value other than 0: positions 13, 50, 51 and 77 to 79 to -1,
    // positions 36 and 37 to 2. A new summary field has to keep these positions, since the text
    // carries no names.
    if (position == 13 || position == 50 || position == 51 || (position >= 77 && position <= 79)) expected = "-1";
    if (position == 36 || position == 37) expected = "2";
    EXPECT_EQ(fields[position - 1], expected) << "position " << position;
  }
  EXPECT_EQ(fields[82], "NoLeader");
  EXPECT_EQ(fields[83], "NoLeader");
  EXPECT_EQ(fields[84], "#BtlLog#NULL#BtlLog#NULL#BtlLog#NULL#BtlLog#NULL#BtlLog#");
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(fields[85 + i], "PH" + std::to_string(i + 1));

  // Read back, the loss tallies are empty; the start tallies keep the mark as model 0.
  TBattleSummary read;
  // A value other than the reset one, so that the check after the read proves the 0 was really
  // taken from the text and not just left over from construction.
  read.OwnPower = 77;
  ASSERT_TRUE(read.UnSerialize(text));
  EXPECT_EQ(read.OwnPower, 0);
  for (const TBattleTally* tally : {&read.OppLostAtRange, &read.OppLostInContact, &read.OwnLostAtRange,
                                    &read.OwnLostInContact})
    EXPECT_EQ(tally->Models.Count(), 0);
  ASSERT_EQ(read.OwnAtStart.Models.Count(), 1);
  EXPECT_EQ(read.OwnAtStart.Models.Get(0), 0);
  EXPECT_EQ(read.OwnAtStart.Counts.Get(0), 0);
  EXPECT_EQ(read.OwnCommanderModel, -1);
  EXPECT_EQ(read.OwnPosture, 2);
  // The word NoLeader stands in the text for an empty leaders text and is turned back into an
  // empty string by the reader.
  EXPECT_TRUE(read.OwnLeadersText.empty());
}

TEST_F(BattleSummaryTest, AFilledSummaryReadsBackFigureByFigure) {
  TBattleSummary summary;
  // Gives each position a figure of its own, from -741 at position 7 to 2034 at position 82, so
  // two swapped or shifted fields cannot go unnoticed. Positions up to 27 come out negative, which
  // covers the sign as well.
  for (int32_t position = 7; position <= 82; ++position) summary.Figure(position) = position * 37 - 1000;
  // Positions 32 and 33 are written as a sum divided by its roll count. With a count of 1 the
  // average equals the sum, so these two can be compared like the other figures: position 32 holds
  // 184 and reads back as 184.
  summary.OwnRollCount = 1;
  summary.OppRollCount = 1;
  for (int32_t i = 0; i < 3; ++i) summary.AddOwnAtStart(Infantry);
  summary.AddOppAtStart(Guns);
  // The flag chooses the tally: true books the loss at range, false in contact. The checks after
  // the read look in each of the four loss tallies separately, so a mix-up of side or flag shows.
  summary.AddOppLoss(Ship, true);
  summary.AddOppLoss(Guns, false);
  summary.AddOwnLoss(Guns, true);
  summary.AddOwnLoss(Infantry, false);
  summary.AddOwnLoss(Infantry, false);
  summary.OwnLeadersText = "2|5|4|3|2|1|";
  summary.OppLeadersText = "2|1|1|1|1|0|";
  summary.PlaceHolders[3] = "X4";
  std::string text;
  summary.Serialize(text);

  TBattleSummary read;
  ASSERT_TRUE(read.UnSerialize(text));
  for (int32_t position = 7; position <= 82; ++position)
    EXPECT_EQ(read.Figure(position), position * 37 - 1000) << "position " << position;
  EXPECT_EQ(read.OwnAtStart.CountOf(Infantry), 3);
  EXPECT_EQ(read.OppAtStart.CountOf(Guns), 1);
  EXPECT_EQ(read.OppLostAtRange.CountOf(Ship), 1);
  EXPECT_EQ(read.OppLostInContact.CountOf(Guns), 1);
  EXPECT_EQ(read.OwnLostAtRange.CountOf(Guns), 1);
  EXPECT_EQ(read.OwnLostInContact.CountOf(Infantry), 2);
  EXPECT_EQ(read.OwnLeadersText, summary.OwnLeadersText);
  EXPECT_EQ(read.OppLeadersText, summary.OppLeadersText);
  EXPECT_EQ(read.PlaceHolders[3], "X4");
  // Writing the read summary again covers what the single checks leave out, such as the other
  // place-holders and the empty battle log.
  std::string again;
  read.Serialize(again);
  EXPECT_EQ(again, text);
}

// A summary used for a battle and reset writes the text of a new one: every
// figure at its reset value, the tallies empty, each place-holder back to its
// own number, whatever text a read left in it.
TEST_F(BattleSummaryTest, AResetAfterABattleWritesTheTextOfANewSummary) {
  TBattleSummary fresh;
  std::string freshText;
  fresh.Serialize(freshText);

  TBattleSummary used;
  // Position + 5 gives 12 at the least, so no figure happens to hold one of the reset values 0, -1
  // or 2 before the reset.
  for (int32_t position = 7; position <= 82; ++position) used.Figure(position) = position + 5;
  used.AddOwnAtStart(Infantry);
  used.AddOppLoss(Guns, true);
  used.OwnLeadersText = "2|5|4|3|2|1|";
  used.OwnRollCount = 3;
  std::vector<std::string> fields = SummaryFields(freshText);
  for (int32_t i = 0; i < 10; ++i) fields[85 + i] = "Q" + std::to_string(i);
  ASSERT_TRUE(used.UnSerialize(JoinFields(fields)));
  for (int32_t i = 0; i < 10; ++i) ASSERT_EQ(used.PlaceHolders[static_cast<size_t>(i)], "Q" + std::to_string(i));
  // The read above has replaced the figures with those of the fresh text, so they are filled once
  // more. Without this the reset would find them already at their reset values and the comparison
  // would prove nothing about them.
  for (int32_t position = 7; position <= 82; ++position) used.Figure(position) = position + 5;

  used.Reset();
  std::string text;
  used.Serialize(text);
  EXPECT_EQ(text, freshText);
  const std::vector<std::string> written = SummaryFields(text);
  ASSERT_EQ(written.size(), 95u);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(written[85 + i], "PH" + std::to_string(i + 1)) << i;
  EXPECT_EQ(used.OwnRollCount, 0);
}

TEST_F(BattleSummaryTest, TalliesAreWrittenByModelDescendingWithTheirCounts) {
  TBattleSummary summary;
  summary.AddOwnAtStart(5);
  summary.AddOwnAtStart(7);
  summary.AddOwnAtStart(5);
  summary.AddOwnLoss(1, true);
  summary.AddOwnLoss(4, true);
  summary.AddOwnLoss(3, true);
  std::string text;
  summary.Serialize(text);
  const std::vector<std::string> fields = SummaryFields(text);
  // Model 5 was added twice and model 7 once, giving the pairs 7 with 1 and 5 with 2. The field is
  // a flat list of model, count, model, count, each value followed by '|'.
  EXPECT_EQ(fields[0], "7|1|5|2|");
  EXPECT_EQ(fields[4], "4|1|3|1|1|1|");
  // The tallies themselves stay sorted, the pairs kept together.
  EXPECT_EQ(summary.OwnAtStart.Models.Get(0), 7);
  EXPECT_EQ(summary.OwnAtStart.Counts.Get(1), 2);
}

// The halves show the rule: 5 / 2 = 2.5 goes to 2 but 7 / 2 = 3.5 goes to 4, and -3.5 to -4, each
// to the even neighbour. With a count of 0 there is nothing to divide by and the sum 9 is written
// as it stands.
TEST_F(BattleSummaryTest, RollSumsAreWrittenAsTheirAveragesRoundedHalfToEven) {
  const struct {
    int32_t sum, count;
    const char* written;
  } cases[] = {{10, 3, "3"}, {5, 2, "2"}, {7, 2, "4"}, {9, 0, "9"}, {-7, 2, "-4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    TBattleSummary summary;
    summary.OwnRollAverage = c.sum;
    summary.OwnRollCount = c.count;
    summary.OppRollAverage = c.sum;
    summary.OppRollCount = c.count;
    // Writes twice because the averaging must not touch the stored sum. If the first pass left 3
    // in place of the sum 10, the second would divide again by 3 and write 1.
    for (int32_t pass = 0; pass < 2; ++pass) {
      std::string text;
      summary.Serialize(text);
      const std::vector<std::string> fields = SummaryFields(text);
      EXPECT_EQ(fields[31], c.written);
      EXPECT_EQ(fields[32], c.written);
      EXPECT_EQ(summary.OwnRollAverage, c.sum);
      EXPECT_EQ(summary.OwnRollCount, c.count);
    }
  }
}

// A damaged text is reported as damaged: the reader never takes a summary
// with half its figures at their reset values for a whole one.
TEST_F(BattleSummaryTest, ADamagedTextIsReportedAsDamaged) {
  TBattleSummary filled;
  filled.AddOwnAtStart(Infantry);
  filled.AddOppAtStart(Guns);
  filled.OwnPower = 40;
  filled.Weather = 3;
  std::string text;
  filled.Serialize(text);
  std::vector<std::string> fields = SummaryFields(text);

  {  // The second tally has three parts.
    std::vector<std::string> damaged = fields;
    // Reading stops at the odd tally. The first tally, read before it, is kept; the second stays
    // empty although its first pair was whole, and the figures after it keep their reset values.
    damaged[1] = "4|1|9|";
    TBattleSummary read;
    EXPECT_FALSE(read.UnSerialize(JoinFields(damaged)));
    EXPECT_EQ(CountLogLinesWith({"TBattleSummary.UnSerialize", "Second double-list don't have even number of words"}),
              1);
    EXPECT_EQ(read.OwnAtStart.CountOf(Infantry), 1);
    EXPECT_EQ(read.OppAtStart.Models.Count(), 0);
    EXPECT_EQ(read.OwnPower, 0);
    EXPECT_EQ(read.Weather, -1);
  }
  {  // Cut after its 50th field.
    // The own power is position 38 and so is read before the cut, while the weather lies beyond
    // position 50 and keeps its reset value -1. The result is false although nothing that was read
    // is wrong in itself.
    std::vector<std::string> cut(fields.begin(), fields.begin() + 50);
    TBattleSummary read;
    EXPECT_FALSE(read.UnSerialize(JoinFields(cut)));
    EXPECT_EQ(read.OwnPower, 40);
    EXPECT_EQ(read.Weather, -1);
  }
  {  // The first tally damaged names the first tally.
    std::vector<std::string> damaged = fields;
    damaged[0] = "1|";
    TBattleSummary read;
    EXPECT_FALSE(read.UnSerialize(JoinFields(damaged)));
    EXPECT_EQ(CountLogLinesWith({"First double-list don't have even number of words"}), 1);
  }
  {  // A figure that is no number reads as 0; the text is whole.
    std::vector<std::string> odd = fields;
    odd[37] = "forty";
    TBattleSummary read;
    EXPECT_TRUE(read.UnSerialize(JoinFields(odd)));
    EXPECT_EQ(read.OwnPower, 0);
    EXPECT_EQ(read.Weather, 3);
  }
}

// What was read before the damage takes the form of a whole summary: the
// loss tallies without losses are dropped and the leaders moved out, so
// that the summary written from it reads back to the same text.
TEST_F(BattleSummaryTest, WhatWasReadBeforeTheDamageTakesTheFormOfAWholeSummary) {
  TBattleSummary reset;
  std::string text;
  reset.Serialize(text);
  std::vector<std::string> fields = SummaryFields(text);
  fields[0] = "2|1|1|3|";  // a leader among the own sub-units
  fields[2] = "0|0|";      // a loss tally without losses
  // A single part is an odd number of words, so reading fails only here, after five tallies have
  // been read. That leaves a leader and an empty loss tally to be tidied on the failing path too.
  fields[5] = "0";         // the sixth tally is damaged
  TBattleSummary read;
  EXPECT_FALSE(read.UnSerialize(JoinFields(fields)));
  EXPECT_EQ(read.OppLostAtRange.Models.Count(), 0);
  EXPECT_EQ(read.OwnLeaders.WriteToStr(), "2|");
  EXPECT_EQ(read.OwnAtStart.Models.WriteToStr(), "1|");
  std::string first;
  read.Serialize(first);
  TBattleSummary again;
  ASSERT_TRUE(again.UnSerialize(first));
  std::string second;
  again.Serialize(second);
  EXPECT_EQ(second, first);

  // Damaged in its first tally, nothing is read: the text written is the
  // reset one, and the empty marks read back as the pair (0, 0) write the
  // marks again.
  fields = SummaryFields(text);
  fields[0] = "3|114|3|";
  TBattleSummary nothing;
  EXPECT_FALSE(nothing.UnSerialize(JoinFields(fields)));
  nothing.Serialize(first);
  EXPECT_EQ(first, text);
  // The summary used here still holds the content of the earlier read, so this also checks that a
  // new read replaces the old tallies rather than adding to them.
  ASSERT_TRUE(again.UnSerialize(first));
  EXPECT_EQ(again.OwnAtStart.Models.WriteToStr(), "0|");
  again.Serialize(second);
  EXPECT_EQ(second, text);
}

TEST_F(BattleSummaryTest, LeadersReadBackMoveToTheirListsWithTheirReportedAbilities) {
  TBattleSummary summary;
  summary.AddOwnAtStart(Infantry);
  summary.AddOwnAtStart(Leader);
  summary.AddOwnAtStart(Infantry);
  summary.AddOppAtStart(Leader);
  summary.AddOppAtStart(Guns);
  summary.AddOwnLoss(Leader, true);
  summary.AddOwnLoss(Infantry, true);
  summary.AddOwnLoss(Leader, false);
  summary.AddOppLoss(Leader, false);
  std::string text;
  summary.Serialize(text);

  TBattleSummary read;
  ASSERT_TRUE(read.UnSerialize(text));
  EXPECT_EQ(read.OwnAtStart.CountOf(Leader), 0);
  EXPECT_EQ(read.OwnAtStart.CountOf(Infantry), 2);
  EXPECT_EQ(read.OwnLeaders.WriteToStr(), "2|");
  // One leader was lost at range and one in contact; both losses end up in the same list, so the
  // model appears twice. The contact tally held nothing else and is empty once the leader is out.
  EXPECT_EQ(read.OwnLeadersLost.WriteToStr(), "2|2|");
  EXPECT_EQ(read.OwnLostAtRange.CountOf(Infantry), 1);
  EXPECT_EQ(read.OwnLostAtRange.CountOf(Leader), 0);
  EXPECT_EQ(read.OwnLostInContact.Models.Count(), 0);
  // Kinds 0, 9 and 11 are listed, kind 5 is not.
  EXPECT_EQ(read.OwnLeaderAbilities.WriteToStr(), "40|41|43|");
  EXPECT_EQ(read.OppLeaders.WriteToStr(), "2|");
  EXPECT_EQ(read.OppLeadersLost.WriteToStr(), "2|");
  EXPECT_EQ(read.OppLeaderAbilities.WriteToStr(), "40|41|43|");
  EXPECT_EQ(read.OppAtStart.CountOf(Guns), 1);
}

TEST_F(BattleSummaryTest, TallyPairsThatNameNoModelAreSkippedAndEmptyLossTalliesDropped) {
  TBattleSummary summary;
  std::string text;
  summary.Serialize(text);
  std::vector<std::string> fields = SummaryFields(text);
  // Neither -3 nor 999 is in the model table, so their pairs are dropped together with their
  // counts, and only model 1 with its 4 is left.
  fields[0] = "-3|2|999|1|1|4|";
  fields[2] = "4|0|1|3|";  // a first count of 0 empties a loss tally
  // Only the first count decides whether a loss tally is dropped. Here it is 2, so the tally
  // stays, and the later pair of model 1 with 0 stays in it.
  fields[3] = "4|2|1|0|";
  fields[4] = "1|3|4|0|";  // in the writer's order its first count is 0
  fields[5] = "2|1|1|0|";  // once the leader is out, its first count is 0
  TBattleSummary read;
  // The outcome rests on the order of steps: the pairs are sorted by model descending, leaders are
  // taken out, and then the first count is tested. "1|3|4|0|" becomes 4 with 0, then 1 with 3, and
  // is dropped; tested before the sort, its first count would be 3 and it would stay.
  ASSERT_TRUE(read.UnSerialize(JoinFields(fields)));
  EXPECT_EQ(read.OwnLostAtRange.Models.Count(), 0);
  EXPECT_EQ(read.OwnLostInContact.Models.Count(), 0);
  EXPECT_EQ(read.OwnLeadersLost.WriteToStr(), "2|");
  EXPECT_EQ(read.OwnAtStart.Models.WriteToStr(), "1|");
  EXPECT_EQ(read.OwnAtStart.Counts.WriteToStr(), "4|");
  EXPECT_EQ(read.OppLostAtRange.Models.Count(), 0);
  EXPECT_EQ(read.OppLostInContact.Models.WriteToStr(), "4|1|");
}

// ---- The battle log ----

class BattleLogTest : public BattleSummaryTest {
 protected:
  // Puts two units of the same definition in one stack without a leader, so entries can only be
  // told apart by unit, not by definition or group.
  BattleLogTest() {
    stack_ = &Stack(*own_, LandRegion, "First Corps");
    AddUnitOf(*stack_, BrigadeDef, "Iron Brigade");
    AddUnitOf(*stack_, BrigadeDef, "Second Brigade");
    first_ = stack_->GetUnit(0);
    second_ = stack_->GetUnit(1);
  }
  TBattleLog log_;
  TGroup* stack_ = nullptr;
  // Both unit pointers refer to units held by the stack. A test that removes a unit has to stop
  // using its pointer.
  TUnit* first_ = nullptr;
  TUnit* second_ = nullptr;
};

TEST_F(BattleLogTest, AUnitHasOneEntryPerRoundAndSide) {
  EXPECT_TRUE(log_.AddUnitInfo(first_, 0, true));
  EXPECT_FALSE(log_.AddUnitInfo(first_, 0, true));
  EXPECT_TRUE(log_.AddUnitInfo(first_, 1, true));
  EXPECT_TRUE(log_.AddUnitInfo(first_, 0, false));
  EXPECT_TRUE(log_.AddUnitInfo(second_, 0, true));
  EXPECT_EQ(log_.UnitInfos(true).size(), 3u);
  EXPECT_EQ(log_.UnitInfos(false).size(), 1u);
  EXPECT_EQ(log_.CountUnitInfos(0, true), 2);
  EXPECT_EQ(log_.CountUnitInfos(1, true), 1);
  EXPECT_EQ(log_.CountUnitInfos(2, true), 0);
  EXPECT_EQ(log_.GetUnitInfoByIndex(0, 0, true)->UnitUID, first_->UID);
  // The index counts only the entries of the given round and side. The second unit is the third
  // own entry added, after two of the first unit, yet it has index 1 in round 0.
  EXPECT_EQ(log_.GetUnitInfoByIndex(1, 0, true)->UnitUID, second_->UID);
  EXPECT_EQ(log_.GetUnitInfoByIndex(2, 0, true), nullptr);
  EXPECT_EQ(log_.GetUnitInfoByIndex(0, 1, false), nullptr);
  EXPECT_TRUE(log_.HasUnitInfo(first_, 1, true));
  EXPECT_FALSE(log_.HasUnitInfo(second_, 1, true));
  EXPECT_EQ(log_.FindUnitInfo(second_, 0, false), nullptr);

  const TBattleLogUnitInfo* info = log_.FindUnitInfo(first_, 0, true);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Round, 0);
  EXPECT_EQ(info->UnitName, first_->GetName());
  EXPECT_EQ(info->GroupName, "First Corps");
  EXPECT_EQ(info->CommanderName, "NULL");
  EXPECT_EQ(info->UnitDefUID, BrigadeDef);
  EXPECT_EQ(info->StartHits, first_->GetHits(false));
  EXPECT_GT(info->StartHits, 0);
  EXPECT_EQ(info->EndHits, info->StartHits);
  EXPECT_EQ(info->LeaderModel, -1);
  EXPECT_EQ(info->CbtFlags, 0u);
}

TEST_F(BattleLogTest, AUnitWithALeaderNamesItsCommanderAndRatings) {
  TGroup& army = Stack(*own_, LandRegion, "Army of the North");
  AddUnitOf(army, BrigadeDef);
  TUnit* staff = AddUnitOf(army, LeaderDef);
  army.Update(2);
  ASSERT_TRUE(log_.AddUnitInfo(staff, 0, true));
  ASSERT_TRUE(log_.AddUnitInfo(army.GetUnit(0), 0, true));
  const TSubUnit* leader = staff->GetLeader();
  ASSERT_NE(leader, nullptr);
  const TBattleLogUnitInfo* info = log_.FindUnitInfo(staff, 0, true);
  EXPECT_EQ(info->LeaderModel, Leader);
  EXPECT_EQ(info->LeaderStrategic, leader->Strategic());
  EXPECT_EQ(info->LeaderOffensive, leader->Offensive());
  EXPECT_EQ(info->LeaderDefensive, leader->Defensive());
  EXPECT_EQ(info->CommanderName, "General Brun");
  // The commander's name comes from the stack and is given to a unit that has no leader itself,
  // while the leader model and ratings belong to the unit's own leader; hence the name together
  // with -1 here.
  EXPECT_EQ(log_.FindUnitInfo(army.GetUnit(0), 0, true)->CommanderName, "General Brun");
  EXPECT_EQ(log_.FindUnitInfo(army.GetUnit(0), 0, true)->LeaderModel, -1);
}

TEST_F(BattleLogTest, UpdatesChangeTheirFieldByKind) {
  ASSERT_TRUE(log_.AddUnitInfo(first_, 2, false));
  const struct {
    int32_t kind, value;
    // A pointer to member lets one loop check a different field in each row. The rows share one
    // entry and build on each other, so their order matters: kind 4 adds 3 and 4 to 7, kind 9 goes
    // from 11 to 10, while kind 1 replaces 7 by 8.
    int32_t TBattleLogUnitInfo::*field;
    int32_t expected;
  } cases[] = {
      {1, 7, &TBattleLogUnitInfo::EndHits, 7},          {2, 30, &TBattleLogUnitInfo::EndCohesion, 30},
      {3, 2, &TBattleLogUnitInfo::EndExperience, 2},    {4, 3, &TBattleLogUnitInfo::HitsInflicted, 3},
      {4, 4, &TBattleLogUnitInfo::HitsInflicted, 7},    {5, 6, &TBattleLogUnitInfo::CohesionInflicted, 6},
      {6, 5, &TBattleLogUnitInfo::HitsSuffered, 5},     {7, 9, &TBattleLogUnitInfo::CohesionSuffered, 9},
      {9, 11, &TBattleLogUnitInfo::Committed, 11},      {9, -1, &TBattleLogUnitInfo::Committed, 10},
      {1, 8, &TBattleLogUnitInfo::EndHits, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TBattleLogUnitInfo* info = log_.UpdateUnitInfo(first_, 2, false, c.kind, c.value);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->*c.field, c.expected);
  }
  log_.UpdateUnitInfo(first_, 2, false, 8, 4);
  // Kind 8 joins the bits to those already set: 4 and then 1 give 5. Setting the value outright
  // would leave 1.
  const TBattleLogUnitInfo* info = log_.UpdateUnitInfo(first_, 2, false, 8, 1);
  EXPECT_EQ(info->CbtFlags, 5u);
  const std::string before = info->Serialize();
  // Kinds outside 1 to 9 still return the entry but change nothing in it, so a returned pointer
  // does not show that an update took place. Null means only that there is no entry for that unit,
  // round and side, and none is created.
  for (const int32_t kind : {0, 10, -1}) EXPECT_EQ(log_.UpdateUnitInfo(first_, 2, false, kind, 99), info);
  EXPECT_EQ(info->Serialize(), before);
  EXPECT_EQ(log_.UpdateUnitInfo(first_, 3, false, 1, 1), nullptr);
  EXPECT_EQ(log_.UpdateUnitInfo(first_, 2, true, 1, 1), nullptr);
}

// Each case feeds one counter of an entry of its own round and reads the flags derived from it.
TEST_F(BattleLogTest, CombatCountersGiveTheirFlagsAtTheirThresholds) {
  // The rows sit on both sides of each threshold, for example 25 against 26 for counter 1. For
  // counters 6, 23 and 29 the number of feeds counts: 1, 0, 0 on counter 23 is a third and gives
  // the flag, 1, 0, 0, 0 is a quarter and does not. Counter 20 gives its flag when fed 0 but not
  // when never fed, as the other rows show.
  const struct {
    int32_t counter;
    std::vector<int32_t> feeds;
    uint32_t flags;
  } cases[] = {
      {1, {30, 30}, 1u},           {1, {26}, 1u},  {1, {25}, 2u},  {1, {11}, 2u},  {1, {10}, 4u},
      {4, {20}, 8u},               {4, {21}, 16u}, {4, {35}, 16u}, {4, {36}, 0u},  {6, {1, 0}, 32u},
      {6, {0, 0, 1}, 0u},          {7, {3}, 128u}, {7, {2}, 64u},  {7, {0}, 0u},   {10, {4}, 1024u},
      {10, {3}, 512u},             {14, {125}, 16384u},            {14, {124}, 8192u},
      {14, {110}, 8192u},          {14, {109}, 0u},                {16, {125}, 65536u},
      {16, {110}, 32768u},         {20, {0}, 524288u},             {22, {-5}, 2097152u},
      {23, {1, 0, 0}, 4194304u},   {23, {1, 0, 0, 0}, 0u},         {27, {50}, 0u},
      {27, {35}, 67108864u},       {27, {65}, 134217728u},         {29, {1, 0, 0, 0, 0}, 268435456u},
      {29, {1, 0, 0, 0, 0, 0}, 0u}, {31, {2}, 1073741824u},        {31, {1}, 0u},
      {32, {1}, 2147483648u},      {2, {100}, 0u},                 {28, {100}, 0u},
  };
  int32_t round = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE("counter " + std::to_string(c.counter) + " round " + std::to_string(round));
    ASSERT_TRUE(log_.AddUnitInfo(first_, round, true));
    for (const int32_t value : c.feeds) ASSERT_NE(log_.UpdateUnitCbtFlag(first_, round, true, c.counter, value), nullptr);
    // Flags have to wait until the round's feeds are complete. After the first feed of 1, 0, 0, 0
    // the share would be 1 of 1, and a flag set then would stay. The comparison is with the whole
    // word, so a stray extra flag fails too.
    log_.SetRoundFlags(round);
    EXPECT_EQ(log_.FindUnitInfo(first_, round, true)->CbtFlags, c.flags);
    // A new round gives each case a fresh entry; counters and flags of the case before would
    // otherwise carry over into the next.
    ++round;
  }
}

TEST_F(BattleLogTest, AnIndexOutsideTheCountersIsAnErrorAndAddsNothing) {
  ASSERT_TRUE(log_.AddUnitInfo(first_, 0, true));
  for (const int32_t index : {0, 33}) {
    TBattleLogUnitInfo* info = log_.UpdateUnitCbtFlag(first_, 0, true, index, 5);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(CountLogLinesWith({"TBattleLog.UpdateUnitCbtFlag", "Erroneous CbtFlag", std::to_string(index)}), 1);
  }
  // Counter numbers run from 1 to 32 and are stored at number - 1, so 32 lands in the last slot,
  // 31. The loop below shows that the two refused indexes left no update in the other slots.
  const TBattleLogUnitInfo* info = log_.UpdateUnitCbtFlag(first_, 0, true, 32, 5);
  EXPECT_EQ(info->Counters[31], 5);
  EXPECT_EQ(info->Updates[31], 1);
  EXPECT_EQ(info->Counters[0], 0);
  for (int32_t k = 0; k < 31; ++k) EXPECT_EQ(info->Updates[k], 0) << k;
}

// The end of a round takes the end values again from the units still there;
// a unit destroyed in the round ends at 0. Flags once set stay.
TEST_F(BattleLogTest, TheRoundsEndRefreshesTheUnitsStillThereAndZeroesTheOthers) {
  ASSERT_TRUE(log_.AddUnitInfo(first_, 0, true));
  ASSERT_TRUE(log_.AddUnitInfo(second_, 0, false));
  log_.UpdateUnitInfo(first_, 0, true, 8, 2);
  TSubUnit* hit = first_->GetSubUnit(0);
  // The unit changes after its entry was taken, and the log is not told. The entry can show the
  // loss only because the end of the round asks the unit again.
  hit->SetHits(hit->Hits - 3);
  // The UID is noted before the removal, since the unit must not be read through its pointer
  // afterwards. The log is then searched by UID, which works without the unit.
  const int32_t secondUID = second_->UID;
  stack_->RemoveUnit(second_, false);
  second_ = nullptr;
  log_.SetRoundFlags(0);
  const TBattleLogUnitInfo* alive = log_.FindUnitInfo(first_, 0, true);
  EXPECT_EQ(alive->EndHits, first_->GetHits(false));
  EXPECT_EQ(alive->EndHits, alive->StartHits - 3);
  EXPECT_EQ(alive->CbtFlags, 2u);
  const TBattleLogUnitInfo* gone = log_.FindUnitInfo(secondUID, 0, false);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->EndHits, 0);
  EXPECT_EQ(gone->EndCohesion, 0);
  EXPECT_EQ(gone->EndExperience, 0);
  EXPECT_GT(gone->StartHits, 0);
}

TEST_F(BattleLogTest, TheLogTextReadsBackEntryByEntry) {
  // The '|' separates the fields of an entry, so a name written with one in it would shift all the
  // fields behind it. The name read back must not contain it.
  first_->Name = "Iron|Brigade";
  ASSERT_TRUE(log_.AddUnitInfo(first_, 0, true));
  ASSERT_TRUE(log_.AddUnitInfo(second_, 1, false));
  log_.UpdateUnitInfo(first_, 0, true, 4, 12);
  log_.UpdateUnitInfo(second_, 1, false, 8, -1);  // every flag: the highest bit too
  std::string text = log_.Serialize();
  EXPECT_EQ(text.rfind("#BtlLog#NULL#BtlLog#NULL#BtlLog#", 0), 0u);
  // The flags are written as the unsigned number they are, the highest bit set.
  EXPECT_NE(text.find("|4294967295|"), std::string::npos);

  TBattleLog read;
  read.UnSerialize(text);
  ASSERT_EQ(read.UnitInfos(true).size(), 1u);
  ASSERT_EQ(read.UnitInfos(false).size(), 1u);
  const TBattleLogUnitInfo* own = read.FindUnitInfo(first_->UID, 0, true);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->UnitName.find('|'), std::string::npos);
  EXPECT_EQ(own->HitsInflicted, 12);
  EXPECT_EQ(own->GroupName, "First Corps");
  EXPECT_EQ(read.FindUnitInfo(second_->UID, 1, false)->CbtFlags, 0xFFFFFFFFu);
  EXPECT_EQ(read.Serialize(), text);

  // A group whose fields are not whole rows stays empty.
  TBattleLog cut;
  // Three fields do not make up a row, so no half-filled entry is built from them.
  cut.UnSerialize("#BtlLog#NULL#BtlLog#NULL#BtlLog#1|2|3|#BtlLog#NULL#BtlLog#");
  EXPECT_TRUE(cut.UnitInfos(true).empty());
  // Read through a summary, the log comes with it.
  TBattleSummary summary;
  // The log's text contains '|' and its own marks but must not contain the summary's separator, or
  // it would break into several fields and shift the place-holders behind it.
  summary.BattleLog->UnSerialize(text);
  std::string summaryText;
  summary.Serialize(summaryText);
  TBattleSummary back;
  ASSERT_TRUE(back.UnSerialize(summaryText));
  EXPECT_EQ(back.BattleLog->Serialize(), text);
}

}  // namespace
}  // namespace tolk
