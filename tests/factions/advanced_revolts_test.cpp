// Tests of the advanced revolt record on the demo scenario: its saved text (old texts included), the units a revolt
// or a recruitment raises and where, the owners it tells, the regions around a centre, and the auto-raise, revolter
// and uprising settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/random.h"
#include "core/save_blocks.h"
#include "diplomacy/game_events.h"
#include "factions/advanced_revolts.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// The demo's Ardenian light battalion: two elements of one model.
constexpr int32_t RevoltBattalionDef = 5;
// Shared definition data: the constructor sets this model's hits and the support test turns its
// support flag on, so a change here alters the cost and the kind of the battalion.
constexpr int32_t RevoltBattalionModel = 16;
// Its elements get this many hits, so that a unit costs 10 hits.
constexpr int32_t RevoltElementHits = 5;
// Event type of the message a recruitment leaves with the rising faction; its Value2 carries the
// number of units raised.
constexpr int32_t RevoltUprisingMessage = 180;

// Loads the demo scenario into a new game, with Volsk as the faction that rises and Ardenia as the
// owner of the regions it rises in. The constructor cannot stop a test by itself, so it leaves
// early when something is missing, and the tests that need the scenario first assert Ready(). They
// then prepare Volsk's revolt record, fix the random seed, call TriggerAdvRevolt and compare the
// fielded battalions, the hit pool and the messages.
class AdvancedRevoltsTest : public testing::DemoGameTest {
 protected:
  AdvancedRevoltsTest() {
    game_ = &CreateGameSim();
    loaded_ = testing::LoadDemoScenario(*game_, Mod);
    ClearPreRolledDice();
    rulSocialMode = 0;
    ardenia_ = game_->FindFactionByTag("ARD");
    volsk_ = game_->FindFactionByTag("VOL");
    // The lines below go through both factions' pointers, so a failed load has to leave here;
    // Ready() then reports it.
    if (!loaded_ || !ardenia_ || !volsk_) return;
    Models->Get(RevoltBattalionModel)->Hits = RevoltElementHits;
    // With -1 the battalion is bound to no area, so no area limit keeps it out of a region. The
    // test around a centre sets real areas to show the opposite.
    UnitDefs->Get(RevoltBattalionDef)->Area = -1;
    TRegionCmns& commons = *game_->RegionCmns;
    for (int32_t r = 0; r < commons.Count(); ++r)
      if (RegionDefs->IsLandRegion(r) && commons.GetOwner(r) == ardenia_) ardenianRegions_.push_back(r);
    // Message counts in the tests start from zero this way; events that came with the scenario
    // would otherwise be counted too.
    ardenia_->Events->Clear();
    volsk_->Events->Clear();
  }

  // Two regions are required because VolskRevolt uses the first and the second entry of the list.
  // A support-only battalion is refused because it needs a place to stand, which would change the
  // number of units raised.
  bool Ready() const {
    return loaded_ && ardenia_ && volsk_ && ardenianRegions_.size() >= 2 &&
           !UnitDefs->Get(RevoltBattalionDef)->IsSupportOnly();
  }

  // The scenario may already field battalions, so tests compare this count before and after a
  // trigger instead of expecting a fixed total.
  int32_t Fielded(TFaction& faction) { return faction.GetUnitDefCount(RevoltBattalionDef, true); }

  // Searching backwards from position 0 can match only at the start of the title, so a title
  // counts when it begins with the prefix, whatever follows it.
  static int32_t TitledMessages(const TFaction& faction, const std::string& prefix) {
    int32_t found = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title.rfind(prefix, 0) == 0) ++found;
    return found;
  }

  // Volsk's revolt in two Ardenian regions, raising battalions.
  TAdvRevolts& VolskRevolt(int32_t strength, int32_t most) {
    // This is the faction's own record, changed in place: the hit pool and the running flag stay
    // as an earlier trigger left them.
    TAdvRevolts& revolt = *volsk_->AdvRevolts;
    revolt.RevoltStrength = strength;
    revolt.RegenAmount = 10;
    // The value caps the battalions fielded in total, not those of one trigger: with the cap equal
    // to the number already fielded, nothing rises.
    revolt.RevoltUnits.SetValue(RevoltBattalionDef, most, false, false);
    revolt.RevoltLocations.SetValue(ardenianRegions_[0], 10, false, false);
    revolt.RevoltLocations.SetValue(ardenianRegions_[1], 10, false, false);
    return revolt;
  }

  TGameSim* game_ = nullptr;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volsk_ = nullptr;
  std::vector<int32_t> ardenianRegions_;
};

// ---- The saved text ----

TEST_F(AdvancedRevoltsTest, TheRecordKeepsEveryFieldThroughTheFactionBlock) {
  ASSERT_TRUE(Ready());
  TAdvRevolts& revolt = *ardenia_->AdvRevolts;
  revolt.RevoltStrength = 120;
  revolt.RegenAmount = 15;
  revolt.HitPool = 33;
  revolt.MaxRegen = 60;
  revolt.RegenCount = 20;
  revolt.CityUp = 4;
  revolt.CountryUp = 5;
  revolt.LosePerc = 25;
  revolt.WinPerc = 75;
  revolt.Underway = true;
  revolt.RevoltUnits.SetValue(5, 3, false, false);
  revolt.RevoltLocations.SetValue(ardenianRegions_[0], 40, false, false);
  const TFactionBlockContext context;
  TextLines lines;
  ASSERT_TRUE(ardenia_->Serialize(lines, context));
  // Emptying the record between writing and reading means that the values checked below can come
  // only from the saved text.
  revolt.Clear();
  ASSERT_TRUE(ardenia_->UnSerialize(BlockLines(lines), context));

  const TAdvRevolts& read = *ardenia_->AdvRevolts;
  EXPECT_EQ(read.RevoltStrength, 120);
  EXPECT_EQ(read.RegenAmount, 15);
  EXPECT_EQ(read.HitPool, 33);
  EXPECT_EQ(read.MaxRegen, 60);
  EXPECT_EQ(read.RegenCount, 20);
  EXPECT_EQ(read.CityUp, 4);
  EXPECT_EQ(read.CountryUp, 5);
  // A reload that lost these would end the running revolt and forget the scenario's thresholds.
  EXPECT_EQ(read.LosePerc, 25);
  EXPECT_EQ(read.WinPerc, 75);
  EXPECT_TRUE(read.Underway);
  EXPECT_EQ(read.RevoltUnits.GetValue(5), 3);
  EXPECT_EQ(read.RevoltLocations.GetValue(ardenianRegions_[0]), 40);
}

TEST_F(AdvancedRevoltsTest, TextsWrittenBeforeTheThresholdsWereSavedStillRead) {
  // No faction is needed to read or write the text, so the record stands alone here.
  TAdvRevolts revolt(nullptr);
  // The mark cuts the text into sections. The first gives, after its leading field, strength 120,
  // regeneration 15, pool 33, maximum 60, count 20 and the units 4 and 5; the second allows 3 of
  // unit 5, and the third gives region 7 the value 40.
  revolt.UnSerialize("#Revolt#PH0|120|15|33|60|20|4|5|PH1|PH2|PH3|#Revolt#5|3|#Revolt#7|40|#Revolt#");
  EXPECT_EQ(revolt.RevoltStrength, 120);
  EXPECT_EQ(revolt.RegenAmount, 15);
  EXPECT_EQ(revolt.HitPool, 33);
  EXPECT_EQ(revolt.MaxRegen, 60);
  EXPECT_EQ(revolt.RegenCount, 20);
  EXPECT_EQ(revolt.CityUp, 4);
  EXPECT_EQ(revolt.CountryUp, 5);
  EXPECT_EQ(revolt.RevoltUnits.GetValue(5), 3);
  EXPECT_EQ(revolt.RevoltLocations.GetValue(7), 40);
  // The text has no numbers for the thresholds or the running flag, so the defaults 10, 50 and
  // false must stand.
  EXPECT_EQ(revolt.LosePerc, 10);
  EXPECT_EQ(revolt.WinPerc, 50);
  EXPECT_FALSE(revolt.Underway);
}

TEST_F(AdvancedRevoltsTest, EmptyOrMarkerlessTextsLeaveTheDefaults) {
  // The last text carries readable numbers but no section mark, so none of them may be taken over.
  for (const char* text : {"", "  ", "NULL", "0", "PH0|120|15|33|60|20|4|5|"}) {
    TAdvRevolts revolt(nullptr);
    // Two fields are moved off their defaults first; a read that merely left the record alone
    // would then fail the check.
    revolt.RevoltStrength = 9;
    revolt.Underway = true;
    revolt.UnSerialize(text);
    EXPECT_TRUE(revolt.IsDefault()) << '"' << text << '"';
  }
  // A record nobody prepared writes nothing, as the scenario's files hold.
  EXPECT_EQ(TAdvRevolts(nullptr).Serialize(), "");
}

// ---- Raising ----

TEST_F(AdvancedRevoltsTest, ATenthOfTheStrengthBoundsTheUnitsOfOneTrigger) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t Strength, Units, PoolLeft;
  };
  // Each battalion costs 10 hits: 35 is spent down to 5 by three units and
  // stops there; 40 pays for a fourth.
  for (const Case& c : {Case{35, 3, 5}, Case{40, 4, 0}, Case{9, 0, 9}}) {
    SCOPED_TRACE(c.Strength);
    // Battalions from the earlier cases stay on the map, so the count is taken anew for each case.
    const int32_t before = Fielded(*volsk_);
    TAdvRevolts& revolt = VolskRevolt(c.Strength, 50);
    SetRandSeed(7);
    // With -1 as the centre the revolt uses the locations of the record. The call returns true
    // even for strength 9, where no battalion can be paid for, and the revolt still counts as
    // underway.
    EXPECT_TRUE(volsk_->TriggerAdvRevolt(revolt, -1, AdvRevoltPrimary));
    EXPECT_EQ(Fielded(*volsk_) - before, c.Units);
    // A primary trigger sets the pool from the strength instead of adding to it: the second case
    // starts with 5 left over, yet 40 hits buy four units and leave 0, not 5.
    EXPECT_EQ(revolt.HitPool, c.PoolLeft);
    EXPECT_TRUE(revolt.Underway);
    EXPECT_EQ(revolt.RegenCount, 0);
  }
}

TEST_F(AdvancedRevoltsTest, ARevoltWhoseUnitsAreAllFieldedRaisesNothingAndKeepsItsPool) {
  ASSERT_TRUE(Ready());
  const int32_t fielded = Fielded(*volsk_);
  const int32_t groups = volsk_->GroupCount();
  // As many allowed as fielded: nothing to raise, the pool stays whole.
  TAdvRevolts& revolt = VolskRevolt(100, fielded);
  SetRandSeed(11);
  // False means that the cap left nothing to raise, unlike a pool too small for one unit, which
  // still gives true.
  EXPECT_FALSE(volsk_->TriggerAdvRevolt(revolt, -1, AdvRevoltPrimary));
  EXPECT_EQ(Fielded(*volsk_), fielded);
  EXPECT_EQ(volsk_->GroupCount(), groups);
  EXPECT_EQ(revolt.HitPool, 100);
  // One more allowed: the revolt raises.
  revolt.RevoltUnits.SetValue(RevoltBattalionDef, fielded + 1, false, false);
  EXPECT_TRUE(volsk_->TriggerAdvRevolt(revolt, -1, AdvRevoltPrimary));
  // These two checks ask for more battalions and a smaller pool, without fixing how many
  // battalions rose.
  EXPECT_GT(Fielded(*volsk_), fielded);
  EXPECT_LT(revolt.HitPool, 100);
}

TEST_F(AdvancedRevoltsTest, TheOwnerOfTheRisingRegionsIsToldOncePerTrigger) {
  ASSERT_TRUE(Ready());
  TAdvRevolts& revolt = VolskRevolt(40, 50);
  SetRandSeed(3);
  ASSERT_TRUE(volsk_->TriggerAdvRevolt(revolt, -1, AdvRevoltPrimary));
  ASSERT_GE(Fielded(*volsk_), 4);
  // Forty hits pay for four battalions, yet Ardenia gets one message: the notice goes out per
  // trigger and owner, not per unit.
  EXPECT_EQ(TitledMessages(*ardenia_, "strNationalRevoltOpp"), 1);
  EXPECT_EQ(TitledMessages(*ardenia_, "strColonialRevoltOpp"), 0);
  EXPECT_EQ(TitledMessages(*volsk_, "strCommonRevoltOwn"), 1);
  // A second trigger tells them again.
  revolt.RevoltStrength = 10;
  revolt.MaxRegen = 10;
  // The second trigger is a secondary one. Its message joins the one already in the list, so the
  // count goes from 1 to 2.
  ASSERT_TRUE(volsk_->TriggerAdvRevolt(revolt, -1, AdvRevoltSecondary));
  EXPECT_EQ(TitledMessages(*ardenia_, "strNationalRevoltOpp"), 2);
}

TEST_F(AdvancedRevoltsTest, ARecruitmentCountsAtLeastAThousandPeopleInItsCentre) {
  ASSERT_TRUE(Ready());
  const int32_t centre = ardenianRegions_[0];
  TRegionCmn& common = *game_->RegionCmns->Get(centre);
  struct Case {
    int32_t People, Pool;
  };
  // Volsk has no loyalty in the centre: nothing is raised, and the pool shows
  // what the trigger had to spend.
  volsk_->Regions->Fetch(centre, true)->SetLoyalty(0);
  for (const Case& c : {Case{400, 7}, Case{999, 7}, Case{1000, 7}, Case{2000, 14}}) {
    SCOPED_TRACE(c.People);
    common.SetPopTotalRaw(c.People);
    TAdvRevolts& revolt = *volsk_->AdvRevolts;
    revolt.RegenAmount = 7;
    revolt.CountryUp = RevoltBattalionDef;
    SetRandSeed(5);
    // The pool is the regeneration amount times the thousands of people, with one thousand as the
    // least: 400 and 999 people give 7 and 2000 give 14. The call returns true although nothing
    // rises, and a recruitment does not mark the revolt as underway.
    EXPECT_TRUE(volsk_->TriggerAdvRevolt(revolt, centre, AdvRevoltRecruitment));
    EXPECT_EQ(revolt.HitPool, c.Pool);
    EXPECT_FALSE(revolt.Underway);
  }
}

TEST_F(AdvancedRevoltsTest, ARecruitmentRaisesTheCountryUnitAndCalmsTheCentre) {
  ASSERT_TRUE(Ready());
  const int32_t centre = ardenianRegions_[0];
  TRegionCmn& common = *game_->RegionCmns->Get(centre);
  common.SetPopTotalRaw(3000);
  common.SetMilitancy(40);
  volsk_->Regions->Fetch(centre, true)->SetLoyalty(30);
  TAdvRevolts& revolt = *volsk_->AdvRevolts;
  // The pool comes from the people, not from this strength: 3 thousand times 10 gives 30 hits,
  // which three battalions use up, so the pool ends at 0 and not at 70.
  revolt.RevoltStrength = 100;
  revolt.RegenAmount = 10;  // 30 hits: three battalions
  // Town and country get the same battalion, so the cost of 10 hits holds whichever of the two is
  // chosen. Without a city the town unit is -1, meaning none.
  revolt.CityUp = game_->RegionCmns->GetCity(centre) ? RevoltBattalionDef : -1;
  revolt.CountryUp = RevoltBattalionDef;
  const int32_t before = Fielded(*volsk_);
  SetRandSeed(9);
  ASSERT_TRUE(volsk_->TriggerAdvRevolt(revolt, centre, AdvRevoltRecruitment));
  EXPECT_EQ(Fielded(*volsk_) - before, 3);
  EXPECT_EQ(revolt.HitPool, 0);
  // Militancy drops by 3, from 40 to 37, in a recruitment that raises three battalions.
  EXPECT_EQ(common.Militancy, 37);
  EXPECT_EQ(testing::CountEvents(*volsk_, RevoltUprisingMessage), 1);
  for (int32_t i = 0; i < volsk_->Events->Count(); ++i) {
    const TGameEvent* event = volsk_->Events->GetEvent(i);
    if (event->EventType == RevoltUprisingMessage) {
      EXPECT_EQ(event->Value2, 3);
    }
  }
}

TEST_F(AdvancedRevoltsTest, SupportUnitsWithNowhereToStandEndTheRaising) {
  ASSERT_TRUE(Ready());
  TAdvRevolts& revolt = VolskRevolt(40, 50);
  // The battalion's elements are all of this one model, so a single flag turns the whole
  // definition into a support-only unit.
  Models->Get(RevoltBattalionModel)->IsSupport = true;
  ASSERT_TRUE(UnitDefs->Get(RevoltBattalionDef)->IsSupportOnly());
  // The regions set by VolskRevolt may hold Volsk land stacks, which support units could join. The
  // list is rebuilt from regions without one.
  revolt.RevoltLocations.Clear();
  for (int32_t r : ardenianRegions_)
    if (!volsk_->Regions->Fetch(r, true)->HasLandGroup()) revolt.RevoltLocations.SetValue(r, 10, false, false);
  ASSERT_GT(revolt.RevoltLocations.Count(), 0);
  const int32_t before = Fielded(*volsk_);
  SetRandSeed(13);
  // The trigger still reports true, but no battalion is placed and the pool keeps its full 40
  // hits.
  EXPECT_TRUE(volsk_->TriggerAdvRevolt(revolt, -1, AdvRevoltPrimary));
  EXPECT_EQ(Fielded(*volsk_), before);
  EXPECT_EQ(revolt.HitPool, 40);
}

TEST_F(AdvancedRevoltsTest, ARevoltAroundACentreLeavesOutTheRisersOwnRegionsButTheCentre) {
  ASSERT_TRUE(Ready());
  TRegionCmns& commons = *game_->RegionCmns;
  std::vector<int32_t> volskRegions;
  for (int32_t r = 0; r < commons.Count(); ++r)
    if (RegionDefs->IsLandRegion(r) && commons.GetOwner(r) == volsk_) volskRegions.push_back(r);
  ASSERT_GE(volskRegions.size(), 2u);
  const int32_t centre = volskRegions[0];
  // Volsk is loyal only in its own regions: every unit rises in the centre.
  for (int32_t i = 0; i < volsk_->Regions->Count(); ++i) volsk_->Regions->Get(i)->SetLoyalty(0);
  for (int32_t r : volskRegions) volsk_->Regions->Fetch(r, true)->SetLoyalty(40);
  TAdvRevolts& revolt = *volsk_->AdvRevolts;
  revolt.RevoltStrength = 40;
  revolt.RevoltUnits.SetValue(RevoltBattalionDef, 50, false, false);
  const int32_t before = Fielded(*volsk_);
  const size_t stacksInCentre = volsk_->Regions->Fetch(centre, true)->Groups.size();
  SetRandSeed(17);
  // No revolt locations are set here; with a centre given, the regions are gathered around it.
  // Volsk's other regions have the same loyalty of 40, so they would draw units if they were not
  // left out.
  ASSERT_TRUE(volsk_->TriggerAdvRevolt(revolt, centre, AdvRevoltPrimary));
  EXPECT_EQ(Fielded(*volsk_) - before, 4);
  int32_t inCentre = 0;
  for (const TGroup* group : volsk_->Regions->Fetch(centre, true)->Groups)
    for (int32_t u = 0; u < group->Count(); ++u) inCentre += group->GetUnit(u)->UnitType == RevoltBattalionDef;
  // A lower bound, since the scenario may already have battalions in the centre.
  EXPECT_GE(inCentre, 4);
  // The four battalions may share a stack or join an existing one, but they must not open a stack
  // each.
  EXPECT_LE(volsk_->Regions->Fetch(centre, true)->Groups.size(), stacksInCentre + 1);

  // A unit bound to an area without the centre is not raised there.
  int32_t elsewhere = -1, around = -1;
  // Sorts the areas by whether they hold the centre and keeps the last of each sort; -1 remains
  // when there is none, which the two assertions catch.
  for (int32_t a = 0; a < Areas->Count(); ++a) (AreasRegionInList(a, centre) ? around : elsewhere) = a;
  ASSERT_GE(elsewhere, 0);
  ASSERT_GE(around, 0);
  UnitDefs->Get(RevoltBattalionDef)->Area = elsewhere;
  EXPECT_FALSE(volsk_->TriggerAdvRevolt(revolt, centre, AdvRevoltPrimary));
  UnitDefs->Get(RevoltBattalionDef)->Area = around;
  EXPECT_TRUE(volsk_->TriggerAdvRevolt(revolt, centre, AdvRevoltPrimary));
}

// ---- Regions around a centre ----

TEST_F(AdvancedRevoltsTest, RegionsAroundACentreReachExactlyTheDistance) {
  ASSERT_TRUE(Ready());
  const int32_t centre = ardenianRegions_[0];
  int32_t far = -1, distance = 0;
  for (int32_t r = 0; r < RegionDefs->Count(); ++r) {
    const int32_t d = RegionDefs->GetDistance(centre, r, true);
    // Finds the region farthest from the centre, keeping the first one met when several are
    // equally far.
    if (r != centre && d > distance) far = r, distance = d;
  }
  ASSERT_GT(distance, 0);
  volsk_->Regions->Fetch(far, true)->SetLoyalty(30);
  // The centre is at distance 0 and thus in reach; with no loyalty it must still be left out.
  volsk_->Regions->Fetch(centre, true)->SetLoyalty(0);
  TDoubleList list;
  volsk_->GetRevoltRegionsAround(centre, distance, list);
  EXPECT_EQ(list.GetValue(far), 30);
  EXPECT_FALSE(list.HasKey(centre));
  // The same list is passed again and still holds the far region, so the call has to drop old
  // entries. One step less of distance must lose that region, which shows that the limit itself is
  // included.
  volsk_->GetRevoltRegionsAround(centre, distance - 1, list);
  EXPECT_FALSE(list.HasKey(far));
}

// ---- Settings ----

TEST_F(AdvancedRevoltsTest, AutoRaiseEntriesAreSetChangedAndRemovedBelowZero) {
  ASSERT_TRUE(Ready());
  TFaction& f = *ardenia_;
  f.AutoRaiseMax.Clear();
  f.AutoRaiseDismiss.Clear();
  // A unit without an entry reads as 0 in both lists, the same as an entry kept at 0; HasKey tells
  // them apart below.
  EXPECT_EQ(f.GetAutoRaiseMax(4), 0);
  EXPECT_EQ(f.GetAutoRaiseDismissPerc(4), 0);
  f.SetAutoRaise(4, 3, 20);
  f.SetAutoRaise(5, 2, 10);
  // Setting an existing entry replaces it: the maximum becomes 6, not 9, and the percentage 25,
  // not 45.
  f.SetAutoRaise(4, 6, 25);
  EXPECT_EQ(f.GetAutoRaiseMax(4), 6);
  EXPECT_EQ(f.GetAutoRaiseDismissPerc(4), 25);
  EXPECT_EQ(f.GetAutoRaiseDismissPerc(5), 10);
  // Changes are added to both values: 6 - 6 = 0 for the maximum and 25 + 5 = 30 for the
  // percentage.
  f.ChangeAutoRaise(4, -6, 5);  // down to 0: kept
  EXPECT_TRUE(f.AutoRaiseMax.HasKey(4));
  EXPECT_EQ(f.GetAutoRaiseDismissPerc(4), 30);
  f.ChangeAutoRaise(4, -1, 0);  // below 0: removed, the other entry keeps its percentage
  EXPECT_FALSE(f.AutoRaiseMax.HasKey(4));
  EXPECT_EQ(f.GetAutoRaiseDismissPerc(5), 10);
  // Changing a unit that has no entry starts from 0 and creates one with 2 and 15.
  f.ChangeAutoRaise(7, 2, 15);
  EXPECT_EQ(f.GetAutoRaiseMax(7), 2);
  EXPECT_EQ(f.GetAutoRaiseDismissPerc(7), 15);
  // Maximum and percentage live in two lists that must gain and lose entries together.
  EXPECT_EQ(f.AutoRaiseMax.Count(), f.AutoRaiseDismiss.Count());
}

TEST_F(AdvancedRevoltsTest, RevolterAndUprisingSettingsAreKeptAsTheirTexts) {
  ASSERT_TRUE(Ready());
  TFaction& f = *ardenia_;
  f.TextSlots[TFaction::TextRevoltersInfos].clear();
  // The starting values differ from the expected -1, 0, 0, 0, so an output that the call leaves
  // unwritten shows up.
  int32_t revolter = 0, city = 1, dismiss = 1, convert = 1;
  f.GetRevoltersInfos(revolter, city, dismiss, convert);
  EXPECT_EQ(std::vector<int32_t>({revolter, city, dismiss, convert}), std::vector<int32_t>({-1, 0, 0, 0}));
  f.SetRevoltersInfos(7, 30, 20, 10);
  EXPECT_EQ(f.TextSlots[TFaction::TextRevoltersInfos], "7|30|20|10");
  f.GetRevoltersInfos(revolter, city, dismiss, convert);
  EXPECT_EQ(std::vector<int32_t>({revolter, city, dismiss, convert}), std::vector<int32_t>({7, 30, 20, 10}));
  f.SetUprisingInfos(4, 5, 2000, 3, 6);
  // The last argument, 6, fills six fields in a row, and the third and fourth arguments are
  // written in swapped order, 3 before 2000.
  EXPECT_EQ(f.TextSlots[TFaction::TextUprisingInfos], "4|5|6|6|6|6|6|6|3|2000|PH1|PH2|PH3|PH4|PH5|PH6");
}

}  // namespace
}  // namespace tolk
