// The colonial module the faction score reads, until it is written: no module, so no faction leads an area.
#include <cstdint>

#include "core/not_built.h"
#include "factions/colonial_module.h"

namespace tolk {

TColonialModule* GameColonialModule() {
  TOLK_NOT_BUILT("TColonialModule.Create");
  return nullptr;
}

void TColonialModule::CountLeadAreasByStatus(const TFaction* /*faction*/, int32_t& c0, int32_t& c1, int32_t& c2,
                                             int32_t& c3, int32_t& c4) const {
  TOLK_NOT_BUILT("TColonialModule.CountLeadAreasByStatus");
  c0 = c1 = c2 = c3 = c4 = 0;
}

}  // namespace tolk
