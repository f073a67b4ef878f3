// What order intake asks of the faction rules not written yet, answered as a game without them would: nothing can be priced, so nothing is bought, and no stack counts as recovered.
#include "hosting/order_intake_links.h"

#include "core/not_built.h"

namespace tolk::order_intake_links {

bool FactionGetStructureCost(TFaction&, int32_t, int32_t, TAssetsRec&) {
  TOLK_NOT_BUILT("TFaction.GetStructureCost");
  return false;
}

std::string StructureRefusalText(int32_t reason) {
  TOLK_NOT_BUILT("TFaction.CheckBuildStructure refusal texts");
  return "refusal code " + std::to_string(reason);
}

void StructureBuiltMessage(TFaction&, int32_t, int32_t) { TOLK_NOT_BUILT("TGameEvents structure built message"); }

int32_t GroupAvgStrengthPct(const TGroup&) {
  TOLK_NOT_BUILT("TGroup.GetAvgStrengthPct");
  return 0;
}

}  // namespace tolk::order_intake_links
