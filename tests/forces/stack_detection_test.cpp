// Tests of the detection values of sub-units, units and stacks and of whether another faction sees a stack under the fog of war.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "forces/detection_links.h"
#include "forces/movement_links.h"
#include "map/areas.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

constexpr int32_t PlainTerrain = 0;
constexpr int32_t SeaTerrain = 1;
constexpr int32_t NoTheaterRegion = 6;

// Regions 0..7 on a plain whose hide bonus is 1 in clear weather (7 at sea);
// the land region 5 lies in the Grand Area 0, the only theater; region 6 in none.
class StackDetectionTest : public ForceTablesTest {
 protected:
  // The infantry model with figures of its own: patrol 9, evasion 4, land detection 2, sea detection 1, hide 3.
  static TModel& InfantryWithDetectionFigures() {
    TModel& model = *Models->Get(Infantry);
    model.Patrol = 9;
    model.Evasion = 4;
    model.DetectLand = 2;
    model.DetectSea = 1;
    model.HideValue = 3;
    return model;
  }
  StackDetectionTest() {
    TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
    for (int32_t uid : {PlainTerrain, SeaTerrain}) {
      auto terrain = std::make_unique<TTerrainDef>();
      terrain->UID = uid;
      terrain->Kind = uid == SeaTerrain ? 1 : 0;
      terrain->HideBonus.fill(uid == SeaTerrain ? 0 : 1);
      TerrainDefs->TUIDObjectList::Add(std::move(terrain));
    }
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid <= SeaRegion; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      def->TerrainType = uid == SeaRegion ? SeaTerrain : PlainTerrain;
      def->GrandAreaUID = uid == NoTheaterRegion ? -1 : 0;
      RegionDefs->Add(std::move(def));
    }
    Areas = std::make_unique<TAreas>();
    auto area = std::make_unique<TArea>();
    area->UID = 0;
    area->Name = "Western Theater";
    area->Hierarchy = AreaHierarchyGrand;
    Areas->Add(std::move(area));
    Theaters = std::make_unique<TTheaters>();
    Theaters->Fill(*Areas);
    Models->Get(Infantry)->HideValue = 3;
    Models->Get(Guns)->HideValue = 4;
    Models->Get(Leader)->HideValue = 6;
    Links.RegionDetectionLevel = [this](int32_t, TFaction*, int32_t) { return detection_; };
    Links.FactionTheaterDetection = [this](const TFaction&, int32_t theater, int32_t unitClass) {
      askedTheater_ = theater;
      askedClass_ = unitClass;
      return theaterValue_;
    };
    Links.GroupMainUnitClass = [this](const TGroup&) { return mainClass_; };
    detection_links::SetDetectionLinkOverrides(&Links);
    viewer_ = TFaction::CreateWithUID(&GameFactions(), FactionB);
    ResetLogger();
  }
  ~StackDetectionTest() override {
    detection_links::SetDetectionLinkOverrides(nullptr);
    viewer_.reset();
    ResetAreasAndTheaters();
    ResetRegionDefs();
    ResetTerrainDefs();
  }

  detection_links::TDetectionLinkOverrides Links;
  std::unique_ptr<TFaction> viewer_;
  int32_t detection_ = 0, theaterValue_ = 0, mainClass_ = 0;
  int32_t askedTheater_ = -2, askedClass_ = -2;
};

// A brigade in the open: its lowest hide 3, +1 for the plain, +1 for a small
// stack: 5. The viewer sees it when its detection reaches 5 plus the
// theater value of the stack's class, or 5 alone.
TEST_F(StackDetectionTest, SeenWhenDetectionReachesHideAndTheaterValue) {
  auto stack = MakeStack(FactionA, LandRegion, "Brigade");
  AddUnitOf(*stack, BrigadeDef);
  ASSERT_EQ(stack->GetHideValue(-1), 5);
  struct Case {
    int32_t detection, theaterValue, aiLevel, aiBonus;
    bool seen;
  };
  const std::vector<Case> cases = {
      {5, 9, 0, 0, true},    // equal to the hide value: seen before any theater value
      {6, 9, 0, 0, true},
      {4, 0, 0, 0, false},   // 4 < 5 + 0
      {4, -1, 0, 0, true},   // a theater value below 0 lowers the bar
      {3, -1, 0, 0, false},
      {4, 1, 1, 1, true},    // a computer-played viewer adds its detection bonus
      {4, 1, 0, 1, false},   // a person-played one does not
      {0, -5, 0, 0, true},
      {0, -4, 0, 0, false},
  };
  for (const Case& c : cases) {
    detection_ = c.detection;
    theaterValue_ = c.theaterValue;
    viewer_->AILevel = c.aiLevel;
    AIDetectBonus = c.aiBonus;
    EXPECT_EQ(stack->IsSeenBy(viewer_.get(), -1), c.seen)
        << "detection " << c.detection << " theater " << c.theaterValue << " AI " << c.aiLevel;
  }
}

TEST_F(StackDetectionTest, TheaterValueIsAskedForTheStacksClassInItsTheater) {
  auto stack = MakeStack(FactionA, LandRegion, "Mixed");
  AddUnitOf(*stack, BrigadeDef);
  detection_ = 0;
  mainClass_ = -1;
  theaterValue_ = -5;
  EXPECT_TRUE(stack->IsSeenBy(viewer_.get(), -1));
  EXPECT_EQ(askedTheater_, 0);
  EXPECT_EQ(askedClass_, -1);
  EXPECT_EQ(stack->GetSeenByMargin(viewer_.get(), -1), 0 - 5 - (-5));
}

TEST_F(StackDetectionTest, FogOffOwnFactionOffMapAndNoTheater) {
  auto stack = MakeStack(FactionA, LandRegion, "Brigade");
  AddUnitOf(*stack, BrigadeDef);
  detection_ = 0;
  theaterValue_ = 50;
  EXPECT_FALSE(stack->IsSeenBy(viewer_.get(), -1));
  FoWActivated = false;
  EXPECT_TRUE(stack->IsSeenBy(viewer_.get(), -1));
  EXPECT_EQ(stack->GetSeenByMargin(viewer_.get(), -1), 255);
  FoWActivated = true;

  auto own = TFaction::CreateWithUID(&GameFactions(), FactionA);
  GameFactions().AddFaction(std::move(own));
  EXPECT_TRUE(stack->IsSeenBy(GameFactions().GetFactionByUID(FactionA, false), -1));
  GameFactions().Clear();

  stack->StartGameSpace = 1;
  EXPECT_FALSE(stack->IsSeenBy(viewer_.get(), -1));

  auto lost = MakeStack(FactionA, NoTheaterRegion, "Lost");
  AddUnitOf(*lost, BrigadeDef);
  theaterValue_ = -50;
  EXPECT_FALSE(lost->IsSeenBy(viewer_.get(), -1));
  ASSERT_FALSE(LogBuffers[ChannelMain].empty());
  EXPECT_NE(LogBuffers[ChannelMain].back().find("Unable to find the theater of group"), std::string::npos);
}

// A memo keeps each region's theater for the pass: whatever the viewer and the stack, each view asks the theater of
// the stack's own region, and a region without a theater is reported at every view, the memo's or not.
TEST_F(StackDetectionTest, MemoKeepsEachRegionsTheaterAcrossViewersAndStacks) {
  auto east = std::make_unique<TArea>();
  east->UID = 1;
  east->Name = "Eastern Theater";
  east->Hierarchy = AreaHierarchyGrand;
  Areas->Add(std::move(east));
  constexpr int32_t EastRegion = 2;
  RegionDefs->Get(EastRegion)->GrandAreaUID = 1;
  Theaters = std::make_unique<TTheaters>();
  Theaters->Fill(*Areas);
  ASSERT_EQ(Theaters->IndexOf(Theaters->GetTheaterOfRegion(EastRegion)), 1);

  auto west = MakeStack(FactionA, LandRegion, "West");
  AddUnitOf(*west, BrigadeDef);
  auto eastern = MakeStack(FactionA, EastRegion, "East");
  AddUnitOf(*eastern, BrigadeDef);
  auto lost = MakeStack(FactionA, NoTheaterRegion, "Lost");
  AddUnitOf(*lost, BrigadeDef);
  auto other = TFaction::CreateWithUID(&GameFactions(), 2);
  detection_ = 0;
  theaterValue_ = -50;  // seen whenever a theater is found
  struct Case {
    const TGroup* stack;
    TFaction* viewer;
    bool seen;
    int32_t theater;  // asked of the faction; -2: not asked
  };
  const std::vector<Case> cases = {
      {eastern.get(), viewer_.get(), true, 1}, {west.get(), viewer_.get(), true, 0},
      {lost.get(), viewer_.get(), false, -2},  {eastern.get(), viewer_.get(), true, 1},
      {west.get(), other.get(), true, 0},      {eastern.get(), other.get(), true, 1},
      {lost.get(), other.get(), false, -2},    {west.get(), viewer_.get(), true, 0},
  };
  TDetectionMemo memo;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    askedTheater_ = -2;
    const size_t linesBefore = LogBuffers[ChannelMain].size();
    EXPECT_EQ(c.stack->IsSeenBy(c.viewer, -1, &memo), c.seen) << "case " << i;
    EXPECT_EQ(askedTheater_, c.theater) << "case " << i;
    const bool reported = LogBuffers[ChannelMain].size() > linesBefore &&
                          LogBuffers[ChannelMain].back().find("Unable to find the theater of group") != std::string::npos;
    EXPECT_EQ(reported, c.theater == -2) << "case " << i;
  }
}

TEST_F(StackDetectionTest, HideValueInsideAStructure) {
  auto brigade = MakeStack(FactionA, LandRegion, "Brigade");
  AddUnitOf(*brigade, BrigadeDef);
  brigade->InStructure = 1;
  EXPECT_EQ(brigade->GetHideValue(-1), 1);
  EXPECT_EQ(brigade->GetUnit(0)->GetHideValue(), 1);

  // A lone leader keeps his own hide value: 6, +1 as every unit holds a
  // leader, +1 for a small stack.
  auto leader = MakeStack(FactionA, LandRegion, "Staff");
  AddUnitOf(*leader, LeaderDef);
  leader->InStructure = 1;
  EXPECT_EQ(leader->GetUnit(0)->GetHideValue(), 6);
  EXPECT_EQ(leader->GetHideValue(-1), 8);
}

TEST_F(StackDetectionTest, SeaCrossingLowersALandStacksHide) {
  auto stack = MakeStack(FactionA, SeaRegion, "Embarked");
  AddUnitOf(*stack, BrigadeDef);
  // 3, no hide bonus at sea, +1 small stack, -1 a land stack on water.
  EXPECT_EQ(stack->GetHideValue(-1), 3);
}

TEST_F(StackDetectionTest, EvasionAndControlNeeded) {
  auto stack = MakeStack(FactionA, LandRegion, "Brigade");
  AddUnitOf(*stack, BrigadeDef);
  Models->Get(Infantry)->Evasion = 4;
  Models->Get(Guns)->Evasion = 1;
  // The unit's evasion: (4 x 3 + 1 x 2) / 5 truncated = 2; +5 x hide bonus 1;
  // +3 for a small stack.
  EXPECT_EQ(stack->GetUnit(0)->GetEvasion(), 2);
  EXPECT_EQ(stack->GetEvasionValue(), 10);
  Links.RegionEnemyDefence = [](int32_t, int32_t) { return 400; };
  // min(round(400 / 10), 90) - 2 x 10.
  EXPECT_EQ(stack->GetControlNeeded(), 20);

  auto river = MakeStack(FactionA, LandRegion, "River");
  AddUnitOf(*river, BrigadeDef);
  river->Orders.Add(soRiverMove);
  EXPECT_EQ(river->GetEvasionValue(), 1 + 5 + 3);
}

TEST_F(StackDetectionTest, PatrolGrowsWithEntrenchment) {
  auto stack = MakeStack(FactionA, LandRegion, "Patrol");
  AddUnitOf(*stack, SmallDef);
  Models->Get(Infantry)->Patrol = 9;
  EXPECT_EQ(stack->GetPatrolValue(), 9);
  stack->ResetCaches();
  stack->Entrenchment = 2;
  // 9 / 90 x 100 = 10, then 10 / 90 x 100 = 11.1 -> 11.
  EXPECT_EQ(stack->GetPatrolValue(), 11);
}

// The commander's best kind-20 ability, then each of the stack's, changes
// all five values of a sub-unit at once: flat points for hide, land and sea
// detection, percentages (rounded one ability after the other) for evasion
// and patrol. Param5 ties an ability to a moving stack.
TEST_F(StackDetectionTest, SubUnitValuesThroughDetectionAbilities) {
  InfantryWithDetectionFigures();
  auto stack = MakeStack(FactionA, LandRegion, "Scouts");
  TSubUnit* scout = AddUnitOf(*stack, SmallDef)->GetSubUnit(0);
  scout->ExpLevel = 0;
  EXPECT_EQ(scout->Patrol(), 9);
  EXPECT_EQ(scout->DetectLand(), 2);

  auto makeAbility = [](TAbiDef& def, TAbiSubU& ability, std::array<int32_t, 5> params) {
    def.Kind = 20;
    for (size_t i = 0; i < params.size(); ++i) def.Params[i] = params[i];
    ability.Def = &def;
  };
  TAbiDef commandDef, scoutingDef, stealthDef;
  TAbiSubU command, scouting, stealth;
  makeAbility(commandDef, command, {1, 3, 2, 150, 150});   // hide, land, sea, evasion %, patrol %
  makeAbility(scoutingDef, scouting, {0, 1, 0, 100, 150});
  makeAbility(stealthDef, stealth, {2, 0, 0, 200, 100});
  const TAbiSubU* best = &command;
  Links.GroupBestLeaderAbility = [&best](const TGroup&, int32_t kind, TSubUnit*) {
    return kind == 20 ? const_cast<TAbiSubU*>(best) : nullptr;
  };
  Links.GroupUnitAbilities = [&](const TGroup&, int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit*) {
    list.clear();
    if (kind == 20) list = {&scouting, &stealth};
  };

  EXPECT_EQ(scout->HideValue(), 4);
  EXPECT_EQ(scout->DetectLand(), 5);
  EXPECT_EQ(scout->DetectSea(), 3);
  EXPECT_EQ(scout->Evasion(), 6);
  EXPECT_EQ(scout->Patrol(), 14);  // 9 x 150 % = 13.5, to even 14

  // The stack's own abilities count only where the stack says it has some.
  stack->AbilityPresent[20] = true;
  EXPECT_EQ(scout->HideValue(), 6);
  EXPECT_EQ(scout->DetectLand(), 6);
  EXPECT_EQ(scout->Evasion(), 12);
  EXPECT_EQ(scout->Patrol(), 21);  // 14 x 150 % = 21, not 9 x 225 % = 20

  // A commander's ability for moving stacks does nothing to a stack at rest.
  commandDef.Params[5] = 1;
  EXPECT_EQ(scout->HideValue(), 5);
  EXPECT_EQ(scout->DetectLand(), 3);
  EXPECT_EQ(scout->Patrol(), 14);  // 9 x 150 % = 13.5, to even 14
  best = nullptr;
  EXPECT_EQ(scout->Evasion(), 8);
}

// The faction's modifiers of the model's family, as each value is asked alone: land detection (2 + 3) x 120 % = 6,
// sea detection (1 + 4) x 140 % = 7, hide (3 + 5) x 150 % = 12, patrol 9 + 1, evasion 4 + 2. A family whose reads of
// the table are reported has every read made and reported whichever value is asked: a family beyond the table reads
// nothing and writes a line for each of the eight reads; in full-debug mode the slot without scope writes one for each
// read of a scoped row, as the family -1 reads that slot.
TEST_F(StackDetectionTest, SubUnitValuesReadTheFactionsModifiersOfTheFamily) {
  TModel& model = InfantryWithDetectionFigures();
  TFaction* faction = AddGameFaction(FactionA);
  faction->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
  const std::array<std::pair<int32_t, int32_t>, 8> rows = {
      {{21, 1}, {20, 2}, {59, 3}, {60, 20}, {61, 4}, {62, 40}, {63, 5}, {64, 50}}};
  for (int32_t slot = 0; slot < TFaction::FacModSlots; ++slot)
    for (const auto& [row, value] : rows) {
      faction->FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + static_cast<size_t>(slot)] = value;
      faction->FacModRowScoped[static_cast<size_t>(row)] = true;
    }
  auto stack = MakeStack(FactionA, LandRegion, "Scouts");
  TSubUnit* scout = AddUnitOf(*stack, SmallDef)->GetSubUnit(0);
  scout->ExpLevel = 0;
  ASSERT_EQ(scout->GetFaction(), faction);

  struct Case {
    int32_t family;
    bool fullDebug;
    std::array<int32_t, 5> values;  // patrol, evasion, land, sea, hide
    size_t lines;                   // written by each value asked
  };
  const std::array<int32_t, 5> modified = {10, 6, 6, 7, 12};
  const std::array<int32_t, 5> unmodified = {9, 4, 2, 1, 3};
  const std::vector<Case> cases = {
      {0, true, modified, 0},   {198, true, modified, 0},    {199, false, modified, 0},
      {199, true, modified, 8}, {200, true, modified, 0},    {-1, false, modified, 0},
      {-1, true, modified, 8},  {201, false, unmodified, 8}, {-2, false, unmodified, 8},
  };
  for (const Case& c : cases) {
    model.Family = c.family;
    FullDebug = c.fullDebug;
    const std::array<int32_t (TSubUnit::*)() const, 5> asks = {&TSubUnit::Patrol, &TSubUnit::Evasion,
                                                               &TSubUnit::DetectLand, &TSubUnit::DetectSea,
                                                               &TSubUnit::HideValue};
    for (size_t v = 0; v < asks.size(); ++v) {
      ResetLogger();
      EXPECT_EQ((scout->*asks[v])(), c.values[v]) << "family " << c.family << " value " << v;
      EXPECT_EQ(LogBuffers[ChannelMain].size(), c.lines) << "family " << c.family << " value " << v;
    }
  }
  FullDebug = false;
  GameFactions().Clear();
}

}  // namespace
}  // namespace tolk::testing
