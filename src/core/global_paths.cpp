// The program's folders and files, built once at start from the program's place, the mod and user mode.
#include "core/global_paths.h"

#include "core/fields.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/random.h"
#include "core/strings.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "platform/termination.h"

namespace tolk {

// Works out where the program reads and writes, as plain text held in globals that the rest of the
// program shares. BuildGlobalPathsFrom first settles the roots (program folder, user folder, mod),
// then joins the folder names onto them. It next tests and creates the writable folders, which may
// move some of them, and only then derives the paths that lie below those. Paths are copies, not
// views, so changing a root later does not update what was built from it. ResetGlobalPaths empties
// everything, so that another build starts afresh.
std::string ProgramFolder, ProgramFolderName, UserFolder, ModFolder;
bool UserMode = false;

std::string GraphicsFolder, EventImagesFolder, SoundsFolder, MusicsFolder, FrontEndFolder, RegionsFolder,
    UnitsFolder, ModelsFolder, StructuresFolder, FactionsFolder, MerchandisesFolder, RgnDecisionsFolder,
    EthnicsFolder, FacModsFolder, ReligionsFolder, ResearchFolder, DiplomacyFolder, RulersFolder,
    FacAttribsFolder, FacAttOverrideFolder, MapAleasFolder, AIAgentsFolder, AgendasFolder, ParticlesFolder,
    DoodadsFolder, TerrainsFolder, AbilitiesFolder, GameDataFolder, AreasFile, AreasExtInfosFile,
    WeathersFolder, TradeAreasFolder, ColonialAreasFolder, FontsFolder, EventsFolder, IncludesFolder,
    AliasesFolder, ScensFolder, MPSavesFolder, ScriptsFolder, ScriptIniFile, ScriptBatchFile;
std::string SavesName, SavesFolder, LogsFolder, ScriptReportsFolder, SettingsFolder, LocalStringsMask;
std::string AILogsFolder, ScriptReportBase, ScriptPreParseFile, ScriptPostParseFile, ResSctReportBase,
    BackupName;
std::string ExtBitmap, ExtHost, ExtScenario, ExtTurn, ExtOrders, ExtScript, ExtReplay;

std::vector<std::array<int32_t, AIAffinityColumns>> AIAffinity;
std::vector<int32_t> SpecOrder;
std::vector<std::string> CommandLineArgs;

namespace {

constexpr const char* DefaultModFolder = "Tolk\\";
constexpr int ShellFolderDocuments = 5;
constexpr int ExitNoFolders = 2;

// A mod is one folder of the program folder: a name that would reach
// anywhere else is refused. Trailing separators only say that the name is a
// folder, wherever the name came from, and are dropped.
std::string UsableModFolder(std::string_view name, std::string_view from) {
  std::string trimmed = Trim(name);
  while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  // An empty name, or one made only of separators, is no error: it gives "" without a warning, and
  // the caller goes on to its next source.
  if (trimmed.empty()) return "";
  if (!IsSafeFileName(trimmed)) {
    WriteLog({"BuildGlobalPaths", "Mod folder name refused (not one plain folder name):", trimmed, "from", from},
             LogWarning);
    return "";
  }
  return trimmed + "\\";
}

void BuildBasePaths(const std::string& programFile) {
  ProgramFolder = ExtractFilePath(programFile);
  WithTrailingBackslash(ProgramFolder);
  // The name is taken from a copy without the final backslash, since what follows the last
  // separator of ProgramFolder itself is nothing. A program folder "\games\tolk\" gives the name
  // "tolk", and a UserFolder ending in "\tolk\".
  std::string withoutSlash = ProgramFolder;
  StripTrailingBackslashes(withoutSlash);
  ProgramFolderName = ExtractFileName(withoutSlash);
  UserFolder = GetSpecialFolder(ShellFolderDocuments) + "\\" + ProgramFolderName + "\\";
  // The mere presence of the file switches user mode on; its content is not read here. This has to
  // be known before ModPath.ini is looked for, as the mode decides which folder holds it.
  UserMode = platform::FileExists(ProgramFolder + "UserPath.ini");

  // Sources in order of rank: a ModFolder set before the build, the first argument, the first line
  // of ModPath.ini, then the default. A refused name comes back empty and so falls through to the
  // next source.
  if (ModFolder.empty() && !CommandLineArgs.empty()) ModFolder = ModFolderFromArgument(CommandLineArgs[0]);
  if (ModFolder.empty()) {
    const std::string modPathFile = (UserMode ? UserFolder : ProgramFolder) + "ModPath.ini";
    std::string content;
    if (platform::ReadWholeFile(modPathFile, content, 64 * 1024)) {
      // Without a line end the search gives npos and substr keeps the whole content.
      // "MyMod\r\nnotes" gives "MyMod", hence the folder "MyMod\".
      const std::string firstLine = content.substr(0, content.find_first_of("\r\n"));
      ModFolder = UsableModFolder(firstLine, "ModPath.ini");
    }
  }
  if (ModFolder.empty()) ModFolder = DefaultModFolder;

  AIAffinity.assign(AIAffinityRows, {});
  // The rows made by assign hold zeros, so each cell needs this second pass to start at -1.
  for (auto& row : AIAffinity) row.fill(-1);
  SpecOrder.assign(35, 0);
}

// Data that comes with the mod is found under the program folder in both modes, while saves, logs,
// script reports and settings follow user mode. Both roots include the mod folder, so each mod
// keeps its own saves. Nothing is created on disk here.
void BuildFolderPaths() {
  const std::string mod = ProgramFolder + ModFolder;
  const std::string base = (UserMode ? UserFolder : ProgramFolder) + ModFolder;
  GraphicsFolder = mod + "Graphics";
  EventImagesFolder = GraphicsFolder + "\\Events";
  SoundsFolder = mod + "Sounds";
  MusicsFolder = mod + "Sounds";
  FrontEndFolder = mod + "FrontEnd";
  SetGameDataFolders(mod);
  FontsFolder = mod + "Fonts";
  EventsFolder = mod + "Events";
  IncludesFolder = mod + "Includes";
  AliasesFolder = mod + "Aliases";
  ScensFolder = mod + "Scens";
  MPSavesFolder = mod + "MPSaves";
  ScriptsFolder = mod + "Scripts";
  ScriptIniFile = ScriptsFolder + "\\Script.ini";
  ScriptBatchFile = ScriptsFolder + "\\scriptbatch.ini";

  SavesName = "Saves";
  SavesFolder = base + SavesName;
  LogsFolder = base + "Logs";
  ScriptReportsFolder = base + "Scripts";
  SettingsFolder = base + "Settings";
  LocalStringsMask = base + "Settings\\LocalStrings*.csv";
  BackupName = "\\Backup";
}

// Folders built on the ones the write test may still move.
void BuildDependentPaths() {
  // Unlike LogsFolder, this one ends with a backslash, so a file name is joined to it directly.
  AILogsFolder = LogsFolder + "\\AI\\";
  ScriptReportBase = ScriptReportsFolder + "\\ScriptReport";
  ScriptPreParseFile = ScriptReportsFolder + "\\ScriptPreParse.txt";
  ScriptPostParseFile = ScriptReportsFolder + "\\ScriptPostParse.txt";
  ResSctReportBase = ScriptReportsFolder + "\\ResSctReport";
}

// Takes the global by reference, so a fallback replaces the path for all later readers. The result
// of the second attempt is not returned; CheckWriteAccess looks for the log and save folders
// afterwards.
void EnsureFolder(std::string& folder, const char* fallbackLeaf) {
  if (platform::ForceFolders(folder)) return;
  folder = FallbackFolder(fallbackLeaf);
  platform::ForceFolders(folder);
}

void CheckWriteAccess() {
  // The user folder may not exist on a first run, and the write test below needs a folder to try.
  if (UserMode) platform::ForceFolders(UserFolder);
  const std::string testFolder = UserMode ? UserFolder : ProgramFolder;
  if (!platform::CanWriteInFolder(testFolder)) {
    LogsFolder = FallbackFolder("Logs");
    SavesFolder = FallbackFolder("Saves");
  }
  EnsureFolder(LogsFolder, "Logs");
  EnsureFolder(SavesFolder, "Saves");
  EnsureFolder(ScriptReportsFolder, "Scripts");
  // Checked on disk after the fallbacks have had their turn, so this is reached with a missing
  // folder only when the second place failed too.
  if (!platform::FolderExists(LogsFolder) || !platform::FolderExists(SavesFolder)) {
    WriteLog({"Unable to create log&save directories, location:", SavesFolder}, LogCritical);
    platform::Termination().RequestTermination(ExitNoFolders);
  }
}

void SetExtensions() {
  ExtBitmap = "bmp";
  ExtHost = "hst";
  ExtScenario = "scn";
  ExtTurn = "trn";
  ExtOrders = "ord";
  ExtScript = "sct";
  ExtReplay = "rpl";
}

}  // namespace

// The names are joined without adding a separator, so mod must end with one: "Tolk\" gives
// "Tolk\GameData\Units", but "Tolk" would give "TolkGameData\Units". ModFolder and the folders
// outside the game data keep their values.
void SetGameDataFolders(const std::string& mod) {
  RegionsFolder = mod + "GameData\\Regions";
  UnitsFolder = mod + "GameData\\Units";
  ModelsFolder = mod + "GameData\\Models";
  StructuresFolder = mod + "GameData\\Structures";
  FactionsFolder = mod + "GameData\\Factions";
  MerchandisesFolder = mod + "GameData\\Merchandises";
  RgnDecisionsFolder = mod + "GameData\\RgnDecisions";
  EthnicsFolder = mod + "GameData\\Ethnics";
  FacModsFolder = mod + "GameData\\FacMods";
  ReligionsFolder = mod + "GameData\\Religions";
  ResearchFolder = mod + "GameData\\Research";
  DiplomacyFolder = mod + "GameData\\Diplomacy";
  RulersFolder = mod + "GameData\\Rulers102";
  FacAttribsFolder = mod + "GameData\\FacAttribs";
  FacAttOverrideFolder = mod + "GameData\\FacAttOverride";
  MapAleasFolder = mod + "GameData\\MapAleas";
  AIAgentsFolder = mod + "GameData\\AI";
  AgendasFolder = mod + "GameData\\AI";
  ParticlesFolder = mod + "GameData\\Particles";
  DoodadsFolder = mod + "GameData\\Doodads";
  TerrainsFolder = mod + "GameData\\Terrains";
  AbilitiesFolder = mod + "GameData\\Abilities";
  // Must be set before the lines below, which build on it instead of on mod.
  GameDataFolder = mod + "GameData";
  AreasFile = GameDataFolder + "\\Areas.ini";
  AreasExtInfosFile = GameDataFolder + "\\AreasExtInfos.ini";
  WeathersFolder = GameDataFolder + "\\Weathers";
  TradeAreasFolder = GameDataFolder;
  ColonialAreasFolder = GameDataFolder;
}

std::string ModFolderFromArgument(const std::string& arg) {
  // The capitals serve only the search for "MOD"; the name is cut from arg itself, which keeps its
  // case.
  const std::string upper = UpperCase(arg);
  if (upper.find("MOD") == std::string::npos) return "";
  if (arg.find(' ') != std::string::npos) return UsableModFolder(GetField(arg, 2, ' ', true), arg);
  // Skips four characters, so "mod=MyMod" gives "MyMod\". The size test matters for a bare "mod",
  // where substr(4) would start past the end and throw.
  return UsableModFolder(arg.size() > 4 ? std::string_view(arg).substr(4, 255) : std::string_view(), arg);
}

std::string ModFolderFromModPath(const std::string& folder) { return UsableModFolder(folder, "modpath"); }

std::string GetSpecialFolder(int csidl) {
  if (csidl != ShellFolderDocuments) return "";
  return platform::GamePath(platform::DocumentsFolder());
}

// The result has no trailing backslash, like the folders it replaces, so BuildDependentPaths can
// add its own either way.
std::string FallbackFolder(const std::string& leaf) {
  return platform::GamePath(platform::StateFolder()) + "\\TLK\\" + leaf;
}

void BuildGlobalPathsFrom(const std::string& programFile) {
  BuildBasePaths(programFile);
  BuildFolderPaths();
  CheckWriteAccess();
  // Has to follow CheckWriteAccess: built earlier, the AI log and script report paths would still
  // point at the folders that were given up.
  BuildDependentPaths();
  SetExtensions();
  const std::string diceFile = GameDataFolder + "\\PRDices.ini";
  // The dice file is optional and belongs to the chosen mod's game data; without it no dice are
  // loaded here.
  if (platform::FileExists(diceFile)) LoadPreRolledDice(diceFile);
}

void BuildGlobalPaths() { BuildGlobalPathsFrom(platform::GamePath(platform::ExecutablePath())); }

void ResetGlobalPaths() {
  // A path global added to this file must be listed here too, or its text outlives the reset.
  // ModFolder matters most: left filled, it would outrank the argument and ModPath.ini in the next
  // build.
  for (std::string* text :
       {&ProgramFolder, &ProgramFolderName, &UserFolder, &ModFolder, &GraphicsFolder, &EventImagesFolder,
        &SoundsFolder, &MusicsFolder, &FrontEndFolder, &RegionsFolder, &UnitsFolder, &ModelsFolder,
        &StructuresFolder, &FactionsFolder, &MerchandisesFolder, &RgnDecisionsFolder, &EthnicsFolder,
        &FacModsFolder, &ReligionsFolder, &ResearchFolder, &DiplomacyFolder, &RulersFolder, &FacAttribsFolder,
        &FacAttOverrideFolder, &MapAleasFolder, &AIAgentsFolder, &AgendasFolder, &ParticlesFolder,
        &DoodadsFolder, &TerrainsFolder, &AbilitiesFolder, &GameDataFolder, &AreasFile, &AreasExtInfosFile,
        &WeathersFolder, &TradeAreasFolder, &ColonialAreasFolder, &FontsFolder, &EventsFolder,
        &IncludesFolder, &AliasesFolder, &ScensFolder, &MPSavesFolder, &ScriptsFolder, &ScriptIniFile,
        &ScriptBatchFile, &SavesName, &SavesFolder, &LogsFolder, &ScriptReportsFolder, &SettingsFolder,
        &LocalStringsMask, &AILogsFolder, &ScriptReportBase, &ScriptPreParseFile, &ScriptPostParseFile,
        &ResSctReportBase, &BackupName, &ExtBitmap, &ExtHost, &ExtScenario, &ExtTurn, &ExtOrders,
        &ExtScript, &ExtReplay})
    text->clear();
  UserMode = false;
  AIAffinity.clear();
  SpecOrder.clear();
  // The arguments go as well, so a test that names a mod through them has to set them after the
  // reset.
  CommandLineArgs.clear();
  ClearPreRolledDice();
}

}  // namespace tolk
