// Creation blocks of sub-units and structures on the demo game: counts, full units, structures built switched
// off or at level 1, and the refusals settled before a region changes (types, duplicates, exclusive structures),
// with the harbour a new one replaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "creation_fixture.h"
#include "definitions/structures.h"
#include "event_script_fixture.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"

namespace tolk::testing {
namespace {

// Runs creation blocks the way a script does: a Create call opens a pending object, setters fill
// it in, and Apply makes it and returns the number of errors. Every test then looks at three
// things that have to agree: that return value, the last report line, and the lists of the region,
// the faction or the unit. A refused block must leave those lists as they were.
class CreationStructuresTest : public CreationTest {
 protected:
  ~CreationStructuresTest() override {
    // The destructor runs even when a failed ASSERT leaves the test body early, so the limit
    // written into the definition goes back to -1. In tests that set no limit the pointer is null
    // and nothing is written.
    if (limitedDef_) limitedDef_->Reserved1 = -1;
  }

  // A new stack of one line brigade of Ardenia (four sub-units) in the open land region, selected.
  TUnit* NewBrigade() {
    // The refusal table calls this helper again right after a block that failed, so it begins by
    // resetting whatever is still pending.
    engine_->ResetPendingObject(true);
    Select(Ard, OpenLandRegion);
    engine_->CreateGroup({});
    // The group has its own Apply before the unit block opens. The unit returned is the one the
    // engine has selected after the second Apply, which is why callers check it for null first.
    engine_->Apply({});
    engine_->CreateUnit({});
    engine_->SetType({"4"});
    engine_->Apply({});
    engine_->Report.clear();
    return engine_->SelUnit;
  }

  // Runs one structure block for the faction in the region; the errors.
  int32_t BuildStructure(TFaction* faction, int32_t regionUID, const std::vector<std::string>& setters) {
    // Only the result of Apply is returned; what the single setter lines return is not looked at.
    Select(faction, regionUID);
    engine_->Report.clear();
    engine_->CreateStruc({});
    // The setters run as lines of an event's actions.
    engine_->CurrentEvent = "Build";
    engine_->InActions = true;
    engine_->EventStatus = 0;
    for (const std::string& line : setters) {
      // Each setter must hold a '=' with no blanks around it: "SetType=2" is cut into "SetType"
      // and "2". Without one, cut is npos and cut + 1 wraps to 0, so the whole text would be
      // passed both as command and as value.
      const size_t cut = line.find('=');
      engine_->ExecuteLine(line.substr(0, cut), line.substr(cut + 1));
    }
    return engine_->Apply({});
  }

  // The list of the region over all factions, while Own gives the list of one faction. A structure
  // that is built shows up in both, so tests of refusals and replacements check the two together.
  TStructures& Shared(int32_t regionUID) { return game_.RegionCmns->Fetch(regionUID)->Structures; }
  TStructures& Own(TFaction* faction, int32_t regionUID) { return faction->Regions->Fetch(regionUID, true)->Structures; }

  // Set only by the test that caps the size of a unit; the destructor uses it to undo the cap.
  TUnitDef* limitedDef_ = nullptr;
};

TEST_F(CreationStructuresTest, SubUnitBlocksAddElementsOfOneModel) {
  TUnit* unit = NewBrigade();
  ASSERT_NE(unit, nullptr);
  engine_->CreateSubUnit({"2"});
  engine_->SetType({"16"});
  engine_->SetHealth({"50"});
  EXPECT_EQ(engine_->Apply({}), 0);
  // The four elements of the new brigade and the two made here.
  EXPECT_EQ(unit->Count(), 6);
  EXPECT_EQ(Last(), ReportText(0, {"2", "SubUnit(s) created in unit", unit->GetName()}));
  EXPECT_EQ(engine_->PendingLevel, 0);
  // A following block without a count makes as many as the one before.
  engine_->CreateSubUnit({});
  // This block sets no model either, and still adds two elements: 6 + 2 = 8.
  EXPECT_EQ(engine_->Apply({}), 0);
  EXPECT_EQ(unit->Count(), 8);
  ExpectListsAndIndexAgree();
}

// A count below 1 and an unknown model end in the same line, while model -1 has a line of its own.
// Each case is one error and leaves the brigade at its four elements.
TEST_F(CreationStructuresTest, ASubUnitBlockRefusesWhatItCannotMake) {
  const struct {
    std::string count;
    std::string model;
    std::string line;
  } cases[] = {
      {"-1", "15", "=> ApplyCreatSubUnit command, failed to create all SubUnits"},
      {"0", "15", "=> ApplyCreatSubUnit command, failed to create all SubUnits"},
      {"2", "9999", "=> ApplyCreatSubUnit command, failed to create all SubUnits"},
      {"2", "-1",
       "=> ApplyCreateSubUnit command, SubUnit creation aborted, invalid Model type (check if the alias was "
       "correct)."},
  };
  for (const auto& c : cases) {
    // Every case gets its own brigade, so the expected count of 4 does not depend on the cases
    // before it.
    TUnit* unit = NewBrigade();
    ASSERT_NE(unit, nullptr);
    engine_->CreateSubUnit({c.count});
    engine_->SetType({c.model});
    EXPECT_EQ(engine_->Apply({}), 1) << c.count << " " << c.model;
    EXPECT_EQ(Last(), ReportText(0, {c.line}));
    EXPECT_EQ(unit->Count(), 4);
  }
}

TEST_F(CreationStructuresTest, ASubUnitBlockWithoutAUnitResetsTheRecordAndTheSelection) {
  Select(Ard, OpenLandRegion);
  engine_->CreateGroup({"Queued"});
  // The kind is written by hand to get a sub-unit block while no unit is selected. The failed
  // Apply must then clear the pending type, the region selection and the pending binds, so that
  // nothing carries over into the next block.
  engine_->PendingKind = "{SubUnit}";
  engine_->SetType({"15"});
  EXPECT_EQ(engine_->Apply({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ApplyCreateSubUnit command, no unit selected"}));
  EXPECT_EQ(engine_->PendingType, -1);
  EXPECT_EQ(engine_->SelRegion, nullptr);
  EXPECT_TRUE(engine_->PendingBinds.empty());
}

// A unit that is full takes elements up to its limit, and the report says how many it took.
TEST_F(CreationStructuresTest, AFullUnitReportsTheCountReallyMade) {
  limitedDef_ = UnitDefs->Get(LineBrigadeDef);
  // With a limit of 6 and four elements already there, only 2 of the 5 asked for fit. The block
  // still returns 0, and its report gives 2 and not 5.
  limitedDef_->Reserved1 = 6;
  TUnit* unit = NewBrigade();
  ASSERT_NE(unit, nullptr);
  engine_->CreateSubUnit({"5"});
  engine_->SetType({"15"});
  EXPECT_EQ(engine_->Apply({}), 0);
  EXPECT_EQ(unit->Count(), 6);
  EXPECT_EQ(Last(), ReportText(0, {"2", "SubUnit(s) created in unit", unit->GetName()}));
  ExpectListsAndIndexAgree();
}

// Health below 100 leaves the structure unfinished and switched off at level 1. At full health it
// is finished and active; a level of 0 is raised to 1, and a level of 2 is kept.
TEST_F(CreationStructuresTest, HealthAndLevelShapeTheNewStructure) {
  const struct {
    int32_t region;  // an empty land region
    std::vector<std::string> setters;
    int32_t level;
    bool active;
    bool completed;
  } cases[] = {
      {22, {"SetType=2", "SetHealth=40"}, 1, false, false},
      {24, {"SetType=2", "SetHealth=100", "SetLevel=0"}, 1, true, true},
      {26, {"SetType=2", "SetHealth=100", "SetLevel=2"}, 2, true, true},
  };
  for (const auto& c : cases) {
    const int32_t region = c.region;
    ASSERT_TRUE(RegionDefs->IsLandRegion(region));
    // The counts of exactly 1 below hold only if the region starts without structures.
    ASSERT_TRUE(Shared(region).Count() == 0) << region;
    EXPECT_EQ(BuildStructure(Ard, region, c.setters), 0) << region;
    ASSERT_EQ(Own(Ard, region).Count(), 1);
    TStructure* depot = Own(Ard, region).Get(0);
    EXPECT_EQ(depot->DefUID, DepotDef);
    EXPECT_EQ(depot->Level, c.level);
    EXPECT_EQ(depot->Active != 0, c.active);
    EXPECT_EQ(depot->IsCompleted(), c.completed);
    // The building time still to go is what the completion leaves of the definition's days.
    const int32_t days = StrucDefs->Get(DepotDef)->BuildCost.Days;
    // Health 40 leaves 60 percent of the days to go: 30 days would give 18, and 31 days give 18.6,
    // rounded to 19. A finished structure has nothing left.
    EXPECT_EQ(depot->RemainingCost, c.completed ? 0 : static_cast<int32_t>(std::nearbyint(60.0 * days / 100.0)));
    EXPECT_EQ(Shared(region).Count(), 1);
    EXPECT_NE(Last().find("created in region"), std::string::npos);
  }
  // The last case asked for level 2, so a 0 here shows that the level does not stay pending after
  // its block.
  EXPECT_EQ(engine_->PendingLevel, 0);
}

TEST_F(CreationStructuresTest, AStructureBlockRefusesBadTypesSeaRegionsAndMissingSelections) {
  // Definitions are numbered from 0, so their count is the first type that names none.
  const int32_t definitions = StrucDefs->Count();
  EXPECT_EQ(BuildStructure(Ard, OpenLandRegion, {"SetType=" + std::to_string(definitions)}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ApplyCreateStruc command", " This type:", std::to_string(definitions),
                                   "don't exists as a structure"}));
  EXPECT_EQ(BuildStructure(Ard, OpenLandRegion, {"SetType=-1"}), 1);
  EXPECT_EQ(Shared(OpenLandRegion).Count(), 0);
  // A sea region is only a warning: Apply returns 0, yet nothing is built. A missing region below
  // returns 0 too, while a missing faction is an error and also drops the region selection.
  EXPECT_EQ(BuildStructure(Ard, SeaRegion, {"SetType=3"}), 0);
  EXPECT_EQ(Last().find(ReportText(0, {"[WARNING] ApplyCreateStruc command"})), 0u);
  EXPECT_EQ(Shared(SeaRegion).Count(), 0);
  engine_->SelFaction = Ard;
  engine_->SetCurrentRegion(nullptr);
  engine_->CreateStruc({});
  EXPECT_EQ(engine_->Apply({}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"ApplyCreateStruc command, no region selected"}));
  engine_->SelFaction = nullptr;
  engine_->SetCurrentRegion(Ard->Regions->Fetch(OpenLandRegion, true));
  engine_->CreateStruc({});
  EXPECT_EQ(engine_->Apply({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ApplyCreateStruc command, no faction selected"}));
  EXPECT_EQ(engine_->SelRegion, nullptr);
}

TEST_F(CreationStructuresTest, ASecondCityOfOneOwnerIsRefusedBeforeBuilding) {
  const int32_t before = Shared(ArdTownRegion).Count();
  // The town must already hold a city of this faction, or the block below would be a first city
  // and not a second one.
  ASSERT_NE(Own(Ard, ArdTownRegion).GetStrucByDef(CityDef), nullptr);
  EXPECT_EQ(BuildStructure(Ard, ArdTownRegion, {"SetType=City"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ApplyCreateStruc command", "A structure of type", "0",
                                   StrucDefs->Get(CityDef)->Name, "is already there for faction (UID):",
                                   std::to_string(Ard->UID)}));
  EXPECT_EQ(Shared(ArdTownRegion).Count(), before);
  // Structures that allow duplicates are built again.
  EXPECT_EQ(BuildStructure(Ard, MarchesRegion, {"SetType=Farm"}), 0);
  // The region starts with one structure of this faction, so a count of 2 shows that the farm was
  // added.
  EXPECT_EQ(Own(Ard, MarchesRegion).Count(), 2);
}

// Another faction's exclusive structure would stand beside the first one: it is refused before it joins the
// region, and nothing of it is left in any list.
TEST_F(CreationStructuresTest, AnExclusiveConflictIsRefusedBeforeBuilding) {
  EXPECT_EQ(BuildStructure(Ard, OpenLandRegion, {"SetType=Fort"}), 0);
  // The types differ, but a fort and a depot are both exclusive, and that is enough for a conflict
  // between two owners.
  EXPECT_EQ(BuildStructure(Vol, OpenLandRegion, {"SetType=Depot"}), 1);
  const std::string line = Last();
  EXPECT_NE(line.find("=> ApplyCreateStruc command 2 factions have exclusive structures Latest addition"),
            std::string::npos);
  EXPECT_NE(line.find("UID of Owner " + std::to_string(Vol->UID) + " Conflicting with (UID of Owner) " +
                      std::to_string(Ard->UID)),
            std::string::npos);
  EXPECT_EQ(Own(Vol, OpenLandRegion).Count(), 0);
  EXPECT_EQ(Shared(OpenLandRegion).Count(), 1);
  // A structure that is not exclusive stands beside it.
  EXPECT_EQ(BuildStructure(Vol, OpenLandRegion, {"SetType=Farm"}), 0);
  EXPECT_EQ(Shared(OpenLandRegion).Count(), 2);
}

// Unlike the exclusive conflict above, a second harbour is not refused: the block returns 0, the
// older harbour leaves both lists with a warning, and the newcomer is the only structure left.
TEST_F(CreationStructuresTest, ANewHarbourReplacesAnotherFactionsHarbour) {
  EXPECT_EQ(BuildStructure(Ard, OpenLandRegion, {"SetType=Harbour"}), 0);
  ASSERT_EQ(Own(Ard, OpenLandRegion).Count(), 1);
  EXPECT_EQ(BuildStructure(Vol, OpenLandRegion, {"SetType=Harbour", "SetName=Port Volsk"}), 0);
  EXPECT_EQ(LinesWith("[WARNING] ApplyCreateStruc command An harbor is already there, owner: " +
                      Ard->GetFactionName() + " keeping harbor for faction " + std::to_string(Ard->UID) +
                      " fixing issue.")
                .size(),
            1u);
  EXPECT_EQ(Own(Ard, OpenLandRegion).Count(), 0);
  ASSERT_EQ(Own(Vol, OpenLandRegion).Count(), 1);
  EXPECT_EQ(Own(Vol, OpenLandRegion).Get(0)->Name, "Port Volsk");
  ASSERT_EQ(Shared(OpenLandRegion).Count(), 1);
  EXPECT_EQ(Shared(OpenLandRegion).Get(0)->FactionUID, Vol->UID);
}

TEST_F(CreationStructuresTest, AStructureTakesTheUIDItsBindNameReserved) {
  // The region number in the script has to be that of OpenLandRegion, whose list is checked below.
  // The name given to CreateStruc is the bind name.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 2", "CreateStruc = Redoubt", "SetType = Fort",
                        "Apply"}),
            0);
  ASSERT_EQ(Own(Ard, OpenLandRegion).Count(), 1);
  EXPECT_EQ(Own(Ard, OpenLandRegion).Get(0)->UID, engine_->BindFirstValue("Redoubt"));
}

}  // namespace
}  // namespace tolk::testing
