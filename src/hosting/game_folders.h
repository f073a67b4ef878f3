// Game folders, the names of their files, the host and turn files a turn writes, and the rotating backups.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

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
// folder is missing, the loaded game cannot be hosted, or a file could not be
// written: the writing stops at the first such file, so that no turn file is
// written beside a host file of another turn.
bool GenerateTurnFiles(std::string_view gameFolder);
// Writes the loaded scenario back over its file, plain; false when the game
// is not a scenario or the file could not be written.
bool GenerateNewScen();

// ---- The end of a turn ----
// The work folder of a turn's end, inside the game folder, and the file a
// host locks in the game folder while it hosts.
extern const char* const NextTurnFolderName;  // "!NextTurn"
extern const char* const HostLockFileName;    // "!Hosting.lock"

// The end of a processed turn in its game folder, as one unit: the backups
// rotated (RotateBackups below), the orders files and the old host and turn
// files that the new ones replace moved into the new Backup1, and the next
// turn's host and turn files (GenerateTurnFiles) in place of the old ones;
// all of it, or nothing. Everything new is first written into the work
// folder, the copies of the other files in the new backup read back, and a
// journal of the moves that put it in place written; only then is the game
// folder changed.
// A failure before the journal leaves the game folder as it was, so that the
// turn can be hosted again from the same files. False when it failed: when
// the journal was written, the next host on the folder completes the moves
// (FinishInterruptedTurnEnd).
bool EndTurnFiles(std::string_view gameFolder, std::string_view gameFile, int32_t currentTurn);
// Whether the two files hold the same bytes (false when either cannot be read), compared a piece at a time: a
// large game's host file is tens of megabytes, and reading back its backup whole, beside the file itself, made the
// turn's end its largest use of memory.
bool SameFileContent(const std::string& a, const std::string& b);
// The backups alone, as one unit in the same way: Backup1 .. BackupN of the
// game folder shift up by one (the one numbered sysBackupNum, and any above
// it in the shift, go), and a new Backup1 holds the folder's files (the
// orders files ".ord" moved, the others copied; the host's lock and
// temporary files left out) with the empty marker
// "<base of gameFile> - Turn<currentTurn - 1>.tag". False, with an error
// line, when a folder or file could not be moved, copied or made.
bool RotateBackups(std::string_view gameFolder, std::string_view gameFile, int32_t currentTurn);
// Completes the end of a turn that was interrupted after its journal was
// written, or removes what one interrupted before left; true when the game
// folder holds no unfinished end of turn afterwards. Run with the folder
// locked, before the folder's files are read.
bool FinishInterruptedTurnEnd(std::string_view gameFolder);

// ---- Hosting a game folder ----
// Takes the lock of the game folder (HostLockFileName in it); false when
// another program holds it or the folder cannot be written.
bool LockGameFolder(std::string_view gameFolder, platform::FileLock& lock);
// Why the file is not a turn file that can be hosted, empty when it is one:
// the game's host file itself, a turn file in a backup folder, or a turn file
// of another turn than its host file (an old one copied from a backup would
// end the current turn without the other players' orders).
std::string TurnFileRefusal(std::string_view turnFile);

// The game folder of a turn file held by one host, from before the turn file
// is read until the turn's files are written: the folder locked, an
// interrupted end of turn completed or undone, and the turn file checked.
class THostingHold {
 public:
  // False, with the reason logged and kept, when the folder is held by
  // another host, cannot be brought to a finished turn, or the turn file
  // cannot be hosted; the lock is then let go.
  bool Take(std::string_view turnFile);
  const std::string& Refusal() const { return refusal_; }

 private:
  platform::FileLock lock_;
  std::string refusal_;
};

}  // namespace tolk
