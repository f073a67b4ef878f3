// Tests of peace terms: cession values, what one faction can demand of another, reparations, demobilisation, wealth, neighbours and contentious matters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "factions/eco_module.h"
#include "game/game_sim.h"
#include "map/structure.h"
#include "core/sym_matrix.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "peace_world.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::PeaceWorldTest;

// The pairs of a keyed list, in order.
std::vector<std::pair<int32_t, int32_t>> Pairs(const TDoubleList& list) {
  // Key i and value i make one pair, so comparing with an expected vector also checks the order of
  // the entries and would show a repeated key.
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t i = 0; i < list.Count(); ++i) pairs.emplace_back(list.Keys().Get(i), list.Values().Get(i));
  return pairs;
}

std::vector<int32_t> Values(const TIntList& list) { return {list.begin(), list.end()}; }

class PeaceTermsTest : public PeaceWorldTest {};

// ---- Cession values ----

// How the tested region (2) stands for the ceder B.
enum RegionStanding { Plain, CapitalAlone, CapitalAmongOthers, DeJure, National, Claimed };

// One row of the cession table. The importance is multiplied by 3 for a lone capital, 10 for a
// capital among others, 2 for de jure or national and 1.4 for claimed; then come the bounds and
// the cap of 100 for a claimant without regions.
struct CessionCase {
  const char* Name;
  RegionStanding Standing;
  int32_t Importance;
  bool ClaimantOwnsRegions;
  // Takes a quarter after the bounds, so the result can fall below the lower bound of 5: a plain
  // importance of 10 gives 2.
  bool GainedByWar;
  int32_t Expected;
};

// The row of a lone capital gained by war from a claimant without regions shows the order of the
// steps: 40 x 3 = 120, cut to 100, then 100 x 25 / 100 = 25. Taking the quarter first would give
// 30.
TEST_F(PeaceTermsTest, CessionValueByStandingBoundsAndFlags) {
  const CessionCase cases[] = {
      {"a lone capital, claimant without regions: 120 capped", CapitalAlone, 40, false, false, 100},
      {"a lone capital, claimant with regions", CapitalAlone, 40, true, false, 120},
      {"a lone capital gained by war", CapitalAlone, 40, true, true, 30},
      {"a lone capital gained by war, claimant without regions", CapitalAlone, 40, false, true, 25},
      {"a capital among others, at the upper bound", CapitalAmongOthers, 25, true, false, 250},
      {"a capital among others, one past the upper bound", CapitalAmongOthers, 26, true, false, 250},
      {"a capital among others, just below the bound", CapitalAmongOthers, 24, true, false, 240},
      {"de jure", DeJure, 40, true, false, 80},
      {"national", National, 40, true, false, 80},
      {"claimed", Claimed, 40, true, false, 56},
      {"plain, at the lower bound", Plain, 5, true, false, 5},
      {"plain, below the lower bound", Plain, 4, true, false, 5},
      {"plain, one above the lower bound", Plain, 6, true, false, 6},
      {"plain, at the cap without regions", Plain, 100, false, false, 100},
      {"plain, one past the cap without regions", Plain, 101, false, false, 100},
      {"plain, past the cap with regions", Plain, 101, true, false, 101},
      {"gained by war rounds half to even: 10 x 25 / 100 = 2.5", Plain, 10, true, true, 2},
      {"gained by war rounds half to even: 14 x 25 / 100 = 3.5", Plain, 14, true, true, 4},
  };
  const int32_t region = 2;
  for (const CessionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The rows share one B, so its lists are emptied first; otherwise the standing of an earlier
    // row could decide the value of a later one.
    B->CapitalRegions.Clear();
    B->DeJureRegions.Clear();
    B->NationalRegions.Clear();
    // Clearing also took out the placeholder region 9 of the fixture's constructor. It goes back
    // in because an empty national or claimed list would be computed anew.
    B->NationalRegions.Add(9);
    B->ClaimedRegions.Clear();
    B->ClaimedRegions.Add(9);
    SetLegitOwner(region, B);
    // A second legitimate region is what separates a capital among others from a lone one; nullptr
    // takes it away again for the other rows.
    SetLegitOwner(3, c.Standing == CapitalAmongOthers ? B : nullptr);
    switch (c.Standing) {
      case CapitalAlone:
      case CapitalAmongOthers: MakeCapital(*B, region); break;
      case DeJure: B->DeJureRegions.Add(region); break;
      case National: B->NationalRegions.Add(region); break;
      case Claimed: B->ClaimedRegions.Add(region); break;
      case Plain: break;
    }
    SetImportance(region, c.Importance);
    // Confirms the setup first, so that a wrong cession value below points to the valuation. For
    // 26 the fixture stores VP 2 and development 30, which is 20 + 6.
    ASSERT_EQ(Sim->RegionCmns->GetRegionImportance(region), c.Importance);
    EXPECT_EQ(B->GetRegionCessionValue(region, c.ClaimantOwnsRegions, c.GainedByWar), c.Expected);
  }
}

// Region 2 with importance 40 fits three rules at once. The lone capital rule gives 120 and the
// other two 80, so the result tells which rule was taken.
TEST_F(PeaceTermsTest, CapitalRuleComesFirstAndAnUpperBoundBelowTheLowerOneGivesWay) {
  // A capital that is also de jure and national is valued as a capital.
  MakeCapital(*B, 2);
  SetLegitOwner(2, B);
  B->DeJureRegions.Add(2);
  B->NationalRegions.Add(2);
  SetImportance(2, 40);
  EXPECT_EQ(B->GetRegionCessionValue(2, true, false), 120);
  // Without legitimate regions the capital rules do not fit: de jure applies.
  SetLegitOwner(2, nullptr);
  EXPECT_EQ(B->GetRegionCessionValue(2, true, false), 80);

  // Three is less than the lower bound of 5, so the 80 from above comes down to 5 and not to 3.
  dipWSMaxWorth = 3;
  EXPECT_EQ(B->GetRegionCessionValue(2, true, false), 5) << "the bounds are [5, max(5, 3)]";
}

TEST_F(PeaceTermsTest, CapitalCessionValueIsTheOtherSidesFirstCapital) {
  EXPECT_EQ(A->GetCapitalCessionValue(nullptr), 9999);
  EXPECT_EQ(A->GetCapitalCessionValue(B), 9999) << "B has no capital";
  // The entry added first decides, though the second has the greater number beside its key. Region
  // 4 gives 40 x 3 = 120, which is cut to 100 until A holds a region.
  B->CapitalRegions.Add(4, 1);
  B->CapitalRegions.Add(2, 5);
  SetLegitOwner(4, B);
  SetImportance(4, 40);
  SetImportance(2, 10);
  EXPECT_EQ(A->GetCapitalCessionValue(B), 100) << "the first capital, capped: A owns no region";
  SetOwner(0, A);
  EXPECT_EQ(A->GetCapitalCessionValue(B), 120) << "A now owns a region";
}

TEST_F(PeaceTermsTest, RegionsWorthIsTwiceTheImportances) {
  SetImportance(1, 40);
  SetImportance(2, 7);
  TIntList regions;
  EXPECT_EQ(A->GetRegionsWorth(regions), 0);
  regions.Add(1);
  regions.Add(2);
  EXPECT_EQ(A->GetRegionsWorth(regions), 94);
}

// ---- What one faction can demand ----

TEST_F(PeaceTermsTest, ClaimableRegionsAreTheClaimantsListsHeldLegitimatelyByTheOther) {
  // Region 5 is also B's but stands in none of A's lists, so it must not show up in the result.
  for (int32_t uid : {1, 2, 4, 5}) SetLegitOwner(uid, B);
  SetLegitOwner(3, A);
  for (int32_t uid : {1, 2, 3, 4, 5}) SetImportance(uid, 10 * uid);
  A->ClaimedRegions.Clear();
  A->ClaimedRegions.Add(4);
  A->ClaimedRegions.Add(6);  // not B's: removed
  A->NationalRegions.Clear();
  A->NationalRegions.Add(2);
  A->NationalRegions.Add(4);  // already listed
  A->DeJureRegions.Add(3);    // A's own: removed
  A->DeJureRegions.Add(1);
  B->NationalRegions.Add(2);
  TDoubleList claims;
  claims.Add(7, 7);
  // The result follows the order claimed, national, de jure: 4 comes from the first list, 2 from
  // the second and 1 from the third. The entry (7, 7) put in before the call must be gone.
  A->GetClaimableRegions(B, claims);
  // Each value is B's cession value with A owning no region: region 2 is
  // national for B (20 x 2), the others plain.
  EXPECT_EQ(Pairs(claims), (std::vector<std::pair<int32_t, int32_t>>{{4, 40}, {2, 40}, {1, 10}}));
  A->GetClaimableRegions(nullptr, claims);
  EXPECT_EQ(claims.Count(), 0);
}

TEST_F(PeaceTermsTest, CedableColoniesAndLiberableNationsOfTheOtherSide) {
  PeaceLinks.ColonialAreaUIDs = [] { return std::vector<int32_t>{10, 11, 12, 13}; };
  PeaceLinks.ColonialAreaStatus = [](int32_t area) { return area - 10; };  // 0, 1, 2, 3
  // For B, areas 10 and 13 drop out by their status and 12 by its dominant faction, so each
  // condition is seen to exclude something.
  PeaceLinks.ColonialAreaDominant = [this](int32_t area) { return area == 12 ? C : B; };
  PeaceLinks.ColonialAreaCapital = [](int32_t area) { return area == 13 ? 6 : -1; };
  TIntList areas;
  A->GetCedableColonies(B, areas);
  EXPECT_EQ(Values(areas), (std::vector<int32_t>{11})) << "status 1 or 2 and dominated by B";
  A->GetCedableColonies(C, areas);
  EXPECT_EQ(Values(areas), (std::vector<int32_t>{12}));

  // C lost its capital (no city of its own there) to B; D still has none but
  // its capital is not B's; the tribe is loyal in the capital of B's area of status 3.
  SetLegitOwner(5, B);
  MakeCapital(*C, 5);
  MakeCapital(*D, 7);
  TFaction* tribe = AddFaction("NAT");
  MakeCapital(*tribe, 6);
  // Fetch with true makes the tribe's record of region 6 if there is none. The loyalty is written
  // before the region's common record is updated, so that the update can take it in.
  tribe->Regions->Fetch(6, true)->Loyalty = 40;
  Common(6).Update(RegionUpdateStructures);
  std::vector<TFaction*> nations;
  A->GetLiberableFactions(B, nations);
  EXPECT_EQ(nations, (std::vector<TFaction*>{C, tribe}));
  // The loyalty in region 6 stays as it was, so moving the capital is the one thing that drops the
  // tribe from the list.
  MakeCapital(*tribe, 7);
  A->GetLiberableFactions(B, nations);
  EXPECT_EQ(nations, (std::vector<TFaction*>{C})) << "the tribe's first capital is not the area's";
  A->GetLiberableFactions(nullptr, nations);
  EXPECT_TRUE(nations.empty());
}

// ---- Costs ----

TEST_F(PeaceTermsTest, ReparationsCostFollowsTheScheduleRoundedUp) {
  const struct {
    int32_t Amount, Turns, Expected;
  } cases[] = {
      {100, 12, 46},  // 25 + 16.67 + 4 = 45.67
      {100, 5, 25},   // the first five turns at a twentieth
      {100, 6, 29},   // 25 + 3.33
      {100, 10, 42},  // 25 + 16.67
      {100, 11, 44},  // 41.67 + 2
      {300, 6, 85},   // 75 + 10 exactly: nothing to round up
      {60, 1, 3},     // exactly 3
      {61, 1, 4},     // 3.05 rounds up
      {100, 0, 0},
      {100, -3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Amount) + " for " + std::to_string(c.Turns));
    EXPECT_EQ(B->GetReparationsCost(c.Amount, c.Turns), c.Expected);
  }
}

TEST_F(PeaceTermsTest, ReparationsAreCappedAtEightyPercentOfMoney) {
  SetMoney(*B, 1000);
  EXPECT_EQ(B->CapReparations(799), 799);
  EXPECT_EQ(B->CapReparations(800), 800);
  EXPECT_EQ(B->CapReparations(801), 800);
  EXPECT_EQ(B->CapReparations(5000), 800);
  SetMoney(*B, 1001);
  EXPECT_EQ(B->CapReparations(5000), 801) << "800.8 rounds to 801";
}

TEST_F(PeaceTermsTest, DemobilizationCostByNationalRegionsAndPowerProjection) {
  B->NationalRegions.Clear();
  // B gets exactly three national regions, the count for which the factor 80 in the rows below is
  // worked. The placeholder region would have made it four.
  for (int32_t uid : {1, 2, 3}) B->NationalRegions.Add(uid);
  const struct {
    // The cost is (First x 80 + Second x factor) / 100, rounded half to even. The factor is 200
    // for projection 2, 125 for 1, 100 for 0 and 50 for the values 3 and -1.
    int32_t Projection, First, Second, Expected;
  } cases[] = {
      {2, 10, 4, 16},   // (10 x 80 + 4 x 200) / 100
      {1, 10, 4, 13},   // (800 + 500) / 100
      {0, 10, 4, 12},   // (800 + 400) / 100
      {3, 10, 4, 10},   // any other value: 50
      {-1, 10, 4, 10},
      {0, 0, 1, 1},     // exactly 1
      {3, 0, 1, 0},     // 0.5 rounds to even
      {3, 0, 3, 2},     // 1.5 rounds to even
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("projection " + std::to_string(c.Projection));
    B->Attributes->SetAttribute80(c.Projection);
    EXPECT_EQ(B->GetDemobilizationCost(c.First, c.Second), c.Expected);
  }
}

TEST_F(PeaceTermsTest, WealthIsAShareOfMoneyCapitalAndStock) {
  // The capital stays at 250 while the rows change the money. Two percent of the sum is taken
  // first, then 5 percent of that: 1250 + 250 = 1500 gives 30, then 1.5, which rounds to 2.
  A->SetCapitalAsset(250);
  const struct {
    int32_t Money, Expected;
  } cases[] = {
      {1000, 1},  // 1250 x 2 / 100 = 25; 25 x 5 / 100 = 1.25
      {1250, 2},  // 30 x 5 / 100 = 1.5 rounds to even
      {250, 0},   // 10 x 5 / 100 = 0.5 rounds to even
      {4750, 5},  // 100 x 5 / 100 = 5 exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Money);
    SetMoney(*A, c.Money);
    EXPECT_EQ(A->CalcWealth(), c.Expected);
  }
}

TEST_F(PeaceTermsTest, WealthCountsTheBuildCostOfEveryStructureAtCurrentPrices) {
  // The folder is not meant to exist, so the list starts without definitions and the Mill added
  // below, with UID 0, is the one the structures refer to.
  StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-structures-folder"));
  TStrucDefStruc rec;
  rec.UID = 0;
  rec.Name = "Mill";
  rec.BuildCost.Money = 400;
  rec.BuildCost.Steel = 100;
  StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  Sim->EcoModule->SetMerchandisePrice(MoneyAssetUID, 1);
  Sim->EcoModule->SetMerchandisePrice(SteelAssetUID, 6);
  auto build = [this](int32_t region) {
    TRegion* record = A->Regions->Fetch(region, true);
    TStructureStruc structure;
    InitStructureStruc(structure, 0, A->UID);
    record->AddStruc(TStructure::Create(&record->Structures, structure));
  };
  // One mill is worth 400 + 100 x 6 = 1000: 10 percent is 100, 5 percent of that 5.
  build(2);
  EXPECT_EQ(A->CalcWealth(), 5);
  build(4);
  EXPECT_EQ(A->CalcWealth(), 10);
  Sim->EcoModule->SetMerchandisePrice(SteelAssetUID, 2);
  // Two mills at 600 each: 1200 x 10 / 100 = 120; 120 x 5 / 100 = 6.
  EXPECT_EQ(A->CalcWealth(), 6) << "the current price counts";
  // Both records still hold a Mill built from the definition, so the Mills are removed before
  // ResetStrucDefs takes the definitions away.
  for (int32_t region : {2, 4}) {
    TRegion* record = A->Regions->Fetch(region, false);
    while (record->Structures.Count() > 0) record->RemoveStruc(record->Structures.Get(0));
  }
  ResetStrucDefs();
}

// ---- Neighbours ----

TEST_F(PeaceTermsTest, NationalNeighbourhoodListsEachRegionOnce) {
  A->NationalRegions.Clear();
  A->NationalRegions.Add(0);
  A->NationalRegions.Add(1);
  TIntList regions;
  regions.Add(42);
  A->GetNationalNeighbourhood(regions);
  EXPECT_EQ(Values(regions), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(PeaceTermsTest, NeighbourFactionsReachByKindAndNationalCount) {
  A->NationalRegions.Clear();
  A->NationalRegions.Add(0);
  SetOwner(0, A);
  SetOwner(1, D);
  SetOwner(2, B);
  SetOwner(3, C);
  std::vector<TFaction*> neighbours;
  A->GetNeighbourFactions(neighbours, false);
  EXPECT_EQ(neighbours, (std::vector<TFaction*>{D, B})) << "kind 0: two links";
  // One national region is well below 10, so the change of kind alone shortens the reach from two
  // links to one, and B in region 2 drops out.
  A->SetFactionKind(1);
  A->GetNeighbourFactions(neighbours, false);
  EXPECT_EQ(neighbours, (std::vector<TFaction*>{D})) << "kind 1 with fewer than 10 national regions: one link";
  TFaction* rebels = AddFaction("REB");
  // SetOwner also sets D's control of region 1 to 0, which leaves the rebels as the one holder
  // within A's reach of one link.
  SetOwner(1, rebels);
  A->GetNeighbourFactions(neighbours, false);
  EXPECT_TRUE(neighbours.empty()) << "rebels are nobody's neighbours";
}

TEST_F(PeaceTermsTest, NeighbourFactionsThroughHoldingsWhenAsked) {
  A->NationalRegions.Clear();
  A->NationalRegions.Add(0);
  SetOwner(1, D);
  SetOwner(7, C);
  // The stack stands in region 6, next to C's region 7, which is far from A's national region 0. C
  // can therefore be found through the stack alone.
  ASSERT_NE(A->CreateGroup(A->Regions->Fetch(6, true), -2, 0, false, 0, 2, "Picket"), nullptr);
  std::vector<TFaction*> neighbours;
  A->GetNeighbourFactions(neighbours, false);
  EXPECT_EQ(neighbours, (std::vector<TFaction*>{D}));
  A->GetNeighbourFactions(neighbours, true);
  EXPECT_EQ(neighbours, (std::vector<TFaction*>{D, C})) << "one link around the region holding a stack";
}

TEST_F(PeaceTermsTest, SubUnitsNearCountsOnlyRecordsTheFactionHas) {
  EXPECT_EQ(A->CountSubUnitsNear(4, 0), 0);
  A->Regions->Fetch(4, true);
  EXPECT_EQ(A->CountSubUnitsNear(4, 0), 0);
}

// ---- Contentious matters ----

TEST_F(PeaceTermsTest, ContentiousMattersOfRelationPowerAndRivals) {
  TDoubleList matters;
  // Sets A's relation to B to the value given, without adding it to the last one, and collects the
  // matters afresh as pairs of code and weight.
  auto matter = [&](int32_t relation) {
    A->AlterRelationship(B, relation, false);
    A->GetContentiousMatters(B, matters);
    return Pairs(matters);
  };
  using P = std::vector<std::pair<int32_t, int32_t>>;
  // The weight of code 1 is the relation without its sign, and it counts from -25 downwards: -25
  // gives 25 and -30 gives 30.
  EXPECT_EQ(matter(-25), (P{{1, 25}})) << "at the edge";
  EXPECT_EQ(matter(-24), P{}) << "one above";
  EXPECT_EQ(matter(-30), (P{{1, 30}})) << "equal powers add nothing";

  // A's 2 x 10 is below B's 31, and 3 x 10 too.
  A->PowerTotals = {10, 0, 10, 0, 0};
  // Three times A's 10 is short of 31, so code 2 appears with weight 100 as long as the relation
  // is under 50.
  B->PowerTotals = {31, 0, 31, 0, 0};
  EXPECT_EQ(matter(49), (P{{2, 100}}));
  EXPECT_EQ(matter(50), P{}) << "a relation of 50 stops the fear";
  B->PowerTotals = {30, 0, 30, 0, 0};
  EXPECT_EQ(matter(0), P{}) << "3 x 10 is not below 30";
  // The third domain counts by halves and quarters: 2 x 10 + 3 / 2 = 21.5 against 21 + 2 / 4 = 21.5.
  A->PowerTotals = {10, 0, 10, 3, 0};
  B->PowerTotals = {21, 0, 21, 2, 0};
  EXPECT_EQ(matter(0), P{}) << "equal is not below";
  B->PowerTotals = {21, 0, 21, 3, 0};
  A->NationalRegions.Clear();
  A->NationalRegions.Add(0);
  // Region 1 lies next to A's national region 0, which makes B a neighbour. B's side is now 21 + 3
  // / 4 = 21.75, more than A's doubled 21.5, so code 3 comes up.
  SetOwner(1, B);
  EXPECT_EQ(matter(0), (P{{3, 300}})) << "a stronger neighbour";
  AddInForce(A, B, OptAlliance);
  EXPECT_EQ(matter(0), P{}) << "allies do not fear each other";
}

TEST_F(PeaceTermsTest, ContentiousMattersOfTariffsBiasPartnersGovernmentsAndVictoryPoints) {
  using P = std::vector<std::pair<int32_t, int32_t>>;
  TDoubleList matters;
  A->AlterRelationship(B, 0, false);
  B->SetTariffTax(3);
  A->GetContentiousMatters(B, matters);
  EXPECT_EQ(Pairs(matters), (P{{2, 6}})) << "B's tariff is above a third of A's base of 0";
  B->SetTariffTax(0);

  // The weight is what the bias lacks to 100, so 99 gives 1 and 100 gives no entry. The second
  // function stays set and keeps code 5 out of the later lists.
  PeaceLinks.DiploRelBias = [](const TFaction&, const TFaction&) { return 99; };
  A->GetContentiousMatters(B, matters);
  EXPECT_EQ(Pairs(matters), (P{{5, 1}}));
  PeaceLinks.DiploRelBias = [](const TFaction&, const TFaction&) { return 100; };
  A->GetContentiousMatters(B, matters);
  EXPECT_EQ(Pairs(matters), P{});

  AddInForce(A, C, OptAlliance);
  AddInForce(D, A, OptSupport);
  // The limits differ: C as an ally counts with a relation to B below 25, D as a supporter with
  // one below 0. The values 24 and -1 are the first that do.
  C->AlterRelationship(B, 24, false);
  D->AlterRelationship(B, -1, false);
  A->GetContentiousMatters(B, matters);
  EXPECT_EQ(Pairs(matters), (P{{8, 74}, {7, 26}}));
  C->AlterRelationship(B, 25, false);
  D->AlterRelationship(B, 0, false);
  A->GetContentiousMatters(B, matters);
  EXPECT_EQ(Pairs(matters), P{}) << "at the edges the partners stay quiet";

  // Attribute 30 at 1 against 2 gives code 9, while 1 against 0 gives nothing, so a mere
  // difference between the two is not enough.
  A->Attributes->SetAttribute30(1);
  B->Attributes->SetAttribute30(2);
  A->GetContentiousMatters(B, matters);
  EXPECT_EQ(Pairs(matters), (P{{9, 100}}));
  B->Attributes->SetAttribute30(0);
  A->GetContentiousMatters(B, matters);
  EXPECT_EQ(Pairs(matters), P{});

  // The points are looked up by faction UID. Three times A's 10 is below 31 but not below 30, so
  // exactly threefold is no matter yet.
  VictoryPoints[A->UID] = 10;
  VictoryPoints[B->UID] = 31;
  A->GetContentiousMatters(B, matters);
  EXPECT_EQ(Pairs(matters), (P{{10, 100}}));
  VictoryPoints[B->UID] = 30;
  A->GetContentiousMatters(B, matters);
  EXPECT_EQ(Pairs(matters), P{});
}

TEST_F(PeaceTermsTest, PickedMatterIsDrawnByWeightAndZeroWithoutMatters) {
  A->AlterRelationship(B, 0, false);
  EXPECT_EQ(A->PickContentiousMatter(B), 0) << "no matter against the proposer";
  EXPECT_EQ(A->PickContentiousMatter(nullptr), 0);

  // Relation -30 gives 30 tickets of code 1, the governments 100 of code 9.
  A->AlterRelationship(B, -30, false);
  A->Attributes->SetAttribute30(0);
  B->Attributes->SetAttribute30(3);
  // The seed makes the draw out of 30 + 100 = 130 tickets come out at 30. Tickets 1 to 30 belong
  // to code 1 and 31 to 130 to code 9, so the two draws lie on either side of the border.
  GameRandom().Seed = testing::SeedForDraws({{130, 30}});
  EXPECT_EQ(A->PickContentiousMatter(B), 1) << "the last ticket of code 1";
  GameRandom().Seed = testing::SeedForDraws({{130, 31}});
  EXPECT_EQ(A->PickContentiousMatter(B), 9) << "the first ticket of code 9";
}

}  // namespace
}  // namespace tolk
