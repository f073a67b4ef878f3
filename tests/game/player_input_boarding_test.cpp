// Tests of the drops that put troops aboard fleets or into structures on the demo scenario: boarding at sea and in
// port, harbours and structures as drop targets, the transport checks, landing and the sounds of a drop.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/int_lists.h"
#include "core/local_strings.h"
#include "core/random.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/group_move_sound.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "game/player_input_fixture.h"
#include "game/ui_elements.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Ardenia's harbour town with a stack of troops, its fleets in the roadstead next to it, and a structure there
// that is not a harbour.
class PlayerBoardingTest : public PlayerInputFixture {
 protected:
  PlayerBoardingTest() {
    if (!loaded_ || !ard_) return;
    // Status texts with their names in them, so that a test sees who boards what.
    TFileParser::AddParseVar("strWillBoardFleet", "\xA4 will board \xA4");
    TFileParser::AddParseVar("strHasBoardedFleet", "\xA4 has boarded \xA4");
    for (int32_t r = 0; r < RegionDefs->Count() && port_ < 0; ++r) {
      const TRegionCmn* shared = game_.RegionCmns->Fetch(r);
      if (!shared) continue;
      for (int32_t i = 0; i < shared->Structures.Count(); ++i) {
        TStructure* structure = shared->Structures.Get(i);
        if (structure->FactionUID != ard_->UID) continue;
        if (structure->IsHarbor()) {
          harbour_ = structure;
          port_ = r;
        }
      }
    }
    if (port_ < 0) return;
    const TRegionCmn* shared = game_.RegionCmns->Fetch(port_);
    for (int32_t i = 0; i < shared->Structures.Count(); ++i)
      if (!shared->Structures.Get(i)->IsHarbor() && shared->Structures.Get(i)->FactionUID == ard_->UID)
        other_ = shared->Structures.Get(i);
    for (TGroup* group : ard_->Groups()) {
      if (group->StartSubSpace == port_ && group->GetKind() == LandKind && group->Count() > 0 && !troops_)
        troops_ = group;
      if (group->GetKind() != NavalKind || group->Count() == 0) continue;
      if (!RegionDefs->RegionAreLinked(port_, group->StartSubSpace, false, false)) continue;
      if (group->GetAbilityTotal() > 0 && !fleet_) fleet_ = group;
      if (group->GetAbilityTotal() == 0 && !emptyFleet_) emptyFleet_ = group;
    }
    if (fleet_) roads_ = fleet_->StartSubSpace;
    TIntList around;
    RegionDefs->GetAdjLandRegionsList(port_, around, true);
    for (int32_t i = 0; i < around.Count() && inland_ < 0; ++i)
      if (ard_->IsRegionKnown(around.Get(i)) && troops_ && troops_->CanEnterRegion(around.Get(i), false))
        inland_ = around.Get(i);
  }

  bool Ready() const { return loaded_ && harbour_ && other_ && troops_ && fleet_ && emptyFleet_ && inland_ >= 0; }

  void Drop(TGroup& dragged, const TThing& target, int32_t hover) {
    game_.SetSelGroup(&dragged);
    game_.HoverRegion = hover;
    game_.DropGameObject(GroupElt(dragged), target);
  }
  static TGameElt StructureElt(const TStructure& structure, int32_t region) {
    return TGameElt(structure.UID, "{Structure}", region, structure.FactionUID, region);
  }
  // A new stack of one unit of the definition in the harbour town, refreshed as a raised stack is.
  TGroup* NewStackInPort(int32_t def, const std::string& name) {
    TGroup* group = ard_->CreateGroup(ard_->Regions->Fetch(port_, true), -2, 1, false, 0, LandKind, name);
    group->CreateUnit(def, -2, 2, name)->CreateSubUnitsFromDef(-1, -1, -1, 0);
    group->Update(1);
    return group;
  }
  // The fleet brought into the harbour town.
  void BringIntoPort(TGroup& fleet) { ard_->Regions->Fetch(port_, true)->MoveGroupInto(&fleet, true); }
  // Puts the troops aboard the fleet at sea, bound for the region.
  void PutAboard(TGroup& troops, TGroup& fleet, int32_t bound) {
    ard_->Regions->Fetch(fleet.StartSubSpace, true)->MoveGroupInto(&troops, true);
    troops.PositionEditable = 1;
    troops.SetEndSubSpace(bound);
    troops.PositionEditable = 0;
    troops.MakeLinking(&fleet);
  }

  static constexpr int32_t LandKind = 0;
  static constexpr int32_t NavalKind = 2;
  const TFrontEndElt map_{PanelMainMap, PanelMainMapName};
  TStructure* harbour_ = nullptr;
  TStructure* other_ = nullptr;
  TGroup* troops_ = nullptr;
  TGroup* fleet_ = nullptr;
  TGroup* emptyFleet_ = nullptr;
  int32_t port_ = -1, roads_ = -1, inland_ = -1;
};

// Troops dropped on a fleet at sea next to their coast are ordered aboard: bound for the fleet's water, linked with
// it and drawn where it is drawn. A fleet without room refuses them and they stay ashore.
TEST_F(PlayerBoardingTest, TroopsDroppedOnAFleetAtSeaBoardItWhenItHasRoom) {
  ASSERT_TRUE(Ready());
  // Troops on foot, and troops with wagons of their own: neither fits into a fleet without room.
  int32_t footDef = -1;
  for (TGroup* group : ard_->Groups())
    if (footDef < 0 && group->GetKind() == LandKind && group->Count() > 0 && group->GetAbilityTotal() == 0)
      footDef = group->GetUnit(0)->UnitType;
  ASSERT_GE(footDef, 0);
  ASSERT_GT(troops_->GetAbilityTotal(), 0) << "the garrison has wagons";
  for (TGroup* stack : {NewStackInPort(footDef, "Foot"), troops_}) {
    SCOPED_TRACE(stack->GetName());
    game_.StatusText.clear();
    Drop(*stack, GroupElt(*emptyFleet_), roads_);
    EXPECT_EQ(game_.CurrentStatusText(), Localize("strNotEnoughTransport"));
    EXPECT_EQ(stack->EndSubSpace, port_);
    EXPECT_EQ(stack->LinkGroupUID, -1);
    EXPECT_EQ(emptyFleet_->LinkGroupUID, -1);
  }

  const int32_t troopUnits = troops_->Count();
  Drop(*troops_, GroupElt(*fleet_), roads_);
  EXPECT_EQ(game_.CurrentStatusText(), troops_->GetName() + " will board " + fleet_->GetName());
  EXPECT_EQ(troops_->EndSubSpace, roads_);
  EXPECT_EQ(troops_->LinkGroupUID, fleet_->UID);
  EXPECT_EQ(fleet_->LinkGroupUID, troops_->UID);
  EXPECT_EQ(troops_->EndX, fleet_->EndX);
  EXPECT_EQ(troops_->EndY, fleet_->EndY);
  EXPECT_EQ(troops_->Count(), troopUnits) << "boarding is no merge";
  EXPECT_EQ(troops_->InterceptFactionUID, -1) << "an own fleet is not intercepted";
  EXPECT_EQ(troops_->GetLinkState(), lsTransported);

  // Bound for a fleet, the troops take no other order until they are aboard.
  Drop(*troops_, map_, inland_);
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strLoadingGrpNewOp"));
  EXPECT_FALSE(troops_->IsMoving());
}

// In port, troops board by joining the fleet, when its free capacity covers their need for the water next to
// their town; the harbour itself is a drop target that stands for the first fleet in port.
TEST_F(PlayerBoardingTest, TroopsBoardAFleetInPortOnlyWithinItsFreeCapacity) {
  ASSERT_TRUE(Ready());
  BringIntoPort(*fleet_);
  ASSERT_TRUE(fleet_->IsInPort());
  struct Case {
    const char* name;
    bool onHarbour;
    int32_t margin;  // the fleet's free capacity less the troops' need
  };
  for (const Case c : {Case{"fleet, one short", false, -1}, Case{"fleet, just enough", false, 0},
                       Case{"harbour, one short", true, -1}, Case{"harbour, just enough", true, 0}}) {
    SCOPED_TRACE(c.name);
    TGroup* troops = NewStackInPort(troops_->GetUnit(0)->UnitType, "Marines");
    const int32_t troopsUID = troops->UID;
    const int32_t aboard = fleet_->Count();
    const int32_t need = troops->GetTerrainNeed(RegionDefs->GetAdjWaterTerrain(port_, 0));
    ASSERT_GT(need, 0) << "troops need room aboard";
    fleet_->AbilityTotalCache = fleet_->GetCurrentTerrainNeed() + need + c.margin;
    ASSERT_EQ(fleet_->GetFreeCapacity(), need + c.margin);
    game_.StatusText.clear();
    if (c.onHarbour) Drop(*troops, StructureElt(*harbour_, port_), port_);
    else Drop(*troops, GroupElt(*fleet_), port_);
    if (c.margin >= 0) {
      EXPECT_EQ(ard_->GetGroupByUID(troopsUID, true), nullptr) << "the emptied stack is gone";
      EXPECT_EQ(fleet_->Count(), aboard + 1);
      EXPECT_EQ(game_.GetSelGroup(), fleet_);
    } else {
      EXPECT_EQ(game_.CurrentStatusText(), Localize("strNotEnoughTransport"));
      ASSERT_EQ(ard_->GetGroupByUID(troopsUID, true), troops);
      EXPECT_EQ(troops->Count(), 1);
      EXPECT_EQ(fleet_->Count(), aboard);
    }
    fleet_->CalcAbilityTotal();
  }
}

// The same room is asked of a fleet in port dropped on troops: it takes them in only when its free capacity covers
// their need; then its ships join the troops' stack.
TEST_F(PlayerBoardingTest, AFleetInPortDroppedOnTroopsNeedsRoomForThem) {
  ASSERT_TRUE(Ready());
  BringIntoPort(*emptyFleet_);
  ASSERT_TRUE(emptyFleet_->IsInPort());
  const int32_t fleetUID = emptyFleet_->UID;
  const int32_t ships = emptyFleet_->Count();
  for (const int32_t margin : {-1, 0}) {
    SCOPED_TRACE("margin " + std::to_string(margin));
    TGroup* troops = NewStackInPort(troops_->GetUnit(0)->UnitType, "Marines");
    const int32_t need = troops->GetTerrainNeed(RegionDefs->GetAdjWaterTerrain(port_, 0));
    ASSERT_GT(need, 0);
    emptyFleet_->AbilityTotalCache = emptyFleet_->GetCurrentTerrainNeed() + need + margin;
    game_.StatusText.clear();
    Drop(*emptyFleet_, GroupElt(*troops), port_);
    if (margin < 0) {
      EXPECT_EQ(game_.CurrentStatusText(), Localize("strNotEnoughTransport"));
      EXPECT_EQ(troops->Count(), 1);
      ASSERT_EQ(ard_->GetGroupByUID(fleetUID, true), emptyFleet_);
      EXPECT_EQ(emptyFleet_->Count(), ships);
    } else {
      EXPECT_EQ(ard_->GetGroupByUID(fleetUID, true), nullptr) << "the emptied fleet is gone";
      EXPECT_EQ(troops->Count(), 1 + ships);
    }
  }
}

// A fleet that carries more than it can or that has cargo and no transport at all takes nobody more.
TEST_F(PlayerBoardingTest, AnOverloadedFleetTakesNoMoreTroops) {
  ASSERT_TRUE(Ready());
  BringIntoPort(*fleet_);
  const int32_t ownNeed = fleet_->GetCurrentTerrainNeed();
  ASSERT_GT(ownNeed, 0) << "the fleet carries something already";
  struct Case {
    int32_t ability;
    std::string refusal;
  };
  // Free capacity -1 and 0, and no transport at all under a load. At 0 the
  // fleet still carries what it has, but has no room for the troops.
  for (const Case& c : {Case{ownNeed - 1, Localize("strExcludingTransport")},
                        Case{ownNeed, Localize("strNotEnoughTransport")}, Case{0, Localize("strExcludingTransport")}}) {
    SCOPED_TRACE("transport " + std::to_string(c.ability));
    fleet_->AbilityTotalCache = c.ability;
    const int32_t units = troops_->Count();
    const int32_t aboard = fleet_->Count();
    game_.StatusText.clear();
    Drop(*troops_, GroupElt(*fleet_), port_);
    EXPECT_EQ(game_.CurrentStatusText(), c.refusal);
    EXPECT_EQ(troops_->Count(), units);
    EXPECT_EQ(fleet_->Count(), aboard);
  }
  fleet_->CalcAbilityTotal();
}

// A stack bound to one transport takes no second one: a linked stack dropped on another fleet, a card split from
// a linked stack (the split is undone), and a card dropped on a fleet linked elsewhere (the split stays).
TEST_F(PlayerBoardingTest, ALinkedStackTakesNoSecondTransportOrder) {
  ASSERT_TRUE(Ready());
  ASSERT_EQ(troops_->Count(), 2);
  troops_->MakeLinking(fleet_);
  const int32_t stacks = ard_->GroupCount();

  Drop(*troops_, GroupElt(*emptyFleet_), roads_);
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strOnlyOneLandGrpOp"));
  EXPECT_EQ(troops_->LinkGroupUID, fleet_->UID);
  EXPECT_EQ(emptyFleet_->LinkGroupUID, -1);

  game_.StatusText.clear();
  game_.SetSelGroup(troops_);
  game_.SelectSingleUnit(troops_->GetUnit(1));
  game_.HoverRegion = inland_;
  game_.DropGameObject(UnitElt(*troops_->GetUnit(1)), map_);
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strOnlyOneNavGrpOp"));
  EXPECT_EQ(troops_->Count(), 2) << "the split is undone";
  EXPECT_EQ(ard_->GroupCount(), stacks);

  TGroup* pair = NewStackInPort(troops_->GetUnit(0)->UnitType, "Pair");
  pair->CreateUnit(troops_->GetUnit(0)->UnitType, -2, 2, "Pair")->CreateSubUnitsFromDef(-1, -1, -1, 0);
  pair->Update(1);
  TUnit* card = pair->GetUnit(1);
  game_.StatusText.clear();
  game_.SetSelGroup(pair);
  game_.SelectSingleUnit(card);
  game_.HoverRegion = roads_;
  game_.DropGameObject(UnitElt(*card), GroupElt(*fleet_));
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strOnlyOneNavGrpOp"));
  EXPECT_EQ(pair->Count(), 1) << "the split stays";
  EXPECT_NE(card->GetParentGroup(), pair);
  EXPECT_NE(card->GetParentGroup(), fleet_);
  EXPECT_EQ(ard_->GroupCount(), stacks + 2);
}

// A structure of the player's in the stack's own region takes the stack inside: only order 11 stays, and the
// entrenchment saved at the start of the turn comes back only to a stack that was inside then. A structure of a
// faction that gives no passage is no target.
TEST_F(PlayerBoardingTest, AStackDroppedOnAStructureOfItsRegionEntersIt) {
  ASSERT_TRUE(Ready());
  struct Case {
    bool wasInside;
    int32_t saved;
    int32_t entrenchment;
  };
  for (const Case c : {Case{true, 3, 3}, Case{false, 3, 0}, Case{true, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.wasInside) + " saved " + std::to_string(c.saved));
    troops_->SetInStructure(0);
    troops_->SetEntrenchment(1);
    troops_->WasInStructure = c.wasInside ? 1 : 0;
    troops_->SavedEntrenchment = c.saved;
    troops_->SetOrder(soAmbush, true, false);
    troops_->SetOrder(soWait, true, false);
    Drop(*troops_, StructureElt(*other_, port_), port_);
    EXPECT_EQ(troops_->InStructure, 1);
    EXPECT_EQ(troops_->Entrenchment, c.entrenchment);
    EXPECT_TRUE(troops_->HasOrder(soWait));
    EXPECT_FALSE(troops_->HasOrder(soAmbush));
    EXPECT_EQ(troops_->StartSubSpace, port_);
  }
  // Dropped back on the map, it leaves the structure.
  Drop(*troops_, map_, port_);
  EXPECT_EQ(troops_->InStructure, 0);
}

TEST_F(PlayerBoardingTest, AForeignStructureIsATargetOnlyUnderPassage) {
  ASSERT_TRUE(loaded_ && ard_);
  // An Ardenian stack in a region where Volskaya holds a structure.
  TGroup* stack = nullptr;
  TStructure* foreign = nullptr;
  for (TGroup* group : ard_->Groups()) {
    const TRegionCmn* shared = group->GetKind() == LandKind ? game_.RegionCmns->Fetch(group->StartSubSpace) : nullptr;
    for (int32_t i = 0; shared && !foreign && i < shared->Structures.Count(); ++i)
      if (shared->Structures.Get(i)->FactionUID != ard_->UID && !shared->Structures.Get(i)->IsHarbor()) {
        foreign = shared->Structures.Get(i);
        stack = group;
      }
  }
  ASSERT_NE(foreign, nullptr) << "the demo has a foreign structure where an Ardenian stack stands";
  const int32_t region = stack->StartSubSpace;
  TFaction* owner = GameFactions().GetFactionByUID(foreign->FactionUID, false);
  ASSERT_NE(owner, nullptr);
  ASSERT_FALSE(ard_->HasPassageRightIn(owner));
  Drop(*stack, StructureElt(*foreign, region), region);
  EXPECT_EQ(stack->InStructure, 0);
  ard_->PassageGranterUIDs.push_back(owner->UID);
  ASSERT_TRUE(ard_->HasPassageRightIn(owner));
  Drop(*stack, StructureElt(*foreign, region), region);
  EXPECT_EQ(stack->InStructure, 1);
}

// Troops aboard a fleet at sea and bound for the coast land there when dropped on it, unless the fleet is on its
// way elsewhere; dropped on the fleet's own water, they give up landing and the link is cleared.
TEST_F(PlayerBoardingTest, TroopsAboardLandOrGiveUpLanding) {
  ASSERT_TRUE(Ready());
  PutAboard(*troops_, *fleet_, port_);
  ASSERT_EQ(troops_->GetLinkState(), lsCarriedFree);
  Drop(*troops_, map_, roads_);
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strAbortingDisembark"));
  EXPECT_EQ(troops_->LinkGroupUID, -1);
  EXPECT_EQ(fleet_->LinkGroupUID, -1);

  // A fleet that sails on takes its troops along.
  TIntList water;
  RegionDefs->GetAdjWaterRegionsList(roads_, water, false);
  ASSERT_GT(water.Count(), 0);
  PutAboard(*troops_, *fleet_, port_);
  fleet_->PositionEditable = 1;
  fleet_->SetEndSubSpace(water.Get(0));
  fleet_->PositionEditable = 0;
  ASSERT_TRUE(fleet_->IsMoving());
  Drop(*troops_, map_, port_);
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strNoLandMoveAfterFleet"));

  fleet_->PositionEditable = 1;
  fleet_->SetEndSubSpace(roads_);
  fleet_->PositionEditable = 0;
  game_.StatusText.clear();
  Drop(*troops_, map_, port_);
  EXPECT_EQ(game_.CurrentStatusText(), std::string());
  EXPECT_EQ(troops_->EndSubSpace, port_);
  EXPECT_TRUE(troops_->IsMoving());
}

// A land unit's card dragged from a fleet at sea onto the coast splits it off to land there, linked with the fleet
// that brings it; while the fleet sails on, no landing is ordered and the card stays a stack of its own aboard.
TEST_F(PlayerBoardingTest, ACardDraggedFromAFleetOntoTheCoastLandsThere) {
  ASSERT_TRUE(Ready());
  TIntList water;
  RegionDefs->GetAdjWaterRegionsList(roads_, water, false);
  ASSERT_GT(water.Count(), 0);
  struct Case {
    bool sailing;
    bool lands;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.sailing ? "fleet sailing" : "fleet at anchor");
    fleet_->PositionEditable = 1;
    fleet_->SetEndSubSpace(c.sailing ? water.Get(0) : roads_);
    fleet_->PositionEditable = 0;
    TUnit* aboard = fleet_->CreateUnit(troops_->GetUnit(0)->UnitType, -2, 2, "Aboard");
    aboard->CreateSubUnitsFromDef(-1, -1, -1, 0);
    fleet_->Update(1);
    const int32_t ships = fleet_->Count() - 1;
    game_.StatusText.clear();
    game_.SetSelGroup(fleet_);
    game_.SelectSingleUnit(aboard);
    game_.HoverRegion = port_;
    game_.DropGameObject(UnitElt(*aboard), map_);
    TGroup* landing = aboard->GetParentGroup();
    ASSERT_NE(landing, fleet_) << "the unit is split off";
    EXPECT_EQ(fleet_->Count(), ships);
    if (c.lands) {
      EXPECT_EQ(game_.CurrentStatusText(), FormatLocal(Localize("strNewGroupCreated"), {landing->GetName()}));
      EXPECT_EQ(landing->EndSubSpace, port_);
      EXPECT_EQ(landing->LinkGroupUID, fleet_->UID);
    } else {
      EXPECT_EQ(game_.CurrentStatusText(), Localize("strNoLandMoveAfterFleet"));
      EXPECT_EQ(landing->EndSubSpace, roads_);
      EXPECT_EQ(landing->LinkGroupUID, -1);
    }
  }
}

// The sound of a move: a stack on land its own marching sound; a fleet without steam ships one of two harbour
// sounds for a land region (six in ten the second) and one of two sea sounds for water, evenly.
TEST_F(PlayerBoardingTest, TheMoveSoundFollowsTheStackAndWhereItGoes) {
  ASSERT_TRUE(Ready());
  EXPECT_EQ(game_.DropMoveSound(*troops_, inland_), MoveSoundName(*troops_));
  ASSERT_FALSE(fleet_->HasHeavyProtection());
  DisplayRandom().Seed = 12345;
  const uint32_t gameSeed = GameRandom().Seed;
  struct Case {
    int32_t region;
    std::map<std::string, int> expected;  // per thousand
  };
  for (const Case& c : {Case{port_, {{"$sndToHarbor2", 600}, {"$sndToHarbor", 400}}},
                        Case{roads_, {{"$sndToSea", 500}, {"$sndToSea2", 500}}}}) {
    std::map<std::string, int> seen;
    for (int i = 0; i < 1000; ++i) ++seen[game_.DropMoveSound(*fleet_, c.region)];
    ASSERT_EQ(seen.size(), c.expected.size());
    for (const auto& [sound, share] : c.expected) {
      SCOPED_TRACE(sound);
      EXPECT_NEAR(seen[sound], share, 60);
    }
  }
  EXPECT_EQ(GameRandom().Seed, gameSeed) << "a sound never draws the game's dice";
}

// Under the steam-ship rule a fleet with steam ships makes its own sounds: four harbour sounds (one, two, five and
// two in ten) and, bound for water, the sea on open-sea terrain and the river elsewhere.
TEST_F(PlayerBoardingTest, SteamShipsSoundLikeSteam) {
  ASSERT_TRUE(Ready());
  struct SteamRule {
    SteamRule() { rulHasSteamShips = true; }
    ~SteamRule() { rulHasSteamShips = false; }
  } steamRule;
  TGroup* steamer = nullptr;
  for (TGroup* group : ard_->Groups())
    if (!steamer && group->GetKind() == NavalKind && group->HasHeavyProtection()) steamer = group;
  ASSERT_NE(steamer, nullptr) << "Ardenia has a steam ship";
  int32_t openSea = -1;
  for (int32_t r = 0; r < RegionDefs->Count() && openSea < 0; ++r)
    if (const int32_t terrain = RegionDefs->Get(r)->GetTerrainType(); terrain == 1 || terrain == 2) openSea = r;
  ASSERT_GE(openSea, 0);
  ASSERT_NE(RegionDefs->Get(roads_)->GetTerrainType(), 1);
  ASSERT_NE(RegionDefs->Get(roads_)->GetTerrainType(), 2);
  EXPECT_EQ(game_.DropMoveSound(*steamer, openSea), "$sndSteamSea");
  EXPECT_EQ(game_.DropMoveSound(*steamer, roads_), "$sndSteamRiver");
  DisplayRandom().Seed = 777;
  std::map<std::string, int> seen;
  for (int i = 0; i < 1000; ++i) ++seen[game_.DropMoveSound(*steamer, port_)];
  const std::map<std::string, int> expected = {
      {"$sndToHarbor", 100}, {"$sndToHarbor2", 200}, {"$sndToHarbor3", 500}, {"$sndToHarbor4", 200}};
  ASSERT_EQ(seen.size(), expected.size());
  for (const auto& [sound, share] : expected) {
    SCOPED_TRACE(sound);
    EXPECT_NEAR(seen[sound], share, 50);
  }
}

// A recruit sounds like what it is; a decision plays one of its sounds.
TEST_F(PlayerBoardingTest, RecruitsAndDecisionsPlayTheirOwnSounds) {
  ASSERT_TRUE(loaded_);
  std::set<std::string> sounds;
  for (int32_t d = 0; d < UnitDefs->Count(); ++d) {
    const TUnitDef* def = UnitDefs->Get(d);
    if (!def) continue;
    const std::string sound = TGameSim::RecruitSound(*def);
    sounds.insert(sound);
    if (def->GetKind() == NavalKind) {
      EXPECT_EQ(sound, "$sndShipRecruit") << def->Name;
    }
  }
  EXPECT_TRUE(sounds.count("$sndShipRecruit")) << "the demo has ships to raise";
  EXPECT_TRUE(sounds.count("$sndSoldierRecruit"));

  EXPECT_EQ(TGameSim::DecisionSound(""), "");
  EXPECT_EQ(TGameSim::DecisionSound("$sndBell"), "$sndBell");
  EXPECT_EQ(TGameSim::DecisionSound("$sndBell|"), "$sndBell");
  std::set<std::string> drawn;
  for (int i = 0; i < 200; ++i) drawn.insert(TGameSim::DecisionSound("$sndBell|$sndDrum|$sndHorn"));
  EXPECT_EQ(drawn, (std::set<std::string>{"$sndBell", "$sndDrum", "$sndHorn"}));
}

}  // namespace
}  // namespace tolk::testing
