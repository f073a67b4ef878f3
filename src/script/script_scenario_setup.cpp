// Script keywords that set a scenario's frame: its game file and display name, its turns and calendar, the map
// bounds and each faction's map offsets.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/fields.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

bool IsAcceptedTurnsPerYear(int32_t turns) {
  return turns == 4 || turns == 12 || turns == 24 || turns == 36 || turns == 48;
}

// The turn of a date piece written day first or year first.
int32_t ScenDateTurn(const std::string& piece) { return DateToTurn(NormalizeDate(Trim(piece))); }

// A map offset is kept as the negative of the value's magnitude; the magnitude of the smallest integer does not
// fit 32 bits and is held at the largest one.
int32_t NegativeMagnitude(int32_t value) {
  const int64_t magnitude = std::min<int64_t>(std::llabs(static_cast<int64_t>(value)), INT32_MAX);
  return static_cast<int32_t>(-magnitude);
}

std::vector<std::string> SplitPathPieces(std::string_view path) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);
  return pieces;
}

// While a turn is hosted the game file names the game's own folder, where the turn writes its files.
bool TurnIsHosted(const TGameSim* game) { return game && game->Host && game->Host->Processing; }

}  // namespace

int32_t TScriptEngine::SetterNumber(std::string_view piece) {
  const std::string trimmed = Trim(piece);
  if (trimmed.size() > 1 && trimmed[0] == '+' && trimmed[1] != '-') return StrToIntSafe(trimmed.substr(1), true, 0);
  return StrToIntSafe(trimmed, true, 0);
}

std::string TScriptEngine::ScenarioFilePath(std::string_view name) {
  // A script names the file the built scenario is written to; a name reaching outside the game's folders (a
  // drive, a path from the root, "..") would let a script overwrite any file the program may write.
  const std::string trimmed = Trim(name);
  if (trimmed.empty() || trimmed.find(':') != std::string::npos) return {};
  std::vector<std::string> pieces = SplitPathPieces(trimmed);
  std::string folder = ScensFolder;
  if (trimmed[0] == '\\' || trimmed[0] == '/') {
    // "\Saves\..." and "\Scens\..." name the game's own folders; nothing else may start from the root.
    pieces.erase(pieces.begin());
    if (pieces.size() < 2) return {};
    if (SameText(pieces.front(), "Saves"))
      folder = SavesFolder;
    else if (!SameText(pieces.front(), "Scens"))
      return {};
    pieces.erase(pieces.begin());
  }
  std::string path = folder;
  for (const std::string& piece : pieces) {
    if (!IsSafeFileName(piece)) return {};
    path += "\\" + piece;
  }
  return path;
}

int32_t TScriptEngine::ScenName(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> ScenName command, erroneous number of params", IntToText(static_cast<int64_t>(params.size())),
                "you need to enter the scenario name"});
    return 1;
  }
  if (!Owner) return 0;
  if (TurnIsHosted(Owner)) {
    // The turn's files go where its host and orders files are; a scenario name in an events script must not move
    // them elsewhere.
    ReportLine({"ScenName command, a hosted turn keeps its game file:", Owner->GameFile});
    return 0;
  }
  const std::string path = ScenarioFilePath(params[0]);
  if (path.empty()) {
    ReportLine({"=> ScenName command, the name must be a file of the scenarios or saves folder:", params[0]});
    return 1;
  }
  Owner->GameFile = path;
  ReportLine({"Creating scenario, path & name:", Owner->GameFile});
  return 0;
}

int32_t TScriptEngine::ScenDispName(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> Scen Display Name command, erroneous number of params",
                IntToText(static_cast<int64_t>(params.size())), "you need to enter the scenario localizable name"});
    return 1;
  }
  if (!Owner) return 0;
  Owner->ScenDispName = params[0];
  ReportLine({"Scenario Display Name", Owner->ScenDispName});
  return 0;
}

int32_t TScriptEngine::MapOffSets(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> MapOffsets command, erroneous number of params", IntToText(static_cast<int64_t>(params.size())),
                "you need the x and y coordinates"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> MapOffsets command, no faction selected"});
    return 1;
  }
  SelFaction->SetMapOffsetX(NegativeMagnitude(SetterNumber(params[0])));
  SelFaction->ViewY = NegativeMagnitude(SetterNumber(params[1]));
  ReportLine({"Faction", SelFaction->GetFactionName(), "Map offsets set to", IntToText(SelFaction->ViewX),
              IntToText(SelFaction->ViewY)});
  return 0;
}

int32_t TScriptEngine::MapBounds(const TScriptParams& params) {
  if (params.size() != 4) {
    ReportLine({"=> MapBounds command, erroneous number of params", IntToText(static_cast<int64_t>(params.size())),
                "you need 4 coordinates, top left X / Y and bottom right X / Y"});
    return 1;
  }
  if (!Owner) return 0;
  Owner->MapBoundX1 = SetterNumber(params[0]);
  Owner->MapBoundY1 = SetterNumber(params[1]);
  Owner->MapBoundX2 = SetterNumber(params[2]);
  Owner->MapBoundY2 = SetterNumber(params[3]);
  ReportLine({"Map boundaries set to", IntToText(Owner->MapBoundX1), IntToText(Owner->MapBoundY1),
              IntToText(Owner->MapBoundX2), IntToText(Owner->MapBoundY2)});
  return 0;
}

int32_t TScriptEngine::ScenTurns(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> ScenTurns command, erroneous number of params", IntToText(static_cast<int64_t>(params.size())),
                "you need the current and max turn of the scenario"});
    return 1;
  }
  if (!Owner) return 0;
  Owner->CurrentTurn = SetterNumber(params[0]);
  Owner->LastTurn = SetterNumber(params[1]);
  ReportLine({"Current Turn:", IntToText(Owner->CurrentTurn), "Max Turn:", IntToText(Owner->LastTurn)});
  return 0;
}

int32_t TScriptEngine::ScenStart(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetScenStart command, erroneous number of params", IntToText(static_cast<int64_t>(params.size())),
                "you need the start date of the scenario"});
    return 1;
  }
  if (!Owner) return 0;
  Owner->CurrentTurn = ScenDateTurn(params[0]);
  // A turn forced by the settings stays the one the date conditions see.
  if (sysScriptForceTurn.empty()) ScriptTurn = Owner->CurrentTurn;
  ReportLine({"Start scenario Turn:", IntToText(Owner->CurrentTurn)});
  return 0;
}

int32_t TScriptEngine::ScenEnd(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetScenEnd command, erroneous number of params", IntToText(static_cast<int64_t>(params.size())),
                "you need the end date of the scenario"});
    return 1;
  }
  if (!Owner) return 0;
  Owner->LastTurn = ScenDateTurn(params[0]);
  ReportLine({"End scenario Turn:", IntToText(Owner->LastTurn)});
  return 0;
}

int32_t TScriptEngine::ChgScenEnd(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> ChgScenEnd command, erroneous number of params", IntToText(static_cast<int64_t>(params.size())),
                "you need to give a number of turns."});
    return 1;
  }
  if (!Owner) return 0;
  if (Owner->CurrentTurn < Owner->LastTurn) {
    // The end may come earlier, never before the turn being played; the sum is taken in 64 bits and a later end
    // stops at the largest turn.
    const int64_t moved = static_cast<int64_t>(Owner->LastTurn) + SetterNumber(params[0]);
    Owner->LastTurn = static_cast<int32_t>(std::clamp<int64_t>(moved, Owner->CurrentTurn, INT32_MAX));
  }
  ReportLine({"End scenario Turn:", IntToText(Owner->LastTurn)});
  return 0;
}

int32_t TScriptEngine::TurnsPerYear(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> TurnsPerYear command, erroneous number of params", IntToText(static_cast<int64_t>(params.size())),
                "you need the turns per year format of the scenario"});
    ++errors;
  }
  const int32_t turns = params.empty() ? 0 : SetterNumber(params[0]);
  if (!params.empty() && !IsAcceptedTurnsPerYear(turns)) {
    ReportLine({"=> TurnsPerYear command, the accepted value is 4, 12, 24, 36, 48"});
    ++errors;
  }
  if (errors > 0 || !Owner) return errors;
  Owner->TurnsPerYear = turns;
  SetCalendar(turns);
  if (!LocalStringsFile.empty()) LoadTurnNames();
  ReportLine({"Turns per year fixed to ", IntToText(turns), "for this scenario"});
  return 0;
}

}  // namespace tolk
