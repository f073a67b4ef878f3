// The online orders-status window's state: which online players' orders are in, refreshed from the account database.
#include "game/online_status.h"

#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/online_link.h"

namespace tolk {

namespace {

// The window is collapsed once slid this far.
constexpr int32_t CollapsedOffset = -185;
// Row r sits at BannerEntry + r and NameEntry + r, so banners cover 646 to 653 and names 654 to
// 661. Row 7's name shares 661 with LightEntry, which is free because row 0 has no light.
constexpr int32_t BannerEntry = 646;
constexpr int32_t NameEntry = 654;
constexpr int32_t LightEntry = 661;  // row r's is LightEntry + r, for rows 1 to 7

const std::string& OnlineKeyOf(const TFaction& faction) { return faction.TextSlots[TFaction::TextOnlineKey]; }

// A faction without a definition empties both texts, so the row does not keep those of an earlier
// faction.
void FillRow(TGUIMultiplayerStatus& window, int row, const TFaction& faction) {
  const TFactionDef* def = faction.GetFactionDef();
  window.Banners[row] = def ? faction.GetBannerImage() : std::string();
  window.Names[row] = def ? def->Name : std::string();
}

}  // namespace

void TGUIMultiplayerStatus::Update(TGameSim* game) {
  if (!game || !game->OnlineGame) {
    InterfaceSetMPStatusWin(false);
    return;
  }
  // An Offset of -185 counts as collapsed, -184 still as open.
  Collapsed = Offset <= CollapsedOffset;
  MoveBound = true;
  if (Collapsed) {
    TextVisible = true;
    IsHostVisible = false;
    StatusVisible = false;
    return;
  }
  TextVisible = false;
  IsHostVisible = true;
  StatusVisible = true;
  if (!game->Factions) return;
  int row = 1;
  // Opponents take rows in faction order. The local player's faction goes to row 0 and uses up no
  // opponent row, wherever it stands in the list.
  for (int32_t i = 0; i < game->Factions->Count(); ++i) {
    const TFaction* faction = game->Factions->GetFaction(i);
    if (!faction || OnlineKeyOf(*faction).empty()) continue;
    if (faction->IsLocalPlayerFaction()) {
      FillRow(*this, 0, *faction);
      continue;
    }
    // Only seven opponents fit; an eighth is not shown.
    if (row >= RowCount) break;
    FillRow(*this, row, *faction);
    Lights[row] = faction->HasOrdersOnline() ? LightOn : LightOff;
    ++row;
  }
}

void TGUIMultiplayerStatus::ToggleSlide() {
  if (Sliding == 1) return;
  // Only an Offset of 0 slides down by -2; any other, such as -185, slides back by 2.
  SlideStep = Offset != 0 ? 2 : -2;
  Sliding = 1;
  MoveLocked = true;
}

void TGUIMultiplayerStatus::Refresh(TGameSim* game) {
  if (game && game->Factions) {
    for (int32_t i = 0; i < game->Factions->Count(); ++i) {
      TFaction* faction = game->Factions->GetFaction(i);
      if (!faction || OnlineKeyOf(*faction).empty() || faction->IsLocalPlayerFaction()) continue;
      // Without OnlineSql the test stops at false, so every online opponent's light goes off.
      faction->SetOrdersOnline(OnlineSql && OnlineSql->HasOrders(OnlineKeyOf(*faction)));
    }
  }
  Update(game);
}

std::string TGUIMultiplayerStatus::Entry(int32_t entry) const {
  if (entry >= BannerEntry && entry < BannerEntry + RowCount) return Banners[entry - BannerEntry];
  if (entry >= NameEntry && entry < NameEntry + RowCount) return Names[entry - NameEntry];
  // The strict lower bound leaves 661 to the names: Entry(661) gives Names[7], Entry(662) gives
  // Lights[1].
  if (entry > LightEntry && entry < LightEntry + RowCount) return Lights[entry - LightEntry];
  return "";
}

std::unique_ptr<TGUIMultiplayerStatus> CreateOnlineStatusWindow() {
  if (!OnlineModule) return nullptr;
  return std::make_unique<TGUIMultiplayerStatus>();
}

}  // namespace tolk
