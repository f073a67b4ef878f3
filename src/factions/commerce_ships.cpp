// A faction's commerce ships sent to its convoy boxes: the boxes rescored by the trade they could serve, the ships
// taken from crowded waters or from outside a box, each to the most wanted box still free.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"

namespace tolk {

namespace {

int64_t CommerceShipsInRegion(const TRegion& record) {
  int64_t ships = 0;
  for (const TGroup* stack : record.Groups)
    if (stack && stack->GetKind() == NavalKind) ships += stack->GetAttributeValue("*CommerceShip*");
  return ships;
}

}  // namespace

int32_t TFaction::RedeployCommerceShips(bool log) {
  if (!Regions) return 0;
  // 1. One commerce ship drawn from each naval stack where ships crowd or stand outside a convoy box; a convoy
  // box gives at most one.
  std::vector<TUnit*> taken;
  std::set<int32_t> marked;
  for (TGroup* stack : Groups()) {
    if (stack->GetKind() != NavalKind || marked.count(stack->StartSubSpace)) continue;
    const TRegion* record = stack->pStartRegion();
    if (!record) continue;
    const int64_t ships = CommerceShipsInRegion(*record);
    const bool box = ConvoyBoxes.HasKey(record->UID);
    if (ships <= 0 || !(!box || ships > 2 || Dice(100) >= 96)) continue;
    TUnit* unit = stack->PickUnitWithAttribute("*CommerceShip*", true, true);
    if (!unit) continue;
    taken.push_back(unit);
    if (log)
      WriteLog({unit->GetName(), "in", stack->UID, record->GetName(), "will be relocated", ships, "fleets found there"},
               LogReporting, ChannelAI);
    if (box) marked.insert(record->UID);
  }
  if (taken.empty()) return 0;

  // 2. The boxes rescored: those without ships, or marked, gain by the trade of the areas they serve that the
  // faction is not linked to.
  TEcoModule* module = GameEcoModule();
  if (module) module->RebuildTradeVolumes();
  for (int32_t i = 0; i < ConvoyBoxes.Count(); ++i) ConvoyBoxes.SetValue(ConvoyBoxes.Keys().Get(i), 1, false, false);
  for (int32_t i = 0; i < ConvoyBoxes.Count(); ++i) {
    const int32_t boxUID = ConvoyBoxes.Keys().Get(i);
    const TRegion* record = Regions->Fetch(boxUID, false);
    if (record && CommerceShipsInRegion(*record) > 0 && !marked.count(boxUID)) continue;
    for (int32_t t = 0; module && t < module->Count(); ++t) {
      const TTradeAreaInfo* area = module->Get(t);
      if (!area || !area->ConvoyBoxRegions.Contains(boxUID, false) || area->IsLinked(*this)) continue;
      int64_t surplus = 0;
      for (int32_t k = 0; k < area->Sold.Count(); ++k) surplus += area->Sold.Values().Get(k);
      for (int32_t k = 0; k < area->Wanted.Count(); ++k) surplus -= area->Wanted.Values().Get(k) / 3;
      const int32_t half = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(1, surplus), 1, INT32_MAX) / 2);
      ConvoyBoxes.SetValue(boxUID, Dice(half) + half, true, false);
    }
    if (log)
      WriteLog({"MTB Redeployment", "This MTB is considered for fleet redeploy", record ? record->GetName() : std::string(), "interest",
                ConvoyBoxes.GetValue(boxUID)},
               LogReporting, ChannelAI);
  }

  // 3. The most wanted boxes get the ships, one each.
  ConvoyBoxes.Sort(true, true);
  int32_t moved = 0;
  for (size_t i = 0; i < taken.size() && static_cast<int32_t>(i) < ConvoyBoxes.Count(); ++i) {
    const int32_t boxUID = ConvoyBoxes.Keys().Get(static_cast<int32_t>(i));
    TUnit& unit = *taken[i];
    // A ship alone in its stack would move with the stack itself, and the orders file never carries a stack of the
    // map into another region: the ship sails in a new stack of its own, and the stack it leaves, then empty, is
    // removed rather than left on the map.
    TGroup* stack = unit.GetParentGroup();
    if (stack && stack->Count() == 1) {
      TGroup* own = CreateGroup(stack->pStartRegion(), -2, stack->Posture, false, 0, stack->GetKind(), "_genName");
      if (!own) continue;
      if (!own->AddUnit(&unit, 4)) {
        KillGroup(own, true);
        continue;
      }
      KillGroup(stack, true);
    }
    if (!MoveUnitToRegion(unit, boxUID, 0)) continue;
    ++moved;
    if (log) {
      const TRegion* record = Regions->Fetch(boxUID, false);
      WriteLog({"Redeploying Commerce Fleet for", GetFactionName(), unit.UID, unit.GetName(), "in", boxUID,
                record ? record->GetName() : std::string(), "Interest:", ConvoyBoxes.Values().Get(static_cast<int32_t>(i))},
               LogReporting, ChannelAI);
    }
  }
  return moved;
}

}  // namespace tolk
