// Small rule routines that several subsystems share: the OMB percentage, the family-code check and tag requirements.
#include "core/rule_routines.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/shared_constants.h"
#include "core/strings.h"
#include "settings/settings.h"

namespace tolk {

int32_t OMBHandlingPercent() {
  switch (OMBHandling) {
    case 1: return 75;
    case 2: return 66;
    case 3: return 50;
    default: return 100;
  }
}

bool IsKnownFamily(int32_t code) {
  return FamilyOrderRank(code) < FamilyOrder.size();
}

namespace {
// Only the first blank-separated word of an item is its name.
std::string TagName(std::string_view item) { return GetField(item, 1, ' '); }
// The second blank-separated word; a missing level, or one that is no integer, counts as 1.
int32_t TagLevel(std::string_view item) { return GetIntField(item, 2, ' ', true, 1); }
}  // namespace

bool MeetsRequirement(std::string_view requirement, std::string_view list) {
  const std::string name = TagName(requirement);
  const int32_t count = FieldCount(list, '|');
  for (int32_t i = 1; i <= count; ++i) {
    const std::string item = GetField(list, i, '|');
    if (SameText(TagName(item), name)) return TagLevel(item) >= TagLevel(requirement);
  }
  return false;
}

bool MeetsAnyRequirement(std::string_view requirements, std::string_view list) {
  std::vector<std::string> alternatives;
  SplitToList(requirements, alternatives, '|');
  for (const std::string& alternative : alternatives)
    if (MeetsRequirement(alternative, list)) return true;
  return false;
}

}  // namespace tolk
