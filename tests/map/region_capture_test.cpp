// Tests of the harbour blockade, the capture of structures with its messages, and sieges.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/random.h"
#include "definitions/terrains.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region_rule_links.h"
#include "map/region_world.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr int32_t RegionCaptureArdmoor = 0, RegionCaptureBrenn = 1, RegionCaptureGreySound = 4;
constexpr int32_t InfantryModel = 1, InfantryDef = 0;

// The small map with factions 1 (Aldor) and 2 (Belmar) at war; one
// infantry model for the stacks that need troops. The counts, hostility and
// messages of other rule families answer through the stand-ins below.
class RegionCaptureTest : public ::testing::Test {
 protected:
  RegionCaptureTest() : World(SmallMap()) {
    Aldor = &World.AddFaction(1, "Aldor", "ALD");
    Belmar = &World.AddFaction(2, "Belmar", "BEL");
    Aldor->AtWarWith = {2};
    Belmar->AtWarWith = {1};
    Models = std::make_unique<TModels>();
    auto model = std::make_unique<TModel>();
    model->UID = InfantryModel;
    model->Name = "Line infantry";
    model->Family = 21;
    model->Hits = 10;
    model->Kind = LandKind;
    Models->Add(std::make_unique<TModel>());
    Models->Get(0)->UID = 0;
    Models->Add(std::move(model));
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    auto def = std::make_unique<TUnitDef>();
    def->UID = InfantryDef;
    def->Name = "Foot";
    def->ModelTypes.Add(InfantryModel, 1);
    UnitDefs->Add(std::move(def));
    rulNationalMorale = 0;
    rulEngagementPts = 0;
    Links.FactionMessage = [this](TFaction& faction, int32_t type, const std::vector<std::string>& values) {
      Messages.push_back(FakeFaction::Of(faction).Tag + ":" + std::to_string(type));
      std::string text = Messages.back();
      for (const std::string& value : values) text += "|" + value;
      MessageValues.push_back(text);
    };
    Links.FactionIsHostileAt = [](const TFaction& f, const TFaction& other, int32_t) {
      return FakeFaction::Of(f).AtWarWith.count(FakeFaction::Of(other).UID) > 0;
    };
    Links.GroupCombatUnits = [](const TGroup& group) { return group.Count(); };
    Links.GroupCanBombard = [](const TGroup&) { return false; };
    Links.HasOpposingForces = [](int32_t, bool) { return true; };
    Links.FactionIntelGivers = [](TFaction&) { return std::vector<TFaction*>{}; };
    // The fake factions grant one another no rights.
    Links.FactionHasPassageRightIn = [](const TFaction&, const TFaction&) { return false; };
    Links.FactionHasSupplyRightIn = [](const TFaction&, const TFaction&) { return false; };
    Links.OnCaptureSupply = [](int32_t, int32_t) {};
    Links.ApplyLossEffects = [](TStructure&, TFaction*) {};
    Links.FactionObjectiveValue = [](const TFaction&, int32_t) { return 0; };
    Links.FactionHasCapital = [](const TFaction&, int32_t) { return false; };
    Links.FactionStrucProdCoeff = [](const TFaction&, const TStrucDef&) { return 100; };
    region_rule_links::SetRegionRuleLinkOverrides(&Links);
  }
  ~RegionCaptureTest() override {
    region_rule_links::SetRegionRuleLinkOverrides(nullptr);
    UnitDefs.reset();
    Models.reset();
  }

  TGroup& Stack(FakeFaction& faction, int32_t region, int32_t uid, int32_t posture, int32_t inStructure, bool troops) {
    TGroup& stack = World.AddStack(faction, region, uid, posture, inStructure);
    stack.Capacity = -1;
    if (troops) {
      TUnit* unit = stack.CreateUnit(InfantryDef, -2, 0, "_genName");
      if (unit) unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    return stack;
  }

  RegionWorld World;
  FakeFaction* Aldor = nullptr;
  FakeFaction* Belmar = nullptr;
  region_rule_links::TRegionRuleLinkOverrides Links;
  std::vector<std::string> Messages;
  // The same with their values, in the order of the message kinds' arguments.
  std::vector<std::string> MessageValues;
};

// A harbour whose only sea holds enemy naval sub-units against one allied:
// with bloMinSUToBlockade 3 it operates while the difference stays below 3.
TEST_F(RegionCaptureTest, HarbourBlockadeExample) {
  // Ships can sail the sound.
  for (auto& costs : TerrainDefs->Get(WaterTerrain)->MoveCosts) costs.fill(1);
  World.AddStructure(*Aldor, RegionCaptureBrenn, HarbourDef);
  TRegion& harbour = World.Record(*Aldor, RegionCaptureBrenn);
  bloMinSUToBlockade = 3;
  int32_t enemies = 3;
  Links.EnemyCount = [&enemies](int32_t kind, int32_t, bool subUnits, int32_t filter, int32_t region) {
    return kind == NavalKind && subUnits && filter == 257 && region == RegionCaptureGreySound ? enemies : 0;
  };
  Links.FriendlyCount = [](int32_t kind, int32_t, bool subUnits, int32_t filter, int32_t region) {
    return kind == NavalKind && subUnits && filter == 257 && region == RegionCaptureGreySound ? 1 : 0;
  };
  harbour.CalcOperatingHarbor();
  EXPECT_TRUE(harbour.HarborOperating);
  EXPECT_FALSE(harbour.IsBlockaded());
  EXPECT_FALSE(harbour.NoWaterAccess);
  enemies = 4;
  harbour.CalcOperatingHarbor();
  EXPECT_FALSE(harbour.HarborOperating);
  EXPECT_TRUE(harbour.IsBlockaded());
  // The water record's margin: 3 - one allied sub-unit.
  EXPECT_EQ(World.Record(*Aldor, RegionCaptureGreySound).GetBlockadeMargin(), 2);
}

TEST_F(RegionCaptureTest, HarbourWithoutWaterAndWithoutDockingRight) {
  World.AddStructure(*Aldor, RegionCaptureArdmoor, HarbourDef);
  TRegion& inland = World.Record(*Aldor, RegionCaptureArdmoor);
  inland.CalcOperatingHarbor();
  EXPECT_TRUE(inland.NoWaterAccess);
  EXPECT_FALSE(inland.HarborOperating);

  // Belmar may not dock in Aldor's harbour without passage or supply rights.
  World.AddStructure(*Belmar, RegionCaptureBrenn, FarmDef);
  EXPECT_EQ(World.Commons().GetDockableHarbor(Belmar->AsFaction(), RegionCaptureArdmoor), nullptr);
  EXPECT_NE(World.Commons().GetDockableHarbor(Aldor->AsFaction(), RegionCaptureArdmoor), nullptr);
  EXPECT_EQ(World.Commons().GetDockableHarbor(Aldor->AsFaction(), RegionCaptureGreySound), nullptr);
}

// The winner's weaker fort gives way to the captured one; a stronger one
// absorbs it.
TEST_F(RegionCaptureTest, CaptureReplacesAWeakerFortOrIsMergedIntoAStrongerOne) {
  struct Case {
    int32_t ownLevel, capturedLevel, expectedLevel;
    std::string message;
  };
  for (const Case& c : {Case{1, 2, 2, "ALD:14"}, Case{3, 2, 3, "ALD:15"}}) {
    RegionWorld world(SmallMap());
    FakeFaction& aldor = world.AddFaction(1, "Aldor", "ALD");
    FakeFaction& belmar = world.AddFaction(2, "Belmar", "BEL");
    aldor.AtWarWith = {2};
    belmar.AtWarWith = {1};
    world.AddStructure(aldor, RegionCaptureArdmoor, FortDef, c.ownLevel, "Old Keep");
    world.AddStructure(belmar, RegionCaptureArdmoor, FortDef, c.capturedLevel, "Bastion");
    Messages.clear();
    EXPECT_TRUE(world.Commons().TransfertStruc(aldor.AsFaction(), RegionCaptureArdmoor, false, true, -1, 3, false));
    TRegion& won = world.Record(aldor, RegionCaptureArdmoor);
    ASSERT_EQ(won.Structures.Count(), 1);
    EXPECT_EQ(won.Structures.Get(0)->Level, c.expectedLevel);
    EXPECT_EQ(won.Structures.Get(0)->FactionUID, 1);
    EXPECT_EQ(world.Record(belmar, RegionCaptureArdmoor).Structures.Count(), 0);
    EXPECT_EQ(world.Commons().GetFortLevel(RegionCaptureArdmoor), c.expectedLevel);
    EXPECT_EQ(Messages, (std::vector<std::string>{"BEL:16", c.message}));
  }
}

TEST_F(RegionCaptureTest, CaptureWithoutRivalAndScorchedVillage) {
  World.AddStructure(*Belmar, RegionCaptureArdmoor, DepotDef, 2, "Stores");
  World.AddStructure(*Belmar, RegionCaptureArdmoor, CityDef, 1, "Hamlet");
  Links.FactionVillageBurnChance = [](const TFaction&) { return 100; };
  Links.FactionDepotBurnChance = [](const TFaction&) { return 0; };
  Links.FactionFortBurnChance = [](const TFaction&) { return 0; };
  SetRandSeed(7);
  EXPECT_TRUE(World.Commons().TransfertStruc(Aldor->AsFaction(), RegionCaptureArdmoor, false, true, -1, 1, false));
  TRegion& won = World.Record(*Aldor, RegionCaptureArdmoor);
  ASSERT_EQ(won.Structures.Count(), 1);
  EXPECT_TRUE(won.Structures.Get(0)->IsDepot());
  EXPECT_EQ(World.Commons().GetCity(RegionCaptureArdmoor), nullptr);
  EXPECT_EQ(Messages, (std::vector<std::string>{"BEL:16", "ALD:13", "BEL:16", "ALD:80"}));
  // Region, the other faction, the day and the structure; the destroyed one
  // names its former owner as the second name.
  const std::string region = std::to_string(RegionCaptureArdmoor);
  EXPECT_EQ(MessageValues, (std::vector<std::string>{"BEL:16|" + region + "|1|1|Stores", "ALD:13|" + region + "|2|1|Stores",
                                                      "BEL:16|" + region + "|1|1|Hamlet",
                                                      "ALD:80|" + region + "|" + map_links::FactionName(*Belmar->AsFaction()) + "|1|Hamlet"}));
  // Nothing is left to take.
  Messages.clear();
  EXPECT_FALSE(World.Commons().TransfertStruc(Aldor->AsFaction(), RegionCaptureArdmoor, false, true, -1, 1, false));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(RegionCaptureTest, SiegeTestStateAndParties) {
  TStructure& fort = World.AddStructure(*Aldor, RegionCaptureArdmoor, FortDef, 3, "Keep");
  TGroup& garrison = Stack(*Aldor, RegionCaptureArdmoor, 11, 1, 1, true);
  TRegion& held = World.Record(*Aldor, RegionCaptureArdmoor);
  EXPECT_FALSE(held.IsBesieged(false, false));
  TGroup& besieger = Stack(*Belmar, RegionCaptureArdmoor, 21, 0, 0, true);
  World.Commons().Update(RegionCaptureArdmoor, 4);
  EXPECT_TRUE(held.IsBesieged(false, false));
  held.UpdateSiege();
  EXPECT_TRUE(held.Besieged);
  EXPECT_EQ(World.Commons().GetSiegeState(RegionCaptureArdmoor), 1);
  fort.Damage = 1;
  EXPECT_EQ(World.Commons().GetSiegeState(RegionCaptureArdmoor), 2);
  fort.Damage = 3;
  EXPECT_EQ(World.Commons().GetSiegeState(RegionCaptureArdmoor), 3);

  std::vector<TGroup*> besiegers, besieged;
  EXPECT_TRUE(World.Commons().GetSiegeParties(RegionCaptureArdmoor, besiegers, besieged));
  EXPECT_EQ(besiegers, std::vector<TGroup*>{&besieger});
  EXPECT_EQ(besieged, std::vector<TGroup*>{&garrison});

  // An own offensive stack in the field lifts the siege, unless it is ignored.
  TGroup& field = Stack(*Aldor, RegionCaptureArdmoor, 12, 0, 0, true);
  World.Commons().Update(RegionCaptureArdmoor, 4);
  EXPECT_FALSE(held.IsBesieged(false, false));
  EXPECT_TRUE(held.IsBesieged(false, true));
  EXPECT_FALSE(World.Commons().GetSiegeParties(RegionCaptureArdmoor, besiegers, besieged));
  EXPECT_TRUE(besiegers.empty());
  EXPECT_TRUE(besieged.empty());
  field.Posture = 2;
  EXPECT_TRUE(held.IsBesieged(false, false));
}

TEST_F(RegionCaptureTest, LoyaltySiegeWithoutEnemies) {
  World.AddStructure(*Aldor, RegionCaptureArdmoor, FortDef, 1, "Keep");
  TRegion& held = World.Record(*Aldor, RegionCaptureArdmoor);
  Stack(*Aldor, RegionCaptureArdmoor, 11, 2, 0, true);
  World.Commons().Update(RegionCaptureArdmoor, 4);
  Links.FriendlyCount = [](int32_t, int32_t, bool, int32_t, int32_t) { return 0; };
  held.SetLoyalty(50);
  EXPECT_FALSE(held.IsBesieged(false, false));
  EXPECT_EQ(held.IsBesieged(true, false), held.GetCurrentLoyalty() < 51);
}

TEST_F(RegionCaptureTest, LandDetectionFromControlAndLoyalty) {
  TRegion& record = World.Record(*Aldor, RegionCaptureArdmoor);
  record.SetControl(40);
  record.SetLoyalty(0);
  EXPECT_EQ(record.GetDetectValue(0, false), record.GetCurrentLoyalty() >= 51 ? 2 : 0);
  record.SetControl(60);
  EXPECT_EQ(record.GetDetectValue(0, false), 2);
  EXPECT_EQ(record.GetDetectValue(2, false), 0);
  EXPECT_EQ(record.GetDetectValue(1, false), 0);
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

// In a land region with a structure but no harbour and no water next to it,
// the ejection removes every empty stack, forced (an empty fleet counts as an
// empty stack first); without any structure nothing is touched.
TEST_F(RegionCaptureTest, EmptyStacksInALandlockedRegionAreRemoved) {
  std::vector<std::pair<int32_t, bool>> killed;
  Links.FactionKillGroup = [&killed](TFaction&, TGroup& group, bool forced) {
    killed.push_back({group.UID, forced});
  };
  TGroup& fleet = World.AddStack(*Aldor, RegionCaptureArdmoor, 30);
  fleet.KindCache = NavalKind;
  TRegion& record = World.Record(*Aldor, RegionCaptureArdmoor);
  World.Commons().Update(RegionCaptureArdmoor, 4);
  EXPECT_FALSE(record.CheckEjectFleets(false));
  EXPECT_TRUE(killed.empty());

  World.AddStructure(*Aldor, RegionCaptureArdmoor, FortDef, 1, "Keep");
  TGroup& empty = Stack(*Aldor, RegionCaptureArdmoor, 31, 1, 0, false);
  empty.KindCache = LandKind;
  World.Commons().Update(RegionCaptureArdmoor, 4);
  EXPECT_FALSE(record.CheckEjectFleets(false));  // no fleet with ships was there to handle
  EXPECT_EQ(killed, (std::vector<std::pair<int32_t, bool>>{{31, true}, {30, true}}));
  EXPECT_TRUE(Messages.empty());
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

// A fleet taken in a port that is not its own: the captor's faction is told
// where, by the region's UID (a stack's UID would name no region).
TEST_F(RegionCaptureTest, AFleetTakenInAnEnemyPortIsToldByItsRegion) {
  Links.GroupSplitNavFromLand = [](TGroup&) {};
  Links.FactionKillGroup = [](TFaction&, TGroup&, bool) {};
  // Ships can sail the sound next to the port.
  for (auto& costs : TerrainDefs->Get(WaterTerrain)->MoveCosts) costs.fill(1);
  World.AddStructure(*Belmar, RegionCaptureBrenn, FortDef, 1, "Keep");
  TGroup& fleet = World.AddStack(*Aldor, RegionCaptureBrenn, 40);
  fleet.KindCache = NavalKind;
  Stack(*Belmar, RegionCaptureBrenn, 41, 1, 0, true);
  World.Commons().Update(RegionCaptureBrenn, 4);
  TRegion& record = World.Record(*Aldor, RegionCaptureBrenn);
  EXPECT_TRUE(record.CheckEjectFleets(true));
  EXPECT_EQ(MessageValues, (std::vector<std::string>{"BEL:8|1|" + std::to_string(RegionCaptureBrenn)}));
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

// A record without stacks has no fleet to eject, capture or lose, wherever it
// stands and whether or not fleets may be taken: nothing is told or removed.
// The same record with a stack in it is handled.
TEST_F(RegionCaptureTest, ARecordWithoutStacksHasNoFleetToHandle) {
  std::vector<int32_t> killed;
  Links.FactionKillGroup = [&killed](TFaction&, TGroup& group, bool) { killed.push_back(group.UID); };
  Links.GroupSplitNavFromLand = [](TGroup&) {};
  for (auto& costs : TerrainDefs->Get(WaterTerrain)->MoveCosts) costs.fill(1);
  // A landlocked region with a keep, where a stack would be removed, and an
  // enemy port with a stack of its owner, where a fleet would be taken.
  World.AddStructure(*Aldor, RegionCaptureArdmoor, FortDef, 1, "Keep");
  World.AddStructure(*Belmar, RegionCaptureBrenn, FortDef, 1, "Keep");
  Stack(*Belmar, RegionCaptureBrenn, 51, 1, 0, true);
  struct Case {
    int32_t region;
    int32_t stackUID;
    bool handledWithStack;
    std::vector<int32_t> killedWithStack;
    std::vector<std::string> messagesWithStack;
  };
  const Case cases[] = {
      {RegionCaptureArdmoor, 52, false, {52}, {}},
      {RegionCaptureBrenn, 53, true, {}, {"BEL:8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    killed.clear();
    Messages.clear();
    World.Commons().Update(c.region, 4);
    TRegion& record = World.Record(*Aldor, c.region);
    ASSERT_TRUE(record.Groups.empty());
    const int linesBefore = CountLogLines("");
    for (const bool capture : {false, true}) EXPECT_FALSE(record.CheckEjectFleets(capture)) << capture;
    EXPECT_TRUE(killed.empty());
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(CountLogLines(""), linesBefore);
    TGroup& fleet = World.AddStack(*Aldor, c.region, c.stackUID);
    fleet.KindCache = NavalKind;
    World.Commons().Update(c.region, 4);
    EXPECT_EQ(record.CheckEjectFleets(true), c.handledWithStack);
    EXPECT_EQ(killed, c.killedWithStack);
    EXPECT_EQ(Messages, c.messagesWithStack);
  }
}

}  // namespace
}  // namespace tolk::testing
