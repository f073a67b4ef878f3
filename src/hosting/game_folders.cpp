// Game folders, the names of their files, the host and turn files a turn writes, and the rotating backups.
#include "hosting/game_folders.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/local_string_keys.h"
#include "core/log.h"
#include "core/random.h"
#include "core/strings.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "game/zip_files.h"
#include "hosting/host_file_links.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

std::string FolderPath(std::string_view folder) {
  std::string path(folder);
  StripTrailingBackslashes(path);
  return path;
}

std::string InFolder(std::string_view folder, std::string_view name) {
  return FolderPath(folder) + "\\" + std::string(name);
}

// The base name of a file, made one safe path component.
std::string SafeBaseName(std::string_view fileName) { return SanitizeFileName(ExtractBaseName(fileName)); }

std::string NameWithExtension(std::string_view fileName, std::string_view extension) {
  return SafeBaseName(fileName) + "." + std::string(extension);
}

std::string FactionFileName(std::string_view fileName, std::string_view factionFileID, std::string_view extension) {
  return SafeBaseName(fileName) + "~" + SanitizeFileName(factionFileID) + "." + std::string(extension);
}

// The identifier a faction's files are named with: its definition's file
// identifier, which defaults to its tag.
std::string FactionFileIDOf(const TFaction& faction) {
  const TFactionDef* def = faction.GetFactionDef();
  if (def && !def->FactionFileID.empty()) return def->FactionFileID;
  return faction.GetFactionTag();
}

// A game file written once more after a pause when the first write fails;
// when that fails too the player is told the file is locked. False when the
// file could not be written at all.
bool SaveWithRetry(const std::string& path, const std::string& text, bool zipped, bool zippedRetry) {
  if (SaveGameFileText(path, text, zipped)) return true;
  host_links::PauseMilliseconds(1000);
  if (SaveGameFileText(path, text, zippedRetry)) return true;
  WriteLog({"THost.GenerateTurnFiles", "Unable to write file", path}, LogError);
  host_links::GameShowTimedMessage(strSaveLocked);
  return false;
}

// Clears the viewing faction when the turn file of one is written, whatever happens.
class ViewingFactionScope {
 public:
  explicit ViewingFactionScope(int32_t factionUID) { host_links::GameSetViewFactionUID(factionUID); }
  ~ViewingFactionScope() { host_links::GameSetViewFactionUID(-1); }
  ViewingFactionScope(const ViewingFactionScope&) = delete;
  ViewingFactionScope& operator=(const ViewingFactionScope&) = delete;
};

// A new game's first turn: supply, who plays which faction, the game's seed,
// the leaders, the weather, and every sub-unit's cohesion against its maximum.
void PrepareFirstTurn(TFactions& factions) {
  host_links::HostRenewSimpleSupply();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* faction = factions.GetFaction(i);
    if (!faction) continue;
    const TFactionDef* def = faction->GetFactionDef();
    faction->AILevel = def && def->IsMajor ? 0 : DiffLevel;
  }
  Randomize();
  // C++ keeps the seed's sign in the remainder, as the game's seed rule asks.
  const auto seed = static_cast<int32_t>(GetRandSeed());
  host_links::GameSetRandomSeed(seed % 2048 + 10000);
  if (RandomGenerals != 0) {
    for (int32_t i = 0; i < factions.Count(); ++i)
      if (TFaction* faction = factions.GetFaction(i)) host_links::FactionRandomizeLeaders(*faction);
  }
  host_links::HostCalcWeatherPatterns();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* faction = factions.GetFaction(i);
    if (!faction) continue;
    for (int32_t g = 0; g < faction->GroupCount(); ++g) {
      TGroup* group = faction->GetGroup(g);
      if (!group) continue;
      group->BuildSubUnitList();
      for (TSubUnit* sub : group->SubUnits) {
        const TModel* model = sub ? sub->GetModel() : nullptr;
        if (!model) continue;
        const int64_t cohesion = int64_t{sub->Cohesion} + sub->MaxCohesion() - model->Cohesion;
        sub->SetCohesion(static_cast<int32_t>(std::clamp<int64_t>(cohesion, 0, INT32_MAX)));
      }
    }
  }
}

}  // namespace

std::string ScenarioFileName(std::string_view fileName) { return NameWithExtension(fileName, ExtScenario); }

std::string HostFileName(std::string_view fileName) { return NameWithExtension(fileName, ExtHost); }

std::string TurnFileName(std::string_view fileName, std::string_view factionFileID) {
  return FactionFileName(fileName, factionFileID, ExtTurn);
}

std::string OrderFileName(std::string_view fileName, std::string_view factionFileID) {
  return FactionFileName(fileName, factionFileID, ExtOrders);
}

std::string BaseGameName(std::string_view fileName) {
  const std::string name = ExtractFileName(fileName);
  const size_t tilde = name.rfind('~');
  return tilde == std::string::npos ? name : name.substr(0, tilde);
}

std::string FactionTagOfFile(std::string_view fileName) {
  const std::string name = ExtractFileName(fileName);
  const size_t tilde = name.rfind('~');
  return tilde == std::string::npos ? name.substr(0, 3) : name.substr(tilde + 1, 3);
}

std::string MakeGameDir(std::string_view fileName, bool online, std::string_view key) {
  std::string folder;
  if (online) {
    const std::string safeKey = SanitizeFileName(key);
    if (safeKey.empty()) {
      WriteLog({"THost.MakeGameDir", "Not a usable online game key:", key}, LogError);
      return std::string();
    }
    folder = InFolder(MPSavesFolder, safeKey);
    if (platform::FolderExists(folder) && !platform::DeleteTreeAt(folder))
      WriteLog({"THost.MakeGameDir", "Unable to empty folder", folder}, LogError);
  } else {
    const std::string name = SafeBaseName(fileName);
    if (name.empty()) {
      WriteLog({"THost.MakeGameDir", "Not a usable game name:", fileName}, LogError);
      return std::string();
    }
    folder = InFolder(SavesFolder, name);
    for (int64_t k = 0; platform::FolderExists(folder) || platform::FileExists(folder); ++k)
      folder = InFolder(SavesFolder, name + std::to_string(k));
  }
  if (!platform::ForceFolders(folder)) {
    WriteLog({"THost.MakeGameDir", "Unable to create folder", folder}, LogError);
    return std::string();
  }
  return folder;
}

std::string StartNewGameFiles(std::string_view scenarioFileName, std::string_view onlineKey) {
  const std::string folder = MakeGameDir(scenarioFileName, host_links::GameOnline(), onlineKey);
  if (folder.empty()) return folder;
  return GenerateTurnFiles(folder) ? folder : std::string();
}

bool GenerateTurnFiles(std::string_view gameFolder) {
  const std::string folder = FolderPath(gameFolder);
  if (folder.empty() || !platform::FolderExists(folder)) {
    WriteLog({"THost.GenerateTurnFiles", "Game directory doesn't exists", gameFolder}, LogCritical);
    return false;
  }
  const int32_t dataType = host_links::GameDataType();
  if (dataType != 0 && dataType != 1) {
    WriteLog({"THost.GenerateTurnFiles", "This data type can't be used for hosting, DataType:", dataType},
             LogCritical);
    return false;
  }
  const std::string base = ExtractBaseName(host_links::GameFile());
  TFactions& factions = GameFactions();
  if (dataType == 0) PrepareFirstTurn(factions);
  if (!AIActivated) {
    for (int32_t i = 0; i < factions.Count(); ++i)
      if (TFaction* faction = factions.GetFaction(i)) faction->AILevel = 0;
  }

  const bool online = host_links::GameOnline();
  const bool zipHost = UseZip && !EditorMode;
  bool ok = true;
  try {
    // The host file: the whole game, every faction seen in full.
    std::string text;
    if (!host_links::GameSerialize(text, nullptr, true)) {
      WriteLog({"THost.GenerateTurnFiles", "Unable to write the game", HostFileName(base)}, LogError);
      ok = false;
    } else {
      ok = SaveWithRetry(InFolder(folder, HostFileName(base)), text, zipHost, false) && ok;
    }
    // One turn file per faction still playing, in list order.
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!faction) continue;
      const std::string name = InFolder(folder, TurnFileName(base, FactionFileIDOf(*faction)));
      const bool getsFile =
          (!rulNoTurnFileForAI || faction->AILevel == 0 || online) && faction->Unselectable != 1;
      if (!getsFile) {
        if (platform::FileExists(name) && !platform::DeleteFileAt(name)) {
          WriteLog({"THost.GenerateTurnFiles", "Unable to delete file", name}, LogError);
          ok = false;
        }
        continue;
      }
      ViewingFactionScope viewing(faction->UID);
      if (!host_links::GameSerialize(text, faction, false)) {
        WriteLog({"THost.GenerateTurnFiles", "Unable to write the game", name}, LogError);
        ok = false;
        continue;
      }
      ok = SaveWithRetry(name, text, zipHost || online, zipHost) && ok;
    }
  } catch (const std::exception& e) {
    WriteLog({"THost.GenerateTurnFiles", "Exception caught:", e.what()}, LogCritical);
    ok = false;
  }
  return ok;
}

bool GenerateNewScen() {
  if (host_links::GameDataType() != 0) {
    WriteLog({"THost.GenerateNewScen", "Not a scenario file"}, LogError);
    return false;
  }
  try {
    const std::string file = host_links::GameFile();
    std::string text;
    if (file.empty() || !host_links::GameSerialize(text, nullptr, false) ||
        !SaveGameFileText(file, text, false)) {
      WriteLog({"THost.GenerateNewScen", "Unable to write the scenario", file}, LogCritical);
      return false;
    }
  } catch (const std::exception& e) {
    WriteLog({"THost.GenerateNewScen", "Exception caught:", e.what()}, LogCritical);
    return false;
  }
  return true;
}

bool RotateBackups(std::string_view gameFolder, std::string_view gameFile, int32_t currentTurn) {
  const std::string folder = FolderPath(gameFolder);
  // No fewer than one backup: with none the folders would shift up for ever.
  const int32_t count = std::max(1, sysBackupNum);
  auto backup = [&](int64_t i) { return folder + BackupName + std::to_string(i); };
  bool ok = true;

  int64_t k = 1;
  while (k < int64_t{count} + 1 && platform::FolderExists(backup(k + 1)) && platform::FolderExists(backup(k))) ++k;
  for (int64_t i = k; i >= 1; --i) {
    if (!platform::FolderExists(backup(i))) continue;
    const bool done = i == count ? platform::DeleteTreeAt(backup(i)) : platform::MoveFileAt(backup(i), backup(i + 1));
    if (!done) {
      WriteLog({"THost.RotateBackups", "Unable to move backup folder", backup(i)}, LogError);
      ok = false;
    }
  }

  const std::string first = backup(1);
  if (!platform::ForceFolders(first)) {
    WriteLog({"THost.RotateBackups", "Unable to create folder", first}, LogError);
    return false;
  }
  const std::string ordersExtension = "." + ExtOrders;
  for (const std::string& name : platform::ListFolder(folder, "*", platform::ListKind::Files)) {
    const std::string file = InFolder(folder, name);
    // Orders files leave the game folder with the turn; compared as written.
    const bool orders = ExtractFileExt(name) == ordersExtension;
    const bool done = orders ? MoveFileTo(file, first) : CopyFileTo(file, InFolder(first, name), true);
    if (!done) {
      WriteLog({"THost.RotateBackups", "Unable to back up file", file}, LogError);
      ok = false;
    }
  }
  const std::string marker =
      InFolder(first, SafeBaseName(gameFile) + " - Turn" + std::to_string(int64_t{currentTurn} - 1) + ".tag");
  if (!platform::WriteFileAtomic(marker, "")) {
    WriteLog({"THost.RotateBackups", "Unable to write file", marker}, LogError);
    ok = false;
  }
  return ok;
}

}  // namespace tolk
