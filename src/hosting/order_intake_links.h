// What order intake asks of the faction rules not written yet: the cost of a structure, the text of a refused purchase, the turn message of a structure built and a stack's average strength.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

class TFaction;
class TGroup;
struct TAssetsRec;

namespace order_intake_links {

// The cost of building the structure in the region; false when it cannot be
// priced, which refuses the purchase.
bool FactionGetStructureCost(TFaction& faction, int32_t defUID, int32_t regionUID, TAssetsRec& cost);
// The localized text of a refusal code of TFaction.CheckBuildStructure.
std::string StructureRefusalText(int32_t reason);
// The faction's turn message of a structure built in the region.
void StructureBuiltMessage(TFaction& faction, int32_t regionUID, int32_t defUID);

// The stack's average strength in percent (TGroup.GetAvgStrengthPct in
// strength mode).
int32_t GroupAvgStrengthPct(const TGroup& group);

}  // namespace order_intake_links
}  // namespace tolk
