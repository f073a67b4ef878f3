// Tests of the advanced revolts of the turn on the demo scenario: revolts won and lost by the share of their regions
// held, new revolts drawn from the regions' risks, reinforcements up to the revolt's most, and rebel regions
// rejoining a loyal neighbour.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/random.h"
#include "core/save_blocks.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "diplomacy/game_events.h"
#include "factions/advanced_revolts.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/revolts_step.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Plays the phases of the turn's revolts one at a time on a freshly loaded demo game, then checks
// the revolt fields, region records, messages and log lines they leave. A test first shapes
// control, loyalty, capitals and revolt fields by hand, then seeds the generator for the rolls it
// wants and calls a phase. The helpers that change control or loyalty also update the region's
// common record, because the phases depend on who owns a region. The game, its factions and its
// counters are global, so a second game within one test must come from Load, which frees the
// first.
constexpr int32_t RevoltStepRegionFlags = 4 | 16;

class RevoltsStepTest : public testing::DemoGameTest {
 protected:
  RevoltsStepTest() { Load(); }

  // A fresh root object with the demo scenario, as a new process would load it.
  void Load() {
    // True only on a second call within a test. The UID counters go back too, so that the new game
    // numbers its objects as the first did, and land_ is emptied because the loop below appends to
    // it.
    if (game_) {
      FreeGameSim();
      ResetUIDCounters();
      ResetGameFactions();
      TForceIndex::Reset();
      land_.clear();
    }
    game_ = &CreateGameSim();
    loaded_ = testing::LoadDemoScenario(*game_, Mod);
    ClearPreRolledDice();
    rulColonialMode = 0;
    ardenia_ = game_->FindFactionByTag("ARD");
    volsk_ = game_->FindFactionByTag("VOL");
    marrow_ = game_->FindFactionByTag("MAR");
    if (!loaded_ || !ardenia_ || !volsk_ || !marrow_) return;
    // Land regions without structures: their owner is the faction that holds their control.
    for (int32_t r = 0; r < game_->RegionCmns->Count(); ++r)
      if (RegionDefs->IsLandRegion(r) && game_->RegionCmns->Get(r)->Structures.Count() == 0) land_.push_back(r);
    // Messages that came with the scenario would otherwise be counted by the tests, which compare
    // exact numbers.
    for (int32_t f = 0; f < game_->Factions->Count(); ++f) game_->Factions->GetFaction(f)->Events->Clear();
  }

  // The constructor cannot stop a test with a fatal assertion, so each test asserts this first.
  // The highest index used is land_[10], which needs eleven regions.
  bool Ready() const { return loaded_ && ardenia_ && volsk_ && marrow_ && land_.size() >= 12; }
  THost& Host() { return *game_->Host; }
  TRegionCmns& Commons() { return *game_->RegionCmns; }

  // The region is held by the faction's control alone.
  void GiveRegion(TFaction& faction, int32_t region) {
    // All control is taken away first, so the 100 given next has no rival whoever held the region
    // before. The update comes last because it has to see the final values. Loyalty is left as it
    // was.
    for (int32_t f = 0; f < game_->Factions->Count(); ++f)
      game_->Factions->GetFaction(f)->Regions->Fetch(region, true)->SetControl(0);
    faction.Regions->Fetch(region, true)->SetControl(100);
    Commons().Update(region, RevoltStepRegionFlags);
  }

  void SetLoyalty(TFaction& faction, int32_t region, int32_t loyalty) {
    faction.Regions->Fetch(region, true)->SetLoyalty(loyalty);
    Commons().Update(region, RevoltStepRegionFlags);
  }

  // Marrow's definition becomes the rebels'.
  // The faction's capital moves to a region whose owner the test decides.
  void MoveCapital(TFaction& faction, int32_t region) {
    // Clearing first makes the region the only entry. Its control does not change here, so a test
    // that cares who holds the capital calls GiveRegion as well.
    faction.CapitalRegions.Clear();
    faction.CapitalRegions.SetValue(region, 100, false, false);
  }

  TFaction& MakeRebels() {
    // The tag belongs to the definition, so the faction list is reindexed after the change. The
    // faction object stays the same, and marrow_ still points to it.
    marrow_->GetFactionDef()->FactionTag = "REB";
    game_->Factions->Reindex();
    return *marrow_;
  }

  static int32_t TitledMessages(const TFaction& faction, const std::string& prefix) {
    int32_t found = 0;
    // A search that may only start at position 0 matches just the titles that begin with the
    // prefix, so one prefix can cover several titles.
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title.rfind(prefix, 0) == 0) ++found;
    return found;
  }

  // Returns null when no title matches, so callers test the result before they read it.
  static const TGameEvent* FirstTitled(const TFaction& faction, const std::string& prefix) {
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title.rfind(prefix, 0) == 0) return faction.Events->GetEvent(i);
    return nullptr;
  }

  TGameSim* game_ = nullptr;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volsk_ = nullptr;
  TFaction* marrow_ = nullptr;
  // UIDs of the land regions without structures, in ascending order.
  std::vector<int32_t> land_;
};

// ---- Running revolts ----

TEST_F(RevoltsStepTest, ARevoltIsWonOrLostByTheShareOfItsRegionsItsSideHolds) {
  ASSERT_TRUE(Ready());
  // Ten regions of the revolt, and the capital apart from them.
  const std::vector<int32_t> regions(land_.begin(), land_.begin() + 10);
  MoveCapital(*volsk_, land_[10]);
  const TRegion* capital = volsk_->GetCapitalRegion(false, false);
  ASSERT_NE(capital, nullptr);
  struct Case {
    const char* Name;
    int32_t Held;
    bool CapitalHeld;
    bool Won, Lost;
  };
  // Ten regions of equal weight make each one 10 %. With the capital, 5 held (50 %) wins, while 4
  // (40 %) and 2 (20 %) let the revolt run on. At 1 held (10 %) it is lost even though the capital
  // is held. Without the capital, even 10 of 10 do not win.
  const Case cases[] = {
      {"all held", 10, true, true, false},
      {"at the win threshold", 5, true, true, false},
      {"one below it", 4, true, false, false},
      {"all held but not the capital", 10, false, false, false},
      {"one above the lose threshold", 2, true, false, false},
      {"at the lose threshold", 1, true, false, true},
      {"none held", 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The first Held regions go to Volsk and the rest to Ardenia, so every region is dealt anew
    // and nothing of the previous case remains.
    for (size_t i = 0; i < regions.size(); ++i)
      GiveRegion(static_cast<int32_t>(i) < c.Held ? *volsk_ : *ardenia_, regions[i]);
    GiveRegion(c.CapitalHeld ? *volsk_ : *ardenia_, capital->UID);
    TAdvRevolts& revolt = *volsk_->AdvRevolts;
    // An earlier case may have ended the revolt, so its locations and Underway are set up again
    // each time.
    revolt.Clear();
    for (int32_t r : regions) revolt.RevoltLocations.SetValue(r, 10, false, false);
    revolt.Underway = true;
    ardenia_->Events->Clear();
    volsk_->Events->Clear();
    SettleRunningRevolts(Host());
    // A case that is neither won nor lost must leave the revolt running and send no message. In
    // the first case the revolt ends, yet Ardenia holds neither a region nor the capital and so
    // hears nothing.
    const bool ended = c.Won || c.Lost;
    EXPECT_EQ(revolt.Underway, !ended);
    EXPECT_EQ(TitledMessages(*volsk_, "strNationalRevoltWinOwn"), c.Won ? 1 : 0);
    EXPECT_EQ(TitledMessages(*volsk_, "strNationalRevoltLoseOwn"), c.Lost ? 1 : 0);
    // Ardenia holds some of the regions or the capital: it is told too.
    EXPECT_EQ(TitledMessages(*ardenia_, c.Won ? "strNationalRevoltWinOpp" : "strNationalRevoltLoseOpp"),
              ended && (c.Held < 10 || !c.CapitalHeld) ? 1 : 0);
    // Stacks are not put back between cases, so only the first lost case really shows them being
    // removed.
    if (c.Lost) {
      EXPECT_EQ(volsk_->GroupCount(), 0);
    }
    // This shorter prefix fits both the win and the lose title. The cases that run on have no such
    // message and skip the block.
    if (const TGameEvent* own = FirstTitled(*volsk_, "strNationalRevolt")) {
      EXPECT_EQ(own->RegionUID, regions[0]);
      EXPECT_EQ(own->Param1, Commons().Get(regions[0])->Name);
    }
  }
}

TEST_F(RevoltsStepTest, ALostRevoltTakesEveryStackOfItsFaction) {
  ASSERT_TRUE(Ready());
  // Without a stack at the start, the count of zero at the end would prove nothing.
  ASSERT_GT(volsk_->GroupCount(), 0);
  const int32_t region = land_[0];
  GiveRegion(*ardenia_, region);
  TAdvRevolts& revolt = *volsk_->AdvRevolts;
  // The only location is in Ardenia's hands, so the share held is 0 and the revolt is lost.
  revolt.RevoltLocations.SetValue(region, 10, false, false);
  revolt.Underway = true;
  SettleRunningRevolts(Host());
  EXPECT_FALSE(revolt.Underway);
  EXPECT_EQ(volsk_->GroupCount(), 0);
  EXPECT_GT(ardenia_->GroupCount(), 0);
}

TEST_F(RevoltsStepTest, ARevoltWithoutRegionsIsMeasuredAroundTheCapitalAndNamesIt) {
  ASSERT_TRUE(Ready());
  const int32_t capitalUID = land_[0];
  MoveCapital(*volsk_, capitalUID);
  // Volsk is loyal only in its capital, which Ardenia holds: none of it is held.
  for (int32_t i = 0; i < volsk_->Regions->Count(); ++i) volsk_->Regions->Get(i)->SetLoyalty(0);
  // The loop above wrote loyalty straight to the records. This call sets the one loyal region and
  // updates its common record.
  SetLoyalty(*volsk_, capitalUID, 60);
  GiveRegion(*ardenia_, capitalUID);
  TAdvRevolts& revolt = *volsk_->AdvRevolts;
  // No location is set for this revolt, so the loyal capital is all there is to measure, and the
  // messages must name it.
  revolt.Underway = true;
  SettleRunningRevolts(Host());
  EXPECT_FALSE(revolt.Underway);
  const TGameEvent* own = FirstTitled(*volsk_, "strNationalRevoltLoseOwn");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->RegionUID, capitalUID);
  const TGameEvent* opposite = FirstTitled(*ardenia_, "strNationalRevoltLoseOpp");
  ASSERT_NE(opposite, nullptr);
  EXPECT_EQ(opposite->RegionUID, capitalUID);
  // The opponent's message carries the adjective of the side in revolt first and the receiver's
  // own in the third parameter.
  EXPECT_EQ(opposite->Param1, volsk_->GetAdjectiveF());
  EXPECT_EQ(opposite->Param3, ardenia_->GetAdjectiveF());
}

// ---- New revolts ----

TEST_F(RevoltsStepTest, ARegionsRiskIsItsChanceInTenThousandAndAHalfMoreForARunningRevolt) {
  ASSERT_TRUE(Ready());
  const int32_t region = land_[0];
  GiveRegion(*ardenia_, region);
  struct Case {
    int32_t Risk;
    bool Running;
    int32_t Roll;
    bool Breaks;
  };
  // A risk of 150 breaks out on a roll up to 150. For a running revolt the limit is 150 + 75 =
  // 225, so 226 fails. A risk of 0 fails even on the lowest roll, 1.
  const Case cases[] = {
      {150, false, 150, true},  {150, false, 151, false}, {150, true, 225, true},
      {150, true, 226, false},  {0, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Risk << (c.Running ? " running " : " ") << c.Roll);
    TAdvRevolts& revolt = *volsk_->AdvRevolts;
    revolt.Clear();
    // Nothing to raise: the trigger only sets the pool up.
    revolt.RevoltStrength = 80;
    revolt.MaxRegen = 30;
    revolt.HitPool = 5;
    revolt.Underway = c.Running;
    // Indexed by region UID, so it needs one entry for each region. Only the test's region gets a
    // risk, and the seed fixes a single roll.
    std::vector<TRegionRevoltRisk> risks(static_cast<size_t>(Commons().Count()));
    risks[static_cast<size_t>(region)] = {volsk_, c.Risk};
    SetRandSeed(testing::SeedForDraws({{10000, c.Roll}}));
    StartNewRevolts(Host(), risks);
    // A primary revolt starts with the whole strength, a secondary one adds its regeneration.
    const int32_t pool = !c.Breaks ? 5 : c.Running ? 35 : 80;
    // The starting pool of 5 tells the outcomes apart: 5 is untouched, 35 is 5 + MaxRegen, and 80
    // shows that a primary revolt replaces the pool, since adding would give 85.
    EXPECT_EQ(revolt.HitPool, pool);
    EXPECT_EQ(revolt.Underway, c.Running || c.Breaks);
  }
}

TEST_F(RevoltsStepTest, PeopleRisingAgainstTheirOwnMastersNeedTheRebels) {
  ASSERT_TRUE(Ready());
  const int32_t region = land_[0];
  GiveRegion(*ardenia_, region);
  TAdvRevolts& revolt = *ardenia_->AdvRevolts;
  revolt.RegenAmount = 10;
  revolt.CountryUp = -1;
  revolt.HitPool = 3;
  std::vector<TRegionRevoltRisk> risks(static_cast<size_t>(Commons().Count()));
  // The faction at risk is also the owner of the region. At 10000 in ten thousand the outbreak is
  // certain, so only the lack of rebels can hold it back.
  risks[static_cast<size_t>(region)] = {ardenia_, 10000};
  SetRandSeed(21);
  StartNewRevolts(Host(), risks);
  EXPECT_EQ(CountLogLines("A tertiary revolt occurs in"), 0);
  EXPECT_EQ(revolt.HitPool, 3);

  // The risks and the seed stay the same, so the rebels are the only difference between the two
  // runs.
  MakeRebels();
  SetRandSeed(21);
  StartNewRevolts(Host(), risks);
  EXPECT_EQ(CountLogLines("A tertiary revolt occurs in"), 1);
  // The outbreak belongs to the rebels and does not start a revolt of Ardenia's own.
  EXPECT_FALSE(revolt.Underway);
}

// ---- Reinforcements ----

TEST_F(RevoltsStepTest, ARunningRevoltReinforcesUntilItsMostIsRaised) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    int32_t Raised;
    int32_t Roll;
    int32_t Added;
  };
  // A roll of 10 still reinforces and 11 does not. The amount is RegenAmount, 8, cut to what is
  // left below MaxRegen: with 29 raised only 30 - 29 = 1 is added, and with 30 nothing.
  const Case cases[] = {
      {"at the chance", 0, 10, 8},
      {"one beyond the chance", 0, 11, 0},
      {"one hit short of the most", 29, 10, 1},
      {"the most raised", 30, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvRevolts& revolt = *volsk_->AdvRevolts;
    revolt.Clear();
    revolt.Underway = true;
    revolt.RegenAmount = 8;
    revolt.MaxRegen = 30;
    revolt.RegenCount = c.Raised;
    revolt.HitPool = 2;
    // Nothing to raise: the reinforcement's hits stay waiting.
    const uint32_t seed = testing::SeedForDraws({{100, c.Roll}, {100, 0}});
    SetRandSeed(seed);
    ReinforceRunningRevolts(Host());
    // The count raised and the waiting hits grow by the same amount: in the third case 29 becomes
    // 30 and the pool goes from 2 to 3.
    EXPECT_EQ(revolt.RegenCount, c.Raised + c.Added);
    EXPECT_EQ(revolt.HitPool, 2 + c.Added);
    if (c.Raised == 30) {
      // No die is cast for a revolt that raised its most.
      EXPECT_EQ(GetRandSeed(), seed);
    }
  }
}

// ---- Rebels rejoining ----

TEST_F(RevoltsStepTest, ARebelRegionRejoinsItsMostLoyalNeighbourWhenContent) {
  ASSERT_TRUE(Ready());
  TFaction& rebels = MakeRebels();
  // A region whose land neighbours all have no structures: the test decides who owns them.
  int32_t region = -1;
  TIntList adjacent;
  for (int32_t r : land_) {
    RegionDefs->GetAdjLandRegionsList(r, adjacent, true);
    // A region without land neighbours starts as false and is passed over, since the test needs a
    // neighbour to hand to Ardenia.
    bool free = adjacent.Count() > 0;
    for (int32_t a : adjacent) free = free && Commons().Get(a)->Structures.Count() == 0;
    if (free) {
      region = r;
      break;
    }
  }
  ASSERT_GE(region, 0);
  // The rebels' other regions are too restless to rejoin: the dice are the test region's.
  for (int32_t r = 0; r < Commons().Count(); ++r) Commons().Get(r)->Contentment = 0;
  struct Case {
    const char* Name;
    int32_t Contentment;
    int32_t Roll;
    bool NeighbourArdenian;
    bool Joins;
  };
  // Contentment must reach 50 and the roll must be 5 or less: 49 fails even on a roll of 1. In the
  // last case both would do, but every neighbour is the rebels'.
  const Case cases[] = {
      {"content, at the chance", 50, 5, true, true},
      {"content, one beyond the chance", 50, 6, true, false},
      {"one point short of content", 49, 1, true, false},
      {"no loyal neighbour", 50, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The rebels get all neighbours back first, which undoes the previous case, and then the last
    // one goes to Ardenia if the case wants it.
    for (int32_t a : adjacent) GiveRegion(rebels, a);
    if (c.NeighbourArdenian) GiveRegion(*ardenia_, adjacent.Get(adjacent.Count() - 1));
    GiveRegion(rebels, region);
    // A case that joined leaves Ardenia's loyalty at 70, so all loyalties are zeroed before the
    // starting 60 and 10 are set.
    for (int32_t f = 0; f < game_->Factions->Count(); ++f) SetLoyalty(*game_->Factions->GetFaction(f), region, 0);
    SetLoyalty(*ardenia_, region, 60);
    SetLoyalty(rebels, region, 10);
    ASSERT_EQ(Commons().GetOwner(region), &rebels);
    Commons().Get(region)->Contentment = c.Contentment;
    SetRandSeed(testing::SeedForDraws({{100, c.Roll}}));
    RejoinRebelRegions(Host());
    const TRegion& joined = *ardenia_->Regions->Fetch(region, true);
    const TRegion& left = *rebels.Regions->Fetch(region, true);
    EXPECT_EQ(joined.Control, c.Joins ? 100 : 0);
    EXPECT_EQ(left.Control, c.Joins ? 0 : 100);
    // Joining adds 10 to the new owner's loyalty, 60 to 70, and wipes out the rebels' 10.
    EXPECT_EQ(joined.Loyalty, c.Joins ? 70 : 60);
    EXPECT_EQ(left.Loyalty, c.Joins ? 0 : 10);
    // Volsk takes no part in the change, so its message shows that bystanders are told too.
    EXPECT_EQ(TitledMessages(*volsk_, "strRebelsJoin"), c.Joins ? 1 : 0);
    volsk_->Events->Clear();
  }
}

// ---- The same turn twice ----

TEST_F(RevoltsStepTest, TheSameStateAndSeedRaiseTheSameRevoltTwice) {
  ASSERT_TRUE(Ready());
  // Reads the fixture's members at each call, so after Load the same steps run on the new game and
  // its new pointers.
  const auto host = [this]() {
    UnitDefs->Get(5)->Area = -1;
    GiveRegion(*ardenia_, land_[0]);
    GiveRegion(*ardenia_, land_[1]);
    GiveRegion(*ardenia_, land_[2]);
    SetLoyalty(*volsk_, land_[0], 40);
    SetLoyalty(*volsk_, land_[1], 30);
    SetLoyalty(*volsk_, land_[2], 50);
    TAdvRevolts& revolt = *volsk_->AdvRevolts;
    revolt.RevoltStrength = 60;
    revolt.RegenAmount = 10;
    revolt.MaxRegen = 30;
    revolt.HitPool = 20;
    revolt.RevoltUnits.SetValue(5, 50, false, false);
    revolt.RevoltLocations.SetValue(land_[0], 10, false, false);
    revolt.RevoltLocations.SetValue(land_[1], 20, false, false);
    revolt.Underway = true;
    std::vector<TRegionRevoltRisk> risks(static_cast<size_t>(Commons().Count()));
    // The outbreak is certain and the revolt is already underway, so it counts as a secondary one.
    risks[static_cast<size_t>(land_[2])] = {volsk_, 10000};
    // At 100 % the reinforcement cannot fail its roll.
    popAdvRevoltReinforcePerc = 100;
    SetRandSeed(12345);
    StartNewRevolts(Host(), risks);
    ReinforceRunningRevolts(Host());
    const TFactionBlockContext context;
    TextLines lines, more;
    // Both sides are written out, so one comparison covers the side in revolt and the owner of its
    // regions.
    volsk_->Serialize(lines, context);
    ardenia_->Serialize(more, context);
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  const int32_t groups = volsk_->GroupCount();
  const TextLines first = host();
  // Two runs that raised nothing would also match, so the first must have added stacks.
  EXPECT_GT(volsk_->GroupCount(), groups);
  Load();
  ASSERT_TRUE(Ready());
  EXPECT_EQ(host(), first);
}

// ---- The step ----

TEST_F(RevoltsStepTest, TheStepRunsItsPhasesBetweenItsLogLines) {
  ASSERT_TRUE(Ready());
  // No seed is set here, so only the result and the log lines are checked, not what the dice
  // bring.
  EXPECT_TRUE(Host().CheckAdvancedRevolts());
  EXPECT_EQ(CountLogLines("Starting CheckAdvancedRevolts"), 1);
  EXPECT_EQ(CountLogLines("Ending CheckAdvancedRevolts"), 1);
}

}  // namespace
}  // namespace tolk
