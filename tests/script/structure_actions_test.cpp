// Tests of the script actions on structures (force pool, definition changes, levels, breaches, custom names and
// removals) on the demo scenario's factions, map and structure definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"
#include "support/dice_seeds.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// The demo's structure definitions: City (kind 2), Fort (kind 1, maximum level 5), Depot (kind 3, *Supply*); the
// colonial status structures are the last three of the eleven.
constexpr int32_t CityDef = 0, FortDef = 1, DepotDef = 2, HarbourDef = 3, DemoStrucDefs = 11;
constexpr int32_t FortKind = 1;

std::string StrucLine(const std::vector<std::string>& values) {
  std::string text = "Line 0: ";
  for (const std::string& value : values) text += " " + value;
  return text;
}

// Fixture that starts a test with ARD as the selected faction, no selected region and two
// different land regions that hold no structures. The helpers take -1 as a region and read it as
// land_, so a test names a region only when it means other_.
class StructureActionsTest : public ScriptWorldTest {
 protected:
  // The lookups may yield null. They are checked in SetUp and not here, because the fatal ASSERT
  // macros return from the function they stand in and cannot be used in a constructor.
  StructureActionsTest() {
    ard_ = Game.FindFactionByTag("ARD");
    vol_ = Game.FindFactionByTag("VOL");
  }

  void SetUp() override {
    ScriptWorldTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // factions and both regions without checking them again.
    ASSERT_TRUE(ard_ && vol_);
    // The definition constants are plain indices into the demo's list, and DemoStrucDefs also
    // serves as the first UID out of range. A changed list stops here, before it can produce
    // misleading failures in the tests.
    ASSERT_EQ(StrucDefs->Count(), DemoStrucDefs);
    land_ = FirstEmptyLandRegion(Game);
    ASSERT_GE(land_, 0);
    // The search starts just past land_, so the second region can't be the same one, and it stops
    // at the first land region whose shared list is empty. The tests compare complete structure
    // lists, which works only when a region starts without structures.
    for (int32_t uid = land_ + 1; uid < RegionDefs->Count() && other_ < 0; ++uid) {
      const TRegionCmn* common = Game.RegionCmns->Get(uid);
      if (RegionDefs->IsLandRegion(uid) && common->Structures.Count() == 0) other_ = uid;
    }
    ASSERT_GE(other_, 0);
    Engine->SelFaction = ard_;
    Engine->SetCurrentRegion(nullptr);
  }

  // The structure goes through the faction's own CreateStructure, not through a script action. The
  // result may be null, so callers assert on it before use. Tests that compare names either pass
  // one here or read it back from the structure.
  TStructure* Build(TFaction* owner, int32_t defUID, int32_t level, int32_t region = -1,
                    const std::string& name = "_genName") {
    return owner->CreateStructure(defUID, region < 0 ? land_ : region, name, false, false, 100, level);
  }
  // Gives one faction's own record of the region, while Common gives the state that the factions
  // share there. A structure on the map is seen through both: its owner's record counts it, and
  // the shared list holds it beside those of other owners.
  TRegion* Record(TFaction* faction, int32_t region = -1) {
    return faction->Regions->Fetch(region < 0 ? land_ : region, true);
  }
  void Select(TFaction* faction, int32_t region = -1) { Engine->SetCurrentRegion(Record(faction, region)); }
  // The region's entry is dereferenced without a check, so the UID has to be one that RegionCmns
  // holds.
  TRegionCmn& Common(int32_t region = -1) { return *Game.RegionCmns->Get(region < 0 ? land_ : region); }
  // The UIDs of every faction's structures in the region, in the shared list's order.
  std::vector<int32_t> StandingUIDs(int32_t region = -1) {
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < Common(region).Structures.Count(); ++i)
      uids.push_back(Common(region).Structures.Get(i)->UID);
    return uids;
  }
  // Returns the lines written since the last call and empties the report. Calling it just before
  // an action and dropping the result removes earlier lines, so that a comparison with the full
  // report covers that action alone.
  std::vector<std::string> TakeReport() {
    std::vector<std::string> lines = Engine->Report;
    Engine->Report.clear();
    return lines;
  }

  TFaction* ard_ = nullptr;
  TFaction* vol_ = nullptr;
  // -1 means not found yet. The loop in SetUp relies on it to know when to stop, and the
  // assertions after the searches rely on it to detect a map without two suitable regions.
  int32_t land_ = -1, other_ = -1;
};

// ---- ChangeStrucPool ----

TEST_F(StructureActionsTest, StrucPoolEntriesGrowShrinkAndGo) {
  // A change is added to the entry, and an entry that would fall to zero or below is dropped, not
  // stored: 2 and "3" give 5, while 2 and "-2" or "-10" leave none. With no entry, "4" creates one
  // but "0" and "-3" do not. A word counts as no change, so 2 stays 2.
  const struct {
    int32_t start;  // -1: no entry
    std::string change;
    int32_t entry;  // -1: no entry afterwards
  } cases[] = {
      {2, "3", 5},  {2, "-1", 1},   {2, "-2", -1}, {2, "-10", -1},
      {-1, "4", 4}, {-1, "-3", -1}, {-1, "0", -1}, {2, "word", 2},
  };
  for (const auto& c : cases) {
    ard_->StrucPool.Clear();
    // The starting entry is made with the faction's method and not with the engine action under
    // test. A start of -1 skips this, which is how the cases without an entry are set up.
    if (c.start >= 0) ard_->ChangeStrucPool(DepotDef, c.start);
    TakeReport();
    EXPECT_EQ(Engine->ChangeStrucPool({"2", c.change}), 0) << c.change;
    // HasKey is asked first so that a missing entry, shown as -1, can be told from an entry that
    // holds zero.
    EXPECT_EQ(ard_->StrucPool.HasKey(DepotDef) ? ard_->StrucPool.GetValue(DepotDef) : -1, c.entry)
        << c.start << " " << c.change;
    // The reported figure is the allowance and not the raw entry. The test pins it to 0 when there
    // is no entry; otherwise it only requires that the report shows the same figure as the faction
    // gives.
    const int32_t allowance = ard_->GetStrucPoolAllowance(DepotDef);
    if (c.entry < 0) {
      EXPECT_EQ(allowance, 0);
    }
    // One line is expected even when the pool did not move, as with "word" or "0".
    EXPECT_EQ(TakeReport(), std::vector<std::string>{StrucLine({"ChangeStrucPool", ard_->GetFactionName(),
                                                                "New Force Pool for structure (UID/Name) is", "2",
                                                                "Depot", std::to_string(allowance)})});
  }
}

TEST_F(StructureActionsTest, StrucPoolRefusesBadLinesAndChangesNothing) {
  // The text ends in a blank and StrucLine adds another before the UID, so the reported line has
  // two blanks there. Trimming this string would break the comparison.
  const std::string badUID =
      "=> ChangeStrucPool command, the StrucDef UID given is either negative or above the structures definitions "
      "UID. ";
  // The UID must lie from 0 to one below the number of definitions. A definition's name is no UID:
  // "Depot" is refused and reported as -1, the same as a written "-1".
  const struct {
    TScriptParams params;
    bool faction;
    std::vector<std::string> line;
  } cases[] = {
      {{"2"},
       true,
       {"=> ChangeStrucPool, need to have exactly two parameters: Alias of StrucDef and variation of Force Pool"}},
      {{"2", "1", "1"},
       true,
       {"=> ChangeStrucPool, need to have exactly two parameters: Alias of StrucDef and variation of Force Pool"}},
      {{"2", "1"}, false, {"=> ChangeStrucPool command, no faction selected"}},
      {{std::to_string(DemoStrucDefs), "1"}, true, {badUID, std::to_string(DemoStrucDefs)}},
      {{"-1", "1"}, true, {badUID, "-1"}},
      {{"Depot", "1"}, true, {badUID, "-1"}},
  };
  for (const auto& c : cases) {
    // The pool is emptied first because the demo scenario gives this faction entries of its own. A
    // count of 0 after the call then shows that the refused line added nothing.
    ard_->StrucPool.Clear();
    Engine->SelFaction = c.faction ? ard_ : nullptr;
    EXPECT_EQ(Engine->ChangeStrucPool(c.params), 1) << c.line[0];
    EXPECT_EQ(TakeReport(), std::vector<std::string>{StrucLine(c.line)});
    EXPECT_EQ(ard_->StrucPool.Count(), 0);
  }
  // The last definition is in range.
  Engine->SelFaction = ard_;
  EXPECT_EQ(Engine->ChangeStrucPool({std::to_string(DemoStrucDefs - 1), "1"}), 0);
}

// ---- ChangeStrucType ----

TEST_F(StructureActionsTest, StrucTypeConvertsTheFactionsStructuresOfEveryRecordAndKeepsCustomNames) {
  // The two names set up the two naming cases. "Fort" equals the definition's name and is replaced
  // on conversion, while "Old Bastion" differs from it and is kept.
  TStructure* fort = Build(ard_, FortDef, 2, land_, "Fort");
  TStructure* bastion = Build(ard_, FortDef, 3, other_, "Old Bastion");
  TStructure* volFort = Build(vol_, FortDef, 1);
  TStructure* city = Build(ard_, CityDef, 1);
  ASSERT_TRUE(fort && bastion && volFort && city);
  // The faction's forts of the scenario convert too.
  std::vector<TStructure*> owned;
  // The list and the number of forts are taken before the action, since afterwards no structure on
  // it has the fort definition. The conversion happens in place, so the same pointers serve for
  // the checks that follow.
  ard_->ListStructures(owned);
  const auto forts =
      std::count_if(owned.begin(), owned.end(), [](const TStructure* s) { return s->DefUID == FortDef; });
  // Two forts were built above, so more than two means that the scenario supplied at least one.
  // That shows the action reaching beyond the regions this test set up.
  ASSERT_GT(forts, 2);
  EXPECT_EQ(Engine->ChangeStrucType({"1", "2"}), 0);
  for (const TStructure* structure : owned) EXPECT_NE(structure->DefUID, FortDef);
  EXPECT_EQ(fort->DefUID, DepotDef);
  EXPECT_EQ(fort->Name, "Depot") << "the definition's own name follows the definition";
  EXPECT_EQ(bastion->DefUID, DepotDef);
  EXPECT_EQ(bastion->Name, "Old Bastion");
  EXPECT_EQ(volFort->DefUID, FortDef) << "another faction's fort is not the selected faction's";
  EXPECT_EQ(city->DefUID, CityDef);
  // The region's shared state knows the converted structure as a depot.
  EXPECT_EQ(Game.RegionCmns->GetDepot(land_), fort);
  const std::vector<std::string> report = TakeReport();
  // One line is written for each converted fort. The line shows the name held before the
  // conversion and ends with the new definition's name, which is why the first fort is reported as
  // "Fort" although it is called "Depot" by now.
  EXPECT_EQ(static_cast<int64_t>(report.size()), forts);
  for (const std::string& line :
       {StrucLine({"ChangeStrucType command", "In Region", std::to_string(land_), Record(ard_)->GetName(),
                   "Structure:", "Fort", "of type", "1", "converted to type", "2", "Database Name:", "Depot"}),
        StrucLine({"ChangeStrucType command", "In Region", std::to_string(other_), Record(ard_, other_)->GetName(),
                   "Structure:", "Old Bastion", "of type", "1", "converted to type", "2", "Database Name:", "Depot"})})
    EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << line;
  // The records are walked in the faction's list order.
  const TRegion* firstRecord = nullptr;
  // Finds which of the two regions comes first in the faction's own list. That order need not
  // follow the UIDs, so the test reads it and does not assume that land_ leads.
  for (int32_t i = 0; i < ard_->Regions->Count() && !firstRecord; ++i)
    if (ard_->Regions->Get(i)->UID == land_ || ard_->Regions->Get(i)->UID == other_)
      firstRecord = ard_->Regions->Get(i);
  ASSERT_NE(firstRecord, nullptr);
  // Gives the index of the first line about a region, or the report's size if there is none. The
  // blank after the number matters: without it, a search for region 1 would also match region 12.
  const auto at = [&](int32_t region) {
    for (size_t i = 0; i < report.size(); ++i)
      if (report[i].find("In Region " + std::to_string(region) + " ") != std::string::npos) return i;
    return report.size();
  };
  EXPECT_LT(at(firstRecord->UID), at(firstRecord->UID == land_ ? other_ : land_));
}

TEST_F(StructureActionsTest, StrucTypeScopesToTheSelectedRegionOrToAnArea) {
  TStructure* here = Build(ard_, FortDef, 1);
  TStructure* there = Build(ard_, FortDef, 1, other_);
  ASSERT_TRUE(here && there);
  // REG: the selected region only.
  Select(ard_);
  EXPECT_EQ(Engine->ChangeStrucType({"1", "2", "REG"}), 0);
  EXPECT_EQ(here->DefUID, DepotDef);
  EXPECT_EQ(there->DefUID, FortDef);
  // REG with no selected region is an error and converts nothing, so the structure stays a depot.
  // Only the last report line is compared, because the line of the earlier conversion is still in
  // the report.
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ChangeStrucType({"2", "1", "REG"}), 1);
  EXPECT_EQ(TakeReport().back(), StrucLine({"=> ChangeStrucType command, no region selected."}));
  EXPECT_EQ(here->DefUID, DepotDef);
  // AREA n: the area's regions where the faction has a record; with REG as well the area wins.
  auto area = std::make_unique<TArea>();
  // The area's UID is set to the index it is about to get, so that the number written after AREA
  // finds it. The area is moved into Areas and must not be used through this pointer again; the
  // UID returned by Add is used from here on.
  area->UID = Areas->Count();
  area->Add(other_);
  const int32_t areaUID = Areas->Add(std::move(area));
  Select(ard_);
  EXPECT_EQ(Engine->ChangeStrucType({"1", "2", "REG", "AREA " + std::to_string(areaUID)}), 0);
  EXPECT_EQ(there->DefUID, DepotDef);
  EXPECT_EQ(here->DefUID, DepotDef);
  // An area of no record of the faction makes none.
  const int32_t volCount = vol_->Regions->Count();
  Engine->SelFaction = vol_;
  EXPECT_EQ(Engine->ChangeStrucType({"2", "1", "AREA " + std::to_string(areaUID)}), 0);
  EXPECT_EQ(vol_->Regions->Count(), volCount);
  EXPECT_EQ(there->DefUID, DepotDef);
  // "AREA_3" has no second word: it names area 0.
  Engine->SelFaction = ard_;
  // Area 0 is made to contain the region and area 3 is required not to. The conversion that
  // follows can then come only from reading "AREA_3" as area 0.
  if (!Areas->Get(0)->Contains(other_)) Areas->Get(0)->Add(other_);
  ASSERT_FALSE(Areas->Get(3)->Contains(other_));
  EXPECT_EQ(Engine->ChangeStrucType({"2", "1", "AREA_3"}), 0);
  EXPECT_EQ(there->DefUID, FortDef);
  // Whether the demo's area 0 also holds land_ is left open, so the expected definition is worked
  // out from the area itself.
  EXPECT_EQ(here->DefUID, Areas->Get(0)->Contains(land_) ? FortDef : DepotDef);
  // Both go back to the depot definition by direct assignment, so the refused conversion below
  // would have something to convert if it went ahead by mistake.
  here->DefUID = there->DefUID = DepotDef;
  // An area naming nothing is an error; the force pool still moves.
  ard_->StrucPool.Clear();
  ard_->ChangeStrucPool(DepotDef, 3);
  TakeReport();
  // The unknown area counts as one error and stops the structures' conversion, but not the pool's.
  // The report shows the order: first the area error, then the pool line.
  EXPECT_EQ(Engine->ChangeStrucType({"2", "1", "FP", "AREA 999"}), 1);
  EXPECT_EQ(TakeReport(),
            (std::vector<std::string>{
                StrucLine({"=> ChangeStrucType, Unknown Area, UID:", "999"}),
                StrucLine({"ChangeStrucType command", "Force Pool conversion of", "2", "Depot", "to", "1", "Fort"}),
            }));
  EXPECT_EQ(here->DefUID, DepotDef);
}

TEST_F(StructureActionsTest, StrucTypeMovesTheWholePoolEntryOnlyWhenAsked) {
  TStructure* fort = Build(ard_, FortDef, 1);
  ASSERT_NE(fort, nullptr);
  ard_->StrucPool.Clear();
  ard_->ChangeStrucPool(FortDef, 3);
  ard_->ChangeStrucPool(DepotDef, 2);
  Select(ard_);
  // Without FP the fort converts while the pool keeps its 3. The next call, with FP, adds the
  // depot entry of 2 to those 3, which makes 5, and removes the depot key instead of leaving it at
  // zero.
  EXPECT_EQ(Engine->ChangeStrucType({"1", "2", "REG"}), 0);
  EXPECT_EQ(ard_->StrucPool.GetValue(FortDef), 3);
  EXPECT_EQ(Engine->ChangeStrucType({"2", "1", "FP", "REG"}), 0);
  EXPECT_FALSE(ard_->StrucPool.HasKey(DepotDef));
  EXPECT_EQ(ard_->StrucPool.GetValue(FortDef), 5);
  EXPECT_EQ(fort->DefUID, FortDef);
  // Without an entry to move the structures convert and no pool line is written.
  TakeReport();
  EXPECT_EQ(Engine->ChangeStrucType({"1", "2", "FP", "REG"}), 0);
  EXPECT_EQ(ard_->StrucPool.GetValue(DepotDef), 5);
  EXPECT_EQ(Engine->ChangeStrucType({"5", "1", "FP", "REG"}), 0);
  const std::vector<std::string> report = TakeReport();
  // The first of these two calls writes both lines, one for the fort and one for the pool. The
  // second finds neither a structure nor an entry of definition 5 and adds no line, yet still
  // returns 0.
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[1],
            StrucLine({"ChangeStrucType command", "Force Pool conversion of", "1", "Fort", "to", "2", "Depot"}));
}

TEST_F(StructureActionsTest, StrucTypeRefusesBadLines) {
  TStructure* fort = Build(ard_, FortDef, 1);
  ASSERT_NE(fort, nullptr);
  const std::string syntax =
      "=> ChangeStrucType, need to have from 2 to 4 parameters: ChangeStrucType = "
      "<OldStrucDef>;<NewStrucDef>[;FP][;REGorAREA_AreaUID]";
  const std::string badOld =
      "=> ChangeStrucType command, the Old StrucDef UID given is either negative or above the structures "
      "definitions UID. ";
  const std::string badNew =
      "=> ChangeStrucType command, the New StrucDef UID given is either negative or above the structures "
      "definitions UID. ";
  // Both UIDs are held to the range of the definitions, and the old one is reported first if it is
  // bad. A word in its place is reported as -2147483648, unlike in ChangeStrucPool, where it shows
  // as -1.
  const struct {
    TScriptParams params;
    bool faction;
    std::vector<std::string> line;
  } cases[] = {
      {{"1"}, true, {syntax}},
      {{"1", "2", "FP", "REG", "x"}, true, {syntax}},
      {{"1", "2"}, false, {"=> ChangeStrucType command, no faction selected"}},
      {{std::to_string(DemoStrucDefs), "2"}, true, {badOld, std::to_string(DemoStrucDefs)}},
      {{"Fort", "2"}, true, {badOld, "-2147483648"}},
      {{"1", "-1"}, true, {badNew, "-1"}},
      {{"1", std::to_string(DemoStrucDefs)}, true, {badNew, std::to_string(DemoStrucDefs)}},
  };
  for (const auto& c : cases) {
    Engine->SelFaction = c.faction ? ard_ : nullptr;
    EXPECT_EQ(Engine->ChangeStrucType(c.params), 1) << c.line[0];
    EXPECT_EQ(TakeReport(), std::vector<std::string>{StrucLine(c.line)});
    EXPECT_EQ(fort->DefUID, FortDef);
  }
}

// ---- ChangeStrucLevel ----

TEST_F(StructureActionsTest, StrucLevelChangesEveryMatchingStructureOfTheRegionWithinItsLevels) {
  // The result is held between 1 and the definition's maximum of 5: 3 with "-2" gives 1, and 3
  // with "3" gives 5, not 6. The lowest accepted change is -99, so "-100" is refused, as are a
  // word and "+1". The largest 32-bit number must also end at 5, so the sum may not wrap around.
  const struct {
    int32_t start;
    std::string change;
    int32_t level;
    int32_t errors;
  } cases[] = {
      {3, "-99", 1, 0},  {3, "-2", 1, 0},   {3, "-1", 2, 0}, {3, "2", 5, 0},          {3, "3", 5, 0},
      {3, "-100", 3, 1}, {3, "word", 3, 1}, {3, "+1", 3, 1}, {3, "2147483647", 5, 0},
  };
  TStructure* fort = Build(ard_, FortDef, 1);
  TStructure* volFort = Build(vol_, FortDef, 1);
  TStructure* depot = Build(ard_, DepotDef, 1);
  ASSERT_TRUE(fort && volFort && depot);
  for (const auto& c : cases) {
    // Levels carry over from one case to the next, so they are set again here. Both forts start
    // equal, which lets one expected level serve for the two owners; the depot is there to show
    // that other definitions stay as they are.
    fort->Level = volFort->Level = c.start;
    depot->Level = 1;
    Select(ard_);
    TakeReport();
    EXPECT_EQ(Engine->ChangeStrucLevel({"ByDefUID 1", c.change}), c.errors) << c.change;
    EXPECT_EQ(fort->Level, c.level) << c.change;
    EXPECT_EQ(volFort->Level, c.level) << "every faction's structures of the region: " << c.change;
    EXPECT_EQ(depot->Level, 1) << c.change;
    const std::vector<std::string> report = TakeReport();
    if (c.errors > 0) {
      EXPECT_EQ(report,
                std::vector<std::string>{StrucLine({"=> ChangeStrucLevel command, Level Change is not valid."})});
      continue;
    }
    EXPECT_EQ(report, (std::vector<std::string>{
                          StrucLine({"ChangeStrucLevel command, structure:", std::to_string(fort->UID), fort->Name,
                                     "new level is:", std::to_string(c.level)}),
                          StrucLine({"ChangeStrucLevel command, structure:", std::to_string(volFort->UID),
                                     volFort->Name, "new level is:", std::to_string(c.level)}),
                      }));
  }
}

TEST_F(StructureActionsTest, StrucLevelSelectsByDefinitionAttributeOrKind) {
  TStructure* fort = Build(ard_, FortDef, 2);
  TStructure* depot = Build(ard_, DepotDef, 1);
  TStructure* city = Build(vol_, CityDef, 1);
  ASSERT_TRUE(fort && depot && city);
  // The levels start at fort 2, depot 1 and city 1, and the matching one rises by 1. Case and
  // extra blanks in the selection do not matter. "ByDefUID" without a value means definition 0,
  // the city. "ByKind x" and "ByDefUID 9" match nothing here, which is not an error.
  const struct {
    std::string selection;
    int32_t fort, depot, city;
  } cases[] = {
      {"ByDefUID 2", 2, 2, 1}, {"ByAttrib *Supply*", 2, 2, 1}, {"byattrib *city*", 2, 1, 2},
      {"ByKind 1", 3, 1, 1},   {"ByKind 2", 2, 1, 2},          {" BYKIND   3 ", 2, 2, 1},
      {"ByDefUID", 2, 1, 2},   {"ByKind x", 2, 1, 1},          {"ByDefUID 9", 2, 1, 1},
  };
  for (const auto& c : cases) {
    fort->Level = 2;
    depot->Level = city->Level = 1;
    Select(ard_);
    EXPECT_EQ(Engine->ChangeStrucLevel({c.selection, "1"}), 0) << c.selection;
    EXPECT_EQ(fort->Level, c.fort) << c.selection;
    EXPECT_EQ(depot->Level, c.depot) << c.selection;
    EXPECT_EQ(city->Level, c.city) << c.selection;
  }
}

TEST_F(StructureActionsTest, StrucLevelRefusesBadLines) {
  TStructure* fort = Build(ard_, FortDef, 2);
  ASSERT_NE(fort, nullptr);
  const std::string syntax =
      "=> ChangeStrucLevel, need to have 2 parameters: ChangeStrucLevel = <SelectionType Value>;<LevelChange>";
  const struct {
    TScriptParams params;
    bool faction, region;
    std::string line;
  } cases[] = {
      {{"ByKind 1"}, true, true, syntax},
      {{"ByKind 1", "1", "1"}, true, true, syntax},
      {{"ByKind 1", "1"}, false, true, "=> ChangeStrucLevel command, no faction selected"},
      {{"ByKind 1", "1"}, true, false, "=> ChangeStrucLevel command, no region selected"},
      {{"Kind 1", "1"}, true, true, "=> ChangeStrucLevel command, no selection type selected"},
  };
  for (const auto& c : cases) {
    // Both selections are set on each pass, because the case before may have left one of them
    // empty and the wrong refusal would then be reported.
    Engine->SelFaction = c.faction ? ard_ : nullptr;
    Engine->SetCurrentRegion(c.region ? Record(ard_) : nullptr);
    EXPECT_EQ(Engine->ChangeStrucLevel(c.params), 1) << c.line;
    EXPECT_EQ(TakeReport(), std::vector<std::string>{StrucLine({c.line})});
    EXPECT_EQ(fort->Level, 2);
  }
}

// ---- ChangeFortBreach ----

TEST_F(StructureActionsTest, FortBreachesMoveForEveryFortOfTheRegionAndNeverBelowNone) {
  TStructure* fort = Build(ard_, FortDef, 2);
  TStructure* volFort = Build(vol_, FortDef, 2);
  TStructure* depot = Build(ard_, DepotDef, 1);
  ASSERT_TRUE(fort && volFort && depot);
  // Each result is the start plus the amount, held at zero: "-3" takes 2 to 0 and 5 to 2. As with
  // levels, -99 is accepted and "-100" is refused. "0" changes nothing but is still reported. The
  // largest amount stops at 2147483647, where a plain sum with 2 or 5 would overflow.
  const struct {
    std::string amount;
    int32_t ard, vol;  // from 2 and 5 breaches
    int32_t errors;
  } cases[] = {
      {"3", 5, 8, 0},    {"-2", 0, 3, 0},   {"-3", 0, 2, 0}, {"-99", 0, 0, 0},
      {"-100", 2, 5, 1}, {"word", 2, 5, 1}, {"0", 2, 5, 0},  {"2147483647", 2147483647, 2147483647, 0},
  };
  for (const auto& c : cases) {
    fort->Damage = 2;
    volFort->Damage = 5;
    depot->Damage = 1;
    // The region is selected through VOL's record, yet ARD's fort has to change too. The record
    // only says which region is meant; it does not limit the action to its owner.
    Select(vol_);
    TakeReport();
    EXPECT_EQ(Engine->ChangeFortBreach({c.amount}), c.errors) << c.amount;
    EXPECT_EQ(fort->Damage, c.ard) << c.amount;
    EXPECT_EQ(volFort->Damage, c.vol) << c.amount;
    EXPECT_EQ(depot->Damage, 1) << "a depot has no breaches: " << c.amount;
    const std::vector<std::string> report = TakeReport();
    if (c.errors > 0) {
      EXPECT_EQ(report,
                std::vector<std::string>{StrucLine({"=> ChangeFortBreach command, Breach Change is not valid."})});
      continue;
    }
    EXPECT_EQ(report, (std::vector<std::string>{
                          StrucLine({"ChangeFortBreach command, structure:", std::to_string(fort->UID), fort->Name,
                                     "breaches are now at:", std::to_string(c.ard)}),
                          StrucLine({"ChangeFortBreach command, structure:", std::to_string(volFort->UID),
                                     volFort->Name, "breaches are now at:", std::to_string(c.vol)}),
                      }));
  }
  const struct {
    TScriptParams params;
    bool faction, region;
    std::string line;
  } refusals[] = {
      {{}, true, true, "=> ChangeFortBreach, need to have 1 parameter: ChangeFortBreach = <Amount>"},
      {{"1", "2"}, true, true, "=> ChangeFortBreach, need to have 1 parameter: ChangeFortBreach = <Amount>"},
      {{"1"}, false, true, "=> ChangeFortBreach command, no faction selected"},
      {{"1"}, true, false, "=> ChangeFortBreach command, no region selected"},
  };
  for (const auto& c : refusals) {
    Engine->SelFaction = c.faction ? ard_ : nullptr;
    Engine->SetCurrentRegion(c.region ? Record(ard_) : nullptr);
    fort->Damage = 2;
    EXPECT_EQ(Engine->ChangeFortBreach(c.params), 1) << c.line;
    EXPECT_EQ(TakeReport(), std::vector<std::string>{StrucLine({c.line})});
    EXPECT_EQ(fort->Damage, 2);
  }
}

// ---- SetStructureCustomNames ----

TEST_F(StructureActionsTest, CustomNamesAreAppendedAsWritten) {
  // The scenario's own names are cleared so that the counts and indices below start from zero.
  ard_->CustomStrucNames.Clear();
  EXPECT_EQ(Engine->SetStructureCustomNames({"1", " Fort Royal", " Castel  Vaux", "Tour"}), 0);
  ASSERT_EQ(ard_->CustomStrucNames.Count(), 3);
  EXPECT_EQ(ard_->CustomStrucNames.Values(), (std::vector<std::string>{" Fort Royal", " Castel  Vaux", "Tour"}));
  // The family is stored as the key of each name, so the same key occurs several times. The list
  // must therefore keep duplicates and their order, and a name is reached by its index.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ard_->CustomStrucNames.Keys().Get(i), 1);
  EXPECT_EQ(TakeReport(), std::vector<std::string>{StrucLine({"3", " Structure Custom Names Set for ",
                                                              ard_->GetFactionName(), " for the family ", "1"})});
  // A family that is no number is family 0, reported as written.
  EXPECT_EQ(Engine->SetStructureCustomNames({" forts", "Redoute"}), 0);
  EXPECT_EQ(ard_->CustomStrucNames.Keys().Get(3), 0);
  EXPECT_EQ(TakeReport().back(),
            StrucLine({"1", " Structure Custom Names Set for ", ard_->GetFactionName(), " for the family ", " forts"}));
  // Both faults are counted.
  Engine->SelFaction = nullptr;
  // This action adds up its faults instead of stopping at the first one. A family without a name
  // and no selected faction give 2, and either fault alone gives 1, as the two calls further down
  // show.
  EXPECT_EQ(Engine->SetStructureCustomNames({"1"}), 2);
  EXPECT_EQ(TakeReport(), (std::vector<std::string>{
                              StrucLine({"=> SetStructureCustomNames: Syntax is SetStructureCustomNames = "
                                         "<sfmFamily>;<Name1>;<Name2>;<Name3>;.."}),
                              StrucLine({"=> SetStructureCustomNames: No faction selected"}),
                          }));
  EXPECT_EQ(Engine->SetStructureCustomNames({"1", "Bastille"}), 1);
  Engine->SelFaction = ard_;
  EXPECT_EQ(Engine->SetStructureCustomNames({"1"}), 1);
  // Three names from the first call and one from the second make 4; the refused calls stored
  // nothing.
  EXPECT_EQ(ard_->CustomStrucNames.Count(), 4);
}

// ---- RemoveStructure ----

TEST_F(StructureActionsTest, RemovingAllForKindOfAnyFactionTakesEveryFortOfTheRegion) {
  TStructure* fort = Build(ard_, FortDef, 2);
  TStructure* depot = Build(ard_, DepotDef, 1);
  TStructure* volFort = Build(vol_, FortDef, 1);
  ASSERT_TRUE(fort && depot && volFort);
  // UIDs and names are copied before the action, because the report is compared after the forts
  // have been removed, when their pointers may no longer be read.
  const int32_t fortUID = fort->UID, volFortUID = volFort->UID;
  const std::string fortName = fort->Name, volFortName = volFort->Name;
  Select(ard_);
  EXPECT_EQ(Engine->RemoveStructure({"ByKind 1", "ALL", "ANYFAC"}), 0);
  EXPECT_EQ(StandingUIDs(), std::vector<int32_t>{depot->UID});
  EXPECT_EQ(Record(ard_)->Structures.Count(), 1);
  EXPECT_EQ(Record(vol_)->Structures.Count(), 0);
  EXPECT_EQ(Game.RegionCmns->GetFort(land_), nullptr);
  // The list is walked from its end; the selection is left on the record of the first structure's owner.
  EXPECT_EQ(TakeReport(), (std::vector<std::string>{
                              StrucLine({"RemoveStructure command, structure:", std::to_string(volFortUID), volFortName,
                                         "owned by", vol_->GetFactionName(), "will be removed"}),
                              StrucLine({"RemoveStructure command, structure:", std::to_string(fortUID), fortName,
                                         "owned by", ard_->GetFactionName(), "will be removed"}),
                          }));
  ASSERT_NE(Engine->SelRegion, nullptr);
  EXPECT_EQ(Engine->SelRegion, Record(ard_));
}

TEST_F(StructureActionsTest, RemovingWithoutAnyFacKeepsToTheSelectedFaction) {
  // The VOL fort matches the first selection as well and stands in the same region, so its owner
  // is the one thing that can spare it. The second call then takes VOL's depot while ARD is still
  // the selected faction.
  TStructure* fort = Build(ard_, FortDef, 2);
  TStructure* volFort = Build(vol_, FortDef, 1);
  TStructure* volDepot = Build(vol_, DepotDef, 1);
  ASSERT_TRUE(fort && volFort && volDepot);
  const int32_t volFortUID = volFort->UID, volDepotUID = volDepot->UID;
  Select(ard_);
  // A faction keyword other than ANYFAC, in any case, means the selected faction only; "anyfac" is ANYFAC.
  EXPECT_EQ(Engine->RemoveStructure({"ByDefUID 1", "all", "ONEFAC"}), 0);
  EXPECT_EQ(StandingUIDs(), (std::vector<int32_t>{volFortUID, volDepotUID}));
  // The selection is on the owner's record of the last structure looked at: the first of the region's list.
  EXPECT_EQ(Engine->SelRegion, Record(ard_));
  EXPECT_EQ(Engine->RemoveStructure({"ByAttrib *Supply*", "ALL", "anyfac"}), 0);
  EXPECT_EQ(StandingUIDs(), std::vector<int32_t>{volFortUID});
}

TEST_F(StructureActionsTest, RemovingByDefinitionAndByKindKeepsBothValues) {
  TStructure* fort = Build(ard_, FortDef, 2);
  TStructure* depot = Build(ard_, DepotDef, 1);
  TStructure* city = Build(ard_, CityDef, 1);
  ASSERT_TRUE(fort && depot && city);
  const int32_t cityUID = city->UID;
  Select(ard_);
  // The depot goes by its definition and the fort by its kind: a value shared by both tags would spare the depot.
  EXPECT_EQ(Engine->RemoveStructure({"ByDefUID 2", "ALL", "ByKind 1"}), 0);
  EXPECT_EQ(StandingUIDs(), std::vector<int32_t>{cityUID});
}

TEST_F(StructureActionsTest, RemovingOneAtRandomTakesExactlyOneQualifyingStructure) {
  for (const int32_t roll : {1, 2}) {
    TStructure* fort = Build(ard_, FortDef, 2);
    TStructure* volFort = Build(vol_, FortDef, 1);
    TStructure* depot = Build(ard_, DepotDef, 1);
    ASSERT_TRUE(fort && volFort && depot);
    const int32_t fortUID = fort->UID, volFortUID = volFort->UID, depotUID = depot->UID;
    const std::string volFortName = volFort->Name;
    // The seed is chosen so that a draw out of two gives the wanted roll, which makes the random
    // choice repeatable. Two is the number of forts that qualify; the depot gets no ticket.
    // Another qualifying structure would change the draw and break both expectations.
    const uint32_t seed = SeedForDraws({{2, roll}});
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
    Select(ard_);
    // " ALL" is not ALL: a blank makes it another word.
    EXPECT_EQ(Engine->RemoveStructure({"ByKind 1", " ALL", "ANYFAC"}), 0);
    // The bag is filled from the end of the list: the first ticket is Volonia's fort.
    if (roll == 1) {
      EXPECT_EQ(StandingUIDs(), (std::vector<int32_t>{fortUID, depotUID}));
      EXPECT_EQ(Engine->SelRegion, Record(vol_)) << "the selection follows the removed structure's owner";
      EXPECT_EQ(TakeReport(), std::vector<std::string>{
                                  StrucLine({"RemoveStructure command, structure:", std::to_string(volFortUID),
                                             volFortName, "owned by", vol_->GetFactionName(), "will be removed"})});
    } else {
      // The second ticket is ARD's fort. StandingUIDs follows the shared list and not the order of
      // building: the depot was built last but comes before VOL's fort here.
      EXPECT_EQ(StandingUIDs(), (std::vector<int32_t>{depotUID, volFortUID}));
      EXPECT_EQ(Engine->SelRegion, Record(ard_));
      EXPECT_EQ(TakeReport().size(), 1u);
    }
    // Clean the region for the next roll.
    while (Record(ard_)->Structures.Count() > 0) Record(ard_)->RemoveStruc(Record(ard_)->Structures.Get(0));
    while (Record(vol_)->Structures.Count() > 0) Record(vol_)->RemoveStruc(Record(vol_)->Structures.Get(0));
  }
  // None qualifying: nothing goes, no draw is made.
  TStructure* depot = Build(ard_, DepotDef, 1);
  ASSERT_NE(depot, nullptr);
  // The seed is set to a known value so that finding it unchanged afterwards shows that no number
  // was drawn.
  SetRandSeed(77);
  Select(ard_);
  EXPECT_EQ(Engine->RemoveStructure({"ByKind 1", "RANDOM", "ANYFAC"}), 0);
  EXPECT_EQ(StandingUIDs(), std::vector<int32_t>{depot->UID});
  EXPECT_EQ(GameRandom().Seed, 77u);
  EXPECT_TRUE(TakeReport().empty());
}

TEST_F(StructureActionsTest, RemovingRefusesBadLinesAndTakesNothing) {
  TStructure* fort = Build(ard_, FortDef, 2);
  ASSERT_NE(fort, nullptr);
  const std::string syntax =
      "=> RemoveStructure, need to have 3 parameters: RemoveStructure = <SelectionType(=ByDefUID or ByAttrib or "
      "ByKind) Value>;<ALL_OR_RANDOM_KEYWORD>;<ANYFAC_OR_SINGLEFAC_KEYWORD>";
  // A faction is needed unless the keyword is exactly ANYFAC. " ANYFAC" with a leading blank is a
  // different word, so without a selected faction it is refused in the same way as "ONE".
  const struct {
    TScriptParams params;
    bool faction, region;
    std::string line;
  } cases[] = {
      {{"ByKind 1", "ALL"}, true, true, syntax},
      {{"ByKind 1", "ALL", "ANYFAC", "x"}, true, true, syntax},
      {{"ByKind 1", "ALL", "ONE"}, false, true, "=> RemoveStructure command, no faction selected"},
      {{"ByKind 1", "ALL", " ANYFAC"}, false, true, "=> RemoveStructure command, no faction selected"},
      {{"ByKind 1", "ALL", "ANYFAC"}, true, false, "=> RemoveStructure command, no region selected"},
      {{"Kind 1", "ALL", "ANYFAC"}, true, true, "=> RemoveStructure command, no selection type selected"},
  };
  for (const auto& c : cases) {
    Engine->SelFaction = c.faction ? ard_ : nullptr;
    Engine->SetCurrentRegion(c.region ? Record(ard_) : nullptr);
    EXPECT_EQ(Engine->RemoveStructure(c.params), 1) << c.line;
    EXPECT_EQ(TakeReport(), std::vector<std::string>{StrucLine({c.line})});
    EXPECT_EQ(StandingUIDs(), std::vector<int32_t>{fort->UID});
  }
  // ANYFAC needs no faction.
  Engine->SelFaction = nullptr;
  // The fort belongs to ARD, while the region is selected through VOL's record and no faction is
  // selected. It must go all the same, since ANYFAC ignores the owner.
  Engine->SetCurrentRegion(Record(vol_));
  EXPECT_EQ(Engine->RemoveStructure({"ByKind 1", "ALL", "ANYFAC"}), 0);
  EXPECT_TRUE(StandingUIDs().empty());
}

// ---- Through a script ----

TEST_F(StructureActionsTest, AnEventScriptChangesTheRegionsStructuresInItsActions) {
  TStructure* fort = Build(ard_, FortDef, 3);
  TStructure* volFort = Build(vol_, FortDef, 1);
  TStructure* depot = Build(ard_, DepotDef, 1);
  ASSERT_TRUE(fort && volFort && depot);
  const int32_t depotUID = depot->UID;
  volFort->Damage = 4;
  // Ardenia's fort pool from the demo's scenario, which the script's line adds to.
  const int32_t fortPool = ard_->StrucPool.GetValue(FortDef);
  // The selection made by the fixture is cleared, so the script's own SelectFaction and
  // SelectRegion lines have to supply both.
  Engine->SelFaction = nullptr;
  // The level lines take ARD's fort from 3 to 1 and then fail on -100. The breach line takes VOL's
  // fort from 4 to 2. Of the two removal lines, the last one, written without blanks, clears
  // whatever forts the one before has left, so the depot alone remains.
  Engine->ScriptLines = {
      "StartEvent = Works|1|0|NULL|NULL|NULL|NULL",
      "Actions",
      "SelectFaction = ARD",
      "SelectRegion = " + std::to_string(land_),
      "ChangeStrucLevel = ByDefUID 1; -99",
      "ChangeStrucLevel = ByDefUID 1; -100",  // one error
      "ChangeFortBreach = -2",
      "ChangeStrucPool = 1;2",
      "RemoveStructure = ByKind 1; ALL; ANYFAC",
      "RemoveStructure = ByKind 1;ALL;ANYFAC",
      "EndEvent",
  };
  // Parse returns the number of errors, here the one from the level change of -100. The later
  // lines take effect all the same, so an error in one action does not end the event.
  EXPECT_EQ(Engine->Parse(ScriptReportBase), 1);
  EXPECT_EQ(StandingUIDs(), std::vector<int32_t>{depotUID});
  EXPECT_EQ(ard_->StrucPool.GetValue(FortDef), fortPool + 2);
  auto has = [&](const std::string& text) {
    for (const std::string& line : Engine->Report)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("new level is: 1"));
  EXPECT_TRUE(has("breaches are now at: 2"));
  EXPECT_TRUE(has("=> ChangeStrucLevel command, Level Change is not valid."));
}

}  // namespace
}  // namespace tolk::testing
