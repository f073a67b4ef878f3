// The marker of a call into a part of the game that is not written yet.
#include "core/not_built.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "core/log.h"

namespace tolk {

namespace {

std::set<std::string, std::less<>>& Reported() {
  static std::set<std::string, std::less<>> names;
  return names;
}

// The names reported, by where the caller's text lay: a marker is almost
// always reached with the same literal, so that a call after the first costs
// a look at one slot and a comparison with the name held, not a search
// through the names nor a new string. The text is compared as well, so that
// another name met later at the same place is never taken for this one.
struct SeenName {
  const char* where = nullptr;
  const std::string* name = nullptr;
};
constexpr size_t SeenSlots = 256;
std::array<SeenName, SeenSlots>& Seen() {
  static std::array<SeenName, SeenSlots> seen;
  return seen;
}

}  // namespace

void ReportNotBuilt(std::string_view name) {
  SeenName& seen = Seen()[(reinterpret_cast<uintptr_t>(name.data()) >> 3) % SeenSlots];
  if (seen.where == name.data() && seen.name && *seen.name == name) return;
  auto& reported = Reported();
  auto held = reported.find(name);
  const bool added = held == reported.end();
  if (added) held = reported.emplace(name).first;
  seen = SeenName{name.data(), &*held};
  if (added) WriteLog({name, "is not built yet"}, LogError);
}

void ResetNotBuiltReports() {
  Reported().clear();
  Seen().fill(SeenName{});
}

}  // namespace tolk
