// The program-wide definition tables the main window builds at start-up, in their order.
#pragma once

namespace tolk {

// The game's start: the font list ("Fonts120.ini" when fntUse120DPI is on,
// else "Fonts.ini"), the terrains, the areas and theaters, the abilities, the
// structures, the factions, the doodads and the region table; each step timed
// and logged by name.
void LoadProgramTables();
// The window-less host's start: the terrains, the areas, the theaters, the
// abilities, the structures, the factions and the region table, each after
// its "Creating ..." line; neither the font list nor the doodads, since
// nothing is drawn.
void LoadHostProgramTables();

}  // namespace tolk
