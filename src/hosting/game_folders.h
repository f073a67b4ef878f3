// Game folders, the names of their files, the host and turn files a turn writes, and the rotating backups.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

// ---- File names ----
// Each builder takes the base name of the file it is given (no folder, no
// extension); a faction identifier and the base name pass the file-name
// sanitizer, so that no name from data or from the player can leave the folder.
std::string ScenarioFileName(std::string_view fileName);  // base ".scn"
std::string HostFileName(std::string_view fileName);      // base ".hst"
std::string TurnFileName(std::string_view fileName, std::string_view factionFileID);   // base "~" id ".trn"
std::string OrderFileName(std::string_view fileName, std::string_view factionFileID);  // base "~" id ".ord"
// The file name without its folder, cut before its last "~"; the whole file
// name with its extension when it holds no "~".
std::string BaseGameName(std::string_view fileName);
// The three characters after the last "~" of the file name (without its
// folder), or its first three when it holds no "~".
std::string FactionTagOfFile(std::string_view fileName);

// ---- Folders ----
// The folder of a new game (a game path without a trailing backslash):
// online, the key's folder in MPSaves, emptied and made anew; otherwise the
// first free folder of Saves among the file's base name, then that name
// followed by 0, 1, 2 ... Empty, with an error line, when the name or key
// is no usable folder name or the folder cannot be made.
std::string MakeGameDir(std::string_view fileName, bool online, std::string_view key);
// The new game's folder and its first host and turn files; empty when either fails.
std::string StartNewGameFiles(std::string_view scenarioFileName, std::string_view onlineKey);

// ---- Files of a turn ----
// Writes the host file and every faction's turn file into the game folder
// (zipped as the UseZip setting and the online game ask). False when the
// folder is missing, the loaded game cannot be hosted, or any file could not
// be written; the files that could be written are.
bool GenerateTurnFiles(std::string_view gameFolder);
// Writes the loaded scenario back over its file, plain; false when the game
// is not a scenario or the file could not be written.
bool GenerateNewScen();

// ---- Backups ----
// Shifts Backup1 .. BackupN of the game folder up by one (the one numbered
// sysBackupNum is deleted), fills a new Backup1 with the folder's files (the
// orders files ".ord" moved, the others copied) and leaves there the empty
// marker "<base of gameFile> - Turn<currentTurn - 1>.tag". False, with an
// error line, when a folder or file could not be moved, copied or made.
bool RotateBackups(std::string_view gameFolder, std::string_view gameFile, int32_t currentTurn);

}  // namespace tolk
