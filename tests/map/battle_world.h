// A small battle world for the tests of targets, commitment, retreat, the operational reserve and the regional battle values: the region world with two enemy factions, a model table and recorded battle links.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/random.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/battle_links.h"
#include "map/region_world.h"
#include "settings/settings.h"

namespace tolk::testing {

// Models: 1 line infantry (10 hits), 2 a land leader, 3 a ship. Definitions:
// 0 a brigade of two infantry, 1 a leader, 2 a squadron of two ships.
class BattleWorldTest : public ::testing::Test {
 protected:
  static constexpr int32_t Infantry = 1, Leader = 2, Ship = 3;
  static constexpr int32_t BrigadeDef = 0, LeaderDef = 1, SquadronDef = 2;

  // Each test gets a fresh fixture, so the global tables Models and UnitDefs are filled again here
  // and reset in the destructor. A test may therefore change a model, say its range or rank,
  // without touching the next test.
  BattleWorldTest() : world_(SmallMap()) {
    Models = std::make_unique<TModels>();
    AddModel(0, "Unknown element", 199, 1, LandKind);
    AddModel(Infantry, "Line infantry", 21, 10, LandKind);
    TModel* leader = AddModel(Leader, "General Brun", FamilyLeader, 1, LandKind);
    leader->LeaderRank = 2;
    leader->LandLeader = true;
    AddModel(Ship, "Frigate", 91, 8, NavalKind);
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    AddDef(BrigadeDef, "Line Brigade", {{Infantry, 2}});
    AddDef(LeaderDef, "General Brun", {{Leader, 1}});
    AddDef(SquadronDef, "Frigate Squadron", {{Ship, 2}});
    red_ = &world_.AddFaction(0, "Red", "RED");
    blue_ = &world_.AddFaction(1, "Blue", "BLU");
    // Each faction keeps its own set of enemy UIDs, so a war has to be entered on both sides.
    red_->AtWarWith = {1};
    blue_->AtWarWith = {0};
    // Faction and type share one number: type 7 sent to Red (0) is stored as 7, to Blue (1) as
    // 1007. This stays unambiguous as long as types are below 1000.
    links_.TurnMessage = [this](TFaction& faction, int32_t type, const std::string& text, int32_t) {
      messages_.push_back({FakeFaction::Of(faction).UID * 1000 + type, text});
    };
    links_.BattleReport = [this](int32_t code, const std::string& text) { reports_.push_back({code, text}); };
    links_.CountRetreatWithoutRoom = [this](TFaction& faction) { ++noRoom_[FakeFaction::Of(faction).UID]; };
    links_.GameIsTutorial = [] { return false; };
    links_.RegionAlliedControl = [this](const TRegion& record) {
      auto it = control_.find(record.UID);
      return it == control_.end() ? 0 : it->second;
    };
    // From here on the links give fixed answers, so a test's outcome doesn't hang on evasion,
    // hiding or detection. Only StackPower looks at the stack: three units make 30.
    links_.EnemyGroupsNb = [](const TRegionCmns&, int32_t, int32_t, int32_t) { return 0; };
    links_.StackEvasionValue = [](const TGroup&) { return 1; };
    links_.StackHideValue = [](const TGroup&, int32_t) { return 0; };
    links_.StackDetectLand = [](const TGroup&) { return 0; };
    links_.StackDetectSea = [](const TGroup&) { return 0; };
    links_.StackSurpriseChance = [](const TGroup&) { return 0; };
    links_.RetreatAbilityBonus = [](const TGroup&, int32_t) { return 0; };
    links_.UnitProtectionLevel = [](const TUnit&) { return 0; };
    links_.StackPower = [](const TGroup& group) { return 10 * group.Count(); };
    // The table is handed over by address, so a test that assigns to links_ later still changes
    // what the rules ask.
    battle_links::SetBattleLinkOverrides(&links_);
    SetRandSeed(12345);
  }
  ~BattleWorldTest() override {
    // The links go first, because their lambdas hold this fixture. The stacks are freed next,
    // while the definitions and models they were built from still exist; world_ itself is
    // destroyed only after this body.
    battle_links::SetBattleLinkOverrides(nullptr);
    for (FakeFaction* faction : {red_, blue_}) faction->Stacks.clear();
    ResetUnitDefs();
    ResetModels();
  }

  // The returned pointer lets the caller set further fields; Models keeps ownership, so it is
  // valid until ResetModels.
  static TModel* AddModel(int32_t uid, const std::string& name, int32_t family, int32_t hits, int32_t kind) {
    auto model = std::make_unique<TModel>();
    model->UID = uid;
    model->Name = name;
    model->Family = family;
    model->Hits = hits;
    model->Cohesion = 50;
    model->IsSupport = false;
    model->MoveType = kind == NavalKind ? 7 : 2;
    model->MoveRatio = 100;
    model->Kind = kind;
    model->Domain = kind == NavalKind ? fdNaval : fdLand;
    TModel* raw = model.get();
    Models->Add(std::move(model));
    return raw;
  }

  // Each entry is a model uid and a count: {{Infantry, 2}} makes a unit with two infantry
  // elements.
  static void AddDef(int32_t uid, const std::string& name, std::initializer_list<std::pair<int32_t, int32_t>> entries) {
    auto def = std::make_unique<TUnitDef>();
    def->UID = uid;
    def->Name = name;
    for (const auto& [model, count] : entries) def->ModelTypes.Add(model, count);
    UnitDefs->Add(std::move(def));
  }

  // A stack of the faction in the region holding units of the definition.
  TGroup& Stack(FakeFaction& faction, int32_t region, int32_t uid, int32_t posture, int32_t units = 1,
                int32_t def = BrigadeDef) {
    TGroup& stack = world_.AddStack(faction, region, uid, posture);
    stack.Capacity = -1;
    stack.LinkGroupUID = -1;
    // No former region: the stack counts as not having moved until a test sets one.
    stack.PrevSubSpace = -1;
    stack.ClearAllTargets();
    for (int32_t i = 0; i < units; ++i) {
      TUnit* unit = stack.CreateUnit(def, -2, 2, "_genName");
      // A unit that could not be created is skipped, leaving the stack with fewer units than asked
      // for.
      if (unit) unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    // Reset once the units are in, so that a kind noted while the stack was empty is not kept.
    stack.KindCache = -1;
    return stack;
  }

  TRegionCmns& Commons() { return world_.Commons(); }

  // Declared first and so destroyed last: red_ and blue_ point to factions it holds.
  RegionWorld world_;
  FakeFaction* red_ = nullptr;
  FakeFaction* blue_ = nullptr;
  battle_links::TBattleLinkOverrides links_;
  std::vector<std::pair<int32_t, std::string>> messages_;  // faction UID x 1000 + type, text
  std::vector<std::pair<int32_t, std::string>> reports_;
  std::map<int32_t, int32_t> noRoom_;   // faction UID -> retreats without room counted
  std::map<int32_t, int32_t> control_;  // region UID -> allied control
};

}  // namespace tolk::testing
