// The calls the force objects make into the factions, the root game object, the turn host and the computer opponent, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tolk {

class TArea;
class TFaction;
class TFactions;
class TGroup;
class TModel;
class TRegion;
class TUnitDef;

// Each answers as a game without that collaborator would: no faction, no
// name, no modifier. The force objects treat "no faction" as a sub-unit,
// unit or stack outside any faction: bare model values, no generated names.

// The faction of that UID in the game's own faction list; with report a miss
// is logged by the faction list. nil when there is none.
TFaction* FindFaction(int32_t factionUID, bool report);
// The stack of groupUID of the faction factionUID in a faction list (the
// game's own or the orders copy); factionFound tells whether the faction was.
TGroup* FindFactionGroup(TFactions* factions, int32_t factionUID, int32_t groupUID, bool& factionFound);
// True while the orders copy of the factions is the list in use (orders
// files being read), false while it is the game's own list.
bool OrdersCopyInUse();
// The faction's name for a new sub-unit of the model in the area key; empty
// when it has none free (the model's Name is then used).
std::string FactionFreeModelName(TFaction& faction, const TModel& model, int32_t areaKey);
// The faction's next free generated name for a unit of the definition.
std::string FactionFreeUnitName(TFaction& faction, const TUnitDef& def);
// Whether the faction's native tag occurs in the text.
bool FactionHasNativeTagIn(const TFaction& faction, std::string_view text);
// Whether the tag is one of the nations the faction has captured.
bool FactionIsCapturedNationTag(const TFaction& faction, std::string_view tag);
// Whether a unit of the faction already bears the name (as its name, its
// combination name or the name of one of its combination entries).
bool FactionIsUnitNameUsed(TFaction& faction, std::string_view name);
// The faction's next free name of a combined unit of a kind (3: combined
// units); empty when it has none.
std::string FactionCombiUnitName(TFaction& faction, int32_t kind);
// The faction's generated label of a stack, asked as a land stack or not.
std::string FactionGroupLabel(TFaction& faction, TGroup& group, bool asLandStack);
// The model the faction fields in place of a model (its upgrade line), the
// model itself when none.
int32_t FactionCurrentModel(TFaction& faction, int32_t modelUID);
// The faction-wide offset every sub-unit's stored cohesion is relative to.
int32_t FactionCohesionOffset(const TFaction& faction);
// The faction modifier of a row for a model family: a percentage or an
// added number, 0 when nothing modifies.
int32_t FactionModifierValue(const TFaction& faction, int32_t row, int32_t family);
// The percentage the faction's national morale lets its troops keep of
// their cohesion; 100 as a faction without a morale rule would.
int32_t FactionMoraleEfficiency(const TFaction& faction);
// Puts a stand-in for FactionMoraleEfficiency in place until the next call;
// nullptr takes it away. The function must outlive its use.
void SetFactionMoraleEfficiencyOverride(const std::function<int32_t(const TFaction&)>* hook);
// The three-letter tag of the faction's definition.
std::string FactionDefinitionTag(const TFaction& faction);
// 0 for a human-played faction.
int32_t FactionAILevel(const TFaction& faction);
// The faction's record of a region, created when missing.
TRegion* FactionRegion(TFaction& faction, int32_t regionUID);
// The faction's own copy of the area of that UID in the list its computer
// opponent keeps; nil when it keeps none.
TArea* FactionAIArea(TFaction& faction, int32_t areaUID);
// The anchor point of a region for a faction's stack of a kind; false when
// there is none (the position stays as it was).
bool RegionAnchorPoint(int32_t factionUID, int32_t regionUID, int32_t kind, int32_t& x, int32_t& y);
// True while the turn's events run with random generals: every sub-unit
// created then gets randomised leader ratings.
bool TurnEventsRunning();
// Raised and lowered by the events step only.
void SetRandomGeneralsFlag(bool on);
// The text form of a stack's AI agendas, and reading them back for the stack.
std::string AgendasToText(const TGroup& group);
void AgendasFromText(TGroup& group, const std::string& text);

}  // namespace tolk
