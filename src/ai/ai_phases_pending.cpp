// Calls into the computer opponent's parts that are not written yet; each answers with its marker.
#include <algorithm>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/not_built.h"
#include "factions/faction.h"
#include "map/areas.h"
#include "map/region.h"
#include "core/random_bag.h"

namespace tolk {

// ---- Phases ----
bool TAIEngine::HandleFinancialsOptions(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.HandleFinancialsOptions");
  return true;
}

bool TAIEngine::HandleDraftingOptions(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.HandleDraftingOptions");
  return true;
}

bool TAIEngine::HandlePoliticalOptions(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.HandlePoliticalOptions");
  return true;
}

bool TAIEngine::BuildReplacements(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.BuildReplacements");
  return true;
}

bool TAIEngine::HandleAdvancedFinances(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.HandleAdvancedFinances");
  return true;
}

bool TAIEngine::HandleAdvancedCommerce(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.HandleAdvancedCommerce");
  return true;
}

bool TAIEngine::HandleAdvancedDiplomacy(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.HandleAdvancedDiplomacy");
  return true;
}

bool TAIEngine::HandleAdvancedStructures(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.HandleAdvancedStructures");
  return true;
}

bool TAIEngine::HandleRegionsDecisions(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.HandleRegionsDecisions");
  return true;
}

bool TAIEngine::HandleEconomicalOptions(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.HandleEconomicalOptions");
  return true;
}

bool TAIEngine::BuildNewUnits(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.BuildNewUnits");
  return true;
}

bool TAIEngine::BuildNewUnitsByPools(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.BuildNewUnitsByPools");
  return true;
}

bool TAIEngine::InitializeAdvancedEconomics(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.InitializeAdvancedEconomics");
  return true;
}

bool TAIEngine::CalcTribalBehavior(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.CalcTribalBehavior");
  return true;
}

bool TAIEngine::ManageFleetsComposition(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.ManageFleetsComposition");
  return true;
}

bool TAIEngine::CallFleet(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.CallFleet");
  return true;
}

bool TAIEngine::CalcPlannedLandingRegions(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.CalcPlannedLandingRegions");
  return true;
}

bool TAIEngine::EnableStagingRegions(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.EnableStagingRegions");
  return true;
}

bool TAIEngine::CheckAgents(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.CheckAgents");
  return true;
}

bool TAIEngine::ProcessAgents(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.ProcessAgents");
  return true;
}

bool TAIEngine::PoolToGHQStack(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.PoolToGHQStack");
  return true;
}

bool TAIEngine::ManageGHQ(TFaction& /*faction*/, TArea& /*theatre*/, bool /*firstTheater*/) {
  TOLK_NOT_BUILT("TAIEngine.ManageGHQ");
  return true;
}

bool TAIEngine::CombineUnitsHQ(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.CombineUnitsHQ");
  return true;
}

bool TAIEngine::PrivilegedCombine(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.PrivilegedCombine");
  return true;
}

bool TAIEngine::ReconAndRaids(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.ReconAndRaids");
  return true;
}

bool TAIEngine::CheckBesiegedGroups(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.CheckBesiegedGroups");
  return true;
}

bool TAIEngine::DetachDamagedUnits(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.DetachDamagedUnits");
  return true;
}

bool TAIEngine::GarrisonObjectives(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.GarrisonObjectives");
  return true;
}

bool TAIEngine::RepairRailNetwork(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.RepairRailNetwork");
  return true;
}

bool TAIEngine::CheckBesieging(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.CheckBesieging");
  return true;
}

bool TAIEngine::EvacuateForce(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.EvacuateForce");
  return true;
}

bool TAIEngine::CheckSimpleLanding(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.CheckSimpleLanding");
  return true;
}

bool TAIEngine::CheckLeaders(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.CheckLeaders");
  return true;
}

bool TAIEngine::MakeSuperiorGroup(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.MakeSuperiorGroup");
  return true;
}

bool TAIEngine::AmpibiousStaging(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.AmpibiousStaging");
  return true;
}

bool TAIEngine::AmphibiousLaunching(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.AmphibiousLaunching");
  return true;
}

bool TAIEngine::AssignFleetsOperations(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.AssignFleetsOperations");
  return true;
}

bool TAIEngine::BuildAssets(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.BuildAssets");
  return true;
}

bool TAIEngine::CheckForLandResupply(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.CheckForLandResupply");
  return true;
}

bool TAIEngine::KeepPosition(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.KeepPosition");
  return true;
}

bool TAIEngine::Concentrate(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.Concentrate");
  return true;
}

bool TAIEngine::CheckLocalOpportunities(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.CheckLocalOpportunities");
  return true;
}

bool TAIEngine::DistantGarrison(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.DistantGarrison");
  return true;
}

// ---- Services the agenda resolution calls ----
bool TAIEngine::GatherUnits(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.GatherUnits");
  return true;
}

bool TAIEngine::GatherGarrisons(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.GatherGarrisons");
  return true;
}

bool TAIEngine::ManageHQStacks(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.ManageHQStacks");
  return true;
}

bool TAIEngine::SynchHQStacks(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.SynchHQStacks");
  return true;
}

bool TAIEngine::DeclareNewHQStacks(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.DeclareNewHQStacks");
  return true;
}

bool TAIEngine::PromoteLeaders(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.PromoteLeaders");
  return true;
}

bool TAIEngine::ChooseMarchModes(TGroup& /*group*/, int32_t /*destinationUID*/) {
  TOLK_NOT_BUILT("TAIEngine.ChooseMarchModes");
  return false;
}

bool TAIEngine::HasNavalSuperiority(TFaction& /*faction*/, TRegion& /*region*/, int32_t /*percent*/) {
  TOLK_NOT_BUILT("TAIEngine.HasNavalSuperiority");
  return true;
}

bool TAIEngine::HasCalledFleetFor(TFaction& /*faction*/, TRegion& /*region*/) {
  TOLK_NOT_BUILT("TAIEngine.HasCalledFleetFor");
  return true;
}

TRegion* TAIEngine::GetLandingSeaRegion(TFaction& /*faction*/, TRegion& /*landing*/) {
  TOLK_NOT_BUILT("TAIEngine.GetLandingSeaRegion");
  return nullptr;
}

int32_t TAIEngine::GetSupplyLevel(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.GetSupplyLevel");
  return 0;
}

int32_t TAIEngine::GetRailRepairInterest(TFaction& /*faction*/, TRegion& /*region*/) {
  TOLK_NOT_BUILT("TAIEngine.GetRailRepairInterest");
  return 0;
}

// ---- Resource levels and the option-ordering step ----
int32_t TAIEngine::GetConscriptsLevel(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.GetConscriptsLevel");
  return 0;
}

int32_t TAIEngine::GetMoneyLevel(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.GetMoneyLevel");
  return 0;
}

int32_t TAIEngine::GetVictoryPointsLevel(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.GetVictoryPointsLevel");
  return 0;
}

int32_t TAIEngine::GetMoraleLevel(TFaction& /*faction*/) {
  TOLK_NOT_BUILT("TAIEngine.GetMoraleLevel");
  return 0;
}

bool TAIEngine::OrderOption(TFaction& /*faction*/, int32_t /*optionUID*/) {
  TOLK_NOT_BUILT("TAIEngine.OrderOption");
  return false;
}

}  // namespace tolk
