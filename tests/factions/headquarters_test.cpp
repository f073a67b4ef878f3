// Tests of a faction's headquarters: free GHQ names, HQ and command-slot limits, leader records and searches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/uid_objects.h"
#include "definitions/factions.h"
#include "military_world.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

class HeadquartersTest : public MilitaryTest {
 protected:
  // GHQ entries of Ardenia's definition: kind, name, image, home region.
  void AddGHQ(const std::string& kind, const std::string& name, int32_t home) {
    TClassGen& entry = *FactionDefs->Get(0)->GHQEntries.Get(FactionDefs->Get(0)->GHQEntries.AddNew(3, 1, 0, 0));
    entry.Strs[0] = kind;
    entry.Strs[1] = name;
    entry.Strs[2] = "ghq.png";
    entry.Ints[0] = home;
  }
  // A headquarters stack whose units carry the given HQ names.
  TGroup* HQStack(const std::string& name, const std::vector<std::string>& hqNames) {
    std::vector<int32_t> defs(hqNames.size(), GeneralDef);
    TGroup* stack = Stack(*Ard, HomeRegion, name, defs);
    stack->SetGHQStackIndex(0);
    for (size_t i = 0; i < hqNames.size(); ++i) stack->GetUnit(static_cast<int32_t>(i))->HQTag = hqNames[i];
    return stack;
  }
};

TEST_F(HeadquartersTest, FreeGHQNamesAreRebuiltOnlyOutsideTheDefaultCoefficientAndASecondHQUnitLosesItsName) {
  AddGHQ("ARD", "First Army", HomeRegion);
  AddGHQ("ARD", "Second Army", CoastRegion);
  AddGHQ("ARD", "Third Army", HillsRegion);
  TGroup* hq = HQStack("Army of the North", {"First Army", "Third Army"});

  struct Case {
    int32_t coefficient;
    std::vector<int32_t> freeNames;
    std::string secondName;
  };
  for (const Case& c : std::vector<Case>{{100, {7}, "Third Army"}, {99, {1, 2}, ""}, {101, {1, 2}, ""}}) {
    SCOPED_TRACE(c.coefficient);
    hq->GetUnit(1)->HQTag = "Third Army";
    Ard->FreeHQNames.Clear();
    Ard->FreeHQNames.Add(7);
    ldrOutOfChainCmdCoeff = c.coefficient;
    EXPECT_EQ(Ard->CalcFreeHQNames(), c.secondName.empty()) << "whether the second unit's role was taken";
    std::vector<int32_t> names;
    for (int32_t i = 0; i < Ard->FreeHQNames.Count(); ++i) names.push_back(Ard->FreeHQNames.Get(i));
    EXPECT_EQ(names, c.freeNames);
    EXPECT_EQ(hq->GetUnit(0)->HQTag, "First Army");
    EXPECT_EQ(hq->GetUnit(1)->HQTag, c.secondName);
  }
}

// Headquarters stacks lie among plain ones, the last at the end of the list:
// each is found, and a plain stack's unit with a name takes none.
TEST_F(HeadquartersTest, FreeGHQNamesSkipPlainStacksAndReachTheLastHQStack) {
  AddGHQ("ARD", "First Army", HomeRegion);
  AddGHQ("ARD", "Second Army", CoastRegion);
  AddGHQ("ARD", "Third Army", HillsRegion);
  AddGHQ("ARD", "Fourth Army", HomeRegion);
  Stack(*Ard, HomeRegion, "Outpost", {BrigadeDef});
  TGroup* north = HQStack("Army of the North", {"First Army"});
  TGroup* plain = Stack(*Ard, HomeRegion, "Garrison", {BrigadeDef});
  plain->GetUnit(0)->HQTag = "Second Army";
  Stack(*Ard, CoastRegion, "Coast watch", {BrigadeDef});
  TGroup* south = HQStack("Army of the South", {"Third Army", "Fourth Army"});
  ASSERT_EQ(Ard->Groups().back(), south);
  ldrOutOfChainCmdCoeff = 90;
  // The rebuild tells whether it took a unit's role: the second unit of the southern headquarters loses its name
  // once, and a rebuild after it takes nothing and finds the same names (a stack's refresh relies on both).
  EXPECT_TRUE(Ard->CalcFreeHQNames());
  const auto freeNames = [&] {
    std::vector<int32_t> names;
    for (int32_t i = 0; i < Ard->FreeHQNames.Count(); ++i) names.push_back(Ard->FreeHQNames.Get(i));
    return names;
  };
  EXPECT_EQ(freeNames(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(north->GetUnit(0)->HQTag, "First Army");
  EXPECT_EQ(plain->GetUnit(0)->HQTag, "Second Army");
  EXPECT_EQ(south->GetUnit(0)->HQTag, "Third Army");
  EXPECT_EQ(south->GetUnit(1)->HQTag, "");
  EXPECT_FALSE(Ard->CalcFreeHQNames());
  EXPECT_EQ(freeNames(), (std::vector<int32_t>{1, 3}));
}

// The rebuild keeps where the headquarters stacks stand in the faction's list and walks only those while neither
// the list nor any stack's being a headquarters stack changed. Each change below must drop what was kept, and the
// rebuild after it must find the names a walk of the whole list finds; a change of a stack's entry that keeps it a
// headquarters stack keeps the positions.
TEST_F(HeadquartersTest, KeptHQStackPositionsStandOnlyWhileTheListAndTheStacksRolesAreUnchanged) {
  AddGHQ("ARD", "First Army", HomeRegion);
  AddGHQ("ARD", "Second Army", CoastRegion);
  AddGHQ("ARD", "Third Army", HillsRegion);
  AddGHQ("ARD", "Fourth Army", HomeRegion);
  ldrOutOfChainCmdCoeff = 90;
  Stack(*Ard, HomeRegion, "Outpost", {BrigadeDef});
  TGroup* north = HQStack("Army of the North", {"First Army"});
  TGroup* plain = Stack(*Ard, HomeRegion, "Garrison", {BrigadeDef});
  plain->GetUnit(0)->HQTag = "Second Army";
  TGroup* south = HQStack("Army of the South", {"Third Army"});
  const auto scanned = [&] {
    std::vector<size_t> positions;
    const std::vector<TGroup*> stacks = Ard->Groups();
    for (size_t n = 0; n < stacks.size(); ++n)
      if (stacks[n]->IsHQStack()) positions.push_back(n);
    return positions;
  };
  // The names free when every headquarters stack's first unit holds its name.
  const auto expectedNames = [&] {
    std::vector<int32_t> names;
    const TFactionDef& def = *FactionDefs->Get(0);
    for (int32_t index = 0; index < def.GHQEntries.Count(); ++index) {
      bool used = false;
      for (TGroup* stack : Ard->Groups())
        if (stack->IsHQStack() && stack->GetUnit(0)->HQTag == def.GHQEntries.Get(index)->Strs[1]) used = true;
      if (!used) names.push_back(index);
    }
    return names;
  };
  const auto freeNames = [&] {
    std::vector<int32_t> names;
    for (int32_t i = 0; i < Ard->FreeHQNames.Count(); ++i) names.push_back(Ard->FreeHQNames.Get(i));
    return names;
  };
  EXPECT_FALSE(Ard->KeptHQStackPositions().has_value()) << "nothing is kept before the first rebuild";
  Ard->CalcFreeHQNames();
  ASSERT_TRUE(Ard->KeptHQStackPositions().has_value());
  EXPECT_EQ(*Ard->KeptHQStackPositions(), scanned());
  EXPECT_EQ(freeNames(), (std::vector<int32_t>{1, 3}));

  struct Case {
    const char* change;
    std::function<void()> apply;
    bool keeps;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, true},
      {"a headquarters stack's entry changes", [&] { south->SetGHQStackIndex(2); }, true},
      {"a plain stack becomes a headquarters stack", [&] { plain->SetGHQStackIndex(1); }, false},
      {"a headquarters stack stops being one", [&] { north->SetGHQStackIndex(-1); }, false},
      {"its index is worked out again from a unit that holds no name",
       [&] {
         plain->GetUnit(0)->HQTag.clear();
         plain->CalcGHQStackIndex();
       },
       false},
      {"a headquarters stack is added", [&] { HQStack("Army of the West", {"Fourth Army"}); }, false},
      {"a stack is taken out", [&] {
         TGroup* gone = south;
         ASSERT_TRUE(Ard->KillGroup(gone, false));
         south = nullptr;
       },
       false},
      {"a plain stack is added", [&] { Stack(*Ard, CoastRegion, "Coast watch", {BrigadeDef}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    EXPECT_EQ(Ard->KeptHQStackPositions().has_value(), c.keeps);
    Ard->CalcFreeHQNames();
    EXPECT_EQ(freeNames(), expectedNames());
    ASSERT_TRUE(Ard->KeptHQStackPositions().has_value()) << "a rebuild with nothing changing keeps the positions";
    EXPECT_EQ(*Ard->KeptHQStackPositions(), scanned());
  }
}

TEST_F(HeadquartersTest, NearestFreeGHQOfAKindIsOneOfTheFreeEntries) {
  AddGHQ("ARD", "First Army", HomeRegion);
  AddGHQ("VOL", "Guard Army", HomeRegion);
  AddGHQ("ARD", "Second Army", CoastRegion);
  ldrOutOfChainCmdCoeff = 90;
  HQStack("Army of the North", {"First Army"});
  Ard->CalcFreeHQNames();
  EXPECT_EQ(Ard->FindNearestFreeGHQ(HomeRegion, "ARD"), 2);
  EXPECT_EQ(Ard->FindNearestFreeGHQ(HomeRegion, "VOL"), 1);
  EXPECT_EQ(Ard->FindNearestFreeGHQ(HomeRegion, "MAR"), -1);
  EXPECT_EQ(Ard->FindNearestFreeGHQ(HomeRegion, "ard"), -1);  // the kind is compared exactly
}

TEST_F(HeadquartersTest, HQLimitsReadTheirFieldAndNeedCombinedUnits) {
  struct Case {
    std::string text;
    bool combi;
    int32_t level;
    int32_t limit;
  };
  for (const Case& c : std::vector<Case>{{"3|2|1", true, 1, 3},
                                         {"3|2|1", true, 2, 2},
                                         {"3|2|1", true, 3, 1},
                                         {"3|2|1", true, 0, 0},
                                         {"3|2|1", true, 4, 0},
                                         {"3|2", true, 3, 0},
                                         {"3|2", true, 2, 2},
                                         {"3|2|1", false, 1, 0}}) {
    SCOPED_TRACE(c.text + " level " + std::to_string(c.level));
    Ard->TextSlots[TFaction::TextHQLimits] = c.text;
    RemoveDivHQ = c.combi;
    EXPECT_EQ(Ard->GetHQLimit(c.level), c.limit);
  }
}

TEST_F(HeadquartersTest, FreeHQSlotsCountTheFactionsOwnFormedCommandsOfTheLevel) {
  Ard->TextSlots[TFaction::TextHQLimits] = "2|2|2";
  TGroup* stack = Stack(*Ard, HomeRegion, "Corps", {GeneralDef, BrigadeDef, GrenadierDef});
  stack->GetUnit(0)->FormedLevel = 1;
  stack->GetUnit(1)->FormedLevel = 2;
  stack->GetUnit(2)->FormedLevel = 1;  // a Volskayan unit is not counted
  RemoveDivHQ = true;
  EXPECT_EQ(Ard->GetFreeHQSlots(1), 1);
  EXPECT_EQ(Ard->GetFreeHQSlots(2), 1);
  EXPECT_EQ(Ard->GetFreeHQSlots(3), 2);
  EXPECT_EQ(Ard->CountCombiHQUnits(), 2);
  stack->GetUnit(1)->FormedFlag = 1;
  EXPECT_EQ(Ard->CountCombiHQUnits(), 1);
  RemoveDivHQ = false;
  EXPECT_EQ(Ard->GetFreeHQSlots(1), 0);
  EXPECT_EQ(Ard->CountCombiHQUnits(), 0);
}

TEST_F(HeadquartersTest, CommandLimitsNeedExactlyTwoFieldsAndFreeSlotsMayGoNegative) {
  struct Case {
    std::string text;
    int32_t attached, inHQ;
  };
  for (const Case& c : std::vector<Case>{{"5|1", 5, 1}, {"5", 9999, 9999}, {"5|1|7", 9999, 9999}, {"", 9999, 9999}}) {
    SCOPED_TRACE(c.text);
    Ard->TextSlots[TFaction::TextCommandLimits] = c.text;
    EXPECT_EQ(Ard->GetCommandLimit(true), c.attached);
    EXPECT_EQ(Ard->GetCommandLimit(false), c.inHQ);
  }
  Ard->TextSlots[TFaction::TextCommandLimits] = "5|1";
  TGroup* hq = HQStack("Army of the North", {"First Army"});
  hq->CreateUnit(BrigadeDef, -2, 2, "Escort")->CreateSubUnitsFromDef(-1, -1, -1, 0);
  EXPECT_EQ(Ard->GetFreeCommandSlots(false), -1);
  EXPECT_EQ(Ard->GetFreeCommandSlots(true), 5);
}

// The free slots in headquarters stacks count the units of the stacks kept as headquarters stacks while that holds,
// and walk every stack once it does not: after each change the count is the one a walk of every stack finds, with
// the kept positions standing or not, and units joining or leaving a headquarters stack count at once.
TEST_F(HeadquartersTest, FreeSlotsInHeadquartersCountTheHeadquartersStacksUnitsWhetherTheirPositionsAreKeptOrNot) {
  AddGHQ("ARD", "First Army", HomeRegion);
  AddGHQ("ARD", "Second Army", CoastRegion);
  AddGHQ("ARD", "Third Army", HillsRegion);
  ldrOutOfChainCmdCoeff = 90;
  Ard->TextSlots[TFaction::TextCommandLimits] = "50|40";
  Stack(*Ard, HomeRegion, "Outpost", {BrigadeDef});
  TGroup* north = HQStack("Army of the North", {"First Army"});
  TGroup* plain = Stack(*Ard, HomeRegion, "Garrison", {BrigadeDef, BrigadeDef});
  TGroup* south = HQStack("Army of the South", {"Third Army"});
  // 40 less the units of every stack that is now a headquarters stack.
  const auto walked = [&] {
    int32_t used = 0;
    for (TGroup* stack : Ard->Groups())
      if (stack->IsHQStack()) used += stack->Count();
    return 40 - used;
  };
  const auto escort = [](TGroup* stack) {
    stack->CreateUnit(BrigadeDef, -2, 2, "Escort")->CreateSubUnitsFromDef(-1, -1, -1, 0);
  };
  struct Case {
    const char* change;
    std::function<void()> apply;
    bool keeps;  // whether the positions kept before the change still stand
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, true},
      {"a unit joins a headquarters stack", [&] { escort(south); }, true},
      {"a unit joins a plain stack", [&] { escort(plain); }, true},
      {"a plain stack becomes a headquarters stack", [&] { plain->SetGHQStackIndex(1); }, false},
      {"a headquarters stack stops being one", [&] { north->SetGHQStackIndex(-1); }, false},
      {"a headquarters stack is added", [&] { HQStack("Army of the West", {"Second Army"}); }, false},
      {"a headquarters stack is taken out", [&] {
         TGroup* gone = south;
         ASSERT_TRUE(Ard->KillGroup(gone, false));
         south = nullptr;
       },
       false},
  };
  Ard->CalcFreeHQNames();
  ASSERT_TRUE(Ard->KeptHQStackPositions().has_value());
  EXPECT_EQ(Ard->GetFreeCommandSlots(false), walked());
  int32_t before = walked();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    ASSERT_EQ(Ard->KeptHQStackPositions().has_value(), c.keeps);
    EXPECT_EQ(Ard->GetFreeCommandSlots(false), walked()) << "with what was kept before the change";
    if (std::string(c.change) != "nothing" && std::string(c.change) != "a unit joins a plain stack") {
      EXPECT_NE(walked(), before) << "the change moves the count";
    }
    before = walked();
    Ard->CalcFreeHQNames();
    ASSERT_TRUE(Ard->KeptHQStackPositions().has_value());
    EXPECT_EQ(Ard->GetFreeCommandSlots(false), walked()) << "with the positions kept again";
    EXPECT_EQ(Ard->GetFreeCommandSlots(true), 50) << "no stack is attached to a headquarters";
  }
}

TEST_F(HeadquartersTest, TheLastModelOfALeadersLineIsRecordedOnceWithTheTurnItWasFirstFielded) {
  Models->Get(General)->TechUpg = 0;  // the general's line ends at model 0
  TGroup* stack = Stack(*Ard, HomeRegion, "Staff", {GeneralDef, BrigadeDef});
  Ard->RegisterKnownModel(*stack->GetUnit(1));  // no leader: nothing
  EXPECT_EQ(Ard->KnownLeaderModels.Count(), 0);
  Ard->KnownLeaderModels.SetValue(5, 3, false, false);
  Ard->RegisterKnownModel(*stack->GetUnit(0));
  EXPECT_TRUE(Ard->KnownLeaderModels.HasKey(0));
  EXPECT_FALSE(Ard->KnownLeaderModels.HasKey(General));
  Ard->KnownLeaderModels.SetValue(0, 4, false, false);
  Ard->RegisterKnownModel(*stack->GetUnit(0));
  EXPECT_EQ(Ard->KnownLeaderModels.GetValue(0), 4);  // kept from the first time
}

TEST_F(HeadquartersTest, LeaderOfRankIsTheLeastSeniorValueOfTheNationNotExcluded) {
  TGroup* first = Stack(*Ard, HomeRegion, "First", {GeneralDef});
  TGroup* second = Stack(*Ard, CoastRegion, "Second", {GeneralDef});
  TSubUnit* a = first->GetUnit(0)->GetSubUnit(0);
  TSubUnit* b = second->GetUnit(0)->GetSubUnit(0);
  a->SeniorityMod = 5;
  b->SeniorityMod = 2;
  EXPECT_EQ(Ard->FindLeaderOfRank("ARD", 2, LandKind, nullptr), b);
  const std::vector<int32_t> exclude{b->UID};
  EXPECT_EQ(Ard->FindLeaderOfRank("ARD", 2, LandKind, &exclude), a);
  EXPECT_EQ(Ard->FindLeaderOfRank("ARD", 3, LandKind, nullptr), nullptr);
  EXPECT_EQ(Ard->FindLeaderOfRank("VOL", 2, LandKind, nullptr), nullptr);
}

// ---- Theater commanders ----

class TheaterCommandTest : public MilitaryWorldTest {
 protected:
  // A stack of one leader unit of the definition in the region; an HQ stack when hq is set.
  TGroup* LeaderStack(int32_t defUID, int32_t region, bool hq = false) {
    const int32_t kind = defUID == AdmiralDef ? NavalKind : LandKind;
    TGroup* stack = Stack(*Ard, region, "Staff " + std::to_string(defUID), {defUID, BrigadeDef}, kind);
    if (hq) {
      stack->SetGHQStackIndex(0);
      stack->GetUnit(0)->HQTag = "First Army";
    }
    return stack;
  }
  std::vector<int32_t> Mods(int32_t theater, std::initializer_list<int32_t> slots) const {
    std::vector<int32_t> values;
    for (int32_t slot : slots) values.push_back(Ard->GetCICAbiMod(theater, slot));
    return values;
  }
};

TEST_F(TheaterCommandTest, TheLandAndNavalCommandersOfATheaterAddTheirSlotPairs) {
  // Six pairs: the sixth still counts; slots outside 0..39 are passed over.
  GiveCommanderAbility(Marshal, {{5, 10}, {7, 3}, {39, 1}, {40, 9}, {-1, 9}, {12, 2}});
  GiveCommanderAbility(Marshal, {{5, 1}});  // a second ability of the same leader adds to the same slots
  GiveCommanderAbility(Admiral, {{5, 2}, {8, 4}});
  LeaderStack(MarshalDef, HomeRegion);
  LeaderStack(AdmiralDef, NorthSea);
  RefreshCommons();
  Ard->CalcCICAbiMods();
  ASSERT_EQ(Ard->TheaterCICMods.size(), 1u);  // the southern theater has no commander
  EXPECT_EQ(Ard->TheaterCICMods[0].Key, NorthTheater);
  EXPECT_EQ(Mods(NorthTheater, {5, 7, 8, 12, 39, 0}), (std::vector<int32_t>{13, 3, 4, 2, 1, 0}));
  EXPECT_EQ(Mods(SouthTheater, {5, 7}), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(Ard->GetCICAbiMod(NorthTheater, 40), 0);
  EXPECT_EQ(Ard->GetCICAbiMod(NorthTheater, -1), 0);
  // A region reads the modifiers of its own theater.
  EXPECT_EQ(Ard->GetTheaterCmdMod(CoastRegion, 5), 13);
  EXPECT_EQ(Ard->GetTheaterCmdMod(HillsRegion, 5), 0);
  EXPECT_EQ(Ard->GetTheaterCmdMod(0, 5), 0);  // a region of no theater
}

TEST_F(TheaterCommandTest, OnlyThePrevailingLandCommanderCountsAndATheaterWithoutOneIsSkipped) {
  GiveCommanderAbility(Marshal, {{3, 6}});
  GiveCommanderAbility(General, {{3, 20}, {4, 1}});
  GiveCommanderAbility(Admiral, {{9, 5}});
  LeaderStack(GeneralDef, HomeRegion);
  LeaderStack(MarshalDef, CoastRegion);
  LeaderStack(AdmiralDef, SouthSea);  // a naval commander alone does not make a theater command
  RefreshCommons();
  Ard->CalcCICAbiMods();
  ASSERT_EQ(Ard->TheaterCICMods.size(), 1u);
  // The marshal (rank 3) prevails over the general (rank 2) in the north.
  EXPECT_EQ(Mods(NorthTheater, {3, 4}), (std::vector<int32_t>{6, 0}));
  EXPECT_EQ(Mods(SouthTheater, {9}), std::vector<int32_t>{0});
  // The general alone in the south now commands it, and the admiral adds his own.
  TGroup* general = Ard->GetGroup(0);
  Record(*Ard, HillsRegion)->MoveGroupInto(general, true);
  RefreshCommons();
  Ard->CalcCICAbiMods();
  EXPECT_EQ(Mods(SouthTheater, {3, 4, 9}), (std::vector<int32_t>{20, 1, 5}));
  EXPECT_EQ(Mods(NorthTheater, {3, 4}), (std::vector<int32_t>{6, 0}));
}

TEST_F(TheaterCommandTest, ATheaterWhoseLandCommanderHasNoAbilityTakesOnlyTheNavalCommanders) {
  GiveCommanderAbility(Admiral, {{11, 7}});
  LeaderStack(GeneralDef, HillsRegion);
  LeaderStack(AdmiralDef, SouthSea);
  RefreshCommons();
  Ard->CalcCICAbiMods();
  ASSERT_EQ(Ard->TheaterCICMods.size(), 1u);
  EXPECT_EQ(Mods(SouthTheater, {11}), std::vector<int32_t>{7});
  // Without any ability on either side the theater gets no entry at all.
  Models->Get(Admiral)->Abilities.clear();
  Ard->GetGroup(1)->GetUnit(0)->GetSubUnit(0)->RebuildAbilities();
  Ard->CalcCICAbiMods();
  EXPECT_TRUE(Ard->TheaterCICMods.empty());
}

TEST_F(TheaterCommandTest, TheAreaCommanderIsThePrevailingHQLeaderElseThePrevailingStackLeader) {
  LeaderStack(MarshalDef, HomeRegion);
  TGroup* hq = LeaderStack(GeneralDef, CoastRegion, true);
  LeaderStack(AdmiralDef, SouthSea);
  RefreshCommons();
  TSubUnit* commander = Ard->GetAreaCommander(NorthTheater);
  ASSERT_NE(commander, nullptr);
  EXPECT_EQ(commander->GetModel()->UID, General);  // the HQ leader, though the marshal outranks him
  hq->SetGHQStackIndex(-1);
  hq->GetUnit(0)->HQTag.clear();
  commander = Ard->GetAreaCommander(NorthTheater);
  ASSERT_NE(commander, nullptr);
  EXPECT_EQ(commander->GetModel()->UID, Marshal);
  // The admiral commands ships, not the land forces of his theater.
  EXPECT_EQ(Ard->GetAreaCommander(SouthTheater), nullptr);
  EXPECT_EQ(Vol->GetAreaCommander(NorthTheater), nullptr);
}

}  // namespace
}  // namespace tolk::testing
