// Fuzz target of the script batch list (Scripts\scriptbatch.ini): arbitrary bytes as the list; every file it gives is a ".ini" file of the Scripts folder itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/global_paths.h"
#include "core/strings.h"
#include "game/script_batch.h"
#include "platform/files.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("script-batch");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  const fuzzing::ScratchFolder& scratch = Folder();
  // Files the list may name, one beside the folder that it must never reach,
  // and one in a subfolder.
  scratch.Empty("Scripts/Sub");
  for (const char* name : {"Scripts/Script.ini", "Scripts/Start.ini", "Scripts/Events.ini", "Scripts/Sub/Deep.ini",
                           "Outside.ini"})
    scratch.Write(name, "x");
  ScriptsFolder = scratch.Game("Scripts");
  ScriptIniFile = ScriptsFolder + "\\Script.ini";
  ScriptBatchFile = ScriptsFolder + "\\scriptbatch.ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::StartInput();
  Folder().Write("Scripts/scriptbatch.ini", bytes);
  const std::string prefix = ScriptsFolder + "\\";
  for (const std::string& file : ScriptBatchFiles()) {
    Check(file.rfind(prefix, 0) == 0);
    const std::string name = file.substr(prefix.size());
    Check(name.find_first_of("\\/") == std::string::npos && name != "." && name != "..");
    Check(name.size() >= 4 && name.compare(name.size() - 4, 4, ".ini") == 0);
    Check(platform::FileExists(file));
  }
  return 0;
}
