// Tests of the colonial module over a small map: loading the areas, the queries, the status update, the money costs, the sphere growth, the weighted penetration and the transfer of a standing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "national_world.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;

// Regions 0 .. 6 in a row. Map areas: 0 {0, 1, 2}, 1 {2, 3, 4}, 2 {5}, 3 {6}.
// The file makes colonial areas 0 (capital 0), 1 (capital 3), 2 (capital 5)
// and 3 (capital 6): region 2 is listed by areas 0 and 1.
class ColonialModuleTest : public testing::NationalWorldTest {
 protected:
  // These are the UIDs under which the constructor adds the two structure definitions.
  static constexpr int32_t MissionDef = 0, TradingPostDef = 1;
  // Each line is an area's UID and its capital region. Area 1 comes after area 0 and so takes the
  // region both list.
  static constexpr const char* AreasFile = "0|0\r\n1|3\r\n2|5\r\n3|6\r\n";

  ColonialModuleTest() {
    rulColonialMode = 2;
    // The number after the tag is the faction's kind. The Natives have kind 3, which the module
    // treats apart: they keep no penetration, lead no area and pay no costs.
    MakeDefs({{"ARD", 0, "Ardenia"}, {"BOR", 0, "Borovia"}, {"NAT", 3, "Natives"}, {"MIN", 1, "Minoria"}});
    BuildRow(7);
    Areas = std::make_unique<TAreas>();
    const std::vector<std::vector<int32_t>> regions = {{0, 1, 2}, {2, 3, 4}, {5}, {6}};
    for (int32_t uid = 0; uid < static_cast<int32_t>(regions.size()); ++uid) {
      auto area = std::make_unique<TArea>();
      area->UID = uid;
      area->Name = "Coast " + std::to_string(uid);
      area->Hierarchy = 0;
      for (int32_t region : regions[static_cast<size_t>(uid)]) area->Add(region);
      Areas->Add(std::move(area));
    }
    // The folder does not exist, so the definitions are just the two added below.
    StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-structures-folder"));
    const auto addDef = [](int32_t uid, const char* name, bool colonial, int32_t minCP) {
      TStrucDefStruc rec;
      rec.UID = uid;
      rec.Name = name;
      rec.Kind = skVarious;
      rec.SubKind = 1;
      rec.MaxLevel = 10;
      rec.CanDuplicate = 1;
      rec.ColonialStructure = colonial;
      rec.MinCP = minCP;
      // The qualified name calls the Add of the base list, whatever Add TStrucDefs itself may
      // have.
      StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
    };
    addDef(MissionDef, "Mission", false, 0);
    // The 47 matters to the test of the sphere's growth, where a colonial structure weighs a tenth
    // of it, cut down to 4.
    addDef(TradingPostDef, "Trading post", true, 47);
    Ard = AddFaction(0);
    Bor = AddFaction(1);
    Nat = AddFaction(2);
    Min = AddFaction(3);
    // Comes last because the module takes its areas' names and regions from the map areas and
    // writes its links into the region definitions.
    Load(AreasFile);
  }
  ~ColonialModuleTest() override {
    // The global pointer is cleared before the module it names is freed. The module goes before
    // the areas, since freeing it still unlinks regions.
    SetGameColonialModule(nullptr);
    Module.reset();
    ResetAreasAndTheaters();
    ResetStrucDefs();
  }

  // Replaces the module by one read from the text. The old one is unregistered and freed first, so
  // its links are gone before the new one reads its file and a region is not reported as linked by
  // the module before.
  void Load(const std::string& text) {
    SetGameColonialModule(nullptr);
    Module.reset();
    Folder.Write("ColonialAreas.ini", text);
    Module = std::make_unique<TColonialModule>(Sim, Folder.Root + "ColonialAreas.ini");
    SetGameColonialModule(Module.get());
  }

  // Sets the faction's penetration and status in the region and refreshes
  // the shared summaries the module reads.
  TRegion& Colonial(TFaction& faction, int32_t region, int32_t pen, int32_t status) {
    TRegion& record = Record(faction, region);
    record.ColonialPen = pen;
    record.ColStatus = status;
    Common(region).Update(RegionUpdateStructures);
    return record;
  }

  // One cell of the faction's modifier table, without scope.
  static void SetFacMod(TFaction& faction, int32_t row, int32_t value) {
    // The table is one flat vector, row after row. Resizing fills new cells with 0 and leaves a
    // table of full size as it is, so a second call changes its own cell and no other.
    faction.FacModCells.resize(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots);
    faction.FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + 199] = value;
  }

  // A completed structure of the faction in the region.
  void Build(TFaction& faction, int32_t region, int32_t defUID) {
    TRegion& record = Record(faction, region);
    TStructureStruc rec;
    InitStructureStruc(rec, defUID, faction.UID);
    rec.Name = StrucDefs->Get(defUID)->Name + " " + std::to_string(region);
    record.AddStruc(TStructure::Create(&record.Structures, rec));
    // The structure was added to the faction's record; the refresh brings it into the region's
    // shared summary.
    Common(region).Update(RegionUpdateStructures);
  }

  static int32_t CountEvents(const TFaction& faction, const std::string& title) {
    int32_t count = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title == title) ++count;
    return count;
  }

  testing::TempFolder Folder;
  std::unique_ptr<TColonialModule> Module;
  TFaction* Ard = nullptr;
  TFaction* Bor = nullptr;
  TFaction* Nat = nullptr;
  TFaction* Min = nullptr;
};

TEST_F(ColonialModuleTest, ARegionListedTwiceBelongsToTheLaterArea) {
  // The clash over region 2 costs no area: all four lines of the file load, and one log line tells
  // of the link that was replaced.
  ASSERT_EQ(Module->Count(), 4);
  EXPECT_EQ(Module->GetAreaOfRegion(2)->UID, 1);
  EXPECT_EQ(RegionDefs->Get(2)->ColonialAreaUID, 1);
  EXPECT_EQ(Module->GetAreaOfRegion(1)->UID, 0);
  EXPECT_EQ(Module->GetRegionAreaCapital(2), 3);
  EXPECT_EQ(CountLogLines("This colonial area 1 is trying to link region 2 Region 2 but the region was already linked."),
            1);
  EXPECT_EQ(CountLogLines("is trying to link region"), 1);
  EXPECT_EQ(Module->Get(1)->Name, "Coast 1");
  EXPECT_EQ(Module->GetAreaCapital(3), 6);
  // No area has the UID 9, and the query answers -1 rather than a region.
  EXPECT_EQ(Module->GetAreaCapital(9), -1);
  EXPECT_TRUE(Module->IsAreaCapital(3));
  EXPECT_FALSE(Module->IsAreaCapital(2));
  EXPECT_EQ(Module->GetRegionAreaStatus(2), Module->Get(1)->GetStatus());
}

TEST_F(ColonialModuleTest, LinesNamingNoMapAreaAreSkippedWithTheirLogLine) {
  // The constructor's load has already logged its own lines, which would spoil the counts below.
  ResetLogger();
  Load("0|0\r\n4|1\r\n-1|2\r\n$NoSuchAlias|3\r\n\r\n   \r\n3|$NoCapital\r\n");
  ASSERT_EQ(Module->Count(), 2);
  EXPECT_EQ(Module->Get(0)->UID, 0);
  // Get goes by position, not by UID: the skipped lines leave no gap, so area 3 stands at position
  // 1.
  EXPECT_EQ(Module->Get(1)->UID, 3);
  EXPECT_EQ(Module->Get(1)->CapitalRegion, 0);
  EXPECT_EQ(CountLogLines("This colonial area 4 is not defined as an area, check that all Colonial Areas are "
                          "correctly defined. 4|1"),
            1);
  // Two lines end here: the one that says -1 outright, and the unknown alias, which is logged by
  // its own message and then carries on as -1.
  EXPECT_EQ(CountLogLines("This colonial area -1 is not defined as an area"), 2);
  EXPECT_EQ(CountLogLines("Unable to find the UID for Colonial Area of alias NOSUCHALIAS|3"), 1);
  // The log shows the alias in upper case and without its dollar sign, not as the file spells it.
  EXPECT_EQ(CountLogLines("This colonial area 3 don't have a proper capital identifier (Alias to 0). 3|NOCAPITAL"), 1);
  EXPECT_EQ(CountLogLines("This colonial area 0 don't have a proper capital identifier"), 1);
  // Region 3 belongs to no area any more: the first load's links are gone.
  EXPECT_EQ(Module->GetAreaOfRegion(3), nullptr);
  EXPECT_EQ(RegionDefs->Get(3)->ColonialAreaUID, -1);
  EXPECT_EQ(Module->GetRegionAreaCapital(3), -1);
  EXPECT_EQ(Module->GetRegionAreaStatus(3), -1);
  EXPECT_EQ(Module->GetRegionDominantFaction(3), nullptr);
}

// A game root replacing its module builds the new one before the old one is freed: freeing the old one leaves the
// regions the new one linked in their areas, and unlinks only the regions no newer module took.
TEST_F(ColonialModuleTest, AModuleFreedAfterANewerOneLeavesTheNewerOnesLinks) {
  // Area 0 now has capital 1, and areas 1 and 2 are left out. The new module is built while the
  // old one still holds its links.
  Folder.Write("Newer.ini", "3|6\r\n0|1\r\n");
  auto newer = std::make_unique<TColonialModule>(Sim, Folder.Root + "Newer.ini");
  ASSERT_EQ(newer->Count(), 2);
  Module.reset();
  // Region 2 passes from the old area 1 to the new area 0. Regions 3, 4 and 5 were linked by the
  // old module alone, so freeing it must put them back to -1.
  const struct {
    int32_t region, area;
  } links[] = {{0, 0}, {1, 0}, {2, 0}, {6, 3}, {3, -1}, {4, -1}, {5, -1}};
  for (const auto& link : links) {
    // Both directions have to agree: the UID kept in the region's definition and the area the
    // module finds for the region.
    EXPECT_EQ(RegionDefs->Get(link.region)->ColonialAreaUID, link.area) << link.region;
    const TColonialArea* area = newer->GetAreaOfRegion(link.region);
    EXPECT_EQ(area ? area->UID : -1, link.area) << link.region;
  }
  EXPECT_EQ(newer->GetRegionAreaCapital(2), 1);
  newer.reset();
  for (const auto& link : links) EXPECT_EQ(RegionDefs->Get(link.region)->ColonialAreaUID, -1) << link.region;
}

TEST_F(ColonialModuleTest, GetOutsideTheAreasGivesNothingWithAnErrorLine) {
  ResetLogger();
  // The last valid position, Count() - 1.
  EXPECT_EQ(Module->Get(3)->UID, 3);
  for (int32_t index : {-1, 4, 100}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Module->Get(index), nullptr);
  }
  // The message gives the index asked for and then the highest valid one, so four areas show as 4
  // 3. The fault is logged as an error, not as critical, and the caller gets a null pointer.
  EXPECT_EQ(CountLogLinesWith({"TColonialModule.Get", "Index out of range (Index/MaxIndex): 4 3"}), 1);
  EXPECT_EQ(CountLogLines("Index out of range (Index/MaxIndex): -1 3"), 1);
  EXPECT_EQ(CountLogLines("Index out of range"), 3);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TColonialModule.Get"}), 3);
  EXPECT_EQ(CountLogLines("[Critical ]"), 0);
  // An empty file makes a module without areas, in which even position 0 is out of range.
  Load("");
  EXPECT_EQ(Module->Count(), 0);
  EXPECT_EQ(Module->Get(0), nullptr);
}

TEST_F(ColonialModuleTest, AFactionOfKindThreeKeepsNoPenetration) {
  Colonial(*Nat, 0, 60, 2);
  Colonial(*Nat, 5, 101, 5);
  TRegion& elsewhere = Colonial(*Nat, 6, 30, 1);
  Colonial(*Ard, 0, 30, 0);
  // The call asks for area 0, which holds neither region 5 nor region 6.
  Module->UpdateColonialStatus(0, true);
  for (int32_t region : {0, 5, 6}) {
    SCOPED_TRACE(region);
    const TRegion& record = Record(*Nat, region);
    EXPECT_EQ(record.ColonialPen, 0);
    // The test leaves open whether the status ends at 0 or at -1; either way nothing of the 2, 5
    // and 1 set above remains.
    EXPECT_LE(record.ColStatus, 0);
  }
  // The pass over the natives' records runs whatever area is asked for.
  EXPECT_EQ(elsewhere.ColonialPen, 0);
}

// Area 1 (regions 2, 3, 4, capital 3) led by Ardenia at the capital's status.
TEST_F(ColonialModuleTest, TheLeaderStepsOnlyWhenTheAreaIsNotAtStatusThreeOrFive) {
  // Below the threshold of the area's status the leader gains 1 point, and the region's status
  // follows in a later update: at area status 1, 23 becomes 24 with status 0, and 24 stays 24 and
  // takes status 1. At area status 3 or 5 nothing moves, even with 70, which is above every
  // threshold.
  struct Case {
    int32_t areaStatus, pen, wantPen, wantStatus;
  };
  // Thresholds: protectorate 24, colony 40, dominion 60.
  for (const Case& c : std::vector<Case>{{1, 10, 11, 0},
                                        {1, 23, 24, 0},
                                        {1, 24, 24, 1},
                                        {2, 39, 40, 0},
                                        {2, 40, 40, 2},
                                        {3, 10, 10, 0},
                                        {3, 70, 70, 0},
                                        {4, 59, 60, 0},
                                        {4, 60, 60, 4},
                                        {5, 10, 10, 0},
                                        {5, 70, 70, 0},
                                        {6, 10, 10, 6}}) {
    SCOPED_TRACE("area status " + std::to_string(c.areaStatus) + " at " + std::to_string(c.pen));
    // Clears the owner the case before may have left, or the check at the end of the loop could
    // pass on an old value.
    Common(4).LegitOwner = nullptr;
    Common(4).LegitOwnerUID = -1;
    // Region 3 is the capital: this record makes Ardenia the leader and gives the area its status.
    Colonial(*Ard, 3, 90, c.areaStatus);
    TRegion& record = Colonial(*Ard, 4, c.pen, 0);
    Module->UpdateColonialStatus(1, false);
    // At area status 6 the region goes straight to 101, so the 10 in the table is not what is
    // wanted there.
    EXPECT_EQ(record.ColonialPen, c.areaStatus == 6 ? 101 : c.wantPen);
    EXPECT_EQ(record.ColStatus, c.wantStatus);
    // Status 6 counts as a step too: the leader becomes the legitimate owner, as it does at 1, 2
    // and 4.
    const bool stepped = c.areaStatus != 3 && c.areaStatus != 5;
    EXPECT_EQ(Common(4).LegitOwnerUID, stepped ? Ard->UID : -1);
  }
}

TEST_F(ColonialModuleTest, ARivalAtFullPenetrationIsLeftAloneAndOthersDecay) {
  // A rival at 101 is left whole, status included, while one at 100 already falls to 99 and loses
  // its status 2.
  struct Case {
    int32_t rivalPen, rivalStatus, leaderPen, wantPen, wantStatus;
  };
  // Area at protectorate: a rival keeps at most half of what the leader has
  // not penetrated (round(50 x (100 - q) / 100)) and loses 1 a turn above it.
  for (const Case& c : std::vector<Case>{{101, 5, 10, 101, 5},
                                        {100, 2, 10, 99, 0},
                                        {45, 0, 10, 44, 0},
                                        {46, 1, 10, 45, 0},
                                        {45, 0, 20, 44, 0},
                                        {40, 0, 20, 40, 0},
                                        {41, 0, 20, 40, 0}}) {
    SCOPED_TRACE("rival " + std::to_string(c.rivalPen) + " leader " + std::to_string(c.leaderPen));
    Colonial(*Ard, 3, 80, 1);
    // The leader steps before the rival's limit is taken. From 10 it goes to 11, the limit is
    // round(44.5) = 44, and a rival at 45 drops to 44. From 20 it goes to 21, the limit is
    // round(39.5) = 40, and a rival at 40 stays.
    Colonial(*Ard, 4, c.leaderPen, 0);
    TRegion& rival = Colonial(*Bor, 4, c.rivalPen, c.rivalStatus);
    Module->UpdateColonialStatus(1, true);
    EXPECT_EQ(rival.ColonialPen, c.wantPen);
    EXPECT_EQ(rival.ColStatus, c.wantStatus);
  }
}

TEST_F(ColonialModuleTest, WithoutDecayARivalOnlyLosesItsStatus) {
  Colonial(*Ard, 3, 80, 2);
  TRegion& rival = Colonial(*Bor, 4, 90, 2);
  // With no penetration left the status falls to -1, no standing at all, whereas the rival with 90
  // in region 4 falls to 0.
  TRegion& gone = Colonial(*Bor, 2, 0, 1);
  Module->UpdateColonialStatus(1, false);
  EXPECT_EQ(rival.ColonialPen, 90);
  EXPECT_EQ(rival.ColStatus, 0);
  EXPECT_EQ(gone.ColStatus, -1);
}

// Area 2 is region 5 alone, its own capital: the area's status is the region's.
TEST_F(ColonialModuleTest, EachRegionPaysAtTheRatesOfItsOwnStatus) {
  SetClasses(5, {0, 20000, 0, 0, 0, 0});
  // Development lowers the cost: at 0 the factor is 150 per cent, and at 50, in the next test, it
  // is 100.
  Common(5).Development = 0;
  struct Case {
    int32_t status;
    bool listed;
    int32_t cost;
  };
  // (round(20000 / 1000 x A) + B) x 150 / 100, halves to even.
  for (const Case& c : std::vector<Case>{{0, false, 0},
                                        {1, true, 165},
                                        {2, true, 310},
                                        {3, true, 322},
                                        {4, true, 322},
                                        {5, false, 0}}) {
    SCOPED_TRACE(c.status);
    Colonial(*Ard, 5, 80, c.status);
    TDoubleList costs;
    // A leftover entry: CalcColonialCosts must empty the list it is given, or costs would pile up
    // from call to call.
    costs.Add(99, 99);
    Module->CalcColonialCosts(costs, nullptr, -1);
    // At status 0 and 5 the faction is missing from the list rather than listed with 0; GetValue
    // gives 0 for a missing key, so the cost alone could not tell.
    EXPECT_EQ(costs.HasKey(Ard->UID), c.listed);
    EXPECT_EQ(costs.GetValue(Ard->UID), c.cost);
    EXPECT_FALSE(costs.HasKey(99));
    // The faction's cost in an area is the same sum in hundreds, rounded: 165 gives 2 and 322
    // gives 3.
    EXPECT_EQ(Module->GetColonialMoneyCost(*Ard, 2), (c.cost + 50) / 100);
  }
}

TEST_F(ColonialModuleTest, CostsSkipBlockedRegionsOtherLeadersAndNatives) {
  SetClasses(5, {0, 20000, 0, 0, 0, 0});
  Common(5).Development = 50;
  Colonial(*Ard, 5, 80, 3);
  TDoubleList costs;
  // Limits the sum to one faction and one area, here area 2, which holds region 5. A null faction
  // and -1 lift these limits, as in the calls further down.
  Module->CalcColonialCosts(costs, Ard, 2);
  EXPECT_EQ(costs.GetValue(Ard->UID), 215);
  // Borovia leads no area, and the list comes back empty, without the 215 of the call before.
  Module->CalcColonialCosts(costs, Bor, -1);
  EXPECT_EQ(costs.Count(), 0);
  // A cost modifier of -100 or below makes the colony free.
  SetFacMod(*Ard, 208, -150);
  Module->CalcColonialCosts(costs, nullptr, -1);
  EXPECT_EQ(costs.GetValue(Ard->UID), 0);
  // The modifier is a percentage on top of the cost: 215 x 120 / 100 = 258.
  SetFacMod(*Ard, 208, 20);
  Module->CalcColonialCosts(costs, nullptr, -1);
  EXPECT_EQ(costs.GetValue(Ard->UID), 258);
  Common(5).BlockState = 1;
  Module->CalcColonialCosts(costs, nullptr, -1);
  EXPECT_EQ(costs.Count(), 0);
  Common(5).BlockState = 0;
  // Takes Ardenia out of the region, so that the Natives are the one faction with a standing there
  // when the costs are counted.
  Colonial(*Ard, 5, 0, -1);
  Colonial(*Nat, 5, 80, 3);
  Nat->SetFactionKind(0);
  Nat->SetFactionKind(3);
  Module->CalcColonialCosts(costs, nullptr, -1);
  EXPECT_EQ(costs.Count(), 0);
}

TEST_F(ColonialModuleTest, TransferStandingMovesAtMostFiveLoyaltyPerRegion) {
  // With 3 points the ceder gives all it has; from 5 on it gives 5 and keeps the rest, so 40
  // leaves 35.
  struct Case {
    int32_t cederLoyalty, moved;
  };
  for (const Case& c : std::vector<Case>{{3, 3}, {5, 5}, {6, 5}, {40, 5}}) {
    SCOPED_TRACE(c.cederLoyalty);
    TRegion& gainer = Colonial(*Ard, 3, 30, 1);
    TRegion& ceder = Colonial(*Bor, 3, 50, 2);
    gainer.Loyalty = 10;
    ceder.Loyalty = c.cederLoyalty;
    gainer.Control = 70;
    ceder.Control = 40;
    // The first faction gains, the second cedes.
    Module->GetAreaByUID(1)->TransferStanding(*Ard, *Bor);
    EXPECT_EQ(gainer.Loyalty, 10 + c.moved);
    EXPECT_EQ(ceder.Loyalty, c.cederLoyalty - c.moved);
    // Control adds up but stops at 100: 70 + 40 would be 110. Penetration moves whole, 30 + 50 =
    // 80, and the ceder is left with no standing.
    EXPECT_EQ(gainer.Control, 100);
    EXPECT_EQ(ceder.Control, 0);
    EXPECT_EQ(gainer.ColonialPen, 80);
    EXPECT_EQ(ceder.ColonialPen, 0);
    EXPECT_EQ(ceder.ColStatus, -1);
  }
}

TEST_F(ColonialModuleTest, TransferStandingLeavesRegionsFullyTheCeders) {
  TRegion& full = Colonial(*Bor, 2, 101, 5);
  // Status 5 protects the region even at penetration 40, so the rule does not rest on the 101
  // alone.
  TRegion& national = Colonial(*Bor, 4, 40, 5);
  full.Loyalty = 50;
  national.Loyalty = 50;
  Module->GetAreaByUID(1)->TransferStanding(*Ard, *Bor);
  EXPECT_EQ(full.ColonialPen, 101);
  EXPECT_EQ(full.Loyalty, 50);
  EXPECT_EQ(national.Loyalty, 50);
  EXPECT_EQ(Record(*Ard, 2).Loyalty, 0);
}

TEST_F(ColonialModuleTest, WeightedPenetrationNeverFallsBetweenZeroAndOne) {
  // The second argument is the weight of the capital, region 3; the other regions weigh 1 each.
  // With 10 the area weighs 1 + 10 + 1 = 12, with 1 it weighs 3.
  const TColonialArea& area = *Module->GetAreaByUID(1);
  EXPECT_EQ(area.GetWeightedPenetration(Ard, 10), 0);
  Colonial(*Ard, 2, 1, 0);
  Colonial(*Ard, 3, 0, 0);
  Colonial(*Ard, 4, 0, 0);
  // 1 / 12 rounds to 0, but a faction with any penetration reads at least 1.
  EXPECT_EQ(area.GetWeightedPenetration(Ard, 10), 1);
  Colonial(*Ard, 3, 50, 0);
  EXPECT_EQ(area.GetWeightedPenetration(Ard, 10), 42);  // 501 / 12
  EXPECT_EQ(area.GetWeightedPenetration(Ard, 1), 17);   // 51 / 3
}

TEST_F(ColonialModuleTest, CountLeadAreasByTheirStatus) {
  Colonial(*Ard, 0, 50, 0);
  Colonial(*Ard, 3, 50, 2);
  // A lead at status 5 falls into none of the five counts, which stand for status 0 to 4.
  Colonial(*Ard, 5, 101, 5);
  Colonial(*Bor, 6, 50, 1);
  // Starts at -1 so that a count the call failed to write would not pass for a 0.
  int32_t c[5] = {-1, -1, -1, -1, -1};
  Module->CountLeadAreasByStatus(Ard, c[0], c[1], c[2], c[3], c[4]);
  EXPECT_EQ(std::vector<int32_t>(c, c + 5), (std::vector<int32_t>{1, 0, 1, 0, 0}));
  // The counts are set anew, not added to: the 1s left by Ardenia's call must be gone.
  Module->CountLeadAreasByStatus(Bor, c[0], c[1], c[2], c[3], c[4]);
  EXPECT_EQ(std::vector<int32_t>(c, c + 5), (std::vector<int32_t>{0, 1, 0, 0, 0}));
}

TEST_F(ColonialModuleTest, ASphereGrowsWhenTheStructuresOutweighTheDie) {
  // Area 2 (region 5): Ardenia leads with value 1 there, below |-5|. Its
  // mission weighs 5 and its trading post 47 div 10 = 4: a die of 9 passes.
  struct Case {
    int32_t die;
    bool grows;
  };
  for (const Case& c : std::vector<Case>{{9, true}, {10, false}}) {
    SCOPED_TRACE(c.die);
    // Starts each case from value 1 again, as the case before raised it to 2.
    Ard->SOIValues.Clear();
    Ard->SOIValues.SetValue(2, 1, false, false);
    Ard->CalcSOIRegionValues();
    Ard->Events->Clear();
    Colonial(*Ard, 5, 30, 0);
    // The structures outlive a case; building them twice would raise the weight above 9 and let
    // the die of 10 pass.
    if (Record(*Ard, 5).Structures.Count() == 0) {
      Build(*Ard, 5, MissionDef);
      Build(*Ard, 5, TradingPostDef);
    }
    // Picks a seed whose next draw from 1000 gives the die wanted, so the outcome does not depend
    // on chance.
    SetRandSeed(testing::SeedForDraws({{1000, c.die}}));
    Module->CheckSOIImprovements();
    EXPECT_EQ(Ard->SOIValues.GetValue(2), c.grows ? 2 : 1);
    // Stops the test on a wrong count, since the lines below read the first event.
    ASSERT_EQ(CountEvents(*Ard, "strSOIImproved"), c.grows ? 1 : 0);
    if (c.grows) {
      const TGameEvent& message = *Ard->Events->GetEvent(0);
      EXPECT_EQ(message.RegionUID, 5);
      EXPECT_EQ(message.Param1, "Coast 2");
      EXPECT_EQ(message.Param2, "Region 5");
      EXPECT_EQ(message.Param3, "2");
    }
  }
}

TEST_F(ColonialModuleTest, ASphereAtTheDefaultsMagnitudeOrUnderNativesDoesNotGrow) {
  Build(*Ard, 5, MissionDef);
  Colonial(*Ard, 5, 30, 0);
  // 5 equals the size of the default -5, and a value has to be below that to grow.
  Ard->SOIValues.SetValue(2, 5, false, false);
  Ard->CalcSOIRegionValues();
  // A die of 1 would pass against the mission's weight of 5, so the unchanged value is due to the
  // limit and not to a bad throw.
  SetRandSeed(testing::SeedForDraws({{1000, 1}}));
  const uint32_t seed = GetRandSeed();
  Module->CheckSOIImprovements();
  EXPECT_EQ(Ard->SOIValues.GetValue(2), 5);
  // No die was drawn for a sphere that may not grow.
  EXPECT_EQ(GetRandSeed(), seed);
}

TEST_F(ColonialModuleTest, TheOverviewRanksTheSphereAndNamesLeaderAndRunnerUp) {
  Ard->SOIValues.SetValue(0, 3, false, false);
  Ard->SOIValues.SetValue(1, 2, false, false);
  Ard->CalcSOIRegionValues();
  // Every faction holds a record of the three regions of area 0, whose
  // capital (region 0) weighs 3: the weight is 5.
  for (TFaction* faction : {Ard, Bor, Min, Nat})
    for (int32_t region : {0, 1, 2}) Colonial(*faction, region, 0, -1);
  Colonial(*Bor, 0, 30, 0);   // 90 / 5 = 18: first found, then passed
  Colonial(*Min, 1, 100, 0);  // 100 / 5 = 20
  Colonial(*Nat, 1, 100, 0);  // natives never lead
  Colonial(*Ard, 1, 12, 0);
  TDoubleList areas, leaders, runnersUp;
  // Another leftover entry, which the call has to clear from the list.
  leaders.Add(7, 7);
  // The three lists run in step: the same position stands for the same area in each, the greatest
  // weight first.
  Module->GetSOIOverview(*Ard, areas, leaders, runnersUp);
  ASSERT_EQ(areas.Count(), 2);
  // Area 0 weighs 3 x 3 = 9, area 1 2 x 3 = 6; areas 2 and 3 have the default.
  EXPECT_EQ(areas.Keys().Get(0), 0);
  EXPECT_EQ(areas.Values().Get(0), 2);  // Ardenia's own: 12 / 5
  EXPECT_EQ(areas.Keys().Get(1), 1);
  ASSERT_EQ(leaders.Count(), 2);
  EXPECT_EQ(leaders.Keys().Get(0), Min->UID);
  EXPECT_EQ(leaders.Values().Get(0), 20);
  EXPECT_EQ(runnersUp.Keys().Get(0), Bor->UID);
  EXPECT_EQ(runnersUp.Values().Get(0), 18);
  // Nobody has a standing in area 1, yet it keeps its place in the lists, with -1 for the missing
  // leader and runner-up.
  EXPECT_EQ(leaders.Keys().Get(1), -1);
  EXPECT_EQ(runnersUp.Keys().Get(1), -1);
  EXPECT_EQ(runnersUp.Values().Get(1), 0);
}

TEST_F(ColonialModuleTest, DominatedAndSharedAreasOfAFaction) {
  // Ardenia leads both areas, but area 2 has status 2 and area 3 status 0. The first counts as
  // dominated, the second as dominated and not yet colonised, and neither appears in both lists.
  Colonial(*Ard, 5, 60, 2);
  Colonial(*Ard, 6, 20, 0);
  // The null entry has to vanish: the queries replace the list's content rather than add to it.
  std::vector<TArea*> list{nullptr};
  Ard->GetDominatedColonialAreas(list);
  EXPECT_EQ(list, (std::vector<TArea*>{Areas->Get(2)}));
  Ard->GetUncolonizedDominatedAreas(list);
  EXPECT_EQ(list, (std::vector<TArea*>{Areas->Get(3)}));
  Bor->GetDominatedColonialAreas(list);
  EXPECT_TRUE(list.empty());

  // Area 0 is uncolonised; with the capital weighing 10, Ardenia reaches 20
  // and Borovia 30 there.
  Ard->SOIValues.SetValue(0, 3, false, false);
  Ard->CalcSOIRegionValues();
  // Both factions have a record in the capital alone here, and regions without a record add no
  // weight: 10 x 20 / 10 is exactly 20.
  Colonial(*Ard, 0, 20, 0);
  Colonial(*Bor, 0, 30, 0);
  struct Case {
    int32_t minimum;
    bool shared;
  };
  // Both factions must reach the minimum. At 21 Ardenia's 20 falls short, and Borovia's 30 does
  // not make up for it.
  for (const Case& c : std::vector<Case>{{20, true}, {21, false}}) {
    SCOPED_TRACE(c.minimum);
    Ard->GetSharedColonialAreas(Bor, list, c.minimum);
    EXPECT_EQ(list, c.shared ? std::vector<TArea*>{Areas->Get(0)} : std::vector<TArea*>{});
  }
  // Without a second faction there is nothing to share, and the list is emptied even at a minimum
  // of 0.
  Ard->GetSharedColonialAreas(nullptr, list, 0);
  EXPECT_TRUE(list.empty());
  // Without a value of the sphere there the area is nobody's to share.
  Ard->SOIValues.SetValue(0, 0, false, false);
  Ard->CalcSOIRegionValues();
  Ard->GetSharedColonialAreas(Bor, list, 20);
  EXPECT_TRUE(list.empty());
}

TEST_F(ColonialModuleTest, RevoltRiskRegionsNeedTheRiskAndAColonialStake) {
  // One risk for each of the seven regions, found by the region's number.
  Module->RevoltRisk.assign(7, 0);
  Module->RevoltRisk[1] = 300;
  Module->RevoltRisk[4] = 100;
  Colonial(*Ard, 3, 60, 2);  // Ardenia dominates area 1, region 4 included
  // Its 5 is far below the 30 needed, so region 4 can be listed through the lead of area 1 alone.
  Colonial(*Ard, 4, 5, 0);
  struct Case {
    int32_t pen, minimum;
    std::vector<int32_t> regions;
  };
  // A stake: penetration of at least colCPFractionKeepCol (30), or the lead of the area.
  for (const Case& c : std::vector<Case>{{30, 100, {1, 4}}, {29, 100, {4}}, {30, 101, {1}}, {30, 301, {}}}) {
    // At 29 region 1 loses its stake and drops out although its risk is 300. A minimum of 100
    // still takes in region 4, whose risk is exactly 100; 101 does not.
    SCOPED_TRACE(std::to_string(c.pen) + " from " + std::to_string(c.minimum));
    Colonial(*Ard, 1, c.pen, 0);
    std::vector<TRegion*> list;
    // The result is the number of records in the list, which come in the order of their regions.
    EXPECT_EQ(Ard->GetRevoltRiskRegions(list, c.minimum), static_cast<int32_t>(c.regions.size()));
    std::vector<int32_t> found;
    for (const TRegion* record : list) found.push_back(record->UID);
    EXPECT_EQ(found, c.regions);
  }
}

}  // namespace
}  // namespace tolk
