// One faction absorbing another, whole or within an area: its assets, stacks, replacements, legitimate regions and regional standing pass to the absorber in shares.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// One above the cap of 100 that AbsorbFaction puts on summed penetration shares, so adding shares
// cannot produce it. A record holding it is handed over whole instead of being divided.
constexpr int32_t FullPenetration = 101;
constexpr int32_t TribalFactionKind = 3;
// Message categories of the announcements.
constexpr int32_t CategoryDiplomacy = 4;
constexpr int32_t CategoryTribal = 7;

// Round(percent × amount / 100), halves to even; in doubles, so that no
// product of a percentage and a stock can overflow.
int32_t Share(int32_t percent, int32_t amount) {
  // With the default rounding mode 50% of 5 is 2.5 and gives 2, while 50% of 7 is 3.5 and gives 4.
  // A small amount can round away entirely: 10% of 5 gives 0.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(percent) * amount / 100.0));
}

// An area UID of -1 lifts the limit, so the region passes without a look at the area lists.
bool InArea(int32_t areaUID, int32_t regionUID) {
  return areaUID == -1 || AreasRegionInList(areaUID, regionUID);
}

// The absorber is asked with create set, as it may have no record of the region yet; the absorbed
// faction is asked without it, since a missing record there means nothing to share. The result can
// be null and must be tested.
TRegion* RecordOf(TFaction& faction, int32_t regionUID, bool create) {
  TListRegions* records = map_links::FactionRegions(faction);
  return records ? records->Fetch(regionUID, create) : nullptr;
}

// The absorbed faction's capital is preferred, then the absorber's; -1 stands for neither.
// AbsorbFaction takes this once before moving anything, so its messages all point to the same
// region.
int32_t MessageRegion(const TFaction& absorber, const TFaction& absorbed) {
  const int32_t absorbedCapital = production_links::FactionCapitalRegionUID(absorbed);
  if (absorbedCapital >= 0) return absorbedCapital;
  const int32_t absorberCapital = production_links::FactionCapitalRegionUID(absorber);
  return absorberCapital >= 0 ? absorberCapital : -1;
}

void Announce(TFaction& absorber, TFaction& absorbed, const TAbsorbParams& params, int32_t region) {
  const std::string a = map_links::FactionName(absorber);
  const std::string b = map_links::FactionName(absorbed);
  // The kind is tested before the area, so a tribal faction gets the tribal text even when only an
  // area of it is absorbed.
  if (map_links::FactionKind(absorbed) == TribalFactionKind) {
    TGameEvents::AddTextEventToAll("strAbsorbTribal", region, CategoryTribal, a, b, absorber.GetAdjectiveM(), "");
  } else if (params.AreaUID == -1) {
    TGameEvents::AddTextEventToAll("strAbsorbNonTribal", region, CategoryDiplomacy, a, b, "", "");
  } else {
    const TArea* area = Areas ? Areas->Get(params.AreaUID) : nullptr;
    TGameEvents::AddTextEventToAll("strAbsorbNonTribalArea", region, CategoryDiplomacy, a, b, area ? area->Name : "",
                                   "");
  }
}

void TellAbsorber(TFaction& absorber, const std::string& title, int32_t region, const std::string& p1,
                  const std::string& p2, const std::string& p3, const std::string& p4) {
  if (absorber.Events) absorber.Events->AddTextEvent(title, region, CategoryDiplomacy, p1, p2, p3, p4);
}

// The area limit plays no part here: stock is held by the faction, not by region, and is shared by
// percentage alone. The loop counter belongs to the caller, so that its exception log can tell
// which asset was being moved.
void TransferAssets(TFaction& absorber, TFaction& absorbed, const TAbsorbParams& params, int32_t region,
                    int32_t& index) {
  const TMerchandises* merchandises = GameMerchandises();
  if (!merchandises) return;
  int32_t manpower = 0, prestige = 0, funds = 0, material = 0;
  for (index = 0; index < merchandises->Count(); ++index) {
    const int32_t uid = index;
    const int32_t held = absorbed.GetResource(uid);
    if (held <= 0) continue;
    // Inflation, morale, foreign entry and the day count belong to the nation
    // itself, not to its stock.
    if (uid == InflationAssetUID || uid == MoraleAssetUID || uid == FEAssetUID || uid == DayAssetUID) continue;
    const TMerchandise* merchandise = merchandises->Get(uid);
    int32_t moved = 0;
    int32_t* counted = nullptr;
    // These assets are picked by UID before the Immaterial flag is looked at, so conscripts and
    // officers follow PercLand, and the next pair PercLoy, whatever their definition says.
    if (uid == ConscriptAssetUID || uid == OfficerAssetUID) {
      moved = Share(params.PercLand, held);
      counted = &manpower;
    } else if (uid == VPAssetUID || uid == EPAssetUID) {
      moved = Share(params.PercLoy, held);
      counted = &prestige;
    } else if (merchandise && merchandise->Immaterial) {
      moved = Share(params.PercImmatAssets, held);
      // Other immaterial assets move as well but are left out of the four sums, so they alone do
      // not cause a gain message.
      if (uid == MoneyAssetUID || uid == CapitalAssetUID) counted = &funds;
    } else {
      moved = Share(params.PercMatAssets, held);
      counted = &material;
    }
    // Shares that round to nothing stop here. Beyond this point the same amount is added on one
    // side and taken from the other: 25% of 200 moves 50 and leaves 150.
    if (moved <= 0) continue;
    absorber.ChangeResource(uid, moved);
    absorbed.ChangeResource(uid, -moved);
    if (counted) *counted += moved;
  }
  // Four small sums of stock shares; a total past 32 bits is not a game amount.
  if (static_cast<int64_t>(manpower) + prestige + funds + material > 0)
    TellAbsorber(absorber, "strAbsorbAssetsGain", region, std::to_string(manpower), std::to_string(prestige),
                 std::to_string(funds), std::to_string(material));
}

// Stacks are visited from the last: killing or emptying one never shifts
// the stacks still to visit.
void TransferTroops(TFaction& absorber, TFaction& absorbed, const TAbsorbParams& params, int32_t& landCount,
                    int32_t& navalCount, int32_t& index) {
  for (index = absorbed.GroupCount() - 1; index >= 0; --index) {
    TGroup* group = absorbed.GetGroup(index);
    if (!group || !InArea(params.AreaUID, group->StartSubSpace)) continue;
    const int32_t kind = group->GetKind();
    // One roll decides for the whole stack: above the percentage it is killed, otherwise it
    // changes sides complete. PercLand is therefore a survival chance here, not a share of each
    // stack.
    if (kind == LandKind && Dice(100) > params.PercLand) {
      region_rule_links::FactionKillGroup(absorbed, *group, true);
      continue;
    }
    if (kind == NavalKind && Dice(100) > params.PercNav) {
      region_rule_links::FactionKillGroup(absorbed, *group, true);
      continue;
    }
    // The absorber needs a record of the stack's region before a stack can be created there.
    TRegion* record = RecordOf(absorber, group->StartSubSpace, true);
    TGroup* created = record ? absorber.CreateGroup(record, -2, 1, false, 0, kind, "_genName") : nullptr;
    // Without a new stack to receive the units, the old one is left with the absorbed faction and
    // is not counted.
    if (!created) continue;
    // The merge comes before the naming and the count, so both see the units that were brought
    // over.
    created->AddGroup(group, true, true);
    created->UpdateName();
    (kind == LandKind ? landCount : navalCount) += created->GetSubUnitCount();
  }
}

// Adds delta to the faction's replacement counter of the pool and family,
// the pool made when missing, the counter kept within 0 .. 999.
void ChangeRemplNumber(TFaction& faction, const std::string& pool, int32_t family, int32_t delta) {
  auto entry = std::find_if(faction.CurrentRempls.begin(), faction.CurrentRempls.end(),
                            [&](const TRemplEntry& e) { return e.Key == pool; });
  if (entry == faction.CurrentRempls.end()) {
    faction.CurrentRempls.push_back(TRemplEntry{pool, {}});
    // Adding an entry can move the vector's storage and invalidates the end iterator, so the
    // position is taken again.
    entry = faction.CurrentRempls.end() - 1;
  }
  // The sum is made in 64 bits and then limited: 990 plus 20 is stored as 999, and 5 minus 8 as 0.
  const int64_t value = static_cast<int64_t>(entry->Values[family]) + delta;
  entry->Values[family] = static_cast<int32_t>(std::clamp<int64_t>(value, 0, 999));
}

// Like the assets, the replacement pools belong to the faction as a whole and are shared without
// regard to the area. What moves is added to landCount, so the units message covers stacks and
// replacements together.
void TransferReplacements(TFaction& absorber, TFaction& absorbed, const TAbsorbParams& params, int32_t& landCount,
                          int32_t& index) {
  // The absorbed faction's list keeps its size: only the absorber's may grow.
  for (index = 0; index < static_cast<int32_t>(absorbed.CurrentRempls.size()); ++index) {
    const std::string key = absorbed.CurrentRempls[index].Key;
    for (int32_t family = 0; family < static_cast<int32_t>(TRemplEntry{}.Values.size()); ++family) {
      const int32_t number = absorbed.CurrentRempls[index].Values[family];
      if (number == 0) continue;
      const int32_t moved = Share(params.PercLand, number);
      if (moved == 0) continue;
      ChangeRemplNumber(absorber, key, family, moved);
      ChangeRemplNumber(absorbed, key, family, -moved);
      landCount += moved;
    }
  }
}

}  // namespace

// Runs the transfers in a fixed order: announcement, assets, troops and replacements, legitimate
// regions, then regional values. A faction cannot absorb itself, as both sides of each transfer
// would then be the same record.
void TRegionCmns::AbsorbFaction(TFaction* absorber, TFaction* absorbed, const TAbsorbParams& params) {
  if (!absorber || !absorbed || absorber == absorbed) return;
  // Declared outside the try block so that the handler can still read how far the work had come.
  std::string step = "init";
  int32_t index = -1;
  try {
    TFaction& a = *absorber;
    TFaction& b = *absorbed;
    const std::string stepHead = map_links::FactionName(a) + ">" + map_links::FactionName(b) + " ";
    const int32_t region = MessageRegion(a, b);
    Announce(a, b, params, region);

    step = stepHead + "transferts assets";
    TransferAssets(a, b, params, region, index);

    step = stepHead + "transferts troops";
    int32_t landCount = 0, navalCount = 0;
    TransferTroops(a, b, params, landCount, navalCount, index);
    TransferReplacements(a, b, params, landCount, index);
    if (landCount + navalCount > 0)
      TellAbsorber(a, "strAbsorbUnitsGain", region, std::to_string(landCount), map_links::FactionName(b),
                   std::to_string(navalCount), "");

    step = stepHead + "transferts regions";
    // Legitimate regions change hands only under this diplomacy mode; the other steps run under
    // any mode.
    if (rulDiplomacyMode == 2) {
      // Each transfer rebuilds the legitimate-regions lists: walk a copy.
      const TIntList legit = b.LegitRegions;
      int32_t count = 0;
      for (index = legit.Count() - 1; index >= 0; --index) {
        const int32_t regionUID = legit.Get(index);
        if (!InArea(params.AreaUID, regionUID)) continue;
        // Counted before the transfer, while the record still shows what the absorbed faction
        // held. Regions without control or loyalty are transferred too but not reported.
        if (const TRegion* held = RecordOf(b, regionUID, false); held && (held->Control > 0 || held->Loyalty > 0))
          ++count;
        TransferRegionData(&a, &b, true, false, regionUID);
      }
      if (count > 0) TellAbsorber(a, "strAbsorbLegitOwned", region, std::to_string(count), "", "", "");
    }

    step = stepHead + "transferts regional variables";
    // The regions are listed first: rebuilding a region's shared state may
    // add records to the absorbed faction's list, which would shift a walk
    // by position and apply a share twice.
    std::vector<int32_t> regions;
    if (TListRegions* records = map_links::FactionRegions(b))
      for (int32_t i = 0; i < records->Count(); ++i)
        if (const TRegion* record = records->Get(i); record && InArea(params.AreaUID, record->UID))
          regions.push_back(record->UID);
    for (index = 0; index < static_cast<int32_t>(regions.size()); ++index) {
      const int32_t regionUID = regions[static_cast<size_t>(index)];
      // Structures go over first, so that the city test below sees what the absorber holds
      // afterwards.
      TransfertStruc(&a, regionUID, false, false, map_links::FactionUID(b), region_rule_links::HostCurrentDay(),
                     false);
      TRegion* to = RecordOf(a, regionUID, true);
      TRegion* from = RecordOf(b, regionUID, false);
      // Both records are needed to divide the values; a region lacking either also skips the
      // rebuild at the end of the loop.
      if (!to || !from) continue;
      if (to->GetCityScapeStruc())
        for (TGroup* group : to->Groups)
          if (group->GetKind() == LandKind) group->SetInStructure(1);
      // The absorber's gain is worked out before the other record is lowered, since both shares
      // start from the same old value. With PercMC 75, control of 50 and 40 becomes 80 and 10; a
      // sum such as 120 is held at 100. Loyalty and penetration below follow the same order.
      to->SetControl(std::min(100, to->Control + Share(params.PercMC, from->Control)));
      from->SetControl(Share(100 - params.PercMC, from->Control));
      to->SetLoyalty(std::min(100, to->Loyalty + Share(params.PercLoy, from->Loyalty)));
      from->SetLoyalty(Share(100 - params.PercLoy, from->Loyalty));
      // A percentage of zero leaves penetration and colonial status untouched on both sides.
      if (params.PercColPen > 0) {
        // Full penetration is a state rather than an amount, so any positive percentage passes all
        // of it and leaves the other side with none.
        if (from->ColonialPen == FullPenetration) {
          to->SetColonialPen(FullPenetration);
          from->SetColonialPen(0);
          to->SetColStatus(std::max(to->ColStatus, from->ColStatus));
          from->SetColStatus(0);
        } else {
          to->SetColonialPen(std::min(100, to->ColonialPen + Share(params.PercColPen, from->ColonialPen)));
          from->SetColonialPen(Share(100 - params.PercColPen, from->ColonialPen));
          to->SetColStatus(std::max(to->ColStatus, from->ColStatus));
          // A positive status is lost by the absorbed faction, while zero or a negative one stays:
          // 2 becomes 0 and -1 remains -1. The line above has already given the absorber the
          // higher of the two.
          from->SetColStatus(std::min(0, from->ColStatus));
        }
      }
      // The shared state is rebuilt last, from the new values. The call does nothing while updates
      // are suspended.
      Update(regionUID, RegionUpdateStructures);
    }
  } catch (const std::exception& e) {
    // The exception ends here and nothing is rolled back: transfers already made stand, and later
    // steps are not run. The step text and index show where it stopped.
    WriteLog({"TRegionCmns.AbsorbFaction", "Exception caught:", e.what(), step, index}, LogError);
  }
}

}  // namespace tolk
