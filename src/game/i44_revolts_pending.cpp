// What the advanced revolts read of the colonial module, until the module is written: no region has a revolter.
#include <cstdint>

#include "core/not_built.h"
#include "game/game_sim_links.h"

namespace tolk {

TFaction* ColonialRevoltFaction(int32_t) {
  TOLK_NOT_BUILT("TColonialModule.RevoltFaction");
  return nullptr;
}

int32_t ColonialRevoltRisk(int32_t) {
  TOLK_NOT_BUILT("TColonialModule.RevoltRisk");
  return 0;
}

}  // namespace tolk
