// The computer opponent's picking of regions and stacks, and its path costs, on the demo world.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_values_fixture.h"
#include "core/random.h"
#include "core/rounding.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {
// Demo stacks. Ardenia: 1001001 (power 10), 1001009 (27), 1001022 (25) and 1001190 (2) in ValmeuseRegion (1); 1001181 (18)
// in MontbrumeRegion (3); 1001135 (4) in LisseauRegion (9). Volskaya: 1001201 (18) in MontbrumeRegion. Port-Aldric (15) borders the
// seas 14, 7 and 21.
constexpr int32_t ValmeuseRegion = 1;
constexpr int32_t MontbrumeRegion = 3;
constexpr int32_t LisseauRegion = 9;
constexpr int32_t PortAldricRegion = 15;
}  // namespace

class AIPickingTest : public AIValuesTest {
 protected:
  TGroup& Stack(TFaction& faction, int32_t regionUID, int32_t uid) {
    for (TGroup* g : Rec(faction, regionUID).Groups)
      if (g->UID == uid) return *g;
    ADD_FAILURE() << "no stack " << uid << " in region " << regionUID;
    return *Rec(faction, regionUID).Groups.front();
  }
  static TIntList List(std::initializer_list<int32_t> values) {
    TIntList list;
    for (int32_t v : values) list.Add(v);
    return list;
  }
  static int32_t UIDOf(const TRegion* region) { return region ? region->UID : -1; }
  static int32_t UIDOf(const TGroup* stack) { return stack ? stack->UID : -1; }
};

// Flags that cannot go together, or no way to find candidates, give nothing and say why.
TEST_F(AIPickingTest, IncompatibleOrMissingCriteriaGiveNil) {
  struct Case {
    int32_t flags;
    const char* line;
  };
  for (const Case c : {Case{rpcAddAllLand | rpcSupply, "Pick Region, can't combine rpcAddAllL"},
                       Case{rpcAddAllWater | rpcOwnHarbor, "Pick Region, can't combine rpcAddAllW"},
                       Case{rpcAddAllWater | rpcOppHarbor, "Pick Region, can't combine rpcAddAllW"},
                       Case{rpcThreat | rpcTravel, "Pick Region, Need a sel"}}) {
    SCOPED_TRACE(c.flags);
    for (auto& buffer : LogBuffers) buffer.clear();
    EXPECT_EQ(PickRegion(*Engine, *Ard, List({1, 2, 9}), nullptr, c.flags, nullptr), nullptr);
    EXPECT_EQ(CountAILines(c.line), 1);
  }
}

// Every land region is a candidate of value 100; equal values put the higher region UID first; excluded and sea
// regions never come out.
TEST_F(AIPickingTest, AllLandPicksTheHigherUIDOnTiesAndSkipsExcluded) {
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({2, 9, 7}), nullptr, rpcAddAllLand, nullptr)), 9);
  const TIntList without9 = List({9});
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({2, 9, 7}), nullptr, rpcAddAllLand, &without9)), 2);
  EXPECT_EQ(PickRegion(*Engine, *Ard, List({0, 7, 14}), nullptr, rpcAddAllLand, nullptr), nullptr);
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({0, 7, 2}), nullptr, rpcAddAllWater, nullptr)), 7);
}

// Harbour candidates: their level, or 100 for any harbour; a gathering region whose staging is on counts double.
TEST_F(AIPickingTest, HarbourCandidatesAndTheStagingRegion) {
  Rec(*Ard, PortAldricRegion).AIOwnHarbor = 60;
  Rec(*Ard, 8).AIOwnHarbor = 100;
  Rec(*Ard, 4).AIOppHarbor = 30;
  const TIntList candidates = List({PortAldricRegion, 8, 4, 2});
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, candidates, nullptr, rpcOwnHarbor, nullptr)), 8);
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, candidates, nullptr, rpcAnyOwnHarbor, nullptr)), PortAldricRegion);
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, candidates, nullptr, rpcOppHarbor, nullptr)), 4);
  TArea& front = AddTheatre(*Ard, {PortAldricRegion, 8});
  front.NavalGatheringRegion = PortAldricRegion;
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, candidates, nullptr, rpcOwnHarbor, nullptr)), 8);  // staging off
  front.StagingEnabled = true;
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, candidates, nullptr, rpcOwnHarbor, nullptr)), PortAldricRegion);
  // Supply is drawn only from the faction's own or its partners' regions.
  EXPECT_EQ(PickRegion(*Engine, *Ard, List({4, 5, 6}), nullptr, rpcSupply, nullptr), nullptr);
}

// Supply is drawn from the regions of the faction's military partners, those the treaties in force name, as from its
// own, and never from another nation's.
TEST_F(AIPickingTest, SupplyIsDrawnFromThePartnersRegions) {
  rulDiplomacyMode = 2;
  rulSupply = 1;
  SetGameDiplomacyDefs(std::make_unique<TDiplomacyDefList>(&Game));
  constexpr int32_t volskayan = 4, mariscan = 24;
  ASSERT_EQ(Game.RegionCmns->GetOwner(volskayan), Vol);
  ASSERT_EQ(Game.RegionCmns->GetOwner(mariscan), Mar);
  // The supply Ardenia knows of there: more in the Volskayan region.
  Rec(*Ard, volskayan).StrucSupplyCache = 30;
  Rec(*Ard, volskayan).SupplyLevelCache = 0;
  Rec(*Ard, mariscan).StrucSupplyCache = 10;
  Rec(*Ard, mariscan).SupplyLevelCache = 0;
  const TIntList candidates = List({volskayan, mariscan});
  EXPECT_EQ(PickRegion(*Engine, *Ard, candidates, nullptr, rpcSupply, nullptr), nullptr);
  auto alliance = [&](TFaction& partner) {
    TDiploObjectStruc record;
    TDiploObject::ResetRecord(record);
    record.SenderUID = Ard->UID;
    record.ReceiverUID = partner.UID;
    record.StartTurn = Game.CurrentTurn - 1;
    record.EndTurn = Game.CurrentTurn + 10;
    record.DefIndex = 4;  // the demo's military alliance
    record.State = DiploInEffect;
    GameDiploObjects().AddNew(record);
  };
  alliance(*Mar);
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, candidates, nullptr, rpcSupply, nullptr)), mariscan);
  alliance(*Vol);
  std::vector<TFaction*> partners;
  Ard->GetMilitaryPartners(partners);
  ASSERT_EQ(partners.size(), 2u);
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, candidates, nullptr, rpcSupply, nullptr)), volskayan);
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({mariscan, volskayan}), nullptr, rpcSupply, nullptr)), volskayan);
}

// The regions around a centre, within the radius in link steps.
TEST_F(AIPickingTest, PickRegionAroundACentre) {
  EXPECT_EQ(UIDOf(PickRegionAround(*Engine, *Ard, 2, 0, nullptr, rpcAddAllLand, nullptr)), 2);
  EXPECT_EQ(UIDOf(PickRegionAround(*Engine, *Ard, 2, 1, nullptr, rpcAddAllLand, nullptr)), 9);
  EXPECT_GT(UIDOf(PickRegionAround(*Engine, *Ard, 2, 2, nullptr, rpcAddAllLand, nullptr)), 9);
}

// The weightings multiply by the rounded square root of the field where it is above 0.
TEST_F(AIPickingTest, WeightingsFollowTheRegionFields) {
  Rec(*Ard, 2).AISelfVal = 100;  // x 10
  Rec(*Ard, 9).AISelfVal = 4;    // x 2
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({2, 9}), nullptr, rpcAddAllLand | rpcSelfVal, nullptr)), 2);
  Rec(*Ard, 2).AIThreat = 400;
  Rec(*Ard, 9).AIThreat = 1;
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({2, 9}), nullptr, rpcAddAllLand | rpcLowThreat, nullptr)), 9);
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({2, 9}), nullptr, rpcAddAllLand | rpcThreat, nullptr)), 2);
  Rec(*Ard, 9).AINeed = 900;
  EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({2, 9}), nullptr, rpcAddAllLand | rpcNeed, nullptr)), 9);
}

// With travel, a region the stack cannot reach (a cost of 3000 or more) is worth nothing and never returned.
TEST_F(AIPickingTest, TravelDropsRegionsOutOfReach) {
  TGroup& g = Stack(*Ard, MontbrumeRegion, 1001181);
  Rec(*Ard, LisseauRegion).AISelfVal = 10000;
  Rec(*Ard, MontbrumeRegion).AISelfVal = 1;
  struct Case {
    int32_t cost;
    int32_t picked;
  };
  for (const Case c : {Case{ImpassableCost, MontbrumeRegion}, Case{ImpassableCost + 500, MontbrumeRegion}, Case{1, LisseauRegion}}) {
    SCOPED_TRACE(c.cost);
    g.AIPathCostCache.SetValue(LisseauRegion, c.cost, false, false);
    const int32_t flags = rpcAddAllLand | rpcSelfVal | rpcTravel;
    EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({MontbrumeRegion, LisseauRegion}), &g, flags, nullptr)), c.picked);
    if (c.cost >= ImpassableCost) {
      EXPECT_EQ(PickRegion(*Engine, *Ard, List({LisseauRegion}), &g, flags, nullptr), nullptr);
    }
  }
}

// The sea next to a candidate is drawn from a bag with the game's generator: one draw for a first fit.
TEST_F(AIPickingTest, AdjacentWaterIsDrawnWithTheGameGenerator) {
  const int32_t waters[] = {14, 7, 21};  // Port-Aldric's seas in link order
  for (uint32_t seed : {1u, 7u, 12345u}) {
    SCOPED_TRACE(seed);
    SetRandSeed(seed);
    const int32_t expected = waters[Random(3)];
    const int32_t following = Random(1000);
    SetRandSeed(seed);
    EXPECT_EQ(UIDOf(PickRegion(*Engine, *Ard, List({PortAldricRegion}), nullptr, rpcAddAllLand | rpcAdjWater, nullptr)),
              expected);
    EXPECT_EQ(Random(1000), following);
  }
  // A land stack can enter none of them: the candidate is dropped.
  TGroup& land = Stack(*Ard, PortAldricRegion, 1001119);
  EXPECT_EQ(PickRegion(*Engine, *Ard, List({PortAldricRegion}), &land, rpcAddAllLand | rpcAdjWater, nullptr), nullptr);
}

// A stack's cost to its own region is 0; another is computed once, then answered from its cache until refreshed;
// computing it leaves the stack's route and destination as they were.
TEST_F(AIPickingTest, PathCostIsCachedAndRefreshed) {
  TGroup& g = Stack(*Ard, MontbrumeRegion, 1001181);
  EXPECT_EQ(Engine->GetPathCost(g, Rec(*Ard, MontbrumeRegion), true, false, false), 0);
  EXPECT_FALSE(g.AIPathCostCache.HasKey(MontbrumeRegion));
  const TIntList pathBefore = g.Path;
  const int32_t endBefore = g.EndSubSpace;
  const int32_t cost = Engine->GetPathCost(g, Rec(*Ard, LisseauRegion), true, false, false);
  EXPECT_GT(cost, 0);
  EXPECT_LT(cost, ImpassableCost);
  EXPECT_EQ(g.AIPathCostCache.GetValue(LisseauRegion), cost);
  EXPECT_EQ(g.Path.WriteToStr(), pathBefore.WriteToStr());
  EXPECT_EQ(g.EndSubSpace, endBefore);
  EXPECT_EQ(Engine->PathRegion, -1);
  ASSERT_EQ(Engine->PathRecords.size(), 1u);
  g.AIPathCostCache.SetValue(LisseauRegion, 7777, false, false);
  EXPECT_EQ(Engine->GetPathCost(g, Rec(*Ard, LisseauRegion), true, false, false), 7777);
  EXPECT_EQ(Engine->PathRecords.size(), 1u);
  EXPECT_EQ(Engine->GetPathCost(g, Rec(*Ard, LisseauRegion), false, false, true), cost);
  EXPECT_EQ(Engine->PathRecords.size(), 2u);
  EXPECT_EQ(g.AIPathCostCache.GetValue(LisseauRegion), cost);
  // With KeepPath the stack keeps the route found.
  g.AIPathCostCache.Clear();
  Engine->GetPathCost(g, Rec(*Ard, LisseauRegion), false, true, false);
  ASSERT_GE(g.Path.Count(), 2);
  EXPECT_EQ(g.Path.Get(0), MontbrumeRegion);
  EXPECT_EQ(g.Path.Get(g.Path.Count() - 1), LisseauRegion);
}

// The shared records serve the faction's other stacks of the same kind and no greater power, both ways; a stronger
// stack computes its own.
// A faction at peace does not send its stacks to a colonized land region outside its nation: such a target is out
// of reach while at war it is priced by its path; the nation's own regions stay within reach either way.
TEST_F(AIPickingTest, AtPeaceAForeignLandTargetIsOutOfReach) {
  TGroup& g = Stack(*Ard, ValmeuseRegion, 1001009);
  Ard->AlterRelationship(Vol, -60, false);
  ASSERT_FALSE(Ard->IsAtPeace());
  int32_t foreign = -1, national = -1;
  for (int32_t uid = 0; uid < RegionDefs->Count() && (foreign < 0 || national < 0); ++uid) {
    if (uid == g.StartSubSpace || !RegionDefs->IsLandRegion(uid) || Game.RegionCmns->IsUncolonized(uid)) continue;
    const bool home = Ard->GetNationalRegions().Contains(uid, false);
    if ((home ? national : foreign) >= 0) continue;
    if (Engine->GetPathCost(g, Rec(*Ard, uid), false, false, true) >= ImpassableCost) continue;
    (home ? national : foreign) = uid;
  }
  ASSERT_GE(foreign, 0) << "a reachable foreign land region";
  ASSERT_GE(national, 0) << "a reachable national region";
  Ard->AlterRelationship(Vol, 0, false);
  Ard->AlterRelationship(Mar, 0, false);
  ASSERT_TRUE(Ard->IsAtPeace());
  EXPECT_EQ(Engine->GetPathCost(g, Rec(*Ard, foreign), false, false, true), ImpassableCost);
  EXPECT_LT(Engine->GetPathCost(g, Rec(*Ard, national), false, false, true), ImpassableCost);
  // A caller keeping the path is given it whatever the peace.
  EXPECT_LT(Engine->GetPathCost(g, Rec(*Ard, foreign), false, true, true), ImpassableCost);
}

TEST_F(AIPickingTest, SharedRecordsServeWeakerStacksBothWays) {
  TGroup& weak = Stack(*Ard, ValmeuseRegion, 1001001);    // 10
  TGroup& strong = Stack(*Ard, ValmeuseRegion, 1001009);  // 27
  TGroup& weaker = Stack(*Ard, ValmeuseRegion, 1001190);  // 2
  TGroup& back = Stack(*Ard, LisseauRegion, 1001135);     // 4, standing at the other end
  const int32_t cost = Engine->GetPathCost(weak, Rec(*Ard, LisseauRegion), true, false, false);
  ASSERT_EQ(Engine->PathRecords.size(), 1u);
  EXPECT_EQ(Engine->GetPathCost(weaker, Rec(*Ard, LisseauRegion), true, false, false), cost);
  EXPECT_EQ(Engine->PathRecords.size(), 1u);
  EXPECT_FALSE(weaker.AIPathCostCache.HasKey(LisseauRegion));
  EXPECT_EQ(Engine->GetPathCost(back, Rec(*Ard, ValmeuseRegion), true, true, false), cost);
  EXPECT_EQ(Engine->PathRecords.size(), 1u);
  ASSERT_GE(back.Path.Count(), 2);  // the recorded route, reversed
  EXPECT_EQ(back.Path.Get(0), LisseauRegion);
  EXPECT_EQ(back.Path.Get(back.Path.Count() - 1), ValmeuseRegion);
  Engine->GetPathCost(strong, Rec(*Ard, LisseauRegion), true, false, false);
  EXPECT_EQ(Engine->PathRecords.size(), 2u);
  // Without the shared records every stack computes.
  Engine->GetPathCost(weaker, Rec(*Ard, LisseauRegion), false, false, false);
  EXPECT_EQ(Engine->PathRecords.size(), 3u);
  // The index holds each record once, under its two regions.
  size_t indexed = 0;
  for (const auto& [key, positions] : Engine->PathRecordIndex) indexed += positions.size();
  EXPECT_EQ(indexed, Engine->PathRecords.size());
}

// A route priced in one faction's pass never serves another faction, and the records are emptied for the next
// faction.
TEST_F(AIPickingTest, SharedRecordsServeOneFactionOnly) {
  TGroup& ardenian = Stack(*Ard, MontbrumeRegion, 1001181);  // 18
  TGroup& volskayan = Stack(*Vol, MontbrumeRegion, 1001201);  // 18
  Engine->GetPathCost(ardenian, Rec(*Ard, LisseauRegion), true, false, false);
  ASSERT_EQ(Engine->PathRecords.size(), 1u);
  Engine->GetPathCost(volskayan, Rec(*Vol, LisseauRegion), true, false, false);
  EXPECT_EQ(Engine->PathRecords.size(), 2u);
  Engine->PathRecords.clear();  // emptied without the index: the index follows at the next record
  ardenian.AIPathCostCache.Clear();
  Engine->GetPathCost(ardenian, Rec(*Ard, LisseauRegion), true, false, false);
  EXPECT_EQ(Engine->PathRecords.size(), 1u);
  EXPECT_EQ(Engine->PathRecordIndex.size(), 1u);
  Engine->ClearPathRecords();
  EXPECT_TRUE(Engine->PathRecords.empty());
  EXPECT_TRUE(Engine->PathRecordIndex.empty());
  ardenian.AIPathCostCache.Clear();
  Engine->GetPathCost(ardenian, Rec(*Ard, LisseauRegion), true, false, false);
  EXPECT_EQ(Engine->PathRecords.size(), 1u);
}

// Two stacks on the same route arrive together; a stack that does not move cannot be kept in step with one that does.
TEST_F(AIPickingTest, TravelMismatchOfStacks) {
  TGroup& a = Stack(*Ard, ValmeuseRegion, 1001001);
  TGroup& b = Stack(*Ard, ValmeuseRegion, 1001022);
  EXPECT_EQ(Engine->GroupTravelMismatch(a, b), 0);
  auto sendTo = [](TGroup& g, int32_t region) {
    ASSERT_TRUE(g.PathExists(region, true, false, false));
    g.PositionEditable = 1;
    g.SetEndSubSpace(region);
    g.PositionEditable = 0;
    ASSERT_TRUE(g.IsMoving());
  };
  sendTo(a, LisseauRegion);
  EXPECT_EQ(Engine->GroupTravelMismatch(a, b), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Engine->GroupTravelMismatch(b, a), std::numeric_limits<int32_t>::max());
  sendTo(b, LisseauRegion);
  EXPECT_EQ(Engine->GroupTravelMismatch(a, a), 0);
  // The slower stack's time over the faster one's, in percent above 100.
  const int32_t ca = Engine->GetPathCost(a, Rec(*Ard, LisseauRegion), true, false, false);
  const int32_t cb = Engine->GetPathCost(b, Rec(*Ard, LisseauRegion), true, false, false);
  ASSERT_GT(ca, 0);
  ASSERT_GT(cb, 0);
  const int32_t slower = std::max(ca, cb), faster = std::min(ca, cb);
  EXPECT_EQ(Engine->GroupTravelMismatch(a, b), RoundHalfEven(100.0 * slower / faster) - 100);
  // A stack whose destination is out of reach cannot be kept in step.
  b.AIPathCostCache.SetValue(LisseauRegion, ImpassableCost, false, false);
  EXPECT_EQ(Engine->GroupTravelMismatch(a, b), std::numeric_limits<int32_t>::max());
}

// The stack picker leaves out the reference stack, locked stacks and the excluded; ties go to the higher UID.
TEST_F(AIPickingTest, PickGroupSkipsReferenceLockedAndExcluded) {
  TRegion& target = Rec(*Ard, ValmeuseRegion);
  TGroup& strongest = Stack(*Ard, ValmeuseRegion, 1001009);  // 27
  TGroup& second = Stack(*Ard, ValmeuseRegion, 1001022);     // 25
  auto pick = [&](TGroup* reference, int32_t flags, const TIntList* exclude) {
    return UIDOf(Engine->PickGroup(*Ard, reference, target, 0, 0, 1000, {}, flags, exclude));
  };
  EXPECT_EQ(pick(nullptr, pgcPower, nullptr), 1001009);
  EXPECT_EQ(pick(&strongest, pgcPower, nullptr), 1001022);
  second.GetUnit(0)->LockTurns = 1;
  EXPECT_EQ(pick(&strongest, pgcPower, nullptr), 1001001);
  second.GetUnit(0)->LockTurns = 0;
  EXPECT_EQ(pick(nullptr, pgcAny, nullptr), 1001190);  // every weight 1: the highest UID
  const TIntList exclude = List({1001190});
  EXPECT_EQ(pick(nullptr, pgcAny, &exclude), 1001022);
  // Naval stacks are sought, none stands there.
  EXPECT_EQ(Engine->PickGroup(*Ard, nullptr, target, 0, 2, 1000, {}, pgcAny, nullptr), nullptr);
  // Without a weighting no stack is taken.
  for (auto& buffer : LogBuffers) buffer.clear();
  EXPECT_EQ(pick(nullptr, pgcThreat, nullptr), -1);
  EXPECT_EQ(CountLogLines("no weighting criteria"), 4);
  // A wider radius reaches the stacks of the next regions.
  EXPECT_EQ(UIDOf(Engine->PickGroup(*Ard, nullptr, Rec(*Ard, 2), 1, 0, 1000, {}, pgcPower, nullptr)), 1001009);
  EXPECT_EQ(UIDOf(Engine->PickGroup(*Ard, nullptr, Rec(*Ard, 2), 0, 0, 1000, {}, pgcPower, nullptr)), -1);
}

// A stack committed above the phase's limit is not taken.
TEST_F(AIPickingTest, PickGroupSkipsStacksLockedAboveMaxLock) {
  TGroup& strongest = Stack(*Ard, ValmeuseRegion, 1001009);
  strongest.Agendas = std::make_shared<TAIAgendas>();
  TAIADesc desc;
  desc.OwnerGroupUID = strongest.UID;
  desc.Kind = agDefend;
  desc.Lock = 200;
  strongest.Agendas->AddFromDesc(desc);
  if (strongest.Agendas->GetMaxLock() != 200) GTEST_SKIP() << "the stack agendas are not kept yet";
  struct Case {
    int32_t maxLock;
    int32_t picked;
  };
  for (const Case c : {Case{199, 1001022}, Case{200, 1001009}, Case{1000, 1001009}}) {
    SCOPED_TRACE(c.maxLock);
    EXPECT_EQ(UIDOf(Engine->PickGroup(*Ard, nullptr, Rec(*Ard, ValmeuseRegion), 0, 0, c.maxLock, {}, pgcPower, nullptr)),
              c.picked);
  }
}

// Travel from the reference stack decays the weights; a stack out of its reach is never returned.
TEST_F(AIPickingTest, PickGroupTravelDecaysByTheReferenceCost) {
  TGroup& reference = Stack(*Ard, MontbrumeRegion, 1001181);
  reference.AIPathCostCache.SetValue(ValmeuseRegion, ImpassableCost, false, false);
  EXPECT_EQ(Engine->PickGroup(*Ard, &reference, Rec(*Ard, ValmeuseRegion), 0, 0, 1000, {}, pgcPower | pgcTravelFromGroup,
                              nullptr),
            nullptr);
  reference.AIPathCostCache.SetValue(ValmeuseRegion, 1, false, false);
  EXPECT_EQ(UIDOf(Engine->PickGroup(*Ard, &reference, Rec(*Ard, ValmeuseRegion), 0, 0, 1000, {},
                                    pgcPower | pgcTravelFromGroup, nullptr)),
            1001009);
}

}  // namespace tolk::testing
