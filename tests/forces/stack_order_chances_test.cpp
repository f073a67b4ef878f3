// Tests of a stack's order chances: forced march, surprise, and the depth and days of entrenchment.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/dates.h"
#include "core/global_paths.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "hosting/weather.h"
#include "map/region_table.h"
#include "forces/force_fixture.h"
#include "forces/order_chance_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {
namespace {

class StackOrderChancesTest : public testing::ForceTablesTest {
 protected:
  StackOrderChancesTest() {
    Links.StackTroopQuality = [this](const TGroup&) { return TroopQuality; };
    Links.ForcedMarchModifier = [this](const TGroup&) { return Modifier; };
    Links.StackBestLeaderAbility = [this](const TGroup&, int32_t kind) {
      return kind == 10 && !Abilities.empty() ? Abilities.front().get() : nullptr;
    };
    Links.StackAbilities = [this](const TGroup&, int32_t kind) {
      std::vector<TAbiSubU*> list;
      if (kind == 9)
        for (auto& ability : Abilities) list.push_back(ability.get());
      return list;
    };
    order_chance_links::SetOrderChanceLinkOverrides(&Links);
  }
  ~StackOrderChancesTest() override { order_chance_links::SetOrderChanceLinkOverrides(nullptr); }

  void AddAbility(int32_t level, int32_t param0, int32_t param1) {
    auto def = std::make_unique<TAbiDef>();
    def->Params[0] = param0;
    def->Params[1] = param1;
    auto ability = std::make_unique<TAbiSubU>();
    ability->Def = def.get();
    ability->Level = level;
    Defs.push_back(std::move(def));
    Abilities.push_back(std::move(ability));
  }

  order_chance_links::TOrderChanceLinkOverrides Links;
  std::vector<std::unique_ptr<TAbiDef>> Defs;
  std::vector<std::unique_ptr<TAbiSubU>> Abilities;
  int32_t TroopQuality = 0;
  int32_t Modifier = 0;
};

TEST_F(StackOrderChancesTest, ForcedMarchChance) {
  auto leaders = MakeStack(FactionA, LandRegion, "Staff");
  AddUnitOf(*leaders, LeaderDef);
  TroopQuality = 20;
  EXPECT_EQ(leaders->GetForcedMarchChance(), 0);  // leaders alone never force-march

  auto stack = MakeStack(FactionA, LandRegion, "First");
  AddUnitOf(*stack, BrigadeDef);
  const int32_t supplyState = stack->GetSupplyState();
  const int32_t penalty = supplyState == 0 ? 0 : supplyState == 1 ? 15 : 45;
  struct Case {
    int32_t troopQuality, modifier, expected;
  };
  const Case cases[] = {
      {12, 0, 60 - penalty},
      {12, 20, 80 - penalty},
      {40, 0, 100},  // kept at 100
      {0, -10, 0},   // kept at 0
  };
  for (const Case& c : cases) {
    TroopQuality = c.troopQuality;
    Modifier = c.modifier;
    EXPECT_EQ(stack->GetForcedMarchChance(), c.expected) << c.troopQuality << "/" << c.modifier;
  }
}

TEST_F(StackOrderChancesTest, SurpriseChanceFromTheLeadersAbility) {
  auto stack = MakeStack(FactionA, LandRegion, "First");
  AddUnitOf(*stack, BrigadeDef);
  EXPECT_EQ(stack->GetSurpriseChance(), 0);
  struct Case {
    int32_t level, param1, expected;
  };
  const Case cases[] = {{3, 1, 30}, {3, 0, 0}, {3, 2, 0}, {12, 1, 100}};
  for (const Case& c : cases) {
    Abilities.clear();
    AddAbility(c.level, 0, c.param1);
    EXPECT_EQ(stack->GetSurpriseChance(), c.expected) << c.level << "/" << c.param1;
  }
}

TEST_F(StackOrderChancesTest, EntrenchDays) {
  auto stack = MakeStack(FactionA, LandRegion, "First");
  AddUnitOf(*stack, BrigadeDef);
  struct Ability {
    int32_t level, param0;
  };
  struct Case {
    std::vector<Ability> abilities;
    int32_t entrenchment, expected;
  };
  const Case cases[] = {
      {{}, 0, 7},
      {{}, 2, 21},                    // each level already held adds a full spell
      {{{1, 80}}, 0, 6},              // 7 x 80 % = 5.6
      {{{3, 80}}, 0, 5},              // 80 - 10 = 70 %: 4.9
      {{{1, 10}}, 0, 2},              // never under 25 %: 1.75
      {{{1, 50}, {1, 50}}, 0, 2},     // 3.5 to 4, then 2
      {{{1, 0}}, 0, 7},               // a value of 0 changes nothing
      {{{1, 10}, {1, 10}}, 0, 1},     // 2 then 0.5 rounds to 0: at least one day
  };
  for (const Case& c : cases) {
    Abilities.clear();
    for (const Ability& a : c.abilities) AddAbility(a.level, a.param0, 0);
    stack->Entrenchment = c.entrenchment;
    EXPECT_EQ(stack->GetEntrenchDays(), c.expected) << c.abilities.size() << "/" << c.entrenchment;
  }
}

TEST_F(StackOrderChancesTest, EngineersShortenEntrenchingWithoutAbilities) {
  AddModel(5, "Sappers", FamilyEngineer, 5, 40, 0, LandKind);
  AddDef(4, "Sapper Company", {{5, 1}});
  auto stack = MakeStack(FactionA, LandRegion, "Sappers");
  AddUnitOf(*stack, 4);
  EXPECT_EQ(stack->GetEntrenchDays(), 2);
  stack->Entrenchment = 1;
  EXPECT_EQ(stack->GetEntrenchDays(), 4);
  AddAbility(1, 100, 0);  // with an ability of its own the engineers add nothing
  stack->Entrenchment = 0;
  EXPECT_EQ(stack->GetEntrenchDays(), 7);
}

// The constructing engineers' attribute shortens entrenching as the family
// does, from any element of the stack: behind several elements of models
// without it, and whether or not another unit repeats those models.
TEST_F(StackOrderChancesTest, EngineersByAttributeShortenEntrenching) {
  AddModel(5, "Pioneers", 21, 5, 40, 0, LandKind)->Attributes = "*Mounted* *ConstEngineer*";
  AddDef(4, "Pioneer Company", {{Infantry, 2}, {5, 1}});
  auto plain = MakeStack(FactionA, LandRegion, "Line");
  AddUnitOf(*plain, BrigadeDef);
  AddUnitOf(*plain, BrigadeDef);
  EXPECT_EQ(plain->GetEntrenchDays(), 7);
  auto mixed = MakeStack(FactionA, LandRegion, "Mixed");
  AddUnitOf(*mixed, BrigadeDef);
  AddUnitOf(*mixed, BrigadeDef);
  AddUnitOf(*mixed, 4);
  EXPECT_EQ(mixed->GetEntrenchDays(), 2);
  mixed->Entrenchment = 1;
  EXPECT_EQ(mixed->GetEntrenchDays(), 4);
}

// The artillery search finds the first element of a class asked, passing a
// pure leader when asked to: with the leader's unit first, a leader of the
// artillery class is found only when leaders count, and then before the guns.
TEST_F(StackOrderChancesTest, ArtillerySearchPassesPureLeadersWhenAsked) {
  auto stack = MakeStack(FactionA, LandRegion, "Battery");
  AddUnitOf(*stack, LeaderDef);
  AddUnitOf(*stack, BrigadeDef);
  ASSERT_TRUE(stack->GetUnit(0)->IsLeaderOnly());
  TCodeSet artillery;
  artillery.set(4);
  constexpr int32_t None = -1;
  struct Case {
    int32_t leaderClass, gunsClass;
    bool skipPureLeaders;
    int32_t foundModel;
  };
  const Case cases[] = {
      {4, 4, true, Guns},    {4, 4, false, Leader}, {4, 0, true, None},  {4, 0, false, Leader},
      {0, 4, true, Guns},    {0, 4, false, Guns},   {0, 0, true, None},  {0, 0, false, None},
  };
  for (const Case& c : cases) {
    Models->Get(Leader)->ModelClass = c.leaderClass;
    Models->Get(Guns)->ModelClass = c.gunsClass;
    const TSubUnit* found = stack->HasSubUnitOfClasses(artillery, c.skipPureLeaders);
    EXPECT_EQ(found ? found->ModelUID : None, c.foundModel)
        << c.leaderClass << "/" << c.gunsClass << "/" << c.skipPureLeaders;
  }
}

TEST_F(StackOrderChancesTest, MaxEntrenchmentWithoutFaction) {
  auto stack = MakeStack(FactionA, LandRegion, "First");
  AddUnitOf(*stack, BrigadeDef);
  EXPECT_EQ(stack->GetMaxEntrenchment(), 0);  // no faction: no entrenchment at all
}

// Rangers (model class 1) in a region of one closed ground whose every move
// costs 4 days; the turns per year, the leader's strategic rating, its
// kind-10 ability and the harshness of the season vary.
TEST_F(StackOrderChancesTest, AmbushChance) {
  struct WorldScope {
    int32_t turnsPerYear = TurnsPerYear;
    ~WorldScope() {
      SetGameWeather(nullptr);
      ResetRegionDefs();
      ResetTerrainDefs();
      WeathersFolder.clear();
      TurnsPerYear = turnsPerYear;
    }
  } scope;
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
  auto terrain = std::make_unique<TTerrainDef>();
  terrain->UID = 0;
  for (auto& costs : terrain->MoveCosts) costs.fill(4);
  terrain->Harshness = {0, 1, 2, 0, 0};
  TTerrainDef* ground = terrain.get();
  TerrainDefs->TUIDObjectList::Add(std::move(terrain));
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid <= LandRegion; ++uid) {
    auto region = std::make_unique<TRegionDef>();
    region->UID = uid;
    region->TerrainType = 0;
    RegionDefs->Add(std::move(region));
  }
  WeathersFolder = "\\no-such-weathers-folder";
  int ownerStandIn = 0;
  TWeather weather(reinterpret_cast<TGameSim*>(&ownerStandIn), 1);
  SetGameWeather(&weather);
  weather.SetWeather(LandRegion, 0);

  TModel* rangerModel = AddModel(5, "Rangers", 32, 10, 50, 0, LandKind);
  rangerModel->ModelClass = 1;
  rangerModel->MoveRatio = 100;
  rangerModel->MoveType = 0;
  TModel* scout = AddModel(6, "Scout leader", FamilyLeader, 1, 60, 2, LandKind);
  scout->Strategic = 4;
  scout->MoveRatio = 100;
  scout->MoveType = 0;
  AddDef(4, "Ranger Company", {{5, 2}});
  AddDef(5, "Scout Staff", {{6, 1}});
  auto rangers = MakeStack(FactionA, LandRegion, "Rangers");
  AddUnitOf(*rangers, 4);
  ASSERT_EQ(rangers->GetMoveCost(LandRegion, LandRegion, true), 4);
  struct Case {
    int32_t turnsPerYear, abilityLevel, abilityParam0, weatherCode;
    int32_t chance;
  };
  // 25 + 150 x (days per turn - 4) / 100, plus the bonuses.
  const Case cases[] = {
      {12, 0, 0, 0, 64},
      {2, 0, 0, 0, 100},  // fewer than four turns a year count as four: 154, kept at 100
      {24, 0, 0, 0, 41},  // 16.5 truncated
      {12, 2, 1, 0, 84},  // the leader's ambush ability
      {12, 2, 0, 0, 64},  // an ability for surprise only
      {12, 0, 0, 1, 79},  // harsh weather helps the ambusher
      {12, 0, 0, 2, 79},
  };
  for (const Case& c : cases) {
    TurnsPerYear = c.turnsPerYear;
    Abilities.clear();
    if (c.abilityLevel > 0) AddAbility(c.abilityLevel, c.abilityParam0, 0);
    weather.SetWeather(LandRegion, c.weatherCode);
    EXPECT_EQ(rangers->GetAmbushChance(0), c.chance) << c.turnsPerYear << " " << c.abilityLevel << " " << c.weatherCode;
  }
  TurnsPerYear = 12;
  Abilities.clear();
  weather.SetWeather(LandRegion, 0);
  const int32_t plain = 64;

  // The commanding leader adds three per point of strategic rating.
  auto led = MakeStack(FactionA, LandRegion, "Led rangers");
  AddUnitOf(*led, 4);
  AddUnitOf(*led, 5);
  ASSERT_NE(led->GetLeader(), nullptr);
  ASSERT_EQ(led->GetLeader()->Strategic(), 4);
  EXPECT_EQ(led->GetAmbushChance(0), plain + 12);

  // Open ground, shelter, other troops or leaders alone give no ambush.
  ground->OpenTerrain = true;
  EXPECT_EQ(rangers->GetAmbushChance(0), 0);
  ground->OpenTerrain = false;
  rangers->InStructure = 1;
  EXPECT_EQ(rangers->GetAmbushChance(0), 0);
  rangers->InStructure = 0;
  EXPECT_EQ(rangers->GetAmbushChance(0), plain);
  auto mixed = MakeStack(FactionA, LandRegion, "Mixed");
  AddUnitOf(*mixed, 4);
  AddUnitOf(*mixed, BrigadeDef);
  EXPECT_EQ(mixed->GetAmbushChance(0), 0);
  auto staff = MakeStack(FactionA, LandRegion, "Staff");
  AddUnitOf(*staff, 5);
  EXPECT_EQ(staff->GetAmbushChance(0), 0);
}

}  // namespace
}  // namespace tolk
