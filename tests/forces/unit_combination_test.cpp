// Combined units: merging units into one, breaking the last entry off again, entry membership, and repairs.
#include <algorithm>
#include <string>
#include <vector>

#include "force_fixture.h"

namespace tolk::testing {
namespace {

// A division headquarters (one leader, formed level 2) takes in a two-gun
// battery and a three-company regiment, all of the nation "ARD".
class UnitCombinationTest : public ForceTablesTest {
 protected:
  static constexpr int32_t DivisionDef = 4, RegimentDef = 5, BatteryDef = 6;

  UnitCombinationTest() {
    Models->Get(Leader)->NationTag = "ARD";
    AddDef(DivisionDef, "Division", {{Leader, 1}})->NationTag = "ARD";
    AddDef(RegimentDef, "Regiment", {{Infantry, 3}})->NationTag = "ARD";
    AddDef(BatteryDef, "Battery", {{Guns, 2}})->NationTag = "ARD";
    stack_ = MakeStack(FactionA, LandRegion, "First Corps");
    division_ = AddUnitOf(*stack_, DivisionDef, "1st Division");
    division_->FormedLevel = 2;
    battery_ = AddUnitOf(*stack_, BatteryDef, "Horse Battery");
    regiment_ = AddUnitOf(*stack_, RegimentDef, "2nd Regiment");
  }

  static std::vector<int32_t> UIDsOf(const TUnit& unit) {
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < unit.Count(); ++i) uids.push_back(unit.GetSubUnit(i)->UID);
    return uids;
  }

  std::unique_ptr<TGroup> stack_;
  TUnit* division_ = nullptr;
  TUnit* battery_ = nullptr;
  TUnit* regiment_ = nullptr;
};

TEST_F(UnitCombinationTest, CombineThenBreakSplitsByTheAverageEntrySize) {
  const std::vector<int32_t> regimentUIDs = UIDsOf(*regiment_);
  ASSERT_TRUE(division_->IsCombiCapable());
  ASSERT_TRUE(division_->CanCombine({battery_, regiment_}));
  ASSERT_TRUE(division_->Combine({battery_, regiment_}, true, false));
  EXPECT_EQ(stack_->Count(), 1);  // the candidates are gone
  EXPECT_EQ(division_->Count(), 6);
  ASSERT_EQ(division_->GetCombiCount(), 2);
  std::string name, members, title;
  EXPECT_EQ(division_->GetCombiEntry(1, name, members, title), RegimentDef);
  EXPECT_EQ(name, "2nd Regiment");
  EXPECT_EQ(members, std::to_string(regimentUIDs[0]) + " " + std::to_string(regimentUIDs[1]) + " " +
                         std::to_string(regimentUIDs[2]));

  // Entries of 2 and 3 elements and an own definition of 1: Round(6 / 3) = 2
  // sub-units leave with the regiment's entry.
  ASSERT_TRUE(division_->CanBreakCombination());
  ASSERT_TRUE(division_->BreakCombination(false, false));
  ASSERT_EQ(stack_->Count(), 2);
  TUnit* regiment = stack_->GetUnit(1);
  EXPECT_EQ(regiment->UnitType, RegimentDef);
  EXPECT_EQ(regiment->Name, "2nd Regiment");
  ASSERT_EQ(regiment->Count(), 2);
  for (const int32_t uid : UIDsOf(*regiment)) EXPECT_NE(std::find(regimentUIDs.begin(), regimentUIDs.end(), uid),
                                                         regimentUIDs.end());
  EXPECT_EQ(division_->Count(), 4);
  EXPECT_EQ(division_->GetCombiCount(), 1);

  // The battery's entry: Round(3 / 2) = 2, both guns leave.
  ASSERT_TRUE(division_->BreakCombination(false, false));
  ASSERT_EQ(stack_->Count(), 3);
  EXPECT_EQ(stack_->GetUnit(2)->Count(), 2);
  EXPECT_EQ(stack_->GetUnit(2)->CountFamily(41), 2);
  EXPECT_EQ(division_->Count(), 2);
  EXPECT_EQ(division_->GetCombiCount(), 0);
  EXPECT_FALSE(division_->CanBreakCombination());
}

TEST_F(UnitCombinationTest, CombineRefusals) {
  // A second leader may not join a led target.
  TUnit* general = AddUnitOf(*stack_, LeaderDef, "General Brun");
  EXPECT_FALSE(division_->CanCombineWith(general));
  // A locked target, a unit with itself, and too many entries.
  EXPECT_FALSE(division_->CanCombineWith(division_));
  division_->LockTurns = 1;
  EXPECT_FALSE(division_->CanCombineWith(battery_));
  division_->LockTurns = 0;
  ldrMaxNbCombiUnits = 1;
  EXPECT_TRUE(division_->CanCombineWith(battery_));
  EXPECT_FALSE(division_->CanCombine({battery_, regiment_}));
  // A candidate of another nation than the leader's.
  UnitDefs->Get(BatteryDef)->NationTag = "BRE";
  EXPECT_FALSE(division_->CanCombineWith(battery_));
  // A candidate named twice is refused, even when forced.
  UnitDefs->Get(BatteryDef)->NationTag = "ARD";
  EXPECT_FALSE(division_->Combine({battery_, battery_}, true, true));
  UnitDefs->Get(BatteryDef)->NationTag = "BRE";
  // A refused merge changes nothing.
  EXPECT_FALSE(division_->Combine({battery_}, true, false));
  EXPECT_EQ(stack_->Count(), 4);
  EXPECT_EQ(division_->Count(), 1);
}

// The detachment takes at most two sub-units. Forcing a three-company
// regiment into it still makes one unit: the company that finds no place is
// freed with the regiment, which is gone from the stack.
TEST_F(UnitCombinationTest, ForcedMergeMakesOneUnitAndFreesWhatFindsNoPlace) {
  TUnit* detachment = AddUnitOf(*stack_, SmallDef, "Outpost");
  ASSERT_EQ(detachment->Count(), 1);
  const std::vector<int32_t> companies = UIDsOf(*regiment_);
  const int32_t regimentUID = regiment_->UID;
  ASSERT_FALSE(detachment->CanCombineWith(regiment_));
  EXPECT_FALSE(detachment->Combine({regiment_}, true, false));  // unforced: refused, nothing changes
  EXPECT_EQ(stack_->Count(), 4);
  EXPECT_EQ(regiment_->Count(), 3);

  EXPECT_TRUE(detachment->Combine({regiment_}, true, true));
  EXPECT_EQ(stack_->Count(), 3);  // division, battery, detachment
  EXPECT_EQ(stack_->GetUnitByUID(regimentUID, true), nullptr);
  EXPECT_EQ(TForceIndex::FindUnit(regimentUID), nullptr);
  ASSERT_EQ(detachment->Count(), 2);
  EXPECT_EQ(detachment->GetCombiCount(), 1);
  // Sub-units go in from the candidate's last: the last company is kept, the
  // first two leave the game.
  ASSERT_NE(detachment->GetByUID(companies[2], true), nullptr);
  EXPECT_EQ(TForceIndex::FindSubUnit(companies[2]), detachment->GetByUID(companies[2], true));
  EXPECT_EQ(TForceIndex::FindSubUnit(companies[1]), nullptr);
  EXPECT_EQ(TForceIndex::FindSubUnit(companies[0]), nullptr);
}

// A combined unit holds at most 33 sub-units: the division (its leader and
// filled up with companies) takes candidates that bring it to 33 and
// refuses one that would bring it to 34, though its room allows them.
TEST_F(UnitCombinationTest, ACombinedUnitHoldsAtMostThirtyThreeSubUnits) {
  constexpr int32_t ThreeDef = 7, FourDef = 8;
  AddDef(ThreeDef, "Three Companies", {{Infantry, 3}})->NationTag = "ARD";
  AddDef(FourDef, "Four Companies", {{Infantry, 4}})->NationTag = "ARD";
  struct Case {
    int32_t held, def;
    bool accepted;
  } cases[] = {{30, ThreeDef, true}, {30, FourDef, false}, {29, FourDef, true}, {29, ThreeDef, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " + " + (c.def == FourDef ? "4" : "3"));
    auto stack = MakeStack(FactionA, LandRegion, "Reserve");
    TUnit* division = AddUnitOf(*stack, DivisionDef, "Reserve Division");
    division->FormedLevel = 2;
    division->CreateSubUnits(Infantry, c.held - 1, -1, -1, "Company");
    TUnit* candidate = AddUnitOf(*stack, c.def, "Column");
    ASSERT_EQ(division->Count(), c.held);
    ASSERT_TRUE(division->IsCombiCapable());
    const int32_t brought = candidate->Count();
    EXPECT_EQ(division->CanCombineWith(candidate), c.accepted);
    EXPECT_EQ(division->CombineWith(candidate, true, false), c.accepted);
    EXPECT_EQ(division->Count(), c.accepted ? c.held + brought : c.held);
    EXPECT_EQ(stack->Count(), c.accepted ? 1 : 2);
  }
}

TEST_F(UnitCombinationTest, InactiveCandidateAndSeparatorsInNames) {
  division_->Activated = 1;
  battery_->Activated = 0;
  battery_->Name = "Guns & Horses";
  ASSERT_TRUE(division_->CombineWith(battery_, true, false));
  EXPECT_EQ(division_->Activated, 0);
  EXPECT_EQ(division_->GetCombiCount(), 1);
  std::string name;
  division_->GetFirstCombiName(name);
  EXPECT_EQ(name, "Guns / Horses");
}

TEST_F(UnitCombinationTest, MembershipComparesWholeUIDs) {
  division_->CombiList = "Old Guard|5|Guard|112 7&Rifles|5||12&";
  EXPECT_TRUE(division_->CombiHasMember(112));
  EXPECT_TRUE(division_->CombiHasMember(7));
  EXPECT_TRUE(division_->CombiHasMember(12));
  EXPECT_FALSE(division_->CombiHasMember(11));
  EXPECT_FALSE(division_->CombiHasMember(1));
  std::string name;
  division_->GetCombiNameOfMember(12, name);
  EXPECT_EQ(name, "Rifles");  // not the entry holding 112
  division_->GetCombiNameOfMember(2, name);
  EXPECT_EQ(name, "");

  division_->CombiList = "Old Guard|5|Guard|112&";
  EXPECT_FALSE(division_->CombiHasMember(12));
  EXPECT_FALSE(division_->CombiHasMember(11));
}

TEST_F(UnitCombinationTest, EntryEditing) {
  division_->CombiList = "A|5|ta|1 2&B|6|tb|3&C|4|tc|&";
  division_->SetCombiEntry(1, "Bee", " 3 9 ", "tbee");
  EXPECT_EQ(division_->CombiList, "A|5|ta|1 2&Bee|6|tbee|3 9&C|4|tc|&");
  division_->DeleteCombiEntry(0);
  EXPECT_EQ(division_->CombiList, "Bee|6|tbee|3 9&C|4|tc|&");
  division_->DeleteCombiEntry(5);  // out of range: the list is only rebuilt
  EXPECT_EQ(division_->GetCombiCount(), 2);
  division_->DeleteCombiEntry(0);
  division_->DeleteCombiEntry(0);
  EXPECT_EQ(division_->CombiList, "");
  division_->DeleteCombiEntry(-1);
  EXPECT_EQ(division_->CombiList, "");
}

TEST_F(UnitCombinationTest, RemovingNamedEntriesFreesTheirMembers) {
  ASSERT_TRUE(division_->Combine({battery_, regiment_}, true, false));
  int32_t gunUID = -1;
  for (int32_t i = 0; i < division_->Count(); ++i)
    if (division_->GetSubUnit(i)->ModelUID == Guns) gunUID = division_->GetSubUnit(i)->UID;
  ASSERT_NE(gunUID, -1);
  std::string name, members, title;
  division_->GetCombiEntry(0, name, members, title);
  ASSERT_EQ(name, "Horse Battery");
  EXPECT_TRUE(division_->RemoveCombiEntriesNamed("Horse Battery"));
  EXPECT_EQ(division_->Count(), 4);
  EXPECT_EQ(division_->CountFamily(41), 0);
  EXPECT_EQ(division_->GetByUID(gunUID, true), nullptr);
  EXPECT_EQ(division_->GetCombiCount(), 1);
  EXPECT_FALSE(division_->RemoveCombiEntriesNamed("Nobody"));
}

TEST_F(UnitCombinationTest, ConsistencyGivesALastElementItsEntryNameAndType) {
  ASSERT_TRUE(division_->Combine({battery_}, true, false));
  // Losses leave one gun and no leader.
  division_->ExtractSubUnit(division_->GetLeader());
  division_->ExtractSubUnit(division_->GetSubUnit(0));
  ASSERT_EQ(division_->Count(), 1);
  division_->CheckCombiConsistency();
  EXPECT_EQ(division_->Name, "Horse Battery");
  EXPECT_EQ(division_->UnitType, BatteryDef);
  EXPECT_EQ(division_->CombiList, "");
  EXPECT_EQ(division_->GetEffectiveType(), BatteryDef);
}

TEST_F(UnitCombinationTest, ConsistencyDropsEntriesThatCanNoLongerBreak) {
  ASSERT_TRUE(division_->Combine({battery_, regiment_}, true, false));
  // The regiment's companies are all lost: its entry, the last, cannot be
  // broken off any more and goes; the battery's stays.
  for (int32_t i = division_->Count() - 1; i >= 0; --i)
    if (division_->GetSubUnit(i)->ModelUID == Infantry) division_->ExtractSubUnit(division_->GetSubUnit(i));
  ASSERT_EQ(division_->Count(), 3);
  division_->CheckCombiConsistency();
  ASSERT_EQ(division_->GetCombiCount(), 1);
  std::string name;
  division_->GetFirstCombiName(name);
  EXPECT_EQ(name, "Horse Battery");
}

TEST_F(UnitCombinationTest, MissingElementsOfEntries) {
  ASSERT_TRUE(division_->Combine({regiment_}, true, false));
  EXPECT_FALSE(division_->NeedsMoreElements());
  EXPECT_EQ(division_->GetMissingModel(21), -1);
  // One company lost: the regiment's entry is one short.
  for (int32_t i = 0; i < division_->Count(); ++i) {
    if (division_->GetSubUnit(i)->ModelUID != Infantry) continue;
    division_->ExtractSubUnit(division_->GetSubUnit(i));
    break;
  }
  EXPECT_TRUE(division_->NeedsMoreElements());
  EXPECT_EQ(division_->GetMissingModel(21), Infantry);
  EXPECT_EQ(division_->GetMissingModel(41), -1);
  TSubUnit* added = division_->AddMissingElement(21);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->ModelUID, Infantry);
  EXPECT_TRUE(division_->CombiHasMember(added->UID));
  EXPECT_FALSE(division_->NeedsMoreElements());
}

TEST_F(UnitCombinationTest, SlicingMakesOneElementUnits) {
  AddDef(7, "Company", {{Infantry, 1}});
  const int32_t before = stack_->Count();
  TUnit* last = regiment_->SliceToElements(false);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(regiment_->Count(), 1);
  EXPECT_EQ(stack_->Count(), before + 2);
  EXPECT_EQ(last->Count(), 1);
  EXPECT_EQ(last->UnitType, 7);
  // With leaders only, the companies stay.
  EXPECT_EQ(battery_->SliceToElements(true), nullptr);
  EXPECT_EQ(battery_->Count(), 2);
}

}  // namespace
}  // namespace tolk::testing
