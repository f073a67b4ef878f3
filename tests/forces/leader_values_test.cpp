// Promotion, titles and pictures of leaders, model changes, attributes, and the power of sub-units, units and stacks.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "core/global_paths.h"
#include "core/local_string_keys.h"
#include "core/random.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

// Adds a rank-3 leader (model 5), a fighting element with known values
// (model 6) and a unit of three of them (definition 4).
class LeaderValueTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Marshal = 5, Fighter = 6;
  static constexpr int32_t FighterDef = 4, MarshalDef = 5;

  LeaderValueTest() {
    AddModel(Marshal, "Marshal Vey", FamilyLeader, 1, 60, 3, LandKind);
    TModel* fighter = AddModel(Fighter, "Grenadiers", 21, 10, 50, 0, LandKind);
    fighter->Assault = 6;
    fighter->OffFire = 4;
    fighter->DefFire = 8;
    fighter->Protection = 2;
    fighter->Initiative = 4;
    fighter->TQ = 4;
    fighter->Range = 2;
    fighter->IsSupport = false;
    AddDef(FighterDef, "Grenadier Regiment", {{Fighter, 3}});
    AddDef(MarshalDef, "Marshal Vey", {{Marshal, 1}});
    for (int32_t uid : {Leader, Marshal}) {
      Models->Get(uid)->Seniority = 3;
      Models->Get(uid)->Title = "General";
      Models->Get(uid)->ImageID = "portrait.png";
    }
    savedAffinity_ = AIAffinity;
  }
  ~LeaderValueTest() override { AIAffinity = savedAffinity_; }

  // A leader of the model alone in a unit of its own, in a stack.
  TSubUnit* LoneLeader(int32_t def) {
    stacks_.push_back(MakeStack(FactionA, LandRegion, "Staff"));
    return AddUnitOf(*stacks_.back(), def)->GetLeader();
  }

  // One grenadier's power at full hits and cohesion, outside any faction:
  // A = 12/15 + 4/8 + 8/8 + 2/2 + 10/10 and D = 4/8 + 4/4 + 2/4 + 2/6 + 10/20,
  // scaled by (10 + 0.5) / 10.
  static double GrenadierPower() { return 4.3 * (2.5 + 1.0 / 3.0) * 10.5 / 10.0; }

  std::vector<std::unique_ptr<TGroup>> stacks_;
  std::vector<std::array<int32_t, AIAffinityColumns>> savedAffinity_;
};

TEST_F(LeaderValueTest, PromotionRaisesTheRankOrChangesTheModel) {
  struct Case {
    const char* what;
    int32_t def;
    int32_t techUpg, trainUpg;
    int32_t result;
    int32_t model, rankMod, seniorityMod;
    const char* name;
  } cases[] = {
      {"a rank is added", LeaderDef, -1, -1, 1, Leader, 1, 4, "Brun"},
      {"the top rank stays", MarshalDef, -1, -1, 0, Marshal, 0, -1, "Brun"},
      {"a technology model", LeaderDef, Marshal, -1, 1, Marshal, 0, 0, "Marshal Vey"},
      {"a training model", LeaderDef, -1, Marshal, 1, Marshal, 0, 0, "Marshal Vey"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t uid : {Leader, Marshal}) {
      Models->Get(uid)->TechUpg = -1;
      Models->Get(uid)->TrainUpg = -1;
    }
    TModel* model = Models->Get(c.def == LeaderDef ? Leader : Marshal);
    model->TechUpg = c.techUpg;
    model->TrainUpg = c.trainUpg;
    TSubUnit* leader = LoneLeader(c.def);
    leader->Name = "Brun";
    leader->SeniorityMod = -1;
    leader->Experience = 41;
    EXPECT_EQ(leader->Promote(), c.result);
    EXPECT_EQ(leader->ModelUID, c.model);
    EXPECT_EQ(leader->RankMod, c.rankMod);
    EXPECT_EQ(leader->SeniorityMod, c.seniorityMod);
    EXPECT_EQ(leader->Name, c.name);
    // Half the experience is kept, rounded half to even; nothing when refused.
    EXPECT_EQ(leader->Experience, c.result == 1 ? 20 : 41);
  }
  auto stack = MakeStack(FactionA, LandRegion, "Line");
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  TSubUnit* soldier = brigade->GetSubUnit(0);
  soldier->Experience = 30;
  EXPECT_EQ(soldier->Promote(), 0);
  EXPECT_EQ(soldier->Experience, 30);
}

TEST_F(LeaderValueTest, ModelChangeOutsideTheTableIsRefused) {
  TSubUnit* leader = LoneLeader(LeaderDef);
  leader->Name = "Brun";
  leader->ChangeModelType(Models->Count(), true);
  EXPECT_EQ(leader->ModelUID, Leader);
  EXPECT_EQ(leader->Name, "Brun");
  EXPECT_EQ(CountLogLinesWith({"TSubUnit.ChangeModelType", "Erroneous model type when altering SubUnit"}), 1);
  // A leader never becomes a plain element; the rename still happens, to the model it kept.
  leader->ChangeModelType(Infantry, true);
  EXPECT_EQ(leader->ModelUID, Leader);
  EXPECT_EQ(leader->Name, "General Brun");
  leader->ChangeModelType(Marshal, false);
  EXPECT_EQ(leader->ModelUID, Marshal);
  EXPECT_EQ(leader->Name, "General Brun");
}

TEST_F(LeaderValueTest, TitlesAndPicturesOfPromotedLeaders) {
  TSubUnit* leader = LoneLeader(LeaderDef);
  EXPECT_EQ(leader->GetTitle(), "General");
  EXPECT_EQ(leader->GetBitmap(), "portrait.png");
  // Outside any faction a promoted leader keeps the model's title.
  leader->RankMod = 1;
  EXPECT_EQ(leader->GetTitle(), "General");
  EXPECT_EQ(leader->GetBitmap(), "symbol_general_3.png");
  leader->RankMod = 4;
  EXPECT_EQ(leader->GetBitmap(), "symbol_general_1.png");  // rank 6 has no picture of its own
  leader->RankMod = -2;
  EXPECT_EQ(leader->GetTitle(), strUnknown);
  TModel* model = Models->Get(Leader);
  model->LandLeader = false;
  model->NavalLeader = true;
  leader->RankMod = 2;
  EXPECT_EQ(leader->GetBitmap(), "symbol_admiral_4.png");

  // A unit of the leader's own class 2 with a symbol of its definition shows the symbol.
  model->ModelClass = 2;
  model->Hits = 2;
  UnitDefs->Get(LeaderDef)->SymbolID = "symbol_squadron.png";
  UnitDefs->Get(LeaderDef)->AutoRaise = 1;
  TSubUnit* commodore = LoneLeader(LeaderDef);
  commodore->RankMod = 1;
  EXPECT_EQ(commodore->GetBitmap(), "symbol_squadron.png");
  UnitDefs->Get(LeaderDef)->AutoRaise = -1;
  EXPECT_EQ(commodore->GetBitmap(), "symbol_admiral_3.png");
}

TEST_F(LeaderValueTest, AttributesOfSubUnitsAndUnits) {
  Models->Get(Infantry)->Attributes = "*Pillage* 3|Scout|Engineer 2";
  auto stack = MakeStack(FactionA, LandRegion, "Line");
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);  // three infantry, two guns
  const TSubUnit* infantry = brigade->GetSubUnit(0);
  const TSubUnit* guns = brigade->GetSubUnit(4);
  ASSERT_EQ(guns->ModelUID, Guns);
  EXPECT_TRUE(infantry->HasAttribute("*pillage*"));
  EXPECT_FALSE(guns->HasAttribute("*pillage*"));
  struct Case {
    const char* list;
    bool any;
  } cases[] = {{"", true}, {"scout", true}, {"nothing|ENGINEER", true}, {"*Pillage* 3|Scout|Engineer 2", true},
               {"nothing", false}, {"Engineer2", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(infantry->HasAnyAttribute(c.list), c.any);
  }
  EXPECT_FALSE(guns->HasAnyAttribute("scout"));
  EXPECT_EQ(brigade->CountWithAttribute("Engineer"), 3);
  EXPECT_EQ(brigade->SumAttributeValue("Engineer"), 6);
  EXPECT_EQ(brigade->SumAttributeValue("Scout"), 3);
  EXPECT_TRUE(brigade->HasAttribute("scout"));
  EXPECT_FALSE(brigade->HasAttribute("Cavalry"));
  EXPECT_EQ(brigade->PickSubUnitWithAttribute("Cavalry", false, false), nullptr);
}

TEST_F(LeaderValueTest, AttributePicksAreWeightedByHitsAndValue) {
  Models->Get(Infantry)->Attributes = "Forager 1";
  Models->Get(Guns)->Attributes = "Forager 3";
  auto stack = MakeStack(FactionA, LandRegion, "Line");
  TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Pair");
  TSubUnit* infantry = unit->CreateSubUnits(Infantry, 1, -1, -1, "A");
  TSubUnit* guns = unit->CreateSubUnits(Guns, 1, -1, -1, "B");
  infantry->Hits = 10;
  guns->Hits = 4;
  SetRandSeed(7);
  // Weights: by value 1 and 3; by hits and value round(10 / 10) = 1 and round(12 / 10) = 1.
  int byValue = 0, byBoth = 0;
  constexpr int Draws = 2000;
  for (int i = 0; i < Draws; ++i) {
    if (unit->PickSubUnitWithAttribute("forager", false, true) == guns) ++byValue;
    if (unit->PickSubUnitWithAttribute("forager", true, true) == guns) ++byBoth;
  }
  EXPECT_NEAR(byValue, Draws * 3 / 4, Draws / 20);
  EXPECT_NEAR(byBoth, Draws / 2, Draws / 20);
  // By hits alone: 10 and 4.
  int byHits = 0;
  for (int i = 0; i < Draws; ++i)
    if (unit->PickSubUnitWithAttribute("forager", true, false) == guns) ++byHits;
  EXPECT_NEAR(byHits, Draws * 4 / 14, Draws / 20);
}

TEST_F(LeaderValueTest, SubUnitPowerFollowsHitsCohesionAndAmmunition) {
  auto stack = MakeStack(FactionA, LandRegion, "Line");
  TUnit* unit = AddUnitOf(*stack, FighterDef);
  TSubUnit* grenadier = unit->GetSubUnit(0);
  EXPECT_NEAR(grenadier->GetPower(), GrenadierPower(), 1e-9);
  grenadier->Hits = 5;
  EXPECT_NEAR(grenadier->GetPower(), GrenadierPower() * 5.5 / 10.5, 1e-9);
  grenadier->Hits = 0;
  EXPECT_NEAR(grenadier->GetPower(), GrenadierPower() * 0.5 / 10.5, 1e-9);  // never quite nothing
  grenadier->Hits = 10;
  Models->Get(Fighter)->Family = 72;  // a supply carrier
  EXPECT_EQ(grenadier->GetPower(), 0.0);
  Models->Get(Fighter)->Family = 21;

  // A pure leader adds nothing; its factor is (S + O + D) x 5 / 2.5 + 100.
  TSubUnit* leader = LoneLeader(LeaderDef);
  Models->Get(Leader)->Strategic = 3;
  Models->Get(Leader)->Offensive = 2;
  Models->Get(Leader)->Defensive = 1;
  EXPECT_EQ(leader->GetPower(), 0.0);
  EXPECT_EQ(leader->GetLeaderPowerFactor(), 112);

  // A ship that spent half its ammunition has lost a quarter of its power.
  TModel* ship = Models->Get(Ship);
  ship->AmmoUsage = 1;
  auto fleet = MakeStack(FactionA, SeaRegion, "Fleet");
  TSubUnit* frigate = AddUnitOf(*fleet, SquadronDef)->GetSubUnit(0);
  const double full = frigate->GetPower();
  ASSERT_GT(full, 0.0);
  frigate->Ammo = frigate->GetAmmoStore() / 2;
  EXPECT_NEAR(frigate->GetPower(), full * 0.75, 1e-9);
}

TEST_F(LeaderValueTest, RatingsFromModifiersNearTheIntegerLimitsStayBounded) {
  // Model ratings 3 (strategic), 2 (offensive), 1 (defensive); the leader
  // stands in a stack, with no experience, outside any faction.
  Models->Get(Leader)->Strategic = 3;
  Models->Get(Leader)->Offensive = 2;
  Models->Get(Leader)->Defensive = 1;
  constexpr int32_t Max = std::numeric_limits<int32_t>::max();
  constexpr int32_t Min = std::numeric_limits<int32_t>::min();
  struct Case {
    int32_t mod, bonus;  // the same for the three ratings
    int32_t strategic, offensive, defensive, factor;
  } cases[] = {
      {0, 0, 3, 2, 1, 112},
      {4, 0, 7, 6, 5, 136},                     // the cap of the start value
      {Max, 0, 7, 7, 7, 142},                   // a modifier that would overflow the start value
      {Min, 0, 0, 0, 0, 100},                   // and one that would underflow it
      {0, 9997, 10000, 9999, 9998, 60094},      // at the bound
      {0, 9998, 10000, 10000, 9999, 60098},     // one beyond it
      {0, Max, 10000, 10000, 10000, 60100},     // a bonus that would overflow the sum
      {Max, Max, 10000, 10000, 10000, 60100},
      {0, Min, 0, 0, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mod << " " << c.bonus);
    TSubUnit* leader = LoneLeader(LeaderDef);
    leader->StrategicMod = leader->OffensiveMod = leader->DefensiveMod = c.mod;
    leader->StrategicBonus = leader->OffensiveBonus = leader->DefensiveBonus = c.bonus;
    EXPECT_EQ(leader->Strategic(), c.strategic);
    EXPECT_EQ(leader->Offensive(), c.offensive);
    EXPECT_EQ(leader->Defensive(), c.defensive);
    EXPECT_EQ(leader->GetRatingSum(), c.strategic + c.offensive + c.defensive);
    EXPECT_EQ(leader->GetLeaderPowerFactor(), c.factor);
  }
}

// A leader's three ratings asked together (the rating total, and the power factor it gives) are those asked one
// after another, with the same log lines: for a leader of a faction at home, for one whose look-ups write a line at
// every ask (a home area the area table does not hold, a model moved off its place in the table), which the ratings
// asked together ask as often, and for one of a model past the table, who takes the table's first model.
TEST_F(LeaderValueTest, TheRatingTotalIsTheThreeRatingsAskedOneAfterAnother) {
  ResetGameFactions();
  TFaction* faction = AddGameFaction(40);
  Models->Get(Leader)->Strategic = 3;
  Models->Get(Leader)->Offensive = 2;
  Models->Get(Leader)->Defensive = 1;
  struct Case {
    const char* leader;
    std::function<void(TSubUnit&)> make, undo;
    bool writes;  // whether asking writes lines
  };
  const auto none = [](TSubUnit&) {};
  const Case cases[] = {
      {"at home", none, none, false},
      {"of a home area the table does not hold", [](TSubUnit&) { Models->Get(Leader)->HomeArea = 9999; },
       [](TSubUnit&) { Models->Get(Leader)->HomeArea = -1; }, true},
      {"of a model moved off its place", [](TSubUnit&) { Models->TUIDObjectList::Get(Leader)->UID = 77; },
       [](TSubUnit&) { Models->TUIDObjectList::Get(Leader)->UID = Leader; }, true},
      {"of a model past the table", [](TSubUnit& leader) { leader.ModelUID = ModelPastTheTable; },
       [](TSubUnit& leader) { leader.ModelUID = Leader; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leader);
    stacks_.push_back(MakeStack(faction->UID, LandRegion, "Staff"));
    TSubUnit& leader = *AddUnitOf(*stacks_.back(), LeaderDef)->GetSubUnit(0);
    leader.StrategicBonus = 1;
    c.make(leader);
    uint64_t lines = LogLinesAdded;
    const int32_t total = leader.GetRatingTotal();
    const uint64_t totalLines = LogLinesAdded - lines;
    lines = LogLinesAdded;
    const int32_t strategic = leader.Strategic();
    const int32_t offensive = leader.Offensive();
    const int32_t each = strategic + offensive + leader.Defensive();
    EXPECT_EQ(totalLines, LogLinesAdded - lines);
    EXPECT_EQ(totalLines > 0, c.writes);
    EXPECT_EQ(total, each);
    lines = LogLinesAdded;
    const int32_t factor = leader.GetLeaderPowerFactor();
    EXPECT_EQ(LogLinesAdded - lines, totalLines);
    EXPECT_EQ(factor, static_cast<int32_t>(std::nearbyint(each * cbtLeaderBonus / 2.5 + 100.0)));
    c.undo(leader);
  }
  stacks_.clear();
  ResetGameFactions();
}

TEST_F(LeaderValueTest, UnitAndStackPowerWithTheCommanderAndThePenalty) {
  Models->Get(Leader)->Strategic = 3;
  Models->Get(Leader)->Offensive = 2;
  Models->Get(Leader)->Defensive = 1;
  UnitDefs->Get(LeaderDef)->CmdCost = 0;
  UnitDefs->Get(FighterDef)->CmdCost = 0;
  auto stack = MakeStack(FactionA, LandRegion, "Corps");
  TUnit* regiment = AddUnitOf(*stack, FighterDef);
  EXPECT_EQ(regiment->GetPower(), 38);  // round(3 x 12.79...)
  EXPECT_EQ(stack->GetPower(), 38);
  EXPECT_EQ(stack->LeaderRankWeight, 38);

  TUnit* staff = AddUnitOf(*stack, LeaderDef);
  staff->AddSubUnit(regiment->GetSubUnit(0));  // the leader's own unit now holds a grenadier
  stack->FindLeader();
  stack->PowerCache = -1;
  EXPECT_EQ(staff->GetPower(), static_cast<int32_t>(std::nearbyint(GrenadierPower() * 1.12)));
  // Every element's power times the commander's factor of 112.
  EXPECT_EQ(stack->GetPower(), 43);
  EXPECT_EQ(stack->LeaderRankWeight, 1000 + 43);  // a rank-2 leader weighs 1000

  // 10 points for a need of 14: a penalty of 20 percent.
  ldrCommandMaximaRank2 = 10;
  UnitDefs->Get(FighterDef)->CmdCost = 14;
  stack->CommandPoints = stack->CommandNeed = -1;
  stack->PowerCache = -1;
  ASSERT_EQ(stack->GetCmdPenalty(), 20);
  EXPECT_EQ(stack->GetPower(), 34);
  EXPECT_EQ(stack->GetLeadershipValue(), 3);
}

TEST_F(LeaderValueTest, LeadershipWithoutALeaderAsksTheStacksDetection) {
  auto army = MakeStack(FactionA, LandRegion, "Line");
  AddUnitOf(*army, BrigadeDef);
  Models->Get(Infantry)->DetectLand = 4;
  Models->Get(Infantry)->DetectSea = 1;
  ASSERT_NE(army->GetDetectLand(), army->GetDetectSea());
  EXPECT_EQ(army->GetLeadershipValue(), army->GetDetectLand());
  auto fleet = MakeStack(FactionA, SeaRegion, "Fleet");
  AddUnitOf(*fleet, SquadronDef);
  EXPECT_EQ(fleet->GetLeadershipValue(), fleet->GetDetectSea());
}

TEST_F(LeaderValueTest, LeaderAffinityAveragesTheTableOverTheTroops) {
  AIAffinity.assign(AIAffinityRows, {});
  for (auto& row : AIAffinity) row.fill(-1);
  AIAffinity[3][21] = 80;  // infantry
  AIAffinity[3][41] = 20;  // guns
  auto stack = MakeStack(FactionA, LandRegion, "Mixed");
  TSubUnit* leader = AddUnitOf(*stack, LeaderDef)->GetLeader();
  TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Mixed");
  unit->CreateSubUnits(Infantry, 2, -1, -1, "I");
  unit->CreateSubUnits(Guns, 1, -1, -1, "G");
  unit->CreateSubUnits(Ship, 1, -1, -1, "S");
  TModel* model = Models->Get(Leader);
  model->AIAffinity = -1;
  EXPECT_EQ(stack->GetLeaderAffinity(leader), 100);
  model->AIAffinity = 3;
  // 80 + 80 + 20, and 0 for a ship a land leader cannot lead: 180 / 4.
  EXPECT_EQ(stack->GetLeaderAffinity(leader), 45);
  model->NavalLeader = true;
  EXPECT_EQ(stack->GetLeaderAffinity(leader), 70);  // the ship now counts 100
  auto empty = MakeStack(FactionA, LandRegion, "Staff");
  EXPECT_EQ(empty->GetLeaderAffinity(leader), 0);
}

}  // namespace
}  // namespace tolk::testing
