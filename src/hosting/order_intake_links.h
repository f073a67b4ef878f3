// What order intake asks of the faction and stack rules: the turn message of a structure built and a stack's average strength.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

class TFaction;
class TGroup;
struct TAssetsRec;

namespace order_intake_links {

// The faction's turn message of a structure built in the region.
void StructureBuiltMessage(TFaction& faction, int32_t regionUID, int32_t defUID);

// The stack's average strength in percent (TGroup.GetAvgStrengthPct in
// strength mode).
int32_t GroupAvgStrengthPct(const TGroup& group);

}  // namespace order_intake_links
}  // namespace tolk
