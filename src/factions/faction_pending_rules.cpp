// Faction rules of other families that the faction block and the faction list call, until those families are written.
#include "core/not_built.h"
#include "factions/faction.h"

namespace tolk {

void TFaction::CalcTransportUsage() { TOLK_NOT_BUILT("TFaction.CalcTransportUsage"); }

void TFaction::CalcFreeHQNames() { TOLK_NOT_BUILT("TFaction.CalcFreeHQNames"); }

void TFaction::CountUnitsByDef() { TOLK_NOT_BUILT("TFaction.CountUnitsByDef"); }

void TFaction::RecountStructures() { TOLK_NOT_BUILT("TFaction.RecountStructures"); }

void TFaction::CalcNationalEthnics() { TOLK_NOT_BUILT("TFaction.CalcNationalEthnics"); }

void TFaction::CalcNationalReligions() { TOLK_NOT_BUILT("TFaction.CalcNationalReligions"); }

void TFaction::CalcForeignEthnics() { TOLK_NOT_BUILT("TFaction.CalcForeignEthnics"); }

void TFaction::CalcForeignReligions() { TOLK_NOT_BUILT("TFaction.CalcForeignReligions"); }

void TFaction::CalcPowerValues() { TOLK_NOT_BUILT("TFaction.CalcPowerValues"); }

void TFaction::CalcCICAbiMods() { TOLK_NOT_BUILT("TFaction.CalcCICAbiMods"); }

}  // namespace tolk
