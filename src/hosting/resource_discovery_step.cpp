// The start-of-turn search for resource sites under the advanced economy: the owner of a region looks first, and when
// he finds nothing the prospecting stacks standing there try in turn; at most one site per region and turn.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Finds are announced as text messages of this category to every faction.
constexpr int32_t DiscoveryMessageCategory = 6;
// A region's record with this penetration or less is still being colonised.
constexpr int32_t PartialPenetration = 100;
// The kinds of the established powers.
constexpr int32_t PowerKindMajor = 0;
constexpr int32_t PowerKindMinor = 1;
// Merchandise tabs that select a prospector's skill.
constexpr int32_t RawResourceTab = 1;
constexpr int32_t ManufacturedTab = 2;

bool IsEstablishedPower(const TFaction& faction) {
  const int32_t kind = faction.GetFactionKind();
  return kind == PowerKindMajor || kind == PowerKindMinor;
}

bool IsPartiallyColonised(const TRegion* record) {
  return record && record->ColonialPen <= PartialPenetration;
}

// The four prospector tags: the search (colonial or national) and the kind of
// merchandise decide which skill counts.
constexpr std::string_view ProspectorTags[] = {"*ProspectorNatOrga*", "*ProspectorNatNorg*", "*ProspectorColOrga*",
                                               "*ProspectorColNorg*"};

// The tag for the search and the merchandise tab; empty for a tab no prospector knows.
std::string_view ProspectorTagFor(bool colonial, int32_t displayTab) {
  if (displayTab != RawResourceTab && displayTab != ManufacturedTab) return {};
  const size_t index = (colonial ? 2 : 0) + (displayTab == ManufacturedTab ? 1 : 0);
  return ProspectorTags[index];
}

// The message title of a prospectors' find, after the tag: "*ProspectorColOrga*" gives "strResourceFoundColOrga".
std::string ProspectorMessageTitle(std::string_view tag) {
  return "strResourceFound" + std::string(tag.substr(1 + std::string_view("Prospector").size(),
                                                     tag.size() - 2 - std::string_view("Prospector").size()));
}

bool HasAnyProspectorTag(const TGroup& group) {
  return std::any_of(std::begin(ProspectorTags), std::end(ProspectorTags),
                     [&group](std::string_view tag) { return group.HasAttribute(tag); });
}

// A sub-unit of the stack carrying the tag: a unit drawn by its hits and the
// tag's value, then one of its sub-units the same way; null when none has it.
TSubUnit* PickProspector(const TGroup& group, std::string_view tag) {
  TUnit* unit = group.PickUnitWithAttribute(tag, true, true);
  return unit ? unit->PickSubUnitWithAttribute(tag, true, true) : nullptr;
}

std::string MerchandiseName(int32_t merchandiseUID) {
  const TMerchandise* def = GameMerchandise(merchandiseUID);
  return def ? def->Name : std::string();
}

int32_t MerchandiseTab(int32_t merchandiseUID) {
  const TMerchandise* def = GameMerchandise(merchandiseUID);
  return def ? def->DisplayTab : 0;
}

std::string RegionTraceLine(const char* label, int32_t regionUID, const TRegionCmn& common) {
  return label + std::to_string(regionUID) + " " + common.Name;
}

// Fills the bag with the undiscovered merchandises the faction looks for:
// its discovery percentage times the sites left (times the development for
// the owner's own search, drawn-rounded), at most 256 tickets each.
void FillDiscoveryBag(TRandomBag& bag, const TDoubleList& undiscovered, const TFaction& faction,
                      const int32_t* development) {
  bag.Clear();
  for (int32_t i = 0; i < undiscovered.Count(); ++i) {
    const int32_t merchandise = undiscovered.Keys().Get(i);
    const int32_t perc = faction.GetResDiscoveryPerc(merchandise);
    if (perc <= 0) continue;
    const double sites = undiscovered.Values().Get(i);
    const double tickets = development ? RandomRound(perc * sites * *development / 100.0) : perc * sites;
    bag.Add(merchandise, false, tickets);
  }
}

// The owner's own search; true when a site was found.
bool OwnerSearch(TRegionCmns& commons, TRegionCmn& common, const TDoubleList& undiscovered, TFaction& owner,
                 TRandomBag& bag, std::string& trace) {
  trace = RegionTraceLine("Resources discovery check, Region ", common.UID, common);
  const int32_t development = common.Development;
  FillDiscoveryBag(bag, undiscovered, owner, &development);
  if (bag.Count() == 0) return false;
  const int32_t merchandise = bag.Pick();
  if (owner.GetResDiscoveryPerc(merchandise) < Dice(100)) return false;
  commons.DiscoverResource(common.UID, merchandise);
  TGameEvents::AddTextEventToAll("strResourceFound", common.UID, DiscoveryMessageCategory, MerchandiseName(merchandise),
                                 common.Name, "", "");
  return true;
}

// Whether the stack's search counts as colonial.
bool IsColonialSearch(const TRegion* ownerRecord, const TFaction* owner, const TGroup& group) {
  if (owner && IsEstablishedPower(*owner)) return IsPartiallyColonised(ownerRecord);
  return IsPartiallyColonised(group.pStartRegion());
}

// The prospecting stacks of the region, in the region's order, until one finds a site.
void ProspectorsSearch(TRegionCmns& commons, TRegionCmn& common, const TDoubleList& undiscovered, TFaction* owner,
                       TRandomBag& bag, std::string& trace) {
  trace = RegionTraceLine("Resources discovery check (Prospectors), Region ", common.UID, common);
  TRegion* ownerRecord = owner && owner->Regions ? owner->Regions->Fetch(common.UID, true) : nullptr;
  // Under an established power's partial penetration only that power and its
  // allies may prospect there.
  const bool alliesOnly = ownerRecord && IsEstablishedPower(*owner) && IsPartiallyColonised(ownerRecord);
  if (!common.Groups) return;
  for (int32_t i = 0; i < common.Groups->Count(); ++i) {
    TGroup* group = common.Groups->Get(i);
    TFaction* faction = group ? group->GetFaction() : nullptr;
    if (!faction) continue;
    if (alliesOnly && faction != owner && !faction->IsAlliedWith(owner)) continue;
    if (!HasAnyProspectorTag(*group)) continue;
    const bool colonial = IsColonialSearch(ownerRecord, owner, *group);
    FillDiscoveryBag(bag, undiscovered, *faction, nullptr);
    if (bag.Count() == 0) continue;
    const int32_t merchandise = bag.Pick();
    const std::string_view tag = ProspectorTagFor(colonial, MerchandiseTab(merchandise));
    int64_t chance = 0;
    if (!tag.empty()) {
      if (const TSubUnit* prospector = PickProspector(*group, tag))
        chance = int64_t{group->GetAttributeValue(tag)} +
                 RoundHalfEven(static_cast<double>(prospector->Experience) /
                               std::max<int32_t>(1, resProspectorXPForPerc));
    }
    if (chance < Dice(100)) continue;
    commons.DiscoverResource(common.UID, merchandise);
    TSubUnit* finder = PickProspector(*group, tag);
    std::string finderName;
    if (finder) {
      finder->SetExperience(finder->Experience + resProspectorGain);
      finderName = finder->GetName();
    }
    TGameEvents::AddTextEventToAll(ProspectorMessageTitle(tag), common.UID, DiscoveryMessageCategory,
                                   MerchandiseName(merchandise), common.Name, finderName, "");
    return;
  }
}

}  // namespace

bool THost::CheckResourcesDiscovery() {
  if (rulEconomyMode <= 1 || !Sim || !Sim->RegionCmns) return true;
  std::string trace;
  try {
    HostLog({"Starting CheckResourcesDiscovery"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    // One bag serves the whole step, so that the draws follow one another in
    // the same order on every host.
    TRandomBag bag;
    TDoubleList undiscovered;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || !RegionDefs || RegionDefs->IsWaterRegion(regionUID)) continue;
      commons.GetUndiscoveredResources(regionUID, undiscovered);
      if (undiscovered.Count() == 0) continue;
      TFaction* owner = commons.GetOwner(regionUID);
      if (owner && OwnerSearch(commons, *common, undiscovered, *owner, bag, trace)) continue;
      ProspectorsSearch(commons, *common, undiscovered, owner, bag, trace);
    }
    PumpMessages();
    HostLog({"Ending CheckResourcesDiscovery"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckResourcesDiscovery", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

}  // namespace tolk
