// The start-of-turn market steps: income of commerce ships at sea, and the matching of sale offers against purchase requests in every trade area with the new prices.
#include "core/not_built.h"
#include "hosting/host.h"

namespace tolk {

bool THost::CheckOMBIncome() {
  TOLK_NOT_BUILT("THost.CheckOMBIncome");
  return true;
}

bool THost::CheckResourcesTransactions() {
  TOLK_NOT_BUILT("THost.CheckResourcesTransactions");
  return true;
}

}  // namespace tolk
