// Tests of the faction object and the faction list: creation, look-ups and their index, rankings and the kind lists.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/attribute_values.h"
#include "factions/factions.h"
#include "faction_fixture.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/unit.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::FactionTest;

using FactionObjectTest = FactionTest;

TEST_F(FactionObjectTest, CreateTakesTheDefinitionAndANewGameUID) {
  TFaction* ard = AddFaction(0);
  TFaction* cmn = AddFaction(3);
  EXPECT_EQ(ard->UID, FirstGameUID);
  EXPECT_EQ(cmn->UID, FirstGameUID + 1);
  EXPECT_EQ(cmn->DefUID, 3);
  EXPECT_EQ(cmn->GetFactionKind(), 2);
  EXPECT_EQ(cmn->TextSlots[TFaction::TextDisplayName], "About Unaligned");
  EXPECT_EQ(cmn->GetFactionName(), "Unaligned");
  EXPECT_EQ(cmn->GetFactionTag(), "CMN");
  EXPECT_EQ(cmn->Events->OwnerUID, cmn->UID);
  EXPECT_EQ(cmn->Factions, &Game());
  // The fresh values of the working state and the other attributes.
  EXPECT_EQ(cmn->LossCause, 6);
  EXPECT_EQ(cmn->CachedUID, -2);
  EXPECT_EQ(cmn->CachedValue9999, -9999);
  EXPECT_EQ(cmn->Attributes->GetAttribute(10), -1);
  EXPECT_EQ(CountLogLines("TFaction.Create"), 0);
}

TEST_F(FactionObjectTest, CreateReportsTheFirstMissingPiece) {
  // A definition the table lacks: no name.
  std::unique_ptr<TFaction> lost = TFaction::Create(&Game(), 17);
  EXPECT_EQ(lost->DefUID, 17);
  EXPECT_EQ(lost->GetFactionName(), "InvalidString");
  EXPECT_EQ(CountLogLinesWith({"[Warning  ]", "TFaction.Create", "no name"}), 1);
  // A negative index has no name either: only the first check is reported.
  std::unique_ptr<TFaction> negative = TFaction::Create(&Game(), -1);
  EXPECT_EQ(CountLogLines("DefType data"), 0);
  // With the UIDs frozen no UID can be had.
  GameUIDFrozen = true;
  std::unique_ptr<TFaction> frozen = TFaction::Create(&Game(), 0);
  GameUIDFrozen = false;
  EXPECT_LT(frozen->UID, 0);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]", "TFaction.Create", "UID data"}), 1);
}

TEST_F(FactionObjectTest, CreateWithUIDReservesTheUIDAndBuildsTheLists) {
  std::unique_ptr<TFaction> faction = TFaction::CreateWithUID(&Game(), 1000500);
  EXPECT_EQ(faction->UID, 1000500);
  EXPECT_EQ(faction->DefUID, -1);
  EXPECT_EQ(MakeGameUID(-2), 1000501);
  ASSERT_NE(faction->Events, nullptr);
  ASSERT_NE(faction->Regions, nullptr);
  ASSERT_NE(faction->Attributes, nullptr);
}

// A unit that tells when it is freed.
class CountedUnit : public TUnit {
 public:
  explicit CountedUnit(int* freed) : freed_(freed) {}
  ~CountedUnit() override { ++*freed_; }

 private:
  int* freed_;
};

TEST_F(FactionObjectTest, StacksAreIndexedWhileTheirFactionHoldsThemAndFreedWithIt) {
  int freed = 0;
  TFaction* ard = AddFaction(0);
  auto group = std::make_unique<TGroup>();
  group->UID = 1000900;
  group->FactionUID = ard->UID;
  group->AddUnitRaw(std::make_unique<CountedUnit>(&freed));
  group->AddUnitRaw(std::make_unique<CountedUnit>(&freed));
  TGroup* stack = group.get();
  EXPECT_EQ(ard->AddGroup(std::move(group)), 0);
  EXPECT_EQ(ard->GetGroup(0), stack);
  EXPECT_EQ(ard->GetGroup(1), nullptr);
  EXPECT_EQ(ard->GetGroupByUID(1000900, true), stack);
  EXPECT_EQ(Game().GetGroupByUID(1000900), stack);
  EXPECT_EQ(TForceIndex::FindGroup(1000900), stack);
  // A stack of another faction is not this faction's.
  TFaction* vol = AddFaction(1);
  EXPECT_EQ(vol->GetGroupByUID(1000900, false), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]", "The group of UID", "1000900", "was not found"}), 1);

  Game().RemoveFaction(ard);
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(TForceIndex::FindGroup(1000900), nullptr);
  EXPECT_EQ(Game().GetGroupByUID(1000900), nullptr);
}

TEST_F(FactionObjectTest, ClearingTheListFreesEveryFactionWithItsStacksAndTheirIndexEntries) {
  int freed = 0;
  TFaction* ard = AddFaction(0);
  TFaction* vol = AddFaction(1);
  const int32_t ardUID = ard->UID;
  const int32_t volUID = vol->UID;
  const auto addStack = [&freed](TFaction& faction, int32_t uid) {
    auto group = std::make_unique<TGroup>();
    group->UID = uid;
    group->FactionUID = faction.UID;
    group->AddUnitRaw(std::make_unique<CountedUnit>(&freed));
    TGroup* stack = group.get();
    faction.AddGroup(std::move(group));
    return stack;
  };
  TGroup* first = addStack(*ard, 1000900);
  TGroup* second = addStack(*ard, 1000901);
  TGroup* third = addStack(*vol, 1000902);
  EXPECT_EQ(TForceIndex::FindGroup(1000900), first);
  EXPECT_EQ(TForceIndex::FindGroup(1000901), second);
  EXPECT_EQ(TForceIndex::FindGroup(1000902), third);

  // A host-side copy of a stack freed with its list leaves the game's stack of
  // the same UID in the index.
  {
    TFactions copies(nullptr);
    std::unique_ptr<TFaction> copy = TFaction::CreateWithUID(&copies, ardUID);
    auto group = std::make_unique<TGroup>();
    group->UID = 1000900;
    copy->AddGroup(std::move(group));
    copies.AddFaction(std::move(copy));
    copies.Clear();
    EXPECT_EQ(copies.Count(), 0);
  }
  EXPECT_EQ(TForceIndex::FindGroup(1000900), first);
  EXPECT_EQ(freed, 0);

  Game().Clear();
  EXPECT_EQ(Game().Count(), 0);
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(TForceIndex::FindGroup(1000900), nullptr);
  EXPECT_EQ(TForceIndex::FindGroup(1000901), nullptr);
  EXPECT_EQ(TForceIndex::FindGroup(1000902), nullptr);
  EXPECT_EQ(Game().GetFactionByUID(ardUID, false), nullptr);
  EXPECT_EQ(Game().GetFactionByUID(volUID, false), nullptr);
  EXPECT_EQ(Game().GetGroupByUID(1000902), nullptr);
  // The list takes factions again after it is emptied.
  TFaction* again = AddFaction(0);
  EXPECT_EQ(Game().GetFactionByUID(again->UID, false), again);
}

TEST_F(FactionObjectTest, StacksOfAListOutsideTheGameStayOutOfTheIndex) {
  // The host-side copies hold stacks of the same UIDs as the game's.
  TFactions copies(nullptr);
  std::unique_ptr<TFaction> copy = TFaction::CreateWithUID(&copies, 1000001);
  auto group = std::make_unique<TGroup>();
  group->UID = 1000900;
  TGroup* stack = group.get();
  copy->AddGroup(std::move(group));
  EXPECT_EQ(TForceIndex::FindGroup(1000900), nullptr);
  EXPECT_EQ(copy->GetGroupByUID(1000900, true), stack);
  copies.AddFaction(std::move(copy));
  EXPECT_EQ(copies.GetGroupByUID(1000900), stack);
}

using FactionListTest = FactionTest;

TEST_F(FactionListTest, AListNeedsTheGameRootAsItsOwner) {
  TFactions orphan(nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]", "TFactions.Create", "Erroneous object creation."}), 1);
  // The game's own list is made before the root exists, without a word.
  ResetGameFactions();
  EXPECT_EQ(CountLogLines("TFactions.Create"), 1);
}

TEST_F(FactionListTest, LookupsByUIDLogOnlyWhenAsked) {
  TFaction* ard = AddFaction(0);
  EXPECT_EQ(Game().GetFactionByUID(ard->UID, true), ard);
  EXPECT_EQ(Game().GetFactionByUID(42, false), nullptr);
  EXPECT_EQ(CountLogLines("TFactions.GetFactionByUID"), 0);
  EXPECT_EQ(Game().GetFactionByUID(42, true), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]", "TFactions.GetFactionByUID", "The faction of UID", "42", "was not found"}),
            1);
}

TEST_F(FactionListTest, EveryMissByUIDIsLoggedWhenAskedWhetherATableOrTheMapServesIt) {
  TFactions& game = Game();
  auto add = [&game](int32_t uid) { return game.GetFaction(game.AddFaction(TFaction::CreateWithUID(&game, uid))); };
  TFaction* first = add(1000001);
  add(1000004);
  // In a table: an empty slot inside it and UIDs on both sides of it. Then the same with the UIDs too far
  // apart for a table.
  for (const bool farApart : {false, true}) {
    SCOPED_TRACE(farApart ? "map" : "table");
    if (farApart) add(1900000);
    for (const int32_t uid : {1000002, 1000000, 1000005, INT32_MIN, INT32_MAX}) {
      ResetLogger();
      EXPECT_EQ(game.GetFactionByUID(uid, false), nullptr) << uid;
      EXPECT_EQ(CountLogLines("TFactions.GetFactionByUID"), 0);
      EXPECT_EQ(game.GetFactionByUID(uid, true), nullptr) << uid;
      EXPECT_EQ(CountLogLinesWith({"[Critical ]", "The faction of UID", std::to_string(uid), "was not found"}), 1);
    }
    ResetLogger();
    EXPECT_EQ(game.GetFactionByUID(1000001, true), first);
    EXPECT_EQ(CountLogLines("TFactions.GetFactionByUID"), 0);
  }
}

TEST_F(FactionListTest, LookupsByTagCompareTheTagExactly) {
  MakeDefs({{"ARD"}, {"REB"}});
  TFaction* reb = AddFaction(1);
  EXPECT_EQ(Game().GetFactionByFactionTag("REB", true), reb);
  EXPECT_EQ(Game().GetFactionByFactionTag("reb", false), nullptr);
  EXPECT_EQ(Game().GetFactionByFactionTag("reb", true), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]", "TFactions.GetFactionByFactionTag", "reb", "was not found"}), 1);
  EXPECT_EQ(Game().GetFactionByDef(FactionDefs->Get(1)), reb);
  EXPECT_EQ(Game().GetFactionByDef(FactionDefs->Get(0)), nullptr);
}

TEST_F(FactionListTest, TheIndexAnswersTheFirstInListOrderAndFollowsRemovalsAndChanges) {
  TFaction* first = AddFaction(0);
  TFaction* second = AddFaction(0);
  // Two factions of one UID and one tag: the first in list order answers.
  second->UID = first->UID;
  Game().Reindex();
  EXPECT_EQ(Game().GetFactionByUID(first->UID, false), first);
  EXPECT_EQ(Game().GetFactionByFactionTag("ARD", false), first);
  Game().RemoveFaction(first);
  EXPECT_EQ(Game().GetFactionByUID(second->UID, false), second);
  EXPECT_EQ(Game().GetFactionByFactionTag("ARD", false), second);
  // A changed UID and definition are found once the list is told.
  second->UID = 1000777;
  second->DefUID = 2;
  Game().Reindex();
  EXPECT_EQ(Game().GetFactionByUID(1000777, false), second);
  EXPECT_EQ(Game().GetFactionByFactionTag("MAR", false), second);
  EXPECT_EQ(Game().GetFactionByFactionTag("ARD", false), nullptr);
  Game().Clear();
  EXPECT_EQ(Game().GetFactionByUID(1000777, false), nullptr);
  EXPECT_EQ(Game().Count(), 0);
}

// The faction a scan of the list in order finds: what every look-up by UID
// must answer, whichever table serves it.
TFaction* ScanForUID(const TFactions& list, int32_t uid) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.GetFaction(i)->UID == uid) return list.GetFaction(i);
  return nullptr;
}

// Every UID around the list's own (and the ends of the range) gets the
// scan's answer.
void ExpectEveryUIDAnswered(const TFactions& list, const std::vector<int32_t>& around) {
  std::vector<int32_t> asked = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
  for (int32_t centre : around)
    for (int32_t delta = -70; delta <= 70; ++delta) {
      const int64_t uid = static_cast<int64_t>(centre) + delta;
      if (uid >= INT32_MIN && uid <= INT32_MAX) asked.push_back(static_cast<int32_t>(uid));
    }
  for (int32_t uid : asked) EXPECT_EQ(list.GetFactionByUID(uid, false), ScanForUID(list, uid)) << "UID " << uid;
}

TEST_F(FactionListTest, TheLookupByUIDFollowsEveryAddAndRemoveWhetherTheUIDsLieCloseOrFarApart) {
  TFactions& game = Game();
  auto add = [&game](int32_t uid) { return game.GetFaction(game.AddFaction(TFaction::CreateWithUID(&game, uid))); };
  const std::vector<int32_t> centres = {1000001, 1000100, 1900000, INT32_MAX - 3, INT32_MIN + 2};
  ExpectEveryUIDAnswered(game, centres);
  // UIDs one after another, with a gap and one shared by two factions.
  TFaction* a = add(1000001);
  ExpectEveryUIDAnswered(game, centres);
  add(1000002);
  TFaction* c = add(1000005);
  TFaction* twin = add(1000002);
  ExpectEveryUIDAnswered(game, centres);
  EXPECT_EQ(game.GetFactionByUID(1000002, false), game.GetFaction(1));
  // A UID just inside and just beyond the widest span kept in a table (four
  // slots a faction and 64): five factions allow a span of 84.
  TFaction* edge = add(1000001 + 83);
  ExpectEveryUIDAnswered(game, centres);
  TFaction* beyond = add(1000001 + 84 + 4);  // six factions allow 88: one beyond
  ExpectEveryUIDAnswered(game, centres);
  // Far apart, and at both ends of the range.
  TFaction* far = add(1900000);
  TFaction* top = add(INT32_MAX - 3);
  TFaction* bottom = add(INT32_MIN + 2);
  ExpectEveryUIDAnswered(game, centres);
  // Removed one by one: the answers follow, back to a close list.
  for (TFaction* gone : {bottom, top, far, beyond, a, edge}) {
    game.RemoveFaction(gone);
    ExpectEveryUIDAnswered(game, centres);
  }
  // The shared UID: the twin answers once the first of the two is gone.
  game.RemoveFaction(game.GetFaction(0));
  EXPECT_EQ(game.GetFactionByUID(1000002, false), twin);
  ExpectEveryUIDAnswered(game, centres);
  // A UID changed in place is found once the list is told.
  c->UID = 1000003;
  game.Reindex();
  EXPECT_EQ(game.GetFactionByUID(1000003, false), c);
  EXPECT_EQ(game.GetFactionByUID(1000005, false), nullptr);
  ExpectEveryUIDAnswered(game, centres);
  game.Clear();
  ExpectEveryUIDAnswered(game, centres);
  EXPECT_EQ(CountLogLines("TFactions.GetFactionByUID"), 0);
}

TEST_F(FactionListTest, TheRebelFactionIsREBThenSLVThenNON) {
  MakeDefs({{"ARD"}, {"NON"}, {"SLV"}, {"REB"}});
  EXPECT_EQ(Game().GetRebelFaction(), nullptr);
  AddFaction(0);
  TFaction* non = AddFaction(1);
  EXPECT_EQ(Game().GetRebelFaction(), non);
  TFaction* slv = AddFaction(2);
  EXPECT_EQ(Game().GetRebelFaction(), slv);
  TFaction* reb = AddFaction(3);
  EXPECT_EQ(Game().GetRebelFaction(), reb);
  EXPECT_EQ(CountLogLines("was not found"), 0);
}

TEST_F(FactionListTest, RestorePowerValuesReadsTheSavedTotals) {
  TFaction* ard = AddFaction(0);
  TFaction* vol = AddFaction(1);
  ard->TextSlots[TFaction::TextPowerTotals] = "70|30|40|5";
  vol->TextSlots[TFaction::TextPowerTotals] = "12|x|8";
  Game().RestorePowerValues();
  EXPECT_EQ(ard->PowerTotals, (std::array<int32_t, 5>{70, 30, 40, 5, 30}));
  EXPECT_EQ(vol->PowerTotals, (std::array<int32_t, 5>{12, 0, 8, 0, 0}));
}

// Factions 0 .. count-1 of tags T0, T1 ... with land totals given.
void MakeRivals(int count) {
  std::vector<testing::DefSpec> specs;
  for (int i = 0; i < count; ++i) specs.push_back({"T" + std::to_string(i)});
  FactionTest::MakeDefs(specs);
  for (int i = 0; i < count; ++i) {
    TFaction* faction = FactionTest::AddFaction(i);
    faction->PowerTotals = {0, 100 + i, 10 * i, 1, 0};
  }
}

TEST_F(FactionListTest, FindStrongestsKeepsTheFirstRivalsInListOrderSortedByPower) {
  MakeRivals(13);
  TDoubleList target;
  Game().FindStrongests(target, 0, true, Game().GetFaction(0), 0, 8);
  ASSERT_EQ(target.Count(), 8);
  // Rivals 1 to 8 (not the strongest 12), strongest first.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(target.Keys().Get(i), 8 - i);
    EXPECT_EQ(target.Values().Get(i), 10 * (8 - i));
  }
  // A second call adds new rivals and never an index already listed.
  Game().FindStrongests(target, 0, false, Game().GetFaction(0), 0, 8);
  ASSERT_EQ(target.Count(), 12);
  EXPECT_EQ(target.Keys().Get(0), 12);
  for (int i = 0; i < target.Count(); ++i) EXPECT_NE(target.Keys().Get(i), 0);
}

TEST_F(FactionListTest, FindStrongestsLeavesOutREBAndNONAndWeighsByDomain) {
  MakeDefs({{"ARD"}, {"REB"}, {"VOL"}, {"NON"}, {"MAR"}});
  for (int i = 0; i < 5; ++i) AddFaction(i)->PowerTotals = {0, 7 * i, 5 * i, 3 * i, 0};
  const auto keysOf = [](const TDoubleList& list) {
    std::vector<int32_t> keys;
    for (int32_t key : list.Keys()) keys.push_back(key);
    return keys;
  };
  struct Case {
    int32_t domain;
    std::vector<int32_t> values;  // for MAR (index 4), then VOL (index 2)
  };
  for (const Case& c : {Case{-1, {60, 30}}, Case{0, {20, 10}}, Case{1, {12, 6}}, Case{2, {28, 14}}}) {
    TDoubleList target;
    Game().FindStrongests(target, 0, true, Game().GetFaction(0), c.domain, 8);
    EXPECT_EQ(keysOf(target), (std::vector<int32_t>{4, 2})) << c.domain;
    EXPECT_EQ(target.Values().Get(0), c.values[0]) << c.domain;
    EXPECT_EQ(target.Values().Get(1), c.values[1]) << c.domain;
  }
  TDoubleList target;
  Game().FindStrongests(target, 0, true, Game().GetFaction(0), 5, 8);
  EXPECT_EQ(target.Values().Get(0), 0);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFactions.FindStrongests", "Erroneous entry parameter.", "5"}), 2);
}

TEST_F(FactionListTest, ScarcestTradedAssetIsTheSmallestPositiveTotalOfTradeableStock) {
  TMerchandises merchandises;
  merchandises.Clear();
  for (int uid = 0; uid < 4; ++uid) {
    auto merchandise = std::make_unique<TMerchandise>();
    merchandise->UID = uid;
    merchandise->CanTrade = uid != 3;
    merchandises.Add(std::move(merchandise));
  }
  EXPECT_EQ(Game().GetScarcestTradedAsset(merchandises), -1);
  TFaction* ard = AddFaction(0);
  TFaction* vol = AddFaction(1);
  TFaction* cmn = AddFaction(3);
  TFaction* native = AddFaction(2);
  native->SetFactionKind(3);
  ard->Resources.Add(0, 50);
  ard->Resources.Add(1, 30);
  ard->Resources.Add(2, -5);  // a first amount below 1 starts nothing
  ard->Resources.Add(3, 1);   // not tradeable
  vol->Resources.Add(0, -45);
  vol->Resources.Add(2, 40);
  cmn->Resources.Add(1, 5);
  native->Resources.Add(0, 1);  // kind 3 counts for nothing
  // Totals: 0 -> 5, 1 -> 35, 2 -> 40.
  EXPECT_EQ(Game().GetScarcestTradedAsset(merchandises), 0);
  vol->Resources.Clear();
  vol->Resources.Add(0, -50);  // the total of 0 falls to 0 and is dropped
  EXPECT_EQ(Game().GetScarcestTradedAsset(merchandises), 1);
}

TEST_F(FactionListTest, TurnMessagesAreEmptiedForEveryFaction) {
  TFaction* ard = AddFaction(0);
  TFaction* vol = AddFaction(1);
  for (TFaction* faction : {ard, vol})
    for (int i = 0; i < 3; ++i) faction->Events->AddEvent(std::make_unique<TGameEvent>());
  Game().ClearTurnMessages();
  EXPECT_EQ(ard->Events->Count(), 0);
  EXPECT_EQ(vol->Events->Count(), 0);
}

TEST_F(FactionListTest, KindListsGroupFactionsByKind) {
  TFaction* ard = AddFaction(0);
  TFaction* cmn = AddFaction(3);
  TFaction* vol = AddFaction(1);
  vol->SetFactionKind(3);
  TFaction* mar = AddFaction(2);
  mar->SetFactionKind(7);
  Game().RefillKindLists();
  EXPECT_EQ(Game().KindLists[0], (std::vector<TFaction*>{ard, mar}));
  EXPECT_TRUE(Game().KindLists[1].empty());
  EXPECT_EQ(Game().KindLists[2], (std::vector<TFaction*>{cmn}));
  EXPECT_EQ(Game().KindLists[3], (std::vector<TFaction*>{vol}));
  Game().RemoveFaction(vol);
  EXPECT_TRUE(Game().KindLists[3].empty());
}

}  // namespace
}  // namespace tolk
