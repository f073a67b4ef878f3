// The program's folders and files, built once at start from the program's place, the mod and user mode.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tolk {

// All paths are game paths ('\' separators, absolute ones starting with '\').
extern std::string ProgramFolder;      // with a trailing backslash
extern std::string ProgramFolderName;
extern std::string UserFolder;         // documents folder \ program folder name \ .
extern bool UserMode;
extern std::string ModFolder;          // one folder name with one trailing backslash, "Tolk\" by default

extern std::string GraphicsFolder, EventImagesFolder, SoundsFolder, MusicsFolder, FrontEndFolder,
    RegionsFolder, UnitsFolder, ModelsFolder, StructuresFolder, FactionsFolder, MerchandisesFolder,
    RgnDecisionsFolder, EthnicsFolder, FacModsFolder, ReligionsFolder, ResearchFolder, DiplomacyFolder,
    RulersFolder, FacAttribsFolder, FacAttOverrideFolder, MapAleasFolder, AIAgentsFolder, AgendasFolder,
    ParticlesFolder, DoodadsFolder, TerrainsFolder, AbilitiesFolder, GameDataFolder, AreasFile,
    AreasExtInfosFile, WeathersFolder, TradeAreasFolder, ColonialAreasFolder, FontsFolder, EventsFolder,
    IncludesFolder, AliasesFolder, ScensFolder, MPSavesFolder, ScriptsFolder, ScriptIniFile,
    ScriptBatchFile;
extern std::string SavesName, SavesFolder, LogsFolder, ScriptReportsFolder, SettingsFolder,
    LocalStringsMask;
extern std::string AILogsFolder, ScriptReportBase, ScriptPreParseFile, ScriptPostParseFile,
    ResSctReportBase, BackupName;
extern std::string ExtBitmap, ExtHost, ExtScenario, ExtTurn, ExtOrders, ExtScript, ExtReplay;

// Settings tables that live with the paths and are preset before the settings load.
constexpr int AIAffinityRows = 64;
constexpr int AIAffinityColumns = 201;
extern std::vector<std::array<int32_t, AIAffinityColumns>> AIAffinity;
extern std::vector<int32_t> SpecOrder;

// The program's command line, without the program name; set by main.
extern std::vector<std::string> CommandLineArgs;

// Builds every global above, runs the write test with its fallbacks, sets
// the extensions and loads the pre-rolled dice.
void BuildGlobalPaths();
// The same for a given program file (a game path); BuildGlobalPaths passes
// the running program's own.
void BuildGlobalPathsFrom(const std::string& programFile);
// The mod folder chosen by "modpath" and a folder: one sanitized folder name
// with one trailing backslash; empty when the name is not usable.
std::string ModFolderFromModPath(const std::string& folder);
// The mod folder named by a first argument that contains "MOD", or empty.
std::string ModFolderFromArgument(const std::string& arg);
// The user's documents folder (shell folder 5); other numbers give the empty text.
std::string GetSpecialFolder(int csidl);
// The fallback folders used when the program's own folder cannot be written
// (a per-user folder under the XDG state folder).
std::string FallbackFolder(const std::string& leaf);
// Points the folders and files of the game data (regions, units, models,
// factions ... under "GameData", the areas files) at a mod folder given with
// its trailing backslash; start-up does it for the chosen mod, tools and test
// worlds for theirs.
void SetGameDataFolders(const std::string& mod);
// Back to the state before BuildGlobalPaths (for tests).
void ResetGlobalPaths();

}  // namespace tolk
