// Tests of a faction's modifier table: groups switched on and off, the table's sums and scopes, the head of state's attribute groups and the overrides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/rulers.h"
#include "diplomacy/ruler_list.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "modifier_world.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::ModEntry;
using testing::ModifierWorldTest;

using FacModTableTest = ModifierWorldTest;

struct Probe {
  int32_t Row;
  int32_t Slot;
  int32_t Expected;
};

struct GroupSpec {
  std::vector<int32_t> Scope;
  std::vector<ModEntry> Entries;
};

struct TableCase {
  std::string Name;
  std::vector<GroupSpec> Active;  // in the order the faction receives them
  std::vector<Probe> Probes;
  int32_t SkipLines;  // the "skipped" lines the rebuild writes
};

TEST_F(FacModTableTest, TheTableSumsTheActiveGroupsInTheirOrder) {
  const GroupSpec unscoped14{{}, {{14, 2}}};
  const GroupSpec scoped36{{11, 12}, {{36, 5}}};
  const GroupSpec unscoped36{{}, {{36, 3}}};
  const std::vector<TableCase> cases = {
      {"no group", {}, {{14, 0, 0}, {14, 199, 0}, {36, -1, 0}, {225, 200, 0}}, 0},
      {"unscoped reaches every slot",
       {unscoped14},
       {{14, 0, 2}, {14, 1, 2}, {14, 11, 2}, {14, 199, 2}, {14, -1, 2}, {14, 200, 2}, {13, 0, 0}, {15, 199, 0}},
       0},
      {"scoped reaches its slots only",
       {scoped36},
       {{36, 11, 5}, {36, 12, 5}, {36, 10, 0}, {36, 13, 0}, {36, 0, 0}, {36, 199, 0}, {36, -1, 0}, {37, 11, 0}},
       0},
      {"unscoped after scoped overwrites the row",
       {scoped36, unscoped36},
       {{36, 11, 3}, {36, 12, 3}, {36, 10, 3}, {36, 0, 3}, {36, 199, 3}, {36, 200, 3}},
       0},
      {"scoped after unscoped adds on top",
       {unscoped36, scoped36},
       {{36, 11, 8}, {36, 12, 8}, {36, 10, 3}, {36, 13, 3}, {36, 0, 3}, {36, 199, 3}},
       0},
      {"two unscoped groups of one row add up", {unscoped14, {{}, {{14, -5}}}}, {{14, 0, -3}, {14, 199, -3}}, 0},
      {"one group naming a row twice", {{{}, {{20, 4}, {20, 6}}}}, {{20, 7, 10}}, 0},
      {"the slot without scope is 199", {{{199}, {{21, 6}}}}, {{21, -1, 6}, {21, 199, 6}, {21, 200, 0}, {21, 198, 0}},
       0},
      {"a sum stops at the 32-bit bounds",
       {{{}, {{22, 2147483647}, {23, -2147483647}}}, {{}, {{22, 5}, {23, -5}}}},
       {{22, 0, 2147483647}, {23, 0, -2147483647 - 1}},
       0},
      {"the last row is in the table, the one beyond is skipped",
       {{{}, {{225, 4}, {226, 9}, {-1, 9}}}},
       {{225, 0, 4}, {225, 200, 4}, {224, 0, 0}, {0, 0, 0}},
       2},
      {"the last slot is in the table, the one beyond is skipped",
       {{{200, 201, -1}, {{50, 7}}}},
       {{50, 200, 7}, {50, 199, 0}, {50, 0, 0}, {51, 200, 0}},
       2},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetLogger();
    Sim->FactionMods->Clear();
    TFaction* faction = AddFaction("ARD");
    for (const GroupSpec& spec : c.Active) faction->AddFacModGroup(AddGroup(spec.Scope, spec.Entries), false);
    faction->CalcFactionModifiers();
    for (const Probe& p : c.Probes)
      EXPECT_EQ(faction->FM_GetFacModValue(p.Row, p.Slot), p.Expected) << "row " << p.Row << " slot " << p.Slot;
    EXPECT_EQ(CountLogLines("skipped"), c.SkipLines);
  }
}

TEST_F(FacModTableTest, AReadOutsideTheTableGivesZeroWithALogLine) {
  TFaction* faction = AddFaction("ARD");
  faction->AddFacModGroup(AddGroup({}, {{225, 4}, {1, 6}}), true);
  ResetLogger();
  EXPECT_EQ(faction->FM_GetFacModValue(225, 200), 4);
  EXPECT_EQ(faction->FM_GetFacModValue(1, 0), 6);
  EXPECT_EQ(CountLogLines("outside the table"), 0);
  for (const auto& [row, slot] : std::vector<std::pair<int32_t, int32_t>>{{226, 0}, {-1, 0}, {1, 201}, {1, -2}}) {
    SCOPED_TRACE(std::to_string(row) + "/" + std::to_string(slot));
    ResetLogger();
    EXPECT_EQ(faction->FM_GetFacModValue(row, slot), 0);
    EXPECT_EQ(CountLogLines("Faction Modifier outside the table (Row/Slot):"), 1);
  }
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(FacModTableTest, RowZeroIsReportedAndAppliedAllTheSame) {
  TFaction* faction = AddFaction("ARD");
  faction->AddFacModGroup(AddGroup({}, {{0, 3}}), true);
  EXPECT_EQ(faction->FM_GetFacModValue(0, 5), 3);
  EXPECT_EQ(CountLogLines("should not be used (used to track unconverted alias), in Mod"), 1);
}

TEST_F(FacModTableTest, AGroupIsHeldOnceAndEachChangeRebuildsTheTableOnce) {
  TFaction* faction = AddFaction("ARD");
  const int32_t group = AddGroup({}, {{14, 2}});
  const int32_t other = AddGroup({}, {{15, 1}});
  const int32_t before = faction->FacModRecalculations;

  faction->AddFacModGroup(group, true);
  EXPECT_EQ(faction->FacModRecalculations, before + 1);
  faction->AddFacModGroup(group, true);  // already active: nothing at all
  EXPECT_EQ(faction->FacModRecalculations, before + 1);
  EXPECT_EQ(faction->GetFacModGroups().Count(), 1);
  faction->AddFacModGroup(other, false);  // no rebuild asked
  EXPECT_EQ(faction->FacModRecalculations, before + 1);
  EXPECT_EQ(faction->FM_GetFacModValue(15), 0);

  // Reads are direct: however many, they rebuild nothing, and a definition
  // changed behind the table's back shows only after the next rebuild.
  for (int32_t i = 0; i < 1000; ++i) EXPECT_EQ(faction->FM_GetFacModValue(14, i % 201), 2);
  EXPECT_EQ(faction->FacModRecalculations, before + 1);
  Sim->FactionMods->Get(group)->Entries.Clear();
  EXPECT_EQ(faction->FM_GetFacModValue(14), 2);
  faction->CalcFactionModifiers();
  EXPECT_EQ(faction->FM_GetFacModValue(14), 0);
  EXPECT_EQ(faction->FM_GetFacModValue(15), 1);

  const int32_t rebuilt = faction->FacModRecalculations;
  faction->RemFacModGroup(99, true);  // not active: nothing
  EXPECT_EQ(faction->FacModRecalculations, rebuilt);
  faction->RemFacModGroup(other, true);
  EXPECT_EQ(faction->FacModRecalculations, rebuilt + 1);
  EXPECT_EQ(faction->FM_GetFacModValue(15), 0);
  EXPECT_EQ(faction->GetFacModGroups().WriteToStr(), std::to_string(group) + "|");
}

TEST_F(FacModTableTest, AScopedRowIsFlaggedAndItsUnscopedReadReportedInFullDebug) {
  TFaction* faction = AddFaction("ARD");
  const int32_t scoped = AddGroup({11, 12}, {{36, 5}});
  faction->AddFacModGroup(AddGroup({}, {{14, 2}}), false);
  faction->AddFacModGroup(scoped, true);
  EXPECT_TRUE(faction->FacModRowScoped[36]);
  EXPECT_FALSE(faction->FacModRowScoped[14]);
  // The flag outlives the group that set it.
  faction->RemFacModGroup(scoped, true);
  EXPECT_TRUE(faction->FacModRowScoped[36]);

  ResetLogger();
  FullDebug = false;
  EXPECT_EQ(faction->FM_GetFacModValue(36, -1), 0);
  EXPECT_EQ(CountLogLines("should not have a scope defined in the DB."), 0);
  FullDebug = true;
  EXPECT_EQ(faction->FM_GetFacModValue(36, -1), 0);
  EXPECT_EQ(faction->FM_GetFacModValue(36, 11), 0);  // a scoped read is fine
  EXPECT_EQ(faction->FM_GetFacModValue(14, -1), 2);  // an unscoped row too
  EXPECT_EQ(CountLogLines("should not have a scope defined in the DB."), 1);
  FullDebug = false;
}

TEST_F(FacModTableTest, SlotsOnEitherSideOfTheUnscopedSlotReadTheirOwnCells) {
  // The scoped slots below the unscoped one are read straight from the table; the unscoped slot, the slot
  // above it and any cell outside the table take the checked read. Both must give each cell's own value,
  // with or without a table, and only the unscoped read of a scoped row is reported in full debug.
  TFaction* faction = AddFaction("ARD");
  faction->AddFacModGroup(AddGroup({0, 198}, {{36, 5}}), false);
  faction->AddFacModGroup(AddGroup({199, 200}, {{36, 7}}), false);
  faction->AddFacModGroup(AddGroup({198, 199}, {{225, 3}}), true);
  const struct {
    int32_t Row, Slot, Expected, Reports;
  } cases[] = {
      {36, 0, 5, 0},   {36, 197, 0, 0}, {36, 198, 5, 0}, {36, 199, 7, 1}, {36, -1, 7, 1},
      {36, 200, 7, 0}, {225, 198, 3, 0}, {225, 199, 3, 1}, {225, 200, 0, 0}, {0, 198, 0, 0},
  };
  FullDebug = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Row) + "/" + std::to_string(c.Slot));
    ResetLogger();
    EXPECT_EQ(faction->FM_GetFacModValue(c.Row, c.Slot), c.Expected);
    EXPECT_EQ(CountLogLines("should not have a scope defined in the DB."), c.Reports);
  }
  FullDebug = false;

  // Without any group there is no table: every cell reads 0, and a cell outside the table is still reported.
  TFaction* bare = AddFaction("VOL");
  bare->CalcFactionModifiers();
  ASSERT_TRUE(bare->FacModCells.empty());
  ResetLogger();
  for (const int32_t slot : {0, 198, 199, 200, -1}) EXPECT_EQ(bare->FM_GetFacModValue(36, slot), 0) << slot;
  EXPECT_EQ(CountLogLines("Faction Modifier outside the table"), 0);
  EXPECT_EQ(bare->FM_GetFacModValue(226, 0), 0);
  EXPECT_EQ(bare->FM_GetFacModValue(36, 201), 0);
  EXPECT_EQ(CountLogLines("Faction Modifier outside the table (Row/Slot):"), 2);
}

// Every cell of the faction's table, as its reads give them.
std::vector<int32_t> AllCells(const TFaction& faction) {
  std::vector<int32_t> cells;
  cells.reserve(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots);
  for (int32_t row = 0; row < TFaction::FacModRows; ++row)
    for (int32_t slot = 0; slot < TFaction::FacModSlots; ++slot) cells.push_back(faction.FM_GetFacModValue(row, slot));
  return cells;
}

// The first cell where two tables differ, as "row/slot: a != b", or "" when alike.
std::string FirstDifference(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      return std::to_string(i / TFaction::FacModSlots) + "/" + std::to_string(i % TFaction::FacModSlots) + ": " +
             std::to_string(a[i]) + " != " + std::to_string(b[i]);
  return a.size() == b.size() ? "" : "sizes differ";
}

TEST_F(FacModTableTest, ARebuildAfterAChangeOfGroupsReadsAsATableBuiltAfresh) {
  // A rebuild clears only the rows the one before wrote; whatever the groups
  // were before, the table must read as that of a faction that only ever had
  // the groups of now.
  const int32_t rows14and20 = AddGroup({}, {{14, 2}, {20, -4}});
  const int32_t scoped36 = AddGroup({11, 12, 199}, {{36, 5}});
  const int32_t unscoped36 = AddGroup({}, {{36, 3}});
  const int32_t scoped14 = AddGroup({0, 200}, {{14, 9}});
  const int32_t lastRow = AddGroup({}, {{225, 7}, {1, 1}});
  const struct {
    std::string Name;
    std::vector<int32_t> Before, After;
  } cases[] = {
      {"an unscoped group's rows are dropped", {rows14and20, lastRow}, {lastRow}},
      {"a scoped group's slots are dropped", {scoped36, rows14and20}, {rows14and20}},
      {"an unscoped row becomes a scoped one", {unscoped36, rows14and20}, {scoped36}},
      {"a scoped row becomes an unscoped one", {scoped36, scoped14}, {unscoped36, rows14and20}},
      {"the same rows again", {rows14and20, scoped36}, {rows14and20, scoped36}},
      {"new rows beside the old", {lastRow}, {lastRow, scoped14, scoped36}},
      {"every group dropped, then one taken", {rows14and20, scoped36, lastRow}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFaction* changed = AddFaction("ARD");
    for (const int32_t uid : c.Before) changed->AddFacModGroup(uid, true);
    for (const int32_t uid : c.Before) changed->RemFacModGroup(uid, true);
    for (const int32_t uid : c.After) changed->AddFacModGroup(uid, true);
    if (c.After.empty()) {
      // A table without groups is given up; the next group builds one again.
      EXPECT_TRUE(changed->FacModCells.empty());
      changed->AddFacModGroup(scoped14, true);
    }
    TFaction* fresh = AddFaction("VOL");
    for (const int32_t uid : c.After) fresh->AddFacModGroup(uid, false);
    if (c.After.empty()) fresh->AddFacModGroup(scoped14, false);
    fresh->CalcFactionModifiers();
    EXPECT_EQ(FirstDifference(AllCells(*changed), AllCells(*fresh)), "");
  }
}

TEST_F(FacModTableTest, ACellWrittenOutsideTheRebuildIsClearedByTheNextRebuild) {
  TFaction* faction = AddFaction("ARD");
  faction->AddFacModGroup(AddGroup({}, {{14, 2}}), true);
  // Rows the rebuild never wrote, and a row it did.
  faction->FacModCells[static_cast<size_t>(90) * TFaction::FacModSlots + 5] = 11;
  faction->FacModCells[static_cast<size_t>(225) * TFaction::FacModSlots + 200] = -3;
  faction->FacModCells[static_cast<size_t>(14) * TFaction::FacModSlots + 7] = 40;
  faction->CalcFactionModifiers();
  EXPECT_EQ(faction->FM_GetFacModValue(90, 5), 0);
  EXPECT_EQ(faction->FM_GetFacModValue(225, 200), 0);
  EXPECT_EQ(faction->FM_GetFacModValue(14, 7), 2);
  // The rebuild after that one clears its own rows again.
  faction->RemFacModGroup(0, false);
  faction->AddFacModGroup(AddGroup({}, {{15, 1}}), true);
  EXPECT_EQ(faction->FM_GetFacModValue(14, 7), 0);
  EXPECT_EQ(faction->FM_GetFacModValue(15, 7), 1);
}

TEST_F(FacModTableTest, AFreedFactionsTableServesTheNextFactionCleared) {
  const int32_t wide = AddGroup({}, {{14, 2}, {36, 5}, {225, 1}});
  const int32_t narrow = AddGroup({3}, {{20, 6}});
  // Tables kept from freed factions are all taken first, so that the next
  // table freed is the one the next rebuild takes.
  std::vector<std::unique_ptr<TFaction>> takers;
  for (int32_t i = 0; i < 12; ++i) {
    takers.push_back(TFaction::Create(Sim->Factions, 0));
    takers.back()->AddFacModGroup(narrow, true);
  }

  std::unique_ptr<TFaction> first = TFaction::Create(Sim->Factions, 0);
  first->AddFacModGroup(wide, true);
  const int32_t* firstTable = first->FacModCells.data();
  first.reset();
  std::unique_ptr<TFaction> next = TFaction::Create(Sim->Factions, 1);
  next->AddFacModGroup(narrow, true);
  EXPECT_EQ(next->FacModCells.data(), firstTable);
  std::unique_ptr<TFaction> fresh = TFaction::Create(Sim->Factions, 1);
  fresh->AddFacModGroup(narrow, true);
  EXPECT_EQ(FirstDifference(AllCells(*next), AllCells(*fresh)), "");

  // A table with a cell written outside the rebuild is not passed on.
  std::unique_ptr<TFaction> written = TFaction::Create(Sim->Factions, 0);
  written->AddFacModGroup(wide, true);
  written->FacModCells[static_cast<size_t>(90) * TFaction::FacModSlots + 5] = 11;
  written.reset();
  std::unique_ptr<TFaction> after = TFaction::Create(Sim->Factions, 1);
  after->AddFacModGroup(narrow, true);
  EXPECT_EQ(after->FM_GetFacModValue(90, 5), 0);
  EXPECT_EQ(FirstDifference(AllCells(*after), AllCells(*fresh)), "");

  // A faction that gives up its groups gives up its table too.
  next->RemFacModGroup(narrow, true);
  EXPECT_TRUE(next->FacModCells.empty());
  EXPECT_EQ(next->FM_GetFacModValue(20, 3), 0);
  std::unique_ptr<TFaction> taker = TFaction::Create(Sim->Factions, 0);
  taker->AddFacModGroup(wide, true);
  EXPECT_EQ(taker->FacModCells.data(), firstTable);
  EXPECT_EQ(taker->FM_GetFacModValue(20, 3), 0);
  EXPECT_EQ(taker->FM_GetFacModValue(36, 3), 5);
}

// Eight tables are kept at most: the freed table that finds seven kept is
// cleared and kept, the one that finds eight is freed as it is. Either way
// every table the next factions build reads as a fresh one.
TEST_F(FacModTableTest, AFreedTableIsKeptClearedUpToEightAndFreedBeyond) {
  const int32_t wide = AddGroup({}, {{14, 2}, {36, 5}, {225, 1}});
  const int32_t narrow = AddGroup({3}, {{20, 6}});
  std::unique_ptr<TFaction> fresh = TFaction::Create(Sim->Factions, 1);
  fresh->AddFacModGroup(narrow, true);
  for (const size_t keptBefore : {size_t{7}, size_t{8}}) {
    SCOPED_TRACE(keptBefore);
    // Every table kept so far taken, then keptBefore given back.
    std::vector<std::unique_ptr<TFaction>> takers;
    for (int32_t i = 0; i < 12; ++i) {
      takers.push_back(TFaction::Create(Sim->Factions, 0));
      takers.back()->AddFacModGroup(narrow, true);
    }
    takers.resize(12 - keptBefore);
    std::unique_ptr<TFaction> last = TFaction::Create(Sim->Factions, 0);
    last->AddFacModGroup(wide, true);
    const int32_t* lastTable = last->FacModCells.data();
    last.reset();
    std::vector<std::unique_ptr<TFaction>> next;
    for (size_t i = 0; i <= keptBefore; ++i) {
      next.push_back(TFaction::Create(Sim->Factions, 1));
      next.back()->AddFacModGroup(narrow, true);
      EXPECT_EQ(FirstDifference(AllCells(*next.back()), AllCells(*fresh)), "") << i;
    }
    if (keptBefore == 7) {
      EXPECT_EQ(next.front()->FacModCells.data(), lastTable);
    }
  }
}

TEST_F(FacModTableTest, TheActiveGroupsAreSavedAndTheTableRebuiltWhenRead) {
  TFaction* faction = AddFaction("ARD");
  faction->AddFacModGroup(AddGroup({}, {{36, 3}}), false);
  faction->AddFacModGroup(AddGroup({11, 12}, {{36, 5}}), false);
  faction->FAOverrides.Add(0);
  faction->CalcFactionModifiers();
  TFactionBlockContext context;
  TextLines lines;
  ASSERT_TRUE(faction->Serialize(lines, context));

  TFactions copies(Sim);
  const TFaction* read = copies.ReadFaction(lines, context);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ModifierGroups.WriteToStr(), "0|1|");
  EXPECT_EQ(read->FAOverrides.WriteToStr(), "0|");
  EXPECT_EQ(read->FM_GetFacModValue(36, 11), 8);
  EXPECT_EQ(read->FM_GetFacModValue(36, 10), 3);
  EXPECT_TRUE(read->FacModRowScoped[36]);
}

// ---- The head of state's attributes and the overrides ----

class FacModRulerTest : public ModifierWorldTest {
 protected:
  FacModRulerTest() {
    ruled = AddGroup({}, {{14, 2}});
    overridden = AddGroup({}, {{14, 40}});
    for (int32_t code = 10; code <= 120; code += 10) AddAttribute(code, 0, {});
    AddAttribute(30, 1, {ruled});
    AddAttribute(30, 2, {overridden});
    faction = AddFaction("ARD");
  }

  // A head of state of value 0 everywhere but government type 1.
  TRulerDef& King(int32_t administration) {
    TRulerDef& king = AddRuler("King", 5, 5, administration, 0);
    king.GovernmentType = 1;
    return king;
  }

  int32_t ruled = -1;
  int32_t overridden = -1;
  TFaction* faction = nullptr;
};

TEST_F(FacModRulerTest, AnOverrideWinsOnlyAboveTheHeadOfStatesAdministration) {
  struct Case {
    int32_t Priority;
    int32_t Administration;
    int32_t Attribute;
    int32_t Row14;
  };
  const Case cases[] = {{6, 6, 1, 2}, {7, 6, 2, 40}, {5, 6, 1, 2}, {10, 9, 2, 40}, {9, 9, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("priority " + std::to_string(c.Priority) + " administration " + std::to_string(c.Administration));
    Sim->RulerDefs->Clear();
    Sim->FacAttribOverrides->Clear();
    TFaction* f = AddFaction("ARD");
    const TRulerDef& king = King(c.Administration);
    const int32_t law = AddOverride(30, 2, c.Priority);
    f->Rulers->PlaceRuler(king.UID, 0, true, true);
    ASSERT_EQ(f->Attributes->GetAttribute(30), 1);
    ASSERT_EQ(f->FM_GetFacModValue(14), 2);

    f->SetFAOverride(law);
    EXPECT_EQ(f->FAOverrides.WriteToStr(), std::to_string(law) + "|") << "the override stays listed";
    EXPECT_EQ(f->Attributes->GetAttribute(30), c.Attribute);
    EXPECT_EQ(f->FM_GetFacModValue(14), c.Row14);

    // Removed, everything is as before.
    f->RemFAOverride(law);
    EXPECT_EQ(f->FAOverrides.Count(), 0);
    EXPECT_EQ(f->Attributes->GetAttribute(30), 1);
    EXPECT_EQ(f->FM_GetFacModValue(14), 2);
    EXPECT_EQ(f->GetFacModGroups().WriteToStr(), std::to_string(ruled) + "|");
  }
}

TEST_F(FacModRulerTest, AnOverrideTwiceOrOneNotActiveChangesNothing) {
  const TRulerDef& king = King(3);
  const int32_t law = AddOverride(30, 2, 8);
  faction->Rulers->PlaceRuler(king.UID, 0, true, true);
  faction->SetFAOverride(law);
  const int32_t rebuilt = faction->FacModRecalculations;
  faction->SetFAOverride(law);
  faction->RemFAOverride(law + 1);
  EXPECT_EQ(faction->FacModRecalculations, rebuilt);
  EXPECT_EQ(faction->FAOverrides.WriteToStr(), std::to_string(law) + "|");
  EXPECT_EQ(CountLogLines("SetFAOverride - Cannot add the FAOID, it is already present - FAOID:"), 1);
  EXPECT_EQ(CountLogLines("RemFAOverride - Cannot remove the FAOID, it is NOT present - FAOID:"), 1);
  EXPECT_EQ(faction->FM_GetFacModValue(14), 40);
}

TEST_F(FacModRulerTest, TheLastOverrideOfAKindDecides) {
  const TRulerDef& king = King(3);
  const int32_t strong = AddOverride(30, 2, 8);
  const int32_t weak = AddOverride(30, 0, 2);
  faction->Rulers->PlaceRuler(king.UID, 0, true, true);
  faction->SetFAOverride(strong);
  EXPECT_EQ(faction->Attributes->GetAttribute(30), 2);
  // The weaker one listed after it leaves the ruler's own value.
  faction->SetFAOverride(weak);
  EXPECT_EQ(faction->Attributes->GetAttribute(30), 1);
  EXPECT_EQ(faction->FM_GetFacModValue(14), 2);
}

TEST_F(FacModRulerTest, AttributeValuesWithoutADefinitionAreSkippedWithALogLine) {
  TRulerDef& king = King(3);
  king.TradeAttitude = 7;  // no definition of value 7 of code 20
  king.Bureaucracy = -1;
  faction->Rulers->PlaceRuler(king.UID, 0, true, true);
  EXPECT_EQ(faction->Attributes->GetAttribute(20), 7);
  EXPECT_EQ(faction->Attributes->GetAttribute(110), -1);
  EXPECT_EQ(faction->Attributes->GetAttribute(30), 1);
  EXPECT_EQ(faction->FM_GetFacModValue(14), 2);
  EXPECT_EQ(CountLogLinesWith({"No Faction Attribute definition for (Kind/Value):", " 20 7 "}), 1);
  EXPECT_EQ(CountLogLinesWith({"No Faction Attribute definition for (Kind/Value):", " 110 -1 "}), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(FacModRulerTest, ResearchAddsAndRemovesGroupsWithoutRebuilding) {
  const int32_t first = AddGroup({}, {{100, 1}});
  const int32_t second = AddGroup({}, {{101, 1}});
  faction->AddFacModGroup(second, true);
  const int32_t rebuilt = faction->FacModRecalculations;
  TIntList add, rem;
  add.Add(first);
  rem.Add(second);
  faction->ApplyResearchModifiers(add, rem, "Rifling");
  EXPECT_EQ(faction->FacModRecalculations, rebuilt);
  EXPECT_EQ(faction->GetFacModGroups().WriteToStr(), std::to_string(first) + "|");
  EXPECT_EQ(CountLogLines("Faction Modifiers updated from ResearchItem: Rifling"), 1);
}

}  // namespace
}  // namespace tolk
