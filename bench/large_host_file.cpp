// The generated large game's host file, read once for every benchmark that needs it.
#include "large_host_file.h"

#include <cstdlib>
#include <string>

#include "core/global_paths.h"
#include "game/zip_files.h"
#include "platform/files.h"
#include "shell/program_tables.h"

namespace tolk {

const TextLines& LargeGameHostFile() {
  static const TextLines lines = [] {
    TextLines read;
    const char* folder = std::getenv("TOLK_LARGE_GAME_MOD");
    if (!folder || !*folder) return read;
    const std::string mod = platform::GamePath(folder) + "\\";
    SetGameDataFolders(mod);
    ScensFolder = mod + "Scens";
    SavesFolder = mod + "Saves";
    LoadHostProgramTables();
    LoadGameFileLines(mod + "Saves\\Large\\Large.hst", read);
    return read;
  }();
  return lines;
}

}  // namespace tolk
