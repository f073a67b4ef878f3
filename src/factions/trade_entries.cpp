// Trade entries and their lists: copies, unit prices with markup, look-ups and the "|"/"&" text form kept in the faction block.
#include "factions/trade_entries.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "core/fields.h"
#include "core/percentages.h"
#include "core/strings.h"
#include "definitions/merchandise.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "map/areas.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t EntryFieldCount = 10;

}  // namespace

// ---- One entry ----

std::unique_ptr<TEcoResourceInfos> TEcoResourceInfos::CreateCopy(const TEcoResourceInfos& source) {
  auto copy = std::make_unique<TEcoResourceInfos>();
  copy->Assign(source);
  return copy;
}

void TEcoResourceInfos::Assign(const TEcoResourceInfos& source) {
  Merchandise = source.Merchandise;
  Quantity = source.Quantity;
  AreaUID = source.AreaUID;
  OwnerUID = source.OwnerUID;
  Interest = source.Interest;
  Markup = source.Markup;
  TurnsLeft = source.TurnsLeft;
  // The base price is copied as it is: taking the marked-up unit price as the
  // copy's price would raise it by another quarter at every copy.
  Price = source.Price;
  Name = source.Name;
}

int32_t TEcoResourceInfos::GetUnitPrice() const {
  if (!Markup) return Price;
  return std::max(1, RoundToInt32(static_cast<double>(Price) * 125.0 / 100.0));
}

const std::string& TEcoResourceInfos::GetName() {
  if (Name.empty()) {
    const TMerchandises* merchandises = GameMerchandises();
    if (merchandises && Merchandise >= 0 && Merchandise < merchandises->Count())
      if (const TMerchandise* def = merchandises->Get(Merchandise)) Name = def->Name;
  }
  return Name;
}

TArea* TEcoResourceInfos::GetArea() const {
  if (AreaUID < 0 || !Areas || AreaUID >= Areas->Count()) return nullptr;
  return Areas->Get(AreaUID);
}

TFaction* TEcoResourceInfos::GetOwner() const {
  if (OwnerUID < 0) return nullptr;
  return GameFactions().GetFactionByUID(OwnerUID, false);
}

std::string TEcoResourceInfos::Serialize() const {
  // Field 5 holds the base price with the markup flag beside it, so that an
  // entry read back keeps its price and is not marked up a second time.
  std::string text;
  text += IntToText(Merchandise) + "|";
  text += IntToText(Quantity) + "|";
  text += IntToText(AreaUID) + "|";
  text += IntToText(OwnerUID) + "|";
  text += IntToText(Price) + "|";
  text += std::string(Markup ? "1" : "0") + "|";
  text += IntToText(TurnsLeft) + "|";
  text += "PH1|PH2|PH3";
  return text;
}

void TEcoResourceInfos::UnSerialize(std::string_view text) {
  Merchandise = GetIntField(text, 1, '|', true, -1);
  Quantity = GetIntField(text, 2, '|', true, 0);
  AreaUID = GetIntField(text, 3, '|', true, -1);
  OwnerUID = GetIntField(text, 4, '|', true, -1);
  Price = GetIntField(text, 5, '|', true, 0);
  Markup = GetIntField(text, 6, '|', true, 0) == 1;
  TurnsLeft = GetIntField(text, 7, '|', true, 0);
  Name.clear();
  Interest = 0;
}

// ---- The list ----

int32_t TEcoResources::Add(std::unique_ptr<TEcoResourceInfos> entry) {
  if (!entry) return -1;
  items_.push_back(std::move(entry));
  return Count() - 1;
}

TEcoResourceInfos* TEcoResources::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    // Handing out the first entry in place of a missing one would change an
    // entry the caller never asked for, and there is none in an empty list.
    WriteLog({"TEcoResources.Get", "EcoResources Index out of range (Index/MaxIndex):", index, Count() - 1},
             LogError);
    return nullptr;
  }
  return items_[static_cast<size_t>(index)].get();
}

void TEcoResources::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
}

void TEcoResources::Remove(const TEcoResourceInfos* entry) {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [entry](const auto& item) { return item.get() == entry; });
  if (found != items_.end()) items_.erase(found);
}

TEcoResourceInfos* TEcoResources::Find(int32_t merchandise, int32_t areaUID, int32_t ownerUID) const {
  for (const auto& entry : items_) {
    if (entry->Merchandise != merchandise) continue;
    if (areaUID != -1 && entry->AreaUID != areaUID) continue;
    if (ownerUID != -1 && entry->OwnerUID != ownerUID) continue;
    return entry.get();
  }
  return nullptr;
}

void TEcoResources::AddFrom(const TEcoResources& other, bool noMerge) {
  for (const auto& entry : other.items_) {
    TEcoResourceInfos* same = noMerge ? nullptr : Find(entry->Merchandise, -1, -1);
    if (same) {
      // Summed in 64 bits: two lists near the limit stay at the limit.
      same->Quantity = static_cast<int32_t>(std::clamp<int64_t>(
          static_cast<int64_t>(same->Quantity) + entry->Quantity, std::numeric_limits<int32_t>::min(),
          std::numeric_limits<int32_t>::max()));
    } else {
      Add(TEcoResourceInfos::CreateCopy(*entry));
    }
  }
}

std::string TEcoResources::Serialize() const {
  std::string text;
  for (const auto& entry : items_) text += entry->Serialize() + "&";
  return text;
}

void TEcoResources::UnSerialize(std::string_view text) {
  Clear();
  const std::string_view trimmed = TrimmedView(text);
  if (trimmed.starts_with("NULL")) return;
  for (std::string_view piece : ExactFields(trimmed, '&')) {
    // Every entry is followed by "&": the empty piece after the last one is no entry.
    if (TrimmedView(piece).empty()) continue;
    auto entry = std::make_unique<TEcoResourceInfos>();
    entry->UnSerialize(piece);
    Add(std::move(entry));
  }
}

void TEcoResources::EcoLog(std::initializer_list<LogValue> values, bool force, int32_t level) {
  if (!Verbosity_Econ) return;
  WriteLog(std::span<const LogValue>(values.begin(), values.size()), level, ChannelHost, force);
}

// ---- Free functions ----

int32_t MinUnitPrice(int32_t merchandise, const TEcoResources& entries) {
  int32_t lowest = std::numeric_limits<int32_t>::max();
  for (const auto& entry : entries)
    if (entry->Merchandise == merchandise) lowest = std::min(lowest, entry->GetUnitPrice());
  return lowest;
}

int32_t GetEntryQuantity(const TEcoResources& entries, int32_t areaUID, int32_t merchandise) {
  int32_t quantity = 0;
  for (const auto& entry : entries)
    if (entry->AreaUID == areaUID && entry->Merchandise == merchandise) quantity = entry->Quantity;
  return quantity;
}

}  // namespace tolk
