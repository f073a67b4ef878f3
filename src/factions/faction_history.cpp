// A faction's history: figures per turn and per year by data UID with their purge, the running battle tables, and the "#FacHis#" text.
#include "factions/faction_history.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/game_links.h"

namespace tolk {

namespace {

// Adds amounts to lists keyed by data UID, one list per turn and one per year, both counted from
// the game's start turn, and keeps four tables of running sums by family or by name.
// SetOverTurnsData grows the arrays, frees what the faction kind no longer keeps and then adds,
// while the getters just read. Serialize writes the four tables first and then, between marks, the
// years ahead of the turns; UnSerialize depends on that order. An entry's place in its array is
// its turn or year, so purging and saving must keep the places of absent entries.
constexpr std::string_view HistoryMark = "#FacHis#";
// The most turns a history holds from the start turn: a turn beyond it (a
// damaged figure) would otherwise make the arrays take all the memory there is.
constexpr int32_t HistoryMaxTurns = 100000;

// The sum is formed in 64 bits, where two 32-bit values can't overflow, then held at the 32-bit
// limits: 2147483647 + 1 stays 2147483647.
int32_t HistorySum(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

// A name key as the tables keep it: "&" would split the history text, the
// history mark would end its part.
std::string HistoryNameKey(std::string_view word) {
  // Storing and looking up both pass through here, so "A&B" is kept as "A/B" and still found by
  // its own spelling. The two spellings therefore share one total.
  std::string key = ReplaceAll(word, HistoryMark, "/FacHis/");
  ReplaceChar(key, '&', '/');
  return key;
}

// With names "Ann 2|Bob 1" and amount 5, "Ann" and "Bob" gain 5 each and the rest of each field is
// ignored. A name listed twice gains the amount twice.
void AddToNames(TMixedDoubleList& table, std::string_view names, int32_t amount) {
  for (const std::string_view field : WordFields(names, '|')) {
    const std::vector<std::string_view> words = WordFields(field, ' ');
    if (words.empty()) continue;
    const std::string key = HistoryNameKey(words.front());
    const int32_t index = table.IndexOfValue(key, false);
    // An existing row gets a new total and keeps the spelling under which it was first stored.
    if (index < 0)
      table.Add(amount, key);
    else
      table.SetKey(index, HistorySum(table.Keys().Get(index), amount));
  }
}

// The name is looked up whole, not cut to its first word as AddToNames does, so the caller passes
// just that word.
int32_t NameTotal(const TMixedDoubleList& table, std::string_view name) {
  const int32_t index = table.IndexOfValue(HistoryNameKey(name), false);
  return index < 0 ? 0 : table.Keys().Get(index);
}

// An absent list and an empty one are both written as "NULL", which holds the place of the entries
// after them. An empty list thus comes back as nullptr.
std::string EntriesText(const std::vector<std::unique_ptr<TDoubleList>>& entries) {
  std::string text;
  for (const auto& entry : entries) {
    text += entry && entry->Count() > 0 ? entry->Serialize() : std::string("NULL");
    text += '&';
  }
  return text;
}

void ReadEntries(std::string_view text, std::vector<std::unique_ptr<TDoubleList>>& entries) {
  for (const std::string_view field : WordFields(text, '&')) {
    // Damaged text can't grow the array past the limit that SetOverTurnsData keeps to.
    if (entries.size() >= static_cast<size_t>(HistoryMaxTurns)) break;
    if (TrimmedView(field) == "NULL") {
      // The absent entry is still appended: skipping it would shift the later entries to earlier
      // turns.
      entries.push_back(nullptr);
      continue;
    }
    auto entry = std::make_unique<TDoubleList>();
    entry->UnSerialize(field, true);
    entries.push_back(std::move(entry));
  }
}

// The range includes last. Entries are reset but not erased, since erasing would move the
// remaining ones to other turns.
void FreeUpTo(std::vector<std::unique_ptr<TDoubleList>>& entries, int64_t last) {
  for (int64_t i = 0; i <= last && i < static_cast<int64_t>(entries.size()); ++i) entries[static_cast<size_t>(i)].reset();
}

}  // namespace

TFactionHistory::TFactionHistory(TFaction* faction) : Faction(faction) {}

int32_t TFactionHistory::StartTurn() const { return GameStartTurn(Faction); }

// Divides a turn's index to give its year slot: with 12 turns per year, index 30 falls in year 2.
// Years run from the start turn.
int32_t TFactionHistory::TurnsPerYear() const { return GameTurnsPerYear(Faction); }

void TFactionHistory::ClearArrays() {
  turnData_.clear();
  yearData_.clear();
}

void TFactionHistory::ClearTurnTotals() {
  FamilyTotals.Clear();
  FamilyTotals2.Clear();
  NameTotals.Clear();
  NameTotals2.Clear();
}

std::string TFactionHistory::Serialize() {
  std::string text;
  text += FamilyTotals.Serialize() + "&";
  text += FamilyTotals2.Serialize() + "&";
  for (TMixedDoubleList* names : {&NameTotals, &NameTotals2}) {
    const std::string part = names->Serialize(true);
    text += (part.empty() ? std::string("NULL") : part) + "&";
  }
  // EnsureCapacity grows both arrays together, so the turn array decides for both whether the
  // marked parts are written.
  if (!turnData_.empty()) {
    text += HistoryMark;
    text += EntriesText(yearData_);
    text += HistoryMark;
    text += EntriesText(turnData_);
    text += HistoryMark;
  }
  return text;
}

bool TFactionHistory::UnSerialize(std::string_view text) {
  // The four tables lie before the first mark, so that nothing of the turn
  // and year parts is ever taken for one of them.
  const size_t firstMark = text.find(HistoryMark);
  // Without a mark, firstMark is npos and the whole text counts as tables.
  const std::string_view tables = text.substr(0, firstMark);
  const std::vector<std::string_view> fields = WordFields(text, '&');
  // The fields are counted over the whole text but read from the part before the mark; a table
  // missing there is read from an empty view. With three fields or fewer the tables keep their
  // present content.
  if (fields.size() > 3) {
    const std::vector<std::string_view> parts = WordFields(tables, '&');
    const auto part = [&parts](size_t i) { return i < parts.size() ? parts[i] : std::string_view(); };
    FamilyTotals.UnSerialize(part(0), true);
    FamilyTotals2.UnSerialize(part(1), true);
    NameTotals.UnSerialize(TrimmedView(part(2)), true);
    NameTotals2.UnSerialize(TrimmedView(part(3)), true);
    // Needed even if no mark follows, or the turns held before the load would stay beside the new
    // tables.
    ClearArrays();
  }
  if (firstMark == std::string_view::npos) return true;
  // Entries read on top of others would stand for the wrong turns.
  ClearArrays();
  const size_t secondMark = text.find(HistoryMark, firstMark + HistoryMark.size());
  // A text cut off before the second mark gives no entries; one cut off before the third gives the
  // years without the turns.
  if (secondMark == std::string_view::npos) return true;
  ReadEntries(text.substr(firstMark + HistoryMark.size(), secondMark - firstMark - HistoryMark.size()), yearData_);
  const size_t thirdMark = text.find(HistoryMark, secondMark + HistoryMark.size());
  if (thirdMark == std::string_view::npos) return true;
  ReadEntries(text.substr(secondMark + HistoryMark.size(), thirdMark - secondMark - HistoryMark.size()), turnData_);
  return true;
}

// A turn out of range is ignored without a word, so callers test the range before indexing. With
// start turn 1, 12 turns per year and turn 31, the index is 30: 31 turn slots and 3 year slots.
void TFactionHistory::EnsureCapacity(int32_t turn) {
  const int64_t index = static_cast<int64_t>(turn) - StartTurn();
  if (index < 0 || index >= HistoryMaxTurns) return;
  if (static_cast<int64_t>(turnData_.size()) <= index) turnData_.resize(static_cast<size_t>(index) + 1);
  const int64_t year = index / TurnsPerYear();
  if (static_cast<int64_t>(yearData_.size()) <= year) yearData_.resize(static_cast<size_t>(year) + 1);
}

void TFactionHistory::PurgeData(int32_t turn, int32_t factionKind) {
  try {
    int32_t keptTurns = 1, keptYears = 10;
    if (factionKind == 0) {
      keptTurns = 120;
      keptYears = 100;
    } else if (factionKind == 1 || factionKind == 2) {
      keptTurns = 24;
      keptYears = 20;
    }
    const int64_t index = static_cast<int64_t>(turn) - StartTurn();
    // For kind 1 and index 30, slots 0 to 6 are freed and 7 to 30 stay, which makes 24 turns. The
    // smallest span is 1, so the slot of the given turn itself survives.
    if (index - keptTurns >= 0) FreeUpTo(turnData_, index - keptTurns);
    const int64_t year = index / TurnsPerYear();
    if (year - keptYears >= 0) FreeUpTo(yearData_, year - keptYears);
  } catch (const std::exception& e) {
    WriteLog({"TFactionHistory.PurgeData", "Exception caught:", e.what(), Faction ? Faction->UID : -1,
              Faction ? Faction->GetFactionName() : std::string()},
             LogError);
  }
}

void TFactionHistory::SetOverTurnsData(int32_t dataUID, int32_t turn, int32_t amount) {
  const auto failed = [&](const std::string& why) {
    WriteLog({"THost.TFactionHistory.SetOverTurnsData", "Exception caught:", why, Faction ? Faction->UID : -1,
              Faction ? Faction->GetFactionName() : std::string(), "DataUID:", dataUID, "Turn:", turn, "Amount:",
              amount},
             LogError, ChannelMain, false, false);
  };
  try {
    const int64_t index = static_cast<int64_t>(turn) - StartTurn();
    // EnsureCapacity would return without growing for such a turn, and the indexing below would
    // run outside the arrays.
    if (index < 0 || index >= HistoryMaxTurns) {
      failed("the turn lies outside the history");
      return;
    }
    EnsureCapacity(turn);
    // Purging comes before the adding and goes by the turn being written. A missing faction counts
    // as kind 0, which has the longest spans.
    PurgeData(turn, Faction ? Faction->GetFactionKind() : 0);
    const auto add = [&](std::unique_ptr<TDoubleList>& entry) {
      // The slot may be new or already purged; either way a list is made at the first amount.
      if (!entry) entry = std::make_unique<TDoubleList>();
      entry->SetValue(dataUID, amount, true, false);
    };
    add(turnData_[static_cast<size_t>(index)]);
    add(yearData_[static_cast<size_t>(index / TurnsPerYear())]);
  } catch (const std::exception& e) {
    failed(e.what());
  }
}

// A purged turn reads 0, just like one that was never written.
int32_t TFactionHistory::GetTurnData(int32_t dataUID, int32_t turn) const {
  const int64_t index = static_cast<int64_t>(turn) - StartTurn();
  if (index < 0 || index >= static_cast<int64_t>(turnData_.size())) return 0;
  const TDoubleList* entry = turnData_[static_cast<size_t>(index)].get();
  return entry ? entry->GetValue(dataUID) : 0;
}

// Any turn of a year gives the same sum. It is built up as amounts are written, not from the turn
// entries, so it outlasts their purge.
int32_t TFactionHistory::GetYearData(int32_t dataUID, int32_t turn) const {
  const int64_t index = static_cast<int64_t>(turn) - StartTurn();
  if (index < 0) return 0;
  const int64_t year = index / TurnsPerYear();
  if (year >= static_cast<int64_t>(yearData_.size())) return 0;
  const TDoubleList* entry = yearData_[static_cast<size_t>(year)].get();
  return entry ? entry->GetValue(dataUID) : 0;
}

void TFactionHistory::AddFamilyTotal(int32_t family, int32_t amount) { FamilyTotals.SetValue(family, amount, true, false); }

void TFactionHistory::AddFamilyTotal2(int32_t family, int32_t amount) {
  FamilyTotals2.SetValue(family, amount, true, false);
}

void TFactionHistory::AddNameTotal(std::string_view names, int32_t amount) { AddToNames(NameTotals, names, amount); }

void TFactionHistory::AddNameTotal2(std::string_view names, int32_t amount) { AddToNames(NameTotals2, names, amount); }

int32_t TFactionHistory::GetFamilyTotal(int32_t family) const { return FamilyTotals.GetValue(family); }

int32_t TFactionHistory::GetNameTotal(std::string_view name) const { return NameTotal(NameTotals, name); }

int32_t TFactionHistory::GetNameTotal2(std::string_view name) const { return NameTotal(NameTotals2, name); }

}  // namespace tolk
