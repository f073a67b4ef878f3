// Tests of the script actions that fix stacks and units, hand regions to sub-factions, change loyalty and scale a
// faction's loyalty changes in a Grand Area, on the demo game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "definitions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/faction_forces_fixture.h"

namespace tolk::testing {
namespace {

// Calls script actions directly on Engine with their pieces as text, then checks the return value,
// the game objects they changed and the report lines. The actions work on what is selected in
// Engine (stack, unit, faction or region), so a test sets the selection first and clears it to
// reach the branch for a missing one. A return of 0 covers success and plain warnings, while a
// refused line returns the number of faults it found. The loyalty tests also use area lines, which
// change the regions of an area in order and move the region selection as they go.
class LoyaltyActionsTest : public FactionForcesTest {
 protected:
  // The lookup can give null, so the tests assert the result before they use it.
  TGroup* Corps() const { return Ard->GetGroupByUID(FirstCorps, false); }
};

// The value goes into LockTurns of each unit in the stack, and a value other than 0 also empties
// the stack's path.
TEST_F(LoyaltyActionsTest, GroupFixingLocksEveryUnitAndOnlyAFixedStackLosesItsMove) {
  TGroup* corps = Corps();
  ASSERT_NE(corps, nullptr);
  Engine->SelGroup = corps;
  // "text" is read as 0, so it behaves exactly like the first case and keeps the move.
  const struct {
    const char* piece;
    int32_t value;
    bool moveKept;
  } cases[] = {{"0", 0, true}, {"1", 1, false}, {"3", 3, false}, {"text", 0, true}};
  for (const auto& c : cases) {
    // The path is rebuilt for each case because a fixing value empties it. Without this, the
    // "text" case would start from the path emptied by "3" and could not show that 0 keeps two
    // steps.
    corps->Path.Clear();
    corps->Path.Add(Marches);
    corps->Path.Add(2);
    EXPECT_EQ(Engine->ChgGroupFixing({c.piece}), 0);
    for (int32_t u = 0; u < corps->Count(); ++u) EXPECT_EQ(corps->GetUnit(u)->LockTurns, c.value) << c.piece;
    EXPECT_EQ(corps->Path.Count() == 2, c.moveKept) << c.piece;
    EXPECT_EQ(Last(), Line({"Group", corps->GetName(), "has now this fixation value: ", std::to_string(c.value),
                            "in region", corps->pStartRegion()->GetName()}));
  }
  // A wrong number of pieces is an error and returns 1, whereas a missing stack further down is
  // only a warning and returns 0.
  EXPECT_EQ(Engine->ChgGroupFixing({"1", "2"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeGroupFixing command, you need to specify the new Fixation type"}));
  Engine->SelGroup = nullptr;
  EXPECT_EQ(Engine->ChgGroupFixing({"1"}), 0);
  EXPECT_EQ(Last(), Line({"[Warning] ChangeGroupFixing: No Selected Group."}));
}

// Only the unit is selected here, yet the path that gets cleared belongs to the stack that holds
// it.
TEST_F(LoyaltyActionsTest, UnitFixingReadsTextAsZeroAndCancelsTheStacksMoveWhenFixed) {
  TGroup* corps = Corps();
  ASSERT_NE(corps, nullptr);
  TUnit* unit = corps->GetUnit(0);
  Engine->SelUnit = unit;
  corps->Path.Clear();
  corps->Path.Add(Marches);
  corps->Path.Add(2);
  // Text that is no number is not refused: it stores 0 and returns 0, so the two path steps
  // survive.
  EXPECT_EQ(Engine->SetFixing({"abc"}), 0);
  EXPECT_EQ(unit->LockTurns, 0);
  EXPECT_EQ(corps->Path.Count(), 2);
  EXPECT_EQ(Last(), Line({"Unit", unit->GetName(), "has now this fixation value: ", "0", "in region",
                          unit->GetRegion()->GetName()}));
  // This call needs no new path, since the "abc" line left both steps in place for it to cancel.
  EXPECT_EQ(Engine->SetFixing({"2"}), 0);
  EXPECT_EQ(unit->LockTurns, 2);
  EXPECT_EQ(corps->Path.Count(), 0);
  EXPECT_EQ(Engine->SetFixing({}), 1);
  EXPECT_EQ(Last(), Line({"=> SetFixing command, you need to specify the new Fixation type"}));
  Engine->SelUnit = nullptr;
  EXPECT_EQ(Engine->SetFixing({"1"}), 0);
  EXPECT_EQ(Last(), Line({"[Warning] SetFixing: No Selected Unit."}));
}

// SubFactionRegions holds pairs of region UID and faction UID, and adding does not look for an
// equal pair. Adding 5, 5 and 6 gives three entries; removing 5 takes out both of its pairs and
// leaves the one for 6.
TEST_F(LoyaltyActionsTest, SubFactionRegionsAreAddedTwiceAndRemovedTogether) {
  const TFactionDef* volDef = FactionDefs->GetFactionByTag("VOL");
  ASSERT_NE(volDef, nullptr);
  // Emptied first so that the sizes checked below count only the pairs added here.
  Ard->SubFactionRegions.clear();
  // The leading blank does not hinder the reading as 5, but the report repeats the piece as it was
  // written.
  EXPECT_EQ(Engine->AddSubFacRgn({"VOL", " 5"}), 0);
  EXPECT_EQ(Last(), Line({"AddSubFacRgn:", Ard->GetFactionName(), "Region:", " 5", "belong to SubFaction", volDef->Name}));
  EXPECT_EQ(Engine->AddSubFacRgn({"VOL", "5"}), 0);
  EXPECT_EQ(Engine->AddSubFacRgn({"VOL", "6"}), 0);
  EXPECT_EQ(Ard->SubFactionRegions.size(), 3u);
  EXPECT_EQ(Engine->RemSubFacRgn({"VOL", "5"}), 0);
  EXPECT_EQ(Last(), Line({"RemSubFacRgn:", Ard->GetFactionName(), "Region:", "5", "removed from SubFaction", volDef->Name}));
  // The size must hold before element 0 is read, so this check ends the test if it fails.
  ASSERT_EQ(Ard->SubFactionRegions.size(), 1u);
  EXPECT_EQ(Ard->SubFactionRegions[0].first, 6);
  EXPECT_EQ(Ard->SubFactionRegions[0].second, volDef->UID);

  EXPECT_EQ(Engine->AddSubFacRgn({"XYZ", "5"}), 1);
  EXPECT_EQ(Last(), Line({"=> AddSubFacRgn: Unknown FactionTag", "XYZ"}));
  EXPECT_EQ(Engine->RemSubFacRgn({"VOL"}), 1);
  EXPECT_EQ(Last(), Line({"=> RemSubFacRgn: Need to give the FactionTag & Region UID."}));
  // A region the map lacks is an error and adds no pair.
  EXPECT_EQ(Engine->AddSubFacRgn({"VOL", "99999"}), 1);
  EXPECT_EQ(Ard->SubFactionRegions.size(), 1u);
  // A missing faction gives a warning and 0, unlike the unknown tag and the unknown region above,
  // which return 1.
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->AddSubFacRgn({"VOL", "5"}), 0);
  EXPECT_EQ(Last(), Line({"[Warning] AddSubFacRgn: No faction selected"}));
}

// An area has one coefficient per faction: 60 written after 80 replaces it, so there is one entry
// and the value is 60, neither a sum nor a product.
TEST_F(LoyaltyActionsTest, LoyaltyCoefficientsBelongToGrandAreasAndReplaceEachOther) {
  constexpr int32_t RoyalDemesne = 0, WesternTolkia = 11;
  // The accepted area has Hierarchy 1; the test checks this premise before relying on it.
  ASSERT_EQ(Areas->Get(WesternTolkia)->Hierarchy, 1);
  EXPECT_EQ(Engine->AddLoyFacCoeff({"11", "80"}), 0);
  EXPECT_EQ(Engine->AddLoyFacCoeff({"11", "60"}), 0);
  EXPECT_EQ(Ard->LoyaltyCoefficients.size(), 1u);
  EXPECT_EQ(Ard->GetLoyaltyCoeff(WesternTolkia), 60);
  EXPECT_EQ(Last(), Line({"AddLoyFacCoeff:", Ard->GetFactionName(), Areas->Get(WesternTolkia)->Name,
                          "Loyalty Coeff. set to:", "60"}));
  const std::string invalid =
      Line({"=> AddLoyFacCoeff: The AreaUID is invalid, this must be a GrandArea identifier, $Canada for example"});
  // Area 0 exists but is refused, and -1 is refused with the same text, so the report does not
  // tell the two cases apart.
  EXPECT_EQ(Engine->AddLoyFacCoeff({std::to_string(RoyalDemesne), "50"}), 1);
  EXPECT_EQ(Last(), invalid);
  EXPECT_EQ(Engine->AddLoyFacCoeff({"-1", "50"}), 1);
  EXPECT_EQ(Last(), invalid);
  // 100 is the value read for an area without a coefficient, which shows that the refused line
  // stored nothing.
  EXPECT_EQ(Ard->GetLoyaltyCoeff(RoyalDemesne), 100);
  EXPECT_EQ(Engine->AddLoyFacCoeff({"11"}), 1);
  EXPECT_EQ(Last(), Line({"=> AddLoyFacCoeff: Need to give the Area UID & Coefficient."}));
}

// Two pieces are an area and an amount, one piece is an amount for the selected region.
TEST_F(LoyaltyActionsTest, AnAreaLineChangesEveryRegionOfTheAreaAndLeavesTheLastSelected) {
  constexpr int32_t EasternTolkia = 12;
  const TArea* area = Areas->Get(EasternTolkia);
  ASSERT_NE(area, nullptr);
  ASSERT_GT(area->Count(), 1);
  // With no region selected, the area form has to find its regions from the area alone.
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ChangeLoyaltyFac({"12", " 5"}), 0);
  ASSERT_EQ(Engine->Report.size(), static_cast<size_t>(area->Count()));
  for (int32_t i = 0; i < area->Count(); ++i) {
    const TRegion* record = Ard->Regions->Fetch(area->Get(i), false);
    ASSERT_NE(record, nullptr);
    // The expected text uses the loyalty read back from the record, so the test does not fix how
    // much of the amount arrives in each region.
    EXPECT_EQ(Engine->Report[static_cast<size_t>(i)],
              Line({"ChangeLoyaltyFac, OnArea:", record->GetName(), "Loyalty now at",
                    std::to_string(record->GetLoyalty()), "for", Ard->GetFactionName()}));
  }
  ASSERT_NE(Engine->SelRegion, nullptr);
  // Later lines with one piece would act on this region, because the area form leaves its last
  // region selected.
  EXPECT_EQ(Engine->SelRegion->UID, area->Get(area->Count() - 1));

  // One piece: the selected region only.
  TRegion* record = Ard->Regions->Fetch(area->Get(0), true);
  Engine->SetCurrentRegion(record);
  const int32_t before = record->GetLoyalty();
  EXPECT_EQ(Engine->ChangeLoyaltyFac({"-3"}), 0);
  // Equality is allowed, so the test does not demand that the three points arrive in full; it only
  // rules out a rise.
  EXPECT_LE(record->GetLoyalty(), before);
  EXPECT_EQ(Last(), Line({"ChangeLoyaltyFac, one region:", record->GetName(), "Loyalty now at",
                          std::to_string(record->GetLoyalty())}));
}

// The checks do not stop at the first fault: three pieces, no faction and no region give three
// lines in that order and a return of 3.
TEST_F(LoyaltyActionsTest, LoyaltyLinesReportEveryFaultTheyFind) {
  Engine->SelFaction = nullptr;
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ChangeLoyaltyFac({"1", "2", "3"}), 3);
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{Line({"=> ChangeLoyaltyFac command, Invalid number of params, Params count:", "3"}),
                                      Line({"=> ChangeLoyaltyFac command, no Faction selected"}),
                                      Line({"=> ChangeLoyaltyFac command, no region selected"})}));
  Engine->Report.clear();
  // Area 999 is not found. Faction and region are still unselected here, yet the return is 1.
  EXPECT_EQ(Engine->ChangeLoyaltyFac({"999", "5"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeLoyaltyFac command, if two parameters, the first is an area. If one parameter, "
                          "do a SelectRegion first, the parameter being the amount to change.",
                          "2"}));
  // An amount that is no number changes nothing and says so.
  Engine->SelFaction = Ard;
  TRegion* record = Ard->Regions->Fetch(Marches, true);
  Engine->SetCurrentRegion(record);
  const int32_t before = record->GetLoyalty();
  EXPECT_EQ(Engine->ChangeLoyaltyFac({"much"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeLoyaltyFac command, Amount is not a number:", "much"}));
  EXPECT_EQ(record->GetLoyalty(), before);
}

// Turning the rule off makes the line a warning that changes nothing; turning it on lets the
// amount be added and cut to the range from -1 to 100.
TEST_F(LoyaltyActionsTest, TheOldLoyaltyLineWorksOnlyUnderTheSimpleRuleAndStaysWithinItsBounds) {
  TRegion* record = Ard->Regions->Fetch(Marches, true);
  TRegionCmn* common = record->GetCommon();
  ASSERT_NE(common, nullptr);
  Engine->SetCurrentRegion(record);
  common->SetLoyalty(50);
  rulSimpleLoyalty = false;
  EXPECT_EQ(Engine->ChangeLoyalty({"10"}), 0);
  EXPECT_EQ(Last(), Line({"[WARNING] ChangeLoyalty Only works with SimpleLoyalty for now"}));
  EXPECT_EQ(common->GetLoyalty(), 50);
  rulSimpleLoyalty = true;
  // Starting from 50, 10 gives 60, 55 gives 105 and is cut to 100, and -200 gives -150 and is cut
  // to -1.
  const struct {
    int32_t amount;
    int32_t result;
  } cases[] = {{10, 60}, {55, 100}, {-200, -1}};
  for (const auto& c : cases) {
    common->SetLoyalty(50);
    EXPECT_EQ(Engine->ChangeLoyalty({std::to_string(c.amount)}), 0);
    EXPECT_EQ(common->GetLoyalty(), c.result) << c.amount;
    EXPECT_EQ(Last(), Line({"ChangeLoyalty, one region:", record->GetName(), "Loyalty now at", std::to_string(c.result)}));
  }
  // The area form adds to every region of the area that has a loyalty, in the area's order.
  const TArea* area = Areas->Get(0);
  ASSERT_GT(area->Count(), 1);
  // The first region gets -1 and the others 40, so one pass shows both the skipping and the adding
  // of 5.
  for (int32_t i = 0; i < area->Count(); ++i) Game.RegionCmns->Get(area->Get(i))->SetLoyalty(i == 0 ? -1 : 40);
  Engine->Report.clear();
  EXPECT_EQ(Engine->ChangeLoyalty({"0", "5"}), 0);
  ASSERT_EQ(Engine->Report.size(), static_cast<size_t>(area->Count() - 1));
  EXPECT_EQ(Game.RegionCmns->Get(area->Get(0))->GetLoyalty(), -1);
  for (int32_t i = 1; i < area->Count(); ++i) {
    EXPECT_EQ(Game.RegionCmns->Get(area->Get(i))->GetLoyalty(), 45);
    // The skipped first region writes no line, so the report of region i stands at index i - 1.
    EXPECT_EQ(Engine->Report[static_cast<size_t>(i - 1)],
              Line({"ChangeLoyalty, OnArea:", Ard->Regions->Fetch(area->Get(i), true)->GetName(), "Loyalty now at",
                    "45"}));
  }
  // Without a faction the area form has no region to start from.
  Engine->SelFaction = nullptr;
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ChangeLoyalty({"0", "5"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeLoyalty command, no region selected"}));
  Engine->SelFaction = Ard;
  Engine->SetCurrentRegion(record);
  common->SetLoyalty(-1);
  // A region without loyalty (-1) is skipped.
  Engine->Report.clear();
  // If -1 were treated as a number, adding 10 would give 9; it stays -1 and no line is written.
  EXPECT_EQ(Engine->ChangeLoyalty({"10"}), 0);
  EXPECT_EQ(common->GetLoyalty(), -1);
  EXPECT_TRUE(Engine->Report.empty());
  rulSimpleLoyalty = false;
}

}  // namespace
}  // namespace tolk::testing
