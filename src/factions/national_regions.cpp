// A faction's region sets: its capitals, its national (homeland) and claimed regions, and the faction a region is shown under.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The national set spreads from its core one ring of neighbours per pass;
// a homeland reaching further than this from its core stays out.
constexpr int32_t NationalSpreadPasses = 36;
// A faction of this kind has no homeland.
constexpr int32_t KindWithoutNation = 3;
// rulSocialMode value under which no faction has a homeland.
constexpr int32_t SocialModeWithoutNations = -3;

int32_t MapRegionCount() { return RegionDefs ? RegionDefs->Count() : 0; }

// Region UIDs flagged as listed, so that each "already listed?" question is
// one look-up instead of a walk through the list.
class ListedRegions {
 public:
  ListedRegions() : flags_(static_cast<size_t>(MapRegionCount()), 0) {}
  bool Has(int32_t uid) const { return uid >= 0 && uid < static_cast<int32_t>(flags_.size()) && flags_[uid]; }
  void Mark(int32_t uid) {
    if (uid >= 0 && uid < static_cast<int32_t>(flags_.size())) flags_[uid] = 1;
  }
  // Appends the region to the list and flags it, unless it is listed already.
  void AddTo(TIntList& list, int32_t uid) {
    if (Has(uid)) return;
    list.Add(uid);
    Mark(uid);
  }

 private:
  std::vector<uint8_t> flags_;
};

// True when the candidate region links to a listed region (crossings allowed).
bool LinksToListed(int32_t candidate, const ListedRegions& listed) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(candidate) : nullptr;
  if (!def) return false;
  for (const auto& link : def->Links)
    if (listed.Has(link->RegionUID) && RegionDefs->RegionAreLinked(candidate, link->RegionUID, false, false))
      return true;
  return false;
}

}  // namespace

// ---- Capital regions ----

TRegion* TFaction::FindCapitalRegion(int32_t& coeff, bool needCity, bool notBesieged) {
  coeff = 0;
  TRegion* best = nullptr;
  int32_t bestCoeff = 0;
  for (int32_t i = 0; i < CapitalRegions.Count(); ++i) {
    const int32_t value = CapitalRegions.Values().Get(i);
    if (best && value <= bestCoeff) continue;
    TRegion* record = Regions ? Regions->Fetch(CapitalRegions.Keys().Get(i), true) : nullptr;
    if (!record) continue;
    if (needCity && !record->GetCity()) continue;
    if (notBesieged && record->IsBesieged()) continue;
    best = record;
    bestCoeff = value;
  }
  if (best) coeff = bestCoeff;
  return best;
}

TRegion* TFaction::GetCapitalRegion(bool needCity, bool notBesieged) {
  int32_t coeff = 0;
  return FindCapitalRegion(coeff, needCity, notBesieged);
}

TStructure* TFaction::GetCapitalCity(bool needCity, bool notBesieged) {
  TRegion* record = GetCapitalRegion(needCity, notBesieged);
  return record ? record->GetCity() : nullptr;
}

void TFaction::SetCapitalCoeff(int32_t regionUID, int32_t coeff) {
  const int32_t maxCapitals = GetMaxCapitalNb();
  if (maxCapitals == 0) return;
  if (maxCapitals == 1 && coeff > 0) CapitalRegions.Clear();
  CapitalRegions.SetValue(regionUID, coeff, false, true);
}

bool TFaction::HasCapitalIn(const TIntList& regionUIDs) {
  for (int32_t i = 0; i < CapitalRegions.Count(); ++i)
    if (regionUIDs.IndexOf(CapitalRegions.Keys().Get(i)) >= 0) return true;
  return false;
}

bool TFaction::IsCapitalRegion(int32_t regionUID) const { return CapitalRegions.HasKey(regionUID); }

// ---- National and claimed regions ----

const TIntList& TFaction::GetNationalRegions() {
  if (NationalRegions.Count() == 0) CalcNationalRgns();
  return NationalRegions;
}

void TFaction::CalcNationalRgns() {
  std::string step = "Init";
  try {
    NationalRegions.Clear();
    if (rulSocialMode == SocialModeWithoutNations || rulSimpleLoyalty || GetFactionKind() == KindWithoutNation)
      return;
    const int32_t ethnic = GetNationalEthnic();
    if (ethnic == -1) return;

    step = "Capital";
    ListedRegions listed;
    for (int32_t uid : BaseNationalRegions) {
      NationalRegions.Add(uid);
      listed.Mark(uid);
    }
    if (const TRegion* capital = GetCapitalRegion(false, false)) listed.AddTo(NationalRegions, capital->UID);

    step = "Temp Adds";
    // The records are gathered first: marking a status must not disturb the walk.
    std::vector<TRegion*> records;
    for (int32_t i = 0; Regions && i < Regions->Count(); ++i) records.push_back(Regions->Get(i));
    const TRegionCmns* commons = map_links::GameRegionCommons();
    std::vector<int32_t> candidates;
    for (TRegion* record : records) {
      if (!record || listed.Has(record->UID) || record->ColonialPen != ColonialPenFull) continue;
      if (record->ColStatus != ColStatusMax) record->SetColStatus(5);
      if (record->GetLoyalty() >= natMinPercNational ||
          (commons && commons->GetMainEthnic(record->UID) == ethnic))
        candidates.push_back(record->UID);
    }

    step = "Final Adds";
    for (int32_t pass = 0; pass < NationalSpreadPasses && !candidates.empty(); ++pass) {
      const size_t before = candidates.size();
      std::vector<int32_t> left;
      for (size_t i = candidates.size(); i-- > 0;) {
        const int32_t candidate = candidates[i];
        if (LinksToListed(candidate, listed)) listed.AddTo(NationalRegions, candidate);
        else left.push_back(candidate);
      }
      // left holds the remaining candidates last to first; the next pass walks them the same way.
      candidates.assign(left.rbegin(), left.rend());
      if (candidates.size() == before) break;
    }

    for (int32_t i = 0; i < NationalRegions.Count(); ++i)
      if (TRegion* record = Regions ? Regions->Fetch(NationalRegions.Get(i), true) : nullptr)
        record->SetColStatus(ColStatusMax);
  } catch (const std::exception& e) {
    // The list keeps what was built: the faction goes on with a smaller
    // homeland rather than stopping the game.
    WriteLog({"TFaction.CalcNationalRgns", "Exception caught:", e.what(), step, GetFactionName()}, LogError);
  }
}

const TIntList& TFaction::GetClaimedRegions() {
  if (ClaimedRegions.Count() == 0) CalcClaimedRgns();
  return ClaimedRegions;
}

void TFaction::CalcClaimedRgns() {
  std::string step = "Init";
  try {
    ClaimedRegions.Clear();
    ListedRegions listed;
    for (int32_t uid : BaseClaimedRegions) {
      ClaimedRegions.Add(uid);
      listed.Mark(uid);
    }
    for (int32_t uid : DeJureRegions) listed.AddTo(ClaimedRegions, uid);

    step = "Secondary adds";
    if (rulSimpleLoyalty) {
      const TRegionCmns* commons = map_links::GameRegionCommons();
      const int32_t ethnic = GetNationalEthnic();
      for (int32_t uid = 0; uid < MapRegionCount(); ++uid) {
        if (listed.Has(uid)) continue;
        if ((commons && commons->GetEthnicShare(uid, ethnic) >= natMinPercEthClaimed) || Objectives.HasKey(uid))
          listed.AddTo(ClaimedRegions, uid);
      }
    } else {
      // Only a region the faction has a record of can be claimed by loyalty:
      // walking the records in UID order visits exactly those.
      for (int32_t i = 0; Regions && i < Regions->Count(); ++i) {
        const TRegion* record = Regions->Get(i);
        if (record && !listed.Has(record->UID) && record->GetLoyalty() >= natMinPercClaimed)
          listed.AddTo(ClaimedRegions, record->UID);
      }
    }

    if (rulUIExtClaims >= 1 && RegionDefs) {
      TIntList adjacent;
      for (int32_t legit : LegitRegions) {
        RegionDefs->GetAdjLandRegionsList(legit, adjacent, false);
        for (int32_t uid : adjacent) listed.AddTo(ClaimedRegions, uid);
      }
    }

    ListedRegions national;
    for (int32_t uid : GetNationalRegions()) national.Mark(uid);
    TIntList kept;
    for (int32_t uid : ClaimedRegions)
      if (!national.Has(uid)) kept.Add(uid);
    ClaimedRegions = kept;
  } catch (const std::exception& e) {
    WriteLog({"TFaction.CalcClaimedRgns", "Exception caught:", e.what(), step, GetFactionName()}, LogError);
  }
}

// ---- Display ----

TFaction::TRegionDisplay TFaction::GetRegionDisplayFaction(int32_t regionUID) {
  TRegionDisplay self;
  self.Faction = this;
  if (regionUID < 0 || regionUID >= MapRegionCount()) return self;
  if (RegionDisplayCache.size() < static_cast<size_t>(MapRegionCount()))
    RegionDisplayCache.resize(static_cast<size_t>(MapRegionCount()));
  TRegionDisplayCacheEntry& cached = RegionDisplayCache[static_cast<size_t>(regionUID)];
  if (cached.FactionUID >= 0 && Factions) {
    if (TFaction* faction = Factions->GetFactionByUID(cached.FactionUID, false)) return {faction, nullptr};
  }
  if (cached.DefUID >= 0 && FactionDefs) {
    if (const TFactionDef* def = FactionDefs->GetFactionByUID(cached.DefUID, false)) return {nullptr, def};
  }
  cached = {UID, -1};
  int32_t defUID = -1;
  if (!RegionDisplayOverrides.TryGetValue(regionUID, defUID, -1)) return self;
  if (defUID < 0 || !FactionDefs || defUID >= FactionDefs->Count() || defUID == DefUID) return self;
  const TFactionDef* def = FactionDefs->GetFactionByUID(defUID, false);
  if (!def) return self;
  if (TFaction* shown = Factions ? Factions->GetFactionByDef(def) : nullptr) {
    cached = {shown->UID, -1};
    return {shown, nullptr};
  }
  cached = {-1, defUID};
  return {nullptr, def};
}

}  // namespace tolk
