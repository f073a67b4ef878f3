// The demo world at war with Volskaya's own copy of its home theatre, fixed dice and the settings the depot and
// rail phases read put back after each case: the base of the tests of depots and rail repair.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk::testing {

// Places and stacks of the demo game the depot and rail tests name.
constexpr int32_t DepotsEasternTolkia = 12;  // Volskaya's home theatre
constexpr int32_t DepotsKamenskoy = 4;       // a Volskayan pass fort and coal pits
constexpr int32_t DepotsGorelitsa = 10;      // Volskayan iron works on a railway
constexpr int32_t DepotsKresnograd = 11;     // the capital: city, fort and arsenal (a depot)
constexpr int32_t DepotsOstrakov = 12;       // open country, no structure
constexpr int32_t DepotsVolFieldArmy = 1001051;  // with the Volsk Supply Column
constexpr int32_t DepotsVolGarrison = 1001067;   // Line Brigade and Forest Jaegers in Kresnograd
constexpr int32_t DepotsVolLineBrigade = 1001068;  // the garrison's line brigade (class 0, power 12)
constexpr int32_t DepotsVolSupplyColumn = 1001065;

class DepotsTest : public AIAttackTest {
 protected:
  DepotsTest()
      : supply_(rulSupply),
        economy_(rulEconomyMode),
        extend_(AIExtendTime),
        bigLine_(aiCMN_CbtPwrBigLine),
        seed_(GetRandSeed()) {}
  ~DepotsTest() override {
    map_links::SetMapLinkOverrides(nullptr);
    rulSupply = supply_;
    rulEconomyMode = economy_;
    AIExtendTime = extend_;
    aiCMN_CbtPwrBigLine = bigLine_;
    SetRandSeed(seed_);
  }

  void SetUp() override {
    AIAttackTest::SetUp();
    Theatre = &AddTheatre(*Vol, DepotsEasternTolkia);
    SetRandSeed(6133);
    ForgetLines();
  }

  TGroup& Stack(int32_t uid) { return *Vol->GetGroupByUID(uid, false); }
  TRegion& Region(int32_t uid) { return Record(*Vol, uid); }
  TRegionCmn& Common(int32_t uid) { return *Game.RegionCmns->Get(uid); }

  // Puts the stack in the region at once, with the shared records of both regions brought up to date.
  void MoveTo(TGroup& stack, int32_t regionUID) { Region(regionUID).MoveGroupInto(&stack, true); }

  // A new stack of the faction beside the source, holding the source's units of the UIDs.
  TGroup& SplitOff(TGroup& source, std::initializer_list<int32_t> unitUIDs) {
    TGroup* created = Vol->CreateGroup(source.pStartRegion(), -2, source.Posture, false, 0, source.GetKind(),
                                       std::string(GeneratedNameRequest));
    for (int32_t uid : unitUIDs) created->AddUnit(source.GetUnitByUID(uid, false), 4);
    source.Update(4);
    created->Update(4);
    return *created;
  }

  // What Volskaya holds to pay rail repairs with.
  void Pays(int32_t steel, int32_t warSupplies, int32_t railPool) {
    Vol->SetSteel(steel);
    Vol->SetWSU(warSupplies);
    Vol->SetResource(RailAssetUID, railPool);
    ASSERT_EQ(Vol->GetRailPool(), railPool);
  }

  // The region's railway destroyed (131 or 132), and the faction's record of it safe and loyal enough to care.
  void BreakRail(int32_t regionUID, int32_t state = 132, double localRatio = 1.0) {
    Common(regionUID).TransportLvl = state;
    Region(regionUID).LocalRatio = localRatio;
  }

  static int32_t CountKind(const TGroup& stack, int32_t kind) {
    if (!stack.Agendas) return 0;
    std::vector<TAIAgenda*> list;
    stack.Agendas->ListKinds({kind}, list);
    return static_cast<int32_t>(list.size());
  }

  // The faction's stacks holding an agenda of the kind, in list order.
  std::vector<TGroup*> StacksWith(int32_t kind) {
    std::vector<TGroup*> found;
    for (TGroup* stack : Vol->Groups())
      if (CountKind(*stack, kind) > 0) found.push_back(stack);
    return found;
  }

  static void ForgetLines() {
    for (auto& buffer : LogBuffers) buffer.clear();
  }

  // The lines of the channel holding every text, in the order written.
  static std::vector<std::string> Lines(int channel, std::initializer_list<std::string_view> texts) {
    std::vector<std::string> found;
    for (const std::string& line : LogBuffers[static_cast<size_t>(channel)]) {
      bool all = true;
      for (std::string_view text : texts) all = all && line.find(text) != std::string::npos;
      if (all) found.push_back(line);
    }
    return found;
  }
  static std::vector<std::string> AILines(std::initializer_list<std::string_view> texts) {
    return Lines(ChannelAI, texts);
  }

  TArea* Theatre = nullptr;

 private:
  int32_t supply_, economy_;
  bool extend_;
  int32_t bigLine_;
  uint32_t seed_;
};

}  // namespace tolk::testing
