// Forming a general headquarters in a faction, finding the nearest one, the stacks around it, and the special orders a stack may use.
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "forces/command_links.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

// One faction ("ARD") whose definition lists two headquarters entries,
// "First Army" at home in region 2 and "Second Army" in region 8, on a map of
// ten regions in a row. The leaders are of the faction's nation.
class HQFormingTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Marshal = 5, MarshalDef = 4;

  HQFormingTest() {
    ResetGameFactions();
    AddModel(Marshal, "Marshal Vey", FamilyLeader, 1, 60, 3, LandKind);
    AddDef(MarshalDef, "Marshal Vey", {{Marshal, 1}});
    for (int32_t uid : {Leader, Marshal}) {
      Models->Get(uid)->NationTag = "ARD";
      Models->Get(uid)->Seniority = 3;
    }
    Models->Get(Infantry)->IsSupport = false;
    Models->Get(Ship)->IsSupport = false;
    Models->Get(Guns)->ModelClass = 4;
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid < 10; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      def->CenterX = 1000 * uid;
      def->CenterY = 50;
      if (uid > 0) def->Links.AddLink(uid - 1);
      if (uid < 9) def->Links.AddLink(uid + 1);
      RegionDefs->Add(std::move(def));
    }
    FactionDefs = std::make_unique<TFactionDefs>();
    TFactionDefStruc rec;
    rec.UID = 0;
    rec.FactionTag = "ARD";
    rec.Name = "Kingdom of Ardenia";
    rec.GHQInfos = "ARD|First Army|ghq1.png|2|ARD|Second Army|ghq2.png|8";
    rec.LeaderRank1 = "Colonel";
    rec.LeaderRank2 = "General";
    rec.LeaderRank3 = "Marshal";
    FactionDefs->Add(std::make_unique<TFactionDef>(rec));
    TFactions& game = GameFactions();
    faction_ = game.GetFaction(game.AddFaction(TFaction::Create(&game, 0)));
    faction_->FreeHQNames.Add(0);
    faction_->FreeHQNames.Add(1);
  }
  ~HQFormingTest() override {
    ResetGameFactions();
    ResetFactionDefs();
    RegionDefs.reset();
  }

  // A stack of the faction in the region, listed in its region record.
  TGroup& Stack(int32_t region, const std::string& name) {
    auto stack = MakeStack(faction_->UID, region, name);
    TGroup* raw = stack.get();
    faction_->AddGroup(std::move(stack));
    faction_->Regions->Fetch(region, true)->Groups.push_back(raw);
    return *raw;
  }

  // A stack led by the leader of the definition over a brigade, activated or not.
  TGroup& LedStack(int32_t region, int32_t leaderDef, bool activated, const std::string& name) {
    TGroup& stack = Stack(region, name);
    AddUnitOf(stack, leaderDef)->Activated = activated ? 1 : 0;
    AddUnitOf(stack, BrigadeDef);
    stack.FindLeader();
    return stack;
  }

  TFaction* faction_ = nullptr;
};

TEST_F(HQFormingTest, HeadquartersIndexAndNationTag) {
  TGroup& hq = LedStack(5, MarshalDef, true, "Staff");
  TUnit* marshal = hq.GetLeaderUnit();
  marshal->HQTag = "second ARMY";
  EXPECT_EQ(hq.CalcGHQStackIndex(), 1);
  std::string nation, image, name;
  int32_t home = -1;
  hq.GetGHQInfo(nation, home, image, name);
  EXPECT_EQ(nation, "ARD");
  EXPECT_EQ(home, 8);
  EXPECT_EQ(image, "ghq2.png");
  EXPECT_EQ(name, "Second Army");
  marshal->HQTag = "Third Army";
  EXPECT_EQ(hq.CalcGHQStackIndex(), -1);
  EXPECT_EQ(CountLogLinesWith({"TGroup.CalcGHQStackIndex", "Missing reference for GHQ Stack", "Third Army"}), 1);
  hq.GetGHQName(name);
  EXPECT_EQ(name, "");

  // The leader's nation names the entries under the single chain; the faction's otherwise.
  Models->Get(Marshal)->NationTag = "VOL";
  hq.GetHQNationTag(nation);
  EXPECT_EQ(nation, "VOL");
  rulCommandChain = 2;
  hq.GetHQNationTag(nation);
  EXPECT_EQ(nation, "ARD");
}

// A refresh works the headquarters index out at both passes over the links, or takes the first pass's where it found
// none without a log line: the stack is left with the index a look-up of its own finds, and a missing reference is
// reported at each pass.
TEST_F(HQFormingTest, TheRefreshLeavesTheIndexItsOwnLookUpFindsAndReportsAMissingReferenceAtEachPass) {
  struct Case {
    const char* tag;  // the marshal's headquarters name; nil: none
    int32_t index;
    int lines;  // the missing references reported by the refresh
    const char* what;
  };
  const std::vector<Case> cases = {
      {nullptr, -1, 0, "no headquarters unit"},
      {"First Army", 0, 0, "the first entry"},
      {"second ARMY", 1, 0, "the second entry"},
      {"Fourth Army", -1, 2, "a name the faction's entries miss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLogger();
    TGroup& stack = LedStack(5, MarshalDef, true, std::string("Staff of ") + c.what);
    if (c.tag) stack.GetLeaderUnit()->HQTag = c.tag;
    stack.SetGHQStackIndex(-1);
    stack.Update(3);
    EXPECT_EQ(stack.GetGHQStackIndex(), c.index);
    EXPECT_EQ(CountLogLinesWith({"TGroup.CalcGHQStackIndex", "Missing reference for GHQ Stack"}), c.lines);
    EXPECT_EQ(stack.CalcGHQStackIndex(), c.index);
  }
}

TEST_F(HQFormingTest, WhoMayFormAHeadquarters) {
  struct Case {
    const char* what;
    int32_t leaderDef;
    int32_t commandChain;
    std::string commandLimits;  // text slot 47: attached | in headquarters
    bool clearFreeEntries;
    bool allowed;
  } cases[] = {
      {"a marshal", MarshalDef, 1, "", false, true},
      {"a rank-2 general", LeaderDef, 1, "", false, false},
      {"no headquarters element under the double chain", MarshalDef, 2, "", false, false},
      {"no free command slot", MarshalDef, 1, "9|0", false, false},
      {"no free entry", MarshalDef, 1, "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rulCommandChain = c.commandChain;
    faction_->TextSlots[47] = c.commandLimits;
    faction_->FreeHQNames.Clear();
    if (!c.clearFreeEntries) {
      faction_->FreeHQNames.Add(0);
      faction_->FreeHQNames.Add(1);
    }
    TGroup& stack = LedStack(5, c.leaderDef, true, "Staff");
    EXPECT_EQ(stack.CanFormGHQ(false), c.allowed);
  }
}

TEST_F(HQFormingTest, FormingTakesTheNearestFreeEntryOrTheOneAsked) {
  struct Case {
    int32_t region, index;
    const char* name;
    int32_t ghqIndex;
  } cases[] = {
      {6, -1, "Second Army", 1},  // home 8 is nearer than home 2
      {3, -1, "First Army", 0},
      {6, 0, "First Army", 0},    // a free entry asked for is taken
      {3, 7, "First Army", 0},    // an index the free list does not hold counts as none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup& stack = LedStack(c.region, MarshalDef, true, "Staff");
    TUnit* marshal = stack.GetLeaderUnit();
    ASSERT_TRUE(stack.CreateGHQStack(c.index, false));
    EXPECT_EQ(marshal->HQTag, c.name);
    // The refresh that ends the forming gives a lone leader's unit its
    // definition's name back; the headquarters name stays in its tag and
    // the stack's name.
    EXPECT_EQ(marshal->Name, "Marshal Vey");
    EXPECT_EQ(stack.Name, c.name);
    EXPECT_TRUE(stack.IsHQStack());
    EXPECT_EQ(stack.GetGHQStackIndex(), c.ghqIndex);
    EXPECT_EQ(stack.GetHQUnit(), marshal);
  }
  // A general of rank 2 leads no headquarters.
  TGroup& corps = LedStack(4, LeaderDef, true, "Corps");
  EXPECT_FALSE(corps.CreateGHQStack(-1, false));
  EXPECT_FALSE(corps.IsHQStack());
  // Without a free entry nothing is named.
  faction_->FreeHQNames.Clear();
  TGroup& late = LedStack(4, MarshalDef, true, "Late");
  EXPECT_FALSE(late.CreateGHQStack(-1, false));
  EXPECT_TRUE(late.GetLeaderUnit()->HQTag.empty());
  EXPECT_EQ(late.UpdateSuspended, 0);
}

TEST_F(HQFormingTest, CommandSlotsAndTheNearestHeadquarters) {
  TGroup& hq = LedStack(6, MarshalDef, true, "Staff");
  ASSERT_TRUE(hq.CreateGHQStack(1, false));
  faction_->TextSlots[47] = "5|3";
  EXPECT_EQ(FactionFreeCommandSlots(*faction_, 0), 3 - 2);  // the headquarters stack holds two units
  EXPECT_EQ(FactionFreeCommandSlots(*faction_, 1), 5);
  faction_->TextSlots[47] = "5";
  EXPECT_EQ(FactionFreeCommandSlots(*faction_, 0), 9999 - 2);  // no limit unless both are given

  // Strategic 0: a command radius of 3 from region 6.
  TGroup& near = LedStack(8, LeaderDef, true, "Near");
  TGroup& far = LedStack(1, LeaderDef, true, "Far");
  EXPECT_EQ(FactionFindNearestHQ(*faction_, 1, "ARD", true), nullptr);
  EXPECT_EQ(FactionFindNearestHQ(*faction_, 1, "ARD", false), &hq);
  EXPECT_EQ(far.CreateHQStack(nullptr, true, true), 2);
  EXPECT_EQ(near.CreateHQStack(nullptr, true, true), 0);
  EXPECT_EQ(near.GetParentHQ(), &hq);
  EXPECT_EQ(far.CreateHQStack(nullptr, true, false), 0);
  EXPECT_EQ(far.GetParentHQ(), &hq);
  // Each needs a free slot of its own.
  EXPECT_EQ(hq.GetHQFreeSlots(), 1);
  rulCrossNationGHQ = 0;
  EXPECT_EQ(FactionFindNearestHQ(*faction_, 5, "VOL", false), nullptr);
  EXPECT_EQ(FactionFindNearestHQ(*faction_, 5, "ARD", false), &hq);
}

TEST_F(HQFormingTest, ChildrenAroundTheHeadquartersTakeItsPosture) {
  TGroup& hq = LedStack(6, MarshalDef, true, "Staff");
  ASSERT_TRUE(hq.CreateGHQStack(1, false));
  TGroup& close = LedStack(7, LeaderDef, true, "Close");
  TGroup& away = LedStack(9, LeaderDef, false, "Away");
  TGroup& alone = LedStack(7, LeaderDef, true, "Alone");
  ASSERT_EQ(close.CreateHQStack(&hq, true, false), 0);
  ASSERT_EQ(away.CreateHQStack(&hq, true, false), 0);

  std::vector<TGroup*> list{&alone};
  hq.GetChildHQStackListInRadius(6, list, true, 1);
  EXPECT_EQ(list, std::vector<TGroup*>{&close});
  hq.GetChildHQStackListInRadius(6, list, false, 3);
  EXPECT_EQ(list, (std::vector<TGroup*>{&close, &close, &away}));
  EXPECT_EQ(hq.GetPowerWithChildren(1), hq.GetPower() + close.GetPower());
  EXPECT_GT(close.GetPower(), 0);

  // An offensive posture reaches only the activated children, unless forced.
  for (TGroup* stack : {&close, &away, &alone}) stack->Posture = psDefensive;
  hq.Posture = psOffensive;
  hq.PropagatePosture(3, false);
  EXPECT_EQ(close.Posture, psOffensive);
  EXPECT_EQ(away.Posture, psDefensive);
  EXPECT_EQ(alone.Posture, psDefensive);
  hq.PropagatePosture(3, true);
  EXPECT_EQ(away.Posture, psOffensive);
  hq.Posture = psPassive;
  hq.PropagatePosture(2, false);
  EXPECT_EQ(close.Posture, psPassive);
  EXPECT_EQ(away.Posture, psOffensive);  // beyond two steps
  EXPECT_EQ(alone.Posture, psDefensive);

  EXPECT_TRUE(close.HasHQLinkedStackIn(9));  // a sibling
  EXPECT_TRUE(close.HasHQLinkedStackIn(6));  // its parent
  EXPECT_TRUE(hq.HasHQLinkedStackIn(7));     // a child
  EXPECT_FALSE(alone.HasHQLinkedStackIn(7));
  EXPECT_FALSE(close.HasHQLinkedStackIn(7));  // only itself and an independent stack there
}

TEST_F(HQFormingTest, SpecialOrdersAllowedAndRefused) {
  TGroup& army = LedStack(5, MarshalDef, true, "Army");
  TGroup& idle = LedStack(5, LeaderDef, false, "Idle");
  TGroup& fleet = Stack(7, "Fleet");
  AddUnitOf(fleet, SquadronDef);
  enum Expect { No = 0, Yes = 1 };
  struct Case {
    int32_t code;
    Expect army, idle, fleet;
  } cases[] = {
      {soEntrench, Yes, No, No},          {soLeaveStructure, No, No, No},  {soAssault, Yes, No, Yes},
      {soDestroyFort, Yes, No, No},       {soDestroyStructure, Yes, No, No}, {soBombard, No, No, No},
      {soMarchTogether, Yes, Yes, No},    {soDistantUnload, No, No, Yes},  {soFormGHQ, Yes, No, No},
      {soDismissHQ, No, No, No},          {soAttachToHQ, No, No, No},      {soDetachFromHQ, No, No, No},
      {soPromoteLeader, No, No, No},      {soEvadeCombat, Yes, No, Yes},   {soRailMove, No, No, No},
      {soNavalIntercept, Yes, No, Yes},   {soSelfDestruct, Yes, Yes, Yes}, {soSurrender, No, No, No},
      {soEnterStructure, No, No, No},     {0, No, No, No},                 {35, No, No, No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(army.CanUseSpecOrder(c.code), c.army == Yes);
    EXPECT_EQ(idle.CanUseSpecOrder(c.code), c.idle == Yes);
    EXPECT_EQ(fleet.CanUseSpecOrder(c.code), c.fleet == Yes);
  }
  // The flags stay until they are reset.
  army.GetLeaderUnit()->Activated = 0;
  EXPECT_TRUE(army.CanUseSpecOrder(soAssault));
  army.ResetSpecOrderFlags();
  EXPECT_FALSE(army.CanUseSpecOrder(soAssault));

  // A locked unit blocks every order but building and bombarding.
  army.GetLeaderUnit()->Activated = 1;
  army.GetUnit(1)->LockTurns = 2;
  army.ResetSpecOrderFlags();
  for (int32_t code : {soEntrench, soAssault, soMarchTogether, soFormGHQ, soSelfDestruct})
    EXPECT_FALSE(army.CanUseSpecOrder(code)) << code;

  // The lock and the combat units are asked anew for each table: unlocked, then without a troop left standing (the
  // brigade's elements at no hits), then with one element back on its feet.
  army.GetUnit(1)->LockTurns = 0;
  TUnit& brigade = *(army.GetUnit(0) == army.GetLeaderUnit() ? army.GetUnit(1) : army.GetUnit(0));
  struct Troops {
    const char* what;
    int32_t standing;  // elements of the brigade keeping their hits
    bool combat;
  } troops[] = {{"all standing", brigade.Count(), true}, {"none standing", 0, false}, {"one standing", 1, true}};
  for (const Troops& t : troops) {
    SCOPED_TRACE(t.what);
    for (int32_t i = 0; i < brigade.Count(); ++i) brigade.GetSubUnit(i)->SetHits(i < t.standing ? 5 : 0);
    army.ResetSpecOrderFlags();
    for (int32_t code : {soDestroyFort, soDestroyStructure, soNavalIntercept})
      EXPECT_EQ(army.CanUseSpecOrder(code), t.combat) << code;
    EXPECT_TRUE(army.CanUseSpecOrder(soEvadeCombat));
    EXPECT_TRUE(army.CanUseSpecOrder(soMarchTogether));
  }

  // A stack that may no longer assault drops the order when checked again.
  idle.SetOrder(soAssault, true, false);
  idle.SetOrder(soMarchTogether, true, false);
  idle.RevalidateOrders();
  EXPECT_FALSE(idle.HasOrder(soAssault));
  EXPECT_TRUE(idle.HasOrder(soMarchTogether));
}

TEST_F(HQFormingTest, RulesOfEngagementFollowPostureAndActivation) {
  TGroup& army = LedStack(5, MarshalDef, true, "Army");
  TGroup& idle = LedStack(5, LeaderDef, false, "Idle");
  struct Case {
    TGroup* stack;
    int32_t posture;
    bool allowed[3];  // ROE 1, 2, 3
    int32_t fixed;     // what FixROE makes of ROE 1
  } cases[] = {
      {&army, psOffensive, {true, true, true}, 1},  {&idle, psOffensive, {false, true, true}, 2},
      {&idle, psDefensive, {true, true, true}, 1},  {&army, psPassive, {false, false, true}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack->Name + " " + std::to_string(c.posture));
    c.stack->Posture = c.posture;
    for (int32_t roe = 1; roe <= 3; ++roe) EXPECT_EQ(c.stack->IsROEAllowed(roe), c.allowed[roe - 1]) << roe;
    c.stack->ROE = 1;
    c.stack->FixROE();
    EXPECT_EQ(c.stack->ROE, c.fixed);
  }
  EXPECT_FALSE(army.IsSheltered());
  army.InStructure = 1;
  EXPECT_TRUE(army.IsSheltered());
  EXPECT_FALSE(army.IsInOwnFort());  // the region holds no fort
  army.AddEntrenchment(2);
  army.AddEntrenchment(-5);
  EXPECT_EQ(army.Entrenchment, 0);
  EXPECT_EQ(army.CountCombatUnits(false), 1);
}

}  // namespace
}  // namespace tolk::testing
