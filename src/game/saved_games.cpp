// Saved-game folder operations of the load-game picker: delete, step back one turn, copy and rename.
#include "game/saved_games.h"

#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/local_string_keys.h"
#include "core/not_built.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

char SavedGamesLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string SavedGamesLowerText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = SavedGamesLower(c);
  return lower;
}

bool SavedGamesIsSeparator(char c) { return c == '\\' || c == '/'; }

// The components of a game path; empty ones (doubled or trailing separators) dropped.
std::vector<std::string> SavedGamesComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (SavedGamesIsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string SavedGamesWithoutTrailingSeparators(std::string_view path) {
  std::string folder(path);
  StripTrailingBackslashes(folder);
  return folder;
}

// The folder of a file as a game path without its trailing backslash.
std::string SavedGamesFolderOf(std::string_view file) {
  return SavedGamesWithoutTrailingSeparators(ExtractFilePath(file));
}

// The game folder of a picker row, when the row names one that the
// operations may touch.
bool SavedGameFolderOfRow(const TGameSim& game, int32_t row, std::string& folder) {
  if (row < 0 || row >= static_cast<int32_t>(game.FileListPaths.size())) return false;
  folder = SavedGamesFolderOf(game.FileListPaths[static_cast<size_t>(row)]);
  return !folder.empty() && platform::FolderExists(folder) && game.DataType != DataTypeScenario &&
         !IsProtectedSaveFolder(folder) && IsInsideSavesFolders(folder);
}

// The online menu's state lives with the interface states of the shell.
bool OnlineMenuShown() {
  TOLK_NOT_BUILT("TGameStatesHandler.InState");
  return false;
}

// The string-edit dialog belongs to the interface states of the shell.
void CloseStringEditDialog() { TOLK_NOT_BUILT("TGameStatesHandler.CloseModalDialog"); }

// What the deletion and the restore end with, whatever happened.
void RefreshPickerAfterFolderChange(TGameSim& game) {
  game.FileListDirty = true;
  game.FileListFilter.clear();
  CloseStringEditDialog();
}

bool IsTurnMarker(std::string_view file) { return SavedGamesLowerText(ExtractFileExt(file)) == ".tag"; }

// The game folder's backup folder n; empty while the backups have no name,
// which would make "Demo" + "1" name another game's folder beside it.
std::string BackupFolder(std::string_view gameFolder, int32_t n) {
  std::string name = BackupName;
  while (!name.empty() && SavedGamesIsSeparator(name.front())) name.erase(0, 1);
  if (name.empty()) return {};
  return std::string(gameFolder) + "\\" + name + std::to_string(n);
}

bool SameGamePath(std::string_view a, std::string_view b) {
  return SavedGamesLowerText(SavedGamesWithoutTrailingSeparators(a)) ==
         SavedGamesLowerText(SavedGamesWithoutTrailingSeparators(b));
}

}  // namespace

bool IsProtectedSaveFolder(std::string_view folder) {
  const std::vector<std::string> parts = SavedGamesComponents(folder);
  // No name at all is the root or the current folder: never touched either.
  if (parts.empty()) return true;
  return SavedGamesLowerText(parts.back()).find("saves") != std::string::npos;
}

bool IsInsideSavesFolders(std::string_view folder) {
  const std::vector<std::string> parts = SavedGamesComponents(folder);
  for (const std::string& part : parts)
    if (part == "." || part == "..") return false;
  for (const std::string* root : {&SavesFolder, &MPSavesFolder}) {
    const std::vector<std::string> rootParts = SavedGamesComponents(*root);
    if (rootParts.empty() || parts.size() <= rootParts.size()) continue;
    bool inside = true;
    for (size_t i = 0; i < rootParts.size() && inside; ++i)
      inside = SavedGamesLowerText(parts[i]) == SavedGamesLowerText(rootParts[i]);
    // Both absolute or both relative: "\Saves\X" is not below "Saves".
    const bool absolute = !folder.empty() && SavedGamesIsSeparator(folder.front());
    const bool rootAbsolute = !root->empty() && SavedGamesIsSeparator(root->front());
    if (inside && absolute == rootAbsolute) return true;
  }
  return false;
}

std::string SavedGameBaseName(std::string_view file) {
  const std::string name = ExtractFileName(file);
  const size_t tilde = name.rfind('~');
  if (tilde != std::string::npos) return name.substr(0, tilde);
  return ExtractBaseName(name);
}

std::string ReplaceTextAnyCase(std::string_view text, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(text);
  const std::string lowerText = SavedGamesLowerText(text);
  const std::string lowerWhat = SavedGamesLowerText(what);
  std::string result;
  size_t from = 0;
  for (size_t at = lowerText.find(lowerWhat); at != std::string::npos; at = lowerText.find(lowerWhat, from)) {
    result.append(text.substr(from, at - from));
    result.append(with);
    from = at + what.size();
  }
  result.append(text.substr(from));
  return result;
}

std::string FreeSiblingFolder(std::string_view parent, std::string_view name) {
  const std::string base = SavedGamesWithoutTrailingSeparators(parent) + "\\" + std::string(name);
  std::string folder = base;
  for (int64_t n = 0; platform::FolderExists(folder) || platform::FileExists(folder); ++n)
    folder = base + std::to_string(n);
  return folder;
}

bool RecycleFolderTree(std::string_view folder) {
  const std::string path = SavedGamesWithoutTrailingSeparators(folder);
  if (path.empty() || !platform::FolderExists(path)) return false;
  for (const std::string& name : platform::ListFolder(path, "*", platform::ListKind::Folders))
    RecycleFolderTree(path + "\\" + name);
  for (const std::string& name : platform::ListFolder(path, "*", platform::ListKind::Files))
    platform::MoveToTrash(path + "\\" + name);
  platform::RemoveEmptyFolder(path);
  return !platform::FolderExists(path);
}

bool RestoreNewestBackup(std::string_view gameFolder, int32_t backupCount) {
  const std::string folder = SavedGamesWithoutTrailingSeparators(gameFolder);
  const std::string newest = BackupFolder(folder, 1);
  if (newest.empty() || !platform::FolderExists(newest)) return false;
  // Files of subfolders of the backup land directly in the game folder. Only
  // the turn marker stays behind: a game whose name holds the letters "tag"
  // ("Heritage") still gets its host and turn files back.
  for (const std::string& file : platform::ListFilesRecursive(newest, "*")) {
    if (IsTurnMarker(file)) continue;
    platform::CopyFileTo(file, folder + "\\" + ExtractFileName(file), true);
  }
  RecycleFolderTree(newest);
  for (int32_t n = 2; n <= backupCount; ++n) {
    const std::string from = BackupFolder(folder, n);
    if (!platform::FolderExists(from)) break;
    platform::MoveFileAt(from, BackupFolder(folder, n - 1));
  }
  return true;
}

void TGameSim::DeleteSavedGame(int32_t row) {
  if (OnlineMenuShown()) return;
  std::string folder;
  if (SavedGameFolderOfRow(*this, row, folder)) {
    // The backups first, each folder that holds a file, then the rest.
    std::vector<std::string> backups;
    for (const std::string& file : platform::ListFilesRecursive(folder, "*")) {
      const std::string fileFolder = SavedGamesFolderOf(file);
      if (fileFolder.find(BackupName) == std::string::npos) continue;
      if (backups.empty() || backups.back() != fileFolder) backups.push_back(fileFolder);
    }
    for (const std::string& backup : backups) RecycleFolderTree(backup);
    RecycleFolderTree(folder);
  }
  RefreshPickerAfterFolderChange(*this);
}

void TGameSim::RestorePreviousTurn(int32_t row) {
  if (OnlineMenuShown()) return;
  std::string folder;
  if (SavedGameFolderOfRow(*this, row, folder)) RestoreNewestBackup(folder, sysBackupNum);
  RefreshPickerAfterFolderChange(*this);
}

void TGameSim::CopySavedGame(int32_t row) {
  std::string source;
  if (row == -1) {
    source = GameFile;
  } else if (row < 0 || row >= static_cast<int32_t>(FileListPaths.size())) {
    return;
  } else {
    source = FileListPaths[static_cast<size_t>(row)];
  }
  const std::string folder = SavedGamesFolderOf(source);
  // The typed name becomes a folder and part of file names: one safe path
  // component, or nothing is done.
  const std::string newName = SanitizeFileName(EditedGameName);
  if (!folder.empty() && platform::FolderExists(folder) && DataType != DataTypeScenario && !newName.empty() &&
      !IsProtectedSaveFolder(folder) && IsInsideSavesFolders(folder)) {
    const std::string oldBase = SavedGameBaseName(source);
    const std::string parent = SavedGamesFolderOf(folder);
    // A copy never joins an existing game folder either: two games' files in
    // one folder would mix their turns.
    const std::string target = FreeSiblingFolder(parent, newName);
    if (row == -1) {
      const std::string prefix = folder + "\\";
      for (const std::string& file : platform::ListFilesRecursive(folder, "*")) {
        if (file.size() <= prefix.size()) continue;
        const std::string relative = file.substr(prefix.size());
        const std::string relativeFolder = ExtractFilePath(relative);
        const std::string destinationFolder = target + (relativeFolder.empty() ? "" : "\\" + relativeFolder);
        platform::ForceFolders(destinationFolder);
        const std::string name = ReplaceTextAnyCase(ExtractFileName(relative), oldBase, newName);
        platform::CopyFileTo(file, IncludeTrailingBackslash(destinationFolder) + name, false);
      }
      GameShowTimedMessage(strSaveFinish, 5000);
    } else {
      for (const std::string& name : platform::ListFolder(folder, "*", platform::ListKind::Files)) {
        const std::string renamed = ReplaceTextAnyCase(name, oldBase, newName);
        if (renamed == name || platform::FileExists(folder + "\\" + renamed)) continue;
        platform::MoveFileAt(folder + "\\" + name, folder + "\\" + renamed);
      }
      // The loaded game follows its folder; another game's rename leaves it
      // where it is, so that its orders are never saved into the renamed game.
      if (SameGamePath(SavedGamesFolderOf(GameFile), folder))
        GameFile = target + "\\" + ReplaceTextAnyCase(ExtractFileName(GameFile), oldBase, newName);
      platform::MoveFileAt(folder, target);
      GameShowTimedMessage(strSaveFinish, 5000);
    }
  }
  EditedGameName.clear();
  CloseStringEditDialog();
}

}  // namespace tolk
