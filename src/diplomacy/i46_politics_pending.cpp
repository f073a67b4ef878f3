// The elections' call into the colonial module, until the module is written.
#include "core/not_built.h"
#include "diplomacy/political_links.h"

namespace tolk::political_links {

namespace {
const TLeadAreaHook* leadAreaHook = nullptr;
}

void SetLeadAreaHook(const TLeadAreaHook* hook) { leadAreaHook = hook; }

TLeadAreaCounts CountLeadAreasByStatus(const TFaction& faction) {
  if (leadAreaHook) return (*leadAreaHook)(faction);
  TOLK_NOT_BUILT("TColonialModule.CountLeadAreasByStatus");
  // No area dominated: the colonial component stays 0.
  return {};
}

}  // namespace tolk::political_links
