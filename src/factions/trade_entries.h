// Trade entries: one merchandise offered, requested or produced in a trade area (TEcoResourceInfos), and the owning lists of them (TEcoResources) with their "|"/"&" text form.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"

namespace tolk {

class TArea;
class TFaction;

// One entry: a quantity of a merchandise at a unit price, in a trade area,
// owned by a faction. The area and the owner are kept by UID and looked up
// when used, so that an entry never reaches a freed faction.
class TEcoResourceInfos {
 public:
  std::string Name;         // merchandise name, filled by GetName
  int32_t Price = 0;        // unit price before markup
  int32_t TurnsLeft = 9999; // 9999: a standing entry
  int32_t Merchandise = -1;
  int32_t Quantity = 0;
  int32_t AreaUID = -1;     // the trade area's area UID, -1 none
  int32_t OwnerUID = -1;    // the owning faction, -1 none
  int32_t Interest = 0;     // a purchase entry's priority, set before allocation
  bool Markup = false;      // the unit price is 125 percent of the price

  TEcoResourceInfos() = default;
  // A copy of the entry: merchandise, quantity, area, owner, interest, markup,
  // turns left and the price.
  static std::unique_ptr<TEcoResourceInfos> CreateCopy(const TEcoResourceInfos& source);
  void Assign(const TEcoResourceInfos& source);
  // The price, or with Markup max(1, round(125 % of the price)).
  int32_t GetUnitPrice() const;
  void SetTurnsLeft(int32_t turns) { TurnsLeft = turns; }
  // The merchandise's name, looked up once.
  const std::string& GetName();
  // The area of AreaUID in the program-wide area table; nullptr for none.
  TArea* GetArea() const;
  // The owning faction in the game's faction list; nullptr for none.
  TFaction* GetOwner() const;
  // Ten "|"-separated fields (see TEcoResources).
  std::string Serialize() const;
  // Reads the fields of Serialize; a missing or bad field takes its default.
  void UnSerialize(std::string_view text);
};

// An owning list of entries, in list order. Text form: each entry's ten
// fields, each entry followed by "&"; an empty list is an empty text.
class TEcoResources {
 public:
  std::string Caption = "Eco Resources List";

  TEcoResources() = default;
  TEcoResources(const TEcoResources&) = delete;
  TEcoResources& operator=(const TEcoResources&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Appends; returns the index.
  int32_t Add(std::unique_ptr<TEcoResourceInfos> entry);
  // The entry at index; nullptr, with an error line, outside the list.
  TEcoResourceInfos* Get(int32_t index) const;
  // Frees the entry at index; nothing happens outside the list.
  void Delete(int32_t index);
  // Frees the entry when it is in the list.
  void Remove(const TEcoResourceInfos* entry);
  void Clear() { items_.clear(); }
  // The first entry of the merchandise, of the area and of the owner (-1:
  // any area, any owner); nullptr when none.
  TEcoResourceInfos* Find(int32_t merchandise, int32_t areaUID, int32_t ownerUID) const;
  // Each entry of other: without noMerge, added to the quantity of an entry
  // of the same merchandise; otherwise (or when none) a copy appended.
  void AddFrom(const TEcoResources& other, bool noMerge);
  std::string Serialize() const;
  // Clears, then reads a text of Serialize; a trimmed text beginning with
  // "NULL" is an empty list.
  void UnSerialize(std::string_view text);

  // Writes the values to the host log at the level when Verbosity_Econ is
  // on (or force is set).
  static void EcoLog(std::initializer_list<LogValue> values, bool force, int32_t level);

  std::vector<std::unique_ptr<TEcoResourceInfos>>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::unique_ptr<TEcoResourceInfos>>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<TEcoResourceInfos>> items_;
};

// The lowest unit price among the entries of the merchandise; 2147483647 when none.
int32_t MinUnitPrice(int32_t merchandise, const TEcoResources& entries);
// The quantity of the last entry of the area and merchandise; 0 when none.
int32_t GetEntryQuantity(const TEcoResources& entries, int32_t areaUID, int32_t merchandise);

}  // namespace tolk
