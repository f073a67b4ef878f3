// The demo world at war with Volskia's own copy of its eastern theatre, fixed dice and the settings the garrison
// phases read put back after each case: the base of the tests of garrisons and holding positions.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk::testing {

// Places and stacks of the demo game the garrison tests name.
constexpr int32_t GarrisonEasternTolkia = 12;  // Volskia's home theatre
constexpr int32_t GarrisonKamenskoy = 4;       // a Volskian pass fort (level 2), no city
constexpr int32_t GarrisonOstrakov = 12;       // open country, no structure
constexpr int32_t GarrisonLessovka = 18;       // Volskia's magazine town, an objective, with Ardenian raiders in it
constexpr int32_t GarrisonVolGarrison = 1001067;   // Line Brigade (regular) and Forest Jaegers, power 14, Kresnograd
constexpr int32_t GarrisonVolRaidingCorps = 1001165;  // Line Brigade and Field Artillery, power 18, in Port-Aldric
constexpr int32_t GarrisonArdRaiders = 1001128;    // Ardenian light horse in Lessovka

class GarrisonsTest : public AIAttackTest {
 protected:
  GarrisonsTest()
      : bigLine_(aiCMN_CbtPwrBigLine),
        protection_(cbtProtCoef),
        discard_(aiGGF_FitDiscardDef),
        fullLib_(AIFullLib),
        seed_(GetRandSeed()) {}
  ~GarrisonsTest() override {
    aiCMN_CbtPwrBigLine = bigLine_;
    cbtProtCoef = protection_;
    aiGGF_FitDiscardDef = discard_;
    AIFullLib = fullLib_;
    SetRandSeed(seed_);
  }

  void SetUp() override {
    AIAttackTest::SetUp();
    Theatre = &AddTheatre(*Vol, GarrisonEasternTolkia);
    SetRandSeed(6011);
    ForgetLines();
  }

  TGroup& Stack(int32_t uid) { return *Vol->GetGroupByUID(uid, false); }
  TRegion& Region(int32_t uid) { return Record(*Vol, uid); }

  // Puts the stack in the region at once, with the shared records of both regions brought up to date.
  void MoveTo(TGroup& stack, int32_t regionUID) { Region(regionUID).MoveGroupInto(&stack, true); }

  // A new stack of the faction beside the source, holding the source's units of the UIDs.
  TGroup& SplitOff(TGroup& source, std::initializer_list<int32_t> unitUIDs) {
    TGroup* created = Vol->CreateGroup(source.pStartRegion(), -2, source.Posture, false, 0, source.GetKind(),
                                       std::string(GeneratedNameRequest));
    for (int32_t uid : unitUIDs) created->AddUnit(source.GetUnitByUID(uid, false), 4);
    source.Update(4);
    return *created;
  }

  // Brings the unit's condition to the percent through its cohesion (the lower of strength and cohesion counts).
  static void SetCondition(TUnit& unit, int32_t percent) {
    for (int32_t i = 0; i < unit.Count(); ++i) unit.GetSubUnit(i)->SetCohesionPct(percent);
    ASSERT_EQ(unit.GetConditionPct(true), percent) << unit.GetName();
  }

  // The values every walk reads: a region that wants a garrison and has room for several.
  void WantsGarrison(int32_t regionUID, int32_t need = 1000) {
    TRegion& region = Region(regionUID);
    region.AINeed = need;
    region.AssignedPower = 0;
    region.AIThreat = 0;
    region.AISelfVal = 40;
  }

  static int32_t CountKind(const TGroup& stack, int32_t kind) {
    if (!stack.Agendas) return 0;
    std::vector<TAIAgenda*> list;
    stack.Agendas->ListKinds({kind}, list);
    return static_cast<int32_t>(list.size());
  }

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

  // The stack is where every list and index says it is: its faction's list, its faction's record of its region,
  // the region's shared record, the UID index, and each unit by its UID with the stack as its parent.
  void ExpectListedRightly(TGroup& stack) {
    SCOPED_TRACE(stack.UID);
    EXPECT_GT(stack.Count(), 0);
    EXPECT_EQ(Vol->GetGroupByUID(stack.UID, true), &stack);
    EXPECT_EQ(TForceIndex::FindGroup(stack.UID), &stack);
    const std::vector<TGroup*>& present = Region(stack.StartSubSpace).Groups;
    EXPECT_EQ(std::count(present.begin(), present.end(), &stack), 1);
    EXPECT_EQ(stack.FindHostRegion(), &Region(stack.StartSubSpace));
    for (int32_t i = 0; i < stack.Count(); ++i) {
      TUnit* unit = stack.GetUnit(i);
      EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);
      EXPECT_EQ(unit->GetParentGroup(), &stack);
    }
  }

  // A stack that is gone is in no list and no index.
  void ExpectGone(int32_t uid, int32_t regionUID) {
    SCOPED_TRACE(uid);
    EXPECT_EQ(Vol->GetGroupByUID(uid, true), nullptr);
    EXPECT_EQ(TForceIndex::FindGroup(uid), nullptr);
    for (const TGroup* stack : Region(regionUID).Groups) EXPECT_NE(stack->UID, uid);
  }

  TArea* Theatre = nullptr;

 private:
  int32_t bigLine_, protection_, discard_;
  bool fullLib_;
  uint32_t seed_;
};

}  // namespace tolk::testing
