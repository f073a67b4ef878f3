// Script actions on a faction's leaders and institutions: a leader unit's activity.
#include <cstdint>
#include <string>

#include "core/fields.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "script/script_engine.h"

namespace tolk {

int32_t TScriptEngine::SetLeaderActivity(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetLeaderActivity: Syntax is SetLeaderActivity = [1 or 0 or REROLL]"});
    return 1;
  }
  if (!SelUnit) ReportLine({"[Warning] SetLeaderActivity: No Selected unit"});
  if (!SelSubUnit) {
    ReportLine({"[Warning] SetLeaderActivity: No Selected unit"});
    return 0;
  }
  TUnit* unit = SelSubUnit->GetUnit();
  if (!unit) return 0;
  SelUnit = unit;
  SelGroup = unit->GetParentGroup();
  if (SelGroup && SelGroup->GetFaction()) SelFaction = SelGroup->GetFaction();
  if (params[0] == "REROLL")
    unit->RollActivation(true);
  else
    unit->Activated = StrToIntSafe(params[0], true, 0);
  return 0;
}

}  // namespace tolk
