// Stacks: splitting a stack by a split order, separating the land and naval parts of a mixed stack, copying a stack's state and taking the orders an orders file gives it.
#include <algorithm>
#include <exception>
#include <functional>
#include <string>

#include "core/log.h"
#include "core/random_bag.h"
#include "forces/composition_links.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A MaxPower of this value or above switches the power test off in Split.
constexpr int32_t NoPowerLimit = 9999;

// A new stack of the faction in the source stack's region, made the way every
// split makes one: a generated name and the source's posture.
TGroup* NewStackBeside(TGroup& source, int32_t entrenchment, int32_t kindHint) {
  TFaction* faction = source.GetFaction();
  // Without a faction nothing is made and null comes back; the callers take that as the end of the
  // split.
  if (!faction) return nullptr;
  TGroupStruc record;
  InitGroupStruc(record);
  record.StartGameSpace = source.StartGameSpace;
  record.StartSubSpace = source.StartSubSpace;
  // The end is set to the source's start, not to its end, so the new stack does not take over a
  // march the source has under way.
  record.EndGameSpace = source.StartGameSpace;
  record.EndSubSpace = source.StartSubSpace;
  record.FactionUID = source.FactionUID;
  record.Posture = source.Posture;
  record.Entrenchment = entrenchment;
  record.Name = "_genName";
  return FactionCreateGroup(*faction, record, kindHint);
}

std::string GroupSplitRegionName(int32_t regionUID) {
  // Used for log text, so a missing table or definition gives an empty name instead of stopping
  // the split.
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

// The range test comes before the lookup, so a negative or too large class code counts as not in
// the set.
bool InSet(const TCodeSet& set, int32_t code) { return code >= 0 && code < static_cast<int32_t>(set.size()) && set[code]; }

}  // namespace

// Works in three rounds, line units, artillery and supply units, then hands over leaders if asked.
// Each round first collects the UIDs of fitting units in a bag and then lets draw move some of
// them. The result is null when nothing was moved, and a stack of fewer than two units is not
// split.
TGroup* TGroup::Split(const TSplitOrder& requested) {
  if (Count() < 2) return nullptr;
  // A working copy, because the counts in the order are run down as units are picked.
  TSplitOrder order = requested;
  // With the cohesion rule off, condition goes by strength alone, whatever the order asks.
  if (!rulCohesion) order.UseCohesion = false;
  TCodeSet classes;
  if (order.OnlyClass1) {
    classes.set(1);
  } else if (order.OnlyClass2) {
    classes.set(2);
  } else {
    // Without a class restriction the line round covers classes 0 to 3; class 4 has its own round
    // below.
    for (int32_t c = 0; c <= 3; ++c) classes.set(c);
  }
  // A positive Class0Count lets class-0 units in even when the order is restricted to class 1 or
  // class 2.
  if (!classes[0] && order.Class0Count > 0) classes.set(0);
  const bool class0InSet = classes[0];

  // The weaker of the two figures counts: strength 80 with cohesion 55 gives 55, which passes a
  // MaxPercent of 60, while strength alone would fail it. Only units at or below MaxPercent can be
  // picked.
  auto condition = [&order](const TUnit& unit) {
    const int32_t strength = UnitStrengthPct(unit, order.StrengthMode);
    return order.UseCohesion ? std::min(strength, unit.GetAvgCohesionPct()) : strength;
  };
  auto tooStrong = [&order](const TUnit& unit) {
    return order.MaxPower < NoPowerLimit && unit.GetPower() > order.MaxPower;
  };

  TGroup* created = nullptr;
  // Draws from bag while the count, the keep and the two-unit floor allow;
  // false when a drawn UID has no unit (the split stops there).
  auto draw = [&](TRandomBag& bag, int32_t& count, int32_t keep, const std::function<int32_t()>& held,
                  const char* error, const char* type) {
    // Everything is counted again before each pick, since each move changes what this stack holds.
    // Holding 5 with a keep of 3 and a count of 4, two units move: after the second, 3 > 3 fails.
    // The test for two units leaves at least one behind.
    while (bag.Count() > 0 && Count() >= 2 && count > 0 && held() > keep) {
      --count;
      const int32_t uid = bag.Pick(true);
      TUnit* unit = GetUnitByUID(uid, true);
      if (!unit) {
        WriteLog({"TGroup.Split", error, GetName(), type}, LogError);
        return false;
      }
      // The new stack is made on the first successful pick, so a split that finds nobody leaves no
      // empty stack behind.
      if (!created) {
        created = NewStackBeside(*this, Entrenchment, 0);
        if (!created) return false;
        created->InStructure = InStructure;
      }
      created->AddUnit(unit, 4);
    }
    return true;
  };

  // Line units.
  TRandomBag lineBag;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (tooStrong(unit)) continue;
    // The class and leader tests apply only when line units are asked for. With a LineCount of 0
    // other units may enter the bag, but draw then moves none, as it needs a count above 0.
    if (order.LineCount > 0 && (!InSet(classes, unit.GetClass()) || unit.IsLeaderOnly())) continue;
    if (CountUnitsOfClasses(classes, false) <= order.LineKeep || condition(unit) > order.MaxPercent) continue;
    lineBag.Add(unit.UID);
    // Caps the class-0 candidates: with a Class0Count of 2, the second one added takes class 0 out
    // of the set and a third fails the class test. A Class0Count that starts at 0 sets no cap.
    if (unit.GetClass() == 0 && order.Class0Count > 0 && --order.Class0Count == 0) classes.reset(0);
  }
  // Class 0 goes back in before the draw, whose lambda reads this same set; otherwise the class-0
  // units still held would be left out of the LineKeep count.
  if (class0InSet) classes.set(0);
  if (!draw(lineBag, order.LineCount, order.LineKeep, [&] { return CountUnitsOfClasses(classes, false); },
            "Erroneous logic while picking line units, for group", "Line type"))
    return created;

  // Artillery.
  TCodeSet artillery;
  // Artillery is class 4 alone; the power, condition and keep tests are those of the line round,
  // but with ArtilleryKeep.
  artillery.set(4);
  TRandomBag artilleryBag;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (tooStrong(unit)) continue;
    if (order.ArtilleryCount > 0 && (unit.GetClass() != 4 || unit.IsLeaderOnly())) continue;
    if (CountUnitsOfClasses(artillery, false) <= order.ArtilleryKeep || condition(unit) > order.MaxPercent) continue;
    artilleryBag.Add(unit.UID);
  }
  if (!draw(artilleryBag, order.ArtilleryCount, order.ArtilleryKeep,
            [&] { return CountUnitsOfClasses(artillery, false); }, "Erroneous logic while picking units, for group",
            "artilley type"))
    return created;

  // Supply units.
  auto supplyHeld = [this] {
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i)
      if (GetUnit(i)->IsSupplyUnit()) ++n;
    return n;
  };
  TRandomBag supplyBag;
  // Supply units are not tested for power, strength or cohesion; only the count and the keep limit
  // them.
  if (order.SupplyCount > 0 && supplyHeld() > order.SupplyKeep)
    for (int32_t i = 0; i < Count(); ++i)
      if (GetUnit(i)->IsSupplyUnit()) supplyBag.Add(GetUnit(i)->UID);
  if (!draw(supplyBag, order.SupplyCount, order.SupplyKeep, supplyHeld,
            "Erroneous logic while picking units, for group", "suply type"))
    return created;

  // Leaders accompany units already moved: if the three rounds created no stack, none is made for
  // leaders alone.
  if (Count() == 0 || !order.MoveLeaders || !created) return created;
  HandOverLeaders(*created, order.LeaderMode);
  return created;
}

// The leaders that give the new stack the command it lacks, each moved only
// while this stack keeps more than one unit.
void TGroup::HandOverLeaders(TGroup& created, bool leaderMode) {
  const int32_t r1 = ldrCommandMaximaRank1, r2 = ldrCommandMaximaRank2, r3 = ldrCommandMaximaRank3;
  const int32_t kind = created.GetKind();
  // A negative balance is a shortage of command. It is read afresh at each test because every
  // leader moved can change it on both sides.
  auto freeCommand = [](const TGroup& stack) { return stack.GetCommandBalance(); };
  // Refuses a missing pick and this stack's last unit; the result tells the loop below whether it
  // is getting anywhere.
  auto move = [&](TUnit* unit) {
    if (!unit || Count() <= 1) return false;
    created.AddUnit(unit, 4);
    return true;
  };
  auto pickRank = [&](int32_t rank) { return PickLeaderUnit(rank, true, false, leaderMode, kind, true); };

  // First tries one leader for the whole shortage: at a balance of -5 it asks for command 5. The
  // leader goes only if this stack can spare the command he has.
  if (Count() > 1 && freeCommand(*this) >= r2 && freeCommand(created) < 0) {
    TUnit* unit = PickLeaderUnitByCommand(-freeCommand(created), true, false, leaderMode, kind, true);
    const TSubUnit* leader = unit ? unit->GetLeader() : nullptr;
    if (leader && freeCommand(*this) >= leader->GetCommand()) move(unit);
  }
  // A shortage above r1 and up to r2 is met with one rank-2 leader; were r1 4 and r2 8, that would
  // be a shortage of 5 to 8.
  if (Count() > 1 && freeCommand(created) >= -r2 && freeCommand(created) <= -(r1 + 1) && freeCommand(*this) >= r2)
    move(pickRank(2));
  // A shortage of 1 up to r1 needs only a rank-1 leader.
  if (Count() > 1 && freeCommand(created) >= -r1 && freeCommand(created) <= -1 && freeCommand(*this) >= r1)
    move(pickRank(1));
  for (int32_t pass = 0; pass < 6; ++pass) {
    // Each pass stops once a pick finds nobody, so that it cannot spin.
    while (Count() > 1 && freeCommand(created) < 0) {
      bool moved = false;
      // The order is rank 1, then 3, then 2, with the shortage tested again in between, so a
      // leader who closes it ends the search.
      if (freeCommand(*this) >= r1) moved |= move(pickRank(1));
      if (Count() > 1 && freeCommand(created) < 0 && freeCommand(*this) >= r3) moved |= move(pickRank(3));
      if (Count() > 1 && freeCommand(created) < 0 && freeCommand(*this) >= r2) moved |= move(pickRank(2));
      if (!moved) break;
    }
  }
  // The new stack lacks no command here but has no leader. One is still sent if this stack can
  // spare him: rank 2 first, then rank 1, then a pick by command r3.
  if (Count() > 1 && freeCommand(*this) >= r1 && !created.GetLeader() && created.GetCommandNeed() <= 0) {
    TUnit* unit = nullptr;
    if (freeCommand(*this) >= r2 && Count() >= 2) unit = pickRank(2);
    if (!unit) unit = pickRank(1);
    if (!unit && freeCommand(*this) >= r3)
      unit = PickLeaderUnitByCommand(r3, true, false, leaderMode, kind, true);
    move(unit);
  }
}

TGroup* TGroup::SplitLandFromNav(int32_t channel) {
  TGroup* created = nullptr;
  bool hasNaval = false;
  // Units that are only leaders do not count, so a land stack with a naval leader attached is not
  // split.
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->GetKind() != LandKind && !GetUnit(i)->IsLeaderOnly()) hasNaval = true;
  if (!hasNaval) return nullptr;
  try {
    // Runs from the end so that units leaving the list do not shift those still to be visited.
    for (int32_t i = Count() - 1; i >= 0; --i) {
      TUnit* unit = GetUnit(i);
      if (!unit || unit->GetKind() != LandKind) continue;
      if (const TSubUnit* leader = unit->HasLeader() ? unit->GetLeader() : nullptr) {
        // A land unit whose leader cannot lead on land stays. One whose leader can do both stays
        // too, once the new stack has a leader.
        if (!leader->IsLandLeader()) continue;
        if (created && created->GetLeader() && leader->IsNavalLeader()) continue;
      }
      if (!created) {
        created = NewStackBeside(*this, Entrenchment, 0);
        if (!created) return nullptr;
        const TRegionCmns* commons = map_links::GameRegionCommons();
        const TRegionCmn* here = commons ? commons->Get(StartSubSpace) : nullptr;
        // In a region with a city the new stack goes inside it and turns passive; elsewhere it
        // keeps the source's structure flag, posture, assault order and ROE.
        if (here && here->Structures.GetCity()) {
          created->InStructure = 1;
          created->SetPosture(psPassive);
        } else {
          created->InStructure = InStructure;
          created->SetPosture(Posture);
          if (HasOrder(soAssault)) created->SetOrder(soAssault, true, false);
          created->ROE = ROE;
        }
        // Comes after both branches because it overrides them: off land, or with no region table,
        // there is neither entrenchment nor structure.
        if (!RegionDefs || !RegionDefs->IsLandRegion(StartSubSpace)) {
          created->Entrenchment = 0;
          created->InStructure = 0;
        }
        WriteLog({"Disembark:", created->GetName(), "created in region", GroupSplitRegionName(StartSubSpace)}, LogReporting, channel);
      }
      created->AddUnit(unit, 4);
    }
    if (created) {
      UpdateName();
      created->UpdateName();
    }
  } catch (const std::exception& error) {
    // The error is logged and not passed on, so the caller may receive a stack holding only part
    // of the units.
    WriteLog({"TGroup.SplitLandFromNav", "Exception caught:", error.what()}, LogCritical);
  }
  return created;
}

TGroup* TGroup::SplitNavFromLand(int32_t channel) {
  bool hasNaval = false, hasLand = false;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    if (unit->IsLeaderOnly()) continue;
    (unit->GetKind() == NavalKind ? hasNaval : hasLand) = true;
  }
  // Both sides need at least one unit that is not only a leader; any kind other than NavalKind
  // counts as land.
  if (!hasNaval || !hasLand) return nullptr;
  TGroup* created = nullptr;
  try {
    for (int32_t i = Count() - 1; i >= 0; --i) {
      TUnit* unit = GetUnit(i);
      // Unlike the land split, this moves naval units whatever leader they have.
      if (!unit || unit->GetKind() != NavalKind) continue;
      if (!created) {
        created = NewStackBeside(*this, 0, NavalKind);
        if (!created) return nullptr;
        created->InStructure = 0;
        WriteLog({"SplitNavFromLand:", created->GetName(), "created in region", GroupSplitRegionName(StartSubSpace)}, LogReporting,
                 channel);
      }
      created->AddUnit(unit, 4);
    }
    if (created) {
      UpdateName();
      created->UpdateName();
    }
  } catch (const std::exception& error) {
    WriteLog({"TGroup.SplitNavFromLand", "Exception caught:", error.what()}, LogCritical);
  }
  return created;
}

// Takes over state, path and orders but no units, and leaves this stack's UID alone. Path and
// Orders are carried over as text joined with '|'.
void TGroup::CopyFrom(TGroup& other) {
  const uint8_t wasEditable = PositionEditable;
  // Raised while the position setters run; the earlier value goes back at the end, so a return
  // added in between must restore it as well.
  PositionEditable = 1;
  SetStartGameSpace(other.StartGameSpace);
  SetStartSubSpace(other.StartSubSpace);
  EndGameSpace = other.EndGameSpace;
  SetEndSubSpace(other.EndSubSpace);
  Capacity = other.Capacity;
  FactionUID = other.FactionUID;
  TargetFactionUID = other.TargetFactionUID;
  TargetGroupUID = other.TargetGroupUID;
  DisengageFactionUID = other.DisengageFactionUID;
  Heading = other.Heading;
  Posture = other.Posture;
  PrevSubSpace = other.PrevSubSpace;
  InStructure = other.InStructure;
  Entrenchment = other.Entrenchment;
  SpecOrderDays = other.SpecOrderDays;
  InterceptFactionUID = other.InterceptFactionUID;
  InterceptUnitUID = other.InterceptUnitUID;
  InitialPosture = other.InitialPosture;
  ROE = other.ROE;
  WaitMode = other.WaitMode;
  RedeployRegionUID = other.RedeployRegionUID;
  SetName(other.GetName());
  AuxText = other.AuxText;
  Path.ReadFrmStr(other.Path.ToSepString('|'), true);
  Orders.ReadFrmStr(other.Orders.ToSepString('|'), true);
  PositionEditable = wasEditable;
}

void TGroup::MergeOrders(TGroup& other) {
  SetName(other.GetName());
  CustomName = other.CustomName;
  AuxText = other.AuxText;
  // A locked stack takes only the names and AuxText set above; its path, orders and position stay
  // as they are.
  if (IsLocked(false, 0)) return;
  Path = other.Path;
  Orders = other.Orders;
  SpecOrderDays = other.SpecOrderDays;
  LinkGroupUID = other.LinkGroupUID;
  Posture = other.Posture;
  InterceptFactionUID = other.InterceptFactionUID;
  InterceptUnitUID = other.InterceptUnitUID;
  InitialPosture = other.InitialPosture;
  ROE = other.ROE;
  InStructure = other.InStructure;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* here = commons ? commons->Get(StartSubSpace) : nullptr;
  // The copied flag cannot stand where this stack's region has no structure or is not found.
  if (!here || here->Structures.Count() == 0) InStructure = 0;
  Entrenchment = other.Entrenchment;
  const uint8_t wasEditable = PositionEditable;
  PositionEditable = 1;
  EndGameSpace = other.EndGameSpace;
  SetEndSubSpace(other.EndSubSpace);
  PrevSubSpace = other.PrevSubSpace;
  // A changed start region goes through GroupSetHome instead of a plain assignment, while
  // PositionEditable is still raised.
  if (other.StartSubSpace != StartSubSpace) movement_links::GroupSetHome(*this, other.StartSubSpace);
  PositionEditable = wasEditable;
  Heading = other.Heading;
  EndX = other.EndX;
  EndY = other.EndY;
  StartX = other.StartX;
  StartY = other.StartY;
  Tabbed = other.Tabbed;
  WaitMode = other.WaitMode;
  RedeployRegionUID = other.RedeployRegionUID;
  AIComment = other.AIComment;
  // Writes to the other stack as well: its text is first renewed from its agendas, then copied and
  // read back into this stack. This is why other is not const.
  other.AgendasText = AgendasToText(other);
  AgendasText = other.AgendasText;
  AgendasFromText(*this, AgendasText);
}

}  // namespace tolk
