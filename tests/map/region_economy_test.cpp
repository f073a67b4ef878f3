// A region's economy and society: staffing of structures from the population, population changes by class, the shares factions hold, loyalty changes under both loyalty rules, and the transfer of a region's standing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "map/areas.h"
#include "map/battle_world.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr int32_t RegionEconomyField = 1;

class RegionEconomyTest : public BattleWorldTest {
 protected:
  RegionEconomyTest() {
    green_ = &world_.AddFaction(2, "Green", "GRN");
    world_.Player = red_;  // structures name their owner UID 0 as the player's faction
    rebels_ = &world_.AddFaction(3, "Rebels", "REB");
    ruleLinks_.RebelFaction = [this] { return rebels_->AsFaction(); };
    ruleLinks_.FactionLoyaltyCoeff = [](const TFaction&, int32_t) { return 100; };
    region_rule_links::SetRegionRuleLinkOverrides(&ruleLinks_);
  }
  ~RegionEconomyTest() override {
    region_rule_links::SetRegionRuleLinkOverrides(nullptr);
    rulSimpleLoyalty = savedSimple_;
    rulSocialMode = savedSocial_;
    rulColonialMode = savedColonial_;
    Areas.reset();
  }

  TRegionCmn& Common() { return *Commons().Get(RegionEconomyField); }

  void SetLoyalty(FakeFaction& faction, int32_t region, int32_t loyalty) {
    world_.Record(faction, region).SetLoyalty(loyalty);
    Commons().Update(region, RegionUpdateStructures);
  }

  // One Grand Area (UID 0) over the land regions 0 to 3.
  void MakeGrandArea() {
    auto areas = std::make_unique<TAreas>();
    auto area = std::make_unique<TArea>();
    area->UID = 0;
    area->Name = "Heartland";
    area->Hierarchy = AreaHierarchyGrand;
    for (const int32_t region : {0, 1, 2, 3}) {
      area->Add(region);
      RegionDefs->Get(region)->GrandAreaUID = 0;
    }
    areas->Add(std::move(area));
    Areas = std::move(areas);
  }

  FakeFaction* green_ = nullptr;
  FakeFaction* rebels_ = nullptr;
  region_rule_links::TRegionRuleLinkOverrides ruleLinks_;
  bool savedSimple_ = rulSimpleLoyalty;
  int32_t savedSocial_ = rulSocialMode;
  int32_t savedColonial_ = rulColonialMode;
};

// ---- Staffing ----

TEST_F(RegionEconomyTest, StaffingFillsPostsWithTheirClassThenWithSubstitutes) {
  TStrucDef* farm = StrucDefs->Get(FarmDef);
  farm->Peasants = 10;
  farm->ReplPeasants = 50;
  TStructure& site = world_.AddStructure(*red_, RegionEconomyField, FarmDef, 1);
  Commons().Update(RegionEconomyField, RegionUpdateStructures);
  struct Case {
    const char* name;
    int32_t peasants, workers, serviles;
    int32_t peasantsInP, workersInP, servilesInP, efficiency;
  } cases[] = {
      {"short of peasants, three serviles fill in at half", 5, 0, 3, 5, 0, 3, 65},
      {"enough peasants", 12, 0, 3, 10, 0, 0, 100},
      {"spare workers come before serviles", 5, 2, 3, 5, 2, 3, 75},
      {"nobody at all", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Common().Peasants = c.peasants;
    Common().Workers = c.workers;
    Common().Serviles = c.serviles;
    const TStaffing s = site.CalcStaffing();
    EXPECT_EQ(s.PeasantsInP, c.peasantsInP);
    EXPECT_EQ(s.WorkersInP, c.workersInP);
    EXPECT_EQ(s.ServilesInP, c.servilesInP);
    EXPECT_EQ(site.GetStaffingEfficiency(), c.efficiency);
    TStaffing total;
    Common().GetStrucStaffing(total);
    EXPECT_EQ(total.PeasantsInP, c.peasantsInP);
  }
  EXPECT_EQ(Common().GetStrucPopCapA(), 10);
  EXPECT_EQ(Common().GetStrucPopCapB(), 0);
  EXPECT_EQ(site.GetTotalStaff(), 10);
}

TEST_F(RegionEconomyTest, MiddleClassFactorHasAFloorAndAStructureWithoutNeedsIsFullyStaffed) {
  TStructure& chapel = world_.AddStructure(*red_, RegionEconomyField, ChapelDef, 1);
  Commons().Update(RegionEconomyField, RegionUpdateStructures);
  EXPECT_EQ(chapel.GetStaffingEfficiency(), 100);
  TStrucDef* def = StrucDefs->Get(ChapelDef);
  def->MiddleClass = 10;
  def->MinEffMiddleClass = 50;
  Commons().Update(RegionEconomyField, RegionUpdateStructures);
  Common().MiddleClass = 2;  // 20 percent of the post: raised to the floor
  EXPECT_EQ(chapel.GetStaffingEfficiency(), 50);
  Common().MiddleClass = 8;
  EXPECT_EQ(chapel.GetStaffingEfficiency(), 80);
}

// ---- Population ----

TEST_F(RegionEconomyTest, PopulationChangesByClass) {
  rulSocialMode = 2;
  struct Case {
    const char* name;
    int32_t serviles, peasants;
    int32_t amount;
    bool servilesOnly;
    bool result;
    int32_t servilesAfter, totalAfter;
  } cases[] = {
      {"a loss larger than the one class flagged", 30, 70, -50, true, false, 0, 70},
      {"a gain in one class", 30, 70, 10, true, true, 40, 110},
      {"no change at all", 30, 70, 0, false, true, 30, 100},
      {"a gain where nobody lives", 0, 0, 10, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Common().ClearPopulation();
    Common().SetServiles(c.serviles);
    Common().SetPeasants(c.peasants);
    EXPECT_EQ(Common().ChgPopByClass(c.amount, true, !c.servilesOnly, false, false, false, false), c.result);
    EXPECT_EQ(Common().Serviles, c.servilesAfter);
    EXPECT_EQ(Common().GetPopTotal(), c.totalAfter);
  }
  // Several classes: the whole amount lands, only in classes that have people.
  SetRandSeed(7);
  Common().ClearPopulation();
  Common().SetServiles(30);
  Common().SetPeasants(70);
  EXPECT_TRUE(Common().ChgPopByClass(20, true, true, true, false, false, false));
  EXPECT_EQ(Common().GetPopTotal(), 120);
  EXPECT_EQ(Common().Workers, 0);
  EXPECT_TRUE(Common().ChgPopByClass(-40, true, true, false, false, false, false));
  EXPECT_EQ(Common().GetPopTotal(), 80);
  // The stored total is kept when the classes are not simulated.
  rulSocialMode = 1;
  Common().SetPopTotalRaw(5000);
  EXPECT_EQ(Common().GetPopTotal(), 5000);
}

// The change by class worked out plainly: every class's share asked afresh
// through its getter, from the total summed again, before each roll.
bool ChangeByClassPlainly(TRegionCmn& c, int32_t amount, const std::array<bool, 6>& flags) {
  int32_t* people[6] = {&c.Serviles, &c.Peasants, &c.Workers, &c.MiddleClass, &c.UpperClass, &c.Aristocrats};
  int32_t (TRegionCmn::*share[6])() = {&TRegionCmn::GetServilesPct,    &TRegionCmn::GetPeasantsPct,
                                       &TRegionCmn::GetWorkersPct,     &TRegionCmn::GetMiddleClassPct,
                                       &TRegionCmn::GetUpperClassPct,  &TRegionCmn::GetAristocratsPct};
  int64_t n = amount;
  const int64_t passes = std::max<int64_t>(10 * n, static_cast<int64_t>(c.GetPopTotal()) + 1);
  for (int64_t pass = 0; pass < passes && n != 0; ++pass) {
    for (size_t k = 0; k < 6 && n != 0; ++k) {
      if (!flags[k] || (n < 0 && *people[k] <= 0)) continue;
      const int32_t pct = (c.*share[k])();
      if (pct >= Dice(100)) {
        *people[k] += n < 0 ? -1 : 1;
        n += n < 0 ? 1 : -1;
      }
    }
    c.GetPopTotal();
  }
  return n == 0;
}

// A change over several classes, whose shares shift with every person moved,
// lands as the plain rule lands it: the same people in each class, the same
// stored total and the same dice drawn, with the classes simulated and with
// only a stored total (which the moves leave alone).
TEST_F(RegionEconomyTest, PopulationChangeOverSeveralClassesMatchesThePlainRule) {
  struct Case {
    const char* name;
    int32_t socialMode;
    std::array<int32_t, 6> people;  // serviles to aristocrats
    int32_t storedTotal;            // set raw when not zero
    int32_t amount;
    std::array<bool, 6> flags;
  } cases[] = {
      {"a gain over every class", 2, {30, 70, 20, 10, 5, 1}, 0, 40, {true, true, true, true, true, true}},
      {"a loss over every class", 2, {30, 70, 20, 10, 5, 1}, 0, -60, {true, true, true, true, true, true}},
      {"a loss larger than the flagged classes", 2, {3, 4, 50, 0, 0, 0}, 0, -20, {true, true, false, false, false, false}},
      {"a gain in small classes", 2, {1, 0, 2, 1, 0, 0}, 0, 7, {true, true, true, true, false, false}},
      {"a large gain over two classes", 2, {500, 1500, 0, 0, 0, 0}, 0, 300, {true, true, false, false, false, false}},
      {"a stored total larger than the classes", 1, {30, 70, 20, 0, 0, 0}, 5000, 25, {true, true, true, false, false, false}},
      {"a loss against a stored total", 1, {30, 70, 20, 0, 0, 0}, 150, -30, {true, true, true, false, false, false}},
      // Against a total of 200 every odd class is a share ending in a half.
      {"a gain with shares on halves", 1, {31, 57, 77, 25, 9, 1}, 200, 30, {true, true, true, true, true, true}},
      {"a loss with shares on halves", 1, {31, 57, 77, 25, 9, 1}, 200, -30, {true, true, true, true, true, true}},
      {"a gain in classes at the largest whole-number share", 2, {21474836, 21474837, 1000, 0, 0, 0}, 0, 20,
       {true, true, true, false, false, false}},
      {"a loss in classes at the largest whole-number share", 2, {21474836, 21474837, 1000, 0, 0, 0}, 0, -20,
       {true, true, true, false, false, false}},
      {"a gain that takes a class to the largest whole-number share", 2, {21474816, 1000, 5, 0, 0, 0}, 0, 20,
       {true, true, true, false, false, false}},
      {"a gain beside a class below zero", 2, {30, 70, -5, 10, 0, 0}, 0, 15, {true, true, true, true, false, false}},
      {"a loss beside a class below zero", 2, {30, 70, -5, 10, 0, 0}, 0, -15, {true, true, true, true, false, false}},
  };
  // Rolls of a pre-rolled list may lie outside 1 to 100, and at either end of the 32-bit range.
  const std::vector<int32_t> rolls = {50, 0,  -7, 101, 13, 100, 1, INT32_MAX, INT32_MIN, 37, 12, 2,
                                      99, 64, 26, 75,  3,  88,  -1, 51,       49,        8,  150, 33};
  for (const Case& c : cases) {
    for (const uint32_t seed : {1u, 7u, 12345u, 0u}) {
      // Seed 0 stands for the pre-rolled list, drawn from seed 7.
      const bool preRolled = seed == 0;
      SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
      rulSocialMode = c.socialMode;
      const auto setUp = [&] {
        TRegionCmn& r = Common();
        r.Serviles = c.people[0];
        r.Peasants = c.people[1];
        r.Workers = c.people[2];
        r.MiddleClass = c.people[3];
        r.UpperClass = c.people[4];
        r.Aristocrats = c.people[5];
        r.PopTotal = c.storedTotal;
        SetRandSeed(preRolled ? 7u : seed);
        if (preRolled) {
          PreRolledDice = rolls;
          PreRolledIndex = 0;
        } else {
          ClearPreRolledDice();
        }
      };
      const auto state = [&] {
        const TRegionCmn& r = Common();
        return std::array<int32_t, 9>{r.Serviles,   r.Peasants,    r.Workers,  r.MiddleClass,
                                      r.UpperClass, r.Aristocrats, r.PopTotal, static_cast<int32_t>(GetRandSeed()),
                                      PreRolledIndex};
      };
      setUp();
      const bool plain = ChangeByClassPlainly(Common(), c.amount, c.flags);
      const std::array<int32_t, 9> expected = state();
      setUp();
      const bool result = Common().ChgPopByClass(c.amount, c.flags[0], c.flags[1], c.flags[2], c.flags[3],
                                                 c.flags[4], c.flags[5]);
      EXPECT_EQ(result, plain);
      EXPECT_EQ(state(), expected);
      // The shares moved people: the case tests something.
      EXPECT_NE(expected[7], static_cast<int32_t>(preRolled ? 7u : seed));
    }
  }
  ClearPreRolledDice();
}

// A change over several classes rolls a pre-rolled list as the die rolls it at
// the list's edges: a list of ten rolls or fewer (each roll restarts, and logs
// so in full-debug mode), the shortest list stepped in, an index at the last
// roll or below zero. The same people, seed, index and log lines come out as
// from the plain rule, for a gain and a loss.
TEST_F(RegionEconomyTest, PopulationChangeRollsAPreRolledListAsTheDieAtItsEdges) {
  struct Case {
    const char* name;
    int32_t count;  // rolls in the list
    int32_t start;  // the list's index before the change
  } cases[] = {
      {"an empty list", 0, 0},
      {"a list of ten rolls", 10, 0},
      {"a list of eleven rolls", 11, 0},
      {"a list of twelve rolls", 12, 5},
      {"an index at the last roll", 40, 39},
      {"an index one before the last roll", 40, 38},
      {"an index at the first roll past the end", 40, 40},
      {"an index a step below zero", 40, -5},
      {"an index far below zero", 40, -1000},
  };
  const bool savedFullDebug = FullDebug;
  rulSocialMode = 2;
  for (const Case& c : cases) {
    std::vector<int32_t> rolls;
    for (int32_t i = 0; i < c.count; ++i) rolls.push_back((i * 37) % 113 - 6);
    for (const int32_t amount : {45, -45}) {
      for (const bool fullDebug : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " amount " + std::to_string(amount) + (fullDebug ? " full debug" : ""));
        FullDebug = fullDebug;
        const auto setUp = [&] {
          TRegionCmn& r = Common();
          r.Serviles = 30;
          r.Peasants = 70;
          r.Workers = 20;
          r.MiddleClass = 10;
          r.UpperClass = 5;
          r.Aristocrats = 1;
          r.PopTotal = 0;
          SetRandSeed(4242);
          PreRolledDice = rolls;
          PreRolledIndex = c.start;
        };
        const auto state = [&] {
          const TRegionCmn& r = Common();
          return std::array<int64_t, 10>{r.Serviles,   r.Peasants,    r.Workers,  r.MiddleClass,
                                         r.UpperClass, r.Aristocrats, r.PopTotal, GetRandSeed(),
                                         PreRolledIndex, static_cast<int64_t>(LogLinesAdded)};
        };
        const std::array<bool, 6> every = {true, true, true, true, true, true};
        setUp();
        const uint64_t plainFirstLine = LogLinesAdded;
        const bool plain = ChangeByClassPlainly(Common(), amount, every);
        std::array<int64_t, 10> expected = state();
        expected[9] -= static_cast<int64_t>(plainFirstLine);
        setUp();
        const uint64_t firstLine = LogLinesAdded;
        const bool result = Common().ChgPopByClass(amount, true, true, true, true, true, true);
        std::array<int64_t, 10> after = state();
        after[9] -= static_cast<int64_t>(firstLine);
        EXPECT_EQ(result, plain);
        EXPECT_EQ(after, expected);
        // A short list is reported in full-debug mode: the case compares lines.
        if (fullDebug && c.count <= 10) {
          EXPECT_GT(expected[9], 0);
        }
      }
    }
  }
  FullDebug = savedFullDebug;
  ClearPreRolledDice();
}

TEST_F(RegionEconomyTest, PeasantsFollowControlAndTheOwnerTakesNone) {
  rulSocialMode = 2;
  Common().ClearPopulation();
  Common().SetPeasants(1000);
  TRegion& owner = world_.Record(*red_, RegionEconomyField);
  TRegion& controller = world_.Record(*blue_, RegionEconomyField);
  Common().Owner = red_->AsFaction();
  owner.SetControl(0);
  controller.SetControl(40);
  EXPECT_EQ(Common().GetPeasantsPct(), 100);
  EXPECT_EQ(Common().GetOwnerHeldPop(), 0);
  EXPECT_EQ(owner.GetPeasantsHeld(), 0);
  EXPECT_EQ(controller.GetPeasantsHeld(), 400);
  owner.SetControl(40);
  EXPECT_EQ(owner.GetPeasantsHeld(), 400);
  EXPECT_EQ(owner.GetEffectivePop(), 400);
  // Upper class follows the owner whole.
  Common().SetUpperClass(1000);
  EXPECT_EQ(owner.GetUpperClassHeld(), 1000);
  EXPECT_EQ(controller.GetUpperClassHeld(), 0);
}

// Whatever the faction's police mode (attribute 30) and the region's
// militancy, at and around each mode's threshold, the check lets the police act.
TEST_F(RegionEconomyTest, MilitancyCheckAlwaysLetsThePoliceAct) {
  int32_t attribute = 0;
  ruleLinks_.FactionAttribute = [&attribute](const TFaction&, int32_t code) { return code == 30 ? attribute : 0; };
  struct Case {
    int32_t attribute, militancy;
  } cases[] = {{3, 0}, {3, 1}, {2, 9}, {2, 10}, {0, 29}, {0, 30}, {0, 0}, {1, 100}};
  const TRegion& record = world_.Record(*red_, RegionEconomyField);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute * 1000 + c.militancy);
    attribute = c.attribute;
    Common().Militancy = c.militancy;
    EXPECT_TRUE(record.CheckMilitancyLevel());
  }
}

// ---- Loyalty ----

TEST_F(RegionEconomyTest, NormalRuleChangesAreBalancedAgainstAnotherFaction) {
  rulSimpleLoyalty = false;
  struct Case {
    const char* name;
    int32_t before, amount;
    bool onlyWhereLoyal;
    int32_t after, otherAfter;
  } cases[] = {
      {"a gain capped at 100 costs the other only what was gained", 95, 10, false, 100, 45},
      {"a loss goes to the other", 30, -10, false, 20, 60},
      {"only where loyal, a faction with no loyalty gains nothing", 0, 10, true, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLoyalty(*red_, RegionEconomyField, c.before);
    SetLoyalty(*blue_, RegionEconomyField, 50);
    Commons().ChangeLoyalty(red_->AsFaction(), RegionEconomyField, c.onlyWhereLoyal, c.amount);
    EXPECT_EQ(world_.Record(*red_, RegionEconomyField).Loyalty, c.after);
    EXPECT_EQ(world_.Record(*blue_, RegionEconomyField).Loyalty, c.otherAfter);
  }
  // Nobody else is loyal: the rebels take what the faction loses.
  SetLoyalty(*blue_, RegionEconomyField, 0);
  SetLoyalty(*red_, RegionEconomyField, 50);
  Commons().ChangeLoyalty(red_->AsFaction(), RegionEconomyField, false, -5);
  EXPECT_EQ(world_.Record(*red_, RegionEconomyField).Loyalty, 45);
  EXPECT_EQ(world_.Record(*rebels_, RegionEconomyField).Loyalty, 5);
}

TEST_F(RegionEconomyTest, SimpleRuleMovesTheSharedLoyaltyBySide) {
  rulSimpleLoyalty = true;
  red_->Side = 0;
  blue_->Side = 1;
  struct Case {
    const char* name;
    FakeFaction* faction;
    int32_t before, amount, after;
  } cases[] = {
      {"side 0 gains", red_, 40, 5, 45},
      {"side 1 pulls the value down, not below 0", blue_, 2, 3, 0},
      {"side 1 losing raises it", blue_, 98, -5, 100},
      {"no shared loyalty: nothing", red_, -1, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Common().SetLoyalty(c.before);
    Commons().ChangeLoyalty(c.faction->AsFaction(), RegionEconomyField, false, c.amount);
    EXPECT_EQ(Common().GetLoyalty(), c.after);
  }
  green_->Side = -1;
  Common().SetLoyalty(40);
  Commons().ChangeLoyalty(green_->AsFaction(), RegionEconomyField, false, 5);
  EXPECT_EQ(Common().GetLoyalty(), 40);
}

TEST_F(RegionEconomyTest, CapturingACityWinsLoyaltyInItsRegionNeighboursAndPerVictoryPoint) {
  rulSimpleLoyalty = false;
  MakeGrandArea();
  for (const int32_t region : {0, 1, 2, 3}) {
    SetLoyalty(*red_, region, 10);
    SetLoyalty(*blue_, region, 80);
  }
  world_.AddStructure(*red_, RegionEconomyField, CityDef, 1);
  Common().VP = 3;
  Commons().LoyaltyOnCaptureCity(red_->AsFaction(), RegionEconomyField);
  // 2 for the city, then per victory point 2 in the region and 1 as a region of its Grand Area.
  EXPECT_EQ(world_.Record(*red_, RegionEconomyField).Loyalty, 10 + 2 + 3 * (2 + 1));
  // The neighbours: 1 for the city and 1 per point as regions of the Grand Area.
  EXPECT_EQ(world_.Record(*red_, 0).Loyalty, 10 + 1 + 3);
  EXPECT_EQ(world_.Record(*red_, 2).Loyalty, 10 + 1 + 3);
  // A region of the area out of reach of the city: 1 per point only.
  EXPECT_EQ(world_.Record(*red_, 3).Loyalty, 10 + 3);
  EXPECT_EQ(world_.Record(*blue_, 3).Loyalty, 80 - 3);
  // A faction without a record of the region is reported.
  if (TRegion* kept = green_->Regions->Fetch(RegionEconomyField, false)) green_->Regions->Remove(kept);
  Commons().LoyaltyOnCaptureCity(green_->AsFaction(), RegionEconomyField);
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.LoyaltyOnCaptureCity", "Unknown region 1"}), 1);
}

TEST_F(RegionEconomyTest, LoyaltySummariesOfAnArea) {
  MakeGrandArea();
  rulSimpleLoyalty = false;
  SetLoyalty(*red_, RegionEconomyField, 40);
  int32_t highRegion = 99, lowRegion = 99, highest = 99, lowest = 99;
  double average = 99;
  Commons().GetLoyaltyInfos(red_->UID, 0, highRegion, lowRegion, average, highest, lowest);
  EXPECT_EQ(highRegion, RegionEconomyField);
  EXPECT_EQ(lowRegion, RegionEconomyField);
  EXPECT_EQ(highest, 40);
  EXPECT_EQ(lowest, 40);
  EXPECT_DOUBLE_EQ(average, 40.0);

  rulSimpleLoyalty = true;
  Common().SetLoyalty(70);
  Common().DevLevel = 2;
  for (const int32_t region : {0, 2, 3}) Commons().Get(region)->SetLoyalty(-1);
  int32_t loyal = -1, disloyal = -1;
  Commons().GetLoyaltyPoints(0, loyal, disloyal);
  // No city counts 1, development level 2 counts 4.
  EXPECT_EQ(loyal, 350);
  EXPECT_EQ(disloyal, 150);
}

TEST_F(RegionEconomyTest, EndOfTurnCleanUpMovesForeignLoyaltyToTheOwner) {
  rulSimpleLoyalty = false;
  rulSocialMode = 1;
  rulColonialMode = 0;
  bool console = false;
  int32_t attribute = 0;
  ruleLinks_.ConsoleCleanupLoyalty = [&console] { return console; };
  ruleLinks_.FactionNationalEthnic = [](const TFaction&) { return -1; };
  ruleLinks_.FactionAttribute = [&attribute](const TFaction&, int32_t code) { return code == 100 ? attribute : 0; };
  world_.Record(*red_, RegionEconomyField).SetControl(60);  // the owner by control
  struct Case {
    const char* name;
    bool console;
    int32_t attribute;
    int32_t minMoved, maxMoved;
  } cases[] = {
      {"the console switch moves a hundred", true, 0, 30, 30},
      {"a third of a point, rounded at random", false, 0, 0, 1},
      {"a point and a half, rounded at random", false, 3, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console = c.console;
    attribute = c.attribute;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      SetRandSeed(seed);
      SetLoyalty(*red_, RegionEconomyField, 40);
      SetLoyalty(*green_, RegionEconomyField, 30);
      Commons().ConvertLoyalties();
      const int32_t moved = 30 - world_.Record(*green_, RegionEconomyField).Loyalty;
      EXPECT_GE(moved, c.minMoved);
      EXPECT_LE(moved, c.maxMoved);
      EXPECT_EQ(world_.Record(*red_, RegionEconomyField).Loyalty, 40 + (c.console ? 100 - 40 : moved));
    }
  }
  // A faction with a stack in the region keeps its loyalty; so do the rebels.
  console = true;
  SetLoyalty(*red_, RegionEconomyField, 40);
  SetLoyalty(*green_, RegionEconomyField, 30);
  SetLoyalty(*rebels_, RegionEconomyField, 10);
  Stack(*green_, RegionEconomyField, 50, psPassive);
  Commons().ConvertLoyalties();
  EXPECT_EQ(world_.Record(*green_, RegionEconomyField).Loyalty, 30);
  EXPECT_EQ(world_.Record(*rebels_, RegionEconomyField).Loyalty, 10);
  EXPECT_EQ(world_.Record(*red_, RegionEconomyField).Loyalty, 40);
}

// ---- Transfer ----

TEST_F(RegionEconomyTest, TransferMovesLoyaltyInStepsButControlAndPenetrationWhole) {
  struct Case {
    const char* name;
    bool whole;
    int32_t fromLoyalty, toLoyalty, fromPen, toPen;
    int32_t fromLoyaltyAfter, toLoyaltyAfter, toPenAfter;
  } cases[] = {
      {"part: five points of loyalty", false, 30, 20, 40, 10, 25, 25, 50},
      {"part: less than five left", false, 3, 20, 0, 10, 0, 23, 10},
      {"whole, capped at 100", true, 30, 80, 101, 10, 0, 100, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRegion& from = world_.Record(*blue_, RegionEconomyField);
    TRegion& to = world_.Record(*red_, RegionEconomyField);
    from.SetLoyalty(c.fromLoyalty);
    to.SetLoyalty(c.toLoyalty);
    from.SetControl(45);
    to.SetControl(30);
    from.ColStatus = 2;
    to.ColStatus = 1;
    from.ColonialPen = c.fromPen;
    to.ColonialPen = c.toPen;
    Commons().TransferRegionData(red_->AsFaction(), blue_->AsFaction(), false, c.whole, RegionEconomyField);
    EXPECT_EQ(from.Loyalty, c.fromLoyaltyAfter);
    EXPECT_EQ(to.Loyalty, c.toLoyaltyAfter);
    EXPECT_EQ(from.Control, 0);
    EXPECT_EQ(to.Control, 75);
    EXPECT_EQ(to.ColonialPen, c.toPenAfter);
    EXPECT_EQ(from.ColonialPen, 0);
    EXPECT_GE(to.ColStatus, 2);
  }
}

TEST_F(RegionEconomyTest, LegitimateOwnersFollowTransfersAndUnknownOwnersAreCleared) {
  Common().LegitOwnerUID = blue_->UID;
  Commons().Get(0)->LegitOwnerUID = 0;    // below 1: never a legitimate owner
  Commons().Get(2)->LegitOwnerUID = 77;   // no such faction
  Commons().UpdateLegitOwners();
  EXPECT_EQ(Common().LegitOwner, blue_->AsFaction());
  EXPECT_TRUE(blue_->Legit.count(RegionEconomyField));
  EXPECT_EQ(Commons().Get(0)->LegitOwnerUID, -1);
  EXPECT_EQ(Commons().Get(2)->LegitOwnerUID, -1);
  Commons().TransferRegionData(green_->AsFaction(), blue_->AsFaction(), false, false, RegionEconomyField);
  EXPECT_EQ(Common().LegitOwnerUID, green_->UID);
  EXPECT_EQ(Common().LegitOwner, green_->AsFaction());
  EXPECT_TRUE(green_->Legit.count(RegionEconomyField));
  // Each owned region's owner becomes its legitimate owner.
  Commons().Get(3)->Owner = green_->AsFaction();
  Commons().InitLegitOwners();
  EXPECT_EQ(Commons().Get(3)->LegitOwner, green_->AsFaction());
}

}  // namespace
}  // namespace tolk::testing
