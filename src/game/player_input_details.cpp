// What a selection opens: the detail cards of a sub-unit or a model, and the window of a turn message clicked twice.
#include <cstdint>
#include <string>

#include "core/colours.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/models.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/ledger_pages.h"
#include "game/ui_elements.h"
#include "hosting/host.h"
#include "platform/clock.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The message class that the list draws highlighted and that opens a window.
constexpr int32_t HighlightedMessageClass = 2;
constexpr const char* ModelDetailPanel = "MODELDETAIL";
constexpr const char* TutorialPanel = "TUTORWIN";

// The card is toggled when it already shows the same item, else opened.
void ToggleDetailCard(TInterfaceState& ui, bool sameItem) {
  TPanelState* card = ui.Panel(ModelDetailPanel);
  if (!card) return;
  card->Visible = sameItem ? !card->Visible : true;
}

// The state a message of that kind opens (kinds 23 to 25 and 184 are handled apart).
const char* MessageWindowState(int32_t type) {
  if (type == 65 || type == 66) return "stScoreWin";
  if (type == 67) return "stTutorWin";
  if (type >= 200 && type <= 219) return "stAirBattle";
  if (type >= 220 && type <= 222) return "stCrisisPlan";
  if (type == 223) return "stCrisisReport";
  return "stEvtWindow";
}

}  // namespace

// ---- Detail cards ----

void TGameSim::ShowSubUnitDetail(int32_t subUnitUID) {
  ToggleDetailCard(Interface, DetailSubUnitUID == subUnitUID);
  DetailSubUnitUID = subUnitUID;
  DetailModelUID = -1;
}

void TGameSim::ShowModelDetail(int32_t modelUID) {
  ToggleDetailCard(Interface, DetailModelUID == modelUID);
  DetailModelUID = modelUID;
  DetailSubUnitUID = -1;
}

TSubUnit* TGameSim::GetDetailSubUnit() const {
  return DetailSubUnitUID == -1 ? nullptr : TForceIndex::FindSubUnit(DetailSubUnitUID);
}

TModel* TGameSim::GetDetailModel() const {
  if (DetailModelUID < 0 || !Models || DetailModelUID >= Models->Count()) return nullptr;
  return Models->Get(DetailModelUID);
}

// ---- Turn messages ----

TGameEvent* TGameSim::GetCurrentMessage() const {
  if (CurrentMessageRow < 0 || !PlayerFaction || !PlayerFaction->Events) return nullptr;
  return PlayerFaction->Events->GetEvent(CurrentMessageRow);
}

uint32_t TGameSim::GetMessageColour(const TGameEvent& message) {
  return message.Importance == HighlightedMessageClass ? PackColor(255, 0, 0, 255) : PackColor(0, 0, 0, 255);
}

void TGameSim::OpenMessage(int32_t row) {
  TGameEvent* message = PlayerFaction && PlayerFaction->Events ? PlayerFaction->Events->GetEvent(row) : nullptr;
  if (!message || ActiveWindow != -1) return;
  if (Host && Host->Processing && Host->CurrentDay == 0) return;
  if (message->Importance != HighlightedMessageClass) return;
  Interface.Shown.erase("stTutorWin");
  if (message->SoundIndex >= 0) {
    if (MediaMusicPlaying()) {
      MediaPauseMusic(true);
      MusicPausedAt = static_cast<uint64_t>(platform::TickCount());
    }
    MediaPlaySoundByIndex(message->SoundIndex);
  }
  CurrentMessageRow = row;
  const int32_t type = message->EventType;
  if (type >= 23 && type <= 25) {
    // The report shows the summary the message carries; one that cannot be
    // read leaves the faction's last summary and opens nothing.
    if (PlayerFaction->BattleSummary && PlayerFaction->BattleSummary->UnSerialize(message->Attachment))
      Interface.Shown.insert("stBattleReport");
  } else if (type == 184) {
    if (inoMultiChoiceGUI) {
      Interface.MultiChoiceActorUID = MultiChoiceActor;
      Interface.MultiChoiceActorName = message->Name1;
    }
    Interface.Shown.insert("stMultiChEvt");
  } else {
    Interface.Shown.insert(MessageWindowState(type));
    if (type == 67)
      if (TPanelState* tutorial = Interface.Panel(TutorialPanel)) tutorial->ScrollRow = SelMessage;
  }
}

}  // namespace tolk
