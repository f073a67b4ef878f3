// Tests of the script actions that set a faction's game-actor pool entries and pay an option's cost, on the demo
// game's factions and assets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/text_builders.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "game_conditions_fixture.h"
#include "script/script_engine.h"

namespace tolk {
namespace {

// The actor UID as a number, for reading the pool back; the script lines below write the same
// actor as the text "5001". It lies inside the 5000 to 9999 range the actions accept.
constexpr int32_t Recruits = 5001;

// Each test hands an action the pieces of a script line, already split, then checks three things:
// the returned count of errors, the pool or money of Ardenia, and the text left in Engine->Report.
// The actions work on Engine->SelFaction, which the tests expect to be Ardenia at the start. A
// test that sets it to null must put it back before a line that should succeed.
class ActorPoolActionsTest : public testing::GameConditionsTest {
 protected:
  // The entry of the UID and sub-type as the option windows read it.
  TActorPoolRec Entry(int32_t uid, const std::string& subType = "NULL") const {
    // The result of the lookup is not passed on, so a test that must know whether an entry exists
    // asks EntriesOf instead of reading fields here.
    TActorPoolRec pool;
    Ardenia->GetActorPoolRec(uid, subType, pool);
    return pool;
  }
  // Counts the entries of the UID across its sub-types: with one entry under "NULL" and one under
  // "B" the answer is 2.
  int32_t EntriesOf(int32_t uid) const {
    TIntList indexes;
    Ardenia->GetActorPoolIndexes(uid, indexes, true);
    return indexes.Count();
  }
  // Formats a cost of money alone with CostToText, so the expected report lines follow that
  // formatter instead of repeating its layout.
  static std::string MoneyText(int32_t amount) {
    TAssetsRec cost;
    cost.Money = amount;
    return CostToText(cost, false);
  }
  // Shows the stock at the moment of the call. The payment reports give the assets left after
  // paying, so this must be called after PayOption, never before it.
  std::string StockText() {
    TAssetsRec stock;
    AssetsListToRec(Ardenia->GetResources(), stock);
    return CostToText(stock, false);
  }
  // The report lines without their "Line N:" heads.
  std::vector<std::string> TakeReport() {
    // Empties the report as well as returning it, so a second call in the same test gives only the
    // lines written since the first.
    std::vector<std::string> lines;
    // The cut is made at the first ": " only, which ends the head; later colons such as the one in
    // "SubType:" stay in the text.
    for (const std::string& line : Engine->Report) lines.push_back(line.substr(line.find(": ") + 2));
    Engine->Report.clear();
    return lines;
  }
  // An entry of the first actor costing money, set as a script would.
  void OfferRecruits(int32_t money, const std::string& subType = "NULL") {
    // MaxUse has to be on the line, since a line without it deletes the entry. A failed ASSERT in
    // this helper leaves the helper only, and the calling test runs on.
    ASSERT_EQ(Engine->ChangeActorPool(
                  {"5001", "SubType", subType, "MaxUse", "1", "Money", std::to_string(money), "Title", "Recruit"}),
              0);
    // Drops the line that this setup wrote, so that tests comparing the whole report see only what
    // their own action added.
    Engine->Report.clear();
  }
};

// ---- SetActorPool ----

TEST_F(ActorPoolActionsTest, SettingAnEntryCreatesItWithTheDefaultsOfWhatItDoesNotName) {
  // The test proves creation, so the demo game must not already offer this actor.
  ASSERT_EQ(EntriesOf(Recruits), 0);
  EXPECT_EQ(Engine->ChangeActorPool({"5001", "MaxUse", "2", "Money", "50", "Title", "Recruit"}), 0);
  TActorPoolRec pool = Entry(Recruits);
  EXPECT_EQ(EntriesOf(Recruits), 1);
  EXPECT_EQ(pool.MaxUse, 2);
  EXPECT_EQ(pool.MaxChoices, 1);
  EXPECT_EQ(pool.ResetFreq, 0);
  EXPECT_EQ(pool.Cost.Money, 50);
  EXPECT_EQ(pool.Title, "Recruit");
  EXPECT_EQ(pool.SubType, "NULL");
  // Expected and actual lines both use CostToText, so a formatter that dropped the amount would
  // still match itself. This check makes sure the 50 really shows.
  ASSERT_NE(MoneyText(50).find("50"), std::string::npos);
  // The UID stands twice in the line, and an ImageID that was not given still takes its place as
  // an empty piece.
  EXPECT_EQ(TakeReport(), std::vector<std::string>{
                              Values({"SetActorPool", Ardenia->GetFactionName(), "New Actor settings for Actor Type",
                                      "5001", "5001", "SubType:", "NULL", "are", "MaxUse:", "2", "MaxChoices:", "1",
                                      "ResetFreq:", "0", "ImageID", "", "Cost:", MoneyText(50)})});
  // A second line replaces the whole entry: what it does not name is back at its default.
  EXPECT_EQ(Engine->ChangeActorPool({"5001", "MaxUse", "1", "ImageID", "Drum"}), 0);
  pool = Entry(Recruits);
  EXPECT_EQ(EntriesOf(Recruits), 1);
  EXPECT_EQ(pool.MaxUse, 1);
  EXPECT_EQ(pool.Cost.Money, 0);
  EXPECT_EQ(pool.Title, "");
  EXPECT_EQ(pool.ImageID, "Drum");
  // The UID alone deletes the first entry, and says so also when there is none left.
  TakeReport();
  EXPECT_EQ(Engine->ChangeActorPool({"5001"}), 0);
  EXPECT_EQ(EntriesOf(Recruits), 0);
  // A MaxUse of 0 deletes just as a missing one does, whatever else the line names: the money of 9
  // creates no entry.
  EXPECT_EQ(Engine->ChangeActorPool({"5001", "MaxUse", "0", "Money", "9"}), 0);
  EXPECT_EQ(EntriesOf(Recruits), 0);
  const std::string deleted = Values(
      {"SetActorPool", Ardenia->GetFactionName(), "Actor Type:", "5001", "SubType:", "NULL", "has been deleted"});
  // The first line is from the real deletion and the second from the one that found nothing; the
  // two texts are the same and neither call counts an error.
  EXPECT_EQ(TakeReport(), (std::vector<std::string>{deleted, deleted}));
}

// An entry is identified by UID and sub-type together. The "NULL" entry costing 50 stands as the
// witness here: it must come through the creation, replacement and deletion of "B" unchanged.
TEST_F(ActorPoolActionsTest, ASubTypeTouchesOnlyItsOwnEntry) {
  OfferRecruits(50);
  EXPECT_EQ(Engine->ChangeActorPool({"5001", "SubType", "B", "MaxUse", "1", "Money", "20"}), 0);
  EXPECT_EQ(EntriesOf(Recruits), 2);
  EXPECT_EQ(Entry(Recruits).Cost.Money, 50);
  EXPECT_EQ(Entry(Recruits, "B").Cost.Money, 20);
  // The same UID and sub-type again replace the entry in place, so the count stays at 2 while the
  // price goes from 20 to 25.
  EXPECT_EQ(Engine->ChangeActorPool({"5001", "SubType", "B", "MaxUse", "3", "Money", "25"}), 0);
  EXPECT_EQ(EntriesOf(Recruits), 2);
  EXPECT_EQ(Entry(Recruits, "B").MaxUse, 3);
  EXPECT_EQ(Entry(Recruits, "B").Cost.Money, 25);
  // SubType only says which entry is meant. With no MaxUse beside it the line is a deletion, and
  // it removes "B" rather than the first entry.
  EXPECT_EQ(Engine->ChangeActorPool({"5001", "SubType", "B"}), 0);
  EXPECT_EQ(EntriesOf(Recruits), 1);
  EXPECT_EQ(Entry(Recruits).Cost.Money, 50);
  EXPECT_EQ(TakeReport().back(), Values({"SetActorPool", Ardenia->GetFactionName(), "Actor Type:", "5001",
                                         "SubType:", "B", "has been deleted"}));
}

// Keys are matched in any case and with blanks around them ignored. Several names share one
// counter, as VP, Prestige and VPTotal do, so a new alias belongs in this table next to its
// counter.
TEST_F(ActorPoolActionsTest, EveryCostKeyWritesItsCounter) {
  const struct {
    const char* key;
    AssetCounter counter;
  } cases[] = {
      {"Money", acMoney},
      {"CAPITAL", acCapital},
      {"steel", acSteel},
      {"Coal", acCoal},
      {"Good", acGoods},
      {"Goods", acGoods},
      {"Mineral", acMinerals},
      {"Rare", acRare},
      {"Oil", acOil},
      {"Inflation", acInflation},
      {"PriceInc", acInflation},
      {"Diplomat", acDiplomats},
      {"Morale", acMorale},
      {"VP", acVictoryPoints},
      {"Prestige", acVictoryPoints},
      {"VPTotal", acVictoryPoints},
      {"Conscript", acConscripts},
      {"WarSupply", acWarSupply},
      {"WSU", acWarSupply},
      {"RailPool", acRailPool},
      {"RiverPool", acRiverPool},
      {"EngagementPts", acEngagementPts},
      {"EP", acEngagementPts},
      {"ForeignEntry", acForeignEntry},
      {"  money ", acMoney},
  };
  // All cases reuse actor 5002. This works because each line replaces the whole entry: after
  // "Money" wrote 7, the "CAPITAL" line must leave money at 0 again.
  for (const auto& c : cases) {
    EXPECT_EQ(Engine->ChangeActorPool({"5002", "MaxUse", "1", c.key, "7"}), 0) << c.key;
    const TActorPoolRec pool = Entry(5002);
    // Goes through every counter and not just the expected one, so a key that also wrote into a
    // second counter would be caught.
    for (int counter = 0; counter < AssetCounterCount; ++counter)
      EXPECT_EQ(pool.Cost.At(counter), counter == c.counter ? 7 : 0) << c.key << " counter " << counter;
  }
}

// VP and Prestige name the same counter, so the pairs 3 and 8 end as 8, neither the first value
// nor the sum of 11. The unknown key "Nonsense" is passed over with its value and adds no error.
TEST_F(ActorPoolActionsTest, SettingsAndTextsAreStoredAsWrittenAndTheLaterPairWins) {
  EXPECT_EQ(Engine->ChangeActorPool({"5003",  "MaxUse",    "4",      "MaxChoices",  "2",       "ResetFreq",
                                     "6",     "Param1",    "11",     "Param2",      "12",      "Param3",
                                     "word",  "SParam1",   " a b ",  "TextChoice4", "Left",    "ToolChoice2",
                                     "Right", "MsgString", "strMsg", "ToolString",  "strTool", "Nonsense",
                                     "5",     "VP",        "3",      "Prestige",    "8"}),
            0);
  const TActorPoolRec pool = Entry(5003);
  EXPECT_EQ(pool.MaxUse, 4);
  EXPECT_EQ(pool.MaxChoices, 2);
  EXPECT_EQ(pool.ResetFreq, 6);
  EXPECT_EQ(pool.Param1, 11);
  EXPECT_EQ(pool.Param2, 12);
  EXPECT_EQ(pool.Param3, 0) << "a word where a number is expected reads 0";
  EXPECT_EQ(pool.TextChoice4, "Left");
  EXPECT_EQ(pool.ToolChoice2, "Right");
  EXPECT_EQ(pool.MsgString, "strMsg");
  EXPECT_EQ(pool.ToolString, "strTool");
  EXPECT_EQ(pool.Cost.VictoryPoints, 8);
  // The stored text keeps its blanks; the reader hands it out trimmed.
  TActorPoolRec stored;
  // Takes the last value of the list, which is the 5003 entry because it was the latest one added.
  TFaction::StrToActorPool(Ardenia->ActorPools.Values().back(), stored);
  EXPECT_EQ(stored.SParam1, " a b ");
}

TEST_F(ActorPoolActionsTest, SettingRefusesBadLinesAndKeepsThePool) {
  // Counted before the recruits are offered, which is why the checks below expect one more than
  // this even when the line is refused.
  const int32_t before = Ardenia->ActorPools.Count();
  OfferRecruits(50);
  const std::string syntax =
      "=> SetActorPool, Specify an ActorUID and then a paired data (eg: an asset identifier and a value). Valid "
      "identifiers are: MaxUse, MaxChoices, ResetFreq, Title, ImageID, MsgString, Money, Conscript, WarSupply, Morale, "
      "VP, TextChoice(1 to 4), ToolChoice(1 to 4), Param(1 to 3), SParam (1 to 3), SubType";
  // The cases cover no pieces, a key without its value, no faction, and UIDs outside the range.
  // 4999 and 10000 are the nearest values on either side of it. A word in place of the UID reads
  // as 0, so "Recruits" is refused as actor 0.
  const struct {
    TScriptParams params;
    bool faction;
    std::vector<std::string> line;
  } cases[] = {
      {{}, true, {syntax}},
      {{"5001", "MaxUse"}, true, {syntax}},
      {{"5001", "MaxUse", "1"}, false, {"=> SetActorPool command, no faction selected"}},
      {{"4999", "MaxUse", "1"}, true, {"=> SetActorPool command, Erroneous Actor UID", "4999"}},
      {{"10000", "MaxUse", "1"}, true, {"=> SetActorPool command, Erroneous Actor UID", "10000"}},
      {{"Recruits", "MaxUse", "1"}, true, {"=> SetActorPool command, Erroneous Actor UID", "0"}},
  };
  // A refused line returns 1 and writes one report line. The entry count and the price of 50
  // together show that it neither added an entry nor touched the existing one.
  for (const auto& c : cases) {
    Engine->SelFaction = c.faction ? Ardenia : nullptr;
    EXPECT_EQ(Engine->ChangeActorPool(c.params), 1) << c.line[0];
    EXPECT_EQ(TakeReport(), std::vector<std::string>{Values(c.line)});
    EXPECT_EQ(Ardenia->ActorPools.Count(), before + 1);
    EXPECT_EQ(Entry(Recruits).Cost.Money, 50);
  }
  // The ends of the range are game actors.
  Engine->SelFaction = Ardenia;
  EXPECT_EQ(Engine->ChangeActorPool({"5000", "MaxUse", "1"}), 0);
  EXPECT_EQ(Engine->ChangeActorPool({"9999", "MaxUse", "1"}), 0);
  // The recruits, 5000 and 9999 make three entries more than at the start.
  EXPECT_EQ(Ardenia->ActorPools.Count(), before + 3);
}

// ---- PayOption ----

TEST_F(ActorPoolActionsTest, AnOptionIsPaidWhenTheFactionCanCoverItAndOnlyThen) {
  // With a price of 50, a stock of 80 leaves 30, a stock of exactly 50 is enough and leaves 0, and
  // 49 is refused and stays 49. ForceSpend changes nothing when the stock covers the price.
  OfferRecruits(50);
  const struct {
    int32_t money;
    TScriptParams params;
    int32_t left;
    const char* verb;
  } cases[] = {
      {80, {"5001"}, 30, "was paid by faction"},
      {50, {"5001", "NULL"}, 0, "was paid by faction"},
      {49, {"5001"}, 49, "was NOT paid by faction"},
      {49, {"5001", "NULL"}, 49, "was NOT paid by faction"},
      {80, {"5001", "NULL", "ForceSpend"}, 30, "was paid by faction"},
  };
  for (const auto& c : cases) {
    // Each case sets its own stock, but all share one entry. Paying does not use the entry up: its
    // MaxUse is 1 and yet several cases in a row are paid.
    Ardenia->SetMoney(c.money);
    Engine->Report.clear();
    // A refusal for lack of money is a normal outcome and returns 0; only the report tells it from
    // a payment.
    EXPECT_EQ(Engine->PayOption(c.params), 0) << c.money;
    EXPECT_EQ(Ardenia->GetMoney(), c.left) << c.money;
    EXPECT_EQ(TakeReport(),
              std::vector<std::string>{
                  Values({"PayOption :", "Recruit", c.verb, std::to_string(Ardenia->UID), Ardenia->GetFactionName(),
                          "Faction assets are:", StockText(), "Option costs are:", MoneyText(50)})})
        << c.money;
  }
}

// A forced payment takes what there is: with 30 in stock and a price of 50, the money falls to 0
// and the report adds "Really paid:" with 30.
TEST_F(ActorPoolActionsTest, AForcedPaymentSaysWhatWasReallyTaken) {
  OfferRecruits(50);
  Ardenia->SetMoney(30);
  EXPECT_EQ(Engine->PayOption({"5001", "NULL", "ForceSpend"}), 0);
  EXPECT_EQ(Ardenia->GetMoney(), 0) << "a stock never goes below nothing";
  // The option's price is not what the faction spent: the report gives both.
  EXPECT_EQ(TakeReport(),
            std::vector<std::string>{
                Values({"PayOption :", "Recruit", "was paid partially (ForceSpent ON) by faction",
                        std::to_string(Ardenia->UID), Ardenia->GetFactionName(), "Faction assets are:", StockText(),
                        "Option costs are:", MoneyText(50), "Really paid:", MoneyText(30)})});
  // A forced payment the faction could cover takes the price as any other.
  Ardenia->SetMoney(70);
  // The flag is recognised in any case and with blanks around it. Since 70 covers 50, the full
  // price is taken and 20 is left.
  EXPECT_EQ(Engine->PayOption({"5001", "NULL", " forcespend "}), 0);
  EXPECT_EQ(Ardenia->GetMoney(), 20);
  EXPECT_EQ(TakeReport().back().find("Really paid"), std::string::npos);
}

// The two prices differ so that the money shows which entry was found: 100 becomes 80 through "B",
// but would become 50 through the "NULL" entry.
TEST_F(ActorPoolActionsTest, PaymentFindsTheEntryOfItsSubType) {
  OfferRecruits(50);
  OfferRecruits(20, "B");
  Ardenia->SetMoney(100);
  EXPECT_EQ(Engine->PayOption({"5001", "B"}), 0);
  EXPECT_EQ(Ardenia->GetMoney(), 80);
  // A sub-type without an entry is a warning only, and nothing is paid.
  EXPECT_EQ(Engine->PayOption({"5001", "C"}), 0);
  EXPECT_EQ(Ardenia->GetMoney(), 80);
  EXPECT_EQ(TakeReport().back(), Values({"[WARNING] PayOption: Actor Pool not found or is a zero cost actor, so "
                                         "suspicious."}));
}

// The return value counts errors alone; lines marked [WARNING] do not add to it. An error does not
// always end the action either, so the expected lines are listed in full and in order.
TEST_F(ActorPoolActionsTest, PaymentErrorsAreCountedAndSomeGoOn) {
  OfferRecruits(50);
  Ardenia->SetMoney(100);
  const std::string syntax = "=> PayOption, syntax is: PayOption = <GameActorUID> [;<SubType>] [;ForceSpend]";
  const std::string warning = "[WARNING] PayOption: Actor Pool not found or is a zero cost actor, so suspicious.";
  const std::string range = "=> PayOption: Erroneous value for the Actor UID, the correct range is";
  const std::string alias = "if you get a 0, then the alias can be incorrect.";
  // An empty line stops at the syntax error, so a missing faction is not reported as well. Four
  // pieces do not stop it, so without a faction both errors count and the result is 2. A UID
  // outside the range is one error, after which the lookup still runs, finds nothing and adds the
  // warning.
  const struct {
    TScriptParams params;
    bool faction;
    int32_t errors;
    int32_t money;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, true, 1, 100, {Values({syntax})}},
      {{"5001"}, false, 1, 100, {Values({"=> PayOption: No faction selected"})}},
      {{}, false, 1, 100, {Values({syntax})}},
      {{"5001", "NULL", "x", "y"}, false, 2, 100, {Values({syntax}), Values({"=> PayOption: No faction selected"})}},
      {{"12"},
       true,
       1,
       100,
       {Values({range, "5000", "to", "9999", "and the parameter was:", "12", alias}), Values({warning})}},
      {{"Recruit"},
       true,
       1,
       100,
       {Values({range, "5000", "to", "9999", "and the parameter was:", "0", alias}), Values({warning})}},
      {{"10000"},
       true,
       1,
       100,
       {Values({range, "5000", "to", "9999", "and the parameter was:", "10000", alias}), Values({warning})}},
      {{"5002"}, true, 0, 100, {Values({warning})}},
  };
  // The stock is set once, before the loop, so a case that wrongly paid would also upset the cases
  // after it.
  for (const auto& c : cases) {
    Engine->SelFaction = c.faction ? Ardenia : nullptr;
    EXPECT_EQ(Engine->PayOption(c.params), c.errors) << c.lines[0];
    EXPECT_EQ(Ardenia->GetMoney(), c.money);
    EXPECT_EQ(TakeReport(), c.lines);
  }
  // Four pieces are a syntax error, and the option is paid all the same.
  Engine->SelFaction = Ardenia;
  EXPECT_EQ(Engine->PayOption({"5001", "NULL", "ForceSpend", "x"}), 1);
  EXPECT_EQ(Ardenia->GetMoney(), 50);
  // A free entry is suspicious and costs nothing.
  EXPECT_EQ(Engine->ChangeActorPool({"5004", "MaxUse", "1", "Title", "Free"}), 0);
  // An entry without a cost gets the same warning as an entry that does not exist, so the text
  // alone does not tell the two apart.
  EXPECT_EQ(Engine->PayOption({"5004"}), 0);
  EXPECT_EQ(TakeReport().back(), Values({warning}));
}

// Runs the same actions through Parse, from script text to report, instead of calling them with
// ready pieces.
TEST_F(ActorPoolActionsTest, AnEventScriptOffersAndPaysAnOption) {
  Ardenia->SetMoney(100);
  // These names are shared state outside the engine; they are pointed into the scratch folder
  // before Parse is called.
  ScriptReportBase = Scratch.Root + "Scripts\\ScriptReport";
  ScriptPreParseFile = Scratch.Root + "Scripts\\ScriptPreParse.txt";
  ScriptPostParseFile = Scratch.Root + "Scripts\\ScriptPostParse.txt";
  Engine->CurrentEvent.clear();
  Engine->InConditions = false;
  // No faction is selected beforehand, so the lines below work only if the script's own
  // SelectFaction line took effect.
  Engine->SelFaction = nullptr;
  Engine->ScriptLines = {
      "StartEvent = Levy|1|0|NULL|NULL|NULL|NULL",
      "Actions",
      "SelectFaction = ARD",
      "SetActorPool = 5001; MaxUse; 2; Money; 60; Title; Levy",
      "ChangeActorPool = 5005;MaxUse",  // one error
      "PayOption = 5001",
      "PayOption = 5001",
      "PayOption = 5001;NULL;ForceSpend",
      "EndEvent",
  };
  // Parse returns the errors of the whole script. The refused second payment is not one of them,
  // so the key without a value is the only error.
  EXPECT_EQ(Engine->Parse(ScriptReportBase), 1);
  EXPECT_EQ(Entry(Recruits).Title, "Levy");
  EXPECT_EQ(Entry(Recruits).Cost.Money, 60);
  // 100 less 60 leaves 40; the second payment is refused because 40 is below 60; the forced one
  // then takes the 40.
  EXPECT_EQ(Ardenia->GetMoney(), 0) << "paid once, refused once, then forced";
  // The forced payment does not count here, because its text reads "was paid partially" and so
  // lacks this phrase.
  EXPECT_EQ(LinesWith("was paid by faction"), 1);
  EXPECT_EQ(LinesWith("was NOT paid by faction"), 1);
  EXPECT_EQ(LinesWith("Really paid: " + MoneyText(40)), 1);
}

}  // namespace
}  // namespace tolk
