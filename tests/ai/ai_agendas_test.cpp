// Tests of the stack agendas: goal values, the text forms and the stack's save block, the list operations, the
// clearing of outdated agendas on the demo world, the weighted draw and the stack copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_agenda_defs.h"
#include "ai/ai_agendas.h"
#include "ai/ai_world_fixture.h"
#include "core/random.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// Builds agendas and lists in memory, steers the weighted draw through the global random seed, and
// then repeats the work on a stack of a demo game. Many cases start from AgendaRecord, hand the
// description to AddFromDesc and compare the list by kinds, by pointer or by its text. The goal
// value that best-of searches and tickets rest on is base x fitness x lock div 100, so a record
// with the helper's default fitness and lock is worth 100 times its base. The debug flag and the
// random seed are global, so the fixtures put them back when a case ends.
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
// Doubles as the base value of an agenda at its defaults, which is how the reading tests recognise
// one that took nothing from its text.
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();
// The demo unit definition of the Volskayan light battalion: a combat unit.
constexpr int32_t VolLightBattalion = 17;

// An agenda of the kind, value, fitness and lock given, owned by stack 7.
TAIADesc AgendaRecord(int32_t kind, int32_t base, int32_t fitness = 100, int32_t lock = 100) {
  // The reset comes first because the fields not passed in must hold their defaults: later tests
  // count on Order1 being -1 and on no target region being set.
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = 7;
  desc.Kind = kind;
  desc.BaseValue = base;
  desc.Fitness = fitness;
  desc.Lock = lock;
  return desc;
}

// Kinds come out in list order, so a comparison checks both which agendas survived an operation
// and that their order was kept.
std::vector<int32_t> KindsOf(const TAIAgendas& list) {
  std::vector<int32_t> kinds;
  for (int32_t i = 0; i < list.Count(); ++i) kinds.push_back(list.Get(i)->Kind);
  return kinds;
}

// Tells agendas of the same kind apart, which KindsOf can't do.
std::vector<int32_t> BaseValuesOf(const TAIAgendas& list) {
  std::vector<int32_t> values;
  for (int32_t i = 0; i < list.Count(); ++i) values.push_back(list.Get(i)->BaseValue);
  return values;
}

// Kinds 7 and 10 lie between named kinds, while -1 and 37 lie on either side of them; all four
// must give the same fallback text rather than an empty or missing string.
TEST(AgendaKindNameTest, KindsWithoutANameAndValuesOutsideTheTableAreUnknownObjectives) {
  const struct {
    int32_t Kind;
    const char* Text;
  } cases[] = {{0, "no goal"},           {1, "Attack"},       {6, "Intercept (Master)"}, {7, "Unknown objective"},
               {8, "Merge (slave)"},     {10, "Unknown objective"}, {15, "All Goal, invalid!"}, {23, "Recon&Raid"},
               {34, "Prep. Amphibious"}, {36, "Concentrate"}, {37, "Unknown objective"},  {-1, "Unknown objective"}};
  for (const auto& c : cases) EXPECT_STREQ(AgendaKindName(c.Kind), c.Text) << c.Kind;
}

// Worked through the first rows: 300 x 100 x 1000 div 100 = 300000, and 150 x 50 x 3 = 22500, div
// 100 = 225. The last row gives 2147483600, just under the 32-bit limit, so it must come out exact
// and not capped, although its undivided product no longer fits 32 bits.
TEST(AgendaGoalValueTest, TheProductTruncatesAndStaysInsideTheIntegerRange) {
  const struct {
    int32_t Base, Fitness, Lock, Goal;
  } cases[] = {
      {300, 100, 1000, 300000},
      {150, 50, 3, 225},
      {-7, 3, 5, -1},  // -105 div 100 truncates toward zero
      {7, 3, 4, 0},
      {1000, 100, 0, 0},  // a lock of 0 gives no value
      {Int32Min, 0, 0, 0},  // the defaults
      // Far beyond 32 bits (and beyond 64 bits for the last two): the largest value of the sign, never a wrap.
      {Int32Max, 100, 1000, Int32Max},
      {Int32Min, 100, 1000, Int32Min},
      {Int32Max, Int32Max, Int32Max, Int32Max},
      {Int32Min, Int32Max, Int32Max, Int32Min},
      {21474836, 100, 100, 21474836 * 100},
  };
  for (const auto& c : cases) {
    // The fields are set directly and not through a description, so only the arithmetic of
    // GetGoalValue is under test.
    TAIAgenda agenda(1);
    agenda.BaseValue = c.Base;
    agenda.Fitness = c.Fitness;
    agenda.Lock = c.Lock;
    EXPECT_EQ(agenda.GetGoalValue(), c.Goal) << c.Base << " x " << c.Fitness << " x " << c.Lock;
  }
}

TEST(AgendaRecordTest, AFreshAgendaAndAResetOneHoldTheDefaults) {
  TAIAgenda agenda(12);
  EXPECT_EQ(agenda.OwnerGroupUID, 12);
  EXPECT_EQ(agenda.Spare, -1);
  EXPECT_EQ(agenda.Kind, agNoGoal);
  EXPECT_EQ(agenda.BaseValue, Int32Min);
  EXPECT_EQ(agenda.TargetRegionUID, -1);
  EXPECT_EQ(agenda.Fitness, 0);
  EXPECT_EQ(agenda.Lock, 0);
  // These fields share the default -1, unlike Fitness and Lock, which start at 0 and so give a
  // fresh agenda a goal value of 0 despite its lowest possible base.
  for (int32_t field : {agenda.StartTurn, agenda.EndTurn, agenda.TargetFactionUID, agenda.TargetUnitUID,
                        agenda.MasterGroupUID, agenda.Posture, agenda.Order1, agenda.Order2, agenda.Order3})
    EXPECT_EQ(field, -1);
  // Built for owner 3, but the description carries owner 7 and replaces it; the 7 then travels on
  // through Assign, which copies the owner along with the rest.
  TAIAgenda other(3);
  other.AssignDesc(AgendaRecord(agAttack, 50));
  // Set after AssignDesc so that Assign has to copy a value that isn't a default in the last field
  // too.
  other.Order3 = 9;
  agenda.Assign(other);
  EXPECT_EQ(agenda.OwnerGroupUID, 7);
  EXPECT_EQ(agenda.Kind, agAttack);
  EXPECT_EQ(agenda.Order3, 9);
  // The first argument is the new owner and the second goes to Spare; everything else returns to
  // its default, including the Order3 copied just before.
  agenda.Reset(4, 5);
  EXPECT_EQ(agenda.OwnerGroupUID, 4);
  EXPECT_EQ(agenda.Spare, 5);
  EXPECT_EQ(agenda.Kind, agNoGoal);
  EXPECT_EQ(agenda.BaseValue, Int32Min);
  EXPECT_EQ(agenda.Order3, -1);
}

// The log is emptied before each case, since the tests compare absolute line counts. Services is a
// member, so it exists before the constructor body runs and outlives the destructor body.
class AgendaLogTest : public ::testing::Test {
 protected:
  AgendaLogTest() { ResetLogger(); }
  // Runs even when an assertion ends the case early, so a flag left on can't add log lines to
  // later tests.
  ~AgendaLogTest() override { FullDebug = false; }
  testing::ServiceScope Services;
};

TEST_F(AgendaLogTest, AnUnknownOwnerIsLoggedOnlyInFullDebugMode) {
  // Relies on FullDebug being off at this point: the same construction with owner -1 is repeated
  // below with the flag on, and only that one may log.
  TAIAgenda quiet(-1);
  EXPECT_EQ(testing::CountLogLines("Unknown owner group for agenda"), 0);
  FullDebug = true;
  TAIAgenda logged(-1);
  EXPECT_EQ(testing::CountLogLinesWith({"TAIAgenda.Create", "Unknown owner group for agenda", "[Error"}), 1);
  EXPECT_EQ(logged.OwnerGroupUID, -1);
  // A valid owner adds nothing even in full debug mode, so the count stays at the one line from
  // the agenda before.
  TAIAgenda known(5);
  EXPECT_EQ(testing::CountLogLines("Unknown owner group for agenda"), 1);
}

TEST_F(AgendaLogTest, ABadIndexIsLoggedAndFindsOrDeletesNothing) {
  TAIAgendas list;
  list.AddFromDesc(AgendaRecord(agAttack, 10));
  // With one agenda only index 0 is valid. The two failed Get calls and the failed Delete log one
  // line apiece, which makes the 3 expected at the end, and they do so without full debug mode.
  EXPECT_EQ(list.Get(1), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  list.Delete(1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(testing::CountLogLines("List index out of bounds"), 3);
}

// ---- Text forms ----

TEST(AgendaTextTest, TwentySevenFieldsWithTheFixedLiterals) {
  TAIAgenda agenda(41);
  // The sixteen values are positional, in the order the text form uses: owner, Spare, kind, base,
  // region, fitness, lock, start and end turn, faction, unit, master stack, posture and three
  // orders. The text adds the literal DEPREC after the eleventh and ten closing literals, 16 + 1 +
  // 10 = 27.
  agenda.AssignDesc({41, 2, agLanding, 350, 17, 90, 120, 10, 13, 3, 812, 41, 2, 5, 6, -7});
  agenda.OwnerGroupUID = 41;
  EXPECT_EQ(agenda.Serialize(), "41|2|11|350|17|90|120|10|13|3|812|DEPREC|41|2|5|6|-7|PH0|PH1|PH2|PH3|PH4|PH5|PH6|PH7|"
                                "PH8|PH9");
  // The default base is written out as the full negative number, so an untouched agenda still has
  // a readable value in every numeric field.
  EXPECT_EQ(TAIAgenda(3).Serialize(),
            "3|-1|0|-2147483648|-1|0|0|-1|-1|-1|-1|DEPREC|-1|-1|-1|-1|-1|PH0|PH1|PH2|PH3|PH4|PH5|PH6|PH7|PH8|PH9");
}

TEST(AgendaTextTest, ReadingTakesFieldsTwoToElevenAndThirteenToSeventeen) {
  TAIAgenda agenda(1);
  // The owner, the twelfth field and the ten last are not read, whatever they hold.
  agenda.UnSerialize("99|2|11|350|17|90|120|10|13|3|812|x|41|2|5|6|-7|a|b|c|d|e|f|g|h|i|j");
  // Neither the 99 of the text nor the earlier owner 1 survives: reading resets the owner to -1.
  // Whoever reads a single agenda must set the owner afterwards, as the list's UnSerialize does
  // with the stack it is given.
  EXPECT_EQ(agenda.OwnerGroupUID, -1);
  const std::vector<int32_t> read = {agenda.Spare,     agenda.Kind,    agenda.BaseValue, agenda.TargetRegionUID,
                                     agenda.Fitness,   agenda.Lock,    agenda.StartTurn, agenda.EndTurn,
                                     agenda.TargetFactionUID, agenda.TargetUnitUID, agenda.MasterGroupUID,
                                     agenda.Posture,   agenda.Order1,  agenda.Order2,    agenda.Order3};
  EXPECT_EQ(read, (std::vector<int32_t>{2, 11, 350, 17, 90, 120, 10, 13, 3, 812, 41, 2, 5, 6, -7}));
  // A field that is not an integer reads as 0.
  agenda.UnSerialize("1|2|3|many|5|6|7|8|9|10|11|DEPREC|13||15|16|1x|PH0|PH1|PH2|PH3|PH4|PH5|PH6|PH7|PH8|PH9");
  // The fourth field is "many", the fourteenth is empty and the seventeenth is "1x", which reads
  // as 0 and not as 1. The empty field still counts towards the 27, otherwise the whole text would
  // be refused.
  EXPECT_EQ(agenda.Kind, 3);
  EXPECT_EQ(agenda.BaseValue, 0);
  EXPECT_EQ(agenda.Posture, 0);
  EXPECT_EQ(agenda.Order3, 0);
  EXPECT_EQ(agenda.Order2, 16);
}

TEST(AgendaTextTest, AnyOtherFieldCountLeavesTheDefaults) {
  const std::string full = "1|2|3|4|5|6|7|8|9|10|11|DEPREC|13|14|15|16|17|PH0|PH1|PH2|PH3|PH4|PH5|PH6|PH7|PH8|PH9";
  // The four texts hold 26 fields, 28 fields, nothing and a single field. One field too many is
  // refused just like one too few; there is no partial reading.
  for (const std::string& text : {full.substr(0, full.rfind('|')), full + "|PH10", std::string(), std::string("5")}) {
    TAIAgenda agenda(8);
    // Set away from its default so that the check below proves a refused text resets the agenda
    // instead of leaving it as it was.
    agenda.Kind = agAttack;
    agenda.UnSerialize(text);
    EXPECT_EQ(agenda.Kind, agNoGoal) << text;
    EXPECT_EQ(agenda.BaseValue, Int32Min) << text;
    EXPECT_EQ(agenda.OwnerGroupUID, -1) << text;
  }
  // The counterpart with exactly 27 fields, which shows that the refusals above come from the
  // count and not from the contents.
  TAIAgenda agenda(8);
  agenda.UnSerialize(full);
  EXPECT_EQ(agenda.Kind, 3);
}

TEST(AgendaListTextTest, EachAgendaIsFollowedByAnAmpersandAndReadsBackForTheStackGiven) {
  TAIAgendas list;
  EXPECT_EQ(list.Serialize(), "");
  list.AddFromDesc(AgendaRecord(agAttack, 300, 80, 100));
  TAIADesc second = AgendaRecord(agGarrison, 40, 100, 1000);
  // Differs from the first agenda's owner 7, so the text carries two owners and the read below
  // must override both.
  second.OwnerGroupUID = 55;
  second.TargetRegionUID = 6;
  list.AddFromDesc(second);
  const std::string text = list.Serialize();
  EXPECT_EQ(text, list.Get(0)->Serialize() + "&" + list.Get(1)->Serialize() + "&");

  TAIAgendas read;
  // Put in beforehand to show that reading replaces the list: the count of 2 below would be 3 if
  // the text were appended.
  read.AddFromDesc(AgendaRecord(agDefend, 1));
  read.UnSerialize(900, text);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(KindsOf(read), (std::vector<int32_t>{agAttack, agGarrison}));
  // The owners are the stack given, whatever the first fields say.
  EXPECT_EQ(read.Get(0)->OwnerGroupUID, 900);
  EXPECT_EQ(read.Get(1)->OwnerGroupUID, 900);
  EXPECT_EQ(read.Get(1)->TargetRegionUID, 6);
  // 40 x 100 x 1000 div 100 = 40000, so base, fitness and lock all came back.
  EXPECT_EQ(read.Get(1)->GetGoalValue(), 40000);

  // Runs of separators count as one; a damaged agenda stays in the list at its defaults.
  read.UnSerialize(900, "&&" + list.Get(0)->Serialize() + "&&&broken&");
  // The piece "broken" has one field where 27 are needed, yet it still takes a place in the list.
  // Code that walks a list read from text can therefore meet agendas of kind agNoGoal.
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Get(0)->Kind, agAttack);
  EXPECT_EQ(read.Get(1)->Kind, agNoGoal);
  EXPECT_EQ(read.Get(1)->BaseValue, Int32Min);
  EXPECT_EQ(read.Get(1)->OwnerGroupUID, 900);
  // An empty text clears the list too, matching the empty text that an empty list writes.
  read.UnSerialize(900, "");
  EXPECT_EQ(read.Count(), 0);
}

// ---- List operations ----

TEST(AgendaListTest, BestAgendasByKindAndBySet) {
  TAIAgendas list;
  list.AddFromDesc(AgendaRecord(agAttack, 5, 100, 20));      // 100
  list.AddFromDesc(AgendaRecord(agDefend, 10, 100, 30));     // 300
  list.AddFromDesc(AgendaRecord(agAttack, 3, 100, 100));     // 300
  list.AddFromDesc(AgendaRecord(agGarrison, -5, 100, 100));  // -500
  list.AddFromDesc(AgendaRecord(agDefend, 3, 100, 100));     // 300, a tie with the first Defend
  // Kind -1 searches all kinds. Three agendas are worth 300, and a later one must be strictly
  // better to replace an earlier one, so index 1 wins over 2 and 4.
  EXPECT_EQ(list.GetBest(-1), list.Get(1));  // the first of the tie
  EXPECT_EQ(list.GetBest(agAttack), list.Get(2));
  EXPECT_EQ(list.GetBest(agDefend), list.Get(1));
  EXPECT_EQ(list.GetBest(agGarrison), nullptr);  // nothing above -1
  EXPECT_EQ(list.GetBest(agLanding), nullptr);
  // The set holds the values 100, 300 and -500, so the second Attack wins; the better-placed
  // Defend at index 1 is outside the set.
  EXPECT_EQ(list.GetBestOfKinds({agAttack, agGarrison}), list.Get(2));
  EXPECT_EQ(list.GetBestOfKinds({agGarrison}), nullptr);
  EXPECT_EQ(list.GetBestOfKinds({}), nullptr);

  // The two searches have different floors: GetBest takes anything above -1, while GetBestOfKinds
  // wants more than 0. Swapping one for the other changes the answer for an agenda worth exactly
  // 0, such as one with a lock of 0.
  TAIAgendas zero;
  zero.AddFromDesc(AgendaRecord(agAttack, 0));
  zero.AddFromDesc(AgendaRecord(agAttack, -1, 100, 100));  // -100
  EXPECT_EQ(zero.GetBest(agAttack), zero.Get(0));  // 0 is above -1
  EXPECT_EQ(zero.GetBestOfKinds({agAttack}), nullptr);  // but not positive
}

TEST(AgendaListTest, KindSetsFindListAndDelete) {
  TAIAgendas list;
  for (int32_t kind : {agAttack, agDefend, agGarrison, agAttack, agLanding}) list.AddFromDesc(AgendaRecord(kind, 1));
  EXPECT_TRUE(list.HasKinds({agLanding}));
  EXPECT_FALSE(list.HasKinds({agRecover, agConcentrate}));
  EXPECT_FALSE(list.HasKinds({}));
  // Values that don't fit the set are ignored when it is built, and asking for them is answered
  // with false.
  TAgendaKindSet outside{-1, 256, 300};
  EXPECT_FALSE(outside.Contains(-1));
  EXPECT_FALSE(outside.Contains(256));
  // Starts with a stale entry to prove that ListKinds empties the vector before filling it. The
  // results point at the list's own agendas, so they must not be used once those are deleted.
  std::vector<TAIAgenda*> found = {nullptr};
  list.ListKinds({agAttack, agLanding}, found);
  EXPECT_EQ(found, (std::vector<TAIAgenda*>{list.Get(0), list.Get(3), list.Get(4)}));
  // agConcentrate isn't in the list and is passed over without effect; both Attack agendas go, not
  // just the first.
  list.DeleteKinds({agAttack, agConcentrate});
  EXPECT_EQ(KindsOf(list), (std::vector<int32_t>{agDefend, agGarrison, agLanding}));
  // With false all agendas of the kinds named stay, however many there are; true, as in the next
  // test, thins them to one per kind.
  list.KeepOnlyKinds({agGarrison, agLanding}, false);
  EXPECT_EQ(KindsOf(list), (std::vector<int32_t>{agGarrison, agLanding}));
}

TEST(AgendaListTest, KeepingTheBestOfEachKind) {
  TAIAgendas list;
  // Two Garrison agendas of equal value: the first stays.
  list.AddFromDesc(AgendaRecord(agGarrison, 50));
  list.AddFromDesc(AgendaRecord(agGarrison, 50));
  // Marks the second of two otherwise equal agendas, so the check on Order1 can tell which one
  // stayed.
  list.Get(1)->Order1 = 4;
  list.KeepOnlyKinds({agGarrison}, true);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0)->Order1, -1);

  TAIAgendas mixed;
  for (auto [kind, base] : std::vector<std::pair<int32_t, int32_t>>{
           {agAttack, 5}, {agDefend, 10}, {agAttack, 9}, {agDefend, -4}, {agRecover, 30}, {agDefend, 2}})
    mixed.AddFromDesc(AgendaRecord(kind, base));
  // Recover goes although its base of 30 is the highest, since its kind isn't in the set. Attack 9
  // beats 5 and Defend 10 beats 2 and -4. The survivors keep their list order, Defend before
  // Attack, not the order of the set.
  mixed.KeepOnlyKinds({agAttack, agDefend}, true);
  EXPECT_EQ(KindsOf(mixed), (std::vector<int32_t>{agDefend, agAttack}));
  EXPECT_EQ(BaseValuesOf(mixed), (std::vector<int32_t>{10, 9}));

  // An agenda valued -1 or lower is never a best: all of them go.
  TAIAgendas negative;
  // Worth -100 and -200. Neither gets above the floor of -1, so no best is found for the kind and
  // nothing is left to keep.
  negative.AddFromDesc(AgendaRecord(agAttack, -1, 100, 100));
  negative.AddFromDesc(AgendaRecord(agAttack, -2, 100, 100));
  negative.KeepOnlyKinds({agAttack}, true);
  EXPECT_EQ(negative.Count(), 0);
  // A single agenda is kept whatever its value.
  TAIAgendas single;
  // Worth -300, lower than the two agendas removed above, so a caller can't take a non-negative
  // value for granted after thinning.
  single.AddFromDesc(AgendaRecord(agAttack, -3, 100, 100));
  single.KeepOnlyKinds({agAttack}, true);
  EXPECT_EQ(single.Count(), 1);
}

TEST(AgendaListTest, LocksOfTheStack) {
  TAIAgendas list;
  // The maximum starts from 0, so an empty list and one with only negative locks look the same to
  // the caller.
  EXPECT_EQ(list.GetMaxLock(), 0);
  list.AddFromDesc(AgendaRecord(agAttack, 1, 100, -30));
  EXPECT_EQ(list.GetMaxLock(), 0);  // only negative locks
  list.AddFromDesc(AgendaRecord(agAttack, 1, 100, 50));
  list.AddFromDesc(AgendaRecord(agGarrison, 1, 100, 1000));
  list.AddFromDesc(AgendaRecord(agDefend, 1, 100, 51));
  EXPECT_EQ(list.GetMaxLock(), 1000);
  // The locks are -30, 50, 1000 and 51, and the bound is inclusive: asking for 50 counts three, 51
  // counts two and 52 only the 1000. Negative locks count here, although GetMaxLock ignores them.
  const struct {
    int32_t Value, Count;
  } cases[] = {{-30, 4}, {-29, 3}, {50, 3}, {51, 2}, {52, 1}, {1000, 1}, {1001, 0}};
  for (const auto& c : cases) EXPECT_EQ(list.CountLockAtLeast(c.Value), c.Count) << c.Value;
}

// ---- The weighted draw ----

class AgendaDrawTest : public ::testing::Test {
 protected:
  AgendaDrawTest() { ResetLogger(); }
  // The draws use the global generator, so the seed found when the fixture was built is put back
  // and other tests don't depend on this one.
  ~AgendaDrawTest() override { SetRandSeed(saved_); }

  // The agenda drawn with the generator seeded for the roll given of a die of `sides` (1-based), and whether
  // exactly one draw was made.
  TAIAgenda* DrawWith(TAIAgendas& list, int32_t sides, int32_t roll, bool& oneDraw) {
    // Finds a seed whose first throw of a die with that many sides gives the wanted roll. The
    // result is predictable only if PickRandom throws a die of exactly that size.
    const uint32_t seed = testing::SeedForDraws({{sides, roll}});
    SetRandSeed(seed);
    TAIAgenda* picked = list.PickRandom();
    // A separate generator starts from the same seed and makes one throw; if the global seed then
    // matches, PickRandom drew once. An extra draw would shift the random numbers of everything
    // that runs after it.
    TRandomGenerator after;
    after.Seed = seed;
    after.Next(sides);
    oneDraw = GetRandSeed() == after.Seed;
    return picked;
  }

  testing::ServiceScope Services;

 private:
  uint32_t saved_ = GetRandSeed();
};

TEST_F(AgendaDrawTest, ValuesThreeHundredAndZeroDrawAHundredTicketsToOne) {
  TAIAgendas list;
  list.AddFromDesc(AgendaRecord(agAttack, 300, 100, 100));  // 30000, rescaled to 100
  list.AddFromDesc(AgendaRecord(agDefend, 300, 100, 0));    // 0: one ticket all the same
  // Roll 100 is the last ticket of the first agenda and 101 the only ticket of the second, so both
  // sides of the boundary are tried.
  const struct {
    int32_t Roll;
    int32_t Picked;
  } cases[] = {{1, 0}, {100, 0}, {101, 1}};
  for (const auto& c : cases) {
    bool oneDraw = false;
    EXPECT_EQ(DrawWith(list, 101, c.Roll, oneDraw), list.Get(c.Picked)) << c.Roll;
    EXPECT_TRUE(oneDraw) << "one draw among 101 tickets";
  }
}

TEST_F(AgendaDrawTest, TicketsFollowTheRescaledValuesWithOneAtLeast) {
  TAIAgendas list;
  list.AddFromDesc(AgendaRecord(agAttack, 3, 100, 100));    // 300: 50 tickets
  list.AddFromDesc(AgendaRecord(agDefend, -9, 100, 100));   // negative: 1 ticket
  list.AddFromDesc(AgendaRecord(agRecover, 6, 100, 100));   // 600, the largest: 100 tickets
  list.AddFromDesc(AgendaRecord(agLanding, 1, 100, 1));     // 1 x 100 div 600 = 0: 1 ticket
  // The tickets are 50, 1, 100 and 1, with running sums 50, 51, 151 and 152. The rolls sit on the
  // edges of these blocks, where an off-by-one would show.
  const struct {
    int32_t Roll, Picked;
  } cases[] = {{50, 0}, {51, 1}, {52, 2}, {151, 2}, {152, 3}};
  for (const auto& c : cases) {
    bool oneDraw = false;
    EXPECT_EQ(DrawWith(list, 152, c.Roll, oneDraw), list.Get(c.Picked)) << c.Roll;
    EXPECT_TRUE(oneDraw);
  }
}

TEST_F(AgendaDrawTest, HugeValuesRescaleAndAListOfNegativeValuesIsNotReversed) {
  // Values at the top of the range rescale without overflow.
  TAIAgendas huge;
  huge.AddFromDesc(AgendaRecord(agAttack, Int32Max, 100, 1000));  // capped at the largest integer: 100 tickets
  huge.AddFromDesc(AgendaRecord(agDefend, Int32Max / 2, 100, 2));  // 2147483646: 99 tickets
  bool oneDraw = false;
  // 2147483646 x 100 div 2147483647 is just short of 100 and truncates to 99, for 199 tickets in
  // all.
  const int32_t second = 99;
  ASSERT_EQ(huge.Get(1)->GetGoalValue(), Int32Max - 1);
  EXPECT_EQ(DrawWith(huge, 100 + second, 100, oneDraw), huge.Get(0));
  EXPECT_EQ(DrawWith(huge, 100 + second, 101, oneDraw), huge.Get(1));
  EXPECT_TRUE(oneDraw);
  // Every value negative: one ticket each, so the worst agenda is never the favourite.
  TAIAgendas negative;
  negative.AddFromDesc(AgendaRecord(agAttack, -1, 100, 100));
  negative.AddFromDesc(AgendaRecord(agDefend, -500, 100, 100));
  negative.AddFromDesc(AgendaRecord(agRecover, -2, 100, 100));
  // Three tickets for three agendas, so roll n must pick the nth. Rescaling by the largest value,
  // -100, would have turned -50000 into the biggest share.
  for (int32_t roll = 1; roll <= 3; ++roll) {
    EXPECT_EQ(DrawWith(negative, 3, roll, oneDraw), negative.Get(roll - 1)) << roll;
    EXPECT_TRUE(oneDraw);
  }
}

TEST_F(AgendaDrawTest, AnEmptyListGivesNothingAndASingleAgendaIsTakenWithoutADraw) {
  TAIAgendas list;
  // Any draw would move the seed away from 4242, so finding it unchanged at the end covers both
  // the empty and the single case. The single agenda is returned although its value is negative.
  SetRandSeed(4242);
  EXPECT_EQ(list.PickRandom(), nullptr);
  list.AddFromDesc(AgendaRecord(agAttack, -3));
  EXPECT_EQ(list.PickRandom(), list.Get(0));
  EXPECT_EQ(GetRandSeed(), 4242u);
}

// ---- On the demo world ----

class AgendaWorldTest : public testing::AIWorldTest {
 protected:
  // GoogleTest's ASSERT macros can't be used in a constructor, so a missing faction or stack only
  // leaves Stack null here and SetUp turns that into a failure.
  AgendaWorldTest() {
    if (Ard) Stack = Ard->GroupCount() > 0 ? Ard->GetGroup(0) : nullptr;
  }
  void SetUp() override {
    AIWorldTest::SetUp();
    ASSERT_NE(Stack, nullptr);
    ASSERT_NE(Stack->Agendas, nullptr);
    ASSERT_NE(Game.AgendaDefs, nullptr);
    // Definitions are looked up with the kind as index, so there must be one for each kind.
    ASSERT_EQ(Game.AgendaDefs->Count(), AgendaKindCount);
  }

  // An agenda of the kind, as its definition starts it, for the region and until the turn given.
  TAIAgenda* Propose(int32_t kind, int32_t region, int32_t endTurn) {
    // The definition supplies the kind and the lock; the fields set afterwards override it, above
    // all EndTurn, so that each case controls its own expiry.
    TAIADesc desc;
    Game.AgendaDefs->InitAIADesc(kind, desc);
    desc.OwnerGroupUID = Stack->UID;
    desc.BaseValue = 100;
    desc.Fitness = 100;
    desc.TargetRegionUID = region;
    desc.EndTurn = endTurn;
    return Stack->Agendas->AddFromDesc(desc);
  }

  TGroup* Stack = nullptr;
};

// The demo's definitions that the clearing rules of these tests read.
TEST_F(AgendaWorldTest, TheDemoDefinitionsCoverEveryKind) {
  // The definition's UID equals its index, which is what lets an agenda's Kind serve directly as
  // the key to its clearing rules.
  for (int32_t uid = 0; uid < AgendaKindCount; ++uid) {
    const TAgendaDef* def = Game.AgendaDefs->Get(uid);
    ASSERT_NE(def, nullptr) << uid;
    EXPECT_EQ(def->UID, uid);
    EXPECT_GE(def->Name.size(), 3u) << uid;
  }
  ASSERT_NE(Game.AgendaDefs->TypeInfoToDef("Attack_Region", false), nullptr);
  EXPECT_EQ(Game.AgendaDefs->TypeInfoToDef("Attack_Region", false)->UID, agAttack);
  ASSERT_NE(Game.AgendaDefs->TypeInfoToDef("Defend_Region", false), nullptr);
  EXPECT_EQ(Game.AgendaDefs->TypeInfoToDef("Defend_Region", false)->UID, agDefend);
  // Attack has only the arrival rule, Recover only the hostile rule and Defend neither. The
  // clearing tests use Defend as the control, so a change of these demo flags would undermine
  // them.
  EXPECT_TRUE(Game.AgendaDefs->Get(agAttack)->ClearOnArrival);
  EXPECT_FALSE(Game.AgendaDefs->Get(agAttack)->ClearIfHostile);
  EXPECT_TRUE(Game.AgendaDefs->Get(agRecover)->ClearIfHostile);
  EXPECT_FALSE(Game.AgendaDefs->Get(agRecover)->ClearOnArrival);
  EXPECT_FALSE(Game.AgendaDefs->Get(agDefend)->ClearOnArrival);
  EXPECT_FALSE(Game.AgendaDefs->Get(agDefend)->ClearIfHostile);
  EXPECT_EQ(Game.AgendaDefs->Caption, "Agendas Definitions and parameters");
  EXPECT_EQ(Game.AgendaDefs->Owner, &Game);
}

TEST_F(AgendaWorldTest, TheListIsSavedInTheStacksBlockAndReadBackWithTheGame) {
  // Lists are written only for a faction played by the computer; at level 0 the slot would stay
  // empty and the search below would find nothing.
  Ard->AILevel = 1;
  const int32_t uid = Stack->UID;
  TAIADesc first = AgendaRecord(agAttack, 300, 80, 100);
  first.OwnerGroupUID = uid;
  first.TargetRegionUID = Stack->StartSubSpace;
  first.StartTurn = 4;
  first.EndTurn = 6;
  first.Order1 = 12;
  TAIADesc second = AgendaRecord(agGarrison, 20, 100, 1000);
  second.OwnerGroupUID = uid;
  second.Posture = 1;
  Stack->Agendas->AddFromDesc(first);
  Stack->Agendas->AddFromDesc(second);
  const std::string listText = Stack->Agendas->Serialize();

  TextLines saved;
  ASSERT_TRUE(Game.Serialize(saved, nullptr));
  // Exactly one match shows that the whole list fits on one line and isn't written a second time
  // elsewhere in the file.
  size_t holding = 0;
  for (const std::string& line : saved)
    if (line.find(listText) != std::string::npos) ++holding;
  EXPECT_EQ(holding, 1u) << "one line of the file holds the list";

  TextLines reread = saved;
  ASSERT_TRUE(Game.UnSerialize(reread));
  // The stack is fetched anew by the UID noted before the read, because reading rebuilds the game
  // and the old Stack pointer must not be relied on.
  TGroup* loaded = TForceIndex::FindGroup(uid);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->Agendas, nullptr);
  ASSERT_EQ(loaded->Agendas->Count(), 2);
  EXPECT_EQ(loaded->Agendas->Serialize(), listText);
  const TAIAgenda& a = *loaded->Agendas->Get(0);
  EXPECT_EQ(a.OwnerGroupUID, uid);
  EXPECT_EQ(a.Kind, agAttack);
  // 300 x 80 x 100 div 100 = 24000.
  EXPECT_EQ(a.GetGoalValue(), 24000);
  EXPECT_EQ(a.EndTurn, 6);
  EXPECT_EQ(a.Order1, 12);
  EXPECT_EQ(loaded->Agendas->Get(1)->Lock, 1000);
  EXPECT_EQ(loaded->Agendas->Get(1)->Posture, 1);

  // Written again, the list is the same line.
  TextLines again;
  ASSERT_TRUE(Game.Serialize(again, nullptr));
  holding = 0;
  for (const std::string& line : again)
    if (line.find(listText) != std::string::npos) ++holding;
  EXPECT_EQ(holding, 1u);
}

TEST_F(AgendaWorldTest, APersonsStacksAndEmptyListsWriteAnEmptySlot) {
  Ard->AILevel = 0;
  Stack->Agendas->AddFromDesc(AgendaRecord(agAttack, 300));
  TextLines lines;
  ASSERT_TRUE(Stack->Serialize(lines));
  // Each written agenda contains the literal DEPREC, so its absence proves that the agenda still
  // in the list was left out of the text.
  for (const std::string& line : lines) EXPECT_EQ(line.find("DEPREC"), std::string::npos) << line;
  Ard->AILevel = 1;
  Stack->Agendas->Clear();
  TextLines empty;
  ASSERT_TRUE(Stack->Serialize(empty));
  // Equal line for line: a suppressed list and an empty one leave the same slot, so the layout of
  // the stack's block doesn't depend on who plays the faction.
  EXPECT_EQ(empty, lines);
}

TEST_F(AgendaWorldTest, OutdatedAgendasGoFromLastToFirst) {
  const struct {
    int32_t EndTurn;
    bool Kept;
  } cases[] = {{11, false}, {12, true}, {13, true}, {-1, false}};
  // Defend without a region escapes the arrival and hostile rules, leaving only the end turn to
  // decide. At turn 12 an end of 12 still stands, while -1 counts as long past and not as
  // unlimited.
  for (const auto& c : cases) Propose(agDefend, -1, c.EndTurn);
  EXPECT_TRUE(Stack->Agendas->ClearOutdated(*Stack, 12));
  std::vector<int32_t> left;
  for (int32_t i = 0; i < Stack->Agendas->Count(); ++i) left.push_back(Stack->Agendas->Get(i)->EndTurn);
  EXPECT_EQ(left, (std::vector<int32_t>{12, 13}));
  // The result says whether anything was removed, so a second pass over the same turn reports
  // false.
  EXPECT_FALSE(Stack->Agendas->ClearOutdated(*Stack, 12));
  EXPECT_EQ(Stack->Agendas->Count(), 2);
}

TEST_F(AgendaWorldTest, AnAgendaOfAClearOnArrivalKindGoesWhenTheStackStandsInItsRegion) {
  const int32_t here = Stack->StartSubSpace;
  const int32_t elsewhere = testing::FirstEmptyLandRegion(Game);
  ASSERT_GE(elsewhere, 0);
  // Were the two regions the same, the second Attack would be cleared as well and the count below
  // would be wrong.
  ASSERT_NE(elsewhere, here);
  Propose(agAttack, here, 20);       // cleared on arrival: goes
  Propose(agAttack, elsewhere, 20);  // not there yet
  Propose(agDefend, here, 20);       // its kind is not cleared on arrival
  Propose(agAttack, -1, 20);         // no region
  // All four end at turn 20, so at turn 12 nothing expires by time and the one removal is due to
  // arrival.
  EXPECT_TRUE(Stack->Agendas->ClearOutdated(*Stack, 12));
  ASSERT_EQ(Stack->Agendas->Count(), 3);
  EXPECT_EQ(Stack->Agendas->Get(0)->TargetRegionUID, elsewhere);
  EXPECT_EQ(Stack->Agendas->Get(1)->Kind, agDefend);
  EXPECT_EQ(Stack->Agendas->Get(2)->TargetRegionUID, -1);
}

TEST_F(AgendaWorldTest, AnAgendaOfAClearIfHostileKindGoesWhenItsRegionIsBesieged) {
  rulDiplomacyMode = 0;  // every faction at war with every other
  const int32_t region = testing::FirstEmptyLandRegion(Game);
  ASSERT_GE(region, 0);
  // Two agendas for the same region and end turn that differ only in kind, so the siege alone
  // decides which one goes.
  Propose(agRecover, region, 20);
  Propose(agDefend, region, 20);
  // Not besieged yet: both stay.
  EXPECT_FALSE(Stack->Agendas->ClearOutdated(*Stack, 12));
  EXPECT_EQ(Stack->Agendas->Count(), 2);
  ASSERT_GT(Vol->GroupCount(), 0);
  TGroup* enemy = Vol->CreateUnitInRegion(region, VolLightBattalion, false, false);
  ASSERT_NE(enemy, nullptr);
  enemy->Posture = psOffensive;
  // The siege is read from region records, so they are refreshed after the enemy stack arrives and
  // takes its offensive posture; the assertion that follows makes sure it took effect before the
  // clearing is tried.
  Game.RegionCmns->Update(region, 4 | 16);
  ASSERT_TRUE(Ard->Regions->Fetch(region, true)->IsBesieged());
  EXPECT_TRUE(Stack->Agendas->ClearOutdated(*Stack, 12));
  ASSERT_EQ(Stack->Agendas->Count(), 1);
  EXPECT_EQ(Stack->Agendas->Get(0)->Kind, agDefend);
}

TEST_F(AgendaWorldTest, AnAgendaFromADefinitionLastsItsTurns) {
  // Demo Landing: Lock_F -1, Lock_P 120, Duration_F -1, Duration_P 3.
  Game.CurrentTurn = 10;
  // The start is the current turn, 10, and the end is 10 + 3 = 13. The kind is found by its name
  // in lower case.
  TAIADesc desc;
  Game.AgendaDefs->InitAIADesc("landing", desc);
  EXPECT_EQ(desc.Kind, agLanding);
  EXPECT_EQ(desc.Lock, 120);
  EXPECT_EQ(desc.StartTurn, 10);
  EXPECT_EQ(desc.EndTurn, 13);
  desc.OwnerGroupUID = Stack->UID;
  Stack->Agendas->AddFromDesc(desc);
  // The end turn itself is included: the agenda stands through 13 and goes at 14.
  for (int32_t turn : {11, 12, 13}) {
    EXPECT_FALSE(Stack->Agendas->ClearOutdated(*Stack, turn)) << turn;
    EXPECT_EQ(Stack->Agendas->Count(), 1) << turn;
  }
  EXPECT_TRUE(Stack->Agendas->ClearOutdated(*Stack, 14));
  EXPECT_EQ(Stack->Agendas->Count(), 0);
}

TEST_F(AgendaWorldTest, StackCopiesGetListsOfTheirOwn) {
  ASSERT_GT(Ard->GroupCount(), 1);
  TGroup* other = Ard->GetGroup(1);
  Stack->Agendas->AddFromDesc(AgendaRecord(agAttack, 30));
  Stack->Agendas->AddFromDesc(AgendaRecord(agDefend, 40));
  other->Agendas->AddFromDesc(AgendaRecord(agLanding, 1));
  // Replaces the target's own Landing agenda instead of adding to it, as the equal texts below
  // show.
  other->CopyAgendas(*Stack);
  ASSERT_NE(other->Agendas, Stack->Agendas);
  EXPECT_EQ(other->Agendas->Serialize(), Stack->Agendas->Serialize());
  // Writing to one list and finding the other unchanged proves that the agendas themselves were
  // copied, not just the list that holds them.
  other->Agendas->Get(0)->BaseValue = 99;
  EXPECT_EQ(Stack->Agendas->Get(0)->BaseValue, 30);

  // A stack taking the orders of its copy in an orders file takes copies of the copy's agendas.
  TGroup copy;
  // A default-built stack already has an agenda list, so it can be filled without creating one
  // first.
  copy.Agendas->AddFromDesc(AgendaRecord(agRecover, 5));
  other->CopyOrdersFrom(copy);
  ASSERT_NE(other->Agendas, copy.Agendas);
  EXPECT_EQ(KindsOf(*other->Agendas), (std::vector<int32_t>{agRecover}));
  // Emptying the source afterwards must leave the receiver's agenda alive, so the copy can be
  // discarded once its orders are taken.
  copy.Agendas->Clear();
  EXPECT_EQ(other->Agendas->Count(), 1);
}

TEST_F(AgendaWorldTest, DescribeNamesTheKindTheValueAndTheRegion) {
  TAIAgenda agenda(Stack->UID);
  // No region is set here, so the text ends after the value, 3 x 100 x 100 div 100 = 300.
  agenda.AssignDesc(AgendaRecord(agGarrison, 3, 100, 100));
  EXPECT_EQ(agenda.Describe(), "Agenda: Garrison, Value: 300");
  agenda.TargetRegionUID = Stack->StartSubSpace;
  const TRegion* record = Ard->Regions->Fetch(Stack->StartSubSpace, true);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(agenda.Describe(), "Agenda: Garrison, Value: 300, Region: " + std::to_string(Stack->StartSubSpace) + " " +
                                   RegionDefs->Get(Stack->StartSubSpace)->Name);
}

}  // namespace
}  // namespace tolk
