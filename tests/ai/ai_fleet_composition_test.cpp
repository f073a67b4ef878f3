// Fleet composition on the demo world: which fleets merge, which ships leave for a riverine fleet, when transports,
// damaged ships and a second combat fleet are split off, that every stack made or freed keeps the faction's and
// regions' lists and the UID index right, and the naval superiority answer for each percentage asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include <set>

#include "ai/ai_agendas.h"
#include "ai/ai_world_fixture.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

// Ardenian unit definitions and models of the demo mod.
constexpr int32_t FleetsAdmiral = 2;      // Kervadec, a leader of fleets
constexpr int32_t FleetsSail = 9;         // two ships of the line, move type 7 (model 21)
constexpr int32_t FleetsSteam = 10;       // two light warships (family 93), move type 7 (model 22)
constexpr int32_t FleetsTransport = 11;   // two transports, commerce ships (model 23)
constexpr int32_t FleetsSteamModel = 22;
constexpr int32_t FleetsTransportModel = 23;
// Port-Aldric, Ardenia's harbour: a land region of the western theatre whose adjacent waters are Corlay Bight,
// the Aldric Roads and Lienne Bight, all coastal waters of the naval theatre.
constexpr int32_t FleetsPort = 15;
constexpr int32_t FleetsWaters[] = {14, 7, 21};
constexpr int32_t FleetsWestern = 11;
constexpr int32_t FleetsSeas = 14;
constexpr int32_t FleetsRiverTerrain = 4;
constexpr int32_t FleetsClearTerrain = 0;
constexpr int32_t FleetsRoads = 7;        // the Aldric Roads, coastal waters off Port-Aldric
constexpr int32_t FleetsGulf = 0;         // the Gulf of Vaux, where Volskaya's home fleet lies
constexpr int32_t FleetsLightBattalion = 5;
constexpr int32_t FleetsVolFrigates = 21;  // Volskaya's sail frigates

}  // namespace

class FleetCompositionTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    ASSERT_TRUE(Ard->AIInitTheaters());
    ASSERT_NE(Ard->GetTheaterOfRegion(FleetsPort), nullptr);
    savedCombo_ = aiCMN_NavComboTransports;
    savedFoW_ = FoWActivated;
    savedSteamMoveType_ = Models->Get(FleetsSteamModel)->MoveType;
    savedSteamHits_ = Models->Get(FleetsSteamModel)->Hits;
    savedTransportMoveType_ = Models->Get(FleetsTransportModel)->MoveType;
    for (int32_t uid : FleetsWaters) savedTerrains_.push_back(RegionDefs->Get(uid)->TerrainType);
    // Each transport element carries 10, as the demo's troop-transport ability gives; the cases change it through
    // an ability of the test's own that stands in for the demo's while the test runs.
    transportAbility_.UID = 90;
    transportAbility_.Kind = 2;
    transportAbility_.Appliance = AbiApplyGroup;
    transportAbility_.Params[0] = 10;
    for (auto& held : Models->Get(FleetsTransportModel)->Abilities)
      if (held->Def && held->Def->Kind == transportAbility_.Kind) {
        demoTransportAbility_ = held->Def;
        held->Def = &transportAbility_;
      }
    if (!demoTransportAbility_) {
      auto entry = std::make_unique<TAbiModel>();
      entry->AbiUID = transportAbility_.UID;
      entry->Def = &transportAbility_;
      entry->Level = 1;
      Models->Get(FleetsTransportModel)->Abilities.push_back(std::move(entry));
    }
    for (auto& buffer : LogBuffers) buffer.clear();
  }

  void TearDown() override {
    aiCMN_NavComboTransports = savedCombo_;
    FoWActivated = savedFoW_;
    Models->Get(FleetsSteamModel)->MoveType = savedSteamMoveType_;
    Models->Get(FleetsSteamModel)->Hits = savedSteamHits_;
    Models->Get(FleetsTransportModel)->MoveType = savedTransportMoveType_;
    for (size_t i = 0; i < savedTerrains_.size(); ++i)
      RegionDefs->Get(FleetsWaters[i])->SetTerrainType(savedTerrains_[i]);
    auto& abilities = Models->Get(FleetsTransportModel)->Abilities;
    if (demoTransportAbility_) {
      for (auto& held : abilities)
        if (held->Def == &transportAbility_) held->Def = demoTransportAbility_;
    } else {
      abilities.erase(std::remove_if(abilities.begin(), abilities.end(),
                                     [&](const auto& entry) { return entry->Def == &transportAbility_; }),
                      abilities.end());
    }
  }

  // A new Ardenian fleet in the region made of new units of the definitions, in order.
  TGroup& Fleet(int32_t regionUID, std::initializer_list<int32_t> units) {
    TGroup* fleet = Ard->CreateGroup(Ard->Regions->Fetch(regionUID, true), -2, 1, false, 0, NavalKind,
                                     std::string(GeneratedNameRequest));
    EXPECT_NE(fleet, nullptr);
    for (int32_t def : units) NewUnit(*fleet, def);
    fleet->UpdateName();
    return *fleet;
  }

  // A new unit of the definition at full strength in the stack.
  static TUnit* NewUnit(TGroup& stack, int32_t def) {
    TUnit* unit = stack.CreateUnit(def, -2, 2, std::string(GeneratedNameRequest));
    EXPECT_NE(unit, nullptr);
    if (!unit) return nullptr;
    EXPECT_TRUE(unit->CreateSubUnitsFromDef(-1, -1, -1, 0));
    stack.Update(3);
    return unit;
  }

  TRegion& Port() { return *Ard->Regions->Fetch(FleetsPort, false); }

  std::vector<TGroup*> NavalStacksIn(int32_t regionUID) {
    std::vector<TGroup*> stacks;
    for (TGroup* stack : Ard->Regions->Fetch(regionUID, false)->Groups)
      if (stack->GetKind() == NavalKind) stacks.push_back(stack);
    return stacks;
  }

  // Every stack of the faction is indexed by its UID, holds a unit, stands in its region record's list, and its units
  // are indexed and name it; every stack a region record lists belongs to the faction.
  void ExpectListsAndIndexesRight() {
    for (int32_t i = 0; i < Ard->GroupCount(); ++i) {
      TGroup* stack = Ard->GetGroup(i);
      SCOPED_TRACE(stack->UID);
      EXPECT_EQ(TForceIndex::FindGroup(stack->UID), stack);
      EXPECT_GT(stack->Count(), 0);
      const TRegion* record = Ard->Regions->Fetch(stack->StartSubSpace, false);
      ASSERT_NE(record, nullptr);
      EXPECT_NE(std::find(record->Groups.begin(), record->Groups.end(), stack), record->Groups.end());
      for (int32_t u = 0; u < stack->Count(); ++u) {
        EXPECT_EQ(TForceIndex::FindUnit(stack->GetUnit(u)->UID), stack->GetUnit(u));
        EXPECT_EQ(stack->GetUnit(u)->GetParentGroup(), stack);
      }
    }
    for (int32_t r = 0; r < Ard->Regions->Count(); ++r)
      for (TGroup* stack : Ard->Regions->Get(r)->Groups) EXPECT_EQ(Ard->GetGroupByUID(stack->UID, true), stack);
  }

  void RiverWaters(int32_t count) {
    for (int32_t i = 0; i < count; ++i) RegionDefs->Get(FleetsWaters[i])->SetTerrainType(FleetsRiverTerrain);
  }

  TAIEngine& Ai() { return *Engine; }

  int32_t savedCombo_ = 0;
  bool savedFoW_ = true;
  int32_t savedSteamMoveType_ = 0;
  int32_t savedSteamHits_ = 0;
  int32_t savedTransportMoveType_ = 0;
  std::vector<int32_t> savedTerrains_;
  TAbiDef transportAbility_;
  const TAbiDef* demoTransportAbility_ = nullptr;
};

// Fleets in a harbour merge from the back into one; a lone fleet merges with nothing but is still examined, and the
// phase runs inside its opening and closing lines.
TEST_F(FleetCompositionTest, FleetsOfAHarbourMergeIntoOneAndALoneFleetMergesNothing) {
  for (int32_t fleets : {1, 2, 3}) {
    SCOPED_TRACE(fleets);
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < fleets; ++i) uids.push_back(Fleet(FleetsPort, {FleetsSail}).UID);
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    // Only the harbour's merges are counted: the demo's fleets elsewhere may merge too.
    int32_t merges = 0;
    for (const int32_t uid : uids) merges += CountLogLinesWith({"_MFC_ Merging " + std::to_string(uid) + " "});
    EXPECT_EQ(merges, fleets - 1);
    const std::vector<TGroup*> left = NavalStacksIn(FleetsPort);
    ASSERT_EQ(left.size(), 1u);
    // The last fleet of the region keeps the others' ships.
    EXPECT_EQ(left[0]->UID, uids.back());
    EXPECT_EQ(left[0]->Count(), fleets);
    for (size_t i = 0; i + 1 < uids.size(); ++i) EXPECT_EQ(Ard->GetGroupByUID(uids[i], true), nullptr);
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Fleet is homogeneous:", std::to_string(uids.back())}), 1);
    EXPECT_EQ(CountLogLines("Evaluating ManageFleetsComposition (_MFC_)"), 1);
    EXPECT_EQ(CountLogLines("Ended ManageFleetsComposition"), 1);
    ExpectListsAndIndexesRight();
  }
}

// Shallow-water ships always leave for the riverine fleet; all-water ships leave only where river waters outnumber
// the sea around, coastal-water ships wherever a river water touches the region; ocean ships always stay. The
// transports sail shallow waters here, so that the fleet is never of one kind and is always split.
TEST_F(FleetCompositionTest, MoveTypesDecideWhichShipsFormTheRiverineFleet) {
  struct Case {
    int32_t moveType, riverWaters;
    bool leaves;
    bool lastWaterDry = false;  // the last of the three waters made land
  };
  Models->Get(FleetsTransportModel)->MoveType = mtShallow;
  for (const Case& c : std::vector<Case>{{mtShallow, 0, true},
                                         {mtAllWater, 0, false},
                                         {mtCoastalWater, 0, false},
                                         {mtAllWater, 1, false},        // one river against two coastal waters
                                         {mtAllWater, 1, false, true},  // one against one
                                         {mtAllWater, 2, true},         // two against one
                                         {mtCoastalWater, 1, true},
                                         {mtOcean, 3, false}}) {
    SCOPED_TRACE(std::to_string(c.moveType) + " " + std::to_string(c.riverWaters) + (c.lastWaterDry ? " dry" : ""));
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    for (size_t i = 0; i < savedTerrains_.size(); ++i)
      RegionDefs->Get(FleetsWaters[i])->SetTerrainType(savedTerrains_[i]);
    RiverWaters(c.riverWaters);
    if (c.lastWaterDry) RegionDefs->Get(FleetsWaters[2])->SetTerrainType(FleetsClearTerrain);
    Models->Get(FleetsSteamModel)->MoveType = c.moveType;
    TGroup& fleet = Fleet(FleetsPort, {FleetsSail, FleetsSteam, FleetsTransport, FleetsSail});
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    const std::vector<TGroup*> stacks = NavalStacksIn(FleetsPort);
    ASSERT_EQ(stacks.size(), 2u);
    TGroup* riverine = stacks[0] == &fleet ? stacks[1] : stacks[0];
    std::multiset<int32_t> kept, left;
    for (int32_t u = 0; u < fleet.Count(); ++u) kept.insert(fleet.GetUnit(u)->UnitType);
    for (int32_t u = 0; u < riverine->Count(); ++u) left.insert(riverine->GetUnit(u)->UnitType);
    if (c.leaves) {
      EXPECT_EQ(kept, (std::multiset<int32_t>{FleetsSail, FleetsSail}));
      EXPECT_EQ(left, (std::multiset<int32_t>{FleetsSteam, FleetsTransport}));
    } else {
      EXPECT_EQ(kept, (std::multiset<int32_t>{FleetsSail, FleetsSteam, FleetsSail}));
      EXPECT_EQ(left, (std::multiset<int32_t>{FleetsTransport}));
    }
    EXPECT_EQ(riverine->GetKind(), NavalKind);
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "New Fleet managed", "Ocean-going:", std::to_string(fleet.UID), "Riverine:",
                                 std::to_string(riverine->UID)}),
              1);
    ExpectListsAndIndexesRight();
  }
}

// A fleet called by a stack merges only into a calling or amphibious fleet; an amphibious fleet only into an
// amphibious one; a fleet without such an agenda merges into any.
TEST_F(FleetCompositionTest, CallingAndAmphibiousFleetsMergeOnlyIntoTheirLike) {
  struct Case {
    int32_t joining, keeper;  // agenda kinds, 0 none
    bool merges;
  };
  for (const Case& c : std::vector<Case>{{agNavalCalling, 0, false},
                                         {agNavalCalling, agNavalCalling, true},
                                         {agNavalCalling, agPrepAmphibious, true},
                                         {agNavalCalling, agAmphibOperation, true},
                                         {agNavalCalling, agDefend, false},
                                         {agPrepAmphibious, 0, false},
                                         {agPrepAmphibious, agNavalCalling, false},
                                         {agAmphibOperation, agPrepAmphibious, true},
                                         {0, agNavalCalling, true},
                                         {0, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.joining) + " into " + std::to_string(c.keeper));
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    // The walk goes from the last stack present: the earlier fleet joins the later one.
    TGroup& joining = Fleet(FleetsPort, {FleetsSail});
    TGroup& keeper = Fleet(FleetsPort, {FleetsSail});
    const int32_t joiningUID = joining.UID;
    if (c.joining) Ai().AddRegionAgenda(joining, FleetsPort, c.joining, 100, 100, 100);
    if (c.keeper) Ai().AddRegionAgenda(keeper, FleetsPort, c.keeper, 100, 100, 100);
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Merging", std::to_string(joiningUID), "into", std::to_string(keeper.UID)}),
              c.merges ? 1 : 0);
    EXPECT_EQ(Ard->GetGroupByUID(joiningUID, true) == nullptr, c.merges);
    EXPECT_EQ(keeper.Count(), c.merges ? 2 : 1);
    ExpectListsAndIndexesRight();
  }
}

// Transports leave a combat fleet only in a theatre at naval core parity or better, and never while combined
// transports are asked for; the combat fleet keeps its warships, and transports beyond what the harbour's troops
// need leave the transport fleet in turn.
TEST_F(FleetCompositionTest, TransportsLeaveACombatFleetOnlyAtParityAndWithoutCombinedTransports) {
  struct Case {
    int32_t combo;
    double coreRatio;
    bool split;
  };
  for (const Case& c : std::vector<Case>{{0, 1.0, true}, {0, 0.99, false}, {1, 1.0, false}, {2, 3.0, false}}) {
    SCOPED_TRACE(std::to_string(c.combo) + " " + std::to_string(c.coreRatio));
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    aiCMN_NavComboTransports = c.combo;
    Ard->GetTheaterOfRegion(FleetsPort)->NavCoreRatio = c.coreRatio;
    TGroup& fleet = Fleet(FleetsPort, {FleetsSail, FleetsTransport, FleetsSail, FleetsTransport});
    for (int32_t u = 0; u < fleet.Count(); ++u)
      ASSERT_EQ(fleet.GetUnit(u)->GetAbilityTotal() > 0, fleet.GetUnit(u)->UnitType == FleetsTransport);
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Transport Fleet created (Segment I):", "in region",
                                 std::to_string(FleetsPort)}),
              c.split ? 1 : 0);
    // The two transports carry 40 where the port's garrison weighs 8: one of them is surplus and leaves again.
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Transport Fleet created (Segment II):", "1", "units"}), c.split ? 1 : 0);
    EXPECT_EQ(NavalStacksIn(FleetsPort).size(), c.split ? 3u : 1u);
    EXPECT_EQ(fleet.Count(), c.split ? 2 : 4);
    for (int32_t u = 0; c.split && u < fleet.Count(); ++u) EXPECT_EQ(fleet.GetUnit(u)->UnitType, FleetsSail);
    ExpectListsAndIndexesRight();
  }
}

// Ships at or below a third of their condition leave for a damaged fleet in a harbour, but the fleet always keeps
// one unit.
TEST_F(FleetCompositionTest, DamagedShipsLeaveButAFleetKeepsOneUnit) {
  Models->Get(FleetsSteamModel)->Hits = 50;  // two elements: 100 hits a unit, one hit a percent
  struct Case {
    int32_t units, condition;
    int32_t damagedLeaving;
  };
  for (const Case& c : std::vector<Case>{{3, 33, 3 - 1}, {3, 34, 0}, {1, 10, 0}, {2, 33, 1}}) {
    SCOPED_TRACE(std::to_string(c.units) + " at " + std::to_string(c.condition));
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    TGroup& fleet = Fleet(FleetsPort, {});
    for (int32_t i = 0; i < c.units; ++i) {
      TUnit* unit = NewUnit(fleet, FleetsSteam);
      ASSERT_NE(unit, nullptr);
      unit->GetSubUnit(0)->Hits = c.condition / 2 + c.condition % 2;
      unit->GetSubUnit(1)->Hits = c.condition / 2;
      fleet.Update(3);
      ASSERT_EQ(unit->GetConditionPct(true), c.condition);
    }
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    EXPECT_EQ(fleet.Count(), c.units - c.damagedLeaving);
    EXPECT_EQ(NavalStacksIn(FleetsPort).size(), c.damagedLeaving > 0 ? 2u : 1u);
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Damaged Fleet created:", std::to_string(c.damagedLeaving), "units"}),
              c.damagedLeaving > 0 ? 1 : 0);
    ExpectListsAndIndexesRight();
  }
}

// The splits of transports and damaged ships pass over the regions where no stack stands: the fleet in the harbour
// is still split, and no region without stacks gains one.
TEST_F(FleetCompositionTest, SplitsPassOverRegionsWithoutStacksAndStillSplitWhereAFleetStands) {
  Models->Get(FleetsSteamModel)->Hits = 50;
  for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
  aiCMN_NavComboTransports = 0;
  Ard->GetTheaterOfRegion(FleetsPort)->NavCoreRatio = 1.0;
  std::vector<size_t> stacksBefore;
  for (int32_t r = 0; r < Ard->Regions->Count(); ++r) stacksBefore.push_back(Ard->Regions->Get(r)->Groups.size());
  TGroup& fleet = Fleet(FleetsPort, {FleetsSail, FleetsTransport, FleetsSail, FleetsSteam});
  TUnit* damaged = nullptr;
  for (int32_t u = 0; u < fleet.Count(); ++u)
    if (fleet.GetUnit(u)->UnitType == FleetsSteam) damaged = fleet.GetUnit(u);
  ASSERT_NE(damaged, nullptr);
  damaged->GetSubUnit(0)->Hits = 10;
  damaged->GetSubUnit(1)->Hits = 10;
  fleet.Update(3);
  ASSERT_LE(damaged->GetConditionPct(true), 33);
  for (auto& buffer : LogBuffers) buffer.clear();
  EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
  EXPECT_EQ(CountLogLinesWith({"_MFC_", "Transport Fleet created (Segment I):"}), 1);
  EXPECT_EQ(CountLogLinesWith({"_MFC_", "Damaged Fleet created:", std::to_string(FleetsPort)}), 1);
  for (int32_t r = 0; r < Ard->Regions->Count(); ++r) {
    const TRegion* record = Ard->Regions->Get(r);
    if (record->UID != FleetsPort && stacksBefore[static_cast<size_t>(r)] == 0) {
      EXPECT_TRUE(record->Groups.empty()) << record->UID;
    }
  }
  ExpectListsAndIndexesRight();
}

// A combat fleet of the size limit or more splits in two under naval superiority; the new fleet never holds more
// units than the old one keeps.
TEST_F(FleetCompositionTest, AnOversizedCombatFleetSplitsIntoTwoNeverLargerThanTheRest) {
  ASSERT_EQ(TAIEngine::FleetSizeLimit(), 12);
  struct Case {
    int32_t squadrons, kept, taken;
  };
  for (const Case& c : std::vector<Case>{{11, 11, 0}, {12, 6, 6}, {13, 7, 6}}) {
    SCOPED_TRACE(c.squadrons);
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    TGroup& fleet = Fleet(FleetsPort, {});
    for (int32_t i = 0; i < c.squadrons; ++i)
      ASSERT_NE(NewUnit(fleet, FleetsSail), nullptr);
    // Out of the harbour's merge: a fleet at the limit is not listed there anyway.
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    EXPECT_EQ(fleet.Count(), c.kept);
    EXPECT_EQ(NavalStacksIn(FleetsPort).size(), c.taken > 0 ? 2u : 1u);
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Combat Fleet created:", std::to_string(c.taken), "units"}),
              c.taken > 0 ? 1 : 0);
    ExpectListsAndIndexesRight();
  }
}

// The superiority of a region is summed once a turn and answers every percentage asked from those sums: own naval
// power 156 against 108 around Port-Aldric is 144 % and not 145 %, whichever was asked first.
TEST_F(FleetCompositionTest, NavalSuperiorityAnswersEachPercentageFromTheRegionsSums) {
  TArea* seas = nullptr;
  for (auto& area : Ard->AIAreas)
    if (area->UID == FleetsSeas) seas = area.get();
  ASSERT_NE(seas, nullptr);
  ASSERT_EQ(seas->OwnPowNav, 156);
  ASSERT_EQ(seas->OppPowNav, 108);
  std::vector<TArea*> theatres;
  Ai().GetAdjacentSeaTheaters(*Ard, Port(), theatres);
  ASSERT_EQ(theatres.size(), 1u);  // the western theatre around it is a land area
  EXPECT_EQ(theatres[0], seas);
  EXPECT_TRUE(Ai().HasNavalSuperiority(*Ard, Port(), 120));
  EXPECT_FALSE(Ai().HasNavalSuperiority(*Ard, Port(), 200));
  EXPECT_TRUE(Ai().HasNavalSuperiority(*Ard, Port(), 144));
  EXPECT_FALSE(Ai().HasNavalSuperiority(*Ard, Port(), 145));
  // Kept for the turn: the theatre's later values do not change the answer...
  seas->OppPowNav = 1000;
  EXPECT_TRUE(Ai().HasNavalSuperiority(*Ard, Port(), 120));
  // ...but a new turn sums again.
  ++Game.CurrentTurn;
  EXPECT_FALSE(Ai().HasNavalSuperiority(*Ard, Port(), 120));
  // The guide's aggressiveness scales the own power of the theatre: 156 x 700 % = 1092 against 1000.
  --Game.CurrentTurn;
  Ai().ForgetNavalSuperiority();
  Ard->AIGuide.Aggro.Add(FleetsSeas, 700);
  EXPECT_TRUE(Ai().HasNavalSuperiority(*Ard, Port(), 109));
  EXPECT_FALSE(Ai().HasNavalSuperiority(*Ard, Port(), 110));
  // A water region adds its own enemy power to the enemy sum.
  Ai().ForgetNavalSuperiority();
  TRegion& roads = *Ard->Regions->Fetch(7, false);
  roads.AIOppPower = 92;  // 1092 against 1092
  EXPECT_TRUE(Ai().HasNavalSuperiority(*Ard, roads, 100));
  EXPECT_FALSE(Ai().HasNavalSuperiority(*Ard, roads, 101));
}

// Light warships escort a transport fleet that leaves: at most two, and fewer than half the units the combat fleet
// still holds.
TEST_F(FleetCompositionTest, LightWarshipsEscortALeavingTransportFleet) {
  Ard->GetTheaterOfRegion(FleetsPort)->NavCoreRatio = 1.0;
  struct Case {
    int32_t sails, steamers, escorts;
  };
  for (const Case& c : std::vector<Case>{{0, 1, 0}, {1, 3, 1}, {3, 3, 2}, {5, 4, 2}}) {
    SCOPED_TRACE(std::to_string(c.sails) + " " + std::to_string(c.steamers));
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    TGroup& fleet = Fleet(FleetsPort, {FleetsTransport});
    for (int32_t i = 0; i < c.sails; ++i) NewUnit(fleet, FleetsSail);
    for (int32_t i = 0; i < c.steamers; ++i) NewUnit(fleet, FleetsSteam);
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    int32_t steamersKept = 0;
    for (int32_t u = 0; u < fleet.Count(); ++u) steamersKept += fleet.GetUnit(u)->UnitType == FleetsSteam ? 1 : 0;
    EXPECT_EQ(steamersKept, c.steamers - c.escorts);
    EXPECT_EQ(fleet.Count(), c.sails + c.steamers - c.escorts);
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Transport Fleet created (Segment I):", std::to_string(1 + c.escorts),
                                 "units", "from", std::to_string(fleet.UID)}),
              1);
    ExpectListsAndIndexesRight();
  }
}

// A combat fleet splits only where the faction holds naval superiority of 120 %: own naval power 156 against 130 is
// enough, against 131 it is not.
TEST_F(FleetCompositionTest, ACombatFleetSplitsOnlyUnderNavalSuperiority) {
  TArea* seas = nullptr;
  for (auto& area : Ard->AIAreas)
    if (area->UID == FleetsSeas) seas = area.get();
  ASSERT_NE(seas, nullptr);
  ASSERT_EQ(seas->OwnPowNav, 156);
  for (const auto& [enemy, splits] : std::vector<std::pair<int32_t, bool>>{{130, true}, {131, false}}) {
    SCOPED_TRACE(enemy);
    Ai().ForgetNavalSuperiority();
    seas->OppPowNav = enemy;
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    TGroup& fleet = Fleet(FleetsPort, {});
    for (int32_t i = 0; i < 12; ++i) ASSERT_NE(NewUnit(fleet, FleetsSail), nullptr);
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    EXPECT_EQ(fleet.Count(), splits ? 6 : 12);
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Combat Fleet created:"}), splits ? 1 : 0);
  }
}

// The enemy test of a combat fleet: the strongest enemy fleet seen in the sea theatres around must not be more
// powerful; a fleet short of command is not held back by it.
TEST_F(FleetCompositionTest, AFleetFacingAStrongerEnemyIsHeldUnlessShortOfCommand) {
  FoWActivated = false;
  std::vector<TArea*> theatres;
  Ai().GetAdjacentSeaTheaters(*Ard, Port(), theatres);
  ASSERT_FALSE(theatres.empty());
  TGroup& fleet = Fleet(FleetsPort, {FleetsAdmiral, FleetsSail});
  ASSERT_GE(fleet.GetCommandBalance(), 0);
  TGroup* enemy = Vol->Regions->Fetch(FleetsGulf, false)->GetFirstGroupOfKind(NavalKind);
  ASSERT_NE(enemy, nullptr);
  while (enemy->GetPower() <= fleet.GetPower()) ASSERT_NE(NewUnit(*enemy, FleetsVolFrigates), nullptr);
  EXPECT_FALSE(Ai().FleetFacesNoStrongerEnemy(*Ard, fleet, theatres));
  while (fleet.GetPower() < enemy->GetPower()) ASSERT_NE(NewUnit(fleet, FleetsSail), nullptr);
  if (fleet.GetCommandBalance() >= 0) { EXPECT_TRUE(Ai().FleetFacesNoStrongerEnemy(*Ard, fleet, theatres)); }
  // Short of command: passes whatever the enemy.
  while (enemy->GetPower() <= fleet.GetPower()) ASSERT_NE(NewUnit(*enemy, FleetsVolFrigates), nullptr);
  TGroup& crowded = Fleet(FleetsPort, {FleetsSail, FleetsSail, FleetsSail});
  ASSERT_LT(crowded.GetCommandBalance(), 0);
  EXPECT_TRUE(Ai().FleetFacesNoStrongerEnemy(*Ard, crowded, theatres));
}

// A land stack at sea linked to its carrier stays put when it could reach its destination by itself; one that needs
// the carrier, or holds a locked unit, keeps its move.
TEST_F(FleetCompositionTest, LinkedLandStacksAtSeaThatCouldMoveAloneStay) {
  struct Case {
    int32_t destination;
    bool locked, cancelled;
  };
  for (const Case& c : std::vector<Case>{{FleetsPort, false, true}, {FleetsPort, true, false},
                                         {FleetsGulf, false, false}}) {
    SCOPED_TRACE(std::to_string(c.destination) + (c.locked ? " locked" : ""));
    TRegion& roads = *Ard->Regions->Fetch(FleetsRoads, false);
    TGroup* troops = Ard->CreateGroup(&roads, -2, 1, false, 0, LandKind, std::string(GeneratedNameRequest));
    ASSERT_NE(troops, nullptr);
    NewUnit(*troops, FleetsLightBattalion);
    TGroup& carrier = Fleet(FleetsRoads, {FleetsTransport});
    troops->LinkGroupUID = -1;
    carrier.LinkGroupUID = -1;
    troops->MakeLinking(&carrier);
    troops->EndSubSpace = c.destination;
    troops->GetUnit(0)->LockTurns = c.locked ? 1 : 0;
    const int32_t state = troops->GetLinkState();
    ASSERT_EQ(state, c.destination == FleetsPort ? lsCarriedFree : lsTransported);
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    EXPECT_EQ(troops->EndSubSpace, c.cancelled ? FleetsRoads : c.destination);
    // Out of the way of the next case.
    troops->GetUnit(0)->LockTurns = 0;
    troops->LinkGroupUID = -1;
    carrier.LinkGroupUID = -1;
    troops->EndSubSpace = FleetsRoads;
  }
}

// A fleet with two admirals gives one to its riverine ships, which then have a leader; a fleet with one keeps him.
TEST_F(FleetCompositionTest, TheRiverineFleetTakesAnAdmiralOnlyWhenTheFleetHasTwo) {
  Models->Get(FleetsSteamModel)->MoveType = mtShallow;
  for (int32_t admirals : {1, 2}) {
    SCOPED_TRACE(admirals);
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    TGroup& fleet = Fleet(FleetsPort, {FleetsSail, FleetsSteam});
    for (int32_t i = 0; i < admirals; ++i) ASSERT_NE(NewUnit(fleet, FleetsAdmiral), nullptr);
    // The walk goes from the last unit: the admirals must stand before the shallow-water ship to meet its fleet.
    int32_t firstAdmiral = fleet.Count(), steamAt = -1;
    for (int32_t u = 0; u < fleet.Count(); ++u) {
      if (fleet.GetUnit(u)->UnitType == FleetsAdmiral) firstAdmiral = std::min(firstAdmiral, u);
      if (fleet.GetUnit(u)->UnitType == FleetsSteam) steamAt = u;
    }
    ASSERT_LT(firstAdmiral, steamAt);
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    const std::vector<TGroup*> stacks = NavalStacksIn(FleetsPort);
    ASSERT_EQ(stacks.size(), 2u);
    TGroup* riverine = stacks[0] == &fleet ? stacks[1] : stacks[0];
    EXPECT_EQ(riverine->Count(), admirals == 2 ? 2 : 1);
    EXPECT_EQ(riverine->CountLeaderUnits(-1, false), admirals - 1);
    EXPECT_EQ(fleet.CountLeaderUnits(-1, false), 1);
    ExpectListsAndIndexesRight();
  }
}

// Transports beyond what the harbour's troops weigh leave the fleet until its free capacity falls below that
// weight; a fleet whose capacity is already below it is left whole.
TEST_F(FleetCompositionTest, SurplusTransportsLeaveUntilTheCapacityFallsBelowTheTroopsWeight) {
  Ard->GetTheaterOfRegion(FleetsPort)->NavCoreRatio = 1.0;
  ASSERT_EQ(Port().GetWeightOfKind(LandKind), 8);  // the port garrison
  struct Case {
    int32_t transports, perElement, leaving;
  };
  // Each transport has two elements: a capacity of 2 x perElement.
  for (const Case& c : std::vector<Case>{{2, 1, 0}, {2, 2, 1}, {3, 2, 2}, {4, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.transports) + " x " + std::to_string(c.perElement));
    transportAbility_.Params[0] = c.perElement;
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    TGroup& fleet = Fleet(FleetsPort, {});
    for (int32_t i = 0; i < c.transports; ++i) ASSERT_NE(NewUnit(fleet, FleetsTransport), nullptr);
    ASSERT_EQ(fleet.GetFreeCapacity(), c.transports * 2 * c.perElement);
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    EXPECT_EQ(fleet.Count(), c.transports - c.leaving);
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Transport Fleet created (Segment II):", std::to_string(c.leaving),
                                 "units", "from", std::to_string(fleet.UID)}),
              c.leaving > 0 ? 1 : 0);
    ExpectListsAndIndexesRight();
  }
}

// The troops aboard a fleet in a harbour go ashore in a land stack of their own, unless the fleet holds a locked
// unit.
TEST_F(FleetCompositionTest, TroopsAboardAFleetInAHarbourGoAshore) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    for (TGroup* stack : NavalStacksIn(FleetsPort)) Ard->KillGroup(stack, false);
    TGroup& fleet = Fleet(FleetsPort, {FleetsSail, FleetsLightBattalion});
    ASSERT_TRUE(fleet.IsMixedDomain());
    for (int32_t u = 0; u < fleet.Count(); ++u) fleet.GetUnit(u)->LockTurns = locked ? 1 : 0;
    const size_t stacks = Port().Groups.size();
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_TRUE(Ai().ManageFleetsComposition(*Ard));
    EXPECT_EQ(fleet.IsMixedDomain(), locked);
    EXPECT_EQ(Port().Groups.size(), stacks + (locked ? 0 : 1));
    EXPECT_EQ(CountLogLinesWith({"_MFC_", "Disembarking", "in region", std::to_string(FleetsPort)}), locked ? 0 : 1);
    for (int32_t u = 0; u < fleet.Count(); ++u) fleet.GetUnit(u)->LockTurns = 0;
    ExpectListsAndIndexesRight();
  }
}

}  // namespace tolk::testing
