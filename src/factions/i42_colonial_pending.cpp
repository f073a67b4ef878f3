// Calls of the colonial rules into operations built elsewhere (structure building, the advanced revolt record, the script engine's state): each answers its most neutral value until it is written.
#include <cstdint>
#include <string>

#include "core/not_built.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"

namespace tolk {

int32_t TFaction::CheckBuildStructure(int32_t, TStructure*, bool, bool, const TStrucDef*) {
  TOLK_NOT_BUILT("TFaction.CheckBuildStructure");
  return 1;
}

TStructure* TFaction::CreateStructure(int32_t, int32_t, const std::string&, bool, bool, int32_t, int32_t) {
  TOLK_NOT_BUILT("TFaction.CreateStructure");
  return nullptr;
}


bool ScriptEngineParsing() {
  TOLK_NOT_BUILT("TScriptEngine.Parsing");
  return false;
}

}  // namespace tolk
