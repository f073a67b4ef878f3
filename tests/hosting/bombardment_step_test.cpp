// Tests of the day's shore bombardment on the demo scenario: which enemy stacks a fleet may shell, once a turn, the counter-fire and the messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

// The Shell values are unit definitions handed to Stack, BombardOrder goes into a group's Orders,
// and the Message values are compared with EventType. MessageBombarding is counted on the firing
// side and MessageBombarded on the side under fire.
constexpr int32_t ShellArdSquadron = 9, ShellArdChasseurs = 5, ShellVolJaegers = 17, ShellVolArtillery = 19;
constexpr int32_t BombardOrder = 12, HarbourDef = 3;
constexpr int32_t MessageBombarding = 81, MessageBombarded = 82;

// GoogleTest builds a new fixture for each test, so every test starts from the settings made in
// the constructor and overrides only those it is about. The helpers place stacks on one sea region
// and one coast region picked at run time from the loaded map.
class BombardmentStepTest : public testing::DemoGameTest {
 protected:
  // GoogleTest's ASSERT macros cannot be used in a constructor, so the result of loading is kept
  // in loaded_ and each test asserts it first.
  BombardmentStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    // The demo ships reach two, the batteries three.
    bmbRange = 2;
    // Both coefficients start at 100. Later tests set the naval one to 0 for a fleet that does no
    // harm, or the land one to 100000 for an answer that sinks the fleet.
    bmbHitCoeffNav = 100;
    bmbHitCoeffLand = 100;
    // Every stack is seen unless a case says otherwise.
    FoWActivated = false;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    FindCoast();
    // The scenario's own bombarding fleet is not the subject.
    for (int32_t f = 0; f < game_.Factions->Count(); ++f)
      for (TGroup* group : game_.Factions->GetFaction(f)->Groups()) group->Orders.RemoveValue(BombardOrder);
  }

  // Structures count as well as groups, because the harbour cases need a coast whose only
  // structure is the one they build themselves.
  bool Empty(int32_t region) const {
    const TRegionCmn* common = game_.RegionCmns->Get(region);
    return common->Groups->Count() == 0 && common->Structures.Count() == 0;
  }

  // An empty open water next to an empty land region, with no crossing
  // between, and no stack of the scenario next to the water.
  void FindCoast() {
    // The search stops at the first pair that fits. If there is none, sea_ and coast_ both stay
    // -1, and the ASSERT_GE on coast_ stops each test before it uses them as regions.
    for (int32_t w = 0; w < game_.RegionCmns->Count() && coast_ < 0; ++w) {
      if (!RegionDefs->IsWaterRegion(w) || !Empty(w) || RegionDefs->IsClosedToShips(w, 0)) continue;
      const TRegionDef* def = RegionDefs->Get(w);
      bool quiet = true;
      // A scenario stack on any neighbour of the water could become a second target and upset the
      // exact message counts, so one occupied neighbour rules the water out.
      for (int32_t l = 0; l < def->Links.Count(); ++l)
        quiet = quiet && game_.RegionCmns->Get(def->Links.Get(l)->RegionUID)->Groups->Count() == 0;
      if (!quiet) continue;
      for (int32_t l = 0; l < def->Links.Count(); ++l) {
        const int32_t land = def->Links.Get(l)->RegionUID;
        // A crossing type of -1 means no crossing. The coast must start without one, since a
        // crossing of type 26 would block the fire in every test.
        if (RegionDefs->IsLandRegion(land) && Empty(land) && RegionDefs->GetCrossingType(w, land) == -1) {
          sea_ = w;
          coast_ = land;
          break;
        }
      }
    }
  }

  // The region's common record is updated after the group is created and its posture set, so
  // callers can run the bombardment without a refresh of their own.
  TGroup* Stack(TFaction& faction, int32_t region, int32_t def) {
    TGroup* stack = faction.CreateUnitInRegion(region, def, false, false);
    stack->Posture = 0;
    game_.RegionCmns->Update(region, 4 | 16);
    return stack;
  }

  // The order is what makes this squadron fire; a squadron made with Stack alone stays idle. Each
  // call adds another fleet to sea_.
  TGroup* Fleet() {
    TGroup* fleet = Stack(*ardenia_, sea_, ShellArdSquadron);
    fleet->Orders.Add(BombardOrder);
    return fleet;
  }

  // Counts everything still in the faction's event list, so a test clears Events first when it
  // wants the messages of a single run.
  static int32_t Messages(const TFaction& faction, int32_t type) {
    int32_t n = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) n += faction.Events->GetEvent(i)->EventType == type ? 1 : 0;
    return n;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t sea_ = -1;
  int32_t coast_ = -1;
};

// Which enemy stacks on the coast draw fire, by the two coastal-fire
// settings, a friendly land force on the coast, and fire from forts.
TEST_F(BombardmentStepTest, TheCoastalFireRulesChooseTheTargets) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(coast_, 0);
  // The two harbour members come last and have defaults, so rows without a garrison can leave them
  // out. A garrison on a coast with no harbour needs both written, as true, false.
  struct Case {
    const char* name;
    bool freeFire, supportAny, extFortFiring, support, fogOfWar;
    int32_t targetDef;
    bool targetBombards;
    bool shelled;
    bool harbourGarrison = false;  // the target stands inside a structure of its coast
    bool harbourBuilt = true;      // that coast has the enemy's harbour
  };
  const Case cases[] = {
      {"free fire on any coast", true, false, false, false, false, ShellVolJaegers, false, true},
      {"free fire at an unseen stack", true, false, false, false, true, ShellVolJaegers, false, false},
      {"nothing allows it", false, false, false, false, false, ShellVolJaegers, false, false},
      {"support with any coast allowed", false, true, false, true, false, ShellVolJaegers, false, true},
      {"any coast allowed but no support", false, true, false, false, false, ShellVolJaegers, false, false},
      {"support, only harbour garrisons allowed", false, false, false, true, false, ShellVolJaegers, false, false},
      {"support against a harbour garrison", false, false, false, true, false, ShellVolJaegers, false, true, true},
      {"a harbour garrison without support", false, false, false, false, false, ShellVolJaegers, false, false, true},
      {"support against a garrison with no harbour", false, false, false, true, false, ShellVolJaegers, false, false,
       true, false},
      {"answering a bombarding battery", false, false, true, false, false, ShellVolArtillery, true, true},
      {"a bombarding battery without fort fire", false, false, false, false, false, ShellVolArtillery, true, false},
      {"a battery that does not bombard", false, false, true, false, false, ShellVolArtillery, false, false},
      {"support rules out answering a battery", false, false, true, true, false, ShellVolArtillery, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmbAllowFreeFireAnyCoastal = c.freeFire;
    bmbAllowSupportAnyCoastal = c.supportAny;
    rulExtFortFiring = c.extFortFiring;
    FoWActivated = c.fogOfWar;
    // Seeding again for each case keeps its dice independent of how many draws the earlier cases
    // used.
    SetRandSeed(4242);
    TGroup* fleet = Fleet();
    TStructure* harbour = nullptr;
    if (c.harbourGarrison && c.harbourBuilt) {
      TRegion* record = volskaya_->Regions->Fetch(coast_, true);
      TStructureStruc rec;
      InitStructureStruc(rec, HarbourDef, volskaya_->UID);
      rec.Level = 1;
      // The raw pointer is taken before the move, because made is empty once AddStruc has the
      // structure, and the clean-up needs the pointer to remove it again.
      std::unique_ptr<TStructure> made = TStructure::Create(&record->Structures, rec);
      harbour = made.get();
      ASSERT_TRUE(record->AddStruc(std::move(made)));
      game_.RegionCmns->Update(coast_, 16);
    }
    TGroup* target = Stack(*volskaya_, coast_, c.targetDef);
    target->Entrenchment = bmbMinEntrenchLevel;
    // The flag is set even when no harbour was built. That row shows that being marked as inside a
    // structure does not make a stack a target without the harbour itself.
    if (c.harbourGarrison) target->InStructure = 1;
    if (c.targetBombards) target->Orders.Add(BombardOrder);
    // Support is simply an Ardenian land stack in the same region as the target; no order is given
    // to it.
    TGroup* friends = c.support ? Stack(*ardenia_, coast_, ShellArdChasseurs) : nullptr;
    // Cleared after the whole set-up, so that the counts below hold only what CheckBombardment
    // reports.
    ardenia_->Events->Clear();
    volskaya_->Events->Clear();
    game_.Host->CurrentDay = 1;
    ASSERT_TRUE(game_.Host->CheckBombardment());
    EXPECT_EQ(Messages(*ardenia_, MessageBombarding), c.shelled ? 1 : 0);
    EXPECT_EQ(Messages(*volskaya_, MessageBombarded), c.shelled ? 1 : 0);
    EXPECT_EQ(fleet->BombardDone != 0, c.shelled) << "a fleet without a target keeps its bombardment";
    const int32_t fleetUID = fleet->UID, targetUID = target->UID;
    // Either stack may have been destroyed by the exchange of fire, so it is looked up by UID and
    // killed only if it is still there.
    if (TGroup* f = ardenia_->GetGroupByUID(fleetUID, true)) ardenia_->KillGroup(f, false);
    if (TGroup* t = volskaya_->GetGroupByUID(targetUID, true)) volskaya_->KillGroup(t, false);
    if (friends) ardenia_->KillGroup(friends, false);
    // The next row expects a garrison without a harbour, so a harbour left standing here would
    // turn its result round.
    if (harbour) volskaya_->Regions->Fetch(coast_, true)->RemoveStruc(harbour);
    game_.RegionCmns->Update(sea_, 4 | 16);
    game_.RegionCmns->Update(coast_, 4 | 16);
  }
}

// A fleet shells at most once a turn; a fleet already fired does not even
// look for targets, and one without the order never fires.
TEST_F(BombardmentStepTest, AFleetBombardsOnceATurn) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(coast_, 0);
  bmbAllowFreeFireAnyCoastal = true;
  SetRandSeed(77);
  TGroup* fleet = Fleet();
  // Same squadron type in the same water but without the order, so the order alone accounts for
  // the difference in BombardDone.
  TGroup* idle = Stack(*ardenia_, sea_, ShellArdSquadron);
  TGroup* target = Stack(*volskaya_, coast_, ShellVolJaegers);
  std::vector<int32_t> shellings;
  // The days pass within one turn and nothing here resets BombardDone. Clearing the events each
  // day makes every entry the count for that day alone.
  for (int32_t day = 1; day <= 3; ++day) {
    volskaya_->Events->Clear();
    game_.Host->CurrentDay = day;
    ASSERT_TRUE(game_.Host->CheckBombardment());
    shellings.push_back(Messages(*volskaya_, MessageBombarded));
  }
  EXPECT_EQ(shellings, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_NE(fleet->BombardDone, 0);
  EXPECT_EQ(idle->BombardDone, 0);
  // The target must survive, otherwise the zeros of days two and three could come from having
  // nothing left to shell.
  EXPECT_NE(volskaya_->GetGroupByUID(target->UID, true), nullptr);
}

// A crossing of the unshelled kind shields the coast whatever the settings.
TEST_F(BombardmentStepTest, NoFireAcrossAnUnshelledCrossing) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(coast_, 0);
  bmbAllowFreeFireAnyCoastal = true;
  // The -1 pass is the control: with the same stacks and settings it must give one message, so the
  // 0 for 26 can only come from the crossing.
  for (int32_t crossing : {-1, 26}) {
    SCOPED_TRACE(crossing);
    RegionDefs->Get(sea_)->Links.FindLink(coast_)->JumpLink = crossing;
    TGroup* fleet = Fleet();
    TGroup* target = Stack(*volskaya_, coast_, ShellVolJaegers);
    volskaya_->Events->Clear();
    ASSERT_TRUE(game_.Host->CheckBombardment());
    EXPECT_EQ(Messages(*volskaya_, MessageBombarded), crossing == 26 ? 0 : 1);
    ardenia_->KillGroup(fleet, false);
    if (TGroup* t = volskaya_->GetGroupByUID(target->UID, true)) volskaya_->KillGroup(t, false);
    game_.RegionCmns->Update(sea_, 4 | 16);
    game_.RegionCmns->Update(coast_, 4 | 16);
  }
  // Puts the link back to no crossing, so that the shielding value of the last pass does not stay
  // on the map.
  RegionDefs->Get(sea_)->Links.FindLink(coast_)->JumpLink = -1;
}

// A fleet whose guns do nothing has still spent its bombardment; a fleet
// shells every target on the coast once, each for its whole fire value.
TEST_F(BombardmentStepTest, AFleetShellsEachTargetOnceAndSpendsItsTurnEvenWithoutFire) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(coast_, 0);
  bmbAllowFreeFireAnyCoastal = true;
  // With a naval coefficient of 0 the fleet finds targets but its fire has no effect: no message
  // is sent, yet BombardDone is set.
  bmbHitCoeffNav = 0;
  TGroup* silent = Fleet();
  Stack(*volskaya_, coast_, ShellVolJaegers);
  Stack(*volskaya_, coast_, ShellVolJaegers);
  ASSERT_TRUE(game_.Host->CheckBombardment());
  EXPECT_NE(silent->BombardDone, 0);
  EXPECT_EQ(Messages(*volskaya_, MessageBombarded), 0);
  // The silent fleet is removed so that the second half has just one fleet, a new one whose
  // bombardment is not yet spent.
  ardenia_->KillGroup(silent, false);
  game_.RegionCmns->Update(sea_, 4 | 16);
  bmbHitCoeffNav = 100;
  SetRandSeed(9);
  Fleet();
  volskaya_->Events->Clear();
  ASSERT_TRUE(game_.Host->CheckBombardment());
  EXPECT_EQ(Messages(*volskaya_, MessageBombarded), 2);
  // Ardenia's events were not cleared between the halves, so a total of 2, one for each target,
  // also shows that the silent fleet reported nothing.
  EXPECT_EQ(Messages(*ardenia_, MessageBombarding), 2);
}

// Counter-fire that sinks the fleet ends its bombardment, and its message
// names the fleet's own region.
TEST_F(BombardmentStepTest, ASunkFleetStopsAndItsMessageNamesItsOwnRegion) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(coast_, 0);
  bmbAllowFreeFireAnyCoastal = true;
  // The cap on hits is raised together with the coefficient, which is a thousand times its usual
  // 100, so that the cap does not hold back the answer meant to sink the fleet.
  bmbMaxHitsDoneByLand = 10000;
  bmbHitCoeffLand = 100000;
  SetRandSeed(5);
  TGroup* fleet = Fleet();
  // The UID is saved before the fire, because the group is expected to be gone afterwards and can
  // then only be asked for by number.
  const int32_t fleetUID = fleet->UID;
  // Three batteries stand on the coast, so a fleet that went on firing after its loss would leave
  // more than the one message expected below.
  for (int32_t i = 0; i < 3; ++i) Stack(*volskaya_, coast_, ShellVolArtillery)->Entrenchment = bmbMinEntrenchLevel;
  ASSERT_TRUE(game_.Host->CheckBombardment());
  EXPECT_EQ(ardenia_->GetGroupByUID(fleetUID, true), nullptr) << "the batteries' answer sinks the fleet";
  ASSERT_EQ(Messages(*volskaya_, MessageBombarded), 1) << "no target after the sinking";
  for (int32_t i = 0; i < volskaya_->Events->Count(); ++i) {
    const TGameEvent* event = volskaya_->Events->GetEvent(i);
    if (event->EventType == MessageBombarded) {
      // The shelled battery stands on coast_, so sea_ here shows that the message carries the
      // fleet's region and not the target's.
      EXPECT_EQ(event->RegionUID, sea_);
    }
  }
}

}  // namespace
}  // namespace tolk
