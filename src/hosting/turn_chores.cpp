// The chores between the steps of a turn: the marks and messages of the last turn emptied, the off-map regions gathered, the fog asked again each day, the factions' turn caches and the history of what the events changed.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/keyed_lists.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region_common.h"

namespace tolk {

namespace {

// Adds the keys of a region-keyed list to the off-map regions, each once.
void AddRegionKeys(TIntList& regions, const TDoubleList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const int32_t uid = list.Keys().Get(i);
    if (regions.IndexOf(uid) < 0) regions.Add(uid);
  }
}

}  // namespace

void THost::ClearLastTurnsMarks() {
  TGameSim& sim = *Sim;
  if (sim.RegionCmns) sim.RegionCmns->ClearHostMarks();
  if (!BackgroundHosting) sim.CalcExportedRegions(0);
  // Also without a window: every message stays in the host file and in the
  // turn files until it is emptied, so skipping this would make every file
  // grow by a turn's messages each turn and show old news as new.
  if (sim.Factions) sim.Factions->ClearTurnMessages();
}

void THost::GatherOMBRegions() {
  // Rebuilt each turn, so that a zone a faction dropped, or a region of a
  // game loaded before, is no longer fought over.
  OMBRegions.Clear();
  const TFactions* factions = Sim ? Sim->Factions : nullptr;
  if (!factions) return;
  for (int32_t i = 0; i < factions->Count(); ++i) {
    const TFaction* faction = factions->GetFaction(i);
    if (!faction) continue;
    AddRegionKeys(OMBRegions, faction->ConvoyBoxes);
    AddRegionKeys(OMBRegions, faction->BlockadeZones);
  }
}

void THost::EndUnitsStartOfTurn() {
  const TFactions* factions = Sim ? Sim->Factions : nullptr;
  if (!factions) return;
  for (int32_t i = 0; i < factions->Count(); ++i)
    if (TFaction* faction = factions->GetFaction(i)) faction->EndStartOfTurnOrders();
}

void THost::ClearFogCaches() {
  TRegionCmns* commons = Sim ? Sim->RegionCmns.get() : nullptr;
  if (!commons) return;
  for (int32_t uid = 0; uid < commons->Count(); ++uid)
    if (TRegionCmn* common = commons->Get(uid)) common->FogCache = -1;
}

void THost::ClearFactionsTurnCaches() {
  const TFactions* factions = Sim ? Sim->Factions : nullptr;
  if (!factions) return;
  for (int32_t i = 0; i < factions->Count(); ++i)
    if (TFaction* faction = factions->GetFaction(i)) faction->ClearTurnCaches();
}

void THost::RecordMerchandiseHistory(int32_t sign) {
  TGameSim& sim = *Sim;
  if (!sim.Factions || !sim.Merchandises) return;
  const int32_t turn = sim.CurrentTurn - 1;
  for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
    TFaction* faction = sim.Factions->GetFaction(f);
    if (!faction || faction->GetFactionKind() == 3) continue;
    for (int32_t i = 0; i < sim.Merchandises->Count(); ++i) {
      const TMerchandise* merchandise = sim.Merchandises->Get(i);
      if (!merchandise) continue;
      const int64_t amount = static_cast<int64_t>(sign) * faction->GetResource(merchandise->UID);
      host_links::FactionHistoryAdd(*faction, 500 + i, turn,
                                    static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX)));
    }
  }
}

}  // namespace tolk
