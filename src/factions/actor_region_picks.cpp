// Rules of other families that the game actors call, not written yet: each logs its marker once and gives the
// most neutral answer.
#include <string>
#include <vector>

#include "core/not_built.h"
#include "factions/faction.h"
#include "script/script_engine.h"

namespace tolk {

int32_t TScriptEngine::SelectRegInArea(const std::vector<std::string>& /*params*/, bool /*checkLoyalty*/,
                                       bool /*checkControl*/) {
  TOLK_NOT_BUILT("TScriptEngine.SelectRegInArea");
  SelRegion = nullptr;
  return 0;
}

}  // namespace tolk
