// Tests of the upkeep steps on the demo game: turn frequencies, unit upkeep and its penalty, conscript variation,
// power consumption and strategic redeployments.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "definitions/abilities.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit_defs.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "map/areas.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

TEST(TurnFrequencyTest, OneTurnInARowMeetsEveryMultiple) {
  struct Case {
    int32_t frequency, turn, turnsInRow;
    bool right;
  };
  for (const Case& c : std::vector<Case>{{3, 3, 1, true},  {3, 6, 1, true},  {3, 9, 1, true},  {3, 1, 1, false},
                                         {3, 2, 1, false}, {3, 4, 1, false}, {3, 8, 1, false}, {3, 2, 2, true},
                                         {3, 4, 2, false}, {3, 4, 4, true},  {1, 7, 1, true},  {0, 3, 1, false},
                                         {3, 3, 3, false}}) {
    SCOPED_TRACE(std::to_string(c.frequency) + " on turn " + std::to_string(c.turn) + " by " +
                 std::to_string(c.turnsInRow));
    EXPECT_EQ(TurnFrequencyIsRight(c.frequency, c.turn, c.turnsInRow), c.right);
  }
  EXPECT_EQ(ScaledFrequency(5), 5);
  EXPECT_EQ(ScaledFrequency(1), 1);
  EXPECT_EQ(ScaledFrequency(0), 1);
}

class UpkeepStepTest : public testing::HostedDemoGameTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    Sim = &sim;
    Ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(Ardenia, nullptr);
    for (int32_t i = 0; i < sim.Factions->Count(); ++i) sim.Factions->GetFaction(i)->Events->Clear();
    rulUnitMaintainance = 1;
    milMilitaryUnitUpkeepFrequency = 1;
    milPercUnitUpkeep = 100;
    milMilitaryUnitUpkeepGobalCoeffH = 100;
    milMilitaryUnitUpkeepMaxAttrition = 25;
    ResetLogger();
  }
  void TearDown() override { ClearPreRolledDice(); }

  struct Upkeep {
    int32_t money = 0, goods = 0, conscripts = 0, officers = 0;
  };
  Upkeep UpkeepOf(TFaction& faction) {
    Upkeep u;
    faction.CalcUnitsUpkeep(u.money, u.goods, u.conscripts, u.officers);
    return u;
  }
  void SetStock(TFaction& faction, const Upkeep& u) {
    faction.SetMoney(u.money);
    faction.SetManufactured(u.goods);
    faction.SetConscripts(u.conscripts);
    faction.SetOfficers(u.officers);
  }
  // Every sub-unit's hits and cohesion, unit by unit.
  std::vector<std::pair<int32_t, int32_t>> Condition(TFaction& faction) {
    std::vector<std::pair<int32_t, int32_t>> all;
    for (TGroup* stack : faction.Groups())
      for (int32_t i = 0; i < stack->Count(); ++i)
        for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k)
          all.emplace_back(stack->GetUnit(i)->GetSubUnit(k)->Hits, stack->GetUnit(i)->GetSubUnit(k)->GetCohesion());
    return all;
  }
  int32_t MessagesTitled(TFaction& faction, const std::string& title) {
    int32_t count = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title == title) ++count;
    return count;
  }

  // A stack of Ardenia that the daily cohesion step serves (not moving, not cut off) of at least `units` units, its
  // first unit of at least `elements` elements and supplied, whose first element the regain raises a point a day or
  // more from a cohesion of 1 toward a maximum above 3; null where the game holds none. The first unit of each stack
  // looked at is left supplied.
  TGroup* RestingStackThatRegains(int32_t units, int32_t elements) {
    for (TGroup* candidate : Ardenia->Groups()) {
      if (candidate->IsMoving() || candidate->GetSupplyState() == 2 || candidate->Count() < units) continue;
      candidate->GetUnit(0)->Supplied = 1;
      TSubUnit& first = *candidate->GetUnit(0)->GetSubUnit(0);
      const int32_t kept = first.GetCohesion();
      first.SetCohesion(1);
      const bool regains = first.GetCohesionRegain() >= 1.0 && first.MaxCohesion() > 3;
      first.SetCohesion(kept);
      if (regains && candidate->GetUnit(0)->Count() >= elements) return candidate;
    }
    return nullptr;
  }

  // With cohesion's rule on, the first unit of a resting stack that regains (above), of two elements or more.
  TUnit* RegainingUnitOfTwoElements() {
    rulCohesion = 1;
    TGroup* stack = RestingStackThatRegains(1, 2);
    return stack ? stack->GetUnit(0) : nullptr;
  }

  TGameSim* Sim = nullptr;
  TFaction* Ardenia = nullptr;
};

TEST_F(UpkeepStepTest, WithExactlyEnoughEveryAssetIsPaidInFullWithoutPenalty) {
  const Upkeep u = UpkeepOf(*Ardenia);
  ASSERT_GT(u.money, 0);
  ASSERT_GT(u.conscripts, 0);
  SetStock(*Ardenia, u);
  const auto before = Condition(*Ardenia);
  ASSERT_TRUE(Sim->Host->CalcUpkeepCosts());
  EXPECT_EQ(Ardenia->GetMoney(), 0);
  EXPECT_EQ(Ardenia->GetManufactured(), 0);
  EXPECT_EQ(Ardenia->GetConscripts(), 0);
  EXPECT_EQ(Ardenia->GetOfficers(), 0);
  EXPECT_EQ(Condition(*Ardenia), before);
  EXPECT_EQ(MessagesTitled(*Ardenia, "strUnitsNotEnoughUpkeep"), 0);
  EXPECT_EQ(MessagesTitled(*Ardenia, "strUnitsUpkeepCost"), 1);
  EXPECT_EQ(Ardenia->History->GetTurnData(1102, Sim->CurrentTurn), -u.money);
  EXPECT_EQ(CountLogLinesWith({Ardenia->GetFactionName(), "UnitUpkeep:", std::to_string(u.money), "Money,"}), 1);
}

TEST_F(UpkeepStepTest, MoneyCoveringUpkeepButNotConscriptsCostsStrengthOnTheFirstUnitsOnly) {
  milPercUnitUpkeep = 2000;  // conscript upkeep large enough for a loss of several hits
  const Upkeep u = UpkeepOf(*Ardenia);
  ASSERT_GE(u.conscripts, 40);
  Upkeep stock = u;
  stock.money += 500;
  stock.conscripts = u.conscripts / 2;
  SetStock(*Ardenia, stock);
  const auto before = Condition(*Ardenia);
  SetRandSeed(11);
  ASSERT_TRUE(Sim->Host->CalcUpkeepCosts());
  const auto after = Condition(*Ardenia);
  ASSERT_EQ(after.size(), before.size());
  int32_t weakened = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].second, before[i].second) << "no cohesion is lost while the money and goods suffice";
    if (after[i].first < before[i].first) ++weakened;
  }
  EXPECT_GT(weakened, 0);
  EXPECT_LT(weakened, static_cast<int32_t>(after.size()));
  EXPECT_EQ(Ardenia->GetMoney(), 500);
  EXPECT_EQ(Ardenia->GetConscripts(), 0);
  EXPECT_EQ(MessagesTitled(*Ardenia, "strUnitsNotEnoughUpkeep"), 1);
  EXPECT_EQ(CountLogLinesWith({Ardenia->GetFactionName(), "Not enough resources to pay upkeep, creating penalty."}), 1);
}

TEST_F(UpkeepStepTest, RebelsTribesTutorialsAndOffTurnsPayNothing) {
  const Upkeep u = UpkeepOf(*Ardenia);
  ASSERT_GT(u.money, 0);
  const auto unpaid = [&] {
    SetStock(*Ardenia, u);
    EXPECT_TRUE(Sim->Host->CalcUpkeepCosts());
    return Ardenia->GetMoney() == u.money;
  };
  Ardenia->SetFactionKind(3);
  EXPECT_TRUE(unpaid());
  Ardenia->SetFactionKind(0);
  const std::string tag = Ardenia->GetFactionDef()->FactionTag;
  Ardenia->GetFactionDef()->FactionTag = "REB";
  EXPECT_TRUE(unpaid());
  Ardenia->GetFactionDef()->FactionTag = tag;
  Sim->IsTutorial = true;
  EXPECT_TRUE(unpaid());
  Sim->IsTutorial = false;
  milMilitaryUnitUpkeepFrequency = Sim->CurrentTurn + 1;
  EXPECT_TRUE(unpaid());
  milMilitaryUnitUpkeepFrequency = 0;
  EXPECT_TRUE(unpaid());
  rulUnitMaintainance = 0;
  milMilitaryUnitUpkeepFrequency = 1;
  EXPECT_TRUE(unpaid());
  rulUnitMaintainance = 1;
  EXPECT_FALSE(unpaid());
}

TEST_F(UpkeepStepTest, DailyCohesionGivesEachElementItsRegainUpToItsMaximum) {
  // A unit of Ardenia that the step serves, with an element the regain raises.
  TUnit* regaining = RegainingUnitOfTwoElements();
  ASSERT_NE(regaining, nullptr) << "the demo game has a resting stack that regains cohesion";
  TUnit& unit = *regaining;
  TSubUnit& low = *unit.GetSubUnit(0);
  TSubUnit& nearFull = *unit.GetSubUnit(1);
  const int32_t lowMax = low.MaxCohesion();
  const int32_t nearMax = nearFull.MaxCohesion();
  low.SetCohesion(1);
  nearFull.SetCohesion(nearMax - 1);
  const double lowGain = low.GetCohesionRegain();
  ASSERT_GE(nearFull.GetCohesionRegain(), 1.0);
  // Every other element of the faction's stacks is at its maximum: the step leaves it there.
  std::vector<TSubUnit*> full;
  for (TGroup* other : Ardenia->Groups())
    for (int32_t i = 0; i < other->Count(); ++i)
      for (int32_t k = 0; k < other->GetUnit(i)->Count(); ++k) {
        TSubUnit* element = other->GetUnit(i)->GetSubUnit(k);
        if (element == &low || element == &nearFull) continue;
        element->SetCohesion(element->MaxCohesion());
        full.push_back(element);
      }
  ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
  EXPECT_GE(low.GetCohesion(), std::min(lowMax, 1 + static_cast<int32_t>(std::floor(lowGain))));
  EXPECT_LE(low.GetCohesion(), std::min(lowMax, 1 + static_cast<int32_t>(std::ceil(lowGain))));
  EXPECT_GT(low.GetCohesion(), 1);
  EXPECT_EQ(nearFull.GetCohesion(), nearMax) << "the gain stops at the maximum";
  for (const TSubUnit* element : full) EXPECT_EQ(element->GetCohesion(), element->MaxCohesion());
  // An unsupplied unit regains nothing.
  low.SetCohesion(1);
  unit.Supplied = 0;
  ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
  EXPECT_EQ(low.GetCohesion(), 1);
}

// A leader that regains is set to its maximum, any other element to its cohesion plus the day's gain. Whether an
// element leads is its model's rank with its own modifier above 0 and some kind of command; the step tells it for
// two elements of one model in a unit, each case at the edge of one of these and one beyond it, the second
// element's modifier differing from the first's where the case says so.
TEST_F(UpkeepStepTest, DailyCohesionSetsARegainingLeaderToItsMaximum) {
  TUnit* regaining = RegainingUnitOfTwoElements();
  ASSERT_NE(regaining, nullptr) << "the demo game has a resting stack that regains cohesion";
  TUnit& unit = *regaining;
  TSubUnit& first = *unit.GetSubUnit(0);
  TSubUnit& second = *unit.GetSubUnit(1);
  ASSERT_EQ(first.ModelUID, second.ModelUID) << "the unit's first two elements are of one model";
  TModel& model = *first.GetModel();
  const int32_t keptRank = model.LeaderRank;
  const bool keptLand = model.LandLeader, keptNaval = model.NavalLeader;
  const int32_t firstRankMod = first.RankMod, secondRankMod = second.RankMod;
  struct Case {
    const char* what;
    int32_t rank;
    bool land, naval;
    int32_t firstMod, secondMod;
    bool firstLeads, secondLeads;
  };
  const Case cases[] = {
      {"rank 0 with modifier 0, and modifier 1", 0, true, false, 0, 1, false, true},
      {"rank 1 with modifier -1, and modifier 0", 1, true, false, -1, 0, false, true},
      {"rank 2 without a kind of command", 2, false, false, 0, 0, false, false},
      {"rank 2 commanding at sea only", 2, false, true, 0, -2, true, false},
      {"rank 1 commanding on land, modifier 0 for both", 1, true, false, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model.LeaderRank = c.rank;
    model.LandLeader = c.land;
    model.NavalLeader = c.naval;
    first.RankMod = c.firstMod;
    second.RankMod = c.secondMod;
    ASSERT_EQ(first.IsLeader(), c.firstLeads);
    ASSERT_EQ(second.IsLeader(), c.secondLeads);
    for (TSubUnit* element : {&first, &second}) {
      element->Cohesion = 1;
      ASSERT_GT(element->MaxCohesion(), 2 + static_cast<int32_t>(std::ceil(element->GetCohesionRegain())));
    }
    ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
    for (const auto& [element, leads] : {std::pair{&first, c.firstLeads}, std::pair{&second, c.secondLeads}}) {
      if (leads) {
        EXPECT_EQ(element->Cohesion, element->MaxCohesion());
      } else {
        EXPECT_GT(element->Cohesion, 1);
        EXPECT_LT(element->Cohesion, element->MaxCohesion());
      }
    }
  }
  model.LeaderRank = keptRank;
  model.LandLeader = keptLand;
  model.NavalLeader = keptNaval;
  first.RankMod = firstRankMod;
  second.RankMod = secondRankMod;
}

// A resting stack of Ardenia that the daily cohesion step serves: not moving, not cut off, its first unit supplied
// and holding at least two elements whose regain is at least a point a day.
TGroup* RestingStackOf(TFaction& faction) {
  for (TGroup* candidate : faction.Groups()) {
    if (candidate->IsMoving() || candidate->GetSupplyState() == 2 || candidate->Count() == 0) continue;
    candidate->GetUnit(0)->Supplied = 1;
    if (candidate->GetUnit(0)->Count() < 2) continue;
    TSubUnit& first = *candidate->GetUnit(0)->GetSubUnit(0);
    const int32_t kept = first.GetCohesion();
    first.SetCohesion(1);
    const bool regains = first.GetCohesionRegain() >= 1.0 && first.MaxCohesion() > 3;
    first.SetCohesion(kept);
    if (regains) return candidate;
  }
  return nullptr;
}

// The step serves the elements of every unit of a resting stack, as they stand in their units, whatever the stack's
// element list last held: here it is left empty, and then holding only the first unit's elements.
TEST_F(UpkeepStepTest, DailyCohesionServesTheElementsOfEveryUnitOfAStack) {
  rulCohesion = 1;
  const auto regains = [](TSubUnit& element) {
    if (element.IsLeader()) return false;
    const int32_t kept = element.GetCohesion();
    element.SetCohesion(1);
    const bool answer = element.GetCohesionRegain() >= 1.0 && element.MaxCohesion() > 3;
    element.SetCohesion(kept);
    return answer;
  };
  // A resting stack whose units each hold an element the regain raises, taken with those elements.
  TGroup* stack = nullptr;
  std::vector<TSubUnit*> low;
  for (TGroup* candidate : Ardenia->Groups()) {
    if (candidate->IsMoving() || candidate->GetSupplyState() == 2 || candidate->Count() < 2) continue;
    std::vector<TSubUnit*> picked;
    for (int32_t u = 0; u < candidate->Count(); ++u) {
      TUnit& unit = *candidate->GetUnit(u);
      unit.Supplied = 1;
      for (int32_t k = 0; k < unit.Count(); ++k)
        if (regains(*unit.GetSubUnit(k))) {
          picked.push_back(unit.GetSubUnit(k));
          break;
        }
    }
    if (picked.size() == static_cast<size_t>(candidate->Count())) {
      stack = candidate;
      low = picked;
      break;
    }
  }
  ASSERT_NE(stack, nullptr) << "the demo game has a resting stack of several units that regain cohesion";
  for (const bool firstUnitListed : {false, true}) {
    SCOPED_TRACE(firstUnitListed ? "the list holds the first unit's elements" : "the list is empty");
    for (TSubUnit* element : low) element->SetCohesion(1);
    stack->SubUnits.clear();
    if (firstUnitListed)
      for (int32_t k = 0; k < stack->GetUnit(0)->Count(); ++k) stack->SubUnits.push_back(stack->GetUnit(0)->GetSubUnit(k));
    ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
    for (size_t u = 0; u < low.size(); ++u) EXPECT_GT(low[u]->GetCohesion(), 1) << "unit " << u;
  }
}

// The walk reads what it asks of a unit once for the elements that stand in it. An element whose link names another
// unit than the one it stands in is served as an element of the unit it names: it regains where that unit is
// supplied, whether the unit it stands in is or not (a second unit of the stack, supplied, has the stack served).
TEST_F(UpkeepStepTest, DailyCohesionServesAnElementAsOneOfTheUnitItsLinkNames) {
  rulCohesion = 1;
  TGroup* stack = RestingStackThatRegains(2, 1);
  ASSERT_NE(stack, nullptr) << "the demo game has a resting stack of several units that regains cohesion";
  TUnit& holder = *stack->GetUnit(0);
  stack->GetUnit(1)->Supplied = 1;
  TSubUnit& element = *holder.GetSubUnit(0);
  element.SetCohesion(1);
  // A unit of another stack of Ardenia, as an element of which the element regains a point a day or more.
  TUnit* named = nullptr;
  for (TGroup* candidate : Ardenia->Groups()) {
    if (candidate == stack || candidate->Count() == 0 || named) continue;
    TUnit* unit = candidate->GetUnit(0);
    unit->Supplied = 1;
    element.SetUnitRef(unit);
    if (element.GetCohesionRegainGivenMax(element.MaxCohesion()) >= 1.0) named = unit;
  }
  element.SetUnitRef(&holder);
  ASSERT_NE(named, nullptr);
  struct Case {
    const char* what;
    bool linkedElsewhere;
    int32_t holderSupplied, namedSupplied;
    bool regains;
  };
  const Case cases[] = {
      {"its own unit, supplied", false, 1, 0, true},
      {"its own unit, unsupplied", false, 0, 1, false},
      {"another unit, supplied, where it stands in an unsupplied one", true, 0, 1, true},
      {"another unit, unsupplied, where it stands in a supplied one", true, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    holder.Supplied = c.holderSupplied;
    named->Supplied = c.namedSupplied;
    element.SetUnitRef(c.linkedElsewhere ? named : &holder);
    element.SetCohesion(1);
    ASSERT_EQ(element.GetCohesionRegainGivenMax(element.MaxCohesion()) >= 1.0, c.regains);
    ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
    EXPECT_EQ(element.GetCohesion() > 1, c.regains);
  }
  element.SetUnitRef(&holder);
  holder.Supplied = named->Supplied = 1;
}

// An element of another faction in a stack regains up to the maximum its own faction gives it, not the stack's:
// with a higher maximum it goes on regaining from where the stack's faction would have stopped it.
TEST_F(UpkeepStepTest, DailyCohesionCapsAnElementOfAnotherFactionAtItsOwnMaximum) {
  rulCohesion = 1;
  constexpr int32_t AddedRow = 15, AddedDefensiveRow = 16;
  TGroup* stack = RestingStackOf(*Ardenia);
  ASSERT_NE(stack, nullptr) << "the demo game has a resting stack that regains cohesion";
  TFaction* other = Sim->FindFactionByTag("VOL");
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->UID, Ardenia->UID);
  TSubUnit& foreign = *stack->GetUnit(0)->GetSubUnit(1);
  TSubUnit& own = *stack->GetUnit(0)->GetSubUnit(0);
  ASSERT_FALSE(foreign.IsLeader());
  const int32_t family = foreign.GetModel()->Family;
  if (other->FacModCells.empty()) other->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  for (const int32_t row : {AddedRow, AddedDefensiveRow})
    other->FacModCells[static_cast<size_t>(row * TFaction::FacModSlots + family)] += 40;
  const int32_t stackMaximum = foreign.MaxCohesion();
  foreign.FactionUID = other->UID;
  const int32_t ownMaximum = foreign.MaxCohesion();
  ASSERT_GT(ownMaximum, stackMaximum + 1);
  // Both elements stand at the maximum the stack's faction gives: Ardenia's element is full, the other is not.
  own.SetCohesion(own.MaxCohesion());
  foreign.SetCohesion(stackMaximum);
  ASSERT_GE(foreign.GetCohesionRegain(), 1.0);
  ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
  EXPECT_GT(foreign.GetCohesion(), stackMaximum);
  EXPECT_LE(foreign.GetCohesion(), ownMaximum);
  EXPECT_EQ(own.GetCohesion(), own.MaxCohesion());
  // Days later it is full at its own maximum, and stays there.
  for (int32_t day = 0; day < 60; ++day) ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
  EXPECT_EQ(foreign.GetCohesion(), ownMaximum);
}

// The step keeps each element's maximum from one day to the next while nothing it is worked out from changes. Each
// case changes one thing the maximum reads after a day that kept the element's maximum, raising it: the next day
// the element, full at the old maximum, regains past it up to the new one. The case that changes nothing leaves the
// element one short of its maximum, which it regains to and no further.
TEST_F(UpkeepStepTest, DailyCohesionKeepsAnElementsMaximumOnlyWhileNothingItReadsChanges) {
  rulCohesion = 1;
  rulNationalMorale = -1;
  areaOutsideHomeTQ = 0;
  cohLocalAreaBonus = 0;
  expGainPtsCoh = 0;
  TGroup* stack = RestingStackOf(*Ardenia);
  ASSERT_NE(stack, nullptr) << "the demo game has a resting stack that regains cohesion";
  ASSERT_FALSE(stack->AbilityPresent[MaxCohesionAbilityKind] || stack->AbilityPresent[HomeCohesionAbilityKind]);
  TUnit& unit = *stack->GetUnit(0);
  TSubUnit& element = *unit.GetSubUnit(0);
  ASSERT_FALSE(element.IsLeader());
  TModel& model = *element.GetModel();
  const int32_t family = model.Family;
  const int32_t column = model.Domain == fdLand ? 0 : model.Domain == fdNaval ? 1 : 2;
  const int32_t region = stack->StartSubSpace;
  const int32_t ownModel = element.ModelUID, ownType = unit.UnitType, ownPosture = stack->Posture;
  const int32_t ownLevel = element.GetExpLevel();
  const int32_t ownHomeArea = model.HomeArea;
  if (Ardenia->FacModCells.empty()) Ardenia->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  const std::vector<int32_t> cells = Ardenia->FacModCells;
  const auto cell = [this, family](int32_t row) -> int32_t& {
    return Ardenia->FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + static_cast<size_t>(family)];
  };
  const TFaction* other = Sim->FindFactionByTag("VOL");
  ASSERT_NE(other, nullptr);
  TFaction& volantia = *Sim->FindFactionByTag("VOL");
  if (volantia.FacModCells.empty()) volantia.FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  const std::vector<int32_t> otherCells = volantia.FacModCells;
  const std::vector<TCICAbiMods> ownMods = Ardenia->TheaterCICMods;

  // Another model of the element's domain and class whose maximum is higher, that leads nothing.
  int32_t strongerModel = -1;
  for (int32_t m = 0; m < Models->Count() && strongerModel == -1; ++m) {
    const TModel* candidate = static_cast<const TModel*>(Models->TUIDObjectList::Get(m));
    if (candidate && candidate->Domain == model.Domain && candidate->ModelClass == model.ModelClass &&
        candidate->Family == model.Family && candidate->Cohesion >= model.Cohesion + 5 && candidate->Hits != 1)
      strongerModel = candidate->UID;
  }
  // Another unit definition, an area that lists the stack's region and one that does not, and a region of that
  // one where another resting stack of Ardenia stands.
  int32_t otherType = -1;
  for (int32_t d = 0; d < UnitDefs->Count() && otherType == -1; ++d)
    if (const auto* def = static_cast<const TUnitDef*>(UnitDefs->TUIDObjectList::Get(d)); def && def->UID != ownType)
      otherType = def->UID;
  ASSERT_NE(otherType, -1);
  TUnitDef& ownDef = *UnitDefs->Get(ownType);
  TUnitDef& otherDef = *UnitDefs->Get(otherType);
  const int32_t ownDefHome = ownDef.HomeArea, otherDefHome = otherDef.HomeArea;
  int32_t listing = -1, elsewhere = -1, elsewhereRegion = -1;
  for (TGroup* candidate : Ardenia->Groups()) {
    if (candidate == stack || candidate->IsMoving() || candidate->StartSubSpace == region) continue;
    for (int32_t a = 0; a < Areas->Count(); ++a) {
      if (listing == -1 && Areas->RegionInList(a, region) && !Areas->RegionInList(a, candidate->StartSubSpace))
        listing = a;
      if (elsewhere == -1 && Areas->RegionInList(a, candidate->StartSubSpace) && !Areas->RegionInList(a, region)) {
        elsewhere = a;
        elsewhereRegion = candidate->StartSubSpace;
      }
    }
    if (listing != -1 && elsewhere != -1) break;
  }
  ASSERT_NE(listing, -1);
  ASSERT_NE(elsewhere, -1);
  const TArea* theater = Theaters ? Theaters->GetTheaterOfRegion(region) : nullptr;
  ASSERT_NE(theater, nullptr) << "the stack's region lies in a theatre";
  const auto moveTo = [&](int32_t to) {
    stack->StartSubSpace = stack->EndSubSpace = to;
    for (int32_t u = 0; u < stack->Count(); ++u) stack->GetUnit(u)->StartSubSpace = to;
  };
  int32_t morale = 100;
  const std::function<int32_t(const TFaction&)> efficiency = [&morale](const TFaction&) { return morale; };
  SetFactionMoraleEfficiencyOverride(&efficiency);
  struct Restore {
    ~Restore() { SetFactionMoraleEfficiencyOverride(nullptr); }
  } restore;

  struct Case {
    const char* name;
    std::function<void()> before;  // set before the day that keeps the maximum
    std::function<void()> change;  // the one change after it
  };
  const auto none = [] {};
  const std::vector<Case> cases = {
      {"nothing changes", none, none},
      {"the faction's added number", [&] { stack->Posture = psOffensive; }, [&] { cell(15) += 20; }},
      {"the faction's percentage", [&] { stack->Posture = psOffensive; }, [&] { cell(17) += 50; }},
      {"the stack's posture", [&] { stack->Posture = psOffensive; cell(16) += 20; },
       [&] { stack->Posture = psDefensive; }},
      {"the faction's morale", [&] { rulNationalMorale = 0; morale = 50; }, [&] { morale = 100; }},
      {"the theatre commander's term", none, [&] {
         TCICAbiMods mods;
         mods.Key = theater->UID;
         mods.Mods[static_cast<size_t>(column)] = 20;
         // The first entry of a theatre answers.
         Ardenia->TheaterCICMods.insert(Ardenia->TheaterCICMods.begin(), mods);
       }},
      {"the element's level", [&] { expGainPtsCoh = 1000; element.ExpLevel = 0; }, [&] { element.ExpLevel = 2; }},
      {"the setting of the level's term", [&] { element.ExpLevel = 2; }, [&] { expGainPtsCoh = 1000; }},
      {"the element's model", [&] { ASSERT_NE(strongerModel, -1) << "the demo has a stronger model"; },
       [&] { element.SetModelUID(strongerModel); }},
      {"the stack's region", [&] { model.HomeArea = elsewhere; areaOutsideHomeTQ = 4; },
       [&] { moveTo(elsewhereRegion); }},
      {"the unit's type", [&] {
         model.HomeArea = -1;
         ownDef.HomeArea = elsewhere;
         otherDef.HomeArea = listing;
         areaOutsideHomeTQ = 4;
       },
       [&] { unit.UnitType = otherType; }},
      {"the setting of the home term", [&] { model.HomeArea = listing; }, [&] { cohLocalAreaBonus = 20; }},
      {"the faction being read", [&] { model.HomeArea = elsewhere; areaOutsideHomeTQ = 4; },
       [&] { Ardenia->Loading = true; }},
      {"the element's faction", none, [&] {
         const int32_t row = ownPosture == psDefensive || ownPosture == psPassive ? 16 : 15;
         volantia.FacModCells[static_cast<size_t>(row * TFaction::FacModSlots + family)] += 40;
         element.FactionUID = other->UID;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.before());
    for (int32_t u = 0; u < stack->Count(); ++u)
      for (int32_t k = 0; k < stack->GetUnit(u)->Count(); ++k)
        stack->GetUnit(u)->GetSubUnit(k)->SetCohesion(stack->GetUnit(u)->GetSubUnit(k)->MaxCohesion());
    const int32_t kept = element.MaxCohesion();
    ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
    EXPECT_EQ(element.GetCohesion(), kept) << "the day before the change";
    ASSERT_NE(element.DayMaxStamp, 0u) << "the day kept the element's maximum";
    c.change();
    const int32_t now = element.MaxCohesion();
    const bool changed = now != kept;
    if (changed) {
      EXPECT_GT(now, kept) << "the change raises the maximum";
    } else {
      element.SetCohesion(kept - 1);
    }
    const int32_t start = element.GetCohesion();
    ASSERT_GE(element.GetCohesionRegainGivenMax(now), 1.0);
    ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
    EXPECT_GT(element.GetCohesion(), start);
    EXPECT_LE(element.GetCohesion(), now);
    // Back to the game as it was.
    Ardenia->FacModCells = cells;
    volantia.FacModCells = otherCells;
    Ardenia->TheaterCICMods = ownMods;
    Ardenia->Loading = false;
    element.FactionUID = Ardenia->UID;
    element.SetModelUID(ownModel);
    element.ExpLevel = ownLevel;
    unit.UnitType = ownType;
    stack->Posture = ownPosture;
    moveTo(region);
    model.HomeArea = ownHomeArea;
    ownDef.HomeArea = ownDefHome;
    otherDef.HomeArea = otherDefHome;
    rulNationalMorale = -1;
    morale = 100;
    areaOutsideHomeTQ = 0;
    cohLocalAreaBonus = 0;
    expGainPtsCoh = 0;
  }
}

// A unit whose elements in training have gathered enough cohesion completes its training in the daily step: its
// elements are released with full hits, its stack turns defensive and the faction hears of it. One with an element
// still short of the threshold keeps that element halted; a unit with no element in training is left as it is.
// The walk over the stack's elements notes whether any is in training: a unit with only its last element in
// training, or an unsupplied one, whose elements the walk passes over without working out their cohesion, still
// completes its training.
TEST_F(UpkeepStepTest, DailyCohesionReleasesUnitsWhoseTrainingIsComplete) {
  rulCohesion = 1;
  struct Case {
    const char* what;
    bool train, allReady, completes;
    bool lastOnly = false;  // only the unit's last element in training
    bool unsupplied = false;
  };
  const Case cases[] = {
      {"every element ready", true, true, true},
      {"one element short of the threshold", true, false, false},
      {"no element in training", false, true, false},
      {"only the last element in training, ready", true, true, true, true},
      {"only the last element in training, short of the threshold", true, false, false, true},
      {"every element ready, the unit unsupplied", true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGroup* stack = RestingStackOf(*Ardenia);
    ASSERT_NE(stack, nullptr);
    TUnit& unit = *stack->GetUnit(0);
    ASSERT_GE(unit.Count(), 2);
    ASSERT_EQ(unit.GetUnitDef() ? unit.GetUnitDef()->HasAttribute("*RPLWhenBuilt*") : false, false);
    stack->Posture = psOffensive;
    TSubUnit& last = *unit.GetSubUnit(unit.Count() - 1);
    for (int32_t k = 0; k < unit.Count(); ++k) {
      TSubUnit& element = *unit.GetSubUnit(k);
      element.Halted = c.train && (!c.lastOnly || &element == &last) ? 1 : 0;
      element.Hits = 10;
      element.SetCohesion(element.MaxCohesion());
    }
    if (!c.allReady) last.SetCohesion(1);
    if (c.unsupplied) unit.Supplied = 0;
    const int32_t messages = Ardenia->Events->Count();
    ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
    EXPECT_EQ(Ardenia->Events->Count(), messages + (c.completes ? 1 : 0));
    EXPECT_EQ(stack->Posture, c.completes ? psDefensive : psOffensive);
    for (int32_t k = 0; k < unit.Count(); ++k) {
      const TSubUnit& element = *unit.GetSubUnit(k);
      const bool trained = c.train && (!c.lastOnly || &element == &last);
      const bool released = trained && (c.allReady || &element != &last);
      SCOPED_TRACE(k);
      EXPECT_EQ(element.Halted, trained && !released ? 1 : 0);
      EXPECT_EQ(element.Hits, released ? element.MaxHits() : 10);
    }
    for (int32_t k = 0; k < unit.Count(); ++k) unit.GetSubUnit(k)->Halted = 0;
    unit.Supplied = 1;
  }
}

// The faction's morale efficiency, which the maximum and the regain of every element read, is asked once for all of
// the faction's stacks the step serves, and asked again after a unit ends its training: here Ardenia's morale rises
// with each message it hears, and a unit done training sends one, so that the stacks served after it have a higher
// maximum and go on regaining past the one they had before.
TEST_F(UpkeepStepTest, DailyCohesionAsksAFactionsMoraleOnceForItsStacksUntilATrainingEnds) {
  rulCohesion = 1;
  rulNationalMorale = 0;
  int32_t maxAsked = 0, regainAsked = 0;
  bool assumeHeard = false;
  const auto efficiency = [this, &assumeHeard](const TFaction& faction) {
    if (&faction != Ardenia) return 100;
    return assumeHeard || faction.Events->Count() > 0 ? 110 : 90;
  };
  const std::function<int32_t(const TFaction&)> forMaximum = [&](const TFaction& faction) {
    if (&faction == Ardenia) ++maxAsked;
    return efficiency(faction);
  };
  production_links::TProductionLinkOverrides links;
  links.FactionMoraleEfficiency = [&](const TFaction& faction) {
    if (&faction == Ardenia) ++regainAsked;
    return efficiency(faction);
  };
  SetFactionMoraleEfficiencyOverride(&forMaximum);
  production_links::SetProductionLinkOverrides(&links);
  struct Restore {
    ~Restore() {
      SetFactionMoraleEfficiencyOverride(nullptr);
      production_links::SetProductionLinkOverrides(nullptr);
    }
  } restore;

  // The stacks the step serves, in the order it serves them, with the elements the regain raises by a point a
  // day or more once Ardenia has heard of the training; every other element full.
  std::vector<TGroup*> served;
  std::vector<std::vector<TSubUnit*>> raised;
  for (int32_t g = Ardenia->GroupCount() - 1; g >= 0; --g) {
    TGroup* stack = Ardenia->GetGroup(g);
    if (stack->IsMoving() || stack->GetSupplyState() == 2 || stack->Count() == 0) continue;
    std::vector<TSubUnit*> picked;
    for (int32_t u = 0; u < stack->Count(); ++u) {
      TUnit& unit = *stack->GetUnit(u);
      unit.Supplied = 1;
      for (int32_t k = 0; k < unit.Count(); ++k) {
        TSubUnit& element = *unit.GetSubUnit(k);
        element.Halted = 0;
        assumeHeard = true;
        const bool regains = !element.IsLeader() && element.GetCohesionRegainGivenMax(element.MaxCohesion()) >= 1.0;
        assumeHeard = false;
        if (regains) picked.push_back(&element);
      }
    }
    served.push_back(stack);
    raised.push_back(picked);
  }
  ASSERT_GE(served.size(), 3u) << "the demo game has three stacks the step serves";
  const auto fill = [&] {
    for (TGroup* stack : served)
      for (int32_t u = 0; u < stack->Count(); ++u)
        for (int32_t k = 0; k < stack->GetUnit(u)->Count(); ++k)
          stack->GetUnit(u)->GetSubUnit(k)->SetCohesion(stack->GetUnit(u)->GetSubUnit(k)->MaxCohesion());
  };

  // No training: each morale asked once for the maximum and once for the regain, and every element full.
  fill();
  maxAsked = regainAsked = 0;
  ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
  EXPECT_EQ(maxAsked, 1);
  EXPECT_EQ(regainAsked, 0) << "no element had room to regain";
  EXPECT_EQ(Ardenia->Events->Count(), 0);

  // The first stack served holds a unit done training; the raised elements of the stacks after it stand at the
  // maximum they had before Ardenia heard of it.
  TUnit& trainee = *served[0]->GetUnit(0);
  fill();
  for (int32_t k = 0; k < trainee.Count(); ++k) trainee.GetSubUnit(k)->Halted = 1;
  size_t later = 0;
  for (size_t i = 1; i < served.size(); ++i)
    for (TSubUnit* element : raised[i]) {
      ASSERT_GT(element->MaxCohesion(), 1);
      element->SetCohesion(element->MaxCohesion());
      ++later;
    }
  ASSERT_GT(later, 0u) << "a stack served after the first has an element that regains";
  std::vector<int32_t> before;
  for (size_t i = 1; i < served.size(); ++i)
    for (const TSubUnit* element : raised[i]) before.push_back(element->GetCohesion());
  maxAsked = regainAsked = 0;
  ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
  ASSERT_EQ(Ardenia->Events->Count(), 1) << "the unit completed its training";
  // Asked by the walk at the first stack and again after the training, and by the training's own questions.
  EXPECT_GE(maxAsked, 2);
  EXPECT_GE(regainAsked, 1);
  size_t n = 0;
  for (size_t i = 1; i < served.size(); ++i)
    for (const TSubUnit* element : raised[i]) {
      EXPECT_GT(element->GetCohesion(), before[n]) << element->UID;
      EXPECT_LE(element->GetCohesion(), element->MaxCohesion()) << element->UID;
      ++n;
    }
  for (int32_t k = 0; k < trainee.Count(); ++k) trainee.GetSubUnit(k)->Halted = 0;
}

// The best leader of a region lends his regain ability to every resting stack of his faction there: the stack
// asked second gets it as the first one did. Under an ability this strong, one day brings each element from 1 to
// its maximum; without the leader it would gain a few points.
TEST_F(UpkeepStepTest, DailyCohesionGivesEveryStackOfARegionItsBestLeadersRegain) {
  rulCohesion = 1;
  constexpr int32_t MarshalDef = 0, BrigadeDef = 4;  // the demo's marshal, a leader alone; a line brigade
  constexpr int32_t CohesionRegainKind = 17;
  int32_t region = -1;
  for (int32_t i = 0; i < Sim->RegionCmns->Count() && region < 0; ++i)
    if (RegionDefs->IsLandRegion(i) && Sim->RegionCmns->Get(i)->Groups->Count() == 0) region = i;
  ASSERT_GE(region, 0);
  TGroup* staff = Ardenia->CreateUnitInRegion(region, MarshalDef, false, false);
  ASSERT_NE(staff, nullptr);
  TModel* marshal = staff->GetUnit(0)->GetSubUnit(0)->GetModel();
  ASSERT_NE(marshal, nullptr);
  TAbiDef staffWork;
  staffWork.UID = 0;
  staffWork.Kind = CohesionRegainKind;
  staffWork.Appliance = AbiApplyLeader;
  staffWork.Family = 9;
  staffWork.Params[2] = 9900;
  auto granted = std::make_unique<TAbiModel>();
  granted->AbiUID = staffWork.UID;
  granted->Def = &staffWork;
  granted->Level = 1;
  marshal->Abilities.push_back(std::move(granted));
  staff->GetUnit(0)->GetSubUnit(0)->RebuildAbilities();
  staff->Update(3);
  std::vector<TGroup*> resting;
  for (int32_t n = 0; n < 2; ++n) resting.push_back(Ardenia->CreateUnitInRegion(region, BrigadeDef, false, false));
  Sim->RegionCmns->Update(region, 4 | 16);
  std::vector<TSubUnit*> elements;
  for (TGroup* stack : resting) {
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(stack->GetLeader(), staff->GetLeader());
    stack->Posture = psDefensive;
    TUnit& unit = *stack->GetUnit(0);
    unit.Supplied = 1;
    for (int32_t k = 0; k < unit.Count(); ++k) {
      TSubUnit* element = unit.GetSubUnit(k);
      element->SetCohesion(1);
      ASSERT_EQ(element->GetCohesionRegainPct(), 10000);
      ASSERT_GE(element->GetCohesionRegain(), element->MaxCohesion());
      elements.push_back(element);
    }
  }
  ASSERT_TRUE(Sim->Host->UpdateDailyCohesion());
  for (const TSubUnit* element : elements)
    EXPECT_EQ(element->GetCohesion(), element->MaxCohesion()) << element->GetGroup()->UID;
  marshal->Abilities.pop_back();
}

TEST_F(UpkeepStepTest, APowerShortageIsPaidInCapitalThenMoneyThenVictoryPoints) {
  struct Case {
    int32_t power, fuel, capital, money, vp;
    int32_t fuelLeft, capitalLeft, moneyLeft, vpLeft;
  };
  for (const Case& c : std::vector<Case>{
           {10, 10, 0, 0, 0, 0, 0, 0, 0},          // the fuel suffices
           {10, 0, 30, 200, 7, 0, 0, 100, 7},     // 50 capital owed, 30 held: 100 money owed
           {10, 0, 50, 200, 7, 0, 0, 200, 7},     // exactly enough capital
           {1, 0, 0, 0, 60, 0, 0, 0, 10},         // 1 power -> 5 capital -> 25 money -> 50 VP
           {1, 0, 0, 24, 60, 0, 0, 0, 58},        // 24 money: 1 money short -> 2 VP
       }) {
    SCOPED_TRACE(std::to_string(c.power) + " power, " + std::to_string(c.capital) + " capital");
    Ardenia->SetCoal(c.fuel);
    Ardenia->SetCapitalAsset(c.capital);
    Ardenia->SetMoney(c.money);
    Ardenia->SetVP(c.vp);
    Sim->Host->PayPowerUsage(*Ardenia, c.power);
    EXPECT_EQ(Ardenia->GetCoal(), c.fuelLeft);
    EXPECT_EQ(Ardenia->GetCapitalAsset(), c.capitalLeft);
    EXPECT_EQ(Ardenia->GetMoney(), c.moneyLeft);
    EXPECT_EQ(Ardenia->GetVP(), c.vpLeft);
  }
  EXPECT_EQ(MessagesTitled(*Ardenia, "strEcoPowerVPConsumption"), 2);
}

TEST_F(UpkeepStepTest, ConscriptsDecayAndGrowByTheWarStateBases) {
  Ardenia->SetConscripts(1000);
  Ardenia->SetOfficers(0);
  Ardenia->SetMorale(100);
  const bool peace = Ardenia->IsAtPeace();
  const int32_t decayBase = peace ? milConscriptBasePeaceDecay
                                  : (Ardenia->IsInLimitedWar() ? milConscriptBaseLimitedWarDecay : milConscriptBaseFullWarDecay);
  const int32_t productionBase =
      peace ? milConscriptBasePeaceProduction
            : (Ardenia->IsInLimitedWar() ? milConscriptBaseLimitedWarProduction : milConscriptBaseFullWarProduction);
  const int32_t manpower = Ardenia->GetManpowerBase();
  ASSERT_GT(manpower, 0);
  const int32_t decay = 1000 - RoundHalfEven(1000 * (1 - decayBase * 1000 / 10000.0 / 100.0));
  const int32_t production = RoundHalfEven(productionBase * static_cast<double>(manpower) / 100000.0);
  ASSERT_TRUE(Sim->Host->CheckConscriptsOfficersVariation());
  EXPECT_EQ(Ardenia->GetConscripts(), 1000 - decay + production);
  EXPECT_EQ(CountLogLinesWith({"- Conscripts production:", std::to_string(production), "- Conscripts decay:",
                               std::to_string(decay)}),
            1);
}

// The upkeep summed element by element, each element asking its cost and the four modifiers afresh.
// Money, goods, conscripts and officers.
std::array<int32_t, 4> UpkeepElementByElement(TFaction& faction) {
  float sums[4] = {0, 0, 0, 0};
  for (TGroup* stack : faction.Groups()) {
    const double share = std::max(10, 100 - stack->Entrenchment * milTrenchReductionUpkeep);
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k) {
        const TSubUnit* element = stack->GetUnit(i)->GetSubUnit(k);
        const TModel* model = element->GetModel();
        if (!model) continue;
        const TAssetsRec u = element->GetCost();
        const auto factor = [&](int32_t row) {
          return (faction.FM_GetFacModValue(row, model->Family) + 100) * static_cast<double>(milPercUnitUpkeep) /
                 10000.0;
        };
        const double weight = (share / 100.0) * model->UpkeepCoeff / 100.0;
        sums[0] += static_cast<float>(factor(214) * (u.Money + u.Capital) * weight);
        sums[1] += static_cast<float>(
            factor(215) * (static_cast<double>(u.Steel) + u.WarSupply + u.Coal + u.Goods + u.Minerals + u.Rare + u.Oil) *
            weight);
        sums[2] += static_cast<float>(factor(216) * u.Conscripts * weight);
        sums[3] += static_cast<float>(factor(217) * u.Officers * weight);
      }
  }
  const auto finish = [](float sum) {
    return RoundHalfEven(static_cast<double>(sum) * milMilitaryUnitUpkeepGobalCoeffH / 100.0);
  };
  return {finish(sums[0]), finish(sums[1]), finish(sums[2]), finish(sums[3])};
}

// The upkeep takes the terms of elements of one model from the first of them: the sums must be those of every
// element asked on its own, an element of another faction must still pay at its own faction's cost, and a model
// whose family lies outside the modifier table must still report its reads once for each element.
TEST_F(UpkeepStepTest, UnitsUpkeepEqualsTheSumOfEachElementsOwnUpkeep) {
  milPercUnitUpkeep = 137;
  milMilitaryUnitUpkeepGobalCoeffH = 91;
  milTrenchReductionUpkeep = 7;
  const auto upkeep = [this] {
    const Upkeep u = UpkeepOf(*Ardenia);
    return std::array<int32_t, 4>{u.money, u.goods, u.conscripts, u.officers};
  };
  // The model most of Ardenia's elements share, and its elements in list order.
  std::vector<TSubUnit*> elements;
  for (TGroup* stack : Ardenia->Groups())
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k) elements.push_back(stack->GetUnit(i)->GetSubUnit(k));
  ASSERT_FALSE(elements.empty());
  std::vector<TSubUnit*> shared;
  for (TSubUnit* candidate : elements) {
    std::vector<TSubUnit*> same;
    for (TSubUnit* element : elements)
      if (element->GetModel() == candidate->GetModel()) same.push_back(element);
    if (same.size() > shared.size()) shared = same;
  }
  ASSERT_GE(shared.size(), 3u) << "some model of the demo must have several elements";
  TModel& model = *shared.front()->GetModel();
  model.Cost.Money = 120;
  model.Cost.Steel = 7;
  model.Cost.Conscripts = 30;
  model.Cost.Officers = 3;
  Ardenia->SetInflation(10);
  int32_t entrenchment = 0;
  for (TGroup* stack : Ardenia->Groups()) stack->Entrenchment = entrenchment++ % 4;

  const std::array<int32_t, 4> alone = UpkeepElementByElement(*Ardenia);
  EXPECT_EQ(upkeep(), alone);
  ASSERT_GT(alone[0], 0);
  ASSERT_GT(alone[1], 0);
  ASSERT_GT(alone[3], 0);

  // An element of the shared model counted for another faction pays at that faction's inflation; one in between
  // of Ardenia's own pays at Ardenia's again.
  TFaction* other = nullptr;
  for (int32_t i = 0; i < Sim->Factions->Count() && !other; ++i)
    if (Sim->Factions->GetFaction(i) != Ardenia) other = Sim->Factions->GetFaction(i);
  ASSERT_NE(other, nullptr);
  other->SetInflation(300);
  const int32_t ownUID = shared[1]->FactionUID;
  shared[1]->FactionUID = other->UID;
  const std::array<int32_t, 4> mixedAlone = UpkeepElementByElement(*Ardenia);
  const std::array<int32_t, 4> mixed = upkeep();
  shared[1]->FactionUID = ownUID;
  EXPECT_GT(mixedAlone[0], alone[0]);
  EXPECT_EQ(mixed, mixedAlone);

  // A family outside the table reads 0 for every modifier, with a line for each read of each element.
  const int32_t family = model.Family;
  model.Family = TFaction::FacModSlots + 5;
  ResetLogger();
  const std::array<int32_t, 4> outsideAlone = UpkeepElementByElement(*Ardenia);
  const int32_t linesAlone = CountLogLinesWith({"Faction Modifier outside the table"});
  ResetLogger();
  const std::array<int32_t, 4> outside = upkeep();
  const int32_t lines = CountLogLinesWith({"Faction Modifier outside the table"});
  model.Family = family;
  EXPECT_EQ(linesAlone, 8 * static_cast<int32_t>(shared.size()));
  EXPECT_EQ(lines, linesAlone);
  EXPECT_EQ(outside, outsideAlone);
}

TEST_F(UpkeepStepTest, ARedeploymentWithoutDestinationIsDroppedSilentlyAndAValidOneArrives) {
  rulStratRedeploy = 2;
  std::vector<TGroup*> stacks = Ardenia->Groups();
  ASSERT_GE(stacks.size(), 2u);
  TGroup* lost = stacks[0];
  lost->SetOrder(soStrategicRedeploy, true, false);
  lost->RedeployRegionUID = -1;
  TGroup* mover = stacks[1];
  // A region of Ardenia's other than the mover's, held in full.
  int32_t target = -1;
  for (int32_t i = 0; i < Ardenia->Regions->Count() && target < 0; ++i) {
    TRegion* record = Ardenia->Regions->Get(i);
    if (record->UID != mover->StartSubSpace && record->Control >= 100) target = record->UID;
  }
  ASSERT_GT(target, 0);
  Ardenia->AILevel = 1;  // a computer-played faction needs no rail path
  mover->SetOrder(soStrategicRedeploy, true, false);
  mover->RedeployRegionUID = target;
  const int32_t groups = Ardenia->GroupCount();
  ASSERT_TRUE(Sim->Host->CheckStratRedeployments());
  EXPECT_FALSE(lost->HasOrder(soStrategicRedeploy));
  EXPECT_EQ(lost->RedeployRegionUID, -1);
  EXPECT_FALSE(mover->HasOrder(soStrategicRedeploy));
  EXPECT_EQ(mover->StartSubSpace, target);
  EXPECT_EQ(Ardenia->GroupCount(), groups);
  EXPECT_EQ(Ardenia->Events->Count(), 1);
  EXPECT_EQ(MessagesTitled(*Ardenia, "Strategic redeployment finished for \xA4, the force was redeployed from \xA4 to \xA4."), 1);
}

}  // namespace
}  // namespace tolk

namespace tolk {
namespace {

TEST_F(UpkeepStepTest, RegionsPayTheirProductionToTheOwnerOfTheirStructuresInTheFirstEconomy) {
  int32_t produced = 0;
  for (int32_t i = 0; i < Ardenia->Regions->Count(); ++i) {
    TRegion* record = Ardenia->Regions->Get(i);
    if (Sim->RegionCmns->GetStrucOwner(record->UID) != Ardenia) continue;
    TAssetsRec production;
    record->GetAssetsProduction(true, production);
    produced += production.Money;
  }
  ASSERT_GT(produced, 0);
  const int32_t money = Ardenia->GetMoney();
  const int32_t recorded = Ardenia->History->GetTurnData(1103, Sim->CurrentTurn);
  rulEconomyMode = 2;
  ASSERT_TRUE(Sim->Host->CheckExternalAssetsGeneration());
  EXPECT_EQ(Ardenia->GetMoney(), money);
  rulEconomyMode = 1;
  ASSERT_TRUE(Sim->Host->CheckExternalAssetsGeneration());
  EXPECT_EQ(Ardenia->GetMoney(), money + produced);
  EXPECT_EQ(Ardenia->History->GetTurnData(1103, Sim->CurrentTurn), recorded + produced);
}

}  // namespace
}  // namespace tolk
