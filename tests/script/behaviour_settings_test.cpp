// Tests of the script actions that set a faction's transport asset, revolter, uprising and scorched-earth settings,
// its per-region naval pool, blockade and harbour values, its morale levels, unit pool and maximum entrenchment.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/composition_links.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_world_fixture.h"
#include "script/script_engine.h"

namespace tolk::testing {
namespace {

// Checks that script actions write their values into the selected faction and refuse bad input.
// SetUp looks through the unit definitions for one supply unit and one other unit, since some
// actions accept only the former. A test passes parameters to the engine, then compares the return
// value, the stored setting and often the last report line. Settings are kept as text joined by
// bars, as lists keyed by region or unit UID, or as plain numbers. Clearing the selected faction
// gives an error, a warning or a change to all factions, depending on the action.
class BehaviourSettingsTest : public ScriptWorldTest {
 protected:
  void SetUp() override {
    ScriptWorldTest::SetUp();
    // The search starts at 1, so a UID it finds is above 0, as the asserts below demand.
    for (int32_t uid = 1; uid < UnitDefs->Count(); ++uid) {
      const TModel* first = UnitDefs->Get(uid)->GetFirstModel();
      // The first model decides whether a unit counts as supply; a definition without a model
      // counts as not supply.
      const bool supply = first && first->ModelClass == 5;
      if (supply && Supply < 0) Supply = uid;
      if (!supply && Other < 0) Other = uid;
    }
    ASSERT_GT(Supply, 0);
    ASSERT_GT(Other, 0);
    // The region tests use UIDs 1 and 2, so the table must hold at least three entries.
    ASSERT_GE(RegionDefs->Count(), 3);
  }
  std::string Text(int32_t slot) const { return Ard->TextSlots[static_cast<size_t>(slot)]; }
  std::string S(int32_t value) const { return std::to_string(value); }

  int32_t Supply = -1, Other = -1;
};

TEST_F(BehaviourSettingsTest, TransportAssetsStoreFourUIDsAndRefuseAWrongSupplyUnit) {
  const std::string units = S(UnitDefs->Count());
  // An empty stored text means the call was refused and wrote nothing. Zero is accepted for the
  // first two assets but not for the supply unit or the naval transport. A missing fourth value is
  // stored as -1, and a fifth is ignored.
  const struct {
    TScriptParams params;
    int32_t result;
    std::string stored;
  } cases[] = {
      {{"0", "0", S(Supply)}, 0, "0|0|" + S(Supply) + "|-1"},
      {{S(Other), "1", S(Supply), S(Other), "77"}, 0, S(Other) + "|1|" + S(Supply) + "|" + S(Other)},
      {{"1", "1", "0"}, 1, ""},
      {{"-1", "1", S(Supply)}, 1, ""},
      {{"1", units, S(Supply)}, 1, ""},
      {{"1", "1", S(Supply), "0"}, 1, ""},
      // A unit that is no supply unit is refused, not stored.
      {{"1", "1", S(Other)}, 1, ""},
      {{"1", "1"}, 1, ""},
  };
  for (const auto& c : cases) {
    // The slot is emptied before each case, so a refused call cannot pass on text left by the one
    // before.
    Ard->TextSlots[TFaction::TextTransportAssets].clear();
    EXPECT_EQ(Engine->SetTrsAssetsInfos(c.params), c.result) << c.params[0] << " " << c.params[1];
    EXPECT_EQ(Text(TFaction::TextTransportAssets), c.stored) << c.params[0] << " " << c.params[1];
  }
  // This is the message of the last row, the one with too few values, so that row has to stay
  // last.
  EXPECT_EQ(Last(), Line({"=> SetTRSAssetsInfos, need to have exactly 3 parameters: Alias of UnitDef of the "
                          "Locomotive Asset, Riverine Asset, Supply Net Unit (adv supply only), Naval Transport "
                          "asset"}));
  EXPECT_TRUE(ReportHas("is not of the supply subtype.  " + S(Other)));
  Engine->SetTrsAssetsInfos({"0", "0", S(Supply)});
  EXPECT_EQ(Last(), Line({"SetTRSAssetsInfos", Ard->GetFactionName(), "New UIDs for Rail, River, Supply assets are:",
                          "0", "0", S(Supply)}));
  // The third stored value is the one the faction later reads as its supply network unit.
  EXPECT_EQ(Ard->GetSupplyNetworkUnitUID(), Supply);
}

TEST_F(BehaviourSettingsTest, RevoltersAndUprisingSettingsCheckTheirUnitsAndFaction) {
  EXPECT_EQ(Engine->SetRevoltersInfos({S(Other), "10", "20", "30"}), 0);
  int32_t revolter = 0, raise = 0, dismiss = 0, convert = 0;
  Ard->GetRevoltersInfos(revolter, raise, dismiss, convert);
  EXPECT_EQ(revolter, Other);
  EXPECT_EQ(convert, 30);
  // The count of definitions is one past the last valid UID.
  EXPECT_EQ(Engine->SetRevoltersInfos({S(UnitDefs->Count()), "10", "20", "30"}), 1);
  EXPECT_EQ(Engine->SetRevoltersInfos({"1", "10", "20"}), 1);

  const TFactionDef* vol = FactionDefs->GetFactionByTag("VOL");
  ASSERT_NE(vol, nullptr);
  EXPECT_EQ(Engine->SetUprisingInfos({"1", "2", "3", "VOL", "500"}), 0);
  // Eight unit places are stored: the three given, then the third repeated five times. The tag is
  // replaced by the faction's UID, followed by the amount and six fixed placeholders.
  EXPECT_EQ(Text(TFaction::TextUprisingInfos), "1|2|3|3|3|3|3|3|" + S(vol->UID) + "|500|PH1|PH2|PH3|PH4|PH5|PH6");
  // Tags are compared exactly.
  EXPECT_EQ(Engine->SetUprisingInfos({"1", "2", "3", "vol", "500"}), 1);
  // A tag that matches no faction turns into -1, which is what the message shows.
  EXPECT_EQ(Last(), Line({"=> SetUprisingInfos command, FactionDef UID given is either negative or above the "
                          "Factions definitions UID. ",
                          "-1"}));
  EXPECT_EQ(Engine->SetUprisingInfos({"1", "-2", "3", "VOL", "500"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetUprisingInfos command, One of the UnitDef UID given is either negative or above the "
                          "units definitions UID. ",
                          "1", "-2", "3"}));
}

TEST_F(BehaviourSettingsTest, ScorchedEarthTakesOneWordOrNineValues) {
  EXPECT_EQ(Engine->SetScorchEarthInfos({"5", "10", "15", "20", "25", "a", "b", "c", "d"}), 0);
  // Only the five numbers come from the script; the four words given are not stored, and fixed
  // names take their places.
  EXPECT_EQ(Text(TFaction::TextScorchedEarth), "5|10|15|20|25|Scorched1|Scorched2|Scorched3|Scorched4");
  EXPECT_EQ(Engine->SetScorchEarthInfos({"NULL"}), 0);
  // The single word NULL sets the five numbers to 0 and keeps the same four names.
  EXPECT_EQ(Text(TFaction::TextScorchedEarth), "0|0|0|0|0|Scorched1|Scorched2|Scorched3|Scorched4");
  EXPECT_EQ(Engine->SetScorchEarthInfos({"1", "2"}), 1);
  Engine->SelFaction = nullptr;
  // Without a faction this action fails with 1, unlike the region lists, which only warn and
  // return 0.
  EXPECT_EQ(Engine->SetScorchEarthInfos({"NULL"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetScorchEarthInfos command, no faction selected"}));
}

TEST_F(BehaviourSettingsTest, RegionListsSetEntriesAndDropZeros) {
  const int32_t beyond = RegionDefs->Count();
  EXPECT_EQ(Engine->SetNavalPool({"1", "3", "2", "4"}), 0);
  EXPECT_EQ(Ard->ConvoyBoxes.GetValue(1), 3);
  // Values come in pairs of region and number. A 0 removes the entry for region 2 instead of
  // storing it.
  EXPECT_EQ(Engine->SetNavalPool({"1", "3", "2", "0"}), 0);
  EXPECT_FALSE(Ard->ConvoyBoxes.HasKey(2));
  // The cohesion rules read the same list: commerce ships rest in the pool's regions only.
  EXPECT_TRUE(FactionNavalPoolHolds(*Ard, 1));
  EXPECT_FALSE(FactionNavalPoolHolds(*Ard, 2));
  EXPECT_EQ(Last(), Line({"SetNavalPools:", Ard->GetFactionName(), RegionDefs->Get(2)->Name, "Naval Pools set to:",
                          "0"}));
  // A bad region ends the action; the pairs before it stay.
  EXPECT_EQ(Engine->SetBlockades({"1", "7", S(beyond), "1", "2", "5"}), 1);
  EXPECT_EQ(Ard->BlockadeZones.GetValue(1), 7);
  EXPECT_FALSE(Ard->BlockadeZones.HasKey(2));
  EXPECT_EQ(Last(), Line({"=> SetBlockades: The Region UID is not valid."}));
  // Only 0 drops an entry; a negative value is stored as given.
  EXPECT_EQ(Engine->SetBlockades({"1", "-1", "2", "1"}), 0);
  EXPECT_EQ(Ard->BlockadeZones.GetValue(1), -1);
  // The harbour actions set the value; they never add to it.
  EXPECT_EQ(Engine->AddHarborNoBlock({"2", "10"}), 0);
  EXPECT_EQ(Engine->AddHarborNoBlock({"2", "15"}), 0);
  EXPECT_EQ(Ard->HarboursNoBlock.GetValue(2), 15);
  EXPECT_EQ(Ard->HarboursNoBlock.Count(), 1);
  EXPECT_EQ(Engine->AddHarborBlockaded({"2"}), 1);
  EXPECT_EQ(Last(), Line({"=> AddHarborBlockaded: Need to give pairs of Region UID & modifier."}));
  // An empty list is a valid call that changes nothing, while a region without its modifier is an
  // error.
  EXPECT_EQ(Engine->AddHarborBlockaded({}), 0);
  // Without a faction only a warning.
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->SetNavalPool({"1", "3"}), 0);
  EXPECT_EQ(Last(), Line({"[Warning] SetNavalPools: No faction selected"}));
}

TEST_F(BehaviourSettingsTest, MoraleLevelsAreSetOrChangedWithoutBounds) {
  EXPECT_EQ(Engine->SetMoraleLevels({"20", "80"}), 0);
  // The changes are added to the present levels: 20 - 25 = -5 and 80 + 30 = 110. Neither is held
  // between 0 and 100.
  EXPECT_EQ(Engine->ChgMoraleLevels({"-25", "30"}), 0);
  EXPECT_EQ(Ard->MoraleLoseLevel, -5);
  EXPECT_EQ(Ard->MoraleWinLevel, 110);
  EXPECT_EQ(Last(), Line({"Change Morale Levels:", Ard->GetFactionName(), "Lose = ", "-5", "Win = ", "110"}));
  EXPECT_EQ(Engine->SetMoraleLevels({"20"}), 1);
  EXPECT_EQ(Last(), Line({"=> Set Morale Levels , Syntax is SetMoraleLevels = Lose_Level;Win_Level"}));
}

TEST_F(BehaviourSettingsTest, UnitPoolAndRatioFollowTheirOwnRules) {
  // Falls back to the last definition when the table is too short to hold UID 7.
  const int32_t def = 7 < UnitDefs->Count() ? 7 : UnitDefs->Count() - 1;
  const std::string d = S(def);
  EXPECT_EQ(Engine->SetUnitPoolInfos({d, "5", "50"}), 0);
  EXPECT_EQ(Ard->ForcePools.GetValue(def), 5);
  EXPECT_EQ(Ard->UnitPoolFigures.GetValue(def), 50);
  // The first number is added to the pool, 5 - 2 = 3, but the ratio is replaced and becomes 40.
  EXPECT_EQ(Engine->ChgUnitPoolInfos({d, "-2", "40"}), 0);
  EXPECT_EQ(Ard->ForcePools.GetValue(def), 3);
  EXPECT_EQ(Ard->UnitPoolFigures.GetValue(def), 40);
  // A fourth piece means the ratio is not read: it goes back to 100.
  EXPECT_EQ(Engine->SetUnitPoolInfos({d, "5", "50", "9"}), 0);
  EXPECT_EQ(Ard->UnitPoolFigures.GetValue(def), 100);
  // The pool falls to 5 - 5 = 0 and the ratio is set to 0, so both entries are removed.
  EXPECT_EQ(Engine->ChgUnitPoolInfos({d, "-5", "0"}), 0);
  EXPECT_FALSE(Ard->ForcePools.HasKey(def));
  EXPECT_FALSE(Ard->UnitPoolFigures.HasKey(def));
  // Without a third piece the ratio is set to 100, while a pool of 0 still leaves no entry.
  EXPECT_EQ(Engine->SetUnitPoolInfos({d, "0"}), 0);
  EXPECT_FALSE(Ard->ForcePools.HasKey(def));
  EXPECT_EQ(Ard->UnitPoolFigures.GetValue(def), 100);
  EXPECT_EQ(Last(), Line({"SetUnitPoolInfos", Ard->GetFactionName(), "New Force Pool for unit (UID/Name) is", d,
                          UnitDefs->Get(def)->Name, S(Ard->GetUnitPoolLimit(def, false)), "New Pool Ratio is", "100",
                          "%"}));
  // Text that is not a number is read as -1 and then refused as an invalid UID.
  EXPECT_EQ(Engine->ChgUnitPoolInfos({"x", "1"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChgUnitPoolInfos command, the UnitDef UID given is either negative or above the units "
                          "definitions UID. ",
                          "-1"}));
}

TEST_F(BehaviourSettingsTest, MaxEntrenchGoesToTheFactionOrToEveryFaction) {
  EXPECT_EQ(Engine->SetFacMaxEntrench({"2"}), 0);
  EXPECT_EQ(Ard->BaseMaxEntrench, 2);
  // Only the selected faction may change. The check relies on this faction not starting at 2.
  EXPECT_EQ(Vol->BaseMaxEntrench == 2, false);
  Engine->SelFaction = nullptr;
  // Having no selected faction is no error here: the value goes to all factions, replacing the 2
  // set above.
  EXPECT_EQ(Engine->SetFacMaxEntrench({"3"}), 0);
  for (int32_t f = 0; f < Game.Factions->Count(); ++f) EXPECT_EQ(Game.Factions->GetFaction(f)->BaseMaxEntrench, 3);
  EXPECT_EQ(Last(), Line({"SetFacMaxEntrench:", "All factions Max Level of entrenchments is:", "3"}));
  EXPECT_EQ(Engine->SetFacMaxEntrench({}), 1);
}

TEST_F(BehaviourSettingsTest, AScenarioScriptSetsTheFactionsBehaviour) {
  Engine->SelFaction = nullptr;
  // A bar separates the pairs within one script line. The second SetNavalPool names only region 1,
  // and region 2 must keep its 4, so a later call adds to the list and does not clear it.
  EXPECT_EQ(RunActions({"SelectFaction = VOL", "SetScorchEarthInfos = NULL", "SetNavalPool = 1;3|2;4",
                        "SetNavalPool = 1;3", "SelectFaction = ARD", "SetMoraleLevels = 10;90"}),
            0);
  EXPECT_EQ(Vol->ConvoyBoxes.GetValue(1), 3);
  EXPECT_EQ(Vol->ConvoyBoxes.GetValue(2), 4);
  EXPECT_EQ(Ard->MoraleWinLevel, 90);
}

}  // namespace
}  // namespace tolk::testing
