// The peace rules' calls into the colonial module and the faction guide, until those are written.
#include "core/not_built.h"
#include "diplomacy/peace_links.h"

namespace tolk::peace_links {

namespace {

// Answers the peace rules' colonial and bias questions from a table of hooks, when one is
// installed and has the matching member set. Otherwise a function passes TOLK_NOT_BUILT and gives
// an answer that means no area, no faction, no capital or a neutral bias. The functions share the
// table through this one borrowed pointer, so it must outlive its use here.
const TPeaceLinkOverrides* PeaceOverrides = nullptr;

template <typename Hook>
const Hook* PeaceStandIn(Hook TPeaceLinkOverrides::*member) {
  // Calling an empty std::function throws, so a member that is not set counts as no hook.
  if (!PeaceOverrides || !(PeaceOverrides->*member)) return nullptr;
  return &(PeaceOverrides->*member);
}

// GetContentiousMatters adds a matter for a bias below 100, so this value adds none.
constexpr int32_t NeutralBias = 100;

}  // namespace

void SetPeaceLinkOverrides(const TPeaceLinkOverrides* overrides) { PeaceOverrides = overrides; }

std::vector<int32_t> ColonialAreaUIDs() {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaUIDs)) return (*hook)();
  TOLK_NOT_BUILT("TColonialModule.Get");
  return {};
}

bool ColonialAreaExists(int32_t areaUID) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaExists)) return (*hook)(areaUID);
  TOLK_NOT_BUILT("TColonialModule.GetAreaByUID");
  return false;
}

int32_t ColonialAreaStatus(int32_t areaUID) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaStatus)) return (*hook)(areaUID);
  TOLK_NOT_BUILT("TColonialArea.GetStatus");
  // Matches none of the statuses 1, 2 and 3 that the peace terms look for.
  return -1;
}

TFaction* ColonialAreaDominant(int32_t areaUID) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaDominant)) return (*hook)(areaUID);
  TOLK_NOT_BUILT("TColonialArea.GetDominantFaction");
  return nullptr;
}

int32_t ColonialAreaCapital(int32_t areaUID) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaCapital)) return (*hook)(areaUID);
  TOLK_NOT_BUILT("TColonialModule.GetAreaCapital");
  return -1;
}

void TransferColonialStanding(int32_t areaUID, TFaction& gainer, TFaction& ceder) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::TransferColonialStanding))
    return (*hook)(areaUID, gainer, ceder);
  TOLK_NOT_BUILT("TColonialArea.TransferStanding");
}

int32_t DiploRelBias(const TFaction& faction, const TFaction& other) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::DiploRelBias)) return (*hook)(faction, other);
  TOLK_NOT_BUILT("TAIFactionGuide.GetDiploRelBias");
  return NeutralBias;
}

}  // namespace tolk::peace_links
