// Tests of the script actions on a faction's advanced revolts, its colonial status in a colonial area and a region's
// pillage value, on the demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/code_texts.h"
#include "factions/advanced_revolts.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_world_fixture.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Calls the script actions on Engine with the string parameters a script would pass, then checks
// three things: the returned error count, the last report line and the game state that changed.
// Without a faction tag the actions work on Ard, the faction selected at the start; the tests
// clear or replace that selection to reach the error paths. Revolts and Record give direct access
// to the same records the actions write. The colonial test also builds its own colonial module
// from a scratch file and has to unhook it before it goes away.
class RevoltActionsTest : public ScriptWorldTest {
 protected:
  // Makes the revolt record on first use, so a test can fill or read it before an action has run.
  // A record that exists is kept, with whatever an action put there.
  TAdvRevolts& Revolts(TFaction& faction) {
    if (!faction.AdvRevolts) faction.AdvRevolts = std::make_unique<TAdvRevolts>(&faction);
    return *faction.AdvRevolts;
  }
  // The true asks Fetch to make a missing record, which is why the result is dereferenced without
  // a null check.
  TRegion& Record(int32_t uid) { return *Ard->Regions->Fetch(uid, true); }
};

TEST_F(RevoltActionsTest, SetAdvRevoltReadsSevenFiguresWithOrWithoutATag) {
  // Seven values mean no tag, so they go to Ard in order: the first is the strength, the second
  // the regeneration, the fifth the win percentage.
  EXPECT_EQ(Engine->SetAdvRevolt({"100", "20", "50", "15", "60", " ", "4"}), 0);
  TAdvRevolts& ard = Revolts(*Ard);
  EXPECT_EQ(ard.RevoltStrength, 100);
  EXPECT_EQ(ard.RegenAmount, 20);
  EXPECT_EQ(ard.WinPerc, 60);
  // A blank CityUp is no number: -1.
  EXPECT_EQ(ard.CityUp, -1);
  EXPECT_EQ(ard.CountryUp, 4);
  // An eighth value in front is read as a tag and shifts the figures by one: the closing 7 becomes
  // Volskia's CountryUp although Ard is selected.
  EXPECT_EQ(Engine->SetAdvRevolt({"VOL", "1", "2", "3", "4", "5", "6", "7"}), 0);
  EXPECT_EQ(Revolts(*Vol).CountryUp, 7);
  EXPECT_EQ(Last(), Line({"SetAdvRevolt", Vol->GetFactionName(), "Advanced revolts set with",
                          "VOL\n1\n2\n3\n4\n5\n6\n7"}));
  EXPECT_EQ(Engine->SetAdvRevolt({"XXX", "1", "2", "3", "4", "5", "6", "7"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetAdvRevolt: No faction found with tag ", "XXX"}));
  EXPECT_EQ(Engine->SetAdvRevolt({"1", "2"}), 1);
}

TEST_F(RevoltActionsTest, RevoltListsAreReplacedOnlyWhenEveryPairIsSound) {
  ASSERT_GE(UnitDefs->Count(), 4);
  // Pairs of unit and quantity. Unit 1 comes twice and is summed, 2 + 4 = 6, while the report line
  // for the last pair shows its own 4 and not the total.
  EXPECT_EQ(Engine->SetAdvRevoltFP({"1", "2", "3", "1", "1", "4"}), 0);
  EXPECT_EQ(Revolts(*Ard).RevoltUnits.GetValue(1), 6);
  EXPECT_EQ(Revolts(*Ard).RevoltUnits.GetValue(3), 1);
  EXPECT_EQ(Last(), Line({"SetAdvRevoltFP", Ard->GetFactionName(), "1", UnitDefs->Get(1)->Name, "in pool, quantity:",
                          "4"}));
  // A bad unit in the middle leaves the pool as it was.
  const std::string beyond = std::to_string(UnitDefs->Count());
  // The sound pair 2;5 comes first on purpose: unit 2 must be absent afterwards, which shows that
  // nothing is stored before the whole list has been checked.
  EXPECT_EQ(Engine->SetAdvRevoltFP({"2", "5", beyond, "1"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetAdvRevoltFP: The Unit UID is not valid (check your alias).", beyond}));
  EXPECT_EQ(Revolts(*Ard).RevoltUnits.Count(), 2);
  EXPECT_FALSE(Revolts(*Ard).RevoltUnits.HasKey(2));
  // Unit 0 counts as wrong only with the erroneous-zero setting.
  sysErroneousZero = true;
  EXPECT_EQ(Engine->SetAdvRevoltFP({"0", "5"}), 1);
  sysErroneousZero = false;
  EXPECT_EQ(Engine->SetAdvRevoltFP({"0", "5"}), 0);
  // An odd count starts with a tag; the tag alone empties that faction's pool and reports nothing.
  Revolts(*Vol).RevoltUnits.Add(2, 2);
  const size_t before = Engine->Report.size();
  EXPECT_EQ(Engine->SetAdvRevoltFP({"VOL"}), 0);
  EXPECT_EQ(Revolts(*Vol).RevoltUnits.Count(), 0);
  EXPECT_EQ(Engine->Report.size(), before);

  // Five values are an odd count, so ARD is the tag and two region pairs follow.
  EXPECT_EQ(Engine->SetAdvRevoltLoc({"ARD", "1", "30", "2", "70"}), 0);
  EXPECT_EQ(Revolts(*Ard).RevoltLocations.GetValue(2), 70);
  const std::string region = std::to_string(RegionDefs->Count());
  EXPECT_EQ(Engine->SetAdvRevoltLoc({"1", "30", region, "5"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetAdvRevoltLoc: The Region UID is not valid (check your alias).", region}));
  EXPECT_EQ(Revolts(*Ard).RevoltLocations.Count(), 2);
  EXPECT_EQ(Engine->SetAdvRevoltLoc({"QQQ", "1", "30"}), 1);
}

TEST_F(RevoltActionsTest, TriggerTribalRevoltNeedsARevoltAndAKnownType) {
  Engine->SetCurrentRegion(&Record(1));
  EXPECT_EQ(Engine->TriggerTribalRevolt({"10"}), 0);
  EXPECT_EQ(Last(), Line({"[WARNING] TriggerAdvRev, The faction don't have a revolt defined"}));
  // Strength, regeneration and a unit pool are enough for the revolt to count as defined; only
  // then does the action get as far as judging the type.
  TAdvRevolts& revolts = Revolts(*Ard);
  revolts.RegenAmount = 5;
  revolts.RevoltStrength = 100;
  revolts.RevoltUnits.Add(1, 3);
  EXPECT_EQ(Engine->TriggerTribalRevolt({"20"}), 1);
  EXPECT_EQ(Last(), Line({"=> TriggerAdvRev, Alias unknown", "20"}));
  EXPECT_FALSE(revolts.Underway);
  EXPECT_EQ(Engine->TriggerTribalRevolt({}), 1);
  Engine->SetCurrentRegion(nullptr);
  // A missing region writes an error line but adds nothing to the count, unlike the unknown type
  // above.
  EXPECT_EQ(Engine->TriggerTribalRevolt({"10"}), 0);
  EXPECT_EQ(Last(), Line({"=> TriggerAdvRev, No region center selected"}));
  Engine->SelFaction = nullptr;
  // The missing faction and the surplus parameter count one error each; the region is still unset
  // and adds none.
  EXPECT_EQ(Engine->TriggerTribalRevolt({"10", "2"}), 2);
  Engine->SelFaction = Ard;
  Engine->SetCurrentRegion(&Record(1));
  EXPECT_EQ(Engine->TriggerTribalRevolt({"10"}), 0);
  EXPECT_EQ(Last(), Line({"TriggerAdvRev", std::to_string(Ard->UID), Ard->GetFactionName(),
                          "revolt triggered, of type", "10", "around", Record(1).GetName()}));
}

TEST_F(RevoltActionsTest, AnEventDefinesARevoltAndCountsAnUnknownType) {
  Engine->SelFaction = nullptr;
  // The returned 1 comes from the last action alone. The earlier ones depend on their order, since
  // SelectFaction decides whose revolt is then defined.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 1", "SetAdvRevolt = 100;5;50;10;50;1;1",
                        "SetAdvRevoltFP = 1;3", "SetAdvRevoltLoc = 1;50", "TriggerTribalRevolt = 20"}),
            1);
  EXPECT_TRUE(ReportHas("=> TriggerAdvRev, Alias unknown 20"));
  EXPECT_FALSE(Revolts(*Ard).IsUndefined());
  EXPECT_EQ(Revolts(*Ard).RevoltLocations.GetValue(1), 50);
}

TEST_F(RevoltActionsTest, SetPillageStoresAnyInteger) {
  Engine->SetCurrentRegion(&Record(1));
  EXPECT_EQ(Engine->SetPillage({"7"}), 0);
  EXPECT_EQ(Game.RegionCmns->Get(1)->Forage, 7);
  EXPECT_EQ(Last(), Line({"SetPillage", "1", Record(1).GetName(), "Pillage is now at", "7"}));
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->SetPillage({"1", "2"}), 2);
}

TEST_F(RevoltActionsTest, SetColStatusAreaSetsTheStatusAtTheAreasCapital) {
  int32_t colonial = -1, plain = -1, capital = -1;
  for (int32_t uid = 0; uid < Areas->Count() && (colonial < 0 || plain < 0); ++uid) {
    const TArea* area = Areas->Get(uid);
    // An area without regions is passed over, because the colonial area needs a first region to
    // serve as its capital.
    if (!area || area->Count() == 0) continue;
    if (colonial < 0) {
      colonial = uid;
      capital = area->Get(0);
    } else {
      plain = uid;
    }
  }
  // The plain area is only looked for once the colonial one is found, so this check covers both.
  ASSERT_GE(plain, 0);
  // One line pairs an area with its capital: area 4 with capital 17 would be written as 4|17. It
  // must be on disk before the module is built from it.
  Scratch.Write("ColonialAreas.ini", std::to_string(colonial) + "|" + std::to_string(capital) + "\r\n");
  Game.ColonialModule = std::make_unique<TColonialModule>(&Game, Scratch.Root + "ColonialAreas.ini");
  ASSERT_EQ(Game.ColonialModule->Count(), 1);
  SetGameColonialModule(Game.ColonialModule.get());
  EXPECT_EQ(Engine->SetColStatusArea({std::to_string(colonial), "3"}), 0);
  EXPECT_EQ(Record(capital).ColStatus, 3);
  EXPECT_EQ(Last(), Line({"SetColonialStatusArea", std::to_string(colonial), Areas->Get(colonial)->Name,
                          "Colonial status set to", ColonialStatusText(3)}));
  // The area exists but has no line in the file, so it is refused with one error.
  EXPECT_EQ(Engine->SetColStatusArea({std::to_string(plain), "3"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetColonialStatusArea: The Area alias is not colonial area, see the file "
                          "ColonialAreas.ini",
                          std::to_string(plain)}));
  EXPECT_EQ(Engine->SetColStatusArea({"-1", "3"}), 1);
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->SetColStatusArea({"x"}), 2);
  // The hook holds a raw pointer, so it is cleared before the module it points to is destroyed.
  SetGameColonialModule(nullptr);
  Game.ColonialModule.reset();
}

}  // namespace
}  // namespace tolk::testing
