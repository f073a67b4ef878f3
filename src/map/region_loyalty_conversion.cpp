// The end-of-turn conversion of loyalty under the loyalty rule: martial law, police leaders, colonial conversion of tribal loyalty and the slow clean-up in favour of a region's owner.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/abilities.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "forces/detection_links.h"

namespace tolk {

namespace {

constexpr int32_t RegionLoyaltyConversionPoliceAbilityKind = 18;
// Ability scopes: a stack's and a leader's own.
constexpr int32_t StackAbilityScope = 2;
constexpr int32_t LeaderAbilityScope = 3;
// The faction kind of tribes.
constexpr int32_t TribalKind = 3;
// Stacks not passive, units neither leader-only nor support.
constexpr int32_t ActiveTroopsMask = 49;
// The sides of the colonial conversion die.
constexpr int32_t ConversionDie = 1000;
// The colonial status from which a faction's hold is beyond clean-up.
constexpr int32_t SettledStatus = 5;
// The faction attribute that sets the pace of the clean-up.
constexpr int32_t CleanupAttribute = 100;

// The clean-up amount in hundredths, by the owner's attribute value.
int32_t CleanupHundredths(int32_t attribute) {
  switch (attribute) {
    case 0: return 33;
    case 1: return 20;
    case 2: return 50;
    default: return 150;
  }
}

TRegion* RegionLoyaltyConversionRecordOf(TFaction& faction, int32_t regionUID, bool create) {
  TListRegions* records = map_links::FactionRegions(faction);
  return records ? records->Fetch(regionUID, create) : nullptr;
}

// The police ability of the owner's best police leader in the region; nullptr
// when it has none or the ability does not work at this loyalty.
const TAbiSubU* PoliceAbility(const TRegionCmns& commons, const TRegionCmn& common, int32_t ownerUID,
                              int32_t loyalty) {
  const TSubUnit* leader = commons.GetLeaderByAbiInRegion(ownerUID, common.UID, RegionLoyaltyConversionPoliceAbilityKind);
  const TAbiSubU* ability = leader ? leader->GetBestAbility(LeaderAbilityScope, RegionLoyaltyConversionPoliceAbilityKind) : nullptr;
  if (!ability || !ability->Def) return nullptr;
  if (ability->Def->GetParam(5) == 1 && !commons.GetCity(common.UID)) return nullptr;
  if (ability->Def->GetParam(6) < loyalty) return nullptr;
  return ability;
}

// The push of a police ability towards its band of loyalty: up below the
// low bound, down above the high bound, nothing inside it.
int32_t PolicePush(const TAbiDef& def, int32_t loyalty) {
  const int32_t low = def.GetParam(1), high = def.GetParam(2), push = def.GetParam(3);
  if (loyalty < low) return push;
  if (loyalty > high) return -push;
  return 0;
}

bool InsideBand(const TAbiDef& def, int32_t loyalty) {
  return def.GetParam(1) < loyalty && loyalty < def.GetParam(2);
}

}  // namespace

TSubUnit* TRegionCmns::GetLeaderByAbiInRegion(int32_t factionUID, int32_t regionUID, int32_t abilityKind) const {
  const TRegionCmn* common = Fetch(regionUID);
  if (!common) {
    WriteLog({"TRegionCmns.GetLeaderByAbiInRegion", "Region common infos not found for region UID:", regionUID},
             LogCritical);
    return nullptr;
  }
  TSubUnit* best = nullptr;
  int32_t bestLevel = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (group->FactionUID != factionUID) continue;
    TSubUnit* leader = group->GetLeader();
    if (!leader) continue;
    const TAbiSubU* ability = detection_links::GroupBestLeaderAbility(*group, abilityKind, nullptr);
    if (!ability) ability = leader->GetBestAbility(StackAbilityScope, abilityKind);
    if (ability && ability->Level > bestLevel) {
      best = leader;
      bestLevel = ability->Level;
    }
  }
  return best;
}

void TRegionCmns::ConvertLoyalties() {
  if (!map_links::GameLoyaltyRule()) return;
  const bool simple = rulSimpleLoyalty;
  for (int32_t uid = 0; uid < Count(); ++uid) {
    TRegionCmn* common = Get(uid);
    if (!common) continue;
    try {
      TFaction* owner = common->Owner;
      if (!owner) continue;
      const int32_t ownerUID = map_links::FactionUID(*owner);
      if (simple) {
        if (common->GetLoyalty() == -1 || common->Groups->Count() == 0) continue;
      } else if (!RegionDefs || !RegionDefs->IsLandRegion(uid)) {
        continue;
      }
      if (GetEnemyGroupsNb(LandKind, ownerUID, false, ActiveTroopsMask, uid) != 0) continue;

      if (simple) {
        int32_t police = GetPoliceValue(uid, ownerUID, false);
        for (int32_t i = 0; i < loyChangeByMartialLaw && police >= Dice(100); ++i) {
          ChangeLoyalty(owner, uid, false, 1);
          police -= 100;
        }
        const int32_t shared = common->GetLoyalty();
        const int32_t seen = map_links::FactionSide(*owner) == 1 ? 100 - shared : shared;
        if (const TAbiSubU* ability = PoliceAbility(*this, *common, ownerUID, seen)) {
          int32_t r = PolicePush(*ability->Def, seen);
          if (InsideBand(*ability->Def, seen + r)) r += ability->Def->GetParam(4);
          ChangeLoyalty(owner, uid, false, r);
        }
        Update(uid, RegionUpdateStructures);
        continue;
      }

      TRegion* ownRecord = RegionLoyaltyConversionRecordOf(*owner, uid, true);
      if (!ownRecord) continue;
      if (!rulSocialMode && GetPoliceValue(uid, ownerUID, false) >= Dice(100)) {
        ChangeLoyalty(owner, uid, false, loyChangeByMartialLaw);
        Update(uid, RegionUpdateStructures);
      }
      const int32_t loyalty = ownRecord->Loyalty;
      if (const TAbiSubU* ability = PoliceAbility(*this, *common, ownerUID, loyalty)) {
        int32_t r = PolicePush(*ability->Def, loyalty);
        const int32_t chance = rulSocialMode ? ability->Def->GetParam(4) : ability->Def->GetParam(4) * 100;
        if (Dice(100) <= chance) {
          if (InsideBand(*ability->Def, loyalty + r)) r += ability->Def->GetParam(4);
          if (r != 0) {
            ChangeLoyalty(owner, uid, false, r);
            Update(uid, RegionUpdateStructures);
          }
        }
      }
      const bool tribalOwner = map_links::FactionKind(*owner) == TribalKind;
      const bool uncolonized = IsUncolonized(uid);
      if (rulColonialMode > 0 && !tribalOwner && uncolonized) {
        if (ownRecord->ColonialPen >= Dice(ConversionDie)) {
          TRandomPntBag<TFaction> tribes;
          for (const auto& info : common->Infos)
            if (info->Faction && info->Loyalty > 0 && map_links::FactionKind(*info->Faction) == TribalKind)
              tribes.Add(info->Faction, false, info->Loyalty);
          if (TFaction* tribe = tribes.Pick()) {
            ownRecord->SetLoyalty(ownRecord->Loyalty + 1);
            if (TRegion* tribeRecord = RegionLoyaltyConversionRecordOf(*tribe, uid, true)) tribeRecord->SetLoyalty(tribeRecord->Loyalty - 1);
            Update(uid, RegionUpdateStructures);
          }
        }
      }
      if (tribalOwner || !rulSocialMode || uncolonized) continue;
      // The list of factions is read before any change: the clean-up changes
      // the summaries it is read from.
      std::vector<TFaction*> others;
      for (const auto& info : common->Infos)
        if (info->Faction && info->Faction != owner && info->Loyalty > 0) others.push_back(info->Faction);
      for (TFaction* other : others) {
        if (map_links::FactionTag(*other) == "REB") continue;
        const int32_t ethnic = region_rule_links::FactionNationalEthnic(*other);
        if (common->Ethnics.GetValue(ethnic) > 0) continue;
        TRegion* otherRecord = RegionLoyaltyConversionRecordOf(*other, uid, false);
        if (!otherRecord || otherRecord->ColStatus >= SettledStatus || otherRecord->HasStructures() ||
            !otherRecord->Groups.empty())
          continue;
        const int32_t r =
            region_rule_links::ConsoleCleanupLoyalty()
                ? 100
                : RandomRound(CleanupHundredths(region_rule_links::FactionAttribute(*owner, CleanupAttribute)) / 100.0);
        if (r <= 0) continue;
        ownRecord->SetLoyalty(std::min(100, ownRecord->Loyalty + r));
        otherRecord->SetLoyalty(std::max(0, otherRecord->Loyalty - r));
      }
      Update(uid, RegionUpdateStructures);
    } catch (const std::exception& e) {
      WriteLog({"TRegionCmns.ConvertLoyalties", "Exception caught:", e.what(), "in region", uid, common->Name},
               LogError);
    }
  }
}

}  // namespace tolk
