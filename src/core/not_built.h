// The marker of a call into a part of the game that is not written yet.
#pragma once
#include <string_view>

namespace tolk {
// Logs one error line per name, the first time that name is reached.
void ReportNotBuilt(std::string_view name);
// For tests: forget which names were reported.
void ResetNotBuiltReports();
}  // namespace tolk

#define TOLK_NOT_BUILT(name) ::tolk::ReportNotBuilt(name)
