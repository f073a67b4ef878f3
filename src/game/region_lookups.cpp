// The root object's refresh of the shared region state, the regions in view, the interface's region look-ups, the region claims, the map text font and the adding of a faction by tag.
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/view_state.h"
#include "definitions/factions.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/treaty_matrix.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Whether one of the stack's sub-units has a model of the domain, or whose
// attributes hold the tag.
bool StackHasSubUnit(const TGroup& stack, int32_t domain, std::string_view tag) {
  for (int32_t u = 0; u < stack.Count(); ++u) {
    const TUnit* unit = stack.GetUnit(u);
    if (!unit) continue;
    for (int32_t s = 0; s < unit->Count(); ++s) {
      const TSubUnit* subUnit = unit->GetSubUnit(s);
      const TModel* model = subUnit ? subUnit->GetModel() : nullptr;
      if (!model) continue;
      // An empty tag selects the domain test. With a tag the domain is ignored, so the airbase
      // search can pass -1 for it.
      if (tag.empty() ? model->Domain == domain : model->HasAttribute(tag)) return true;
    }
  }
  return false;
}

}  // namespace

// Runs its steps in a fixed order inside one try block. The step name and the region number are
// declared outside it so that the handler can still log how far the work got.
void TGameSim::CalcRegionCommons(int32_t flags) {
  std::string stepName = "Update";
  int32_t region = -1;
  try {
    // The full update wins when both bits are set. With neither bit no update runs, but all the
    // later steps still do.
    if (flags & RegionCommonsFull)
      RegionCmns->BaseAndBlockadeUpdates();
    else if (flags & RegionCommonsBase)
      RegionCmns->BaseUpdates();
    stepName = "Assets Calculations";
    if (PlayerFaction) FactionCalcAssetRecords(*PlayerFaction);
    stepName = "FoW Adjust abi";
    for (int32_t i = 0; i < Factions->Count(); ++i) {
      TFaction& faction = *Factions->GetFaction(i);
      // The faction's name goes into the step before the call, so an exception thrown by the
      // adjustment is logged with the faction it struck.
      stepName = "FoW Adjust abi: " + faction.GetFactionName();
      FactionAdjustFoWByAbilities(faction);
    }
    stepName = "Theater detection";
    {
      // Each faction's walk only finds its stacks' leaders and keeps its own modifiers: no region's list of stacks
      // and no stack's faction changes between the walks, so the theaters' stacks of the major factions (the only
      // ones that walk) are sorted out by faction once. The asks look each theater up by its UID in the area table,
      // so the lists are kept for the areas found there (within the table's bounds, where the look-up writes nothing).
      const std::vector<const TArea*> theaters = TRegionCmns::TKeepAreaStacks::Theaters();
      std::vector<int32_t> majors;
      for (int32_t i = 0; i < Factions->Count(); ++i)
        if (const TFaction* faction = Factions->GetFaction(i); faction->IsMajor()) majors.push_back(faction->UID);
      // This has to be a named local: it lives until the block closes and so spans every faction's
      // walk below, while a temporary would be gone before the first one.
      const TRegionCmns::TKeepAreaStacks kept(*RegionCmns, theaters, majors);
      for (int32_t i = 0; i < Factions->Count(); ++i) Factions->GetFaction(i)->CalcTheaterDetectMods();
    }
    stepName = "Checks";
    if (FullDebug) {
      // The set is kept from one region's structures to the next region's
      // stacks: a UID found in both is reported as well.
      std::set<int32_t> seen;
      // The loop counts in the outer variable, so an exception in here is logged with the region
      // being checked; outside the loop the value is -1.
      for (region = 0; region < RegionCmns->Count(); ++region) {
        const TRegionCmn* common = RegionCmns->Get(region);
        if (!common) continue;
        for (int32_t g = 0; g < common->Groups->Count(); ++g)
          if (const TGroup* stack = common->Groups->Get(g); stack && !seen.insert(stack->UID).second)
            WriteLog({"TGameSim.CalcRegionCommons", "Duplicate UID found for group", stack->UID}, LogWarning);
        // Emptied between the two loops, so a stack and a structure of the same region can share a
        // UID without a warning.
        seen.clear();
        for (int32_t s = 0; s < common->Structures.Count(); ++s)
          if (const TStructure* structure = common->Structures.Get(s); structure && !seen.insert(structure->UID).second)
            WriteLog({"TGameSim.CalcRegionCommons", "Duplicate UID found for structure", structure->UID}, LogWarning);
      }
      region = -1;
    }
  } catch (const std::exception& e) {
    // The exception ends here and is not passed on: the steps after the failed one are skipped,
    // and the caller carries on with what was done so far.
    WriteLog({"TGameSim.CalcRegionCommons", "Exception caught:", e.what(), "Step:", stepName, "Region:", region},
             LogCritical);
  }
}

// Rebuilds the list of regions whose bounding rectangle is not outside the view. The rectangle is
// tested, not the polygon, so a region can be listed though only an empty corner of its box is in
// view. Without region definitions or render infos the list stays empty.
void TGameSim::CalcExportedRegions(int32_t mode) {
  ExportedRegions.Clear();
  if (RegionDefs && RenderInfos) {
    for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
      const TRegionDef* def = RegionDefs->Get(uid);
      if (def && !RenderInfos->IsRectOutside(def->PolyMinX, def->PolyMinY, def->PolyMaxX, def->PolyMaxY))
        ExportedRegions.Add(uid);
    }
  }
  if (RegionsBorders) {
    // Borders are recalculated for the regions just listed and no others, so the list has to be
    // complete first.
    for (int32_t i = 0; i < ExportedRegions.Count(); ++i)
      if (TRegionCmn* common = RegionCmns->Get(ExportedRegions.Get(i))) common->CalcBorders(mode != 0);
  }
  // Raised on every call, even when the new list equals the old one.
  RegionsInViewChanged = true;
}

void TGameSim::CalcUserInterfaceLookups() {
  try {
    TradeBoxRegions1.Clear();
    TradeBoxRegions2.Clear();
    HarborWaterRegions.Clear();
    for (int32_t i = 0; i < Factions->Count(); ++i) {
      const TFaction& faction = *Factions->GetFaction(i);
      for (int32_t k = 0; k < faction.ConvoyBoxes.Count(); ++k) TradeBoxRegions1.Add(faction.ConvoyBoxes.Keys().Get(k));
      for (int32_t k = 0; k < faction.BlockadeZones.Count(); ++k)
        TradeBoxRegions2.Add(faction.BlockadeZones.Keys().Get(k));
    }
    // The two trade box lists need only the factions, so they are already filled when this
    // returns; the harbor waters are then left empty.
    if (!RegionDefs) return;
    const int32_t regionCount = RegionDefs->Count();
    for (int32_t uid = 0; uid < regionCount; ++uid) {
      const TRegionCmn* common = RegionCmns->Get(uid);
      if (!RegionDefs->IsLandRegion(uid) || !common || !common->Structures.GetHarbor()) continue;
      TIntList water;
      RegionDefs->GetAdjWaterRegionsList(uid, water, true);
      // Harbors on the same water would each bring it in, so a water region already listed is
      // skipped.
      for (int32_t w = 0; w < water.Count(); ++w)
        if (!HarborWaterRegions.Contains(water.Get(w), false)) HarborWaterRegions.Add(water.Get(w));
      RegionDefs->Get(uid)->UILookups.fill(-1);
    }
    // Every region is reset before the player check below, so without a player faction no value of
    // an earlier call remains.
    for (int32_t uid = 0; uid < regionCount; ++uid) RegionDefs->Get(uid)->UILookup = -1;
    if (!PlayerFaction) return;
    for (int32_t uid = 0; uid < regionCount; ++uid) {
      if (!RegionDefs->IsLandRegion(uid)) continue;
      const TRegion* record = PlayerFaction->Regions->Fetch(uid, true);
      if (!record || record->Groups.empty()) continue;
      bool airForces = false;
      bool airbase = false;
      // Both flags build up over all the stacks of the region: the air model and the airbase may
      // be in different stacks.
      for (const TGroup* stack : record->Groups) {
        airForces = airForces || StackHasSubUnit(*stack, 1, {});
        airbase = airbase || StackHasSubUnit(*stack, -1, "*Airbase*");
      }
      if (!airForces) continue;
      // The result has three values: -1 (from the reset) without a domain 1 model, 0 with one, and
      // 1 when there is also an airbase sub-unit and the player's record holds a structure. An
      // airbase sub-unit with no structure in the record therefore gives 0.
      RegionDefs->Get(uid)->UILookup = airbase && record->Structures.Count() > 0 ? 1 : 0;
    }
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.CalcUserInterfaceLookups", "Exception caught:", e.what()}, LogCritical);
  }
}

// Builds one text per region, made of pairs of a faction's position and a decision. If faction 0
// queues decision 12 there and faction 3 queues decision 7, the text is "0|12|3|7|". The position
// is the place in the faction list, not the UID, so the texts hold only while that order stands.
void TGameSim::CalcRegionClaims() {
  for (std::string& claims : RegionClaims) claims.clear();
  for (int32_t i = 0; i < Factions->Count(); ++i) {
    const TFaction& faction = *Factions->GetFaction(i);
    const TMixedDoubleList& queue = faction.DecisionQueue;
    for (int32_t k = 0; k < queue.Count(); ++k) {
      const int32_t region = queue.Keys().Get(k);
      // A queue entry of a region the map does not have has nowhere to go.
      if (region < 0 || region >= static_cast<int32_t>(RegionClaims.size())) continue;
      int32_t decision = 0;
      // An entry whose field is not a number still counts as a claim, with decision 0.
      if (!ParseHeaderInt(GetField(queue.Values()[static_cast<size_t>(k)], 1, '&', false), decision)) decision = 0;
      RegionClaims[static_cast<size_t>(region)] += IntToText(i) + "|" + IntToText(decision) + "|";
    }
  }
}

int32_t TGameSim::GetRegionClaimCount(int32_t regionUID) const {
  if (regionUID < 0 || regionUID >= static_cast<int32_t>(RegionClaims.size())) return 0;
  // A claim takes two fields, so "0|12|3|7|" gives two claims. The integer division drops an odd
  // field left over.
  return FieldCount(RegionClaims[static_cast<size_t>(regionUID)]) / 2;
}

TFaction* TGameSim::GetRegionClaim(int32_t regionUID, int32_t index, int32_t& decisionUID) const {
  decisionUID = -1;
  // The count is 0 for a region out of range, so this one test also guards the indexing below.
  if (index < 0 || index >= GetRegionClaimCount(regionUID)) return nullptr;
  const std::string& claims = RegionClaims[static_cast<size_t>(regionUID)];
  // Fields count from 1: claim 0 is in fields 1 and 2, claim 1 in fields 3 and 4. For "0|12|3|7|",
  // index 1 gives position 3 and decision 7.
  const int32_t position = GetIntField(claims, 2 * index + 1, '|', false, 0);
  decisionUID = GetIntField(claims, 2 * index + 2, '|', false, 0);
  return Factions->GetFaction(position);
}

void TGameSim::GetMapTextFont(std::string& font, int32_t& sizeOffset) const {
  const int32_t zoom = RenderInfos ? RenderInfos->Zoom : 100;
  font = zoom < 80 ? "6" : (zoom <= 120 ? "0" : "1");
  // Both divisions truncate toward zero: zoom 150 gives 2, 90 gives 0 and 70 gives -1. Zoom 60
  // gives -2, lowered to -4 below, and zoom 30 gives -3, lowered to -7.
  sizeOffset = (zoom / 10 - 10) / 2;
  if (zoom == 60) sizeOffset -= 2;
  if (zoom == 30) sizeOffset -= 4;
}

// Returns false, with nothing added, when there is no game or no definitions, the tag is already
// in play, no definition has it or the creation fails.
bool AddFactionByTag(std::string_view tag) {
  TGameSim* game = GameSim();
  if (!game || !FactionDefs) return false;
  const std::string upper = UpperCase(tag);
  if (game->FindFactionByTag(upper)) return false;
  int32_t defIndex = -1;
  for (int32_t i = 0; i < FactionDefs->Count(); ++i) {
    const TFactionDef* def = FactionDefs->Get(i);
    // Only the tag passed in is upper-cased, so a definition whose own tag has lower-case letters
    // is never matched.
    if (def && def->FactionTag == upper) {
      defIndex = i;
      break;
    }
  }
  if (defIndex < 0) return false;
  std::unique_ptr<TFaction> created = TFaction::Create(game->Factions, defIndex);
  if (!created) return false;
  // The plain pointer is taken before the move, because the unique pointer no longer serves for
  // the steps that follow.
  TFaction* faction = created.get();
  game->Factions->AddFaction(std::move(created));
  if (rulDiplomacyMode > 0) {
    GameRelations().AddColumn(faction->UID, -999);
    GameTreaties().AddFaction(faction->UID);
  }
  if (game->DataType != DataTypeScenario) faction->AILevel = 3;
  return true;
}

}  // namespace tolk
