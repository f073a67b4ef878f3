// Tests of a faction's accessors: legacy amounts, foreign entry bounds, taxes, prisoner counters, custom names, the capital list and the river pool.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "economy_fixture.h"
#include "core/colours.h"
#include "core/file_parser.h"
#include "core/local_strings.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

using FactionAccessorsTest = AssetTest;

TEST_F(FactionAccessorsTest, AGetterMovesAPositiveLegacyAmountIntoTheStockOnce) {
  Ard->LegacyMoney = 70;
  Ard->LegacyVP = -4;  // not positive: stays where it is
  EXPECT_EQ(Ard->GetMoney(), 70);
  EXPECT_EQ(Ard->LegacyMoney, 0);
  Ard->SetMoney(20);
  EXPECT_EQ(Ard->GetMoney(), 20);
  EXPECT_EQ(Ard->GetVP(), 0);
  EXPECT_EQ(Ard->LegacyVP, -4);
}

struct ForeignEntryCase {
  const char* What;
  int32_t Setting;
  int32_t Start;
  int32_t Value;
  int32_t Expected;
};

TEST_F(FactionAccessorsTest, ForeignEntryIsClampedAndHeldOnceABoundIsReached) {
  const ForeignEntryCase cases[] = {
      {"inside the bounds", 1, 0, 50, 50},
      {"above the upper bound", 1, 0, 150, 100},
      {"below the lower bound", 0, 0, -400, -150},
      {"at the upper bound nothing changes", 1, 100, 50, 100},
      {"at the lower bound nothing changes", 2, -50, 20, -50},
      {"-9999 sets 0 even at a bound", 1, 100, -9999, 0},
      {"the wide bounds of any other setting", 7, 0, 999, 999},
  };
  for (const ForeignEntryCase& c : cases) {
    SCOPED_TRACE(c.What);
    ForeignEntry = c.Setting;
    Ard->Resources.Clear();
    if (c.Start != 0) Ard->Resources.Add(Foreign, c.Start);
    Ard->SetForeignEntry(c.Value);
    EXPECT_EQ(Ard->GetForeignEntry(), c.Expected);
  }
  ForeignEntry = 2;
  EXPECT_EQ(Ard->GetForeignEntryMin(), -50);
  EXPECT_EQ(Ard->GetForeignEntryMax(), 125);
}

TEST_F(FactionAccessorsTest, TaxesDefaultToAThirdOfTheirBaseAndIncomeTaxNeedsTotalWar) {
  RuleLinks.FactionTaxBase = [](const TFaction&, int32_t key) { return key == 0 ? 31 : 2; };
  EXPECT_EQ(Ard->GetCensusTax(), 10);  // 31 / 3, stored
  EXPECT_EQ(Ard->Taxes.GetValue(0), 10);
  EXPECT_EQ(Ard->GetCorporateTax(), 0);  // 2 / 3 = 0 is not stored
  EXPECT_FALSE(Ard->Taxes.HasKey(1));
  Ard->SetExciseTax(0);  // a missing key takes only an amount above 0
  EXPECT_FALSE(Ard->Taxes.HasKey(2));
  Ard->SetCensusTax(0);  // an existing key takes any amount
  EXPECT_EQ(Ard->GetCensusTax(), 0);
  Ard->SetIncomeTax(15);
  EXPECT_EQ(Ard->GetIncomeTax(), 0);
  RuleLinks.FactionInTotalWar = [](const TFaction&) { return true; };
  EXPECT_EQ(Ard->GetIncomeTax(), 15);
}

TEST_F(FactionAccessorsTest, PrisonerCountersByTagAndSharedOutOverAll) {
  Ard->ChangePrisoners("VOL", 30);
  Ard->ChangePrisoners("MAR", 10);
  EXPECT_EQ(Ard->GetPrisoners("XXX"), 40);
  Ard->ChangePrisoners("XXX", 10);  // 7.5 rounds to 8, 2.5 to 2
  EXPECT_EQ(Ard->GetPrisoners("VOL"), 38);
  EXPECT_EQ(Ard->GetPrisoners("MAR"), 12);
  // Last row first, each changed row moving to the end.
  EXPECT_EQ(Ard->GetPrisonersKeys(), "MAR|VOL|");
  Ard->ChangePrisoners("REB", -5);  // a new row takes even a negative change
  EXPECT_EQ(Ard->GetPrisoners("REB"), -5);
  Ard->ChangePrisoners("MAR", -12);  // down to 0: removed
  EXPECT_EQ(Ard->GetPrisonersKeys(), "VOL|REB|");
  EXPECT_EQ(Ard->GetPrisoners("MAR"), 0);
  Ard->ChangePrisoners("VOL", 1);  // a changed row moves to the end
  EXPECT_EQ(Ard->GetPrisonersKeys(), "REB|VOL|");

  TFaction* vol = AddFaction(1);
  vol->ChangePrisoners("ARD", -3);
  vol->ChangePrisoners("XXX", 50);  // a total of 0 or less shares nothing
  EXPECT_EQ(vol->GetPrisoners("ARD"), -3);
}

TEST_F(FactionAccessorsTest, TheRegionRulesSeeEveryRegionOfTheCapitalListAsACapital) {
  EXPECT_FALSE(region_rule_links::FactionHasCapital(*Ard, 5));
  Ard->CapitalRegions.Add(5, 150);
  Ard->CapitalRegions.Add(9, 0);  // listed with no coefficient: still a capital
  const struct {
    int32_t region;
    bool capital;
  } cases[] = {{5, true}, {9, true}, {7, false}, {-1, false}};
  for (const auto& c : cases) EXPECT_EQ(region_rule_links::FactionHasCapital(*Ard, c.region), c.capital) << c.region;
  // Another faction's list is its own.
  TFaction* other = AddFaction(0);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(region_rule_links::FactionHasCapital(*other, 5));
}

TEST_F(FactionAccessorsTest, CustomTextsCountOnlyWhenLongEnough) {
  TFactionDef* def = FactionDefs->Get(0);
  def->ShortName = "Ardenia";
  def->DisplayTag = "ARD";
  def->ForceName = "Army";
  Ard->TextSlots[72] = "Ard|Arde|x";  // 10 characters: ignored
  EXPECT_EQ(Ard->GetShortName(), "Ardenia");
  TFileParser::AddAlias("$FSShort", "Free State");
  Ard->TextSlots[72] = "Free Republic|FSShort|x|Free";
  EXPECT_EQ(Ard->GetShortName(), "Free State");  // made a key with "$", then resolved
  Ard->TextSlots[70] = "ARDX";
  EXPECT_EQ(Ard->GetDisplayTag(), "ARD");
  Ard->TextSlots[70] = "FSA";
  EXPECT_EQ(Ard->GetDisplayTag(), "FSA");
  EXPECT_EQ(Ard->GetCounterImage(), "Counter_FSA");
  inoFactionAutocalcImgName = true;
  EXPECT_EQ(Ard->GetCursor(), "cursor_32_FSA");
  TFileParser::AddAlias("$FSLegion", "Legion");
  Ard->TextSlots[73] = "Headquarters|$FSLegion";
  EXPECT_EQ(Ard->GetForceName(), "Legion");
}

TEST_F(FactionAccessorsTest, ACustomColourIsCachedOnceItsAlphaIsSet) {
  TFactionDef* def = FactionDefs->Get(0);
  def->Color = 0x11223344u;
  def->SecondaryColor = 0x55667788u;
  EXPECT_EQ(Ard->GetColor(), 0x11223344u);
  TFileParser::AddAlias("$FSMain", "10|20|30|255");
  TFileParser::AddAlias("$FSSecond", "1|2|3|0");
  Ard->TextSlots[74] = "FSMain|FSSecond|FSMain";
  EXPECT_EQ(Ard->GetColor(), PackColor(10, 20, 30, 255));
  EXPECT_EQ(Ard->GetSecondaryColor(), PackColor(1, 2, 3, 0));
  TFileParser::ClearAliases();
  TFileParser::AddAlias("$FSMain", "90|90|90|255");
  TFileParser::AddAlias("$FSSecond", "4|5|6|0");
  // The cached colour stays; one of alpha 0 is resolved on every call.
  EXPECT_EQ(Ard->GetColor(), PackColor(10, 20, 30, 255));
  EXPECT_EQ(Ard->GetSecondaryColor(), PackColor(4, 5, 6, 0));
}

// The river pool sums the harbours of the records that hold structures, found once and kept: after every change of
// which records hold some, of their order or of a harbour's level, it is what it would be from every record. A pool
// of no level is worked out at each asking; the others are kept until the turn clears them, as here.
using FactionPoolsTest = EconomyTest;

TEST_F(FactionPoolsTest, TheRiverPoolFollowsEveryChangeOfTheRecordsHoldingHarbours) {
  rulEconomyMode = 2;
  for (int32_t region = 0; region < RegionCount; ++region) Record(*Ard, region);
  AddStructure(*Ard, 1, CityDef, 5);
  TStructure* first = nullptr;
  TFaction* vol = AddFaction(1);
  struct Case {
    const char* What;
    std::function<void()> Make;
    int32_t Pool;
  };
  const std::vector<Case> cases = {
      {"a city and no harbour", [] {}, 0},
      {"a harbour of level 2 in the first record, which held none",
       [&] { first = &AddStructure(*Ard, 0, HarbourDef, 2); }, 2},
      {"a harbour of level 3 in the last record, which held none",
       [&] { AddStructure(*Ard, RegionCount - 1, HarbourDef, 3); }, 5},
      {"a harbour beside the city", [&] { AddStructure(*Ard, 1, HarbourDef, 1); }, 6},
      {"the first harbour raised to level 4, no record taking or letting go of one", [&] { first->Level = 4; }, 8},
      {"the other faction's harbour in its own record", [&] { AddStructure(*vol, 2, HarbourDef, 5); }, 8},
      {"the first harbour taken out of its record",
       [&] {
         Record(*Ard, 0).RemoveStruc(first);
         Commons->Update(0, 16);
       },
       4},
      {"the list in the other order",
       [&] { Ard->Regions->Sort([](const TUIDObject& a, const TUIDObject& b) { return b.UID - a.UID; }); }, 4},
      {"and in its own order again",
       [&] { Ard->Regions->Sort([](const TUIDObject& a, const TUIDObject& b) { return a.UID - b.UID; }); }, 4},
      {"the last record freed from the list",
       [&] {
         Ard->Regions->Remove(&Record(*Ard, RegionCount - 1));
         Commons->Update(RegionCount - 1, 16);
       },
       1},
      {"the harbour beside the city taken out",
       [&] {
         Record(*Ard, 1).RemoveStruc(Record(*Ard, 1).GetHarbor());
         Commons->Update(1, 16);
       },
       0},
      {"the freed record made again with a harbour of level 2",
       [&] { AddStructure(*Ard, RegionCount - 1, HarbourDef, 2); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Make();
    Ard->RiverPoolCache = 0;
    EXPECT_EQ(Ard->GetRiverPool(), c.Pool);
    EXPECT_EQ(Ard->GetRiverPool(), c.Pool) << "asked again";
  }
}

}  // namespace
}  // namespace tolk::testing
