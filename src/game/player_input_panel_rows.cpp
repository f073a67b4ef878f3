// The clicks on the economy panel's structure list (selection, activation, upgrades), the razing of a structure and the taking back of a queued regional decision.
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "definitions/region_decisions.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The tables of the economy list's columns, by their place in the binding order (the four tables of 128 rows
// that follow the file list: build slots, then the activation column and the two upgrade columns).
constexpr size_t ActivationColumnTable = 6;
constexpr size_t UpgradeColumn1Table = 7;
constexpr size_t UpgradeColumn2Table = 8;
// The columns of the list: none (a row), activation, first and second upgrade.
enum class ListColumn { None, Activation, Upgrade1, Upgrade2 };
constexpr int32_t ListLeftButton = 0;
constexpr int32_t ListRightButton = 1;

int32_t SlotIn(const std::vector<std::vector<int32_t>>& tables, size_t table, int32_t uid) {
  if (tables.size() <= table) return -1;
  const std::vector<int32_t>& uids = tables[table];
  for (size_t i = 0; i < uids.size(); ++i)
    if (uids[i] == uid) return static_cast<int32_t>(i);
  return -1;
}

std::string RegionNameOf(int32_t regionUID) {
  const TRegionDef* def = RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() ? RegionDefs->Get(regionUID)
                                                                                          : nullptr;
  return def ? def->Name : std::string();
}

// The player's record of the region, without making one.
TRegion* PlayerRecord(TFaction* player, int32_t regionUID) {
  return player && player->Regions && regionUID >= 0 ? player->Regions->Fetch(regionUID, false) : nullptr;
}

}  // namespace

bool TGameSim::OnEconomyListClick(int32_t uid) {
  if (Interface.MainMode != "stEconomy" || SelRegion < 0) return false;
  const int32_t row = EconomyRowUIDs.IndexOf(uid);
  ListColumn column = ListColumn::None;
  int32_t slot = row;
  if (row < 0) {
    const std::pair<size_t, ListColumn> tables[] = {{ActivationColumnTable, ListColumn::Activation},
                                                    {UpgradeColumn1Table, ListColumn::Upgrade1},
                                                    {UpgradeColumn2Table, ListColumn::Upgrade2}};
    for (const auto& [table, kind] : tables) {
      slot = SlotIn(SysObjectUIDs, table, uid);
      if (slot >= 0) {
        column = kind;
        break;
      }
    }
  }
  if (slot < 0) return false;
  // A row only selects, and only while the build sub-state is off; a right click in a column is the map's.
  if (row >= 0 && Interface.SubState) return false;
  if (row < 0 && MouseButton != ListLeftButton) return false;
  const TPanelState* panel = Interface.Panel("ECONWIN");
  const int32_t position = slot - (panel ? panel->ScrollRow : 0);
  const int32_t structureUID =
      position >= 0 && position < EconomyListStructures.Count() ? EconomyListStructures.Get(position) : -1;
  const TRegionCmn* common = RegionCmns ? RegionCmns->Fetch(SelRegion) : nullptr;
  TStructure* structure = common && structureUID != -1 ? common->Structures.GetStrucByUID(structureUID, true) : nullptr;
  if (!structure) {
    WriteLog({"TGameSim.DispatchEvent", "Erroneous logic for EconomyList, position", position}, LogError);
    return row < 0;
  }
  SelStructureUID = structure->UID;
  if (row >= 0) return false;
  // The columns act on the player's own structures only; another faction's row is merely selected.
  TFaction* player = PlayerFaction;
  TRegion* record = PlayerRecord(player, SelRegion);
  if (!record || record->Structures.GetStrucByUID(structure->UID, true) != structure) return true;
  if (column == ListColumn::Activation) {
    if (structure->GetRegionEfficiency() == 0) {
      ShowTimedMessage(Localize("strStrucNoReactivateStrike"), 0);
      MediaPlaySound("$sndTick");
    } else if (structure->IsCompleted()) {
      structure->SetActive(!structure->IsActive());
      MediaPlaySound("$sndTick");
    } else if (structure->IsNotStarted()) {
      ToggleStructureRaze();
    }
    return true;
  }
  if (structure->UpgradeOrder != 0) {
    structure->UpgradeOrder = 0;
    player->UpdateOverallBalance();
    MediaPlaySound("$sndTick");
    return true;
  }
  const bool first = column == ListColumn::Upgrade1;
  // A column whose upgrade the definition does not have would order a build of nothing.
  if ((first ? structure->GetUpgradeTo1() : structure->GetUpgradeTo2()) == -1) return true;
  TDoubleList cost;
  if (first) player->GetUpgradeCost1(structure->DefUID, cost);
  else player->GetUpgradeCost2(structure->DefUID, cost);
  if (player->BalanceCoversList(cost)) {
    structure->UpgradeOrder = first ? 1 : 2;
    player->UpdateOverallBalance();
    MediaPlaySound("$sndTick");
  } else {
    ShowTimedMessage("You can't pay for this structure upgrade.", 0);
  }
  return true;
}

void TGameSim::ToggleStructureRaze() {
  try {
    TFaction* player = PlayerFaction;
    TRegion* record = PlayerRecord(player, SelRegion);
    TStructure* structure =
        record && SelStructureUID != -1 ? record->Structures.GetStrucByUID(SelStructureUID, true) : nullptr;
    // Only a structure of the player's own record of the region, below the level that forbids razing.
    if (!structure || !structure->CanBeRazed()) return;
    const TRegionCmn* common = RegionCmns ? RegionCmns->Fetch(SelRegion) : nullptr;
    TFaction* holder = nullptr;
    if (common) {
      if (const TStructure* exclusive = common->Structures.GetExclusiveStruc()) holder = exclusive->Faction;
      if (!holder) holder = RegionCmns->GetMaxControlFaction(SelRegion, nullptr);
    }
    if (holder && holder != player && holder->IsAtWarWith(player) && !structure->IsNotStarted() &&
        player->GetLegitRegions().IndexOf(SelRegion) < 0)
      return;
    if (structure->IsNotStarted()) {
      const int32_t region = SelRegion;
      record->Structures.Remove(structure);
      SelStructureUID = -1;
      // The shared region state lists the structure too: it must not keep the freed one.
      if (RegionCmns) RegionCmns->Update(region, RegionUpdateStructures);
      MediaPlaySound("$sndDestroyRailOrder");
      player->RecountStructures();
      player->UpdateOverallBalance();
      return;
    }
    structure->DestroyOrder = structure->DestroyOrder == 1 ? 0 : 1;
    MediaPlaySound(structure->DestroyOrder == 1 ? "$sndDestroyRailOrder" : "$sndTick");
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.ToggleStructureRaze", "Exception caught:", e.what()}, LogError);
  }
}

bool TGameSim::RemoveQueuedDecision(int32_t uid) {
  TFaction* player = PlayerFaction;
  const int32_t region = HoverRegion;
  if (MouseButton != ListRightButton || region < 0 || !player || !player->HasRgnDecisionActIn(region)) return false;
  const int32_t line = RegionIndicatorRowUIDs.IndexOf(uid);
  if (line < 0) return false;
  TIntList queued;
  std::string text;
  player->ListRgnDecisionActs(region, &queued, -1, false, text);
  if (line >= queued.Count()) return false;
  const int32_t decisionUID = queued.Get(line);
  const TRgnDecisionDef* def = RgnDecisionDefs ? RgnDecisionDefs->Get(decisionUID) : nullptr;
  if (!def) {
    WriteLog({"TGameSim.RemoveQueuedDecision", "Unknown decision UID:", decisionUID}, LogError);
    return false;
  }
  const std::vector<std::string> names = {def->Name, RegionNameOf(region)};
  const int32_t turn = player->GetRgnDecisionActTurn(region, decisionUID);
  if (turn < CurrentTurn && !def->CanAbortPostRequest) {
    ShowTimedMessage(FormatLocal(Localize("rgd_Msg_DecisionCantRemove"), names), 0);
    return true;
  }
  MediaPlaySound("$sndTick");
  player->RemRgnDecisionAct(region, decisionUID);
  player->UpdateOverallBalance();
  CalcRegionClaims();
  ShowTimedMessage(FormatLocal(Localize("rgd_Msg_DecisionRemoved"), names), 0);
  return true;
}

}  // namespace tolk
