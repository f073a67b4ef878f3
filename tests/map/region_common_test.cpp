// Tests of the shared region state: its table, getters and setters, the {GlobalRegionData} block and the dynamic graphics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "core/log.h"
#include "map/map_constants.h"
#include "map/region_table.h"
#include "map/region_world.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesFrom;
using testing::CountLogLinesWith;
using testing::RegionWorld;

std::vector<testing::WorldRegion> MapWithClosedRegion() {
  std::vector<testing::WorldRegion> map = testing::SmallMap();
  map.push_back({"Shut Marsh", testing::LandTerrain, {}, {}, 1});
  return map;
}

class RegionCommonTest : public ::testing::Test {
 protected:
  RegionCommonTest() : World(MapWithClosedRegion()) {}

  // A region common with every saved field set to a value of its own.
  static void Fill(TRegionCmn& c) {
    c.SetDevelopment(47);
    c.Forage = 1;
    c.Loyalty = 66;
    c.VP = 5;
    c.BlockState = 1;
    c.TransportLvl = 131;
    c.SetSupplyStock(120);
    c.SetAmmoStock(30);
    c.SetPowerStock(7);
    c.SupplyProd = -4;
    c.AmmoProd = 3;
    c.PowerProd = 2;
    c.SetMoneyProd(11);
    c.SetWSUProd(12);
    c.SetConsProd(13);
    c.CityStyle = -1;
    int32_t n = 1;
    for (int32_t* v : {&c.SupplyIn, &c.SupplyOut, &c.AmmoIn, &c.AmmoOut, &c.PowerIn, &c.PowerOut, &c.SupplyIn2,
                       &c.SupplyOut2, &c.AmmoIn2, &c.AmmoOut2, &c.PowerIn2, &c.PowerOut2})
      *v = 10 * n++;
    c.AddDynGraphic("Flag.png", "FlagSnow.png", -1, -999, -999, "A flag | with a bar", 4);
    c.AddDynGraphic("Smoke.png", "", 1, 300, 40, "", 2);
    c.PopTotal = 5300;
    c.Aristocrats = 10;
    c.UpperClass = 90;
    c.MiddleClass = 400;
    c.Workers = 1200;
    c.Peasants = 3500;
    c.Serviles = 100;
    c.Education = 35;
    c.Militancy = 20;
    c.Contentment = 61;
    c.PopBehavior = -2;
    c.Religions.Add(2, 70);
    c.Religions.Add(4, 30);
    c.Ethnics.Add(1, 100);
    c.ResSites.Add(3, 2);
    c.ResDiscovered.Add(3, 1);
    c.LegitOwnerUID = 1000101;
    c.PlannedCityName = "Nouvelle {Brenn}";
  }

  RegionWorld World;
};

// ---- The table, getters and setters ----

TEST_F(RegionCommonTest, OneRecordPerRegionAndNothingOutsideTheTable) {
  TRegionCmns& commons = World.Commons();
  ASSERT_EQ(commons.Count(), 6);
  for (int32_t i = 0; i < commons.Count(); ++i) EXPECT_EQ(commons.Get(i)->UID, i);
  EXPECT_EQ(CountLogLines("numbering discrepancies"), 0);
  EXPECT_EQ(commons.Get(6), nullptr);
  EXPECT_EQ(commons.Get(-1), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.Get", "Region common infos not found for region UID:", "6"}), 1);
  ResetLogger();
  commons.Update(9, RegionUpdateGroups);
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.Update", "Region common infos not found for region UID:", "9"}), 1);
  // While the passes are suspended nothing is rebuilt and nothing is reported.
  ResetLogger();
  commons.UpdatesSuspended = true;
  commons.Update(9, RegionUpdateGroups);
  EXPECT_EQ(CountLogLines("TRegionCmns"), 0);
}

// Fetch gives the record at the region's place; one of another UID there is
// given as it is, except in full-debug mode, where it is refused with a line.
TEST_F(RegionCommonTest, StandingRecordsMadeInTheMemoryOfFreedOnesStartAsNewRecords) {
  TRegionCmn& common = *World.Commons().Get(2);
  const auto valuesOf = [](const TRegionInfos& r) {
    return std::vector<int64_t>{r.DetectLandCache, r.DetectSeaCache, r.SupplyUsersCache,
                                reinterpret_cast<std::intptr_t>(r.Common), r.RegionUID,
                                reinterpret_cast<std::intptr_t>(r.Faction), r.Control, r.Loyalty, r.BorderKind,
                                r.ColonialPen, r.ColStatus, r.HasDecision};
  };
  const std::vector<int64_t> fresh = valuesOf(TRegionInfos(&common));
  TOwningList<TRegionInfos> infos;
  std::vector<const void*> freedBlocks;
  for (int i = 0; i < 5; ++i) {
    TRegionInfos* record = infos.Get(infos.Add(std::make_unique<TRegionInfos>(&common)));
    freedBlocks.push_back(record);
    record->DetectLandCache = 3;
    record->DetectSeaCache = 4;
    record->SupplyUsersCache = 5;
    record->RegionUID = 2;
    record->Faction = reinterpret_cast<TFaction*>(&common);
    record->Control = 80;
    record->Loyalty = 60;
    record->BorderKind = 3;
    record->ColonialPen = 20;
    record->ColStatus = 2;
    record->HasDecision = 1;
  }
  infos.Truncate(0);
  std::vector<const void*> madeBlocks;
  for (int i = 0; i < 5; ++i) {
    const TRegionInfos* record = infos.Get(infos.Add(std::make_unique<TRegionInfos>(&common)));
    EXPECT_EQ(valuesOf(*record), fresh) << i;
    madeBlocks.push_back(record);
  }
  std::sort(madeBlocks.begin(), madeBlocks.end());
  EXPECT_EQ(std::adjacent_find(madeBlocks.begin(), madeBlocks.end()), madeBlocks.end());
  if (TRegionInfos::KeepsFreedMemory()) {
    // The five records just freed give their memory to the five made next.
    std::sort(freedBlocks.begin(), freedBlocks.end());
    EXPECT_EQ(madeBlocks, freedBlocks);
  }
}

TEST_F(RegionCommonTest, FetchRefusesARecordOfAnotherUIDOnlyInFullDebugMode) {
  TRegionCmns& commons = World.Commons();
  TRegionCmn* const moved = commons.Get(2);
  moved->UID = 7;
  const bool savedFullDebug = FullDebug;
  for (const bool fullDebug : {false, true}) {
    SCOPED_TRACE(fullDebug);
    FullDebug = fullDebug;
    ResetLogger();
    for (int32_t uid = 0; uid < commons.Count(); ++uid)
      if (uid != 2) {
        EXPECT_EQ(commons.Fetch(uid), commons.Get(uid)) << uid;
      }
    EXPECT_EQ(commons.Fetch(6), nullptr);
    EXPECT_EQ(CountLogLinesWith({"TRegionCmns.Get", "Region common infos not found for region UID:", "6"}), 1);
    EXPECT_EQ(commons.Fetch(2), fullDebug ? nullptr : moved);
    EXPECT_EQ(CountLogLinesWith({"TRegionCmns.Fetch", "Erroneous logic, please verify."}), fullDebug ? 1 : 0);
  }
  FullDebug = savedFullDebug;
  moved->UID = 2;
}

TEST_F(RegionCommonTest, DevelopmentLoyaltyAndStocks) {
  TRegionCmn& c = *World.Commons().Get(1);
  c.SetDevelopment(100);
  EXPECT_EQ(c.Development, 100);
  EXPECT_EQ(c.DevLevel, 4);
  EXPECT_EQ(c.GetDevLevel(), 3);
  EXPECT_EQ(c.DevLevel, 3);
  c.SetDevLevel(7);
  EXPECT_EQ(c.DevLevel, 3);
  EXPECT_EQ(c.Development, 80);
  // The level follows the development as stored, never below 0.
  c.SetDevelopment(-30);
  EXPECT_EQ(c.Development, 0);
  EXPECT_EQ(c.DevLevel, 0);
  c.SetDevelopment(160);
  EXPECT_EQ(c.DevLevel, 4);

  c.Loyalty = 140;
  EXPECT_EQ(c.GetLoyalty(), 100);
  EXPECT_EQ(c.Loyalty, 100);
  c.SetLoyalty(-9);
  EXPECT_EQ(c.Loyalty, -1);
  c.SetSupplyStock(-5);
  c.SetConsProd(-1);
  EXPECT_EQ(c.SupplyStock, 0);
  EXPECT_EQ(c.ConsProd, 0);
}

// ---- The {GlobalRegionData} block ----

TEST_F(RegionCommonTest, BlockIsWrittenAndReadBackLineForLineWithEverythingTheGameNeeds) {
  TRegionCmn& c = *World.Commons().Get(1);
  Fill(c);
  TextLines block = {"left over"};
  ASSERT_TRUE(c.Serialize(block));
  const TextLines head = {"{GlobalRegionData}", "UID=1", "Development=47", "Forage=1", "Loyalty=66", "VP=5",
                          "BlockState=1", "TransportLvl=131", "SupplyStock=120", "AmmoStock=30", "PowerStock=7",
                          "SupplyProd=-4", "AmmoProd=3", "PowerProd=2", "MoneyProd=11", "WSUProd=12",
                          "ConsProd=13", "CityStyle=-1", "SupplyFlow=10|20|30|40|50|60|70|80|90|100|110|120"};
  ASSERT_GT(block.size(), head.size() + 1);
  EXPECT_EQ(TextLines(block.begin(), block.begin() + static_cast<long>(head.size())), head);
  // The entries keep their order; a bar in a tooltip is escaped, never a field separator.
  EXPECT_EQ(block[19],
            "DynGraphics=Flag.png|FlagSnow.png|-1|-999|-999|A flag %7C with a bar|4|PH1|PH2|PH3|PH4|PH5\xA7"
            "Smoke.png||1|300|40||2|PH1|PH2|PH3|PH4|PH5\xA7");
  EXPECT_EQ(block.back(), "{/GlobalRegionData}");

  World.RebuildCommons();
  TRegionCmn& read = *World.Commons().Get(1);
  ASSERT_TRUE(World.Commons().ReadSerializedRegion(block));
  TextLines again;
  read.Serialize(again);
  EXPECT_EQ(again, block);
  EXPECT_EQ(read.Development, 47);
  EXPECT_EQ(read.DevLevel, 1);
  EXPECT_EQ(read.SupplyOut2, 80);
  EXPECT_EQ(read.PopTotal, 5300);
  EXPECT_EQ(read.Peasants, 3500);
  EXPECT_EQ(read.Contentment, 61);
  EXPECT_EQ(read.PopBehavior, -2);
  EXPECT_EQ(read.Religions.GetValue(4), 30);
  EXPECT_EQ(read.Ethnics.GetValue(1), 100);
  EXPECT_EQ(read.ResSites.GetValue(3), 2);
  EXPECT_EQ(read.ResDiscovered.GetValue(3), 1);
  EXPECT_EQ(read.LegitOwnerUID, 1000101);
  EXPECT_EQ(read.PlannedCityName, "Nouvelle {Brenn}");
  ASSERT_EQ(read.DynTooltip.size(), 2u);
  EXPECT_EQ(read.DynTooltip[0], "A flag | with a bar");
  EXPECT_EQ(read.DynImage[1], "Smoke.png");
  EXPECT_EQ(CountLogLines("TRegionCmn"), 0);
}

TEST_F(RegionCommonTest, OlderBlocksReadAsBeforeAndOddLinesAreHandled) {
  TRegionCmn& c = *World.Commons().Get(2);
  c.PopTotal = 900;
  c.SupplyIn = 4;
  const TextLines older = {"{GlobalRegionData}", "UID=2",         "Development=60", "Forage=0",      "Loyalty=-1",
                           "VP=3",              "BlockState=0",  "TransportLvl=2", "SupplyStock=9", "AmmoStock=0",
                           "PowerStock=0",      "SupplyProd=1",  "AmmoProd=0",     "PowerProd=0",   "MoneyProd=0",
                           "WSUProd=0",         "ConsProd=0",    "CityStyle=3",    "SupplyFlow=1|2|3|4|5|6|7|8|9|10|11",
                           "DynGraphics=NULL",  "{/GlobalRegionData}"};
  ASSERT_TRUE(c.UnSerialize(older));
  EXPECT_EQ(c.VP, 3);
  EXPECT_EQ(c.CityStyle, 3);
  EXPECT_EQ(c.SupplyIn, 4) << "eleven flow fields leave the counters alone";
  EXPECT_EQ(c.PopTotal, 900) << "a block without the population keeps it";

  // A region closed for ever reads blocked for good, whatever its line says.
  TRegionCmn& shut = *World.Commons().Get(5);
  const TextLines closed = {"{GlobalRegionData}", "UID=5", "BlockState=0", "{/GlobalRegionData}"};
  ASSERT_TRUE(shut.UnSerialize(closed));
  EXPECT_EQ(shut.BlockState, BlockClosedForGood);
}

// The flow line sets the twelve counters only when it splits into exactly
// twelve fields; a separator at its end adds none, two in a row make an empty
// field, and a field that is no number reads 0.
TEST_F(RegionCommonTest, SupplyFlowLinesSetTheCountersOnlyWithTwelveFields) {
  const struct {
    const char* flow;
    int32_t supplyIn;   // the first counter after the read; 4 when left alone
    int32_t powerOut2;  // the last counter after the read; 8 when left alone
  } cases[] = {
      {"1|2|3|4|5|6|7|8|9|10|11|12", 1, 12},
      {"1|2|3|4|5|6|7|8|9|10|11|12|", 1, 12},
      {"|2|3|4|5|6|7|8|9|10|11|12", 0, 12},
      {"1|2|3||5|6|7|8|9|10|11|x", 1, 0},
      {"1|2|3|4|5|6|7|8|9|10|11", 4, 8},
      {"1|2|3|4|5|6|7|8|9|10|11|12|13", 4, 8},
      {"1|2|3|4|5|6|7|8|9|10|11||", 1, 0},
      {"", 4, 8},
      {"|||||||||||", 4, 8},
      {"||||||||||||", 0, 0},
  };
  TRegionCmn& c = *World.Commons().Get(2);
  for (const auto& test : cases) {
    c.SupplyIn = 4;
    c.PowerOut2 = 8;
    const TextLines block = {"{GlobalRegionData}", "UID=2", std::string("SupplyFlow=") + test.flow,
                             "{/GlobalRegionData}"};
    ASSERT_TRUE(c.UnSerialize(block)) << test.flow;
    EXPECT_EQ(c.SupplyIn, test.supplyIn) << test.flow;
    EXPECT_EQ(c.PowerOut2, test.powerOut2) << test.flow;
  }
}

TEST_F(RegionCommonTest, BlocksWithABadOrUnknownUIDAreSkipped) {
  TRegionCmns& commons = World.Commons();
  Fill(*commons.Get(0));
  TextLines region0;
  commons.Get(0)->Serialize(region0);
  struct Case {
    TextLines block;
    const char* found;
  };
  const Case cases[] = {
      {{"{GlobalRegionData}", "UID=-3", "VP=99", "{/GlobalRegionData}"}, "-3"},
      {{"{GlobalRegionData}", "UID=6", "VP=99", "{/GlobalRegionData}"}, "6"},
      {{"{GlobalRegionData}", "UID=x", "VP=99", "{/GlobalRegionData}"}, "x"},
      {{"{GlobalRegionData}", "VP=99", "{/GlobalRegionData}"}, "NULL"},
  };
  for (const Case& c : cases) {
    ResetLogger();
    EXPECT_EQ(commons.GetUIDFromSerializedRegion(c.block), -1);
    // The method's name is cut to the log's source column.
    EXPECT_EQ(CountLogLinesFrom("TRegionCmns.GetUIDFromSerializedRegio",
                                std::string("Erroneous data for a Region common, UID: ") + c.found),
              1);
    EXPECT_FALSE(commons.ReadSerializedRegion(c.block));
  }
  TextLines after;
  commons.Get(0)->Serialize(after);
  EXPECT_EQ(after, region0) << "region 0 is never written over";

  // A record refuses another region's block, and a bad frame.
  ResetLogger();
  EXPECT_FALSE(commons.Get(3)->UnSerialize({"{GlobalRegionData}", "UID=2", "{/GlobalRegionData}"}));
  EXPECT_EQ(CountLogLinesFrom("TRegionCmn.UnSerialize", "Region (UID): 3 Block of another region, found: 2"), 1);
  EXPECT_FALSE(commons.Get(3)->UnSerialize({"{GlobalRegionData}"}));
  EXPECT_EQ(CountLogLinesFrom("TRegionCmn.UnSerialize", "Region (UID): 3 Too few entries 1"), 1);
  EXPECT_EQ(commons.Get(3)->UID, 3);
}

// ---- Dynamic graphics ----

TEST_F(RegionCommonTest, NullClearsTheGraphicsAndBadEntriesAreLeftOut) {
  TRegionCmn& c = *World.Commons().Get(1);
  c.AddDynGraphic("Flag.png", "", -1, 10, 20, "tip", 1);
  ASSERT_EQ(c.DynImage.size(), 1u);
  c.SetDynGraphicsText("NULL");
  EXPECT_TRUE(c.DynGraphics.empty());
  EXPECT_TRUE(c.DynImage.empty() && c.DynX.empty() && c.DynTerrain.empty() && c.DynTooltip.empty());
  EXPECT_EQ(c.GetDynGraphicsText(), "NULL");

  c.SetDynGraphicsText("a|b|1|2|3|t|4|PH1|PH2|PH3|PH4|PH5\xA7short|entry\xA7"
                       "c|d|x|5|6|u|7|PH1|PH2|PH3|PH4|PH5\xA7");
  ASSERT_EQ(c.DynGraphics.size(), 2u);
  EXPECT_EQ(c.DynImage, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(c.DynTerrain, (std::vector<int32_t>{1, 0})) << "a number that is not one reads 0";

  // Texts read from a file are kept escaped: a leading tab, lost to the
  // trimming of the saved line, would change the entry at every save.
  c.SetDynGraphicsText("\tFlag.png| x |2|3|4|a\x01" "b|5|PH1|PH2|PH3|PH4|PH5\xA7");
  ASSERT_EQ(c.DynImage.size(), 1u);
  EXPECT_EQ(c.DynImage[0], "\tFlag.png");
  EXPECT_EQ(c.DynAltImage[0], " x ");
  EXPECT_EQ(c.DynTooltip[0], "a\x01" "b");
  TextLines first, second;
  c.Serialize(first);
  TRegionCmn copy(1, &World.Commons());
  ASSERT_TRUE(copy.UnSerialize(first));
  copy.Serialize(second);
  EXPECT_EQ(second, first);
  EXPECT_EQ(copy.DynImage[0], "\tFlag.png");

  // An entry that ends with its separator keeps it, and so stays an entry of twelve fields.
  c.SetDynGraphicsText("a|b|1|2|3|t|4||||||\xA7");
  ASSERT_EQ(c.DynGraphics.size(), 1u);
  EXPECT_EQ(c.GetDynGraphicsText(), "a|b|1|2|3|t|4||||||\xA7");
}

TEST_F(RegionCommonTest, AddRemoveAndPlaceGraphics) {
  TRegionCmn& c = *World.Commons().Get(1);
  const TRegionDef& def = *RegionDefs->Get(1);  // X 100, Y 50, 80 x 60, centre (140, 90)
  c.AddDynGraphic("Flag.png", "", 7, -999, -999, "", 1);
  c.AddDynGraphic("Flag.png", "", 7, -999, -999, "", 1);
  EXPECT_EQ(c.DynGraphics.size(), 1u);
  c.AddDynGraphic("Tent.png", "", -1, -1, -999, "", 1);
  c.AddDynGraphic("Tent.png", "", -1, -999, -1, "", 1);
  c.AddDynGraphic("Tent.png", "", -1, -1, -998, "", 1);
  c.AddDynGraphic("Tent.png", "", -1, -998, -1, "", 1);
  c.AddDynGraphic("Mill.png", "", -1, 500, 7, "", 1);
  EXPECT_EQ(c.DynX, (std::vector<int32_t>{140, 120, 140, 160, 140, 500}));
  EXPECT_EQ(c.DynY, (std::vector<int32_t>{90, 90, 65, 90, 95, 7}));
  // The display box takes in the flag (30 x 20) drawn at the centre and the mill far east.
  EXPECT_EQ(def.DisplayMaxX, 500);
  EXPECT_EQ(def.DisplayMinY, 7);
  EXPECT_EQ(def.DisplayMaxY, 110);
  c.RemDynGraphic("Tent");
  EXPECT_EQ(c.DynImage, (std::vector<std::string>{"Flag.png", "Mill.png"}));
  EXPECT_EQ(def.DisplayMaxX, 500) << "the box never shrinks";
  // Only the dynamic graphic arrays are rebuilt by other flags.
  c.DynGraphics.push_back("z|z|2|1|1||0|PH1|PH2|PH3|PH4|PH5");
  c.Update(1);
  EXPECT_EQ(c.DynImage.size(), 3u);
}

}  // namespace
}  // namespace tolk
