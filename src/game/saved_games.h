// Saved-game folders: which may be touched, the base name of a saved game, and the file work of delete, step back, copy and rename.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

// The picker's rows never number more than this.
constexpr int32_t MaxFileListRows = 128;

// A folder whose own name (its last component) holds "Saves", in any case:
// the Saves and MPSaves roots and any game folder named so.
bool IsProtectedSaveFolder(std::string_view folder);
// A game path (no "." or ".." component) strictly below the Saves or the
// MPSaves folder, compared without regard to case.
bool IsInsideSavesFolders(std::string_view folder);
// The name of a saved game's file without its "~" part and its extension:
// "Demo" for "Demo~ARD.trn" and for "Demo.hst".
std::string SavedGameBaseName(std::string_view file);
// Every occurrence of what in text replaced by with, ASCII letters compared
// without regard to case.
std::string ReplaceTextAnyCase(std::string_view text, std::string_view what, std::string_view with);
// The first folder of parent named name, or name followed by 0, 1, 2 ...,
// that does not exist yet (a game path without a trailing backslash).
std::string FreeSiblingFolder(std::string_view parent, std::string_view name);

// Moves every file below the folder to the trash, then removes the folders
// left empty, deepest first; true when the folder is gone.
bool RecycleFolderTree(std::string_view folder);
// Puts the previous turn back from Backup1 of the game folder (the turn
// marker left out), then shifts Backup2 .. BackupN down by one; false when
// the folder has no Backup1.
bool RestoreNewestBackup(std::string_view gameFolder, int32_t backupCount);

}  // namespace tolk
