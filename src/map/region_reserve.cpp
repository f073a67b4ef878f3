// Shared region state: the operational reserve, stacks of linked regions that march into a land battle by chance and are put back when it ends.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/battle_links.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Carries the operational reserve through two calls that hand over their state in fields kept on
// each stack. CheckOperationnalReserve walks the links of the battle region, records each stack's
// position, posture and path, filters it through IsCandidate, prices its route and rolls against a
// chance before moving it. A stack that marches gets its origin region in OpReserveOriginRegion,
// while -1 there means it did not march. ReturnOperationalReserves must run afterwards on the same
// battle region, since it looks for marked stacks there and undoes the march from the recorded
// values.
constexpr int32_t MinReserveLeaderRank = 2;
constexpr int32_t ReportReserve = 3;

// Link kinds a reserve never marches along.
bool IsClosedJump(int32_t jump) { return jump == 18 || jump == 21 || jump == 22; }

// Copies the pointers out, so callers can move stacks between regions while looping without
// depending on the live list. A missing record or list gives an empty vector, and null entries are
// dropped, which lets callers dereference each element.
std::vector<TGroup*> RegionReserveStacksOf(const TRegionCmn* record) {
  std::vector<TGroup*> stacks;
  if (!record || !record->Groups) return stacks;
  for (int32_t i = 0; i < record->Groups->Count(); ++i)
    if (TGroup* group = record->Groups->Get(i)) stacks.push_back(group);
  return stacks;
}

// Looks the region up in the records of the stack's own faction, not in the shared ones that Get
// returns. An unknown faction gives nullptr.
TRegion* RegionReserveRecordOf(TGroup& group, int32_t regionUID, bool create) {
  TFaction* faction = map_links::FactionByUID(group.FactionUID, false);
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  return records ? records->Fetch(regionUID, create) : nullptr;
}

// Without a record the control counts as 0, which costs the stack the full control deduction in
// the chance.
int32_t AlliedControlIn(TGroup& group, int32_t regionUID) {
  const TRegion* record = RegionReserveRecordOf(group, regionUID, true);
  return record ? battle_links::RegionAlliedControl(*record) : 0;
}

// Only a faction already fighting in the battle region can send reserves, because its UID must be
// in factions. An ally without a stack of its own there brings none.
bool IsCandidate(TGroup& s, const std::vector<int32_t>& factions, int32_t battleRegionUID, int32_t day) {
  if (std::find(factions.begin(), factions.end(), s.FactionUID) == factions.end()) return false;
  if (s.GetKind() != LandKind || s.IsLocked(true, 0) || s.Posture == psPassive) return false;
  if (s.HasOrder(soEvadeCombat) || s.IsLeadersOnly()) return false;
  // Rule 2 asks for a chain of command: an HQ stack, or a led stack attached to an HQ, with a
  // linked HQ stack in the battle region. The other active values ask for a leader of rank 2 or
  // more both in this stack and in its faction's battle record.
  if (rulOpReserve == 2) {
    const bool chained = s.IsHQStack() || (s.IsAttachedToHQ() && s.GetParentHQ() && s.GetLeader());
    if (!chained || !battle_links::StackHasHQLinkedStackIn(s, battleRegionUID)) return false;
  } else {
    const TSubUnit* leader = s.GetLeader();
    if (!leader || leader->GetLeaderRank() < MinReserveLeaderRank) return false;
    const TRegion* battleRecord = RegionReserveRecordOf(s, battleRegionUID, false);
    if (!battleRecord || battleRecord->CountLeaders(MinReserveLeaderRank, LandKind, true) < 1) return false;
  }
  // The marker holds the day of the last march, so a stack that marched on day 5 is refused for
  // the rest of day 5 and qualifies again on day 6.
  if (s.GetROE() == 3 || s.OpReserveMarker >= day) return false;
  return !battle_links::StackIsBesieged(s);
}

}  // namespace

void TRegionCmns::CheckOperationnalReserve(int32_t day, int32_t round, int32_t battleRegionUID) {
  if (rulOpReserve <= 0 || !RegionDefs) return;
  TGroup* examined = nullptr;
  try {
    const TRegionDef* battleDef = RegionDefs->Get(battleRegionUID);
    if (!battleDef) return;
    std::vector<int32_t> factions;
    // Gathers each faction once, and only through land stacks that are not passive.
    for (const TGroup* group : RegionReserveStacksOf(Get(battleRegionUID)))
      if (group->GetKind() == LandKind && group->Posture != psPassive &&
          std::find(factions.begin(), factions.end(), group->FactionUID) == factions.end())
        factions.push_back(group->FactionUID);
    // The weather of the battle region is used to judge every linked region below.
    const int32_t weather = movement_links::RegionWeather(battleRegionUID);
    for (int32_t l = 0; l < battleDef->Links.Count(); ++l) {
      const TRegionLink* link = battleDef->Links.Get(l);
      const int32_t origin = link->RegionUID;
      if (!RegionDefs->IsClosedToShips(origin, weather) || IsClosedJump(link->JumpLink)) continue;
      const std::vector<TGroup*> stacks = RegionReserveStacksOf(Get(origin));
      for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) {
        TGroup& s = **it;
        examined = &s;
        // Clearing the origin before any test keeps a mark from an earlier battle from sending
        // this stack away later. The other fields are recorded now, before the march clears
        // structure and entrenchment.
        s.OpReserveOriginRegion = -1;
        s.OpReserveInStructure = s.InStructure;
        s.OpReserveEntrenchment = s.Entrenchment;
        s.OpReservePosture = s.Posture;
        s.OpReservePathText = s.GetPath().ToSepString('|');
        s.OpReserveEndX = s.EndX;
        s.OpReserveEndY = s.EndY;
        if (!IsCandidate(s, factions, battleRegionUID, day)) continue;
        const bool hadRail = s.HasOrder(soRailMove);
        const bool hadRiver = s.HasOrder(soRiverMove);
        if (battle_links::StackCanUseSpecOrder(s, soRailMove)) s.SetOrder(soRailMove, true, false);
        if (battle_links::StackCanUseSpecOrder(s, soRiverMove)) s.SetOrder(soRiverMove, true, false);
        const std::string savedPath = s.GetPath().ToSepString('|');
        const bool reachable = s.PathExists(battleRegionUID, true, false, true);
        // The cost has to be read before the next line puts the stack's own path back. That line
        // also runs for an unreachable battle, so the search leaves no foreign path behind.
        int32_t cost = reachable ? s.GetPathCost(true, 0) : 0;
        s.GetPath().ReadFrmStr(savedPath, true);
        if (!reachable) continue;
        int32_t chance = 100;
        // A stack whose last reserve march went to this same region keeps the chance of 100 and
        // skips all modifiers.
        if (s.OpReserveDestination != battleRegionUID) {
          // One zero resets both settings: 0 and 40 become 100 and 100, and they stay so for the
          // stacks that follow.
          if (resBaseChanceOff == 0 || resBaseChanceDef == 0) {
            WriteLog({"resBaseChanceOff_ or resBaseChanceDef_ should be higher than 0."}, LogError, ChannelBattle);
            resBaseChanceOff = 100;
            resBaseChanceDef = 100;
          }
          chance = s.Posture == psOffensive ? resBaseChanceOff : resBaseChanceDef;
          // With a base of 60, a path cost of 3 and a daily cost of 5, the chance is 45 before the
          // modifiers.
          chance -= cost * resCostPerDay;
          s.SetOrder(soRailMove, hadRail, false);
          s.SetOrder(soRiverMove, hadRiver, false);
          if (const TGroup* parent = s.GetParentHQ()) {
            if (parent->StartSubSpace == origin) chance += resModAdjGHQ;
            if (parent->StartSubSpace == battleRegionUID) chance += resModAdjGHQ;
          }
          if (s.IsHQStack()) chance += resModIsGHQ;
          if (const TSubUnit* leader = s.GetLeader()) chance += leader->Strategic() * resModLeaderStrat;
          // The floor of 1 prevents a division by zero. The division drops the remainder: with a
          // chunk of 10, control of 75 costs 2 points and control of 95 costs none.
          const int32_t chunk = std::max(1, resControlChunkMod);
          chance -= (100 - AlliedControlIn(s, origin)) / chunk;
          chance -= (100 - AlliedControlIn(s, battleRegionUID)) / chunk;
        }
        const int32_t roll = Dice(100);
        // A roll equal to the chance still marches, and in the tutorial the roll is ignored.
        if (chance < roll && !battle_links::GameIsTutorial()) continue;
        s.OpReserveOriginRegion = origin;
        s.OpReservePathText = s.GetPath().ToSepString('|');
        s.OpReserveEndX = s.EndX;
        s.OpReserveEndY = s.EndY;
        // The moves are backed up before the stack changes region, for RestoreMoves to bring back
        // on its return.
        s.BackupMoves();
        s.OpReserveMarker = day;
        // This must precede the next line, which makes the destination equal to the battle region.
        // Neither method here clears the destination, so a repeated march to the same region
        // changes no cohesion.
        if (s.OpReserveDestination != battleRegionUID) s.ChangeCohesion(cost * resCohCostPerDay);
        s.OpReserveDestination = battleRegionUID;
        if (TRegion* target = RegionReserveRecordOf(s, battleRegionUID, true)) target->MoveGroupInto(&s, false);
        s.SetInStructure(0);
        s.SetEntrenchment(0);
        s.ClearAllTargets();
        Update(origin, RegionUpdateStructures);
        Update(battleRegionUID, RegionUpdateStructures);
        const TFaction* faction = map_links::FactionByUID(s.FactionUID, false);
        battle_links::BattleReport(ReportReserve, std::to_string(round) + "|" +
                                                      (faction ? map_links::FactionName(*faction) : std::string()) +
                                                      "|" + s.GetName());
      }
    }
  } catch (const std::exception& error) {
    // The handler sits outside the loops, so an exception ends the whole pass; stacks already
    // moved stay in the battle region. The UID is logged as -1 if no stack had been reached.
    WriteLog({"TRegionCmns.CheckOperationnalReserve", "Exception caught:", error.what(),
              examined ? examined->UID : -1, examined ? examined->GetName() : std::string()},
             LogError);
  }
}

// Works on the stacks now present in the battle region, so one that has left it is not brought
// back.
void TRegionCmns::ReturnOperationalReserves(int32_t battleRegionUID) {
  if (rulOpReserve <= 0) return;
  const std::vector<TGroup*> stacks = RegionReserveStacksOf(Get(battleRegionUID));
  for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) {
    TGroup& s = **it;
    const int32_t origin = s.OpReserveOriginRegion;
    if (origin == -1) continue;
    if (TRegion* home = RegionReserveRecordOf(s, origin, true)) home->MoveGroupInto(&s, false);
    s.ClearAllTargets();
    s.SetInStructure(s.OpReserveInStructure);
    s.SetEntrenchment(s.OpReserveEntrenchment);
    s.SetPosture(s.OpReservePosture);
    // Editing is opened while the end position, moves and path are put back, then closed with 0
    // whatever the value was before.
    s.PositionEditable = 1;
    s.SetEndX(s.OpReserveEndX);
    s.SetEndY(s.OpReserveEndY);
    s.RestoreMoves();
    s.GetPath().ReadFrmStr(s.OpReservePathText, true);
    // The end region is the last step of the restored path: 12, 15, 18 gives 18. A path of one
    // step or none leaves the end as it is.
    if (s.GetPath().Count() > 1) s.SetEndSubSpace(s.GetPath().Get(s.GetPath().Count() - 1));
    s.PositionEditable = 0;
    // Clearing the mark makes a second call skip this stack. The updates below use the local copy
    // of the origin.
    s.OpReserveOriginRegion = -1;
    Update(origin, RegionUpdateStructures);
    Update(battleRegionUID, RegionUpdateStructures);
  }
}

}  // namespace tolk
