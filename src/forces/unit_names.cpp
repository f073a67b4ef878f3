// Units: names, titles and pictures.
#include "core/not_built.h"
#include "forces/unit.h"

namespace tolk {

std::string TUnit::GetName() {
  TOLK_NOT_BUILT("TUnit.GetName");
  return Name;
}

std::string TUnit::GetShortName() {
  TOLK_NOT_BUILT("TUnit.GetShortName");
  return ShortName;
}

std::string TUnit::GetCommandTitle() const {
  TOLK_NOT_BUILT("TUnit.GetCommandTitle");
  return CmdTitle;
}

}  // namespace tolk
