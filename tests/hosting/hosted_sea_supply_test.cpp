// A hosted turn of the demo game under the supply rules, seen from the supply that moves and the supply that is
// missed: Ardenia's capital sends along its network to the depot of Vessaval, two regions away; its naval pool on
// the Aldric Roads carries stocks by sea from Port-Aldric to the new quay of Saint-Lienne, which has none; and the
// Ardenian columns strayed into Boscarino, far from any stock they may draw on, take hits and are reported as partly
// supplied, out of supply, or lost. One turn is hosted for all the checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/uids.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_script_fixture.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// Regions of the demo map.
struct SeaSupplyRegion {
  static constexpr int32_t AldricRoads = 7, Ardenbourg = 8, PortAldric = 15, Vessaval = 17, SaintLienne = 22,
                           Boscarino = 26;
};

// The kinds of the messages that tell how a stack fared without supply.
struct SeaSupplyMessage {
  static constexpr int32_t PartlySupplied = 33, OutOfSupply = 34, LostForWantOfSupply = 35;
};

// The Ardenian columns of the demo's "Stranded Columns" event in Boscarino, a Marisc region without a structure:
// none of them may draw on a stock there or next door, and Ardenia's own control there is 0, so none forages.
constexpr const char* LostColumn = "ARD Lost Column";              // one regiment
constexpr const char* ForlornHope = "ARD Forlorn Hope";            // one regiment at a tenth of its hits
constexpr const char* StrandedColumn = "ARD Stranded Column";      // a line brigade and a regiment of rear guard
constexpr const char* LostRegiment = "Lost Line Regiment";
constexpr const char* ForlornRegiment = "Forlorn Line Regiment";
constexpr const char* RearGuard = "Stranded Rear Guard";

// Ardenia's general headquarters, and the leader ability by which a commander takes allied troops under his orders.
constexpr int32_t SeaSupplyArmyOfTheMarches = 1001001, SeaSupplyLeaderScope = 3, SeaSupplyAlliedCommandKind = 13;

// Ardenia's line brigade definition: three regiments of the line and a company of chasseurs.
constexpr int32_t SeaSupplyLineBrigadeDef = 4;

// A unit of a column: its name, its elements from the definition (-1 all) and its hits in percent.
struct SeaSupplyColumnUnit {
  const char* name;
  int32_t elements, hitsPct;
};

// The sum over all regions of one flow counter.
template <typename Counter>
int64_t SeaSupplyTotal(TRegionCmns& commons, Counter counter) {
  int64_t total = 0;
  for (int32_t uid = 0; uid < commons.Count(); ++uid) total += counter(*commons.Get(uid));
  return total;
}

class HostedSeaSupplyTest : public testing::HostedScriptTest {
 protected:
  // The copy of the demo game with what the demo's "Stranded Columns" event raises at the end of the first turn
  // raised before it, so that one turn shows it: the quay of Saint-Lienne and the three columns in Boscarino. The
  // columns have eaten their wagons empty, as weeks cut off would leave them (the event's units start with full
  // stores): the Lost Column and the Forlorn Hope whole; of the Stranded Column, the brigade keeps one day's
  // rations, as much as it eats, so that it has nothing to share with its rear guard, which has none.
  //
  // The quay is opened in the host file; the columns are raised in the host file and in Ardenia's turn file alike,
  // with the same UIDs, since Ardenia's orders come from its turn file and a stack they lack would not be Ardenia's
  // when the turn is hosted.
  void CopyDemoGameWithColumnsCutOff() {
    ResetGameFactions();
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    std::vector<int32_t> hostUIDs;
    ASSERT_NO_FATAL_FAILURE(RaiseTheColumns(testing::DemoTurnFile, DataTypeTurn));
    hostUIDs.swap(stackUIDs);
    ASSERT_NO_FATAL_FAILURE(RaiseTheColumns(testing::DemoHostFile, DataTypeHost));
    ASSERT_EQ(hostUIDs, stackUIDs);
  }

  void RaiseTheColumns(const std::string& file, int32_t dataType) {
    ResetUIDCounters();
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(file), lines));
    TGameSim& sim = CreateGameSim();
    sim.DataType = dataType;
    sim.GameFile = Saved(file);
    ASSERT_TRUE(sim.UnSerialize(lines));
    TFaction& ardenia = *sim.FindFactionByTag("ARD");

    TRegion* boscarino = ardenia.Regions->Fetch(SeaSupplyRegion::Boscarino, true);
    const auto raise = [&](const char* name, std::initializer_list<SeaSupplyColumnUnit> units) {
      TGroup* stack = ardenia.CreateGroup(boscarino, -2, psDefensive, false, 0, 0, name);
      ASSERT_NE(stack, nullptr) << name;
      for (const SeaSupplyColumnUnit& u : units) {
        TUnit* unit = stack->CreateUnit(SeaSupplyLineBrigadeDef, -2, 4, u.name);
        ASSERT_NE(unit, nullptr) << u.name;
        ASSERT_TRUE(unit->CreateSubUnitsFromDef(u.elements, u.hitsPct, 100, 0)) << u.name;
        for (int32_t s = 0; s < unit->Count(); ++s) unit->GetSubUnit(s)->Supply = 0;
      }
      stack->Update(3);
      stackUIDs.push_back(stack->UID);
    };
    ASSERT_NO_FATAL_FAILURE(raise(LostColumn, {{LostRegiment, 1, 100}}));
    ASSERT_NO_FATAL_FAILURE(raise(ForlornHope, {{ForlornRegiment, 1, 10}}));
    ASSERT_NO_FATAL_FAILURE(raise(StrandedColumn, {{RearGuard, 1, 100}, {"Stranded Line Brigade", -1, 100}}));
    // The brigade, the stronger unit, heads the stack, and the stack is reported by its first unit.
    TGroup& stranded = *ardenia.GetGroupByUID(stackUIDs[2], false);
    ASSERT_EQ(stranded.Count(), 2);
    TUnit& brigade = *stranded.GetUnit(0);
    ASSERT_NE(brigade.GetName(), RearGuard);
    for (int32_t s = 0; s < brigade.Count(); ++s) brigade.GetSubUnit(s)->Supply = brigade.GetSubUnit(s)->GetSupplyUsage();
    ASSERT_EQ(brigade.GetSupExcess(0, true), 0);
    // The Forlorn Hope's men are down to their last hit.
    const TUnit& forlorn = *ardenia.GetGroupByUID(stackUIDs[1], false)->GetUnit(0);
    for (int32_t s = 0; s < forlorn.Count(); ++s) ASSERT_EQ(forlorn.GetSubUnit(s)->Hits, 1);
    // The quay last, so that the columns take the same UIDs in both files.
    if (dataType == DataTypeHost) {
      ASSERT_NO_FATAL_FAILURE(OpenTheQuay(sim, ardenia));
    }

    TextLines written;
    EXPECT_TRUE(sim.Serialize(written));
    EXPECT_TRUE(SaveGameFileLines(Saved(file), written, false));
    FreeGameSim();
  }

  // Ardenia's quay of level 1 at Saint-Lienne, on the Lienne Bight.
  static void OpenTheQuay(TGameSim& sim, TFaction& ardenia) {
    const TStrucDef* harbour = nullptr;
    for (int32_t i = 0; i < StrucDefs->Count() && !harbour; ++i)
      if (StrucDefs->Get(i)->Kind == skHarbor) harbour = StrucDefs->Get(i);
    ASSERT_NE(harbour, nullptr);
    TRegion& record = *ardenia.Regions->Fetch(SeaSupplyRegion::SaintLienne, true);
    ASSERT_EQ(sim.RegionCmns->GetHarbor(record.UID), nullptr);
    TStructureStruc rec;
    InitStructureStruc(rec, harbour->UID, ardenia.UID);
    rec.Level = 1;
    rec.Name = "Saint-Lienne Quay";
    record.AddStruc(TStructure::Create(&record.Structures, rec));
    sim.RegionCmns->Update(record.UID, RegionUpdateStructures);
    TRegionCmn& common = *sim.RegionCmns->Get(record.UID);
    for (int32_t i = 0; i < common.Structures.Count(); ++i) common.Structures.Get(i)->SetActive(true);
    ASSERT_NE(sim.RegionCmns->GetHarbor(record.UID), nullptr);
  }

  void HostTheTurn() {
    ASSERT_EQ(rulSupply, 2) << "the mod's rules";
    ASSERT_NO_FATAL_FAILURE(CopyDemoGameWithColumnsCutOff());
    ResetLogger();
    ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  }

  // The Ardenian messages of one kind about Boscarino, by the name they carry.
  static std::vector<std::string> BoscarinoMessages(const TFaction& ardenia, int32_t kind) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < ardenia.Events->Count(); ++i) {
      const TGameEvent& event = *ardenia.Events->GetEvent(i);
      if (event.EventType == kind && event.RegionUID == SeaSupplyRegion::Boscarino) names.push_back(event.Name1);
    }
    return names;
  }

  // The units named in Ardenia's messages of hits taken for want of supply, in Boscarino.
  static std::vector<std::string> UnitsHitForWantOfSupply(const TFaction& ardenia) {
    std::vector<std::string> units;
    for (int32_t i = 0; i < ardenia.Events->Count(); ++i) {
      const TGameEvent& event = *ardenia.Events->GetEvent(i);
      if (event.Title == "strUnSupplyHits" && event.RegionUID == SeaSupplyRegion::Boscarino) {
        units.push_back(event.Param1);
        EXPECT_GT(std::stoi(event.Param2), 0) << event.Param1;
      }
    }
    return units;
  }

  // Ardenia's capital sends along its network to Vessaval; Port-Aldric sends by sea to Saint-Lienne; every flow
  // sent is received.
  void CheckTheFlows(TGameSim& sim);
  // Each column in Boscarino is reported by the state it is left in, and its unsupplied units take hits.
  void CheckTheColumns(TGameSim& sim);

  // What the demo's event leaves at the end of the turn: one quay at Saint-Lienne, and its own three columns in
  // Boscarino beside those raised here.
  void CheckTheEvent(TGameSim& sim);

  // The UIDs of the Lost Column, the Forlorn Hope and the Stranded Column.
  std::vector<int32_t> stackUIDs;
};

// One hosted turn serves both the flows and the columns.
TEST_F(HostedSeaSupplyTest, SupplyMovesByLandAndSeaAndTheColumnsCutOffFromItWasteAway) {
  ASSERT_NO_FATAL_FAILURE(HostTheTurn());
  EXPECT_EQ(CountLogLinesWith({"Exception caught:"}), 0);
  EXPECT_EQ(CountLogLinesWith({"Erroneous logic"}), 0);
  EXPECT_EQ(CountLogLinesWith({"Ending MakeSupplyDistribution"}), 1);
  ASSERT_EQ(stackUIDs.size(), 3u);
  // At the end of the turn the demo's own event opens the quay (there already, here) and raises its columns, built
  // by the script without an error.
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  EXPECT_NE(report.find("Stranded Line Brigade created in group ARD Stranded Column"), std::string::npos) << report;
  InspectHostFile([&](TGameSim& sim) {
    {
      SCOPED_TRACE("the demo's event");
      CheckTheEvent(sim);
    }
    {
      // Ardenia's marshal may take allied troops left without a commander in his region under his orders.
      SCOPED_TRACE("the demo's marshal");
      const TGroup* army = sim.FindFactionByTag("ARD")->GetGroupByUID(SeaSupplyArmyOfTheMarches, true);
      ASSERT_NE(army, nullptr);
      ASSERT_NE(army->GetLeader(), nullptr);
      EXPECT_NE(army->GetLeader()->GetBestAbility(SeaSupplyLeaderScope, SeaSupplyAlliedCommandKind), nullptr);
    }
    {
      SCOPED_TRACE("the flows");
      CheckTheFlows(sim);
    }
    {
      SCOPED_TRACE("the columns");
      CheckTheColumns(sim);
    }
  });
}

void HostedSeaSupplyTest::CheckTheEvent(TGameSim& sim) {
  const TRegionCmn& quay = *sim.RegionCmns->Get(SeaSupplyRegion::SaintLienne);
  ASSERT_EQ(quay.Structures.Count(), 1);
  EXPECT_NE(sim.RegionCmns->GetHarbor(SeaSupplyRegion::SaintLienne), nullptr);
  EXPECT_EQ(sim.RegionCmns->GetStrucOwner(SeaSupplyRegion::SaintLienne), sim.FindFactionByTag("ARD"));
  int32_t raised = 0;
  for (const TGroup* stack : sim.FindFactionByTag("ARD")->Groups())
    if (stack->StartSubSpace == SeaSupplyRegion::Boscarino &&
        std::find(stackUIDs.begin(), stackUIDs.end(), stack->UID) == stackUIDs.end())
      ++raised;
  EXPECT_EQ(raised, 3);
}

void HostedSeaSupplyTest::CheckTheFlows(TGameSim& sim) {
  {
    TRegionCmns& commons = *sim.RegionCmns;
    // Along the network: Vessaval's depot is not next to the capital, yet what the capital sends reaches it.
    for (const auto& link : RegionDefs->Get(SeaSupplyRegion::Vessaval)->Links)
      ASSERT_NE(link->RegionUID, SeaSupplyRegion::Ardenbourg);
    EXPECT_GT(commons.Get(SeaSupplyRegion::Ardenbourg)->SupplyOut, 0);
    EXPECT_GT(commons.Get(SeaSupplyRegion::Vessaval)->SupplyIn, 0);
    EXPECT_GT(commons.Get(SeaSupplyRegion::Vessaval)->AmmoIn, 0);

    // By sea: the quay of Saint-Lienne, with no stock and no call by land, is served from Port-Aldric's harbour.
    const TRegionCmn& quay = *commons.Get(SeaSupplyRegion::SaintLienne);
    EXPECT_GT(quay.SupplyIn2, 0);
    EXPECT_EQ(quay.SupplyIn, 0);
    EXPECT_GT(quay.SupplyStock, 0);
    EXPECT_GT(commons.Get(SeaSupplyRegion::PortAldric)->SupplyOut2, 0);

    // What leaves a region arrives in another, by land and by sea, for every kind.
    EXPECT_EQ(SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.SupplyOut; }),
              SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.SupplyIn; }));
    EXPECT_EQ(SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.AmmoOut; }),
              SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.AmmoIn; }));
    EXPECT_EQ(SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.SupplyOut2; }),
              SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.SupplyIn2; }));
    EXPECT_EQ(SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.AmmoOut2; }),
              SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.AmmoIn2; }));
    EXPECT_EQ(SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.PowerOut2; }),
              SeaSupplyTotal(commons, [](const TRegionCmn& c) { return c.PowerIn2; }));

    // Ardenia is told how much of its pool on the Aldric Roads was used.
    const TFaction& ardenia = *sim.FindFactionByTag("ARD");
    int32_t told = 0;
    for (int32_t i = 0; i < ardenia.Events->Count(); ++i) {
      const TGameEvent& event = *ardenia.Events->GetEvent(i);
      if (event.Title != "strNPSUsed") continue;
      ++told;
      EXPECT_EQ(event.RegionUID, SeaSupplyRegion::AldricRoads);
      EXPECT_LT(std::stoi(event.Param2), std::stoi(event.Param3));
    }
    EXPECT_EQ(told, 1);
  }
}

void HostedSeaSupplyTest::CheckTheColumns(TGameSim& sim) {
  {
    TFaction& ardenia = *sim.FindFactionByTag("ARD");
    // Each column is reported once, by the state it is left in.
    EXPECT_EQ(BoscarinoMessages(ardenia, SeaSupplyMessage::PartlySupplied), std::vector<std::string>{StrandedColumn});
    EXPECT_EQ(BoscarinoMessages(ardenia, SeaSupplyMessage::OutOfSupply), std::vector<std::string>{LostColumn});
    EXPECT_EQ(BoscarinoMessages(ardenia, SeaSupplyMessage::LostForWantOfSupply), std::vector<std::string>{ForlornHope});
    // The units without supply take hits and are told of; the brigade that ate its last rations takes none.
    std::vector<std::string> hit = UnitsHitForWantOfSupply(ardenia);
    std::sort(hit.begin(), hit.end());
    EXPECT_EQ(hit, (std::vector<std::string>{ForlornRegiment, LostRegiment, RearGuard}));

    // The Forlorn Hope is gone; the other two stand, the Stranded Column still headed by its supplied brigade.
    EXPECT_EQ(ardenia.GetGroupByUID(stackUIDs[1], true), nullptr);
    const TGroup* lost = ardenia.GetGroupByUID(stackUIDs[0], true);
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->GetUnit(0)->IsSupplied());
    const TGroup* stranded = ardenia.GetGroupByUID(stackUIDs[2], true);
    ASSERT_NE(stranded, nullptr);
    ASSERT_EQ(stranded->Count(), 2);
    for (int32_t u = 0; u < stranded->Count(); ++u) {
      TUnit& unit = *stranded->GetUnit(u);
      SCOPED_TRACE(unit.GetName());
      EXPECT_EQ(unit.IsSupplied(), unit.GetName() != RearGuard);
    }
  }
}

}  // namespace
}  // namespace tolk
