// The ledger's pages and historical options: the page shown, its option selectors and lists, and what a click on a draft, replacement, investment or option buys or gives back.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

class TFaction;
class TGameSim;

// The forces-list page's two lists.
constexpr int32_t ForcesListStacks = 100;
constexpr int32_t ForcesListUnits = -100;
// The sizes of the ledger's tables of clickable elements.
constexpr int32_t LedgerReplacementRows = 255;
constexpr int32_t LedgerInvestmentRows = 50;
constexpr int32_t LedgerOptionSlots = 100;
constexpr int32_t LedgerSelectorCount = 4;
constexpr int32_t UnitListTabCount = 14, UnitListColumnCount = 24;
constexpr int32_t StackListTabCount = 9, StackListColumnCount = 11;
// The game actors the ledger orders.
constexpr int32_t MilitaryOptionActor = 5025;
constexpr int32_t VariousOptionActor = 5026;
constexpr int32_t MultiChoiceActor = 5049;
constexpr int32_t ReplacementOrderActor = 5100;
constexpr int32_t LoyaltyOrderActor = 5101;
constexpr int32_t InvestmentOrderActor = 5102;

// Which button clicked.
enum class LedgerButton { Left, Right };

// The tables of the ledger whose elements are historical options.
enum class LedgerTable {
  UnitDefinitions,  // the drafts of units, by unit-definition UID
  Replacements,     // 255 rows of the faction's replacement entries
  Investments,      // 50 rows of areas, economic investment (at most 3 each)
  Loyalties,        // 50 rows of areas, loyalty (at most 2 each)
  OptionSlots,      // 100 slots: the exclusive rows, two counted options, the named options
};

// The ledger as the game keeps it between frames; the window draws it.
struct TLedgerState {
  bool Open = false;            // the ledger is shown
  bool ForcesListShown = false;  // the forces-list window of the widget interface
  int32_t LedgerPage = 0;
  std::array<int32_t, LedgerSelectorCount> OptionSelectors{};
  // How many choices each selector row has (filled by the page's export).
  std::array<int32_t, LedgerSelectorCount> OptionCounts{};
  int32_t ForcesListMode = ForcesListStacks;
  // The scroll positions of the stack list and the unit list, kept apart;
  // ForcesListScroll is the one shown.
  int32_t StackListScroll = 0, UnitListScroll = 0, ForcesListScroll = 0;
  // The first row the ledger panel shows.
  int32_t PanelFirstRow = 0;
  int32_t ReplacementsPage = 0, MilOptionsPage = 0, VarOptionsPage = 0;
  int32_t UnitListTab = 0, UnitListColumn = -1;
  int32_t StackListTab = 0, StackListColumn = -1;
  // The names of the options the military- and various-options pages show,
  // by position in the page's list (stored by the page's export).
  std::array<std::string, LedgerOptionSlots> OptionNames;
};

// ---- Pages ----
// A different page is clamped to the bookmarks; the selectors then show the
// choice the faction has made in each exclusive row of the page.
void SetLedgerPage(TGameSim& game, TLedgerState& ledger, int32_t page);
void ResetOptionSelectors(TLedgerState& ledger);
void StepLedgerPage(TGameSim& game, TLedgerState& ledger, int32_t delta);
// The "ToLedger" buttons: with the widget interface the forces list window
// is toggled; otherwise the ledger opens, on the page of a final digit.
void OpenLedger(TGameSim& game, TLedgerState& ledger, std::string_view action);
// A bookmark: the page of its slot. The sound played.
std::string OnLedgerBookmark(TGameSim& game, TLedgerState& ledger, int32_t slot);
// The stack-list and unit-list buttons: the forces-list page with that list,
// at the list's own scroll position.
void OpenForcesList(TGameSim& game, TLedgerState& ledger, int32_t mode);
// The tabs and columns of the unit list and the stack list: a tab becomes
// current when it differs; a column becomes current, or none when it is
// current already. The sound played ("" when nothing changed).
std::string SelectUnitListTab(TLedgerState& ledger, int32_t tab);
std::string SelectUnitListColumn(TLedgerState& ledger, int32_t column);
std::string SelectStackListTab(TLedgerState& ledger, int32_t tab);
std::string SelectStackListColumn(TLedgerState& ledger, int32_t column);

// The paged lists of the ledger.
enum class LedgerList { Replacements, MilOptions, VarOptions };
// Their previous and next buttons: the list's page counter by delta. The page
// never goes below the first (the window sets a page past the last back to
// the first when it draws the list).
void StepLedgerListPage(TLedgerState& ledger, LedgerList list, int32_t delta);

// A click on a unit of the ledger's lists (a game UID) while the ledger is
// open: the view jumps to the unit's stack, the ledger closes, and the stack
// and that unit alone are selected. False when it is no unit of the player.
bool OnLedgerUnitClick(TGameSim& game, TLedgerState& ledger, int32_t unitUID);

// ---- Historical options ----
// True for an element of one of the option tables (a unit definition that exists, a row or slot of its table).
bool IsHistoricalOptionElement(LedgerTable table, int32_t index);
// A click on an option element: left adds, right takes back. The sound
// played, "" when nothing changed.
std::string OnHistoricalOptionClick(TGameSim& game, TLedgerState& ledger, LedgerTable table, int32_t index,
                                    LedgerButton button);
// One of the four selector buttons: left to the row's next choice, right to
// the previous one, round at the ends.
void CycleOptionSelector(TLedgerState& ledger, int32_t row, LedgerButton button);
// An answer (slot 1 to 4) of the multiple-choice event whose option text is
// given replaces an earlier answer. The sound played.
std::string ChooseMultiChoiceAnswer(TGameSim& game, int32_t slot, const std::string& optionText);

}  // namespace tolk
