// The computer opponent's fleet missions: refit, repair, box patrols, convoys, escorts, blockades, blockade runs,
// convoy raids, naval superiority and docking, given to the naval stacks of a theatre as agendas, with the
// mission chances of the naval boxes, the harbour search and the naval-superiority test.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "ai/ai_faction_guide.h"
#include "core/dates.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Unit families of a raider fleet, and those a raider may carry besides (a leader, light cavalry of a boarding
// party).
constexpr int32_t FleetOpsRaiderFamilies[] = {34, 94, 99};
constexpr int32_t FleetOpsRaiderExtraFamilies[] = {0, 52};
// This class is the only one FleetOpsPickEscortUnit draws from. A stack without a fitting unit of
// it that could be split sends no escort.
constexpr int32_t FleetOpsEscortClass = 6;
constexpr int32_t FleetOpsRaiderMoveTypeOcean = 7, FleetOpsRaiderMoveTypeAll = 9;
// Harbour search: the picks of a docking search and of a supply search, the path cost within which a staging
// harbour or headquarters counts, and the shares of the theatre's land elements that must call a fleet.
constexpr int32_t FleetOpsDockingCriteria = rpcOwnHarbor | rpcTravel | rpcOwnPower;
constexpr int32_t FleetOpsSupplyCriteria = rpcOwnHarbor | rpcTravel;
// These cap how many different harbours one search step draws before it gives up, so a large
// theatre is sampled and not searched in full.
constexpr int32_t FleetOpsHarbourPicks = 5, FleetOpsOverlapPicks = 3;
constexpr int32_t FleetOpsStagingReach = 60;
constexpr double FleetOpsStagingRatio = 2.0;
constexpr int32_t FleetOpsStayCallingPercent = 20, FleetOpsSearchCallingPercent = 10;
constexpr int32_t FleetOpsRepairStrength = 50, FleetOpsMinHarbourLevel = 3;
constexpr int32_t FleetOpsSupplySearchPercent = 75;
// Naval superiority.
constexpr int32_t FleetOpsSupCombatWeight = 10, FleetOpsSupSupportWeight = 15, FleetOpsSupRatioWeight = 10;
constexpr int32_t FleetOpsSupAutoChance = 75;
constexpr int32_t FleetOpsSupHeldPercent = 500, FleetOpsSupCloseMatchPercent = 125, FleetOpsSupCloseMatchShare = 33,
                  FleetOpsSupWeakEnemyPercent = 200, FleetOpsSupTravelDecay = 50, FleetOpsSupSupportFitness = 5;
constexpr int32_t FleetOpsSupLock = 50;
// Locks of the missions.
constexpr int32_t FleetOpsRepairLock = 200, FleetOpsCarryLock = 100, FleetOpsPatrolLock = 100, FleetOpsConvoyLock = 50,
                  FleetOpsDockLock = 25, FleetOpsDockCarrierLock = 50, FleetOpsPrepLock = 100;
constexpr int32_t FleetOpsPatrolFitness = 75;
// The end turn of each mission is the current turn plus this number. DockFleet later extends it
// for fleets waiting on a landing.
constexpr int32_t FleetOpsMissionTurns = 2;
// The leader, headquarters and every-class codes of the sub-unit counts.
constexpr int32_t FleetOpsAnyNonLeaderClass = 254;

std::string FleetOpsLabel(const TGroup& stack) { return std::to_string(stack.UID) + " " + stack.GetName(); }

int32_t FleetOpsTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

TRegionCmns* FleetOpsCommons(const TAIEngine& engine) {
  return engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr;
}

int32_t FleetOpsClampChance(int64_t value) {
  // Negative needs become 0, which the phase reads as no need, and large ones stop at
  // FleetMaxChance.
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, TAIEngine::FleetMaxChance));
}

int32_t FleetOpsFitness(int64_t value) {
  // A distant target can push the sum below zero: 100 less a path cost of 130 gives -30. It is
  // raised to FleetMinFitness, so a far mission is rated low but is still given.
  return static_cast<int32_t>(std::clamp<int64_t>(value, TAIEngine::FleetMinFitness, 100));
}

int32_t FleetOpsCommittedShare(int32_t committed) {
  // Forces already on their way to a box reduce its need by only this share of their strength,
  // rounded half to even. This is what makes a chance drop when it is worked out again after a
  // mission.
  return RoundHalfEven(static_cast<double>(committed) * TAIEngine::FleetCommittedShare / 100.0);
}

bool FleetOpsHasKind(const TGroup& stack, int32_t kind) {
  return stack.Agendas && stack.Agendas->HasKinds(TAgendaKindSet{kind});
}

// A stack can give a unit away when it keeps one that is not a lone leader.
bool FleetOpsSplittable(const TGroup& stack) { return stack.Count() - stack.CountLeaderOnlyUnits() > 1; }

int32_t FleetOpsCommerceShips(const TGroup& stack) { return stack.GetAttributeValue("*CommerceShip*"); }

int32_t FleetOpsFamily(const TSubUnit& element) {
  const TModel* model = element.GetModel();
  // The -1 of an element without a model matches neither family list, so a single such element
  // keeps a stack from counting as a raider fleet.
  return model ? model->Family : -1;
}

// Every unit that is not a lone leader is a raider, with at most one further element of a leader or light
// cavalry; and the stack is more than its leaders.
bool FleetOpsIsRaiderFleet(const TGroup& stack) {
  // Stays false when the stack is empty or holds lone leaders only, so that such a stack is not
  // taken for raiders.
  bool troops = false;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    if (unit.IsLeaderOnly()) continue;
    troops = true;
    int32_t extra = 0;
    bool raider = false;
    for (int32_t k = 0; k < unit.Count(); ++k) {
      const int32_t family = FleetOpsFamily(*unit.GetSubUnit(k));
      if (std::find(std::begin(FleetOpsRaiderFamilies), std::end(FleetOpsRaiderFamilies), family) !=
          std::end(FleetOpsRaiderFamilies)) {
        raider = true;
      } else if (std::find(std::begin(FleetOpsRaiderExtraFamilies), std::end(FleetOpsRaiderExtraFamilies), family) !=
                 std::end(FleetOpsRaiderExtraFamilies)) {
        ++extra;
      } else {
        return false;
      }
    }
    // Each unit needs a raider element of its own. Families 34, 34 and 0 pass with one extra, 34,
    // 0 and 52 fail with two, and a unit of extras alone fails as well.
    if (!raider || extra > 1) return false;
  }
  return troops;
}

// A support unit (lone leaders left out) that passes the test, drawn with equal chances; nullptr when none does.
template <typename Test>
TUnit* FleetOpsPickSupportUnit(const TGroup& stack, Test fits) {
  // The bag holds UIDs, and the winner is looked up in the stack afterwards. An empty bag gives
  // the Empty mark, which becomes nullptr for the caller.
  TRandomBag bag;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    if (unit.IsLeaderOnly() || !unit.IsSupportUnit() || !fits(unit)) continue;
    bag.Add(unit.UID);
  }
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : stack.GetUnitByUID(uid, true);
}

// A combat unit drawn with equal chances; nullptr when the stack has none.
TUnit* FleetOpsPickCombatUnit(const TGroup& stack) {
  TRandomBag bag;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    if (unit.IsLeaderOnly() || unit.IsSupportUnit()) continue;
    bag.Add(unit.UID);
  }
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : stack.GetUnitByUID(uid, true);
}

// An escort: a unit of the escort class, support units left out, the stealthier the likelier.
TUnit* FleetOpsPickEscortUnit(const TGroup& stack) {
  TCodeSet classes;
  classes.set(FleetOpsEscortClass);
  // The two bits are rules of PickUnitByRule and are combined. Unlike the two draws above, this
  // one is not made with equal chances.
  return stack.PickUnitByRule(classes, 8 /* weighted by evasion and detection */ | 16 /* combat units only */);
}

// A new naval stack in the source's region holding the unit, or nullptr when the source would be left empty.
TGroup* FleetOpsSplitUnit(TFaction& faction, TGroup& source, TUnit& unit) {
  // Taking the only unit would leave an empty source behind. Callers ask FleetOpsSplittable first,
  // which also makes sure that what remains is not just lone leaders.
  if (source.Count() < 2) return nullptr;
  // The new stack starts outside any structure and without entrenchment, whatever the source has,
  // and takes over only region and posture.
  TGroup* created = faction.CreateGroup(source.pStartRegion(), -2, source.Posture, false, 0, NavalKind,
                                        std::string(GeneratedNameRequest));
  if (!created) return nullptr;
  created->AddUnit(&unit, 4);
  created->UpdateName();
  return created;
}

bool FleetOpsHasHarbour(const TRegion& region) { return region.GetHarbor() != nullptr; }

bool FleetOpsIsWater(int32_t regionUID) { return RegionDefs && !RegionDefs->IsLandRegion(regionUID); }

std::bitset<256> FleetOpsClasses(int32_t first, int32_t last) {
  std::bitset<256> classes;
  // Both ends are included, so the range 0 to 5 sets six classes.
  for (int32_t c = first; c <= last; ++c) classes.set(static_cast<size_t>(c));
  return classes;
}

// The water regions a fleet reaches from the region, each with its number of link steps.
std::map<int32_t, int32_t> FleetOpsWaterSteps(int32_t fromUID) {
  // The start gets 0 steps even when it is a harbour on land, so the sea next to it is at 1.
  std::map<int32_t, int32_t> steps{{fromUID, 0}};
  if (!RegionDefs) return steps;
  std::vector<int32_t> frontier{fromUID};
  TIntList linked;
  for (int32_t depth = 1; !frontier.empty(); ++depth) {
    std::vector<int32_t> next;
    for (const int32_t uid : frontier) {
      RegionDefs->GetAdjWaterRegionsList(uid, linked, false);
      // The search spreads one ring at a time, and a region is entered only on its first visit.
      // Its first number is therefore the smallest, and the search ends once a ring brings nothing
      // new.
      for (const int32_t water : linked)
        if (steps.emplace(water, depth).second) next.push_back(water);
    }
    frontier.swap(next);
  }
  return steps;
}

// The best positive score of a list of boxes: the box and the score, or nullptr and 0.
struct FleetOpsBest {
  TRegion* Box = nullptr;
  int64_t Score = 0;
  void Offer(TRegion* box, int64_t score) {
    // The score starts at 0 and must be beaten, so a box without a positive need is never chosen,
    // and of two equal boxes the first one offered stays.
    if (box && score > Score) {
      Box = box;
      Score = score;
    }
  }
};

}  // namespace

// ---- Mission chances ----

int32_t TAIEngine::CalcTransportNeedChance(TFaction& faction, TRegion*& box) {
  FleetOpsBest best;
  // The keys of ConvoyBoxes are region UIDs and the values are their weights. Boxes the faction
  // has no record of are passed over.
  for (int32_t i = 0; i < faction.ConvoyBoxes.Count(); ++i) {
    TRegion* record = faction.Regions->Fetch(faction.ConvoyBoxes.Keys().Get(i), true);
    if (!record) continue;
    const int32_t committed =
        GetCommittedForce(faction, record->UID, {agConvoyTransport}, 3, NavalKind, false, true);
    // The weight sets how much shipping the box wants, and the trade ships present and a share of
    // the transports already sent are taken off. The product is widened to 64 bits first.
    const int64_t score = int64_t{faction.ConvoyBoxes.Values().Get(i)} * FleetTransportNeedPerWeight -
                          record->GetTradeShipsNb(true) - FleetOpsCommittedShare(committed);
    best.Offer(record, score);
  }
  // The caller's box is always overwritten, with nullptr when no box scored, so a chance of 0
  // never comes with the box of an earlier call.
  box = best.Box;
  if (!box) return 0;
  return FleetOpsClampChance(RoundHalfEven(static_cast<double>(best.Score) * FleetTransportNeedShare / 100.0));
}

int32_t TAIEngine::CalcEscortNeedChance(TFaction& faction, TRegion*& box) {
  FleetOpsBest best;
  for (int32_t i = 0; i < faction.ConvoyBoxes.Count(); ++i) {
    TRegion* record = faction.Regions->Fetch(faction.ConvoyBoxes.Keys().Get(i), true);
    if (!record) continue;
    const int32_t committed = GetCommittedForce(faction, record->UID, {agPatrolConvoyBox}, 0, NavalKind, false, true);
    // The need grows with the trade ships present and not with the weight of the box, so a box
    // without shipping asks for no escort. Warships already there and a share of those under way
    // are taken off.
    const int64_t score =
        RoundHalfEven(static_cast<double>(record->GetTradeShipsNb(true)) * FleetEscortNeedPercent / 100.0) -
        int64_t{record->GetNavalPower()} - FleetOpsCommittedShare(committed);
    best.Offer(record, score);
  }
  box = best.Box;
  if (!box) return 0;
  return FleetOpsClampChance(RoundHalfEven(static_cast<double>(best.Score) * FleetEscortNeedShare / 100.0));
}

int32_t TAIEngine::CalcBlockaderNeedChance(TFaction& faction, TRegion*& box) {
  // Cleared before the early return, so that a faction without an enemy does not keep an old box.
  box = nullptr;
  const TFaction* enemy = faction.GetStrongestEnemy();
  if (!enemy) return 0;
  FleetOpsBest best;
  // The boxes come from the strongest enemy's blockade zones, while the record of each box is the
  // faction's own, since its own ships there are what reduces the need.
  for (int32_t i = 0; i < enemy->BlockadeZones.Count(); ++i) {
    TRegion* record = faction.Regions->Fetch(enemy->BlockadeZones.Keys().Get(i), true);
    if (!record) continue;
    const int32_t committed =
        GetCommittedForce(faction, record->UID, {agPatrolBlockadeBox}, 0, NavalKind, false, true);
    const int64_t score = int64_t{enemy->BlockadeZones.Values().Get(i)} * FleetBlockaderNeedPerWeight -
                          record->GetNavalPower() - FleetOpsCommittedShare(committed);
    best.Offer(record, score);
  }
  box = best.Box;
  if (!box) return 0;
  // The power bends the curve of the score, and the divisor is itself a percentage: 200 halves the
  // result.
  const double need = std::pow(static_cast<double>(best.Score), FleetBlockaderNeedExponent) /
                      (FleetBlockaderNeedDivisor / 100.0);
  return FleetOpsClampChance(RoundHalfEven(need));
}

int32_t TAIEngine::CalcBlockadeRunChance(TFaction& faction, TRegion*& box) {
  FleetOpsBest best;
  const TRegionCmns* commons = FleetOpsCommons(*this);
  for (int32_t i = 0; i < faction.BlockadeZones.Count(); ++i) {
    TRegion* record = faction.Regions->Fetch(faction.BlockadeZones.Keys().Get(i), true);
    if (!record) continue;
    // Without region commons the enemy's power counts as 0. Otherwise it lowers the score
    // directly, so a strongly held box is not run.
    const int32_t enemyPower = commons ? commons->GetEnemyPower(&faction, record->UID, false, false, NavalKind) : 0;
    const int32_t committed = GetCommittedForce(faction, record->UID, {agBlockadeBoxRun}, 0, NavalKind, false, true);
    const int64_t score = int64_t{faction.BlockadeZones.Values().Get(i)} * FleetBlockadeRunPerWeight - enemyPower -
                          FleetOpsCommittedShare(committed);
    best.Offer(record, score);
  }
  box = best.Box;
  if (!box) return 0;
  // The square root flattens the scale: a score of 400 gives 20 and one of 2500 gives 50, so a box
  // of great value does not turn every fleet into a runner.
  return FleetOpsClampChance(RoundHalfEven(std::sqrt(static_cast<double>(best.Score))));
}

int32_t TAIEngine::CalcConvoyHuntChance(TFaction& faction, TRegion*& box) {
  box = nullptr;
  TFaction* enemy = faction.GetStrongestEnemy();
  if (!enemy || !enemy->Regions) return 0;
  FleetOpsBest best;
  const TRegionCmns* commons = FleetOpsCommons(*this);
  for (int32_t i = 0; i < enemy->ConvoyBoxes.Count(); ++i) {
    const int32_t uid = enemy->ConvoyBoxes.Keys().Get(i);
    // The convoys present are the enemy's: they are read from the enemy's own record of the box.
    const TRegion* enemyRecord = enemy->Regions->Fetch(uid, true);
    TRegion* record = faction.Regions->Fetch(uid, true);
    if (!enemyRecord || !record) continue;
    const int32_t enemyPower = commons ? commons->GetEnemyPower(&faction, uid, false, false, NavalKind) : 0;
    const int32_t committed = GetCommittedForce(faction, uid, {agHuntConvoyFleet}, 0, NavalKind, false, true);
    // The factor multiplies the whole difference, so the enemy's warships and the raiders already
    // sent weigh as much per point as the convoys do. If they outweigh the convoys, the score is
    // negative and the box is dropped.
    const int64_t score = int64_t{FleetConvoyHuntFactor} *
                          (int64_t{enemyRecord->GetTradeShipsNb(true)} - enemyPower - FleetOpsCommittedShare(committed));
    best.Offer(record, score);
  }
  box = best.Box;
  if (!box) return 0;
  return FleetOpsClampChance(RoundHalfEven(std::sqrt(static_cast<double>(best.Score))));
}

// ---- Missions ----

TAIAgenda* TAIEngine::GiveFleetMission(TGroup& stack, int32_t kind, TRegion& region, int32_t lock, int32_t fitness) {
  // A stack is worth at least 50 for each unit: 4 units with a power of 150 give 200. Carrying
  // missions then mix in the ability total, so with 500 of it the base is (200 + 1000) / 3 = 400.
  const int64_t c = std::max<int64_t>(int64_t{50} * stack.Count(), stack.GetPower());
  int64_t base = c;
  if (kind == agTransport || kind == agNavalDocking || kind == agNavalCalling || kind == agPrepAmphibious)
    base = (c + int64_t{2} * stack.GetAbilityTotal()) / 3;
  else if (kind == agNavalSuperiority)
    base = RoundHalfEven(static_cast<double>(c) + region.AISelfNav / 10.0);
  // The description is reset first, so that fields not set below hold their defaults and not
  // leftover values.
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = stack.UID;
  desc.Kind = kind;
  desc.BaseValue = static_cast<int32_t>(std::clamp<int64_t>(base, INT32_MIN, INT32_MAX));
  desc.TargetRegionUID = region.UID;
  desc.Fitness = fitness;
  desc.Lock = lock;
  desc.StartTurn = FleetOpsTurn(*this);
  desc.EndTurn = desc.StartTurn + FleetOpsMissionTurns;
  // The agenda is added and nothing is cleared here, so one stack can collect several missions in
  // a pass. They differ by base value, fitness and lock.
  TAIAgenda* agenda = AgendasOf(stack).AddFromDesc(desc);
  AILog({"_AFA_", stack.UID, stack.GetName(), "has been given the mission", agenda ? agenda->Describe() : ""});
  return agenda;
}

bool TAIEngine::HasCalledFleetFor(TFaction& /*faction*/, TRegion& region) {
  for (const TGroup* stack : region.Groups) {
    // Only stacks that have called for a fleet matter. One without agendas is taken to be waiting
    // here, and one with agendas counts only if its best one aims at this region, since otherwise
    // it is about to leave.
    if (!stack || !stack->CallsFleet) continue;
    if (!stack->Agendas || stack->Agendas->Count() == 0) return true;
    const TAIAgenda* best = stack->Agendas->GetBest(-1);
    if (best && best->TargetRegionUID == region.UID) return true;
  }
  return false;
}

// ---- Harbours ----

TRegion* TAIEngine::FindFleetHarbor(TFaction& faction, TGroup& stack, bool checkCurrent, bool dockingMode) {
  // The steps below are tried in order and the first harbour that fits is returned. The repair
  // step asks with checkCurrent, to stay in place if possible, and DockFleet asks with
  // dockingMode, to look for troops that need a fleet. Nullptr leaves the caller without a mission
  // to give.
  TArea* theatre = faction.GetTheaterOfRegion(stack.StartSubSpace);
  if (!theatre) return nullptr;
  TRegion* here = faction.Regions->Fetch(stack.StartSubSpace, true);
  if (!here) return nullptr;
  TRegionCmns* commons = FleetOpsCommons(*this);
  // Staging in this theatre or in an overlapping one is enough to make steps 2 and 3 stricter
  // about the local ratio of a harbour.
  bool staging = theatre->StagingEnabled;
  for (const TArea* other : theatre->OverlappingAreas) staging = staging || (other && other->StagingEnabled);
  // This is the same supply threshold that sends a fleet to repair in AssignFleetsOperations, so a
  // fleet sent for supplies is also judged by them here.
  const bool supplyShort = stack.GetMinSupplyDaysLeft() < FleetSuppliedDays;
  // Counts the faction's elements of the given classes in this one region. Without region commons
  // it answers 0.
  const auto calling = [&](int32_t regionUID, const std::bitset<256>& classes) {
    if (!commons) return 0;
    TIntList regions;
    regions.Add(regionUID);
    return commons->GetNumOfSubUnitsSubTypesInArea(faction.UID, regions, true, true, classes);
  };
  // A negative UID means that no such region is set. The record is handed back through the
  // reference and is to be used only after a true answer.
  const auto reachable = [&](int32_t regionUID, TRegion*& record) {
    if (regionUID < 0) return false;
    record = faction.Regions->Fetch(regionUID, true);
    return record && GetPathCost(stack, *record, true, false, false) <= FleetOpsStagingReach;
  };
  // The current region is excluded from the start, and every pick joins it. The list is shared by
  // all the steps, so a harbour turned down in step 3 is not offered again in steps 5, 8 or 9.
  TIntList excluded;
  excluded.Add(stack.StartSubSpace);
  const auto pick = [&](const TIntList& candidates, int32_t criteria) {
    TRegion* picked = PickRegion(*this, faction, candidates, &stack, criteria, &excluded);
    if (picked) excluded.Add(picked->UID);
    return picked;
  };
  // The supply test of a harbour the fleet would sail to.
  const auto suppliesEnough = [&](TRegion& region) {
    if (!supplyShort) return true;
    if (rulSupply >= 2) return region.GetStockAfterReserve(skSupply) >= 0;
    // A harbour to sail to must cover three quarters of the unit count, rounded half to even: 8
    // units need 6 and 10 need 8, from 7.5. The fleet's own harbour in step 1 must cover the full
    // count.
    return int64_t{region.GetStrucSupply(false)} + region.GetSupplyLevel() >=
           RoundHalfEven(stack.Count() * FleetOpsSupplySearchPercent / 100.0);
  };
  const auto supplySearch = [&]() -> TRegion* {
    for (int32_t i = 0; i < FleetOpsHarbourPicks; ++i) {
      TRegion* found = pick(*theatre, FleetOpsSupplyCriteria);
      if (!found) return nullptr;
      if (suppliesEnough(*found)) return found;
    }
    return nullptr;
  };

  // 1. The fleet's own harbour, when it can serve it.
  if (checkCurrent && FleetOpsHasHarbour(*here)) {
    // The branches are exclusive and supply comes before strength, so a fleet short of supplies is
    // not asked about its strength.
    bool serves = false;
    if (supplyShort && rulSupply >= 2) {
      const TRegionCmn* common = commons ? commons->Get(here->UID) : nullptr;
      // The stock has to outlast the region's own daily use. Without a common record the harbour
      // does not serve, and the search goes on.
      serves = common && int64_t{common->SupplyStock} - here->GetDailySupplyUse(skSupply) >= 0;
    } else if (supplyShort) {
      serves = int64_t{here->GetStrucSupply(false)} + here->GetSupplyLevel() >= stack.Count();
    } else if (stack.GetAvgStrengthPct(true) < FleetOpsRepairStrength) {
      const TStructure* harbour = here->GetHarbor();
      const TStrucDef* def = harbour ? harbour->GetDef() : nullptr;
      const int32_t minLevel = def ? def->RplMinLevel : 99;
      // A weakened fleet needs a harbour that meets both the definition's minimum level and level
      // 3. The 99 used without a definition is meant to be out of reach, so such a harbour sends
      // the fleet elsewhere.
      serves = harbour && harbour->Level >= std::max(minLevel, FleetOpsMinHarbourLevel);
    } else {
      serves = true;
    }
    if (serves) return here;
  }
  // 2. A fleet docked where troops call for it stays.
  if (dockingMode && FleetOpsHasHarbour(*here) && !stack.IsMixedDomain() &&
      (!staging || here->LocalRatio >= FleetOpsStagingRatio)) {
    // The callers are measured against the land elements of the theatre. With 30 light and 20
    // heavy ones, 10 calling elements keep the fleet here, while a harbour drawn in step 3 needs
    // only 5.
    const int64_t elements = int64_t{theatre->LightElements} + theatre->HeavyElements;
    if (calling(here->UID, FleetOpsClasses(0, 5)) >=
        RoundHalfEven(static_cast<double>(elements) * FleetOpsStayCallingPercent / 100.0))
      return here;
  }
  // 3. A harbour of the theatre where troops call for a fleet.
  if (dockingMode) {
    std::bitset<256> troops;
    troops.set(FleetOpsAnyNonLeaderClass);
    for (int32_t i = 0; i < FleetOpsHarbourPicks; ++i) {
      TRegion* found = pick(*theatre, FleetOpsDockingCriteria);
      if (!found) break;
      // A harbour turned down here still uses up one of the five draws.
      if (staging && found->LocalRatio < FleetOpsStagingRatio) continue;
      const TArea* owner = faction.GetTheaterOfRegion(found->UID);
      if (!owner) return found;
      // The share is taken from the theatre the harbour belongs to, which need not be the one the
      // fleet starts in. A harbour without a theatre has no measure and is accepted above.
      const int64_t elements = int64_t{owner->LightElements} + owner->HeavyElements;
      if (calling(found->UID, troops) >=
          RoundHalfEven(static_cast<double>(elements) * FleetOpsSearchCallingPercent / 100.0))
        return found;
    }
  }
  // Shared by the staging and headquarters steps, which return it only right after reachable has
  // said yes.
  TRegion* record = nullptr;
  // 4. The theatre's staging harbour.
  if (theatre->StagingEnabled && reachable(theatre->NavalGatheringRegion, record)) return record;
  // 5. A harbour with the supplies the fleet lacks.
  if (checkCurrent)
    if (TRegion* found = supplySearch()) return found;
  // 6. The staging harbour of an overlapping theatre.
  for (const TArea* other : theatre->OverlappingAreas)
    if (other && other != theatre && other->StagingEnabled && reachable(other->NavalGatheringRegion, record))
      return record;
  // 7. The theatre's headquarters, when it lies on the shore.
  if (theatre->StagingEnabled && reachable(theatre->HQRegion, record) && FleetOpsHasHarbour(*record)) return record;
  // 8. A docking fleet takes any harbour with supplies.
  if (dockingMode)
    if (TRegion* found = supplySearch()) return found;
  // 9. A harbour of an overlapping theatre.
  for (const TArea* other : theatre->OverlappingAreas) {
    // The fleet's own theatre is left out, as the earlier steps have already searched it.
    if (!other || other == theatre) continue;
    for (int32_t i = 0; i < FleetOpsOverlapPicks; ++i)
      if (TRegion* found = pick(*other, FleetOpsSupplyCriteria)) return found;
  }
  return nullptr;
}

bool TAIEngine::AssignNavalSuperiority(TFaction& faction, TArea& theatre, TGroup& stack) {
  const int32_t support = stack.CountSupportUnits(false);
  // Fleets with more support than combat units and lone leaders, raider fleets and stacks with
  // troops aboard are not sent to hold the sea.
  if (stack.CountCombatUnits(false) + stack.CountLeaderOnlyUnits() < support || FleetOpsIsRaiderFleet(stack) ||
      stack.IsMixedDomain())
    return false;
  const int32_t weightedSupport = stack.CountSupportUnits(true);
  // Each combat unit adds 10 and each support unit takes 15, so 8 and 2 give 80 - 30 = 50. A naval
  // ratio of 2 adds 20, which makes 70.
  int64_t h = int64_t{FleetOpsSupCombatWeight} * stack.CountCombatUnits(true) -
              int64_t{FleetOpsSupSupportWeight} * weightedSupport;
  // The bonus is never larger than the chance itself, so a good ratio at most doubles it: 15 with
  // a ratio of 2 becomes 30 and not 35. A negative chance is doubled downwards and remains a
  // refusal.
  h += std::min<int64_t>(h, RoundHalfEven(FleetOpsSupRatioWeight * theatre.NavRatio));
  // With a landing planned, a chance of 75 or more skips the die, so that strong fleets are sure
  // to cover it.
  if (h >= FleetOpsSupAutoChance && StagingList.Count() > 0) {
    AILog({"_NVS_ : Nav Supp", stack.UID, stack.GetName(), "Auto success as amphib is planned and Probability was", h,
           "%"});
  } else if (h < Dice(100)) {
    AILog({"_NVS_ : Nav Supp", stack.UID, stack.GetName(), "chance:", h, "failed."});
    return false;
  }

  TRegion* target = nullptr;
  // 1. The sea before a landing planned this turn, where the fleets already sent do not yet match the enemy.
  TRandomPntBag<TRegion> landings;
  for (int32_t i = 0; i < StagingList.Count(); ++i) {
    TRegion* landing = faction.Regions->Fetch(StagingList.Get(i), true);
    TRegion* sea = landing ? GetLandingSeaRegion(faction, *landing) : nullptr;
    if (!sea) continue;
    // The flag is raised for this one path cost only and lowered again at once, so the other path
    // costs of this method are worked out without it.
    PhaseFlag = true;
    const int32_t cost = GetPathCost(stack, *sea, true, false, false);
    PhaseFlag = false;
    // The sea must be reached in less than two turns' worth of days, or the fleet would come too
    // late for a landing planned now.
    if (cost >= 2 * DaysPerTurn) continue;
    const TArea* seaTheatre = faction.GetTheaterOfRegion(sea->UID);
    if (!seaTheatre) continue;
    const int32_t committed = GetCommittedForce(faction, sea->UID, {agNavalSuperiority}, 0, NavalKind, true, true);
    // The enemy is the larger of the power in the region and the mean of the theatre's two values:
    // 300 in the region against (400 + 600) / 2 gives 500. The sea is offered while the fleets
    // sent do not exceed that, so a sea with neither enemy nor fleets qualifies too.
    const int64_t enemy =
        std::max<int64_t>(sea->AIOppPower, (int64_t{seaTheatre->OppPowNav} + seaTheatre->OppNavCoreValue) / 2);
    if (committed <= enemy) landings.Add(sea);
  }
  target = landings.Pick();
  // 2. Otherwise a sea of the theatre worth holding, the nearer the likelier.
  if (!target) {
    // The two lists run in parallel, one weight for each sea, so every entry must be added to
    // both.
    TIntList seas;
    TIntList weights;
    // The cost of moving within the starting region stands for one step, which spares a full path
    // search for each sea of the theatre.
    const int32_t moveCost = stack.GetMoveCost(stack.StartSubSpace, stack.StartSubSpace, false);
    const std::map<int32_t, int32_t> steps = FleetOpsWaterSteps(stack.StartSubSpace);
    const int32_t power = stack.GetPower();
    const bool holding = FleetOpsHasKind(stack, agNavalSuperiority);
    for (int32_t i = 0; i < theatre.Count(); ++i) {
      const int32_t uid = theatre.Get(i);
      if (!FleetOpsIsWater(uid) || seas.Contains(uid, false)) continue;
      TRegion* record = faction.Regions->Fetch(uid, true);
      if (!record) continue;
      double value = record->AISelfNav;
      const auto reached = steps.find(uid);
      // A sea with no water route from the start is dropped here, before it can take a place in
      // the draw.
      if (reached == steps.end()) continue;
      const int32_t distance = reached->second;
      // A fleet that already holds this sea values it five times as high, which keeps fleets from
      // swapping places every turn.
      if (distance == 0 && holding) value = value * FleetOpsSupHeldPercent / 100;
      // A stronger enemy makes the sea worthless. With an enemy of 100, a fleet of 120 is a close
      // match, as 125 is more than 120, and keeps 33 % of the value, while a fleet of 125 gets
      // double. A sea without an enemy keeps its plain value.
      if (power < record->AIOppPower)
        value = 0;
      else if (int64_t{record->AIOppPower} * FleetOpsSupCloseMatchPercent / 100 > power)
        value = value * FleetOpsSupCloseMatchShare / 100;
      else if (record->AIOppPower > 0)
        value = value * FleetOpsSupWeakEnemyPercent / 100;
      // One step is added to the distance, so even the fleet's own sea is decayed a little and the
      // formula never runs with a distance of 0. The value is changed in place.
      DecayByTravel((distance + 1) * moveCost, FleetOpsSupTravelDecay, value);
      seas.Add(uid);
      weights.Add(RoundHalfEven(value));
    }
    // The weights are brought to a common scale with the best sea at 100 before they enter the
    // bag.
    weights.ScaleToMax(100);
    TRandomBag bag;
    for (int32_t i = 0; i < seas.Count(); ++i) bag.Add(seas.Get(i), false, weights.Get(i));
    // Each draw takes its sea out of the bag, and the loop depends on that to end. The real path
    // is checked only for the sea drawn, and an impassable one leads to the next draw.
    while (bag.Count() > 0) {
      TRegion* record = faction.Regions->Fetch(bag.Pick(true, true), true);
      if (record && GetPathCost(stack, *record, true, false, false) != ImpassableCost) {
        target = record;
        break;
      }
    }
  }
  if (!target) return false;
  // Distance and support units both lower the fitness: a path cost of 20 and 3 support units give
  // 100 - 20 - 15 = 65.
  const int64_t fitness = 100 - int64_t{GetPathCost(stack, *target, true, false, false)} -
                          int64_t{FleetOpsSupSupportFitness} * weightedSupport;
  GiveFleetMission(stack, agNavalSuperiority, *target, FleetOpsSupLock,
                   static_cast<int32_t>(std::clamp<int64_t>(fitness, FleetMinFitness, 100)));
  // The result is false on every path, whether or not a mission was given, so it must not be read
  // as a sign of success.
  return false;
}

bool TAIEngine::DockFleet(TFaction& faction, TArea& theatre, TGroup& stack) {
  // A fleet that is preparing a landing or carrying troops keeps its course. This is what protects
  // the transport mission given earlier in the same pass.
  if (FleetOpsHasKind(stack, agPrepAmphibious) || FleetOpsHasKind(stack, agTransport)) return false;
  TRegion* harbour = FindFleetHarbor(faction, stack, false, true);
  if (!harbour) return false;
  int32_t kind = agNavalDocking;
  // A fleet with free room in the theatre's gathering harbour prepares for the landing, and this
  // outranks troops calling there. Without room it can still answer a call or simply dock.
  if (theatre.StagingEnabled && harbour->UID == theatre.NavalGatheringRegion && stack.GetFreeCapacity() > 0)
    kind = agPrepAmphibious;
  else if (HasCalledFleetFor(faction, *harbour))
    kind = agNavalCalling;
  // Fleets that can carry hold their harbour with a lock of 50 against 25 for others, and
  // preparing for a landing raises it to 100 whatever the fleet carries.
  int32_t lock = stack.GetAbilityTotal() > 0 ? FleetOpsDockCarrierLock : FleetOpsDockLock;
  if (kind == agPrepAmphibious) lock = FleetOpsPrepLock;
  const int64_t fitness = 100 - int64_t{GetPathCost(stack, *harbour, true, false, false)};
  TAIAgenda* agenda = GiveFleetMission(stack, kind, *harbour, lock,
                                       static_cast<int32_t>(std::clamp<int64_t>(fitness, FleetMinFitness, 100)));
  // Waiting for a landing takes longer than the usual two turns, so the end turn is moved on the
  // agenda itself after it has been booked.
  if (agenda && kind == agPrepAmphibious) agenda->EndTurn += FleetPrepAmphibiousExtraTurns;
  return false;
}

// ---- The phase ----

bool TAIEngine::AssignFleetsOperations(TFaction& faction, TArea& theatre) {
  // Nothing to do is success: a theatre without naval strength of its own ends here with true, and
  // so does one at peace unless the faction is of kind 0.
  if (theatre.OwnNavCoreValue == 0) return true;
  if (AtPeace && faction.GetFactionKind() != 0) return true;
  const std::string opening = "Start of AssignFleetsOperations (_AFO_) " + std::to_string(theatre.UID) + " " +
                              theatre.Name;
  return RunPhase(TPhaseLines{"TAIEngine.AssignFleetsOperations", opening, "Ended AssignFleetsOperations", false, true},
                  [&] {
    PhaseContext = "Init";
    // Each chance below goes with the box of the same letter, and both are replaced together
    // whenever the chance is worked out again.
    TRegion* sBox = nullptr;
    TRegion* gBox = nullptr;
    TRegion* iBox = nullptr;
    TRegion* jBox = nullptr;
    TRegion* kBox = nullptr;
    const auto transportChance = [&]() {
      sBox = nullptr;
      // The box is cleared before the early return, so that no mission can go to one from an
      // earlier calculation.
      if (rulEconomyMode >= 2 || theatre.NavRatio <= 1.0) return 0;
      return CalcTransportNeedChance(faction, sBox);
    };
    const auto escortChance = [&]() { return CalcEscortNeedChance(faction, gBox); };
    const auto blockaderChance = [&]() {
      iBox = nullptr;
      if (AtPeace) return 0;
      // The ratio is applied after the chance was clamped, so the result can exceed
      // FleetMaxChance: 80 at a ratio of 1.5 gives 120.
      return RoundHalfEven(CalcBlockaderNeedChance(faction, iBox) * theatre.NavRatio);
    };
    const auto runChance = [&]() {
      jBox = nullptr;
      return AtPeace ? 0 : CalcBlockadeRunChance(faction, jBox);
    };
    const auto huntChance = [&]() {
      kBox = nullptr;
      return AtPeace ? 0 : CalcConvoyHuntChance(faction, kBox);
    };
    const auto logChance = [&](int32_t chance, const TRegion* box, const char* text) {
      if (chance > 0 && box) AILog({"_AFO_", text, chance, "in", box->GetName()});
    };
    const auto interest = [&](int32_t chance, const TRegion* box) {
      if (chance <= 0 || !box) return chance;
      int32_t local = 100;
      faction.AIGuide.LocalInterest.TryGetValue(box->UID, local, 100);
      // Local interest is a percentage with 100 as the default: a chance of 40 at 150 becomes 60.
      // Fractions are rounded by chance, so 41 at 50 gives either 20 or 21.
      return RandomRound(static_cast<double>(chance) * local / 100.0);
    };
    constexpr const char* sText = "% Chance Transport/Commerce Need In Naval/Convoy Box";
    constexpr const char* gText = "% Chance Escort Need In Naval/Convoy Box";
    constexpr const char* iText = "% Chance Blockader Need In Blockade Box";
    constexpr const char* jText = "% Chance Blockade Run In Blockade Box";
    constexpr const char* kText = "% Chance Convoy Hunt In Naval/Convoy Box";
    int32_t s = transportChance();
    int32_t g = escortChance();
    int32_t i = blockaderChance();
    int32_t j = runChance();
    int32_t k = huntChance();
    // Interest is applied to these four opening values only. The transport chance goes without it,
    // and so do the values worked out again after a mission.
    g = interest(g, gBox);
    i = interest(i, iBox);
    j = interest(j, jBox);
    k = interest(k, kBox);
    logChance(s, sBox, sText);
    logChance(g, gBox, gText);
    logChance(i, iBox, iText);
    logChance(j, jBox, jText);
    logChance(k, kBox, kText);

    const TFaction* enemy = faction.GetStrongestEnemy();
    // Adds up over all the stacks of this pass, so that each later stack sees what the earlier
    // ones have already sent to the blockade.
    int64_t blockadePowerSent = 0;
    const auto pathCost = [&](TGroup& stack, TRegion& region) {
      // The cost is widened to 64 bits, because the fitness sums subtract it from a chance and an
      // impassable cost could otherwise overflow.
      return int64_t{GetPathCost(stack, region, true, false, false)};
    };

    // Stacks split off below join the end of the list and get no mission of this pass.
    std::vector<int32_t> stackUIDs;
    // UIDs are noted and not pointers, and each stack is looked up again when its turn comes, so
    // one that has vanished in the meantime is simply passed over.
    for (const TGroup* stack : faction.Groups()) stackUIDs.push_back(stack->UID);
    for (auto it = stackUIDs.rbegin(); it != stackUIDs.rend(); ++it) {
      TGroup* found = faction.GetGroupByUID(*it, true);
      if (!found) continue;
      TGroup& stack = *found;
      // Only naval stacks that stand in this theatre and are not yet locked at
      // FleetUntouchableLock or above are given work.
      if (!theatre.InAIRegions(stack.StartSubSpace) || stack.GetKind() != NavalKind ||
          MaxLockOf(stack) >= FleetUntouchableLock)
        continue;
      TRegion* here = faction.Regions->Fetch(stack.StartSubSpace, true);
      if (!here) continue;
      const std::string label = FleetOpsLabel(stack);
      bool refitting = false;  // O
      bool landing = false;    // Q

      // 1. Refit.
      PhaseContext = "Continue Refiting " + label;
      if (rulCohesion && stack.IsInPort() && stack.GetMinSupplyDaysLeft() >= FleetSuppliedDays &&
          stack.GetAvgCohesionPct() < FleetRefitCohesion) {
        // The fleet stays where it is with full fitness and a lock of 200. The pass goes on for
        // it, and the flag is what closes the box, escort, blockade, raid and superiority steps.
        GiveFleetMission(stack, agResupply, *here, FleetOpsRepairLock, 100);
        refitting = true;
      }
      // 2. Repair.
      PhaseContext = "Resupply&Repair " + label;
      if (!refitting && (stack.GetMinSupplyDaysLeft() < FleetSuppliedDays ||
                         stack.GetAvgConditionPct(true) <= FleetRepairCondition)) {
        // Without a harbour in reach the flag stays false, and the fleet remains open to the other
        // missions in its present state.
        if (TRegion* harbour = FindFleetHarbor(faction, stack, true, false)) {
          GiveFleetMission(stack, agResupply, *harbour, FleetOpsRepairLock, FleetOpsFitness(100 - pathCost(stack, *harbour)));
          refitting = true;
        }
      }
      // 3. A fleet of an amphibious operation keeps to it.
      if (FleetOpsHasKind(stack, agAmphibOperation)) continue;
      // 4. A fleet already in a box that needs it patrols there.
      PhaseContext = "Convoy Patrol/Transit " + label;
      const bool mixed = stack.IsMixedDomain();
      if (!refitting && !mixed) {
        const bool inBlockade = stack.IsBlockadeBox(&faction);
        const bool inConvoy = stack.IsConvoyBox(&faction);
        const bool warships = stack.CountCombatUnits(false) > stack.CountSupportUnits(false);
        // Offensive use of a box needs a naval ratio above 1. Running a blockade or raiding
        // convoys does not, as these are the means of the weaker side.
        const bool superior = theatre.NavRatio > 1.0;
        const int32_t free = stack.GetFreeCapacity();
        const int32_t commerce = FleetOpsCommerceShips(stack);
        if ((superior && i > 0 && inBlockade && warships) || (j > 0 && inBlockade && free > 0) ||
            (superior && g > 0 && inConvoy && warships) || (k > 0 && inConvoy && warships) ||
            (s > 0 && superior && inConvoy && (free > 0 || commerce > 0)) ||
            (inConvoy && rulCommerceMode == 2 && commerce > 0)) {
          // The same kind serves blockade and convoy boxes, and the target is the region the fleet
          // is in. This mission settles the stack, so none of the later steps sees it.
          GiveFleetMission(stack, agPatrolConvoyBox, *here, FleetOpsPatrolLock, FleetOpsPatrolFitness);
          continue;
        }
      }
      // 5. Disembarking the troops a mixed stack carries; 6. carrying them to a landing region.
      PhaseContext = "Disembark " + label;
      // The flag says that the troops are provided for. It keeps the carrying step below from
      // choosing a second shore and holds the ships back from convoy and superiority missions.
      if (mixed) landing = PrepareForDisembark(faction, stack, theatre);
      PhaseContext = "Carry " + label;
      if (!landing && mixed && !FleetOpsHasKind(stack, agAmphibOperation) && !FleetOpsHasKind(stack, agTransport))
        if (TRegion* shore = PickLandingRegion(faction, stack, false, nullptr)) {
          landing = true;
          GiveFleetMission(stack, agTransport, *shore, FleetOpsCarryLock, FleetOpsFitness(100 - pathCost(stack, *shore)));
        }

      // 7 and 8. Transports and merchantmen sent to the convoy box that lacks them.
      const auto sendToConvoyBox = [&](bool commerceMode) {
        // The die is thrown before the other tests, so each call uses one throw even if the stack
        // turns out unfit. A chance of 30 sends on a roll of 30 and not on 31.
        const int32_t roll = Dice(100);
        if (s < roll || !stack.HasNoMoveType8Or10()) return false;
        if (commerceMode ? FleetOpsCommerceShips(stack) <= 0 : stack.GetAbilityTotal() <= 0) return false;
        TGroup* sent = &stack;
        bool whole = true;
        // A stack that can spare a unit sends a single fitting ship and keeps the rest. One that
        // cannot goes as a whole.
        if (FleetOpsSplittable(stack)) {
          TUnit* unit = FleetOpsPickSupportUnit(stack, [&](const TUnit& u) {
            return commerceMode ? u.HasAttribute("*CommerceShip*") : u.GetAbilityTotal() > 0;
          });
          sent = unit ? FleetOpsSplitUnit(faction, stack, *unit) : nullptr;
          whole = false;
        }
        if (!sent || !sBox) return false;
        // The chance offsets the distance: 30 with a path cost of 50 gives a fitness of 80, and 30
        // with a cost of 10 gives 120, which is cut to 100.
        GiveFleetMission(*sent, agConvoyTransport, *sBox, FleetOpsConvoyLock,
                         FleetOpsFitness(int64_t{s} - pathCost(*sent, *sBox) + 100));
        // The ship just sent now counts as committed, so the need is measured anew before the next
        // stack is asked.
        s = transportChance();
        logChance(s, sBox, sText);
        // True tells the caller that the whole stack is spoken for and the loop moves to the next
        // one. After a split it is false, and what remains can still take another mission.
        return whole;
      };
      if (s > 0 && rulSupply > 1 && !refitting && !landing) {
        PhaseContext = "Transport sent to Convoy Box " + label;
        // Carriers go first and only when rulSupply is above 1. The merchant ships in the next
        // step depend on the need alone.
        if (sendToConvoyBox(false)) continue;
      }
      if (s > 0 && !refitting && !landing) {
        PhaseContext = "Transport sent to Convoy Box " + label;
        if (sendToConvoyBox(true)) continue;
      }

      // 9. Escorts for the convoy box.
      if (g > 0 && stack.CountCombatUnits(false) > stack.CountSupportUnits(false) && !refitting) {
        PhaseContext = "Escort Sent to Convoy Box " + label;
        const int32_t roll = Dice(100);
        if (g >= roll && stack.HasNoMoveType8Or10()) {
          TGroup* sent = &stack;
          if (FleetOpsSplittable(stack)) {
            // Without an eligible escort in a stack that could be split, nothing is sent. The
            // whole stack goes only when it cannot be split.
            TUnit* unit = FleetOpsPickEscortUnit(stack);
            sent = unit ? FleetOpsSplitUnit(faction, stack, *unit) : nullptr;
          }
          if (sent && gBox) {
            GiveFleetMission(*sent, agPatrolConvoyBox, *gBox, FleetOpsPatrolLock,
                             FleetOpsFitness(int64_t{g} - pathCost(*sent, *gBox) + 100));
            g = escortChance();
            logChance(g, gBox, gText);
          }
        }
      }

      // 10. Blockaders for the enemy's blockade box.
      if (i > 0 && !refitting) {
        PhaseContext = "Blockaders " + label;
        const int32_t roll = Dice(100);
        if (i >= roll && stack.HasNoMoveType8Or10() && enemy && iBox &&
            stack.CountCombatUnits(false) > stack.CountSupportUnits(false)) {
          int32_t weight = 0;
          enemy->BlockadeZones.TryGetValue(iBox->UID, weight, 0);
          // The want is the weighted value of the zone less the faction's ships there and the
          // power sent earlier in this pass.
          int64_t wanted = int64_t{weight} * FleetBlockaderNeedPerWeight - iBox->GetNavalPower() - blockadePowerSent;
          // The stack goes only if the box can use all of its power: a want of 900 does not draw a
          // stack of 1000. This keeps several fleets from crowding one box.
          if (wanted >= stack.GetPower()) {
            // The transports stay behind. The loop ends once none is left to pick, however many units the box
            // still wants: counting the want down one pick at a time would spin through a large box's whole value.
            TGroup* left = nullptr;
            while (wanted > 0 && FleetOpsSplittable(stack)) {
              --wanted;
              TUnit* unit = FleetOpsPickSupportUnit(stack, [](const TUnit& u) { return u.GetAbilityTotal() > 0; });
              if (!unit) break;
              // The first transport opens the stack that stays behind, and the following ones join
              // it. If it cannot be made, the fleet sails with its transports.
              if (!left) {
                left = FleetOpsSplitUnit(faction, stack, *unit);
                if (!left) break;
              } else {
                left->AddUnit(unit, 4);
                left->UpdateName();
              }
            }
            // The transports left behind get one warship as cover, but only if the blockaders
            // still have FleetBlockadeEscortMinCombat combat units.
            if (left && stack.CountCombatUnits(false) >= FleetBlockadeEscortMinCombat)
              if (TUnit* escort = FleetOpsPickCombatUnit(stack)) {
                left->AddUnit(escort, 4);
                left->UpdateName();
              }
            GiveFleetMission(stack, agPatrolBlockadeBox, *iBox, FleetOpsPatrolLock,
                             FleetOpsFitness(int64_t{i} - pathCost(stack, *iBox) + 100));
            // Read after the split, so that only the power that really sails is booked.
            blockadePowerSent += stack.GetPower();
            i = blockaderChance();
            logChance(i, iBox, iText);
          }
        }
      }

      // 11 and 12. A fast ship, or the whole stack, runs the blockade or hunts the enemy's convoys.
      const auto sendFastShip = [&](int32_t chance, TRegion* box, int32_t minEvasion, bool raider, int32_t kind) {
        // A raider fleet adds FleetRaiderBonus to the chance, and the mission goes ahead when the
        // roll does not exceed the sum.
        if (Dice(100) > chance + (FleetOpsIsRaiderFleet(stack) ? FleetRaiderBonus : 0)) return false;
        TUnit* chosen = nullptr;
        // Each try is a fresh draw that may bring up the same ship again, so a stack with few fast
        // ships can run out of tries and send none.
        for (int32_t t = 0; t < FleetUnitTries && !chosen; ++t) {
          TUnit* unit = FleetOpsPickCombatUnit(stack);
          if (!unit || unit->Count() == 0) continue;
          // A unit is judged by its first element alone: that element must reach the evasion asked
          // for, while the ability total is that of the whole unit.
          const TSubUnit& first = *unit->GetSubUnit(0);
          if (first.Evasion() < minEvasion || unit->GetAbilityTotal() <= 0) continue;
          // Raiders must also have move type 7 or 9. An element without a model counts as -1 and
          // is refused.
          if (raider) {
            const TModel* model = first.GetModel();
            const int32_t type = model ? model->MoveType : -1;
            if (type != FleetOpsRaiderMoveTypeOcean && type != FleetOpsRaiderMoveTypeAll) continue;
          }
          chosen = unit;
        }
        if (!chosen || !box) return false;
        TGroup* sent = FleetOpsSplittable(stack) ? FleetOpsSplitUnit(faction, stack, *chosen) : &stack;
        if (!sent) return false;
        GiveFleetMission(*sent, kind, *box, FleetOpsPatrolLock, FleetOpsFitness(int64_t{chance} - pathCost(*sent, *box) + 100));
        // Only a mission actually given returns true, and the caller then works out the chance
        // again.
        return true;
      };
      if (j > 0 && stack.CountCombatUnits(false) > 0 && !refitting) {
        PhaseContext = "Blockade Run " + label;
        if (sendFastShip(j, jBox, omwMinEvadeForRunner, false, agBlockadeBoxRun)) {
          j = runChance();
          logChance(j, jBox, jText);
        }
      }
      if (k > 0 && stack.CountCombatUnits(false) > 0 && !refitting) {
        PhaseContext = "Convoy Raid " + label;
        if (sendFastShip(k, kBox, omwMinEvadeForRaider, true, agHuntConvoyFleet)) {
          k = huntChance();
          logChance(k, kBox, kText);
        }
      }

      // 13. Naval superiority; 14. docking.
      if (!AtPeace && !refitting && !landing) {
        PhaseContext = "Naval Superiority " + label;
        AssignNavalSuperiority(faction, theatre, stack);
      }
      PhaseContext = "Dock to Harbor " + label;
      // Docking closes the pass for every stack that has not been settled before. Its result is
      // not used, and its locks of 25 or 50 lie below the 200 of a repair, except that preparing
      // for a landing takes 100.
      DockFleet(faction, theatre, stack);
    }
    return true;
  });
}

}  // namespace tolk
