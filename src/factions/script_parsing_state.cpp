// The colonial rules' question to the script engine: whether the game's main engine is running a script now.
#include "factions/colonial_module.h"
#include "game/game_sim.h"
#include "script/script_engine.h"

namespace tolk {

bool ScriptEngineParsing() {
  const TGameSim* game = GameSim();
  return game && game->ScriptEngine && game->ScriptEngine->Parsing;
}

}  // namespace tolk
