// Tests of the passes that rebuild the shared region state, of the owner, borders and sea lanes they work out, and of the stacks in a faction's region records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/text_fitting.h"
#include "definitions/terrains.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/map_constants.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "map/region_world.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::FakeFaction;
using testing::RegionWorld;

std::vector<int32_t> StackUIDs(const TListGroups& groups) {
  std::vector<int32_t> uids;
  for (int32_t i = 0; i < groups.Count(); ++i) uids.push_back(groups.Get(i)->UID);
  return uids;
}

std::vector<int32_t> RegionUpdatesValues(const TIntList& list) { return std::vector<int32_t>(list.begin(), list.end()); }

// Ardenia and Volskaya are of kind 0 and in the game; Marisca, of kind 2, is
// the player's; the Unaligned, of kind 2, only have the records they touch.
class RegionUpdatesTest : public ::testing::Test {
 protected:
  RegionUpdatesTest()
      : World(testing::SmallMap()),
        Ard(World.AddFaction(1000101, "Ardenia", "ARD")),
        Vol(World.AddFaction(1000102, "Volskaya", "VOL")),
        Mar(World.AddFaction(1000103, "Marisca", "MAR", 2)),
        Cmn(World.AddFaction(1000104, "Unaligned", "CMN", 2)) {
    World.Player = &Mar;
  }

  TRegionCmn& Common(int32_t region) { return *World.Commons().Get(region); }

  RegionWorld World;
  FakeFaction& Ard;
  FakeFaction& Vol;
  FakeFaction& Mar;
  FakeFaction& Cmn;
};

// ---- The full rebuild ----

TEST_F(RegionUpdatesTest, BaseUpdatesListsEveryStackOnceInFactionThenRecordOrder) {
  TGroup& a1 = World.AddStack(Ard, 1, 1000001);
  World.AddStack(Vol, 1, 1000002);
  World.AddStack(Ard, 1, 1000003);
  World.AddStack(Cmn, 2, 1000004);
  World.AddStack(Vol, 2, 1000005);
  World.AddStructure(Ard, 1, testing::FarmDef);
  World.AddStructure(Vol, 1, testing::FarmDef);
  // A record that lists a stack twice still gives one entry.
  World.Record(Ard, 1).Groups.push_back(&a1);

  World.RebuildCommons();
  ASSERT_TRUE(World.Commons().BaseUpdates());
  EXPECT_EQ(StackUIDs(*Common(1).Groups), (std::vector<int32_t>{1000001, 1000003, 1000002}));
  EXPECT_EQ(StackUIDs(*Common(2).Groups), (std::vector<int32_t>{1000005, 1000004}));
  EXPECT_TRUE(StackUIDs(*Common(0).Groups).empty());
  EXPECT_EQ(Common(1).Structures.Count(), 2);
  EXPECT_EQ(Common(1).Structures.Get(0)->FactionUID, Ard.UID);

  // Kind 0 factions in the game and the player's get a record of every
  // region; the others keep only the records they have.
  for (int32_t region = 0; region < 5; ++region) {
    std::vector<TFaction*> factions;
    World.Commons().GetRegionFactionsList(region, factions);
    std::vector<TFaction*> expected = {Ard.AsFaction(), Vol.AsFaction(), Mar.AsFaction()};
    if (region == 2) expected.push_back(Cmn.AsFaction());
    EXPECT_EQ(factions, expected) << "region " << region;
  }
  EXPECT_EQ(Cmn.Regions->Count(), 1);
}

// The test for a stack already listed holds for one summary only: a stack
// that records of two regions list is in both summaries, and a rebuilt
// summary lists again what it listed before.
TEST_F(RegionUpdatesTest, AStackIsListedOncePerSummaryAndInEverySummaryThatHasIt) {
  TGroup& shared = World.AddStack(Ard, 1, 1000011);
  World.Record(Vol, 1).Groups.push_back(&shared);
  World.Record(Ard, 2).Groups.push_back(&shared);
  World.AddStack(Vol, 2, 1000012);
  World.Record(Ard, 2).Groups.push_back(&shared);
  World.RebuildCommons();
  ASSERT_TRUE(World.Commons().BaseUpdates());
  EXPECT_EQ(StackUIDs(*Common(1).Groups), (std::vector<int32_t>{1000011}));
  EXPECT_EQ(StackUIDs(*Common(2).Groups), (std::vector<int32_t>{1000011, 1000012}));
  for (int pass = 0; pass < 2; ++pass) {
    Common(2).Update(RegionUpdateGroups);
    EXPECT_EQ(StackUIDs(*Common(2).Groups), (std::vector<int32_t>{1000011, 1000012})) << "pass " << pass;
  }
}

// With hundreds of stacks in a region, distinct stacks share the slots that
// let a summary skip its search for a stack it surely does not list yet; the
// summary still lists each stack once, in faction then record order, as a
// plain search of the list for every stack gives, in both rebuilds.
TEST_F(RegionUpdatesTest, ManyStacksAreListedOnceInFactionThenRecordOrder) {
  constexpr int32_t PerFaction = 300;
  std::vector<TGroup*> ard;
  std::vector<TGroup*> vol;
  for (int32_t i = 0; i < PerFaction; ++i) {
    ard.push_back(&World.AddStack(Ard, 1, 1100000 + i));
    vol.push_back(&World.AddStack(Vol, 1, 1200000 + i));
  }
  // Stacks listed again by their own record and by another faction's.
  for (int32_t i = 0; i < PerFaction; i += 3) World.Record(Ard, 1).Groups.push_back(ard[static_cast<size_t>(i)]);
  for (int32_t i = 1; i < PerFaction; i += 5) World.Record(Vol, 1).Groups.push_back(ard[static_cast<size_t>(i)]);
  for (int32_t i = 2; i < PerFaction; i += 7) World.Record(Vol, 1).Groups.push_back(vol[static_cast<size_t>(i)]);
  World.RebuildCommons();

  std::vector<int32_t> expected;
  for (FakeFaction* faction : {&Ard, &Vol})
    for (const TGroup* group : World.Record(*faction, 1).Groups)
      if (std::find(expected.begin(), expected.end(), group->UID) == expected.end()) expected.push_back(group->UID);
  ASSERT_EQ(expected.size(), static_cast<size_t>(2 * PerFaction));

  ASSERT_TRUE(World.Commons().BaseUpdates());
  EXPECT_EQ(StackUIDs(*Common(1).Groups), expected) << "full rebuild";
  Common(1).Update(RegionUpdateGroups);
  EXPECT_EQ(StackUIDs(*Common(1).Groups), expected) << "one region's rebuild";
}

// The full rebuild summarises the records each faction already holds (their
// standing shows), puts the records it makes in their places, and a record of
// a number outside the map neither hides nor stands for another.
TEST_F(RegionUpdatesTest, BaseUpdatesSummarisesTheHeldRecordsAndMakesTheMissingOnesInPlace) {
  TRegion& ard1 = World.Record(Ard, 1);
  TRegion& ard3 = World.Record(Ard, 3);
  ard1.SetControl(11);
  ard3.SetControl(33);
  World.Record(Cmn, 2).SetControl(22);
  World.Record(Cmn, 4).SetControl(44);
  ASSERT_GE(Ard.Regions->Add(std::make_unique<TRegion>(-1, Ard.Regions.get())), 0);
  ASSERT_GE(Cmn.Regions->Add(std::make_unique<TRegion>(9, Cmn.Regions.get())), 0);
  World.RebuildCommons();
  ASSERT_TRUE(World.Commons().BaseUpdates());

  const auto uidsOf = [](const TListRegions& list) {
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < list.Count(); ++i) uids.push_back(list.Get(i)->UID);
    return uids;
  };
  EXPECT_EQ(uidsOf(*Ard.Regions), (std::vector<int32_t>{-1, 0, 1, 2, 3, 4}));
  EXPECT_EQ(uidsOf(*Cmn.Regions), (std::vector<int32_t>{2, 4, 9}));
  EXPECT_EQ(Ard.Regions->Fetch(1, false), &ard1);
  EXPECT_EQ(Ard.Regions->Fetch(3, false), &ard3);
  const int32_t ardControl[] = {0, 11, 0, 33, 0};
  for (int32_t region = 0; region < 5; ++region) {
    const TRegionInfos* ard = World.Commons().GetRegionInfos(region, Ard.AsFaction());
    ASSERT_NE(ard, nullptr) << region;
    EXPECT_EQ(ard->Control, ardControl[region]) << region;
    const TRegionInfos* cmn = World.Commons().GetRegionInfos(region, Cmn.AsFaction());
    if (region == 2 || region == 4) {
      ASSERT_NE(cmn, nullptr) << region;
      EXPECT_EQ(cmn->Control, 11 * region) << region;
    } else {
      EXPECT_EQ(cmn, nullptr) << region;
    }
  }
  // A second rebuild finds the same records and makes none.
  ASSERT_TRUE(World.Commons().BaseUpdates());
  EXPECT_EQ(uidsOf(*Ard.Regions), (std::vector<int32_t>{-1, 0, 1, 2, 3, 4}));
  EXPECT_EQ(World.Commons().GetRegionInfos(3, Ard.AsFaction())->Control, 33);
}

TEST_F(RegionUpdatesTest, SummariesCopyEachFactionsStanding) {
  TRegion& ard = World.Record(Ard, 3);
  ard.SetControl(35);
  ard.SetLoyalty(48);
  ard.ColonialPen = 12;
  ard.ColStatus = 0;
  Ard.Decisions.insert(3);
  Vol.InGame = false;
  World.Record(Vol, 3).SetControl(5);
  ASSERT_TRUE(World.Commons().BaseUpdates());
  const TRegionInfos* infos = World.Commons().GetRegionInfos(3, Ard.AsFaction());
  ASSERT_NE(infos, nullptr);
  EXPECT_EQ(infos->RegionUID, 3);
  EXPECT_EQ(infos->Control, 35);
  EXPECT_EQ(infos->Loyalty, 48);
  EXPECT_EQ(infos->ColonialPen, 12);
  EXPECT_EQ(infos->ColStatus, 0);
  EXPECT_EQ(infos->HasDecision, 1);
  EXPECT_EQ(World.Commons().GetRegionInfos(3, Vol.AsFaction())->HasDecision, 0);
  // A faction out of the game gets no new records, but keeps those it has.
  EXPECT_EQ(Vol.Regions->Count(), 1);
}

// ---- Standing records across rebuilds ----

// A rebuild writes the region's standing records over those of the last one:
// each reads as a new record would, and what it had cached is worked out
// again from what changed in between.
TEST_F(RegionUpdatesTest, RebuiltStandingRecordsForgetWhatTheyCached) {
  // Ardenia's detection is its own: no faction shares its intelligence.
  struct NoIntelGivers {
    region_rule_links::TRegionRuleLinkOverrides rules;
    NoIntelGivers() {
      rules.FactionIntelGivers = [](TFaction&) { return std::vector<TFaction*>{}; };
      region_rule_links::SetRegionRuleLinkOverrides(&rules);
    }
    ~NoIntelGivers() { region_rule_links::SetRegionRuleLinkOverrides(nullptr); }
  } noIntelGivers;
  TRegion& ard = World.Record(Ard, 3);
  TRegionCmns& commons = World.Commons();
  ASSERT_TRUE(commons.BaseUpdates());
  EXPECT_EQ(commons.GetRawDetection(3, Ard.AsFaction(), DetectLand), 0);
  const std::function<void()> rebuilds[] = {
      [&] { Common(3).Update(RegionUpdateGroups); },
      [&] { Common(3).Update(RegionUpdateStructures); },
      [&] { ASSERT_TRUE(commons.BaseUpdates()); },
  };
  int32_t control = 60;  // above the sight threshold: the faction sees the region
  for (size_t r = 0; r < std::size(rebuilds); ++r, control += 10) {
    ard.SetControl(control);
    TRegionInfos* before = commons.GetRegionInfos(3, Ard.AsFaction());
    ASSERT_NE(before, nullptr);
    before->GetDetectLand();
    before->GetSupplyUsersNb();
    before->DetectSeaCache = 7;
    before->BorderKind = 3;
    rebuilds[r]();
    const TRegionInfos* after = commons.GetRegionInfos(3, Ard.AsFaction());
    ASSERT_NE(after, nullptr) << r;
    EXPECT_EQ(after->DetectLandCache, -1) << r;
    EXPECT_EQ(after->DetectSeaCache, -1) << r;
    EXPECT_EQ(after->SupplyUsersCache, -1) << r;
    EXPECT_EQ(after->BorderKind, 0) << r;
    EXPECT_EQ(after->Common, &Common(3)) << r;
    EXPECT_EQ(after->RegionUID, 3) << r;
    EXPECT_EQ(after->Control, control) << r;
    EXPECT_EQ(commons.GetRawDetection(3, Ard.AsFaction(), DetectLand), 2) << r;
    ard.SetControl(0);
    Common(3).Update(RegionUpdateGroups);
    EXPECT_EQ(commons.GetRawDetection(3, Ard.AsFaction(), DetectLand), 0) << r;
  }
}

// The top colonist of a region is kept from one question to the next until
// the region's standing records are rebuilt: after each kind of rebuild the
// question answers from the standings as they are now, at the edges of the
// order (penetration one above, equal, status one above or below).
TEST_F(RegionUpdatesTest, TheTopColonistKeptForARegionFollowsEveryRebuildOfItsStandings) {
  constexpr int32_t Field = 1;
  TRegionCmns& commons = World.Commons();
  const std::function<void()> rebuilds[] = {
      [&] { Common(Field).Update(RegionUpdateGroups); },
      [&] { Common(Field).Update(RegionUpdateStructures); },
      [&] { ASSERT_TRUE(commons.BaseUpdates()); },
  };
  struct Case {
    int32_t ardStatus, ardPen, volStatus, volPen;
    bool volLeads;
  };
  const Case cases[] = {
      {3, 20, 3, 21, true},   // the same status, one more penetration
      {3, 20, 3, 20, false},  // a tie: the first standing leads
      {3, 20, 4, 0, true},    // one status more outweighs any penetration
      {3, 20, 2, 90, false},  // one status less
  };
  TRegion& ard = World.Record(Ard, Field);
  TRegion& vol = World.Record(Vol, Field);
  ASSERT_TRUE(commons.BaseUpdates());
  for (size_t r = 0; r < std::size(rebuilds); ++r) {
    for (size_t c = 0; c < std::size(cases); ++c) {
      const Case& k = cases[c];
      // The other faction leads first, and is kept as the top by the question.
      ard.ColStatus = k.volLeads ? 5 : -1;
      vol.ColStatus = k.volLeads ? -1 : 5;
      rebuilds[r]();
      ASSERT_EQ(commons.GetTopColonialFaction(Field), k.volLeads ? Ard.AsFaction() : Vol.AsFaction()) << r << c;
      ard.ColStatus = k.ardStatus;
      ard.ColonialPen = k.ardPen;
      vol.ColStatus = k.volStatus;
      vol.ColonialPen = k.volPen;
      // Without a rebuild the standings, and their top, stay as they were.
      EXPECT_EQ(commons.GetTopColonialFaction(Field), k.volLeads ? Ard.AsFaction() : Vol.AsFaction()) << r << c;
      rebuilds[r]();
      EXPECT_EQ(commons.GetTopColonialFaction(Field), k.volLeads ? Vol.AsFaction() : Ard.AsFaction()) << r << c;
    }
    // A faction that gains a record of the region gains a standing there, and may lead from it.
    if (r + 1 == std::size(rebuilds)) {
      World.Record(Cmn, Field).ColStatus = 6;
      rebuilds[r]();
      EXPECT_EQ(commons.GetTopColonialFaction(Field), Cmn.AsFaction());
    }
  }
}

// The full rebuild reads none of the records it has just made for a faction (as new records, they have no stacks,
// structures, siege or harbour flags, and the standing of the first one read), but their loyalty under the simple
// loyalty rule, which depends on the region: what it writes is what a rebuild that reads every record writes, with
// held records at the first region, in the middle, at the last, before the map and past it, under both rules.
TEST(RegionMadeRecordsTest, TheRebuildWritesOfTheRecordsItMakesWhatReadingThemGives) {
  struct Standing {
    int32_t uid;
    int32_t control, loyalty, colonialPen, colStatus, hasDecision;
    bool operator==(const Standing&) const = default;
  };
  struct Summary {
    std::vector<Standing> standings;
    std::vector<int32_t> stacks;
    int32_t structures;
    bool operator==(const Summary&) const = default;
  };
  for (const bool simpleLoyalty : {false, true}) {
    SCOPED_TRACE(simpleLoyalty ? "simple loyalty" : "loyalty of the records");
    RegionWorld world(testing::SmallMap());
    rulSimpleLoyalty = simpleLoyalty;
    FakeFaction& ard = world.AddFaction(1000101, "Ardenia", "ARD");
    FakeFaction& vol = world.AddFaction(1000102, "Volskaya", "VOL");
    FakeFaction& mar = world.AddFaction(1000103, "Marisca", "MAR", 2);
    world.Player = &mar;  // makes every record it lacks, as kind 0 factions do
    ard.Side = 0;
    mar.Side = 1;
    mar.Decisions.insert(3);
    // Ardenia holds the first region's record, a middle one's with a stack and a fort, and records before and past
    // the map; Volskaya holds the last region's; Marisca none.
    TRegion& ard0 = world.Record(ard, 0);
    ard0.SetControl(10);
    ard0.SetLoyalty(20);
    world.AddStack(ard, 2, 1000001);
    world.AddStructure(ard, 2, testing::FortDef);
    world.Record(ard, 2).SetControl(30);
    world.Record(ard, 2).ColonialPen = 7;
    world.Record(ard, 2).ColStatus = 2;
    ASSERT_GE(ard.Regions->Add(std::make_unique<TRegion>(-1, ard.Regions.get())), 0);
    ASSERT_GE(ard.Regions->Add(std::make_unique<TRegion>(9, ard.Regions.get())), 0);
    world.Record(vol, 4).SetControl(44);
    world.RebuildCommons();
    for (int32_t region = 0; region < 5; ++region) world.Commons().Get(region)->Loyalty = 10 * region + 5;
    const auto summaries = [&world] {
      std::vector<Summary> out;
      for (int32_t region = 0; region < 5; ++region) {
        const TRegionCmn& common = *world.Commons().Get(region);
        Summary summary{{}, StackUIDs(*common.Groups), common.Structures.Count()};
        for (const auto& infos : common.Infos)
          summary.standings.push_back({FakeFaction::Of(*infos->Faction).UID, infos->Control, infos->Loyalty,
                                       infos->ColonialPen, infos->ColStatus, infos->HasDecision});
        out.push_back(summary);
      }
      return out;
    };
    ASSERT_TRUE(world.Commons().BaseUpdates());
    ASSERT_EQ(mar.Regions->Count(), 5);
    const std::vector<Summary> made = summaries();
    // The next rebuild makes no record: it reads every one.
    ASSERT_TRUE(world.Commons().BaseUpdates());
    EXPECT_EQ(made, summaries());
    // Marisca's standing in the last region, from a record made: under the simple rule, its side's share of the
    // region's loyalty.
    EXPECT_EQ(made[4].standings.back(), (Standing{mar.UID, 0, simpleLoyalty ? 100 - 45 : 0, 0, -1, 0}));
    EXPECT_EQ(made[3].standings.back().hasDecision, 1);
    EXPECT_EQ(made[2].standings.front(), (Standing{ard.UID, 30, simpleLoyalty ? 25 : 0, 7, 2, 0}));
  }
}

// The standing records follow the factions that hold a record of the region,
// in the factions' order and each with its own faction's values, as the
// factions lose and gain records between rebuilds.
TEST_F(RegionUpdatesTest, StandingRecordsFollowTheFactionsThatHoldARecord) {
  Vol.InGame = false;  // Volskaya keeps the records it has but makes none
  World.Record(Ard, 2).SetControl(10);
  World.Record(Vol, 2).SetControl(20);
  World.Record(Cmn, 2).SetControl(40);
  World.Record(Cmn, 2).ColStatus = 4;
  ASSERT_TRUE(World.Commons().BaseUpdates());
  struct Standing {
    TFaction* Faction;
    int32_t Control;
    int32_t ColStatus;
    bool operator==(const Standing&) const = default;
  };
  const auto standings = [this] {
    std::vector<Standing> out;
    for (const auto& infos : Common(2).Infos) out.push_back({infos->Faction, infos->Control, infos->ColStatus});
    return out;
  };
  TFaction* const ard = Ard.AsFaction();
  TFaction* const vol = Vol.AsFaction();
  TFaction* const mar = Mar.AsFaction();
  TFaction* const cmn = Cmn.AsFaction();
  EXPECT_EQ(standings(), (std::vector<Standing>{{ard, 10, -1}, {vol, 20, -1}, {mar, 0, -1}, {cmn, 40, 4}}));

  struct Step {
    std::function<void()> change;
    std::vector<Standing> expected;
  };
  const Step steps[] = {
      {[&] { Vol.Regions->Remove(&World.Record(Vol, 2)); }, {{ard, 10, -1}, {mar, 0, -1}, {cmn, 40, 4}}},
      {[&] { Cmn.Regions->Remove(&World.Record(Cmn, 2)); }, {{ard, 10, -1}, {mar, 0, -1}}},
      {[&] { World.Record(Vol, 2).SetControl(25); }, {{ard, 10, -1}, {vol, 25, -1}, {mar, 0, -1}}},
      {[&] { World.Record(Cmn, 2).SetControl(45); }, {{ard, 10, -1}, {vol, 25, -1}, {mar, 0, -1}, {cmn, 45, -1}}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].change();
    Common(2).Update(RegionUpdateGroups);
    EXPECT_EQ(standings(), steps[i].expected) << "step " << i;
    for (const auto& infos : Common(2).Infos) {
      EXPECT_EQ(infos->Common, &Common(2)) << "step " << i;
      EXPECT_EQ(infos->RegionUID, 2) << "step " << i;
    }
  }
  // The full rebuild agrees with the region's own.
  ASSERT_TRUE(World.Commons().BaseUpdates());
  EXPECT_EQ(standings(), steps[std::size(steps) - 1].expected);
}

// Rules under which every stack counts combat units and the hostility asked as the failing one (counted from 0)
// throws; every other is hostile.
struct FailingHostility {
  region_rule_links::TRegionRuleLinkOverrides rules;
  int32_t asked = 0;
  int32_t failing = -1;
  FailingHostility() {
    rules.GroupCombatUnits = [](const TGroup&) { return 1; };
    rules.FactionIsHostileAt = [this](const TFaction&, const TFaction&, int32_t) {
      if (asked++ == failing) throw std::runtime_error("no relation");
      return true;
    };
    region_rule_links::SetRegionRuleLinkOverrides(&rules);
  }
  ~FailingHostility() { region_rule_links::SetRegionRuleLinkOverrides(nullptr); }
  // The asks counted from 0 again, the one failing (-1: none) throwing, and the regional decisions of failingRegion
  // (-1: none) throwing too, the others answered by decisions.
  template <class Links, class Decisions>
  void Arm(int32_t failingHostility, Links& links, int32_t failingRegion, const Decisions& decisions) {
    asked = 0;
    failing = failingHostility;
    links.FactionHasRgnDecisionIn = [failingRegion, decisions](const TFaction& f, int32_t region) {
      if (region == failingRegion) throw std::runtime_error("no decisions");
      return decisions(f, region);
    };
  }
};

// The full rebuild works out the siege of every record of every faction, faction after faction once every summary is
// written: of records without structures, of those with, and of those of no region of the table. When it fails, each
// siege it had not worked out yet is as it was, those of records without structures as well.
TEST_F(RegionUpdatesTest, TheRebuildWorksOutEverySiegeAndLeavesThoseNotReachedWhenItFails) {
  FailingHostility rules;
  // In Grey Sound, Volskaya's stack besieges Ardenia's harbour, whose own stack stays in it; Volskaya's own
  // structure there has Volskaya's stack beside it. Ardenia's fort in Corvel stands alone.
  World.AddStructure(Ard, 4, testing::HarbourDef);
  World.AddStructure(Vol, 4, testing::HarbourDef);
  World.AddStructure(Ard, 2, testing::FortDef);
  World.AddStack(Ard, 4, 11, psOffensive, 1);
  World.AddStack(Vol, 4, 21, psOffensive, 0);
  ASSERT_GE(Ard.Regions->Add(std::make_unique<TRegion>(-1, Ard.Regions.get())), 0);
  ASSERT_GE(Cmn.Regions->Add(std::make_unique<TRegion>(9, Cmn.Regions.get())), 0);
  TRegion* const records[] = {&World.Record(Ard, 4), &World.Record(Vol, 4), &World.Record(Ard, 2),
                              &World.Record(Ard, 0), &World.Record(Cmn, 3), Ard.Regions->Get(0),
                              Cmn.Regions->Get(Cmn.Regions->Count() - 1)};
  ASSERT_EQ(records[5]->UID, -1);
  ASSERT_EQ(records[6]->UID, 9);
  const auto defaultDecisions = World.Links.FactionHasRgnDecisionIn;
  struct Case {
    const char* name;
    int32_t failingRegion;      // the region whose summary fails, asking a decision; -1: none
    int32_t failingHostility;   // the hostility asked that fails; -1: none
    bool succeeds;
    std::vector<bool> besieged;  // after the rebuild, of each record above; each was besieged before
    int32_t soundListings;       // the stacks and structures Grey Sound's summary lists after the rebuild
  };
  const Case cases[] = {
      {"whole", -1, -1, true, {true, false, false, false, false, false, false}, 2},
      // The summaries after the failing one list nothing.
      {"failing summary", 3, -1, false, {true, true, true, true, true, true, true}, 0},
      // Ardenia's sieges in its records' order: -1, 0 (no structures), 1, 2, 3, then 4 fails.
      {"failing siege", -1, 0, false, {true, true, false, false, true, false, true}, 2},
  };
  for (const Case& c : cases) {
    for (TRegion* record : records) record->Besieged = true;
    rules.Arm(c.failingHostility, World.Links, c.failingRegion, defaultDecisions);
    EXPECT_EQ(World.Commons().BaseUpdates(), c.succeeds) << c.name;
    std::vector<bool> besieged;
    for (const TRegion* record : records) besieged.push_back(record->Besieged);
    EXPECT_EQ(besieged, c.besieged) << c.name;
    EXPECT_EQ(Common(4).Groups->Count(), c.soundListings) << c.name;
    EXPECT_EQ(Common(4).Structures.Count(), c.soundListings) << c.name;
    EXPECT_EQ(Common(1).Groups->Count() + Common(1).Structures.Count(), 0) << c.name;
  }
  World.Links.FactionHasRgnDecisionIn = defaultDecisions;
  EXPECT_EQ(rules.asked, 1);

  // A region's own rebuild works out the siege of each of its records alike, and of no other region's.
  TRegion& marisca = World.Record(Mar, 4);
  for (TRegion* record : records) record->Besieged = true;
  marisca.Besieged = true;
  rules.asked = 0;
  rules.failing = -1;
  Common(4).Update(RegionUpdateGroups);
  std::vector<bool> besieged;
  for (const TRegion* record : records) besieged.push_back(record->Besieged);
  EXPECT_EQ(besieged, (std::vector<bool>{true, false, true, true, true, true, true}));
  EXPECT_FALSE(marisca.Besieged);
  EXPECT_EQ(rules.asked, 1);
}

// The full rebuild works out each region's owner once its summary is written. When it fails before its siege pass
// has ended, at the first region's summary, a middle one's, the last one's or at a siege, every region keeps the
// owner it had, those summarised before the failure too.
TEST_F(RegionUpdatesTest, AFailedRebuildLeavesEveryOwnerAsItWas) {
  FailingHostility rules;
  // Ardenia has the most control of regions 0 to 2 and its fort in Corvel (2), where Volskaya's stack stands;
  // Volskaya has the most control of region 3; nobody has any of the sea (4).
  for (int32_t region = 0; region < 4; ++region) World.Record(Ard, region).SetControl(30);
  World.Record(Vol, 2).SetControl(60);
  World.Record(Vol, 3).SetControl(60);
  World.AddStructure(Ard, 2, testing::FortDef);
  World.AddStack(Vol, 2, 21, psOffensive, 0);
  TFaction* const ard = Ard.AsFaction();
  TFaction* const vol = Vol.AsFaction();
  TFaction* const mar = Mar.AsFaction();
  const auto defaultDecisions = World.Links.FactionHasRgnDecisionIn;
  struct Case {
    const char* name;
    int32_t failingRegion;     // the region whose summary fails, asking a decision; -1: none
    int32_t failingHostility;  // the hostility asked that fails; -1: none
    bool succeeds;
    std::vector<TFaction*> owners;  // of each region after the rebuild; each was Marisca's before
  };
  const Case cases[] = {
      {"whole", -1, -1, true, {ard, ard, ard, vol, nullptr}},
      {"failing first summary", 0, -1, false, {mar, mar, mar, mar, mar}},
      {"failing middle summary", 2, -1, false, {mar, mar, mar, mar, mar}},
      {"failing last summary", 4, -1, false, {mar, mar, mar, mar, mar}},
      {"failing siege", -1, 0, false, {mar, mar, mar, mar, mar}},
  };
  for (const Case& c : cases) {
    for (int32_t region = 0; region < 5; ++region) Common(region).Owner = mar;
    rules.Arm(c.failingHostility, World.Links, c.failingRegion, defaultDecisions);
    EXPECT_EQ(World.Commons().BaseUpdates(), c.succeeds) << c.name;
    std::vector<TFaction*> owners;
    for (int32_t region = 0; region < 5; ++region) owners.push_back(Common(region).Owner);
    EXPECT_EQ(owners, c.owners) << c.name;
  }
  World.Links.FactionHasRgnDecisionIn = defaultDecisions;
  // The siege of Ardenia's fort was asked about: the failing siege failed where it was meant to.
  EXPECT_EQ(rules.asked, 1);
}

// A rebuild of one region lists every faction of a list longer than the ones
// games usually have, in the list's order, and updates each one's siege.
TEST_F(RegionUpdatesTest, ARegionsRebuildListsEveryFactionOfALongList) {
  std::vector<TFaction*> expected = {Ard.AsFaction(), Vol.AsFaction(), Mar.AsFaction()};
  std::vector<TRegion*> records;
  for (int32_t i = 0; i < 70; ++i) {
    const std::string tag = "F" + std::to_string(i);
    FakeFaction& faction = World.AddFaction(1000200 + i, tag, tag, 2);
    TRegion& record = World.Record(faction, 1);
    record.SetControl(i + 1);
    record.Besieged = true;  // nothing besieges it: the siege update clears this
    expected.push_back(faction.AsFaction());
    records.push_back(&record);
  }
  Common(1).Update(RegionUpdateGroups);
  std::vector<TFaction*> factions;
  World.Commons().GetRegionFactionsList(1, factions);
  EXPECT_EQ(factions, expected);
  for (int32_t i = 0; i < 70; ++i) {
    EXPECT_EQ(Common(1).Infos.Get(3 + i)->Control, i + 1) << i;
    EXPECT_FALSE(records[static_cast<size_t>(i)]->Besieged) << i;
  }
  EXPECT_EQ(Common(1).Owner, expected.back());
}

// ---- The owner ----

TEST_F(RegionUpdatesTest, OwnerIsTheLastExclusiveStructuresFactionElseTheMostControl) {
  // Region 0: control only; the first of equal values wins.
  World.Record(Ard, 0).SetControl(40);
  World.Record(Vol, 0).SetControl(40);
  // Region 1: Ardenia's fort listed before Volskaya's city.
  World.Record(Vol, 1).SetControl(10);
  World.AddStructure(Ard, 1, testing::FortDef);
  World.AddStructure(Vol, 1, testing::CityDef);
  World.Record(Ard, 1).SetControl(90);
  // Region 2: a farm owns nothing; Volskaya has the control.
  World.AddStructure(Ard, 2, testing::FarmDef);
  World.Record(Vol, 2).SetControl(30);
  // Region 3: nobody has any control.
  ASSERT_TRUE(World.Commons().BaseUpdates());
  TRegionCmns& commons = World.Commons();
  EXPECT_EQ(commons.GetOwner(0), Ard.AsFaction());
  EXPECT_EQ(commons.GetOwner(1), Vol.AsFaction());
  EXPECT_EQ(commons.GetStrucOwner(1), Vol.AsFaction());
  EXPECT_EQ(commons.GetOwnerMainStruc(1), World.Record(Vol, 1).GetCity());
  EXPECT_EQ(commons.GetOwner(2), Vol.AsFaction());
  EXPECT_EQ(commons.GetStrucOwner(2), nullptr);
  EXPECT_EQ(commons.GetOwner(3), nullptr);
  // Among the factions at war with a given one only.
  Vol.AtWarWith.insert(Mar.UID);
  EXPECT_EQ(commons.GetMaxControlFaction(0, Vol.AsFaction()), nullptr);
  Vol.AtWarWith.insert(Ard.UID);
  EXPECT_EQ(commons.GetMaxControlFaction(0, Vol.AsFaction()), Ard.AsFaction());
}

TEST_F(RegionUpdatesTest, SingleRegionUpdatesAndSuspension) {
  TRegion& record = World.Record(Ard, 2);
  record.SetControl(50);
  TGroup stack;
  stack.UID = 1000050;
  stack.FactionUID = Ard.UID;
  record.Groups.push_back(&stack);
  Common(2).AddDynGraphic("Flag.png", "", -1, 1, 1, "", 1);
  Common(2).DynImage.clear();
  // Flags without 4 or 16 rebuild only the graphics.
  Common(2).Update(1);
  EXPECT_EQ(Common(2).Groups->Count(), 0);
  EXPECT_EQ(Common(2).DynImage.size(), 1u);
  Common(2).Update(RegionUpdateStructures);
  EXPECT_EQ(StackUIDs(*Common(2).Groups), (std::vector<int32_t>{1000050}));
  EXPECT_EQ(Common(2).Owner, Ard.AsFaction());
  EXPECT_EQ(Common(1).Infos.Count(), 0) << "other regions are left alone";

  World.Commons().UpdatesSuspended = true;
  record.Groups.clear();
  World.Commons().Update(2, RegionUpdateGroups);
  EXPECT_TRUE(World.Commons().BaseUpdates());
  EXPECT_TRUE(World.Commons().BlockadeUpdates());
  EXPECT_TRUE(World.Commons().TlkLanesUpdates());
  EXPECT_EQ(Common(2).Groups->Count(), 1);
}

TEST_F(RegionUpdatesTest, LegitimateOwnersAreResolved) {
  Common(0).LegitOwnerUID = Vol.UID;
  Common(1).LegitOwnerUID = 0;
  Common(2).LegitOwnerUID = 4242;
  World.Commons().UpdateLegitOwners();
  EXPECT_EQ(Common(0).LegitOwner, Vol.AsFaction());
  EXPECT_EQ(Vol.Legit.count(0), 1u);
  EXPECT_EQ(Common(1).LegitOwnerUID, -1);
  EXPECT_EQ(Common(2).LegitOwnerUID, -1);
  EXPECT_EQ(Common(2).LegitOwner, nullptr);
  EXPECT_EQ(Common(3).LegitOwnerUID, -1);
}

// ---- Borders and sea lanes ----

TEST_F(RegionUpdatesTest, BorderKinds) {
  World.Record(Ard, 0).SetControl(60);
  World.Record(Ard, 1).SetControl(60);
  World.Record(Vol, 2).SetControl(60);
  ASSERT_TRUE(World.Commons().BaseUpdates());
  struct Case {
    int32_t region;
    std::vector<int32_t> kinds;
    std::vector<TFaction*> factions;
  };
  TFaction* const ard = Ard.AsFaction();
  TFaction* const vol = Vol.AsFaction();
  const Case cases[] = {
      {0, {0, 2, 0}, {nullptr, ard, nullptr}},
      // The second point of Brenn faces Corvel, but the sea comes next: a coast.
      {1, {2, 1, 1}, {ard, nullptr, nullptr}},
      {2, {3, 1, 1}, {vol, nullptr, nullptr}},
      {3, {3, 0, 0}, {vol, nullptr, nullptr}},
      {4, {1, 1, 0}, {nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    TRegionCmn& common = Common(c.region);
    common.CalcBorders(false);
    ASSERT_EQ(common.Borders.Count(), 3) << c.region;
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(common.Borders.Get(i)->BorderKind, c.kinds[static_cast<size_t>(i)]) << c.region << " " << i;
      EXPECT_EQ(common.Borders.Get(i)->Faction, c.factions[static_cast<size_t>(i)]) << c.region << " " << i;
      EXPECT_EQ(common.Borders.Get(i)->RegionUID, c.region);
    }
  }
  // Kept until a forced rebuild.
  World.Record(Vol, 1).SetControl(100);
  World.Commons().BaseUpdates();
  Common(1).CalcBorders(false);
  EXPECT_EQ(Common(1).Borders.Get(0)->BorderKind, 2);
  Common(1).CalcBorders(true);
  EXPECT_EQ(Common(1).Borders.Get(0)->BorderKind, 3);
}

// The harbour pass clears the flags of a record without structure that is not
// empty, and leaves those of an empty one as they are.
TEST_F(RegionUpdatesTest, TheHarbourPassClearsTheFlagsOfARecordWithoutStructureUnlessItIsEmpty) {
  World.AddStack(Ard, 1, 1000001);
  World.Record(Vol, 2).SetControl(30);
  World.Record(Vol, 3);
  World.Record(Ard, 3);
  ASSERT_TRUE(World.Commons().BaseUpdates());
  struct Case {
    const char* name;
    TRegion& record;
    bool operating, noWater;
    bool cleared;
  } cases[] = {
      {"a stack, operating", World.Record(Ard, 1), true, false, true},
      {"control, no water access", World.Record(Vol, 2), false, true, true},
      {"empty, both flags", World.Record(Vol, 3), true, true, false},
      {"empty, no flag", World.Record(Ard, 3), false, false, true},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.record.HasStructures());
    c.record.HarborOperating = c.operating;
    c.record.NoWaterAccess = c.noWater;
  }
  ASSERT_TRUE(World.Commons().BlockadeUpdates());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.record.HarborOperating, c.cleared ? false : c.operating);
    EXPECT_EQ(c.record.NoWaterAccess, c.cleared ? false : c.noWater);
  }
}

// The rebuild of the summaries and then of the harbours goes past the records its walk found with nothing for the
// harbour pass to do, and looks at every other in each faction's order: it leaves each record's harbour flags as the
// two passes one after the other leave them, when the walk fails too (at the first region, a middle one, the last
// one), when the harbour pass then looks at every record. A harbour of a faction that holds no record of its sea
// makes that record, first in the faction's list: the positions the walk listed no longer match, and the record
// after the harbour still has its flags cleared.
TEST(RegionHarbourRebuildTest, TheRebuildsHarbourPassLeavesTheFlagsTheTwoPassesLeave) {
  // The sea first, then two towns on it and an inland one.
  const std::vector<testing::WorldRegion> map = {
      {"Grey Sound", testing::WaterTerrain, {1, 2}, {1, 2, -1}},
      {"Brenn", testing::LandTerrain, {0, 2}, {0, 2, -1}},
      {"Corvel", testing::LandTerrain, {0, 1, 3}, {0, 1, 3}},
      {"Dunmere", testing::LandTerrain, {2}, {2, -1, -1}},
  };
  struct Flags {
    std::string tag;
    int32_t region;
    bool operating, noWater;
    bool operator==(const Flags&) const = default;
  };
  // Every record's flags after the rebuild, faction after faction in list order.
  const auto rebuilt = [&map](bool both, int32_t failingRegion) {
    RegionWorld world(map);
    for (auto& costs : TerrainDefs->Get(testing::WaterTerrain)->MoveCosts) costs.fill(1);
    region_rule_links::TRegionRuleLinkOverrides rules;
    rules.EnemyCount = [](int32_t, int32_t, bool, int32_t, int32_t) { return 0; };
    rules.FriendlyCount = [](int32_t, int32_t, bool, int32_t, int32_t) { return 0; };
    rules.GroupCanBombard = [](const TGroup&) { return false; };
    rules.FactionHasPassageRightIn = [](const TFaction&, const TFaction&) { return false; };
    rules.FactionHasSupplyRightIn = [](const TFaction&, const TFaction&) { return false; };
    region_rule_links::SetRegionRuleLinkOverrides(&rules);
    bloMinSUToBlockade = 3;
    world.Links.FactionHasRgnDecisionIn = [failingRegion](const TFaction&, int32_t region) {
      if (region == failingRegion) throw std::runtime_error("no decisions");
      return false;
    };
    // Ardenia and Volskaya, of kind 0, get a record of every region; the Unaligned keep the two they hold.
    FakeFaction& ard = world.AddFaction(1000101, "Ardenia", "ARD");
    FakeFaction& vol = world.AddFaction(1000102, "Volskaya", "VOL");
    FakeFaction& cmn = world.AddFaction(1000104, "Unaligned", "CMN", 2);
    world.AddStructure(ard, 1, testing::HarbourDef);
    world.AddStructure(ard, 3, testing::HarbourDef);
    world.AddStructure(cmn, 2, testing::HarbourDef);
    world.Record(ard, 2).SetControl(20);
    world.Record(cmn, 3).SetControl(20);
    world.RebuildCommons();
    // The flags before: those of each record not listed are clear.
    const Flags before[] = {{"ARD", 0, true, true}, {"ARD", 1, false, true}, {"ARD", 2, true, false},
                            {"ARD", 3, true, false}, {"CMN", 2, false, false}, {"CMN", 3, true, true}};
    for (const Flags& f : before) {
      TRegion& record = world.Record(f.tag == "ARD" ? ard : cmn, f.region);
      record.HarborOperating = f.operating;
      record.NoWaterAccess = f.noWater;
    }
    EXPECT_EQ(cmn.Regions->Count(), 2);
    if (both) {
      world.Commons().BaseAndBlockadeUpdates();
    } else {
      world.Commons().BaseUpdates();
      world.Commons().BlockadeUpdates();
    }
    std::vector<Flags> after;
    for (FakeFaction* faction : {&ard, &vol, &cmn})
      for (int32_t i = 0; i < faction->Regions->Count(); ++i) {
        const TRegion& record = *faction->Regions->Get(i);
        after.push_back({faction->Tag, record.UID, record.HarborOperating, record.NoWaterAccess});
      }
    region_rule_links::SetRegionRuleLinkOverrides(nullptr);
    return after;
  };
  const std::vector<Flags> whole = {
      {"ARD", 0, true, true},    // nothing there: the record is empty, its flags stay
      {"ARD", 1, true, false},   // the harbour on the sound operates
      {"ARD", 2, false, false},  // no structure, but control: the flag is cleared
      {"ARD", 3, false, true},   // the inland harbour has no water access
      {"VOL", 0, false, false},  // nothing anywhere and no flag: nothing to do
      {"VOL", 1, false, false},
      {"VOL", 2, false, false},
      {"VOL", 3, false, false},
      {"CMN", 0, false, false},  // made by the harbour on the sound, before the Unaligned's own
      {"CMN", 2, true, false},
      {"CMN", 3, false, false},  // no structure, but control: both flags cleared
  };
  EXPECT_EQ(rebuilt(false, -1), whole);
  for (const int32_t failingRegion : {-1, 0, 2, 3})
    EXPECT_EQ(rebuilt(true, failingRegion), rebuilt(false, failingRegion)) << "failing at region " << failingRegion;
}

TEST_F(RegionUpdatesTest, LaneCapacities) {
  auto addLane = [](int32_t type, int32_t from, int32_t to) {
    auto points = std::make_unique<TListCoo>();
    points->AddXYZ(0, 0, 0);
    RegionDefs->Lanes.Add(std::move(points));
    RegionDefs->LaneTypes.Add(type);
    RegionDefs->LaneOrigins.Add(from);
    RegionDefs->LaneDestinations.Add(to);
  };
  addLane(0, 1, 2);  // harbour lane between two harbours
  addLane(1, 0, 3);  // port lane between two railroad regions without structures
  addLane(1, 1, 2);  // port lane between two roads
  addLane(0, 4, 1);  // from a sea region nobody owns
  World.AddStructure(Ard, 1, testing::HarbourDef, 2);
  World.AddStructure(Vol, 2, testing::HarbourDef, 3);
  World.Record(Ard, 1).HarborOperating = true;
  World.Record(Vol, 2).HarborOperating = true;
  World.Record(Ard, 0).SetControl(60);
  World.Record(Vol, 3).SetControl(70);
  ASSERT_TRUE(World.Commons().BaseUpdates());
  Common(0).TransportLvl = 3;
  Common(3).TransportLvl = 4;
  Common(1).TransportLvl = 2;
  Common(2).TransportLvl = 2;
  Common(1).LaneCapacity = 99;

  ASSERT_TRUE(World.Commons().TlkLanesUpdates());
  EXPECT_EQ(Common(1).LaneCapacity, 2);
  EXPECT_EQ(Common(2).LaneCapacity, 3);
  EXPECT_EQ(RegionUpdatesValues(Common(1).LaneSources), (std::vector<int32_t>{0}));
  EXPECT_EQ(RegionUpdatesValues(Common(2).LaneTargets), (std::vector<int32_t>{0}));
  EXPECT_EQ(Common(0).LaneCapacity, 1);
  EXPECT_EQ(Common(3).LaneCapacity, 1);
  EXPECT_EQ(Common(0).LanePairCapacity, 2);
  EXPECT_EQ(Common(1).LanePairCapacity, 0);
  EXPECT_TRUE(Common(4).LaneSources.Count() == 0 && Common(4).LaneCapacity == 0);

  // A harbour that does not operate carries no harbour lane.
  World.Record(Vol, 2).HarborOperating = false;
  World.Commons().TlkLanesUpdates();
  EXPECT_EQ(Common(1).LaneCapacity, 0);
  EXPECT_EQ(Common(2).LaneTargets.Count(), 0);
}

TEST_F(RegionUpdatesTest, StockDumpAndOpenRegions) {
  World.AddStructure(Ard, 1, testing::CityDef, 2, "Brennhold");
  World.AddStructure(Ard, 2, testing::ChapelDef);
  World.AddStructure(Ard, 3, testing::HarbourDef);
  World.Commons().BaseUpdates();
  Common(1).SetSupplyStock(40);
  Common(1).SetPowerStock(2);
  Common(4).SetAmmoStock(5);
  TextLines lines = {"old"};
  World.Commons().DumpStocks(lines);
  EXPECT_EQ(lines, (TextLines{"1 Brenn (Brennhold - ARD): 40 / 0 / 2", "4 Grey Sound (): 0 / 5 / 0"}));
  EXPECT_TRUE(Common(0).IsOpenRegion());
  EXPECT_FALSE(Common(1).IsOpenRegion());
  EXPECT_FALSE(Common(2).IsOpenRegion()) << "sub-kind 1";
  EXPECT_TRUE(Common(3).IsOpenRegion()) << "a harbour keeps the region open";
  World.Commons().ClearHostMarks();
  World.Commons().ClearOverlays();
}

// ---- Stacks in a record ----

TEST_F(RegionUpdatesTest, AStackMovedIntoARegionIsListedThereAndNowhereElse) {
  TGroup& stack = World.AddStack(Ard, 1, 1000070);
  World.Commons().BaseUpdates();
  ASSERT_EQ(StackUIDs(*Common(1).Groups), (std::vector<int32_t>{1000070}));
  // Leaving the old record and joining the new one rebuilds both regions.
  World.Record(Ard, 1).DetachGroup(&stack, true);
  stack.StartSubSpace = 2;
  World.Record(Ard, 2).AttachGroup(&stack, true);
  EXPECT_EQ(Common(1).Groups->Count(), 0);
  EXPECT_EQ(StackUIDs(*Common(2).Groups), (std::vector<int32_t>{1000070}));

  // The region rebuilt is the record's own, even when the stack's start
  // region has not been set yet.
  TGroup& other = World.AddStack(Ard, 0, 1000071);
  World.Record(Ard, 0).DetachGroup(&other, true);
  World.Record(Ard, 3).AttachGroup(&other, true);
  EXPECT_EQ(StackUIDs(*Common(3).Groups), (std::vector<int32_t>{1000071}));
  EXPECT_EQ(Common(0).Groups->Count(), 0);

  // Joining twice or leaving a record that does not list it changes nothing.
  World.Record(Ard, 3).AttachGroup(&other, false);
  World.Record(Ard, 1).DetachGroup(&other, false);
  EXPECT_EQ(CountLogLines("TRegion."), 0);
  EXPECT_EQ(World.Record(Ard, 3).Groups.size(), 1u);
  World.Record(Ard, 3).AttachGroup(&other, true);
  World.Record(Ard, 1).DetachGroup(&other, true);
  EXPECT_EQ(CountLogLinesWith({"TRegion.AttachGroup", "Group reference already found in region (UID/Name)", "3",
                               "Dunmere", "Group (UID/Name)", "1000071", "ARD stack 1000071"}),
            1);
  EXPECT_EQ(CountLogLinesWith({"TRegion.DetachGroup", "Group reference not found in region (UID/Name)", "1",
                               "Brenn"}),
            1);
  EXPECT_EQ(StackUIDs(*Common(3).Groups), (std::vector<int32_t>{1000071}));
}

TEST_F(RegionUpdatesTest, StacksByUIDAndByEntrenchment) {
  TRegion& record = World.Record(Ard, 1);
  TGroup& a = World.AddStack(Ard, 1, 1000081);
  TGroup& b = World.AddStack(Ard, 1, 1000082, 1, 1);
  EXPECT_EQ(record.GetGroupByUID(Ard.UID, 1000082), &b);
  EXPECT_EQ(record.GetGroupByUID(Ard.UID, 1000083), nullptr);
  EXPECT_EQ(CountLogLines("TRegion.GetGroupByUID"), 0);
  World.Services.Termination.Requests = 0;
  EXPECT_EQ(record.GetGroupByUID(Vol.UID, 1000081), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TRegion.GetGroupByUID", "Wrong faction reference in region (UID):", "1",
                               "Faction (UID):", "1000102", "Group (UID/Name):", "1000081"}),
            1);
  World.Commons().BaseUpdates();
  EXPECT_EQ(Common(1).GetGroupByUID(Ard.UID, 1000081), &a);

  EXPECT_EQ(record.GetMostEntrenchedGroup(false), nullptr);
  a.Entrenchment = 2;
  b.Entrenchment = 2;
  EXPECT_EQ(record.GetMostEntrenchedGroup(false), &a) << "the first of equal levels";
  EXPECT_EQ(record.GetMostEntrenchedGroup(true), &b);

  auto unit = std::make_unique<TUnit>();
  unit->UID = 1000500;
  a.AddUnitRaw(std::move(unit));
  TIntList units;
  units.Add(7);
  record.GetUnitList(units, false);
  EXPECT_EQ(RegionUpdatesValues(units), (std::vector<int32_t>{7, 1000500}));
  record.GetUnitList(units, true);
  EXPECT_EQ(RegionUpdatesValues(units), (std::vector<int32_t>{1000500}));
}

TEST_F(RegionUpdatesTest, PickFilters) {
  struct Case {
    int32_t posture, inStructure, bits;
    bool excluded;
  };
  const Case cases[] = {
      {2, 0, PickSkipPassive, true},     {1, 0, PickSkipPassive, false},  {1, 0, PickOffensiveOnly, true},
      {0, 0, PickOffensiveOnly, false},  {0, 1, PickSkipSheltered, true}, {0, 0, PickSkipSheltered, false},
      {0, 0, PickShelteredOnly, true},   {0, 1, PickShelteredOnly, false},
      {2, 1, PickSkipPassive | PickSkipSheltered, true},                  {1, 0, 0, false},
  };
  for (const Case& c : cases) {
    TGroup stack;
    stack.Posture = c.posture;
    stack.InStructure = c.inStructure;
    EXPECT_EQ(PickFilterExcludes(stack, c.bits), c.excluded)
        << "posture " << c.posture << " inStructure " << c.inStructure << " bits " << c.bits;
  }
}

// ---- Neighbours and labels ----

TEST_F(RegionUpdatesTest, NeighboursInLinkOrderAndByDayCost) {
  TRegion& brenn = World.Record(Ard, 1);
  World.Record(Ard, 4);
  brenn.UpdateNeighbors(false);
  ASSERT_EQ(brenn.Neighbors.size(), 1u);
  EXPECT_EQ(brenn.Neighbors[0]->UID, 4);
  brenn.UpdateNeighbors(true);
  std::vector<int32_t> order;
  for (const TRegion* r : brenn.Neighbors) order.push_back(r->UID);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 2, 4}));
  // The sea, impassable on foot, comes last; equal costs keep their order.
  brenn.SortListLinks(2);
  order.clear();
  for (const TRegion* r : brenn.Neighbors) order.push_back(r->UID);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 2, 4}));
  // A cost above every passable one drops the neighbour, with a log line.
  TerrainDefs->Get(testing::WaterTerrain)->MoveCosts[0][2] = 4000;
  World.Services.Termination.Requests = 0;
  brenn.SortListLinks(2);
  order.clear();
  for (const TRegion* r : brenn.Neighbors) order.push_back(r->UID);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(CountLogLinesWith({"TRegion.SortListLinks", "Erroneous logic, no region found"}), 1);
  EXPECT_EQ(brenn.GetDayCost(2), 2);
}

TEST_F(RegionUpdatesTest, LabelsAndDisplayNames) {
  TRegion& record = World.Record(Ard, 1);
  std::string text = "x";
  int32_t width = 5;
  record.GetStrucLabel(text, width, "6");
  EXPECT_EQ(text, "");
  EXPECT_EQ(record.GetDisplayName(false), "Brenn");
  World.AddStructure(Ard, 1, testing::DepotDef, 1, "Depot");
  TStructure& fort = World.AddStructure(Ard, 1, testing::FortDef, 1, "Brenn Keep");
  // The depot keeps its definition's name: the fort's own name is the label.
  record.GetStrucLabel(text, width, "6");
  EXPECT_EQ(text, "Brenn Keep");
  EXPECT_EQ(width, GetFontTextWidth("Brenn Keep", "6"));
  fort.Name = "New Keep";
  record.GetStrucLabel(text, width, "6");
  EXPECT_EQ(text, "Brenn Keep") << "kept until the font changes";
  record.GetStrucLabel(text, width, "7");
  EXPECT_EQ(text, "New Keep");
  EXPECT_EQ(width, GetFontTextWidth("New Keep", "7"));
  fort.Name = "Brenn Keep";
  EXPECT_EQ(record.GetDisplayName(false), "Brenn Keep");
  EXPECT_EQ(record.GetDisplayName(true), "Brenn") << "no city: the region's name";
}

TEST_F(RegionUpdatesTest, NearestSafeRegion) {
  TRegion& from = World.Record(Ard, 0);
  World.Record(Ard, 2);
  World.Record(Ard, 3);
  TIntList candidates;
  EXPECT_EQ(from.GetNearestSafeRegion(0, candidates), nullptr);
  for (const int32_t uid : {3, 1, 2}) candidates.Add(uid);
  EXPECT_EQ(from.GetNearestSafeRegion(0, candidates)->UID, 2) << "no record of region 1";
  Common(2).BlockState = BlockClosed;
  EXPECT_EQ(from.GetNearestSafeRegion(0, candidates)->UID, 3);
  // A naval refuge needs an operating harbour there and sea access here.
  EXPECT_EQ(from.GetNearestSafeRegion(2, candidates), nullptr);
}

}  // namespace
}  // namespace tolk
