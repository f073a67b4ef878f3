// Stack battle values: the battle-bonus entries and their application, the damage capability at a range, the bombardment check and leader deaths.
#include <memory>
#include <vector>

#include "core/random.h"
#include "definitions/abilities.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

class StackBattleValuesTest : public ForceTablesTest {
 protected:
  StackBattleValuesTest() {
    stack_ = MakeStack(FactionA, LandRegion, "Gunners");
    SetRandSeed(11);
  }

  // A battle ability (kind 0) of a scope and family, held by the test.
  TAbiDef& Def(int32_t scope, int32_t family) {
    auto def = std::make_unique<TAbiDef>();
    def->UID = static_cast<int32_t>(defs_.size());
    def->Kind = 0;
    def->Appliance = scope;
    def->Family = family;
    for (int32_t i = 7; i <= 8; ++i) def->Params[static_cast<size_t>(i)] = -1;
    defs_.push_back(std::move(def));
    return *defs_.back();
  }
  static void Give(int32_t modelUID, const TAbiDef& def, int32_t level) {
    GiveModelAbility(modelUID, def, level);
  }
  void Rebuild() {
    for (int32_t i = 0; i < stack_->Count(); ++i)
      for (int32_t k = 0; k < stack_->GetUnit(i)->Count(); ++k) stack_->GetUnit(i)->GetSubUnit(k)->RebuildAbilities();
  }

  std::unique_ptr<TGroup> stack_;
  std::vector<std::unique_ptr<TAbiDef>> defs_;
};

TEST_F(StackBattleValuesTest, EntriesGrowWithTheAbilityLevel) {
  TAbiDef& def = Def(AbiApplyUnit, 3);
  def.Params[0] = 120;  // offensive fire
  def.Params[1] = 100;  // 100 changes nothing
  def.Params[2] = 3;    // initiative
  def.Params[5] = 2;    // troop quality
  def.Params[11] = 80;  // landing
  def.Params[13] = 4;   // charge
  Give(Infantry, def, 3);
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);
  Rebuild();
  stack_->GatherBattleBonuses(-1);
  ASSERT_EQ(stack_->BattleBonusEntries.Count(), 1);
  const TBattleBonusAbiDesc& entry = *stack_->BattleBonusEntries.Get(0);
  EXPECT_EQ(entry.Index, brigade->UID);
  EXPECT_EQ(entry.OffFirePct, 120 + 120 * 2 * 10 / 100);  // 144
  EXPECT_EQ(entry.DefFirePct, 100);
  EXPECT_EQ(entry.Initiative, 3 + 2 / 2);
  EXPECT_EQ(entry.TQBonus, 2 + 1);
  EXPECT_EQ(entry.ROF, 0);
  EXPECT_EQ(entry.BeachLandingPct, 80 - 1);
  EXPECT_EQ(entry.RiverCrossingPct, 100);
  EXPECT_EQ(entry.ChargeBonus, 4);
}

TEST_F(StackBattleValuesTest, TheFirstEntryOfAFamilyHoldsItEvenWhenItDoesNotApply) {
  // Two abilities of family 5: the infantry's (a unit entry, first in pass
  // order) requires entrenchment; the guns' own would apply.
  TAbiDef& trench = Def(AbiApplyUnit, 5);
  trench.Params[0] = 150;
  trench.Params[9] = 1;
  TAbiDef& open = Def(AbiApplyUnit, 6);
  open.Params[1] = 130;
  Give(Infantry, trench, 1);
  Give(Guns, open, 1);
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);
  Rebuild();
  stack_->GatherBattleBonuses(-1);
  TSubUnit* infantry = brigade->GetSubUnit(0);
  struct Case {
    int32_t entrenchment;
    int32_t off;
    int32_t def;
  };
  const Case cases[] = {{0, 100, 130}, {1, 150, 130}};
  for (const Case& c : cases) {
    stack_->Entrenchment = c.entrenchment;
    const TBattleBonusAbiDesc& bonus = stack_->GetBattleBonuses(-1, infantry);
    EXPECT_EQ(bonus.OffFirePct, c.off) << c.entrenchment;
    EXPECT_EQ(bonus.DefFirePct, c.def) << c.entrenchment;
  }
  // The same family twice: only the first entry counts.
  open.Family = 5;
  stack_->Entrenchment = 0;
  EXPECT_EQ(stack_->GetBattleBonuses(-1, infantry).DefFirePct, 100);
  // No own sub-unit: the neutral descriptor.
  EXPECT_FALSE(stack_->GetBattleBonuses(-1, nullptr).IsModified());
}

TEST_F(StackBattleValuesTest, DamageCapabilityNeedsEntrenchmentAndCountsTheGunsInRange) {
  TModel* guns = Models->Get(Guns);
  guns->Range = 6;
  guns->DefFire = 25;
  guns->OffFire = 25;
  guns->ROF = 2;
  guns->TargetType = 1;
  AddUnitOf(*stack_, BrigadeDef);  // two guns; the infantry's range is 1
  bmbHitCoeffLand = 100;
  bmbMaxHitsDoneByLand = 1000;
  cbtProtCoef = 100;  // entrenchment levels change nothing here
  stack_->Posture = psDefensive;
  TSubUnit* gun = stack_->GetUnit(0)->GetSubUnit(3);
  ASSERT_EQ(gun->ModelUID, Guns);
  const int32_t perGun = gun->DefFire(bmbRange) * gun->ROF(bmbRange);
  ASSERT_GT(perGun, 0);
  struct Case {
    int32_t entrenchment;
    bool ignoreEntrenchment;
    int32_t mode;
    int32_t expected;
  };
  const Case cases[] = {
      {1, false, 1, 0},            // below bmbMinEntrenchLevel 2
      {1, true, 1, 2 * perGun},    // the test skipped
      {2, false, 1, 2 * perGun},   // entrenched enough
      {2, false, 2, 2 * perGun},   // mode 2 skips target type 0 only
      {2, false, 0, 2 * perGun},
  };
  for (const Case& c : cases) {
    stack_->Entrenchment = c.entrenchment;
    EXPECT_EQ(stack_->GetDamageCapabilityAtRange(bmbRange, c.mode, c.ignoreEntrenchment, false, false), c.expected)
        << c.entrenchment << c.ignoreEntrenchment << c.mode;
  }
  guns->TargetType = 2;  // fires only at what mode 0 leaves out
  EXPECT_EQ(stack_->GetDamageCapabilityAtRange(bmbRange, 0, true, false, false), 0);
  // The cap.
  guns->TargetType = 1;
  bmbMaxHitsDoneByLand = 3;
  EXPECT_EQ(stack_->GetDamageCapabilityAtRange(bmbRange, 1, true, false, false), 3);
}

TEST_F(StackBattleValuesTest, CanBombardNeedsRangeAndEntrenchment) {
  Models->Get(Guns)->Range = 6;
  AddUnitOf(*stack_, BrigadeDef);
  struct Case {
    int32_t range;
    int32_t entrenchment;
    bool expected;
  };
  const Case cases[] = {{6, 2, true}, {6, 1, false}, {4, 3, false}};
  for (const Case& c : cases) {
    Models->Get(Guns)->Range = c.range;
    stack_->MaxRangeCache = -1;
    stack_->CalcMaxRange();
    stack_->Entrenchment = c.entrenchment;
    EXPECT_EQ(stack_->CanBombard(), c.expected) << c.range << " " << c.entrenchment;
  }
  auto fleet = MakeStack(FactionA, SeaRegion, "Fleet");
  AddUnitOf(*fleet, SquadronDef);
  fleet->Entrenchment = 5;
  EXPECT_FALSE(fleet->CanBombard());
}

TEST_F(StackBattleValuesTest, LeadersDieByTheirModelsCombatDeathChance) {
  struct Case {
    int32_t chance;
    bool withTroops;
    bool dies;
  };
  const Case cases[] = {
      {10000, true, true},    // certain death
      {0, true, false},       // never
      {10000, false, false},  // a lone leader of a single sub-unit is spared
  };
  for (const Case& c : cases) {
    auto stack = MakeStack(FactionA, LandRegion, "Command");
    if (c.withTroops) AddUnitOf(*stack, BrigadeDef);
    AddUnitOf(*stack, LeaderDef);
    Models->Get(Leader)->CombatDeathChance = c.chance;
    const int32_t units = stack->Count();
    TIntList dead;
    EXPECT_EQ(stack->CheckLeaderDeaths(dead), c.dies) << c.chance;
    if (c.dies) {
      ASSERT_EQ(dead.Count(), 1);
      EXPECT_EQ(dead.Get(0), Leader);
      EXPECT_EQ(stack->Count(), units - 1);
      EXPECT_EQ(stack->GetLeader(), nullptr);
    } else {
      EXPECT_EQ(dead.Count(), 0);
      EXPECT_EQ(stack->Count(), units);
    }
  }
}

}  // namespace
}  // namespace tolk::testing
