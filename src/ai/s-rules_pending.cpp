// Calls into the computer opponent's agents, whose rules are not written yet.
#include "ai/ai_agents.h"
#include "core/not_built.h"

namespace tolk {

bool AddLeaderAgent(TFaction& /*faction*/, int32_t /*leaderSubUnitUID*/, int32_t /*agentDefUID*/,
                    int32_t /*priority*/, const TIntList& /*objectiveRegions*/) {
  TOLK_NOT_BUILT("TAIAgents.Add");
  return false;
}

}  // namespace tolk
