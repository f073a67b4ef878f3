// Tests of the maximum cohesion of sub-units of the demo game's stacks: the faction's modifiers, the stack's abilities, experience and the home terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/log.h"
#include "definitions/abilities.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/area_answers.h"
#include "forces/composition_links.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

constexpr int32_t MaxCohesionKind = 17;

int32_t Round(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

class DemoMaxCohesionTest : public testing::DemoGameTest {
 protected:
  DemoMaxCohesionTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    // Only the terms a test switches on count.
    rulNationalMorale = -1;
    areaOutsideHomeTQ = 0;
    cohLocalAreaBonus = 0;
    expGainPtsCoh = 0;
  }

  // A land troop sub-unit of a stack of the demo game.
  // The first faction of the game that is not the one of UID ownUID.
  const TFaction* FactionOtherThan(int32_t ownUID) {
    for (int32_t f = 0; f < game_.Factions->Count(); ++f)
      if (game_.Factions->GetFaction(f)->UID != ownUID) return game_.Factions->GetFaction(f);
    return nullptr;
  }
  TSubUnit* LandTroops() {
    for (int32_t f = 0; f < game_.Factions->Count(); ++f)
      for (TGroup* group : game_.Factions->GetFaction(f)->Groups())
        for (int32_t u = 0; u < group->Count(); ++u)
          for (int32_t s = 0; s < group->GetUnit(u)->Count(); ++s) {
            TSubUnit* subUnit = group->GetUnit(u)->GetSubUnit(s);
            if (!subUnit->IsLeader() && subUnit->GetModel()->Domain == 0) return subUnit;
          }
    return nullptr;
  }

  // The faction's added number and percentage for the stack's posture.
  static int32_t WithFactionRows(const TSubUnit& subUnit, int32_t start) {
    const TGroup& group = *subUnit.GetGroup();
    const bool defensive = group.Posture == 1 || group.Posture == 2;
    const int32_t family = subUnit.GetModel()->Family;
    const TFaction& faction = *subUnit.GetFaction();
    const int32_t added = faction.FM_GetFacModValue(defensive ? 16 : 15, family);
    const int32_t percent = faction.FM_GetFacModValue(defensive ? 18 : 17, family);
    return Round((start + added) * (100.0 + percent) / 100.0);
  }

  TGameSim& game_;
  bool loaded_ = false;
};

TEST_F(DemoMaxCohesionTest, TheFactionsRowsFollowThePosture) {
  ASSERT_TRUE(loaded_);
  TSubUnit* troops = LandTroops();
  ASSERT_NE(troops, nullptr);
  TGroup& stack = *troops->GetGroup();
  const int32_t base = troops->GetModel()->Cohesion +
                       FactionTheaterCmdMod(*stack.GetFaction(), stack.StartSubSpace, 0);
  for (const int32_t posture : {0, 1, 2}) {
    stack.Posture = posture;
    EXPECT_EQ(troops->MaxCohesion(), std::max(1, WithFactionRows(*troops, base))) << posture;
  }
}

// The faction's percentage scales the maximum only where its row holds one: a row of 0 leaves the number as it is,
// any other rounds the scaled number half to even, for either posture's rows, as alone and through a walk's scope.
TEST_F(DemoMaxCohesionTest, TheFactionsPercentageScalesTheMaximumOnlyWhereItsRowHoldsOne) {
  ASSERT_TRUE(loaded_);
  TSubUnit* troops = LandTroops();
  ASSERT_NE(troops, nullptr);
  TGroup& stack = *troops->GetGroup();
  TFaction& faction = *troops->GetFaction();
  const int32_t family = troops->GetModel()->Family;
  ASSERT_GE(family, 0);
  const int32_t base = troops->GetModel()->Cohesion + FactionTheaterCmdMod(faction, stack.StartSubSpace, 0);
  ASSERT_GT(base, 1);
  const int32_t posture = stack.Posture;
  const std::vector<int32_t> cells = faction.FacModCells;
  faction.FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
  const auto cell = [&faction, family](int32_t row) -> int32_t& {
    return faction.FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + static_cast<size_t>(family)];
  };
  struct Case {
    int32_t posture, added, percent;
  };
  const Case cases[] = {
      {0, 0, 0},  {0, 7, 0},   {0, 0, 1},    {0, 3, -1},   {0, 1, 50},  {0, 0, -100}, {0, -2 * base, 0},
      {1, 0, 0},  {1, 5, 0},   {1, 0, -50},  {1, 1, 25},   {2, 0, 0},   {2, 4, 10},   {2, 0, -99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "posture " << c.posture << ", added " << c.added << ", percent " << c.percent);
    stack.Posture = c.posture;
    const bool defensive = c.posture == 1 || c.posture == 2;
    cell(15) = cell(16) = cell(17) = cell(18) = 0;
    cell(defensive ? 16 : 15) = c.added;
    cell(defensive ? 18 : 17) = c.percent;
    const int32_t expected = std::max(1, Round((base + c.added) * (100.0 + c.percent) / 100.0));
    EXPECT_EQ(troops->MaxCohesion(), expected);
    TMaxCohesionScope scope;
    EXPECT_EQ(troops->MaxCohesionIn(scope), expected);
  }
  stack.Posture = posture;
  faction.FacModCells = cells;
}

// Answers every faction's morale efficiency through hook while it lives.
struct MoraleEfficiencyOverride {
  explicit MoraleEfficiencyOverride(const std::function<int32_t(const TFaction&)>* hook) {
    SetFactionMoraleEfficiencyOverride(hook);
  }
  ~MoraleEfficiencyOverride() { SetFactionMoraleEfficiencyOverride(nullptr); }
  MoraleEfficiencyOverride(const MoraleEfficiencyOverride&) = delete;
  MoraleEfficiencyOverride& operator=(const MoraleEfficiencyOverride&) = delete;
};

// The national morale and the faction's rows are the element's own faction's, also when its stack belongs to
// another faction.
TEST_F(DemoMaxCohesionTest, AnElementOfAnotherFactionTakesItsOwnFactionsMorale) {
  ASSERT_TRUE(loaded_);
  TSubUnit* troops = LandTroops();
  ASSERT_NE(troops, nullptr);
  TGroup& stack = *troops->GetGroup();
  const int32_t ownUID = stack.GetFaction()->UID;
  const TFaction* other = FactionOtherThan(ownUID);
  ASSERT_NE(other, nullptr);
  const std::function<int32_t(const TFaction&)> efficiency = [other](const TFaction& faction) {
    return &faction == other ? 50 : 100;
  };
  const MoraleEfficiencyOverride scope(&efficiency);
  rulNationalMorale = 0;
  const int32_t base = troops->GetModel()->Cohesion + FactionTheaterCmdMod(*stack.GetFaction(), stack.StartSubSpace, 0);

  EXPECT_EQ(troops->MaxCohesion(), std::max(1, WithFactionRows(*troops, base)));
  troops->FactionUID = other->UID;
  ASSERT_EQ(troops->GetGroup(), &stack);
  EXPECT_EQ(troops->MaxCohesion(), std::max(1, WithFactionRows(*troops, base * 50 / 100)));
  troops->FactionUID = ownUID;
  EXPECT_EQ(troops->MaxCohesion(), std::max(1, WithFactionRows(*troops, base)));
}

// A caller walking many elements keeps the morale term in a scope: met with an element of another faction the
// scope starts again, so that each element comes to the maximum it has on its own.
TEST_F(DemoMaxCohesionTest, AKeptMoraleTermIsAlwaysTheElementsOwnFactions) {
  ASSERT_TRUE(loaded_);
  TSubUnit* troops = LandTroops();
  ASSERT_NE(troops, nullptr);
  TGroup& stack = *troops->GetGroup();
  const int32_t ownUID = stack.GetFaction()->UID;
  const TFaction* other = FactionOtherThan(ownUID);
  ASSERT_NE(other, nullptr);
  int32_t asked = 0;
  const std::function<int32_t(const TFaction&)> efficiency = [other, &asked](const TFaction& faction) {
    ++asked;
    return &faction == other ? 50 : 100;
  };
  const MoraleEfficiencyOverride hook(&efficiency);
  rulNationalMorale = 0;
  troops->SetCohesion(troops->MaxCohesion() / 2);
  TMaxCohesionScope scope;
  int32_t walkAsked = 0;
  for (const int32_t uid : {ownUID, ownUID, other->UID, other->UID, ownUID}) {
    troops->FactionUID = uid;
    const int32_t alone = troops->MaxCohesion();
    const int32_t alonePct = troops->GetCohesionPct(false);
    const int32_t before = asked;
    EXPECT_EQ(troops->MaxCohesionIn(scope), alone) << uid;
    EXPECT_EQ(troops->GetCohesionPctIn(scope), alonePct) << uid;
    walkAsked += asked - before;
  }
  // Asked again only where the faction changed: at the first element and at each of the two changes.
  EXPECT_EQ(walkAsked, 3);
  troops->FactionUID = ownUID;
}

// The turn-start snapshot walks all of a faction's elements with one scope: each element still takes its own
// cohesion and maximum, as asked alone, also an element of another faction in the middle of a stack and elements
// of several experience levels.
TEST_F(DemoMaxCohesionTest, TheTurnStartSnapshotTakesEachElementsOwnValues) {
  ASSERT_TRUE(loaded_);
  TSubUnit* troops = LandTroops();
  ASSERT_NE(troops, nullptr);
  TFaction& owner = *troops->GetGroup()->GetFaction();
  const TFaction* other = FactionOtherThan(owner.UID);
  ASSERT_NE(other, nullptr);
  const std::function<int32_t(const TFaction&)> efficiency = [other](const TFaction& faction) {
    return &faction == other ? 60 : 100;
  };
  const MoraleEfficiencyOverride hook(&efficiency);
  rulNationalMorale = 0;
  expGainPtsCoh = 50;
  std::vector<TSubUnit*> elements;
  for (TGroup* group : owner.Groups())
    for (int32_t u = 0; u < group->Count(); ++u)
      for (int32_t s = 0; s < group->GetUnit(u)->Count(); ++s) elements.push_back(group->GetUnit(u)->GetSubUnit(s));
  ASSERT_GE(elements.size(), 3u);
  const int32_t ownMax = troops->MaxCohesion();
  troops->FactionUID = other->UID;
  ASSERT_NE(troops->MaxCohesion(), ownMax);
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i % 3 == 1) elements[i]->ExpLevel = 2;
    elements[i]->SetCohesion(elements[i]->MaxCohesion() / 2);
    elements[i]->TurnStartCohesion = -1;
    elements[i]->TurnStartMaxCohesion = -1;
  }
  owner.SnapshotUnitsCohesion();
  for (const TSubUnit* element : elements) {
    EXPECT_EQ(element->TurnStartCohesion, element->GetCohesion()) << element->UID;
    EXPECT_EQ(element->TurnStartMaxCohesion, element->MaxCohesion()) << element->UID;
  }
  troops->FactionUID = owner.UID;
}

// Outside its home area an element loses the outside term, in it the local bonus is added. Where its unit stands
// decides whether it is outside, where its stack stands whether it is in; while its faction is read it is never
// outside. The home area is its model's, or else its unit definition's.
TEST_F(DemoMaxCohesionTest, TheHomeTermsFollowWhereTheUnitAndItsStackStand) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(Areas);
  TSubUnit* troops = LandTroops();
  ASSERT_NE(troops, nullptr);
  TGroup& stack = *troops->GetGroup();
  TUnit& unit = *troops->GetUnit();
  TModel& model = *troops->GetModel();
  TUnitDef* def = unit.GetUnitDef();
  ASSERT_NE(def, nullptr);
  TFaction& faction = *troops->GetFaction();
  const int32_t here = stack.StartSubSpace;
  ASSERT_EQ(unit.StartSubSpace, here);
  // An area listing the stack's region, another that does not, and a region of the second outside the first.
  int32_t home = -1, away = -1, awayRegion = -1;
  for (int32_t a = 0; a < Areas->Count(); ++a) {
    const TArea* area = Areas->Get(a);
    if (!area || area->Count() == 0) continue;
    if (area->Contains(here)) {
      if (home < 0) home = a;
    } else if (away < 0) {
      away = a;
    }
  }
  ASSERT_GE(home, 0);
  ASSERT_GE(away, 0);
  for (int32_t i = 0; i < Areas->Get(away)->Count() && awayRegion < 0; ++i)
    if (!Areas->Get(home)->Contains(Areas->Get(away)->Get(i))) awayRegion = Areas->Get(away)->Get(i);
  ASSERT_GE(awayRegion, 0);
  const int32_t modelHome = model.HomeArea, defHome = def->HomeArea, defArea = def->Area;
  // The bonus of troops outside the area they are raised in is not under test.
  def->Area = -1;
  areaOutsideHomeTQ = 2;
  cohLocalAreaBonus = 7;
  const int32_t base = model.Cohesion + FactionTheaterCmdMod(faction, here, 0);
  struct Case {
    const char* what;
    int32_t modelHome, defHome, unitRegion;
    bool loading;
    int32_t term;
  };
  const Case cases[] = {
      {"in the model's home area", home, -1, here, false, 7},
      {"outside the model's home area", away, -1, here, false, -10},
      {"the unit outside, its stack in", home, -1, awayRegion, false, -10},
      {"the unit in, its stack outside", away, -1, awayRegion, false, 0},
      {"in the definition's home area", -1, home, here, false, 7},
      {"outside the definition's home area", -1, away, here, false, -10},
      {"the unit outside the definition's, its stack in", -1, home, awayRegion, false, -10},
      {"no home area", -1, -1, here, false, 0},
      {"outside while the faction is read", away, -1, here, true, 0},
      {"the stack in while the faction is read", home, -1, awayRegion, true, 7},
  };
  // The same through a walk's scope that keeps the areas' answers over all the cases, where a pair asked before
  // is answered from the record.
  TAreaAnswers answers(64);
  for (const Case& c : cases) {
    model.HomeArea = c.modelHome;
    def->HomeArea = c.defHome;
    unit.StartSubSpace = c.unitRegion;
    faction.Loading = c.loading;
    const int32_t expected = std::max(1, WithFactionRows(*troops, base + c.term));
    EXPECT_EQ(troops->MaxCohesion(), expected) << c.what;
    TMaxCohesionScope scope;
    scope.AreaAnswers = &answers;
    EXPECT_EQ(troops->MaxCohesionIn(scope), expected) << c.what << ", through kept answers";
  }
  faction.Loading = false;
  unit.StartSubSpace = here;
  model.HomeArea = modelHome;
  def->HomeArea = defHome;
  def->Area = defArea;
}

// Each of the stack's maximum-cohesion abilities adds its first parameter
// and then scales by its second; experience adds its share last.
TEST_F(DemoMaxCohesionTest, AbilitiesAndExperienceRaiseTheMaximum) {
  ASSERT_TRUE(loaded_);
  TSubUnit* troops = LandTroops();
  ASSERT_NE(troops, nullptr);
  TGroup& stack = *troops->GetGroup();
  const int32_t base = troops->GetModel()->Cohesion +
                       FactionTheaterCmdMod(*stack.GetFaction(), stack.StartSubSpace, 0);
  const int32_t plain = troops->MaxCohesion();
  ASSERT_EQ(plain, std::max(1, WithFactionRows(*troops, base)));

  TAbiDef drill;
  drill.UID = 0;
  drill.Kind = MaxCohesionKind;
  drill.Appliance = AbiApplyGroup;
  drill.Family = 7;
  drill.Params[0] = 10;
  drill.Params[1] = 150;
  auto entry = std::make_unique<TAbiModel>();
  entry->AbiUID = drill.UID;
  entry->Def = &drill;
  entry->Level = 1;
  TModel& model = *troops->GetModel();
  model.Abilities.push_back(std::move(entry));
  troops->RebuildAbilities();

  // Carried but not yet known to the stack: nothing changes.
  stack.AbilityPresent[MaxCohesionKind] = false;
  EXPECT_EQ(troops->MaxCohesion(), plain);
  stack.AbilityPresent[MaxCohesionKind] = true;
  EXPECT_EQ(troops->MaxCohesion(), WithFactionRows(*troops, Round((base + 10) * 150 / 100.0)));
  drill.Params[1] = 0;
  EXPECT_EQ(troops->MaxCohesion(), WithFactionRows(*troops, base + 10));

  expGainPtsCoh = 50;
  troops->ExpLevel = 3;
  EXPECT_EQ(troops->MaxCohesion(), WithFactionRows(*troops, base + 10) + 2);  // 1.5 rounds to 2

  model.Abilities.pop_back();
  troops->RebuildAbilities();
}

// The power estimate finds the element's model and faction once for all its values: it must come to what the
// element's own values, each finding them anew, give, for an element of its stack's faction and of another.
TEST_F(DemoMaxCohesionTest, ThePowerIsBuiltFromTheElementsOwnValues) {
  ASSERT_TRUE(loaded_);
  // A land element that fights: supply carriers (family 72) add no power.
  TSubUnit* troops = nullptr;
  for (int32_t f = 0; f < game_.Factions->Count() && !troops; ++f)
    for (TGroup* group : game_.Factions->GetFaction(f)->Groups())
      for (int32_t u = 0; u < group->Count() && !troops; ++u)
        for (int32_t s = 0; s < group->GetUnit(u)->Count() && !troops; ++s) {
          TSubUnit* subUnit = group->GetUnit(u)->GetSubUnit(s);
          if (!subUnit->IsLeader() && subUnit->GetModel()->Domain == 0 && subUnit->GetModel()->Family != 72 &&
              subUnit->Hits > 0)
            troops = subUnit;
        }
  ASSERT_NE(troops, nullptr);
  TGroup& stack = *troops->GetGroup();
  TFaction* own = stack.GetFaction();
  TFaction* other = nullptr;
  for (int32_t f = 0; f < game_.Factions->Count() && !other; ++f)
    if (game_.Factions->GetFaction(f) != own) other = game_.Factions->GetFaction(f);
  ASSERT_NE(other, nullptr);
  // Each faction its own modifiers on every row the estimate reads, so that a value read through the wrong
  // faction shows.
  const int32_t family = troops->GetModel()->Family;
  ASSERT_GE(family, 0);
  for (TFaction* faction : {own, other}) {
    const int32_t step = faction == own ? 3 : 11;
    faction->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
    for (const int32_t row : {15, 17, 36, 37, 38, 39, 45, 48, 52, 55})
      faction->FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + static_cast<size_t>(family)] =
          step + row % 7;
  }
  const auto expected = [troops] {
    const TModel& model = *troops->GetModel();
    int32_t combatAbilities = 0;
    for (const auto& ability : troops->Abilities)
      if (ability && ability->Def && (ability->Def->Kind == 0 || (ability->Def->Kind >= 9 && ability->Def->Kind <= 11)))
        ++combatAbilities;
    const double attack = (troops->Assault(true) + troops->Assault(false)) / 15.0 +
                          troops->OffFire(MediumRangeBand) / 8.0 + troops->DefFire(MediumRangeBand) / 8.0 +
                          troops->Protection() / 2.0 + model.Hits / 10.0;
    double defence = troops->Initiative(MediumRangeBand) / 8.0 + troops->TQ() / 4.0 +
                     troops->Range(MediumRangeBand) / 4.0 + troops->Protection() / 6.0 + model.Hits / 20.0;
    if (rulCohesion) defence = defence * troops->GetCohesionPct(false) / 100.0;
    return (attack * defence + 2.0 * combatAbilities) * (troops->Hits + 0.5) / model.Hits;
  };
  troops->SetCohesion(troops->MaxCohesion() / 3);
  for (const TFaction* faction : {own, other, own}) {
    SCOPED_TRACE(faction == own ? "own faction" : "another faction");
    troops->FactionUID = faction->UID;
    ASSERT_EQ(troops->GetGroup(), &stack);
    const double power = troops->GetPower();
    ASSERT_GT(power, 0.0);
    EXPECT_DOUBLE_EQ(power, expected());
  }
  EXPECT_NE(other->FM_GetFacModValue(36, family), own->FM_GetFacModValue(36, family));
}

// The kept answers of the areas are the areas' own, for every pair of area and region asked twice over (the second
// time from the record, where many pairs share a slot), and for regions outside the map. An area outside the table
// is asked, and its line written, each time.
TEST_F(DemoMaxCohesionTest, KeptAreaAnswersAreTheAreasOwn) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(Areas);
  int32_t lastRegion = 0;
  for (int32_t a = 0; a < Areas->Count(); ++a)
    for (int32_t i = 0; i < Areas->Get(a)->Count(); ++i) lastRegion = std::max(lastRegion, Areas->Get(a)->Get(i));
  // The smallest record, where many pairs share each slot, and the largest.
  for (const uint32_t slots : {1u, 100000u}) {
    TAreaAnswers answers(slots);
    int32_t listed = 0;
    for (const int32_t pass : {0, 1})
      for (int32_t a = 0; a < Areas->Count(); ++a)
        for (int32_t region = -1; region <= lastRegion + 1; ++region) {
          const bool own = AreasRegionInList(a, region);
          EXPECT_EQ(answers.RegionInList(a, region), own)
              << slots << " slots, pass " << pass << ", area " << a << ", region " << region;
          if (own && pass == 0) ++listed;
        }
    ASSERT_GT(listed, 0) << "the demo areas list regions";
  }
  TAreaAnswers answers(64);
  for (const int32_t area : {-1, Areas->Count()}) {
    const uint64_t before = LogLinesAdded;
    EXPECT_FALSE(answers.RegionInList(area, 1));
    EXPECT_FALSE(answers.RegionInList(area, 1));
    EXPECT_EQ(LogLinesAdded, before + 2) << area;
  }
}

// An element's cohesion given its faction's offset, as a walk that finds the offset once asks it: the stored
// cohesion plus the offset, never below 0 nor past the 32-bit range; with the faction's own offset it is the
// element's cohesion.
TEST_F(DemoMaxCohesionTest, TheCohesionGivenAnOffsetIsTheStoredOneMovedAndBounded) {
  ASSERT_TRUE(loaded_);
  TSubUnit* troops = LandTroops();
  ASSERT_NE(troops, nullptr);
  const int32_t kept = troops->Cohesion;
  struct Case {
    int32_t stored;
    int64_t offset;
    int32_t cohesion;
  };
  const Case cases[] = {{10, 0, 10}, {10, 7, 17}, {10, -4, 6}, {10, -15, 0}, {INT32_MAX, 5, INT32_MAX}, {0, 0, 0}};
  for (const Case& c : cases) {
    troops->Cohesion = c.stored;
    EXPECT_EQ(troops->CohesionGivenOffset(c.offset), c.cohesion) << c.stored << " " << c.offset;
  }
  troops->Cohesion = 23;
  const TFaction* faction = troops->GetFaction();
  ASSERT_NE(faction, nullptr);
  EXPECT_EQ(troops->CohesionGivenOffset(FactionCohesionOffset(*faction)), troops->CohesionOf(faction));
  EXPECT_EQ(troops->CohesionGivenOffset(0), troops->CohesionOf(nullptr));
  troops->Cohesion = kept;
}

}  // namespace
}  // namespace tolk
