// The calls the movement rules make into the factions, the turn host, the weather, the computer opponent and the stack rules built elsewhere.
#include "forces/movement_links.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "core/log.h"
#include "core/not_built.h"
#include "shell/sound_aliases.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "game/game_sim.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "forces/group.h"

namespace tolk::movement_links {

namespace {
// Null means that the game's own objects answer. The functions below that consult this table test
// both the pointer and their own entry, so a table may fill just some entries: one that sets only
// RegionWeather leaves pathfinding, history and the stack rules as they are. An entry that is set
// replaces the whole body, its guards and fallbacks included.
const TMovementLinkOverrides* overrides = nullptr;
}  // namespace

// Only the pointer is kept, so the caller owns the table and must keep it alive until another one,
// or null, is set here. Later changes to its entries take effect at the next call.
void SetMovementLinkOverrides(const TMovementLinkOverrides* table) { overrides = table; }

// Null when the UID finds no faction, so callers must test the result before they use it.
TPathFinder* FactionPathFinder(int32_t factionUID) {
  if (overrides && overrides->FactionPathFinder) return overrides->FactionPathFinder(factionUID);
  TFaction* faction = FindFaction(factionUID, false);
  return faction ? faction->GetPathFinder() : nullptr;
}

// An unknown faction is allowed in: the answer is no only when a faction is found and refuses.
// FactionIsLinkUsable leans the same way, while the harbour and rail questions answer false for an
// unknown faction.
bool FactionMayEnterRegion(int32_t factionUID, int32_t regionUID, bool naval, bool leaderOnly) {
  if (overrides && overrides->FactionMayEnterRegion) return overrides->FactionMayEnterRegion(factionUID, regionUID, naval, leaderOnly);
  const TFaction* faction = FindFaction(factionUID, false);
  return !faction || faction->MayEnterRegion(regionUID, naval, leaderOnly);
}

bool FactionHasDockableHarbor(int32_t factionUID, int32_t regionUID) {
  if (overrides && overrides->FactionHasDockableHarbor) return overrides->FactionHasDockableHarbor(factionUID, regionUID);
  TRegionCmns* commons = map_links::GameRegionCommons();
  TFaction* faction = FindFaction(factionUID, false);
  // Both the region commons and the faction must exist before the harbour is looked up. The
  // harbour itself is reduced to yes or no.
  return commons && faction && commons->GetDockableHarbor(faction, regionUID) != nullptr;
}

bool FactionCanUseRailBetween(int32_t factionUID, int32_t fromUID, int32_t toUID, bool transportLevelMode) {
  if (overrides && overrides->FactionCanUseRailBetween) return overrides->FactionCanUseRailBetween(factionUID, fromUID, toUID, transportLevelMode);
  TFaction* faction = FindFaction(factionUID, false);
  // The flag is turned round on the way: transportLevelMode true reaches CanUseRailBetween as
  // false, and false as true.
  return faction && faction->CanUseRailBetween(fromUID, toUID, !transportLevelMode);
}

bool FactionIsLinkUsable(int32_t factionUID, int32_t fromUID, int32_t toUID) {
  if (overrides && overrides->FactionIsLinkUsable) return overrides->FactionIsLinkUsable(factionUID, fromUID, toUID);
  const TFaction* faction = FindFaction(factionUID, false);
  // With no faction the link counts as open, so a missing faction never blocks a path here.
  return !faction || faction->IsLinkOpen(fromUID, toUID);
}

namespace {

// Adds the stack message with names the caller gives up: each is moved once, from the caller's copy into the
// message (a short name's move still copies its bytes, so it is not moved through a second copy on the way).
void PutStackEvent(int32_t factionUID, int32_t kind, std::string&& name1, std::string&& name2, int32_t regionUID,
                   const std::array<int32_t, 3>& values) {
  TFaction* faction = map_links::FactionByUID(factionUID, false);
  // Without a faction or its event list the message is dropped silently, before either name has
  // been moved from.
  if (!faction || !faction->Events) return;
  // The message is filled in place with the values a fresh TGameEventStruc
  // would give it, without building the record's twelve texts and copying
  // them all over again. Every field of a message has its own initializer, so
  // the message is built without first being cleared to zeros.
  static const TGameEventStruc defaults;
  // Plain new without parentheses matters here: std::make_unique value-initializes, which may
  // clear the record before its initializers run.
  std::unique_ptr<TGameEvent> event(new TGameEvent);
  // Fields the caller has no say in are copied from the defaults one by one. A field added to
  // TGameEventStruc with a default of its own needs a line here too, or the message keeps whatever
  // TGameEvent starts with.
  event->UID = defaults.UID;
  event->SubType = defaults.SubType;
  event->EventType = kind;
  event->RegionUID = regionUID;
  event->Value5 = defaults.Value5;
  event->OwnerUID = factionUID;
  event->OtherFactionUID = defaults.OtherFactionUID;
  event->Turn = defaults.Turn;
  event->Value4 = defaults.Value4;
  // The three values land in Value1 to Value3 in order, so {5, 0, 2} gives Value1 5, Value2 0 and
  // Value3 2. Value4 and Value5 stay at their defaults.
  event->Value1 = values[0];
  event->Value2 = values[1];
  event->Value3 = values[2];
  event->Importance = defaults.Importance;
  event->SoundIndex = defaults.SoundIndex;
  event->Name1 = std::move(name1);
  event->Name2 = std::move(name2);
  // Ownership passes to the event list and the local pointer is null afterwards, so every field
  // has to be set before this call.
  faction->Events->AddEvent(std::move(event));
}

}  // namespace

// The names come by value, so that a name made for the call (a unit's name as it is lost) moves into the message
// whole instead of being copied and freed.
void FactionStackMessage(int32_t factionUID, int32_t kind, std::string name1, std::string name2, int32_t regionUID,
                         int32_t value1) {
  if (overrides && overrides->FactionStackMessage)
    return overrides->FactionStackMessage(factionUID, kind, name1, name2, regionUID, value1);
  // The single value is padded with zeros: a value1 of 7 is stored as 7, 0, 0.
  PutStackEvent(factionUID, kind, std::move(name1), std::move(name2), regionUID, {value1, 0, 0});
}

// Goes straight to PutStackEvent without looking at the override table, so a replaced
// FactionStackMessage does not see messages added this way.
void AddStackEvent(int32_t factionUID, int32_t kind, std::string name1, std::string name2, int32_t regionUID,
                   const std::array<int32_t, 3>& values) {
  PutStackEvent(factionUID, kind, std::move(name1), std::move(name2), regionUID, values);
}

void FactionSetHistory(TFaction& faction, int32_t item, int32_t value) {
  if (overrides && overrides->FactionSetHistory) return overrides->FactionSetHistory(faction, item, value);
  // A faction without a history is skipped. With no running game the entry goes under turn 0.
  if (faction.History) faction.History->SetOverTurnsData(item, GameSim() ? GameSim()->CurrentTurn : 0, value);
}

void FactionRewardPillage(int32_t factionUID) {
  if (overrides && overrides->FactionRewardPillage) return overrides->FactionRewardPillage(factionUID);
  constexpr int32_t PillageVP = 2;
  constexpr int32_t PillageHistoryItem = 1060;
  TFaction* faction = FindFaction(factionUID, false);
  // Only a PettyWar of exactly 1 earns the reward; any other value leaves both the points and the
  // history untouched.
  if (!faction || faction->PettyWar != 1) return;
  faction->SetVP(faction->GetVP() + PillageVP);
  // The history receives the gain, not the new total: a faction going from 10 to 12 points passes
  // 2. The call goes through FactionSetHistory so that its override applies here as well.
  FactionSetHistory(*faction, PillageHistoryItem, PillageVP);
}

int32_t RegionWeather(int32_t regionUID) {
  if (overrides && overrides->RegionWeather) return overrides->RegionWeather(regionUID);
  const TWeather* weather = GameWeather();
  // Weather 0 is the answer when there is no weather object, so callers cannot tell that case from
  // a region whose weather is 0.
  return weather ? weather->GetWeather(regionUID) : 0;
}

bool AIPlanning() {
  if (overrides && overrides->AIPlanning) return overrides->AIPlanning();
  const THost* host = GameHost();
  // Without a host nobody is planning, so the answer is false.
  return host && host->AIPlanning();
}

int32_t SoundIndex(const std::string& name) {
  if (overrides && overrides->SoundIndex) return overrides->SoundIndex(name);
  return GetSoundIndex(name);
}

// The stack comes by reference, so unlike the faction questions above there is no lookup that can
// fail and no fallback value: the stack's own answer is returned as it is.
int32_t GroupLoadDays(TGroup& group) {
  if (overrides && overrides->GroupLoadDays) return overrides->GroupLoadDays(group);
  return group.GetLoadDays();
}

int32_t GroupUnloadDays(TGroup& group) {
  if (overrides && overrides->GroupUnloadDays) return overrides->GroupUnloadDays(group);
  return group.GetUnloadDays();
}

bool GroupCanCarry(TGroup& group, int32_t regionUID) {
  if (overrides && overrides->GroupCanCarry) return overrides->GroupCanCarry(group, regionUID);
  return group.CanCarry(regionUID, nullptr, nullptr);
}

bool GroupCanCarryOver(TGroup& group, int32_t terrainUID) {
  if (overrides && overrides->GroupCanCarryOver) return overrides->GroupCanCarryOver(group, terrainUID);
  return group.CanCarryOver(terrainUID);
}

// The weather is the caller's to supply; it is not looked up here, as GroupIsPinned does for
// itself.
int32_t GroupCarrierMoveCost(TGroup& group, int32_t terrainUID, int32_t weather) {
  if (overrides && overrides->GroupCarrierMoveCost) return overrides->GroupCarrierMoveCost(group, terrainUID, weather);
  return group.GetCarrierMoveCost(terrainUID, weather);
}

int32_t GroupMoveRatioByTransportation(TGroup& group) {
  if (overrides && overrides->GroupMoveRatioByTransportation) return overrides->GroupMoveRatioByTransportation(group);
  return group.GetMoveRatioByTransportation();
}

TGroup* GroupLinkGroup(TGroup& group) {
  if (overrides && overrides->GroupLinkGroup) return overrides->GroupLinkGroup(group);
  return group.GetLinkGroup();
}

bool GroupClearBothLinking(TGroup& group, bool merge) {
  if (overrides && overrides->GroupClearBothLinking) return overrides->GroupClearBothLinking(group, merge);
  return group.ClearBothLinking(merge);
}

bool GroupAddGroup(TGroup& group, TGroup& other) {
  if (overrides && overrides->GroupAddGroup) return overrides->GroupAddGroup(group, other);
  TGroup* taken = &other;
  // AddGroup is handed a local pointer, so any change it makes to that pointer stays here and the
  // caller learns only the returned result.
  return group.AddGroup(taken, false, false);
}

void GroupMarkUnitsActed(TGroup& group) {
  if (overrides && overrides->GroupMarkUnitsActed) return overrides->GroupMarkUnitsActed(group);
  group.MarkUnitsActed();
}

void GroupAttritionOnMove(TGroup& group) {
  if (overrides && overrides->GroupAttritionOnMove) return overrides->GroupAttritionOnMove(group);
  group.AttritionOnMove();
}

bool GroupExchangeFire(TGroup& group, bool forced) {
  if (overrides && overrides->GroupExchangeFire) return overrides->GroupExchangeFire(group, forced);
  return group.ExchangeFire(forced);
}

int32_t RegionEnemyLandUnits(int32_t factionUID, int32_t regionUID) {
  if (overrides && overrides->RegionEnemyLandUnits) return overrides->RegionEnemyLandUnits(factionUID, regionUID);
  TRegionCmns* commons = map_links::GameRegionCommons();
  // Units, not sub-units; left out: stacks in posture 2 (1), inside a
  // structure (4), leader-only units (16) and support units (32).
  constexpr int32_t filter = 1 | 4 | 16 | 32;
  // The filter's bits do not overlap and combine to 53. Without region commons the count is 0,
  // which reads the same as a region free of enemies.
  return commons ? commons->GetEnemyGroupsNb(LandKind, factionUID, false, filter, regionUID) : 0;
}

// The tests run from exemption to proof: a retreated stack is free at once, then one that may
// enter nextUID with control, and only then are the holder and its sight of the stack worked out.
// An override replaces all of them, the retreat exemption included.
bool GroupIsPinned(TGroup& group, int32_t nextUID) {
  if (overrides && overrides->GroupIsPinned) return overrides->GroupIsPinned(group, nextUID);
  // A stack that has just retreated is leaving a battle, not marching past the enemy.
  if (group.GetTargetMode() == tmRetreated) return false;
  if (group.CanEnterWithControl(nextUID)) return false;
  // Only an enemy that holds the region and sees the stack stops it.
  TRegionCmns* commons = map_links::GameRegionCommons();
  TFaction* own = group.GetFaction();
  // The holder is sought for StartSubSpace, the region being left, not for nextUID. If the commons
  // or the stack's own faction is missing there is no holder, and the stack is not pinned.
  TFaction* holder = commons && own ? commons->GetMaxControlFaction(group.StartSubSpace, own) : nullptr;
  // Sight is judged in the weather of that same region, asked through RegionWeather so that a
  // replaced weather counts here too.
  return holder && group.IsSeenBy(holder, RegionWeather(group.StartSubSpace));
}

bool GroupSetHome(TGroup& group, int32_t regionUID) {
  if (overrides && overrides->GroupSetHome) return overrides->GroupSetHome(group, regionUID);
  TFaction* faction = map_links::FactionByUID(group.FactionUID, false);
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
  // The home is set through the region record in the faction's own list. A missing faction, list
  // or record each ends in false with nothing changed, so the result has to be checked.
  return record && record->SetGroupHome(&group);
}

void GroupSplitLandFromNav(TGroup& group) {
  if (overrides && overrides->GroupSplitLandFromNav) return overrides->GroupSplitLandFromNav(group);
  group.SplitLandFromNav(ChannelHost);
}

void GroupCalcPathCosts(TGroup& group) {
  if (overrides && overrides->GroupCalcPathCosts) return overrides->GroupCalcPathCosts(group);
  group.CalcPathCosts();
}

bool GroupArrivalRules(TGroup& group) {
  if (overrides && overrides->GroupArrivalRules) return overrides->GroupArrivalRules(group);
  // Passage bombardment is the one arrival rule applied here, and its result is passed back
  // unchanged.
  return group.CheckPassageBombardment(false);
}

}  // namespace tolk::movement_links
