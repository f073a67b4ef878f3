// The elections' call into the colonial module; a test may stand in for it.
#include "factions/colonial_module.h"
#include "diplomacy/political_links.h"

namespace tolk::political_links {

namespace {
const TLeadAreaHook* leadAreaHook = nullptr;
}

void SetLeadAreaHook(const TLeadAreaHook* hook) { leadAreaHook = hook; }

TLeadAreaCounts CountLeadAreasByStatus(const TFaction& faction) {
  if (leadAreaHook) return (*leadAreaHook)(faction);
  TLeadAreaCounts counts{};
  if (const TColonialModule* module = GameColonialModule())
    module->CountLeadAreasByStatus(&faction, counts[0], counts[1], counts[2], counts[3], counts[4]);
  return counts;
}

}  // namespace tolk::political_links
