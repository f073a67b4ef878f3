// Constants shared by the unit models, faction modifiers, diplomacy and the computer opponent, and the user and machine names.
#include "core/shared_constants.h"

#include "platform/system_info.h"

namespace tolk {

const std::array<std::string, 4> RangeNames = {"Close", "Short", "Medium", "Long"};

namespace {
constexpr std::array<int32_t, 52> FamilyOrderCodes = {
    0,  11, 12, 21, 22, 23, 31, 32, 33,  34,  41,  42,  51,  54,  55,  56,  57,  52,
    53, 61, 62, 63, 64, 65, 66, 71, 72,  73,  74,  75,  76,  91,  98,  92,  93,  94,
    96, 97, 99, 100, 95, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121};

// Each code's place in the order, made when compiled: the place of an element's family is asked each time a unit's
// sub-units are sorted.
constexpr int32_t RankedCodes = 128;
constexpr std::array<uint8_t, RankedCodes> FamilyOrderRanks = [] {
  std::array<uint8_t, RankedCodes> ranks{};
  ranks.fill(static_cast<uint8_t>(FamilyOrderCodes.size()));
  for (size_t i = FamilyOrderCodes.size(); i-- > 0;) ranks[static_cast<size_t>(FamilyOrderCodes[i])] = static_cast<uint8_t>(i);
  return ranks;
}();
}  // namespace

const std::array<int32_t, 52> FamilyOrder = FamilyOrderCodes;

size_t FamilyOrderRank(int32_t family) {
  return family >= 0 && family < RankedCodes ? FamilyOrderRanks[static_cast<size_t>(family)] : FamilyOrder.size();
}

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
