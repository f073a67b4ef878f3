// The start-of-turn step of the first economy mode: every region pays its production of money, war supply and
// conscripts to the faction that owns its structures.
#include <exception>

#include "core/assets.h"
#include "core/log.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Credits the production of each region to the faction that holds its structures. The shared
// region list names the owner, the owner's own region record gives the production, and the sums go
// into that owner's money, war supply and conscripts. Only the money is also noted in the
// faction's history. An exception ends the walk with false, and regions already paid stay paid.
constexpr int32_t HistoryRegionMoney = 1103;

}  // namespace

bool THost::CheckExternalAssetsGeneration() {
  try {
    HostLog({"Starting CheckExternalAssetsGeneration"}, false, LogReporting);
    TRegionCmns* commons = Sim->RegionCmns.get();
    if (rulEconomyMode == 1 && commons) {
      for (int32_t i = 0; i < commons->Count(); ++i) {
        const TUIDObject* common = commons->TUIDObjectList::Get(i);
        if (!common) continue;
        TFaction* owner = commons->GetStrucOwner(common->UID);
        TRegion* record = owner ? owner->Regions->Fetch(common->UID, false) : nullptr;
        if (!record) continue;
        TAssetsRec production;
        record->GetAssetsProduction(true, production);
        // One processing can cover several turns: with NumTurnsInRow at 3 and 40 money produced,
        // the owner gets 120 at once, under one history entry.
        const int32_t money = NumTurnsInRow * production.Money;
        owner->SetMoney(owner->GetMoney() + money);
        host_links::FactionHistoryAdd(*owner, HistoryRegionMoney, Sim->CurrentTurn, money);
        owner->SetWSU(owner->GetWSU() + NumTurnsInRow * production.WarSupply);
        owner->SetConscripts(owner->GetConscripts() + NumTurnsInRow * production.Conscripts);
      }
    }
    HostLog({"Ending CheckExternalAssetsGeneration"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckExternalAssetsGeneration", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
