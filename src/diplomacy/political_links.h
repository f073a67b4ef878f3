// What the elections read of the colonial module, until it is written: the colonial areas a faction dominates.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace tolk {

class TFaction;

namespace political_links {

// The number of colonial areas the faction dominates with each status 0 .. 4.
using TLeadAreaCounts = std::array<int32_t, 5>;
TLeadAreaCounts CountLeadAreasByStatus(const TFaction& faction);

// For tests: what CountLeadAreasByStatus answers while the colonial module
// is not written; nullptr removes it.
using TLeadAreaHook = std::function<TLeadAreaCounts(const TFaction&)>;
void SetLeadAreaHook(const TLeadAreaHook* hook);

}  // namespace political_links
}  // namespace tolk
