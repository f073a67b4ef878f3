// The start of the turn's wear and mending of forces: harsh terrain and weather cost hits to stacks that find no
// friendly shelter, and hard attrition wears every unit of the chosen factions.
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/not_built.h"
#include "core/percentages.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t HarshLandKind = 0, HarshNavalKind = 2;
// Allied control at or above which an allied city, depot or fort shelters a
// land stack; below it the stack takes (this - control) percent of the damage.
constexpr int32_t HarshShelterControl = 50;
constexpr int32_t HarshSupplyUnitsPercent = 90;
constexpr int32_t HarshDevelopedPercent = 80, HarshDevelopedLevel = 2;
constexpr int32_t HarshEntrenchPercent = 80;
constexpr uint8_t HarshLossKind = 0, HarshNoLossKind = 6;
constexpr int32_t HardAttritionHumansOnly = 1, HardAttritionExemptAI = 4;

// Whether a stack allied with the owner of the region's structures still
// suffers: a land stack is sheltered by a city, depot or fort held with
// enough allied control, a fleet only by a harbour, other stacks never.
bool AlliedStackSuffers(const TGroup& stack, TRegion& record) {
  if (stack.GetKind() == HarshLandKind) {
    if (!record.GetCity() && !record.GetDepot() && !record.GetFort()) return true;
    return record.GetAlliedControl() < HarshShelterControl;
  }
  return !(stack.GetKind() == HarshNavalKind && record.GetHarbor());
}

// The harshness damage of a suffering stack, before rounding.
double HarshDamage(TGroup& stack, TRegionCmn& common, TRegion* record, bool allied) {
  double damage = stack.GetHarshLossEstimate() * NumTurnsInRow;
  if (stack.GetKind() == HarshLandKind && stack.CountSupplyUnits() > 0)
    damage = damage * HarshSupplyUnitsPercent / 100.0;
  if (common.GetDevLevel() >= HarshDevelopedLevel) damage = damage * HarshDevelopedPercent / 100.0;
  if (stack.Entrenchment > 0) damage = damage * CompoundPercent(HarshEntrenchPercent, stack.Entrenchment) / 100.0;
  if (allied && record) damage = damage * (HarshShelterControl - record->GetAlliedControl()) / 100.0;
  return damage;
}

}  // namespace

bool THost::CheckHarshnessDamage() {
  int32_t regionUID = -1;
  try {
    HostLog({"Starting CheckHarshnessDamage"}, false, LogReporting);
    if (Sim->IsTutorial) return true;
    TRegionCmns& commons = *Sim->RegionCmns;
    const TWeather* weather = Sim->Weather.get();
    std::vector<TGroup*> present;
    for (regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || !common->Groups || common->Groups->Count() == 0) continue;
      if (!weather || weather->GetRegionHarshness(regionUID) == 0) continue;
      TFaction* owner = commons.GetStrucOwner(regionUID);
      TRegion* record = owner ? owner->Regions->Fetch(regionUID, true) : nullptr;
      // Taken before any damage: a destroyed stack leaves the region's list.
      present.clear();
      for (int32_t i = common->Groups->Count() - 1; i >= 0; --i) present.push_back(common->Groups->Get(i));
      for (TGroup* stack : present) {
        TFaction* faction = stack ? stack->GetFaction() : nullptr;
        if (!faction) continue;
        const bool allied = owner && record && faction->IsAlliedWithUID(owner->UID);
        if (allied && !AlliedStackSuffers(*stack, *record)) continue;
        const int32_t hits = static_cast<int32_t>(std::nearbyint(HarshDamage(*stack, *common, record, allied)));
        if (hits <= 0) continue;
        faction->LossCause = HarshLossKind;
        TDamageOrder order;
        InitDamageOrder(order);
        order.Hits = hits;
        order.HitsPerPick = 1;
        order.WeatherDamage = true;
        const bool destroyed = stack->MakeDamage(order);
        if (!stack->IsLocked(false, 0) && order.HitsTaken > 0 && faction->Events)
          faction->Events->MakeWeatherDamagesEvent(stack->GetName(), regionUID, order.HitsTaken);
        if (destroyed) {
          faction->KillGroup(stack, true);
          commons.Update(regionUID, RegionUpdateGroups);
        }
        faction->LossCause = HarshNoLossKind;
        faction->ReportLosses();
      }
    }
    PumpMessages();
    HostLog({"Ending CheckHarshnessDamage"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckHarshnessDamage", "Exception caught:", e.what(), "in region", regionUID}, LogError,
             ChannelHost);
    return false;
  }
}

bool THost::SimpleRecoverHits() {
  TOLK_NOT_BUILT("THost.SimpleRecoverHits");
  return true;
}

bool THost::AdvancedRecoverHits() {
  TOLK_NOT_BUILT("THost.AdvancedRecoverHits");
  return true;
}

bool THost::ApplyHardenedAttrition() {
  if (HardAttrition == 0) return true;
  try {
    HostLog({"Starting Apply Hardened Attrition"}, false, LogReporting);
    if (Sim->IsTutorial) return true;
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || faction->AILevel == HardAttritionExemptAI) continue;
      if (faction->AILevel != 0 && HardAttrition == HardAttritionHumansOnly) continue;
      int32_t losses = 0;
      for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
        TRegion* record = faction->Regions->Get(r);
        if (!record) continue;
        for (TGroup* stack : record->Groups)
          for (int32_t u = 0; u < stack->Count(); ++u) losses += stack->GetUnit(u)->ApplyHardAttrition(record);
      }
      HostLog({"Apply Hardened Attrition", faction->UID, faction->GetFactionName(), "had", losses,
               "Element(s) suffering from Attrition."},
              false, LogReporting);
    }
    PumpMessages();
    HostLog({"Ending Apply Hardened Attrition"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.ApplyHardenedAttrition", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
