// Spreading the land force and its supports: detachments split off stacks stronger than their region's threat,
// artillery and supply units a stack does not need detached into reserves, and the reserves sent to the stacks
// that need them most.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "ai/ai_ticket_runs.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t SplitsEnemyLandFilter = 16;
constexpr int32_t SplitsCommonsRefresh = 16;
constexpr int32_t SplitsReserveLock = 50;      // a stack locked from here on keeps its supports
constexpr int32_t SplitsReserveMaxLock = 100;  // a reserve locked above this is not sent
constexpr int32_t SplitsArtilleryClass = 4;
constexpr int32_t SplitsSupplyClass = 5;
constexpr int32_t SplitsHQFamily1 = 11, SplitsHQFamily2 = 12;
// PickUnitOfClasses modes.
constexpr int32_t SplitsPickFlat = 0, SplitsPickWeak = 1, SplitsPickByHits = 2;

int32_t SplitsTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

TRegionCmns* SplitsCommons(const TAIEngine& engine) {
  return engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr;
}

TCodeSet SplitsClasses(int32_t c) {
  TCodeSet set;
  set.set(static_cast<size_t>(c));
  return set;
}

bool SplitsInLandRegion(const TGroup& stack) { return RegionDefs && RegionDefs->IsLandRegion(stack.StartSubSpace); }

bool SplitsInTheatre(const TGroup& stack, const TArea& theatre) { return theatre.InAIRegions(stack.StartSubSpace); }

bool SplitsHasKind(const TGroup& stack, int32_t kind) {
  TAgendaKindSet kinds;
  kinds.Include(kind);
  return stack.Agendas && stack.Agendas->HasKinds(kinds);
}

bool SplitsIsLoneHQ(const TGroup& stack) {
  return stack.Count() == 1 && (stack.HasFamily(SplitsHQFamily1) || stack.HasFamily(SplitsHQFamily2));
}

std::string SplitsContext(const TGroup& stack) { return std::to_string(stack.UID) + " " + stack.GetName(); }

// A new land stack in the source's start region holding the unit: the source's posture and entrenchment, inside
// the city-scape structure when the source is, named after the unit. The source keeps at least one unit.
TGroup* SplitsDetach(TFaction& faction, TGroup& source, TUnit& unit) {
  if (source.Count() < 2) return nullptr;
  TGroup* created = faction.CreateGroup(source.pStartRegion(), -2, source.Posture, source.InStructure != 0,
                                        source.Entrenchment, LandKind, unit.GetName());
  if (!created) return nullptr;
  if (!created->AddUnit(&unit, 4)) return nullptr;
  return created;
}

void SplitsRefresh(const TAIEngine& engine, int32_t regionUID) {
  if (TRegionCmns* commons = SplitsCommons(engine)) commons->Update(regionUID, SplitsCommonsRefresh);
}

// Rail and river move for a reserve on its way, when the stack may use them; the resolution gives the orders.
void SplitsAddMoveOrders(TGroup& stack, TAIADesc& desc) {
  if (stack.CanUseSpecOrder(soRailMove)) desc.Order1 = soRailMove;
  if (stack.CanUseSpecOrder(soRiverMove)) desc.Order2 = soRiverMove;
}

// Whether two regions lie within one link step of each other.
bool SplitsNear(int32_t a, int32_t b) {
  if (a == b) return true;
  if (!RegionDefs) return false;
  TIntList around;
  RegionDefs->GetRegionsList(a, around, 1, true, nullptr);
  return around.Contains(b, false);
}

// The receivers' weights scaled so that the largest is 100; the bag takes them as tickets.
void SplitsFillBag(TRandomBag& bag, const std::vector<std::pair<int32_t, int64_t>>& weights) {
  int64_t largest = 0;
  for (const auto& [uid, weight] : weights) largest = std::max(largest, weight);
  bag.Clear();
  if (largest <= 0) return;
  for (const auto& [uid, weight] : weights)
    if (weight > 0) bag.Add(uid, false, static_cast<double>(weight) * 100.0 / static_cast<double>(largest));
}

}  // namespace

int32_t TAIEngine::GetNeededSupport(const TGroup& stack, int32_t supportType) {
  int32_t units = 0;
  if (supportType == SplitsArtilleryClass) {
    units = stack.CountCombatUnits(true);
  } else if (supportType == SplitsSupplyClass) {
    for (int32_t i = 0; i < stack.Count(); ++i)
      if (!stack.GetUnit(i)->IsLeaderOnly()) ++units;
  } else {
    WriteLog({"TAIEngine.GetNeededSupport", "Unsupported (!) support type"}, LogWarning);
    return 0;
  }
  if (units < SupportFreeUnits) return 0;
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(units - SupportFreeUnits) / SupportUnitsPerStep)) +
         1;
}

void TAIEngine::AddReserveAgenda(TGroup& stack) {
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = stack.UID;
  if (stack.CountUnitsOfClasses(SplitsClasses(SplitsArtilleryClass), false) > 0) {
    desc.Kind = agReserveArty;
  } else if (stack.CountSupplyUnits() > 0) {
    desc.Kind = agReserveSupply;
  } else {
    AILog({"_SSP_", "Group", stack.UID, stack.GetName(), "in", stack.StartSubSpace, stack.GetStartRegionName(),
           "must be either an artillery or a supply"});
    desc.Kind = agNoGoal;
  }
  desc.BaseValue = 100;
  desc.TargetRegionUID = stack.StartSubSpace;
  desc.Fitness = 100;
  desc.Lock = SplitsReserveLock;
  desc.StartTurn = desc.EndTurn = SplitsTurn(*this);
  AgendasOf(stack).AddFromDesc(desc);
}

bool TAIEngine::SplitGroups(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0) return true;
  // The phase frame starts the timer, so the closing line times this phase's own work rather than whatever ran
  // since the last phase that started it.
  return RunPhase("SplitGroups", "_SPG_", false, [&] {
    TRegionCmns* commons = SplitsCommons(*this);
    // A stack holds a ticket per combat unit: drawn and removed by runs, a draw walks the stacks, not the tickets.
    TTicketRuns bag;
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || stack->GetKind() != LandKind || !SplitsInTheatre(*stack, theatre) || stack->IsLocked(true, 0))
        continue;
      const int32_t combat = stack->CountCombatUnits(false);
      if (combat < 1) continue;
      const TRegion* start = stack->pStartRegion();
      if (!start || stack->GetPower() < start->AIThreat) continue;
      if (stack->IsBesieged() || !stack->IsIndependent()) continue;
      bag.Add(stack->UID, true, combat);
    }
    const int32_t seek = aiSAM_SeekDistance;
    // The scan around a drawn stack reads, of each region within reach, its worth to the faction, how many
    // stacks with fighting units stand in it and, for a region of no worth, whether enemy land stacks stand there.
    // Neighbouring stacks share most of these regions, so all three are kept from the first scan that reads them:
    // between two draws nothing here moves a unit, makes a stack or touches a structure until a detachment or a
    // split is made, and the kept values are dropped at each of those. The regions within reach of a start region
    // follow the map's links alone and are kept for the whole phase.
    // The kept values are held per region UID and belong to the round of draws that read them: dropping them is
    // starting a new round.
    struct RegionScan {
      uint32_t Round = 0;
      int32_t Value = 0;
      int32_t Fighting = 0;
      int8_t Enemy = -1;  // whether enemy land stacks stand there; -1 until asked
    };
    // The regions within reach of a start region, and the sums their scan gave in the round that last read them:
    // stacks drawn in the same region in one round find the same sums.
    struct TReach {
      TIntList Around;
      uint32_t Round = 0;
      int32_t Contested = 0;
      int64_t ThreatSum = 0;
      int32_t Valued = 0;
    };
    std::unordered_map<int32_t, TReach> reach;
    std::vector<RegionScan> scanned(static_cast<size_t>(RegionDefs ? std::max(0, RegionDefs->Count()) : 0));
    uint32_t round = 1;
    auto dropScans = [&] {
      if (++round == 0) {
        for (RegionScan& scan : scanned) scan.Round = 0;
        for (auto& [start, sums] : reach) sums.Round = 0;
        round = 1;
      }
    };
    RegionScan outside;  // a region past the table is read afresh each time
    while (bag.Count() > 0) {
      const int32_t uid = bag.Pick(true, false);
      TGroup* stack = faction.GetGroupByUID(uid, true);
      if (!stack) {
        bag.Remove(uid, true);
        continue;
      }
      NameStackInContext(*stack);
      TRegion* home = stack->pStartRegion();
      if (!home) {
        bag.Remove(uid, true);
        continue;
      }
      // Valuable or contested regions around, less the own stacks already there.
      const auto [reached, unreached] = reach.try_emplace(stack->StartSubSpace);
      TReach& sums = reached->second;
      if (unreached && RegionDefs) RegionDefs->GetRegionsList(stack->StartSubSpace, sums.Around, seek, true, nullptr);
      int32_t c = 0;
      int64_t threatSum = 0;
      int32_t valued = 0;
      if (sums.Round == round) {
        c = sums.Contested;
        threatSum = sums.ThreatSum;
        valued = sums.Valued;
      } else {
        for (int32_t r : sums.Around) {
          const bool listed = r >= 0 && static_cast<size_t>(r) < scanned.size();
          RegionScan& scan = listed ? scanned[static_cast<size_t>(r)] : outside;
          const bool unscanned = !listed || scan.Round != round;
          if (unscanned) scan = RegionScan{round, 0, 0, -1};
          if (unscanned) scan.Value = commons ? commons->GetRegionAIValue(&faction, r, false) : 0;
          if (scan.Value > 0) {
            ++c;
            if (const TRegion* record = faction.Regions->Fetch(r, true)) threatSum += record->AIThreat;
            ++valued;
          } else if (commons) {
            if (scan.Enemy < 0)
              scan.Enemy =
                  commons->GetEnemyGroupsNb(LandKind, faction.UID, false, SplitsEnemyLandFilter, r) > 0 ? 1 : 0;
            if (scan.Enemy > 0) ++c;
          }
          if (unscanned)
            if (const TRegion* record = faction.Regions->Fetch(r, false))
              for (const TGroup* other : record->Groups)
                if (other && other->CountCombatUnits(false) > 0) ++scan.Fighting;
          c -= scan.Fighting;
        }
        sums.Round = round;
        sums.Contested = c;
        sums.ThreatSum = threatSum;
        sums.Valued = valued;
      }
      const int64_t averageThreat = threatSum / std::max(1, valued);
      const int32_t combat = stack->CountCombatUnits(false);
      if (c <= 0 || combat == 0 || stack->Count() <= 1) {
        bag.Remove(uid, true);
        continue;
      }
      const int32_t power = stack->GetPower();
      const int32_t unitPower = power / combat;
      if (power - unitPower < home->AIThreat) {
        bag.Remove(uid, true);
        continue;
      }
      const int64_t surplus = static_cast<int64_t>(power) - home->AIThreat;
      TUnit* unit = nullptr;
      for (int32_t c2 : {2, 3, 1})
        if (!unit) unit = stack->PickUnitOfClasses(SplitsClasses(c2), true, SplitsPickByHits);
      if (!unit) unit = stack->PickUnitByHits(true, true);
      if (!unit) continue;
      const int32_t unitOwnPower = unit->GetPower();
      if (unitOwnPower >= averageThreat && unitOwnPower <= surplus) {
        dropScans();
        if (TGroup* created = SplitsDetach(faction, *stack, *unit)) {
          SplitsRefresh(*this, stack->StartSubSpace);
          AILog({"_SPG_", DescribeForAI(*created), "created"});
        }
        continue;
      }
      const int64_t line = static_cast<int64_t>(unitPower) * ldrCommandMaximaRank1;
      if (surplus >= line && averageThreat < line) {
        TSplitOrder order;
        InitSplitOrder(order);
        order.LineCount = ldrCommandMaximaRank1;
        order.LineKeep = 1;
        order.ArtilleryCount = 1;
        order.ArtilleryKeep = GetNeededSupport(*stack, SplitsArtilleryClass);
        order.SupplyCount = 1;
        order.SupplyKeep = GetNeededSupport(*stack, SplitsSupplyClass);
        dropScans();
        if (TGroup* created = stack->Split(order)) AILog({"_SPG_", DescribeForAI(*created), "created"});
        SplitsRefresh(*this, stack->StartSubSpace);
      }
    }
    return true;
  });
}

bool TAIEngine::SplitSupports(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || AtPeace) return true;
  AILog({" "});
  AILog({"Start of AI Split Supports (_SSP_)"});
  TGroup* current = nullptr;
  try {
    for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
      TGroup* stack = faction.GetGroup(i);
      current = stack;
      if (!stack || !SplitsInLandRegion(*stack) || stack->GetKind() != LandKind || !SplitsInTheatre(*stack, theatre))
        continue;
      if (stack->IsLocked(true, 0) || MaxLockOf(*stack) >= SplitsReserveLock || SplitsIsLoneHQ(*stack)) continue;
      TRegion* home = stack->pStartRegion();
      if (!home || home->LocalRatio <= 1.0) continue;
      auto isReserve = [&] { return SplitsHasKind(*stack, agReserveArty) || SplitsHasKind(*stack, agReserveSupply); };
      auto wholeFits = [&](int32_t supports) {
        return stack->IsIndependent() && stack->GetCommandPoints() <= ldrCommandMaximaRank1 + 1 &&
               stack->CountCombatUnits(true) <= ReserveWholeMaxCombat && supports <= ReserveWholeMaxSupport;
      };
      // One support unit into a new reserve in the stack's region, with an escort where the region is not safe.
      auto detach = [&](TUnit& unit, const char* line) {
        TGroup* reserve = SplitsDetach(faction, *stack, unit);
        if (!reserve) return;
        if (home->LocalRatio * 100 <= EscortRatio && stack->Count() > 1) {
          TUnit* escort = stack->PickUnitOfClasses(SplitsClasses(2), true, SplitsPickFlat);
          if (!escort) {
            TUnit* regular = stack->PickUnitOfClasses(SplitsClasses(0), true, SplitsPickWeak);
            if (regular && regular->GetCommandCost() <= ReserveMaxCmdCost && home->LocalRatio * 100 > RegularEscortRatio)
              escort = regular;
          }
          if (escort) reserve->AddUnit(escort, 4);
        }
        AddReserveAgenda(*reserve);
        AILog({"_SSP_", line, reserve->UID, reserve->GetName(), "in", reserve->StartSubSpace,
               reserve->GetStartRegionName()});
      };

      // Up to ReserveTries support units of the class leave the stack while it holds more than it needs: the whole
      // stack becomes the reserve when it is small enough, else one unit at a time. A supply reserve takes only a
      // unit that carries supply, picked flat first and then by hits.
      auto makeReserves = [&](int32_t supportClass, const char* wholeLine, const char* line) {
        const bool supplies = supportClass == SplitsSupplyClass;
        const TCodeSet classes = SplitsClasses(supportClass);
        for (int32_t attempt = 0; attempt < ReserveTries; ++attempt) {
          if (isReserve()) continue;
          const int32_t held = supplies ? stack->CountSupplyUnits() : stack->CountUnitsOfClasses(classes, false);
          if (GetNeededSupport(*stack, supportClass) >= held) continue;
          if (wholeFits(held)) {
            AddReserveAgenda(*stack);
            AILog({"_SSP_", wholeLine, stack->UID, stack->GetName(), "in", home->UID, home->GetName()});
            continue;
          }
          if (stack->Count() < 2) continue;
          TUnit* unit = stack->PickUnitOfClasses(classes, true, SplitsPickFlat);
          if (!unit) break;
          if (unit->IsHQUnit()) continue;
          if (supplies && !unit->IsSupplyUnit()) unit = stack->PickUnitOfClasses(classes, true, SplitsPickByHits);
          if (supplies && (!unit || !unit->IsSupplyUnit())) continue;
          detach(*unit, line);
        }
      };
      makeReserves(SplitsArtilleryClass, "Created Arty Reserve (whole group): ", "Created Arty Reserve: ");
      makeReserves(SplitsSupplyClass, "Created Supply Reserve (whole group): ", "Created Supply Reserve: ");
    }
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.SplitSupports", "Exception caught:", e.what(), current ? current->UID : -1,
              current ? current->GetName() : std::string()},
             LogError);
    return false;
  }
  AILog({"Ended Split Supports"});
  return true;
}

namespace {

// What the two receiving phases differ in.
struct SplitsReceiveRule {
  const char* Ended;       // closing line
  const char* ReserveTag;  // "_RCA_ Arty" / "_RCS_ Supply"
  const char* Sent;        // "_RCA_ Artillery" / "_RCS_ Resupplying:"
  const char* Removed;     // the line of a reserve agenda nobody took
  int32_t Kind;            // the reserve agenda kind
  int32_t PickFlags;
  int32_t MergeLock;
};

// The reserves of the kind standing in the theatre, one line each, then their count.
int32_t SplitsCountReserves(TFaction& faction, const TArea& theatre, const SplitsReceiveRule& rule,
                            std::vector<TGroup*>* list) {
  int32_t reserves = 0;
  for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
    TGroup* stack = faction.GetGroup(i);
    if (!stack || !SplitsInTheatre(*stack, theatre) || !SplitsHasKind(*stack, rule.Kind)) continue;
    if (rule.Kind == agReserveArty)
      AILog({rule.ReserveTag, TAIEngine::DescribeForAI(*stack), "in reserve"});
    else
      AILog({rule.ReserveTag, TAIEngine::DescribeForAI(*stack)});
    if (list) list->push_back(stack);
    ++reserves;
  }
  return reserves;
}

// The rounds of the receiving draw: each drawn receiver calls the nearest fitting reserve to merge with it.
void SplitsSendReserves(TAIEngine& engine, TFaction& faction, const TArea& theatre, const SplitsReceiveRule& rule,
                        const std::vector<std::pair<int32_t, int64_t>>& weights, int32_t reserves, std::string& step) {
  const int32_t radius = static_cast<int32_t>(std::trunc(theatre.LandRatio)) + TAIEngine::ReceiveRadiusAdd;
  TAgendaKindSet reserveKind;
  reserveKind.Include(rule.Kind);
  TRandomBag bag;
  for (int32_t round = 0; round < TAIEngine::ReceiveRounds && reserves > 0; ++round) {
    SplitsFillBag(bag, weights);
    while (bag.Count() > 0 && reserves > 0) {
      const int32_t uid = bag.Pick(true, true);
      TGroup* receiver = faction.GetGroupByUID(uid, true);
      if (!receiver) continue;
      step = "Pick " + SplitsContext(*receiver);
      TGroup* reserve = nullptr;
      if (TRegion* destination = faction.Regions->Fetch(receiver->EndSubSpace, true))
        reserve = engine.PickGroup(faction, receiver, *destination, radius, LandKind, SplitsReserveMaxLock,
                                   {rule.Kind}, rule.PickFlags, nullptr);
      if (!reserve)
        if (TRegion* here = faction.Regions->Fetch(receiver->StartSubSpace, true))
          reserve = engine.PickGroup(faction, receiver, *here, radius, LandKind, SplitsReserveMaxLock, {rule.Kind},
                                     rule.PickFlags, nullptr);
      if (!reserve) continue;
      // A reserve far away in an unsafe region stays where it is rather than cross the danger alone.
      const TRegion* reserveHome = reserve->pStartRegion();
      if (!SplitsNear(reserve->StartSubSpace, receiver->StartSubSpace) && reserveHome && reserveHome->LocalRatio < 1.0)
        continue;
      --reserves;
      TAIEngine::AgendasOf(*reserve).DeleteKinds(reserveKind);
      TAIADesc desc;
      ResetAIADesc(desc);
      desc.OwnerGroupUID = reserve->UID;
      desc.Kind = agMergeSlave;
      desc.BaseValue = receiver->GetPower();
      desc.TargetRegionUID = receiver->StartSubSpace;
      desc.Fitness = 100;
      desc.Lock = rule.MergeLock;
      desc.StartTurn = SplitsTurn(engine);
      desc.EndTurn = desc.StartTurn + 2;
      desc.TargetFactionUID = receiver->FactionUID;
      const TUnit* unit = receiver->PickUnitForDamage();
      desc.TargetUnitUID = unit ? unit->UID : -1;
      SplitsAddMoveOrders(*reserve, desc);
      TAIEngine::AgendasOf(*reserve).AddFromDesc(desc);
      AILog({rule.Sent, TAIEngine::DescribeForAI(*reserve), "moving toward", TAIEngine::DescribeForAI(*receiver)});
    }
  }
}

// The reserve agendas nobody took disappear, one line each, so that no stack carries one into the agenda choice.
void SplitsClearReserves(TFaction& faction, const TArea& theatre, const SplitsReceiveRule& rule, bool skipLocked) {
  for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
    TGroup* stack = faction.GetGroup(i);
    if (!stack || !stack->Agendas || !SplitsInLandRegion(*stack) || stack->GetKind() != LandKind ||
        !SplitsInTheatre(*stack, theatre))
      continue;
    if (skipLocked && stack->IsLocked(true, 0)) continue;
    TAIAgendas& agendas = *stack->Agendas;
    for (int32_t a = agendas.Count() - 1; a >= 0; --a) {
      if (agendas.Get(a)->Kind != rule.Kind) continue;
      agendas.Delete(a);
      AILog({rule.ReserveTag, TAIEngine::DescribeForAI(*stack), rule.Removed});
    }
  }
}

}  // namespace

bool TAIEngine::ReceiveArties(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || FullPeace) return true;
  const SplitsReceiveRule rule{"Ended Receive Arties",   "_RCA_ Arty",   "_RCA_ Artillery",
                               "had one RCA agenda removed.", agReserveArty, pgcClassUnits | pgcTravelToTarget,
                               SplitsReserveLock};
  std::string step = "Init";
  AILog({" "});
  AILog({"Evaluating Receive Arties (_RCA_)"});
  const int32_t reserves = SplitsCountReserves(faction, theatre, rule, nullptr);
  AILog({"_RCA_ Artilleries found: ", reserves, "in core Area"});
  if (reserves == 0) {
    AILog({rule.Ended});
    return true;
  }
  try {
    TRegionCmns* commons = SplitsCommons(*this);
    std::vector<std::pair<int32_t, int64_t>> weights;
    TAgendaKindSet kinds;
    for (int32_t k : {agAttack, agDefend, agInterceptMaster, agGarrison, agKeepPosition, agWaitForEmbarkment})
      kinds.Include(k);
    for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack) continue;
      step = "Select " + SplitsContext(*stack);
      if (!SplitsInLandRegion(*stack) || stack->GetKind() != LandKind || !SplitsInTheatre(*stack, theatre) ||
          stack->IsLocked(true, 0))
        continue;
      if (stack->CountCombatUnits(false) == 0 && !stack->IsHQStack()) continue;
      const TAIAgenda* best = stack->Agendas ? stack->Agendas->GetBestOfKinds(kinds) : nullptr;
      if (!best) continue;
      int32_t percent = ArtyBaseWeight;
      if (best->Kind == agAttack) {
        if (commons && commons->GetEnemyFortLevel(faction.UID, best->TargetRegionUID) >= 1)
          percent = ArtyAttackFortWeight;
      } else if (best->Kind == agInterceptMaster) {
        percent = ArtyInterceptWeight;
      } else {
        const bool valued = commons && commons->GetRegionAIValue(&faction, best->TargetRegionUID, false) > 0;
        if (valued || (!stack->IsMoving() && stack->Entrenchment >= ArtyEntrenched)) percent = ArtyHoldWeight;
      }
      weights.emplace_back(stack->UID, static_cast<int64_t>(stack->GetPower()) * percent / 100);
    }
    SplitsSendReserves(*this, faction, theatre, rule, weights, reserves, step);
    step = "Finalize";
    SplitsClearReserves(faction, theatre, rule, false);
  } catch (const std::exception& e) {
    // Logged under this phase's own name, so that a failure is not taken for the supply phase's.
    WriteLog({"TAIEngine.ReceiveArties", "Exception caught:", e.what(), step}, LogError);
    return false;
  }
  AILog({rule.Ended});
  return true;
}

bool TAIEngine::ReceiveSupplies(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0) return true;
  const SplitsReceiveRule rule{"Ended Receive Supplies", "_RCS_ Supply", "_RCS_ Resupplying:",
                               "had one RCS agenda removed.", agReserveSupply, pgcSupplyUnits | pgcTravelToTarget,
                               SplitsReserveMaxLock};
  std::string step = "Init";
  AILog({" "});
  AILog({"Evaluating Receive Supplies (_RCS_)"});
  std::vector<TGroup*> found;
  const int32_t reserves = SplitsCountReserves(faction, theatre, rule, &found);
  AILog({"_RCS_ Supplies found: ", reserves, "in core Area"});
  if (reserves == 0) {
    AILog({rule.Ended});
    return true;
  }
  try {
    // A reserve that has run dry refills itself first, where a safe supply region is near.
    step = "Dry";
    TAgendaKindSet reserveKind;
    reserveKind.Include(rule.Kind);
    const int32_t stdDistance = faction.AIGuide.Params[TAIFactionGuide::aiCLR_StdDistance];
    for (TGroup* reserve : found) {
      if (reserve->GetSupplyPercent(0) > DrySupplyPercent) continue;
      const TRegion* home = reserve->pStartRegion();
      if (!home || home->LocalRatio < 1.0) continue;
      const TRegion* nearSupply = PickRegionAround(*this, faction, reserve->StartSubSpace, stdDistance, reserve,
                                                   rpcSupply | rpcTravel, nullptr);
      if (!nearSupply || nearSupply->LocalRatio < 1.0) continue;
      const TRegion* target = PickRegionAround(*this, faction, reserve->StartSubSpace, DryResupplyRadius, reserve,
                                               rpcSupply | rpcTravel, nullptr);
      if (!target || target->LocalRatio < 1.0) continue;
      AgendasOf(*reserve).DeleteKinds(reserveKind);
      TAIADesc desc;
      ResetAIADesc(desc);
      desc.OwnerGroupUID = reserve->UID;
      desc.Kind = agResupply;
      desc.BaseValue = 100;
      desc.TargetRegionUID = target->UID;
      desc.Fitness = 100;
      desc.Lock = SplitsReserveMaxLock;
      desc.StartTurn = SplitsTurn(*this);
      desc.EndTurn = desc.StartTurn + 2;
      SplitsAddMoveOrders(*reserve, desc);
      AgendasOf(*reserve).AddFromDesc(desc);
      AILog({"_RCS_ Receive Supplies", reserve->GetName(), "is depleted and will instead resupply, in region",
             target->GetName()});
    }
    std::vector<std::pair<int32_t, int64_t>> weights;
    for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack) continue;
      step = "Select " + SplitsContext(*stack);
      if (!SplitsInLandRegion(*stack) || stack->GetKind() != LandKind || !SplitsInTheatre(*stack, theatre) ||
          stack->IsLocked(true, 0))
        continue;
      int64_t h = 100;
      const double days0 = stack->GetSupplyDaysLeft(0) * 100;
      if (days0 <= LowSupplyDays1)
        h = 100 + SupplyNeedBonus0a;
      else if (days0 <= LowSupplyDays2)
        h = 100 + SupplyNeedBonus0b;
      const double days1 = stack->GetSupplyDaysLeft(1) * 100;
      if (days1 <= LowSupplyDays1)
        h += SupplyNeedBonus1a;
      else if (days1 <= LowSupplyDays2)
        h += SupplyNeedBonus1b;
      int32_t troops = 0;
      for (int32_t u = 0; u < stack->Count(); ++u)
        if (!stack->GetUnit(u)->IsLeaderOnly()) ++troops;
      if (troops >= ldrCommandMaximaRank1 && stack->CountSupplyUnits() == 0) h += SupplyNeedNoCarrier;
      weights.emplace_back(stack->UID, h * stack->GetPower() / 100);
    }
    SplitsSendReserves(*this, faction, theatre, rule, weights, reserves, step);
    step = "Finalize";
    SplitsClearReserves(faction, theatre, rule, true);
  } catch (const std::exception& e) {
    // Logged under this phase's own name, so that a failure is not taken for the artillery phase's.
    WriteLog({"TAIEngine.ReceiveSupplies", "Exception caught:", e.what()}, LogError);
    return false;
  }
  AILog({rule.Ended});
  return true;
}

}  // namespace tolk
