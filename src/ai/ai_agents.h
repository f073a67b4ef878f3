// The computer opponent's agents: tasks bound to a host (a leader's stack) that pursue a list of objective regions.
#pragma once
#include <cstdint>

#include "core/int_lists.h"

namespace tolk {

class TFaction;

// Leaders, rulers and game rules family: creates an agent of the definition hosted by the leader sub-unit, with the
// priority and the objective regions, and adds it to the faction guide's agents. False when it was not added.
bool AddLeaderAgent(TFaction& faction, int32_t leaderSubUnitUID, int32_t agentDefUID, int32_t priority,
                    const TIntList& objectiveRegions);

}  // namespace tolk
