// Passage bombardment: the enemy batteries that can reach a stack passing between two regions, whether a fleet may bombard, and the exchange of fire with the stack, its evasion, counter-fire and messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "definitions/terrains.h"
#include "forces/bombardment_links.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "map/battle_world.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// The small map: Brenn (1) and Corvel (2) both border Grey Sound (4); a
// fleet leaving Brenn's coast for Grey Sound passes Corvel's shore.
constexpr int32_t PassageBombardmentBrenn = 1, PassageBombardmentCorvel = 2, PassageBombardmentDunmere = 3, GreySound = 4;
// The base world uses models 1 to 3 and definitions 0 to 2, so the gun and its battery take the
// next uids.
constexpr int32_t Gun = 4;
constexpr int32_t BatteryDef = 3;

// One call of the StackMessage link. The meaning of the fields varies with the kind: an evasion
// names the fleet and the battery's region, while a bombardment names the battery and the fleet
// and carries the hits lost by each in value2 and value3.
struct Message {
  int32_t faction, kind;
  std::string name1, name2;
  int32_t region, value2, value3;
};

// Adds coast guns and armed ships to the battle world, and replaces the movement and bombardment
// links with recorders, so that a test can read back the messages, the shown points and the
// destroyed stacks.
class PassageBombardmentTest : public BattleWorldTest {
 protected:
  PassageBombardmentTest() {
    FoWActivated = false;
    bmbHitCoeffLand = 100;
    bmbHitCoeffNav = 100;
    // These caps lie far above the 16 hits of a squadron or the 20 of a battery, so either can be
    // destroyed in one exchange.
    bmbMaxHitsDoneByLand = 1000;
    bmbMaxHitsDoneByNav = 1000;
    cbtProtCoef = 100;  // protection and entrenchment change no hit here
    for (int32_t terrain : {LandTerrain, WaterTerrain}) {
      TTerrainDef* def = TerrainDefs->Get(terrain);
      for (auto& weather : def->ATKFire) weather.fill(100);
      for (auto& weather : def->DefFire) weather.fill(100);
      for (auto& weather : def->MoveCosts) weather.fill(2);  // ships may stay at sea
    }
    // Two guns of 10 hits give a battery 20 hits, the figure the daily move test compares with.
    TModel* gun = AddModel(Gun, "Coast guns", 23, 10, LandKind);
    gun->ModelClass = 4;
    gun->Range = 6;
    gun->OffFire = gun->DefFire = 5;
    gun->ROF = 1;
    gun->TargetType = 1;
    AddDef(BatteryDef, "Coast Battery", {{Gun, 2}});
    // The base world's frigate has no range or fire set. It needs both here, to bombard and to
    // answer a battery.
    TModel* ship = Models->Get(Ship);
    ship->Range = 6;
    ship->OffFire = ship->DefFire = 5;
    ship->ROF = 1;
    ship->TargetType = 1;
    moveLinks_.FactionMayEnterRegion = [](int32_t, int32_t, bool, bool) { return true; };
    // Reads inPort_ at each call, so a test can move the fleet in and out of port by setting the
    // flag.
    moveLinks_.FactionHasDockableHarbor = [this](int32_t, int32_t) { return inPort_; };
    movement_links::SetMovementLinkOverrides(&moveLinks_);
    bombLinks_.StackMessage = [this](int32_t faction, int32_t kind, const std::string& name1, const std::string& name2,
                                     int32_t region, int32_t value2, int32_t value3) {
      sent_.push_back({faction, kind, name1, name2, region, value2, value3});
    };
    bombLinks_.ShowBombardment = [this](int32_t x, int32_t y) { shown_.push_back({x, y}); };
    // Only notes the UID and leaves the stack in place, so a test can still read a destroyed
    // battery after the exchange.
    bombLinks_.KillDestroyedStack = [this](TGroup& group) {
      killed_.push_back(group.UID);
      return true;
    };
    bombardment_links::SetBombardmentLinkOverrides(&bombLinks_);
  }
  // Runs before the base destructor, while the link tables of this class still exist. The dice
  // queue is global and has to be emptied too, or the fixed faces would reach later tests.
  ~PassageBombardmentTest() override {
    bombardment_links::SetBombardmentLinkOverrides(nullptr);
    movement_links::SetMovementLinkOverrides(nullptr);
    ClearPreRolledDice();
  }

  // Every hundred-sided die shows this face from now on.
  static void FixDice(int32_t face) {
    // The queue holds 2000 faces. Setting the index back to 0 makes a second call in the same test
    // start from the front again.
    PreRolledDice.assign(2000, face);
    PreRolledIndex = 0;
  }

  // A Red fleet that has just left Brenn for Grey Sound.
  TGroup& Fleet(int32_t squadrons = 1) {
    // The fleet is placed straight into Grey Sound; the former region set below is what makes it a
    // passage from Brenn.
    TGroup& fleet = Stack(*red_, GreySound, nextUID_++, psDefensive, squadrons, SquadronDef);
    fleet.PrevSubSpace = PassageBombardmentBrenn;
    fleet.SetName("Red Fleet");
    fleet.MaxRangeCache = -1;
    return fleet;
  }

  // A Blue battery on Corvel's shore, dug in and told to bombard.
  TGroup& Battery(int32_t region = PassageBombardmentCorvel) {
    TGroup& battery = Stack(*blue_, region, nextUID_++, psDefensive, 1, BatteryDef);
    battery.SetName("Corvel Battery");
    // Taken from the setting, so the battery is dug in just enough. The case table below uses 2
    // for enough and 1 for too little.
    battery.Entrenchment = bmbMinEntrenchLevel;
    battery.Orders.Add(soBombard);
    battery.MaxRangeCache = -1;
    return battery;
  }

  // Takes every stack out of its region and frees it.
  void ClearStacks() {
    // Each stack is detached through the region it stands in before the list frees it; otherwise
    // the region would keep a pointer to a freed stack. References returned earlier by Fleet and
    // Battery are dead after this call.
    for (FakeFaction* faction : {red_, blue_}) {
      for (auto& stack : faction->Stacks) world_.Record(*faction, stack->StartSubSpace).DetachGroup(stack.get(), true);
      faction->Stacks.clear();
    }
  }

  // Adds up the hits left in all sub-units: 16 for a fresh squadron of two ships with 8 each, 20
  // for a fresh battery, 0 for an empty stack.
  static int32_t Hits(const TGroup& group) {
    int32_t total = 0;
    for (int32_t i = 0; i < group.Count(); ++i)
      for (int32_t k = 0; k < group.GetUnit(i)->Count(); ++k) total += group.GetUnit(i)->GetSubUnit(k)->Hits;
    return total;
  }

  // The pointers lead into sent_ and keep the order of sending. They are valid only until sent_ is
  // cleared or grows, so read them before the next exchange.
  std::vector<const Message*> SentOfKind(int32_t kind) const {
    std::vector<const Message*> found;
    for (const Message& message : sent_)
      if (message.kind == kind) found.push_back(&message);
    return found;
  }

  movement_links::TMovementLinkOverrides moveLinks_;
  bombardment_links::TBombardmentLinkOverrides bombLinks_;
  std::vector<Message> sent_;
  std::vector<std::pair<int32_t, int32_t>> shown_;
  std::vector<int32_t> killed_;
  bool inPort_ = false;
  // Counts on through a whole test, so stacks made for later cases never reuse the UID of an
  // earlier one.
  int32_t nextUID_ = 10;
};

TEST_F(PassageBombardmentTest, BombardersAreTheSeenEnemyBatteriesBesideBothRegions) {
  // The defaults describe a passage that is fired on, so the first case needs only a name and the
  // others change what they are about.
  struct Case {
    const char* name;
    int32_t from = PassageBombardmentBrenn;
    int32_t to = GreySound;
    int32_t batteryRegion = PassageBombardmentCorvel;
    bool straitRule = false;
    // The default -1 matches no region, so no strait is set.
    int32_t straitBlockOf = -1;  // the region given a strait-block value
    bool atWar = true;
    bool bombardOrder = true;
    int32_t entrenchment = 2;
    int32_t blockState = 0;
    int32_t posture = psDefensive;
    bool expected = true;
  };
  const Case cases[] = {
      {"a dug-in battery told to bombard"},
      {"the region of the passage's far side is not beside both", PassageBombardmentBrenn, GreySound, PassageBombardmentDunmere, false, -1, true, true, 2,
       0, psDefensive, false},
      {"strait rule without a strait", PassageBombardmentBrenn, GreySound, PassageBombardmentCorvel, true, -1, true, true, 2, 0, psDefensive, false},
      {"strait rule with a strait at the start", PassageBombardmentBrenn, GreySound, PassageBombardmentCorvel, true, PassageBombardmentBrenn, true, true, 2, 0, psDefensive,
       true},
      {"strait rule with a strait at the end", PassageBombardmentBrenn, GreySound, PassageBombardmentCorvel, true, GreySound, true, true, 2, 0,
       psDefensive, true},
      {"at peace", PassageBombardmentBrenn, GreySound, PassageBombardmentCorvel, false, -1, false, true, 2, 0, psDefensive, false},
      {"no bombard order", PassageBombardmentBrenn, GreySound, PassageBombardmentCorvel, false, -1, true, false, 2, 0, psDefensive, false},
      {"not dug in enough", PassageBombardmentBrenn, GreySound, PassageBombardmentCorvel, false, -1, true, true, 1, 0, psDefensive, false},
      {"the battery's region is blocked", PassageBombardmentBrenn, GreySound, PassageBombardmentCorvel, false, -1, true, true, 2, 1, psDefensive, false},
      // -1 stands for the stack's own region: only an offensive stack on
      // open sea or ocean is fired at where it stands; Grey Sound is neither.
      {"standing still", -1, GreySound, PassageBombardmentCorvel, false, -1, true, true, 2, 0, psOffensive, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup& fleet = Fleet();
    // The posture matters for the case of standing still, where an offensive fleet is still not
    // fired at because Grey Sound is neither open sea nor ocean.
    fleet.Posture = c.posture;
    TGroup& battery = Battery(c.batteryRegion);
    battery.Entrenchment = c.entrenchment;
    if (!c.bombardOrder) battery.Orders.Clear();
    rulStraitBlockOn = c.straitRule;
    // Writes all five regions, 0 to 4, in each case, which also wipes the strait of the case
    // before. With straitBlockOf 4 only Grey Sound gets the value 1.
    for (int32_t r = 0; r <= GreySound; ++r) RegionDefs->Get(r)->StraitBlock = r == c.straitBlockOf ? 1 : 0;
    // Only Blue's set changes and Red still counts Blue as an enemy, so the case at peace shows
    // that the war is looked up on the battery's side.
    blue_->AtWarWith = c.atWar ? std::set<int32_t>{0} : std::set<int32_t>{};
    Commons().Get(c.batteryRegion)->BlockState = c.blockState;
    std::vector<TGroup*> found;
    // The first call collects the batteries and the second only answers whether there are some;
    // both must agree in every case.
    EXPECT_EQ(fleet.GetPassageBombarders(c.from, c.to, found), c.expected);
    EXPECT_EQ(fleet.HasPassageBombarders(c.from, c.to), c.expected);
    if (c.expected) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0], &battery);
    } else {
      EXPECT_TRUE(found.empty());
    }
    // The block was set on this case's region alone, so it is lifted here before a case with
    // another region can leave it behind.
    Commons().Get(c.batteryRegion)->BlockState = 0;
    // Without this the next case would find the old battery beside the new one, and the count of
    // one would fail.
    ClearStacks();
  }
}

TEST_F(PassageBombardmentTest, AFleetBombardsOnlyOnceOutOfPortWithTheRange) {
  struct Case {
    const char* name;
    bool done;
    bool inPort;
    int32_t range;
    bool expected;
  };
  const Case cases[] = {
      {"ready", false, false, 6, true},
      {"has bombarded already", true, false, 6, false},
      {"in port", false, true, 6, false},
      {"out of range", false, false, 4, false},
  };
  // One fleet serves all the cases. Each refusal has a single cause, since the other two
  // conditions are met in that row.
  TGroup& fleet = Fleet();
  for (const Case& c : cases) {
    fleet.BombardDone = c.done ? 1 : 0;
    inPort_ = c.inPort;
    Models->Get(Ship)->Range = c.range;
    // The range was changed in the model, behind the stack's back, so the cached value has to be
    // dropped. A range of 6 is enough and 4 is not.
    fleet.MaxRangeCache = -1;
    EXPECT_EQ(fleet.CanNavalBombard(), c.expected) << c.name;
  }
  Models->Get(Ship)->Range = 6;
  // The last case left inPort_ false and the guns have the range of 6 that sufficed for the fleet,
  // so the battery is refused for not being a fleet.
  TGroup& battery = Battery();
  battery.MaxRangeCache = -1;
  EXPECT_FALSE(battery.CanNavalBombard());
}

// The limit is 100 divided by the evasion value. With evasion 1 it is 100, which no face can
// exceed; with evasion 2 it is 50, so 50 is still hit and 51 gets away.
TEST_F(PassageBombardmentTest, ARollAboveHundredByTheEvasionValueEvadesTheRegion) {
  struct Case {
    int32_t roll;
    int32_t evasion;
    bool evades;
  };
  // Evasion 1 never evades; evasion 2 evades above 50.
  const Case cases[] = {{100, 1, false}, {50, 2, false}, {51, 2, true}, {100, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.roll) + " / " + std::to_string(c.evasion));
    sent_.clear();
    shown_.clear();
    TGroup& fleet = Fleet();
    TGroup& battery = Battery();
    // Fixed after both stacks are made, so the exchange starts at the front of the queue.
    FixDice(c.roll);
    // Set directly because the link of the base world answers 1 for every stack.
    fleet.EvasionCache = c.evasion;
    const int32_t before = Hits(fleet);
    const int32_t batteryBefore = Hits(battery);
    // False means that the fleet was not destroyed; it comes back both after an evasion and after
    // an exchange of fire, so the hits and messages below have to tell the two apart.
    EXPECT_FALSE(fleet.CheckPassageBombardment(false));
    if (c.evades) {
      EXPECT_EQ(Hits(fleet), before);
      EXPECT_TRUE(shown_.empty());
      // Both owners are told, the fleet's first and then the battery's.
      const auto evaded = SentOfKind(bombardment_links::MessageEvaded);
      ASSERT_EQ(evaded.size(), 2u);
      EXPECT_EQ(evaded[0]->faction, 0);
      EXPECT_EQ(evaded[1]->faction, 1);
      for (const Message* m : evaded) {
        EXPECT_EQ(m->name1, "Red Fleet");
        // The second name is that of the region evaded, not of the battery standing in it.
        EXPECT_EQ(m->name2, "Corvel");
        EXPECT_EQ(m->region, PassageBombardmentCorvel);
      }
      EXPECT_TRUE(SentOfKind(bombardment_links::MessageBombarded).empty());
    } else {
      const int32_t lost = before - Hits(fleet);
      // The fleet's fire back at the battery, measured on the battery itself.
      const int32_t dealt = batteryBefore - Hits(battery);
      EXPECT_GT(lost, 0);
      EXPECT_GT(dealt, 0);
      ASSERT_EQ(shown_.size(), 1u);
      const TRegionDef& a = *RegionDefs->Get(PassageBombardmentCorvel);
      const TRegionDef& b = *RegionDefs->Get(GreySound);
      // The point shown lies midway between the centres of the battery's region and the fleet's,
      // in whole numbers: centres at 100 and 205 would give 152.
      EXPECT_EQ(shown_[0], std::make_pair((a.CenterX + b.CenterX) / 2, (a.CenterY + b.CenterY) / 2));
      const auto bombarding = SentOfKind(bombardment_links::MessageBombarding);
      const auto bombarded = SentOfKind(bombardment_links::MessageBombarded);
      ASSERT_EQ(bombarding.size(), 1u);
      ASSERT_EQ(bombarded.size(), 1u);
      // The side that fires gets the bombarding message, the side that is hit the bombarded one.
      EXPECT_EQ(bombarding[0]->faction, 1);
      EXPECT_EQ(bombarded[0]->faction, 0);
      for (const Message* m : {bombarding[0], bombarded[0]}) {
        EXPECT_EQ(m->name1, "Corvel Battery");
        EXPECT_EQ(m->name2, "Red Fleet");
        EXPECT_EQ(m->region, GreySound);
        // Both messages carry the same figures in the same order, whoever reads them: first the
        // hits the battery lost, then those the fleet lost.
        EXPECT_EQ(m->value2, dealt);
        EXPECT_EQ(m->value3, lost);
      }
    }
    ClearStacks();
  }
}

TEST_F(PassageBombardmentTest, OnlyAPassingFleetOrRiverMoverIsFiredAt) {
  struct Case {
    const char* name;
    int32_t prev;
    bool forced;
    bool naval;
    bool riverOrder;
    bool fired;
  };
  const Case cases[] = {
      {"a fleet that came from Brenn", PassageBombardmentBrenn, false, true, false, true},
      {"a fleet that did not move", -1, false, true, false, false},
      {"a fleet that did not move, forced, in a mere sound", -1, true, true, false, false},
      {"a land stack crossing without the river order", PassageBombardmentBrenn, false, false, false, false},
      {"a land stack on the river order", PassageBombardmentBrenn, false, false, true, true},
  };
  // Together with the evasion value of 1 set below, a face of 50 never evades, so a missing
  // message means that no fire was opened.
  FixDice(50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    // The land stacks are put into Grey Sound as well, so they differ from the fleet only in their
    // units and the river order.
    TGroup& mover = Stack(*red_, GreySound, nextUID_++, psDefensive, 1, c.naval ? SquadronDef : BrigadeDef);
    mover.PrevSubSpace = c.prev;
    if (c.riverOrder) mover.Orders.Add(soRiverMove);
    mover.MaxRangeCache = -1;
    Battery();
    mover.EvasionCache = 1;
    // No mover is destroyed by a single battery here, so the answer is false even where fire is
    // exchanged; the message count below shows which case it was.
    EXPECT_FALSE(mover.CheckPassageBombardment(c.forced));
    EXPECT_EQ(SentOfKind(bombardment_links::MessageBombarded).size(), c.fired ? 1u : 0u);
    ClearStacks();
  }
}

TEST_F(PassageBombardmentTest, ADestroyedFleetEndsTheExchangeAndADestroyedBatteryIsKilled) {
  FixDice(50);
  {
    // Heavy guns sink a lone squadron: the check answers true and no
    // counter-fire or message follows.
    Models->Get(Gun)->DefFire = 500;
    // A lone squadron has only 16 hits, few enough for guns with a fire value of 500.
    TGroup& fleet = Fleet();
    Battery();
    fleet.EvasionCache = 1;
    EXPECT_TRUE(fleet.CheckPassageBombardment(false));
    EXPECT_EQ(fleet.Count(), 0);
    EXPECT_TRUE(SentOfKind(bombardment_links::MessageBombarded).empty());
    // The loss of the moving stack is told by the return value alone; the kill link is used for
    // batteries, as the second block shows.
    EXPECT_TRUE(killed_.empty());
  }
  // The first battery would otherwise still stand in Corvel and fire on the second fleet too.
  ClearStacks();
  {
    // A strong fleet answers a weak battery and destroys it.
    Models->Get(Gun)->DefFire = 1;
    Models->Get(Ship)->DefFire = 500;
    // Three squadrons have 48 hits, so the fleet outlasts the weakened guns and is still there to
    // fire back.
    TGroup& fleet = Fleet(3);
    TGroup& battery = Battery();
    fleet.EvasionCache = 1;
    EXPECT_FALSE(fleet.CheckPassageBombardment(false));
    // The battery has no units left but can still be read, because the recording link does not
    // free it.
    EXPECT_EQ(battery.Count(), 0);
    ASSERT_EQ(killed_.size(), 1u);
    EXPECT_EQ(killed_[0], battery.UID);
  }
}

TEST_F(PassageBombardmentTest, TheDailyMoveExchangesFireThroughTheSameRule) {
  FixDice(50);
  TGroup& fleet = Fleet();
  TGroup& battery = Battery();
  fleet.EvasionCache = 1;
  const int32_t before = Hits(fleet);
  // Goes in through the movement rules instead of calling the check directly, and must show the
  // same effect: both sides lose hits and the fleet survives.
  EXPECT_FALSE(movement_links::GroupExchangeFire(fleet, true));
  EXPECT_LT(Hits(fleet), before);
  EXPECT_LT(Hits(battery), 20);
  // On arrival the same exchange runs, not forced.
  sent_.clear();
  // With no former region there is no passage, so arrival must stay silent. The messages of the
  // first exchange were cleared above because they would hide this.
  fleet.PrevSubSpace = -1;
  EXPECT_FALSE(movement_links::GroupArrivalRules(fleet));
  EXPECT_TRUE(sent_.empty());
}

}  // namespace
}  // namespace tolk::testing
