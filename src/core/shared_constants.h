// Constants shared by the unit models, faction modifiers, diplomacy and the computer opponent, and the user and machine names.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tolk {

// Bounds of a relationship between two factions.
constexpr int32_t RelationMax = 100;    // also a faction's relationship with itself
constexpr int32_t RelationMin = -100;   // also the relationship with the rebel and non-faction tags
constexpr int32_t RelationUnset = -999; // a value that is not stored (diplomacy reads it as 0)

// Range classes 0 .. 3; the unit-model keys are built from them ("Close_OffFire" ...).
extern const std::array<std::string, 4> RangeNames;

// Every model family code, in the order that sorts a unit's sub-units and
// lists models in the production window.
extern const std::array<int32_t, 52> FamilyOrder;
// The place of a family code in FamilyOrder; FamilyOrder.size() for a code outside it.
size_t FamilyOrderRank(int32_t family);
// The same codes split into the three scope sets of the faction modifiers.
extern const std::array<int32_t, 31> LandFamilies;
extern const std::array<int32_t, 10> NavalFamilies;
extern const std::array<int32_t, 11> AirFamilies;
constexpr int32_t LandFamiliesScope = 10000;
constexpr int32_t NavalFamiliesScope = 11000;
constexpr int32_t AirFamiliesScope = 12000;

// The agenda kinds in the order the computer opponent applies a stack's
// agendas. Kind 11 comes twice and kinds 7, 10 and 15 not at all: the list
// is used exactly so.
extern const std::array<int32_t, 34> AgendaApplyOrder;

// The name of the user logged on; empty when the system gives none.
std::string GetLoginUserName();
// The computer's network name; empty when the system gives none.
std::string GetMachineName();

}  // namespace tolk
