// The demo world at war, with a faction's own copy of a theatre as the computer opponent's steps read it: the
// base of the tests of the attack-defence step and of the garrison phases.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_world_fixture.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"

namespace tolk::testing {

class AIAttackTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    // The demo opens at war between Ardenia and Volskia; every case below reads that war.
    ASSERT_TRUE(Vol->IsAtWarWith(Ard));
    ASSERT_TRUE(Ard->IsAtWarWith(Vol));
  }

  // The faction's copy of the program-wide theatre, its regions as core regions, with land power of its own, put
  // in the engine's theatre order.
  TArea& AddTheatre(TFaction& faction, int32_t areaUID) {
    const TArea* source = Areas->Get(areaUID);
    auto area = std::make_unique<TArea>();
    area->CopyFrom(*source);
    area->Kind = AreaKindLand;
    area->AIRegions.Clear();
    for (int32_t i = 0; i < source->Count(); ++i) area->AIRegions.Add(source->Get(i));
    area->OwnPowLand = 1;
    area->OwnLandCoreValue = 1;
    Engine->TheaterOrder.Add(static_cast<int32_t>(faction.AIAreas.size()), 100);
    faction.AIAreas.push_back(std::move(area));
    return *faction.AIAreas.back();
  }

  TRegion& Record(TFaction& faction, int32_t regionUID) { return *faction.Regions->Fetch(regionUID, true); }

  // A new land stack of the faction in the region holding one unit of each definition, raised one by one and
  // merged as a player would.
  TGroup& NewStackOf(TFaction& faction, int32_t regionUID, const std::vector<int32_t>& defs) {
    TGroup* stack = faction.CreateUnitInRegion(regionUID, defs.front(), false, false);
    EXPECT_NE(stack, nullptr);
    for (size_t i = 1; i < defs.size(); ++i) {
      TGroup* one = faction.CreateUnitInRegion(regionUID, defs[i], false, false);
      EXPECT_NE(one, nullptr);
      stack->AddGroup(one, true, false);
    }
    stack->Update(3);
    return *stack;
  }

  // The stack is found through its faction, the game's index and its region's list, and each of its units through
  // the faction's index and its parent.
  void ExpectStackListed(TFaction& faction, const TGroup& stack) {
    EXPECT_EQ(faction.GetGroupByUID(stack.UID, true), &stack);
    EXPECT_EQ(Game.Factions->GetGroupByUID(stack.UID), &stack);
    const TRegion& record = Record(faction, stack.StartSubSpace);
    EXPECT_EQ(std::count(record.Groups.begin(), record.Groups.end(), &stack), 1);
    for (int32_t u = 0; u < stack.Count(); ++u) {
      const TUnit* unit = stack.GetUnit(u);
      EXPECT_EQ(unit->GetParentGroup(), &stack);
      EXPECT_EQ(faction.GetUnitByUID(unit->UID, true), unit);
    }
  }

  // Every stack of the faction holds a unit and is listed as above.
  void ExpectFactionListed(TFaction& faction) {
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      const TGroup& stack = *faction.GetGroup(i);
      EXPECT_GE(stack.Count(), 1);
      ExpectStackListed(faction, stack);
    }
  }

  // The stack's first agenda of the kind; nullptr when it has none.
  static const TAIAgenda* AgendaOfKind(const TGroup& stack, int32_t kind) {
    if (!stack.Agendas) return nullptr;
    for (int32_t i = 0; i < stack.Agendas->Count(); ++i)
      if (stack.Agendas->Get(i)->Kind == kind) return stack.Agendas->Get(i);
    return nullptr;
  }

  // The lines of the AI log that hold the text.
  static int CountAILines(const std::string& text) {
    int found = 0;
    for (const std::string& line : LogBuffers[ChannelAI])
      if (line.find(text) != std::string::npos) ++found;
    return found;
  }
};

}  // namespace tolk::testing
