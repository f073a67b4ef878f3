// Tests of the ability instances of sub-units and units, and of the attribute entries of their models.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "definitions/abilities.h"
#include "map/battle_links.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

class SubUnitAbilitiesTest : public ForceTablesTest {
 protected:
  // An ability definition of a kind, scope and family, held by the test.
  TAbiDef& Def(int32_t kind, int32_t scope, int32_t family) {
    auto def = std::make_unique<TAbiDef>();
    def->UID = static_cast<int32_t>(defs_.size());
    def->Kind = kind;
    def->Appliance = scope;
    def->Family = family;
    defs_.push_back(std::move(def));
    return *defs_.back();
  }
  static void Give(int32_t modelUID, const TAbiDef& def, int32_t level, int32_t progRate) {
    auto entry = std::make_unique<TAbiModel>();
    entry->AbiUID = def.UID;
    entry->Def = &def;
    entry->Level = level;
    entry->ProgRate = progRate;
    Models->Get(modelUID)->Abilities.push_back(std::move(entry));
  }

  std::vector<std::unique_ptr<TAbiDef>> defs_;
};

TEST_F(SubUnitAbilitiesTest, LevelsGrowWithExperienceAndEmptyLevelsAreNotCollected) {
  Give(Infantry, Def(5, AbiApplySelf, 1), 1, 3);
  Give(Infantry, Def(5, AbiApplySelf, 2), 0, 0);
  auto stack = MakeStack(FactionA, LandRegion, "Trained");
  TUnit* unit = AddUnitOf(*stack, SmallDef);
  TSubUnit* subUnit = unit->GetSubUnit(0);
  subUnit->RebuildAbilities();
  subUnit->ExpLevel = 6;
  std::vector<TAbiSubU*> found;
  subUnit->GetAbilities(AbiApplySelf, 5, true, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->EffLevel, 3);
  EXPECT_EQ(subUnit->GetBestAbility(AbiApplySelf, 5), found[0]);
  EXPECT_EQ(subUnit->GetBestAbility(AbiApplyUnit, 5), nullptr);
}

TEST_F(SubUnitAbilitiesTest, ActivationRestrictsAnAbility) {
  TAbiDef& def = Def(5, AbiApplySelf, 1);
  def.Params[30] = 1;
  Give(Infantry, def, 2, 0);
  auto stack = MakeStack(FactionA, LandRegion, "Waiting");
  TUnit* unit = AddUnitOf(*stack, SmallDef);
  TSubUnit* subUnit = unit->GetSubUnit(0);
  subUnit->RebuildAbilities();
  unit->Activated = 0;
  EXPECT_EQ(subUnit->GetBestAbility(AbiApplySelf, 5), nullptr);
  unit->Activated = 1;
  EXPECT_NE(subUnit->GetBestAbility(AbiApplySelf, 5), nullptr);
}

// The best ability is the first of the highest level among those in use;
// asking for it brings every ability of the kind and scope to its levels,
// those not in use included, as listing them does.
TEST_F(SubUnitAbilitiesTest, BestAbilityIsTheFirstOfTheHighestLevelInUse) {
  Give(Infantry, Def(5, AbiApplySelf, 1), 2, 0);
  Give(Infantry, Def(5, AbiApplySelf, 2), 4, 0);
  Give(Infantry, Def(5, AbiApplySelf, 3), 4, 0);
  TAbiDef& whileActive = Def(5, AbiApplySelf, 4);
  whileActive.Params[30] = 1;
  Give(Infantry, whileActive, 9, 0);
  Give(Infantry, Def(5, AbiApplySelf, 5), 0, 0);
  Give(Infantry, Def(6, AbiApplySelf, 6), 20, 0);
  auto stack = MakeStack(FactionA, LandRegion, "Veterans");
  TUnit* unit = AddUnitOf(*stack, SmallDef);
  TSubUnit* subUnit = unit->GetSubUnit(0);
  subUnit->RebuildAbilities();
  ASSERT_EQ(subUnit->Abilities.size(), 6u);
  unit->Activated = 0;
  subUnit->Abilities[3]->EffLevel = -5;
  subUnit->Abilities[5]->EffLevel = -5;
  EXPECT_EQ(subUnit->GetBestAbility(AbiApplySelf, 5), subUnit->Abilities[1].get());
  EXPECT_EQ(subUnit->Abilities[3]->EffLevel, 9);
  EXPECT_EQ(subUnit->Abilities[5]->EffLevel, -5);
  std::vector<TAbiSubU*> found;
  subUnit->GetAbilities(AbiApplySelf, 5, true, found);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], subUnit->Abilities[0].get());
  EXPECT_EQ(found[2], subUnit->Abilities[2].get());
  unit->Activated = 1;
  EXPECT_EQ(subUnit->GetBestAbility(AbiApplySelf, 5), subUnit->Abilities[3].get());
  EXPECT_EQ(subUnit->GetBestAbility(AbiApplySelf, 6), subUnit->Abilities[5].get());
  EXPECT_EQ(subUnit->GetBestAbility(AbiApplyUnit, 6), nullptr);
}

// Each leader-scope ability of kind 0 adds its Param2 and its level less 1
// to the command roll; other kinds and scopes add nothing.
TEST_F(SubUnitAbilitiesTest, LeaderAbilitiesOfKindZeroRaiseTheCommandRoll) {
  auto stack = MakeStack(FactionA, LandRegion, "Flagship");
  TUnit* unit = AddUnitOf(*stack, SmallDef);
  TSubUnit* leader = unit->GetSubUnit(0);
  leader->RebuildAbilities();
  EXPECT_EQ(battle_links::LeaderCommandRollAbilities(*leader), 0);

  TAbiDef& seamanship = Def(0, AbiApplyLeader, 1);
  seamanship.Params[2] = 4;
  TAbiDef& signals = Def(0, AbiApplyLeader, 2);
  signals.Params[2] = 1;
  TAbiDef& selfOnly = Def(0, AbiApplySelf, 3);
  selfOnly.Params[2] = 50;
  TAbiDef& otherKind = Def(7, AbiApplyLeader, 4);
  otherKind.Params[2] = 50;
  Give(Infantry, seamanship, 3, 0);
  Give(Infantry, signals, 1, 0);
  Give(Infantry, selfOnly, 2, 0);
  Give(Infantry, otherKind, 2, 0);
  leader->RebuildAbilities();
  EXPECT_EQ(battle_links::LeaderCommandRollAbilities(*leader), (4 + 3 - 1) + (1 + 1 - 1));
}

// Command abilities (kind 19): the commander's add parameter 0 plus level
// less one; headquarters-only counting keeps those marked for it, abilities
// tied to a grand area need one shared with the region asked about, and
// those of headquarters leaders need one. The units' abilities count only
// once the stack knows it carries some.
TEST_F(SubUnitAbilitiesTest, CommandAbilitiesAddCommandPoints) {
  auto stack = MakeStack(FactionA, LandRegion, "Corps");
  AddUnitOf(*stack, LeaderDef);
  TUnit* troops = AddUnitOf(*stack, SmallDef);
  TAbiDef& staff = Def(19, AbiApplyLeader, 1);
  staff.Params[0] = 2;
  TAbiDef& hqStaff = Def(19, AbiApplyLeader, 2);
  hqStaff.Params[0] = 5;
  hqStaff.Params[1] = 1;
  TAbiDef& regional = Def(19, AbiApplyLeader, 3);
  regional.Params[0] = 7;
  regional.Params[2] = 1;
  TAbiDef& hqLeaderOnly = Def(19, AbiApplyLeader, 4);
  hqLeaderOnly.Params[0] = 100;
  hqLeaderOnly.Params[4] = 1;
  TAbiDef& otherKind = Def(18, AbiApplyLeader, 5);
  otherKind.Params[0] = 100;
  TAbiDef& signals = Def(19, AbiApplyGroup, 6);
  signals.Params[0] = 1;
  signals.Params[1] = 1;
  Give(Leader, staff, 3, 0);
  Give(Leader, hqStaff, 1, 0);
  Give(Leader, regional, 2, 0);
  Give(Leader, hqLeaderOnly, 1, 0);
  Give(Leader, otherKind, 1, 0);
  Give(Infantry, signals, 2, 0);
  for (int32_t u = 0; u < stack->Count(); ++u)
    for (int32_t s = 0; s < stack->GetUnit(u)->Count(); ++s) stack->GetUnit(u)->GetSubUnit(s)->RebuildAbilities();
  ASSERT_NE(stack->GetLeader(), nullptr);
  ASSERT_NE(troops, nullptr);

  // Without a map of areas the region asked about shares no grand area.
  EXPECT_EQ(stack->GetAbiCommandBonus(false, -1), (2 + 3 - 1) + (5 + 1 - 1) + (7 + 2 - 1));
  EXPECT_EQ(stack->GetAbiCommandBonus(false, LandRegion), (2 + 3 - 1) + (5 + 1 - 1));
  EXPECT_EQ(stack->GetAbiCommandBonus(true, -1), 5 + 1 - 1);
  stack->AbilityPresent[19] = true;
  EXPECT_EQ(stack->GetAbiCommandBonus(true, -1), (5 + 1 - 1) + (1 + 2 - 1));
  signals.Params[1] = 0;
  EXPECT_EQ(stack->GetAbiCommandBonus(true, -1), 5 + 1 - 1);
  EXPECT_EQ(stack->GetAbiCommandBonus(false, -1), (2 + 3 - 1) + (5 + 1 - 1) + (7 + 2 - 1) + (1 + 2 - 1));
}

TEST_F(SubUnitAbilitiesTest, UnitKeepsTheStrongestInstanceOfEachFamily) {
  TAbiDef& family7 = Def(20, AbiApplyUnit, 7);
  Give(Infantry, family7, 2, 0);
  Give(Guns, Def(20, AbiApplyUnit, 7), 3, 0);
  TAbiDef& otherFamily = Def(20, AbiApplyUnit, 8);
  otherFamily.ListParams[3].Add(999);  // applies to family 999 only
  Give(Guns, otherFamily, 1, 0);
  auto stack = MakeStack(FactionA, LandRegion, "Brigade");
  TUnit* unit = AddUnitOf(*stack, BrigadeDef);
  for (int32_t i = 0; i < unit->Count(); ++i) unit->GetSubUnit(i)->RebuildAbilities();
  std::vector<TAbiSubU*> found;
  EXPECT_EQ(unit->GetAbilitiesOfKind(20, found, nullptr), 2);
  EXPECT_EQ(found[0]->EffLevel, 3);
  // For an infantry target the family-8 ability does not apply.
  EXPECT_EQ(unit->GetAbilitiesOfKind(20, found, unit->GetSubUnit(0)), 1);
  EXPECT_EQ(found[0]->Def->Family, 7);
}

TEST_F(SubUnitAbilitiesTest, AttributeValuesAndWeatherResistance) {
  Models->Get(Infantry)->Attributes = "*Winterized* 40|*WeatherResist1* 10|*Scout*";
  Models->Get(Guns)->Attributes = "*Winterized*";
  auto stack = MakeStack(FactionA, LandRegion, "Alpine");
  TUnit* unit = AddUnitOf(*stack, BrigadeDef);
  const TSubUnit* infantry = unit->GetSubUnit(0);
  const TSubUnit* guns = unit->GetSubUnit(unit->Count() - 1);
  ASSERT_EQ(guns->ModelUID, Guns);
  EXPECT_EQ(infantry->GetWinterized(), 50);
  EXPECT_EQ(guns->GetWinterized(), 1);
  EXPECT_EQ(infantry->GetAttributeValue("*scout*"), 1);
  EXPECT_EQ(infantry->GetAttributeValue("*Missing*"), 0);
  EXPECT_TRUE(infantry->HasAnyAttribute("*Cavalry*|*SCOUT*"));
  EXPECT_FALSE(infantry->HasAnyAttribute("*Cavalry*|*Pillage*"));
  EXPECT_TRUE(infantry->HasAnyAttribute(""));
  EXPECT_FALSE(unit->IsPillager());
  Models->Get(Infantry)->Attributes = "*pillage*";
  EXPECT_TRUE(unit->IsPillager());
}

TEST_F(SubUnitAbilitiesTest, WeightsAndDisruption) {
  auto stack = MakeStack(FactionA, LandRegion, "Brigade");
  TUnit* unit = AddUnitOf(*stack, BrigadeDef);
  Models->Get(Infantry)->Weight = 2;
  Models->Get(Guns)->Weight = 3;
  // Three infantry of 2 and two guns of 3.
  EXPECT_EQ(unit->GetWeight(), 12);
  Models->Get(Guns)->Weight = -999;
  EXPECT_EQ(unit->GetWeight(), -999);
  // 1 of 5 disrupted: not mostly; 3 of 5: mostly.
  unit->GetSubUnit(0)->BattleDisrupted = 1;
  EXPECT_FALSE(unit->IsMostlyDisrupted());
  unit->GetSubUnit(1)->BattleDisrupted = 1;
  unit->GetSubUnit(2)->BattleDisrupted = 1;
  EXPECT_TRUE(unit->IsMostlyDisrupted());
}

}  // namespace
}  // namespace tolk::testing
