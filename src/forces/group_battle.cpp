// Stacks: battle bonuses, damage capability, bombardment checks and leader deaths.
#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "forces/composition_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A percentage grows by this share of itself per ability level above the first.
constexpr int32_t LevelStepPct = 10;
// Added values grow by one per this many levels above the first.
constexpr int32_t LevelDivisor = 2;
// A TQ of 5 is neutral and each point away from it changes the factor by 5 percent: 7 gives 110, 4
// gives 95.
constexpr int32_t TQBase = 5;
constexpr int32_t TQStepPct = 5;
constexpr int32_t AmmoShortagePct = 50;
constexpr int32_t StructureBonusPct = 110;
// A throw of 50 leaves the bombardment value unchanged, and one of 80 makes it 130 percent.
constexpr int32_t RandomSpread = 50;
// The battle abilities are those of kind 0; kind 7 holds the matching tags.
constexpr int32_t BattleAbilityKind = 0;
constexpr int32_t MatchAbilityKind = 7;
constexpr int32_t SupplyTrainClass = 5;

// Zero, negative and 100 all mean no change and give 100 at any level. Otherwise 120 at level 3
// gives 120 + 120 * 2 * 10 / 100 = 144, while 80 rises to 96, so higher levels also soften a
// penalty.
int32_t LevelPct(int32_t p, int32_t level) {
  if (p <= 0 || p == 100) return 100;
  return p + p * (level - 1) * LevelStepPct / 100;
}

// An unset parameter stays 0 at any level. The division drops the remainder: 2 stays 2 at level 2
// and becomes 3 at level 3.
int32_t LevelAdded(int32_t p, int32_t level) { return p != 0 ? p + (level - 1) / LevelDivisor : 0; }

// Here a higher level lowers the value, but not below 0: 50 at level 5 gives 48.
int32_t LevelReduced(int32_t p, int32_t level) { return std::max(0, p - (level - 1) / LevelDivisor); }

// Turns one ability into an entry owned by the group, with its level already worked into the
// figures. A unitUID of -1 makes the entry stack-wide. The entry keeps a pointer to the
// definition, which must outlive it. A negative channel writes no log.
void AddEntry(TGroup& group, const TAbiSubU& ability, int32_t unitUID, const std::string& label, int32_t channel) {
  if (!ability.Def) return;
  const TAbiDef& def = *ability.Def;
  const int32_t level = ability.Level;
  auto entry = std::make_unique<TBattleBonusAbiDesc>();
  // The reset entry holds the neutral values a parameter leaves untouched.
  entry->OffFirePct = LevelPct(def.Params[0], level);
  entry->DefFirePct = LevelPct(def.Params[1], level);
  entry->AssaultPct = LevelPct(def.Params[6], level);
  entry->Initiative = LevelAdded(def.Params[2], level);
  entry->ROF = LevelAdded(def.Params[3], level);
  entry->ProtBonus = LevelAdded(def.Params[4], level);
  entry->TQBonus = LevelAdded(def.Params[5], level);
  if (def.Params[11] > 0 && def.Params[11] != 100) entry->BeachLandingPct = LevelReduced(def.Params[11], level);
  if (def.Params[12] > 0 && def.Params[12] != 100) entry->RiverCrossingPct = LevelReduced(def.Params[12], level);
  // The two charge values are taken as they stand, whatever the ability's level.
  entry->ChargeBonus = def.Params[13];
  entry->CounterChargeBonus = def.Params[14];
  entry->Ability = &def;
  entry->Index = unitUID;
  if (channel >= 0) {
    WriteLog({label, "[" + def.Name + " #" + std::to_string(def.UID) + " L" + std::to_string(level) + "]", "Off:",
              entry->OffFirePct, "Def:", entry->DefFirePct, "Aslt:", entry->AssaultPct, "Init:", entry->Initiative},
             LogReporting, channel);
    WriteLog({"--->", "ROF:", entry->ROF, "Prot:", entry->ProtBonus, "Disc(TQ):", entry->TQBonus}, LogReporting,
             channel);
    WriteLog({"--->", "LandingPerc:", entry->BeachLandingPct, "CrossingPerc:", entry->RiverCrossingPct,
              "ChargerMod:", entry->ChargeBonus, "CChargeMod:", entry->CounterChargeBonus},
             LogReporting, channel);
  }
  group.BattleBonusEntries.Add(std::move(entry));
}

// Whether the sub-unit's best matching ability (kind 7) names the tag.
bool MatchesTag(const TSubUnit* subUnit, int32_t tag) {
  if (!subUnit) return false;
  const TAbiSubU* best = subUnit->GetBestAbility(AbiApplySelf, MatchAbilityKind);
  return best && best->Def && best->Def->Params[0] == tag;
}

// One matching word is enough. Spaces, bars and commas all part words, and the empty pieces
// between neighbouring separators are skipped, so "a|b, c" gives a, b and c.
bool CarriesAttributeWord(const TSubUnit& subUnit, const std::string& words) {
  size_t start = 0;
  while (start < words.size()) {
    size_t end = words.find_first_of(" |,", start);
    if (end == std::string::npos) end = words.size();
    if (end > start && subUnit.HasAttribute(std::string_view(words).substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

// All conditions must hold together. Without an opponent the conditions on him are passed over, so
// an entry meant for certain opponents still applies.
bool EntryApplies(const TGroup& group, const TBattleBonusAbiDesc& entry, int32_t terrain, const TSubUnit& own,
                  const TSubUnit* opponent) {
  const TAbiDef& def = *entry.Ability;
  // A unit's entry serves the sub-units of that unit alone.
  if (entry.Index != -1 && entry.Index != own.UnitUID) return false;
  if (def.Params[9] == 1 && group.Entrenchment == 0) return false;
  if (def.Params[10] == 1 && group.InStructure == 0) return false;
  // A tag parameter of -1 asks for no tag.
  if (def.Params[8] != -1 && !MatchesTag(&own, def.Params[8])) return false;
  if (def.Params[7] != -1 && opponent && !MatchesTag(opponent, def.Params[7])) return false;
  if (def.HasStrParam6() && !CarriesAttributeWord(own, def.GetStrParam6())) return false;
  const TModel* model = own.GetModel();
  if (!model || !def.MatchesListParams1(model->ModelClass) || !def.MatchesListParams3(model->Family)) return false;
  if (opponent) {
    const TModel* other = opponent->GetModel();
    if (!other || !def.MatchesListParams2(other->ModelClass)) return false;
  }
  // Terrain -1 stands for no known terrain and rules nothing out.
  return terrain == -1 || def.AppliesToTerrain(terrain);
}

// The faction's record of the stack's region; none for a stack off the main
// map, which stands in no region of it.
TRegion* MapRegion(const TGroup& group) {
  return group.StartGameSpace == MainMapUID ? group.pStartRegion() : nullptr;
}

bool IsNavalStack(const TGroup& group) { return group.GetKind() == NavalKind; }

}  // namespace

// Rebuilds the entries that GetBattleBonuses reads, so it must run before it and again when the
// abilities change. The order of adding matters, since the first entry of an ability family holds
// it: the commander's come first, then the group's, then those of the region's best leader.
void TGroup::GatherBattleBonuses(int32_t channel) {
  BattleBonusEntries.Clear();
  if (channel >= 0)
    WriteLog({"Checking Battle Abilities given by" + std::to_string(UID) + " " + GetName()}, LogReporting, channel);
  std::vector<TAbiSubU*> found;
  TSubUnit* commander = GetLeader();
  GetLeaderAbilities(BattleAbilityKind, found, nullptr);
  for (const TAbiSubU* ability : found)
    if (ability) AddEntry(*this, *ability, -1, commander ? commander->GetName() : std::string(), channel);
  GetUnitAbilities(BattleAbilityKind, found, nullptr);
  for (const TAbiSubU* ability : found)
    if (ability) AddEntry(*this, *ability, -1, "Group Lvl", channel);
  const TRegion* region = MapRegion(*this);
  TSubUnit* chief = region ? region->GetBestLeader(GetKind()) : nullptr;
  // When the best leader is the commander himself, his abilities are in the list already.
  if (chief && chief != commander) {
    const std::string name = chief->GetName();
    chief->GetAbilities(AbiApplyLeader, BattleAbilityKind, true, found);
    for (const TAbiSubU* ability : found)
      if (ability) AddEntry(*this, *ability, -1, "CiC - Leader " + name, channel);
    chief->GetAbilities(AbiApplyGroup, BattleAbilityKind, true, found);
    for (const TAbiSubU* ability : found)
      if (ability) AddEntry(*this, *ability, -1, "CiC - Group " + name, channel);
  }
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit& unit = *GetUnit(i);
    unit.GetAbilitiesOfKind(BattleAbilityKind, found, nullptr);
    const std::string label = "Unit " + unit.GetName();
    for (const TAbiSubU* ability : found)
      if (ability) AddEntry(*this, *ability, unit.UID, label, channel);
  }
}

// The result is a reference to one member that the next call resets, so a caller that needs it
// longer must copy it. Without an own sub-unit it holds the reset values.
TBattleBonusAbiDesc& TGroup::GetBattleBonuses(int32_t terrain, TSubUnit* own, TSubUnit* opponent) {
  BattleBonusDesc.Reset();
  if (!own) {
    WriteLog({"TGroup.GetBattleBonuses", "Uninitialized Owned SU"}, LogCritical);
    return BattleBonusDesc;
  }
  try {
    std::vector<bool> taken(AbiFamilyCount, false);
    // Entries of single units go first and so claim their family before stack-wide ones. A family
    // outside the known range is not tracked, and several entries of it can add up.
    for (int32_t pass = 0; pass < 2; ++pass) {
      const bool unitEntries = pass == 0;
      for (int32_t i = 0; i < BattleBonusEntries.Count(); ++i) {
        const TBattleBonusAbiDesc* entry = BattleBonusEntries.Get(i);
        if (!entry || !entry->Ability || (entry->Index != -1) != unitEntries) continue;
        const int32_t family = entry->Ability->Family;
        // The first entry of a family holds it, whether it applies or not.
        if (family >= 0 && family < AbiFamilyCount) {
          if (taken[static_cast<size_t>(family)]) continue;
          taken[static_cast<size_t>(family)] = true;
        }
        if (EntryApplies(*this, *entry, terrain, *own, opponent)) BattleBonusDesc.AddEntry(*entry);
      }
    }
  } catch (const std::exception& error) {
    WriteLog({"TGroup.GetLeaderBattleBonuses", "Exception caught:", own->GetName(),
              opponent ? opponent->GetName() : std::string(), error.what()},
             LogCritical);
  }
  return BattleBonusDesc;
}

// Adds up the weighted fire of the sub-units that reach the range, then scales, spreads and caps
// the sum. The call is not free of effects: it rebuilds the battle bonus entries, and with useAmmo
// it spends ammunition.
int32_t TGroup::GetDamageCapabilityAtRange(int32_t range, int32_t mode, bool ignoreEntrenchment, bool randomSpread,
                                           bool useAmmo) {
  const bool land = GetKind() == LandKind;
  // Land stacks outside a structure must be dug in deep enough, unless the caller waives it.
  if (land && InStructure != 1 && Entrenchment < bmbMinEntrenchLevel && !ignoreEntrenchment) return 0;
  BuildSubUnitList();
  GatherBattleBonuses(-1);
  int32_t fortLevel = 0;
  const TTerrainDef* terrain = GetBattleTerrain(fortLevel);
  const bool inFort = terrain && TerrainDefs && terrain == TerrainDefs->FortTerrain;
  // The fort's level counts only on fort terrain, and is then at least 1.
  const int32_t f = inFort ? std::max(1, fortLevel) : 1;
  const int32_t terrainUID = terrain ? terrain->UID : -1;
  const int32_t weather = movement_links::RegionWeather(StartSubSpace);
  const bool offensive = Posture == psOffensive;
  const TRegion* region = MapRegion(*this);
  const bool structureBonus =
      (land && CountSupplyUnits() > 0) ||
      (land && InStructure == 1 && region && region->PickGroup(PickShelteredOnly) != nullptr) || (region && region->GetDepot());
  int64_t total = 0;
  const std::vector<TSubUnit*> subUnits = SubUnits;
  for (TSubUnit* subUnit : subUnits) {
    const TModel* model = subUnit->GetModel();
    if (!model || subUnit->Range(range) < range) continue;
    // Land sub-units aboard a naval stack do not add to its fire.
    if (IsNavalStack(*this) && subUnit->GetKind() != NavalKind) continue;
    // Mode 0 leaves out target type 2 and mode 2 leaves out type 0; other modes take both.
    if ((mode == 0 && model->TargetType == 2) || (mode == 2 && model->TargetType == 0)) continue;
    const TBattleBonusAbiDesc bonus = GetBattleBonuses(terrainUID, subUnit, nullptr);
    double factor = 100.0;
    double s = 0.0;
    if (range <= 0) {
      s = static_cast<double>(subUnit->Assault(offensive)) * bonus.AssaultPct / 100.0;
    } else {
      s = offensive ? static_cast<double>(subUnit->OffFire(range)) * bonus.OffFirePct / 100.0
                    : static_cast<double>(subUnit->DefFire(range)) * bonus.DefFirePct / 100.0;
      // An OffFire of 40 at 120 percent gives 48, and a rate of 2 with a bonus of 1 makes it 144.
      // Assault values above take no rate of fire.
      s *= subUnit->ROF(range) + bonus.ROF;
    }
    if (offensive) s = s * (100 - GetCmdPenalty()) / 100.0;
    factor = factor * GetLeaderFireFactor() / 100.0;
    if (terrain) {
      const int32_t fire = offensive ? terrain->GetATKFire(weather, model->ModelClass, f)
                                     : terrain->GetDEFFire(weather, model->ModelClass, f);
      factor = factor * fire / 100.0;
      const int32_t tqMod = offensive ? terrain->GetATKTQ(weather, model->ModelClass, 1)
                                      : terrain->GetDEFTQ(weather, model->ModelClass, 1);
      // A TQ of 6 with a terrain change of 1 and a bonus of 1 gives (8 - 5) * 5 + 100 = 115
      // percent.
      factor = factor * ((subUnit->TQ() + tqMod + bonus.TQBonus - TQBase) * TQStepPct + 100) / 100.0;
    }
    // Each call is one firing: no sub-unit has fired yet in it.
    if (useAmmo) {
      const int32_t usage = subUnit->GetAmmoUsage();
      bool fired = false;
      if (range > 0) {
        // Ships pay by their own rate of fire, without the bonus: at usage 2 and rate 3 the need
        // is 12. Others pay their usage once.
        const int32_t need = subUnit->GetKind() == NavalKind ? 2 * subUnit->ROF(range) * usage : usage;
        if (subUnit->Ammo >= need) {
          subUnit->Ammo -= need;
          fired = true;
        }
      }
      // The fired flag spares a sub-unit that has just spent its last ammunition: with 5 held and
      // a usage of 5 it is left with 0, yet this firing keeps its full value.
      if (!fired && subUnit->Ammo < usage) factor = factor * AmmoShortagePct / 100.0;
    }
    if (structureBonus) factor = factor * StructureBonusPct / 100.0;
    // The levels compound: with a coefficient of 90 each multiplies by 1.1, so two levels give
    // 1.21.
    for (int32_t level = 0; level < Entrenchment; ++level) factor = factor * (200 - cbtProtCoef) / 100.0;
    if (FullDebug)
      WriteLog({"TGroup.GetDamageCapabilityAtRange", subUnit->UID, subUnit->GetName(), "bombards with a value of",
                static_cast<int32_t>(std::nearbyint(s * factor / 100.0))});
    total += RandomRound(s * factor / 100.0);
  }
  const int32_t coefficient = land ? bmbHitCoeffLand : bmbHitCoeffNav;
  double value = RandomRound(static_cast<double>(coefficient) * static_cast<double>(total) / 100.0);
  if (randomSpread) value = RandomRound((Dice(100) - RandomSpread + 100) * value / 100.0);
  const int32_t cap = land ? bmbMaxHitsDoneByLand : bmbMaxHitsDoneByNav;
  // The limits come last, so the random spread cannot lift the result above the cap.
  return std::min(std::max(static_cast<int32_t>(value), 0), cap);
}

// Range is needed in both cases; standing in its own fort takes the place of the entrenchment
// level.
bool TGroup::CanBombard() const {
  if (GetKind() != LandKind) return false;
  const int32_t range = GetMaxRange();
  if (range >= bmbRange && Entrenchment >= bmbMinEntrenchLevel) return true;
  return InStructure == 1 && range >= bmbRange && IsInOwnFort();
}

// Each leader found gets his own roll against a chance in 10000, so 250 means 250 parts. The
// models of the dead go to modelUIDs. Units are walked from the last to the first because they are
// removed on the way.
bool TGroup::CheckLeaderDeaths(TIntList& modelUIDs) {
  bool died = false;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TUnit* unit = GetUnit(i);
    if (!unit || !unit->HasLeader()) continue;
    TSubUnit* leader = unit->GetLeader();
    const TModel* model = leader ? leader->GetModel() : nullptr;
    if (!model) continue;
    const int32_t roll = Dice(10000);
    if (roll > model->CombatDeathChance) continue;
    // A leader who is the whole stack is spared, as his removal would leave it empty.
    if (Count() == 1 && unit->Count() == 1) continue;
    // Kept because breaking up the unit can move him to another one, where he is found again by
    // this UID.
    const int32_t leaderUID = leader->UID;
    // The message and the model UID are taken while the leader is still in the stack.
    if (TFaction* faction = GetFaction()) FactionLeaderDeathMessage(*faction, leader->GetName(), StartSubSpace);
    modelUIDs.Add(leader->ModelUID);
    died = true;
    if (unit->Count() > 1) {
      // The leader is taken out of his unit's combinations until his own
      // unit holds only him; a unit that cannot be broken is sliced instead.
      while (unit->CanBreakCombination() && unit->Count() > 1 && unit->GetByUID(leaderUID, true)) {
        // A failed break must end the loop, or its condition would stay true forever.
        if (!unit->BreakCombination(false, false)) break;
      }
      if (unit->Count() > 1 && unit->GetByUID(leaderUID, true)) unit->SliceToElements(true);
      Update(4);
      unit = nullptr;
      for (int32_t k = 0; k < Count() && !unit; ++k)
        if (GetUnit(k)->GetByUID(leaderUID, true)) unit = GetUnit(k);
      if (!unit) continue;
    }
    RemoveUnit(unit, false);
    Update(4);
    // The stack may have shrunk: with i at 3 and two units left, i becomes 2 and the loop goes on
    // at 1, within range.
    i = std::min(i, Count());
  }
  return died;
}

}  // namespace tolk
