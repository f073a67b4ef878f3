// The game's diplomatic state: the relations matrix, the treaty matrix, the options table and the game's item list.
#pragma once
#include <memory>

namespace tolk {

class TDiplomacyDefList;
class TDiploObjectList;
class TIntSymMatrix;
class TTreatyMatrix;

// The game root owns one of each per game; they are program-wide so that the
// factions, the map and the scripts reach them. Made empty on first use.
TIntSymMatrix& GameRelations();
TTreatyMatrix& GameTreaties();
TDiplomacyDefList& GameDiplomacyDefs();
// The game's item list; its look-up table is on.
TDiploObjectList& GameDiploObjects();

// Replaces the options table (a game made or loaded reads it anew).
void SetGameDiplomacyDefs(std::unique_ptr<TDiplomacyDefList> defs);
// Frees all four and starts them anew, empty (a new game, a dropped game, tests).
void ResetGameDiplomacy();

}  // namespace tolk
