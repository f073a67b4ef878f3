// The calls of the region code into the factions, the root game object, the turn host, the colonial module and the display; each one not written yet is marked until it is wired.
#include "map/faction_links.h"

#include "core/not_built.h"
#include "hosting/host.h"
#include "game/map_anchors.h"
#include "map/region_table.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "factions/colonial_module.h"

namespace tolk::map_links {

namespace detail {

// Answers the region code's questions about the factions, the running game, the turn host and the
// colonial areas, so that this code need not reach into those objects itself. Each call tries the
// matching function of the Overrides table first and turns to the real object only when none is
// set. Where the game, the host or the colonial module may be absent, the call falls back to a
// neutral answer such as nullptr, -1, 0, false or an empty list. Most calls only read, but some
// change the faction's region lists, fill its religion lists on demand or refresh a colonial area.
// The table is shared by all calls and is not owned.
const TMapLinkOverrides* Overrides = nullptr;
// Points to the owning unique_ptr and not to the object, so whoever reads through it sees the
// object held at that moment, even after it has been replaced.
const std::unique_ptr<TRegionCmns>* GameCommonsHolder = nullptr;

}  // namespace detail

namespace {

using detail::Overrides;

// The stand-in of a call, or nullptr when none is set.
template <typename Hook>
const Hook* FactionLinksStandIn(Hook TMapLinkOverrides::*member) {
  // An empty std::function counts as not set, since calling it would throw. A partly filled table
  // thus leaves the remaining calls on their real rules.
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

}  // namespace

// Stores the pointer without copying, so the table must stay alive until another one, or nullptr
// for the real rules, is set.
void SetMapLinkOverrides(const TMapLinkOverrides* overrides) { Overrides = overrides; }

// The game keeps ownership of the commons it returns. The result is nullptr while there is no
// game, or while the game has no commons, so callers must check it.
TRegionCmns* detail::GameRegionCommonsStandIn() {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::GameRegionCommons)) return (*hook)();
  return GameSim() ? GameSim()->RegionCmns.get() : nullptr;
}

TFactions* GameFactions() {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::GameFactions)) return (*hook)();
  return &::tolk::GameFactions();
}

TFaction* GamePlayerFaction() {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::GamePlayerFaction)) return (*hook)();
  return GameSim() ? GameSim()->PlayerFaction : nullptr;
}

bool GameIsReplaying() {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::GameIsReplaying)) return (*hook)();
  TOLK_NOT_BUILT("TGameSim.Replaying");
  return false;
}

// Without a game the loyalty is read from the shared state as saved:
// switching the rule off would put every region at full loyalty.
bool GameLoyaltyRule() {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::GameLoyaltyRule)) return (*hook)();
  return GameSim() ? GameSim()->LoyaltyRule : true;
}

bool HostIsProcessing() {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::HostIsProcessing)) return (*hook)();
  const THost* host = GameHost();
  // Without a host nothing counts as being processed.
  return host && host->Processing;
}

bool RegionAnchorPoint(TFaction* faction, int32_t regionUID, int32_t kind, int32_t& x, int32_t& y) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::RegionAnchorPoint)) return (*hook)(faction, regionUID, kind, x, y);
  // Valid UIDs run from 0 to Count() - 1: with 100 regions, 99 passes and 100 is refused. On this
  // path x and y keep the values the caller gave them, so they may be used only when the result is
  // true.
  if (!RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) return false;
  GetCoo(faction, regionUID, kind, x, y);
  return true;
}

int32_t FactionCount(TFactions& factions) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionCount)) return (*hook)(factions);
  return factions.Count();
}

TFaction* FactionAt(TFactions& factions, int32_t index) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionAt)) return (*hook)(factions, index);
  return factions.GetFaction(index);
}

TFaction* FactionByUID(int32_t factionUID, bool report) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionByUID)) return (*hook)(factionUID, report);
  // Asks the program-wide factions directly and not the GameFactions call above. A test that
  // replaces GameFactions alone does not change what is found here; it has to set FactionByUID as
  // well.
  return ::tolk::GameFactions().GetFactionByUID(factionUID, report);
}

int32_t FactionUID(const TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionUID)) return (*hook)(faction);
  return faction.UID;
}

TListRegions* FactionRegions(TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionRegions)) return (*hook)(faction);
  // The faction keeps ownership; the result is nullptr for a faction whose region list does not
  // exist, as RetreatAbilityBonus allows for.
  return faction.Regions.get();
}

std::string FactionName(const TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionName)) return (*hook)(faction);
  return faction.GetFactionName();
}

std::string FactionTag(const TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionTag)) return (*hook)(faction);
  return faction.GetFactionTag();
}

int32_t FactionKind(const TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionKind)) return (*hook)(faction);
  return faction.GetFactionKind();
}

bool FactionIsInGame(const TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionIsInGame)) return (*hook)(faction);
  return faction.IsInGame();
}

bool FactionIsLoading(const TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionIsLoading)) return (*hook)(faction);
  return faction.Loading;
}

int32_t FactionSide(const TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionSide)) return (*hook)(faction);
  return faction.Side;
}

int32_t FactionStyle(const TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionStyle)) return (*hook)(faction);
  return faction.GetFactionStyle();
}

int32_t FactionDefUID(const TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionDefUID)) return (*hook)(faction);
  return faction.DefUID;
}

bool FactionHasRgnDecisionIn(const TFaction& faction, int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionHasRgnDecisionIn)) return (*hook)(faction, regionUID);
  return faction.HasRgnDecisionActIn(regionUID);
}

// Lets a caller learn once that a faction has no decision waiting, instead of asking for each
// region. False is the cautious answer and says only that the regions must be asked one by one
// through FactionHasRgnDecisionIn.
bool FactionQueuesNoRgnDecision(const TFaction& faction) {
  // A stand-in answers region by region: only it can tell.
  if (FactionLinksStandIn(&TMapLinkOverrides::FactionHasRgnDecisionIn)) return false;
  // Looks at the whole queue: a single decision of whatever sort or region already makes this
  // false.
  return faction.DecisionQueue.Count() == 0;
}

bool FactionIsObjective(const TFaction& faction, int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionIsObjective)) return (*hook)(faction, regionUID);
  return faction.IsObjectiveRegion(regionUID);
}

bool FactionIsNationalRegion(TFaction& faction, int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionIsNationalRegion)) return (*hook)(faction, regionUID);
  // Goes through GetNationalRegions and not the NationalRegions field, because the getter builds
  // the list when it is still empty; reading the field could miss the whole homeland. That is also
  // why the faction is not const here.
  return faction.GetNationalRegions().IndexOf(regionUID) >= 0;
}

void FactionAddNationalRegion(TFaction& faction, int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionAddNationalRegion)) return (*hook)(faction, regionUID);
  // Built first when empty, so that the region joins the whole homeland
  // rather than standing for it.
  faction.GetNationalRegions();
  // Adds without looking whether the region is listed already, unlike FactionAddLegitRegion. Where
  // it must appear once, ask FactionIsNationalRegion first.
  faction.NationalRegions.Add(regionUID);
}

void FactionAddLegitRegion(TFaction& faction, int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionAddLegitRegion)) return (*hook)(faction, regionUID);
  // The search keeps the list free of repeats: adding 7 to 3, 7 leaves it as it is, while adding 9
  // gives 3, 7, 9.
  if (faction.LegitRegions.IndexOf(regionUID) < 0) faction.LegitRegions.Add(regionUID);
}

void FactionClearLegitRegions(TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionClearLegitRegions)) return (*hook)(faction);
  // Empties the legitimate regions only; the national regions are a separate list and stay.
  faction.LegitRegions.Clear();
}

std::string FactionNewStrucName(TFaction& faction, const TStrucDef& def) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionNewStrucName)) return (*hook)(faction, def);
  return faction.GetNewStrucName(def);
}

bool FactionIsAtWarWith(const TFaction& faction, const TFaction& other) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionIsAtWarWith)) return (*hook)(faction, other);
  return faction.IsAtWarWith(&other);
}

bool FactionIsAlliedWithUID(const TFaction& faction, int32_t otherUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionIsAlliedWithUID)) return (*hook)(faction, otherUID);
  return faction.IsAlliedWithUID(otherUID);
}

bool FactionIsEnemyOfUID(const TFaction& faction, int32_t otherUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionIsEnemyOfUID)) return (*hook)(faction, otherUID);
  return faction.IsEnemyOfUID(otherUID);
}

int32_t ColonialAreaCapital(int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::ColonialAreaCapital)) return (*hook)(regionUID);
  const TColonialModule* module = GameColonialModule();
  // -1 is no region, so the answer without a colonial module cannot be mistaken for region 0.
  return module ? module->GetRegionAreaCapital(regionUID) : -1;
}

// Returns a list of its own, so the caller may change it without touching the area. It is empty
// both when there is no colonial module and when the region belongs to no area.
std::vector<int32_t> ColonialAreaRegions(int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::ColonialAreaRegions)) return (*hook)(regionUID);
  const TColonialModule* module = GameColonialModule();
  const TColonialArea* area = module ? module->GetAreaOfRegion(regionUID) : nullptr;
  return area ? area->Regions() : std::vector<int32_t>{};
}

int32_t ColonialAreaMaxStatus(int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::ColonialAreaMaxStatus)) return (*hook)(regionUID);
  const TColonialModule* module = GameColonialModule();
  const TColonialArea* area = module ? module->GetAreaOfRegion(regionUID) : nullptr;
  // The status the area has now; no maximum is worked out here. 0 also stands for a region outside
  // any area, so a caller that must tell the two apart needs ColonialAreaRegions.
  return area ? area->GetStatus() : 0;
}

TFaction* ColonialAreaDominant(int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::ColonialAreaDominant)) return (*hook)(regionUID);
  const TColonialModule* module = GameColonialModule();
  return module ? module->GetRegionDominantFaction(regionUID) : nullptr;
}

void UpdateColonialStatus(int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::UpdateColonialStatus)) return (*hook)(regionUID);
  TColonialModule* module = GameColonialModule();
  const TColonialArea* area = module ? module->GetAreaOfRegion(regionUID) : nullptr;
  // A found area implies a module, so module needs no check of its own. The refresh covers the
  // whole area by its UID, not just the region asked for; a region outside any area changes
  // nothing.
  if (area) module->UpdateColonialStatus(area->UID, true);
}

int32_t ColonialValue(const TFaction& faction, int32_t regionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::ColonialValue)) return (*hook)(faction, regionUID);
  // The region's tribal revolt risk, in hundredths of percent, as the last
  // risk pass left it.
  (void)faction;
  const TColonialModule* module = GameColonialModule();
  return module ? module->GetRevoltRisk(regionUID) : 0;
}

int32_t FactionStateReligion(TFaction& faction) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionStateReligion)) return (*hook)(faction);
  return faction.GetCapitalReligion();
}

bool FactionToleratesReligion(TFaction& faction, int32_t religionUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionToleratesReligion)) return (*hook)(faction, religionUID);
  // An empty list is taken as not worked out yet, and both religion lists are then filled
  // together, national before foreign. A filled list is used as it stands, so whoever changes what
  // it depends on must clear or recalculate it. If it is still empty after the calculation, every
  // further call calculates again.
  if (faction.NationalReligions.Count() == 0) {
    faction.CalcNationalReligions();
    faction.CalcForeignReligions();
  }
  return faction.NationalReligions.IndexOf(religionUID) >= 0;
}

bool FactionAcceptsEthnic(TFaction& faction, int32_t ethnicUID) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::FactionAcceptsEthnic)) return (*hook)(faction, ethnicUID);
  // Reads the list as it is and, unlike FactionToleratesReligion, does not fill it: while
  // NationalEthnics is empty, no ethnic is accepted.
  return faction.NationalEthnics.IndexOf(ethnicUID) >= 0;
}

int32_t MediaImageWidth(const std::string& image) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::MediaImageWidth)) return (*hook)(image);
  TOLK_NOT_BUILT("TMediaLibrarian.GetImageWidth");
  return 0;
}

int32_t MediaImageHeight(const std::string& image) {
  if (const auto* hook = FactionLinksStandIn(&TMapLinkOverrides::MediaImageHeight)) return (*hook)(image);
  TOLK_NOT_BUILT("TMediaLibrarian.GetImageHeight");
  return 0;
}

}  // namespace tolk::map_links
