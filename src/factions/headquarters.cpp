// A faction's headquarters: free GHQ names, HQ and command-slot limits, leader searches, known leader models and
// the modifiers its theater commanders give.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/uid_objects.h"
#include "definitions/abilities.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/supply_links.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t NoCommandLimit = 9999;
// The setting rulCombi is read through the variable it shares with RemoveDivHQ;
// rulRandomGenerals likewise through RandomGenerals.
constexpr int32_t CommanderAbilityKind = 23;
constexpr int32_t CommanderAbilityScope = 3;

// Adds the six slot/value pairs of every kind-23 ability of the leader to mods.
void AddCommanderAbilities(const TSubUnit& leader, TCICAbiMods& mods) {
  std::vector<TAbiSubU*> abilities;
  leader.GetAbilities(CommanderAbilityScope, CommanderAbilityKind, true, abilities);
  for (const TAbiSubU* ability : abilities) {
    if (!ability || !ability->Def) continue;
    for (int32_t pair = 0; pair < 6; ++pair) {
      const int32_t slot = ability->Def->GetParam(pair * 2);
      if (slot < 0 || slot >= TCICAbiMods::ModCount) continue;
      mods.Mods[slot] += ability->Def->GetParam(pair * 2 + 1);
    }
  }
}

bool HasCommanderAbility(const TSubUnit& leader) {
  std::vector<TAbiSubU*> abilities;
  leader.GetAbilities(CommanderAbilityScope, CommanderAbilityKind, true, abilities);
  return !abilities.empty();
}

}  // namespace

bool TFaction::CalcFreeHQNames() {
  // At the default coefficient units out of the chain of command lose nothing,
  // so the names are left exactly as the scenario gave them.
  if (ldrOutOfChainCmdCoeff == 100) return false;
  bool taken = false;
  FreeHQNames.Clear();
  std::vector<std::string> used;
  // Every refresh of a stack asks this twice: a copy of the list of the
  // faction's stacks for each cost more than the scan itself. Dropping an
  // extra headquarters refreshes the stacks it led, so the list is walked by
  // position over the stacks it held at the start, as a copy would be.
  // Most stacks lead no headquarters: they are passed over in a tight scan
  // between two headquarters stacks, where nothing can change the list, so
  // its end is read again only after a headquarters stack was handled.
  // Where the headquarters stacks stand is kept from the last walk of the whole list, and taken from there while
  // neither the list nor any stack's being a headquarters stack changed; a change in the course of this call (a role
  // taken refreshes stacks) sends the rest of the walk back to the scan.
  const uint64_t listAt = stackListChanges_;
  const uint64_t hqAt = TGroup::HQStackChanges;
  const auto unchanged = [&] { return stackListChanges_ == listAt && TGroup::HQStackChanges == hqAt; };
  THQStackPositions& kept = hqStackPositions_;
  const bool known = kept.Known && kept.StackListAt == listAt && kept.HQStacksAt == hqAt;
  std::vector<size_t> found;
  size_t next = 0;  // the next kept position to look at
  const size_t stackCount = stacks_.size();
  size_t n = 0;
  while (true) {
    const size_t limit = std::min(stackCount, stacks_.size());
    const std::unique_ptr<TGroup>* listed = stacks_.data();
    if (known && unchanged()) {
      while (next < kept.Positions.size() && kept.Positions[next] < n) ++next;
      n = next < kept.Positions.size() ? kept.Positions[next] : limit;
    } else {
      while (n < limit && !listed[n]->IsHQStack()) ++n;
    }
    if (n >= limit) break;
    if (!known) found.push_back(n);
    TGroup* stack = listed[n++].get();
    bool first = true;
    for (int32_t i = 0; i < stack->Count(); ++i) {
      TUnit* unit = stack->GetUnit(i);
      if (!unit || !unit->IsHQUnit()) continue;
      if (first) {
        used.push_back(unit->HQTag);
        first = false;
      } else {
        unit->ClearHQRole();
        taken = true;
      }
    }
  }
  if (!known && unchanged()) {
    kept.Known = true;
    kept.StackListAt = listAt;
    kept.HQStacksAt = hqAt;
    kept.Positions = std::move(found);
  }
  const TFactionDef* def = GetFactionDef();
  if (!def) return taken;
  for (int32_t index = 0; index < def->GHQEntries.Count(); ++index) {
    // The entry's name is compared where it is kept rather than copied out;
    // a row the list cannot give still goes through GetGHQ for its error line.
    std::string missing;
    const TClassGen* entry = def->GHQEntries.Get(index);
    if (!entry) def->GetGHQ(index, nullptr, &missing, nullptr, nullptr);
    const std::string& name = entry ? entry->Strs[1] : missing;
    if (std::find(used.begin(), used.end(), name) == used.end()) FreeHQNames.Add(index);
  }
  return taken;
}

std::optional<std::vector<size_t>> TFaction::KeptHQStackPositions() const {
  const THQStackPositions& kept = hqStackPositions_;
  if (!kept.Known || kept.StackListAt != stackListChanges_ || kept.HQStacksAt != TGroup::HQStackChanges)
    return std::nullopt;
  return kept.Positions;
}

int32_t TFaction::GetHQLimit(int32_t level) const {
  if (!RemoveDivHQ || level < 1 || level > 3) return 0;
  const std::string& limits = TextSlots[TextHQLimits];
  if (FieldCount(limits) < level) return 0;
  return GetIntField(limits, level, '|', true, 0);
}

int32_t TFaction::GetFreeHQSlots(int32_t level) const {
  if (!RemoveDivHQ) return 0;
  const std::string coop = GetCoopTag();
  int32_t used = 0;
  for (TGroup* stack : GroupsInPlace()) {
    for (int32_t i = 0; i < stack->Count(); ++i) {
      const TUnit* unit = stack->GetUnit(i);
      const TUnitDef* def = unit ? unit->GetUnitDef() : nullptr;
      if (!def || def->NationTag.empty() || coop.find(def->NationTag) == std::string::npos) continue;
      if (!stack->MatchesUnitTags(def->NationTag)) continue;
      if (unit->FormedLevel == level) ++used;
    }
  }
  return GetHQLimit(level) - used;
}

int32_t TFaction::CountCombiHQUnits() const {
  if (!RemoveDivHQ) return 0;
  const std::string native = GetNativeTag();
  int32_t count = 0;
  for (TGroup* stack : GroupsInPlace()) {
    for (int32_t i = 0; i < stack->Count(); ++i) {
      const TUnit* unit = stack->GetUnit(i);
      const TUnitDef* def = unit ? unit->GetUnitDef() : nullptr;
      if (!def || def->NationTag.empty() || native.find(def->NationTag) == std::string::npos) continue;
      if (unit->FormedLevel != 0 && unit->FormedFlag == 0) ++count;
    }
  }
  return count;
}

int32_t TFaction::GetCommandLimit(bool attached) const {
  const std::string& limits = TextSlots[TextCommandLimits];
  if (FieldCount(limits) != 2) return NoCommandLimit;
  return GetIntField(limits, attached ? 1 : 2, '|', true, 0);
}

// Asked for each stack that might form a headquarters: the units of the headquarters stacks are counted where they
// are kept to stand while that holds (see KeptHQStackPositions), and the list of stacks is otherwise walked in place
// rather than copied.
int32_t TFaction::GetFreeCommandSlots(bool attached) const {
  int32_t used = 0;
  const THQStackPositions& kept = hqStackPositions_;
  if (!attached && kept.Known && kept.StackListAt == stackListChanges_ && kept.HQStacksAt == TGroup::HQStackChanges) {
    for (const size_t n : kept.Positions)
      if (n < stacks_.size()) used += stacks_[n]->Count();
    return GetCommandLimit(attached) - used;
  }
  for (const auto& stack : stacks_)
    if (attached ? stack->IsAttachedToHQ() : stack->IsHQStack()) used += stack->Count();
  return GetCommandLimit(attached) - used;
}

int32_t TFaction::FindNearestFreeGHQ(int32_t regionUID, const std::string& kind) const {
  int32_t best = -1;
  int32_t bestDistance = 0;
  const TFactionDef* def = GetFactionDef();
  if (!def) return -1;
  for (int32_t i = 0; i < FreeHQNames.Count(); ++i) {
    const int32_t index = FreeHQNames.Get(i);
    if (index < 0 || index >= def->GHQEntries.Count()) continue;
    std::string entryKind;
    int32_t home = -1;
    def->GetGHQ(index, &entryKind, nullptr, nullptr, &home);
    if (entryKind != kind) continue;
    const int32_t distance = RegionDefs ? RegionDefs->GetDistance(regionUID, home, true) : 0;
    if (best < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

TSubUnit* TFaction::FindBestLeader(TSubUnit* reference, int32_t groupKind, bool skipHQ, bool domain) const {
  TSubUnit* best = reference;
  for (TGroup* stack : GroupsInPlace()) {
    for (int32_t i = 0; i < stack->Count(); ++i) {
      TUnit* unit = stack->GetUnit(i);
      TSubUnit* leader = unit ? unit->GetLeader() : nullptr;
      if (!leader || leader == best || unit->IsLocked()) continue;
      if (skipHQ && unit->IsHQUnit()) continue;
      if (!best || leader->LeaderIsPrevalent(best, groupKind, domain)) best = leader;
    }
  }
  return best == reference ? nullptr : best;
}

TSubUnit* TFaction::FindLeaderOfRank(const std::string& nationTag, int32_t rank, int32_t groupKind,
                                     const std::vector<int32_t>* exclude) const {
  TSubUnit* best = nullptr;
  int32_t bestSeniority = 0;
  for (TGroup* stack : GroupsInPlace()) {
    for (int32_t i = 0; i < stack->Count(); ++i) {
      TUnit* unit = stack->GetUnit(i);
      for (int32_t k = 0; unit && k < unit->Count(); ++k) {
        TSubUnit* leader = unit->GetSubUnit(k);
        if (!leader->IsLeader() || leader->GetLeaderRank() != rank || !leader->CanLeadKind(groupKind)) continue;
        if (leader->GetNationTag() != nationTag) continue;
        if (exclude && std::find(exclude->begin(), exclude->end(), leader->UID) != exclude->end()) continue;
        const int32_t seniority = leader->GetSeniority();
        if (!best || seniority < bestSeniority) {
          best = leader;
          bestSeniority = seniority;
        }
      }
    }
  }
  return best;
}

void TFaction::RelinkHQs() {
  for (TGroup* stack : Groups())
    if (stack->IsAttachedToHQ()) stack->FindParentHQ(true);
  for (TGroup* stack : Groups())
    if (stack->IsHQStack()) stack->RefreshChildStacks();
}

bool TFaction::RandomizeLeaders() {
  if (!RandomGenerals) return true;
  for (TGroup* stack : Groups())
    for (int32_t i = 0; i < stack->Count(); ++i) {
      TUnit* unit = stack->GetUnit(i);
      for (int32_t k = 0; unit && k < unit->Count(); ++k)
        if (unit->GetSubUnit(k)->IsLeader()) unit->GetSubUnit(k)->GenerateLeaderRatings();
    }
  return true;
}

void TFaction::RegisterKnownModel(TUnit& unit) {
  TSubUnit* leader = unit.GetLeader();
  if (const TModel* model = leader ? leader->GetModel() : nullptr) RegisterKnownLeaderModel(*model);
}

void TFaction::RegisterKnownLeaderModel(const TModel& leaderModel) {
  if (!Models) return;
  const TModel* last = Models->GetLastTechModel(const_cast<TModel*>(&leaderModel));
  if (last && KnownLeaderModels.GetValue(last->UID) == 0)
    KnownLeaderModels.SetValue(last->UID, GameCurrentTurn(), false, false);
}

TSubUnit* TFaction::GetAreaCommander(int32_t areaUID) const {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return nullptr;
  if (TSubUnit* hqLeader = commons->GetLeaderByPrevalence(areaUID, UID, true, LandKind)) return hqLeader;
  return commons->GetLeaderByPrevalence(areaUID, UID, false, LandKind);
}

void TFaction::CalcCICAbiMods() {
  TheaterCICMods.clear();
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons || !Theaters) return;
  for (const TArea* theater : *Theaters) {
    if (!theater) continue;
    TSubUnit* land = commons->GetLeaderByPrevalence(theater->UID, UID, false, LandKind);
    if (!land) continue;
    TSubUnit* naval = commons->GetLeaderByPrevalence(theater->UID, UID, false, NavalKind);
    const bool any = HasCommanderAbility(*land) || (naval && HasCommanderAbility(*naval));
    if (!any) continue;
    TCICAbiMods mods;
    mods.Key = theater->UID;
    AddCommanderAbilities(*land, mods);
    if (naval) AddCommanderAbilities(*naval, mods);
    TheaterCICMods.push_back(mods);
  }
}

void TFaction::CalcTheaterDetectMods() {
  constexpr int32_t DetectionAbilityKind = 12;
  TheaterDetectMods.clear();
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!IsMajor() || !commons || !Theaters) return;
  for (const TArea* theater : *Theaters) {
    std::array<int32_t, 7> row{};
    TSubUnit* leader = theater ? commons->GetLeaderByAbiInArea(theater->UID, UID, DetectionAbilityKind) : nullptr;
    const TAbiSubU* ability = leader ? leader->GetBestAbility(CommanderAbilityScope, DetectionAbilityKind) : nullptr;
    if (ability && ability->Def)
      for (int32_t category = 0; category < 7; ++category)
        if (ability->Def->ListParams[2].Count() == 0 || ability->Def->ListParams[2].IndexOf(category) >= 0)
          row[category] = ability->Def->GetParam(0);
    TheaterDetectMods.push_back(row);
  }
}

int32_t TFaction::GetTheaterDetectMod(int32_t theater, int32_t category) const {
  if (theater < 0 || theater >= static_cast<int32_t>(TheaterDetectMods.size()) || category < 0 || category >= 7)
    return 0;
  return TheaterDetectMods[theater][category];
}

int32_t TFaction::GetCICAbiMod(int32_t theaterAreaUID, int32_t slot) const {
  if (slot < 0 || slot >= TCICAbiMods::ModCount) return 0;
  for (const TCICAbiMods& mods : TheaterCICMods)
    if (mods.Key == theaterAreaUID) return mods.Mods[slot];
  return 0;
}

int32_t TFaction::GetTheaterCmdMod(int32_t regionUID, int32_t slot) const {
  if (TheaterCICMods.empty() || !Theaters) return 0;
  const TArea* theater = Theaters->GetTheaterOfRegion(regionUID);
  return theater ? GetCICAbiMod(theater->UID, slot) : 0;
}

}  // namespace tolk
