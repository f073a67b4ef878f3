// The start-of-turn structure production step: every faction's capital, trade areas, and its structures' production and upkeep area by area.
#include "core/not_built.h"
#include "hosting/host.h"

namespace tolk {

bool THost::CheckStructureProductions() {
  TOLK_NOT_BUILT("THost.CheckStructureProductions");
  return true;
}

}  // namespace tolk
