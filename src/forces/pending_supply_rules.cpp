// Stand-ins for the unit ability rules that the supply and damage rules read, written with the abilities.
#include "core/not_built.h"
#include "forces/unit.h"

namespace tolk {

// Without the unit's abilities nothing protects its supply from decay and
// nothing sets a floor under it.
int32_t TUnit::GetDecayProtection(int32_t& floor) const {
  TOLK_NOT_BUILT("TUnit.GetDecayProtection");
  floor = 0;
  return 0;
}

// Without the unit's abilities nothing shields it from the weather.
int32_t TUnit::GetWeatherProtection() const {
  TOLK_NOT_BUILT("TUnit.GetWeatherProtection");
  return 0;
}

}  // namespace tolk
