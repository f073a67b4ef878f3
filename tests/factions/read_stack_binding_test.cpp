// Tests of the units of a faction read into a list outside the force index finding their stacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fields.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "factions/factions.h"
#include "forces/faction_links.h"
#include "map/region_table.h"
#include "military_fixture.h"

namespace tolk::testing {
namespace {

// The index of the n-th line (from 0) whose trimmed text is the tag line.
size_t NthTagLine(const TextLines& lines, const std::string& tagLine, int n) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (Trim(lines[i]) == tagLine && n-- == 0) return i;
  ADD_FAILURE() << "no " << tagLine << " line of that rank";
  return 0;
}

// Writes the number over the line, keeping its indentation.
void SetNumber(TextLines& lines, size_t line, int32_t value) {
  std::string& text = lines.at(line);
  text = text.substr(0, text.find_first_not_of(' ')) + std::to_string(value);
}

// The number lines of a {Group} and of a {Unit} block, counted from the tag line.
constexpr size_t GroupUIDLine = 1;
constexpr size_t GroupFactionLine = 6;
constexpr size_t UnitParentLine = 6;
constexpr size_t UnitFactionLine = 7;

// Three stacks of Ardenia and a Volskayan one, written as blocks; each read
// into a list of copies that indexes no force, as the host reads orders.
class ReadStackBindingTest : public MilitaryTest {
 protected:
  ReadStackBindingTest() {
    NamedRegionDefs();
    ard_ = AddFaction(0);
    Stack(*ard_, HomeRegion, "First", {BrigadeDef, GeneralDef});
    Stack(*ard_, HillsRegion, "Second", {BrigadeDef, BrigadeDef});
    Stack(*ard_, HomeRegion, "Third", {BrigadeDef});
    guard_ = Stack(*Vol, HomeRegion, "Guard", {GrenadierDef});
    EXPECT_TRUE(ard_->Serialize(ardLines_, TFactionBlockContext{}));
    EXPECT_TRUE(Vol->Serialize(volLines_, TFactionBlockContext{}));
    for (int32_t i = 0; i < ard_->GroupCount(); ++i) stackUIDs_.push_back(ard_->GetGroup(i)->UID);
  }
  ~ReadStackBindingTest() override {
    ResetGameFactions();
    ResetRegionDefs();
  }

  // Every unit of the copy bound as the search of the copies' stacks binds it.
  static void ExpectBoundAsSearched(TFactions& copies, const TFaction& copy) {
    for (int32_t g = 0; g < copy.GroupCount(); ++g) {
      const TGroup* stack = copy.GetGroup(g);
      for (int32_t u = 0; u < stack->Count(); ++u) {
        const TUnit* unit = stack->GetUnit(u);
        SCOPED_TRACE(unit->UID);
        bool factionFound = false;
        EXPECT_EQ(unit->GetParentGroup(),
                  FindFactionGroup(&copies, unit->FactionUID, unit->ParentGroupUID, factionFound));
      }
    }
  }

  int32_t Ard() const { return ard_->UID; }

  TFaction* ard_ = nullptr;
  TGroup* guard_ = nullptr;
  TextLines ardLines_;
  TextLines volLines_;
  std::vector<int32_t> stackUIDs_;
};

TEST_F(ReadStackBindingTest, EachUnitFindsTheStackTheSearchOfTheCopiesFinds) {
  GameUIDFreeze frozen;  // as the host reads orders: the game's own objects keep their UIDs
  TFactions copies(nullptr);
  ASSERT_FALSE(copies.IndexesForces());
  ASSERT_NE(copies.ReadFaction(volLines_, TFactionBlockContext{}), nullptr);
  TFaction* copy = copies.ReadFaction(ardLines_, TFactionBlockContext{});
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GroupCount(), 3);
  for (int32_t g = 0; g < copy->GroupCount(); ++g) {
    TGroup* stack = copy->GetGroup(g);
    EXPECT_EQ(stack->UID, stackUIDs_[static_cast<size_t>(g)]);
    ASSERT_GT(stack->Count(), 0);
    for (int32_t u = 0; u < stack->Count(); ++u) EXPECT_EQ(stack->GetUnit(u)->GetParentGroup(), stack);
  }
  ExpectBoundAsSearched(copies, *copy);
  EXPECT_EQ(CountLogLinesWith({"TUnit.SetParentGroup"}), 0);
}

// Stacks the noted stacks must not answer for. A stack's units always name
// its own UID and faction UID once read; the second stack's block is changed
// so that the search finds another stack, or none.
TEST_F(ReadStackBindingTest, UnitsOfAStackTheNotedStacksMustNotAnswerForAreSearchedForAsBefore) {
  const int32_t vol = Vol->UID;
  const int32_t guard = guard_->UID;
  // Where the units of the second stack end: a stack of the copy by its place, or the Volskayan guard.
  constexpr int Guard = -2;
  const struct Case {
    const char* name;
    int32_t uid;        // the second stack's UID, and its units' stack
    int32_t faction;    // the second stack's faction UID, and its units'
    int expected;       // see Guard; -1 for none
    const char* line;   // the line the search writes, or nullptr
  } cases[] = {
      {"its own stack", stackUIDs_[1], Ard(), 1, nullptr},
      {"the first of two stacks of one UID", stackUIDs_[0], Ard(), 0, nullptr},
      {"another faction's stack of the UID", guard, vol, Guard, nullptr},
      {"no stack of another faction", stackUIDs_[1], vol, -1, "Group not found"},
      {"no faction", stackUIDs_[1], vol + 100, -1, "faction not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLines lines = ardLines_;
    const size_t stack = NthTagLine(lines, "{Group}", 1);
    SetNumber(lines, stack + GroupUIDLine, c.uid);
    SetNumber(lines, stack + GroupFactionLine, c.faction);
    for (int unit : {2, 3}) {
      SetNumber(lines, NthTagLine(lines, "{Unit}", unit) + UnitParentLine, c.uid);
      SetNumber(lines, NthTagLine(lines, "{Unit}", unit) + UnitFactionLine, c.faction);
    }
    const int before = CountLogLinesWith({"TUnit.SetParentGroup"});
    const int beforeLine = c.line ? CountLogLinesWith({"TUnit.SetParentGroup", c.line}) : 0;

    GameUIDFreeze frozen;
    TFactions copies(nullptr);
    TFaction* volCopy = copies.ReadFaction(volLines_, TFactionBlockContext{});
    ASSERT_NE(volCopy, nullptr);
    ASSERT_EQ(volCopy->GroupCount(), 1);
    TFaction* copy = copies.ReadFaction(lines, TFactionBlockContext{});
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GroupCount(), 3);
    const TGroup* second = copy->GetGroup(1);
    ASSERT_EQ(second->Count(), 2);
    const TGroup* wanted = c.expected == Guard  ? volCopy->GetGroup(0)
                           : c.expected >= 0    ? copy->GetGroup(c.expected)
                                                : nullptr;
    for (int32_t u = 0; u < second->Count(); ++u) EXPECT_EQ(second->GetUnit(u)->GetParentGroup(), wanted);
    ExpectBoundAsSearched(copies, *copy);
    EXPECT_EQ(CountLogLinesWith({"TUnit.SetParentGroup"}) - before, c.line ? 2 : 0);
    if (c.line) {
      EXPECT_EQ(CountLogLinesWith({"TUnit.SetParentGroup", c.line}) - beforeLine, 2);
    }
  }
}

}  // namespace
}  // namespace tolk::testing
