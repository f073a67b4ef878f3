// The calls of the raising rules into parts not written yet: the script engine's region selection in an area.
#include <cstdint>
#include <string>

#include "core/not_built.h"
#include "hosting/host_links.h"

namespace tolk {
namespace host_links {

namespace {
const TSelectRegInAreaHook* selectRegInAreaHook = nullptr;
}

int32_t ScriptSelectRegInArea(TFaction& faction, int32_t areaUID, const std::string& filter, bool checkLoyalty,
                              bool checkControl) {
  if (selectRegInAreaHook) return (*selectRegInAreaHook)(faction, areaUID, filter, checkLoyalty, checkControl);
  TOLK_NOT_BUILT("TScriptEngine.SelectRegInArea");
  return -1;
}

void SetSelectRegInAreaHook(const TSelectRegInAreaHook* hook) { selectRegInAreaHook = hook; }

}  // namespace host_links
}  // namespace tolk
