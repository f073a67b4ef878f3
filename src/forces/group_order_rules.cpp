// Stacks: which special orders a stack may use now, the rules of engagement its posture allows, shelter and siege.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "forces/command_links.h"
#include "forces/detection_links.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t GroupOrderRulesArtilleryClass = 4;
constexpr int32_t PostureIrregularClass = 1, PostureCavalryClass = 3;
// Transport levels: a railroad and a double railroad, and the two destroyed ones.
constexpr int32_t Railroad = 3, DoubleRailroad = 4, DestroyedRailroad = 131, DestroyedDoubleRailroad = 132;
// The war supply a faction may still owe and rebuild a railway.
constexpr int32_t RebuildMinWarSupply = -3;
// The stack filters that count the enemy around a besieged stack.
constexpr int32_t SurrenderBesiegerFilter = 177, SurrenderAllFilter = 49;

// Naval units that are not leader-only stand together with land units
// (leader-only units of either kind included).
bool HoldsShipsWithLandUnits(const TGroup& stack) {
  bool ships = false, land = false;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit* unit = stack.GetUnit(i);
    if (unit->GetKind() == NavalKind) {
      if (!unit->IsLeaderOnly()) ships = true;
    } else {
      land = true;
    }
  }
  return ships && land;
}

int32_t RegionTransportLevel(int32_t regionUID) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  return common ? common->TransportLvl : 0;
}

// True when some unit is neither irregular nor cavalry nor a lone leader: the light troops may slip away from a fight,
// the line cannot.
bool HoldsLineTroops(const TGroup& group) {
  int32_t light = 0;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit* unit = group.GetUnit(i);
    const int32_t cls = unit->GetClass();
    if (cls == PostureIrregularClass || cls == PostureCavalryClass || unit->IsLeaderOnly()) ++light;
  }
  return light < group.Count();
}

void TakeOffensivePosture(TGroup& group) {
  group.SetPosture(psOffensive);
  group.SetROE(1);
}

}  // namespace

TSubUnit* TGroup::HasSubUnitOfClasses(const TCodeSet& classes, bool skipPureLeaders) const {
  BuildSubUnitList();
  for (TSubUnit* subUnit : SubUnits) {
    const TModel* model = subUnit->GetModel();
    if (!model || model->ModelClass < 0 || model->ModelClass >= static_cast<int32_t>(classes.size())) continue;
    // The class is read first: whether an element is a pure leader matters only for an element of a class asked,
    // and that question only reads the model found above again, which writes no line when it is found.
    if (!classes.test(static_cast<size_t>(model->ModelClass))) continue;
    if (!skipPureLeaders || !subUnit->IsPureLeader()) return subUnit;
  }
  return nullptr;
}

void TGroup::AddEntrenchment(int32_t delta) { Entrenchment = std::max(0, Entrenchment + delta); }

bool TGroup::IsSheltered() const { return InStructure == 1 || (GetKind() == NavalKind && IsInPort()); }

bool TGroup::IsInOwnFort() const {
  if (InStructure != 1) return false;
  const TRegion* region = pStartRegion();
  return region && region->GetFort() != nullptr;
}

bool TGroup::IsBesieged() const {
  if (InStructure != 1) return false;
  const TRegion* region = pStartRegion();
  return region && region->HasStructures() && region->IsBesieged(true, false);
}

bool TGroup::IsROEAllowed(int32_t roe) const {
  if (Posture == psPassive && roe != 3) return false;
  if (!IsActivated() && Posture == psOffensive && roe < 2) return false;
  return true;
}

void TGroup::FixROE() {
  const int32_t current = GetROE();
  if (IsROEAllowed(current)) return;
  if (IsROEAllowed(1))
    SetROE(1);
  else if (IsROEAllowed(2))
    SetROE(2);
  else
    SetROE(3);
}

void TGroup::FixPosture() {
  // A stack sheltering in its structure does not sally out on its own.
  const bool inside = InStructure != 0;
  if (inside && !IsMoving() && Posture == psOffensive) {
    SetPosture(psDefensive);
    SetOrder(soAssault, false, false);
  }
  const bool land = RegionDefs && RegionDefs->IsLandRegion(StartSubSpace);
  TFaction* faction = GetFaction();
  const int32_t control = land && faction ? detection_links::RegionAlliedControl(*faction, StartSubSpace) : 0;
  // Troops just ashore or across a river, on ground their side does not hold, and troops ordered to assault, cannot
  // stand back: they fight.
  if (Posture != psOffensive && land) {
    const int32_t landing = GetLandingState();
    if ((landing == ldCrossing || landing == ldLanding) && control < ctlNoBeachHead && HoldsLineTroops(*this))
      TakeOffensivePosture(*this);
  }
  if (HasOrder(soAssault) && Posture != psOffensive) TakeOffensivePosture(*this);
  // Nor can line troops in the open on contested ground, unless they stay passive.
  if (land && control <= ctlContested && CountCombatUnits(false) > 0 && Posture != psPassive && InStructure == 0 &&
      HoldsLineTroops(*this))
    TakeOffensivePosture(*this);
  FixROE();
}

void TGroup::RevalidateOrders() {
  ResetSpecOrderFlags();
  const TFaction* faction = GetFaction();
  if (!faction || map_links::FactionIsLoading(*faction)) return;
  for (const int32_t code : {soRailMove, soRiverMove, soPromoteLeader, soAssault})
    if (HasOrder(code)) SetOrder(code, CanUseSpecOrder(code), true);
}

bool TGroup::CanUseSpecOrder(int32_t code) {
  int32_t step = 0;
  try {
    if (SpecOrderFlagsValid == 0) {
      TFaction* faction = GetFaction();
      step = 10;
      pStartRegion();  // a stack off the main map is reported before any rule is asked
      step = 20;
      const bool land = GetKind() == LandKind;
      const bool naval = GetKind() == NavalKind;
      const auto set = [this](int32_t order, bool allowed) {
        SpecOrderAllowed[static_cast<size_t>(order - 1)] = allowed ? 1 : 0;
      };
      // Every order but the building ones and bombardment needs an unlocked stack, and five of them a combat unit.
      // Both are asked once for the whole table: the lock reads only the units' lock turns, and the count only the
      // units, their elements, the elements' models and hits, and no question of the table changes any of these (they
      // only read). The lock writes no log line, so it is asked once, before any order; a count that wrote one (a
      // model looked up away from its UID's place) is asked again each time, so that its line is written as often.
      const bool unlocked = !IsLocked(false, 0);
      const auto setUnlocked = [&set, unlocked](int32_t order, bool allowed) { set(order, allowed && unlocked); };
      int32_t combat = -1;  // -1 not yet known
      const auto combatUnits = [this, &combat] {
        if (combat != -1) return combat == 1;
        const uint64_t lines = LogLinesAdded;
        const bool any = CountCombatUnits(false) >= 1;
        if (LogLinesAdded == lines) combat = any ? 1 : 0;
        return any;
      };
      const auto next = [&step] { step += 10; };

      set(soBuildDepot, StackCanBuildStruc(*this, soBuildDepot));
      next();
      set(soBuildFort, StackCanBuildStruc(*this, soBuildFort));
      next();
      setUnlocked(soRailMove, rulRailMove && LinkGroupUID == -1 && land && faction &&
                                  FactionFreeRailCapacity(*faction) >=
                                      (HasOrder(soRailMove) ? 0 : StackTransportWeight(*this)));
      next();
      setUnlocked(soRiverMove, rulRiverMove && LinkGroupUID == -1 && land && faction &&
                                   FactionFreeRiverCapacity(*faction) >=
                                       (HasOrder(soRiverMove) ? 0 : StackTotalWeight(*this)));
      next();
      setUnlocked(soLeaveStructure, land && IsActivated() && InStructure == 1);
      next();
      if (naval)
        set(soBombard, StackMaxRange(*this) >= bmbRange);
      else if (land)
        set(soBombard, StackCanBombard(*this) && !IsInOwnFort());
      next();
      setUnlocked(soDistantUnload, naval);
      next();
      setUnlocked(soDestroyFort, land && IsActivated() && combatUnits() && !IsBesieged());
      next();
      setUnlocked(soDestroyStructure, land && IsActivated() && combatUnits());
      next();
      TCodeSet artillery;
      artillery.set(GroupOrderRulesArtilleryClass);
      setUnlocked(soEntrench, land && IsActivated() && HasSubUnitOfClasses(artillery, true) != nullptr);
      next();
      setUnlocked(soFormGHQ,
                  land && faction && FactionFreeGHQEntries(*faction).Count() > 0 && CanFormGHQ(true));
      next();
      setUnlocked(soDismissHQ, land && IsHQStack() && GetLinkState() != lsCarriedFree);
      next();
      TSubUnit* leader = GetLeader();
      bool attachable = leader && land && CanAttachHQ(false);
      if (attachable)
        attachable = faction && FactionFindNearestHQ(*faction, StartSubSpace, leader->GetNationTag(), false);
      setUnlocked(soAttachToHQ, attachable);
      next();
      setUnlocked(soDetachFromHQ, land && IsAttachedToHQ());
      next();
      setUnlocked(soPromoteLeader, leader && leader->CanBePromoted());
      next();
      setUnlocked(soEvadeCombat, IsActivated());
      next();
      setUnlocked(soMarchTogether, land);
      next();
      try {
        setUnlocked(soDestroyRailway, land && !IsBesieged() && combatUnits() &&
                                          (RegionTransportLevel(StartSubSpace) == Railroad ||
                                           RegionTransportLevel(StartSubSpace) == DoubleRailroad));
      } catch (const std::exception&) {
        set(soDestroyRailway, false);
      }
      next();
      const int32_t transport = RegionTransportLevel(StartSubSpace);
      setUnlocked(soRebuildRailway, land && !IsBesieged() && combatUnits() &&
                                        (transport == DestroyedRailroad || transport == DestroyedDoubleRailroad) &&
                                        faction && FactionWarSupply(*faction) >= RebuildMinWarSupply);
      next();
      setUnlocked(soAssault, IsActivated());
      next();
      setUnlocked(soStrategicRedeploy, faction && FactionCanStratRedeploy(*faction, *this));
      next();
      setUnlocked(soNavalIntercept, IsActivated() && combatUnits());
      next();
      const bool chained = IsHQStack() || IsAttachedToHQ() || HoldsShipsWithLandUnits(*this);
      const bool besieged = IsBesieged();
      setUnlocked(soSelfDestruct, !chained && !besieged);
      next();
      bool surrender = !chained && besieged;
      if (surrender && faction) {
        TSubUnit* best = nullptr;
        for (TGroup* besieger : RegionBesiegingStacks(StartSubSpace, *faction)) {
          TSubUnit* candidate = besieger ? besieger->GetLeader() : nullptr;
          if (!candidate || !candidate->CanLeadKind(LandKind)) continue;
          if (!best || candidate->LeaderIsPrevalent(best, LandKind, true)) best = candidate;
        }
        if (!best) {
          const int32_t besiegers = RegionEnemyGroupsNb(StartSubSpace, FactionUID, LandKind, SurrenderBesiegerFilter);
          const int32_t all = RegionEnemyGroupsNb(StartSubSpace, FactionUID, LandKind, SurrenderAllFilter);
          if (2 * besiegers >= all) surrender = false;
        } else if (best->HasAttribute("*pillage*") || best->HasAttribute("*fullpillage*")) {
          surrender = false;
        }
      }
      setUnlocked(soSurrender, surrender);
      SpecOrderFlagsValid = 1;
    }
    if (code < 1 || code > SpecialOrderCount) return false;
    return SpecOrderAllowed[static_cast<size_t>(code - 1)] != 0;
  } catch (const std::exception& error) {
    WriteLog({"TGroup.CanUseSpecOrder", UID, Name, "Exception caught:", error.what(), "DebugStep:", step}, LogError);
    SpecOrderFlagsValid = 0;
    return false;
  }
}

}  // namespace tolk
