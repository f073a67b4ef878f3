// Operations of the battle round that the element rules do not give yet.
#include "core/not_built.h"
#include "forces/sub_unit.h"

namespace tolk {

int32_t TSubUnit::GetFrontageCost(int32_t /*terrainUID*/, int32_t /*weather*/) const {
  TOLK_NOT_BUILT("TSubUnit.GetFrontageCost");
  // One place per element until the element rules give the real cost.
  return 1;
}

bool TSubUnit::PassBattleTQTest() {
  TOLK_NOT_BUILT("TSubUnit.PassBattleTQTest");
  return true;
}

}  // namespace tolk
