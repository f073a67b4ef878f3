// The colonial rules' question to the script engine, which is not written yet: it answers that no script is parsing.
#include <cstdint>
#include <string>

#include "core/not_built.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"

namespace tolk {

bool ScriptEngineParsing() {
  TOLK_NOT_BUILT("TScriptEngine.Parsing");
  return false;
}

}  // namespace tolk
