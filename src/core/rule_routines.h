// Small rule routines that several subsystems share: the OMB percentage, the family-code check and tag requirements.
#pragma once
#include <cstdint>
#include <string_view>

namespace tolk {

// The OMBHandling setting as a percentage: 75, 66 and 50 for 1, 2 and 3,
// 100 for any other value.
int32_t OMBHandlingPercent();

// True when code is one of the model family codes of FamilyOrder.
bool IsKnownFamily(int32_t code);

// A tag list is a text of items separated by "|"; an item is a tag name,
// optionally followed by a blank and a level (1 when missing or not an
// integer). Names compare without regard to ASCII case.
//
// True when the first item of list named as requirement's name has a level
// at least requirement's level. Later items of the same name are not looked at.
bool MeetsRequirement(std::string_view requirement, std::string_view list);
// True when MeetsRequirement holds for at least one "|"-separated item of
// requirements, tried in order; false for an empty requirements.
bool MeetsAnyRequirement(std::string_view requirements, std::string_view list);

}  // namespace tolk
