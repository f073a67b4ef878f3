// The demo world under the item-based diplomacy, with the demo's diplomatic options loaded: the base of the tests of
// the computer opponent's diplomat.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ai/ai_world_fixture.h"
#include "core/random.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/faction.h"
#include "settings/settings.h"

namespace tolk::testing {

// Options of the demo's diplomacy, by their index in the table.
constexpr int32_t DemoDeclareWar = 0;
constexpr int32_t DemoWar = 1;
constexpr int32_t DemoPeaceProposal = 2;
constexpr int32_t DemoMilitaryAlliance = 4;
constexpr int32_t DemoMilitaryAccess = 6;
constexpr int32_t DemoGrievance = 10;

class AIDiplomacyTest : public AIWorldTest {
 protected:
  AIDiplomacyTest() {
    rulDiplomacyMode = 2;
    SetGameDiplomacyDefs(std::make_unique<TDiplomacyDefList>(&Game));
    // The power totals every pass of the computer opponent starts from.
    for (TFaction* faction : {Ard, Vol, Mar})
      if (faction) faction->CalcPowerValues();
  }

  static TDiplomacyDef& Def(int32_t index) { return *GameDiplomacyDefs().Get(index); }

  // A request from sender waiting in the receiver's incoming list, as the turn processor delivers it.
  static TDiploObject& Deliver(TFaction& sender, TFaction& receiver, int32_t option, int32_t turn,
                               int32_t margin = 0) {
    TDiploObjectStruc record;
    TDiploObject::ResetRecord(record);
    record.SenderUID = sender.UID;
    record.ReceiverUID = receiver.UID;
    record.StartTurn = turn;
    record.EndTurn = turn + Def(option).DIDuration;
    record.DefIndex = option;
    record.State = DiploNotAnswered;
    record.SendMargin = margin;
    TDiploObject* item = receiver.DiploObjects2->AddNew(record);
    item->RefreshName();
    return *item;
  }

  // Land and naval power as the pass reads them.
  static void SetPowers(TFaction& faction, int32_t land, int32_t naval) {
    faction.PowerTotals[2] = land;
    faction.PowerTotals[1] = naval;
  }
};

}  // namespace tolk::testing
