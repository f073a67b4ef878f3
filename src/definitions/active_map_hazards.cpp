// Active map hazards: the list and its save text, and the strikes of a hazard on the stacks of its area.
#include "definitions/active_map_hazards.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "core/fields.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/percentages.h"
#include "core/random.h"
#include "definitions/map_hazards.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr char EntrySeparator = '\xA7';  // "§" between the hazards of the save text
constexpr int32_t SaveFieldCount = 10;
constexpr int32_t HazardMessageCategory = 2;
constexpr int32_t LossCauseHazard = 0;
constexpr int32_t LossCauseNone = 6;  // the resting value: removals make no loss record

// Computer players suffer less from hazards the harder they play, so that a
// hard opponent is not crippled by bad luck.
int32_t AILevelScale(int32_t aiLevel) {
  switch (aiLevel) {
    case 2: return 50;
    case 3: return 30;
    case 4: return 15;
    default: return 100;
  }
}

// What a strike may change on a sub-unit; any difference means it was hurt.
struct SubUnitState {
  int32_t Cohesion, Hits, Supplies, Lock;
  bool operator==(const SubUnitState&) const = default;
};

SubUnitState ReadState(const MapHazardWorld& world, HazardSubUnit subUnit) {
  return {world.Cohesion(subUnit), world.Hits(subUnit), world.Supplies(subUnit), world.UnitLock(subUnit)};
}

// The stack filter of the region's stack count that leaves out stacks made
// only of leaders.
constexpr int32_t SkipLeadersOnlyStacks = 16;

// The handles of the running game are the addresses of its objects.
HazardStack Handle(TGroup* group) { return static_cast<HazardStack>(reinterpret_cast<std::uintptr_t>(group)); }
HazardUnit Handle(TUnit* unit) { return static_cast<HazardUnit>(reinterpret_cast<std::uintptr_t>(unit)); }
HazardSubUnit Handle(TSubUnit* subUnit) {
  return static_cast<HazardSubUnit>(reinterpret_cast<std::uintptr_t>(subUnit));
}
HazardFaction Handle(TFaction* faction) {
  return static_cast<HazardFaction>(reinterpret_cast<std::uintptr_t>(faction));
}
TGroup& Stack(HazardStack stack) { return *reinterpret_cast<TGroup*>(static_cast<std::uintptr_t>(stack)); }
TUnit& Unit(HazardUnit unit) { return *reinterpret_cast<TUnit*>(static_cast<std::uintptr_t>(unit)); }
TSubUnit& SubUnit(HazardSubUnit subUnit) {
  return *reinterpret_cast<TSubUnit*>(static_cast<std::uintptr_t>(subUnit));
}
// Nil for the empty handle of a stack without a faction.
TFaction* Faction(HazardFaction faction) { return reinterpret_cast<TFaction*>(static_cast<std::uintptr_t>(faction)); }

const TRegionCmns* Commons() { return GameSim() ? GameSim()->RegionCmns.get() : nullptr; }

}  // namespace

int32_t TextEventType(int32_t category) { return category >= 1 && category <= 7 ? 191 + category : 191; }

// ---- The world of the running game ----

int32_t GameMapHazardWorld::AreaCount() const { return Areas ? Areas->Count() : 0; }
std::vector<int32_t> GameMapHazardWorld::AreaRegions(int32_t areaUID) const {
  const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
  if (area == nullptr) return {};
  return std::vector<int32_t>(area->begin(), area->end());
}
int32_t GameMapHazardWorld::RegionCount() const { return RegionDefs ? RegionDefs->Count() : 0; }
int32_t GameMapHazardWorld::RegionWeather(int32_t regionUID) const {
  const TWeather* weather = GameWeather();
  return weather ? weather->GetWeather(regionUID) : 0;
}
int32_t GameMapHazardWorld::CountRegionSubUnits(int32_t regionUID) const {
  const TRegionCmns* commons = Commons();
  return commons ? commons->CountGroups(-1, nullptr, true, SkipLeadersOnlyStacks, 0, rrAny, regionUID) : 0;
}
std::vector<HazardStack> GameMapHazardWorld::RegionStacks(int32_t regionUID) const {
  const TRegionCmns* commons = Commons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (!common || !common->Groups) return {};
  std::vector<HazardStack> stacks;
  stacks.reserve(static_cast<size_t>(common->Groups->Count()));
  for (int32_t i = 0; i < common->Groups->Count(); ++i) stacks.push_back(Handle(common->Groups->Get(i)));
  return stacks;
}
int32_t GameMapHazardWorld::StackUID(HazardStack stack) const { return Stack(stack).UID; }
std::string GameMapHazardWorld::StackName(HazardStack stack) const { return Stack(stack).GetName(); }
std::string GameMapHazardWorld::StackStartRegionName(HazardStack stack) const {
  return Stack(stack).GetStartRegionName();
}
int32_t GameMapHazardWorld::StackAttributeValue(HazardStack stack, std::string_view tag) const {
  return Stack(stack).GetAttributeValue(tag);
}
std::vector<HazardSubUnit> GameMapHazardWorld::BuildSubUnitList(HazardStack stack) {
  const TGroup& group = Stack(stack);
  group.BuildSubUnitList();
  std::vector<HazardSubUnit> subUnits;
  subUnits.reserve(group.SubUnits.size());
  for (TSubUnit* subUnit : group.SubUnits) subUnits.push_back(Handle(subUnit));
  return subUnits;
}
std::vector<HazardUnit> GameMapHazardWorld::StackUnits(HazardStack stack) const {
  const TGroup& group = Stack(stack);
  std::vector<HazardUnit> units;
  units.reserve(static_cast<size_t>(group.Count()));
  for (int32_t i = 0; i < group.Count(); ++i) units.push_back(Handle(group.GetUnit(i)));
  return units;
}
HazardFaction GameMapHazardWorld::StackFaction(HazardStack stack) const { return Handle(Stack(stack).GetFaction()); }
void GameMapHazardWorld::RemoveUnit(HazardStack stack, HazardUnit unit) { Stack(stack).RemoveUnit(&Unit(unit), true); }
std::string GameMapHazardWorld::UnitName(HazardUnit unit) const { return Unit(unit).GetName(); }
int32_t GameMapHazardWorld::RunCheckDamages(HazardUnit unit) { return Unit(unit).RunCheckDamages(false); }
int32_t GameMapHazardWorld::SubUnitAttributeValue(HazardSubUnit subUnit, std::string_view tag) const {
  return SubUnit(subUnit).GetAttributeValue(tag);
}
int32_t GameMapHazardWorld::Cohesion(HazardSubUnit subUnit) const { return SubUnit(subUnit).GetCohesion(); }
void GameMapHazardWorld::SetCohesion(HazardSubUnit subUnit, int32_t value) { SubUnit(subUnit).SetCohesion(value); }
int32_t GameMapHazardWorld::Hits(HazardSubUnit subUnit) const { return SubUnit(subUnit).Hits; }
void GameMapHazardWorld::SetHits(HazardSubUnit subUnit, int32_t value) { SubUnit(subUnit).SetHits(value); }
int32_t GameMapHazardWorld::MaxHits(HazardSubUnit subUnit) const { return SubUnit(subUnit).MaxHits(); }
int32_t GameMapHazardWorld::Supplies(HazardSubUnit subUnit) const { return SubUnit(subUnit).Supply; }
void GameMapHazardWorld::SetSupplies(HazardSubUnit subUnit, int32_t value) { SubUnit(subUnit).Supply = value; }
bool GameMapHazardWorld::IsLeader(HazardSubUnit subUnit) const { return SubUnit(subUnit).IsLeader(); }
// A sub-unit outside any unit has no lock: it reads as free and takes none.
int32_t GameMapHazardWorld::UnitLock(HazardSubUnit subUnit) const {
  const TUnit* unit = SubUnit(subUnit).GetUnit();
  return unit ? unit->LockTurns : 0;
}
void GameMapHazardWorld::SetUnitLock(HazardSubUnit subUnit, int32_t value) {
  if (TUnit* unit = SubUnit(subUnit).GetUnit()) unit->LockTurns = value;
}
// A stack without a faction is struck like a human player's and makes no
// loss records nor messages.
int32_t GameMapHazardWorld::AILevel(HazardFaction faction) const {
  const TFaction* owner = Faction(faction);
  return owner ? owner->AILevel : 0;
}
void GameMapHazardWorld::SetLossCause(HazardFaction faction, int32_t cause) {
  if (TFaction* owner = Faction(faction)) owner->LossCause = static_cast<uint8_t>(cause);
}
void GameMapHazardWorld::KillGroup(HazardFaction faction, HazardStack stack) {
  TGroup* group = &Stack(stack);
  if (TFaction* owner = Faction(faction)) owner->KillGroup(group, true);
}
void GameMapHazardWorld::ReportLosses(HazardFaction faction) {
  if (TFaction* owner = Faction(faction)) owner->ReportLosses();
}
void GameMapHazardWorld::AddTextEvent(HazardFaction faction, const std::string& title, int32_t regionUID,
                                      int32_t category, const std::string& text1, const std::string& text2,
                                      const std::string& text3, const std::string& text4) {
  TFaction* owner = Faction(faction);
  if (owner && owner->Events) owner->Events->AddTextEvent(title, regionUID, category, text1, text2, text3, text4);
}

// ---- One hazard ----

TMapAlea::TMapAlea(TMapAleas* owner, int32_t typeUID, int32_t areaUID, bool active)
    : Owner(owner), TypeUID(typeUID), Active(active), AreaUID(areaUID) {
  if (TypeUID == -1) return;
  if (const TMapAleaDef* def = GetDef()) Name = def->Name;
}

MapHazardWorld* TMapAlea::World() const { return Owner ? Owner->Owner : nullptr; }

const TMapAleaDef* TMapAlea::GetDef() const {
  // Without a game the list was reported when it was made; it still saves and loads.
  const MapHazardWorld* world = World();
  if (!world) return nullptr;
  const TMapAleaDefs* defs = world->MapAleaDefs();
  if (!defs) {
    WriteLog({"TMapAlea.GetDef", "No map hazard definitions for Type UID", TypeUID}, LogError);
    return nullptr;
  }
  return defs->Get(TypeUID);
}

std::string TMapAlea::Serialize() const {
  // A negative area is the whole map, -1 included: such a hazard is saved
  // like any other, so that a whole-map hazard added as -1 survives a save.
  if (TypeUID == -1) {
    AddLogLine({"TMapAlea.Serialize", "TypeUID is not initialized."}, LogError);
    return {};
  }
  std::string text = IntToText(AreaUID) + "|" + IntToText(TypeUID) + "|" + (Active ? "1|" : "0|");
  for (int placeholder = 1; placeholder <= 7; ++placeholder) text += "MAPlaceholder" + IntToText(placeholder) + "|";
  return text;
}

bool TMapAlea::UnSerialize(std::string_view text) {
  const int32_t count = FieldCount(text, '|');
  if (count != SaveFieldCount) {
    AddLogLine({"TMapAlea.UnSerialize", "Expected count is", SaveFieldCount, "found", count, "in", text}, LogError);
    return false;
  }
  // A damaged number would otherwise read as 0 and put the hazard somewhere
  // nobody placed it.
  int32_t area = 0, type = 0, active = 0;
  if (!TryParseInteger(GetField(text, 1, '|'), area) || !TryParseInteger(GetField(text, 2, '|'), type) ||
      !TryParseInteger(GetField(text, 3, '|'), active)) {
    AddLogLine({"TMapAlea.UnSerialize", "Expected numbers in the first three fields of", text}, LogError);
    return false;
  }
  // The writer never writes a hazard without a type: one read would be
  // saved as an empty entry, and the next load would report that entry.
  if (type == -1) {
    AddLogLine({"TMapAlea.UnSerialize", "TypeUID is not initialized in", text}, LogError);
    return false;
  }
  AreaUID = area;
  TypeUID = type;
  Active = active == 1;
  const TMapAleaDef* def = GetDef();
  Name = def ? def->Name : std::string();
  return true;
}

bool TMapAlea::ApplyEffects(int32_t regionUID, std::optional<HazardStack> group) {
  MapHazardWorld* world = World();
  if (!world) {
    WriteLog({"TMapAlea.ApplyEffects", "Owner is not TGameSim"}, LogError);
    return false;
  }
  // A hazard of an unknown kind does nothing (the lookup logged it); the
  // other hazards of the game still act.
  if (!GetDef()) return false;

  if (regionUID == -1) {
    if (AreaUID > world->AreaCount() - 1) {
      WriteLog({"TMapAlea.ApplyEffects", "Erroneous Area UID", AreaUID}, LogError);
      return false;
    }
    bool changed = false;
    if (AreaUID < 0) {
      const int32_t regionCount = world->RegionCount();
      for (int32_t region = 0; region < regionCount; ++region)
        if (ApplyEffectsSingle(region, group)) changed = true;
    } else {
      for (int32_t region : world->AreaRegions(AreaUID))
        if (ApplyEffectsSingle(region, group)) changed = true;
    }
    return changed;
  }

  // With sysErroneousZero on, region 0 is a placeholder, not a real region.
  if (regionUID < 0 || regionUID > world->RegionCount() - 1 || (regionUID == 0 && sysErroneousZero)) {
    WriteLog({"TMapAlea.ApplyEffects", "Erroneous Region UID", regionUID}, LogError);
    return false;
  }
  return ApplyEffectsSingle(regionUID, group);
}

bool TMapAlea::ApplyEffectsSingle(int32_t regionUID, std::optional<HazardStack> group) {
  std::string progress = "init";
  bool changed = false;
  try {
    MapHazardWorld* world = World();
    if (!world) return false;
    const TMapAleaDef* def = GetDef();
    if (!def) return false;
    const int32_t lastRegion = world->RegionCount() - 1;
    // An area may list a region the map does not have; the region tables
    // must never be read at such an index.
    if (regionUID < 0 || regionUID > lastRegion) {
      WriteLog({"TMapAlea.ApplyEffectsSingle", "Erroneous Region UID", regionUID}, LogError);
      return false;
    }

    const int32_t weather = world->RegionWeather(regionUID);
    if (def->MinWeather != -1 && weather < def->MinWeather) return false;
    if (def->MaxWeather != -1 && weather > def->MaxWeather) return false;

    int32_t subUnits = -1;
    if (def->MinSUTrigger > 0) {
      subUnits = world->CountRegionSubUnits(regionUID);
      if (subUnits < def->MinSUTrigger) return false;
    }

    // Shared by every stack of the region: Effect_MaxOccurs bounds the region's sub-units, not a stack's.
    int32_t struck = 0;
    const std::string typeText = IntToText(TypeUID);
    const std::vector<HazardStack> stacks = world->RegionStacks(regionUID);
    for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) {
      if (struck > def->Effect_MaxOccurs) break;
      const HazardStack stack = *it;
      if (group && *group != stack) continue;
      const std::string groupText = "Group " + IntToText(world->StackUID(stack)) + " " + world->StackName(stack);
      progress = groupText;
      if (regionUID == 0 && sysErroneousZero) {
        WriteLog({"TMapAlea.ApplyEffectsSingle", "Erroneous Type UID", TypeUID}, LogError);
        return changed;
      }
      const int32_t protection = world->StackAttributeValue(stack, "*ProtectMapAlea" + typeText + "*");
      if (def->RgnProbaChgPerSU != 0 && subUnits == -1) subUnits = world->CountRegionSubUnits(regionUID);
      const int32_t roll = Dice(100);
      const int64_t chance = static_cast<int64_t>(def->RegionProba) +
                             RoundToInt32(static_cast<double>(def->RgnProbaChgPerSU) * subUnits / 100.0) -
                             protection;
      if (roll > chance) continue;
      StrikeStack(*def, regionUID, stack, group.has_value(), struck, changed, progress);
    }
  } catch (const std::exception& e) {
    WriteLog({"TMapAlea.ApplyEffectsSingle", "Exception caught:", e.what(), progress}, LogError);
  }
  return changed;
}

void TMapAlea::StrikeStack(const TMapAleaDef& def, int32_t regionUID, HazardStack stack, bool callerHoldsStack,
                           int32_t& struck, bool& changed, std::string& progress) {
  MapHazardWorld& world = *World();
  const std::string groupText = progress;
  const std::string tagSU = "*MapAlea" + IntToText(TypeUID) + "*";
  const std::vector<HazardSubUnit> subUnits = world.BuildSubUnitList(stack);
  // The faction is kept: the stack itself may be freed by the cleanup.
  const HazardFaction faction = world.StackFaction(stack);
  const double scale = AILevelScale(world.AILevel(faction));
  bool messaged = false;

  for (const HazardSubUnit subUnit : subUnits) {
    if (struck > def.Effect_MaxOccurs) break;
    const int32_t resistance = world.SubUnitAttributeValue(subUnit, tagSU);
    if (def.Effect_OnlyIfAttrib && resistance == 0) continue;
    if (resistance >= 100) continue;
    const double exposure = static_cast<double>(std::max<int64_t>(0, 100 - static_cast<int64_t>(resistance)));
    const SubUnitState before = ReadState(world, subUnit);

    // Each loss is a real product taken in the order written, then rounded at random.
    const int32_t cohesionLoss = RandomRound(static_cast<double>(world.Cohesion(subUnit)) * def.Effect_CohLossPerc /
                                             100 * exposure / 100 * scale / 100);
    world.SetCohesion(subUnit, ClampToInt32(static_cast<int64_t>(world.Cohesion(subUnit)) - cohesionLoss));

    const int32_t hitLoss = RandomRound(static_cast<double>(world.MaxHits(subUnit)) * def.Effect_HitLossPerc / 100 *
                                        exposure / 100 * scale / 100);
    world.SetHits(subUnit, ClampToInt32(std::max<int64_t>(0, static_cast<int64_t>(world.Hits(subUnit)) - hitLoss)));
    if ((world.IsLeader(subUnit) || !def.Effect_CanKill) && world.Hits(subUnit) < 1) world.SetHits(subUnit, 1);

    const int32_t supplies = world.Supplies(subUnit);
    const int32_t supplyLoss =
        RandomRound(static_cast<double>(def.Effect_SupLossPerc) * supplies / 100 * exposure / 100 * scale / 100);
    // A stock cannot go below empty; one already below is not pushed further.
    const int64_t suppliesAfter = std::max<int64_t>(static_cast<int64_t>(supplies) - supplyLoss,
                                                    std::min<int64_t>(supplies, 0));
    world.SetSupplies(subUnit, ClampToInt32(suppliesAfter));

    // A negative lock belongs to another rule and is left alone; the AI scale does not shorten it.
    const int32_t lock = world.UnitLock(subUnit);
    if (lock >= 0) {
      const int32_t duration = RandomRound(static_cast<double>(def.Effect_LockDuration) * exposure / 100);
      world.SetUnitLock(subUnit, std::max(lock, duration));
    }

    ++struck;
    if (ReadState(world, subUnit) == before) continue;
    changed = true;
    if (messaged) continue;
    messaged = true;
    world.AddTextEvent(faction, def.Effect_UnitDesc, regionUID, HazardMessageCategory, world.StackName(stack),
                       world.StackStartRegionName(stack), "", "");
  }

  // Destroyed sub-units go now, with their losses recorded as the hazard's.
  world.SetLossCause(faction, LossCauseHazard);
  const std::vector<HazardUnit> units = world.StackUnits(stack);
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    if (world.RunCheckDamages(*it) != 1) continue;
    progress = groupText + " Cleanup " + IntToText(UID) + " " + world.UnitName(*it);
    world.RemoveUnit(stack, *it);
  }
  // A stack struck on its own belongs to a caller that still holds it (the
  // stack's check on arrival): freeing it here would leave that caller with a
  // freed stack, so the emptied stack is left for it to remove.
  if (world.StackUnits(stack).empty() && !callerHoldsStack) world.KillGroup(faction, stack);
  world.SetLossCause(faction, LossCauseNone);
  world.ReportLosses(faction);
}

// ---- The list ----

TMapAleas::TMapAleas(MapHazardWorld* owner) : Owner(owner) {
  if (!Owner) WriteLog({"TMapAleas.Create", "Owner is not TGameSim"}, LogError);
}

TMapAlea* TMapAleas::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    WriteLog({"TMapAleas.Get", "MapAleas Index out of range (Index/MaxIndex):", index, Count() - 1}, LogError);
    return nullptr;
  }
  return static_cast<TMapAlea*>(TUIDObjectList::Get(index));
}

void TMapAleas::Add(std::unique_ptr<TMapAlea> hazard) { TUIDObjectList::Add(std::move(hazard)); }

TMapAlea* TMapAleas::Find(int32_t areaUID, int32_t typeUID) const {
  for (const auto& item : *this) {
    auto* hazard = static_cast<TMapAlea*>(item.get());
    if (hazard->AreaUID == areaUID && hazard->TypeUID == typeUID) return hazard;
  }
  return nullptr;
}

bool TMapAleas::Remove(int32_t areaUID, int32_t typeUID) {
  for (int32_t index = 0; index < Count(); ++index) {
    const auto* hazard = static_cast<const TMapAlea*>(TUIDObjectList::Get(index));
    if (hazard->AreaUID != areaUID || hazard->TypeUID != typeUID) continue;
    Delete(index);
    return true;
  }
  return false;
}

std::string TMapAleas::Serialize() const {
  std::string text;
  for (const auto& item : *this) {
    text += static_cast<const TMapAlea*>(item.get())->Serialize();
    text += EntrySeparator;
  }
  return text.empty() ? "NULL" : text;
}

void TMapAleas::UnSerialize(std::string_view text) {
  Clear();
  if (text == "NULL") return;
  // Entries are taken as words (runs of "§" count as one), but as many as
  // the separators announce: the missing ones read as empty and are logged.
  const int32_t count = FieldCount(text, EntrySeparator);
  const std::vector<std::string_view> entries = WordFields(text, EntrySeparator);
  for (int32_t index = 0; index < count; ++index) {
    const std::string_view entry =
        static_cast<size_t>(index) < entries.size() ? entries[static_cast<size_t>(index)] : std::string_view();
    auto hazard = std::make_unique<TMapAlea>(this, -1, -1, false);
    if (hazard->UnSerialize(entry)) Add(std::move(hazard));
  }
}

}  // namespace tolk
