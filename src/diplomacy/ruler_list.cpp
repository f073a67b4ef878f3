// A faction's rulers: placing a ruler with his modifier groups, the ratings, the list's text, and the faction's rating getters.
#include "diplomacy/ruler_list.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/fields.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "definitions/rulers.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Keeps the people on a faction's political positions and turns their ratings into the faction's
// own. Placing a ruler copies a definition into a new item, appends it and, for the head of state,
// passes his modifier groups on to the faction. Ratings are summed anew at each request, so no
// total has to be kept in step with the list. An item reaches the game through its Owner, the
// list's Faction and that faction's Sim. Loading builds the items one by one, so a damaged one is
// dropped alone.
constexpr std::string_view RulerItemMarker = "[RISingle]";
constexpr std::string_view RulerAttribMarker = "[RIAttrib]";
constexpr char RulerItemSeparator = '&';
constexpr int32_t RulerItemFieldCount = 7;
constexpr int32_t LowestRulerRating = 1;
constexpr int32_t HighestRulerRating = 9;
constexpr int32_t FirstDiplomacyModeWithRatings = 2;

// Brings a rating into 1..9: 0 becomes 1, 12 becomes 9, 5 stays.
int32_t RulerRating(int32_t value) { return std::clamp(value, LowestRulerRating, HighestRulerRating); }

// The outcome of the parse decides, not the value: a field such as "x" gives the fallback,
// whatever the parser left in value.
int32_t RulerFieldInt(std::string_view field, int32_t fallback) {
  int32_t value = fallback;
  return TryParseInteger(TrimmedView(field), value) ? value : fallback;
}

}  // namespace

// ---- TRulerItem ----

TRulerItem::TRulerItem(TRulerList* owner) : Owner(owner) {}

// The table lookup comes before the first write, so an unknown uid leaves the fields untouched.
// The ratings go through the setters and stay within 1..9 here, whereas UnSerialize stores them
// raw. In the catch line, step tells whether the lookup (10) or the copying (20) failed.
void TRulerItem::AssignRulerDef(int32_t uid) {
  int32_t step = 0;
  try {
    step = 10;
    const TRulerDefList* defs = GameRulerDefs(GetGameSim(false));
    const TRulerDef* def = defs ? defs->Get(uid) : nullptr;
    if (!def) {
      WriteLog({"TRulerItem.AssignRulerDef", "Could not get ruler def from DB, check UID.", uid}, LogError);
      return;
    }
    step = 20;
    UID = def->UID;
    Name = def->Name;
    Kind = def->Kind;
    SetImperialism(def->Imperialism);
    SetAdministration(def->Administration);
    SetDiplomacy(def->Diplomacy);
  } catch (const std::exception& e) {
    WriteLog({"TRulerItem.AssignRulerDef", "Exception caught:", e.what(), "DebugStep", step}, LogError);
  }
}

const TRulerDef* TRulerItem::GetRulerDef() const {
  const TRulerDefList* defs = GameRulerDefs(GetGameSim(false));
  return defs ? defs->Get(UID) : nullptr;
}

void TRulerItem::SetImperialism(int32_t value) { Imperialism = RulerRating(value); }
void TRulerItem::SetDiplomacy(int32_t value) { Diplomacy = RulerRating(value); }
void TRulerItem::SetAdministration(int32_t value) { Administration = RulerRating(value); }

// UID 12, Kind 1, name Ann, ratings 3, 5, 4 and position 0 give
// "[RISingle]12|1|Ann|3|5|4|0[RISingle][RIAttrib][RIAttrib]". The method is not const because an
// empty name is replaced in the item too.
std::string TRulerItem::Serialize() {
  if (Name.empty()) Name = "RI";
  // The name is one field: escaped, a "|" or "&" in it can neither shift the
  // ratings nor split the list.
  std::string text(RulerItemMarker);
  text += IntToText(UID) + "|" + IntToText(Kind) + "|" + EncodeFieldText(Name) + "|" + IntToText(Imperialism) + "|" +
          IntToText(Diplomacy) + "|" + IntToText(Administration) + "|" + IntToText(Position);
  text += RulerItemMarker;
  text += RulerAttribMarker;
  text += RulerAttribMarker;
  return text;
}

bool TRulerItem::UnSerialize(std::string_view text) {
  // The fields end at the last marker, so that a name that holds the marker
  // itself (written before names were escaped) does not cut them short.
  const size_t first = text.find(RulerItemMarker);
  // With a single marker in the text, first and last are the same place; the field list then stays
  // empty and the count check below rejects the text.
  const size_t last = text.rfind(RulerItemMarker);
  std::vector<std::string_view> fields;
  if (first != std::string_view::npos && last > first)
    fields = ExactFields(text.substr(first + RulerItemMarker.size(), last - first - RulerItemMarker.size()), '|');
  // Checked before the first assignment, so a rejected text leaves the item as it was.
  if (static_cast<int32_t>(fields.size()) != RulerItemFieldCount) {
    WriteLog({"TRulerItem.UnSerialize", "Unable to unserialize the item (wrong number of single elements), string: ",
              text},
             LogWarning);
    return false;
  }
  UID = RulerFieldInt(fields[0], 0);
  Kind = RulerFieldInt(fields[1], 0);
  Name = DecodeSaveText(TrimmedView(fields[2]));
  // Written straight to the fields, without the 1..9 bounds: a saved 0 or 12 comes back as it is.
  // The order Imperialism, Diplomacy, Administration must match Serialize.
  Imperialism = RulerFieldInt(fields[3], 0);
  Diplomacy = RulerFieldInt(fields[4], 0);
  Administration = RulerFieldInt(fields[5], 0);
  // An unreadable position must not fall back to 0, which would make the ruler head of state.
  Position = RulerFieldInt(fields[6], -1);
  return true;
}

TGameSim* TRulerItem::GetGameSim(bool silent) const {
  // The list is asked silently, so that a miss logs at most the one line below and not one per
  // level.
  TGameSim* sim = Owner ? Owner->GetGameSim(true) : nullptr;
  // Recoverable: every caller answers "no definition" without a game.
  if (!sim && !silent) WriteLog({"TRuler.GetGameSim", "GameSim not found!"}, LogError);
  return sim;
}

// ---- TRulerList ----

TRulerList::TRulerList(TFaction* faction) : Faction(faction) {}

// Takes ownership and points the item back at this list, since the item finds its game through
// Owner.
int32_t TRulerList::Add(std::unique_ptr<TRulerItem> item) {
  if (!item) return -1;
  item->Owner = this;
  items_.push_back(std::move(item));
  return Count() - 1;
}

// Works in a fixed order: the old holder's groups leave, he is erased, the new item is appended,
// and last the modifiers are added. The returned item belongs to the list and dies with Clear or a
// later replacement.
TRulerItem* TRulerList::PlaceRuler(int32_t defUID, int32_t position, bool replace, bool applyModifiers) {
  if (replace) {
    const auto old = std::find_if(items_.begin(), items_.end(),
                                  [position](const auto& item) { return item->Position == position; });
    if (old != items_.end()) {
      // Looked up while the item still exists, because its UID is the key; the erase below
      // destroys the item.
      const TRulerDef* oldDef = (*old)->GetRulerDef();
      if (Faction) {
        if (position == 0) Faction->FM_RemFactionModifiersFromRuler(oldDef);
        if (oldDef)
          for (const int32_t group : oldDef->FacModAdd) {
            Faction->RemFacModGroup(group, false);
            WriteLog({oldDef->Name, "Removing Faction Modifier Groups from Ruler:", group}, LogReporting, ChannelHost);
          }
      }
      items_.erase(old);
    }
  }

  auto created = std::make_unique<TRulerItem>(this);
  // Taken before the move below empties created. The object itself stays where it is, even when
  // the vector grows.
  TRulerItem* item = created.get();
  // An unknown defUID is logged, yet the item is still placed, with UID -1 and ratings of 0.
  item->AssignRulerDef(defUID);
  Add(std::move(created));
  // Has to be set before the lookup of position 0 below, which then finds at least this item, so
  // head is not null there.
  item->Position = position;

  if (applyModifiers && Faction && position == 0) {
    const TRulerItem* head = GetByPosition(0);
    const TRulerDef* headDef = head->GetRulerDef();
    Faction->FM_AddFactionModifiersFromRuler(headDef, nullptr, false);
    if (headDef) {
      for (const int32_t group : headDef->FacModAdd) {
        Faction->AddFacModGroup(group, false);
        WriteLog({headDef->Name, "Adding Faction Modifier Groups from Ruler:", group}, LogReporting, ChannelHost);
      }
      if (headDef->FacModAdd.Count() > 0)
        WriteLog({headDef->Name, "Added all special FMGs for this ruler"}, LogReporting, ChannelHost);
    }
    Faction->CalcFactionModifiers();
  }
  return item;
}

// The bounds test comes before the cast to size_t, which would turn -1 into a huge index.
TRulerItem* TRulerList::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    // The list may be empty: there is no first item to fall back on.
    WriteLog({"TRulerList.Get", "Index out of range (Index/MaxIndex):", index, Count() - 1}, LogError);
    return nullptr;
  }
  return items_[static_cast<size_t>(index)].get();
}

// With several items on one position, the earliest in the list wins.
TRulerItem* TRulerList::GetByPosition(int32_t position) const {
  for (const auto& item : items_)
    if (item->Position == position) return item.get();
  return nullptr;
}

// Items that got no definition carry UID -1, so a search for -1 finds the first of them.
TRulerItem* TRulerList::FindByUID(int32_t uid) const {
  for (const auto& item : items_)
    if (item->UID == uid) return item.get();
  return nullptr;
}

int32_t TRulerList::SumRating(int32_t TRulerItem::*rating) const {
  if (rulDiplomacyMode < FirstDiplomacyModeWithRatings) return rulerNoChangeValue;
  // The stored ratings are read as written, so the sum is taken in 64 bits.
  int64_t sum = 0;
  for (const auto& item : items_) sum += (*item).*rating;
  const int64_t low = rulerMinValue;
  // std::clamp needs low <= high, and this keeps it so when the two settings cross. With bounds 0
  // and 10, ratings of 3, 5 and 4 sum to 12 and give 10. An empty list sums to 0, which is clamped
  // as well.
  const int64_t high = std::max(rulerMinValue, rulerMaxValue);
  return static_cast<int32_t>(std::clamp(sum, low, high));
}

int32_t TRulerList::SumImperialism() const { return SumRating(&TRulerItem::Imperialism); }
int32_t TRulerList::SumDiplomacy() const { return SumRating(&TRulerItem::Diplomacy); }
int32_t TRulerList::SumAdministration() const { return SumRating(&TRulerItem::Administration); }

std::string TRulerList::Serialize() {
  std::string text;
  for (const auto& item : items_) {
    text += item->Serialize();
    text += RulerItemSeparator;
  }
  return text;
}

// The present items go first, even when the text turns out to be empty or damaged.
bool TRulerList::UnSerialize(std::string_view text) {
  Clear();
  bool all = true;
  for (std::string_view part : ExactFields(text, RulerItemSeparator)) {
    // A blank piece, such as one behind the closing "&", is no damaged item and does not make the
    // result false.
    if (TrimmedView(part).empty()) continue;
    auto item = std::make_unique<TRulerItem>(this);
    if (!item->UnSerialize(part)) {
      // One damaged item costs only itself, not the faction's other rulers.
      WriteLog({"TRulerList.UnSerialize", "Unable to unserialize the Ruler Item. String: ", part, "item skipped"},
               LogError);
      all = false;
      continue;
    }
    Add(std::move(item));
  }
  return all;
}

TGameSim* TRulerList::GetGameSim(bool silent) const {
  TGameSim* sim = Faction ? Faction->Sim : nullptr;
  // Recoverable: every caller answers "no definition" without a game.
  if (!sim && !silent) WriteLog({"TRulerList.GetGameSim", "GameSim not found!"}, LogError);
  return sim;
}

// ---- The faction's ratings ----

int32_t TFaction::GetImperialismRating() const { return Rulers->SumImperialism(); }
// Rulers is used without a test, so the faction must have its list before a rating is asked for.
int32_t TFaction::GetAdministrationRating() const { return Rulers->SumAdministration(); }
int32_t TFaction::GetDiplomacyRating() const { return Rulers->SumDiplomacy(); }

}  // namespace tolk
