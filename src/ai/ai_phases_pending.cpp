// Calls into the computer opponent's parts that are not written yet; each answers with its marker.
#include <algorithm>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/not_built.h"
#include "factions/faction.h"
#include "map/areas.h"
#include "map/region.h"
#include "core/random_bag.h"

namespace tolk {

// ---- Phases ----

bool TAIEngine::CheckAgents(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.CheckAgents");
  return true;
}

bool TAIEngine::ProcessAgents(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.ProcessAgents");
  return true;
}


// ---- Services the agenda resolution calls ----


// ---- Services the agenda resolution calls ----

}  // namespace tolk
