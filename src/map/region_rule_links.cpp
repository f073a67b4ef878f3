// The calls the siege, detection, harbour, blockade and capture rules of regions make into the factions, the diplomacy, the region queries and the stack rules built elsewhere.
#include "map/region_rule_links.h"

#include "core/fields.h"
#include "core/log.h"
#include "core/not_built.h"
#include "diplomacy/game_events.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosting/host.h"

namespace tolk::region_rule_links {

namespace {
// Routes the questions and actions of the region rules to the faction, stack, structure or game
// object that handles them. Before any real object is asked, a call looks for its own entry in the
// table held here, so a partly filled table replaces only the calls it names and the rest still
// reach the game. Where the game, the host, the faction list or the region commons may be absent,
// the pointer is tested and a neutral result such as 0, false or nullptr comes back. Callers
// therefore cannot tell an absent collaborator from a real answer of the same value.
const TRegionRuleLinkOverrides* overrides = nullptr;
}  // namespace

// Keeps only the pointer, so entries changed in the table later take effect at once. A second call
// replaces the whole table and does not merge the two.
void SetRegionRuleLinkOverrides(const TRegionRuleLinkOverrides* table) { overrides = table; }

// The question is put to faction about other, so the order of the arguments matters to the caller.
bool FactionIsHostileAt(const TFaction& faction, const TFaction& other, int32_t threshold) {
  if (overrides && overrides->FactionIsHostileAt) return overrides->FactionIsHostileAt(faction, other, threshold);
  return faction.IsHostileAtOrBelow(&other, threshold);
}

std::vector<TFaction*> FactionIntelGivers(TFaction& faction) {
  if (overrides && overrides->FactionIntelGivers) return overrides->FactionIntelGivers(faction);
  return faction.IntelGivers();
}

bool FactionHasBoxRegion(const TFaction& faction, int32_t regionUID, bool convoy) {
  if (overrides && overrides->FactionHasBoxRegion) return overrides->FactionHasBoxRegion(faction, regionUID, convoy);
  // A box of the faction's strongest enemy counts too: its raiders and blockaders sail there.
  const auto listed = [&](const TFaction& owner) {
    // The convoy flag picks one list and the other is not consulted. A region found only in
    // BlockadeZones answers false when convoy is true.
    return (convoy ? owner.ConvoyBoxes : owner.BlockadeZones).HasKey(regionUID);
  };
  if (listed(faction)) return true;
  // Reached only when the faction's own list lacks the region. Just one enemy is looked at, and
  // without one the answer is false.
  const TFaction* enemy = faction.GetStrongestEnemy();
  return enemy && listed(*enemy);
}

// The granting side comes first here, but the query runs on the faction that wants to pass, so the
// two arguments trade places in the call.
bool FactionHasPassageRightIn(const TFaction& owner, const TFaction& faction) {
  if (overrides && overrides->FactionHasPassageRightIn) return overrides->FactionHasPassageRightIn(owner, faction);
  return faction.HasPassageRightIn(&owner);
}

// Takes the owner first and turns the arguments round, as FactionHasPassageRightIn does.
bool FactionHasSupplyRightIn(const TFaction& owner, const TFaction& faction) {
  if (overrides && overrides->FactionHasSupplyRightIn) return overrides->FactionHasSupplyRightIn(owner, faction);
  return faction.HasSupplyRightIn(&owner);
}

// Here the faction that holds the right comes first. The answer equals
// FactionHasPassageRightIn(other, faction), though each has its own entry in the table, so a test
// that replaces one does not change the other.
bool FactionIsInPassageList(const TFaction& faction, const TFaction& other) {
  if (overrides && overrides->FactionIsInPassageList) return overrides->FactionIsInPassageList(faction, other);
  return faction.HasPassageRightIn(&other);
}

void FactionBuildPassageList(TFaction& faction) {
  if (overrides && overrides->FactionBuildPassageList) return overrides->FactionBuildPassageList(faction);
  faction.UpdatePassageList();
}

std::vector<TFaction*> FactionPassageList(TFaction& faction) {
  if (overrides && overrides->FactionPassageList) return overrides->FactionPassageList(faction);
  return faction.PassageGranters();
}

int32_t FactionWarStartTurn(const TFaction& faction, const TFaction& other) {
  if (overrides && overrides->FactionWarStartTurn) return overrides->FactionWarStartTurn(faction, other);
  const TDiploObject* war = faction.GetWarObject(&other);
  // Returning -1 for no war keeps it apart from a war that began on turn 0.
  return war ? war->StartTurn : -1;
}

// Without a running game the turn is 0, so callers that compare turns need no test of their own.
int32_t GameCurrentTurn() {
  if (overrides && overrides->GameCurrentTurn) return overrides->GameCurrentTurn();
  return GameSim() ? GameSim()->CurrentTurn : 0;
}

// The day comes from the host and not from the game simulation, so it can be 0 while
// GameCurrentTurn returns a real turn.
int32_t HostCurrentDay() {
  if (overrides && overrides->HostCurrentDay) return overrides->HostCurrentDay();
  const THost* host = GameHost();
  return host ? host->CurrentDay : 0;
}

// Turns a type number and a list of texts into one typed event. The position of each value decides
// its meaning, and the cases below fix which positions are read as numbers and which as text.
void FactionMessage(TFaction& faction, int32_t type, const std::vector<std::string>& values) {
  if (overrides && overrides->FactionMessage) return overrides->FactionMessage(faction, type, values);
  // A faction without an event list drops the message silently, before the type is checked, so
  // even an unknown type logs nothing.
  if (!faction.Events) return;
  TGameEvents& events = *faction.Events;
  // A position past the end of the list reads as empty text instead of overrunning the vector. The
  // number helper passes such text on to StrToIntSafe with 0 as its default.
  const auto text = [&values](size_t i) { return i < values.size() ? values[i] : std::string(); };
  const auto number = [&text](size_t i) { return StrToIntSafe(text(i), true, 0); };
  switch (type) {
    case 8: return events.MakeFleetCapturedEvent(number(0), number(1));
    case 13: return events.MakeStrucGainedEvent(number(0), number(1), number(2), text(3));
    case 14: return events.MakeStrucExchangedEvent(number(0), number(1), number(2), text(3));
    case 15: return events.MakeStrucNoNeedEvent(number(0), number(1), number(2), text(3));
    case 16: return events.MakeStrucLostEvent(number(0), number(1), number(2), text(3));
    // The name comes first for this type, unlike 13 to 16, where it comes last.
    case 60: return events.MakeFleetDestroyedEvent(text(0), number(1));
    case 80: return events.MakeGenericDestroyEvent(number(0), text(1), number(2), text(3));
    case 98:
    case 99:
    case 100:
    case 101:
    case 102:
    case 103:
      // Six types share this call as two groups of three. The flag is true for 98 to 100 and false
      // for 101 to 103, and the last argument runs from 1 to 3 in each group: 99 gives true and 2,
      // while 103 gives false and (103 - 98) % 3 + 1 = 3.
      return events.MakeMoraleObjEvent(text(0), text(1), number(2), type <= 100, (type - 98) % 3 + 1);
    case 104: return events.MakeSupplyCapturedEvent(text(0), number(1), number(2), number(3));
    case 105: return events.MakeSupplyBurnedEvent(text(0), number(1), number(2), number(3));
    case 127: return events.MakeEngagementPtsLossEvent(number(0));
    case 128: return events.MakeEngagementPtsGainEvent(number(0));
    default:
      // An unlisted type posts nothing and leaves an error in the log. A new message type needs
      // its own case above.
      WriteLog({"region_rule_links.FactionMessage", "No message of type", type}, LogError);
  }
}

void FactionKillGroup(TFaction& faction, TGroup& group, bool forced) {
  if (overrides && overrides->FactionKillGroup) return overrides->FactionKillGroup(faction, group, forced);
  // KillGroup works on this local pointer, so nothing it does to the pointer reaches the caller.
  // The caller's reference must not be used afterwards, since the stack is freed.
  TGroup* killed = &group;
  // The flag is turned round: forced as true reaches KillGroup as false.
  faction.KillGroup(killed, !forced);
}

int32_t FactionDepotBurnChance(const TFaction& faction) {
  if (overrides && overrides->FactionDepotBurnChance) return overrides->FactionDepotBurnChance(faction);
  // One query fills all five values and this call keeps the third. They share a type, so swapping
  // two of them would compile and silently return another chance.
  int32_t supplyLoss = 0, pillage = 0, depot = 0, fort = 0, village = 0;
  faction.GetScorchEarthInfos(supplyLoss, pillage, depot, fort, village);
  return depot;
}

int32_t FactionFortBurnChance(const TFaction& faction) {
  if (overrides && overrides->FactionFortBurnChance) return overrides->FactionFortBurnChance(faction);
  // Same query as for depots, keeping the fourth value.
  int32_t supplyLoss = 0, pillage = 0, depot = 0, fort = 0, village = 0;
  faction.GetScorchEarthInfos(supplyLoss, pillage, depot, fort, village);
  return fort;
}

int32_t FactionVillageBurnChance(const TFaction& faction) {
  if (overrides && overrides->FactionVillageBurnChance) return overrides->FactionVillageBurnChance(faction);
  // Same query again, keeping the fifth value.
  int32_t supplyLoss = 0, pillage = 0, depot = 0, fort = 0, village = 0;
  faction.GetScorchEarthInfos(supplyLoss, pillage, depot, fort, village);
  return village;
}

int32_t FactionStrucProdCoeff(const TFaction& faction, const TStrucDef& def) {
  if (overrides && overrides->FactionStrucProdCoeff) return overrides->FactionStrucProdCoeff(faction, def);
  TOLK_NOT_BUILT("TFaction.GetStrucProdCoeff");
  return 100;
}

int32_t FactionObjectiveValue(const TFaction& faction, int32_t regionUID) {
  if (overrides && overrides->FactionObjectiveValue) return overrides->FactionObjectiveValue(faction, regionUID);
  return faction.GetObjectiveValue(regionUID);
}

void FactionAIWeights(const TFaction& faction, int32_t& objectiveWeight, int32_t& vpWeight) {
  objectiveWeight = 150;
  vpWeight = 75;
  if (overrides && overrides->FactionAIWeights) return overrides->FactionAIWeights(faction, objectiveWeight, vpWeight);
  objectiveWeight = faction.AIGuide.Params[TAIFactionGuide::aiLRV_ObjValue];
  vpWeight = faction.AIGuide.Params[TAIFactionGuide::aiLRV_VPValue];
}

bool FactionHasCapital(const TFaction& faction, int32_t regionUID) {
  if (overrides && overrides->FactionHasCapital) return overrides->FactionHasCapital(faction, regionUID);
  // The capital list maps each capital region to its coefficient; being
  // listed is what counts, whatever the coefficient.
  return faction.CapitalRegions.HasKey(regionUID);
}

// The same signed amount goes to both values. With -5, morale of 80 and 300 victory points, the
// setters receive 75 and 295.
void FactionChangeMoraleAndVP(TFaction& faction, int32_t amount) {
  if (overrides && overrides->FactionChangeMoraleAndVP) return overrides->FactionChangeMoraleAndVP(faction, amount);
  faction.SetMorale(faction.GetMorale() + amount);
  faction.SetVP(faction.GetVP() + amount);
}

void FactionSetHistory(TFaction& faction, int32_t item, int32_t value) {
  if (overrides && overrides->FactionSetHistory) return overrides->FactionSetHistory(faction, item, value);
  if (faction.History) faction.History->SetOverTurnsData(item, GameSim() ? GameSim()->CurrentTurn : 0, value);
}

// Touches victory points only; FactionChangeMoraleAndVP is the call that moves morale with them.
void FactionChangeVP(TFaction& faction, int32_t amount) {
  if (overrides && overrides->FactionChangeVP) return overrides->FactionChangeVP(faction, amount);
  faction.SetVP(faction.GetVP() + amount);
}

int32_t FactionAttribute(const TFaction& faction, int32_t code) {
  if (overrides && overrides->FactionAttribute) return overrides->FactionAttribute(faction, code);
  // A faction without attributes gives 0, the same as an attribute whose value is 0.
  return faction.Attributes ? faction.Attributes->GetAttribute(code) : 0;
}

int32_t FactionLoyaltyCoeff(const TFaction& faction, int32_t grandAreaUID) {
  if (overrides && overrides->FactionLoyaltyCoeff) return overrides->FactionLoyaltyCoeff(faction, grandAreaUID);
  return faction.GetLoyaltyCoeff(grandAreaUID);
}

TFaction* RebelFaction() {
  if (overrides && overrides->RebelFaction) return overrides->RebelFaction();
  const TFactions* factions = map_links::GameFactions();
  // Callers must test the result, because nullptr comes back when the game has no faction list.
  return factions ? factions->GetRebelFaction() : nullptr;
}

int32_t FactionNationalEthnic(TFaction& faction) {
  if (overrides && overrides->FactionNationalEthnic) return overrides->FactionNationalEthnic(faction);
  return faction.GetNationalEthnic();
}

bool ConsoleCleanupLoyalty() {
  if (overrides && overrides->ConsoleCleanupLoyalty) return overrides->ConsoleCleanupLoyalty();
  TOLK_NOT_BUILT("TConsole.CleanupLoyalty");
  return false;
}

void FactionAddEngagementPoints(TFaction& faction, int32_t amount) {
  if (overrides && overrides->FactionAddEngagementPoints) return overrides->FactionAddEngagementPoints(faction, amount);
  // Reads the present total and sets the sum, so a negative amount takes points away.
  faction.SetEngagementPts(faction.GetEngagementPts() + amount);
}

// Both sides share a type, so the order matters: the winner comes first, then the loser.
void AddWarScore(TFaction& winner, TFaction& loser, int32_t score) {
  if (overrides && overrides->AddWarScore) return overrides->AddWarScore(winner, loser, score);
  GameDiploObjects().AddWarScore(winner, loser, score);
}

int32_t VPLevel(int32_t vp) {
  if (overrides && overrides->VPLevel) return overrides->VPLevel(vp);
  // This is a static rule of the region class, so it gives a grade even when no game is loaded.
  return TRegionCmns::GetVPLevel(vp);
}

// The kind, faction, filter and region are all plain integers, so a swapped pair would compile and
// count something else. Without region commons the count is 0, as in an empty region.
int32_t FriendlyCount(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits, int32_t regionUID) {
  if (overrides && overrides->FriendlyCount) return overrides->FriendlyCount(kind, factionUID, countSubUnits, filterBits, regionUID);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetFriendlyGroupsNb(kind, factionUID, countSubUnits, filterBits, regionUID) : 0;
}

// Mirrors FriendlyCount with the same argument order and the same 0 without region commons.
int32_t EnemyCount(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits, int32_t regionUID) {
  if (overrides && overrides->EnemyCount) return overrides->EnemyCount(kind, factionUID, countSubUnits, filterBits, regionUID);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetEnemyGroupsNb(kind, factionUID, countSubUnits, filterBits, regionUID) : 0;
}

bool HasOpposingForces(int32_t regionUID, bool skipPassive) {
  if (overrides && overrides->HasOpposingForces) return overrides->HasOpposingForces(regionUID, skipPassive);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  // Without region commons the answer is false, as if no opposing forces were there.
  return commons && commons->HasOpposingForces(regionUID, skipPassive);
}

void OnCaptureSupply(int32_t factionUID, int32_t regionUID) {
  if (overrides && overrides->OnCaptureSupply) return overrides->OnCaptureSupply(factionUID, regionUID);
  // Does nothing when the game has no region commons, and the caller is not told.
  if (TRegionCmns* commons = map_links::GameRegionCommons()) commons->OnCaptureSupply(factionUID, regionUID);
}

void LoyaltyOnCaptureCity(TFaction& faction, int32_t regionUID) {
  if (overrides && overrides->LoyaltyOnCaptureCity) return overrides->LoyaltyOnCaptureCity(faction, regionUID);
  // Skipped without region commons, like OnCaptureSupply. The faction is passed on as a pointer,
  // which is never null here because it comes from a reference.
  if (TRegionCmns* commons = map_links::GameRegionCommons()) commons->LoyaltyOnCaptureCity(&faction, regionUID);
}

void ApplyLossEffects(TStructure& structure, TFaction* newOwner) {
  if (overrides && overrides->ApplyLossEffects) return overrides->ApplyLossEffects(structure, newOwner);
  structure.ApplyLossEffects(newOwner);
}

// This and the stack calls below need no fallback, because the caller supplies the stack by
// reference.
bool GroupCanBombard(const TGroup& group) {
  if (overrides && overrides->GroupCanBombard) return overrides->GroupCanBombard(group);
  return group.CanBombard();
}

int32_t GroupPower(const TGroup& group) {
  if (overrides && overrides->GroupPower) return overrides->GroupPower(group);
  return group.GetPower();
}

int32_t GroupAbilityTotal(const TGroup& group) {
  if (overrides && overrides->GroupAbilityTotal) return overrides->GroupAbilityTotal(group);
  return group.GetAbilityTotal();
}

int32_t GroupFreeCapacity(const TGroup& group) {
  if (overrides && overrides->GroupFreeCapacity) return overrides->GroupFreeCapacity(group);
  return group.GetFreeCapacity();
}

int32_t GroupAttributeValue(const TGroup& group, const std::string& tag) {
  if (overrides && overrides->GroupAttributeValue) return overrides->GroupAttributeValue(group, tag);
  return group.GetAttributeValue(tag);
}

int32_t GroupCombatUnits(const TGroup& group) {
  if (overrides && overrides->GroupCombatUnits) return overrides->GroupCombatUnits(group);
  // The flag is fixed at false, so callers cannot ask for the other way of counting through this
  // call.
  return group.CountCombatUnits(false);
}

// Changes the stack itself, so results read earlier from calls such as GroupPower or
// GroupCombatUnits should be asked for again afterwards.
void GroupSplitNavFromLand(TGroup& group) {
  if (overrides && overrides->GroupSplitNavFromLand) return overrides->GroupSplitNavFromLand(group);
  group.SplitNavFromLand(-1);
}

}  // namespace tolk::region_rule_links
