// The calls the region records, the shared region state and the structures make into the factions, the root game object, the turn host, the colonial module and the display, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolk {

class TFaction;
class TFactions;
class TListRegions;
class TRegionCmns;
class TStrucDef;

namespace map_links {

// Each answers as a game without that collaborator would: no game object, no
// faction, no name, no rule switched on. The region code treats "no faction"
// as a record or structure outside any faction and "no shared state" as
// nothing to rebuild.

// ---- The root game object and the turn host ----
// The game's shared region state; nullptr while there is no game. Answered
// inline (below): the rules ask it millions of times a turn.
inline TRegionCmns* GameRegionCommons();
// The game's own faction list; nullptr while there is no game.
TFactions* GameFactions();
// The faction the player plays; nullptr when none.
TFaction* GamePlayerFaction();
// True while the replay viewer plays a recorded game.
bool GameIsReplaying();
// The scenario's loyalty rule.
bool GameLoyaltyRule();
// True from the start of a turn's processing until its end.
bool HostIsProcessing();
// The anchor point of a region for a faction's stack of a kind (0 land, 1
// and 2 naval); false when there is none (the caller keeps its point).
bool RegionAnchorPoint(TFaction* faction, int32_t regionUID, int32_t kind, int32_t& x, int32_t& y);

// ---- Faction lists ----
int32_t FactionCount(TFactions& factions);
// The faction at a position of the list (list order); nullptr outside it.
TFaction* FactionAt(TFactions& factions, int32_t index);
// The faction of that UID in the game's own list; with report a miss is
// logged by the list. nullptr when there is none.
TFaction* FactionByUID(int32_t factionUID, bool report);

// ---- One faction ----
int32_t FactionUID(const TFaction& faction);
// The faction's own region records.
TListRegions* FactionRegions(TFaction& faction);
std::string FactionName(const TFaction& faction);
std::string FactionTag(const TFaction& faction);
// The faction's kind (attribute 120): kind 0 factions keep a record of every region.
int32_t FactionKind(const TFaction& faction);
bool FactionIsInGame(const TFaction& faction);
// True while the faction's block is being read.
bool FactionIsLoading(const TFaction& faction);
// The faction's side under the simple loyalty rule: 0, 1, or -1 for none.
int32_t FactionSide(const TFaction& faction);
// The faction's style number, at least 1.
int32_t FactionStyle(const TFaction& faction);
// The UID of the faction's definition.
int32_t FactionDefUID(const TFaction& faction);
// True when a regional decision of the faction is queued for the region.
bool FactionHasRgnDecisionIn(const TFaction& faction, int32_t regionUID);
// True when the faction queues no regional decision at all, so that
// FactionHasRgnDecisionIn is false for every region; false whenever that
// cannot be told without asking each region.
bool FactionQueuesNoRgnDecision(const TFaction& faction);
bool FactionIsObjective(const TFaction& faction, int32_t regionUID);
bool FactionIsNationalRegion(TFaction& faction, int32_t regionUID);
void FactionAddNationalRegion(TFaction& faction, int32_t regionUID);
// Adds the region to the regions the faction is the legitimate owner of
// (once: a region already listed is not added again).
void FactionAddLegitRegion(TFaction& faction, int32_t regionUID);
// Empties that list, before every region's legitimate owner is resolved anew.
void FactionClearLegitRegions(TFaction& faction);
// A new name for a structure of the definition: a free custom name of its
// family, else the definition's name.
std::string FactionNewStrucName(TFaction& faction, const TStrucDef& def);
bool FactionIsAtWarWith(const TFaction& faction, const TFaction& other);
// A faction is allied with itself and never its own enemy.
bool FactionIsAlliedWithUID(const TFaction& faction, int32_t otherUID);
bool FactionIsEnemyOfUID(const TFaction& faction, int32_t otherUID);

// ---- The colonial module ----
// The capital region of the colonial area the region belongs to; -1 when it belongs to none.
int32_t ColonialAreaCapital(int32_t regionUID);
// The regions of the colonial area the region belongs to; empty when it belongs to none.
std::vector<int32_t> ColonialAreaRegions(int32_t regionUID);
// The highest colonial status in that area; 0 when it belongs to none.
int32_t ColonialAreaMaxStatus(int32_t regionUID);
// The faction that dominates that area; nullptr when none does.
TFaction* ColonialAreaDominant(int32_t regionUID);
// Recomputes the colonial statuses of that area.
void UpdateColonialStatus(int32_t regionUID);
// The colonial value of the faction's record of a region; 0 without a colonial module.
int32_t ColonialValue(const TFaction& faction, int32_t regionUID);
// The faction's state religion; -1 for none.
int32_t FactionStateReligion(TFaction& faction);
// Whether the faction tolerates the religion, or accepts the ethnic group.
bool FactionToleratesReligion(TFaction& faction, int32_t religionUID);
bool FactionAcceptsEthnic(TFaction& faction, int32_t ethnicUID);

// ---- The display ----
// The tile size of an image of the media library; 0 for an image it does not know.
int32_t MediaImageWidth(const std::string& image);
int32_t MediaImageHeight(const std::string& image);

// Stand-ins that tests put in place of the calls above, one per call: a call
// whose stand-in is set answers through it, any other one as described above.
struct TMapLinkOverrides {
  std::function<TRegionCmns*()> GameRegionCommons;
  std::function<TFactions*()> GameFactions;
  std::function<TFaction*()> GamePlayerFaction;
  std::function<bool()> GameIsReplaying;
  std::function<bool()> GameLoyaltyRule;
  std::function<bool()> HostIsProcessing;
  std::function<bool(TFaction*, int32_t, int32_t, int32_t&, int32_t&)> RegionAnchorPoint;
  std::function<int32_t(TFactions&)> FactionCount;
  std::function<TFaction*(TFactions&, int32_t)> FactionAt;
  std::function<TFaction*(int32_t, bool)> FactionByUID;
  std::function<int32_t(const TFaction&)> FactionUID;
  std::function<TListRegions*(TFaction&)> FactionRegions;
  std::function<std::string(const TFaction&)> FactionName;
  std::function<std::string(const TFaction&)> FactionTag;
  std::function<int32_t(const TFaction&)> FactionKind;
  std::function<bool(const TFaction&)> FactionIsInGame;
  std::function<bool(const TFaction&)> FactionIsLoading;
  std::function<int32_t(const TFaction&)> FactionSide;
  std::function<int32_t(const TFaction&)> FactionStyle;
  std::function<int32_t(const TFaction&)> FactionDefUID;
  std::function<bool(const TFaction&, int32_t)> FactionHasRgnDecisionIn;
  std::function<bool(const TFaction&, int32_t)> FactionIsObjective;
  std::function<bool(TFaction&, int32_t)> FactionIsNationalRegion;
  std::function<void(TFaction&, int32_t)> FactionAddNationalRegion;
  std::function<void(TFaction&, int32_t)> FactionAddLegitRegion;
  std::function<void(TFaction&)> FactionClearLegitRegions;
  std::function<std::string(TFaction&, const TStrucDef&)> FactionNewStrucName;
  std::function<bool(const TFaction&, const TFaction&)> FactionIsAtWarWith;
  std::function<bool(const TFaction&, int32_t)> FactionIsAlliedWithUID;
  std::function<bool(const TFaction&, int32_t)> FactionIsEnemyOfUID;
  std::function<int32_t(int32_t)> ColonialAreaCapital;
  std::function<std::vector<int32_t>(int32_t)> ColonialAreaRegions;
  std::function<int32_t(int32_t)> ColonialAreaMaxStatus;
  std::function<TFaction*(int32_t)> ColonialAreaDominant;
  std::function<void(int32_t)> UpdateColonialStatus;
  std::function<int32_t(const TFaction&, int32_t)> ColonialValue;
  std::function<int32_t(TFaction&)> FactionStateReligion;
  std::function<bool(TFaction&, int32_t)> FactionToleratesReligion;
  std::function<bool(TFaction&, int32_t)> FactionAcceptsEthnic;
  std::function<int32_t(const std::string&)> MediaImageWidth;
  std::function<int32_t(const std::string&)> MediaImageHeight;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetMapLinkOverrides(const TMapLinkOverrides* overrides);

namespace detail {

// The stand-ins in place; nullptr when none is.
extern const TMapLinkOverrides* Overrides;
// The region state member of the root object while there is one, else
// nullptr. CreateGameSim and FreeGameSim set it in the same step as the root
// object itself, so it follows the game exactly; the member is read through
// it at each call, so it cannot miss a region state made or freed later.
extern const std::unique_ptr<TRegionCmns>* GameCommonsHolder;
// GameRegionCommons while stand-ins are in place.
TRegionCmns* GameRegionCommonsStandIn();

}  // namespace detail

inline TRegionCmns* GameRegionCommons() {
  if (detail::Overrides) return detail::GameRegionCommonsStandIn();
  return detail::GameCommonsHolder ? detail::GameCommonsHolder->get() : nullptr;
}

}  // namespace map_links
}  // namespace tolk
