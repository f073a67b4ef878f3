// The item lists: ownership, the look-up table of the game's list, the text form and the searches by party and attribute.
#include <algorithm>
#include <exception>

#include "core/log.h"
#include "definitions/factions.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/factions.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The same mark opens and closes an item's text, so UnSerialize has to take the marks strictly in
// pairs.
constexpr std::string_view ItemMark = "#DO#";

// Used for log text, so an option outside the definitions or without a definition gives "Unknown"
// and does not stop the message.
std::string OptionName(int32_t option) {
  const TDiplomacyDefList& defs = GameDiplomacyDefs();
  if (option < 0 || option >= defs.Count()) return "Unknown";
  const TDiplomacyDef* def = defs.Get(option);
  return def ? def->Name : std::string("Unknown");
}

// Appends the sender's items found by find, walking only the options of the
// sender's row of the look-up that hold an item, in ascending order as the
// whole row would give them. Nothing in the walk can make the table stale,
// so the caller checks it once for all of them.
template <class Find>
void AppendFromRow(const std::vector<std::vector<int32_t>>& rows, const TFaction& sender,
                   std::vector<TDiploObject*>& list, Find find) {
  // A sender whose definition has no row in the table adds nothing, and the list keeps what it
  // already held.
  if (sender.DefUID < 0 || static_cast<size_t>(sender.DefUID) >= rows.size()) return;
  // There is one call of find per option, so an option adds at most one item.
  for (int32_t option : rows[static_cast<size_t>(sender.DefUID)])
    if (TDiploObject* item = find(option)) list.push_back(item);
}

}  // namespace

// The table is not built here. Add and the searches build it when LookupStale says it is needed.
TDiploObjectList::TDiploObjectList(TFaction* owner, bool useLookup) : Owner(owner), useLookup_(useLookup) {}

TDiploObjectList::~TDiploObjectList() { Clear(); }

// An index out of range gives null. The list keeps ownership, so the pointer is valid only until
// the item is deleted or the list is cleared.
TDiploObject* TDiploObjectList::Get(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TDiploObject* item = items_[static_cast<size_t>(index)].get();
  // Constness of the list does not reach the items behind the pointers, so a const list can still
  // refresh the name.
  item->RefreshName();
  return item;
}

// Items are compared by address, not by content. Add refuses null items, so a null argument gives
// -1.
int32_t TDiploObjectList::IndexOf(const TDiploObject* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int32_t>(i);
  return -1;
}

// Scans the whole list without regard to the sender and without the look-up, so it works in either
// mode. The earliest match in the list wins.
TDiploObject* TDiploObjectList::FindToReceiver(const TFaction& receiver, int32_t optionUID) const {
  for (const auto& item : items_)
    if (item->ReceiverUID == receiver.UID && item->DefIndex == optionUID) return item.get();
  return nullptr;
}

// Destroys the items, so pointers handed out earlier become invalid. The table holds positions in
// items_ and has to be emptied with them.
void TDiploObjectList::Clear() {
  items_.clear();
  if (useLookup_) ClearLookup();
}

// Switching on files the items already in the list at once. Asking for the current state leaves
// the table untouched.
void TDiploObjectList::SetLookup(bool on) {
  if (on == useLookup_) return;
  useLookup_ = on;
  if (on)
    BuildLookup();
  else
    ClearLookup();
}

// Resetting lookupBuilt_ makes the table stale, so the next Add or search rebuilds it even when
// both counts are zero.
void TDiploObjectList::ClearLookup() {
  lookup_.clear();
  rowOptions_.clear();
  lookupRows_ = 0;
  lookupColumns_ = 0;
  lookupBuilt_ = false;
}

// Files every item again from nothing. This is also the way to repair the table after a removal,
// since the stored positions then no longer fit.
void TDiploObjectList::BuildLookup() {
  ClearLookup();
  // Without faction definitions the table has no rows and no item can be filed. LookupStale
  // notices when the count changes later.
  lookupRows_ = FactionDefs ? FactionDefs->Count() : 0;
  lookupColumns_ = GameDiplomacyDefs().Count();
  lookup_.assign(static_cast<size_t>(lookupRows_) * static_cast<size_t>(lookupColumns_), {});
  rowOptions_.assign(static_cast<size_t>(lookupRows_), {});
  lookupBuilt_ = true;
  // Going up from 0 keeps the positions in each cell in list order. An item that has no cell stays
  // in the list, and the result of IndexItem is not looked at here.
  for (int32_t i = 0; i < Count(); ++i) IndexItem(i);
}

// The pointer leads into lookup_, so it must not be kept across a rebuild.
std::vector<int32_t>* TDiploObjectList::Cell(int32_t defUID, int32_t option) {
  // A definition or option outside the table has no cell: it is never
  // written outside the look-up.
  if (defUID < 0 || defUID >= lookupRows_ || option < 0 || option >= lookupColumns_) return nullptr;
  // Cells lie row after row: with 10 columns, definition 2 and option 3 give cell 2 * 10 + 3 = 23.
  return &lookup_[static_cast<size_t>(defUID) * static_cast<size_t>(lookupColumns_) + static_cast<size_t>(option)];
}

// Files the item at this position in the cell of its sender's definition and its option. It
// returns false, with the table unchanged, when the sender is not found or has no cell.
bool TDiploObjectList::IndexItem(int32_t index) {
  const TDiploObject& item = *items_[static_cast<size_t>(index)];
  const TFaction* sender = item.GetSender(true);
  // The row is the sender's definition, not its UID, so factions that share a definition share
  // cells. FindInCell therefore compares SenderUID again.
  std::vector<int32_t>* cell = sender ? Cell(sender->DefUID, item.DefIndex) : nullptr;
  if (!cell) return false;
  // A cell is only ever emptied with the whole table, so the row's list
  // gains the option once, when its cell takes its first item.
  if (cell->empty()) {
    std::vector<int32_t>& options = rowOptions_[static_cast<size_t>(sender->DefUID)];
    // Inserting at the lower bound keeps the options ascending, as AppendFromRow expects: 5 put
    // into {2, 7} gives {2, 5, 7}.
    options.insert(std::lower_bound(options.begin(), options.end(), item.DefIndex), item.DefIndex);
  }
  cell->push_back(index);
  return true;
}

// Both counts are worked out as in BuildLookup. Missing faction definitions count as zero on both
// sides and do not force a rebuild at each call.
bool TDiploObjectList::LookupStale() const {
  // A table built before the faction definitions or the options were read
  // would leave every later item out of the searches.
  return !lookupBuilt_ || lookupRows_ != (FactionDefs ? FactionDefs->Count() : 0) ||
         lookupColumns_ != GameDiplomacyDefs().Count();
}

// Has to run before cells are read, because FindInCell does not check the table itself.
void TDiploObjectList::EnsureLookup() {
  if (LookupStale()) BuildLookup();
}

// Takes ownership and returns the new position, or -1 for a null item. With a look-up, an item
// that cannot be filed is logged but stays in the list, and its position is still returned.
int32_t TDiploObjectList::Add(std::unique_ptr<TDiploObject> item) {
  if (!item) return -1;
  item->Owner = this;
  items_.push_back(std::move(item));
  const int32_t index = Count() - 1;
  if (!useLookup_) return index;
  bool indexed = false;
  if (LookupStale()) {
    // The new item is already in items_, so the rebuild files it too. Calling IndexItem afterwards
    // would file it twice, so only the existence of its cell is checked.
    BuildLookup();
    const TDiploObject& added = *items_.back();
    const TFaction* sender = added.GetSender(true);
    indexed = sender && Cell(sender->DefUID, added.DefIndex);
  } else {
    indexed = IndexItem(index);
  }
  if (!indexed) WriteLog({"TDiploObjectList.Add", "Can't add uninitialized diplo object"}, LogError);
  return index;
}

TDiploObject* TDiploObjectList::AddNew(const TDiploObjectStruc& record) {
  auto item = std::make_unique<TDiploObject>(this);
  item->AssignFromRecord(record);
  item->RefreshName();
  // The raw pointer is taken before the move empties item. It stays valid when items_ grows, since
  // only the owning pointers are moved, not the object.
  TDiploObject* added = item.get();
  Add(std::move(item));
  return added;
}

// Get serves as the range check, so a bad index does nothing.
void TDiploObjectList::Delete(int32_t index) {
  if (!Get(index)) return;
  items_.erase(items_.begin() + index);
  // Later items move down one place: after item 2 is erased, the former item 5 is item 4. The
  // stored positions have to be made anew.
  if (useLookup_) BuildLookup();
}

// Destroys the item, so the caller's pointer must not be used afterwards. A null pointer or an
// item of another list is ignored.
void TDiploObjectList::Remove(TDiploObject* item) {
  const int32_t index = IndexOf(item);
  if (index < 0) return;
  items_.erase(items_.begin() + index);
  if (useLookup_) BuildLookup();
}

void TDiploObjectList::RemoveItem(TFaction& faction, TDiploObject* item, bool pay) {
  if (!item) return;
  // The cost is paid first because Remove destroys the item.
  if (pay) item->PayCost(faction);
  Remove(item);
}

// Joins the items in list order. If an item throws, the error is logged and the text of the items
// before it is returned.
std::string TDiploObjectList::Serialize() const {
  std::string text;
  try {
    for (const auto& item : items_) text += item->Serialize();
  } catch (const std::exception& error) {
    WriteLog({"TDiploObjectList.Serialize", "Exception caught:", error.what()}, LogCritical);
  }
  return text;
}

// Replaces the whole content. Text without marks gives an empty list and true. After an exception
// the result is false and the items added so far remain.
bool TDiploObjectList::UnSerialize(std::string_view text) {
  try {
    Clear();
    // With the empty table ready, Add files each item as it comes and does not need to rebuild.
    if (useLookup_) BuildLookup();
    size_t cursor = 0;
    while (true) {
      const size_t open = text.find(ItemMark, cursor);
      if (open == std::string_view::npos) break;
      const size_t start = open + ItemMark.size();
      const size_t close = text.find(ItemMark, start);
      // A single mark left over ends the reading.
      if (close == std::string_view::npos) break;
      auto item = std::make_unique<TDiploObject>(this);
      item->UnSerialize(text.substr(start, close - start));
      Add(std::move(item));
      // Stepping past the closing mark keeps it from being taken as the next opening one. In
      // "#DO#a#DO##DO#b#DO#" the first item closes at 5, so the cursor becomes 9, where the second
      // item opens.
      cursor = close + ItemMark.size();
    }
    return true;
  } catch (const std::exception& error) {
    WriteLog({"TDiploObjectList.UnSerialize", "Exception caught:", error.what()}, LogCritical);
    return false;
  }
}

// ---- Searches ----

TDiploObject* TDiploObjectList::FetchDiploObjectUniDir(const TFaction& sender, const TFaction& receiver,
                                                       int32_t option) {
  // Without the look-up the list is scanned and the first match returned. FindInCell also gives
  // the earliest match, as its cells keep list order.
  if (!useLookup_) {
    for (const auto& item : items_)
      if (item->SenderUID == sender.UID && item->ReceiverUID == receiver.UID && item->DefIndex == option)
        return item.get();
    return nullptr;
  }
  EnsureLookup();
  return FindInCell(sender, receiver, option);
}

// The caller must have made the table current, because the stored positions are used on items_
// without a range check.
TDiploObject* TDiploObjectList::FindInCell(const TFaction& sender, const TFaction& receiver, int32_t option) {
  const std::vector<int32_t>* cell = Cell(sender.DefUID, option);
  if (!cell) return nullptr;
  for (int32_t index : *cell) {
    TDiploObject* item = items_[static_cast<size_t>(index)].get();
    // An item of another faction of the same definition, or one the table
    // files wrongly, is reported and passed over: the search still answers
    // for the asked pair.
    if (item->SenderUID != sender.UID || item->DefIndex != option) {
      WriteLog({"TDiploObjectList.FetchDiploObjectUniDir",
                item->SenderUID != sender.UID ? "Erroneous logic (wrong Sender) while checking item"
                                              : "Erroneous logic (wrong item) while checking item",
                OptionName(option), "between", sender.GetFactionName(), "and", receiver.GetFactionName()},
               LogError);
      continue;
    }
    if (item->ReceiverUID == receiver.UID) return item;
  }
  return nullptr;
}

// Returns the size of the whole list, not the number added: with clear off, a list of 3 that gains
// 2 gives 5.
int32_t TDiploObjectList::FetchDiploObjectsUniDir(const TFaction& sender, const TFaction& receiver, bool clear,
                                                  std::vector<TDiploObject*>& list) {
  if (clear) list.clear();
  if (useLookup_) {
    EnsureLookup();
    // Here the items come in ascending order of option, while the scan below gives them in list
    // order.
    AppendFromRow(rowOptions_, sender, list, [&](int32_t option) { return FindInCell(sender, receiver, option); });
    return static_cast<int32_t>(list.size());
  }
  for (const auto& item : items_) {
    const TFaction* itemSender = item->GetSender(true);
    const TFaction* itemReceiver = item->GetReceiver(true);
    // A party that cannot be found ends the search with 0, even if the item belongs to another
    // pair. Items appended before it stay in the list.
    if (!itemSender || !itemReceiver) {
      WriteLog({"TDiploObjectList.FetchDiploObjectsUniDir", "Unable to find one of the faction for ", item->Name},
               LogError);
      return 0;
    }
    if (itemSender->UID == sender.UID && itemReceiver->UID == receiver.UID) list.push_back(item.get());
  }
  return static_cast<int32_t>(list.size());
}

int32_t TDiploObjectList::FetchDiploObjectsBiDir(const TFaction& a, const TFaction& b, bool clear,
                                                 std::vector<TDiploObject*>& list) {
  if (useLookup_) {
    // Both directions of a pair are asked for every pair of factions many
    // times a turn: the table is checked once for the two walks.
    if (clear) list.clear();
    EnsureLookup();
    AppendFromRow(rowOptions_, a, list, [&](int32_t option) { return FindInCell(a, b, option); });
    AppendFromRow(rowOptions_, b, list, [&](int32_t option) { return FindInCell(b, a, option); });
    return static_cast<int32_t>(list.size());
  }
  FetchDiploObjectsUniDir(a, b, clear, list);
  // Clearing again here would throw away the items from a to b that were just collected.
  FetchDiploObjectsUniDir(b, a, false, list);
  return static_cast<int32_t>(list.size());
}

namespace {

// Items without a definition are dropped. The list is cleared only here, so collected must be a
// separate vector.
int32_t KeepWithAttribs(const std::vector<TDiploObject*>& collected, bool clear, std::vector<TDiploObject*>& list,
                        std::string_view attribs) {
  if (clear) list.clear();
  for (TDiploObject* item : collected) {
    const TDiplomacyDef* def = item->GetDef();
    if (def && def->HasAnyAttrib(attribs)) list.push_back(item);
  }
  return static_cast<int32_t>(list.size());
}

}  // namespace

int32_t TDiploObjectList::FetchDiploObjectsWithAttribUniDir(const TFaction& sender, const TFaction& receiver,
                                                            bool clear, std::vector<TDiploObject*>& list,
                                                            std::string_view attribs) {
  // Collecting apart from the caller's list means that items it already holds are kept without
  // being tested for the attributes.
  std::vector<TDiploObject*> collected;
  FetchDiploObjectsUniDir(sender, receiver, true, collected);
  return KeepWithAttribs(collected, clear, list, attribs);
}

int32_t TDiploObjectList::FetchDiploObjectsWithAttribBiDir(const TFaction& a, const TFaction& b, bool clear,
                                                           std::vector<TDiploObject*>& list,
                                                           std::string_view attribs) {
  std::vector<TDiploObject*> collected;
  FetchDiploObjectsBiDir(a, b, true, collected);
  return KeepWithAttribs(collected, clear, list, attribs);
}

// Gathers the items between the faction and each other faction, in both directions. Without a
// look-up it logs, returns 0 and does not clear the list.
int32_t TDiploObjectList::FetchAllDiploObjects(const TFaction& faction, std::vector<TDiploObject*>& list, bool clear) {
  if (!useLookup_) {
    WriteLog({"TDiploObjectList.FetchAllDiploObjects", "This function should only be used if a lookup has been built",
              faction.GetFactionName()},
             LogCritical);
    return 0;
  }
  if (clear) list.clear();
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    const TFaction* other = factions.GetFaction(i);
    if (other == &faction) continue;
    // The list was cleared once above if asked. Clearing here would keep only the last faction's
    // items.
    FetchDiploObjectsBiDir(faction, *other, false, list);
  }
  return static_cast<int32_t>(list.size());
}

int32_t TDiploObjectList::FetchAllDiploObjectsThisAttrib(const TFaction& faction, std::vector<TDiploObject*>& list,
                                                         bool clear, std::string_view attrib) {
  // Checked here as well, so that the log names this search and the filter below does not touch
  // the list.
  if (!useLookup_) {
    WriteLog({"TDiploObjectList.FetchAllDiploObjectsThisAttrib",
              "This function should only be used if a lookup has been built", faction.GetFactionName()},
             LogCritical);
    return 0;
  }
  FetchAllDiploObjects(faction, list, clear);
  // The filter covers the whole list, including items that were there before the call when clear
  // is off. Going from the end means that an erase moves only entries already tested.
  for (size_t i = list.size(); i-- > 0;) {
    const TDiplomacyDef* def = list[i]->GetDef();
    if (!def || !def->HasAttrib(attrib)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return static_cast<int32_t>(list.size());
}

}  // namespace tolk
