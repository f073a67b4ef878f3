// Tests of the day's building and of the special orders that take days, on the demo scenario: completion on its day, destroy requests, forts razed, rails repaired, entrenchment level by level, delays cut to a day.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

constexpr int32_t FortDefUID = 1, DepotDefUID = 2;

class ConstructionStepTest : public testing::DemoGameTest {
 protected:
  ConstructionStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    DaysPerTurn = 30;
    history_ = [this](TFaction&, int32_t dataUID, int32_t, int32_t amount) {
      history.push_back({dataUID, amount});
    };
    host_links::SetFactionHistoryHook(&history_);
  }
  ~ConstructionStepTest() override { host_links::SetFactionHistoryHook(nullptr); }

  TFaction& Faction(const char* tag) { return *game_.FindFactionByTag(tag); }

  // The first land stack of the faction.
  TGroup* LandStack(TFaction& faction) {
    for (TGroup* group : faction.Groups())
      if (group->GetKind() == 0 && group->Count() > 0) return group;
    return nullptr;
  }

  // A structure of the definition in the faction's record of the region, not started when notStarted.
  TStructure* Place(TFaction& faction, int32_t region, int32_t def, int32_t level, bool notStarted) {
    TRegion* record = faction.Regions->Fetch(region, true);
    TStructureStruc rec;
    InitStructureStruc(rec, def, faction.UID);
    rec.Level = level;
    std::unique_ptr<TStructure> structure = TStructure::Create(&record->Structures, rec);
    TStructure* raw = structure.get();
    record->AddStruc(std::move(structure));
    if (notStarted) raw->RemainingCost = raw->GetDef()->BuildCost.Days;
    game_.RegionCmns->Update(region, 16);
    return raw;
  }

  // A build cost of nothing but its days (a structure whose remaining days
  // equal its definition's counts as not started).
  static TAssetsRec CostOfDays(int32_t days) {
    TAssetsRec cost;
    cost.Days = days;
    return cost;
  }

  // Every definition a family of its own, so that under the economic mode
  // that keeps structures up the demo's structures never conflict.
  static void SeparateFamilies() {
    for (int32_t i = 0; i < StrucDefs->Count(); ++i) StrucDefs->Get(i)->Family = i;
  }

  bool Build(int32_t day) {
    game_.Host->CurrentDay = day;
    return game_.Host->BuildStructures();
  }
  bool Orders(int32_t day) {
    game_.Host->CurrentDay = day;
    return game_.Host->CheckTimeUsingSpecOrders();
  }

  static int32_t CountTitled(const TFaction& faction, const std::string& title, int32_t region) {
    int32_t n = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      n += faction.Events->GetEvent(i)->Title == title && faction.Events->GetEvent(i)->RegionUID == region;
    return n;
  }

  static int32_t CountEvents(const TFaction& faction, int32_t type) {
    int32_t n = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) n += faction.Events->GetEvent(i)->EventType == type;
    return n;
  }

  TGameSim& game_;
  bool loaded_ = false;
  std::vector<std::pair<int32_t, int32_t>> history;
  host_links::TFactionHistoryHook history_;
};

// A build time of 3 started on day 1 ends on day 3: the structure is switched
// on, its message names day 3, and its on-built effects (2 victory points) come
// with it, for each faction building that day.
TEST_F(ConstructionStepTest, ABuildOfThreeDaysStartedOnDayOneEndsOnDayThree) {
  ASSERT_TRUE(loaded_);
  StrucDefs->Get(FortDefUID)->BuildCost.Days = 3;
  StrucDefs->Get(FortDefUID)->VPGainOnStcBuilt = 2;
  TFaction& ardenia = Faction("ARD");
  TFaction& volskaya = Faction("VOL");
  TGroup* ardStack = LandStack(ardenia);
  TGroup* volStack = LandStack(volskaya);
  ASSERT_TRUE(ardStack && volStack);
  TStructure* ardFort = Place(ardenia, ardStack->StartSubSpace, FortDefUID, 1, true);
  TStructure* volFort = Place(volskaya, volStack->StartSubSpace, FortDefUID, 1, true);
  const int32_t ardVP = ardenia.GetVP(), volVP = volskaya.GetVP();
  struct Day {
    int32_t Number;
    int32_t Remaining;
    bool Complete;
    int32_t VPGained;
  };
  for (const Day& d : {Day{1, 2, false, 0}, Day{2, 1, false, 0}, Day{3, 0, true, 2}}) {
    SCOPED_TRACE("day " + std::to_string(d.Number));
    ASSERT_TRUE(Build(d.Number));
    for (TStructure* fort : {ardFort, volFort}) {
      EXPECT_EQ(fort->RemainingCost, d.Remaining);
      EXPECT_EQ(fort->IsCompleted(), d.Complete);
      EXPECT_FALSE(fort->JustCompleted) << "the mark is cleared by the on-built pass of the same day";
    }
    EXPECT_EQ(ardenia.GetVP() - ardVP, d.VPGained);
    EXPECT_EQ(volskaya.GetVP() - volVP, d.VPGained);
    EXPECT_EQ(CountEvents(ardenia, 6), d.Complete ? 1 : 0);
  }
  ASSERT_TRUE(Build(4));
  EXPECT_EQ(ardenia.GetVP() - ardVP, 2) << "a completed structure builds no more";
  EXPECT_EQ(CountEvents(ardenia, 6), 1);
}

// The day's building passes over the records that hold no structure and reaches every one that holds some: a build
// in the first record of the faction's list, the second, the last but one and the last, and in records just before
// and after a run of empty ones, each advances by a day every day: the first alone, then with the last, and so on
// (a record takes one build of the kind).
TEST_F(ConstructionStepTest, EveryRecordHoldingAStructureAdvancesWhereverItStandsInTheList) {
  ASSERT_TRUE(loaded_);
  StrucDefs->Get(FortDefUID)->BuildCost.Days = 20;
  TFaction& ardenia = Faction("ARD");
  TListRegions& records = *ardenia.Regions;
  const int32_t last = records.Count() - 1;
  ASSERT_GT(last, 8);
  // The empty records of the list: a run of them is found between two that hold none before or after.
  std::vector<int32_t> empty;
  for (int32_t r = 0; r <= last; ++r)
    if (records.Get(r)->Structures.Count() == 0) empty.push_back(r);
  int32_t runStart = -1;
  for (size_t i = 0; i + 2 < empty.size() && runStart < 0; ++i)
    if (empty[i] > 1 && empty[i + 2] == empty[i] + 2 && empty[i] + 3 < last) runStart = empty[i];
  ASSERT_GE(runStart, 0) << "the list holds a run of three empty records";
  // The run's first and last records get a build each; the one between stays empty.
  const std::vector<std::vector<int32_t>> cases = {
      {0}, {last}, {1, last - 1}, {runStart, runStart + 2}};
  std::vector<TStructure*> builds;
  int32_t day = 1;
  for (const std::vector<int32_t>& positions : cases) {
    SCOPED_TRACE("builds at " + std::to_string(positions.front()) + " to " + std::to_string(positions.back()));
    for (int32_t position : positions)
      builds.push_back(Place(ardenia, records.Get(position)->UID, FortDefUID, 1, true));
    std::vector<int32_t> remaining;
    for (const TStructure* build : builds) remaining.push_back(build->RemainingCost);
    ASSERT_TRUE(Build(day++));
    for (size_t i = 0; i < builds.size(); ++i) EXPECT_EQ(builds[i]->RemainingCost, remaining[i] - 1) << i;
  }
  EXPECT_EQ(records.Get(runStart + 1)->Structures.Count(), 0);
}

// From one day to the next the day's building reaches again the records it found holding structures, until a
// record's list takes or lets go of a structure, or the faction's list changes. Builds stand in records spread over
// the faction's list (one empty record between the first two) and in a record of another faction; after each change,
// every build standing advances by exactly one day on each of two days: the day after the change, and the next one,
// when nothing changed in between; and what each faction lists of its structures is what a walk of every record
// finds.
TEST_F(ConstructionStepTest, TheRecordsFoundHoldingStructuresAreReachedAgainUntilAListChanges) {
  ASSERT_TRUE(loaded_);
  StrucDefs->Get(FortDefUID)->BuildCost.Days = 100;
  TFaction& ardenia = Faction("ARD");
  TFaction& volskaya = Faction("VOL");
  TListRegions& records = *ardenia.Regions;
  // The records that hold neither structures nor stacks: the builds go there, and one of them leaves the list.
  const auto bare = [](const TListRegions& list, int32_t r) {
    const TRegion* record = list.Get(r);
    return record && record->Structures.Count() == 0 && record->Groups.empty();
  };
  std::vector<int32_t> empty;  // the bare records' UIDs, in list order
  int32_t run = -1;            // the place of the first of three bare records after a bare one
  for (int32_t r = 0; r < records.Count(); ++r) {
    if (!bare(records, r)) continue;
    if (run < 0 && !empty.empty() && bare(records, r + 1) && bare(records, r + 2)) run = r;
    empty.push_back(records.Get(r)->UID);
  }
  ASSERT_GE(run, 0) << "the list holds three bare records in a row after a first one";
  const int32_t before = empty.front(), first = records.Get(run)->UID, gap = records.Get(run + 1)->UID,
                second = records.Get(run + 2)->UID, after = empty.back();
  ASSERT_LT(second, after) << "a bare record after the run";
  int32_t other = 0;
  while (other < volskaya.Regions->Count() && !bare(*volskaya.Regions, other)) ++other;
  ASSERT_LT(other, volskaya.Regions->Count());
  const int32_t otherUID = volskaya.Regions->Get(other)->UID;
  std::vector<TStructure*> builds = {Place(ardenia, first, FortDefUID, 1, true),
                                     Place(ardenia, second, FortDefUID, 1, true)};
  // The build standing in the region's record, no longer followed.
  const auto forget = [&](int32_t region) {
    const TStructures* list = &records.Fetch(region, false)->Structures;
    const auto at =
        std::find_if(builds.begin(), builds.end(), [list](const TStructure* build) { return build->Structures == list; });
    TStructure* build = *at;
    builds.erase(at);
    return build;
  };
  struct Change {
    const char* What;
    std::function<void()> Make;
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"a build placed in a record that held none, after the last one",
       [&] { builds.push_back(Place(ardenia, after, FortDefUID, 1, true)); }},
      {"a build placed in a record that held none, before the first one",
       [&] { builds.push_back(Place(ardenia, before, FortDefUID, 1, true)); }},
      {"a build placed in the other faction's record",
       [&] { builds.push_back(Place(volskaya, otherUID, FortDefUID, 1, true)); }},
      // The day's building takes the structure out while it goes: the records after it are walked on from there.
      {"a standing structure asked to go, in the first build's record",
       [&] { Place(ardenia, first, DepotDefUID, 1, false)->DestroyOrder = 1; }},
      {"the faction's list in the other order",
       [&] { records.Sort([](const TUIDObject& a, const TUIDObject& b) { return b.UID - a.UID; }); }},
      {"and in its own order again",
       [&] { records.Sort([](const TUIDObject& a, const TUIDObject& b) { return a.UID - b.UID; }); }},
      // Nothing makes the record again before the day's building: the records after it stand one place earlier.
      {"the empty record between the first two taken out of the list",
       [&] { records.Remove(records.Fetch(gap, false)); }},
      {"the only build of a record taken out", [&] { records.Fetch(after, false)->RemoveStruc(forget(after)); }},
      {"a record holding a build freed from the list",
       [&] {
         forget(first);
         records.Remove(records.Fetch(first, false));
         game_.RegionCmns->Update(first, 16);
       }},
      {"the freed record made again and given a build",
       [&] { builds.push_back(Place(ardenia, first, FortDefUID, 1, true)); }},
  };
  const auto walked = [](const TFaction& faction) {
    std::vector<TStructure*> all;
    for (int32_t r = 0; r < faction.Regions->Count(); ++r)
      for (int32_t s = 0; s < faction.Regions->Get(r)->Structures.Count(); ++s)
        all.push_back(faction.Regions->Get(r)->Structures.Get(s));
    return all;
  };
  const auto listsAsWalked = [&] {
    for (const TFaction* faction : {&ardenia, &volskaya}) {
      std::vector<TStructure*> listed;
      faction->ListStructures(listed);
      EXPECT_EQ(listed, walked(*faction)) << faction->GetFactionName();
    }
  };
  int32_t day = 2;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.What);
    change.Make();
    listsAsWalked();
    for (int32_t i = 0; i < 2; ++i) {
      std::vector<int32_t> remaining;
      for (const TStructure* build : builds) remaining.push_back(build->RemainingCost);
      ASSERT_TRUE(Build(day++));
      for (size_t b = 0; b < builds.size(); ++b)
        EXPECT_EQ(builds[b]->RemainingCost, remaining[b] - 1) << "build " << b << ", day " << i + 1 << " after it";
      listsAsWalked();
    }
  }
}

// What the day's building trusts from one day to the next: a record's list counts every change in the number of
// structures it holds, its freeing with some left included, while the shared lists of references and a list of no
// record count nothing.
TEST_F(ConstructionStepTest, ARecordsListCountsEveryStructureItTakesOrLetsGo) {
  ASSERT_TRUE(loaded_);
  TFaction& ardenia = Faction("ARD");
  TListRegions& records = *ardenia.Regions;
  std::vector<int32_t> bare;  // records holding neither structures nor stacks
  for (int32_t r = 0; r < records.Count(); ++r)
    if (records.Get(r)->Structures.Count() == 0 && records.Get(r)->Groups.empty()) bare.push_back(records.Get(r)->UID);
  ASSERT_GE(bare.size(), 2u);
  const int32_t held = bare[0], unheld = bare[1];
  TStructures loose(held);                 // owning, of no record
  TStructures references(held, false);     // as the shared region state keeps
  const auto made = [&](int32_t def) {
    TStructureStruc rec;
    InitStructureStruc(rec, def, ardenia.UID);
    return TStructure::Create(&loose, rec);
  };
  const auto list = [&](int32_t region) -> TStructures& { return records.Fetch(region, false)->Structures; };
  struct Case {
    const char* What;
    std::function<void()> Make;
    uint64_t Counted;
  };
  const std::vector<Case> cases = {
      {"a record's list takes a structure", [&] { records.Fetch(held, false)->AddStruc(made(DepotDefUID)); }, 1},
      {"and a second", [&] { list(held).AddStruc(made(FortDefUID), true); }, 1},
      {"a duplicate it refuses", [&] { list(held).AddStruc(made(FortDefUID), false); }, 0},
      {"a record's list lets one go", [&] { records.Fetch(held, false)->RemoveStruc(list(held).Get(1)); }, 1},
      {"a record's list hands one over to a list of no record",
       [&] { loose.AddStruc(list(held).Extract(list(held).Get(0)), true); }, 1},
      {"a list of no record takes one", [&] { loose.AddStruc(made(FortDefUID), true); }, 0},
      {"a list of references takes one", [&] { references.Add(loose.Get(0)); }, 0},
      {"a list of references lets it go", [&] { references.Remove(loose.Get(0)); }, 0},
      {"a record's empty list emptied", [&] { list(held).Clear(); }, 0},
      {"a record's list emptied of its structures",
       [&] {
         list(held).AddStruc(made(DepotDefUID), true);
         list(held).Clear();
       },
       2},
      {"an empty record freed", [&] { records.Remove(records.Fetch(unheld, false)); }, 0},
      {"a record freed holding a structure",
       [&] {
         list(held).AddStruc(made(DepotDefUID), true);
         records.Remove(records.Fetch(held, false));
         game_.RegionCmns->Update(held, 16);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const uint64_t before = TStructures::RecordListChanges();
    c.Make();
    EXPECT_EQ(TStructures::RecordListChanges() - before, c.Counted);
  }
}

// The on-built effects of the day come only after every faction's structures
// advanced, and a structure kept by the maintenance check stays: each
// faction's fort completes, and the victory points of both arrive with them.
TEST_F(ConstructionStepTest, OnBuiltEffectsComeAfterEveryFactionsStructuresAdvanced) {
  ASSERT_TRUE(loaded_);
  StrucDefs->Get(FortDefUID)->BuildCost.Days = 1;
  StrucDefs->Get(FortDefUID)->VPGainOnStcBuilt = 2;
  rulEconomyMode = 2;
  SeparateFamilies();
  TFaction& ardenia = Faction("ARD");
  TFaction& volskaya = Faction("VOL");
  TGroup* ardStack = LandStack(ardenia);
  TGroup* volStack = LandStack(volskaya);
  ASSERT_TRUE(ardStack && volStack);
  TStructure* ardFort = Place(ardenia, ardStack->StartSubSpace, FortDefUID, 1, true);
  TStructure* volFort = Place(volskaya, volStack->StartSubSpace, FortDefUID, 1, true);
  const int32_t startVP = ardenia.GetVP() + volskaya.GetVP();
  ASSERT_TRUE(Build(1));
  EXPECT_TRUE(ardFort->IsCompleted());
  EXPECT_TRUE(volFort->IsCompleted());
  EXPECT_EQ(ardenia.GetVP() + volskaya.GetVP(), startVP + 4);
}

// The daily maintenance runs the faction's own building rules on every
// standing structure: a region developed beyond the definition's limit loses
// it with the limit's message; at the limit it stays.
TEST_F(ConstructionStepTest, MaintenanceRemovesAStructureTheBuildingRulesNoLongerAllow) {
  ASSERT_TRUE(loaded_);
  rulEconomyMode = 2;
  SeparateFamilies();
  TFaction& ardenia = Faction("ARD");
  const int32_t region = LandStack(ardenia)->StartSubSpace;
  TRegionCmn* common = game_.RegionCmns->Get(region);
  // Only the depot has a development limit here.
  for (int32_t i = 0; i < StrucDefs->Count(); ++i) StrucDefs->Get(i)->MaxDev = 100;
  StrucDefs->Get(DepotDefUID)->MaxDev = 40;
  for (const auto& [development, kept] : std::vector<std::pair<int32_t, bool>>{{40, true}, {41, false}}) {
    SCOPED_TRACE(development);
    common->Development = development;
    TStructure* depot = Place(ardenia, region, DepotDefUID, 1, false);
    const int32_t before = CountTitled(ardenia, "strStrucDevHLevelMaintain", region);
    ASSERT_TRUE(Build(2));
    TRegion* record = ardenia.Regions->Fetch(region, false);
    EXPECT_EQ(record->Structures.GetStrucByDef(DepotDefUID) != nullptr, kept);
    EXPECT_EQ(CountTitled(ardenia, "strStrucDevHLevelMaintain", region), before + (kept ? 0 : 1));
    if (kept) record->RemoveStruc(depot);
  }
  // Below the economic mode that keeps structures up, nothing is checked.
  rulEconomyMode = 1;
  Place(ardenia, region, DepotDefUID, 1, false);
  ASSERT_TRUE(Build(2));
  EXPECT_NE(ardenia.Regions->Fetch(region, false)->Structures.GetStrucByDef(DepotDefUID), nullptr);
}

// Completion attributes: a rail structure sets the network and goes; a level
// structure raises the tagged ones and goes.
TEST_F(ConstructionStepTest, CompletionAttributesActAndTheirStructureGoes) {
  ASSERT_TRUE(loaded_);
  TFaction& ardenia = Faction("ARD");
  const int32_t region = LandStack(ardenia)->StartSubSpace;
  TStrucDefStruc rec;
  rec.UID = StrucDefs->Count();
  rec.Name = "Railway works";
  rec.Kind = 0;
  rec.MaxLevel = 1;
  rec.BuildCost.Days = 1;
  rec.Attributes = "*Railroad2*|*LevelUp* *Fortification*";
  const int32_t works = rec.UID;
  StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  TStructure* fort = Place(ardenia, region, FortDefUID, 1, false);
  Place(ardenia, region, works, 1, true);
  ASSERT_TRUE(Build(1));
  EXPECT_EQ(game_.RegionCmns->Get(region)->TransportLvl, 4);
  EXPECT_EQ(fort->Level, 2);
  EXPECT_EQ(ardenia.Regions->Fetch(region, false)->Structures.GetStrucByDef(works), nullptr);
}

// Upgrades: paid when the faction can pay, cleared either way; destroy
// requests remove the structure with a message.
TEST_F(ConstructionStepTest, UpgradeAndDestroyRequests) {
  ASSERT_TRUE(loaded_);
  TFaction& ardenia = Faction("ARD");
  const int32_t region = LandStack(ardenia)->StartSubSpace;
  // The faction knows the depot's generation, so it may upgrade it; the
  // upgrade costs the fort's money less half the depot's (which costs nothing).
  ardenia.AvailableGenerations = "Early|Modern";
  StrucDefs->Get(DepotDefUID)->Generation = "Modern";
  StrucDefs->Get(DepotDefUID)->BuildCost = CostOfDays(StrucDefs->Get(DepotDefUID)->BuildCost.Days);
  ardenia.SetInflation(0);
  int32_t price = 0;
  StrucDefs->Get(DepotDefUID)->UpgradeTo1 = FortDefUID;
  for (int32_t extra : {1, 0}) {
    SCOPED_TRACE(extra ? "one more than the stock" : "exactly the stock");
    price = extra;
    StrucDefs->Get(FortDefUID)->BuildCost = CostOfDays(StrucDefs->Get(FortDefUID)->BuildCost.Days);
    StrucDefs->Get(FortDefUID)->BuildCost.Money = ardenia.GetResource(0) + price;
    TStructure* depot = Place(ardenia, region, DepotDefUID, 1, false);
    depot->UpgradeOrder = 1;
    const int32_t money = ardenia.GetResource(0);
    ASSERT_TRUE(Build(2));
    EXPECT_EQ(depot->UpgradeOrder, 0);
    EXPECT_EQ(depot->DefUID, extra ? DepotDefUID : FortDefUID);
    EXPECT_EQ(ardenia.GetResource(0), extra ? money : 0);
    ardenia.Regions->Fetch(region, false)->RemoveStruc(depot);
  }
  // A generation the faction does not know clears the request unpaid.
  ardenia.AvailableGenerations = "Early";
  TStructure* unknown = Place(ardenia, region, DepotDefUID, 1, false);
  unknown->UpgradeOrder = 1;
  const int32_t money = ardenia.GetResource(0);
  ASSERT_TRUE(Build(2));
  EXPECT_EQ(unknown->UpgradeOrder, 0);
  EXPECT_EQ(unknown->DefUID, DepotDefUID);
  EXPECT_EQ(ardenia.GetResource(0), money);
  ardenia.Regions->Fetch(region, false)->RemoveStruc(unknown);
  TStructure* doomed = Place(ardenia, region, DepotDefUID, 1, false);
  doomed->DestroyOrder = 1;
  const int32_t before = ardenia.Events->Count();
  ASSERT_TRUE(Build(2));
  EXPECT_EQ(ardenia.Regions->Fetch(region, false)->Structures.GetDepot(), nullptr);
  EXPECT_EQ(ardenia.Events->Count(), before + 1);
}

// Destroying a fort: 15 days of work, then the fort goes only below its
// no-raze level, for 3 victory points.
TEST_F(ConstructionStepTest, DestroyingAFortTakesFifteenDaysAndRespectsTheNoRazeLevel) {
  ASSERT_TRUE(loaded_);
  TFaction& ardenia = Faction("ARD");
  TGroup* stack = LandStack(ardenia);
  ASSERT_NE(stack, nullptr);
  const int32_t region = stack->StartSubSpace;
  struct Case {
    int32_t Level, NoRaze;
    bool Razed;
  };
  for (const Case& c : {Case{2, 3, true}, Case{3, 3, false}, Case{4, 3, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.Level) + ", no-raze level " + std::to_string(c.NoRaze));
    history.clear();
    StrucDefs->Get(FortDefUID)->NoRazeLevel = c.NoRaze;
    TStructure* fort = Place(ardenia, region, FortDefUID, c.Level, false);
    stack->Orders.Clear();
    stack->Orders.Add(9);
    stack->SpecOrderDays = 0;
    stack->Entrenchment = 99;  // no entrenchment of its own in between
    const int32_t vp = ardenia.GetVP();
    ASSERT_TRUE(Orders(1));
    EXPECT_EQ(stack->SpecOrderDays, 15);
    EXPECT_FALSE(stack->SpecOrderDoneToday) << "starting takes no day";
    int32_t daysUsed = 0;
    for (int32_t day = 2; day <= 16; ++day) {
      ASSERT_TRUE(Orders(day));
      // A stack with days left, or whose last day was spent today, does not move.
      daysUsed += stack->SpecOrderDays >= 1 || stack->SpecOrderDoneToday;
      if (day < 16) {
        EXPECT_TRUE(stack->HasOrder(9)) << day;
      }
    }
    EXPECT_EQ(daysUsed, 15);
    EXPECT_FALSE(stack->HasOrder(9));
    TStructure* left = ardenia.Regions->Fetch(region, false)->Structures.GetFort();
    EXPECT_EQ(left == nullptr, c.Razed);
    EXPECT_EQ(vp - ardenia.GetVP(), c.Razed ? 3 : 0);
    EXPECT_EQ(history.size(), c.Razed ? 1u : 0u);
    if (c.Razed && !history.empty()) {
      EXPECT_EQ(history[0], std::make_pair(1051, -3));
    }
    if (left) ardenia.Regions->Fetch(region, false)->RemoveStruc(fort);
  }
}

// A resting land stack entrenches level by level up to its maximum, each level
// taking its days, the order given again after each level.
TEST_F(ConstructionStepTest, ARestingLandStackEntrenchesLevelByLevel) {
  ASSERT_TRUE(loaded_);
  TFaction& ardenia = Faction("ARD");
  TGroup* stack = LandStack(ardenia);
  ASSERT_NE(stack, nullptr);
  stack->Orders.Clear();
  stack->SpecOrderDays = 0;
  stack->SetEntrenchment(0);
  const int32_t maximum = stack->GetMaxEntrenchment();
  ASSERT_GE(maximum, 1);
  const int32_t perLevel = stack->GetEntrenchDays();
  std::vector<int32_t> levelDays;
  int32_t level = 0;
  for (int32_t day = 1; day <= 1 + (perLevel + 1) * (maximum + 1); ++day) {
    ASSERT_TRUE(Orders(day));
    if (stack->Entrenchment != level) {
      level = stack->Entrenchment;
      levelDays.push_back(day);
    }
  }
  ASSERT_EQ(static_cast<int32_t>(levelDays.size()), maximum);
  // Day 1 starts the order, the next perLevel days dig; the following day starts again.
  for (int32_t i = 0; i < maximum; ++i) EXPECT_EQ(levelDays[i], 1 + perLevel + i * (perLevel + 1)) << i;
  EXPECT_EQ(stack->Entrenchment, maximum);
  EXPECT_FALSE(stack->HasOrder(2)) << "no order beyond the maximum";
}

// A delay without a time-using order is cut to one day and spent at once.
TEST_F(ConstructionStepTest, AMarchDelayWithoutAnOrderCostsOneDay) {
  ASSERT_TRUE(loaded_);
  TGroup* stack = LandStack(Faction("ARD"));
  ASSERT_NE(stack, nullptr);
  stack->Orders.Clear();
  stack->SpecOrderDays = 3;
  ASSERT_TRUE(Orders(1));
  EXPECT_EQ(stack->SpecOrderDays, 0);
  EXPECT_TRUE(stack->SpecOrderDoneToday);
}

// A rail repair without engineers takes ten days after the day it starts: a
// destroyed railroad becomes a railroad again, a destroyed double railroad a
// double one, for 3 war supply and a message; a railroad that is whole costs
// nothing and the order simply ends.
TEST_F(ConstructionStepTest, ARailRepairEndsOnItsDayAndRestoresTheLine) {
  ASSERT_TRUE(loaded_);
  TFaction& ardenia = Faction("ARD");
  TGroup* stack = LandStack(ardenia);
  ASSERT_NE(stack, nullptr);
  TRegionCmn* common = game_.RegionCmns->Get(stack->StartSubSpace);
  struct Case {
    int32_t Before, After;
  };
  for (const Case& c : {Case{131, 3}, Case{132, 4}}) {
    SCOPED_TRACE(c.Before);
    common->TransportLvl = c.Before;
    ardenia.SetWSU(50);
    ardenia.Events->Clear();
    stack->Orders.Clear();
    stack->SpecOrderDays = 0;
    stack->Orders.Add(22);
    stack->SpecOrderFlagsValid = 0;
    ASSERT_TRUE(stack->CanUseSpecOrder(22));
    int32_t repaired = -1;
    for (int32_t day = 1; day <= 30 && repaired < 0; ++day) {
      ASSERT_TRUE(Orders(day));
      if (common->TransportLvl != c.Before) repaired = day;
    }
    EXPECT_EQ(repaired, 11);
    EXPECT_EQ(common->TransportLvl, c.After);
    EXPECT_FALSE(stack->HasOrder(22));
    EXPECT_EQ(ardenia.GetWSU(), 50 - 3);
    EXPECT_EQ(ardenia.Events->Count(), 1) << "the message of the repair";
  }
}

// An entrenchment with more than half the turn left yields to a fort order.
TEST_F(ConstructionStepTest, ALongEntrenchmentYieldsToAnOtherOrder) {
  ASSERT_TRUE(loaded_);
  TGroup* stack = LandStack(Faction("ARD"));
  ASSERT_NE(stack, nullptr);
  struct Case {
    int32_t DaysLeft;
    bool Dropped;
  };
  for (const Case& c : {Case{16, true}, Case{15, false}}) {
    SCOPED_TRACE(c.DaysLeft);
    stack->Orders.Clear();
    stack->Orders.Add(2);
    stack->Orders.Add(9);
    stack->SpecOrderDays = c.DaysLeft;
    ASSERT_TRUE(Orders(1));
    EXPECT_EQ(stack->HasOrder(2), !c.Dropped);
    // Dropped: the destruction starts the same day; kept: the dig goes on.
    EXPECT_EQ(stack->SpecOrderDays, c.Dropped ? 15 : c.DaysLeft - 1);
  }
}


// A fort order started takes the days of the fort: the definition found for
// the first stack serves the next ones alike. Without a fort among the
// definitions every stack that may start an order asks again, and each
// asking is reported.
TEST_F(ConstructionStepTest, FortOrdersTakeTheFortsDaysAndAMissingFortIsReportedForEveryStack) {
  ASSERT_TRUE(loaded_);
  SeparateFamilies();
  StrucDefs->Get(FortDefUID)->BuildCost = CostOfDays(9);
  StrucDefs->Get(DepotDefUID)->BuildCost = CostOfDays(7);
  for (const bool fortDefined : {true, false}) {
    SCOPED_TRACE(fortDefined);
    StrucDefs->Get(FortDefUID)->IsFort = fortDefined;
    std::vector<TGroup*> builders;
    int32_t asking = 0;
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* faction = game_.Factions->GetFaction(f);
      if (!faction) continue;
      for (TGroup* group : faction->Groups()) {
        group->Orders.Clear();
        group->SpecOrderDays = 0;
        ++asking;
        if (fortDefined && group->GetKind() == 0 && group->Count() > 0 && group->CanBuildStruc(3) != 0) {
          group->Orders.Add(3);
          builders.push_back(group);
        }
      }
    }
    if (fortDefined) {
      ASSERT_GE(builders.size(), 2u) << "two stacks start a fort on one day";
    }
    ResetLogger();
    ASSERT_TRUE(Orders(1));
    for (TGroup* group : builders) EXPECT_EQ(group->SpecOrderDays, 9) << group->UID;
    EXPECT_EQ(testing::CountLogLines("has no related structure"), fortDefined ? 0 : asking);
  }
}

// The entrenchment rules a test changes, put back when it ends: the class of
// one troop model, the limit of troops without artillery and the faction's
// base limit.
struct TEntrenchRulesRestore {
  TModel* Model;
  int32_t ModelClass, NotArt, Base;
  TFaction& Owner;
  ~TEntrenchRulesRestore() {
    Model->ModelClass = ModelClass;
    cbtMaxEntrenchNotArt = NotArt;
    Owner.BaseMaxEntrench = Base;
  }
};
// A limit of troops without artillery, and the class given to the troop model.
struct TEntrenchCase {
  int32_t NotArt, ModelClass;
};
// Sets the case's rules, the faction's own limit made 3 whatever its research adds.
void SetEntrenchCase(const TEntrenchRulesRestore& rules, const TEntrenchCase& c) {
  cbtMaxEntrenchNotArt = c.NotArt;
  rules.Model->ModelClass = c.ModelClass;
  rules.Owner.BaseMaxEntrench = 0;
  rules.Owner.BaseMaxEntrench = 3 - rules.Owner.GetMaxEntrench();
}
// The model of the stack's first element that is not a pure leader.
TModel* FirstTroopModel(TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    for (int32_t k = 0; k < stack.GetUnit(i)->Count(); ++k)
      if (!stack.GetUnit(i)->GetSubUnit(k)->IsPureLeader()) return stack.GetUnit(i)->GetSubUnit(k)->GetModel();
  return nullptr;
}

// Whether a stack may dig deeper answers as its maximum depth does, at every
// depth, with and without artillery; the elements are searched for artillery,
// which makes the element list, only at a depth where the artillery decides.
TEST_F(ConstructionStepTest, CanEntrenchDeeperAnswersAsTheMaximumDepth) {
  ASSERT_TRUE(loaded_);
  TFaction& ardenia = Faction("ARD");
  TGroup* stack = LandStack(ardenia);
  ASSERT_NE(stack, nullptr);
  TModel* model = FirstTroopModel(*stack);
  ASSERT_NE(model, nullptr);
  int32_t elements = 0;
  for (int32_t i = 0; i < stack->Count(); ++i) elements += stack->GetUnit(i)->Count();
  const TEntrenchRulesRestore restore{model, model->ModelClass, cbtMaxEntrenchNotArt, ardenia.BaseMaxEntrench, ardenia};
  for (const TEntrenchCase c : {TEntrenchCase{1, 4}, TEntrenchCase{1, 0}, TEntrenchCase{0, 4}, TEntrenchCase{0, 0},
                                TEntrenchCase{9, 4}, TEntrenchCase{9, 0}}) {
    SetEntrenchCase(restore, c);
    ASSERT_EQ(ardenia.GetMaxEntrench(), 3);
    for (int32_t depth = 0; depth <= 4; ++depth) {
      SCOPED_TRACE(::testing::Message() << c.NotArt << " " << c.ModelClass << " " << depth);
      stack->Entrenchment = depth;
      const bool expected = depth < stack->GetMaxEntrenchment();
      stack->SubUnits.clear();
      EXPECT_EQ(stack->CanEntrenchDeeper(), expected);
      const bool searched = depth >= std::min(3, c.NotArt) && depth < 3;
      EXPECT_EQ(static_cast<int32_t>(stack->SubUnits.size()), searched ? elements : 0);
    }
  }
}
// The day's countdown starts entrenching only a stack below its faction's
// limit, and a day of digging ends one level deeper, up to the limit, with and
// without artillery, whether the limit of troops without artillery lies below,
// at or above the faction's.
TEST_F(ConstructionStepTest, EntrenchingStartsAndEndsAtTheFactionsLimit) {
  ASSERT_TRUE(loaded_);
  TFaction& ardenia = Faction("ARD");
  TGroup* stack = LandStack(ardenia);
  ASSERT_NE(stack, nullptr);
  TModel* model = FirstTroopModel(*stack);
  ASSERT_NE(model, nullptr);
  const TEntrenchRulesRestore restore{model, model->ModelClass, cbtMaxEntrenchNotArt, ardenia.BaseMaxEntrench, ardenia};
  int32_t day = 1;
  for (const TEntrenchCase c :
       {TEntrenchCase{1, 4}, TEntrenchCase{1, 0}, TEntrenchCase{3, 0}, TEntrenchCase{9, 4}, TEntrenchCase{9, 0}}) {
    SetEntrenchCase(restore, c);
    ASSERT_EQ(ardenia.GetMaxEntrench(), 3);
    for (int32_t depth = 0; depth <= 4; ++depth) {
      SCOPED_TRACE(::testing::Message() << c.NotArt << " " << c.ModelClass << " " << depth);
      stack->Entrenchment = depth;
      const int32_t maximum = stack->GetMaxEntrenchment();
      stack->Orders.Clear();
      stack->SpecOrderDays = 0;
      ASSERT_TRUE(Orders(day++));
      EXPECT_EQ(stack->HasOrder(2), depth < maximum);
      EXPECT_EQ(stack->Entrenchment, depth);

      stack->Orders.Clear();
      stack->Orders.Add(2);
      stack->SpecOrderDays = 1;
      ASSERT_TRUE(Orders(day++));
      EXPECT_EQ(stack->Entrenchment, std::min(depth + 1, maximum));
      EXPECT_FALSE(stack->HasOrder(2));
    }
  }
}
}  // namespace
}  // namespace tolk
