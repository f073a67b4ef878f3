// The turn steps whose rules are not written yet: each answers success and changes nothing, so that a turn runs
// through the steps that are; the marker logs each one once per run.
#include "core/not_built.h"
#include "hosting/host.h"

namespace tolk {


}  // namespace tolk

