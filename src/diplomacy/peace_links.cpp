// The peace rules' calls into the colonial module and the faction guide; a test may stand in for each.
#include "diplomacy/peace_links.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"

namespace tolk::peace_links {

namespace {

// Passes the peace rules' questions on to the game's colonial module and to a faction's AIGuide.
// Each function first looks for a hook in the installed table and, if there is one, returns its
// answer without touching the game. The colonial functions then fetch the module anew on each call
// and accept that it, or the area asked for, may be absent. The table is borrowed through this
// shared pointer, not copied.
const TPeaceLinkOverrides* PeaceOverrides = nullptr;

template <typename Hook>
const Hook* PeaceStandIn(Hook TPeaceLinkOverrides::*member) {
  // The table is tested before its member, as there may be none; an unset member sends the caller
  // on to the real module. The pointer returned leads into the table itself.
  if (!PeaceOverrides || !(PeaceOverrides->*member)) return nullptr;
  return &(PeaceOverrides->*member);
}

}  // namespace

void SetPeaceLinkOverrides(const TPeaceLinkOverrides* overrides) { PeaceOverrides = overrides; }

std::vector<int32_t> ColonialAreaUIDs() {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaUIDs)) return (*hook)();
  std::vector<int32_t> uids;
  // Without a module the list stays empty, so callers that walk it do nothing.
  if (const TColonialModule* module = GameColonialModule())
    for (int32_t i = 0; i < module->Count(); ++i)
      if (const TColonialArea* area = module->Get(i)) uids.push_back(area->UID);
  return uids;
}

bool ColonialAreaExists(int32_t areaUID) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaExists)) return (*hook)(areaUID);
  const TColonialModule* module = GameColonialModule();
  return module && module->GetAreaByUID(areaUID) != nullptr;
}

int32_t ColonialAreaStatus(int32_t areaUID) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaStatus)) return (*hook)(areaUID);
  const TColonialModule* module = GameColonialModule();
  const TColonialArea* area = module ? module->GetAreaByUID(areaUID) : nullptr;
  // -1 covers both a missing module and an unknown area, and is none of the statuses 1, 2 and 3
  // the peace terms test for.
  return area ? area->GetStatus() : -1;
}

TFaction* ColonialAreaDominant(int32_t areaUID) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaDominant)) return (*hook)(areaUID);
  const TColonialModule* module = GameColonialModule();
  const TColonialArea* area = module ? module->GetAreaByUID(areaUID) : nullptr;
  return area ? area->GetDominantFaction() : nullptr;
}

int32_t ColonialAreaCapital(int32_t areaUID) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::ColonialAreaCapital)) return (*hook)(areaUID);
  const TColonialModule* module = GameColonialModule();
  return module ? module->GetAreaCapital(areaUID) : -1;
}

void TransferColonialStanding(int32_t areaUID, TFaction& gainer, TFaction& ceder) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::TransferColonialStanding))
    return (*hook)(areaUID, gainer, ceder);
  const TColonialModule* module = GameColonialModule();
  // With no module or no such area, nothing is transferred and the caller is not told.
  if (TColonialArea* area = module ? module->GetAreaByUID(areaUID) : nullptr) area->TransferStanding(gainer, ceder);
}

int32_t DiploRelBias(const TFaction& faction, const TFaction& other) {
  if (const auto* hook = PeaceStandIn(&TPeaceLinkOverrides::DiploRelBias)) return (*hook)(faction, other);
  return faction.AIGuide.GetDiploRelBias(other);
}

}  // namespace tolk::peace_links
