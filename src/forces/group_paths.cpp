// Stack paths and move costs: whether a stack moves, whether it may enter a region, its route from its units' own searches, the days a route costs, and its move type and ratio.
#include <algorithm>
#include <exception>
#include <string>

#include "core/int_lists.h"
#include "core/log.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

// Works out how a stack travels by combining answers from its units. Costs take the dearest unit
// and the move ratio the slowest element, so the stack moves as one body. A route is searched by
// one representative unit per move type, then stored in Path, which the cost and progress queries
// read back. The leg costs are priced on the main map only, and both cost queries reset the shared
// MoveCostCause, even though they are const.
int32_t MoveTypePriority(int32_t moveType);

namespace {


// Which naval unit's route a fleet follows; the lowest rank wins.
int32_t NavalRouteRank(int32_t moveType) {
  switch (moveType) {
    case mtShallow: return 0;
    case mtCoastalWater: return 1;
    case mtOcean: return 2;
    default: return 3;
  }
}

// False as well while the region table is not set, so the cost queries then answer ImpassableCost
// instead of dereferencing null.
bool IsRegion(int32_t uid) { return RegionDefs && RegionDefs->HoldsAtItsPlace(uid); }

}  // namespace

// A path of two or more regions counts as movement even when start and end are the same, so a
// round trip is still a move.
bool TGroup::IsMoving() const {
  return !(StartGameSpace == EndGameSpace && StartSubSpace == EndSubSpace && Path.Count() <= 1);
}

// The first unit that refuses settles the answer: the stack then enters only if transport is
// allowed and its linked group can carry it. An empty stack may enter.
bool TGroup::CanEnterRegion(int32_t regionUID, bool useTransport) {
  for (int32_t i = 0; i < Count(); ++i)
    if (!GetUnit(i)->CanEnterRegion(regionUID, useTransport))
      return useTransport && LinkGroupUID > 0 && movement_links::GroupCanCarry(*this, regionUID);
  return true;
}

int32_t TGroup::GetMoveCost(int32_t fromUID, int32_t toUID, bool useCrossing) const {
  MoveCostCause = mcNone;
  if (!IsRegion(toUID)) {
    WriteLog({"TGroup.GetMoveCost", "Group (UID, Name):", UID, Name, "Target region not found, check is really a region",
              toUID},
             LogCritical);
    return ImpassableCost;
  }
  const bool naval = GetKind() == NavalKind;
  int32_t cost = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    // Empty units cost nothing, and in a fleet the units of other kinds do not hold the ships
    // back.
    if (unit->Count() == 0 || (naval && unit->GetKind() != NavalKind)) continue;
    cost = std::max(cost, unit->GetMoveCost(fromUID, toUID, useCrossing));
    // No later unit could make the region passable again, so the rest are not asked.
    if (cost >= ImpassableCost) break;
  }
  return cost;
}

// Unlike GetMoveCost, this one checks the source region too, counts the units of every kind in a
// fleet and always passes true for the crossing flag.
int32_t TGroup::GetMoveCostBetween(int32_t gameSpace, int32_t fromUID, int32_t toUID) const {
  MoveCostCause = mcNone;
  if (gameSpace != MainMapUID) {
    WriteLog({"TGroup.GetMoveCost", "Group (UID, Name):", UID, Name,
              "Can only handle main map as of now, GameSpace UID:", gameSpace},
             LogCritical);
    return ImpassableCost;
  }
  if (!IsRegion(fromUID)) {
    WriteLog({"TGroup.GetMoveCost", "Group (UID, Name):", UID, Name, "Source region not found, check is really a region",
              fromUID},
             LogCritical);
    return ImpassableCost;
  }
  if (!IsRegion(toUID)) {
    WriteLog({"TGroup.GetMoveCost", "Group (UID, Name):", UID, Name, "Target region not found, check is really a region",
              toUID},
             LogCritical);
    return ImpassableCost;
  }
  int32_t cost = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    if (unit->Count() == 0) continue;
    cost = std::max(cost, unit->GetMoveCost(fromUID, toUID, true));
    if (cost >= ImpassableCost) break;
  }
  return cost;
}

// Sums the legs up to and including the given index; wholePath replaces that index with the last
// one. Entry 0 is the start region and costs nothing, so an empty or one-region path gives 0. A
// path that begins elsewhere than StartSubSpace is logged and also gives 0.
int32_t TGroup::GetPathCost(bool wholePath, int32_t index, const TIntList* list) {
  const TIntList& path = list ? *list : Path;
  if (wholePath) index = path.Count() - 1;
  int32_t cost = 0;
  const int32_t state = GetLinkState();
  // At most one of these two is looked up, as each belongs to a different link state; the leg into
  // that region is charged in loading or unloading days instead of the move cost.
  const int32_t unloadAt = state == lsCarriedFree ? GetRgnToBeUnloaded(false) : -1;
  const int32_t loadAt = state == lsTransported ? GetRgnToBeLoaded(false) : -1;
  for (int32_t i = 1; i <= index && i < path.Count(); ++i) {
    if (i == 1 && path.Get(0) != StartSubSpace) {
      WriteLog({"TGroup.GetPathCost",
                "The start region is not listed as the first region in the path, for group (UID/Name)", UID, Name},
               LogCritical);
      return cost;
    }
    const int32_t region = path.Get(i);
    // The sum is 64 bits wide so that adding a leg cannot overflow before the clamp below.
    int64_t sum = cost;
    if (region == unloadAt)
      sum += movement_links::GroupUnloadDays(*this);
    else if (region == loadAt)
      sum += movement_links::GroupLoadDays(*this);
    else
      sum += GetMoveCostBetween(StartGameSpace, path.Get(i - 1), region);
    // Days already spent count only when every unit is heading for this first region. A leg of 5
    // days with 3 spent leaves 2; with 6 spent it is held at 1, so a first leg is never free.
    if (i == 1) {
      bool allTargeted = Count() > 0;
      for (int32_t u = 0; u < Count(); ++u)
        if (GetUnit(u)->MoveTarget != region) allTargeted = false;
      if (allTargeted) sum -= GetMaxMoveDays();
      sum = std::max<int64_t>(sum, 1);
    }
    // A route of many impassable legs would overflow: its cost stays at the top.
    cost = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  }
  return cost;
}

// True also covers cases without a new route: an empty stack, one already at its destination
// unless forced, and a closed start or destination, where the move is cancelled. False means that
// a representative unit found no way. With rebuild the route replaces Path; otherwise it extends
// the existing one.
bool TGroup::PathExists(int32_t destination, bool rebuild, bool force, bool searchMode) {
  if (Count() == 0) return true;
  if (!force && StartSubSpace == destination) {
    CancelMove(false);
    return true;
  }
  if (GetUnit(0)->IsRegionClosed(StartSubSpace) || GetUnit(0)->IsRegionClosed(destination)) {
    CancelMove(false);
    return true;
  }
  // Declared outside the try block so that the handler can log how far the search got.
  int32_t progress = 0;
  try {
    int32_t start = StartSubSpace;
    PathTry.Clear();
    PathBest.Clear();
    PathUnits.clear();
    bool marks[MoveTypeCount] = {};
    // An extension is searched from the last region already in Path, not from where the stack
    // stands.
    if (!rebuild && Path.Count() > 0) start = Path.Get(Path.Count() - 1);
    progress = 10;
    const bool naval = GetKind() == NavalKind;
    if (!naval && MoveTypeCache == -1) {
      MoveTypeCache = GetMoveType();
      if (MoveTypeCache == -1)
        WriteLog({"TGroup.PathExists", "Erroneous logic, no move type found", UID, Name}, LogCritical);
    }
    progress = 20;
    if (naval) {
      for (int32_t i = 0; i < Count(); ++i) {
        const TUnit* unit = GetUnit(i);
        if (unit->Count() == 0 || unit->GetKind() != NavalKind) continue;
        const int32_t type = unit->GetMoveType();
        if (type >= 0 && type < MoveTypeCount) marks[type] = true;
      }
    } else if (MoveTypeCache >= 0 && MoveTypeCache < MoveTypeCount) {
      marks[MoveTypeCache] = true;
    }
    progress = 30;
    for (int32_t type = 0; type < MoveTypeCount; ++type) {
      if (!marks[type]) continue;
      TUnit* slowest = nullptr;
      for (int32_t i = 0; i < Count(); ++i) {
        TUnit* unit = GetUnit(i);
        if (unit->Count() == 0 || (naval && unit->GetKind() != NavalKind) || unit->IsLeaderOnly()) continue;
        if (unit->GetMoveType() != type) continue;
        // The strict comparison keeps the first of equally slow units, so the choice depends on
        // unit order.
        if (!slowest || unit->GetMoveRatio() < slowest->GetMoveRatio()) slowest = unit;
      }
      if (slowest) PathUnits.push_back(slowest);
    }
    // A stack of leaders only, for example, yields no representative, so its first unit searches.
    if (PathUnits.empty()) PathUnits.push_back(GetUnit(0));
    progress = 40;
    // Starts one above the worst naval rank, 3, so the first naval route is always taken. On equal
    // ranks the later route wins: ranks 2, 0, 1 in turn keep the route of rank 0.
    int32_t rank = 4;
    for (TUnit* unit : PathUnits) {
      if (!unit->PathExists(start, destination, searchMode, &PathTry)) {
        // Only a rebuild drops the old route; a failed extension leaves Path as it was.
        if (rebuild) Path.Clear();
        return false;
      }
      if (unit->GetKind() == NavalKind) {
        const int32_t r = NavalRouteRank(unit->GetMoveType());
        if (rank >= r) PathBest = PathTry;
        rank = std::min(rank, r);
      } else if (rank == 4) {
        PathBest = PathTry;
      }
    }
    progress = 80;
    if (!rebuild && Path.Count() > 0) {
      if (Path.Count() == 1)
        WriteLog({"TGroup.PathExists", "Erroneous logic, path with only one region listed"}, LogCritical);
      // Begins at 1 because the first entry of the new route repeats the last region of Path.
      for (int32_t i = 1; i < PathBest.Count(); ++i) Path.Add(PathBest.Get(i));
    } else {
      progress = 90;
      Path = PathBest;
    }
    progress = 100;
  } catch (const std::exception& e) {
    WriteLog({"TGroup.PathExists", "Exception caught:", UID, Name, "LogStep:", progress, e.what()}, LogCritical);
  }
  return true;
}

// Picks the type of highest priority among the units, or -1 if none qualifies. Fleets get 0 and do
// not use this value for their routes.
int32_t TGroup::GetMoveType() const {
  if (GetKind() == NavalKind) {
    if (FullDebug)
      WriteLog({"TGroup.GetMoveType", UID, Name, "the function should only be called for land groups."}, LogError);
    return 0;
  }
  int32_t choice = -1, priority = -1;
  auto scan = [&](bool leaderOnly) {
    for (int32_t i = 0; i < Count(); ++i) {
      const TUnit* unit = GetUnit(i);
      if (unit->Count() == 0 || unit->IsLeaderOnly() != leaderOnly) continue;
      const int32_t type = unit->GetMoveType();
      if (const int32_t typePriority = MoveTypePriority(type); typePriority > priority) {
        choice = type;
        priority = typePriority;
      }
    }
  };
  scan(false);
  // Leader-only units are consulted only when the others gave type 0 or nothing. The priority
  // carries over, so a leader must beat it strictly to change the choice.
  if (choice <= 0) scan(true);
  return choice;
}

int32_t TGroup::GetMoveRatio() const {
  if (Count() == 0) return 100;
  int32_t ratio = 100;
  bool any = false;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    if (unit->HasHaltedSubUnit()) return 0;
    for (int32_t s = 0; s < unit->Count(); ++s) {
      const TModel* model = unit->GetSubUnit(s)->GetModel();
      if (!model) continue;
      if (model->MoveRatio == 0) return 0;
      // The first ratio replaces the default 100 instead of being compared with it, so ratios of
      // 150 and 120 give 120. The default remains only when no element has a model.
      ratio = any ? std::min(ratio, model->MoveRatio) : model->MoveRatio;
      any = true;
    }
  }
  return ratio;
}

int32_t TGroup::GetMaxMoveDays() const {
  int32_t days = 0;
  for (int32_t i = 0; i < Count(); ++i) days = std::max(days, GetUnit(i)->MoveDays);
  return days;
}

// The share of the current leg covered by the unit with the most days spent: 2 days of a 4-day leg
// give 0.5. The result is not capped at 1.
double TGroup::GetLegProgress() {
  double progress = 0;
  if (!IsMoving()) return progress;
  const int32_t next = GetNextSubSpaceUID();
  // At least 1, so that a free leg cannot cause a division by zero.
  const int32_t cost = std::max(1, GetMoveCostBetween(StartGameSpace, StartSubSpace, next));
  for (int32_t i = 0; i < Count(); ++i) progress = std::max(progress, static_cast<double>(GetUnit(i)->MoveDays) / cost);
  return progress;
}

void TGroup::GetMoveCostCauseText(std::string& text) const {
  // Indexed by MoveCostCause, so the order must match the cause constants, with mcSurrounded as
  // the last entry.
  static const char* const texts[] = {"strImpBlockState", "strImpAreaBound", "strImpStraitBlock",
                                      "strImpWrongWater", "strImpWrongLand",  "strImpSurrounded"};
  text = MoveCostCause >= 0 && MoveCostCause <= mcSurrounded ? texts[MoveCostCause] : "strImpossibleCost";
}

}  // namespace tolk
