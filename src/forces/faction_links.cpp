// The calls the force objects make into the factions, the root game object, the turn host and the computer opponent.
#include "forces/faction_links.h"

#include "core/not_built.h"

namespace tolk {

TFaction* FindFaction(int32_t, bool) {
  TOLK_NOT_BUILT("TFactions.GetFactionByUID");
  return nullptr;
}

TGroup* FindFactionGroup(TFactions*, int32_t, int32_t, bool& factionFound) {
  TOLK_NOT_BUILT("TFaction.GetGroupByUID");
  factionFound = false;
  return nullptr;
}

bool OrdersCopyInUse() {
  TOLK_NOT_BUILT("TGameSim.GetFactionsInUse");
  return false;
}

std::string FactionFreeModelName(TFaction&, const TModel&, int32_t) {
  TOLK_NOT_BUILT("TFaction.GetFreeModelName");
  return {};
}

std::string FactionFreeUnitName(TFaction&, const TUnitDef&) {
  TOLK_NOT_BUILT("TFaction.GetFreeUnitName");
  return {};
}

std::string FactionGroupLabel(TFaction&, TGroup&, bool) {
  TOLK_NOT_BUILT("TFaction.GetGroupLabel");
  return {};
}

int32_t FactionCurrentModel(TFaction&, int32_t modelUID) {
  TOLK_NOT_BUILT("TFaction.GetCurrentModel");
  return modelUID;
}

int32_t FactionCohesionOffset(const TFaction&) {
  TOLK_NOT_BUILT("TFaction.CohesionOffset");
  return 0;
}

int32_t FactionModifierValue(const TFaction&, int32_t, int32_t) {
  TOLK_NOT_BUILT("TFaction.FM_GetFacModValue");
  return 0;
}

std::string FactionDefinitionTag(const TFaction&) {
  TOLK_NOT_BUILT("TFaction.GetFactionDef");
  return {};
}

int32_t FactionAILevel(const TFaction&) {
  TOLK_NOT_BUILT("TFaction.AILevel");
  return 0;
}

TRegion* FactionRegion(TFaction&, int32_t) {
  TOLK_NOT_BUILT("TListRegions.Fetch");
  return nullptr;
}

bool RegionAnchorPoint(int32_t, int32_t, int32_t, int32_t&, int32_t&) {
  TOLK_NOT_BUILT("TGameSim.GetCoo");
  return false;
}

bool TurnEventsRunning() {
  TOLK_NOT_BUILT("THost.CheckEvents");
  return false;
}

std::string AgendasToText(const TGroup&) {
  TOLK_NOT_BUILT("TAIAgendas.Serialize");
  return {};
}

void AgendasFromText(TGroup&, const std::string&) { TOLK_NOT_BUILT("TAIAgendas.UnSerialize"); }

}  // namespace tolk
