// Tests of the demo scenario's region state: every block reads and writes back unchanged, and the regions have the owners the scenario gives them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "map/region_table.h"
#include "map/region_world.h"
#include "platform/files.h"

namespace tolk {
namespace {

using testing::FakeFaction;
using testing::RegionWorld;

// The top-level blocks of a tag in a file, each with its lines as written.
std::vector<TextLines> FileBlocks(const std::string& file, std::string_view tag) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(file, bytes)) << file;
  const TextLines lines = SplitTextLines(bytes);
  const std::string start = "{" + std::string(tag) + "}";
  const std::string end = "{/" + std::string(tag) + "}";
  std::vector<TextLines> blocks;
  for (const std::string& line : lines) {
    if (line == start) blocks.emplace_back();
    if (!blocks.empty() && (blocks.back().empty() || blocks.back().back() != end)) blocks.back().push_back(line);
  }
  return blocks;
}

class DemoRegionsTest : public ::testing::Test {
 protected:
  DemoRegionsTest()
      : Mod(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\"),
        World(Mod),
        Ard(World.AddFaction(1000001, "Kingdom of Ardenia", "ARD")),
        Vol(World.AddFaction(1000002, "Empire of Volskaya", "VOL")),
        Mar(World.AddFaction(1000003, "Republic of Marisca", "MAR")),
        Cmn(World.AddFaction(1000004, "Unaligned", "CMN", 2)),
        Hcl(World.AddFaction(1000005, "Hill Clans of Capoferro", "HCL", 3)) {
    Vol.DefUID = 1;
    Mar.DefUID = 2;
    Cmn.DefUID = 3;
    Hcl.DefUID = 4;
  }

  std::string Scenario(const std::string& file) const { return Mod + "Scens\\Demo\\" + file; }

  std::string Mod;
  RegionWorld World;
  FakeFaction& Ard;
  FakeFaction& Vol;
  FakeFaction& Mar;
  FakeFaction& Cmn;
  FakeFaction& Hcl;  // the hill clans, a tribe holding Capoferro
};

TEST_F(DemoRegionsTest, EveryBlockReadsAndWritesBackUnchangedWithTheScenariosOwners) {
  // The demo's tables load cleanly.
  EXPECT_EQ(testing::CountLogLines("[Error"), 0);
  EXPECT_EQ(testing::CountLogLines("[Warning"), 0);
  ResetLogger();
  const int32_t regions = RegionDefs->Count();
  ASSERT_EQ(regions, 42);

  std::map<int32_t, FakeFaction*> holder;
  for (FakeFaction* faction : {&Ard, &Vol, &Mar, &Hcl}) {
    for (const TextLines& block : FileBlocks(Scenario("Regions_" + faction->Tag + ".txt"), "Region")) {
      std::unique_ptr<TRegion> record = TRegion::Create(block, faction->Regions.get());
      ASSERT_NE(record, nullptr);
      TextLines written;
      record->Serialize(written);
      EXPECT_EQ(written, block) << faction->Tag << " " << record->Name;
      EXPECT_TRUE(holder.emplace(record->UID, faction).second) << "one home faction per region";
      // As the faction's reader does: the record read replaces any record of its region.
      if (TRegion* old = faction->Regions->Fetch(record->UID, false)) faction->Regions->Remove(old);
      faction->Regions->Add(std::move(record));
    }
  }

  const std::vector<TextLines> shared = FileBlocks(Scenario("Regions.txt"), "GlobalRegionData");
  ASSERT_EQ(static_cast<int32_t>(shared.size()), regions);
  for (int32_t uid = 0; uid < regions; ++uid) {
    ASSERT_TRUE(World.Commons().ReadSerializedRegion(shared[static_cast<size_t>(uid)]));
    TextLines written;
    World.Commons().Get(uid)->Serialize(written);
    EXPECT_EQ(written, shared[static_cast<size_t>(uid)]) << "region " << uid;
  }
  EXPECT_EQ(testing::CountLogLines("[Error"), 0);
  EXPECT_EQ(testing::CountLogLines("[Critical"), 0);

  // Every land region has its home faction for owner and legitimate owner; the seas have none.
  ASSERT_TRUE(World.Commons().BaseUpdates());
  for (int32_t uid = 0; uid < regions; ++uid) {
    const TRegionCmn& common = *World.Commons().Get(uid);
    SCOPED_TRACE(common.Name);
    const auto found = holder.find(uid);
    if (RegionDefs->IsWaterRegion(uid)) {
      EXPECT_EQ(found, holder.end());
      EXPECT_EQ(common.Owner, nullptr);
      EXPECT_EQ(common.PopTotal, 0);
      continue;
    }
    ASSERT_NE(found, holder.end());
    EXPECT_EQ(common.Owner, found->second->AsFaction());
    EXPECT_EQ(common.LegitOwner, found->second->AsFaction());
    EXPECT_GT(common.PopTotal, 0);
    EXPECT_EQ(common.Aristocrats + common.UpperClass + common.MiddleClass + common.Workers + common.Peasants +
                  common.Serviles,
              common.PopTotal);
  }
  // The capitals hold a city, a fort and a depot of their faction.
  for (const auto& [region, faction] : {std::pair{8, &Ard}, std::pair{11, &Vol}, std::pair{32, &Mar}}) {
    const TRegion& capital = *faction->Regions->Fetch(region, false);
    ASSERT_NE(capital.GetCity(), nullptr);
    EXPECT_EQ(capital.GetCity()->Name, RegionDefs->Get(region)->Name);
    EXPECT_NE(capital.GetFort(), nullptr);
    EXPECT_NE(capital.GetDepot(), nullptr);
    EXPECT_EQ(World.Commons().GetOwnerMainStruc(region), capital.GetFort());
  }
  // Both ends of each sea lane are harbours.
  for (int32_t lane = 0; lane < RegionDefs->Lanes.Count(); ++lane)
    for (const int32_t end : {RegionDefs->GetSeaLaneOrigin(lane), RegionDefs->GetSeaLaneDestination(lane)})
      EXPECT_NE(World.Commons().Get(end)->Structures.GetHarbor(), nullptr) << "lane " << lane;
}

}  // namespace
}  // namespace tolk
