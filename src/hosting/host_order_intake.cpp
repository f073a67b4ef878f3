// The turn processor's four order-intake steps: each runs the turn's intake over the host-side factions.
#include "hosting/host.h"
#include "hosting/order_intake.h"
#include "factions/factions.h"

namespace tolk {

TOrderIntake& THost::OrderIntake() {
  if (!Intake) Intake = std::make_unique<TOrderIntake>(*Sim, *HostFactions, AnomalyLogLevel);
  return *Intake;
}

bool THost::CheckStructures() { return OrderIntake().CheckStructures(); }

bool THost::CheckRegions() { return OrderIntake().CheckRegions(); }

bool THost::CheckGroups() { return OrderIntake().CheckGroups(); }

bool THost::CheckUnits() { return OrderIntake().CheckUnits(); }

}  // namespace tolk
