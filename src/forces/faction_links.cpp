// The calls the force objects make into the factions, the root game object, the turn host and the computer opponent.
#include "forces/faction_links.h"
#include "ai/ai_agendas.h"
#include "forces/command_links.h"

#include "core/not_built.h"
#include "factions/faction.h"
#include "map/areas.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/map_anchors.h"
#include "map/region_table.h"
#include "map/region.h"

namespace tolk {

TFaction* FindFaction(int32_t factionUID, bool report) { return GameFactions().GetFactionByUID(factionUID, report); }

// A nil result has two meanings that factionFound separates: false when the faction itself is not
// in the list, true when the faction is there but gives no such stack. The faction is looked up
// without a report, so telling of that miss is left to the caller.
TGroup* FindFactionGroup(TFactions* factions, int32_t factionUID, int32_t groupUID, bool& factionFound) {
  TFactions& list = factions ? *factions : GameFactions();
  const TFaction* faction = list.GetFactionByUID(factionUID, false);
  factionFound = faction != nullptr;
  return faction ? faction->GetGroupByUID(groupUID, true) : nullptr;
}

// Compares the two list pointers, not their contents; before there is a game object the answer is
// false.
bool OrdersCopyInUse() { return GameSim() && GameSim()->ActiveFactions != GameSim()->Factions; }

std::string FactionFreeModelName(TFaction& faction, const TModel& model, int32_t areaKey) {
  return faction.GetFreeModelName(model, areaKey);
}

std::string FactionFreeUnitName(TFaction& faction, const TUnitDef& def) { return faction.GetFreeUnitName(def); }

bool FactionHasNativeTagIn(const TFaction& faction, std::string_view text) {
  const std::string tag = faction.GetNativeTag();
  // The empty tag is ruled out first because find places an empty string at 0 in any text, which
  // would make every name match. The tag counts wherever it stands, even inside a longer word.
  return !tag.empty() && text.find(tag) != std::string_view::npos;
}

bool FactionIsCapturedNationTag(const TFaction&, std::string_view) {
  TOLK_NOT_BUILT("TFaction.IsCapturedNationTag");
  return false;
}

bool FactionIsUnitNameUsed(TFaction& faction, std::string_view name) { return faction.IsUnitNameUsed(name); }

std::string FactionCombiUnitName(TFaction& faction, int32_t kind) { return faction.GetCombiUnitName(kind); }

std::string FactionGroupLabel(TFaction& faction, TGroup& group, bool asLandStack) {
  return faction.GetGroupLabel(group, asLandStack);
}

int32_t FactionCurrentModel(TFaction& faction, int32_t modelUID) {
  const TModel* model = Models ? Models->Get(modelUID) : nullptr;
  // A UID that has no model, or a missing model table, comes back unchanged, so the caller gets
  // its own number again rather than an error value.
  return model ? faction.GetCurrentModel(*model)->UID : modelUID;
}

int32_t FactionCohesionOffset(const TFaction& faction) { return faction.CohesionOffset(); }

int32_t FactionModifierValue(const TFaction& faction, int32_t row, int32_t family) {
  return faction.FM_GetFacModValue(row, family);
}

namespace {

const std::function<int32_t(const TFaction&)>* MoraleEfficiencyOverride = nullptr;

}  // namespace

void SetFactionMoraleEfficiencyOverride(const std::function<int32_t(const TFaction&)>* hook) {
  MoraleEfficiencyOverride = hook;
}

// Reading the morale may move a legacy amount into the stock, as every reader of the asset does.
int32_t FactionMoraleEfficiency(const TFaction& faction) {
  // Both the pointer and the function behind it are tested, as calling an empty std::function
  // throws.
  if (MoraleEfficiencyOverride && *MoraleEfficiencyOverride) return (*MoraleEfficiencyOverride)(faction);
  return const_cast<TFaction&>(faction).GetMoraleEfficiency();
}

std::string FactionDefinitionTag(const TFaction& faction) { return faction.GetFactionTag(); }

int32_t FactionAILevel(const TFaction& faction) { return faction.AILevel; }

TRegion* FactionRegion(TFaction& faction, int32_t regionUID) { return faction.Regions->Fetch(regionUID, true); }

TArea* FactionAIArea(TFaction& faction, int32_t areaUID) {
  // The list keeps ownership of the areas: the pointer handed out is good only while the area
  // stays in AIAreas.
  for (const auto& area : faction.AIAreas)
    if (area->UID == areaUID) return area.get();
  return nullptr;
}

bool RegionAnchorPoint(int32_t factionUID, int32_t regionUID, int32_t kind, int32_t& x, int32_t& y) {
  // The table is tested before its count is read. Valid UIDs run from 0 to Count() - 1: with 100
  // regions, 99 passes while 100 and -1 return false and leave x and y alone. The faction is not
  // checked here, so an unknown one reaches GetCoo as nil and the answer is still true.
  if (!RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) return false;
  GetCoo(GameFactions().GetFactionByUID(factionUID, false), regionUID, kind, x, y);
  return true;
}

namespace {
// One plain flag for the whole program, not a counter: a single lowering ends it however often it
// was raised.
bool RandomGeneralsFlag = false;
}

bool TurnEventsRunning() { return RandomGeneralsFlag; }

void SetRandomGeneralsFlag(bool on) { RandomGeneralsFlag = on; }

// Writing out a stack without agendas gives empty text and does not create any for it.
std::string AgendasToText(const TGroup& group) { return group.Agendas ? group.Agendas->Serialize() : std::string(); }

void AgendasFromText(TGroup& group, const std::string& text) {
  // Agendas are made only when the stack has none; otherwise the existing object is read into. The
  // stack's UID is handed over with the text, so it must already be set when this is called.
  if (!group.Agendas) group.Agendas = NewStackAgendas();
  group.Agendas->UnSerialize(group.UID, text);
}

}  // namespace tolk
