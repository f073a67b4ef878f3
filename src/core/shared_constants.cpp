// Constants shared by the unit models, faction modifiers, diplomacy and the computer opponent, and the user and machine names.
#include "core/shared_constants.h"

#include "platform/system_info.h"

namespace tolk {

const std::array<std::string, 4> RangeNames = {"Close", "Short", "Medium", "Long"};

const std::array<int32_t, 52> FamilyOrder = {
    0,  11, 12, 21, 22, 23, 31, 32, 33,  34,  41,  42,  51,  54,  55,  56,  57,  52,
    53, 61, 62, 63, 64, 65, 66, 71, 72,  73,  74,  75,  76,  91,  98,  92,  93,  94,
    96, 97, 99, 100, 95, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121};

const std::array<int32_t, 31> LandFamilies = {0,  11, 12, 21, 22, 23, 31, 32, 33, 34, 41, 42, 51, 54, 55, 56,
                                              57, 52, 53, 61, 62, 63, 64, 65, 66, 71, 72, 73, 74, 75, 76};
const std::array<int32_t, 10> NavalFamilies = {91, 98, 92, 93, 94, 96, 97, 99, 100, 95};
const std::array<int32_t, 11> AirFamilies = {111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121};

const std::array<int32_t, 34> AgendaApplyOrder = {1,  2,  6,  8,  11, 17, 18, 20, 23, 3,  9,  14,
                                                  16, 19, 5,  4,  21, 22, 11, 25, 26, 28, 29, 34,
                                                  35, 30, 31, 32, 12, 13, 24, 27, 33, 36};

std::string GetLoginUserName() { return platform::UserName(); }

std::string GetMachineName() { return platform::ComputerName(); }

}  // namespace tolk
