// Tests of the script actions on the resource sites of the current region and on how many of them are known, on the
// demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/keyed_lists.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// These keys are the same numbers the script pieces carry as text, so "3" in a call means this
// entry. Both site lists use them.
constexpr int32_t SiteCoal = 3;
constexpr int32_t SiteGoods = 4;

// Works on Ardenia's capital region. The record supplies the selection and the name in the report,
// while the sites and the known sites lie in the region's common data; the tests change and read
// these lists directly around each engine call.
class ResourceSitesTest : public ScriptWorldTest {
 protected:
  void SetUp() override {
    ScriptWorldTest::SetUp();
    record_ = Ard->Regions->Fetch(Ard->CapitalRegionUID, true);
    ASSERT_NE(record_, nullptr);
    Engine->SetCurrentRegion(record_);
    // Found through the engine by the record's UID, so the test looks at the same lists the
    // actions change.
    common_ = Engine->RegionCommons()->Get(record_->UID);
    ASSERT_NE(common_, nullptr);
    // The scenario's own sites are removed, so every number in a test comes from the test itself.
    common_->ResSites.Clear();
    common_->ResDiscovered.Clear();
  }

  // The two blanks after the colon are part of the report format; the lines are compared exactly.
  std::string Text(const std::string& values) const { return "Line 0:  " + values; }
  std::string Name() const { return record_->GetName(); }

  // Both pointers refer to objects held by the game, so the fixture does not free them.
  TRegion* record_ = nullptr;
  TRegionCmn* common_ = nullptr;
};

TEST_F(ResourceSitesTest, SitesAddUpPairByPairAndAnEntryBelowOneGoes) {
  common_->ResSites.SetValue(SiteCoal, 1, false, true);
  common_->ResDiscovered.SetValue(SiteCoal, 1, false, true);
  // The pairs are applied in turn: 1 + 2 = 3, then 3 - 5 = -2, which is below 1 and removes the
  // entry. The blank in " 3" does not matter for a site number.
  EXPECT_EQ(Engine->ChgResSites({"3", "2", " 3", "-5"}), 0);
  EXPECT_FALSE(common_->ResSites.HasKey(SiteCoal));
  // One line per pair, showing the change asked for and not the resulting total.
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{Text("ChgResSites " + Name() + " Resource Site Coal changed by: 2"),
                                                       Text("ChgResSites " + Name() + " Resource Site Coal changed by: -5")}));
  EXPECT_EQ(common_->ResDiscovered.GetValue(SiteCoal), 1) << "what is known is left alone";
  // The coal entry was removed above, so adding starts again from nothing and gives 2.
  EXPECT_EQ(Engine->ChgResSites({"3", "2", "4", "1"}), 0);
  EXPECT_EQ(common_->ResSites.GetValue(SiteCoal), 2);
  EXPECT_EQ(common_->ResSites.GetValue(SiteGoods), 1);
  EXPECT_EQ(Engine->ChgResSites({"4", "0"}), 0);
  EXPECT_EQ(common_->ResSites.GetValue(SiteGoods), 1) << "adding nothing keeps the entry";
  // 5 has no entry and -2 would be its total, so none is created.
  EXPECT_EQ(Engine->ChgResSites({"5", "-2"}), 0);
  EXPECT_FALSE(common_->ResSites.HasKey(5)) << "no entry is made for a value below 1";
}

TEST_F(ResourceSitesTest, KnownSitesNeverOutnumberTheSites) {
  common_->ResSites.SetValue(SiteCoal, 4, false, true);
  common_->ResDiscovered.SetValue(SiteCoal, 1, false, true);
  // 1 + 10 would be 11, but only 4 sites exist, so 4 are known. The report still gives the 10
  // asked for, not the 3 that took effect.
  EXPECT_EQ(Engine->DiscoverResSites({"3", "10"}), 0);
  EXPECT_EQ(common_->ResDiscovered.GetValue(SiteCoal), 4);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{
                                 Text("DiscoverResSites " + Name() + " # of known Resource Site Coal changed by: 10")}));
  EXPECT_EQ(Engine->DiscoverResSites({"3", "-1"}), 0);
  EXPECT_EQ(common_->ResDiscovered.GetValue(SiteCoal), 3);
  EXPECT_EQ(Engine->DiscoverResSites({"3", "1"}), 0);
  EXPECT_EQ(common_->ResDiscovered.GetValue(SiteCoal), 4) << "every site known";
  EXPECT_EQ(Engine->DiscoverResSites({"3", "1"}), 0);
  EXPECT_EQ(common_->ResDiscovered.GetValue(SiteCoal), 4) << "one beyond the sites is capped";
  EXPECT_EQ(Engine->DiscoverResSites({"3", "-1"}), 0);
  // The two calls take 4 to 3 and then to 0, and at 0 the entry is removed instead of being kept
  // with that value.
  EXPECT_EQ(Engine->DiscoverResSites({"3", "-3"}), 0);
  EXPECT_FALSE(common_->ResDiscovered.HasKey(SiteCoal));
  // The cap is the number of sites. Goods has none here, so the cap is 0 and no entry is made.
  EXPECT_EQ(Engine->DiscoverResSites({"4", "2"}), 0);
  EXPECT_FALSE(common_->ResDiscovered.HasKey(SiteGoods)) << "no site of it, none known";
}

TEST_F(ResourceSitesTest, OneNumberRevealsEverySiteOrForgetsThemAll) {
  common_->ResSites.SetValue(SiteCoal, 4, false, true);
  common_->ResSites.SetValue(SiteGoods, 2, false, true);
  common_->ResDiscovered.SetValue(SiteCoal, 1, false, true);
  // A single number is not taken as a site: "3" reveals goods as well as coal, just as 0 and 999
  // do.
  for (const char* reveal : {"0", "3", "999"}) {
    Engine->Report.clear();
    // Forgets what the previous number revealed, so each one has to reveal the sites by itself.
    common_->ResDiscovered.Clear();
    EXPECT_EQ(Engine->DiscoverResSites({reveal}), 0) << reveal;
    EXPECT_EQ(common_->ResDiscovered.GetValue(SiteCoal), 4) << reveal;
    EXPECT_EQ(common_->ResDiscovered.GetValue(SiteGoods), 2) << reveal;
    EXPECT_EQ(Engine->Report,
              (std::vector<std::string>{Text("DiscoverResSites " + Name() + " All Resources Sites defined so far known.")}));
  }
  Engine->Report.clear();
  EXPECT_EQ(Engine->DiscoverResSites({"-999"}), 0);
  EXPECT_EQ(common_->ResDiscovered.Count(), 0);
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{Text("DiscoverResSites " + Name() + " All Resources Sites unknown.")}));
  // Forgetting touches only what is known; both sites are still there.
  EXPECT_EQ(common_->ResSites.Count(), 2);
}

TEST_F(ResourceSitesTest, TheChecksReportAndCountAndNothingChanges) {
  common_->ResSites.SetValue(SiteCoal, 4, false, true);
  const std::string chgSyntax = "=> ChgResSites: Syntax is ChgResSites = [;<Res_SiteAlias|Value>] ..";
  const std::string chgPairs = "=> ChgResSites, Specify a list of paired values: Res_SiteAlias|Value";
  const std::string chgRegion = "=> ChgResSites command, no region selected";
  const std::string discSyntax =
      "=> DiscoverResSites: Syntax is DiscoverResSites = [;<Res_SiteAlias|Value>] .. OR DiscoverResSites = -999/999";
  const std::string discPairs = "=> DiscoverResSites, Specify a list of paired values: Res_SiteAlias|Value";
  const std::string discRegion = "=> DiscoverResSites command, no region selected";
  const struct {
    bool discover;
    bool region;
    TScriptParams pieces;
    // One line per error in the order reported, so the length of the list is also the expected
    // return value.
    std::vector<std::string> lines;
  } cases[] = {
      {false, true, {}, {chgSyntax}},
      {false, false, {}, {chgSyntax, chgRegion}},
      {false, true, {"3"}, {chgPairs}},
      {false, true, {"3", "1", "4"}, {chgPairs}},
      {false, false, {"3", "1"}, {chgRegion}},
      {true, true, {}, {discSyntax}},
      {true, false, {}, {discSyntax, discRegion}},
      {true, true, {"3", "1", "4"}, {discPairs}},
      {true, false, {"3", "1", "4"}, {discPairs, discRegion}},
      {true, false, {"999"}, {discRegion}},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.discover ? "Discover " : "Chg ") + std::to_string(c.pieces.size());
    Engine->SetCurrentRegion(c.region ? record_ : nullptr);
    Engine->Report.clear();
    const int32_t errors = c.discover ? Engine->DiscoverResSites(c.pieces) : Engine->ChgResSites(c.pieces);
    EXPECT_EQ(errors, static_cast<int32_t>(c.lines.size())) << label;
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(Text(line));
    EXPECT_EQ(Engine->Report, expected) << label;
    // Even when the first pair is complete, as in "3", "1", "4", none of it is applied: coal stays
    // at 4 and nothing becomes known.
    EXPECT_EQ(common_->ResSites.GetValue(SiteCoal), 4) << label;
    EXPECT_EQ(common_->ResDiscovered.Count(), 0) << label;
  }
}

TEST_F(ResourceSitesTest, AScriptChangesTheSitesOfTheRegionItSelected) {
  // The same actions run through the parser: "|" separates a site from its value and ";" separates
  // pairs, with a blank allowed after it. The sites are added before one is discovered because
  // known sites are capped by existing ones; the other way round, coal would still have no known
  // site.
  Engine->ScriptLines = {"StartEvent = Survey|1|0|NULL|NULL|NULL|NULL", "Actions", "SelectFaction = ARD",
                          "SelectRegion = " + std::to_string(record_->UID), "ChgResSites = 3|2; 4|1",
                          "DiscoverResSites = 3|1", "EndEvent"};
  EXPECT_EQ(Engine->Parse(ScriptReportBase), 0);
  EXPECT_EQ(common_->ResSites.GetValue(SiteCoal), 2);
  EXPECT_EQ(common_->ResSites.GetValue(SiteGoods), 1);
  EXPECT_EQ(common_->ResDiscovered.GetValue(SiteCoal), 1);
}

}  // namespace
}  // namespace tolk::testing
