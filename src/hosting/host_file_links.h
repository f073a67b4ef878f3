// What the game folders and turn files ask of the root game object and of turn steps built elsewhere, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolk {

class TBlockCopies;
class TFaction;
struct TLeftOutBlock;
using TextLines = std::vector<std::string>;

namespace host_links {

// Each answers as a game without that collaborator would: no game loaded
// (a data type that cannot be hosted), nothing written, no step run. A
// caller treats a false answer as a failure, never as success.

// The loaded game's data type: 0 scenario, 1 host file, 2 turn file; -1 without a game.
int32_t GameDataType();
// The loaded game's file (a game path); empty without a game.
std::string GameFile();
// True when the game runs under an online account.
bool GameOnline();
int32_t GameCurrentTurn();
// Writes the game file's text (each line ended by CR LF): the whole game
// without a viewing faction, that faction's view with one; fullView lets
// every faction be seen. False when nothing could be written. With copies,
// the file is one of a set (see TGameSim::Serialize); a stand-in ignores them.
// With leftOut too, a view may leave a block it copies out of the text (see
// TGameSim::Serialize); leftOut is emptied first, and a stand-in leaves none out.
bool GameSerialize(std::string& text, TFaction* viewingFaction, bool fullView, TBlockCopies* copies = nullptr,
                   TLeftOutBlock* leftOut = nullptr);
// The faction whose turn file is written, -1 when none.
void GameSetViewFactionUID(int32_t factionUID);
void GameSetRandomSeed(int32_t seed);
// A timed message of the window (nothing in the window-less host).
void GameShowTimedMessage(const std::string& text);
// The first turn's supply and weather, and the random leaders of a faction.
bool HostRenewSimpleSupply();
bool HostCalcWeatherPatterns();
void FactionRandomizeLeaders(TFaction& faction);
// Waits that long before a file is written again.
void PauseMilliseconds(int32_t milliseconds);

// Stand-ins that tests install for the calls above; an empty member keeps
// the call's own answer.
struct THostFileLinkOverrides {
  std::function<int32_t()> GameDataType;
  std::function<std::string()> GameFile;
  std::function<bool()> GameOnline;
  std::function<int32_t()> GameCurrentTurn;
  std::function<bool(std::string&, TFaction*, bool)> GameSerialize;
  std::function<void(int32_t)> GameSetViewFactionUID;
  std::function<void(int32_t)> GameSetRandomSeed;
  std::function<void(const std::string&)> GameShowTimedMessage;
  std::function<bool()> HostRenewSimpleSupply;
  std::function<bool()> HostCalcWeatherPatterns;
  std::function<void(TFaction&)> FactionRandomizeLeaders;
  std::function<void(int32_t)> PauseMilliseconds;
};
// Installs the stand-ins (nullptr removes them); the caller keeps them alive.
void SetHostFileLinkOverrides(const THostFileLinkOverrides* overrides);

}  // namespace host_links
}  // namespace tolk
