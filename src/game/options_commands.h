// The options window's clicks: which setting each row of each tab changes, how its value steps, and the one key written back to the option files.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

class TGameSim;

// The tabs of the options window.
constexpr int32_t OptionTabGeneral = 0;
constexpr int32_t OptionTabRules = 1;
constexpr int32_t OptionTabComputer = 2;
constexpr int32_t OptionTabTechnical = 3;
// The rows of one tab (the option-row table of the window).
constexpr int32_t OptionRowCount = 12;
// The options of the game-rules tab.
constexpr int32_t RuleOptionCount = 12;

// The keys of the game-rules tab, in the order of TOptionsWindow::RuleRows.
const std::array<const char*, RuleOptionCount>& RuleOptionKeys();

// The options window as the game keeps it between frames.
struct TOptionsWindow {
  TOptionsWindow();
  // The tab shown (OptionTab).
  int32_t OptionTab = OptionTabGeneral;
  // The row of each game-rules option (by RuleOptionKeys), -1 when the tab
  // does not show it. The window's export lays the tab out under its own
  // conditions and stores the rows here; until it does, every option sits
  // on the row of its place in the list.
  std::array<int32_t, RuleOptionCount> RuleRows{};
};

// The key the row of the current tab changes; empty for a row that shows
// nothing on that tab.
std::string OptionRowKey(const TOptionsWindow& window, int32_t row);

// A click on a row of the options window (a row outside the table does
// nothing): the row's setting takes its next value at once, and that one
// key is written to its option file, which a crash mid-write never leaves
// half written. The returned key is the one changed (empty: none).
std::string OnOptionClick(TGameSim& game, TOptionsWindow& window, int32_t row);

// The first number in the action text becomes the tab shown; a text without
// digits changes nothing.
void ChangeOptionTab(TOptionsWindow& window, std::string_view action);

// The option file a key of the window is written to (a game path in the
// Settings folder).
std::string OptionFileOf(std::string_view key);

// ---- The yes/no dialog and the string-edit dialog ----
// The kinds of question of the yes/no dialog.
constexpr int32_t YesNoUninvoked = 0;
constexpr int32_t YesNoUnknown = 1;
constexpr int32_t YesNoQuit = 2;
constexpr int32_t YesNoRestoreTurn = 6;
constexpr int32_t YesNoMissingOrders = 7;
// The kinds of the string-edit dialog.
constexpr int32_t EditDeleteGame = 3;
constexpr int32_t EditCopyGame = 4;
constexpr int32_t EditRestoreTurn = 6;
constexpr int32_t EditNewGameName = 8;
constexpr int32_t EditClose = 9;
constexpr int32_t EditStackName = 10;

// The two small dialogs of the game as the game keeps them.
struct TGameDialogs {
  bool YesNoOpen = false;
  int32_t YesNoKind = YesNoUninvoked;
  bool StringEditOpen = false;
  int32_t StringEditKind = 0;
  std::string EditText;        // the text in the string-edit dialog
  int32_t SelSavedGame = -1;   // the row of the saved game chosen in the list
  bool FactionPickOpen = false;
};

// Opens the yes/no dialog with a question of the kind and puts it to the
// player through the dialog service; a Yes validates it. Without a window
// nobody can answer: the question is logged, not asked, and the dialog
// closes as if refused. True when it was validated.
bool AskYesNoDialog(TGameSim& game, TGameDialogs& dialogs, int32_t kind, const std::string& text);
// The yes/no dialog's OK (also the Enter key), by the kind of its question.
void OnYesNoDialogValidate(TGameSim& game, TGameDialogs& dialogs);
// The string-edit dialog's OK, by its kind.
void OnStringEditValidate(TGameSim& game, TGameDialogs& dialogs);

}  // namespace tolk
