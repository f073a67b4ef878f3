// The marker of a call into a part of the game that is not written yet.
#include "core/not_built.h"

#include <set>
#include <string>

#include "core/log.h"

namespace tolk {

namespace {
std::set<std::string, std::less<>>& Reported() {
  static std::set<std::string, std::less<>> names;
  return names;
}
}  // namespace

void ReportNotBuilt(std::string_view name) {
  if (!Reported().emplace(name).second) return;
  WriteLog({name, "is not built yet"}, LogError);
}

void ResetNotBuiltReports() { Reported().clear(); }

}  // namespace tolk
