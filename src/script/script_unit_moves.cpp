// Script actions that place the selected unit in a region in a stack of its own, and that watch an area for
// attacks on the selected faction.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/random.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/region.h"
#include "map/region_table.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// The land neighbours of the record that the faction does not find besieged, in the map's link order.
std::vector<TRegion*> SafeLandNeighbours(TRegion& record) {
  record.UpdateNeighbors(true);
  std::vector<TRegion*> safe;
  for (TRegion* neighbour : record.Neighbors)
    if (neighbour && RegionDefs && RegionDefs->IsLandRegion(neighbour->UID) && !neighbour->IsBesieged())
      safe.push_back(neighbour);
  return safe;
}

}  // namespace

int32_t TScriptEngine::MoveUnit(const TScriptParams& params) {
  if (params.size() > 2) {
    ReportLine({"=> MoveUnit command, no region selected"});
    return 1;
  }
  if (!SelUnit) {
    ReportLine({"[WARNING] MoveUnit command, no unit selected"});
    return 0;
  }
  TFaction* owner = SelUnit->GetFaction();
  if (!owner || !owner->Regions) return 0;
  const int32_t regionUID = params.empty() ? -1 : StrToIntSafe(params[0], true, -1);
  if (!CheckRegionUID("MoveUnit", regionUID)) return 1;
  // The region is asked of the selected faction's records; with no faction selected the unit's own faction
  // answers, so that a line after a unit-only selection still moves the unit.
  TFaction* asked = SelFaction ? SelFaction : owner;
  if (asked->Regions) asked->Regions->Fetch(regionUID, true);
  // From here on the unit's faction is the selected one, and the current region its record: the new stack joins
  // the list of the faction that owns it.
  SelFaction = owner;
  SetCurrentRegion(owner->Regions->Fetch(regionUID, true));

  if (SelRegion && !FindParam("NotEnemy", params).empty() && SelRegion->IsBesieged()) {
    ReportLine({"MoveUnit", SelRegion->GetName(), "is enemy controlled"});
    const std::vector<TRegion*> safe = SafeLandNeighbours(*SelRegion);
    if (safe.empty()) {
      SetCurrentRegion(nullptr);
      ReportLine({"MoveUnit, no region can be selected"});
    } else {
      SetCurrentRegion(safe[static_cast<size_t>(Random(static_cast<int32_t>(safe.size())))]);
      ReportLine({"MoveUnit", SelRegion->GetName(), "selected"});
    }
  }
  if (!SelRegion) return 0;
  const TGroup* current = SelUnit->GetParentGroup();
  const int32_t currentRegion = current ? current->StartSubSpace : SelUnit->StartSubSpace;
  if (currentRegion == SelRegion->UID) return 0;
  const std::string unitName = SelUnit->GetName();
  TGroup* stack = owner->CreateGroup(SelRegion, -2, 1, false, 0, SelUnit->GetKind(), unitName);
  // AddUnit takes the unit out of its old stack and keeps the UID indexes right.
  if (!stack || !stack->AddUnit(SelUnit, 4)) return 0;
  ReportLine({"MoveUnit:", unitName, "is now in region", SelRegion->GetName()});
  return 0;
}

int32_t TScriptEngine::OnAttack(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> OnAttack: need to have the name of the area and the event to trigger as arguments (alias "
                "allowed): OnAttack <AreaName> <EventName>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> OnAttack command, no faction selected"});
    return 1;
  }
  // Kept as the two entries the attack hook reads, trimmed: a piece written after "; " would otherwise carry a
  // blank that no area UID or event name has, and the rule would never fire.
  SelFaction->AttackRules.push_back(Trim(params[0]));
  SelFaction->AttackRules.push_back(Trim(params[1]));
  ReportLine({"OnAttack", SelFaction->GetFactionName(), "AreaUID:", params[0], "EventName:", params[1]});
  return 0;
}

}  // namespace tolk
