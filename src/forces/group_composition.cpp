// Stacks: units created in, added to and taken out of a stack, and the stack's kind.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "forces/command_links.h"
#include "forces/composition_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "forces/models.h"
#include "core/uids.h"
#include "forces/faction_links.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "forces/forces_constants.h"
#include "definitions/abilities.h"
#include "game/game_sim.h"

namespace tolk {

namespace {

// Holds back the refreshes of a stack while it lives, when asked to.
class HeldRefresh {
 public:
  HeldRefresh(TGroup& stack, bool hold) : stack_(stack), hold_(hold), saved_(stack.UpdateSuspended) {
    if (hold_) stack_.UpdateSuspended = 1;
  }
  ~HeldRefresh() {
    if (hold_) stack_.UpdateSuspended = saved_;
  }
  HeldRefresh(const HeldRefresh&) = delete;
  HeldRefresh& operator=(const HeldRefresh&) = delete;

 private:
  TGroup& stack_;
  bool hold_;
  uint8_t saved_;
};

// Whether asking the leader its seniority leaves it as it is: a leader without one takes one when asked.
bool KeepsSeniorityWhenAsked(const TSubUnit& leader) {
  const TModel* model = leader.GetModel();
  return model && model->Seniority + leader.SeniorityMod > 0;
}

// Whether asking each leader of the stack its seniority leaves the leader as it is.
bool LeadersKeepSeniority(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit* unit = stack.GetUnit(i);
    for (int32_t k = 0; k < unit->Count(); ++k) {
      const TSubUnit* subUnit = unit->GetSubUnit(k);
      if (subUnit->IsLeader() && !KeepsSeniorityWhenAsked(*subUnit)) return false;
    }
  }
  return true;
}

}  // namespace

TUnit* TGroup::CreateUnit(int32_t unitDefUID, int32_t unitUID, int32_t refreshLevel, const std::string& name) {
  if (!UnitDefs || unitDefUID < 0 || unitDefUID >= UnitDefs->Count() || !UnitDefs->Get(unitDefUID)) {
    WriteLog({"TGroup.CreateUnit", "Unit Def is unknown, Unit creation ignored"}, LogError);
    return nullptr;
  }
  TUnitStruc record;
  InitUnitStruc(record);
  record.UID = unitUID;
  record.UnitDefUID = unitDefUID;
  record.RegionUID = StartSubSpace;
  record.ParentStackUID = UID;
  record.FactionUID = FactionUID;
  record.Name = name;
  record.SecondName = name;
  std::unique_ptr<TUnit> unit = TUnit::Create(record);
  if (!unit) return nullptr;
  TUnit* raw = unit.get();
  if (!AddUnit(raw, refreshLevel)) return nullptr;  // the refused unit goes with unit
  unit.release();                                    // now owned by the stack
  return raw;
}

bool TGroup::IsFull() const { return Capacity != -1 && Count() >= Capacity; }

bool TGroup::AddUnit(TUnit* unit, int32_t refreshLevel) {
  if (!unit) return false;
  if (Capacity != -1 && Count() > Capacity) {
    WriteLog({"TGroup.AddUnit", "The group (UID/Name)", UID, GetName(), "has been overloaded, can't add more units"},
             LogCritical);
    return false;
  }
  if (Capacity != -1 && Count() == Capacity) return false;
  // Held twice, the unit would be freed twice.
  for (const auto& own : units_) {
    if (own.get() == unit) return true;
  }
  // A unit its stack does not hold (a new one names its stack already) comes
  // from the caller.
  TGroup* old = unit->GetParentGroup();
  // The stack left is refreshed fully below: the partial refresh that taking a unit out brings would be worked out
  // again by it, but for the kind, which the full refresh reads before it finds it anew (the commander is chosen by
  // it). So only the kind is found here, as the partial refresh would find it. The two refreshes ask the leaders'
  // seniorities in different turns, which is the same only when asking changes none.
  const bool refreshOldOnce =
      old && old != this && refreshLevel != 0 && !old->UpdateSuspended && LeadersKeepSeniority(*old);
  std::unique_ptr<TUnit> owned;
  if (old && old != this) {
    const HeldRefresh held(*old, refreshOldOnce);
    owned = old->ExtractUnit(unit);
  }
  if (owned && refreshOldOnce && old->Count() > 0) old->CalcKind();
  if (!owned) {
    old = nullptr;
    owned.reset(unit);
  }
  // The stack becomes the unit's parent whatever the refresh level, so that
  // the unit never names a stack that does not hold it.
  owned->ParentGroupUID = UID;
  owned->ParentGroup = this;
  owned->StartSubSpace = StartSubSpace;
  // A step's cost depends on the stack that holds the unit (a land unit aboard a fleet is carried): a cost learnt
  // in its old stack would price the sea steps of a land unit just embarked as impassable, and the loaded fleet
  // could go nowhere for the rest of the turn.
  if (old) owned->ClearMoveCostCache();
  for (int32_t i = 0; i < owned->Count(); ++i) {
    TSubUnit* subUnit = owned->GetSubUnit(i);
    subUnit->FactionUID = FactionUID;
    subUnit->UnitUID = owned->UID;
  }
  AddUnitRaw(std::move(owned));
  if (old && refreshLevel != 0) old->Update(4);
  Update(refreshLevel);
  return true;
}

// Every rule walks the list by index and reads each unit, so a nil one is
// never put in. A unit joins the index with its stack.
void TGroup::AddUnitRaw(std::unique_ptr<TUnit> unit) {
  if (!unit) return;
  if (!GameUIDFrozen && !TForceIndex::AddUnit(unit.get()))
    WriteLog({"TGroup.AddUnitRaw", "Group (UID, Name):", UID, GetName(), "unit UID already held by another unit:",
              unit->UID},
             LogError);
  units_.push_back(std::move(unit));
  // The weights, detection and defence values summarize the units; the
  // refresh of a changed stack does not always reach them.
  if (!CacheResetsHeld) ResetCaches();
}

std::unique_ptr<TUnit> TGroup::ExtractUnit(TUnit* unit) {
  for (auto it = units_.begin(); it != units_.end(); ++it) {
    if (it->get() != unit) continue;
    std::unique_ptr<TUnit> taken = std::move(*it);
    units_.erase(it);
    TForceIndex::RemoveUnit(taken.get());
    ResetCaches();
    Update(2);
    return taken;
  }
  return nullptr;
}

std::unique_ptr<TUnit> TGroup::DetachUnit(TUnit* unit) {
  std::unique_ptr<TUnit> taken = ExtractUnit(unit);
  if (taken) taken->Unbind();
  return taken;
}

namespace {

// The kinds of the abilities that raise an element's maximum cohesion, on the stack and in its home area.
constexpr int32_t MergeMaxCohesionKinds[] = {17, 6};

// The orders a refresh of the stack checks again whose fate could turn on when it comes. An assault order is not
// among them: a refresh drops it outside the offensive posture, when the commander's unit is not activated or when
// a unit is locked. Units joining change neither the posture nor (while the refreshes wait) the commander, and
// bring their locks along, so the last refresh drops it exactly when an earlier one would have, and nothing read
// while the refreshes wait asks for it.
bool HoldsRefreshCheckedOrder(const TGroup& stack) {
  for (const int32_t code : {soRailMove, soRiverMove, soPromoteLeader})
    if (stack.HasOrder(code)) return true;
  return false;
}

// Whether the consistency check of a refresh leaves the unit as it is: a lone leader or headquarters element has
// the type of its own definition and no combination already, a lone leader the names of that definition and of its
// model, and a leader with names to choose from its model's. The names are read as they are kept, not through
// GetName, which fills them in.
bool ConsistencyCheckKeeps(const TUnit& unit) {
  if (unit.Count() == 1) {
    const TSubUnit* only = unit.GetSubUnit(0);
    const TModel* model = only->GetModel();
    const int32_t family = model ? model->Family : -1;
    if (only->IsLeader() || family == FamilyHQ || family == FamilySubordinateHQ) {
      const TUnitDef* def = UnitDefs ? UnitDefs->FindSingleModelDef(only->ModelUID) : nullptr;
      if (!def || unit.UnitType != def->UID || !unit.CombiList.empty()) return false;
      if (only->IsLeader() && model &&
          !(unit.IsLeaderOnly() && unit.Name == def->Name && only->Name == unit.Name && only->Name == model->Name))
        return false;
    }
  }
  for (int32_t i = 0; i < unit.Count(); ++i) {
    const TSubUnit* subUnit = unit.GetSubUnit(i);
    const TModel* model = subUnit->GetModel();
    if (subUnit->IsLeader() && model && model->CustomNames.Count() > 0 && subUnit->Name != model->Name) return false;
  }
  return true;
}

// A unit of the faction that neither heads nor joins a headquarters, land by its definition, whose elements hold no
// maximum-cohesion ability, and that the consistency check leaves as it is.
bool IsSteadyLandUnit(const TUnit& unit, int32_t factionUID) {
  if (unit.FactionUID != factionUID || unit.IsHQUnit() || unit.IsHQAttached()) return false;
  const TUnitDef* def = unit.GetUnitDef();
  if ((def ? def->GetKind() : LandKind) != LandKind) return false;
  for (int32_t i = 0; i < unit.Count(); ++i)
    for (const auto& ability : unit.GetSubUnit(i)->Abilities)
      for (const int32_t kind : MergeMaxCohesionKinds)
        if (ability && ability->Def && ability->Def->Kind == kind) return false;
  return ConsistencyCheckKeeps(unit);
}

// The leaders of the stack and of the unit (either may be missing), each in turn.
std::vector<TSubUnit*> LeadersOf(const TGroup* stack, const TUnit* unit) {
  std::vector<TSubUnit*> leaders;
  const auto add = [&leaders](const TUnit& from) {
    for (int32_t k = 0; k < from.Count(); ++k)
      if (TSubUnit* subUnit = from.GetSubUnit(k); subUnit->IsLeader()) leaders.push_back(subUnit);
  };
  if (stack)
    for (int32_t i = 0; i < stack->Count(); ++i) add(*stack->GetUnit(i));
  if (unit) add(*unit);
  return leaders;
}

// The leader of land troops who prevails over every other leader of the list, or none when no leader there can lead
// land troops: the one a refresh chooses whatever the units' order, since the choice keeps the first of the most
// prevalent. False when several are the most prevalent, and the order decides.
bool SinglePrevalentLeader(const std::vector<TSubUnit*>& leaders, TSubUnit*& commander) {
  commander = nullptr;
  for (TSubUnit* leader : leaders)
    if (leader->CanLeadKind(LandKind) && (!commander || leader->LeaderIsPrevalent(commander, LandKind, true)))
      commander = leader;
  if (!commander) return true;
  for (TSubUnit* leader : leaders)
    if (leader != commander && !commander->LeaderIsPrevalent(leader, LandKind, true)) return false;
  return true;
}

// The sort key of a unit that holds a leader, as the refresh's sort keys it: 100000000 x rank - seniority + 10000 of
// its first leader, five times that when he commands.
int64_t LeaderUnitKey(const TUnit& unit, const TSubUnit* commander) {
  TSubUnit* leader = unit.GetLeader();
  const int64_t key = 100000000LL * leader->GetLeaderRank() - leader->GetSeniority() + 10000;
  return leader == commander ? 5 * key : key;
}

// Whether a leader of the unit, not beaten by the commander, still leaves him in command at every later refresh: a
// refresh takes the first of the most prevalent leaders in the units' order, so one as prevalent as the commander
// must be in the commander's own unit or in a unit the sort puts behind his. (A leader the commander beats, or one
// of no land troops, never takes command from him.)
bool TiedLeaderStaysBehind(TSubUnit& commander, TSubUnit& leader, const TUnit& unit) {
  if (&leader == &commander || commander.LeaderIsPrevalent(&leader, LandKind, true)) return true;
  const TUnit* own = commander.GetUnit();
  return own == &unit || LeaderUnitKey(unit, &commander) < LeaderUnitKey(*own, &commander);
}

// The leader the next refresh of the stack chooses to command (none: nullptr), and whether the refreshes after it go
// on choosing him while only units that leave him in command join. A refresh chooses as FindLeader does over the
// units in their order: the first of the most prevalent leaders of land troops (the stack holds more than one unit
// by then, so a lone leader of other troops is not chosen); then it sorts the units, keyed by that choice, and
// chooses again in the new order. Units joining come after every unit held: the same leader is chosen each time when
// each one as prevalent as he is stays behind him in the sort.
bool CommanderHolds(const TGroup& stack, TSubUnit*& commander) {
  commander = nullptr;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit* unit = stack.GetUnit(i);
    for (int32_t k = 0; k < unit->Count(); ++k) {
      TSubUnit* subUnit = unit->GetSubUnit(k);
      if (!subUnit->IsLeader()) continue;
      if (commander ? subUnit->LeaderIsPrevalent(commander, LandKind, true) : subUnit->CanLeadKind(LandKind))
        commander = subUnit;
    }
  }
  if (!commander) return true;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit* unit = stack.GetUnit(i);
    for (int32_t k = 0; k < unit->Count(); ++k) {
      TSubUnit* subUnit = unit->GetSubUnit(k);
      if (subUnit->IsLeader() && !TiedLeaderStaysBehind(*commander, *subUnit, *unit)) return false;
    }
  }
  return true;
}

// Whether the unit joining leaves the commander (none: nullptr) in command at this refresh and the later ones: none
// of its leaders prevails over him, and one as prevalent as he is sorts behind him; or, with no commander, the unit
// brings no leader of land troops.
bool KeepsCommander(TSubUnit* commander, const TUnit& unit) {
  for (int32_t k = 0; k < unit.Count(); ++k) {
    TSubUnit* subUnit = unit.GetSubUnit(k);
    if (!subUnit->IsLeader()) continue;
    if (!commander) {
      if (subUnit->CanLeadKind(LandKind)) return false;
    } else if (subUnit->LeaderIsPrevalent(commander, LandKind, true) ||
               !TiedLeaderStaysBehind(*commander, *subUnit, unit)) {
      return false;
    }
  }
  return true;
}

// Whether the stack taking a merge's units may leave its refreshes for later: when no refresh between leaves a
// trace that a later one neither overwrites nor reads, as long as the commander stays the same. A refresh works the
// stack's values out again from its units, but for what these conditions rule out:
// - the commander is chosen by the units' order and by the kind the previous refresh found: every unit, so the stack
//   throughout, is land, and the choice falls on the same leader while the units keep him first of the most
//   prevalent (see CommanderHolds);
// - an element's power, which orders the units, reads the stack's maximum-cohesion ability flags as the previous
//   refresh left them: the stack has neither and no element holds one, so both stay off. The sort keys then change
//   only with the commander, and a stable sort after each unit or once after the last gives one order, equal keys
//   in the order the units came;
// - the consistency check changes no unit, and the headquarters links and the orders checked again act on what the
//   two stacks do not hold; the rules of engagement read only the posture, the kind and the commander;
// - a name shown asks the faction for a label;
// - the sort and the choice of commander ask each leader its seniority, which must leave it as it is.
// The stack left is refreshed where its order decides which unit comes next (see LeftStackCanWait).
// A merge of a single unit gains nothing by waiting, but within a run the refresh may wait on for the next merge.
// keeperSteady: every unit of the keeper is known to be such a unit, with leaders that keep their seniorities, and
// asking so again would write no line (see TGroup::TMergeRun): only the units of the other stack are asked.
bool MergeRefreshCanWait(const TGroup& keeper, const TGroup& other, bool inRun, bool keeperSteady) {
  if (keeper.UpdateSuspended || (!inRun && other.Count() < 2) || keeper.KindCache != LandKind) return false;
  if (keeper.IsHQStack() || other.IsHQStack() || keeper.ParentHQ || other.ParentHQ) return false;
  if (HoldsRefreshCheckedOrder(keeper)) return false;
  for (const int32_t kind : MergeMaxCohesionKinds)
    if (keeper.AbilityPresent[static_cast<size_t>(kind)]) return false;
  const TFaction* faction = keeper.GetFaction();
  if (faction && faction == map_links::GamePlayerFaction() && !map_links::HostIsProcessing() && !BackgroundHosting)
    return false;
  if (!keeperSteady)
    for (int32_t i = 0; i < keeper.Count(); ++i)
      if (!IsSteadyLandUnit(*keeper.GetUnit(i), keeper.FactionUID)) return false;
  for (int32_t i = 0; i < other.Count(); ++i)
    if (!IsSteadyLandUnit(*other.GetUnit(i), keeper.FactionUID)) return false;
  return (keeperSteady || LeadersKeepSeniority(keeper)) && LeadersKeepSeniority(other);
}

// Whether the sort key of the unit a leader commands is above its key once he no longer commands. The sort keys a
// leader's unit 100000000 x rank - seniority + 10000, five times that for the commander's.
bool CommanderKeyAboveOwn(TSubUnit& leader) {
  return 100000000LL * leader.GetLeaderRank() - leader.GetSeniority() + 10000 > 0;
}

// Whether the unit that takes command from the commander the last refresh of the keeper chose (none: nullptr) may
// join with the units joined since that refresh still waiting for theirs: its refresh then ends as after a refresh
// for each of them. So it does when
// - a single leader prevails over every other once the unit has joined, who chooses himself whatever the order;
// - the old commander's unit leads the list: the waiting refreshes would have sorted it, keyed as the commander's,
//   ahead of every unit keyed as it is once he no longer commands, and nothing else changes key but the new
//   commander's unit, the last to come either way;
// - the rules of engagement are allowed under the old commander, so that no waiting refresh would have changed them.
bool CommandPassesCleanly(TGroup& keeper, TSubUnit* commander, const TUnit& unit) {
  TSubUnit* next = nullptr;
  if (!SinglePrevalentLeader(LeadersOf(&keeper, &unit), next) || next == commander) return false;
  if (commander && (keeper.GetUnit(0) != commander->GetUnit() || !CommanderKeyAboveOwn(*commander))) return false;
  return keeper.LeaderFound != 0 && keeper.LeaderCache == commander && keeper.IsROEAllowed(keeper.GetROE());
}

// Whether the stack a merge takes units from may leave its refresh for later as the unit goes: its last refresh
// sorted it (so the units' keys, which change only with its commander, leave the order as it is and the next unit
// taken is the same), the unit does not hold its commander (who would be chosen anew), and it has no route to check
// or its route is never read again (routeUnread). The refresh works the rest out again from the units it holds.
bool LeftStackCanWait(const TGroup& left, const TUnit& unit, bool routeUnread) {
  return left.LeaderFound != 0 && (!left.LeaderCache || left.LeaderCache->GetUnit() != &unit) &&
         (routeUnread || (left.Path.Count() == 0 && !left.IsMoving()));
}

// Whether the name a stack led by no one is given while its refresh waits is the one it is given after the refresh.
// Its label then counts the command its units need, which the refresh works out from the units alone (no leader
// picks the nations he commands): it is worked out here as the refresh will. The label is numbered when the first
// unit's first element is of a nation native to the faction: the refresh's sort may put another unit first, so every
// unit's first element must answer alike.
bool LeaderlessNameHolds(const TGroup& stack) {
  const TFaction* faction = stack.GetFaction();
  if (!stack.CustomName.empty() || !faction) return true;
  stack.CalcCommands();
  const std::string native = FactionNationList(*faction);
  int numbered = -1;  // whether the units seen so far are numbered (-1: none seen)
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TSubUnit* first = stack.GetUnit(i)->GetSubUnit(0);
    if (!first) continue;
    std::string nation;
    if (first->GetModel()) nation = first->GetNationTag();
    const int answer = !nation.empty() && native.find(nation) != std::string::npos ? 1 : 0;
    if (numbered == -1) numbered = answer;
    if (answer != numbered) return false;
  }
  return true;
}

// The faction frees the stack; false (the stack is kept) when it has no
// faction to do it.
bool KillThroughFaction(TGroup*& group) {
  TFaction* faction = group->GetFaction();
  if (!faction || !FactionKillGroup(*faction, *group)) return false;
  group = nullptr;
  return true;
}

}  // namespace

// Every unit of other is checked before any moves: a merge stopped at the
// first foreign unit would leave the units taken so far in this stack and the
// rest in other, with neither stack renamed nor relinked to its headquarters.
bool TGroup::AddGroup(TGroup*& other, bool killEmptied, bool allowFactionChange, TMergeRun* run) {
  try {
    // A refresh left waiting for another stack comes before anything else happens to the stacks.
    if (run && run->keeper_ && run->keeper_ != this) run->Finish();
    if (!other || other == this) return false;
    if (other->Count() == 0) {
      if (killEmptied) KillThroughFaction(other);
      return true;
    }
    if (!allowFactionChange) {
      for (int32_t i = 0; i < other->Count(); ++i) {
        if (other->GetUnit(i)->FactionUID != FactionUID) return false;
      }
    }
    if (IsHQStack()) {
      if (other->IsHQStack()) other->DismissGHQ();
      if (other->IsAttachedToHQ()) other->DetachFromHQ();
    } else if (IsAttachedToHQ()) {
      if (other->IsHQStack()) DetachFromHQ();
      if (other->IsAttachedToHQ()) other->DetachFromHQ();
    } else if (GetKind() != 0 && other->IsAttachedToHQ()) {
      other->DetachFromHQ();
    }
    // The refresh of this stack waits while the units joining leave its commander in command, and comes once after
    // the last of them, or with the unit that brings a new commander when that ends as a refresh after each would.
    // Whether each unit is a plain land unit with leaders that keep their seniorities reads only the unit, its
    // elements, their models and abilities' kinds, and its definition; no merge, no refresh and no name given
    // changes what a unit so found answers. So the units that the run's last merge into this stack found so, while
    // its refresh still waits, are not asked again: the stack holds those units and no more, and was not refreshed.
    const bool keeperSteady = run && run->keeper_ == this && run->steadyUnits_ > 0 &&
                              run->steadyUnits_ == Count() && run->steadyAt_ == RefreshCount;
    const uint64_t checkLines = LogLinesAdded;
    const bool canWait = MergeRefreshCanWait(*this, *other, run != nullptr, keeperSteady);
    // Units asked without a line, and the refreshes of this stack begun by then.
    const bool checkQuiet = LogLinesAdded == checkLines;
    const uint32_t checkedAt = RefreshCount;
    TSubUnit* commander = nullptr;
    bool watching = false;
    int32_t waiting = 0;
    if (run && run->keeper_ == this) {
      // The refresh the run's last merge left waiting waits on for these units as for more units of that merge:
      // its commander holds as long as each unit joining keeps him. The stack's values that decide whether it can
      // wait are those the refresh would leave.
      if (canWait) {
        watching = true;
        commander = run->commander_;
        waiting = run->waiting_;
        run->keeper_ = nullptr;
        run->waiting_ = 0;
        run->steadyUnits_ = 0;
      } else {
        run->Finish();
      }
    }
    if (!watching) watching = canWait && CommanderHolds(*this, commander);
    // The stack left is refreshed as the first unit goes, and after that only when the unit going holds its
    // commander; once more at the end when it keeps units. A stack left with a single unit needs no sort to say
    // which unit comes next, so the first unit's going waits as the later ones do.
    bool leftSorted = false, leftWaited = false;
    while (other->Count() > 0 && (Capacity == -1 || Count() < Capacity)) {
      TUnit* unit = other->GetUnit(other->Count() - 1);
      if (unit->FactionUID != FactionUID) {
        unit->FactionUID = FactionUID;
        for (int32_t i = 0; i < unit->Count(); ++i) unit->GetSubUnit(i)->FactionUID = FactionUID;
      }
      const bool wait = watching && KeepsCommander(commander, *unit);
      if (watching && !wait && waiting > 0 && !CommandPassesCleanly(*this, commander, *unit)) {
        Update(3);  // as the last unit waiting would have been refreshed
        waiting = 0;
      }
      // A stack left that loses all its units and is freed is asked for its route by nothing but its own refreshes:
      // the check of its route may be left out with them, unless it is linked to another stack, whose link a move
      // cancelled there would cut.
      const bool leftFreed =
          killEmptied && other->LinkGroupUID == -1 && (Capacity == -1 || Count() + other->Count() <= Capacity);
      const bool leftWaits =
          canWait && (leftSorted || other->Count() <= 2) && LeftStackCanWait(*other, *unit, leftFreed);
      bool added = false;
      {
        const HeldRefresh heldLeft(*other, leftWaits);
        const HeldRefresh held(*this, wait);
        added = AddUnit(unit, 3);
      }
      if (!added) break;
      leftWaited = leftWaited || leftWaits;
      leftSorted = true;
      if (wait) {
        ++waiting;
      } else {
        waiting = 0;
        watching = canWait && CommanderHolds(*this, commander);
      }
    }
    if (leftWaited && other->Count() > 0) other->Update(4);
    // Within a run the refresh waits on when what is read of the stack until the next merge is the same either
    // way: its commander, whom the last refresh chose already and the waiting refresh chooses again, names it (or,
    // led by no one, its name holds); it stays land, without headquarters, and the units' order matters to nothing
    // read before the refresh comes. Led by no one, with units that would not all name it alike, it is sorted now
    // as the refresh would sort it (the keys change only with the commander, and a stable sort now and again with
    // the refresh gives the refresh's order), so that the first unit, which decides the name, is the refresh's.
    const bool commandStands = waiting > 0 && run && LeaderFound != 0 && LeaderCache == commander;
    if (commandStands && !commander && !LeaderlessNameHolds(*this)) SortUnits();
    if (commandStands) {
      run->keeper_ = this;
      run->commander_ = commander;
      run->waiting_ = waiting;
      // Every unit it holds now was asked by this merge or known before, unless a refresh came in between.
      const bool steady = canWait && checkQuiet && RefreshCount == checkedAt;
      run->steadyUnits_ = steady ? Count() : 0;
      run->steadyAt_ = RefreshCount;
    } else if (waiting > 0) {
      Update(3);
    }
    const bool emptied = other->Count() == 0;
    if (emptied) {
      if (killEmptied) KillThroughFaction(other);
      if (!IsIndependent()) {
        if (TFaction* faction = GetFaction()) FactionRelinkHQs(*faction);
      }
    }
    UpdateName();
    return emptied;
  } catch (const std::exception& error) {
    WriteLog({"TGroup.AddGroup", "Exception caught:", UID, GetName(), error.what()}, LogCritical);
    return false;
  }
}

void TGroup::TMergeRun::Finish() {
  TGroup* keeper = keeper_;
  keeper_ = nullptr;
  commander_ = nullptr;
  waiting_ = 0;
  steadyUnits_ = 0;
  steadyAt_ = 0;
  if (keeper) keeper->Update(3);  // as the last unit waiting would have been refreshed
}

// A full stack answers false: the caller must not count the unit as moved
// when it stayed where it was.
bool TGroup::BorrowUnit(TUnit* unit, bool removeEmptied, bool allowFactionChange) {
  if (!unit) return false;
  TGroup* source = unit->GetParentGroup();
  if (source == this) {
    WriteLog({"TGroup.BorrowUnit", "Src and Dst group are same, ignored"}, LogError);
    return false;
  }
  if (IsFull()) return false;
  if (unit->FactionUID != FactionUID) {
    if (!allowFactionChange) return false;
    unit->FactionUID = FactionUID;
  }
  if (!AddUnit(unit, 4)) return false;
  for (int32_t i = 0; i < unit->Count(); ++i) {
    TSubUnit* subUnit = unit->GetSubUnit(i);
    if (const TModel* model = subUnit->GetModel()) subUnit->Name = model->Name;
  }
  if (const TUnitDef* def = unit->GetUnitDef()) unit->Name = def->Name;
  unit->CmdTitle = unit->GetName();
  unit->SavedCmdTitle = unit->GetCommandTitle();
  if (source && source->Count() == 0 && removeEmptied) {
    const int32_t regionUID = StartSubSpace;
    if (TFaction* faction = source->GetFaction()) {
      if (TRegion* region = FactionRegion(*faction, source->StartSubSpace)) region->DetachGroup(source, false);
    }
    if (KillThroughFaction(source)) {
      if (TRegionCmns* commons = map_links::GameRegionCommons()) commons->Update(regionUID, 16);
    }
  }
  return true;
}

void TGroup::CalcKind() const {
  for (const auto& unit : units_) unit->GetSubType();
  KindCache = NavalKind;
  bool sawKind1 = false;
  for (const auto& unit : units_) {
    const TUnitDef* def = unit->GetUnitDef();
    int32_t kind = LandKind;
    // The definition's kind is its first model's (TUnitDef::GetKind): every refresh asks it of every unit, so that
    // model is looked up here as the definition would look it up, with the same line where it is not found. A
    // definition without models is asked, for its own line.
    if (def && def->ModelTypes.Count() > 0) {
      const TModel* model = Models ? Models->Get(*def->ModelTypes.Keys().begin()) : nullptr;
      kind = model ? model->Kind : LandKind;
    } else if (def) {
      kind = def->GetKind();
    }
    if (kind == NavalKind) return;
    if (kind == 1) sawKind1 = true;
  }
  if (!units_.empty()) KindCache = sawKind1 ? 1 : LandKind;
}

int32_t TGroup::GetKind() const {
  if (KindCache == -1) CalcKind();
  return KindCache;
}

}  // namespace tolk
