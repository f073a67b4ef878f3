// The computer opponent's fleets put in order before they get missions: troops landed from mixed stacks in
// harbours, small fleets merged and mixed ones split by the waters they sail, transports, damaged ships and
// oversized fleets split off; and the naval superiority test the fleet phases share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/int_lists.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// These codes are compared with TModel::Family in FleetIsLightWarship, which stands -1 for an
// element without a model, so no code here may be -1.
constexpr int32_t FleetLightWarshipFamily = 93;
constexpr int32_t FleetLightCoastalFamily = 97;
constexpr int32_t FleetLeaderFamily = 0;
constexpr int32_t FleetNavalLeadKind = 2;
constexpr int32_t FleetSplitLandChannel = 3;
constexpr std::string_view FleetCommerceShipTag = "*CommerceShip*";

bool FleetIsUnlocked(const TGroup& stack) { return !stack.IsLocked(true, 0); }
bool FleetIsNaval(const TGroup& stack) { return stack.GetKind() == NavalKind; }

// A stack may have no agenda list at all, and it then counts as holding none of the kinds.
bool FleetHoldsAgendaOf(const TGroup& stack, const TAgendaKindSet& kinds) {
  return stack.Agendas && stack.Agendas->GetBestOfKinds(kinds) != nullptr;
}

bool FleetHoldsAmphibiousAgenda(const TGroup& stack) {
  return FleetHoldsAgendaOf(stack, TAgendaKindSet{agPrepAmphibious, agAmphibOperation});
}

bool FleetHoldsCallingAgenda(const TGroup& stack) {
  return FleetHoldsAgendaOf(stack, TAgendaKindSet{agNavalCalling});
}

// The wider set that a keeper may hold when a calling fleet wants to join it: an amphibious fleet
// may take in a calling one, while the narrower test above stops an amphibious fleet from joining
// a merely calling one.
bool FleetHoldsCallingOrAmphibiousAgenda(const TGroup& stack) {
  return FleetHoldsAgendaOf(stack, TAgendaKindSet{agNavalCalling, agPrepAmphibious, agAmphibOperation});
}

// Light warships, or light warships under one leader element.
bool FleetIsLightWarship(const TUnit& unit) {
  int32_t light = 0, leaders = 0;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    const TModel* model = unit.GetSubUnit(i)->GetModel();
    // An element without a model gets -1 and not 0, because 0 is the leader family and would let
    // the unknown element pass as the one permitted leader.
    const int32_t family = model ? model->Family : -1;
    if (family == FleetLightWarshipFamily || family == FleetLightCoastalFamily)
      ++light;
    else if (family == FleetLeaderFamily)
      ++leaders;
  }
  // This also turns away an empty unit, for which zero light ships would otherwise equal a count
  // of zero and answer yes.
  if (light == 0) return false;
  // Three light ships and a leader pass, since 3 equals 4 - 1 with one leader. Three light ships
  // and one element of another family fail, since no leader was counted.
  return light == unit.Count() || (unit.Count() > 1 && light == unit.Count() - 1 && leaders == 1);
}

bool FleetCarriesCargo(const TUnit& unit) {
  // Either sign is enough: a merchant ship counts by its tag even when its ability total is 0.
  // SplitSurplusTransports does not use this test and asks for the ability total alone.
  return unit.GetAbilityTotal() >= 1 || unit.HasAttribute(FleetCommerceShipTag);
}

bool FleetLeadsFleets(const TUnit& unit) {
  const TSubUnit* leader = unit.HasLeader() ? unit.GetLeader() : nullptr;
  return leader && leader->CanLeadKind(FleetNavalLeadKind);
}

// The stacks present, from the last to the first: the order in which every stage takes them.
std::vector<TGroup*> FleetStacksFromLast(const TRegion& region) {
  // The result is a copy of the list, so a stage can create, merge or remove stacks while it
  // walks. The pointers are good only as long as their stacks live, which is why each stage takes
  // a new copy.
  return std::vector<TGroup*>(region.Groups.rbegin(), region.Groups.rend());
}

std::string FleetUnitContext(std::string_view step, TUnit& unit) {
  return std::string(step) + " " + std::to_string(unit.UID) + " " + unit.GetName();
}

TArea* FleetTheatre(const TFaction& faction, const TRegion& region) { return faction.GetTheaterOfRegion(region.UID); }

}  // namespace

// The half is an integer division, so a command maximum of 21 gives 10, and FleetSizeFloor holds
// the limit up when the maximum is small. Merging and the splitting of combat fleets share this
// limit, so that both agree on what is too big.
int32_t TAIEngine::FleetSizeLimit() { return std::max(ldrCommandMaximaRank3 / 2, FleetSizeFloor); }

// The new fleet is made only when its first unit comes, and the caller keeps the pointer between
// calls. A caller can therefore tell from a null pointer that nothing was moved, and a true result
// means that this unit joined.
bool TAIEngine::MoveIntoNewFleet(TFaction& faction, TGroup& source, TGroup*& created, TUnit& unit) {
  const bool fresh = created == nullptr;
  if (fresh) {
    // The new stack takes over the source's region, posture, place in a structure and
    // entrenchment, so that splitting a docked fleet leaves both parts docked. Its kind is always
    // naval.
    created = faction.CreateGroup(source.pStartRegion(), -2, source.Posture, source.InStructure != 0,
                                  source.Entrenchment, NavalKind, std::string(GeneratedNameRequest));
    if (!created) return false;
  }
  if (created->AddUnit(&unit, 4)) return true;
  // Only a stack made in this very call is removed again, because it is still empty. One from an
  // earlier call already holds units and must stay. Clearing the pointer keeps the caller from
  // naming or logging a removed stack.
  if (fresh) {
    faction.KillGroup(created, false);
    created = nullptr;
  }
  return false;
}

bool TAIEngine::ManageFleetsComposition(TFaction& faction) {
  const TPhaseLines lines{"TAIEngine.ManageFleetsComposition", "Evaluating ManageFleetsComposition (_MFC_)",
                          "Ended ManageFleetsComposition", false, true};
  return RunPhase(lines, [&] {
    // The stages below use RegionDefs without a test of their own in several places, so this check
    // has to come before all of them.
    if (!faction.Regions || !RegionDefs) return true;
    // Each stage walks the region records afresh: a record's stacks change under the stage before.
    const auto eachRegion = [&](const auto& stage) {
      // The count is read again at each step and empty slots are passed over. One stage finishes
      // all regions before the next begins.
      for (int32_t i = 0; i < faction.Regions->Count(); ++i)
        if (TRegion* region = faction.Regions->Get(i)) stage(*region);
    };
    PhaseContext = "Homegeneous Split";
    // Merging comes first, so that the later stages split the fleets that result from it. Run
    // after them, it could join again what they had just parted.
    eachRegion([&](TRegion& region) { RegroupFleetsInRegion(faction, region); });
    PhaseContext = "Cancelling linked moves at sea";
    eachRegion([&](TRegion& region) { CancelLinkedMovesAtSea(region); });
    PhaseContext = "Refining Split: Transports from Combats Fleets";
    // A setting other than 0 keeps transports and warships together, so it switches off this stage
    // and the one for surplus transports, but not the stages for damaged ships and oversized
    // combat fleets.
    if (aiCMN_NavComboTransports == 0)
      eachRegion([&](TRegion& region) { SplitTransportsFromCombatFleets(faction, region); });
    PhaseContext = "Split damaged";
    eachRegion([&](TRegion& region) { SplitDamagedShips(faction, region); });
    PhaseContext = "Split too big transport fleets";
    if (aiCMN_NavComboTransports == 0) eachRegion([&](TRegion& region) { SplitSurplusTransports(faction, region); });
    PhaseContext = "Split too big combat fleets";
    // This stage comes last because its size test counts combat units, and the transports, escorts
    // and damaged ships should have left the fleets by then.
    eachRegion([&](TRegion& region) { SplitOversizedCombatFleets(faction, region); });
    return true;
  });
}

void TAIEngine::RegroupFleetsInRegion(TFaction& faction, TRegion& region) {
  const bool docked = region.HasDockedFleet();
  // Fleets are regrouped only where they lie in port or stand in a blockade or convoy box. In
  // other regions they stay as they are.
  if (!docked && !region.IsBlockadeBox() && !region.IsConvoyBox()) return;
  PhaseContext = "Homegeneous Split";

  if (docked) {
    PhaseContext = "SplitLandFromNav";
    // Troops are landed before the fleets are listed, so that the list below is taken from the
    // stacks as they stand afterwards.
    for (TGroup* stack : FleetStacksFromLast(region)) {
      if (!FleetIsUnlocked(*stack)) continue;
      if (TGroup* landed = stack->SplitLandFromNav(FleetSplitLandChannel))
        AILog({"_MFC_", "Disembarking", landed->UID, landed->GetName(), "in region", region.UID, region.GetName()});
    }
  }

  PhaseContext = "Establishing Fleets List";
  const int32_t limit = FleetSizeLimit();
  std::vector<TGroup*> fleets;
  for (TGroup* stack : FleetStacksFromLast(region)) {
    if (!FleetIsNaval(*stack) || !FleetIsUnlocked(*stack)) continue;
    // Worn fleets are kept out of merging by the same threshold at which SplitDamagedShips takes
    // ships out. Without this, a damaged fleet split off in one pass would be merged back in the
    // next.
    if (stack->GetAvgConditionPct(true) <= FleetMinCondition) continue;
    const int32_t size =
        stack->CountCombatUnits(true) + stack->CountSupportUnits(true) - stack->CountLeaderOnlyUnits();
    // A fleet of full size takes no part in merging unless it still has to be split by waters.
    // With a limit of 10, a homogeneous fleet of 12 is left out, a mixed one of 12 is listed, and
    // one of 8 is listed either way.
    if (size < limit || !stack->HasNoMoveType8Or10OrNoMoveType7()) fleets.push_back(stack);
  }

  // One walk from the back: each fleet joins the one before it, so that the fleets that may merge end in one. A
  // refused pair leaves both in place, and the walk still ends.
  PhaseContext = "Homegeneous Split";
  // With fleets A, B and C, C joins B and then B joins A, so A holds all three. If C is refused by
  // B, it stays where it is and is not offered to A, while B can still join A.
  for (int32_t i = static_cast<int32_t>(fleets.size()) - 1; i >= 1 && fleets.size() >= 2; --i) {
    TGroup* joining = fleets[static_cast<size_t>(i)];
    TGroup* keeper = fleets[static_cast<size_t>(i - 1)];
    // The test works in one direction: a fleet bound for a landing may not vanish into one without
    // that task, but a fleet without it may join one that has it.
    if (FleetHoldsAmphibiousAgenda(*joining) && !FleetHoldsAmphibiousAgenda(*keeper)) continue;
    if (FleetHoldsCallingAgenda(*joining) && !FleetHoldsCallingOrAmphibiousAgenda(*keeper)) continue;
    AILog({"_MFC_", "Merging", joining->UID, joining->GetName(), "into", keeper->UID, keeper->GetName()});
    // The joining stack leaves the list before the merge, so that the list keeps no pointer to a
    // stack that has given up its units. The log line is written earlier for the same reason.
    fleets.erase(fleets.begin() + i);
    keeper->AddGroup(joining, true, false);
  }
  if (fleets.empty()) return;

  // The front of the list is where the merges end, and it is the only fleet that is split by
  // waters here.
  TGroup* fleet = fleets.front();
  int32_t ocean = 0, coastal = 0, river = 0;  // adjacent water of terrains 1-2, 13 and 3-4
  RegionDefs->CountAdjWaterByTerrain(region.UID, ocean, coastal, river);
  if (fleet->HasNoMoveType8Or10OrNoMoveType7()) {
    AILog({"_MFC_", "Fleet is homogeneous:", fleet->UID, fleet->GetName()});
    return;
  }
  TGroup* riverine = nullptr;
  // The walk goes from the last unit to the first, so that a departing unit does not shift the
  // ones still to come. A leader can follow only if a ship visited before it has already opened
  // the riverine fleet.
  for (int32_t u = fleet->Count() - 1; u >= 0; --u) {
    TUnit* unit = fleet->GetUnit(u);
    if (!unit) continue;
    PhaseContext = FleetUnitContext("Homegeneous Split", *unit);
    // A leader follows the riverine ships only when they still lack one and the fleet keeps another.
    bool goes = FleetLeadsFleets(*unit) && riverine && !riverine->GetLeader() &&
                fleet->CountLeaderUnits(-1, false) > 1;
    if (!goes) {
      const int32_t moveType = unit->GetMoveType();
      // Shallow-water ships always go, and coastal ones go as soon as one river region adjoins.
      // Ships for all waters go only where rivers prevail: with 1 ocean, 1 coastal and 3 river
      // neighbours they go, since 2 is less than 3, but with 2 river neighbours they stay.
      goes = moveType == mtShallow || (moveType == mtAllWater && ocean + coastal < river) ||
             (moveType == mtCoastalWater && river > 0);
    }
    if (goes) MoveIntoNewFleet(faction, *fleet, riverine, *unit);
  }
  // This walk holds back no last unit, unlike the later splits, so the old fleet can end up empty.
  // It is then removed, and the riverine fleet, which has all the ships, still gets its name.
  if (fleet->Count() == 0) {
    AILog({"_MFC_", "Erroneous logic when rebuilding fleets, in region", region.UID, region.GetName()}, LogError);
    faction.KillGroup(fleet, false);
    if (riverine) riverine->UpdateName();
    return;
  }
  if (!riverine) return;
  riverine->UpdateName();
  AILog({"_MFC_", "New Fleet managed", "Ocean-going:", fleet->UID, fleet->GetName(), fleet->Count(), "Riverine:",
         riverine->UID, riverine->GetName(), riverine->Count()});
}

void TAIEngine::CancelLinkedMovesAtSea(TRegion& region) {
  if (!RegionDefs->IsWaterRegion(region.UID)) return;
  for (TGroup* stack : FleetStacksFromLast(region)) {
    if (stack->GetKind() != LandKind || !FleetIsUnlocked(*stack)) continue;
    // Of the land stacks at sea, only those in the carried-free link state lose their move. Other
    // link states are left alone.
    if (stack->GetLinkState() == lsCarriedFree) stack->CancelMove(false);
  }
}

void TAIEngine::SplitTransportsFromCombatFleets(TFaction& faction, TRegion& region) {
  // A region without stacks has no fleet to split: its theatre, searched over every theatre's regions, is not asked.
  if (region.Groups.empty()) return;
  const TArea* theatre = FleetTheatre(faction, region);
  if (!theatre || theatre->NavCoreRatio < TransportSplitCoreRatio) return;
  constexpr std::string_view step = "Refining Split: Transports from Combats Fleets";
  PhaseContext = step;
  std::vector<TGroup*> fleets;
  for (TGroup* stack : FleetStacksFromLast(region)) {
    if (!FleetIsNaval(*stack) || !FleetIsUnlocked(*stack) || stack->IsMixedDomain()) continue;
    // The pick draws a die: it is made only for a stack that passed the tests before it.
    if (!stack->PickUnitByHits(true, true)) continue;
    // A stack with neither carrying ability nor a merchant ship has nothing to separate from its
    // warships.
    if (stack->GetAbilityTotal() <= 0 && !stack->HasAttribute(FleetCommerceShipTag)) continue;
    if (FleetHoldsAmphibiousAgenda(*stack)) continue;
    fleets.push_back(stack);
  }
  // The list was gathered from last to first, so walking it backwards handles the fleets in the
  // region's own order.
  for (auto it = fleets.rbegin(); it != fleets.rend(); ++it) {
    TGroup& fleet = **it;
    TGroup* transports = nullptr;
    int32_t escorts = 0;
    // The first pass takes the ships that carry cargo. The test on the count leaves at least one
    // unit behind, so the old fleet never has to be removed.
    for (int32_t u = fleet.Count() - 1; u >= 0 && fleet.Count() > 1; --u) {
      TUnit* unit = fleet.GetUnit(u);
      if (!unit) continue;
      PhaseContext = FleetUnitContext(step, *unit);
      if (escorts > FleetEscortLimit) continue;
      const bool light = FleetIsLightWarship(*unit);
      // Light warships that carry cargo are capped at about half of what remains: with 6 units
      // left, one may still go at 3 escorts but not at 4. Other carriers are not held by this cap.
      if (light && escorts > fleet.Count() / 2) continue;
      if (!FleetCarriesCargo(*unit)) continue;
      if (MoveIntoNewFleet(faction, fleet, transports, *unit) && light) ++escorts;
    }
    // The second pass adds light warships as escorts whether they carry cargo or not. The cap
    // shrinks as ships leave: from 8 light units and no escorts yet, the counts run 1 and 7, 2 and
    // 6, 3 and 5, and then 3 is no longer below 5 / 2, so three go if FleetEscortLimit allows it.
    for (int32_t u = fleet.Count() - 1; u >= 0 && fleet.Count() > 1; --u) {
      TUnit* unit = fleet.GetUnit(u);
      if (!unit) continue;
      PhaseContext = FleetUnitContext(step, *unit);
      if (!FleetIsLightWarship(*unit) || escorts >= FleetEscortLimit || escorts >= fleet.Count() / 2) continue;
      if (MoveIntoNewFleet(faction, fleet, transports, *unit)) ++escorts;
    }
    if (!transports) continue;
    transports->UpdateName();
    AILog({"_MFC_", "Transport Fleet created (Segment I):", transports->UID, transports->GetName(),
           transports->Count(), "units", "in region", region.UID, region.GetName(), "from", fleet.UID,
           fleet.GetName()});
  }
}

void TAIEngine::SplitDamagedShips(TFaction& faction, TRegion& region) {
  if (region.Groups.empty()) return;
  const TArea* theatre = FleetTheatre(faction, region);
  // A harbour in the region is enough for damaged ships to be split off at any core ratio. Without
  // one, the theatre must reach DamagedSplitCoreRatio.
  if (!theatre || (theatre->NavCoreRatio < DamagedSplitCoreRatio && !region.GetHarbor())) return;
  constexpr std::string_view step = "Split damaged";
  PhaseContext = step;
  std::vector<TGroup*> fleets;
  for (TGroup* stack : FleetStacksFromLast(region))
    if (FleetIsNaval(*stack) && FleetIsUnlocked(*stack)) fleets.push_back(stack);
  for (auto it = fleets.rbegin(); it != fleets.rend(); ++it) {
    TGroup& fleet = **it;
    TGroup* damaged = nullptr;
    // One unit always stays, so a lone damaged ship is not moved, and in a fleet of nothing but
    // damaged ships the first unit remains in the old stack.
    for (int32_t u = fleet.Count() - 1; u >= 0 && fleet.Count() > 1; --u) {
      TUnit* unit = fleet.GetUnit(u);
      if (!unit) continue;
      PhaseContext = FleetUnitContext(step, *unit);
      if (unit->GetKind() != NavalKind || unit->GetConditionPct(true) > FleetMinCondition) continue;
      // The transports of a stack with troops aboard stay with them.
      if (fleet.IsMixedDomain() && unit->GetAbilityTotal() > 0) continue;
      MoveIntoNewFleet(faction, fleet, damaged, *unit);
    }
    if (!damaged) continue;
    damaged->UpdateName();
    AILog({"_MFC_", "Damaged Fleet created:", damaged->UID, damaged->GetName(), damaged->Count(), "units",
           "in region", region.UID, region.GetName(), "from", fleet.UID, fleet.GetName()});
  }
}

void TAIEngine::SplitSurplusTransports(TFaction& faction, TRegion& region) {
  if (!region.GetHarbor() || !region.HasDockedFleet()) return;
  const TArea* theatre = FleetTheatre(faction, region);
  if (!theatre || theatre->NavCoreRatio < TransportSplitCoreRatio) return;
  constexpr std::string_view step = "Split too big transport fleets";
  PhaseContext = step;
  // The weight of the land forces in the region is the room the fleets here should be able to
  // offer. It is read once and serves as the bar for listing a fleet and for each ship that
  // leaves.
  const int32_t weight = region.GetWeightOfKind(LandKind);
  std::vector<TGroup*> fleets;
  for (TGroup* stack : FleetStacksFromLast(region)) {
    if (!FleetIsNaval(*stack) || !FleetIsUnlocked(*stack)) continue;
    if (stack->GetFreeCapacity() < weight || FleetHoldsAmphibiousAgenda(*stack)) continue;
    fleets.push_back(stack);
  }
  for (TGroup* listed : fleets) {
    TGroup& fleet = *listed;
    TGroup* surplus = nullptr;
    int32_t escorts = 0;
    // The room is measured before each departure. With a weight of 100 and room for 250 in ships
    // of 60, three leave, at 250, 190 and 130, and the walk stops at 70. With no troops in the
    // region the weight is 0, and carriers go until one unit is left.
    for (int32_t u = fleet.Count() - 1; u >= 0 && fleet.Count() > 1 && fleet.GetFreeCapacity() >= weight; --u) {
      TUnit* unit = fleet.GetUnit(u);
      if (!unit) continue;
      PhaseContext = FleetUnitContext(step, *unit);
      if (unit->GetAbilityTotal() <= 0) continue;
      const bool light = FleetIsLightWarship(*unit);
      if (MoveIntoNewFleet(faction, fleet, surplus, *unit) && light) ++escorts;
    }
    for (int32_t u = fleet.Count() - 1; u >= 0 && fleet.Count() > 1; --u) {
      TUnit* unit = fleet.GetUnit(u);
      if (!unit) continue;
      PhaseContext = FleetUnitContext(step, *unit);
      // Escorts are added up to FleetEscortLimit, counting the light carriers of the first pass,
      // but the old fleet keeps its last combat unit.
      if (!FleetIsLightWarship(*unit) || escorts >= FleetEscortLimit || fleet.CountCombatUnits(false) <= 1) continue;
      if (MoveIntoNewFleet(faction, fleet, surplus, *unit)) ++escorts;
    }
    if (!surplus) continue;
    surplus->UpdateName();
    AILog({"_MFC_", "Transport Fleet created (Segment II):", surplus->UID, surplus->GetName(), surplus->Count(),
           "units", "in region", region.UID, region.GetName(), "from", fleet.UID, fleet.GetName()});
  }
}

bool TAIEngine::FleetFacesNoStrongerEnemy(TFaction& faction, TGroup& fleet, const std::vector<TArea*>& seaTheatres) {
  // A negative command balance answers yes before the enemy is looked at. In the splitting loop
  // this lets an overloaded fleet shed units until its balance is restored, and only from then on
  // does enemy strength count.
  if (fleet.GetCommandBalance() < 0) return true;
  const TRegionCmns* commons = GameSim && GameSim->RegionCmns ? GameSim->RegionCmns.get()
                               : faction.Sim                  ? faction.Sim->RegionCmns.get()
                                                              : nullptr;
  // Without region commons no enemy can be looked up, and the fleet is taken to be unopposed.
  if (!commons) return true;
  const int32_t power = fleet.GetPower();
  for (const TArea* theatre : seaTheatres) {
    const TGroup* enemy =
        commons->GetMostPowEnemyGroupSeen(nullptr, 1, nullptr, FoWActivated, NavalKind, &faction, *theatre);
    // Each sea theatre is compared by its strongest sighted enemy stack alone, not by the sum of
    // its stacks. Equal power does not count as stronger, and an empty list of theatres gives yes.
    if (enemy && enemy->GetPower() > power) return false;
  }
  return true;
}

void TAIEngine::SplitOversizedCombatFleets(TFaction& faction, TRegion& region) {
  if (region.Groups.empty()) return;
  if (!RegionDefs->IsLandRegion(region.UID) && !region.HasDockedFleet()) return;
  if (!FleetTheatre(faction, region)) return;
  if (!HasNavalSuperiority(faction, region, CombatSplitSuperiority)) return;
  constexpr std::string_view step = "Split too big combat fleets";
  PhaseContext = step;
  std::vector<TArea*> seaTheatres;
  GetAdjacentSeaTheaters(faction, region, seaTheatres);
  const int32_t limit = FleetSizeLimit();
  std::vector<TGroup*> fleets;
  for (TGroup* stack : FleetStacksFromLast(region)) {
    if (!FleetIsNaval(*stack) || stack->IsMixedDomain() || !FleetIsUnlocked(*stack)) continue;
    const int32_t combat = stack->CountCombatUnits(true);
    // Only true combat fleets qualify: as many combat as support units at least, and combat units
    // up to the size limit.
    if (combat < stack->CountSupportUnits(true) || combat < limit) continue;
    if (FleetHoldsAmphibiousAgenda(*stack)) continue;
    if (!FleetFacesNoStrongerEnemy(faction, *stack, seaTheatres)) continue;
    fleets.push_back(stack);
  }
  for (TGroup* listed : fleets) {
    TGroup& fleet = *listed;
    TGroup* second = nullptr;
    int32_t light = 0;
    for (int32_t u = fleet.Count() - 1; u >= 0; --u) {
      // The new fleet takes at most as many units as the old one keeps, and the old one never weakens below the
      // strongest enemy around.
      const int32_t taken = second ? second->Count() : 0;
      // Checked against the counts after the move: a fleet of 9 goes through 8 and 1, 7 and 2, 6
      // and 3 to 5 and 4, and the next step would give 5 against 4, so it stops. A fleet of 10
      // ends as 5 and 5.
      if (fleet.Count() <= 1 || taken + 1 > fleet.Count() - 1) break;
      // The question is put again before each unit because the fleet's power changes with every
      // departure.
      if (!FleetFacesNoStrongerEnemy(faction, fleet, seaTheatres)) break;
      TUnit* unit = fleet.GetUnit(u);
      if (!unit) continue;
      PhaseContext = FleetUnitContext(step, *unit);
      const bool isLight = FleetIsLightWarship(*unit);
      // A light warship passed over here does not end the walk, so heavier ships nearer the front
      // can still go. The first unit is exempt, as no new fleet exists yet.
      if (isLight && second && light > fleet.Count() / 3) continue;
      if (MoveIntoNewFleet(faction, fleet, second, *unit) && isLight) ++light;
    }
    if (!second) continue;
    second->UpdateName();
    AILog({"_MFC_", "Combat Fleet created:", second->UID, second->GetName(), second->Count(), "units", "in region",
           region.UID, region.GetName(), "from", fleet.UID, fleet.GetName()});
  }
}

void TAIEngine::GetAdjacentSeaTheaters(TFaction& faction, TRegion& region, std::vector<TArea*>& list) {
  // The list holds each sea theatre once, compared by UID, since several neighbouring waters often
  // belong to the same theatre and their powers would otherwise be summed twice in
  // HasNavalSuperiority.
  list.clear();
  const auto add = [&](int32_t regionUID) {
    TArea* theatre = faction.GetTheaterOfRegion(regionUID);
    if (!theatre || theatre->IsLandArea()) return;
    for (const TArea* listed : list)
      if (listed->UID == theatre->UID) return;
    list.push_back(theatre);
  };
  if (RegionDefs) {
    TIntList water;
    RegionDefs->GetAdjWaterRegionsList(region.UID, water, false);
    for (const int32_t uid : water) add(uid);
  }
  // The region's own theatre is offered last. It is added when the region lies in a sea theatre
  // and turned away by the land test otherwise.
  add(region.UID);
}

void TAIEngine::ForgetNavalSuperiority() {
  // The sums and the two values that say whom and when they belong to are reset together. With -1
  // in both, the next question finds no match and starts anew.
  NavalSuperiorityPowers.clear();
  NavalSuperiorityFactionUID = -1;
  NavalSuperiorityTurn = -1;
}

bool TAIEngine::HasNavalSuperiority(TFaction& faction, TRegion& region, int32_t percent) {
  // The sums of a region hold for the whole of the faction's pass; another faction or turn sums anew.
  const int32_t turn = GameSim ? GameSim->CurrentTurn : 0;
  if (NavalSuperiorityFactionUID != faction.UID || NavalSuperiorityTurn != turn) {
    ForgetNavalSuperiority();
    NavalSuperiorityFactionUID = faction.UID;
    NavalSuperiorityTurn = turn;
  }
  auto known = NavalSuperiorityPowers.find(region.UID);
  if (known == NavalSuperiorityPowers.end()) {
    std::vector<TArea*> theatres;
    GetAdjacentSeaTheaters(faction, region, theatres);
    int64_t own = 0, enemy = 0;
    for (const TArea* theatre : theatres) {
      int32_t aggro = 0;
      faction.AIGuide.Aggro.TryGetValue(theatre->UID, aggro, 0);
      // An aggression value above 0 scales the faction's own power as a percentage: 400 at 150
      // counts as 600. A missing entry or 0 leaves the power unscaled and does not wipe it out.
      own += aggro > 0 ? static_cast<int64_t>(std::nearbyint(static_cast<double>(theatre->OwnPowNav) * aggro / 100.0))
                       : theatre->OwnPowNav;
      enemy += theatre->OppPowNav;
    }
    // For a region at sea, the enemy power in the region itself is added to that of the theatres,
    // so an enemy close by weighs more.
    if (RegionDefs && RegionDefs->IsWaterRegion(region.UID)) enemy += region.AIOppPower;
    known = NavalSuperiorityPowers.emplace(region.UID, std::make_pair(own, enemy)).first;
  }
  // Kept as the two sums, the answer is exact for every percentage asked: a yes cached for 120 % must not answer
  // a caller asking for 200 %, nor a no cached for 120 % one asking for 80 %.
  const auto [own, enemy] = known->second;
  // Multiplying both sides avoids a rounded quotient: 600 against 500 just meets 120 %, as 60000
  // equals 60000. With no enemy, 1 is used in its place, so a faction without any power does not
  // gain superiority over an empty sea.
  return own * 100 >= static_cast<int64_t>(percent) * std::max<int64_t>(1, enemy);
}

}  // namespace tolk
