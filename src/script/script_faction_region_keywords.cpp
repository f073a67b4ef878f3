// The script keywords that select a faction and regions: SelectFaction, SelectRegion, the region list
// keywords AddToRegList and AddToRegListFromAreas, and the weighted PickFromRegList.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// The link steps around a region over which PickFromRegList weighs the local power ratio.
constexpr int32_t LocalRatioLinkSteps = 3;

// The factions of the engine's owner come first; the global game's list serves when there is no
// owner or the owner has none.
TFactions* ScriptFactions(const TScriptEngine& engine) {
  if (engine.Owner && engine.Owner->Factions) return engine.Owner->Factions;
  return &GameFactions();
}

// Earlier entries of the region list are favoured: 2n - 2i tickets for entry i of n, at most 100.
int64_t ListBias(int32_t count, int32_t index) { return std::min<int64_t>(2LL * count - 2LL * index, 100); }

// Caps the weight at the ends of the 32-bit range before narrowing, so a huge product stays the
// largest instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a plain cast would give
// -1,294,967,296.
int32_t ClampedTickets(int64_t weight) {
  return static_cast<int32_t>(std::clamp<int64_t>(weight, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A weight times a ratio, rounded half to even, kept within 64 bits.
int64_t ScaledByRatio(int64_t weight, double ratio) {
  // In the default rounding mode a weight of 50 with ratio 0.25 gives 12.5 and so 12.
  const double scaled = std::nearbyint(static_cast<double>(weight) * ratio);
  // Written as a negated test so that NaN, which fails every comparison, also ends here. A weight
  // of 0 times an infinite ratio is such a case, and casting NaN to an integer would be undefined.
  if (!(scaled > -9.0e18)) return std::numeric_limits<int64_t>::min() / 2;
  if (scaled > 9.0e18) return std::numeric_limits<int64_t>::max() / 2;
  return static_cast<int64_t>(scaled);
}

}  // namespace

// Takes the pieces in order, each replacing the selection of the one before, so the last one
// decides. An unknown UID ends the call with an error, while a tag that finds no faction clears
// the selection and the loop goes on.
int32_t TScriptEngine::SelectFaction(const TScriptParams& params) {
  TFactions* factions = ScriptFactions(*this);
  int32_t lastNumber = 0;
  for (const std::string& piece : params) {
    TFaction* found = nullptr;
    if (IsInteger(piece)) {
      lastNumber = StrToIntSafe(piece, true, 0);
      found = factions ? factions->GetFactionByUID(lastNumber, false) : nullptr;
      // Leaves before SelFaction is written, so what the earlier pieces selected stays in force.
      if (!found) {
        ReportLine({"=> SelectFaction, no faction selected, criteria: ", IntToText(lastNumber)});
        return 1;
      }
    } else {
      found = FindFactionByTag(piece);
    }
    // Set anew by each piece, so only the last one counts: "CMN;2" ends with false. The flag also
    // keeps the warning below quiet when no faction is selected.
    CommonSelected = UpperCase(piece) == "CMN";
    // Only a real change drops the region, group and unit; naming the faction that is already
    // selected keeps them.
    if (found != SelFaction) {
      // A triggered event keeps its region when the faction changes: the same region, seen by the new faction.
      if (TriggeredRun && SelRegion)
        SetCurrentRegion(found ? found->Regions->Fetch(SelRegion->UID, true) : nullptr);
      else
        SetCurrentRegion(nullptr);
      SelGroup = nullptr;
      SelUnit = nullptr;
      LastGHQGroup = nullptr;
    }
    SelFaction = found;
  }
  if (!SelFaction && !CommonSelected)
    ReportLine({"[WARNING] SelectFaction, no faction selected, criteria: ", IntToText(lastNumber)});
  else if (SelFaction)
    ReportLine({"SelectFaction, selected:", SelFaction->GetFactionName()});
  // Without pieces the loop never ran and the old selection stands, so the lines above have
  // reported that one before this error.
  if (params.empty()) {
    ReportLine({"=> SelectFaction, no valid parameter"});
    return 1;
  }
  return 0;
}

// Selects one region and adds it to SelRegions. Without NotEnemy it takes the region as asked;
// with it, a region for which IsBesieged(true) holds is replaced by a random land neighbour for
// which it does not, unless NotAdj forbids that.
int32_t TScriptEngine::SelectRegion(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"SelectRegion, at least one faction must be selected, selecting first faction"});
    TFactions* factions = ScriptFactions(*this);
    // This stays the selected faction after the call, for the keywords that follow.
    SelFaction = factions ? factions->GetFaction(0) : nullptr;
    // A game without any faction has nothing to select a region for.
    if (!SelFaction) return 0;
  }
  if (params.empty() || params.size() > 4) {
    ReportLine({"=> SelectRegion, erroneous number of params", IntToText(static_cast<int64_t>(params.size())),
                "Syntax: SelectRegion RgnUID[;NotEnemy][;NotAdj][;CondSkip]"});
    return 1;
  }
  const int32_t uid = StrToIntSafe(params[0], true, 0);
  // An unreadable text is refused here, so the fallback value 0 never passes for region 0.
  if (!IsInteger(params[0]) || uid < 0) {
    ReportLine({"=> SelectRegion, First parameter must be a region UID (check if the alias was translated correctly):",
                params[0]});
    return 1;
  }
  // Makes a chain of fallbacks possible: once an earlier line has put a region in the list, later
  // lines with CondSkip do nothing and count no error. A malformed first parameter is still
  // reported, as that check comes before.
  if (!FindParam("CondSkip", params).empty() && SelRegions.Count() > 0) return 0;
  // Must come before Fetch, which would create a record for a UID the map does not have.
  if (!CheckRegionUID("SelectRegion", uid)) return 1;
  TRegion* record = SelFaction->Regions->Fetch(uid, true);
  if (!record) {
    ReportLine({"=> SelectRegion, Internal Error, no region found, criteria: ", IntToText(uid)});
    return 1;
  }
  if (FindParam("NotEnemy", params).empty()) {
    SetCurrentRegion(record);
    SelRegions.Add(uid);
    ReportLine({"SelectRegion,", IntToText(uid), record->GetName(), "selected (simple mode)"});
    return 0;
  }
  if (!record->IsBesieged(true)) {
    SetCurrentRegion(record);
    SelRegions.Add(uid);
    ReportLine({"SelectRegion,", IntToText(uid), record->GetName(), "selected (NotEnemy mode but region is friendly)"});
    return 0;
  }
  // Only the current region is cleared; SelRegions keeps its entries, and this is no error.
  if (!FindParam("NotAdj", params).empty()) {
    SetCurrentRegion(nullptr);
    ReportLine({"SelectRegion, no valid selection, Selection is now empty."});
    return 0;
  }
  record->UpdateNeighbors(true);
  TRandomBag bag;
  for (const TRegion* neighbor : record->Neighbors)
    if (RegionDefs->IsLandRegion(neighbor->UID) && !neighbor->IsBesieged(true)) bag.Add(neighbor->UID);
  const int32_t picked = bag.Pick();
  // With no neighbour that qualifies, the current region and the list stay as they were.
  if (picked == TRandomBag::Empty) return 0;
  SetCurrentRegion(SelFaction->Regions->Fetch(picked, true));
  SelRegions.Add(picked);
  ReportLine({"SelectRegion,", SelRegion->GetName(), "selected"});
  return 0;
}

int32_t TScriptEngine::AddToRegList(const TScriptParams& params) {
  if (params.empty()) {
    ReportLine({"=> Add to Region List: need to have a list of regions UID as an argument (alias allowed): "
                "AddToRegList UID1;UID2;UID3"});
    return 1;
  }
  int32_t errors = 0;
  for (const std::string& piece : params) {
    // Pieces that are not numbers are passed over without counting as errors.
    if (!IsInteger(piece)) continue;
    const int32_t uid = StrToIntSafe(piece, true, 0);
    // A region the map does not have would later be fetched, and so created, by the pick.
    if (!CheckRegionUID("AddToRegList", uid)) {
      ++errors;
      continue;
    }
    SelRegions.Add(uid);
  }
  ReportLine({"Add to Region List: Added", IntToText(static_cast<int64_t>(params.size())),
              "in the current regions list, for a total of", IntToText(SelRegions.Count())});
  return errors;
}

// Adds the regions of each area in turn, or just its most important one with AreaCapitalOnly. An
// unknown region is counted and skipped, but an unknown area ends the call; regions added up to
// then stay in the list.
int32_t TScriptEngine::AddToRegListFromAreas(const TScriptParams& params) {
  if (params.empty()) {
    ReportLine({"=> AddToRegListFromAreas: need to have a list of Area UID as an argument (alias allowed): "
                "AddToRegListFromAreas = AreaUID1;AreaUID2;AreaUID3[;<AreaCapitalOnly>]"});
    return 1;
  }
  const bool capitalOnly = !FindParam("AreaCapitalOnly", params).empty();
  // With AreaCapitalOnly the last piece is that word and is not read as an area.
  const size_t areaPieces = capitalOnly ? params.size() - 1 : params.size();
  int32_t errors = 0;
  for (size_t p = 0; p < areaPieces; ++p) {
    // Read strictly: any text but digits and minus signs, and a text of those that is still no number
    // (such as 1-2), names no area.
    const int32_t areaUID = StrToIntSafe(params[p], true, -1);
    const TArea* area = FindArea(areaUID);
    if (!area) {
      ReportLine({"=> AddToRegListFromAreas:", "Unknown area alias", params[p]});
      return errors + 1;
    }
    if (capitalOnly) {
      // An empty area has no region to add.
      const int32_t capital = area->GetMostImportantRegion();
      if (capital >= 0) SelRegions.Add(capital);
      continue;
    }
    for (int32_t i = 0; i < area->Count(); ++i) {
      const int32_t uid = area->Get(i);
      if (!CheckRegionUID("AddToRegListFromAreas", uid)) {
        ++errors;
        continue;
      }
      SelRegions.Add(uid);
    }
  }
  ReportLine({"Add to Region List: Added", IntToText(static_cast<int64_t>(params.size())),
              "in the current regions list, for a total of", IntToText(SelRegions.Count())});
  return errors;
}

// Draws one region from SelRegions by weighted chance. The first loop filters and weighs the
// listed regions; if none gets into the bag, their neighbours are tried unless NotAdj is given.
// The list survives a successful pick and is emptied when nothing qualifies.
int32_t TScriptEngine::PickFromRegList(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"[Warning]  Pick From Region List: No faction selected"});
    return 0;
  }
  // Cleared up front, so every later exit without a pick leaves no region selected.
  SetCurrentRegion(nullptr);
  // Only a warning: an empty list runs through to the exits below, which handle the empty bag.
  if (SelRegions.Count() == 0) ReportLine({"[Warning] Pick From Region List: No region in the pick list."});
  const auto on = [&params](const char* word) { return !FindParam(word, params).empty(); };
  const bool notEnemy = on("NotEnemy"), notAdj = on("NotAdj"), noBasicBias = on("NoBasicBias"),
             allowBlocked = on("AllowBlocked");
  const bool favorLocalRatio = on("FavorLocalRatio"), favorLackLocalRatio = on("FavorLackLocalRatio"),
             favorCity = on("FavorCityLevel"), favorHarbor = on("FavorHarborLevel"), favorFort = on("FavorFortLevel"),
             favorLoyalty = on("FavorLoyalty"), favorLackLoyalty = on("FavorLackLoyalty"), favorVP = on("FavorVP"),
             favorOwnObj = on("FavorOwnOBJ"), favorColPen = on("FavorColPen"),
             favorLackColPen = on("FavorLackColPen");
  TRegionCmns* commons = RegionCommons();
  TFaction* faction = SelFaction;
  const int32_t n = SelRegions.Count();
  int32_t errors = 0;

  TIntList uids;
  TIntList weights;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t uid = SelRegions.Get(i);
    // Checked again because not every entry was checked when added, such as the area capitals of
    // AddToRegListFromAreas.
    if (!CheckRegionUID("PickFromRegList", uid)) {
      ++errors;
      continue;
    }
    TRegion* record = faction->Regions->Fetch(uid, true);
    const TRegionCmn* common = commons ? commons->Get(uid) : nullptr;
    if (!record || !common) continue;
    if (notEnemy && record->IsBesieged(true)) continue;
    if (common->BlockState != 0 && !allowBlocked) continue;
    // The bias follows the place in the whole list, skipped entries included. Three entries get 6,
    // 4 and 2; with 60, the first eleven get 100 and the twelfth 98.
    int64_t weight = noBasicBias ? 100 : ListBias(n, i);
    if (favorLocalRatio || favorLackLocalRatio) {
      const double ratio = commons->GetPowerRatioInArea(faction, uid, LocalRatioLinkSteps);
      if (favorLocalRatio) weight = ScaledByRatio(weight, ratio);
      // A weight of 100 at ratio 0.5 becomes 200 here, but 50 with FavorLocalRatio. With both
      // words the two factors cancel out, apart from rounding.
      if (favorLackLocalRatio) weight = ScaledByRatio(weight, 1.0 / ratio);
    }
    // The favours multiply, so they combine: weight 6 with city level 3 and loyalty 80 gives 1440,
    // while a single factor of 0 brings the whole weight to 0.
    if (favorCity) weight *= commons->GetCityLevel(uid);
    if (favorHarbor) weight *= commons->GetHarborLevel(uid);
    if (favorFort) weight *= commons->GetFortLevel(uid);
    if (favorLoyalty) weight *= record->GetLoyalty();
    if (favorLackLoyalty) weight *= 100 - record->GetLoyalty();
    if (favorVP) weight *= common->VP;
    if (favorOwnObj) weight *= faction->GetObjectiveValue(uid);
    if (favorColPen) weight *= record->ColonialPen;
    if (favorLackColPen) weight *= 100 - record->ColonialPen;
    // Both lists grow together, so an index means the same region in each even when entries were
    // skipped.
    uids.Add(uid);
    weights.Add(ClampedTickets(weight));
  }
  weights.ScaleToMax(100);
  TRandomBag bag;
  for (int32_t i = 0; i < uids.Count(); ++i) bag.Add(uids.Get(i), false, weights.Get(i));

  if (bag.Count() == 0 && notAdj) {
    ReportLine({"PickFromRegList, no valid selection, Region Selector is now nil and Selection List is now empty.."});
    SelRegions.Clear();
    return errors;
  }
  // The fallback uses only the list bias: the favours, NoBasicBias and the block state play no
  // part, and IsBesieged(true) rules a neighbour out even without NotEnemy. A neighbour of entries
  // 0 and 2 in a list of three is added twice, with 6 and 2 tickets.
  if (bag.Count() == 0) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t uid = SelRegions.Get(i);
      // Unknown regions were already counted in the first loop, so they are skipped here without a
      // second count.
      if (!IsKnownRegion(uid)) continue;
      TRegion* record = faction->Regions->Fetch(uid, true);
      if (!record) continue;
      record->UpdateNeighbors(true);
      for (const TRegion* neighbor : record->Neighbors)
        if (RegionDefs->IsLandRegion(neighbor->UID) && !neighbor->IsBesieged(true))
          bag.Add(neighbor->UID, false, static_cast<double>(ListBias(n, i)));
    }
  }
  const int32_t picked = bag.Pick();
  if (picked == TRandomBag::Empty) {
    ReportLine({"Pick From Region List: no qualified region, Region Selector is now nil and Selection List is now "
                "empty."});
    SelRegions.Clear();
    return errors;
  }
  SetCurrentRegion(faction->Regions->Fetch(picked, true));
  ReportLine({"Pick From Region List:", SelRegion ? SelRegion->GetName() : std::string(), "selected"});
  // Counts the listed UIDs that failed the check, not whether a region was picked; a pick that
  // finds nothing in a valid list also returns 0.
  return errors;
}

}  // namespace tolk
