// Stacks: the link between a naval carrier and the land stack it carries.
#include "core/log.h"
#include "forces/composition_links.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"

namespace tolk {

TGroup* TGroup::GetLinkGroup() {
  LinkGroupCache = nullptr;
  if (LinkGroupUID == -1) return nullptr;
  TGroup* linked = TForceIndex::FindGroup(LinkGroupUID);
  if (!linked || linked->FactionUID != FactionUID) {
    LinkGroupUID = -1;
    return nullptr;
  }
  LinkGroupCache = linked;
  return linked;
}

void TGroup::MakeLinking(TGroup* other) {
  if (!other) return;
  if (LinkGroupUID != -1 && LinkGroupUID != other->UID)
    WriteLog({"TGroup.MakeLinking", "Group", UID, GetName(), "was previously linked to UID", LinkGroupUID,
              "and is asked to link to", other->UID},
             LogError);
  if (other->LinkGroupUID != -1 && other->LinkGroupUID != UID)
    WriteLog({"TGroup.MakeLinking", "Group", other->UID, other->GetName(), "was previously linked to UID",
              other->LinkGroupUID, "and is asked to link to", UID},
             LogError);
  LinkGroupUID = other->UID;
  other->LinkGroupUID = UID;
}

// With merge, a carrier whose cargo can enter its own destination takes the
// cargo in (state 3), or a carried stack that can is taken in by its carrier
// (state 5); the merged stacks are not refreshed until both are whole again.
bool TGroup::ClearBothLinking(bool merge) {
  if (Count() == 0) return true;
  if (LinkGroupUID == -1) {
    WriteLog({"TGroup.ClearBothLinking", "The group", UID, GetName(), "is not linked to any group, nothing to do"},
             LogError);
    return false;
  }
  TGroup* linked = GetLinkGroup();
  if (!linked) {
    WriteLog({"Unable to find the link-group of UID", UID});
    LinkGroupUID = -1;
    return false;
  }
  const int32_t state = merge ? GetLinkState() : -1;
  if (state == lsCarrierFreeCargo || state == lsCarriedFree) {
    TGroup* carrier = state == lsCarrierFreeCargo ? this : linked;
    TGroup* cargo = state == lsCarrierFreeCargo ? linked : this;
    GameUnselectElement();
    carrier->UpdateSuspended = 1;
    cargo->UpdateSuspended = 1;
    carrier->AddGroup(cargo, true, false);
    if (cargo) cargo->UpdateSuspended = 0;
    carrier->UpdateSuspended = 0;
    carrier->LinkGroupUID = -1;
    carrier->Update(3);
    return carrier != this;
  }
  LinkGroupUID = -1;
  linked->LinkGroupUID = -1;
  return false;
}

}  // namespace tolk
