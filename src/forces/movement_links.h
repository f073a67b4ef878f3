// The calls the movement rules of stacks, units and sub-units make into the factions, the turn host, the weather, the computer opponent and the stack rules built elsewhere, gathered in one place.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolk {

class TFaction;
class TGroup;
class TPathFinder;

namespace movement_links {

// Each answers as a game without that collaborator would: no path finder,
// clear weather, every region open to the faction, no harbour, no rail, no
// message, nobody planning, and the stack rules' plainest answer.

// ---- The faction ----
// The faction's path finder, its nodes linked; nullptr without a faction.
TPathFinder* FactionPathFinder(int32_t factionUID);
// Whether the faction's stacks may enter the region (naval, leader-only: the mover).
bool FactionMayEnterRegion(int32_t factionUID, int32_t regionUID, bool naval, bool leaderOnly);
// Whether the faction has a harbour in the region that its ships may dock at.
bool FactionHasDockableHarbor(int32_t factionUID, int32_t regionUID);
// Rail use between two regions: by the regions' transport levels (transportLevelMode) or the faction's rail table.
bool FactionCanUseRailBetween(int32_t factionUID, int32_t fromUID, int32_t toUID, bool transportLevelMode);
// Whether the directional link between the regions may be used.
bool FactionIsLinkUsable(int32_t factionUID, int32_t fromUID, int32_t toUID);
// A turn message about stacks in the faction's list: its kind, the first and
// second names, the region and the first value (10: a stack reached its
// destination on a day; 37: a stack joined another on a day; 58: a stack was
// held by the enemy's front; 143: a stack found no link to its next region).
void FactionStackMessage(int32_t factionUID, int32_t kind, std::string name1, std::string name2, int32_t regionUID,
                         int32_t value1);
// Adds such a turn message with its first, second and third values to the
// faction's list (nothing when the faction or its list is missing); no stand-in.
void AddStackEvent(int32_t factionUID, int32_t kind, std::string name1, std::string name2, int32_t regionUID,
                   const std::array<int32_t, 3>& values);
// Stores a value in the faction's history for the current turn under a data item.
void FactionSetHistory(TFaction& faction, int32_t item, int32_t value);
// The reward of a pillage of a region with structures: a faction waging
// petty war gains 2 victory points, kept in its history of the turn.
void FactionRewardPillage(int32_t factionUID);

// ---- The weather and the computer opponent ----
int32_t RegionWeather(int32_t regionUID);
// True while the computer opponent plans a faction's orders.
bool AIPlanning();
// The sound index a "$snd" alias stands for; 0 when it names no number.
int32_t SoundIndex(const std::string& name);

// ---- Stack rules of transport, command and arrival ----
int32_t GroupLoadDays(TGroup& group);
int32_t GroupUnloadDays(TGroup& group);
bool GroupCanCarry(TGroup& group, int32_t regionUID);
bool GroupCanCarryOver(TGroup& group, int32_t terrainUID);
int32_t GroupCarrierMoveCost(TGroup& group, int32_t terrainUID, int32_t weather);
int32_t GroupMoveRatioByTransportation(TGroup& group);
// The linked stack (a link to a stack that no longer exists is cleared); nullptr when none.
TGroup* GroupLinkGroup(TGroup& group);
// Clears the link on both sides; true when merging emptied the stack.
bool GroupClearBothLinking(TGroup& group, bool merge);
// Takes other's units into group; true when other ended empty.
bool GroupAddGroup(TGroup& group, TGroup& other);
void GroupMarkUnitsActed(TGroup& group);
void GroupAttritionOnMove(TGroup& group);
// The exchange of fire with the enemies in reach (forced: whatever the
// stack's fire target); true when the stack was destroyed.
bool GroupExchangeFire(TGroup& group, bool forced);
// The enemy land units in a region that could stop a stack from sheltering
// in its structure (stacks in posture 2 or inside a structure, leader-only
// and support units left out).
int32_t RegionEnemyLandUnits(int32_t factionUID, int32_t regionUID);
// Whether an enemy holding the region around the stack pins it there.
bool GroupIsPinned(TGroup& group, int32_t nextUID);
// Makes the stack a resident of the faction's record of the region
// (TRegion.SetGroupHome); false when it was refused.
bool GroupSetHome(TGroup& group, int32_t regionUID);
// Sets the land units of a mixed stack ashore (TGroup.SplitLandFromNav on channel 1).
void GroupSplitLandFromNav(TGroup& group);
void GroupCalcPathCosts(TGroup& group);
// The passage bombardment of the stack on arrival (not forced); true when
// the stack was destroyed.
bool GroupArrivalRules(TGroup& group);

// Stand-ins that tests put in place of the calls above, one per call: a call
// whose stand-in is set answers through it, any other one as described above.
struct TMovementLinkOverrides {
  std::function<TPathFinder*(int32_t)> FactionPathFinder;
  std::function<bool(int32_t, int32_t, bool, bool)> FactionMayEnterRegion;
  std::function<bool(int32_t, int32_t)> FactionHasDockableHarbor;
  std::function<bool(int32_t, int32_t, int32_t, bool)> FactionCanUseRailBetween;
  std::function<bool(int32_t, int32_t, int32_t)> FactionIsLinkUsable;
  std::function<void(int32_t, int32_t, const std::string&, const std::string&, int32_t, int32_t)> FactionStackMessage;
  std::function<void(TFaction&, int32_t, int32_t)> FactionSetHistory;
  std::function<void(int32_t)> FactionRewardPillage;
  std::function<int32_t(int32_t)> RegionWeather;
  std::function<bool()> AIPlanning;
  std::function<int32_t(const std::string&)> SoundIndex;
  std::function<int32_t(TGroup&)> GroupLoadDays;
  std::function<int32_t(TGroup&)> GroupUnloadDays;
  std::function<bool(TGroup&, int32_t)> GroupCanCarry;
  std::function<bool(TGroup&, int32_t)> GroupCanCarryOver;
  std::function<int32_t(TGroup&, int32_t, int32_t)> GroupCarrierMoveCost;
  std::function<int32_t(TGroup&)> GroupMoveRatioByTransportation;
  std::function<TGroup*(TGroup&)> GroupLinkGroup;
  std::function<bool(TGroup&, bool)> GroupClearBothLinking;
  std::function<bool(TGroup&, TGroup&)> GroupAddGroup;
  std::function<void(TGroup&)> GroupMarkUnitsActed;
  std::function<void(TGroup&)> GroupAttritionOnMove;
  std::function<bool(TGroup&, bool)> GroupExchangeFire;
  std::function<int32_t(int32_t, int32_t)> RegionEnemyLandUnits;
  std::function<bool(TGroup&, int32_t)> GroupIsPinned;
  std::function<bool(TGroup&, int32_t)> GroupSetHome;
  std::function<void(TGroup&)> GroupSplitLandFromNav;
  std::function<void(TGroup&)> GroupCalcPathCosts;
  std::function<bool(TGroup&)> GroupArrivalRules;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetMovementLinkOverrides(const TMovementLinkOverrides* overrides);

}  // namespace movement_links
}  // namespace tolk
