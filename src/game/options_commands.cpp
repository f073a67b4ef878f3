// The options window's clicks: which setting each row of each tab changes, how its value steps, and the one key written back to the option files.
#include "game/options_commands.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/message_dialog.h"
#include "core/not_built.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/map_anchors.h"
#include "platform/dialogs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// How a row's value steps on a click.
enum class OptionStep {
  Toggle,     // a flag flips
  Cycle,      // up by one, back to 0 after the row's top value
  Language,   // 0, 1, then the third language, then 0
  DiffLevel,  // 1 to 4 and round again: a level of 0 would make the computer opponent play nothing
  MemUsage,   // 10, 25, 50, 75, and round again
};

struct OptionRowDef {
  const char* Key;
  OptionStep Step;
  bool* Flag = nullptr;
  int32_t* Number = nullptr;
  int32_t Top = 0;  // for Cycle
};

OptionRowDef Toggle(const char* key, bool& flag) { return {key, OptionStep::Toggle, &flag, nullptr, 0}; }
OptionRowDef Cycle(const char* key, int32_t& number, int32_t top) {
  return {key, OptionStep::Cycle, nullptr, &number, top};
}

// The rows of the general tab as they show now: the language row only with a
// third language and a current language other than the fifth, the 3D row only
// where the display can draw it.
std::vector<OptionRowDef> GeneralRows() {
  std::vector<OptionRowDef> rows{Cycle("MusicDelay", MusicDelay, 3), Toggle("LoadSounds", LoadSounds)};
  if (ThirdLanguage >= 0 && Language != 4) rows.push_back({"Language", OptionStep::Language, nullptr, &Language, 0});
  rows.push_back(Toggle("RegroupArmies", RegroupArmies));
  rows.push_back(Toggle("PauseAfterBattle", PauseAfterBattle));
  rows.push_back(Cycle("ToolTipDelay", ToolTipDelay, 3));
  rows.push_back(Cycle("HostScaleDelay", HostScaleDelay, 3));
  rows.push_back(Cycle("FocusDelay", FocusDelay, 3));
  if (inoCanUse3DStuff) rows.push_back(Toggle("Use3D", Use3D));
  rows.push_back(Toggle("UseZip", UseZip));
  rows.push_back(Toggle("inoReplay", inoReplay));
  return rows;
}

std::array<OptionRowDef, RuleOptionCount> RuleRowDefs() {
  return {Toggle("FoWActivated", FoWActivated),
          Cycle("Redeployment", Redeployment, 3),
          Cycle("ActivationLevel", ActivationLevel, 2),
          Cycle("DelayedCommit", DelayedCommit, 3),
          Cycle("RandomGenerals", RandomGenerals, 3),
          Cycle("ForeignEntry", ForeignEntry, 3),
          Cycle("OMBHandling", OMBHandling, 3),
          Cycle("HardAttrition", HardAttrition, 2),
          Cycle("rulUIExtForcePool", rulUIExtForcePool, 3),
          Cycle("rulUIExtStrucPool", rulUIExtStrucPool, 3),
          Cycle("rulUIExtSOI", rulUIExtSOI, 1),
          Cycle("rulUIExtClaims", rulUIExtClaims, 1)};
}

std::vector<OptionRowDef> ComputerRows() {
  return {Toggle("AIActivated", AIActivated),
          Cycle("AIDetectBonus", AIDetectBonus, 4),
          {"DiffLevel", OptionStep::DiffLevel, nullptr, &DiffLevel, 0},
          Cycle("AIAgressivity", AIAgressivity, 2),
          Toggle("AIFullLib", AIFullLib),
          Toggle("AIExtendTime", AIExtendTime),
          Cycle("ActivLevel", ActivLevel, 3)};
}

std::vector<OptionRowDef> TechnicalRows() {
  return {Toggle("FullDebug", FullDebug),
          Toggle("NoWinterBitmaps", NoWinterBitmaps),
          Toggle("CPUSleepMode", CPUSleepMode),
          {"MemUsage", OptionStep::MemUsage, nullptr, &MemUsage, 0},
          Toggle("TexAtStart", TexAtStart),
          Cycle("TextureLevel", TextureLevel, 3),
          Toggle("fntUse120DPI", fntUse120DPI),
          Toggle("RegionsBorders", RegionsBorders)};
}

// The row's definition on the window's tab; false when the row shows nothing.
bool FindRow(const TOptionsWindow& window, int32_t row, OptionRowDef& def) {
  if (row < 0 || row >= OptionRowCount) return false;
  if (window.OptionTab == OptionTabRules) {
    const auto defs = RuleRowDefs();
    for (int32_t i = 0; i < RuleOptionCount; ++i) {
      if (window.RuleRows[static_cast<size_t>(i)] != row) continue;
      def = defs[static_cast<size_t>(i)];
      return true;
    }
    return false;
  }
  std::vector<OptionRowDef> rows;
  if (window.OptionTab == OptionTabGeneral) rows = GeneralRows();
  else if (window.OptionTab == OptionTabComputer) rows = ComputerRows();
  else if (window.OptionTab == OptionTabTechnical) rows = TechnicalRows();
  if (row >= static_cast<int32_t>(rows.size())) return false;
  def = rows[static_cast<size_t>(row)];
  return true;
}

int32_t NextNumber(const OptionRowDef& def, int32_t value) {
  switch (def.Step) {
    case OptionStep::Cycle:
      return value >= def.Top ? 0 : value + 1;
    case OptionStep::Language:
      if (value == 0) return 1;
      if (value == 1) return ThirdLanguage;
      return 0;
    case OptionStep::DiffLevel:
      return value >= 1 && value < 4 ? value + 1 : 1;
    case OptionStep::MemUsage:
      if (value == 10) return 25;
      if (value == 25) return 50;
      if (value == 50) return 75;
      return 10;
    case OptionStep::Toggle:
      break;
  }
  return value;
}

// A music starts when the music delay comes back to 1 from 0.
void StartOptionMusic() {
  TOLK_NOT_BUILT("TMediaLibrarian.PlayMusic");
}

void StopOptionMusic() { TOLK_NOT_BUILT("TMediaLibrarian.StopMusic"); }

// Every stack of the player's faction that stands in the open goes back to
// the default anchor points of its start and end regions.
void RegroupPlayerStacks(TGameSim& game) {
  TFaction* player = game.PlayerFaction;
  if (!player) return;
  for (int32_t i = 0; i < player->GroupCount(); ++i) {
    TGroup* group = player->GetGroup(i);
    if (!group || group->InStructure != 0 || group->IsInPort()) continue;
    int32_t x = group->StartX, y = group->StartY;
    GetCoo(player, group->StartSubSpace, group->GetKind(), x, y);
    group->StartX = x;
    group->StartY = y;
    x = group->EndX;
    y = group->EndY;
    GetCoo(player, group->EndSubSpace, group->GetKind(), x, y);
    group->EndX = x;
    group->EndY = y;
  }
}

// What a new value changes beyond the setting itself.
void ApplyOptionEffects(TGameSim& game, const std::string& key, int32_t oldNumber) {
  if (key == "MusicDelay") {
    MusicEnabled = MusicDelay != 0;
    if (MusicDelay == 0) StopOptionMusic();
    else if (MusicDelay == 1 && oldNumber == 0) StartOptionMusic();
  } else if (key == "RegroupArmies") {
    if (RegroupArmies) RegroupPlayerStacks(game);
  } else if (key == "PauseAfterBattle") {
    game.BattlePause = PauseAfterBattle ? 0 : -1;
  } else if (key == "FullDebug") {
    // In full debug, errors are also shown in boxes and a critical line no
    // longer ends the program.
    ErrorBoxLevel = FullDebug ? 1 : 3;
    TerminateOnCritical = !FullDebug;
  } else if (key == "RegionsBorders") {
    game.MapRebuild = true;
  }
}

}  // namespace

const std::array<const char*, RuleOptionCount>& RuleOptionKeys() {
  static const std::array<const char*, RuleOptionCount> keys = [] {
    std::array<const char*, RuleOptionCount> result{};
    const auto defs = RuleRowDefs();
    for (size_t i = 0; i < defs.size(); ++i) result[i] = defs[i].Key;
    return result;
  }();
  return keys;
}

TOptionsWindow::TOptionsWindow() {
  for (int32_t i = 0; i < RuleOptionCount; ++i) RuleRows[static_cast<size_t>(i)] = i;
}

std::string OptionRowKey(const TOptionsWindow& window, int32_t row) {
  OptionRowDef def{};
  return FindRow(window, row, def) ? def.Key : std::string();
}

std::string OptionFileOf(std::string_view key) {
  // The border switch lives in the general options: on a file system that
  // tells "general.opt" from "General.opt", writing it under the small name
  // would make a second file, and which of the two the next start reads last
  // would decide the value.
  if (key == "fntUse120DPI") return SettingsFolder + "\\Display.opt";
  return SettingsFolder + "\\General.opt";
}

std::string OnOptionClick(TGameSim& game, TOptionsWindow& window, int32_t row) {
  OptionRowDef def{};
  if (!FindRow(window, row, def)) return {};
  MediaPlaySound("$sndTick");
  const std::string key = def.Key;
  std::string value;
  int32_t oldNumber = 0;
  if (def.Step == OptionStep::Toggle) {
    *def.Flag = !*def.Flag;
    value = *def.Flag ? "1" : "0";
  } else {
    oldNumber = *def.Number;
    *def.Number = NextNumber(def, oldNumber);
    value = std::to_string(*def.Number);
  }
  // The value in memory holds even when the file cannot be written; the
  // writer logs its own failure.
  TFileParser::WriteValue(OptionFileOf(key), key, false, value);
  ApplyOptionEffects(game, key, oldNumber);
  return key;
}

void ChangeOptionTab(TOptionsWindow& window, std::string_view action) {
  size_t start = 0;
  while (start < action.size() && !std::isdigit(static_cast<unsigned char>(action[start]))) ++start;
  if (start == action.size()) return;
  int64_t tab = 0;
  for (size_t i = start; i < action.size() && std::isdigit(static_cast<unsigned char>(action[i])); ++i) {
    tab = tab * 10 + (action[i] - '0');
    if (tab > INT32_MAX) return;  // no tab has such a number
  }
  window.OptionTab = static_cast<int32_t>(tab);
}

// ---- The yes/no dialog and the string-edit dialog ----

bool AskYesNoDialog(TGameSim& game, TGameDialogs& dialogs, int32_t kind, const std::string& text) {
  dialogs.YesNoKind = kind;
  dialogs.YesNoOpen = true;
  if (BackgroundHosting) {
    WriteLog({"TGameSim.AskYesNoDialog", "Not asked without a window:", text});
    dialogs.YesNoOpen = false;
    return false;
  }
  const platform::DialogResult answer =
      LocalMessageDlg(text, platform::DialogKind::Confirmation, platform::dbYes | platform::dbNo);
  if (answer != platform::DialogResult::Yes) {
    dialogs.YesNoOpen = false;
    return false;
  }
  OnYesNoDialogValidate(game, dialogs);
  return true;
}

void OnYesNoDialogValidate(TGameSim& game, TGameDialogs& dialogs) {
  switch (dialogs.YesNoKind) {
    case YesNoUninvoked:
      WriteLog({"TGameSim.OnYesNoDialogValidate", "YesNo Dialog visible, but in uninvoked state"}, LogError);
      dialogs.YesNoOpen = false;
      break;
    case YesNoUnknown:
      WriteLog({"TGameSim.OnYesNoDialogValidate", "YesNo Dialog visible, but in unknown state"}, LogError);
      dialogs.YesNoOpen = false;
      break;
    case YesNoQuit:
      TOLK_NOT_BUILT("TGameSim.OnQuitGame");
      break;
    case YesNoRestoreTurn:
      game.RestorePreviousTurn(dialogs.SelSavedGame);
      dialogs.YesNoOpen = false;
      break;
    case YesNoMissingOrders:
      // The player lets the turn go on without the missing orders.
      game.ForceEndTurn = true;
      dialogs.YesNoOpen = false;
      // An online game's end of turn belongs to the server: nothing to do here.
      if (!game.OnlineGame) game.OnEndTurn();
      break;
    default:
      break;
  }
}

void OnStringEditValidate(TGameSim& game, TGameDialogs& dialogs) {
  switch (dialogs.StringEditKind) {
    case EditDeleteGame:
      game.DeleteSavedGame(dialogs.SelSavedGame);
      break;
    case EditCopyGame:
      game.EditedGameName = dialogs.EditText;
      dialogs.EditText.clear();
      game.CopySavedGame(dialogs.SelSavedGame);
      dialogs.StringEditOpen = false;
      break;
    case EditRestoreTurn:
      game.RestorePreviousTurn(dialogs.SelSavedGame);
      break;
    case EditNewGameName:
      game.EditedGameName = dialogs.EditText;
      dialogs.EditText.clear();
      dialogs.StringEditOpen = false;
      dialogs.FactionPickOpen = true;
      break;
    case EditClose:
      dialogs.StringEditOpen = false;
      break;
    case EditStackName: {
      TGroup* group = TForceIndex::FindGroup(game.SelGroupUID);
      if (group && dialogs.EditText != group->GetName()) {
        group->CustomName = dialogs.EditText;
        group->SplitDisplayName();
      }
      dialogs.StringEditOpen = false;
      break;
    }
    default:
      break;
  }
}

}  // namespace tolk
