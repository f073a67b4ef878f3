// Shared region state: the leader a faction's stacks of an area defer to.
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "map/areas.h"
#include "map/region_common.h"

namespace tolk {

// Each stack's commander is found again first: a stack whose units changed
// since it last looked would otherwise offer a leader it no longer holds.
TSubUnit* TRegionCmns::GetLeaderByPrevalence(int32_t areaUID, int32_t factionUID, bool hq, int32_t kind) const {
  const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
  if (!area) return nullptr;
  TSubUnit* kept = nullptr;
  for (const int32_t regionUID : *area) {
    const TRegionCmn* common = Get(regionUID);
    if (!common || !common->Groups) continue;
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      const TGroup* group = common->Groups->Get(g);
      if (group->FactionUID != factionUID || group->GetKind() != kind) continue;
      group->FindLeader();
      TSubUnit* candidate = hq ? group->GetHQLeader() : group->GetLeader();
      if (!candidate) continue;
      if (!kept || candidate->LeaderIsPrevalent(kept, kind, true)) kept = candidate;
    }
  }
  return kept;
}

}  // namespace tolk
