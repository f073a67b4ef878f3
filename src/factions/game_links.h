// What the factions ask of the game root, the shared region state and the turn processor.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TFacAttribDefs;
class TFacAttribsOverrides;
class TEventStates;
class TFaction;
class TFactionMods;
class TGameSim;
class TMerchandise;
class TMerchandises;
class TRulerDefList;

// ---- The turn processor (THost) ----
// True while a turn is processed.
bool HostIsHosting();
// The faction whose turn file is being written; -1 otherwise.
int32_t HostTurnFileFactionUID();
// True while the host file is written.
bool HostWritingHostFile();

// ---- The game root (TGameSim) ----
// The loaded game file is a turn file (file kind 2).
bool GameTurnFileLoaded();
// The current turn is asked through GameCurrentTurn of the forces' links.
TFaction* GamePlayerFaction();
// The window-less background hosting mode (command line "host").
bool GameBackgroundHosting();
// The debug reveal-all flag (full-debug mode only).
bool GameRevealAll();
void GameGetMapView(int32_t& x, int32_t& y);
void GameSetMapView(int32_t x, int32_t y);
void GameProgressTick();
// The game's merchandise table; nullptr without a game.
const TMerchandises* GameMerchandises();
// The merchandise of that UID in the game's table; nullptr without one.
const TMerchandise* GameMerchandise(int32_t uid);
// The tables of the game root given: the faction-modifier groups, the
// attribute values, the attribute overrides and the rulers; nullptr without
// a root (or, for the rulers, when the diplomacy mode loads none).
const TFactionMods* GameFactionMods(const TGameSim* sim);
const TFacAttribDefs* GameFacAttribDefs(const TGameSim* sim);
const TFacAttribsOverrides* GameFacAttribOverrides(const TGameSim* sim);
const TRulerDefList* GameRulerDefs(const TGameSim* sim);
// The game's first turn and its turns per year (at least 1), of the
// faction's game root when it has one, else of the game; 0 and 12 without a game.
int32_t GameStartTurn(const TFaction* faction);
int32_t GameTurnsPerYear(const TFaction* faction);
// The game's saved event states; nullptr without a game.
TEventStates* GameEventStates();

// ---- The shared region state (TRegionCmns) ----
// Refreshes one region's shared state (flag 16 after a change of control,
// loyalty, stacks or structures).
void UpdateRegionCommons(int32_t regionUID, int32_t flags);

// Stand-ins that tests put in place of the calls above, one per call: a call
// whose stand-in is set answers through it, any other one as described above.
struct TFactionGameLinkOverrides {
  std::function<const TMerchandises*()> GameMerchandises;
  std::function<int32_t()> GameStartTurn;
  std::function<int32_t()> GameTurnsPerYear;
  std::function<void(int32_t, int32_t)> UpdateRegionCommons;
};
// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetFactionGameLinkOverrides(const TFactionGameLinkOverrides* overrides);

}  // namespace tolk
