// What the research code asks of the game root: its research table.
#include "diplomacy/research_links.h"

#include "definitions/faction_modifiers.h"
#include "definitions/merchandise.h"
#include "diplomacy/research_defs.h"
#include "game/game_sim.h"

namespace tolk::research_links {

TResearchDefs* GameResearchDefs() { return ResearchDefsOf(GameSim()); }

TResearchDefs* ResearchDefsOf(TGameSim* sim) { return sim ? sim->ResearchDefs.get() : nullptr; }

const TFactionMods* FactionModsOf(TGameSim* sim) { return sim ? sim->FactionMods.get() : nullptr; }

const TMerchandises* MerchandisesOf(TGameSim* sim) { return sim ? sim->Merchandises.get() : nullptr; }

}  // namespace tolk::research_links
