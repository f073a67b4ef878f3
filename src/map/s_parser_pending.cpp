// The refresh of a faction's region records that the end of a script run asks for, not written yet: it changes nothing.
#include "core/not_built.h"
#include "map/region.h"

namespace tolk {

void TListRegions::Refresh() { TOLK_NOT_BUILT("TListRegions.Refresh"); }

}  // namespace tolk
