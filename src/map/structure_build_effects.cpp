// What completing a structure does beyond itself: victory points, colonial penetration in its region and colonial area, the removal of the structures it replaces, and the colonial status of the area's capital.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "definitions/structures.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The faction history entry of victory points from built structures.
constexpr int32_t HistoryStructuresBuiltVP = 1055;
constexpr int32_t StructureBuildEffectsFullPenetration = 101;

TRegion* StructureBuildEffectsRecordOf(TFaction& faction, int32_t regionUID, bool create) {
  TListRegions* records = map_links::FactionRegions(faction);
  return records ? records->Fetch(regionUID, create) : nullptr;
}

// The area rule: a negative change never touches a full penetration, and a
// positive one only raises a penetration still below the ceiling.
void ChangeAreaPenetration(TRegion& record, int32_t change, int32_t cap) {
  const int32_t pen = record.ColonialPen;
  if ((change > 0 || pen != StructureBuildEffectsFullPenetration) && (pen < cap || change <= 0))
    record.SetColonialPen(std::min(cap, pen + change));
}

void ChangeAreaPenetrations(TFaction& faction, const std::vector<int32_t>& area, int32_t except, int32_t change,
                            int32_t cap) {
  for (const int32_t regionUID : area) {
    if (regionUID == except) continue;
    if (TRegion* record = StructureBuildEffectsRecordOf(faction, regionUID, true)) ChangeAreaPenetration(*record, change, cap);
  }
}

// The structure loses its effects as if destroyed, then its holding record
// frees it.
void RemoveStructures(const std::vector<TStructure*>& doomed) {
  for (TStructure* structure : doomed) {
    region_rule_links::ApplyLossEffects(*structure, nullptr);
    if (TRegion* holder = structure->GetRegion()) holder->RemoveStruc(structure);
  }
}

// The completed structures of a list, other than keep, that carry one of the tags.
void CollectOwn(const TStructures& list, const TStructure* keep, const std::string& tags,
                std::vector<TStructure*>& out) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    TStructure* s = list.Get(i);
    if (s && s != keep && s->IsCompleted() && s->HasAnyAttribute(tags)) out.push_back(s);
  }
}

// The structures of factions other than owner in a region's shared list,
// from the last to the first, that carry one of the tags.
void CollectOthers(int32_t regionUID, const TFaction* owner, const std::string& tags, std::vector<TStructure*>& out) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (!common) return;
  for (int32_t i = common->Structures.Count() - 1; i >= 0; --i) {
    TStructure* s = common->Structures.Get(i);
    if (s && s->Faction != owner && s->HasAnyAttribute(tags)) out.push_back(s);
  }
}

}  // namespace

void TStructure::ApplyBuildEffects() {
  const TStrucDef* def = GetDef();
  const int32_t region = Structures ? Structures->RegionUID : -1;
  TRegion* own = region >= 0 ? GetRegion() : nullptr;
  TFaction* owner = Faction ? Faction : own ? own->GetFaction() : nullptr;
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (def && owner && own) {
    if (def->VPGainOnStcBuilt != 0) {
      region_rule_links::FactionChangeVP(*owner, def->VPGainOnStcBuilt);
      region_rule_links::FactionSetHistory(*owner, HistoryStructuresBuiltVP, def->VPGainOnStcBuilt);
    }
    const bool colonial = rulColonialMode > 0;
    const bool inArea = map_links::ColonialAreaCapital(region) != -1;
    const std::vector<int32_t> area = inArea ? map_links::ColonialAreaRegions(region) : std::vector<int32_t>{};
    std::vector<TFaction*> others;
    if (commons && colonial && (def->OnBuildColCPChgOther != 0 || (inArea && def->OnBuildColCPChgOtherArea != 0))) {
      commons->GetColPenList(region, others);
      others.erase(std::remove(others.begin(), others.end(), owner), others.end());
    }

    if (colonial && def->OnBuildColCPChgSelf != 0 && own->ColonialPen < def->ColCPChgCap &&
        own->ColonialPen != StructureBuildEffectsFullPenetration)
      own->SetColonialPen(std::min(def->ColCPChgCap, own->ColonialPen + def->OnBuildColCPChgSelf));

    if (colonial && def->OnBuildColCPChgOther != 0)
      for (TFaction* other : others)
        if (TRegion* record = StructureBuildEffectsRecordOf(*other, region, def->OnBuildColCPChgOther > 0);
            record && record->ColonialPen != StructureBuildEffectsFullPenetration)
          record->SetColonialPen(record->ColonialPen + def->OnBuildColCPChgOther);

    if (colonial && inArea && def->OnBuildColCPChgSelfArea != 0)
      ChangeAreaPenetrations(*owner, area, region, def->OnBuildColCPChgSelfArea, def->ColCPChgCap);

    if (colonial && inArea && def->OnBuildColCPChgOtherArea != 0)
      for (TFaction* other : others)
        if (StructureBuildEffectsRecordOf(*other, region, def->OnBuildColCPChgOtherArea > 0))
          ChangeAreaPenetrations(*other, area, region, def->OnBuildColCPChgOtherArea, def->ColCPChgCap);

    // Each removal list is gathered before anything is removed: a removal
    // frees the structure and rebuilds the region's shared list.
    if (!def->OnBuildRemTheseAttribsSelf.empty()) {
      std::vector<TStructure*> doomed;
      CollectOwn(*Structures, this, def->OnBuildRemTheseAttribsSelf, doomed);
      RemoveStructures(doomed);
    }
    if (!def->OnBuildRemTheseAttribsOther.empty()) {
      std::vector<TStructure*> doomed;
      CollectOthers(region, owner, def->OnBuildRemTheseAttribsOther, doomed);
      RemoveStructures(doomed);
    }
    if (inArea && !def->OnBuildRemTheseAttribsSelfArea.empty())
      for (const int32_t areaRegion : area)
        if (TRegion* record = StructureBuildEffectsRecordOf(*owner, areaRegion, false)) {
          std::vector<TStructure*> doomed;
          CollectOwn(record->Structures, this, def->OnBuildRemTheseAttribsSelfArea, doomed);
          RemoveStructures(doomed);
        }
    if (inArea && !def->OnBuildRemTheseAttribsOtherArea.empty())
      for (const int32_t areaRegion : area) {
        std::vector<TStructure*> doomed;
        CollectOthers(areaRegion, owner, def->OnBuildRemTheseAttribsOtherArea, doomed);
        RemoveStructures(doomed);
      }

    if (colonial && def->OnBuildChangeColStatusTo != -1 && map_links::ColonialAreaCapital(region) == region &&
        map_links::ColonialAreaMaxStatus(region) < def->OnBuildChangeColStatusTo &&
        map_links::ColonialAreaDominant(region) == owner) {
      own->SetColStatus(def->OnBuildChangeColStatusTo);
      map_links::UpdateColonialStatus(region);
    }
  }
  if (commons && region >= 0) commons->Update(region, RegionUpdateStructures);
}

}  // namespace tolk
