// Depots and rail repair: surplus supply units build depots where the supply situation calls for them, and cheap
// units repair the destroyed railways the faction can pay for, within one theatre at a time.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Unit sub-types whose command points weigh against the supply units: regular, militia, cavalry, artillery.
constexpr int32_t DepotsCmdSubTypes[] = {0, 2, 3, 4};
// The classes a rail repairer is taken from, in the order tried: militia, cavalry, then regulars.
constexpr int32_t DepotsMilitiaClass = 2, DepotsCavalryClass = 3, DepotsRegularClass = 0;
// PickUnitOfClasses: every unit weighs the same.
constexpr int32_t DepotsPickFlat = 0;
// The advanced supply rules from this setting on.
constexpr int32_t DepotsAdvancedSupply = 2;
constexpr int32_t DepotsSimpleSupplyUsers = 1;
constexpr int32_t DepotsMaxScore = 100;
constexpr int32_t DepotsDiceSides = 100;
// A faction of this kind is a major one; the others build no depots by this phase.
constexpr int32_t DepotsMajorFaction = 0;
// From this economy mode on depots are left to the economy's own structure building.
constexpr int32_t DepotsOwnEconomyMode = 2;
// PickGroup criteria of the distant repair: travel time to the region and the square root of the power.
constexpr int32_t DepotsDistantRepairCriteria = pgcTravelToTarget | pgcSqrtPower;

TRegionCmns* DepotsCommons(const TAIEngine& engine) {
  return engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr;
}

int32_t DepotsTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

// The worker's agenda of this turn: a depot to build or a railway to repair in the target region (order -1: none).
TAIAgenda* DepotsGiveAgenda(const TAIEngine& engine, TGroup& worker, int32_t kind, int32_t baseValue,
                            int32_t targetRegionUID, int32_t fitness, int32_t lock, int32_t posture, int32_t order) {
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = worker.UID;
  desc.Kind = kind;
  desc.BaseValue = baseValue;
  desc.TargetRegionUID = targetRegionUID;
  desc.Fitness = fitness;
  desc.Lock = lock;
  desc.StartTurn = desc.EndTurn = DepotsTurn(engine);
  desc.Posture = posture;
  desc.Order1 = order;
  return TAIEngine::AgendasOf(worker).AddFromDesc(desc);
}

std::string DepotsRegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

int32_t DepotsRailState(const TRegionCmns* commons, int32_t regionUID) {
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  return common ? common->TransportLvl : 0;
}

// The shared supply, ammunition and power stocks of the region, in 64 bits: three stocks near the 32-bit limit
// would overflow their sum.
int64_t DepotsTotalStock(const TRegionCmns* commons, int32_t regionUID) {
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (!common) return 0;
  return static_cast<int64_t>(common->SupplyStock) + common->AmmoStock + common->PowerStock;
}

bool DepotsIsWater(int32_t regionUID) { return RegionDefs && RegionDefs->IsWaterRegion(regionUID); }

TCodeSet DepotsClasses(std::initializer_list<int32_t> classes) {
  TCodeSet set;
  for (int32_t c : classes) set.set(static_cast<size_t>(c));
  return set;
}

// Whether a region within DepotOrderLookupSteps of the site was already given a depot order this turn. Nothing
// decides on it yet: whether a nearby order should rule a site out is still open, so the answer is only taken.
bool DepotsHasNearbyOrder(int32_t regionUID, const TIntList& ordered) {
  if (!RegionDefs || ordered.Count() == 0) return false;
  TIntList around;
  RegionDefs->GetRegionsList(regionUID, around, TAIEngine::DepotOrderLookupSteps, true, nullptr);
  for (int32_t i = 0; i < around.Count(); ++i)
    if (ordered.Contains(around.Get(i), false)) return true;
  return false;
}

// A stack small enough, or rich enough in supply units, to set up a depot: at most the command points of a rank-1
// leader or holding a supply unit, and at most those of a rank-2 leader or holding more than one supply unit.
bool DepotsIsBuilderCandidate(const TGroup& stack) {
  if (stack.GetKind() != LandKind) return false;
  if (stack.HasOrder(soBuildFort) || stack.HasOrder(soBuildDepot)) return false;
  const int32_t points = stack.GetCommandPoints();
  const int32_t supplies = stack.CountSupplyUnits();
  return (points <= ldrCommandMaximaRank1 || supplies > 0) && (points <= ldrCommandMaximaRank2 || supplies > 1);
}

}  // namespace

int32_t TAIEngine::GetDepotSiteScore(TFaction& faction, int32_t regionUID) {
  TRegion* site = faction.Regions ? faction.Regions->Fetch(regionUID, false) : nullptr;
  if (!site || site->LocalRatio < DepotSiteMinRatio || !RegionDefs) return 0;
  const TRegionCmns* commons = DepotsCommons(*this);
  int64_t score = 0;
  TIntList around;
  if (rulSupply < DepotsAdvancedSupply) {
    RegionDefs->GetRegionsList(regionUID, around, DepotSimpleSupplySteps, true, nullptr);
    for (int32_t i = 0; i < around.Count(); ++i) {
      TRegion* record = faction.Regions->Fetch(around.Get(i), false);
      if (!record || record->Groups.empty()) continue;
      if (rulSupply == DepotsSimpleSupplyUsers) {
        const TRegionCmn* common = commons ? commons->Get(record->UID) : nullptr;
        const int64_t users = common ? common->CountSupplyUsers(&faction) : 0;
        score += users - record->GetSupplyAvailable();
      }
    }
  } else {
    const int64_t richStock = DepotsTotalStock(commons, regionUID) * DepotRichStockPercent;
    RegionDefs->GetRegionsList(regionUID, around, DepotAdvancedSupplySteps, true, nullptr);
    for (int32_t i = 0; i < around.Count(); ++i) {
      const int32_t uid = around.Get(i);
      TRegion* record = faction.Regions->Fetch(uid, false);
      if (!record || !record->HasStructures()) continue;
      // A second, larger bonus for the richest neighbours was meant to follow under a threshold never decided;
      // under the same test as this one it could never apply, so a neighbour earns the one bonus only.
      if (DepotsTotalStock(commons, uid) * 100 >= richStock) score += DepotNeighbourBonus;
      if (commons && commons->GetDepot(uid)) score += DepotNeighbourBonus;
    }
  }
  return static_cast<int32_t>(std::clamp<int64_t>(score, 0, DepotsMaxScore));
}

TGroup* TAIEngine::DepotWorker(TGroup& stack, bool whole, bool withSupply) {
  if (whole) return &stack;
  TSplitOrder order;
  InitSplitOrder(order);
  order.LineCount = 1;
  order.LineKeep = 1;
  if (withSupply) {
    order.SupplyCount = 1;
    order.SupplyKeep = 0;
  }
  order.OnlyClass2 = true;
  order.MoveLeaders = false;
  return stack.Split(order);
}

bool TAIEngine::BuildAssets(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || faction.GetFactionKind() != DepotsMajorFaction ||
      rulEconomyMode >= DepotsOwnEconomyMode)
    return true;
  // A failure ends the theatre's depots with the step it was at; the closing line still follows.
  const TPhaseLines lines{"TAIEngine.BuildAssets", "Entering Build Depots Assets", "Ended Build Depots Assets", true,
                          true};
  return RunPhase(lines, [&] {
    TRegionCmns* commons = DepotsCommons(*this);
    if (!commons) return true;
    PhaseContext = "Step: Count supply units";
    std::bitset<256> subTypes;
    for (int32_t subType : DepotsCmdSubTypes) subTypes.set(static_cast<size_t>(subType));
    const int32_t supplies = commons->GetNumOfSupplyUnitsInArea(faction.UID, theatre, false);
    const int32_t points = commons->GetNumOfUnitsSubTypesInArea(faction.UID, theatre, true, subTypes);
    AILog({"_BDA_ Nb of land supply units in theater", supplies, "Nb of CPs of Regular/Militia/Cavalry/Artillery:",
           points});
    if (supplies <= 0 || static_cast<int64_t>(points) >= static_cast<int64_t>(supplies) * DepotSurplusCmdPerSupply)
      return true;
    const int32_t surplus =
        static_cast<int32_t>(std::nearbyint(supplies - static_cast<double>(points) / DepotSurplusCmdDivisor));
    TIntList canPay, ordered;
    BuildDepotsOnTheSpot(faction, theatre, surplus, canPay, ordered);
    BuildDepotsAtDistance(faction, theatre, surplus, canPay, ordered);
    return true;
  });
}

void TAIEngine::BuildDepotsOnTheSpot(TFaction& faction, TArea& theatre, int32_t surplus, TIntList& canPay,
                                     TIntList& ordered) {
  for (int32_t r = 0; r < theatre.Count(); ++r) {
    const int32_t uid = theatre.Get(r);
    PhaseContext = "Step: Check to Build a depot in" + std::to_string(uid) + " " + DepotsRegionName(uid) + " " +
                   theatre.Name;
    if (DepotsIsWater(uid)) continue;
    TRegion* region = faction.Regions->Fetch(uid, false);
    if (!region || region->Groups.empty()) continue;
    const bool structured = region->HasStructures();
    if (!structured && !(RegionDefs && RegionDefs->IsCoastalRegion(uid))) continue;
    int32_t builderUID = -1;
    // A copy: no stack joins or leaves the region during the walk, but the list is the region's own.
    const std::vector<TGroup*> present = region->Groups;
    for (TGroup* stack : present) {
      if (!stack || !DepotsIsBuilderCandidate(*stack)) continue;
      if (!stack->CanPayStruc(soBuildDepot)) continue;
      if (!canPay.Contains(stack->UID, false)) canPay.Add(stack->UID);
      if (stack->CanBuildStruc(soBuildDepot)) builderUID = stack->UID;
    }
    if (builderUID < 0 || !structured) continue;
    DepotsHasNearbyOrder(uid, ordered);
    int32_t score = GetDepotSiteScore(faction, uid);
    if (score != 0) score += surplus;
    if (Dice(DepotsDiceSides) > score) continue;
    TGroup* builder = faction.GetGroupByUID(builderUID, true);
    if (!builder) continue;
    canPay.RemoveValue(builderUID);
    TGroup* worker = DepotWorker(*builder, builder->Count() == 1, true);
    if (!worker) continue;
    if (worker->CanBuildStruc(soBuildDepot, true)) {
      ordered.Add(uid);
      TAIAgenda* agenda = DepotsGiveAgenda(*this, *worker, agBuildDepot, DepotBaseValue, worker->StartSubSpace, score,
                                           DepotOnTheSpotLock, DepotPosture, soBuildDepot);
      AILog({" ", "_BDA_ - Build Depot", DescribeForAI(*worker), "will build a depot in region", region->GetName(),
             agenda ? agenda->Describe() : std::string()});
    } else if (worker != builder) {
      builder->AddGroup(worker, true, false);
    }
  }
}

void TAIEngine::BuildDepotsAtDistance(TFaction& faction, TArea& theatre, int32_t surplus, TIntList& canPay,
                                      TIntList& ordered) {
  PhaseContext = "Step: Build Depot, Distant Checking";
  if (canPay.Count() > 0) AILog({"_BDA_", canPay.Count(), "groups can build a depot in theater", theatre.Name});
  const TStrucDef* depotDef = StrucDefs ? StrucDefs->GetFirstDepot() : nullptr;
  const int32_t maxLevel = depotDef ? depotDef->MaxLevel : 0;
  TRandomBag bag;
  std::map<int32_t, int32_t> siteScores;
  for (int32_t r = 0; r < theatre.Count(); ++r) {
    const int32_t uid = theatre.Get(r);
    PhaseContext = "Step: Build Depot, Distant Checking " + std::to_string(uid);
    TRegion* region = faction.Regions->Fetch(uid, false);
    if (!region || DepotsIsWater(uid) || !region->HasStructures()) continue;
    if (const TStructure* depot = region->GetDepot(); depot && depot->Level >= maxLevel) continue;
    if (siteScores.count(uid)) continue;  // a region listed twice is one candidate
    DepotsHasNearbyOrder(uid, ordered);
    const int32_t score = GetDepotSiteScore(faction, uid);
    if (score <= 0) continue;
    bag.Add(uid, false, score);
    siteScores[uid] = score;
  }
  AILog({"_BDA_", static_cast<int32_t>(siteScores.size()),
         " regions have been selected as candidates for depot buidling"});

  const int32_t draws = canPay.Count();
  for (int32_t d = 0; d < draws && bag.Count() > 0; ++d) {
    const int32_t uid = bag.Pick(true, true);
    PhaseContext = "Step: Build Depot, Region Candidate drawn " + std::to_string(uid);
    const int32_t score = surplus + DepotDistantModifier + siteScores[uid];
    if (Dice(DepotsDiceSides) > score) continue;
    TRegion* target = faction.Regions->Fetch(uid, false);
    if (!target) continue;
    TIntList inner, outer;
    if (RegionDefs) {
      RegionDefs->GetRegionsList(uid, inner, DepotInnerRing, true, nullptr);
      RegionDefs->GetRegionsList(uid, outer, DepotOuterRing, true, nullptr);
    }
    // The nearest ring first: a builder within DepotInnerRing steps, else one beyond it but within
    // DepotOuterRing; in either, the first of the list that stands outside the region and can reach it.
    TGroup* builder = nullptr;
    for (int32_t ring = 0; ring < 2 && !builder; ++ring) {
      for (int32_t i = 0; i < canPay.Count() && !builder; ++i) {
        TGroup* stack = faction.GetGroupByUID(canPay.Get(i), true);
        if (!stack || stack->StartSubSpace == uid) continue;
        const bool inInner = inner.Contains(stack->StartSubSpace, false);
        if (ring == 0 ? !inInner : (inInner || !outer.Contains(stack->StartSubSpace, false))) continue;
        if (GetPathCost(*stack, *target, true, false, false) >= ImpassableCost) continue;
        builder = stack;
      }
    }
    if (!builder) continue;
    canPay.RemoveValue(builder->UID);
    const bool whole = depotDef && builder->Count() == depotDef->GetElementTotal();
    TGroup* worker = DepotWorker(*builder, whole, true);
    if (!worker) continue;
    if (worker->CanBuildStruc(soBuildDepot, true)) {
      ordered.Add(uid);
      TAIAgenda* agenda = DepotsGiveAgenda(*this, *worker, agBuildDepot, DepotBaseValue, uid, score, DepotDistantLock,
                                           DepotPosture, -1);
      AILog({" ", "_BDA_ - Build Depot (Distant)", DescribeForAI(*worker), "will seek to build a depot in region", uid,
             target->GetName(), agenda ? agenda->Describe() : std::string()});
    } else if (worker != builder) {
      builder->AddGroup(worker, true, false);
    }
  }
}

int32_t TAIEngine::GetRailRepairInterest(TFaction& faction, TRegion& region) {
  const TRegionCmns* commons = DepotsCommons(*this);
  int32_t interest = 0;
  if (region.LocalRatio >= RailInterestMinRatio && region.GetLoyalty() >= RailInterestMinLoyalty)
    interest = DepotsRailState(commons, region.UID) == RailDestroyed1 ? 1 : 2;
  if (!RegionDefs) return interest;
  TIntList around;
  RegionDefs->GetRegionsList(region.UID, around, RailInterestSteps + (AIExtendTime ? 1 : 0), true, nullptr);
  for (int32_t i = 0; i < around.Count(); ++i) {
    const int32_t uid = around.Get(i);
    if (const TRegion* record = faction.Regions->Fetch(uid, false)) interest += record->Structures.Count();
    if (commons && commons->HasEnemyStruc(faction.UID, uid, false)) --interest;
  }
  return interest;
}

bool TAIEngine::RepairRailNetwork(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || FullPeace) return true;
  // What the faction can pay for: as many repairs as its steel or its war supplies allow, and no more than its
  // rail pool; a pool of 15 or less rounds to none.
  const double bySteel = std::nearbyint(faction.GetSteel() / static_cast<double>(RailRepairCost));
  const double bySupplies = std::nearbyint(faction.GetWSU() / static_cast<double>(RailRepairCost));
  const double byPool = faction.GetRailPool() / static_cast<double>(RailRepairCost);
  int32_t repairs = static_cast<int32_t>(std::nearbyint(std::min(std::max(bySteel, bySupplies), byPool)));
  if (repairs <= 0) return true;
  // Guarded like every phase: a failure here would otherwise end the faction's whole pass, and with it the
  // writing of its orders file.
  const TPhaseLines lines{"TAIEngine.RepairRailNetwork", "Entering Repair Rail Network", "Ended Repair Rail Network",
                          true, false};
  return RunPhase(lines, [&] {
    const TRegionCmns* commons = DepotsCommons(*this);
    TRandomBag bag;
    for (int32_t r = 0; r < theatre.Count(); ++r) {
      const int32_t uid = theatre.Get(r);
      const int32_t state = DepotsRailState(commons, uid);
      if (state != RailDestroyed1 && state != RailDestroyed2) continue;
      TRegion* region = faction.Regions->Fetch(uid, false);
      if (!region || region->LocalRatio < RailRepairMinRatio) continue;
      PhaseContext = std::to_string(uid) + " " + region->GetName();
      const int32_t interest = GetRailRepairInterest(faction, *region);
      if (interest > 0) bag.Add(uid, false, interest);
      AILog({"_RRN_ Region", uid, region->GetName(), "Interest value: ", interest});
    }
    RepairRailInPlace(faction, bag, repairs);
    RepairRailFromDistance(faction, theatre, bag, repairs);
    return true;
  });
}

void TAIEngine::RepairRailInPlace(TFaction& faction, TRandomBag& bag, int32_t& repairs) {
  const int32_t draws = bag.Count();
  for (int32_t d = 0; d < draws && bag.Count() > 0 && repairs > 0; ++d) {
    const int32_t uid = bag.Pick(false);
    if (RailRepairRegions.Contains(uid, false)) {
      bag.Remove(uid, true);
      continue;
    }
    TRegion* region = faction.Regions->Fetch(uid, false);
    if (!region) continue;
    TUnit* unit = region->PickUnit(DepotsMilitiaClass, true);
    if (!unit) unit = region->PickUnit(DepotsCavalryClass, true);
    if (!unit) unit = region->PickUnit(DepotsRegularClass, true);
    if (!unit || unit->GetPower() >= aiCMN_CbtPwrBigLine) continue;
    TGroup* stack = unit->GetParentGroup();
    if (!stack || MaxLockOf(*stack) > RailRepairMaxStackLock) continue;
    NameStackInContext(*stack);
    TGroup* worker = DepotWorker(*stack, stack->Count() < 2, false);
    if (!worker) continue;
    bag.Remove(uid, true);
    --repairs;
    RailRepairRegions.Add(uid);
    TAIAgenda* agenda = DepotsGiveAgenda(*this, *worker, agRepairRailroad, RailInPlaceBaseValue, worker->StartSubSpace,
                                         100, RailRepairLock, RailRepairPosture, soRebuildRailway);
    AILog({" ", "_RRN_ - Repairing rail", DescribeForAI(*worker), "will repair in region", worker->GetStartRegionName(),
           " (Already in place).", agenda ? agenda->Describe() : std::string()});
  }
}

void TAIEngine::RepairRailFromDistance(TFaction& faction, TArea& theatre, TRandomBag& bag, int32_t& repairs) {
  const int32_t radius = RailDistantSteps + (AIExtendTime ? 2 : 0);
  const int32_t draws = bag.Count();
  TIntList tried;
  for (int32_t d = 0; d < draws && bag.Count() > 0 && repairs > 0; ++d) {
    const int32_t uid = bag.Pick(false);
    if (RailRepairRegions.Contains(uid, false)) {
      bag.Remove(uid, true);
      continue;
    }
    TRegion* region = faction.Regions->Fetch(uid, false);
    if (!region) continue;
    TGroup* stack =
        PickGroup(faction, nullptr, *region, radius, LandKind, RailRepairMaxStackLock, {}, DepotsDistantRepairCriteria,
                  &tried);
    if (!stack) break;
    tried.Add(stack->UID);
    NameStackInContext(*stack);
    TUnit* unit = stack->PickUnitOfClasses(DepotsClasses({DepotsMilitiaClass, DepotsCavalryClass}), true,
                                           DepotsPickFlat);
    if (!unit) unit = stack->PickUnitOfClasses(DepotsClasses({DepotsRegularClass}), true, DepotsPickFlat);
    if (!unit || unit->GetPower() >= aiCMN_CbtPwrBigLine) continue;
    if (stack->IsLocked(true, 0) || MaxLockOf(*stack) > RailRepairMaxStackLock) continue;
    TGroup* worker = DepotWorker(*stack, stack->Count() < 2, false);
    if (!worker) continue;
    bag.Remove(uid, true);
    --repairs;
    RailRepairRegions.Add(uid);
    const int32_t fitness = GetOperationFitness(faction, theatre, *region, OperationDefence, *worker, 0);
    if (fitness > 0) {
      TAIAgenda* agenda = DepotsGiveAgenda(*this, *worker, agRepairRailroad, RailDistantBaseValue, uid, fitness,
                                           RailRepairLock, RailRepairPosture, soRebuildRailway);
      AILog({" ", "_RRN_ - Repairing rail", DescribeForAI(*worker), "in", worker->StartSubSpace,
             worker->GetStartRegionName(), "will repair rail in region", uid, region->GetName(), "(Distant Mission).",
             agenda ? agenda->Describe() : std::string()});
      continue;
    }
    // The repair stays counted and the region served for the turn: another stack would find the same way shut.
    AILog({"_RRN_", "RollBack of", DescribeForAI(*worker), "Fitness 0 toward", uid, region->GetName(),
           "can be a PF problem"});
    if (worker != stack) stack->AddGroup(worker, true, false);
  }
}

}  // namespace tolk
