// The ledger's pages and historical options: the page shown, its option selectors and lists, and what a click on a draft, replacement, investment or option buys or gives back.
#include "game/ledger_pages.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "core/uids.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Turns clicks on the ledger into changes of the player faction's orders and of TLedgerState, the
// view state the window draws. An option click enters through OnHistoricalOptionClick, which
// checks the index against its table, passes it to that table's handler and plays the sound alias
// the handler returns; an empty alias means nothing changed. Drafts and the two counted options
// are kept as simple actors, a plain count, while the other orders are complex actors found by
// text keys. Changes of LedgerPage go through SetLedgerPage, which also rebuilds the option
// selectors from the choices in use.
constexpr const char* LedgerTick = "$sndTick";
constexpr const char* LedgerTab = "$sndTab";
constexpr const char* LedgerFoundry = "$sndUIFoundry";
// A slot plus this number is the UID of its actor: slot 15 gives 5015, the first of the two
// counted options.
constexpr int32_t FirstHistoricalOption = 5000;
// Slots from here on stand for entries of TLedgerState::OptionNames; the page shown decides which
// actor takes their order.
constexpr int32_t FirstNamedOptionSlot = 25;
// Both limits hold for one area, not for the faction: ClickAreaOrder compares them with the count
// of the area clicked.
constexpr int32_t InvestmentLimit = 3;
constexpr int32_t LoyaltyLimit = 2;
// The count that clears an earlier answer of a multiple-choice event.
constexpr int32_t ClearedAnswer = -999;

// An exclusive row of options: at most one of its actors is chosen.
struct LedgerOptionRow {
  // Actor UIDs, both ends included, so {5011, 5011} is a row with a single choice.
  int32_t First, Last;
};
// The position of a row in its table matters: SetLedgerPage writes the choice of row i to
// OptionSelectors[i]. The ranges must not overlap either, since ExclusiveRowOf returns the first
// match.
constexpr LedgerOptionRow DraftOptionRows[] = {{5000, 5003}, {5004, 5005}, {5006, 5007}};
constexpr LedgerOptionRow FinancialOptionRows[] = {{5008, 5010}, {5011, 5011}, {5012, 5014}};
constexpr LedgerOptionRow PoliticalOptionRows[] = {{5017, 5019}, {5020, 5022}, {5023, 5023}, {5024, 5024}};
// The two options counted as simple actors.
constexpr int32_t RailAssetOption = 5015;
// Both UIDs lie in the gap between the financial row ending at 5014 and the political row starting
// at 5017, so ExclusiveRowOf finds no row for them and ClickOptionSlot has to test them by
// themselves.
constexpr int32_t RiverAssetOption = 5016;

// FindActorUnderUse takes its candidates as a list, so the range is written out: {5004, 5005}
// becomes 5004 and 5005.
std::vector<int32_t> RowActors(const LedgerOptionRow& row) {
  std::vector<int32_t> actors;
  for (int32_t uid = row.First; uid <= row.Last; ++uid) actors.push_back(uid);
  return actors;
}

// The exclusive rows shown on a page; none on the other pages.
std::span<const LedgerOptionRow> ExclusiveRowsOfPage(int32_t page) {
  if (page == ledDrafts) return DraftOptionRows;
  if (page == ledFinancials) return FinancialOptionRows;
  if (page == ledPolitics) return PoliticalOptionRows;
  return {};
}

// The exclusive row an actor belongs to; nullptr for the counted options and the others.
const LedgerOptionRow* ExclusiveRowOf(int32_t actorUID) {
  // The spans view namespace-level tables, so the pointer returned stays valid after the loop's
  // own list is gone.
  for (std::span<const LedgerOptionRow> rows :
       {std::span<const LedgerOptionRow>(DraftOptionRows), std::span<const LedgerOptionRow>(FinancialOptionRows),
        std::span<const LedgerOptionRow>(PoliticalOptionRows)})
    for (const LedgerOptionRow& row : rows)
      if (actorUID >= row.First && actorUID <= row.Last) return &row;
  return nullptr;
}

void PlayLedgerSound(const std::string& alias) {
  if (!alias.empty()) MediaPlaySound(alias);
}

// A complex order of count (and the turn it was made in, for a new choice).
TComplexActor ActorOrder(const std::string& key1, const std::string& key2, int32_t count, int32_t turn) {
  TComplexActor order;
  ClearComplexActor(order);
  order.Key1 = key1;
  order.Key2 = key2;
  // The callers pass 1 to order and -1 to take back; only the multiple-choice answer passes its
  // slot number or ClearedAnswer.
  order.Ordered = count;
  order.Value1 = turn;
  return order;
}

int32_t OrderedCount(const TFaction& faction, int32_t actorUID, const std::string& key1, const std::string& key2) {
  TComplexActor actor;
  // The output record stands between the two keys in this call.
  faction.GetComplexActor(actorUID, key1, actor, key2);
  return actor.Ordered;
}

// ---- The clicks on each table ----

std::string ClickDraft(TFaction& faction, int32_t unitDefUID, LedgerButton button) {
  // The pool limit less the units already counted, floored at 0 so that a faction above its limit
  // gets no allowance. With a limit of 10 and 7 units the allowance is 3; once 2 drafts are
  // bought, 1 remains and one more left click is accepted.
  const int32_t allowance =
      std::max(0, faction.GetUnitPoolLimit(unitDefUID, false) - faction.GetUnitDefCount(unitDefUID, true));
  const int32_t bought = faction.GetSimpleActorBuilt(unitDefUID);
  const int32_t remaining = std::max(0, allowance - bought);
  if (button == LedgerButton::Left && remaining > 0) {
    faction.ChangeSimpleActorBuilt(unitDefUID, 1);
    return LedgerTick;
  }
  // Giving back asks only for a bought draft, not for allowance, so it still works when the limit
  // has fallen below what was bought.
  if (button == LedgerButton::Right && bought >= 1) {
    faction.ChangeSimpleActorBuilt(unitDefUID, -1);
    return LedgerTick;
  }
  return {};
}

std::string ClickReplacement(TFaction& faction, int32_t row, LedgerButton button) {
  // The entry reader hands out the last entry for a row past the end: a
  // stale row would order that entry's replacements instead.
  if (row >= faction.CountRemplEntries(false)) return {};
  std::string name;
  int32_t allowed = 0, kind = 0;
  if (!faction.GetRemplEntry(row, name, false, allowed, kind)) return {};
  // The order is kept under the entry's name and its kind as text. Reading the count and changing
  // it must use the same pair, or the limit would be checked against another order.
  const std::string kindKey = IntToText(kind);
  const int32_t count = OrderedCount(faction, ReplacementOrderActor, name, kindKey);
  // Widened to 64 bits before subtracting so that the difference cannot overflow. With 8 allowed,
  // 5 from GetRemplNumber and 2 ordered, 1 remains.
  const int64_t remaining = std::max<int64_t>(
      0, static_cast<int64_t>(allowed) - faction.GetRemplNumber(name, kind, true) - count);
  // The tag test restricts ordering alone: the right button below asks for nothing but a positive
  // count.
  if (button == LedgerButton::Left && remaining > 0 &&
      name.find(faction.GetFactionTag()) != std::string::npos) {
    faction.ChangeComplexActorBuilt(ReplacementOrderActor, ActorOrder(name, kindKey, 1, 0));
    return LedgerTick;
  }
  if (button == LedgerButton::Right && count > 0) {
    faction.ChangeComplexActorBuilt(ReplacementOrderActor, ActorOrder(name, kindKey, -1, 0));
    return LedgerTick;
  }
  return {};
}

std::string ClickAreaOrder(TFaction& faction, int32_t actorUID, int32_t row, LedgerButton button) {
  // The list is computed on first need. If it is still empty afterwards, the row test below turns
  // the click away.
  if (faction.AreasWithCities.Count() == 0) faction.CalcAreasWithOwnedCities();
  if (row >= faction.AreasWithCities.Count()) return {};
  const std::string area = IntToText(faction.AreasWithCities.Get(row));
  const int32_t limit = actorUID == InvestmentOrderActor ? InvestmentLimit : LoyaltyLimit;
  const int32_t count = OrderedCount(faction, actorUID, area, "NULL");
  if (button == LedgerButton::Left && count < limit) {
    faction.ChangeComplexActorBuilt(actorUID, ActorOrder(area, "", 1, 0));
    // count is the number before this click, so the foundry sound marks the click that takes an
    // investment from 2 to its limit of 3.
    return actorUID == InvestmentOrderActor && count == InvestmentLimit - 1 ? LedgerFoundry : LedgerTick;
  }
  if (button == LedgerButton::Right && count > 0) {
    faction.ChangeComplexActorBuilt(actorUID, ActorOrder(area, "", -1, 0));
    return LedgerTick;
  }
  return {};
}

// A click on an exclusive row switches its choice to the clicked actor; on
// the current choice it leaves the row without one. A choice the turn has
// fixed already stays.
std::string ClickExclusiveOption(TGameSim& game, TFaction& faction, const LedgerOptionRow& row, int32_t actorUID) {
  // -1 means that the row has no such actor. fixed is a choice that can no longer be undone, inUse
  // one that can be exchanged while fixed is -1.
  int32_t fixed = -1, inUse = -1;
  faction.FindActorUnderUse(RowActors(row), "NULL", "NULL", fixed, inUse);
  bool changed = false;
  int32_t released = -1;
  // The old choice is given back before the new one is ordered, so that the row does not hold two
  // at once.
  if (fixed == -1 && inUse != -1) {
    faction.ChangeComplexActorBuilt(inUse, ActorOrder("", "", -1, 0));
    released = inUse;
    changed = true;
  }
  // released keeps a click on the current choice from ordering it again at once: with 5001 in use,
  // a click on 5001 only gives it back, while a click on 5002 gives back 5001 and then orders 5002
  // if it is available. When a choice is fixed nothing is released and IsActorAvailable alone
  // decides.
  if (actorUID != released && faction.IsActorAvailable(actorUID, "NULL", "NULL")) {
    faction.ChangeComplexActorBuilt(actorUID, ActorOrder("", "", 1, game.CurrentTurn));
    changed = true;
  }
  return changed ? LedgerTick : "";
}

// No limit is kept here: IsActorAvailable decides whether one more can be ordered.
std::string ClickCountedOption(TFaction& faction, int32_t actorUID, LedgerButton button) {
  if (button == LedgerButton::Left && faction.IsActorAvailable(actorUID, "NULL", "NULL")) {
    faction.ChangeSimpleActorBuilt(actorUID, 1);
    return LedgerTick;
  }
  if (button == LedgerButton::Right && faction.GetSimpleActorBuilt(actorUID) >= 1) {
    faction.ChangeSimpleActorBuilt(actorUID, -1);
    return LedgerTick;
  }
  return {};
}

// The button is not passed in, so either one toggles the option.
std::string ClickNamedOption(TFaction& faction, const TLedgerState& ledger, int32_t slot) {
  int32_t actorUID = -1, position = -1;
  if (ledger.LedgerPage == ledMilOptions) {
    actorUID = MilitaryOptionActor;
    position = slot - FirstNamedOptionSlot;
  } else if (ledger.LedgerPage == ledVarOptions) {
    actorUID = VariousOptionActor;
    // The names start one slot later on this page: slot 25 gives position -1, which is refused
    // below, and slot 26 gives position 0. On the military page slot 25 is already position 0.
    position = slot - FirstNamedOptionSlot - 1;
  }
  // On another page the slot names no option; nor does a position before the
  // first name (slot 25 on the various-options page).
  if (actorUID == -1 || position < 0 || position >= LedgerOptionSlots) {
    WriteLog({"TGameSim.OnHistoricalOptionClick", "Historical Options: Erroneous logic on index", slot}, LogError);
    return {};
  }
  // The stored names have to belong to the page in LedgerPage when the click arrives; otherwise
  // the actor of one page would be ordered with a name of the other.
  const std::string& name = ledger.OptionNames[static_cast<size_t>(position)];
  // Availability picks the direction: one is added while the option can be ordered, and one is
  // taken back otherwise.
  const int32_t count = faction.IsActorAvailable(actorUID, name, "NULL") ? 1 : -1;
  faction.ChangeComplexActorBuilt(actorUID, ActorOrder(name, "", count, 0));
  return LedgerTick;
}

std::string ClickOptionSlot(TGameSim& game, TFaction& faction, const TLedgerState& ledger, int32_t slot,
                            LedgerButton button) {
  const int32_t actorUID = FirstHistoricalOption + slot;
  if (actorUID == RailAssetOption || actorUID == RiverAssetOption) return ClickCountedOption(faction, actorUID, button);
  // Has to come before the row lookup, as no exclusive row reaches 5025 or beyond. Slots below 25
  // depend on the actor alone, not on the page shown: slot 1 is 5001, in the first draft row.
  if (slot >= FirstNamedOptionSlot) return ClickNamedOption(faction, ledger, slot);
  const LedgerOptionRow* row = ExclusiveRowOf(actorUID);
  return row ? ClickExclusiveOption(game, faction, *row, actorUID) : "";
}

// current refers to a field of TLedgerState, so both lists share this code. The sound is played
// here, unlike in the click handlers, so a caller must not play the returned alias again.
std::string SelectTab(int32_t& current, int32_t tab, int32_t count) {
  if (tab < 0 || tab >= count || tab == current) return {};
  current = tab;
  PlayLedgerSound(LedgerTab);
  return LedgerTab;
}

std::string SelectColumn(int32_t& current, int32_t column, int32_t count) {
  if (column < 0 || column >= count) return {};
  // -1 stands for no column, so a second click on the same column clears it.
  current = column == current ? -1 : column;
  PlayLedgerSound(LedgerTab);
  return LedgerTab;
}

}  // namespace

// ---- Pages ----

void ResetOptionSelectors(TLedgerState& ledger) { ledger.OptionSelectors.fill(0); }

void SetLedgerPage(TGameSim& game, TLedgerState& ledger, int32_t page) {
  // The inner max keeps the upper bound from falling below 0 when there are no bookmarks, since
  // std::clamp needs its bounds in order.
  if (page != ledger.LedgerPage) ledger.LedgerPage = std::clamp(page, 0, std::max(0, ledBookmarkNb - 1));
  // Done even when the page stays the same, so a call with the current page refreshes its
  // selectors.
  ResetOptionSelectors(ledger);
  const TFaction* faction = game.PlayerFaction;
  if (!faction) return;
  const std::span<const LedgerOptionRow> rows = ExclusiveRowsOfPage(ledger.LedgerPage);
  for (size_t i = 0; i < rows.size() && i < ledger.OptionSelectors.size(); ++i) {
    int32_t fixed = -1, inUse = -1;
    faction->FindActorUnderUse(RowActors(rows[i]), "NULL", "NULL", fixed, inUse);
    // The selector is an offset in the row, not a UID: with 5013 in use in {5012, 5014} it becomes
    // 1. A row with nothing in use keeps 0, the same value as its first choice.
    if (inUse != -1) ledger.OptionSelectors[i] = inUse - rows[i].First;
  }
}

void StepLedgerPage(TGameSim& game, TLedgerState& ledger, int32_t delta) {
  // Added in 64 bits and clamped before the cast, so that a large delta cannot wrap round.
  // SetLedgerPage then limits the result to the bookmarks, and stepping stops at the first and
  // last page.
  SetLedgerPage(game, ledger, static_cast<int32_t>(std::clamp<int64_t>(
                                  static_cast<int64_t>(ledger.LedgerPage) + delta, INT32_MIN, INT32_MAX)));
}

void OpenLedger(TGameSim& game, TLedgerState& ledger, std::string_view action) {
  // In this mode the page, the selectors and Open stay untouched.
  if (inoHasTLKComponents == 2) {
    ledger.ForcesListShown = !ledger.ForcesListShown;
    return;
  }
  ledger.PanelFirstRow = 0;
  // Only the last character counts: an action ending in 3 opens page 3, and one ending in 12 opens
  // page 2. Without a final digit the page and its selectors stay as they were. The cast is needed
  // because isdigit is undefined for negative char values.
  if (!action.empty() && std::isdigit(static_cast<unsigned char>(action.back())))
    SetLedgerPage(game, ledger, action.back() - '0');
  ledger.Open = true;
  ledger.ForcesListMode = game.IsTutorial ? ForcesListUnits : ForcesListStacks;
}

std::string OnLedgerBookmark(TGameSim& game, TLedgerState& ledger, int32_t slot) {
  // Refused here because SetLedgerPage would turn a slot out of range into the nearest page.
  if (slot < 0 || slot >= ledBookmarkNb) return {};
  SetLedgerPage(game, ledger, slot);
  PlayLedgerSound(LedgerTab);
  return LedgerTab;
}

void OpenForcesList(TGameSim& game, TLedgerState& ledger, int32_t mode) {
  if (mode != ForcesListStacks && mode != ForcesListUnits) return;
  // The list left keeps its place for the next time it is opened.
  (ledger.ForcesListMode == ForcesListUnits ? ledger.UnitListScroll : ledger.StackListScroll) =
      ledger.ForcesListScroll;
  // Set only after the scroll position is saved above, since the old mode picks the field it is
  // saved to.
  ledger.ForcesListMode = mode;
  ledger.ForcesListScroll = mode == ForcesListUnits ? ledger.UnitListScroll : ledger.StackListScroll;
  SetLedgerPage(game, ledger, ledForcesList);
}

std::string SelectUnitListTab(TLedgerState& ledger, int32_t tab) {
  return SelectTab(ledger.UnitListTab, tab, UnitListTabCount);
}
std::string SelectUnitListColumn(TLedgerState& ledger, int32_t column) {
  return SelectColumn(ledger.UnitListColumn, column, UnitListColumnCount);
}
std::string SelectStackListTab(TLedgerState& ledger, int32_t tab) {
  return SelectTab(ledger.StackListTab, tab, StackListTabCount);
}
std::string SelectStackListColumn(TLedgerState& ledger, int32_t column) {
  return SelectColumn(ledger.StackListColumn, column, StackListColumnCount);
}

void StepLedgerListPage(TLedgerState& ledger, LedgerList list, int32_t delta) {
  int32_t& page = list == LedgerList::Replacements ? ledger.ReplacementsPage
                  : list == LedgerList::MilOptions ? ledger.MilOptionsPage
                                                   : ledger.VarOptionsPage;
  // A page before the first would make the window read rows before its list.
  page = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(page) + delta, 0, INT32_MAX));
}

bool OnLedgerUnitClick(TGameSim& game, TLedgerState& ledger, int32_t unitUID) {
  if (!ledger.Open || unitUID <= FirstGameUID - 1) return false;
  const TUnit* unit = TForceIndex::FindUnit(unitUID);
  TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
  // Nothing has been changed up to here, so a false result leaves the view, the ledger and the
  // selection as they were.
  if (!stack || !game.PlayerFaction || stack->FactionUID != game.PlayerFaction->UID) return false;
  game.JumpX = stack->StartX;
  game.JumpY = stack->StartY;
  ledger.Open = false;
  game.SelGroupUID = stack->UID;
  game.SelUnits.Clear();
  game.SelUnits.Add(unitUID);
  return true;
}

// ---- Historical options ----

bool IsHistoricalOptionElement(LedgerTable table, int32_t index) {
  if (index < 0) return false;
  // Replacement and area rows are checked only against the size of their tables; a row may pass
  // here and still lie beyond the faction's entries, which the click handlers test themselves.
  switch (table) {
    case LedgerTable::UnitDefinitions: return UnitDefs && index < UnitDefs->Count();
    case LedgerTable::Replacements: return index < LedgerReplacementRows;
    case LedgerTable::Investments:
    case LedgerTable::Loyalties: return index < LedgerInvestmentRows;
    case LedgerTable::OptionSlots: return index < LedgerOptionSlots;
  }
  return false;
}

std::string OnHistoricalOptionClick(TGameSim& game, TLedgerState& ledger, LedgerTable table, int32_t index,
                                    LedgerButton button) {
  TFaction* faction = game.PlayerFaction;
  // ClickReplacement and ClickAreaOrder test only the upper end of the row, so negative indices
  // have to be stopped here.
  if (!faction || !IsHistoricalOptionElement(table, index)) return {};
  std::string sound;
  switch (table) {
    case LedgerTable::UnitDefinitions: sound = ClickDraft(*faction, index, button); break;
    case LedgerTable::Replacements: sound = ClickReplacement(*faction, index, button); break;
    case LedgerTable::Investments: sound = ClickAreaOrder(*faction, InvestmentOrderActor, index, button); break;
    case LedgerTable::Loyalties: sound = ClickAreaOrder(*faction, LoyaltyOrderActor, index, button); break;
    case LedgerTable::OptionSlots: sound = ClickOptionSlot(game, *faction, ledger, index, button); break;
  }
  PlayLedgerSound(sound);
  return sound;
}

// Moves the selector only and orders nothing, so the next SetLedgerPage puts it back to the choice
// in use.
void CycleOptionSelector(TLedgerState& ledger, int32_t row, LedgerButton button) {
  if (row < 0 || row >= LedgerSelectorCount) return;
  const int32_t count = ledger.OptionCounts[static_cast<size_t>(row)];
  int32_t& selector = ledger.OptionSelectors[static_cast<size_t>(row)];
  // A row without choices has nothing to move to (and nothing to divide by).
  if (count <= 0) return;
  // With 3 choices, a left click takes 2 to 0 and a right click takes 0 to 2.
  if (button == LedgerButton::Left) selector = selector + 1 >= count ? 0 : selector + 1;
  else selector = selector <= 0 ? count - 1 : selector - 1;
}

std::string ChooseMultiChoiceAnswer(TGameSim& game, int32_t slot, const std::string& optionText) {
  TFaction* faction = game.PlayerFaction;
  if (!faction || slot < 1 || slot > 4) return {};
  // Has to be sent before the answer, which it would otherwise wipe out.
  faction->ChangeComplexActorBuilt(MultiChoiceActor, ActorOrder(optionText, "", ClearedAnswer, 0));
  // The slot number travels as the count: the third answer is an order of 3.
  faction->ChangeComplexActorBuilt(MultiChoiceActor, ActorOrder(optionText, "", slot, 0));
  PlayLedgerSound(LedgerTick);
  return LedgerTick;
}

}  // namespace tolk
