// Tests of a faction's stacks: creation, killing and sub-unit removal keeping every list and the UID index right, look-ups, labels and the sorted work lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "definitions/factions.h"
#include "faction_fixture.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region.h"

namespace tolk::testing {
namespace {

// Models: 1 Ardenian line infantry (10 hits), 2 a land leader, 3 a foreign
// ship. Definitions: 0 three infantry, 1 the leader, 2 two ships.
class FactionStacksTest : public FactionTest {
 protected:
  static constexpr int32_t Infantry = 1, Leader = 2, Ship = 3;
  static constexpr int32_t BrigadeDef = 0, LeaderDef = 1, SquadronDef = 2;
  static constexpr int32_t Capital = 5, Coast = 6;

  FactionStacksTest() {
    Models = std::make_unique<TModels>();
    AddModel(0, "Unknown element", 199, 1, 0, LandKind, "CMN");
    AddModel(Infantry, "Line infantry", 21, 10, 0, LandKind, "ARD");
    AddModel(Leader, "General Brun", FamilyLeader, 1, 2, LandKind, "ARD");
    AddModel(Ship, "Frigate", 91, 8, 0, NavalKind, "VOL");
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    AddDef(BrigadeDef, "Line Brigade", Infantry, 3);
    AddDef(LeaderDef, "General Brun", Leader, 1);
    AddDef(SquadronDef, "Frigate Squadron", Ship, 2);
    links_.UpdateRegionCommons = [this](int32_t region, int32_t flags) { updates_.push_back({region, flags}); };
    SetFactionGameLinkOverrides(&links_);
    Ard = AddFaction(0);
    Vol = AddFaction(1);
  }
  ~FactionStacksTest() override {
    SetFactionGameLinkOverrides(nullptr);
    ResetGameFactions();
    TForceIndex::Reset();
    ResetUnitDefs();
    ResetModels();
  }

  static void AddDef(int32_t uid, const std::string& name, int32_t model, int32_t count) {
    FactionTest::AddDef(uid, name, model, count, false);
  }

  TRegion* Record(TFaction& faction, int32_t region) { return faction.Regions->Fetch(region, true); }

  // A stack of the faction in the region holding one full unit of each definition given.
  TGroup* Stack(TFaction& faction, int32_t region, const std::string& name, std::vector<int32_t> defs) {
    TGroup* group = faction.CreateGroup(Record(faction, region), -2, 1, false, 0, LandKind, name);
    for (int32_t def : defs) {
      TUnit* unit = group->CreateUnit(def, -2, 2, "Unit of " + name);
      unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    return group;
  }

  std::vector<std::string> GroupNames(const TFaction& faction) const {
    std::vector<std::string> names;
    for (const TGroup* group : faction.GroupsWorkList) names.push_back(group->Name);
    return names;
  }

  TFactionGameLinkOverrides links_;
  std::vector<std::pair<int32_t, int32_t>> updates_;
  TFaction* Ard = nullptr;
  TFaction* Vol = nullptr;
};

TEST_F(FactionStacksTest, CreatingAndKillingAStackKeepsTheFactionTheRecordAndTheIndexRight) {
  TGroup* group = Ard->CreateGroup(Record(*Ard, Capital), -2, 2, false, 3, LandKind, "Guard of the Vaux");
  ASSERT_NE(group, nullptr);
  const int32_t uid = group->UID;
  EXPECT_EQ(group->FactionUID, Ard->UID);
  EXPECT_EQ(group->StartSubSpace, Capital);
  EXPECT_EQ(group->EndSubSpace, Capital);
  EXPECT_EQ(group->StartGameSpace, MainMapUID);
  EXPECT_EQ(group->Posture, 2);
  EXPECT_EQ(group->Entrenchment, 3);
  EXPECT_EQ(Ard->GroupCount(), 1);
  EXPECT_EQ(Record(*Ard, Capital)->Groups, std::vector<TGroup*>{group});
  EXPECT_EQ(TForceIndex::FindGroup(uid), group);
  EXPECT_EQ(Ard->GetGroupByUID(uid, true), group);
  EXPECT_EQ(Vol->GetGroupByUID(uid, true), nullptr);  // another faction's stack is not found

  TUnit* unit = group->CreateUnit(BrigadeDef, -2, 2, "First Brigade");
  unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  const int32_t unitUID = unit->UID;
  const int32_t subUID = unit->GetSubUnit(0)->UID;
  EXPECT_FALSE(Ard->KillGroup(group, true));  // not empty
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.KillGroup", "Group is not empty (UID/Name/Count)"}), 1);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Ard->GroupCount(), 1);
  EXPECT_TRUE(Ard->KillGroup(group, false));
  EXPECT_EQ(group, nullptr);
  EXPECT_EQ(Ard->GroupCount(), 0);
  EXPECT_TRUE(Record(*Ard, Capital)->Groups.empty());
  EXPECT_EQ(TForceIndex::FindGroup(uid), nullptr);
  EXPECT_EQ(TForceIndex::FindUnit(unitUID), nullptr);
  EXPECT_EQ(TForceIndex::FindSubUnit(subUID), nullptr);
  EXPECT_EQ(updates_.back(), std::make_pair(Capital, 16));
}

// Killing stacks anywhere in the faction's list, last, first or between,
// takes out that stack alone and keeps the others in their order.
TEST_F(FactionStacksTest, KillingAStackTakesOutThatStackAloneWhereverItStands) {
  std::vector<TGroup*> stacks;
  for (const char* name : {"First", "Second", "Third", "Fourth", "Fifth"})
    stacks.push_back(Ard->CreateGroup(Record(*Ard, Capital), -2, 1, false, 0, LandKind, name));
  const auto names = [this] {
    std::vector<std::string> list;
    for (int32_t g = 0; g < Ard->GroupCount(); ++g) list.push_back(Ard->GetGroup(g)->Name);
    return list;
  };
  ASSERT_EQ(names(), (std::vector<std::string>{"First", "Second", "Third", "Fourth", "Fifth"}));
  const int32_t thirdUID = stacks[2]->UID;
  EXPECT_TRUE(Ard->KillGroup(stacks[2], false));
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "Second", "Fourth", "Fifth"}));
  EXPECT_EQ(TForceIndex::FindGroup(thirdUID), nullptr);
  EXPECT_TRUE(Ard->KillGroup(stacks[4], false));
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "Second", "Fourth"}));
  EXPECT_TRUE(Ard->KillGroup(stacks[0], false));
  EXPECT_EQ(names(), (std::vector<std::string>{"Second", "Fourth"}));
  EXPECT_EQ(Ard->GetGroupByUID(stacks[1]->UID, true), stacks[1]);
  EXPECT_EQ(Ard->GetGroupByUID(stacks[3]->UID, true), stacks[3]);
  EXPECT_EQ(Record(*Ard, Capital)->Groups, (std::vector<TGroup*>{stacks[1], stacks[3]}));
}

// A stack the faction does not hold (another faction's) leaves the faction's
// list as it was, in its order, and the other faction keeps it.
TEST_F(FactionStacksTest, KillingAStackTheFactionDoesNotHoldLeavesItsListAsItWas) {
  std::vector<TGroup*> stacks;
  for (const char* name : {"First", "Second", "Third"})
    stacks.push_back(Ard->CreateGroup(Record(*Ard, Capital), -2, 1, false, 0, LandKind, name));
  TGroup* foreign = Vol->CreateGroup(Record(*Vol, Capital), -2, 1, false, 0, LandKind, "Foreign");
  ASSERT_NE(foreign, nullptr);
  const int32_t foreignUID = foreign->UID;
  TGroup* passed = foreign;
  Ard->KillGroup(passed, false);
  EXPECT_EQ(Ard->Groups(), stacks);
  EXPECT_EQ(Vol->Groups(), std::vector<TGroup*>{foreign});
  EXPECT_EQ(TForceIndex::FindGroup(foreignUID), foreign);
  // The list is still whole for the stacks it holds: each is taken out alone.
  EXPECT_TRUE(Ard->KillGroup(stacks[1], false));
  EXPECT_EQ(Ard->Groups(), (std::vector<TGroup*>{stacks[0], stacks[2]}));
  EXPECT_TRUE(Ard->KillGroup(stacks[2], false));
  EXPECT_EQ(Ard->Groups(), std::vector<TGroup*>{stacks[0]});
}

// The faction's list is walked from its end four stacks at a time while four
// are left, then one at a time: the lost stack may stand at any place of a
// round of four or among the last ones walked alone, and a stack the faction
// does not hold is walked past to the list's head. Each case kills one stack
// (or a foreign one, at -1) of a list of the given length and checks what is
// left, in its order.
TEST_F(FactionStacksTest, KillingAStackKeepsTheOthersInOrderWhateverNumberLiesBehindIt) {
  struct Case {
    int32_t count;
    int32_t lost;  // the place of the stack killed; -1: another faction's stack
  };
  std::vector<Case> cases;
  for (int32_t count : {1, 3, 4, 5, 8, 9, 10}) {
    cases.push_back({count, -1});
    for (int32_t lost = 0; lost < count; ++lost) cases.push_back({count, lost});
  }
  TGroup* foreign = Vol->CreateGroup(Record(*Vol, Capital), -2, 1, false, 0, LandKind, "Foreign");
  ASSERT_NE(foreign, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + ", lost " + std::to_string(c.lost));
    ASSERT_EQ(Ard->GroupCount(), 0);
    std::vector<TGroup*> stacks;
    for (int32_t i = 0; i < c.count; ++i)
      stacks.push_back(
          Ard->CreateGroup(Record(*Ard, Capital), -2, 1, false, 0, LandKind, "Stack " + std::to_string(i)));
    std::vector<TGroup*> kept = stacks;
    if (c.lost < 0) {
      TGroup* passed = foreign;
      Ard->KillGroup(passed, false);
      EXPECT_EQ(Vol->Groups(), std::vector<TGroup*>{foreign});
    } else {
      const int32_t lostUID = stacks[c.lost]->UID;
      TGroup* passed = stacks[c.lost];
      EXPECT_TRUE(Ard->KillGroup(passed, false));
      EXPECT_EQ(passed, nullptr);
      EXPECT_EQ(TForceIndex::FindGroup(lostUID), nullptr);
      kept.erase(kept.begin() + c.lost);
    }
    EXPECT_EQ(Ard->Groups(), kept);
    for (TGroup* stack : kept) EXPECT_EQ(Ard->GetGroupByUID(stack->UID, true), stack);
    // The rest go from the end, where nothing lies behind them.
    for (auto stack = kept.rbegin(); stack != kept.rend(); ++stack) EXPECT_TRUE(Ard->KillGroup(*stack, false));
  }
}

// The walk in place meets the stacks the copy holds, in the same order, as
// stacks are made and killed anywhere in the list.
TEST_F(FactionStacksTest, TheStacksReadInPlaceAreTheListsStacksInItsOrder) {
  const auto inPlace = [](const TFaction& faction) {
    std::vector<TGroup*> list;
    for (TGroup* group : faction.GroupsInPlace()) list.push_back(group);
    return list;
  };
  EXPECT_TRUE(inPlace(*Ard).empty());
  std::vector<TGroup*> stacks;
  for (const char* name : {"First", "Second", "Third", "Fourth"})
    stacks.push_back(Ard->CreateGroup(Record(*Ard, Capital), -2, 1, false, 0, LandKind, name));
  EXPECT_EQ(inPlace(*Ard), stacks);
  EXPECT_EQ(inPlace(*Ard), Ard->Groups());
  ASSERT_TRUE(Ard->KillGroup(stacks[1], false));
  EXPECT_EQ(inPlace(*Ard), (std::vector<TGroup*>{stacks[0], stacks[2], stacks[3]}));
  ASSERT_TRUE(Ard->KillGroup(stacks[0], false));
  TGroup* fifth = Ard->CreateGroup(Record(*Ard, Coast), -2, 1, false, 0, LandKind, "Fifth");
  EXPECT_EQ(inPlace(*Ard), (std::vector<TGroup*>{stacks[2], stacks[3], fifth}));
  EXPECT_EQ(inPlace(*Ard), Ard->Groups());
  EXPECT_TRUE(inPlace(*Vol).empty());  // another faction's stacks are not met
}

TEST_F(FactionStacksTest, AUnitRaisedAsARecruitStartsWeakAndHalted) {
  TGroup* group = Ard->CreateUnitInRegion(Coast, BrigadeDef, true, true);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Count(), 1);
  TUnit* unit = group->GetUnit(0);
  ASSERT_EQ(unit->Count(), 3);
  for (int32_t i = 0; i < unit->Count(); ++i) {
    EXPECT_EQ(unit->GetSubUnit(i)->Hits, 1);
    EXPECT_EQ(unit->GetSubUnit(i)->Halted, 1);
    EXPECT_EQ(TForceIndex::FindSubUnit(unit->GetSubUnit(i)->UID), unit->GetSubUnit(i));
  }
  EXPECT_EQ(unit->InProduction, 1);
  EXPECT_EQ(Record(*Ard, Coast)->Groups, std::vector<TGroup*>{group});
  EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);

  // Not as a recruit: full figures, nothing halted; a lone leader is never weakened.
  TGroup* regular = Ard->CreateUnitInRegion(Coast, BrigadeDef, true, false);
  EXPECT_EQ(regular->GetUnit(0)->GetSubUnit(0)->Hits, 10);
  EXPECT_EQ(regular->GetUnit(0)->InProduction, 0);
  TGroup* general = Ard->CreateUnitInRegion(Coast, LeaderDef, true, true);
  EXPECT_EQ(general->GetUnit(0)->GetSubUnit(0)->Halted, 0);
  EXPECT_EQ(Ard->GroupCount(), 3);
  // An unknown definition makes no stack.
  EXPECT_EQ(Ard->CreateUnitInRegion(Coast, 42, false, false), nullptr);
  EXPECT_EQ(Ard->GroupCount(), 3);
}

TEST_F(FactionStacksTest, RemovingTheLastSubUnitKillsTheStack) {
  TGroup* group = Stack(*Ard, Capital, "Guard", {BrigadeDef});
  const int32_t groupUID = group->UID;
  TUnit* unit = group->GetUnit(0);
  const int32_t unitUID = unit->UID;
  TSubUnit* first = unit->GetSubUnit(0);
  const int32_t firstUID = first->UID;
  EXPECT_FALSE(Ard->RemoveSubUnit(first));
  EXPECT_EQ(unit->Count(), 2);
  EXPECT_EQ(TForceIndex::FindSubUnit(firstUID), nullptr);
  EXPECT_EQ(updates_.back(), std::make_pair(Capital, 16));
  EXPECT_FALSE(Ard->RemoveSubUnit(unit->GetSubUnit(0)));
  EXPECT_TRUE(Ard->RemoveSubUnit(unit->GetSubUnit(0)));
  EXPECT_EQ(Ard->GroupCount(), 0);
  EXPECT_TRUE(Record(*Ard, Capital)->Groups.empty());
  EXPECT_EQ(TForceIndex::FindGroup(groupUID), nullptr);
  EXPECT_EQ(TForceIndex::FindUnit(unitUID), nullptr);

  // The emptied unit leaves a stack that still holds another one.
  TGroup* pair = Stack(*Ard, Capital, "Pair", {LeaderDef, BrigadeDef});
  EXPECT_FALSE(Ard->RemoveSubUnit(pair->GetUnit(0)->GetSubUnit(0)));
  EXPECT_EQ(pair->Count(), 1);
  EXPECT_EQ(Ard->GroupCount(), 1);
}

TEST_F(FactionStacksTest, LookUpsFindOnlyTheFactionsOwnForces) {
  TGroup* own = Stack(*Ard, Capital, "Guard", {BrigadeDef});
  TGroup* foreign = Stack(*Vol, Capital, "Raiders", {BrigadeDef});
  TUnit* unit = own->GetUnit(0);
  EXPECT_EQ(Ard->GetUnitByUID(unit->UID, false), unit);
  EXPECT_EQ(Ard->GetSubUnitByUID(unit->GetSubUnit(1)->UID, false), unit->GetSubUnit(1));
  EXPECT_EQ(Ard->GetUnitByUID(foreign->GetUnit(0)->UID, true), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TFaction.GetUnitByUID"}), 0);
  const int32_t foreignSub = foreign->GetUnit(0)->GetSubUnit(0)->UID;
  EXPECT_EQ(Ard->GetSubUnitByUID(foreignSub, false), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]", "TFaction.GetSubUnitByUID", "The subunit of UID", "was not found"}), 1);

  unit->GetSubUnit(2)->Name = "  Old Guard ";
  EXPECT_EQ(Ard->GetSubUnitByName(" Old Guard", true), unit->GetSubUnit(2));
  EXPECT_EQ(Ard->GetSubUnitByName("old guard", true), nullptr);
  EXPECT_EQ(Ard->GetSubUnitByName("Nobody", false), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]", "TFaction.GetSubUnitByName", "The subunit of Name", "Nobody"}), 1);
}

TEST_F(FactionStacksTest, StacksSortByNameWithLeadingSingleDigitsCountedAsThreeDigits) {
  for (const char* name : {"12th Corps", "5th Corps", "105th Corps", "Alpine Corps"})
    Stack(*Ard, Capital, name, {BrigadeDef});
  Ard->BuildGroupsList(1, -1);
  EXPECT_EQ(GroupNames(*Ard), (std::vector<std::string>{"5th Corps", "105th Corps", "12th Corps", "Alpine Corps"}));
  Ard->BuildGroupsList(2, 509);  // independent stacks, all of them; ties by UID descending
  EXPECT_EQ(GroupNames(*Ard), (std::vector<std::string>{"Alpine Corps", "105th Corps", "5th Corps", "12th Corps"}));
  Ard->BuildGroupsList(2, 508);
  EXPECT_TRUE(Ard->GroupsWorkList.empty());
  Ard->BuildGroupsList(6, -1);  // a key without a value leaves the list empty
  EXPECT_TRUE(Ard->GroupsWorkList.empty());
}

TEST_F(FactionStacksTest, UnitsSortedByRegionLeaveOutUnitsWithoutSubUnits) {
  TGroup* group = Stack(*Ard, Capital, "Guard", {BrigadeDef, LeaderDef});
  TUnit* bare = group->CreateUnit(BrigadeDef, -2, 2, "Cadre");  // no sub-units
  Stack(*Ard, Coast, "Fleet", {SquadronDef});
  Ard->BuildUnitsList(0, -1);
  EXPECT_EQ(Ard->UnitsWorkList.size(), 3u);
  EXPECT_EQ(std::count(Ard->UnitsWorkList.begin(), Ard->UnitsWorkList.end(), bare), 0);
  Ard->BuildUnitsList(2, -1);  // by sub-unit count: 3, 2, 1, 0
  ASSERT_EQ(Ard->UnitsWorkList.size(), 4u);
  EXPECT_EQ(Ard->UnitsWorkList[0]->Count(), 3);
  EXPECT_EQ(Ard->UnitsWorkList[1]->Count(), 2);
  EXPECT_EQ(Ard->UnitsWorkList[2]->Count(), 1);
  EXPECT_EQ(Ard->UnitsWorkList[3], bare);
  Ard->BuildUnitsList(2, 0);  // land-leader units only
  ASSERT_EQ(Ard->UnitsWorkList.size(), 1u);
  EXPECT_EQ(Ard->UnitsWorkList[0]->Count(), 1);
  Ard->BuildUnitsList(2, 198);  // naval-leader units only: none
  EXPECT_TRUE(Ard->UnitsWorkList.empty());
}

TEST_F(FactionStacksTest, AStacksLabelCarriesTheFirstFreeNumberOfItsKind) {
  TFactionDef* def = FactionDefs->Get(0);
  def->NativeTag = "ARD|";
  def->DetachName = "Corps";
  def->ForceName = "Corps";
  def->GroupNumbering = 0;
  Stack(*Ard, Capital, "I. Corps", {BrigadeDef});
  Stack(*Ard, Capital, "II. Corps", {BrigadeDef});
  TGroup* third = Stack(*Ard, Coast, "Newcomers", {BrigadeDef});
  EXPECT_EQ(Ard->GetFreeGroupNumber(*third), 3);
  EXPECT_EQ(Ard->GetGroupLabel(*third, false), "III. Corps");
  def->GroupNumbering = 1;
  EXPECT_EQ(Ard->GetGroupLabel(*third, false), "1. Corps");  // no digits in the other names
  Ard->GetGroup(0)->Name = "1. Corps";
  Ard->GetGroup(1)->Name = "2. Corps";
  EXPECT_EQ(Ard->GetGroupLabel(*third, false), "3. Corps");
  // A foreign nation's stack gets no number.
  TGroup* fleet = Stack(*Ard, Coast, "Fleet", {SquadronDef});
  def->FleetName = "Squadron";
  EXPECT_EQ(Ard->GetGroupLabel(*fleet, false), "Squadron");
  EXPECT_EQ(Ard->GetFreeUnitNumber(LandKind), 1);
}

// Renaming every stack in one pass numbers each as asking for it alone would: the names given earlier in the pass
// count for the stacks after them, and a stack named after its only unit carries no number.
TEST_F(FactionStacksTest, RenamingTheStacksInOnePassGivesEachTheFirstNumberFreeAtItsTurn) {
  TFactionDef* def = FactionDefs->Get(0);
  def->NativeTag = "ARD|";
  def->DetachName = "Corps";
  def->ForceName = "Corps";
  def->GroupNumbering = 1;
  Stack(*Ard, Capital, "Corps", {BrigadeDef, BrigadeDef});
  Stack(*Ard, Capital, "Corps", {BrigadeDef, BrigadeDef});
  Stack(*Ard, Coast, "Guard", {BrigadeDef})->Name = "1. Corps";  // to be named after its only unit
  Stack(*Ard, Coast, "Corps", {BrigadeDef, BrigadeDef});
  Stack(*Ard, Coast, "2. Corps", {BrigadeDef, BrigadeDef});
  const auto names = [this] {
    std::vector<std::string> list;
    for (const TGroup* group : Ard->GroupsInPlace()) list.push_back(group->Name);
    return list;
  };
  // The second stack is kept off the first one's new number, and the fourth may take the number the third gave up.
  Ard->UpdateGroupNames();
  const std::vector<std::string> named = {"3. Corps", "4. Corps", "Unit of Guard", "1. Corps", "2. Corps"};
  EXPECT_EQ(names(), named);
  // A second pass keeps every number where it stands.
  Ard->UpdateGroupNames();
  EXPECT_EQ(names(), named);
  // Outside a pass the numbers are read from the names as they stand.
  EXPECT_EQ(Ard->GetFreeGroupNumber(*Ard->GetGroup(0)), 3);
  Ard->GetGroup(1)->Name = "Corps";
  EXPECT_EQ(Ard->GetFreeGroupNumber(*Ard->GetGroup(0)), 3);
  Ard->GetGroup(3)->Name = "Corps";
  EXPECT_EQ(Ard->GetFreeGroupNumber(*Ard->GetGroup(0)), 1);
}

TEST_F(FactionStacksTest, TheFreeNumberIsTheLowestPositiveNumberNoOtherStackCarries) {
  TFactionDef* def = FactionDefs->Get(0);
  struct Case {
    int32_t numbering;  // 0 Roman numerals, else digits
    std::vector<std::string> names;
    int32_t free;
  };
  const std::vector<Case> cases = {
      {0, {"II. Corps", "III. Corps", "Corps", "Corps"}, 1},
      {0, {"I. Corps", "I. Corps", "II. Corps", "Corps"}, 3},     // a number used twice
      {0, {"i. Corps", "ii. Corps", "Corps", "Corps"}, 3},         // numerals in small letters count
      {0, {"IX. Corps", "I. Corps", "Mixed", "Corps"}, 2},         // "Mix" reads as 1009, far beyond
      {0, {"V. Corps", "VI. Corps", "VII. Corps", "VIII. Corps"}, 1},  // all beyond the count of stacks
      {0, {"I. Corps", "II. Corps", "III. Corps", "IV. Corps"}, 5},    // one past the count
      {1, {"1. Corps", "3. Corps", "Corps 4", "Corps"}, 2},
      {1, {"2. Corps", "1. Corps", "1. Corps", "3. Corps"}, 4},
      {1, {"0. Corps", "100. Corps", "Corps", "Corps"}, 1},        // no number below one, none far above counts
      {1, {"IV. Corps", "I. Corps", "Corps", "Corps"}, 1},         // numerals do not count with digits
  };
  std::vector<TGroup*> others;
  for (int32_t i = 0; i < 4; ++i) others.push_back(Stack(*Ard, Capital, "Corps", {BrigadeDef}));
  TGroup* probe = Stack(*Ard, Coast, "I. Corps", {BrigadeDef});  // its own number never counts
  for (const Case& c : cases) {
    def->GroupNumbering = c.numbering;
    for (size_t i = 0; i < others.size(); ++i) others[i]->Name = c.names[i];
    EXPECT_EQ(Ard->GetFreeGroupNumber(*probe), c.free) << c.names[0] << " " << c.names[1] << " " << c.names[2];
  }
  // A custom name is the one that counts.
  def->GroupNumbering = 1;
  for (TGroup* other : others) other->Name = "Corps";
  others[0]->Name = "2. Corps";
  others[1]->CustomName = "1. Guard";
  EXPECT_EQ(Ard->GetFreeGroupNumber(*probe), 3);
}

}  // namespace
}  // namespace tolk::testing
