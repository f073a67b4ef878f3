// The localized names of the game's codes: unit types, movement types, postures, families, statuses and filters.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

// Each gives the text of its code, or strUnknown for a code it does not know
// (negative and out-of-range codes included).
std::string UnitTypeText(int32_t code);
std::string MoveTypeText(int32_t code);
std::string PostureText(int32_t code);
std::string CivLevelText(int32_t code);
std::string ColonialStatusText(int32_t code);  // -3 .. 6
std::string NetworkTypeText(int32_t code);
std::string UnitFamilyText(int32_t code);
std::string StructureFamilyText(int32_t code);
std::string ForceFilterText(int32_t code);  // 501 .. 511

// These three look their texts up by key name through Localize, so the
// texts come from aliases (a GAMESTRINGS entry such as "$strAvailNone");
// without one the key name itself is the text.
std::string DiploRequestStatusText(int32_t code);
std::string AvailabilityText(int32_t code);
std::string AbilityScopeText(int32_t code);

// strUnknown whatever the code: for lists whose codes have no names.
std::string AnyCodeText(int32_t code);

}  // namespace tolk
