// Stacks: battle bonuses, damage capability, damage and bombardment.
#include "core/not_built.h"
#include "forces/group.h"

namespace tolk {

// The entries come from ability definitions, which are read with the
// abilities; until then no entry applies and the neutral descriptor answers.
TBattleBonusAbiDesc& TGroup::GetBattleBonuses(int32_t, TSubUnit*, TSubUnit*) {
  BattleBonusDesc.Reset();
  TOLK_NOT_BUILT("TGroup.GetBattleBonuses");
  return BattleBonusDesc;
}

}  // namespace tolk
