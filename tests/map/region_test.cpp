// Tests of a faction's region records: the sorted list and its look-ups, emptiness, the setters and the {Region} block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "core/log.h"
#include "forces/group.h"
#include "map/map_constants.h"
#include "map/region_table.h"
#include "map/region_world.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesFrom;
using testing::CountLogLinesWith;
using testing::FakeFaction;
using testing::RegionWorld;

std::vector<testing::WorldRegion> SixRegions() {
  std::vector<testing::WorldRegion> map = testing::SmallMap();
  map.push_back({"Elsbeth", testing::LandTerrain, {3}, {}});
  return map;
}

class RegionTest : public ::testing::Test {
 protected:
  RegionTest() : World(SixRegions()), Ard(World.AddFaction(1000101, "Ardenia", "ARD")) {}

  RegionWorld World;
  FakeFaction& Ard;
};

// ---- The list of records ----

TEST_F(RegionTest, FetchMakesOneRecordOnlyWhenAskedAndKeepsTheUIDOrder) {
  TListRegions& list = *Ard.Regions;
  EXPECT_EQ(list.Fetch(3, false), nullptr);
  EXPECT_EQ(list.Count(), 0);
  for (const int32_t uid : {3, 0, 5, 1}) ASSERT_NE(list.Fetch(uid, true), nullptr);
  TRegion* three = list.Fetch(3, true);
  EXPECT_EQ(list.Fetch(3, false), three);
  ASSERT_EQ(list.Count(), 4);
  std::vector<int32_t> order;
  for (int32_t i = 0; i < list.Count(); ++i) order.push_back(list.Get(i)->UID);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 3, 5}));
  EXPECT_EQ(three->Name, "Dunmere");
  EXPECT_EQ(three->GetFaction(), Ard.AsFaction());
  EXPECT_EQ(CountLogLines("TRegion.Fetch"), 0);

  // Only regions of the map have records; a second record of a region is refused.
  EXPECT_EQ(list.Fetch(6, true), nullptr);
  EXPECT_EQ(list.Fetch(-1, true), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TRegion.Fetch", "Unable to create region (UID):"}), 2);
  EXPECT_EQ(list.Add(std::make_unique<TRegion>(3, &list)), -1);
  EXPECT_EQ(list.Count(), 4);
  list.Remove(three);
  EXPECT_EQ(list.Fetch(3, false), nullptr);
  EXPECT_EQ(list.Count(), 3);
}

// Each look-up gives the record of its own region, whether the list holds a
// record of every region or only some, and whether a record of a number
// outside the map (read from a file) moves the others from the places their
// numbers point at.
TEST_F(RegionTest, FetchGivesTheRecordOfItsRegionInFullAndPartialLists) {
  TListRegions& list = *Ard.Regions;
  const auto uidsOf = [&list] {
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < list.Count(); ++i) uids.push_back(list.Get(i)->UID);
    return uids;
  };
  ASSERT_GE(list.Add(std::make_unique<TRegion>(-1, &list)), 0);
  for (const int32_t uid : {3, 0, 2}) ASSERT_NE(list.Fetch(uid, true), nullptr);
  ASSERT_EQ(uidsOf(), (std::vector<int32_t>{-1, 0, 2, 3}));
  for (const int32_t uid : {-1, 0, 2, 3}) {
    const TRegion* record = list.Fetch(uid, false);
    ASSERT_NE(record, nullptr) << uid;
    EXPECT_EQ(record->UID, uid);
  }
  for (const int32_t uid : {1, 4, 5}) EXPECT_EQ(list.Fetch(uid, false), nullptr) << uid;
  EXPECT_EQ(list.Add(std::make_unique<TRegion>(2, &list)), -1);
  EXPECT_EQ(list.Add(std::make_unique<TRegion>(-1, &list)), -1);

  // Without the stray record, and with a record of every region, each record
  // stands at its region's number.
  list.Remove(list.Fetch(-1, false));
  std::vector<TRegion*> made;
  for (int32_t uid = 0; uid < 6; ++uid) made.push_back(list.Fetch(uid, true));
  ASSERT_EQ(uidsOf(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  for (int32_t uid = 0; uid < 6; ++uid) {
    EXPECT_EQ(list.Fetch(uid, false), made[static_cast<size_t>(uid)]);
    EXPECT_EQ(list.Fetch(uid, true), made[static_cast<size_t>(uid)]);
  }
  EXPECT_EQ(list.Add(std::make_unique<TRegion>(4, &list)), -1);
  list.Remove(made[4]);
  EXPECT_EQ(list.Fetch(4, false), nullptr);
  EXPECT_EQ(list.Fetch(5, false), made[5]);
  EXPECT_EQ(uidsOf(), (std::vector<int32_t>{0, 1, 2, 3, 5}));
}

// Making the missing records of a run of regions in one pass leaves the list
// as Fetch with create, region after region, would: the records held stay
// the same objects, the new ones stand in their places and belong to the
// list, a record of a number outside the map keeps its place, and no record
// is made for a region beyond the map.
TEST_F(RegionTest, MakeMissingMakesWhatFetchWouldInOnePass) {
  const auto uidsOf = [](const TListRegions& list) {
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < list.Count(); ++i) uids.push_back(list.Get(i)->UID);
    return uids;
  };
  struct Case {
    std::vector<int32_t> held;  // records held before
    int32_t count;              // regions asked for
    std::vector<int32_t> after;
  };
  const Case cases[] = {
      {{}, 6, {0, 1, 2, 3, 4, 5}},
      {{-1, 2, 4}, 6, {-1, 0, 1, 2, 3, 4, 5}},
      {{0, 1, 2, 3, 4, 5}, 6, {0, 1, 2, 3, 4, 5}},
      {{5}, 3, {0, 1, 2, 5}},
      {{1, 3}, 9, {0, 1, 2, 3, 4, 5}},  // the map has 6 regions
      {{2}, 0, {2}},
  };
  for (const Case& c : cases) {
    TListRegions list(Ard.AsFaction());
    std::vector<TRegion*> held;
    for (const int32_t uid : c.held) {
      ASSERT_GE(list.Add(std::make_unique<TRegion>(uid, &list)), 0);
      held.push_back(list.Fetch(uid, false));
    }
    list.MakeMissing(c.count);
    EXPECT_EQ(uidsOf(list), c.after) << c.count;
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(list.Fetch(c.held[i], false), held[i]) << c.held[i];
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TRegion* record = list.Get(i);
      EXPECT_EQ(record->GetFaction(), Ard.AsFaction()) << record->UID;
      EXPECT_EQ(list.Fetch(record->UID, false), record) << record->UID;
      if (record->UID == 3) {
        EXPECT_EQ(record->Name, "Dunmere");
      }
    }
  }
  EXPECT_EQ(CountLogLines("TRegion.Fetch"), 0);
  EXPECT_EQ(CountLogLines("TUIDObjectList"), 0);
}

TEST_F(RegionTest, RecordsMadeInTheMemoryOfFreedOnesStartAsNewRecords) {
  // Every value a record is made with, to compare a record made in a freed
  // record's memory with one made afresh.
  const auto valuesOf = [](const TRegion& r) {
    return std::vector<std::string>{
        std::to_string(r.UID),         r.Name,
        std::to_string(r.Control),     std::to_string(r.Loyalty),
        std::to_string(r.ColonialPen), std::to_string(r.ColStatus),
        std::to_string(r.AIThreat),    std::to_string(r.AirRecoMod),
        std::to_string(r.EntrenchPts), std::to_string(r.Besieged),
        r.DisplayNameCache,            std::to_string(r.DisplayNameWidth),
        std::to_string(r.Groups.size()), std::to_string(r.Structures.Count()),
        std::to_string(r.Neighbors.size()), std::to_string(r.AssetsProdCache.Money),
        std::to_string(r.LocalRatio),  std::to_string(r.ControlCalc)};
  };
  std::vector<std::vector<std::string>> fresh;
  {
    TListRegions list(Ard.AsFaction());
    list.MakeMissing(6);
    for (int32_t i = 0; i < list.Count(); ++i) fresh.push_back(valuesOf(*list.Get(i)));
  }
  std::vector<const void*> freedBlocks;
  {
    TListRegions list(Ard.AsFaction());
    list.MakeMissing(6);
    TGroup* stack = &World.AddStack(Ard, 1, 1000201);
    for (int32_t i = 0; i < list.Count(); ++i) {
      TRegion* record = list.Get(i);
      freedBlocks.push_back(record);
      record->SetControl(70);
      record->SetLoyalty(40);
      record->SetColonialPen(55);
      record->SetColStatus(3);
      record->AIThreat = 9;
      record->SetAirRecoMod(2);
      record->SetEntrenchPts(5);
      record->Besieged = true;
      record->DisplayNameCache = "a name long enough to be kept apart from the record";
      record->DisplayNameWidth = 120;
      record->Groups.push_back(stack);
      record->Neighbors.push_back(record);
      record->AssetsProdCache.Money = 12;
      record->LocalRatio = 1.5;
      record->ControlCalc = 4;
      TStructureStruc rec;
      InitStructureStruc(rec, testing::CityDef, Ard.UID);
      record->AddStruc(TStructure::Create(&record->Structures, rec));
    }
    for (int32_t i = 0; i < list.Count(); ++i) list.Get(i)->Groups.clear();
  }
  TListRegions list(Ard.AsFaction());
  list.MakeMissing(6);
  ASSERT_EQ(list.Count(), 6);
  std::vector<const void*> madeBlocks;
  for (int32_t i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(valuesOf(*list.Get(i)), fresh[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(list.Get(i)->GetFaction(), Ard.AsFaction()) << i;
    madeBlocks.push_back(list.Get(i));
  }
  std::sort(madeBlocks.begin(), madeBlocks.end());
  EXPECT_EQ(std::adjacent_find(madeBlocks.begin(), madeBlocks.end()), madeBlocks.end());
  if (TRegion::KeepsFreedMemory()) {
    // The six records just freed give their memory to the six made next.
    std::sort(freedBlocks.begin(), freedBlocks.end());
    EXPECT_EQ(madeBlocks, freedBlocks);
  }
}

TEST_F(RegionTest, OnlyPlainRecordsShareTheMemoryOfFreedRecords) {
  if (!TRegion::KeepsFreedMemory()) GTEST_SKIP() << "every record has memory of its own in this build";
  // A record of a class with a size of its own.
  class LargerRecord : public TRegion {
   public:
    using TRegion::TRegion;
    int64_t Extra[8] = {};
  };
  TListRegions list(Ard.AsFaction());
  auto plain = std::make_unique<TRegion>(1, &list);
  const void* plainBlock = plain.get();
  std::unique_ptr<TRegion> larger = std::make_unique<LargerRecord>(2, &list);
  const void* largerBlock = larger.get();
  plain.reset();
  larger.reset();
  // The larger record's memory went back to the general allocator: the next
  // plain record takes the plain one's.
  const auto next = std::make_unique<TRegion>(3, &list);
  EXPECT_EQ(static_cast<const void*>(next.get()), plainBlock);
  EXPECT_NE(static_cast<const void*>(next.get()), largerBlock);
  EXPECT_EQ(next->UID, 3);
  EXPECT_EQ(next->Name, "Dunmere");
}

TEST_F(RegionTest, RecordsMadeTogetherEachHaveMemoryOfTheirOwn) {
  // Counts around the records asked of the system at once when no freed
  // record's memory is left (16) and a few times that, and one far past what
  // earlier tests freed, so that fresh runs are cut whatever was kept before.
  for (const size_t count : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{33}, size_t{64}, size_t{1000}}) {
    TListRegions list(Ard.AsFaction());
    std::vector<std::unique_ptr<TRegion>> made;
    for (size_t i = 0; i < count; ++i) {
      made.push_back(std::make_unique<TRegion>(3, &list));
      made.back()->SetControl(static_cast<int32_t>(i % 101));
      made.back()->DisplayNameCache = "record " + std::to_string(i);
    }
    std::vector<const char*> blocks;
    for (size_t i = 0; i < count; ++i) {
      const TRegion& record = *made[i];
      EXPECT_EQ(record.UID, 3) << count << " " << i;
      EXPECT_EQ(record.Name, "Dunmere") << count << " " << i;
      EXPECT_EQ(record.Control, static_cast<int32_t>(i % 101)) << count << " " << i;
      EXPECT_EQ(record.DisplayNameCache, "record " + std::to_string(i)) << count << " " << i;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(&record) % alignof(TRegion), 0u) << count << " " << i;
      blocks.push_back(reinterpret_cast<const char*>(&record));
    }
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 1; i < blocks.size(); ++i)
      EXPECT_GE(static_cast<size_t>(blocks[i] - blocks[i - 1]), sizeof(TRegion)) << count << " " << i;
    // Freed, their memory serves the records made next, and only theirs.
    made.clear();
    std::vector<const char*> again;
    for (size_t i = 0; i < count; ++i) {
      made.push_back(std::make_unique<TRegion>(2, &list));
      again.push_back(reinterpret_cast<const char*>(made.back().get()));
      EXPECT_EQ(made.back()->Control, 0) << count << " " << i;
      EXPECT_EQ(made.back()->DisplayNameCache, "") << count << " " << i;
    }
    std::sort(again.begin(), again.end());
    if (TRegion::KeepsFreedMemory()) {
      EXPECT_EQ(again, blocks) << count;
    }
  }
}

TEST_F(RegionTest, FetchNeighborsMakesRecordsAroundTheRecordsInUse) {
  World.AddStructure(Ard, 1, testing::CityDef);
  World.Record(Ard, 5);  // empty: its neighbours are not needed
  Ard.Regions->FetchNeighbors();
  std::vector<int32_t> order;
  for (int32_t i = 0; i < Ard.Regions->Count(); ++i) order.push_back(Ard.Regions->Get(i)->UID);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 4, 5}));
  EXPECT_TRUE(Ard.Regions->HasStrucNamed("ARD City"));
  EXPECT_FALSE(Ard.Regions->HasStrucNamed("ard city"));
}

// A map whose first and third regions share their neighbours and both link to a region beyond the map.
class RegionNeighborsTest : public ::testing::Test {
 protected:
  RegionNeighborsTest()
      : World({{"Ardmoor", testing::LandTerrain, {1, 9, 3}, {}},
               {"Brenn", testing::LandTerrain, {0, 2}, {}},
               {"Corvel", testing::LandTerrain, {3, 9, 1}, {}},
               {"Dunmere", testing::LandTerrain, {0, 2}, {}},
               {"Elsbeth", testing::LandTerrain, {5}, {}},
               {"Fenwick", testing::LandTerrain, {4}, {}}}),
        Ard(World.AddFaction(1000101, "Ardenia", "ARD")) {}

  std::vector<int32_t> Listed() const {
    std::vector<int32_t> order;
    for (int32_t i = 0; i < Ard.Regions->Count(); ++i) order.push_back(Ard.Regions->Get(i)->UID);
    return order;
  }

  RegionWorld World;
  FakeFaction& Ard;
};

TEST_F(RegionNeighborsTest, FetchNeighborsMakesEachMissingRecordOnceAndReportsEveryLinkBeyondTheMap) {
  World.AddStructure(Ard, 2, testing::CityDef);
  World.AddStructure(Ard, 0, testing::FortDef);
  World.Record(Ard, 5);  // empty: its neighbour is not needed
  const int32_t before = CountLogLinesWith({"TRegion.Fetch", "Unable to create region (UID):"});
  Ard.Regions->FetchNeighbors();
  EXPECT_EQ(Listed(), (std::vector<int32_t>{0, 1, 2, 3, 5}));
  for (int32_t i = 0; i < Ard.Regions->Count(); ++i) {
    const TRegion& record = *Ard.Regions->Get(i);
    EXPECT_EQ(record.Name, RegionDefs->Get(record.UID)->Name);
    EXPECT_EQ(record.GetFaction(), Ard.AsFaction());
    EXPECT_EQ(Ard.Regions->Fetch(record.UID, false), &record);
  }
  // Each of the two records that link beyond the map reports it, as fetching it would.
  EXPECT_EQ(CountLogLinesWith({"TRegion.Fetch", "Unable to create region (UID):"}) - before, 2);

  // A second pass finds every neighbour and makes nothing more.
  const TRegion* brenn = Ard.Regions->Fetch(1, false);
  Ard.Regions->FetchNeighbors();
  EXPECT_EQ(Listed(), (std::vector<int32_t>{0, 1, 2, 3, 5}));
  EXPECT_EQ(Ard.Regions->Fetch(1, false), brenn);
  EXPECT_EQ(CountLogLinesWith({"TRegion.Fetch", "Unable to create region (UID):"}) - before, 4);
}

TEST_F(RegionTest, ARecordIsEmptyOnlyWithNothingInIt) {
  TRegion& r = World.Record(Ard, 2);
  EXPECT_TRUE(r.IsEmpty());
  struct Case {
    const char* what;
    std::function<void(TRegion&)> set, unset;
  };
  const Case cases[] = {
      {"control", [](TRegion& x) { x.Control = 1; }, [](TRegion& x) { x.Control = 0; }},
      {"loyalty", [](TRegion& x) { x.Loyalty = 5; }, [](TRegion& x) { x.Loyalty = 0; }},
      {"penetration", [](TRegion& x) { x.ColonialPen = 3; }, [](TRegion& x) { x.ColonialPen = 0; }},
      {"air reconnaissance", [](TRegion& x) { x.AirRecoMod = 1; }, [](TRegion& x) { x.AirRecoMod = 0; }},
      {"decision", [this](TRegion&) { Ard.Decisions.insert(2); }, [this](TRegion&) { Ard.Decisions.clear(); }},
  };
  for (const Case& c : cases) {
    c.set(r);
    EXPECT_FALSE(r.IsEmpty()) << c.what;
    c.unset(r);
    EXPECT_TRUE(r.IsEmpty()) << c.what;
  }
  r.Loyalty = -1;
  EXPECT_TRUE(r.IsEmpty()) << "no loyalty is no loyalty";
  TGroup& stack = World.AddStack(Ard, 2, 1000900);
  EXPECT_FALSE(r.IsEmpty());
  r.DetachGroup(&stack, true);
  World.AddStructure(Ard, 2, testing::FarmDef);
  EXPECT_FALSE(r.IsEmpty());
}

// ---- Setters ----

TEST_F(RegionTest, SettersKeepTheirRanges) {
  TRegion& r = World.Record(Ard, 1);
  r.SetControl(150);
  EXPECT_EQ(r.Control, 100);
  r.SetControl(-3);
  EXPECT_EQ(r.Control, 0);
  r.SetLoyalty(-5);
  EXPECT_EQ(r.Loyalty, -1);
  r.SetLoyalty(101);
  EXPECT_EQ(r.Loyalty, 100);
  r.SetAirRecoMod(-2);
  EXPECT_EQ(r.AirRecoMod, 0);
  r.SetEntrenchPts(-1);
  r.SetEntrenchPtsStruct(40);
  EXPECT_EQ(r.EntrenchPts, 0);
  EXPECT_EQ(r.EntrenchPtsStruct, 40);
}

TEST_F(RegionTest, ColonialPenetrationAndStatus) {
  TRegion& r = World.Record(Ard, 1);
  // Complete penetration makes the region fully penetrated, or national.
  r.SetColonialPen(150);
  EXPECT_EQ(r.ColonialPen, 101);
  EXPECT_EQ(r.ColStatus, 5);
  TRegion& national = World.Record(Ard, 2);
  Ard.National.insert(2);
  national.SetColonialPen(101);
  EXPECT_EQ(national.ColStatus, 6);
  // Not while the faction is being read.
  TRegion& loading = World.Record(Ard, 3);
  Ard.Loading = true;
  loading.SetColonialPen(101);
  EXPECT_EQ(loading.ColStatus, -1);
  Ard.Loading = false;

  // Leaving the fully penetrated states restarts the penetration; a colonial
  // area's capital keeps a higher minimum.
  national.SetColStatus(2);
  EXPECT_EQ(national.ColonialPen, colMinCPOtherColo);
  World.ColonialCapitals[0] = 0;
  TRegion& capital = World.Record(Ard, 0);
  capital.SetColStatus(6);
  EXPECT_EQ(capital.ColonialPen, 101);
  capital.SetColStatus(2);
  EXPECT_EQ(capital.ColonialPen, colMinCPCapitalColo);
  capital.SetColStatus(9);
  EXPECT_EQ(capital.ColStatus, 6);
  capital.SetColStatus(-7);
  EXPECT_EQ(capital.ColStatus, -3);

  // Status 6 while a turn is processed makes the region national.
  World.Processing = true;
  World.Record(Ard, 5).SetColStatus(6);
  EXPECT_EQ(Ard.National.count(5), 1u);
}

TEST_F(RegionTest, StatusChangesRebuildTheSharedState) {
  FakeFaction& vol = World.AddFaction(1000102, "Volskaya", "VOL");
  TRegion& r = World.Record(vol, 2);
  r.Control = 60;
  // Status -1 asks for no rebuild: the shared state does not know the record yet.
  r.SetColStatus(-1);
  r.SetColStatus(-2);
  EXPECT_EQ(World.Commons().GetRegionInfos(2, vol.AsFaction()), nullptr);
  r.SetColStatus(1);
  const TRegionInfos* infos = World.Commons().GetRegionInfos(2, vol.AsFaction());
  ASSERT_NE(infos, nullptr);
  EXPECT_EQ(infos->ColStatus, 1);
  EXPECT_EQ(infos->Control, 60);
  EXPECT_EQ(World.Commons().Get(2)->Owner, vol.AsFaction());
}

// ---- The {Region} block ----

TEST_F(RegionTest, BlockIsWrittenAndReadBackLineForLine) {
  TRegion& r = World.Record(Ard, 1);
  r.SetControl(64);
  r.SetAirRecoMod(2);
  r.WasBesieged = 1;
  r.AISelfVal = 12;
  r.SetLoyalty(71);
  r.ColonialPen = 30;
  r.ColStatus = 1;
  r.EntrenchPts = 4;
  r.EntrenchPtsStruct = 9;
  r.AirRecoTurn = 17;
  World.AddStructure(Ard, 1, testing::CityDef, 3, "Brennhold");
  World.AddStructure(Ard, 1, testing::FarmDef);
  TextLines block = {"left over"};
  ASSERT_TRUE(r.Serialize(block));
  ASSERT_GE(block.size(), 13u);
  // Two blanks, the key padded to 15 characters, "  = " and the value.
  const TextLines head = {"{Region}",
                          "  UID              = 1",
                          "  Control          = 64",
                          "  AirRecoMod       = 2",
                          "  WasBesieged      = 1",
                          "  AIValue          = 12",
                          "  Loyalty          = 71",
                          "  ColonialPen      = 30",
                          "  ColStatus        = 1",
                          "  EntrenchPts      = 4",
                          "  EntrenchPtsStruct  = 9",
                          "  AirRecoTurn      = 17",
                          "  {StrucList}"};
  EXPECT_EQ(TextLines(block.begin(), block.begin() + 13), head);
  EXPECT_EQ(block.back(), "{/Region}");

  FakeFaction& copyOwner = World.AddFaction(1000103, "Copy", "CPY");
  const std::unique_ptr<TRegion> read = TRegion::Create(block, copyOwner.Regions.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->UID, 1);
  EXPECT_EQ(read->Name, "Brenn");
  EXPECT_EQ(read->Control, 64);
  EXPECT_EQ(read->AISelfVal, 12);
  EXPECT_EQ(read->Loyalty, 71);
  EXPECT_EQ(read->ColonialPen, 30);
  EXPECT_EQ(read->AirRecoTurn, 17);
  ASSERT_EQ(read->Structures.Count(), 2);
  EXPECT_EQ(read->Structures.RegionUID, 1);
  EXPECT_EQ(read->Structures.Get(0)->Name, "Brennhold");
  TextLines again;
  read->Serialize(again);
  EXPECT_EQ(again, block);
}

TEST_F(RegionTest, EachValueGoesToItsOwnFieldUnderEitherLoyaltyRule) {
  TRegion& r = World.Record(Ard, 3);
  r.SetControl(40);
  r.AISelfVal = 8;
  r.SetLoyalty(55);
  TextLines withLoyalty;
  r.Serialize(withLoyalty);
  rulSimpleLoyalty = true;
  TextLines withoutLoyalty;
  r.Serialize(withoutLoyalty);
  EXPECT_EQ(withoutLoyalty.size() + 1, withLoyalty.size());
  EXPECT_EQ(withoutLoyalty[6], "  ColonialPen      = 0") << "the structure block is no longer right after AIValue";

  // Written under one rule, read under the other, and the other way round.
  for (const bool simple : {true, false}) {
    rulSimpleLoyalty = simple;
    for (const TextLines* block : {&withLoyalty, &withoutLoyalty}) {
      TRegion read(0, Ard.Regions.get());
      ASSERT_TRUE(read.UnSerialize(*block));
      EXPECT_EQ(read.Control, 40);
      EXPECT_EQ(read.AISelfVal, 8);
      EXPECT_EQ(read.Loyalty, block == &withLoyalty ? 55 : 0) << "simple " << simple;
      EXPECT_EQ(read.ColStatus, -1);
    }
  }
}

TEST_F(RegionTest, OlderBlocksWithoutTheKeptValuesStillRead) {
  const TextLines block = {"{Region}",          "  UID              = 2", "  Control          = 5",
                           "  AirRecoMod       = 0", "  WasBesieged      = 0", "  AIValue          = 12",
                           "  Loyalty          = 33", "  {StrucList}",        "    2",
                           "  {/StrucList}",     "{/Region}"};
  TRegion read(0, Ard.Regions.get());
  read.EntrenchPts = 6;
  ASSERT_TRUE(read.UnSerialize(block));
  EXPECT_EQ(read.UID, 2);
  EXPECT_EQ(read.AISelfVal, 12);
  EXPECT_EQ(read.Loyalty, 33);
  EXPECT_EQ(read.EntrenchPts, 6);
  EXPECT_EQ(read.ColStatus, -1);
  EXPECT_EQ(read.Structures.Count(), 0);
}

TEST_F(RegionTest, BadBlocksChangeNothing) {
  struct Case {
    TextLines lines;
    std::string logged;
  };
  const Case cases[] = {
      {{"{Region}"}, "Region (UID): 4 Too few entries 1"},
      {{"{Regio}", "  UID = 1", "{/Region}"}, "Region (UID): 4 Wrong start tag, found: {Regio} expected: {Region}"},
      {{"{Region}", "  UID = 1", "{/StrucList}"},
       "Region (UID): 4 Wrong end tag, found: {/StrucList} expected: {/Region}"},
      {{"{Region}", "  Control = 5", "{/Region}"}, "Region (UID): 4 Erroneous region UID, found: NULL"},
      {{"{Region}", "  UID = x", "{/Region}"}, "Region (UID): 4 Erroneous region UID, found: x"},
      {{"{Region}", "  UID = 6", "{/Region}"}, "Region (UID): 4 Erroneous region UID, found: 6"},
      {{"{Region}", "  UID = -1", "{/Region}"}, "Region (UID): 4 Erroneous region UID, found: -1"},
  };
  for (const Case& c : cases) {
    ResetLogger();
    TRegion r(4, Ard.Regions.get());
    r.Control = 9;
    EXPECT_FALSE(r.UnSerialize(c.lines));
    EXPECT_EQ(r.UID, 4);
    EXPECT_EQ(r.Control, 9);
    EXPECT_EQ(CountLogLinesFrom("TRegion.UnSerialize", c.logged), 1) << c.logged;
    // Read into a new record, such a block gives none: never a record of region 0.
    EXPECT_EQ(TRegion::Create(c.lines, Ard.Regions.get()), nullptr);
  }
}

}  // namespace
}  // namespace tolk
