// Active map hazards: the list and its save text, and the strikes of a hazard on the stacks of its area.
#include "definitions/active_map_hazards.h"

#include <algorithm>
#include <exception>

#include "core/fields.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/percentages.h"
#include "core/random.h"
#include "definitions/map_hazards.h"
#include "hosting/weather.h"
#include "map/areas.h"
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
int32_t GameMapHazardWorld::CountRegionSubUnits(int32_t) const {
  TOLK_NOT_BUILT("TRegionCmns.CountGroups");
  return 0;
}
std::vector<HazardStack> GameMapHazardWorld::RegionStacks(int32_t) const {
  TOLK_NOT_BUILT("TRegionCmns.Get");
  return {};
}
int32_t GameMapHazardWorld::StackUID(HazardStack) const {
  TOLK_NOT_BUILT("TGroup.UID");
  return -1;
}
std::string GameMapHazardWorld::StackName(HazardStack) const {
  TOLK_NOT_BUILT("TGroup.GetName");
  return {};
}
std::string GameMapHazardWorld::StackStartRegionName(HazardStack) const {
  TOLK_NOT_BUILT("TGroup.GetStartRegionName");
  return {};
}
int32_t GameMapHazardWorld::StackAttributeValue(HazardStack, std::string_view) const {
  TOLK_NOT_BUILT("TGroup.GetAttributeValue");
  return 0;
}
std::vector<HazardSubUnit> GameMapHazardWorld::BuildSubUnitList(HazardStack) {
  TOLK_NOT_BUILT("TGroup.BuildSubUnitList");
  return {};
}
std::vector<HazardUnit> GameMapHazardWorld::StackUnits(HazardStack) const {
  TOLK_NOT_BUILT("TGroup.GetUnit");
  return {};
}
HazardFaction GameMapHazardWorld::StackFaction(HazardStack) const {
  TOLK_NOT_BUILT("TGroup.GetFaction");
  return HazardFaction{};
}
void GameMapHazardWorld::RemoveUnit(HazardStack, HazardUnit) { TOLK_NOT_BUILT("TGroup.RemoveUnit"); }
std::string GameMapHazardWorld::UnitName(HazardUnit) const {
  TOLK_NOT_BUILT("TUnit.GetName");
  return {};
}
int32_t GameMapHazardWorld::RunCheckDamages(HazardUnit) {
  TOLK_NOT_BUILT("TUnit.RunCheckDamages");
  return 0;
}
int32_t GameMapHazardWorld::SubUnitAttributeValue(HazardSubUnit, std::string_view) const {
  TOLK_NOT_BUILT("TSubUnit.GetAttributeValue");
  return 0;
}
int32_t GameMapHazardWorld::Cohesion(HazardSubUnit) const {
  TOLK_NOT_BUILT("TSubUnit.GetCohesion");
  return 0;
}
void GameMapHazardWorld::SetCohesion(HazardSubUnit, int32_t) { TOLK_NOT_BUILT("TSubUnit.SetCohesion"); }
int32_t GameMapHazardWorld::Hits(HazardSubUnit) const {
  TOLK_NOT_BUILT("TSubUnit.Hits");
  return 0;
}
void GameMapHazardWorld::SetHits(HazardSubUnit, int32_t) { TOLK_NOT_BUILT("TSubUnit.SetHits"); }
int32_t GameMapHazardWorld::MaxHits(HazardSubUnit) const {
  TOLK_NOT_BUILT("TSubUnit.MaxHits");
  return 0;
}
int32_t GameMapHazardWorld::Supplies(HazardSubUnit) const {
  TOLK_NOT_BUILT("TSubUnit.Supplies");
  return 0;
}
void GameMapHazardWorld::SetSupplies(HazardSubUnit, int32_t) { TOLK_NOT_BUILT("TSubUnit.Supplies"); }
bool GameMapHazardWorld::IsLeader(HazardSubUnit) const {
  TOLK_NOT_BUILT("TSubUnit.IsLeader");
  return false;
}
int32_t GameMapHazardWorld::UnitLock(HazardSubUnit) const {
  TOLK_NOT_BUILT("TSubUnit.GetUnit");
  return 0;
}
void GameMapHazardWorld::SetUnitLock(HazardSubUnit, int32_t) { TOLK_NOT_BUILT("TSubUnit.GetUnit"); }
int32_t GameMapHazardWorld::AILevel(HazardFaction) const {
  TOLK_NOT_BUILT("TFaction.AILevel");
  return 0;
}
void GameMapHazardWorld::SetLossCause(HazardFaction, int32_t) { TOLK_NOT_BUILT("TFaction.LossCause"); }
void GameMapHazardWorld::KillGroup(HazardFaction, HazardStack) { TOLK_NOT_BUILT("TFaction.KillGroup"); }
void GameMapHazardWorld::ReportLosses(HazardFaction) { TOLK_NOT_BUILT("TFaction.ReportLosses"); }
void GameMapHazardWorld::AddTextEvent(HazardFaction, const std::string&, int32_t, int32_t, const std::string&,
                                      const std::string&, const std::string&, const std::string&) {
  TOLK_NOT_BUILT("TGameEvents.AddTextEvent");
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
      StrikeStack(*def, regionUID, stack, struck, changed, progress);
    }
  } catch (const std::exception& e) {
    WriteLog({"TMapAlea.ApplyEffectsSingle", "Exception caught:", e.what(), progress}, LogError);
  }
  return changed;
}

void TMapAlea::StrikeStack(const TMapAleaDef& def, int32_t regionUID, HazardStack stack, int32_t& struck,
                           bool& changed, std::string& progress) {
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
  if (world.StackUnits(stack).empty()) world.KillGroup(faction, stack);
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
