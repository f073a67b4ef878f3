// The demo world with what the theatre set-up leaves behind before the region values are worked out: a faction's
// own theatre copies, its region records reset, every region allowed.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "ai/ai_world_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

class AIValuesTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    SavedFoW = FoWActivated;
    SavedFullDebug = FullDebug;
    FoWActivated = false;
    Engine->RegionAllowed.assign(static_cast<size_t>(RegionDefs->Count() + 1), true);
    for (TFaction* f : {Ard, Vol, Mar}) ResetRecords(*f);
    for (auto& buffer : LogBuffers) buffer.clear();
  }
  void TearDown() override {
    FoWActivated = SavedFoW;
    FullDebug = SavedFullDebug;
  }

  // The AI fields as the set-up resets them, for every region the map holds.
  void ResetRecords(TFaction& faction) {
    for (int32_t uid = 0; uid <= LastRegion; ++uid) {
      TRegion* r = faction.Regions->Fetch(uid, true);
      r->AISelfVal = r->AIOwnVal = r->PickValue = r->BaseThreat = r->AIThreat = 0;
      r->AIOwnPower = r->AIOppPower = r->AssignedPower = r->AINeed = r->AIOwnHarbor = r->AIOppHarbor = 0;
      r->AISelfNav = r->AIWork4 = r->SpreadCounter = 0;
      r->TargetRegion = -1;
      r->LocalRatio = 1.0;
    }
  }

  // A theatre copy of the faction's own, with the core regions given.
  TArea& AddTheatre(TFaction& faction, std::initializer_list<int32_t> core, double landRatio = 1.0) {
    auto area = std::make_unique<TArea>();
    area->UID = 100 + static_cast<int32_t>(faction.AIAreas.size());
    area->InternalName = "TestFront";
    area->Kind = AreaKindLand;
    for (int32_t uid : core) {
      area->Add(uid);
      area->AIRegions.Add(uid);
    }
    area->LandRatio = landRatio;
    faction.AIAreas.push_back(std::move(area));
    return *faction.AIAreas.back();
  }

  TRegion& Rec(TFaction& faction, int32_t uid) { return *faction.Regions->Fetch(uid, true); }

  static int CountAILines(const std::string& text) {
    int found = 0;
    for (const std::string& line : LogBuffers[ChannelAI])
      if (line.find(text) != std::string::npos) ++found;
    return found;
  }

  // The demo map's regions are 0 .. 41.
  static constexpr int32_t LastRegion = 41;
  bool SavedFoW = true;
  bool SavedFullDebug = false;
};

}  // namespace tolk::testing
