// The script conditions on the selection itself (what is selected, the kind of the selected region's owner, the selected faction's capital), on the demo game's factions and map.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/script_engine.h"

namespace tolk {
namespace {

class SelectionConditionsTest : public testing::DemoGameTest {
 protected:
  SelectionConditionsTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    engine_ = std::make_unique<TScriptEngine>(&game_);
    ard_ = game_.FindFactionByTag("ARD");
  }
  ~SelectionConditionsTest() override { engine_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ard_, nullptr);
    EnterConditions();
  }

  // Inside a running Conditions block, every condition so far held.
  void EnterConditions() {
    engine_->InConditions = true;
    engine_->EventStatus = 2;
  }

  // The pieces containing NOT are found by the engine's own look-up, built elsewhere.
  static bool FindParamBuilt() { return TScriptEngine::FindParam("NOT", {"x", " not "}) == "not"; }

  // The first region of the map whose shared state names an owner of the
  // faction, and the first with no owner at all; -1 when none.
  int32_t RegionOwnedBy(const TFaction* faction) const {
    for (int32_t uid = 0; uid < game_.RegionCmns->Count(); ++uid)
      if (game_.RegionCmns->Get(uid)->Owner == faction) return uid;
    return -1;
  }

  // The faction's only capital moved to a land region of its own without a
  // city: a capital held, but not one that counts.
  void MoveCapitalOutOfTheCities() {
    int32_t cityless = -1;
    for (int32_t uid = 0; uid < game_.RegionCmns->Count() && cityless < 0; ++uid)
      if (game_.RegionCmns->Get(uid)->Owner == ard_ && !ard_->Regions->Fetch(uid, true)->GetCity()) cityless = uid;
    ASSERT_GE(cityless, 0);
    ard_->CapitalRegions.Clear();
    ard_->SetCapitalCoeff(cityless, 10);
    ASSERT_NE(ard_->GetCapitalRegion(false, false), nullptr);
  }

  TGameSim& game_;
  bool loaded_ = false;
  std::unique_ptr<TScriptEngine> engine_;
  TFaction* ard_ = nullptr;
};

using SelectionTest = int32_t (TScriptEngine::*)(const TScriptParams&);

struct PresenceKeyword {
  const char* name;
  SelectionTest test;
  // Sets the field the keyword tests, to a real object or to none.
  std::function<void(TScriptEngine&, TFaction&, bool)> select;
};

std::vector<PresenceKeyword> PresenceKeywords() {
  return {
      {"EvalRegionSel", &TScriptEngine::EvalRegionSel,
       [](TScriptEngine& e, TFaction& f, bool on) { e.SetCurrentRegion(on ? f.Regions->Fetch(1, true) : nullptr); }},
      {"EvalFactionSel", &TScriptEngine::EvalFactionSel,
       [](TScriptEngine& e, TFaction& f, bool on) { e.SelFaction = on ? &f : nullptr; }},
      {"EvalGroupSel", &TScriptEngine::EvalGroupSel,
       [](TScriptEngine& e, TFaction& f, bool on) { e.SelGroup = on ? f.GetGroup(0) : nullptr; }},
      {"EvalUnitSel", &TScriptEngine::EvalUnitSel,
       [](TScriptEngine& e, TFaction& f, bool on) { e.SelUnit = on ? f.GetGroup(0)->GetUnit(0) : nullptr; }},
      {"EvalSubUnitSel", &TScriptEngine::EvalSubUnitSel, [](TScriptEngine& e, TFaction& f, bool on) {
         e.SelSubUnit = on ? f.GetGroup(0)->GetUnit(0)->GetSubUnit(0) : nullptr;
       }},
  };
}

TEST_F(SelectionConditionsTest, EachSelectionTestHoldsWhenItsObjectIsSelected) {
  const struct {
    bool selected;
    TScriptParams pieces;
    uint8_t status;
  } cases[] = {
      {true, {}, 2},
      {false, {}, 1},
      // Pieces that do not contain the word change nothing.
      {true, {"x"}, 2},
      {false, {"yes"}, 1},
  };
  for (const PresenceKeyword& keyword : PresenceKeywords())
    for (const auto& c : cases) {
      EnterConditions();
      keyword.select(*engine_, *ard_, c.selected);
      EXPECT_EQ((testing::Deref(engine_.get()).*keyword.test)(c.pieces), 0) << keyword.name;
      EXPECT_EQ(engine_->EventStatus, c.status) << keyword.name << " selected " << c.selected;
    }
}

TEST_F(SelectionConditionsTest, AnyPieceHoldingTheLettersNotNegatesTheSelectionTests) {
  if (!FindParamBuilt()) GTEST_SKIP() << "the pieces are searched by the engine's own look-up";
  const struct {
    bool selected;
    TScriptParams pieces;
    uint8_t status;
  } cases[] = {
      {true, {"NOT"}, 1},
      {false, {"NOT"}, 2},
      // "Nothing" holds the letters: it negates like NOT.
      {false, {"Nothing"}, 2},
      {true, {"Nothing"}, 1},
      {false, {" not "}, 2},
      {false, {"x", " NOT"}, 2},
  };
  for (const PresenceKeyword& keyword : PresenceKeywords())
    for (const auto& c : cases) {
      EnterConditions();
      keyword.select(*engine_, *ard_, c.selected);
      EXPECT_EQ((testing::Deref(engine_.get()).*keyword.test)(c.pieces), 0) << keyword.name;
      EXPECT_EQ(engine_->EventStatus, c.status) << keyword.name << " " << c.pieces.back();
    }
  // The trace says whether the status is still running after the test.
  EnterConditions();
  engine_->SelGroup = nullptr;
  engine_->EvalGroupSel({"NOT"});
  EXPECT_EQ(engine_->Report.back(), "Line 0:  Evaluate Froup Selected : True");
}

TEST_F(SelectionConditionsTest, EvalRgnOwnerKindComparesTheOwnersKindAndNegatesOnlyOnTheExactWord) {
  const int32_t owned = RegionOwnedBy(ard_);
  const int32_t unowned = RegionOwnedBy(nullptr);
  ASSERT_GE(owned, 0);
  ASSERT_GE(unowned, 0);
  ard_->SetFactionKind(2);
  const struct {
    int32_t region;
    TScriptParams pieces;
    int32_t errors;
    uint8_t status;
  } cases[] = {
      {owned, {"2"}, 0, 2},
      {owned, {"1"}, 0, 1},
      {owned, {" 2 "}, 0, 2},
      // The second piece is upper-cased, not trimmed.
      {owned, {"2", "not"}, 0, 1},
      {owned, {"2", " NOT"}, 0, 2},
      {owned, {"1", "NOT"}, 0, 2},
      {owned, {"2", "x"}, 0, 2},
      // A region nobody owns has no owner of any kind.
      {unowned, {"0"}, 0, 1},
      {unowned, {"0", "NOT"}, 0, 2},
      // Kinds run from 0 to 3: one error, no report, the event goes on.
      {owned, {"3"}, 0, 1},
      {owned, {"4"}, 1, 2},
      {owned, {"-1"}, 1, 2},
      {owned, {}, 1, 2},
      {owned, {"2", "NOT", "x"}, 1, 2},
  };
  for (const auto& c : cases) {
    EnterConditions();
    engine_->SelFaction = ard_;
    engine_->SetCurrentRegion(ard_->Regions->Fetch(c.region, true));
    EXPECT_EQ(engine_->EvalRgnOwnerKind(c.pieces), c.errors) << c.region << " " << c.pieces.size();
    EXPECT_EQ(engine_->EventStatus, c.status) << c.region << " " << (c.pieces.empty() ? "" : c.pieces.back());
  }
  // Each missing part of the selection counts, and nothing is tested.
  EnterConditions();
  engine_->SelFaction = nullptr;
  engine_->SetCurrentRegion(nullptr);
  EXPECT_EQ(engine_->EvalRgnOwnerKind({"2", "NOT", "x"}), 3);
  EXPECT_EQ(engine_->EventStatus, 2);
  engine_->SelFaction = ard_;
  EXPECT_EQ(engine_->EvalRgnOwnerKind({"2"}), 1);
  EXPECT_EQ(engine_->EventStatus, 2);
}

TEST_F(SelectionConditionsTest, EvalHasCapitalNeedsACapitalWithACity) {
  ASSERT_NE(ard_->GetCapitalRegion(true, true), nullptr);
  engine_->SelFaction = ard_;
  engine_->ActiveRegister = 3;
  engine_->Registers[3] = 10;
  EXPECT_EQ(engine_->EvalHasCapital({}), 0);
  EXPECT_EQ(engine_->EventStatus, 2);
  EXPECT_EQ(engine_->Registers[3], 11);

  // A capital without a city does not count; a false test adds nothing to the register.
  MoveCapitalOutOfTheCities();
  EXPECT_EQ(engine_->EvalHasCapital({}), 0);
  EXPECT_EQ(engine_->EventStatus, 1);
  EXPECT_EQ(engine_->Registers[3], 11);

  // Two pieces are refused without a test.
  EnterConditions();
  EXPECT_EQ(engine_->EvalHasCapital({"NOT", "x"}), 1);
  EXPECT_EQ(engine_->EventStatus, 2);

  // Without a faction there is no capital held.
  engine_->SelFaction = nullptr;
  EXPECT_EQ(engine_->EvalHasCapital({}), 0);
  EXPECT_EQ(engine_->EventStatus, 1);
}

TEST_F(SelectionConditionsTest, EvalHasCapitalNegated) {
  if (!FindParamBuilt()) GTEST_SKIP() << "the pieces are searched by the engine's own look-up";
  ASSERT_NE(ard_->GetCapitalRegion(true, true), nullptr);
  engine_->SelFaction = ard_;
  engine_->ActiveRegister = 3;
  EXPECT_EQ(engine_->EvalHasCapital({"NOT"}), 0);
  EXPECT_EQ(engine_->EventStatus, 1);
  EXPECT_EQ(engine_->Registers[3], 0);
  MoveCapitalOutOfTheCities();
  EnterConditions();
  EXPECT_EQ(engine_->EvalHasCapital({"not"}), 0);
  EXPECT_EQ(engine_->EventStatus, 2);
  EXPECT_EQ(engine_->Registers[3], 1);
  EnterConditions();
  engine_->SelFaction = nullptr;
  EXPECT_EQ(engine_->EvalHasCapital({"NOT"}), 0);
  EXPECT_EQ(engine_->EventStatus, 2);
}

}  // namespace
}  // namespace tolk
