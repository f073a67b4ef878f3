// What the research code asks of the game root: its research table, its turn and its script engine.
#pragma once
#include <cstdint>

namespace tolk {

class TGameSim;
class TFactionMods;
class TMerchandises;
class TResearchDefs;

namespace research_links {

// The research table of the root object; nullptr without a game.
TResearchDefs* GameResearchDefs();
// The research table of that game root; nullptr for none.
TResearchDefs* ResearchDefsOf(TGameSim* sim);
// The game's modifier groups and merchandises; nullptr for none.
const TFactionMods* FactionModsOf(TGameSim* sim);
const TMerchandises* MerchandisesOf(TGameSim* sim);

}  // namespace research_links
}  // namespace tolk
