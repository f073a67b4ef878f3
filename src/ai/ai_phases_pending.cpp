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

bool TAIEngine::ManageFleetsComposition(TFaction& /*faction*/) {
  // The marker stands before the return, so each call reaches it first. The parameter names stay
  // inside comments because a named parameter that is not read can draw a compiler warning.
  TOLK_NOT_BUILT("TAIEngine.ManageFleetsComposition");
  // The answer is a constant, so true tells the caller nothing about whether any fleet was
  // changed.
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

// The theatre comes by reference, so a caller needs an existing area to pass although the body
// does not read it.
bool TAIEngine::PoolToGHQStack(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.PoolToGHQStack");
  return true;
}

// The flag for the first theatre has no effect on the answer: a call with true and a call with
// false both get true.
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

bool TAIEngine::RepairRailNetwork(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.RepairRailNetwork");
  return true;
}

bool TAIEngine::CheckBesieging(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.CheckBesieging");
  return true;
}

// Neither the faction nor the theatre is changed by this body, so lists of stacks a caller holds
// are not altered by its own lines.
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

bool TAIEngine::Concentrate(TFaction& /*faction*/, TArea& /*theatre*/) {
  TOLK_NOT_BUILT("TAIEngine.Concentrate");
  return true;
}


// ---- Services the agenda resolution calls ----
bool TAIEngine::GatherUnits(TFaction& /*faction*/, TArea& /*theatre*/) {
  // True does not mean that units were moved together; code that goes on to use gathered units has
  // to look at the stacks themselves.
  TOLK_NOT_BUILT("TAIEngine.GatherUnits");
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

// The percentage is compared with nothing: 50 and 200 both answer true, whatever the region.
bool TAIEngine::HasNavalSuperiority(TFaction& /*faction*/, TRegion& /*region*/, int32_t /*percent*/) {
  TOLK_NOT_BUILT("TAIEngine.HasNavalSuperiority");
  return true;
}

// The answer is the same for every region, so it cannot be used to tell regions with a called
// fleet from those without.
bool TAIEngine::HasCalledFleetFor(TFaction& /*faction*/, TRegion& /*region*/) {
  TOLK_NOT_BUILT("TAIEngine.HasCalledFleetFor");
  return true;
}

// The result is null for every landing region, so a caller must test the pointer before it reads a
// sea region through it.
TRegion* TAIEngine::GetLandingSeaRegion(TFaction& /*faction*/, TRegion& /*landing*/) {
  TOLK_NOT_BUILT("TAIEngine.GetLandingSeaRegion");
  return nullptr;
}

// Zero for every region: a caller that ranks regions by this interest sees only ties, and one that
// multiplies by it gets 0.
int32_t TAIEngine::GetRailRepairInterest(TFaction& /*faction*/, TRegion& /*region*/) {
  TOLK_NOT_BUILT("TAIEngine.GetRailRepairInterest");
  return 0;
}

}  // namespace tolk
