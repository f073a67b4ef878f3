// Sub-units: the guarded change of a sub-unit's model.
#include "core/log.h"
#include "forces/models.h"
#include "forces/sub_unit.h"

namespace tolk {

namespace {

bool IsLeaderModel(int32_t modelUID) {
  if (!Models || modelUID < 0 || modelUID >= Models->Count()) return false;
  const TModel* model = Models->Get(modelUID);
  return model && model->IsLeader();
}

}  // namespace

// A leader never becomes a plain element nor the reverse; a sub-unit still
// on model 0 (being created) may take either.
void TSubUnit::SetModelUID(int32_t modelUID) {
  if (modelUID == ModelUID) return;
  const TModel* current = GetModel();
  const bool currentIsLeader = current && current->IsLeader();
  const bool newIsLeader = IsLeaderModel(modelUID);
  if (currentIsLeader && !newIsLeader) {
    WriteLog({"TSubUnit.SetModelUID", ModelUID, ">", modelUID,
              "Conversion of a leader into a non leader is for now prohibited. If this is not an error, contact the "
              "Team to lift the restriction."},
             LogError);
    return;
  }
  if (ModelUID != 0 && !currentIsLeader && newIsLeader) {
    WriteLog({"TSubUnit.SetModelUID", ModelUID, ">", modelUID,
              "Conversion of a non leader into a leader is for now prohibited. If this is not an error, contact the "
              "Team to lift the restriction."},
             LogError);
    return;
  }
  ModelUID = modelUID;
}

}  // namespace tolk
