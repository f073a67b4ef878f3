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

namespace colonial_revolt_reads {

const TDoubleList* RevoltLocations(const TFaction&) {
  TOLK_NOT_BUILT("TAdvRevolts.RevoltLocations");
  return nullptr;
}

int32_t RevoltStrength(const TFaction&) {
  TOLK_NOT_BUILT("TAdvRevolts.RevoltStrength");
  return 0;
}

bool HasRevoltUnits(const TFaction&) {
  TOLK_NOT_BUILT("TAdvRevolts.RevoltUnits");
  return false;
}

int32_t CityUp(const TFaction&) {
  TOLK_NOT_BUILT("TAdvRevolts.CityUp");
  return -1;
}

int32_t CountryUp(const TFaction&) {
  TOLK_NOT_BUILT("TAdvRevolts.CountryUp");
  return -1;
}

}  // namespace colonial_revolt_reads

bool ScriptEngineParsing() {
  TOLK_NOT_BUILT("TScriptEngine.Parsing");
  return false;
}

}  // namespace tolk
