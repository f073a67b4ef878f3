// Tests of the shared region summaries a faction's block leaves once its stacks are read and have joined their region records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "factions/game_links.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "military_fixture.h"

namespace tolk::testing {
namespace {

constexpr int32_t SummaryRegionCount = 9;

// What a region's summary holds: its stacks in their order, and each
// faction's standing record of the region.
struct TSummaryView {
  std::vector<const TGroup*> stacks;
  std::vector<const TFaction*> factions;
  std::vector<int32_t> controls;
  const TFaction* owner = nullptr;
  bool operator==(const TSummaryView&) const = default;
};

TSummaryView ViewOf(const TRegionCmn& common) {
  TSummaryView view;
  for (int32_t i = 0; i < common.Groups->Count(); ++i) view.stacks.push_back(common.Groups->Get(i));
  for (int32_t i = 0; i < common.Infos.Count(); ++i) {
    view.factions.push_back(common.Infos.Get(i)->Faction);
    view.controls.push_back(common.Infos.Get(i)->Control);
  }
  view.owner = common.Owner;
  return view;
}

// Regions 0 .. 8 and their shared summaries, rebuilt through the game links
// as in a game; all put back at the end.
class StackReadSummariesTest : public MilitaryTest {
 protected:
  StackReadSummariesTest() {
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid < SummaryRegionCount; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      RegionDefs->Add(std::move(def));
    }
    commons_ = std::make_unique<TRegionCmns>(nullptr, &Game());
    mapLinks_.GameRegionCommons = [this] { return commons_.get(); };
    map_links::SetMapLinkOverrides(&mapLinks_);
    gameLinks_.UpdateRegionCommons = [this](int32_t uid, int32_t flags) { commons_->Update(uid, flags); };
    SetFactionGameLinkOverrides(&gameLinks_);
  }
  ~StackReadSummariesTest() override {
    ResetGameFactions();
    map_links::SetMapLinkOverrides(nullptr);
    SetFactionGameLinkOverrides(nullptr);
    commons_.reset();
    ResetRegionDefs();
  }

  // A faction with stacks, many to a region, and another faction's stack
  // beside them, written and read back: the faction read.
  TFaction* ReadBackArmy() {
    TFaction* ard = AddFaction(0);
    Stack(*ard, HomeRegion, "First", {BrigadeDef});
    Stack(*ard, HillsRegion, "Second", {BrigadeDef});
    Stack(*ard, HomeRegion, "Third", {GeneralDef});
    Stack(*ard, HomeRegion, "Fourth", {BrigadeDef, BrigadeDef});
    Stack(*ard, CoastRegion, "Fleet", {SquadronDef}, NavalKind);
    Stack(*Vol, HomeRegion, "Guard", {GrenadierDef});
    TextLines lines;
    EXPECT_TRUE(ard->Serialize(lines, TFactionBlockContext{}));
    Game().RemoveFaction(ard);
    return Game().ReadFaction(lines, TFactionBlockContext{});
  }

  std::unique_ptr<TRegionCmns> commons_;
  map_links::TMapLinkOverrides mapLinks_;
  TFactionGameLinkOverrides gameLinks_;
};

// Rebuilt once after the last stack joined, each summary holds what a
// rebuild after each join left: what a rebuild from the records now gives.
TEST_F(StackReadSummariesTest, EachRegionJoinedHoldsWhatARebuildFromItsRecordsGives) {
  TFaction* read = ReadBackArmy();
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GroupCount(), 5);
  EXPECT_FALSE(commons_->UpdatesSuspended);
  const struct {
    int32_t region;
    size_t stacks;
  } cases[] = {{HomeRegion, 4}, {HillsRegion, 1}, {CoastRegion, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.region);
    const TRegionCmn& common = *commons_->Get(c.region);
    const TSummaryView afterRead = ViewOf(common);
    EXPECT_EQ(afterRead.stacks.size(), c.stacks);
    commons_->Update(c.region, RegionUpdateGroups);
    EXPECT_EQ(ViewOf(common), afterRead);
  }
  // A region no stack joined is not rebuilt by the read: its summary is as it was.
  EXPECT_EQ(ViewOf(*commons_->Get(0)), TSummaryView{});
  // The read stacks of the home region are listed, beside the other faction's.
  const TSummaryView home = ViewOf(*commons_->Get(HomeRegion));
  std::vector<std::string> names;
  for (const TGroup* stack : home.stacks) names.push_back(stack->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Guard", "First", "Third", "Fourth"}));
}

// Summaries whose rebuilds were held back before the read stay so: the read
// rebuilds none, and leaves them held back.
TEST_F(StackReadSummariesTest, SummariesHeldBackBeforeTheReadAreNeitherRebuiltNorReleased) {
  TFaction* ard = AddFaction(0);
  Stack(*ard, HomeRegion, "First", {BrigadeDef});
  TextLines lines;
  ASSERT_TRUE(ard->Serialize(lines, TFactionBlockContext{}));
  Game().RemoveFaction(ard);
  commons_->Update(HomeRegion, RegionUpdateGroups);
  ASSERT_EQ(commons_->Get(HomeRegion)->Groups->Count(), 0);

  commons_->UpdatesSuspended = true;
  TFaction* read = Game().ReadFaction(lines, TFactionBlockContext{});
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GroupCount(), 1);
  EXPECT_TRUE(commons_->UpdatesSuspended);
  EXPECT_EQ(commons_->Get(HomeRegion)->Groups->Count(), 0);
  commons_->UpdatesSuspended = false;
  commons_->Update(HomeRegion, RegionUpdateGroups);
  EXPECT_EQ(commons_->Get(HomeRegion)->Groups->Count(), 1);
}

}  // namespace
}  // namespace tolk::testing
