// The upgrade of a unit's sub-units to the forced, technology or training model.
#include <cstdint>

#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

void TUnit::UpgradeModels(bool techUpgrade, int32_t modelUID) {
  for (int32_t i = 0; i < Count(); ++i) {
    TSubUnit* subUnit = GetSubUnit(i);
    if (!subUnit) continue;
    int32_t target = modelUID;
    if (target == -1) {
      const TModel* model = subUnit->GetModelStrict();
      if (!model) continue;
      if (techUpgrade && model->TechUpg != -1)
        target = model->TechUpg;
      else if (model->TrainUpg != -1)
        target = model->TrainUpg;
    }
    // A sub-unit without an upgrade keeps its model; ChangeModelType refreshes it from the new one and refuses a
    // model the table does not hold.
    if (target != -1) subUnit->ChangeModelType(target, false);
  }
}

}  // namespace tolk
