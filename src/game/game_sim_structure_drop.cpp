// The player's drop of a structure from the economy panel on a map region: the building rules decide, the overall balance pays.
#include <memory>
#include <string>

#include "core/assets.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* ConstructionSound = "$sndConstruc";

// A copy of the sample owned by the faction under a new game UID, named as
// the faction names its structures of that definition.
std::unique_ptr<TStructure> CopyOfSample(const TStructure& sample, TFaction& faction, const TStrucDef& def) {
  std::unique_ptr<TStructure> copy = TStructure::Create(sample);
  copy->SetFactionUID(faction.UID);
  copy->Name = faction.GetNewStrucName(def);
  return copy;
}

}  // namespace

bool TGameSim::DropStructure(int32_t slot, int32_t regionUID) {
  if (slot < 0 || slot >= static_cast<int32_t>(SampleStructures.size())) return false;
  const TStructure* sample = SampleStructures[static_cast<size_t>(slot)].get();
  const TStrucDef* def = sample ? sample->GetDef() : nullptr;
  if (!sample || !def) {
    WriteLog({"TGameSim.DropStruc", "Widget structure of UID", sample ? sample->UID : -1, "was not found"},
             LogCritical);
    return false;
  }
  if (regionUID == -1 || !PlayerFaction || !PlayerFaction->Regions) return false;
  TFaction& faction = *PlayerFaction;
  TRegion* record = faction.Regions->Fetch(regionUID, true);
  if (!record) return false;
  // The build panel shows the reasons itself: a refusal shows nothing here.
  if (faction.CheckBuildStructure(regionUID, sample, false, true, def) != 0) return false;
  if (EditorMode) {
    std::unique_ptr<TStructure> copy = CopyOfSample(*sample, faction, *def);
    copy->RemainingCost = 0;
    copy->SetActive(true);
    record->AddStruc(std::move(copy));
    SelStructureUID = SampleStructures.front() ? SampleStructures.front()->UID : -1;
    MediaPlaySound(ConstructionSound);
  } else {
    TAssetsRec regional, anywhere;
    faction.GetStructureCost(def->UID, regionUID, regional, true);
    faction.GetStructureCost(def->UID, -1, anywhere, true);
    if (faction.CanAffordByBalance(regional)) {
      std::unique_ptr<TStructure> copy = CopyOfSample(*sample, faction, *def);
      // Started, not finished: the whole building time is still to come.
      copy->RemainingCost = def->BuildCost.Days;
      record->AddStruc(std::move(copy));
      SelStructureUID = sample->UID;
      faction.RecountStructures();
      faction.UpdateOverallBalance();
      MediaPlaySound(ConstructionSound);
    } else if (!faction.CanAffordByBalance(anywhere)) {
      GameShowTimedMessage(Localize("strNotEnoughAssetStruc"), 0);
    } else {
      GameShowTimedMessage(Localize("strNotEnoughAssetStrucTerrain"), 0);
    }
  }
  if (RegionCmns) RegionCmns->Update(regionUID, RegionUpdateStructures);
  return true;
}

}  // namespace tolk
