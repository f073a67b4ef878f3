// The demo world at war for the siege phases: Volskia's own copies of its theatres, fixed dice, fresh logs, and the
// settings and structure definitions the cases change put back after each case.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {

// Places, theatres and stacks of the demo game the siege cases name.
constexpr int32_t SiegesEasternTolkia = 12;  // Volskia's home theatre
constexpr int32_t SiegesWesternTolkia = 11;  // the Ardenian side of the border
constexpr int32_t SiegesMontbrume = 3;       // an Ardenian pass fort (level 2, no city) with Volskia's Mountain Corps
constexpr int32_t SiegesDrevansk = 5;        // a Volskian city without a fort
constexpr int32_t SiegesKresnograd = 11;     // Volskia's capital: a city and the Kremlin, a fort of level 3
constexpr int32_t SiegesOstrakov = 12;       // open country, where Volskia's field army stands
constexpr int32_t SiegesVolFieldArmy = 1001051;     // power 28, a leader and three combat units
constexpr int32_t SiegesVolGarrison = 1001067;      // power 14, in Kresnograd
constexpr int32_t SiegesVolMountainCorps = 1001201;  // power 18: line brigade, lancers and jaegers, in Montbrume
constexpr int32_t SiegesArdRaiders = 1001128;       // Ardenian light horse in Lessovka
constexpr int32_t SiegesLineBrigade = 16;           // Volskian unit definition
constexpr int32_t SiegesRegimentsPower = 94;        // twelve line brigades under no leader

class AISiegesTest : public AIAttackTest {
 protected:
  AISiegesTest() : breach_(rulBreachForAssault), fullLib_(AIFullLib), seed_(GetRandSeed()) {}
  ~AISiegesTest() override {
    rulBreachForAssault = breach_;
    AIFullLib = fullLib_;
    for (const auto& [def, level] : razeLevels_) def->NoRazeLevel = level;
    SetRandSeed(seed_);
  }

  void SetUp() override {
    AIAttackTest::SetUp();
    East = &AddTheatre(*Vol, SiegesEasternTolkia);
    West = &AddTheatre(*Vol, SiegesWesternTolkia);
    SetRandSeed(6311);
    ForgetLines();
  }

  TGroup& VolStack(int32_t uid) { return *Vol->GetGroupByUID(uid, false); }
  TRegion& Region(int32_t uid) { return Record(*Vol, uid); }
  TRegionCmns& Commons() { return *Game.RegionCmns; }

  // Puts the stack in the region at once, the shared records of both regions brought up to date.
  void MoveTo(TFaction& faction, TGroup& stack, int32_t regionUID) {
    Record(faction, regionUID).MoveGroupInto(&stack, true);
  }

  // The Ardenian raiders stand before the walls of the region.
  void LaySiege(int32_t regionUID) { MoveTo(*Ard, *Ard->GetGroupByUID(SiegesArdRaiders, false), regionUID); }

  // Twelve Volskian line brigades shut in the region's walls, with every other Volskian stack there: a stack of known
  // power for the break-out ratios.
  TGroup& ShutInRegiments(int32_t regionUID) {
    for (TGroup* present : Region(regionUID).Groups) present->SetInStructure(1);
    TGroup* stack = Vol->CreateGroup(Vol->Regions->Fetch(regionUID, true), -2, psDefensive, true, 0, LandKind,
                                     "VOL Kremlin Regiments");
    for (int32_t i = 0; i < 12; ++i) {
      TUnit* unit = stack->CreateUnit(SiegesLineBrigade, -2, 4, "Volsk Line Brigade");
      EXPECT_TRUE(unit && unit->CreateSubUnitsFromDef(-1, 100, 100, 0));
    }
    stack->Update(3);
    stack->CalcPower();
    stack->SetInStructure(1);
    EXPECT_EQ(stack->GetPower(), SiegesRegimentsPower);
    return *stack;
  }

  // Every Volskian land stack but the ones named is held by a garrison at lock 1000, out of every pick.
  void HoldAllBut(std::initializer_list<int32_t> free) {
    for (TGroup* stack : Vol->Groups()) {
      if (stack->GetKind() != LandKind) continue;
      bool spared = false;
      for (int32_t uid : free) spared = spared || stack->UID == uid;
      if (spared) continue;
      TAIADesc desc;
      ResetAIADesc(desc);
      desc.OwnerGroupUID = stack->UID;
      desc.Kind = agGarrison;
      desc.BaseValue = 100;
      desc.TargetRegionUID = stack->StartSubSpace;
      desc.Fitness = 100;
      desc.Lock = 1000;
      TAIEngine::AgendasOf(*stack).AddFromDesc(desc);
    }
  }

  // No unit of the stack receives supply.
  static void CutSupply(TGroup& stack) {
    for (int32_t i = 0; i < stack.Count(); ++i) stack.GetUnit(i)->Supplied = 0;
    ASSERT_EQ(stack.GetSupplyState(), 2);
  }

  // The owner's main structure of the region breached: a fort whose damage reaches its level, else any damage.
  void Breach(int32_t regionUID) {
    TStructure* main = Commons().GetOwnerMainStruc(regionUID);
    ASSERT_NE(main, nullptr);
    main->Damage = main->IsFort() ? main->Level : 1;
    ASSERT_TRUE(main->IsBreached());
  }

  // Every structure of the region may be razed, so that stacks with pillagers can pillage there; the definitions
  // are put back after the case.
  void MakeRazeable(int32_t regionUID) {
    const TRegionCmn* common = Commons().Get(regionUID);
    for (int32_t i = 0; i < common->Structures.Count(); ++i) {
      TStrucDef* def = common->Structures.Get(i)->GetDef();
      razeLevels_.emplace_back(def, def->NoRazeLevel);
      def->NoRazeLevel = 99;
    }
  }

  static std::vector<TAIAgenda*> AgendasOfKind(const TGroup& stack, int32_t kind) {
    std::vector<TAIAgenda*> list;
    if (stack.Agendas) stack.Agendas->ListKinds(TAgendaKindSet({kind}), list);
    return list;
  }

  static int32_t AgendaCount(const TGroup& stack) { return stack.Agendas ? stack.Agendas->Count() : 0; }

  static void ForgetLines() {
    for (auto& buffer : LogBuffers) buffer.clear();
  }

  // The AI log lines holding every text, in the order written.
  static std::vector<std::string> AILines(std::initializer_list<std::string_view> texts) {
    std::vector<std::string> found;
    for (const std::string& line : LogBuffers[ChannelAI]) {
      bool all = true;
      for (std::string_view text : texts) all = all && line.find(text) != std::string::npos;
      if (all) found.push_back(line);
    }
    return found;
  }

  TArea* East = nullptr;
  TArea* West = nullptr;

 private:
  int32_t breach_;
  bool fullLib_;
  uint32_t seed_;
  std::vector<std::pair<TStrucDef*, int32_t>> razeLevels_;
};

}  // namespace tolk::testing
