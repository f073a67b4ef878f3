// Rules of other families that the game actors call, not written yet: each logs its marker once and gives the
// most neutral answer.
#include <string>
#include <vector>

#include "core/not_built.h"
#include "factions/faction.h"
#include "script/script_engine.h"

namespace tolk {

TRegion* TFaction::FindRaiseRegion(const TUnitDef& /*def*/) {
  TOLK_NOT_BUILT("TFaction.FindRaiseRegion");
  return nullptr;
}

}  // namespace tolk
