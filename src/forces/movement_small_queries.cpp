// Small queries of stacks, units and sub-units that the movement rules ask: held orders, halted sub-units, leader-only units, a unit's kind and the carried weight.
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

// The daily steps ask every stack for several codes, and a stack holds few
// orders: the list is read in place, and an empty one answers at once.
bool TGroup::HasOrder(int32_t code) const {
  for (const int32_t held : Orders)
    if (held == code) return true;
  return false;
}

bool TUnit::HasHaltedSubUnit() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubUnit(i)->Halted == 1) return true;
  return false;
}

// A lone element that is a pure leader is the unit's leader: the other sub-units are not searched for one.
bool TUnit::IsLeaderOnly() const { return Count() == 1 && GetSubUnit(0)->IsPureLeader(); }

int32_t TUnit::GetKind() const {
  const TModel* model = Count() > 0 ? GetSubUnit(0)->GetModel() : nullptr;
  return model ? model->Kind : LandKind;
}

}  // namespace tolk
