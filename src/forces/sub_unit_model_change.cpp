// Sub-units: the guarded change of a sub-unit's model, and the change that renames and rebuilds abilities.
#include "core/log.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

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
  // The unit's and the stack's cached totals summarize the old model; kept,
  // an upgraded sub-unit would show its old power and weight until the next
  // refresh.
  if (TGroup* group = GetGroup())
    group->ResetCaches();
  else if (const TUnit* unit = GetUnit())
    unit->ResetValueCaches();
}

void TSubUnit::ChangeModelType(int32_t modelUID, bool rename) {
  if (!Models || modelUID < 0 || modelUID >= Models->Count()) {
    WriteLog({"TSubUnit.ChangeModelType", "Erroneous model type when altering SubUnit", UID, Name, "parameter:",
              modelUID},
             LogError);
    return;
  }
  SetModelUID(modelUID);
  if (rename)
    if (const TModel* model = GetModel()) Name = model->Name;
  RebuildAbilities();
}

// One technology step, then as far along the chain as the faction has made
// obsolete.
void TSubUnit::DoTechUpgradeUntilNotObsolete(bool rename) {
  TFaction* faction = GetFaction();
  if (!faction) {
    WriteLog({"TSubUnit.DoTechUpgradeUntilNotObsolete", "No parent faction when altering SubUnit", UID, Name},
             LogError);
    return;
  }
  if (const TModel* model = GetModel(); model && model->TechUpg != -1) SetModelUID(model->TechUpg);
  SetModelUID(FactionCurrentModel(*faction, ModelUID));
  if (rename)
    if (const TModel* model = GetModel()) Name = model->Name;
  RebuildAbilities();
}

}  // namespace tolk
