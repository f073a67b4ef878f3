// Tests of a faction's national, claimed and capital regions and of the faction a region is shown under.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/region_common.h"
#include "national_world.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

class NationalRegionsTest : public NationalWorldTest {
 protected:
  // The state ethnic group of Ardenia; regions of group Other are foreign.
  static constexpr int32_t Home = 1;
  static constexpr int32_t Other = 2;

  void AddArdenia() {
    A = AddFaction(0);
    A->GetFactionDef()->StateEthnic = Home;
  }
  TFaction* A = nullptr;
};

// Map: a row 0-1-2-3-4, an island 5-6 and a lone region 7.
TEST_F(NationalRegionsTest, EmptyBaseGrowsFromTheCapitalThroughLinkedPenetratedRegions) {
  BuildWorld(8, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 6}});
  AddArdenia();
  MakeCapital(*A, 0);
  for (int32_t uid = 0; uid < 8; ++uid) SetMainGroups(uid, Other, -1);
  Penetrated(*A, 1, 50);  // loyal enough: at the threshold
  Penetrated(*A, 2, 0);   // not loyal, but of the state's ethnic group
  SetMainGroups(2, Home, -1);
  Penetrated(*A, 3, 49);  // one below the threshold, foreign
  Penetrated(*A, 4, 100);  // loyal, but reached only through region 3
  Penetrated(*A, 5, 100);  // loyal, but on the island
  Record(*A, 6).Loyalty = 100;  // loyal, not fully penetrated
  Record(*A, 6).ColonialPen = 100;
  Penetrated(*A, 7, 0).ColStatus = 6;  // national once: it keeps its status

  EXPECT_EQ(ListOf(A->GetNationalRegions()), (std::vector<int32_t>{0, 1, 2}));
  struct Case {
    int32_t Region;
    int32_t Status;
  };
  for (const Case& c : {Case{0, 6}, Case{1, 6}, Case{2, 6}, Case{3, 5}, Case{4, 5}, Case{5, 5}, Case{6, -1},
                        Case{7, 6}})
    EXPECT_EQ(Record(*A, c.Region).ColStatus, c.Status) << "region " << c.Region;
}

TEST_F(NationalRegionsTest, LoyaltyThresholdFollowsTheSetting) {
  struct Case {
    int32_t Setting;
    int32_t Loyalty;
    bool National;
  };
  for (const Case& c : {Case{50, 50, true}, Case{50, 49, false}, Case{70, 70, true}, Case{70, 69, false}}) {
    BuildRow(2);
    AddArdenia();
    natMinPercNational = c.Setting;
    MakeCapital(*A, 0);
    SetMainGroups(1, Other, -1);
    Penetrated(*A, 1, c.Loyalty);
    EXPECT_EQ(A->GetNationalRegions().IndexOf(1) >= 0, c.National) << c.Setting << " " << c.Loyalty;
  }
}

// The candidates are walked from the last to the first: of two regions
// linked to the core, the later one joins first.
TEST_F(NationalRegionsTest, CandidatesJoinFromTheLastToTheFirst) {
  BuildWorld(4, {{0, 1}, {0, 2}, {2, 3}});
  AddArdenia();
  A->BaseNationalRegions.Add(0);
  for (int32_t uid = 1; uid < 4; ++uid) Penetrated(*A, uid, 100);
  // 3 is walked first but is not linked to the core yet; 2 joins, then 1;
  // 3 joins on the next pass.
  EXPECT_EQ(ListOf(A->GetNationalRegions()), (std::vector<int32_t>{0, 2, 1, 3}));
}

// A row walked against its UID order gains one region per pass: after 36
// passes the 37th region of the row stays out.
TEST_F(NationalRegionsTest, SpreadingStopsAfterThirtySixPasses) {
  BuildRow(39);
  AddArdenia();
  MakeCapital(*A, 0);
  for (int32_t uid = 1; uid < 39; ++uid) Penetrated(*A, uid, 100);
  const TIntList& national = A->GetNationalRegions();
  EXPECT_EQ(national.Count(), 37);
  EXPECT_GE(national.IndexOf(36), 0);
  EXPECT_LT(national.IndexOf(37), 0);
  EXPECT_EQ(Record(*A, 37).ColStatus, 5);
}

TEST_F(NationalRegionsTest, BaseRegionsAreCopiedAndTheirRecordsMadeNational) {
  BuildRow(5);
  AddArdenia();
  A->BaseNationalRegions.ReadFrmStr("3|1", true);
  MakeCapital(*A, 1);
  Penetrated(*A, 4, 100);
  EXPECT_EQ(ListOf(A->GetNationalRegions()), (std::vector<int32_t>{3, 1, 4}));
  ASSERT_NE(A->Regions->Fetch(3, false), nullptr) << "a missing record is made";
  EXPECT_EQ(Record(*A, 3).ColStatus, 6);
  EXPECT_EQ(Record(*A, 3).ColonialPen, 101);
}

// Without a homeland rule, a nation kind or a state ethnic group the list stays empty.
TEST_F(NationalRegionsTest, NoHomelandWithoutNationOrEthnicGroup) {
  enum Gate { SocialMode, SimpleLoyalty, Kind3, NoEthnic, None };
  for (Gate gate : {SocialMode, SimpleLoyalty, Kind3, NoEthnic, None}) {
    ResetSettingsToDefaults();
    BuildRow(3);
    AddArdenia();
    A->BaseNationalRegions.Add(2);
    MakeCapital(*A, 0);
    Penetrated(*A, 1, 100);
    if (gate == SocialMode) rulSocialMode = -3;
    if (gate == SimpleLoyalty) rulSimpleLoyalty = true;
    if (gate == Kind3) A->SetFactionKind(3);
    if (gate == NoEthnic) {
      A->GetFactionDef()->StateEthnic = -1;
      A->CapitalRegions.Clear();
    }
    EXPECT_EQ(A->GetNationalRegions().Count(), gate == None ? 3 : 0) << gate;
    EXPECT_EQ(Record(*A, 1).ColStatus, gate == None ? 6 : -1) << gate;
  }
}

TEST_F(NationalRegionsTest, ListIsComputedOnlyWhenEmpty) {
  BuildRow(3);
  AddArdenia();
  MakeCapital(*A, 0);
  EXPECT_EQ(ListOf(A->GetNationalRegions()), (std::vector<int32_t>{0}));
  Penetrated(*A, 1, 100);
  EXPECT_EQ(ListOf(A->GetNationalRegions()), (std::vector<int32_t>{0})) << "kept until recomputed";
  A->CalcNationalRgns();
  EXPECT_EQ(ListOf(A->GetNationalRegions()), (std::vector<int32_t>{0, 1}));
}

// A failure half-way is reported as an error and leaves the regions listed
// so far; the game goes on.
TEST_F(NationalRegionsTest, FailureKeepsWhatWasBuiltAndIsLoggedAsError) {
  BuildRow(4);
  AddArdenia();
  A->BaseNationalRegions.Add(3);
  MakeCapital(*A, 0);
  Penetrated(*A, 1, 100);
  Penetrated(*A, 2, 100);
  // Marking region 2's colonial status asks the colonial module, which fails.
  MapLinks.ColonialAreaCapital = [](int32_t region) -> int32_t {
    if (region == 2) throw std::runtime_error("colonial area table damaged");
    return -1;
  };
  A->CalcNationalRgns();
  EXPECT_EQ(ListOf(A->NationalRegions), (std::vector<int32_t>{3, 0}));
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.CalcNationalRgns", "Exception caught:",
                               "colonial area table damaged", "Temp Adds", A->GetFactionName()}),
            1);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]", "TFaction.CalcNationalRgns"}), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

// ---- Claimed regions ----

TEST_F(NationalRegionsTest, ClaimsJoinBaseDeJureAndLoyalRegionsButNoNationalOne) {
  BuildRow(8);
  AddArdenia();
  MakeCapital(*A, 0);
  A->BaseClaimedRegions.ReadFrmStr("6|0", true);
  A->DeJureRegions.ReadFrmStr("5|6", true);
  Record(*A, 3).Loyalty = 25;  // at the threshold
  Record(*A, 4).Loyalty = 24;  // one below
  Record(*A, 7).Loyalty = 60;
  EXPECT_EQ(ListOf(A->GetClaimedRegions()), (std::vector<int32_t>{6, 5, 3, 7}));

  natMinPercClaimed = 24;
  A->CalcClaimedRgns();
  EXPECT_EQ(ListOf(A->ClaimedRegions), (std::vector<int32_t>{6, 5, 3, 4, 7}));
}

// Map: land 0-1-2-3 in a row, sea 4 linked to 1.
TEST_F(NationalRegionsTest, ExtendedClaimsAddLandAroundLegitimateRegions) {
  BuildWorld(5, {{0, 1}, {1, 2}, {2, 3}, {1, 4}}, {4});
  AddArdenia();
  A->LegitRegions.Add(1);
  A->CalcClaimedRgns();
  EXPECT_EQ(A->ClaimedRegions.Count(), 0);
  rulUIExtClaims = 1;
  A->CalcClaimedRgns();
  EXPECT_EQ(ListOf(A->ClaimedRegions), (std::vector<int32_t>{0, 2}));
}

TEST_F(NationalRegionsTest, SimpleLoyaltyClaimsFollowEthnicSharesAndObjectives) {
  BuildRow(6);
  AddArdenia();
  rulSimpleLoyalty = true;
  MakeCapital(*A, 0);
  Common(1).Ethnics.Add(Home, 25);  // at the threshold
  Common(2).Ethnics.Add(Home, 24);  // one below
  Common(3).Ethnics.Add(Other, 90);
  A->Objectives.Add(3, 10);
  Record(*A, 4).Loyalty = 100;  // loyalty does not count under this rule
  EXPECT_EQ(A->GetNationalRegions().Count(), 0);
  EXPECT_EQ(ListOf(A->GetClaimedRegions()), (std::vector<int32_t>{1, 3}));
}

// ---- Capitals ----

TEST_F(NationalRegionsTest, CapitalCoefficientsFollowTheDefinitionsLimit) {
  struct Case {
    int32_t MaxCapitals;
    std::vector<int32_t> Expected;  // region UIDs after setting 1 then 2
  };
  for (const Case& c : {Case{0, {}}, Case{1, {2}}, Case{2, {1, 2}}}) {
    BuildRow(3);
    AddArdenia();
    A->GetFactionDef()->MaxCapitalNb = c.MaxCapitals;
    A->SetCapitalCoeff(1, 5);
    A->SetCapitalCoeff(2, 3);
    EXPECT_EQ(ListOf(A->CapitalRegions.Keys()), c.Expected) << c.MaxCapitals;
  }
  A->SetCapitalCoeff(1, 0);
  EXPECT_EQ(ListOf(A->CapitalRegions.Keys()), (std::vector<int32_t>{2})) << "a coefficient below 1 removes";
  A->GetFactionDef()->MaxCapitalNb = 1;
  A->SetCapitalCoeff(2, 0);
  EXPECT_EQ(A->CapitalRegions.Count(), 0) << "removing never needs clearing";
  EXPECT_FALSE(A->HasCapitalIn(TIntList()));
}

TEST_F(NationalRegionsTest, CapitalIsTheFirstStrictlyHighestEntryThatQualifies) {
  BuildRow(4);
  AddArdenia();
  A->CapitalRegions.Add(2, 5);
  A->CapitalRegions.Add(1, 5);
  A->CapitalRegions.Add(3, 4);
  int32_t coeff = 0;
  TRegion* capital = A->FindCapitalRegion(coeff, false, false);
  ASSERT_NE(capital, nullptr);
  EXPECT_EQ(capital->UID, 2) << "equal coefficients: the first wins";
  EXPECT_EQ(coeff, 5);
  A->CapitalRegions.SetValue(3, 6, false, false);
  EXPECT_EQ(A->GetCapitalRegion(false, false)->UID, 3);
  EXPECT_EQ(A->GetCapitalCity(true, false), nullptr) << "no capital has a city";
  EXPECT_TRUE(A->IsCapitalRegion(1));
  EXPECT_FALSE(A->IsCapitalRegion(0));
  TIntList list;
  list.Add(0);
  EXPECT_FALSE(A->HasCapitalIn(list));
  list.Add(1);
  EXPECT_TRUE(A->HasCapitalIn(list));
  A->CapitalRegions.Clear();
  EXPECT_EQ(A->FindCapitalRegion(coeff, false, false), nullptr);
  EXPECT_EQ(coeff, 0);
}

// ---- Display ----

TEST_F(NationalRegionsTest, RegionsAreShownUnderTheirOverrideAndTheAnswerIsKept) {
  BuildRow(6);
  AddArdenia();
  TFaction* volskaya = AddFaction(1);
  A->RegionDisplayOverrides.Add(1, 1);   // a definition in the game
  A->RegionDisplayOverrides.Add(2, 2);   // a definition with no faction in the game
  A->RegionDisplayOverrides.Add(3, 0);   // its own definition
  A->RegionDisplayOverrides.Add(4, -1);  // no definition
  A->RegionDisplayOverrides.Add(5, 99);  // beyond the table
  struct Case {
    int32_t Region;
    TFaction* Faction;
    int32_t DefUID;  // -1: the result is a faction
  };
  for (const Case& c : {Case{0, A, -1}, Case{1, volskaya, -1}, Case{2, nullptr, 2}, Case{3, A, -1}, Case{4, A, -1},
                        Case{5, A, -1}}) {
    const TFaction::TRegionDisplay shown = A->GetRegionDisplayFaction(c.Region);
    EXPECT_EQ(shown.Faction, c.Faction) << c.Region;
    EXPECT_EQ(shown.Def ? shown.Def->UID : -1, c.DefUID) << c.Region;
  }

  A->RegionDisplayOverrides.Clear();
  EXPECT_EQ(A->GetRegionDisplayFaction(1).Faction, volskaya) << "the first answer is kept";
  EXPECT_EQ(A->GetRegionDisplayFaction(2).Def, FactionDefs->Get(2));
  A->RegionDisplayCache.clear();
  EXPECT_EQ(A->GetRegionDisplayFaction(1).Faction, A);
  EXPECT_EQ(A->GetRegionDisplayFaction(2).Faction, A);
}

}  // namespace
}  // namespace tolk::testing
