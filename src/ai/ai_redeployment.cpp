// Strategic redeployment for the computer opponent: the units a theatre's key regions can spare become candidates,
// and candidates are sent at once to the headquarters regions that can use them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Both phases time themselves in this one slot, so each stops it again on the normal and on the
// exception way out.
constexpr int32_t RedeployTimerSlot = 5;
constexpr int32_t RedeployCommonsRefresh = 16;
constexpr int32_t RedeploySupplyFamily = 72;
constexpr int32_t RedeploySupplyClass = 5;
constexpr int32_t RedeployMode = 2;  // the transport mode, the only one these phases work in
constexpr char RedeployExploreParty[] = "*ExploreParty*";

// Null when the engine has no game or the game has no region commons; callers test for it before
// use.
TRegionCmns* RedeployCommons(const TAIEngine& engine) {
  return engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr;
}

// With rulColonialMode at 0, or without region commons, no region counts as colonial and the
// colonial branches of both phases fall away.
bool RedeployIsColonial(const TAIEngine& engine, int32_t regionUID) {
  const TRegionCmns* commons = RedeployCommons(engine);
  return rulColonialMode >= 1 && commons && commons->IsUncolonized(regionUID);
}

bool RedeployHoldsSupply(const TUnit& unit) { return unit.CountFamily(RedeploySupplyFamily) > 0; }

// One failed threshold is enough: a unit at 30 in the first strength count but 35 in the second is
// worn, whatever its cohesion.
bool RedeployIsWorn(const TUnit& unit) {
  return unit.GetStrengthPct(true) < 25 || unit.GetStrengthPct(false) < 40 || unit.GetAvgCohesionPct() < 25;
}

// The counter of the stack's commanding leader's rank: rank 1, rank 2, all others.
int32_t RedeployRankSlot(const TGroup& stack) {
  const TSubUnit* leader = stack.GetLeader();
  // A stack without a leader is treated as rank 3 and so shares the third counter.
  const int32_t rank = leader ? leader->GetLeaderRank() : 3;
  return rank == 1 ? 0 : rank == 2 ? 1 : 2;
}

// One marked unit marks the whole stack; -1 means the unit carries no origin region from an
// earlier redeployment.
bool RedeployMarked(const TGroup& stack) {
  for (int32_t u = 0; u < stack.Count(); ++u)
    if (stack.GetUnit(u)->RedeployFrom != -1) return true;
  return false;
}

// Under the default rounding mode halves go to the even number: 2500 microseconds give 2, 3500
// give 4.
int64_t RedeployMs(int64_t micros) { return static_cast<int64_t>(std::nearbyint(micros / 1000.0)); }

}  // namespace

// Mode 1 asks for an unmarked stack, a free place under the limit and the faction's consent; mode
// 2 asks for the consent alone; other modes refuse.
bool TAIEngine::CanStratRedeploy(TGroup& stack, int32_t regionUID) {
  TFaction* faction = stack.GetFaction();
  if (!faction) return false;
  if (rulStratRedeploy == 1) {
    if (RedeployMarked(stack)) return false;
    // Each rank slot is held against the same limit: with a limit of 3, a slot already at 3
    // refuses, and the faction is then not asked at all.
    return RedeployCounters[static_cast<size_t>(RedeployRankSlot(stack))] < faction->GetStratRedeployLimit() &&
           faction->StratRedeploy(stack, regionUID);
  }
  if (rulStratRedeploy == RedeployMode) return faction->StratRedeploy(stack, regionUID);
  return false;
}

// Makes the move without asking CanStratRedeploy, so the caller has to ask first. A stack without
// a faction, an unknown region or another mode leaves everything as it was.
void TAIEngine::StratRedeployToRegion(TGroup& stack, int32_t regionUID) {
  TFaction* faction = stack.GetFaction();
  if (!faction) return;
  TRegion* target = faction->Regions->Fetch(regionUID, true);
  if (!target) return;
  if (rulStratRedeploy == 1) {
    if (RedeployMarked(stack)) return;
    // Read before the move, because the marks and the refresh below both need the region the stack
    // leaves.
    const int32_t from = stack.StartSubSpace;
    for (int32_t u = 0; u < stack.Count(); ++u) stack.GetUnit(u)->RedeployFrom = from;
    ++RedeployCounters[static_cast<size_t>(RedeployRankSlot(stack))];
    target->MoveGroupInto(&stack, true);
    if (TRegionCmns* commons = RedeployCommons(*this)) {
      // One region has lost the stack and the other has gained it, so the shared data of both is
      // brought up to date.
      commons->Update(from, RedeployCommonsRefresh);
      commons->Update(regionUID, RedeployCommonsRefresh);
    }
  } else if (rulStratRedeploy == RedeployMode) {
    // Mode 2 sets no marks and raises no counter, so neither holds back a later move.
    target->MoveGroupInto(&stack, true);
  }
}

// Marks and counts as mode 1 does, but without looking at the mode. The region is fetched before
// the first mark, so a failed lookup leaves the stack unmarked and uncounted.
void TAIEngine::StratRedeployIntoGroup(TGroup& stack, TGroup& target) {
  if (RedeployMarked(stack)) return;
  TFaction* faction = stack.GetFaction();
  TRegion* region = faction ? faction->Regions->Fetch(target.StartSubSpace, true) : nullptr;
  if (!region) return;
  for (int32_t u = 0; u < stack.Count(); ++u) stack.GetUnit(u)->RedeployFrom = stack.StartSubSpace;
  ++RedeployCounters[static_cast<size_t>(RedeployRankSlot(stack))];
  // The stack is first brought into the target's region and only then merged, so the two meet in
  // one place.
  region->MoveGroupInto(&stack, true);
  TGroup* moved = &stack;
  target.AddGroup(moved, true, false);
}

// Weighs the units of agenda-free stacks in the key regions and draws some into the candidate
// list, from which ExecStratRedeployment takes them. It adds to that list without clearing it. A
// theatre with nothing to do returns true; only a caught exception returns false.
bool TAIEngine::PrepStratRedeployment(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || !theatre.IsLandArea() || rulStratRedeploy != RedeployMode) return true;
  AILog({" "});
  AILog({"Evaluating Prepare Strategic Redeployment (_PSR_)", theatre.UID, theatre.Name});
  StartTimer(RedeployTimerSlot);
  try {
    std::vector<int32_t> regions;
    // The three may coincide or be unset: 12, 12 and -1 leave just region 12, so no region's units
    // are weighed twice.
    for (int32_t uid : {theatre.HQRegion, theatre.MaxValueRegion, theatre.MaxPickRegion})
      if (uid >= 0 && std::find(regions.begin(), regions.end(), uid) == regions.end()) regions.push_back(uid);
    TRandomBag bag;
    TCodeSet supplyClass;
    supplyClass.set(RedeploySupplyClass);
    for (int32_t uid : regions) {
      TRegion* x = faction.Regions->Fetch(uid, true);
      if (!x) continue;
      // A threatened region offers no unit for its power alone, but the special reasons below
      // still apply to it.
      const bool threatened = x->LocalRatio < SRSafeRatio;
      const bool colonial = RedeployIsColonial(*this, uid);
      const std::vector<TGroup*> present = x->Groups;
      for (TGroup* stack : present) {
        if (!stack || (stack->Agendas && stack->Agendas->Count() > 0)) continue;
        const bool land = stack->GetKind() == LandKind;
        const int32_t surplus = stack->GetLeadersCommandSurplus();
        const bool manySupply = stack->CountUnitsOfClasses(supplyClass, false) > 3;
        for (int32_t u = 0; u < stack->Count(); ++u) {
          TUnit& unit = *stack->GetUnit(u);
          const TSubUnit* leader = unit.GetLeader();
          const int32_t rank = unit.GetLeaderRank();
          // The reasons from here on are separate tests, not alternatives, so several may put the
          // same unit forward.
          if (unit.IsLeaderOnly() && leader) {
            if (land && leader->IsNavalLeader() && !leader->IsLandLeader()) bag.Add(unit.UID, false, SRWeightStandard);
            // A leader is spare only when the stack's surplus reaches SRLeaderSurplus times the
            // command maximum of that leader's own rank.
            if (rank == 1 && surplus >= SRLeaderSurplus * ldrCommandMaximaRank1) bag.Add(unit.UID, false, SRWeightLeader1);
            if (rank == 2 && surplus >= SRLeaderSurplus * ldrCommandMaximaRank2) bag.Add(unit.UID, false, SRWeightLeader2);
            if (rank == 3 && surplus >= SRLeaderSurplus * ldrCommandMaximaRank3) bag.Add(unit.UID, false, SRWeightLeader3);
          }
          // Rank 1 leaders and exploring units are offered from places that are not colonial; the
          // execution step in turn refuses to take such leaders and units to a headquarters that
          // is not colonial.
          if (rulColonialMode > 1 && !colonial) {
            if (rank == 1) bag.Add(unit.UID, false, SRWeightColonial);
            if (unit.HasAttribute(RedeployExploreParty)) bag.Add(unit.UID, false, SRWeightColonial);
          }
          const bool supply = RedeployHoldsSupply(unit);
          if (manySupply && supply) bag.Add(unit.UID, false, SRWeightStandard);
          if (colonial && supply) {
            if (unit.GetSupplyPct(0) < 25) bag.Add(unit.UID, false, SRWeightStandard);
            if (unit.GetSupplyPct(1) < 10) bag.Add(unit.UID, false, SRWeightStandard);
          }
          if (colonial && RedeployIsWorn(unit)) bag.Add(unit.UID, false, SRWeightStandard);
          if (colonial && unit.GetSupplyPct(0) < 15) bag.Add(unit.UID, false, SRWeightStandard);
          if (!threatened) {
            const int32_t power = unit.GetPower();
            if (unit.GetKind() == NavalKind) {
              bag.Add(unit.UID, true, power - 100);
            } else if (theatre.OppLandCoreValue <= 0) {
              // Without enemy land value in the theatre every unit is spare: the share kept back, 100 / o, is 0 in
              // the limit, so the unit gets its whole power rather than a division by zero.
              bag.Add(unit.UID, true, power);
            } else {
              // The ratio of own to enemy land value once the unit is gone. Own 1000, enemy 300
              // and power 100 give 3.0, so 33 is kept back and the weight is 67. Below 1.5 the
              // unit is not offered for its power.
              const double o = static_cast<double>(theatre.OwnLandCoreValue - power) / theatre.OppLandCoreValue;
              if (o >= 1.5) bag.Add(unit.UID, true, power - std::nearbyint(100.0 / o));
            }
          }
        }
      }
    }
    // A draw whose unit cannot be found still uses up one of the SRMaxCandidates turns.
    for (int32_t n = 0; n < SRMaxCandidates && bag.Count() > 0; ++n) {
      const int32_t uid = bag.Pick(true, true);
      TUnit* unit = faction.GetUnitByUID(uid, true);
      if (!unit) continue;
      RedeployCandidates().Add(uid);
      const TGroup* stack = unit->GetParentGroup();
      const int32_t regionUID = stack ? stack->StartSubSpace : -1;
      AILog({"_PSR_", theatre.UID, theatre.Name, unit->UID, unit->GetName(), "is candidate for SR in", regionUID,
             stack ? stack->GetStartRegionName() : std::string()});
    }
  } catch (const std::exception& e) {
    StopTimer(RedeployTimerSlot, "", false);
    WriteLog({"TAIEngine.PrepStratRedeployment", "Exception caught:", e.what()}, LogError);
    return false;
  }
  AILog({"Ended Prepare Strategic Redeployment", RedeployMs(StopTimer(RedeployTimerSlot, "", false)), "ms"});
  return true;
}

// Draws candidates at random and tests each against the theatre's headquarters region. A moved
// unit leaves the list, while a refused one stays on it and can be drawn again, here or for
// another theatre.
bool TAIEngine::ExecStratRedeployment(TFaction& faction, TArea& theatre) {
  if (!theatre.IsLandArea() || rulStratRedeploy != RedeployMode || theatre.HQRegion < 0) return true;
  TRegion* h = faction.Regions->Fetch(theatre.HQRegion, true);
  if (!h || !h->HasStructures() || RedeployCandidates().Count() == 0) return true;
  AILog({" "});
  AILog({"Evaluating Execute Strategic Redeployment (_ESR_)", theatre.UID, theatre.Name});
  StartTimer(RedeployTimerSlot);
  try {
    const TRegionCmns* commons = RedeployCommons(*this);
    const TRegionCmn* common = commons ? commons->Get(h->UID) : nullptr;
    // A missing record reads as empty stocks.
    const int32_t supplyStock = common ? common->SupplyStock : 0;
    const int32_t ammoStock = common ? common->AmmoStock : 0;
    const bool threatened = h->LocalRatio < SRSafeRatio;
    const bool colonial = RedeployIsColonial(*this, h->UID);
    const TArea* destination = faction.GetTheaterOfRegion(h->UID);
    TCodeSet supplyClass;
    supplyClass.set(RedeploySupplyClass);
    int32_t moved = 0;
    // The bound shrinks with each move: of 10 candidates, five draws that all succeed leave 5 on
    // the list and end the loop. Refused draws count too, so the loop ends even if nothing can
    // move.
    for (int32_t draws = 0; moved < SRMaxCandidates && draws < RedeployCandidates().Count(); ++draws) {
      const int32_t index = Random(RedeployCandidates().Count());
      const int32_t uid = RedeployCandidates().Get(index);
      TUnit* unit = faction.GetUnitByUID(uid, true);
      TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
      if (!stack) continue;
      const int32_t fromUID = stack->StartSubSpace;
      const std::string fromName = stack->GetStartRegionName();
      const TArea* source = faction.GetTheaterOfRegion(fromUID);
      const bool naval = unit->GetKind() == NavalKind;
      if (fromUID == h->UID) continue;
      if (naval && !h->GetHarbor()) continue;
      // The question is put for the whole stack, even when only one of its units would leave.
      if (!CanStratRedeploy(*stack, h->UID)) continue;
      // Merges the whole stack when the leader is alone in it, so that no empty stack stays
      // behind, and otherwise moves just the leader. The stack may be gone afterwards, so callers
      // go straight on to the next draw.
      auto takeLeader = [&](TGroup& into) {
        AILog({"_ESR_", "Leader SR", unit->UID, unit->GetName(), "from", fromUID, fromName, "to", h->UID,
               h->GetName()});
        if (stack->Count() < 2) {
          TGroup* whole = stack;
          into.AddGroup(whole, true, false);
        } else {
          into.AddUnit(unit, 4);
        }
        RedeployCandidates().RemoveValue(uid);
        ++moved;
      };
      const TSubUnit* leader = unit->IsLeaderOnly() ? unit->GetLeader() : nullptr;
      if (leader && leader->IsNavalLeader()) {
        // The more naval power the region holds, the likelier the leader is wanted: a power of 40
        // passes on a roll of 40 or less.
        if (h->GetPowerOfKind(NavalKind) < Dice(100)) continue;
        TGroup* over = nullptr;
        for (TGroup* g : h->Groups)
          if (g && g != stack && g->GetKind() == NavalKind && g->IsOverCommanded()) {
            over = g;
            break;
          }
        if (over) {
          takeLeader(*over);
          continue;
        }
      }
      if (leader && leader->IsLandLeader()) {
        if (!(rulColonialMode > 1 && unit->GetLeaderRank() == 1 && !colonial)) {
          TGroup* short_ = nullptr;
          for (TGroup* g : h->Groups)
            if (g && g != stack && g->GetKind() == LandKind && g->GetCommandBalance() < 0 &&
                -static_cast<int64_t>(g->GetCommandBalance()) * 2 >= leader->GetCommand()) {
              short_ = g;
              break;
            }
          if (short_) {
            takeLeader(*short_);
            continue;
          }
        }
      }
      // A leader for whom no stack was found goes no further and remains a candidate.
      if (unit->IsLeaderOnly()) continue;
      if (rulColonialMode > 1 && unit->HasAttribute(RedeployExploreParty) && !colonial) continue;
      const bool supply = RedeployHoldsSupply(*unit);
      if (h->CountUnitsOfClasses(supplyClass) > 3 && supply) continue;
      // A supply unit that is running low is not sent where the matching stock is short too, since
      // it could not be refilled there.
      if (supply && ((supplyStock < SRMinSupplyStock && unit->GetSupplyPct(0) < 25) ||
                     (ammoStock < SRMinAmmoStock && unit->GetSupplyPct(1) < 10)))
        continue;
      const bool worn = unit->GetSupplyPct(0) < 15 || RedeployIsWorn(*unit);
      // A worn unit needs a place to recover: calm, not colonial, with a cityscape structure and
      // enough supply in stock.
      if (worn && (threatened || colonial || !h->GetCityScapeStruc() || supplyStock < SRMinSupplyStock)) continue;
      const TUnitDef* def = unit->GetUnitDef();
      const int32_t affinity = def ? def->AIColAffinity : 100;
      // An affinity above 50 passes without a roll; one of 30 passes on a roll of 30 or less.
      if (colonial && affinity <= 50 && affinity < Dice(100)) continue;
      // A unit of affinity 100 bound for a region that is not colonial faces the tests below only
      // on a roll above 75; all others face them each time.
      if (colonial || affinity != 100 || Dice(100) > 75) {
        const int32_t power = unit->GetPower();
        // A threatened headquarters wants strong combat units: a power of 60 passes when the roll
        // is 35 or less.
        if (threatened && unit->IsCombatUnit() && power < Dice(50) + 25) continue;
        // The cap rises as the region's ratio falls: half a point below SRCalmBase allows a power
        // of half of SRCalmPowerStep.
        if (!threatened && power > (SRCalmBase - h->LocalRatio) * SRCalmPowerStep) continue;
        if (colonial && !threatened && h->LocalRatio >= SRRichRatio && h->GetPowerOfKind(LandKind) >= 300) continue;
        // A unit in good order stays in a theatre that is both worth more and weaker than the one it would join;
        // a region outside every theatre gives no comparison, and the rule is skipped.
        if (source && destination && unit->GetStrengthPct(true) > 25 && unit->GetAvgCohesionPct() > 25 &&
            unit->GetSupplyPct(0) > 15 && destination->StratValueOwn < source->StratValueOwn) {
          const bool landStack = stack->GetKind() == LandKind;
          const int32_t sourcePower = landStack ? source->OwnPowLand : source->OwnPowNav;
          const int32_t destinationPower = landStack ? destination->OwnPowLand : destination->OwnPowNav;
          if (sourcePower < destinationPower) continue;
        }
      }
      // A lone unit takes its stack along; a unit with companions gets a new stack at the
      // headquarters, so that the others stay where they are.
      if (stack->Count() < 2) {
        AILog({"_ESR_", "Unit SR as group", unit->UID, unit->GetName(), "from", fromUID, fromName, "to", h->UID,
               h->GetName()});
        StratRedeployToRegion(*stack, h->UID);
      } else {
        AILog({"_ESR_", "Unit SR", unit->UID, unit->GetName(), "from", fromUID, fromName, "to", h->UID,
               h->GetName()});
        const bool land = stack->GetKind() == LandKind;
        TGroup* created = faction.CreateGroup(h, -2, 1, land && h->GetCityScapeStruc(), 0, stack->GetKind(),
                                              std::string(GeneratedNameRequest));
        // Without a new stack the unit stays where it is and remains a candidate.
        if (!created) continue;
        created->AddUnit(unit, 4);
        created->UpdateName();
      }
      RedeployCandidates().RemoveValue(uid);
      ++moved;
    }
  } catch (const std::exception& e) {
    // Moves made before the exception stand; only the rest of the draws is given up.
    StopTimer(RedeployTimerSlot, "", false);
    WriteLog({"TAIEngine.ExecStratRedeployment", "Exception caught:", e.what()}, LogError);
    return false;
  }
  AILog({"Ended Execute Strategic Redeployment", RedeployMs(StopTimer(RedeployTimerSlot, "", false)), "ms"});
  return true;
}

}  // namespace tolk
