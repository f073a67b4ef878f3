// Tests of the script actions on a faction's force pool, the conversion of its units and pool entries from one
// unit definition or generation to another, and its obsolete generations, on the demo game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_table.h"
#include "script/faction_forces_fixture.h"

namespace tolk::testing {
namespace {

// Exercises the script actions that convert units on the map and force pool entries, change a pool
// by an amount, and mark generations obsolete. The tests call the engine with line pieces and then
// look at the unit's UnitType, at Ard's pools or at the engine's report. The conversions act on
// the selected faction and, with the REG piece, on the current region, so a test clears these to
// reach the refusals. A return of 1 marks a refused line, while warnings and calls that find
// nothing to do return 0.
class UnitPoolsTest : public FactionForcesTest {
 protected:
  static constexpr int32_t MariscRiviera = 7;
  static constexpr int32_t NewDef = 5;

  // The first land region of the area; -1 when none.
  static int32_t LandRegionOf(int32_t areaUID) {
    // A null area ends the loop before its first pass, so the result is then -1, the same as for
    // an area without land.
    const TArea* area = Areas->Get(areaUID);
    for (int32_t i = 0; area && i < area->Count(); ++i)
      if (RegionDefs->IsLandRegion(area->Get(i))) return area->Get(i);
    return -1;
  }
  // A new unit of the line brigade definition in the region, in a stack of its own.
  TUnit* NewBrigade(int32_t regionUID, const std::string& name) {
    TGroup* stack = Ard->CreateUnitInRegion(regionUID, LineBrigadeDef, false, false);
    if (!stack || stack->Count() == 0) return nullptr;
    TUnit* unit = stack->GetUnit(0);
    unit->Name = name;
    return unit;
  }
};

TEST_F(UnitPoolsTest, AnAreaScopeConvertsOnlyTheUnitsStandingInThatArea) {
  const int32_t inside = LandRegionOf(MariscRiviera);
  ASSERT_GE(inside, 0);
  // The corps brigade serves as the unit that must not change, so the area has to leave out
  // Marches; otherwise the later check on it would say nothing about the scope.
  ASSERT_FALSE(Areas->Get(MariscRiviera)->Contains(Marches));
  const std::string oldName = UnitDefs->Get(LineBrigadeDef)->Name, newName = UnitDefs->Get(NewDef)->Name;
  TUnit* plain = NewBrigade(inside, oldName);
  TUnit* renamed = NewBrigade(inside, "Grenadiers of the Coast");
  TUnit* outside = Ard->GetUnitByUID(CorpsBrigade, false);
  ASSERT_TRUE(plain && renamed && outside);
  ASSERT_EQ(outside->UnitType, LineBrigadeDef);
  Engine->Report.clear();
  EXPECT_EQ(Engine->ChangeUnitType({std::to_string(LineBrigadeDef), std::to_string(NewDef), "OnMap", "AREA 7"}), 0);
  EXPECT_EQ(plain->UnitType, NewDef);
  EXPECT_EQ(renamed->UnitType, NewDef);
  EXPECT_EQ(outside->UnitType, LineBrigadeDef);
  // A name the player gave stays; the definition's own name follows the new definition.
  EXPECT_EQ(plain->Name, newName);
  EXPECT_EQ(renamed->Name, "Grenadiers of the Coast");
  ASSERT_EQ(Engine->Report.size(), 2u);
  const TRegion* record = Ard->Regions->Fetch(inside, false);
  EXPECT_EQ(Engine->Report[1], Line({"ChangeUnitType command", "In Region", std::to_string(inside), record->GetName(),
                                     "Unit:", "Grenadiers of the Coast", "of type", std::to_string(LineBrigadeDef),
                                     "converted to type", std::to_string(NewDef), "Database Name:", newName}));
  ExpectListsAndIndexAgree();

  // Without a scope every record of the faction is searched.
  EXPECT_EQ(Engine->ChangeUnitType({std::to_string(LineBrigadeDef), std::to_string(NewDef), "OnMap"}), 0);
  EXPECT_EQ(outside->UnitType, NewDef);
}

TEST_F(UnitPoolsTest, TheForcePoolEntryMovesWholeWithItsWeight) {
  Ard->SetForcePool(LineBrigadeDef, 6);
  Ard->SetForcePool(NewDef, 2);
  Ard->UnitPoolFigures.SetValue(LineBrigadeDef, 70, false, false);
  // The blank before InFP does not matter. The old entry's 6 is added to the 2 already there,
  // giving 8, and the weight 70 goes over to the new definition while the old key disappears.
  EXPECT_EQ(Engine->ChangeUnitType({std::to_string(LineBrigadeDef), std::to_string(NewDef), " InFP"}), 0);
  EXPECT_EQ(Ard->ForcePools.IndexOfKey(LineBrigadeDef), -1);
  EXPECT_EQ(Ard->ForcePools.GetValue(NewDef), 8);
  EXPECT_EQ(Ard->UnitPoolFigures.GetValue(NewDef), 70);
  EXPECT_EQ(Last(), Line({"ChangeUnitType command", "Force Pool conversion of", std::to_string(LineBrigadeDef),
                          UnitDefs->Get(LineBrigadeDef)->Name, "to", std::to_string(NewDef),
                          UnitDefs->Get(NewDef)->Name}));
  // Nothing left to move: no report.
  Engine->Report.clear();
  EXPECT_EQ(Engine->ChangeUnitType({std::to_string(LineBrigadeDef), std::to_string(NewDef), "InFP"}), 0);
  EXPECT_TRUE(Engine->Report.empty());
}

TEST_F(UnitPoolsTest, ConversionLinesReportTheirFaults) {
  const std::string oldUID = std::to_string(LineBrigadeDef), newUID = std::to_string(NewDef);
  TUnit* outside = Ard->GetUnitByUID(CorpsBrigade, false);
  // Two pieces satisfy the count of 2 to 6, but without InFP or OnMap there is no place to convert
  // in, so the line is refused.
  EXPECT_EQ(Engine->ChangeUnitType({oldUID, newUID}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeUnitType command, Must be either InFp or OnMap, or both."}));
  // REG takes its scope from the current region, so clearing that region is what brings on this
  // refusal.
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ChangeUnitType({oldUID, newUID, "OnMap", "REG"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeUnitType command, no region selected."}));
  EXPECT_EQ(outside->UnitType, LineBrigadeDef);
  EXPECT_EQ(Engine->ChangeUnitType({oldUID}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeUnitType, need to have from 2 to 6 parameters: ChangeUnitType = "
                          "<OldUnitDef>;<NewUnitDef>[;InFP][;OnMap][;REGorAREA_AreaUID]"}));
  // An unknown definition, new or old, gives a warning and 0, while an unknown area further down
  // gives 1.
  EXPECT_EQ(Engine->ChangeUnitType({oldUID, "9999", "OnMap"}), 0);
  EXPECT_EQ(Last(), Line({"[Warning] ChangeUnitType command, the current faction don't have such (new) unit, exiting "
                          "silently."}));
  EXPECT_EQ(Engine->ChangeUnitType({"-1", newUID, "OnMap"}), 0);
  EXPECT_EQ(Last(), Line({"[Warning] ChangeUnitType command, the current faction don't have such (old) unit, exiting "
                          "silently."}));
  EXPECT_EQ(Engine->ChangeUnitType({oldUID, newUID, "OnMap", "AREA 999"}), 1);
  EXPECT_EQ(outside->UnitType, LineBrigadeDef);
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->ChangeUnitType({oldUID, newUID, "OnMap"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeUnitType command, no faction selected"}));
}

TEST_F(UnitPoolsTest, AGenerationFollowsTheAlternativePathInAnyCase) {
  constexpr int32_t MainTarget = 6, AltTarget = 7;
  TUnitDef* def = UnitDefs->Get(LineBrigadeDef);
  // The definition is edited in place, so its generation and both upgrade targets are saved here
  // and put back at the end of the test.
  const std::string generation = def->PoolGeneration;
  const int32_t tech = def->TechAutoUpg, alt = def->TechUpgAlt;
  def->PoolGeneration = "Gen1820";
  def->TechAutoUpg = MainTarget;
  def->TechUpgAlt = AltTarget;
  TUnit* unit = Ard->GetUnitByUID(CorpsBrigade, false);
  Ard->SetForcePool(LineBrigadeDef, 3);
  // The second piece picks the field: techupgalt leads to TechUpgAlt, here 7, and Main to
  // TechAutoUpg, here 6. With both OnMap and InFP the brigade changes type and the pool's 3 moves
  // to definition 7 as well.
  EXPECT_EQ(Engine->ChangeUnitTypeByGen({"Gen1820", " techupgalt", "OnMap", "InFP"}), 0);
  EXPECT_EQ(unit->UnitType, AltTarget);
  EXPECT_EQ(Ard->ForcePools.GetValue(AltTarget), 3);
  EXPECT_EQ(Last(), Line({"ChangeUnitType command", "Force Pool conversion, units were found in FP and converted",
                          "Gen1820"}));
  // The unit is set back by hand, because after the first conversion it is of type 7 and no longer
  // of the definition that was given Gen1820.
  unit->UnitType = LineBrigadeDef;
  EXPECT_EQ(Engine->ChangeUnitTypeByGen({"Gen1820", "Main", "OnMap"}), 0);
  EXPECT_EQ(unit->UnitType, MainTarget);
  // The generation is compared as written.
  unit->UnitType = LineBrigadeDef;
  EXPECT_EQ(Engine->ChangeUnitTypeByGen({"gen1820", "Main", "OnMap"}), 0);
  EXPECT_EQ(unit->UnitType, LineBrigadeDef);
  EXPECT_EQ(Engine->ChangeUnitTypeByGen({"Gen1820"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeUnitType, need to have from 2 to 6 parameters: ChangeUnitType = "
                          "<UnitGeneration>;<TechUpgPath>[;InFP][;OnMap][;REGorAREA_AreaUID]"}));
  def->PoolGeneration = generation;
  def->TechAutoUpg = tech;
  def->TechUpgAlt = alt;
}

TEST_F(UnitPoolsTest, UnitPoolChangesSkipZeroAndRefuseUnknownDefinitions) {
  Ard->SetForcePool(LineBrigadeDef, 2);
  Engine->Report.clear();
  EXPECT_EQ(Engine->ChangeUnitPool({std::to_string(LineBrigadeDef), "0"}), 0);
  // Text that is no number counts as a change of zero, so none behaves like 0: the call returns 0
  // and reports nothing.
  EXPECT_EQ(Engine->ChangeUnitPool({std::to_string(LineBrigadeDef), "none"}), 0);
  EXPECT_TRUE(Engine->Report.empty());
  EXPECT_EQ(Engine->ChangeUnitPool({std::to_string(LineBrigadeDef), "3"}), 0);
  EXPECT_EQ(Ard->ForcePools.GetValue(LineBrigadeDef), 5);
  // The change is added to the pool, 2 + 3 = 5, while the number in the report comes from
  // GetUnitPoolLimit and not from the ForcePools entry.
  EXPECT_EQ(Last(), Line({"ChangeUnitPool", Ard->GetFactionName(), "New Force Pool for unit (UID/Name) is",
                          std::to_string(LineBrigadeDef), UnitDefs->Get(LineBrigadeDef)->Name,
                          std::to_string(Ard->GetUnitPoolLimit(LineBrigadeDef, false))}));
  // A pool that falls below 1 goes.
  EXPECT_EQ(Engine->ChangeUnitPool({std::to_string(LineBrigadeDef), "-5"}), 0);
  // 5 - 5 gives 0, and the key itself is removed instead of staying with a zero.
  EXPECT_EQ(Ard->ForcePools.IndexOfKey(LineBrigadeDef), -1);

  EXPECT_EQ(Engine->ChangeUnitPool({"Nope", "2"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeUnitPool command, the UnitDef UID given is either negative or above the units "
                          "definitions UID. ",
                          "-1"}));
  // In a triggered run the same unknown definition is a warning with 0 instead of a fault with 1;
  // the flag is put back below so that the remaining refusals are checked outside such a run.
  Engine->TriggeredRun = true;
  EXPECT_EQ(Engine->ChangeUnitPool({"Nope", "2"}), 0);
  EXPECT_EQ(Last(), Line({"[Warning] ChangeUnitPool command, the current faction don't have such unit, exiting "
                          "silently."}));
  Engine->TriggeredRun = false;
  EXPECT_EQ(Engine->ChangeUnitPool({"4"}), 1);
  EXPECT_EQ(Last(),
            Line({"=> ChangeUnitPool, need to have exactly two parameters: Alias of UnitDef and variation of Force Pool"}));
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->ChangeUnitPool({"4", "2"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeUnitPool command, no faction selected"}));
}

TEST_F(UnitPoolsTest, ObsoleteGenerationsAreStoredOnce) {
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "ObsoleteModelGen = Gen1|Gen1|Gen2", "ObsoleteStrucGen = Fort1"}), 0);
  EXPECT_TRUE(Ard->IsObsoleteModelGen("Gen1"));
  EXPECT_TRUE(Ard->IsObsoleteModelGen("Gen2"));
  EXPECT_TRUE(Ard->IsObsoleteStrucGen("Fort1"));
  EXPECT_FALSE(Ard->IsObsoleteStrucGen("Gen1"));
  const std::string& text = Ard->TextSlots[TFaction::TextObsoleteModelGens];
  // A first and a last find at the same position mean the text does not hold Gen1 twice, although
  // the script line gave it twice.
  EXPECT_EQ(text.find("Gen1"), text.rfind("Gen1"));
  Engine->SelFaction = nullptr;
  Engine->CurrentLine = 0;
  EXPECT_EQ(Engine->ObsoleteModelGen({"Gen3"}), 1);
  EXPECT_EQ(Last(), Line({"=> ObsoleteModelGen command, no faction selected"}));
  EXPECT_EQ(Engine->ObsoleteStrucGen({"Gen3"}), 1);
  EXPECT_EQ(Last(), Line({"=> ObsoleteStrucGen command, no faction selected"}));
}

}  // namespace
}  // namespace tolk::testing
