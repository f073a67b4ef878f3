// The root object's small services: building scenarios from the Scripts folder, the end of the game, production turns, hosting hints and the cursor stack.
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/local_texts.h"
#include "core/log.h"
#include "core/message_dialog.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/text_builders.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/script_batch.h"
#include "hosting/weather.h"
#include "map/region_common.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

// Builds scenarios from script files in the editor and answers small questions about the running
// game. The list of files made here drives CheckScript, which loads, parses and finishes them one
// after another in the same game object, so each must be flushed before the next. The other
// functions stand apart: the cursor pair shares CursorStack and ScreenCursor, while the free
// functions fetch the game through GameSim() and cope with there being none.
std::vector<std::string> ScriptBatchFiles() {
  std::vector<std::string> files;
  if (!platform::FileExists(ScriptBatchFile)) {
    files.push_back(ScriptIniFile);
    return files;
  }
  std::string bytes;
  // An unreadable batch list gives an empty result, not Script.ini, so CheckScript then builds
  // nothing.
  if (!platform::ReadWholeFile(ScriptBatchFile, bytes)) return files;
  for (const std::string& line : SplitTextLines(bytes)) {
    const std::string name = Trim(line);
    // Each line names a file of the Scripts folder and nothing else: a line
    // holding a folder or ".." would reach outside it.
    if (name.empty() || !IsSafeFileName(name)) continue;
    // The size test comes first because size() - 4 would wrap on a shorter name. The match is
    // case-sensitive: "a.ini" passes, "a.INI" is skipped.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".ini") != 0) continue;
    const std::string path = ScriptsFolder + "\\" + name;
    if (platform::FileExists(path)) files.push_back(path);
  }
  return files;
}

// True when at least one script was built without errors, even if another failed or an exception
// cut the batch short.
bool TGameSim::CheckScript() {
  if (!EditorMode || ScenarioBuilt) return false;
  if (!platform::FileExists(ScriptIniFile) && !platform::FileExists(ScriptBatchFile)) return false;
  bool built = false;
  try {
    LoyaltyRule = true;
    const std::vector<std::string> files = ScriptBatchFiles();
    for (size_t i = 0; i < files.size(); ++i) {
      if (!ScriptLoad(*this, files[i])) continue;
      ScenarioBuilt = true;
      DataType = DataTypeScenario;
      const int32_t errors = ScriptParse(*this, ScriptsFolder + "\\ScriptReport");
      if (errors > 0) {
        LocalShowMessage("Scenario creation can't be completed, Error(s) Found: " + std::to_string(errors));
        Flush();
      } else {
        // The first selectable faction becomes the player's; if there is none, PlayerFaction stays
        // as it was.
        for (int32_t f = 0; f < Factions->Count(); ++f) {
          if (Factions->GetFaction(f)->Unselectable == 0) {
            PlayerFaction = Factions->GetFaction(f);
            break;
          }
        }
        if (Weather) {
          if (AltWeatherCalc)
            Weather->CalcWeathersAlt(CurrentTurn);
          else
            Weather->CalcWeathers(CurrentTurn);
        }
        RegionCommonsProduceSupply(*RegionCmns);
        FinalizeLoading();
        SwitchToMap = true;
        LocalShowMessage(FormatLocal(strScriptFound, {GameFile}));
        built = true;
      }
      if (files.size() > 1) SaveCurrentGame(*this);
      // The last file is not flushed here, so a scenario built from it stays loaded.
      if (i + 1 < files.size()) Flush();
    }
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.CheckScript", "Exception caught:", e.what()}, LogCritical);
  }
  return built;
}

void TGameSim::PushCursor(int32_t cursor) {
  CursorStack.Add(ScreenCursor);
  ScreenCursor = cursor;
}

// The stack holds the cursors that were replaced, not the current one. From cursor 0, pushing 5
// and then 7 leaves {0, 5}: a plain pop restores 5, a pop of all restores 0.
void TGameSim::PopCursor(bool all) {
  if (CursorStack.Count() == 0) return;
  if (all) {
    ScreenCursor = CursorStack.Get(0);
    CursorStack.Clear();
  } else {
    ScreenCursor = CursorStack.Get(CursorStack.Count() - 1);
    CursorStack.Delete(CursorStack.Count() - 1);
  }
}

// Gives only 0 or 4. With LastTurn 100, turn 101 still gives 0 and turn 102 gives 4.
int32_t GetGameEndState() {
  const TGameSim* game = GameSim();
  if (!game) return 0;
  // Computed in 64 bits: a last turn at the integer limit never ends the game.
  if (static_cast<int64_t>(game->LastTurn) + 1 < game->CurrentTurn) return 4;
  for (int32_t i = 0; i < game->Factions->Count(); ++i)
    if (game->Factions->GetFaction(i)->GameEndState != 0) return 4;
  return 0;
}

bool IsProductionTurn() {
  // A text under two characters counts as no list, so every turn is a production turn.
  if (rulProductionIndexes.size() < 2) return true;
  const TGameSim* game = GameSim();
  const int32_t turnOfYear = TurnOfYear(game ? game->CurrentTurn : 0);
  std::istringstream words(rulProductionIndexes);
  std::string word;
  while (words >> word) {
    int32_t value = 0;
    if (!ParseHeaderInt(word, value)) value = 0;
    if (value == turnOfYear) return true;
  }
  return false;
}

void PickRandomName(const std::string& prefix, const std::string& suffix, bool drawNew) {
  TGameSim* game = GameSim();
  if (!game) return;
  int32_t usable = 0;
  while (usable < static_cast<int32_t>(Tips.size()) && !Tips[static_cast<size_t>(usable)].empty()) ++usable;
  // Once every usable hint was drawn, a new round starts; without this the draw loop below would
  // never find a free one.
  if (game->UsedHints.Count() == usable) game->UsedHints.Clear();
  if (usable < 1 || Tips.front().empty()) return;
  if (drawNew) {
    int32_t pick = 0;
    // The hints used are fewer than the usable ones here, so a free one exists.
    do {
      pick = Dice(usable);
    } while (Tips[static_cast<size_t>(pick - 1)].empty() || game->UsedHints.Contains(pick, false));
    // UsedHints keeps the 1-based pick, while Tips is indexed from 0.
    game->UsedHints.Add(pick);
    game->CurrentHint = Tips[static_cast<size_t>(pick - 1)];
  }
  game->HostingTip = prefix + game->CurrentHint + suffix;
}

}  // namespace tolk
