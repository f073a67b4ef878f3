// Tests of the script actions on diplomatic items, peace, prisoners, spheres of influence and the computer
// opponent's diplomatic biases, on the demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dates.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/event_script_fixture.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Calls the script engine's diplomacy actions directly, handing each the list of text pieces that
// a script line would carry. An action returns the number of errors it counted, writes its outcome
// to Engine->Report, and changes shared game objects such as the diplomatic item list, regions and
// AI guides; the tests compare all three. Actions work for Engine->SelFaction, which is Ard unless
// a test selects another, so tests that deselect it must select it again before going on. WarDef
// is the UID under which the War definition is looked up.
constexpr int32_t WarDef = 1;

// Adds a third faction, the diplomacy definitions and an optional colonial module to the scripted
// demo world. The definitions outlive a single test, while the colonial module belongs to the
// test's own Game.
class DiplomacyActionsTest : public ScriptWorldTest {
 protected:
  DiplomacyActionsTest() {
    Mar = Game.FindFactionByTag("MAR");
  }
  void SetUp() override {
    ScriptWorldTest::SetUp();
    // The lookup is done in the constructor, but a fatal assertion cannot be used there, so a
    // missing faction is caught here before a test dereferences Mar.
    ASSERT_NE(Mar, nullptr);
    rulDiplomacyMode = 2;
    rulSimpleLoyalty = false;
    // The definition list is global and is filled just when it is still empty, so later tests in
    // the same process reuse it. Ownership passes to the global setter with the move.
    if (GameDiplomacyDefs().Count() == 0) {
      auto defs = std::make_unique<TDiplomacyDefList>();
      defs->LoadFromFile(std::string(TOLK_DEMO_MOD_DIR) + "/GameData/Diplomacy");
      SetGameDiplomacyDefs(std::move(defs));
    }
    // The tests use definition UIDs 1, 4 and 6, and UIDs count from 0, so at least seven
    // definitions are needed for 6 to exist.
    ASSERT_GT(GameDiplomacyDefs().Count(), 6);
  }
  // UseColonialAreas registers a plain pointer to a module that Game owns. It is dropped here,
  // before the fixture and its Game are destroyed, so the global never points at a dead module.
  void TearDown() override { SetGameColonialModule(nullptr); }

  // A faction without an event list counts as having no messages, so the tests can compare counts
  // before and after without checking for null.
  int32_t Messages(const TFaction* faction) const { return faction->Events ? faction->Events->Count() : 0; }
  // Looks in one direction only, from sender to receiver, and answers 1 or 0 for present or
  // absent, not a number of items.
  int32_t WarItems(const TFaction* sender, const TFaction* receiver) const {
    std::vector<TDiploObject*> list;
    return GameDiploObjects().FetchDiploObjectUniDir(*sender, *receiver, WarDef) ? 1 : 0;
  }
  // Areas 0 and 1 become the game's colonial areas.
  void UseColonialAreas() {
    Scratch.Write("ColonialAreas.ini", "0|1\r\n1|15\r\n");
    // The global pointer is cleared first because the assignment below destroys any module Game
    // already held. The new one is registered once Game owns it.
    SetGameColonialModule(nullptr);
    Game.ColonialModule = std::make_unique<TColonialModule>(&Game, Scratch.Root + "ColonialAreas.ini");
    SetGameColonialModule(Game.ColonialModule.get());
  }

  TFaction* Mar = nullptr;
};

// ---- Diplomatic items ----

TEST_F(DiplomacyActionsTest, AWarDeclaredWhileTheScenarioIsBuiltTellsNobody) {
  // The scenario data type is what keeps the declaration silent; the next test makes the same kind
  // of declaration with data type 1 and expects messages.
  Game.DataType = DataTypeScenario;
  const int32_t before = Messages(Ard) + Messages(Vol) + Messages(Mar);
  EXPECT_EQ(Engine->AddDiploItem({"VOL", "1"}), 0) << Last();
  EXPECT_EQ(WarItems(Ard, Vol), 1);
  EXPECT_EQ(Messages(Ard) + Messages(Vol) + Messages(Mar), before);
  // Without a date piece the action writes two lines: first that it falls back to the current
  // turn, then that the item was added. The fallback line is therefore second from the end.
  EXPECT_EQ(Engine->Report[Engine->Report.size() - 2], ReportText(0, {"AddDiploItem: Using current turn."}));
  EXPECT_EQ(Last(), ReportText(0, {"AddDiploItem: This Diplo Object", "1", "War", "has been added"}));
  EXPECT_TRUE(Ard->IsAtWarWith(Vol));
}

TEST_F(DiplomacyActionsTest, AnItemAddedInAPlayedGameTellsEveryFaction) {
  Game.DataType = 1;
  // Each faction is counted on its own, since a sum would also match if one faction got two
  // messages and another none. Mar takes no part in the war and must still be told.
  const int32_t ard = Messages(Ard), mar = Messages(Mar), vol = Messages(Vol);
  EXPECT_EQ(Engine->AddDiploItem({"VOL", "1", "1850/03/01", "40"}), 0);
  EXPECT_EQ(Messages(Ard), ard + 1);
  EXPECT_EQ(Messages(Vol), vol + 1);
  EXPECT_EQ(Messages(Mar), mar + 1);
  TDiploObject* item = GameDiploObjects().FetchDiploObjectUniDir(*Ard, *Vol, WarDef);
  ASSERT_NE(item, nullptr);
  // The third piece becomes the start turn through the same date conversion used here, and the
  // fourth becomes the war score.
  EXPECT_EQ(item->StartTurn, DateToTurn("1850/03/01"));
  EXPECT_EQ(item->WarScore, 40);
  EXPECT_EQ(item->State, 6);
}

TEST_F(DiplomacyActionsTest, AnItemAddedTwiceIsRefusedWithoutAnError) {
  EXPECT_EQ(Engine->AddDiploItem({"VOL", "4"}), 0);
  const int32_t count = GameDiploObjects().Count();
  // A refusal is reported with a code but still returns 0, so a script that repeats a line does
  // not raise its error count. Code 2 comes from repeating an item in the same direction.
  EXPECT_EQ(Engine->AddDiploItem({"VOL", "4"}), 0);
  EXPECT_EQ(GameDiploObjects().Count(), count);
  EXPECT_EQ(Last(), ReportText(0, {"AddDiploItem: Can't add this Diplo Object", "4", "Military Alliance",
                                   "error code", "2"}));
  // An item that runs one way only exists for the other way round too.
  EXPECT_EQ(Engine->AddDiploItem({"VOL", "6"}), 0);
  Engine->SelFaction = Vol;
  EXPECT_EQ(Engine->AddDiploItem({"ARD", "6"}), 0);
  // Two adds of item 6 raise the count by one: the first from Ard to Vol is stored, and the
  // reverse one from Vol to Ard is refused with code 3.
  EXPECT_EQ(GameDiploObjects().Count(), count + 1);
  EXPECT_EQ(Last(), ReportText(0, {"AddDiploItem: Can't add this Diplo Object", "6", "Military Access", "error code",
                                   "3"}));
}

TEST_F(DiplomacyActionsTest, OnlyAStartDateOfTenCharactersIsRead) {
  // A distinct current turn makes the fallback visible: a start turn of 5 shows that the date
  // piece was ignored.
  Game.CurrentTurn = 5;
  // The first date has 9 characters because its month has one digit, the second has 11 because of
  // the leading blank. Both are passed over without an error, and the item is still added.
  for (const std::string& date : {std::string("1850/3/01"), std::string(" 1850/03/01")}) {
    Engine->Report.clear();
    EXPECT_EQ(Engine->AddDiploItem({"MAR", "6", date}), 0) << date;
    EXPECT_EQ(Engine->Report.front(), ReportText(0, {"AddDiploItem: Using current turn."}));
    TDiploObject* item = GameDiploObjects().FetchDiploObjectUniDir(*Ard, *Mar, 6);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->StartTurn, 5);
    // The item must go before the next pass, otherwise the second add would be refused as a repeat
    // and the lookup would return the item of the first pass.
    EXPECT_EQ(Engine->RemDiploItem({"MAR", "6"}), 0);
    EXPECT_EQ(GameDiploObjects().FetchDiploObjectUniDir(*Ard, *Mar, 6), nullptr);
  }
}

TEST_F(DiplomacyActionsTest, ItemLinesWithBadPartsAreRefused) {
  struct Case {
    TScriptParams params;
    TFaction* selected;
    std::string line;
  };
  // UIDs run from 0 to the count less one, so the count itself is the lowest UID that must be
  // rejected.
  const int32_t defs = GameDiplomacyDefs().Count();
  const std::vector<Case> cases{
      {{"VOL"}, Ard,
       "=> AddDiploItem: Wrong numbers of parameters. Syntax: AddDiploItem = TargetFac; DIDefUID [; StartDate] "
       "[;Warscore]"},
      {{"VOL", "1", "x", "1", "2"}, Ard,
       "=> AddDiploItem: Wrong numbers of parameters. Syntax: AddDiploItem = TargetFac; DIDefUID [; StartDate] "
       "[;Warscore]"},
      {{"VOL", "1"}, nullptr, "=> AddDiploItem: No Selected faction"},
      {{"XYZ", "1"}, Ard, "=> AddDiploItem: No target faction"},
      {{"VOL", "War"}, Ard, "=> AddDiploItem: DIDefUID: Not a number: War"},
      {{"VOL", std::to_string(defs)}, Ard,
       "=> AddDiploItem: DIDefUID: DI definition not found! UID: " + std::to_string(defs)},
      {{"VOL", "-1"}, Ard, "=> AddDiploItem: DIDefUID: DI definition not found! UID: -1"},
  };
  for (const Case& c : cases) {
    Engine->SelFaction = c.selected;
    // Taken anew for each case to show that a refused line adds no item, whichever piece was bad.
    const int32_t count = GameDiploObjects().Count();
    EXPECT_EQ(Engine->AddDiploItem(c.params), 1) << c.line;
    EXPECT_EQ(Last(), "Line 0:  " + c.line);
    EXPECT_EQ(GameDiploObjects().Count(), count);
  }
  Engine->SelFaction = Ard;
  EXPECT_EQ(Engine->RemDiploItem({"VOL", "1", "2"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> RemDiploItem: Wrong numbers of parameters. Syntax: RemDiploItem = TargetFac; "
                                   "DIDefUID"}));
  // The tag is accepted in lower case with blanks around it: the error reported is about the UID,
  // so the target faction had already been found.
  EXPECT_EQ(Engine->RemDiploItem({" vol ", "99"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> RemDiploItem: DIDefUID: DI definition not found! UID:", "99"}));
}

TEST_F(DiplomacyActionsTest, RemovingAnItemTakesItOutBothWays) {
  Engine->SelFaction = Vol;
  EXPECT_EQ(Engine->AddDiploItem({"ARD", "6"}), 0);
  Engine->SelFaction = Ard;
  // With Vol's item already in place this add is refused, as for the one-way item in
  // AnItemAddedTwiceIsRefusedWithoutAnError. The removal made for Ard below must therefore find an
  // item that runs from Vol.
  EXPECT_EQ(Engine->AddDiploItem({"VOL", "6"}), 0);
  Engine->Report.clear();
  EXPECT_EQ(Engine->RemDiploItem({"VOL", "6"}), 0);
  EXPECT_EQ(GameDiploObjects().FetchDiploObjectUniDir(*Ard, *Vol, 6), nullptr);
  EXPECT_EQ(GameDiploObjects().FetchDiploObjectUniDir(*Vol, *Ard, 6), nullptr);
  // Removing an item that is no longer there is neither an error nor worth a report line.
  EXPECT_EQ(Engine->RemDiploItem({"VOL", "6"}), 0);
  EXPECT_TRUE(Engine->Report.empty());
}

// ---- Peace and prisoners ----

TEST_F(DiplomacyActionsTest, WhitePeaceEndsEveryWarOfTheFactionWithAll) {
  EXPECT_EQ(Engine->AddDiploItem({"VOL", "1"}), 0);
  ASSERT_TRUE(Ard->IsAtWarWith(Vol));
  // Drops the lines of the declaration so that the size check counts peace lines alone.
  Engine->Report.clear();
  EXPECT_EQ(Engine->SettleWhitePeace({"all"}), 0);
  EXPECT_FALSE(Ard->IsAtWarWith(Vol));
  // With "all", a faction that is not at war, such as Mar, is passed over silently. Naming it
  // outright gives a line, as the next test shows.
  ASSERT_EQ(Engine->Report.size(), 1u);
  EXPECT_EQ(Last(), ReportText(0, {"SettleWhitePeace: Peace settled with", Vol->GetFactionName()}));
}

TEST_F(DiplomacyActionsTest, WhitePeaceNeedsAWar) {
  // A missing war is reported but counts no error, while an unknown tag or a second tag does.
  EXPECT_EQ(Engine->SettleWhitePeace({"MAR"}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"SettleWhitePeace: Peace could not be settled with", Mar->GetFactionName(),
                                   "a formal War must exist."}));
  EXPECT_EQ(Engine->SettleWhitePeace({"XYZ"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> SettleWhitePeace: No target faction"}));
  EXPECT_EQ(Engine->SettleWhitePeace({"MAR", "VOL"}), 1);
}

TEST_F(DiplomacyActionsTest, PrisonersChangeByTagAndReportTheTotal) {
  EXPECT_EQ(Engine->ChgPrisoners({"VOL", "30"}), 0);
  // The expected total is read after the call, so this checks that the report matches the
  // faction's state; the arithmetic is checked with the next change.
  EXPECT_EQ(Last(), ReportText(0, {"ChangePrisoners", Ard->GetFactionName(), "New prisoners total is",
                                   std::to_string(Ard->GetPrisonersTotal())}));
  const int32_t total = Ard->GetPrisonersTotal();
  EXPECT_EQ(Engine->ChgPrisoners({"MAR", "-5"}), 0);
  // The total spans the tags: 5 fewer under MAR lowers it by 5, although the 30 were added under
  // VOL.
  EXPECT_EQ(Ard->GetPrisonersTotal(), total - 5);
  EXPECT_EQ(Engine->ChgPrisoners({"VOL"}), 1);
}

// ---- Region ownership and annexation ----

TEST_F(DiplomacyActionsTest, NotFortKeepsTheStructuresOfAFortRegionForTheTagsAfterIt) {
  TRegionCmns* commons = Game.RegionCmns.get();
  int32_t fortRegion = -1;
  // Searches upwards from region 0 and stops at the first region whose fort belongs to Vol.
  // Regions without a fort give null and are skipped.
  for (int32_t uid = 0; uid < RegionDefs->Count() && fortRegion < 0; ++uid) {
    const TStructure* fort = commons->GetFort(uid);
    if (fort && fort->FactionUID == Vol->UID) fortRegion = uid;
  }
  ASSERT_GE(fortRegion, 0) << "the demo gives Volskia a fort";
  Engine->SelRegion = Ard->Regions->Fetch(fortRegion, true);
  TRegion* volRecord = Vol->Regions->Fetch(fortRegion, true);
  // Unequal shares make the transfer checkable: Ard's 10 plus Vol's 60 must give 70, and Vol must
  // end at 0.
  volRecord->SetControl(60);
  Ard->Regions->Fetch(fortRegion, true)->SetControl(10);
  // An unknown tag counts one error and the line goes on.
  EXPECT_EQ(Engine->ChangeRgnOwner({"XYZ", "NotFort", "VOL"}), 1);
  // The pieces are worked through from left to right, so the error for XYZ stands before the line
  // written for VOL.
  EXPECT_EQ(Engine->Report[Engine->Report.size() - 2],
            ReportText(0, {"=> ChangeRgnOwner: No faction found with tag ", "XYZ"}));
  EXPECT_EQ(Last(), ReportText(0, {"ChangeRgnOwner: No Structure transfert done.", "VOL"}));
  EXPECT_EQ(Ard->Regions->Fetch(fortRegion, true)->Control, 70);
  EXPECT_EQ(Vol->Regions->Fetch(fortRegion, true)->Control, 0);
  EXPECT_EQ(commons->GetFort(fortRegion)->FactionUID, Vol->UID);
  // NotFort written after the tag does not hold for it.
  EXPECT_EQ(Engine->ChangeRgnOwner({"VOL", "NotFort"}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"ChangeRgnOwner: Structures were present and could have been transfered "
                                   "(depending of faction owner)"}));
  // Vol's control was already 0 from the first call, yet the fort still changes hands now, so
  // structures move independently of the share of control.
  EXPECT_EQ(commons->GetFort(fortRegion)->FactionUID, Ard->UID);
  Engine->SelRegion = nullptr;
  EXPECT_EQ(Engine->ChangeRgnOwner({"VOL"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ChangeRgnOwner: No region selected"}));
}

TEST_F(DiplomacyActionsTest, AnnexationNeedsEightPiecesAndAnExactTag) {
  struct Case {
    TScriptParams params;
    TFaction* selected;
    int32_t errors;
  };
  // The checks are independent and their errors add up: too few pieces, no selected faction, and a
  // tag that is given but unknown. XYZ alone with nobody selected fails all three, while an empty
  // list has no tag to reject and stops at two.
  const std::vector<Case> cases{
      {{}, Ard, 1},
      {{}, nullptr, 2},
      {{"mar", "1", "2", "3", "4", "5", "6", "7"}, Ard, 1},
      {{"MAR", "1", "2", "3", "4", "5", "6"}, nullptr, 2},
      {{"XYZ"}, nullptr, 3},
  };
  for (const Case& c : cases) {
    Engine->SelFaction = c.selected;
    EXPECT_EQ(Engine->AbsorbFaction(c.params), c.errors) << c.params.size();
  }
  // The last case fails every check, so this also fixes the order: the complaint about the number
  // of pieces is written last.
  EXPECT_EQ(Last(), ReportText(0, {"=> AbsorbFaction, need to have at least 8 parameters: AbsorbFaction = "
                                   "<SubjectedFacTag>; <PercMatAssets>; <PercImmatAssets>; <PercLoy>; <PercMC>; "
                                   "<PercColPen>; <PercLand>; <PercNav> [:<AreaUID>]"}));
  // The last case left no faction selected.
  Engine->SelFaction = Ard;
  // The "x" in the third place is no number and is taken as 100, as the report below shows. The
  // ninth piece is the optional area.
  EXPECT_EQ(Engine->AbsorbFaction({"MAR", "50", "x", "100", "100", "100", "0", "0", "3"}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"AbsorbFaction", Mar->GetFactionName(), "has been absorbed by",
                                   Ard->GetFactionName(), "using these values:",
                                   "PercMatAssets, PercImmatAssets, PercLoy, PercMC, PercColPen, PercLand, PercNav, "
                                   "AreaUID",
                                   "50", "100", "100", "100", "100", "0", "0", "3"}));
}

// ---- Spheres of influence ----

TEST_F(DiplomacyActionsTest, ChangingASphereDownToTheDefaultDropsItsEntry) {
  UseColonialAreas();
  // The first change of 10 gives 10 and not 5, so the default of -5 is not the base it is added
  // to. The default only decides when an entry is dropped.
  colSOIValDefault = -5;
  EXPECT_EQ(Engine->ChgSOIVals({"0", "10"}), 0);
  EXPECT_EQ(Ard->SOIValues.GetValue(0), 10);
  EXPECT_EQ(Last(), ReportText(0, {"ChgSOIVals", Ard->GetFactionName(), "0", Areas->Get(0)->Name, "SOI Val is now",
                                   "10"}));
  EXPECT_EQ(Engine->ChgSOIVals({"0", "-14"}), 0);  // -4: still above the default
  EXPECT_EQ(Ard->SOIValues.GetValue(0), -4);
  EXPECT_EQ(Engine->ChgSOIVals({"0", "-1"}), 0);  // -5: the default
  EXPECT_FALSE(Ard->SOIValues.HasKey(0));
  EXPECT_EQ(Last(), ReportText(0, {"ChgSOIVals", Ard->GetFactionName(), "0", Areas->Get(0)->Name,
                                   "SOI Val is now at default value (unreferenced from list)"}));
  // An odd count names the faction first.
  EXPECT_EQ(Engine->ChgSOIVals({"VOL", "1", "7"}), 0);
  // The named faction takes the change even though Ard is the one selected.
  EXPECT_EQ(Vol->SOIValues.GetValue(1), 7);
  EXPECT_EQ(Engine->ChgSOIVals({"XYZ", "1", "7"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ChgSOIVals: No faction found with tag ", "XYZ"}));
}

TEST_F(DiplomacyActionsTest, ABadSpherePairLeavesTheOldListWhole) {
  UseColonialAreas();
  colSOIValDefault = -5;
  EXPECT_EQ(Engine->SetSOIVals({"0", "20", "1", "-5", "0", "5"}), 0);
  EXPECT_EQ(Ard->SOIValues.GetValue(0), 25);  // a repeated area sums
  EXPECT_FALSE(Ard->SOIValues.HasKey(1));     // the default value is left out
  EXPECT_EQ(Engine->SetSOIVals({"1", "30", "2", "10"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> SetSOIVals: The Area alias is not colonial area, see the file "
                                   "ColonialAreas.ini",
                                   "2"}));
  // The pair for area 1 was valid, but area 2 made the whole line fail, so 30 was not stored and
  // the earlier entry was not cleared. The list is replaced as a whole or not at all.
  EXPECT_EQ(Ard->SOIValues.Count(), 1);
  EXPECT_EQ(Ard->SOIValues.GetValue(0), 25);
  EXPECT_EQ(Engine->SetSOIVals({"1", "30", std::to_string(Areas->Count()), "10"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> SetSOIVals: The Area UID is not valid."}));
  EXPECT_EQ(Ard->SOIValues.GetValue(0), 25);
  Engine->SelFaction = nullptr;
  // With nobody selected the line does nothing and, unlike AddDiploItem, counts no error.
  EXPECT_EQ(Engine->SetSOIVals({"1", "30"}), 0);
  EXPECT_EQ(Ard->SOIValues.GetValue(0), 25);
}

// ---- The computer opponent's diplomatic biases ----

TEST_F(DiplomacyActionsTest, RelationBiasChangesStartFromTheNeutralValue) {
  EXPECT_EQ(Engine->AIChgDiploRelBias({"VOL", "-20"}), 0);
  // The neutral value is 100, so a change of -20 leaves 80.
  EXPECT_EQ(Ard->AIGuide.GetDiploRelBias(*Vol), 80);
  EXPECT_EQ(Last(), ReportText(0, {"AI.ChgDiploRelBias", Ard->GetFactionName(), "bias in relationships toward",
                                   Vol->GetFactionName(), "changed by", "-20", "end value being", "80"}));
  EXPECT_EQ(Engine->AIChgDiploRelBias({"VOL", "-200"}), 0);
  // 80 less 200 would be -120; the bias stops at 0.
  EXPECT_EQ(Ard->AIGuide.GetDiploRelBias(*Vol), 0);
  EXPECT_EQ(Engine->AISetDiploRelBias({"MAR", "150", "vol", "10"}), 0);
  EXPECT_EQ(Ard->AIGuide.GetDiploRelBias(*Mar), 150);
  // Tags must match exactly here, unlike in AddDiploItem: "vol" gets a warning, Vol keeps its 0,
  // and the pair for MAR before it still holds.
  EXPECT_EQ(Ard->AIGuide.GetDiploRelBias(*Vol), 0);
  EXPECT_EQ(Last(), ReportText(0, {"[WARNING] AI.SetDiploRelBias,", "No target faction selected:", "vol",
                                   "not understood."}));
  EXPECT_EQ(Engine->AISetDiploRelBias({"MAR"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> Syntax is AI.SetDiploRelBias = FacTag;Value <FacTag;Value> .."}));
}

TEST_F(DiplomacyActionsTest, ItemBiasCutsOneStarEachSide) {
  EXPECT_EQ(Engine->AISetDiploItemBias({"VOL", "*Military*", "*150*", "*War*", "**80"}), 0);
  // The value "*150*" loses its outer stars and reads as 150. The attribute is found again in
  // lower case, so its case does not matter.
  EXPECT_EQ(Ard->AIGuide.GetDiploItemBias(*Vol, "*military*"), 150);
  EXPECT_EQ(Ard->AIGuide.GetDiploItemBias(*Vol, "*War*"), 100);  // "*80" reads as no number
  // The report shows the text left after the cut, "*80", not the neutral 100 that a reader of the
  // bias gets back.
  EXPECT_EQ(Last(), ReportText(0, {"AI.SetDiploItemBias", Ard->GetFactionName(), "bias for Diplo Item Attribute",
                                   "*War*", "toward", Vol->GetFactionName(), "is", "*80"}));
  EXPECT_EQ(Engine->AISetDiploItemBias({"XYZ", "*War*", "5"}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"[WARNING] AI.SetDiploItemBias,", "No target faction selected:", "XYZ",
                                   "not understood."}));
  // The piece names neither a faction nor an item UID, and the action still counts no error.
  EXPECT_EQ(Engine->EnableDiploItem({"anything"}), 0);
}

}  // namespace
}  // namespace tolk::testing
