// Tests of the script actions on a faction's sales and purchases in a trade area and on its intrinsic production
// coefficients and discovery percentages, on the demo scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "definitions/merchandise.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "factions/trade_entries.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// The tests pass these same numbers as text in the script parameters ("3", "4", "5"), so a change
// here must be made in those strings and in the expected report lines too.
constexpr int32_t KamenskUplands = 3;
constexpr int32_t Goods = 4;
constexpr int32_t Minerals = 5;

// Most tests call an action handler of Engine directly with its split parameters, then check three
// things: the returned number of errors, the entry left on the faction, and the report line.
class FactionTradeActionsTest : public ScriptWorldTest {
 protected:
  void SetUp() override {
    ScriptWorldTest::SetUp();
    // Both constants are used as indexes into scenario data. A smaller scenario stops here instead
    // of failing later with area or resource errors.
    ASSERT_GT(Areas->Count(), KamenskUplands);
    ASSERT_GT(GameMerchandises()->Count(), Minerals);
    // The coefficient actions are refused under mode 1, so each test starts at 2. A test that
    // changes the mode has to set it back before it runs further actions.
    rulEconomyMode = 2;
    // The tests read a missing entry as "not created" or "removed", which means something only if
    // the demo scenario has no such entry to begin with.
    ASSERT_EQ(Ard->FindSale(Minerals, KamenskUplands), nullptr);
    ASSERT_EQ(Ard->FindPurchase(Minerals, KamenskUplands), nullptr);
  }

  std::string ArdName() const { return Ard->GetFactionName(); }
  static std::string Text(const std::string& values) { return "Line 0:  " + values; }
};

// ---- Sales and purchases ----

TEST_F(FactionTradeActionsTest, ASaleIsCreatedAtTheDefaultPriceAndTakenBackToNothing) {
  // The price is read from the module, not written as a number, so the test still holds when the
  // scenario's prices change.
  const TEcoModule* module = GameEcoModule();
  ASSERT_NE(module, nullptr);
  const int32_t defaultPrice = module->GetMerchandisePrice(Minerals);
  // The leading spaces must be accepted, and a price of -1 asks for the default price. The return
  // value counts errors, so 0 means the line was carried out.
  EXPECT_EQ(Engine->ChangeSellTransaction({"3", " 5", " 10", " -1"}), 0);
  const TEcoResourceInfos* sale = Ard->FindSale(Minerals, KamenskUplands);
  ASSERT_NE(sale, nullptr);
  EXPECT_EQ(sale->Quantity, 10);
  EXPECT_EQ(sale->Price, defaultPrice);
  EXPECT_EQ(Last(), Text("ChangeSellTransaction This resource: Minerals is sold by " + ArdName() +
                         " in 3 Kamensk Uplands with this amount: 10 and Price: " + std::to_string(defaultPrice)));
  // More of it keeps the first price: a price is only given to a new entry.
  EXPECT_EQ(Engine->ChangeSellTransaction({"3", "5", "4", "40"}), 0);
  // 10 + 4 = 14, while the 40 given as the new price is ignored.
  EXPECT_EQ(Ard->FindSale(Minerals, KamenskUplands)->Quantity, 14);
  EXPECT_EQ(Ard->FindSale(Minerals, KamenskUplands)->Price, defaultPrice);
  // 14 - 14 = 0, and an entry that reaches 0 is removed, so the lookup gives null and not an entry
  // with quantity 0.
  EXPECT_EQ(Engine->ChangeSellTransaction({"3", "5", "-14", "40"}), 0);
  EXPECT_EQ(Ard->FindSale(Minerals, KamenskUplands), nullptr);
  EXPECT_EQ(Last(), Text("ChangeSellTransaction This resource: Minerals is not sold anymore by " + ArdName() +
                         " in 3 Kamensk Uplands"));
}

TEST_F(FactionTradeActionsTest, APurchaseIsOnlyAddedForAQuantityAboveNothing) {
  // An amount of 0 with no entry present is no error. Nothing is created, and the report still
  // uses the "not bought anymore" wording.
  EXPECT_EQ(Engine->ChangeBuyTransaction({"3", "5", "0", "40"}), 0);
  EXPECT_EQ(Ard->FindPurchase(Minerals, KamenskUplands), nullptr);
  EXPECT_EQ(Last(), Text("ChangeBuyTransaction This resource: Minerals is not bought anymore by " + ArdName() +
                         " in 3 Kamensk Uplands"));
  EXPECT_EQ(Engine->ChangeBuyTransaction({"3", "5", "-3", "40"}), 0);
  EXPECT_EQ(Ard->FindPurchase(Minerals, KamenskUplands), nullptr);
  // 1 is the smallest amount that creates an entry. A price other than -1 is taken as given, hence
  // the 40 in the report.
  EXPECT_EQ(Engine->ChangeBuyTransaction({"3", "5", "1", "40"}), 0);
  ASSERT_NE(Ard->FindPurchase(Minerals, KamenskUplands), nullptr);
  EXPECT_EQ(Last(), Text("ChangeBuyTransaction This resource: Minerals is bought by " + ArdName() +
                         " in 3 Kamensk Uplands with this amount: 1 and Price: 40"));
  // Taking more than there is ends at nothing, and the entry goes.
  EXPECT_EQ(Engine->ChangeBuyTransaction({"3", "5", "-2", "40"}), 0);
  EXPECT_EQ(Ard->FindPurchase(Minerals, KamenskUplands), nullptr);
}

TEST_F(FactionTradeActionsTest, AnAmountThatIsNoNumberIsAnErrorAndRemovesNothing) {
  // This sale is the witness: if an unreadable amount were taken as 0 or as a removal, its
  // quantity of 10 would change or the entry would go.
  ASSERT_EQ(Engine->ChangeSellTransaction({"3", "5", "10", "40"}), 0);
  // These are a word, a name starting with $, a blank, and digits with a minus inside. The last
  // shows that a number at the start of the text is not enough.
  for (const char* amount : {"x", "$Unresolved", " ", "1-2"}) {
    SCOPED_TRACE(amount);
    EXPECT_EQ(Engine->ChangeSellTransaction({"3", "5", amount, "-1"}), 1);
    EXPECT_EQ(Engine->ChangeBuyTransaction({"3", "5", amount, "-1"}), 1);
    const TEcoResourceInfos* sale = Ard->FindSale(Minerals, KamenskUplands);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->Quantity, 10);
    EXPECT_EQ(Ard->FindPurchase(Minerals, KamenskUplands), nullptr);
  }
  // The buy action runs second in each pass, so the last line belongs to it and to the last amount
  // of the list.
  EXPECT_EQ(Last(), Text("=> ChangeBuyTransaction command Amount is not an integer, nothing changed: 1-2"));
}

TEST_F(FactionTradeActionsTest, TheChecksComeInTheirOrderAndEachCounts) {
  // The limits come from the scenario's counts: Count() - 1 is the last valid index and Count()
  // the first one refused, so both sides of the edge are covered.
  const std::string lastArea = std::to_string(Areas->Count() - 1);
  const std::string beyondArea = std::to_string(Areas->Count());
  const std::string lastMerch = std::to_string(GameMerchandises()->Count() - 1);
  const std::string beyondMerch = std::to_string(GameMerchandises()->Count());
  const std::string badArea =
      "=> ChangeSellTransaction command Area alias is not an integer (erroneous alias) or is not a valid area.";
  const std::string badMerch =
      "=> ChangeSellTransaction command Resource alias is not an integer (erroneous alias) or is not a valid resource.";
  // Each row gives the parameters, whether a faction is selected, and the outcome. Errors add up
  // instead of stopping at the first: five parameters with no faction give 2, and a bad area with
  // a bad resource gives 2, reported in that order.
  const struct {
    TScriptParams pieces;
    bool faction;
    int32_t errors;
    std::vector<std::string> lines;  // without the "Line 0:  " start; empty: a done line
  } cases[] = {
      {{"3", "5", "1"},
       true,
       1,
       {"=> ChangeSellTransaction command, erroneous number of params (need 4), Syntax is: ChangeSellTransaction = "
        "<AreaUID>; <ResourceUID>; <Amount>; <Price_Or-1> 3"}},
      {{"3", "5", "1", "-1", "9"},
       false,
       2,
       {"=> ChangeSellTransaction command, erroneous number of params (need 4), Syntax is: ChangeSellTransaction = "
        "<AreaUID>; <ResourceUID>; <Amount>; <Price_Or-1> 5",
        "=> ChangeSellTransaction command, no faction selected"}},
      {{"3", "5", "1", "-1"}, false, 1, {"=> ChangeSellTransaction command, no faction selected"}},
      {{lastArea, "5", "1", "-1"}, true, 0, {}},
      {{beyondArea, "5", "1", "-1"}, true, 1, {badArea}},
      {{"-1", "5", "1", "-1"}, true, 1, {badArea}},
      {{"$Area", "5", "1", "-1"}, true, 1, {badArea}},
      {{"3", lastMerch, "1", "-1"}, true, 0, {}},
      {{"3", beyondMerch, "1", "-1"}, true, 1, {badMerch}},
      {{"3", "-1", "1", "-1"}, true, 1, {badMerch}},
      {{beyondArea, beyondMerch, "1", "-1"}, true, 2, {badArea, badMerch}},
  };
  for (const auto& c : cases) {
    // The label reads the first two pieces, so each row needs at least two parameters.
    const std::string label = c.pieces[0] + ";" + c.pieces[1] + " count " + std::to_string(c.pieces.size());
    // The report is compared as a whole below, so lines of the previous row must be gone.
    Engine->Report.clear();
    Engine->SelFaction = c.faction ? Ard : nullptr;
    EXPECT_EQ(Engine->ChangeSellTransaction(c.pieces), c.errors) << label;
    // The rows that succeed name different areas and resources, so just the wording common to them
    // is searched for.
    if (c.lines.empty()) {
      ASSERT_EQ(Engine->Report.size(), 1u) << label;
      EXPECT_NE(Engine->Report[0].find(" is sold by "), std::string::npos) << label;
      continue;
    }
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(Text(line));
    EXPECT_EQ(Engine->Report, expected) << label;
  }
  // The two successful rows sell resource 5 in the last area and the last resource in area 3. This
  // check therefore needs a scenario with areas beyond 3 and resources beyond 5; otherwise one of
  // those sales would be the entry looked up here.
  EXPECT_EQ(Ard->FindSale(Minerals, KamenskUplands), nullptr) << "no failed line left a sale";
}

TEST_F(FactionTradeActionsTest, AScriptSellsAndBuysForTheFactionItSelected) {
  // SelectFaction has to come first, as the two actions after it work on the faction selected at
  // that moment.
  EXPECT_EQ(RunActions({"SelectFaction = VOL", "ChangeSellTransaction = 3; 5; 6; 30",
                        "ChangeBuyTransaction = 3; 4; 2; -1"}),
            0);
  ASSERT_NE(Vol->FindSale(Minerals, KamenskUplands), nullptr);
  EXPECT_EQ(Vol->FindSale(Minerals, KamenskUplands)->GetUnitPrice(), 30);
  ASSERT_NE(Vol->FindPurchase(Goods, KamenskUplands), nullptr);
  EXPECT_EQ(Vol->FindPurchase(Goods, KamenskUplands)->Quantity, 2);
  // Ard, the faction the direct calls act on, gets nothing: the selection in the script decides
  // whose entry is made.
  EXPECT_EQ(Ard->FindSale(Minerals, KamenskUplands), nullptr);
  const std::string sold = "Line 3:  ChangeSellTransaction This resource: Minerals is sold by " +
                           Vol->GetFactionName() + " in 3 Kamensk Uplands with this amount: 6 and Price: 30";
  EXPECT_NE(std::find(Engine->Report.begin(), Engine->Report.end(), sold), Engine->Report.end());
}

// ---- Intrinsic production and discovery ----

TEST_F(FactionTradeActionsTest, TheSelectedFactionsCoefficientAddsUp) {
  EXPECT_EQ(Engine->ChangeIntrProd({"4", " 10"}), 0);
  EXPECT_EQ(Ard->GetIntrinsicProdCoeff(Goods), 10);
  EXPECT_EQ(Last(), Text("ChangeIntrProd command (Single Faction), Resource Goods  coefficient changed to  10"));
  EXPECT_EQ(Engine->ChangeIntrProd({"4", "5"}), 0);
  EXPECT_EQ(Ard->GetIntrinsicProdCoeff(Goods), 15);
  // 10 + 5 - 14 = 1, the smallest coefficient that stays stored. The next step of -1 gives 0 and
  // deletes the entry.
  EXPECT_EQ(Engine->ChangeIntrProd({"4", "-14"}), 0);
  EXPECT_EQ(Ard->GetIntrinsicProdCoeff(Goods), 1) << "1 is the last value kept";
  EXPECT_EQ(Engine->ChangeIntrProd({"4", "-1"}), 0);
  // The key itself is checked, because a coefficient read back as 0 would not show whether the
  // entry was deleted or kept with 0.
  EXPECT_FALSE(Ard->IntrinsicProdCoeffs.HasKey(Goods));
  EXPECT_EQ(Last(), Text("ChangeIntrProd command (Single Faction), Resource Goods  coefficient changed to  0"));
  EXPECT_EQ(Engine->ChangeIntrProd({"4", "-5"}), 0);
  EXPECT_FALSE(Ard->IntrinsicProdCoeffs.HasKey(Goods)) << "an absent entry is made only for a value above 0";
}

TEST_F(FactionTradeActionsTest, ADiscoveryPercentageTakenBelowOneIsDeleted) {
  // The starting value is put straight into the store, so this test does not depend on the action
  // being able to add.
  Ard->ResDiscoveryPercs.SetValue(Goods, 30, false, true);
  // 30 - 100 would be -70, but the entry is deleted and the report shows 0, not the negative sum.
  EXPECT_EQ(Engine->ChangeResDiscovery({"4", "-100"}), 0);
  EXPECT_FALSE(Ard->ResDiscoveryPercs.HasKey(Goods));
  EXPECT_EQ(Last(), Text("ChangeResDiscovery command (Single Faction), Resource Goods  % changed to  0"));
}

TEST_F(FactionTradeActionsTest, FactionsNamedByTagAreChangedAndAnUnknownTagIsOnlyAWarning) {
  Engine->SelFaction = nullptr;
  // The tag is found in lower case and with a leading space. The unknown XYZ adds a report line
  // but no error, so the result stays 0.
  EXPECT_EQ(Engine->ChangeIntrProd({"4", "10", " vol", "XYZ"}), 0);
  EXPECT_EQ(Vol->GetIntrinsicProdCoeff(Goods), 10);
  EXPECT_EQ(Ard->GetIntrinsicProdCoeff(Goods), 0);
  // The lines follow the order of the tags, and the changed faction is named in place of "(Single
  // Faction)".
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{
                Text("ChangeIntrProd command " + Vol->GetFactionName() + " Resource Goods  coefficient changed to  10"),
                Text("=> [Warning] ChangeIntrProd command, Faction not found XYZ")}));
  // With tags the selected faction is not changed, even when one is selected.
  Engine->SelFaction = Ard;
  EXPECT_EQ(Engine->ChangeResDiscovery({"4", "7", "VOL"}), 0);
  EXPECT_EQ(Vol->GetResDiscoveryPerc(Goods), 7);
  EXPECT_EQ(Ard->GetResDiscoveryPerc(Goods), 0);
}

TEST_F(FactionTradeActionsTest, TheCoefficientChecksAllReportAndNothingChanges) {
  const std::string beyond = std::to_string(GameMerchandises()->Count());
  const std::string ruleOff = "=> ChangeIntrProd command, Rule Advanced Economy is not active. Command ignored.";
  const std::string noFaction = "=> ChangeIntrProd command, no faction selected.";
  const std::string syntax =
      "=> ChangeIntrProd command, erroneous number of params, Syntax is: ChangeIntrProd = ResAlias; Coeff<;FAC1><;FAC2> ..";
  // The checks of the rule, the faction, the number of parameters and the resource do not stop one
  // another: mode 1 with no faction and one parameter gives 3 errors. The row with VOL succeeds
  // without a selected faction, because a tag replaces the selection.
  const struct {
    int32_t mode;
    bool faction;
    TScriptParams pieces;
    int32_t errors;
    std::vector<std::string> lines;
  } cases[] = {
      {1, true, {"4", "10"}, 1, {ruleOff}},
      {1, false, {"4"}, 3, {ruleOff, noFaction, syntax}},
      {2, false, {"4", "10"}, 1, {noFaction}},
      {2, false, {"4", "10", "VOL"}, 0, {}},
      {2, true, {"4"}, 1, {syntax}},
      {2, true, {beyond, "10"}, 1, {"=> ChangeIntrProd command, invalid resource UID, found: " + beyond}},
      {2, true, {"-1", "10"}, 1, {"=> ChangeIntrProd command, invalid resource UID, found: -1"}},
      {1, true, {"x", "10"}, 2, {ruleOff, "=> ChangeIntrProd command, invalid resource UID, found: x"}},
  };
  for (const auto& c : cases) {
    const std::string label = c.pieces[0] + " mode " + std::to_string(c.mode);
    rulEconomyMode = c.mode;
    Engine->Report.clear();
    Engine->SelFaction = c.faction ? Ard : nullptr;
    EXPECT_EQ(Engine->ChangeIntrProd(c.pieces), c.errors) << label;
    if (c.errors == 0) {
      // The successful row gave Vol a coefficient of 10. It is cleared so that it does not carry
      // over into the following rows.
      Vol->IntrinsicProdCoeffs.Clear();
      continue;
    }
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(Text(line));
    EXPECT_EQ(Engine->Report, expected) << label;
    // Ard is the faction a wrongly accepted row would change, so its coefficient must still be 0
    // after each refused one.
    EXPECT_EQ(Ard->GetIntrinsicProdCoeff(Goods), 0) << label;
  }
  // The last row left mode 1 and Ard selected. With mode 2 back, the missing percentage is the one
  // error left to count.
  rulEconomyMode = 2;
  Engine->Report.clear();
  EXPECT_EQ(Engine->ChangeResDiscovery({"4"}), 1);
  EXPECT_EQ(Last(), Text("=> ChangeResDiscovery command, erroneous number of params, Syntax is: ChangeResDiscovery = "
                         "ResAlias; Perc<;FAC1><;FAC2> .."));
}

}  // namespace
}  // namespace tolk::testing
