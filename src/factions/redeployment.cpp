// A faction's strategic redeployments: how many it has, which units and stacks may redeploy, and the path test
// made with a temporary probe stack; a unit placed in a region at once, and the rail hubs.
#include <memory>
#include <string>

#include "core/uids.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t MinRedeployControl = 25;

bool IsRedeployFamily(int32_t family) { return family == 11 || family == 74 || family == 75 || family == 76; }

bool AtRailLevel(int32_t regionUID) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  return common && (common->TransportLvl == 3 || common->TransportLvl == 4);
}

int32_t AlliedControl(TFaction& faction, int32_t regionUID) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetAlliedControlOf(&faction, regionUID) : 0;
}

}  // namespace

int32_t TFaction::GetStratRedeployLimit() const {
  // By the setting Redeployment 1, 2, 3 and any other value.
  static constexpr int32_t Computer[4] = {3, 3, 6, 3};
  static constexpr int32_t Person[4] = {1, 3, 3, 0};
  const int32_t column = Redeployment >= 1 && Redeployment <= 3 ? Redeployment - 1 : 3;
  return AILevel != 0 ? Computer[column] : Person[column];
}

int32_t TFaction::GetStratRedeployLeft() const { return GetStratRedeployLimit() - StratRedeploysMade; }

bool TFaction::IsUnitRedeployable(const TUnit& unit) const {
  if (rulStratRedeploy == 2) return true;
  if (rulStratRedeploy != 1) return false;
  if (unit.Count() == 1) {
    const TModel* model = unit.GetSubUnit(0)->GetModel();
    if (model && IsRedeployFamily(model->Family)) return true;
    if (model && model->IsLeaderOnly() && !unit.HasHQRole()) return true;
  }
  if (unit.IsSupportUnit() && !unit.HasLeader()) {
    int32_t matching = 0;
    for (int32_t i = 0; i < unit.Count(); ++i) {
      const TModel* model = unit.GetSubUnit(i)->GetModel();
      if (model && IsRedeployFamily(model->Family)) ++matching;
    }
    if (matching == 1) return true;
  }
  return false;
}

bool TFaction::CanStratRedeploy(TGroup& stack) {
  const int32_t region = stack.StartSubSpace;
  if (rulStratRedeploy == 1) {
    return stack.GetKind() == LandKind && !stack.IsLocked(true, 0) && GetStratRedeployLeft() >= 1 &&
           !stack.IsBesieged() && AlliedControl(*this, region) >= MinRedeployControl;
  }
  if (rulStratRedeploy != 2) return false;
  if (stack.Count() == 0 || stack.IsLocked(false, 0)) return false;
  int32_t control = 0;
  if (Loading) {
    const TRegion* record = Regions->Fetch(region, false);
    control = record ? record->Control : 0;
  } else {
    control = AlliedControl(*this, region);
  }
  if (control < MinRedeployControl) return false;
  if (AILevel > 0) return true;
  const int32_t kind = stack.GetKind();
  if (kind == NavalKind) return false;
  if (kind == LandKind && !AtRailLevel(region)) return false;
  return GetRailPoolIfRuled() >= static_cast<int64_t>(GetRailUsed()) + stack.GetTransportWeight();
}

bool TFaction::StratRedeploy(TGroup& stack, int32_t targetRegionUID) {
  if (rulStratRedeploy != 2 || !CanStratRedeploy(stack)) return false;
  const int32_t region = stack.StartSubSpace;
  if (targetRegionUID == region || stack.Count() == 0) return false;
  if (AlliedControl(*this, targetRegionUID) < MinRedeployControl) return false;
  if (!stack.GetUnit(0)->CanEnterRegion(targetRegionUID, false)) return false;
  const bool land = stack.GetKind() == LandKind;
  if (!land) {
    const TRegion* target = Regions->Fetch(targetRegionUID, false);
    if (!target || !target->GetHarbor()) return false;
  }
  if (AILevel > 0) return true;
  if (land && !AtRailLevel(targetRegionUID)) return false;
  if (TransitRegions.empty()) CalcTransitRegions();
  const int32_t assetDef = land && AILevel == 0 ? GetRailAssetUnitUID()
                           : !land             ? GetNavalUnitUID()
                                               : GetSupplyNetworkUnitUID();
  if (!UnitDefs || !UnitDefs->Get(assetDef)) return false;
  // The probe lives only for this test: it is owned here and never joins the
  // faction's stacks or a region record, so it is never saved nor seen. The
  // movement rules find a stack, its units and elements through the UID
  // index, so the probe takes UIDs for the test and leaves the index when it
  // is freed; the UID counter is then put back, so that the test changes no
  // later UID.
  const int32_t savedCounter = GameUIDCounter;
  std::unique_ptr<TGroup> probe;
  TUnit* unit = nullptr;
  TGroupStruc record;
  InitGroupStruc(record);
  record.StartGameSpace = record.EndGameSpace = stack.StartGameSpace;
  record.StartSubSpace = record.EndSubSpace = region;
  record.FactionUID = UID;
  record.Name = "StratRedeployProbe";
  probe = TGroup::Create(record, land ? LandKind : NavalKind);
  if (probe) unit = probe->CreateUnit(assetDef, -2, 0, "StratRedeployUnit");
  if (!unit) {
    probe.reset();
    GameUIDCounter = savedCounter;
    return false;
  }
  unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  for (int32_t i = 0; i < unit->Count(); ++i) {
    unit->GetSubUnit(i)->HostRailFlag = land ? 1 : 0;
    unit->GetSubUnit(i)->HostWaterFlag = land ? 0 : 1;
  }
  RedeployProbe = probe.get();
  const bool exists = unit->Count() > 0 && probe->PathExists(targetRegionUID, true, true, true);
  RedeployProbe = nullptr;
  probe.reset();
  GameUIDCounter = savedCounter;
  return exists;
}

bool TFaction::MoveUnitToRegion(TUnit& unit, int32_t regionUID, int32_t delay) {
  TGroup* stack = unit.GetParentGroup();
  TRegion* target = Regions ? Regions->Fetch(regionUID, true) : nullptr;
  if (!stack || !target) return false;
  if (stack->Count() > 1) {
    TGroup* own = CreateGroup(stack->pStartRegion(), -2, stack->Posture, false, 0, stack->GetKind(), "_genName");
    if (!own) return false;
    if (!own->AddUnit(&unit, 4)) {
      // A stack left empty would stand on the map with nothing in it.
      KillGroup(own, true);
      return false;
    }
    stack = own;
  }
  target->MoveGroupInto(stack, true);
  // The move is made at once: the delay is owed as days already spent, so the unit waits that long before it
  // moves on.
  unit.SetMoveDays(-delay);
  return true;
}

int32_t TFaction::CountRailHubs() {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons || !Regions) return 0;
  if (!RailRegionsBuilt) CalcRailRegions();
  int32_t count = 0;
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    const TRegion* record = Regions->Get(i);
    const TRegionCmn* common = record ? commons->Get(record->UID) : nullptr;
    if (!common || (common->TransportLvl != 3 && common->TransportLvl != 4)) continue;
    const bool railUsable = record->UID >= 0 && record->UID < static_cast<int32_t>(RailRegions.size()) &&
                            RailRegions[static_cast<size_t>(record->UID)] != 0;
    if (record->HasStructures() || railUsable) ++count;
  }
  return count;
}

}  // namespace tolk
