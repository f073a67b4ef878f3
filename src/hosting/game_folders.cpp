// Game folders, the names of their files, the host and turn files a turn writes, and the rotating backups.
#include "hosting/game_folders.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/local_string_keys.h"
#include "core/log.h"
#include "core/random.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "game/game_sim.h"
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

// Saves a game file: the text with the block it left out (if any) in its
// place, written from where the block is kept. An archive is made of the
// text put together whole.
bool SaveGameFileWith(const std::string& path, const std::string& text, const TLeftOutBlock& leftOut, bool zipped) {
  if (leftOut.bytes.empty()) return SaveGameFileText(path, text, zipped);
  const std::string_view whole = text;
  const std::array<std::string_view, 3> pieces{whole.substr(0, leftOut.at), leftOut.bytes, whole.substr(leftOut.at)};
  if (!zipped) return SaveGameFilePieces(path, pieces);
  std::string joined;
  joined.reserve(text.size() + leftOut.bytes.size());
  for (const std::string_view piece : pieces) joined.append(piece);
  return SaveGameFileText(path, joined, true);
}

// A game file written once more after a pause when the first write fails;
// when that fails too the player is told the file is locked. False when the
// file could not be written at all.
bool SaveWithRetry(const std::string& path, const std::string& text, bool zipped, bool zippedRetry,
                   const TLeftOutBlock& leftOut = {}) {
  if (SaveGameFileWith(path, text, leftOut, zipped)) return true;
  host_links::PauseMilliseconds(1000);
  if (SaveGameFileWith(path, text, leftOut, zippedRetry)) return true;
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

namespace {

// The host file and every faction's turn file of the loaded game, written
// into the target folder, stopping at the first file that cannot be written:
// a turn file beside a host file it does not belong to would have its
// player's next orders dropped. Names written go to written. A faction that
// gets no turn file loses the old one in the game folder: deleted at once
// when the target is the game folder, else its name goes to stale.
bool WriteGameFilesInto(const std::string& target, const std::string& gameFolder, std::vector<std::string>& written,
                        std::vector<std::string>& stale) {
  const bool direct = target == gameFolder;
  const std::string base = ExtractBaseName(host_links::GameFile());
  TFactions& factions = GameFactions();
  const bool online = host_links::GameOnline();
  const bool zipHost = UseZip && !EditorMode;
  try {
    // The host file: the whole game, every faction seen in full. Nothing in
    // the game changes from it to the last turn file (writing a file changes
    // only the texts and region records of the faction being written, which
    // no stack, region or weather block is made of), so its text is kept and
    // the turn files copy from it the blocks they hold alike.
    std::string hostText;
    TBlockCopies copies;
    if (!host_links::GameSerialize(hostText, nullptr, true, &copies)) {
      WriteLog({"THost.GenerateTurnFiles", "Unable to write the game", HostFileName(base)}, LogError);
      return false;
    }
    if (!SaveWithRetry(InFolder(target, HostFileName(base)), hostText, zipHost, false)) return false;
    written.push_back(HostFileName(base));
    std::string text;
    // A turn file saved unzipped is saved from its text and the host text's
    // region and weather blocks, which its text leaves out.
    TLeftOutBlock leftOut;
    const bool zippedTurn = zipHost || online;
    // One turn file per faction still playing, in list order.
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!faction) continue;
      const std::string name = TurnFileName(base, FactionFileIDOf(*faction));
      const bool getsFile =
          (!rulNoTurnFileForAI || faction->AILevel == 0 || online) && faction->Unselectable != 1;
      if (!getsFile) {
        const std::string old = InFolder(gameFolder, name);
        if (!platform::FileExists(old)) continue;
        if (!direct) {
          stale.push_back(name);
        } else if (!platform::DeleteFileAt(old)) {
          WriteLog({"THost.GenerateTurnFiles", "Unable to delete file", old}, LogError);
          return false;
        }
        continue;
      }
      ViewingFactionScope viewing(faction->UID);
      if (!host_links::GameSerialize(text, faction, false, &copies, zippedTurn ? nullptr : &leftOut)) {
        WriteLog({"THost.GenerateTurnFiles", "Unable to write the game", name}, LogError);
        return false;
      }
      if (!SaveWithRetry(InFolder(target, name), text, zippedTurn, zipHost, leftOut)) return false;
      written.push_back(name);
    }
  } catch (const std::exception& e) {
    WriteLog({"THost.GenerateTurnFiles", "Exception caught:", e.what()}, LogCritical);
    return false;
  }
  return true;
}

// Checks the folder and the loaded game before host and turn files are written.
bool CanWriteGameFiles(const std::string& folder, std::string_view gameFolder) {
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
  return true;
}

// A new game's first turn, and the computer's factions given to people when it is off.
void PrepareFactionsForFiles() {
  TFactions& factions = GameFactions();
  if (host_links::GameDataType() == 0) PrepareFirstTurn(factions);
  if (!AIActivated) {
    for (int32_t i = 0; i < factions.Count(); ++i)
      if (TFaction* faction = factions.GetFaction(i)) faction->AILevel = 0;
  }
}

}  // namespace

bool GenerateTurnFiles(std::string_view gameFolder) {
  const std::string folder = FolderPath(gameFolder);
  if (!CanWriteGameFiles(folder, gameFolder)) return false;
  PrepareFactionsForFiles();
  std::vector<std::string> written, stale;
  return WriteGameFilesInto(folder, folder, written, stale);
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

// ---- The end of a turn ----

const char* const NextTurnFolderName = "!NextTurn";
const char* const HostLockFileName = "!Hosting.lock";

namespace {

constexpr const char* JournalFileName = "Journal.txt";
constexpr const char* JournalHeader = "Tolk end of turn";
constexpr const char* JournalEnd = "End";

// One change of the game folder that ends a turn, by paths relative to the
// game folder. Each may be applied again once applied, so that a journal
// interrupted anywhere is completed by applying it whole once more.
struct TTurnEndStep {
  char Kind = 'M';   // 'M' moved to a free name, 'R' renamed over the target, 'D' deleted
  std::string From;  // for 'D', the file deleted
  std::string To;
};

bool EntryExists(const std::string& path) { return platform::FileOrFolderExists(path); }

bool ApplyStep(const std::string& folder, const TTurnEndStep& step) {
  const std::string from = InFolder(folder, step.From);
  switch (step.Kind) {
    case 'M': {
      // Done already when the source is gone or its place taken: a later step
      // may bring back a source of the same name (a backup folder shifted
      // into the place of the one shifted before it).
      const std::string to = InFolder(folder, step.To);
      if (!EntryExists(from) || EntryExists(to)) return true;
      return platform::MoveFileAt(from, to);
    }
    case 'R':
      return !platform::FileExists(from) || platform::MoveFileAt(from, InFolder(folder, step.To));
    case 'D':
      return !platform::FileExists(from) || platform::DeleteFileAt(from);
    default:
      return false;
  }
}

bool ApplyJournal(const std::string& folder, const std::vector<TTurnEndStep>& steps) {
  for (const TTurnEndStep& step : steps) {
    if (ApplyStep(folder, step)) continue;
    WriteLog({"THost.EndTurnFiles", "Unable to move", InFolder(folder, step.From)}, LogError);
    return false;
  }
  return true;
}

// A name the journal can carry: its fields are separated by tabs and its
// steps by line ends, and a '\' would make two components of one name.
bool JournalSafeName(std::string_view name) {
  return !name.empty() && name.find_first_of("\t\r\n\\") == std::string_view::npos;
}

std::string JournalText(const std::vector<TTurnEndStep>& steps) {
  std::string text = std::string(JournalHeader) + "\r\n";
  for (const TTurnEndStep& step : steps) {
    text += step.Kind;
    text += '\t' + step.From;
    if (step.Kind != 'D') text += '\t' + step.To;
    text += "\r\n";
  }
  return text + JournalEnd + "\r\n";
}

enum class JournalState { Missing, Read, Damaged };

JournalState ReadJournal(const std::string& work, std::vector<TTurnEndStep>& steps) {
  steps.clear();
  const std::string path = InFolder(work, JournalFileName);
  if (!platform::FileExists(path)) return JournalState::Missing;
  std::string text;
  if (!platform::ReadWholeFile(path, text, uint64_t{16} << 20)) return JournalState::Damaged;
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  if (lines.size() < 2 || lines.front() != JournalHeader || lines.back() != JournalEnd) return JournalState::Damaged;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() < 3 || line[1] != '\t') return JournalState::Damaged;
    TTurnEndStep step;
    step.Kind = line[0];
    const std::string fields = line.substr(2);
    const size_t tab = fields.find('\t');
    step.From = fields.substr(0, tab);
    if (tab != std::string::npos) step.To = fields.substr(tab + 1);
    const bool wellFormed = step.Kind == 'D' ? tab == std::string::npos && !step.From.empty()
                                             : (step.Kind == 'M' || step.Kind == 'R') && !step.From.empty() &&
                                                   !step.To.empty() && step.To.find('\t') == std::string::npos;
    // Every path stays inside the game folder.
    for (const std::string* path : {&step.From, &step.To}) {
      size_t at = 0;
      while (!path->empty() && at <= path->size()) {
        const size_t next = std::min(path->find('\\', at), path->size());
        if (!IsSafeFileName(path->substr(at, next - at))) return JournalState::Damaged;
        at = next + 1;
      }
    }
    if (!wellFormed) return JournalState::Damaged;
    steps.push_back(std::move(step));
  }
  return JournalState::Read;
}

// Removes the work folder of a turn's end: the journal first, so that what
// is left of the folder is never taken for a turn end still to complete.
bool ClearWorkFolder(const std::string& work) {
  const std::string journal = InFolder(work, JournalFileName);
  bool ok = !platform::FileExists(journal) || platform::DeleteFileAt(journal);
  ok = ok && (!platform::FolderExists(work) || platform::DeleteTreeAt(work));
  if (!ok) WriteLog({"THost.EndTurnFiles", "Unable to delete folder", work}, LogError);
  return ok;
}

// Files of the game folder that belong to no turn: the host's lock and the
// temporary files of writes (a kill in the middle of one leaves its file).
bool IsHostingWorkFile(const std::string& name) {
  if (SameText(name, HostLockFileName)) return true;
  return SameText(ExtractFileExt(name), ".tmp");
}

// The names of the files a turn's end writes anew or deletes in the game
// folder, sorted: the host file and every faction's turn file, named as
// WriteGameFilesInto names them. Each is either written over (the host file
// and the turn file of each faction that gets one) or, for a faction that
// gets none, deleted.
std::vector<std::string> FilesTheTurnReplaces() {
  const std::string base = ExtractBaseName(host_links::GameFile());
  std::vector<std::string> names{HostFileName(base)};
  TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i)
    if (const TFaction* faction = factions.GetFaction(i)) names.push_back(TurnFileName(base, FactionFileIDOf(*faction)));
  std::sort(names.begin(), names.end());
  return names;
}

// The new first backup in the work folder: every file of the game folder but
// the orders files (moved there when the turn ends; their names go to
// orders) and the files the turn replaces (see replaced: moved there too, as
// they stand, when the turn ends; their names go to moved), each copy read
// back before it may replace an older backup, and the marker of the turn
// processed. A file moved needs no copy: its bytes never change, and the
// turn's new file takes its place in the same journal.
bool StageFirstBackup(const std::string& folder, const std::string& backup, std::string_view gameFile,
                      int32_t currentTurn, const std::vector<std::string>& replaced, std::vector<std::string>& orders,
                      std::vector<std::string>& moved) {
  if (!platform::ForceFolders(backup)) {
    WriteLog({"THost.RotateBackups", "Unable to create folder", backup}, LogError);
    return false;
  }
  const std::string ordersExtension = "." + ExtOrders;
  for (const std::string& name : platform::ListFolder(folder, "*", platform::ListKind::Files)) {
    if (IsHostingWorkFile(name)) continue;
    // Orders files leave the game folder with the turn; compared as written.
    if (ExtractFileExt(name) == ordersExtension && JournalSafeName(name)) {
      orders.push_back(name);
      continue;
    }
    // Named as the turn names its file byte for byte: a name that differs
    // in case is copied, as the file put in its place may take either name.
    if (JournalSafeName(name) && std::binary_search(replaced.begin(), replaced.end(), name)) {
      moved.push_back(name);
      continue;
    }
    const std::string file = InFolder(folder, name);
    const std::string copy = InFolder(backup, name);
    if (!platform::CopyFileChecked(file, copy)) {
      WriteLog({"THost.RotateBackups", "Unable to back up file", file}, LogError);
      return false;
    }
  }
  const std::string marker =
      InFolder(backup, SafeBaseName(gameFile) + " - Turn" + std::to_string(int64_t{currentTurn} - 1) + ".tag");
  if (!platform::WriteFileAtomic(marker, "")) {
    WriteLog({"THost.RotateBackups", "Unable to write file", marker}, LogError);
    return false;
  }
  return true;
}

// The shift of the backups: Backup1 .. BackupK up by one, those numbered
// sysBackupNum or more put aside in the work folder, to go with it.
void PlanBackupShift(const std::string& folder, std::vector<TTurnEndStep>& steps) {
  std::string prefix = BackupName;
  while (!prefix.empty() && (prefix.front() == '\\' || prefix.front() == '/')) prefix.erase(0, 1);
  // No fewer than one backup: with none the folders would shift up for ever.
  const int64_t count = std::max(1, sysBackupNum);
  auto backup = [&](int64_t i) { return prefix + std::to_string(i); };
  auto exists = [&](int64_t i) { return platform::FolderExists(InFolder(folder, backup(i))); };
  int64_t k = 1;
  while (k < count + 1 && exists(k + 1) && exists(k)) ++k;
  for (int64_t i = k; i >= 1; --i) {
    if (!exists(i)) continue;
    // A backup beyond the last one kept goes; shifting it would land on a
    // folder that is still there.
    const std::string to =
        i >= count ? std::string(NextTurnFolderName) + "\\Dropped" + std::to_string(i) : backup(i + 1);
    steps.push_back({'M', backup(i), to});
  }
  steps.push_back({'M', std::string(NextTurnFolderName) + "\\" + backup(1), backup(1)});
}

// The end of a turn in the game folder as one unit. Everything new (the
// first backup, the host and turn files) is written into a work folder
// inside the game folder; then a journal of the moves that put it in place
// is written, and only then are they made. The orders files and the old
// files the new ones replace join the first backup by moves of the journal
// too, made before the new files take their places. Until the journal is
// written the game folder is untouched, and a failure removes the work
// folder: the turn can be hosted again from the same files. Once it is
// written the turn has ended: moves that do not happen now (a kill, a full
// disk) are made by the next host that starts on the folder.
bool EndTurnInFolder(const std::string& folder, std::string_view gameFile, int32_t currentTurn,
                     bool writeGameFiles) {
  if (!FinishInterruptedTurnEnd(folder)) return false;
  const std::string work = InFolder(folder, NextTurnFolderName);
  std::string prefix = BackupName;
  while (!prefix.empty() && (prefix.front() == '\\' || prefix.front() == '/')) prefix.erase(0, 1);
  std::vector<std::string> orders, moved, written, stale;
  const std::vector<std::string> replaced = writeGameFiles ? FilesTheTurnReplaces() : std::vector<std::string>();
  bool staged = StageFirstBackup(folder, InFolder(work, prefix + "1"), gameFile, currentTurn, replaced, orders, moved);
  staged = staged && (!writeGameFiles || WriteGameFilesInto(work, folder, written, stale));
  std::vector<TTurnEndStep> steps;
  if (staged) {
    PlanBackupShift(folder, steps);
    for (const std::string& name : orders) steps.push_back({'M', name, prefix + "1\\" + name});
    // Before the new files take their places.
    for (const std::string& name : moved) steps.push_back({'M', name, prefix + "1\\" + name});
    for (const std::string& name : written) steps.push_back({'R', std::string(NextTurnFolderName) + "\\" + name, name});
    for (const std::string& name : stale) steps.push_back({'D', name, ""});
    const std::string journal = InFolder(work, JournalFileName);
    staged = platform::WriteFileAtomic(journal, JournalText(steps));
    if (!staged) WriteLog({"THost.EndTurnFiles", "Unable to write file", journal}, LogError);
  }
  if (!staged) {
    ClearWorkFolder(work);
    return false;
  }
  if (!ApplyJournal(folder, steps)) return false;
  ClearWorkFolder(work);
  return true;
}

}  // namespace

bool SameFileContent(const std::string& a, const std::string& b) { return platform::SameFileBytes(a, b); }

bool EndTurnFiles(std::string_view gameFolder, std::string_view gameFile, int32_t currentTurn) {
  const std::string folder = FolderPath(gameFolder);
  if (!CanWriteGameFiles(folder, gameFolder)) return false;
  PrepareFactionsForFiles();
  return EndTurnInFolder(folder, gameFile, currentTurn, true);
}

bool RotateBackups(std::string_view gameFolder, std::string_view gameFile, int32_t currentTurn) {
  const std::string folder = FolderPath(gameFolder);
  if (folder.empty() || !platform::FolderExists(folder)) return false;
  return EndTurnInFolder(folder, gameFile, currentTurn, false);
}

bool FinishInterruptedTurnEnd(std::string_view gameFolder) {
  const std::string folder = FolderPath(gameFolder);
  const std::string work = InFolder(folder, NextTurnFolderName);
  if (folder.empty() || !platform::FolderExists(work)) return true;
  std::vector<TTurnEndStep> steps;
  switch (ReadJournal(work, steps)) {
    case JournalState::Missing:
      WriteLog({"THost.FinishTurnEnd", "Undoing the end of turn interrupted in", folder}, LogWarning);
      break;
    case JournalState::Read:
      WriteLog({"THost.FinishTurnEnd", "Completing the end of turn interrupted in", folder}, LogWarning);
      if (!ApplyJournal(folder, steps)) return false;
      WriteLog({"THost.FinishTurnEnd", "End of turn completed in", folder}, LogWarning);
      break;
    case JournalState::Damaged:
      // Neither completed nor undone: which files are the turn's is unknown.
      WriteLog({"THost.FinishTurnEnd", "Damaged journal of an interrupted end of turn:", InFolder(work, JournalFileName)},
               LogError);
      return false;
  }
  return ClearWorkFolder(work);
}

// ---- Hosting a game folder ----

bool LockGameFolder(std::string_view gameFolder, platform::FileLock& lock) {
  const std::string folder = FolderPath(gameFolder);
  if (folder.empty() || !platform::FolderExists(folder)) return false;
  return lock.TryLock(InFolder(folder, HostLockFileName));
}

namespace {

// A backup folder of a game: named as the backups are, beside the game's
// host file or holding a backup's marker.
bool IsBackupFolder(const std::string& folder, std::string_view turnFile) {
  std::string prefix = BackupName;
  while (!prefix.empty() && (prefix.front() == '\\' || prefix.front() == '/')) prefix.erase(0, 1);
  const std::string name = ExtractFileName(folder);
  if (prefix.empty() || name.size() <= prefix.size() || !SameText(name.substr(0, prefix.size()), prefix))
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  const std::string parent = ExtractFilePath(folder);
  return platform::FileExists(parent + HostFileName(BaseGameName(turnFile))) ||
         !platform::ListFolder(folder, "*.tag", platform::ListKind::Files).empty();
}

// The turn of a game file (the third line of its header).
bool TurnOfGameFile(const std::string& path, int32_t& turn) {
  TextLines lines;
  return LoadGameFileHead(path, 3, lines) && lines.size() > 2 && ParseHeaderInt(lines[2], turn);
}

}  // namespace

std::string TurnFileRefusal(std::string_view turnFile) {
  const std::string file(turnFile);
  if (SameText(ExtractFileExt(file), "." + ExtHost))
    return "A host file is not hosted, only a turn file of its game: " + file;
  const std::string folder = FolderPath(ExtractFilePath(file));
  if (IsBackupFolder(folder, file)) return "A turn file in a backup folder is not hosted: " + file;
  const std::string hostFile = ExtractFilePath(file) + HostFileName(BaseGameName(file));
  int32_t turn = 0, hostTurn = 0;
  if (platform::FileExists(file) && platform::FileExists(hostFile) && TurnOfGameFile(file, turn) &&
      TurnOfGameFile(hostFile, hostTurn) && turn != hostTurn)
    return "The turn file is of turn " + std::to_string(turn) + ", its host file of turn " +
           std::to_string(hostTurn) + ": " + file;
  return std::string();
}

bool THostingHold::Take(std::string_view turnFile) {
  refusal_.clear();
  lock_.Unlock();
  const std::string folder = FolderPath(ExtractFilePath(turnFile));
  if (!platform::FolderExists(folder)) {
    refusal_ = "No game folder: " + folder;
  } else if (!LockGameFolder(folder, lock_)) {
    refusal_ = platform::CanWriteInFolder(folder) ? "Another host is hosting the game in " + folder
                                                  : "The game folder cannot be written: " + folder;
  } else if (!FinishInterruptedTurnEnd(folder)) {
    refusal_ = "An interrupted end of turn could not be completed in " + folder;
  } else {
    refusal_ = TurnFileRefusal(turnFile);
  }
  if (refusal_.empty()) return true;
  WriteLog({"THost.Hosting", refusal_}, LogError);
  lock_.Unlock();
  return false;
}

}  // namespace tolk
