// Tests of the script actions that place a unit in a region in a stack of its own and that watch an area for
// attacks, on the demo game, with the factions' lists and the UID indexes checked after every move.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/region.h"
#include "map/region_table.h"
#include "script/faction_forces_fixture.h"

namespace tolk::testing {
namespace {

// Calls the engine's MoveUnit and OnAttack with the pieces of a script line and checks the
// returned fault count, the report and the stacks left behind. The input travels through the
// engine's own selection: a test puts the brigade in SelUnit first, and MoveUnit leaves the
// target's record in SelRegion and the unit's owner in SelFaction. Since a later call reads what
// an earlier one left there, the order of calls within a test matters. The last test makes the
// same move by running script lines.
class UnitMovesTest : public FactionForcesTest {
 protected:
  static constexpr int32_t Target = 2;
  TUnit* Brigade() const { return Ard->GetUnitByUID(CorpsBrigade, false); }
};

TEST_F(UnitMovesTest, AUnitMovesIntoANewStackOfItsOwnAndTheListsFollow) {
  TUnit* unit = Brigade();
  ASSERT_NE(unit, nullptr);
  TGroup* corps = unit->GetParentGroup();
  // Both counts are taken before the move, because the move takes one unit from the corps and adds
  // one stack to the faction; read afterwards they would prove nothing.
  const int32_t corpsCount = corps->Count();
  const int32_t stacks = Ard->GroupCount();
  Engine->SelUnit = unit;
  const std::string name = unit->GetName();
  EXPECT_EQ(Engine->MoveUnit({std::to_string(Target)}), 0);
  TGroup* stack = unit->GetParentGroup();
  ASSERT_NE(stack, nullptr);
  EXPECT_NE(stack, corps);
  EXPECT_EQ(stack->StartSubSpace, Target);
  EXPECT_EQ(stack->Count(), 1);
  EXPECT_EQ(stack->GetFaction(), Ard);
  EXPECT_EQ(corps->Count(), corpsCount - 1);
  EXPECT_EQ(Ard->GroupCount(), stacks + 1);
  // The index has to give back the same object: the unit is moved, not created anew under its UID.
  EXPECT_EQ(TForceIndex::FindUnit(CorpsBrigade), unit);
  EXPECT_EQ(Last(), Line({"MoveUnit:", name, "is now in region", Engine->SelRegion->GetName()}));
  ExpectListsAndIndexAgree();

  // Already there: nothing moves and nothing more is said.
  Engine->Report.clear();
  EXPECT_EQ(Engine->MoveUnit({std::to_string(Target)}), 0);
  EXPECT_EQ(unit->GetParentGroup(), stack);
  EXPECT_TRUE(Engine->Report.empty());
}

TEST_F(UnitMovesTest, TheUnitsFactionBecomesTheSelectedOneAndAnswersWhenNoneIsSelected) {
  TUnit* unit = Brigade();
  ASSERT_NE(unit, nullptr);
  const struct {
    TFaction* selected;
    const char* what;
  } cases[] = {{nullptr, "no faction"}, {Vol, "another faction"}};
  // The target changes between passes: the first leaves the brigade in Target, so sending it there
  // again would end at once without a move, and the second goes to Marches.
  int32_t region = Target;
  for (const auto& c : cases) {
    Engine->SelFaction = c.selected;
    Engine->SelUnit = unit;
    EXPECT_EQ(Engine->MoveUnit({std::to_string(region)}), 0) << c.what;
    EXPECT_EQ(Engine->SelFaction, Ard) << c.what;
    ASSERT_NE(unit->GetParentGroup(), nullptr);
    EXPECT_EQ(unit->GetParentGroup()->StartSubSpace, region) << c.what;
    ASSERT_NE(Engine->SelRegion, nullptr);
    EXPECT_EQ(Engine->SelRegion->GetFaction(), Ard) << c.what;
    region = Marches;
  }
  ExpectListsAndIndexAgree();
}

TEST_F(UnitMovesTest, MoveUnitRefusesTooManyPiecesAnUnknownRegionAndNoUnit) {
  TUnit* unit = Brigade();
  ASSERT_NE(unit, nullptr);
  Engine->SelUnit = unit;
  EXPECT_EQ(Engine->MoveUnit({"2", "NotEnemy", "x"}), 1);
  EXPECT_EQ(Last(), Line({"=> MoveUnit command, no region selected"}));
  // The record count is compared around the call, so that an unknown UID such as 99999 is shown
  // not to add a region record to the faction.
  const int32_t records = Ard->Regions->Count();
  EXPECT_EQ(Engine->MoveUnit({"99999"}), 1);
  EXPECT_EQ(Ard->Regions->Count(), records);
  EXPECT_EQ(unit->GetParentGroup()->UID, FirstCorps);
  // A missing unit is only a warning and returns 0, unlike the two refusals above, which return 1.
  Engine->SelUnit = nullptr;
  EXPECT_EQ(Engine->MoveUnit({"2"}), 0);
  EXPECT_EQ(Last(), Line({"[WARNING] MoveUnit command, no unit selected"}));
}

TEST_F(UnitMovesTest, AnEnemyHeldRegionSendsTheUnitToASafeLandNeighbourDrawnByTheGamesDie) {
  constexpr int32_t VolskBattalionDef = 17;
  ASSERT_NE(Vol->CreateUnitInRegion(Target, VolskBattalionDef, false, false), nullptr);
  TRegion* held = Ard->Regions->Fetch(Target, true);
  ASSERT_TRUE(held->IsBesieged()) << "Volskia's battalion holds the region against Ardenia";
  held->UpdateNeighbors(true);
  // The list is built in the order of held->Neighbors, because the draw is an index into it:
  // another order would make the same number name another region.
  std::vector<int32_t> safe;
  for (TRegion* neighbour : held->Neighbors)
    if (RegionDefs->IsLandRegion(neighbour->UID) && !neighbour->IsBesieged()) safe.push_back(neighbour->UID);
  ASSERT_GT(safe.size(), 1u);
  TUnit* unit = Brigade();
  ASSERT_NE(unit, nullptr);
  // Seeding twice with 777 lets the test draw first and the engine then draw the same number,
  // which holds as long as both take their first number for a list of the same size.
  SetRandSeed(777);
  const int32_t drawn = safe[static_cast<size_t>(Random(static_cast<int32_t>(safe.size())))];
  SetRandSeed(777);
  Engine->SelUnit = unit;
  EXPECT_EQ(Engine->MoveUnit({std::to_string(Target), " NotEnemy"}), 0);
  ASSERT_NE(Engine->SelRegion, nullptr);
  EXPECT_EQ(Engine->SelRegion->UID, drawn);
  const std::string name = Engine->SelRegion->GetName();
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{Line({"MoveUnit", held->GetName(), "is enemy controlled"}),
                                      Line({"MoveUnit", name, "selected"}),
                                      Line({"MoveUnit:", unit->GetName(), "is now in region", name})}));
  EXPECT_EQ(unit->GetParentGroup()->StartSubSpace, drawn);
  ExpectListsAndIndexAgree();
  // Without the word the unit goes where it is sent.
  EXPECT_EQ(Engine->MoveUnit({std::to_string(Target)}), 0);
  EXPECT_EQ(unit->GetParentGroup()->StartSubSpace, Target);
}

TEST_F(UnitMovesTest, AttackWatchesKeepTheirPiecesInOrderAndRepeat) {
  Ard->AttackRules.clear();
  EXPECT_EQ(Engine->OnAttack({"7", " Invasion"}), 0);
  EXPECT_EQ(Last(), Line({"OnAttack", Ard->GetFactionName(), "AreaUID:", "7", "EventName:", " Invasion"}));
  EXPECT_EQ(Engine->OnAttack({"7", " Invasion"}), 0);
  // Pairs lie flat in one list, area then event; the blank before Invasion is dropped here though
  // the report repeats it, and a second identical call adds a second pair.
  EXPECT_EQ(Ard->AttackRules, (std::vector<std::string>{"7", "Invasion", "7", "Invasion"}));
  EXPECT_EQ(Engine->OnAttack({"7"}), 1);
  EXPECT_EQ(Last(), Line({"=> OnAttack: need to have the name of the area and the event to trigger as arguments "
                          "(alias allowed): OnAttack <AreaName> <EventName>"}));
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->OnAttack({"7", "Invasion"}), 1);
  EXPECT_EQ(Last(), Line({"=> OnAttack command, no faction selected"}));
}

TEST_F(UnitMovesTest, AScriptMovesTheSelectedUnit) {
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectGroup = " + std::to_string(FirstCorps),
                        "SelectUnit = " + std::to_string(CorpsBrigade), "MoveUnit = 2"}),
            0);
  TUnit* unit = Brigade();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetParentGroup()->StartSubSpace, Target);
  ExpectListsAndIndexAgree();
}

}  // namespace
}  // namespace tolk::testing
