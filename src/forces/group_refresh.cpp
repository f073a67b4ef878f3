// Stacks: the refresh of derived values after a change, the automatic name and the two-line counter label.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/text_fitting.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "forces/command_links.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/faction_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Above this cost a route is looked for again before the move is given up.
constexpr int32_t RouteCostLimit = 3000;
// The HQ links are refreshed twice: the second pass sees the parents and
// children the first one bound.
constexpr int32_t HQRefreshPasses = 2;
// The counter label is measured in this interface font.
constexpr const char* CounterLabelFont = "6";
// The pixel width of the stack-counter label picture the two lines are drawn on.
constexpr int32_t CounterLabelWidth = 64;
// Language 4 draws its counter texts in a wider face.
constexpr int32_t CounterLabelNarrowing = 3;
// Instances of this kind and of stack scope give the stack room to carry (TGroup::GetAbilityTotal).
constexpr int32_t CarryingAbilityKind = 2;

// The naming score of NameMemory's old name: a kept leader, a near region and
// a similar size make a stack the one that carried that name.
constexpr int32_t NameLeaderScore = 50;
constexpr int32_t NameBaseScore = 50;
constexpr int32_t NameMaxDistancePenalty = 80;
constexpr int32_t NameDistanceStep = 50;
constexpr int32_t NameCountPenalty = 10;

bool ShowsNames(const TGroup& group) {
  // Asked at every refresh: the window-less host mode, which never shows them, is told first, and the faction is
  // looked up once. None of the questions changes anything.
  if (BackgroundHosting || map_links::HostIsProcessing()) return false;
  const TFaction* faction = group.GetFaction();
  return faction != nullptr && faction == map_links::GamePlayerFaction();
}

// The units whose classes the kind's walk at the start of a refresh worked out without writing a log line. A unit's
// class reads only its element list and its elements' models and ranks; changing the list clears the class, and
// nothing a refresh does between that walk and the second one asked before the consistency check changes a model or
// a rank. So a unit noted here whose class has not been cleared since would be given the same class again, and would
// write no line: the second walk passes it over. A refresh of the stack run in between (a stack detached from its
// headquarters is refreshed at once) may have changed anything, and then every unit is asked again. A stack of more
// units than the note holds is asked again as well.
class QuietUnitClasses {
 public:
  void Note(const TGroup& group, bool quiet) {
    count_ = 0;
    refresh_ = group.RefreshCount;
    noted_ = quiet && group.Count() <= static_cast<int32_t>(units_.size());
    if (!noted_) return;
    for (int32_t i = 0; i < group.Count(); ++i) units_[count_++] = group.GetUnit(i);
  }
  // Whether the stack holds the units noted, in the order noted, with no refresh of it begun since.
  bool SameUnits(const TGroup& group) const {
    if (!noted_ || refresh_ != group.RefreshCount || group.Count() != static_cast<int32_t>(count_)) return false;
    for (size_t i = 0; i < count_; ++i)
      if (units_[i] != group.GetUnit(static_cast<int32_t>(i))) return false;
    return true;
  }
  // Works the classes out again where they might differ from those noted.
  void AskAgain(const TGroup& group) const {
    const bool standing = noted_ && refresh_ == group.RefreshCount;
    for (int32_t i = 0; i < group.Count(); ++i) {
      const TUnit* unit = group.GetUnit(i);
      if (standing && unit->SubTypeCache != -1 &&
          std::find(units_.begin(), units_.begin() + static_cast<std::ptrdiff_t>(count_), unit) !=
              units_.begin() + static_cast<std::ptrdiff_t>(count_))
        continue;
      unit->GetSubType();
    }
  }

 private:
  std::array<const TUnit*, 32> units_;  // only the first count_ are read
  size_t count_ = 0;
  uint32_t refresh_ = 0;
  bool noted_ = false;
};

// What the walk for the leader at the start of a refresh found, for the commander search of the first pass over the
// headquarters links (see RefreshHQLinks); noted only where the walk wrote no log line.
struct StartLeaderWalk {
  bool Quiet = false;
  uint32_t Refresh = 0;
  int32_t Kind = -1;
  bool NoHQ = false;
  const TSubUnit* Leader = nullptr;
  // Whether a commander search made now would choose as the walk did, and leave what it left. Neither search reads
  // the headquarters of a stack that is no headquarters stack (no element leads one or is attached to one), so each
  // reads only the units in their order, their elements, the elements' models and rank modifiers, the leaders'
  // seniorities and the stack's kind. From that walk to the first pass only the sort moves units and only the kind's
  // own walk may change the kind; nothing changes an element or a model but through a refresh of the stack (a stack
  // detached from its headquarters is refreshed at once) or a headquarters role taken from a unit, which the caller
  // rules out. A seniority, once asked, stays what the asking made it, and both searches ask the same ones. So with
  // no refresh in between, the units the kind's walk noted (those of the walk for the leader: nothing between the two
  // walks moves a unit) in the same order, the same kind, the stack no headquarters stack at both and its commander
  // still the one the walk found, the search would choose him again and write nothing.
  bool Stands(const TGroup& group, const QuietUnitClasses& units) const {
    return Quiet && NoHQ && Refresh == group.RefreshCount && Kind == group.KindCache && !group.IsHQStack() &&
           group.LeaderFound == 1 && group.LeaderCache == Leader && units.SameUnits(group);
  }
};

void RefreshHQLinks(TGroup& group, const StartLeaderWalk& startWalk, const QuietUnitClasses& units) {
  // The free headquarters names read the headquarters index of every stack of the faction and its units'
  // headquarters names. Between the passes only this stack's index is worked out again: the regions, the parent and
  // the children bound change neither, and a stack detached from its headquarters is refreshed at once, which is
  // seen by the count of its refreshes. So the second pass rebuilds the names only when the first took a unit's
  // role (which detaches, and so refreshes, the stacks it led), wrote a log line, or a refresh ran in between, or
  // this stack's index changed; otherwise it would find the same names.
  // The commander search that FindParentHQ makes is not made again in the second pass where it would choose as the
  // first did. In a stack that is no headquarters stack no element is the leader of a headquarters nor an attached
  // one, so the search reads only the stack's units, their elements and models, the leaders' ranks and seniorities,
  // and the stack's kind. Between the passes none of these changes but through a refresh of the stack, or through a
  // headquarters role taken from a unit (which is not made then); and a seniority, once asked, stays what the asking
  // made it. So with no refresh in between, the stack no headquarters stack at both searches, the same kind, and no
  // log line written by the first, the second would choose the same commander, ask the same seniorities and write
  // nothing. The first pass's search is not made either where the walk for the leader at the start of the refresh
  // stands for it (see StartLeaderWalk).
  // The headquarters index reads the units in their order, their headquarters names and the faction's definition.
  // The first pass finding none without a log line, the second would find none again and write nothing: between the
  // passes a headquarters name is only cleared, by a role taken, and the units change only through a refresh of the
  // stack.
  bool indexStands = false;
  uint32_t indexedAt = 0;
  int32_t index = -1;
  bool searchStands = false;
  uint32_t searchedAt = 0;
  int32_t searchedKind = -1;
  bool namesStand = false;
  uint32_t namedAt = 0;
  int32_t namedIndex = -1;
  for (int32_t pass = 0; pass < HQRefreshPasses; ++pass) {
    if (!(indexStands && indexedAt == group.RefreshCount && !group.IsHQStack())) {
      const uint64_t indexLines = LogLinesAdded;
      index = group.CalcGHQStackIndex();
      indexStands = index == -1 && LogLinesAdded == indexLines;
      indexedAt = group.RefreshCount;
    }
    bool roleTaken = false;
    // The faction is looked up only for the names, which its look-up changes nothing for.
    if (!(namesStand && namedAt == group.RefreshCount && namedIndex == index)) {
      if (TFaction* faction = group.GetFaction()) {
        const uint64_t lines = LogLinesAdded;
        roleTaken = FactionRecalcFreeHQNames(*faction);
        namesStand = !roleTaken && LogLinesAdded == lines;
        namedAt = group.RefreshCount;
        namedIndex = index;
      }
    }
    if (roleTaken) indexStands = false;
    group.RefreshHQRegions();
    const bool noHQ = !group.IsHQStack();
    const bool leaderStands =
        pass == 0 ? noHQ && !roleTaken && startWalk.Stands(group, units)
                  : searchStands && noHQ && !roleTaken && searchedAt == group.RefreshCount &&
                        searchedKind == group.KindCache && group.LeaderFound == 1;
    const uint64_t searchLines = LogLinesAdded;
    group.FindParentHQ(false, leaderStands);
    searchStands = noHQ && LogLinesAdded == searchLines && group.KindCache != -1;
    searchedAt = group.RefreshCount;
    searchedKind = group.KindCache;
    group.RefreshChildStacks();
    if (group.Loading) continue;
    // A stack attached through a unit that lost its attachment (or its
    // leader) no longer takes its orders from that headquarters.
    if (group.IsAttachedToHQ()) {
      const TUnit* attached = group.GetAttachedLeaderUnit();
      if (!attached || !attached->HasLeader()) group.DetachFromHQ();
    }
  }
}

void CheckRoute(TGroup& group) {
  if (group.Loading || group.Count() == 0 || group.GetUnit(0)->Count() == 0) return;
  const bool wrongStart = group.Path.Count() > 0 && group.Path.Get(0) != group.StartSubSpace;
  if ((group.IsMoving() && group.Path.Count() == 0) || wrongStart) {
    group.PathExists(group.EndSubSpace, true, false, false);
  } else if (group.GetPathCost(true, 0) > RouteCostLimit && !group.PathExists(group.EndSubSpace, true, false, false)) {
    group.CancelMove(true);
  }
  if (group.Path.Count() > 0 && group.Path.Get(group.Path.Count() - 1) != group.EndSubSpace) {
    const uint8_t editable = group.PositionEditable;
    group.PositionEditable = 1;
    group.SetEndSubSpace(group.Path.Get(group.Path.Count() - 1));
    group.PositionEditable = editable;
  }
}

// The ability kinds present in the stack (AbilityPresent), and in unitKindHeld, for each unit, the kinds its elements
// hold in unit scope. A kind is present when the gathering of the stack's abilities (GetAllAbilities: its leader's
// of leader scope, its elements' of stack scope) finds one. That gathering lists an instance by its own values, its
// element's level and unit and, in stack scope, the terrain of the stack's region, and refreshes the current level
// of every instance of the kind it walks; the home area counts in neither scope. So one walk over the elements
// refreshes each instance of these scopes as the gathering of its kind would, and notes the kinds one would be
// listed of: the instances are the same, and refreshing one reads nothing another refresh writes. Nothing in the
// walk writes a log line but the look-up of the terrain, which the gathering of each kind held makes once: when it
// writes a line, it is made as many times.
// The stack's carrying room (TGroup::CalcAbilityTotal) is summed on the same walk: each element gives the room of the
// first of its usable carrying instances of stack scope of the highest current level, as its best instance of that
// kind and scope (TSubUnit::GetBestAbility) would give it. That gathering refreshes those instances as this walk does
// (stack scope counts nothing for the home area) and writes no log line, and the units' order does not change a sum.
void NoteAbilityKinds(TGroup& group, std::span<const std::unique_ptr<TUnit>> units,
                      std::vector<uint32_t>& unitKindHeld) {
  static_assert(AbilityKindCount <= 32, "the ability kinds held fit one mask");
  const TSubUnit* leader = group.GetLeader();
  bool leaderMet = false;
  int32_t terrainUID = -1;
  bool terrainFound = false, terrainQuiet = true;
  const auto findTerrain = [&] {
    const uint64_t lines = LogLinesAdded;
    terrainUID = group.GetAbilityTerrainUID();
    terrainQuiet = LogLinesAdded == lines;
    terrainFound = true;
  };
  uint32_t kindHeld = 0, kindListed = 0;
  const TAbiSubU* bestCarrying = nullptr;  // the element's best carrying instance so far
  // The instances an element lends the stack: of stack scope, and of leader scope for the leader.
  const auto noteLent = [&](const TSubUnit& subUnit, int32_t scope, TAbiSubU& ability, uint32_t bit) {
    kindHeld |= bit;
    if (!subUnit.RefreshLentAbility(ability)) return;
    if (scope == AbiApplyGroup && ability.Def->Kind == CarryingAbilityKind &&
        (!bestCarrying || ability.EffLevel > bestCarrying->EffLevel))
      bestCarrying = &ability;
    if (scope == AbiApplyLeader) {
      kindListed |= bit;
      return;
    }
    if (!terrainFound) findTerrain();
    const TAbiDef& def = *ability.Def;
    if (def.AppliesToTerrain(terrainUID) && def.Family >= 0 && def.Family < AbiFamilyCount) kindListed |= bit;
  };
  const auto kindBit = [](const TAbiSubU* ability) {
    if (!ability || !ability->Def || ability->Def->Kind < 0 || ability->Def->Kind >= AbilityKindCount) return 0U;
    return uint32_t{1} << ability->Def->Kind;
  };
  unitKindHeld.assign(static_cast<size_t>(group.Count()), 0);
  int64_t carryingRoom = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const TUnit& unit = *units[i];
    uint32_t& held = unitKindHeld[i];
    int32_t unitRoom = 0;  // a unit's own total (TUnit::GetAbilityTotal)
    for (int32_t s = 0; s < unit.Count(); ++s) {
      const TSubUnit& subUnit = *unit.GetSubUnit(s);
      const bool isLeader = &subUnit == leader;
      leaderMet = leaderMet || isLeader;
      bestCarrying = nullptr;
      for (const auto& ability : subUnit.Abilities) {
        const uint32_t bit = kindBit(ability.get());
        if (bit == 0) continue;
        const int32_t scope = ability->Def->Appliance;
        if (scope == AbiApplyUnit)
          held |= bit;
        else if (scope == AbiApplyGroup || (scope == AbiApplyLeader && isLeader))
          noteLent(subUnit, scope, *ability, bit);
      }
      if (bestCarrying) unitRoom += bestCarrying->Def->Params[0];
    }
    carryingRoom += unitRoom;
  }
  group.AbilityTotalCache = static_cast<int32_t>(std::clamp<int64_t>(carryingRoom, INT32_MIN + 1, INT32_MAX));
  if (leader && !leaderMet)
    for (const auto& ability : leader->Abilities) {
      const uint32_t bit = kindBit(ability.get());
      if (bit != 0 && ability->Def->Appliance == AbiApplyLeader) noteLent(*leader, AbiApplyLeader, *ability, bit);
    }
  if (kindHeld != 0) {
    if (!terrainFound) findTerrain();
    if (!terrainQuiet)
      for (int32_t ask = 1; ask < std::popcount(kindHeld); ++ask) group.GetAbilityTerrainUID();
  }
  // A stack holds few of the kinds: the flags are cleared at once and those of the kinds listed set.
  group.AbilityPresent.fill(false);
  for (uint32_t listed = kindListed; listed != 0; listed &= listed - 1)
    group.AbilityPresent[static_cast<size_t>(std::countr_zero(listed))] = true;
}

// Whether the unit's gathering of its abilities of the kind (TUnit::GetAbilitiesOfKind) would list one. Only that
// counts here, so the strongest of each family are not sorted out: the same elements are asked for their abilities
// of the kind in unit scope, each one, in the same order, which brings every such ability to its current levels as
// the gathering does, and the terrain of the unit's region is looked up once, as the gathering looks it up (a
// look-up that writes a line writes it as often). An ability is listed when it applies to that terrain and is of a
// family of the table.
bool UnitListsAbilityOfKind(const TUnit& unit, int32_t kind, std::vector<TAbiSubU*>& found) {
  const TTerrainDef* terrain = RegionDefs ? RegionDefs->GetTerrainDef(unit.StartSubSpace) : nullptr;
  const int32_t terrainUID = terrain ? terrain->UID : -1;
  bool listed = false;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    unit.GetSubUnit(i)->GetAbilities(AbiApplyUnit, kind, true, found);
    for (size_t k = 0; !listed && k < found.size(); ++k) {
      const TAbiDef& def = *found[k]->Def;
      listed = def.AppliesToTerrain(terrainUID) && def.Family >= 0 && def.Family < AbiFamilyCount;
    }
  }
  return listed;
}

// The working lists of a refresh: what the walk for the leader read of the units' models, the element powers its sort
// notes, the ability kinds each unit holds and the abilities an element is asked for, kept from one refresh to the next rather than made for each. A refresh started
// while they are in use (a stack detached from its headquarters during another's refresh is refreshed at once) makes
// lists of its own. The sort fills every field of the noted powers before anything reads them.
struct RefreshLists {
  std::vector<TGroup::TUnitModelNote> unitModels;
  TGroup::TSortPowers sortPowers;
  std::vector<uint32_t> unitKindHeld;
  std::vector<TAbiSubU*> abilities;
  bool inUse = false;
};
RefreshLists keptRefreshLists;

// Lists of its own are made only for a refresh started while the kept ones are in use.
class RefreshListsInUse {
 public:
  RefreshListsInUse()
      : own_(keptRefreshLists.inUse ? std::make_unique<RefreshLists>() : nullptr),
        lists_(own_ ? *own_ : keptRefreshLists) {
    lists_.inUse = true;
  }
  ~RefreshListsInUse() { lists_.inUse = false; }
  RefreshListsInUse(const RefreshListsInUse&) = delete;
  RefreshListsInUse& operator=(const RefreshListsInUse&) = delete;
  RefreshLists& Lists() { return lists_; }

 private:
  std::unique_ptr<RefreshLists> own_;
  RefreshLists& lists_;
};

}  // namespace

void TGroup::Update(int32_t level) {
  if (level == 0 || UpdateSuspended || Count() == 0) return;
  ++RefreshCount;
  int32_t step = 0;
  try {
    RefreshListsInUse listsInUse;
    step = 100;
    // The main unit definitions read the units' support and kinds from the walk for the leader: in between, the
    // carrying room and the terrain needs change no unit and no element.
    std::vector<TUnitModelNote>& unitModels = listsInUse.Lists().unitModels;
    const uint64_t leaderLines = LogLinesAdded;
    FindLeader(&unitModels);
    const StartLeaderWalk leaderWalk{LogLinesAdded == leaderLines, RefreshCount, KindCache, !IsHQStack(), LeaderCache};
    step = 110;
    // A full refresh sums the carrying room on its walk over the abilities (see NoteAbilityKinds); until then the
    // room is worked out when asked, as the sum here would work it out.
    if (level > 2)
      AbilityTotalCache = CacheNotComputed;
    else
      CalcAbilityTotal();
    step = 120;
    CalcTerrainNeeds();
    step = 130;
    CalcMainUnitDefs(&unitModels);
    step = 160;
    const uint64_t kindLines = LogLinesAdded;
    CalcKind();
    QuietUnitClasses classes;
    if (level > 2) classes.Note(*this, LogLinesAdded == kindLines);
    step = 180;
    if (Posture != psOffensive && HasOrder(soAssault)) SetOrder(soAssault, false, false);
    step = 190;
    CalcMaxRange();
    if (level <= 2) return;

    step = 250;
    if (!Loading) FixROE();
    step = 260;
    TSortPowers& sortPowers = listsInUse.Lists().sortPowers;
    SortUnits(&sortPowers);
    std::vector<uint32_t>& unitKindHeld = listsInUse.Lists().unitKindHeld;
    step = 300;
    NoteAbilityKinds(*this, units_, unitKindHeld);
    step = 310;
    std::vector<TAbiSubU*>& found = listsInUse.Lists().abilities;
    for (int32_t i = 0; i < Count(); ++i) {
      TUnit& unit = *GetUnit(i);
      const uint32_t held = unitKindHeld[static_cast<size_t>(i)];
      unit.AbilityKinds.fill(false);
      // The kinds held, lowest first.
      for (uint32_t rest = held; rest != 0; rest &= rest - 1) {
        const int32_t kind = std::countr_zero(rest);
        unit.AbilityKinds[static_cast<size_t>(kind)] = UnitListsAbilityOfKind(unit, kind, found);
      }
    }
    step = 390;
    ResetSpecOrderFlags();
    RevalidateOrders();
    step = 400;
    RefreshHQLinks(*this, leaderWalk, classes);
    step = 580;
    ResetSpecOrderFlags();
    step = 600;
    CalcCommands();
    step = 610;
    int32_t powerCmdPenalty = 0;
    CalcPower(&sortPowers, &powerCmdPenalty);
    step = 620;
    ResetCaches();
    step = 650;
    if (ShowsNames(*this)) UpdateName();
    step = 700;
    AvgStrengthPctCache = GetAvgStrengthPct(true);
    AvgCohesionPctCache = GetAvgCohesionPct(&sortPowers);
    SupplyPercentCache = GetSupplyPercent(0);
    // The penalty reads the stack's faction, its command need and points, and the faction's level: nothing since the
    // power changed them, so the power's penalty is taken. Where the command values are still to be worked out,
    // asking works them out again, as it did for the power.
    CmdPenaltyCache = CommandPoints != -1 && CommandNeed != -1 ? powerCmdPenalty : GetCmdPenalty();
    SizeClassCache = -1;
    step = 800;
    classes.AskAgain(*this);
    step = 810;
    // A consistency check may take a unit out: the list is walked from its end.
    // It may also give a unit its own type or drop its combination, which
    // changes the unit's command cost and so its place in the order sorted
    // above: the units are then sorted again, or a stack read from a save
    // would list them in one order and, saved and read again, in another.
    bool retyped = false;
    for (int32_t i = Count() - 1; i >= 0; --i) {
      TUnit* unit = GetUnit(i);
      if (!unit) continue;
      const int32_t type = unit->UnitType;
      const bool combined = !unit->CombiList.empty();
      unit->CheckConsistency();
      if (GetUnit(i) == unit && (unit->UnitType != type || unit->CombiList.empty() == combined)) retyped = true;
    }
    if (retyped) SortUnits();
    step = 900;
    if (GetKind() == LandKind) {
      MoveTypeCache = GetMoveType();
      std::fill(LeaderAbilityCache.begin(), LeaderAbilityCache.end(), CacheNotComputed);
      std::fill(UnitAbilityCache.begin(), UnitAbilityCache.end(), CacheNotComputed);
      for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->ResetCostCaches();
    }
    if (level <= 3) return;

    step = 1000;
    CheckRoute(*this);
  } catch (const std::exception& error) {
    WriteLog({"TGroup.Update", UID, GetName(), "Exception caught:", error.what(), "DebugStep:", step}, LogCritical);
  }
}

void TGroup::UpdateName() {
  if (Count() == 0 || !CustomName.empty()) return;
  std::string name;
  if (IsHQStack()) {
    GetGHQName(name);
  } else {
    bool named = false;
    if (!NameMemory.empty() && NameMemory != "NULL") {
      const std::string oldName = GetField(NameMemory, 1, '|', false);
      const std::string oldLeader = GetField(NameMemory, 2, '|', false);
      const int32_t oldRegion = GetIntField(NameMemory, 3, '|', false, -1);
      const int32_t oldCount = GetIntField(NameMemory, 4, '|', false, 0);
      const TSubUnit* leader = GetLeader();
      const std::string leaderName = leader ? const_cast<TSubUnit*>(leader)->GetName() : std::string("NULL");
      const int32_t distance = RegionDefs ? RegionDefs->GetDistance(oldRegion, StartSubSpace, false) : 0;
      const int32_t score = (oldLeader == leaderName ? NameLeaderScore : 0) -
                            std::min(NameMaxDistancePenalty, distance / NameDistanceStep) -
                            NameCountPenalty * std::abs(oldCount - Count()) + NameBaseScore;
      if (score > 0) {
        name = oldName;
        named = true;
      }
    }
    if (!named) {
      const TUnit* leaderUnit = GetLeader() ? GetLeaderUnit() : nullptr;
      const TUnitDef* def = leaderUnit ? leaderUnit->GetUnitDef() : nullptr;
      if (!IsAttachedToHQ() && def && !def->ArmyNames.empty()) {
        name = def->ArmyNames;
      } else if (IsAttachedToHQ() || Count() != 1) {
        TFaction* faction = GetFaction();
        if (!faction) return;
        name = faction->GetGroupLabel(*this, false);
      } else {
        name = GetUnit(0)->GetName();
      }
    }
  }
  SetName(name);
  if (!BackgroundHosting) SplitDisplayName();
}

void TGroup::SplitDisplayName() {
  const auto width = [](const std::string& text) { return GetFontTextWidth(text, CounterLabelFont); };
  const int32_t w = CounterLabelWidth - (Language == 4 ? CounterLabelNarrowing : 0);
  const std::string name = GetName();
  DisplayLine1 = name;
  DisplayLine2.clear();
  if (width(name) > w - 5) {
    std::vector<std::string> words;
    for (int n = 1;; ++n) {
      std::string word = GetField(name, n, ' ', true);
      if (word.empty()) break;
      words.push_back(std::move(word));
    }
    if (words.size() == 2 && static_cast<int32_t>(words[0].size()) < w - 5 &&
        static_cast<int32_t>(words[1].size()) < w - 5) {
      DisplayLine1 = words[0];
      DisplayLine2 = words[1];
    } else {
      DisplayLine1.clear();
      for (size_t i = 0; i < words.size(); ++i) {
        if (width(DisplayLine1 + " " + words[i]) >= w - 4) {
          for (size_t j = i; j < words.size(); ++j) DisplayLine2 += " " + words[j];
          break;
        }
        DisplayLine1 += " " + words[i];
      }
    }
  }
  const auto trim = [](std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
      text.clear();
      return;
    }
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  };
  trim(DisplayLine1);
  trim(DisplayLine2);
  while (!DisplayLine1.empty() && width(DisplayLine1) > w - 5) DisplayLine1.pop_back();
  while (!DisplayLine2.empty() && width(DisplayLine2) > w - 5) DisplayLine2.pop_back();
}

}  // namespace tolk
