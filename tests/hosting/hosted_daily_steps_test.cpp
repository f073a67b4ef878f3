// Tests of the daily steps in a hosted turn of the demo game: the depot order counts down, control at the border moves every third day, an undefended magazine changes hands, the siege of a port battery ends with its messages, and the fleets' orders act.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "hosting/game_folders.h"
#include "hosting/host.h"
#include "hosting/hosted_demo_fixture.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoTurnFile;

// Ardenia's light battalion, which the flotilla carries.
constexpr int32_t LightBattalionDef = 5;
// The regions of the border war in the demo scenario.
constexpr int32_t ValmeuseRegion = 1, LisseauRegion = 9, PortAldricRegion = 15, LessovkaRegion = 18,
                  AubrecourtRegion = 23;

// What the game shows at the end of each day of the turn.
struct DayState {
  int32_t pioneerDays = -1;       // the depot order's days left; -1 once the stack holds no order
  int32_t lessovkaControl = -1;   // Ardenia's control of Lessovka
  int32_t portControl = -1;       // Ardenia's control of besieged Port-Aldric
  int32_t magazineOwner = -1;     // the faction owning the Lessovka magazine
  bool militia = false;           // the disbanding militia is still there
};

class HostedDailyStepsTest : public testing::HostedDemoGameTest {
 protected:
  static int32_t ControlOf(TFaction* faction, int32_t region) {
    const TRegion* record = faction && faction->Regions ? faction->Regions->Fetch(region, false) : nullptr;
    return record ? record->Control : 0;
  }

  // Hosts the player's turn as HostTurn does, noting the game's state each
  // time a day is done; true when the turn was hosted whole.
  bool HostWatchingDays(std::map<int32_t, DayState>& days) {
    if (OthersGiveTheirOrders) GiveTheOthersTheirOrders(DemoTurnFile);
    THostingHold hold;
    if (!hold.Take(Saved(DemoTurnFile))) return false;
    TGameSim& sim = CreateGameSim();
    bool hosted = false;
    if (sim.OnLoadGame_FilePicked(Saved(DemoTurnFile))) {
      sim.OnEndTurn();
      const bool started = sim.Host->Processing;
      int32_t day = sim.Host->CurrentDay;
      const auto note = [&](int32_t done) {
        TFaction* ard = sim.FindFactionByTag("ARD");
        DayState state;
        if (TGroup* pioneers = Named(ard, "ARD Pioneers"))
          state.pioneerDays = pioneers->HasOrder(soBuildDepot) || pioneers->SpecOrderDays > 0 ? pioneers->SpecOrderDays : -1;
        state.lessovkaControl = ControlOf(ard, LessovkaRegion);
        state.portControl = ControlOf(ard, PortAldricRegion);
        const TRegionCmn* lessovka = sim.RegionCmns->Get(LessovkaRegion);
        if (const TStructure* magazine = lessovka->Structures.GetDepot()) state.magazineOwner = magazine->FactionUID;
        state.militia = Named(ard, "ARD Militia") != nullptr;
        days[done] = state;
      };
      // A step runs a whole day: the day it leaves is done.
      do {
        sim.Host->MakeStep();
        if (sim.Host->CurrentDay != day) {
          day = sim.Host->CurrentDay;
          if (day >= 1) note(day);
        }
      } while (sim.Host->Processing);
      hosted = started && !sim.Host->Aborted;
    }
    FreeGameSim();
    return hosted;
  }

  static std::set<int32_t> MessageKinds(TFaction* faction, int32_t low, int32_t high) {
    std::set<int32_t> kinds;
    for (int32_t i = 0; faction && i < faction->Events->Count(); ++i) {
      const int32_t type = faction->Events->GetEvent(i)->EventType;
      if (type >= low && type <= high) kinds.insert(type);
    }
    return kinds;
  }
};

TEST_F(HostedDailyStepsTest, TheBorderWarRunsDayByDay) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  // The game as it starts.
  int32_t ardUID = -1, volUID = -1, flotillaUID = -1;
  InspectHostFile([&](TGameSim& sim) {
    TFaction* ard = sim.FindFactionByTag("ARD");
    TFaction* vol = sim.FindFactionByTag("VOL");
    ardUID = ard->UID;
    volUID = vol->UID;
    TGroup* pioneers = Named(ard, "ARD Pioneers");
    ASSERT_NE(pioneers, nullptr);
    EXPECT_TRUE(pioneers->HasOrder(soBuildDepot));
    EXPECT_EQ(pioneers->StartSubSpace, LisseauRegion);
    EXPECT_EQ(sim.RegionCmns->Get(LessovkaRegion)->Structures.GetDepot()->FactionUID, vol->UID);
    TGroup* garrison = Named(ard, "ARD Port Garrison");
    ASSERT_NE(garrison, nullptr);
    EXPECT_TRUE(garrison->IsBesieged());
    ASSERT_NE(Named(vol, "VOL Raiding Corps"), nullptr);
    TGroup* flotilla = Named(ard, "ARD Landing Flotilla");
    ASSERT_NE(flotilla, nullptr);
    EXPECT_EQ(flotilla->LandingTarget, ValmeuseRegion);
    flotillaUID = flotilla->UID;
    ASSERT_NE(Named(ard, "ARD Militia"), nullptr);
    EXPECT_TRUE(Named(ard, "ARD Militia")->HasOrder(soSelfDestruct));
    EXPECT_EQ(Named(ard, "ARD Militia")->StartSubSpace, AubrecourtRegion);
    EXPECT_TRUE(Named(ard, "ARD Channel Squadron")->HasOrder(soNavalIntercept));
    EXPECT_TRUE(Named(vol, "VOL Gulf Squadron")->HasOrder(soBombard));
  });

  ResetLogger();
  std::map<int32_t, DayState> days;
  ASSERT_TRUE(HostWatchingDays(days));
  EXPECT_EQ(CountLogLines("Exception caught"), 0);
  ASSERT_GE(days.size(), 12u);

  // The depot order counts down one day at a time once started.
  std::vector<int32_t> countdown;
  for (const auto& [day, state] : days)
    if (state.pioneerDays > 0) countdown.push_back(state.pioneerDays);
  ASSERT_GE(countdown.size(), 2u) << "the depot order never ran";
  for (size_t i = 1; i < countdown.size(); ++i) EXPECT_EQ(countdown[i], countdown[i - 1] - 1) << "day " << i;

  // Control at the border moves on every third day only, and moves where
  // Ardenia's raiders hold the region alone.
  for (int32_t DayState::*pick : {&DayState::lessovkaControl, &DayState::portControl}) {
    std::vector<int32_t> moved;
    int32_t last = -1;
    for (const auto& [day, state] : days) {
      if (last >= 0 && state.*pick != last) moved.push_back(day);
      last = state.*pick;
    }
    if (pick == &DayState::lessovkaControl) {
      EXPECT_FALSE(moved.empty()) << "control never moved";
    }
    for (int32_t day : moved) EXPECT_EQ(day % 3, 0) << "control moved on day " << day;
  }

  // The magazine nobody defends changes hands; the militia is gone by the end.
  EXPECT_EQ(days.rbegin()->second.magazineOwner, ardUID);
  EXPECT_FALSE(days.rbegin()->second.militia);

  InspectHostFile([&](TGameSim& sim) {
    TFaction* ard = sim.FindFactionByTag("ARD");
    TFaction* vol = sim.FindFactionByTag("VOL");
    EXPECT_EQ(sim.RegionCmns->Get(LessovkaRegion)->Structures.GetDepot()->FactionUID, ardUID);
    // The siege of the battery ends the turn with its messages, one outcome on each side.
    const std::set<int32_t> besieger = MessageKinds(vol, 40, 49), besieged = MessageKinds(ard, 40, 49);
    EXPECT_FALSE(besieger.empty());
    EXPECT_FALSE(besieged.empty());
    EXPECT_LE(besieged.size(), 1u);
    // The flotilla put its battalion ashore, and the battalion reached Valmeuse.
    TGroup* flotilla = ard->GetGroupByUID(flotillaUID, true);
    ASSERT_NE(flotilla, nullptr);
    EXPECT_FALSE(flotilla->HasOrder(soDistantUnload));
    EXPECT_EQ(flotilla->LandingTarget, -1);
    EXPECT_EQ(flotilla->GetKind(), NavalKind) << "only the ships stay aboard";
    int32_t ashore = 0;
    for (TGroup* group : ard->Groups())
      ashore += group->StartSubSpace == ValmeuseRegion && group->GetKind() == 0 && group->Count() == 1 &&
                group->GetUnit(0)->GetUnitDef()->UID == LightBattalionDef;
    EXPECT_EQ(ashore, 1);
    // The Volskayan squadron shelled the Ardenian coast and fleet next to it, once.
    EXPECT_EQ(MessageKinds(vol, 81, 81).size(), 1u);
    EXPECT_EQ(MessageKinds(ard, 82, 82).size(), 1u);
    // The disbanded militia is gone.
    EXPECT_EQ(Named(ard, "ARD Militia"), nullptr);
    EXPECT_NE(volUID, -1);
  });
}

}  // namespace
}  // namespace tolk
