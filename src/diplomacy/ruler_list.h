// A faction's rulers: the people on its political positions, the ratings they give it, and the list's saved text.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

class TFaction;
class TGameSim;
class TRulerDef;
class TRulerList;

// One ruler of a faction: an instance of a ruler definition on a position
// (0 head of state, 1 head of government).
class TRulerItem {
 public:
  explicit TRulerItem(TRulerList* owner);

  // Copies UID, Name and Kind of the game's ruler definition of that UID,
  // and its three ratings kept within 1..9. A UID the table lacks is logged
  // and leaves the item as it was.
  void AssignRulerDef(int32_t uid);
  // The game's definition of the item's UID; nullptr, logged, when there is none.
  const TRulerDef* GetRulerDef() const;
  // Each keeps the value within 1..9.
  void SetImperialism(int32_t value);
  void SetDiplomacy(int32_t value);
  void SetAdministration(int32_t value);

  // "[RISingle]" UID|Kind|Name|Imperialism|Diplomacy|Administration|Position
  // "[RISingle][RIAttrib][RIAttrib]". An empty name is written (and kept)
  // as "RI"; the name is escaped, so that one holding a separator reads
  // back whole.
  std::string Serialize();
  // Reads the text between the first and the last "[RISingle]": exactly 7
  // fields, the ratings as stored, a Position that is no integer -1 and
  // other numbers that are not integers 0. False, with a warning, otherwise.
  bool UnSerialize(std::string_view text);
  // The game root through the owning list; unless silent, a miss is logged.
  TGameSim* GetGameSim(bool silent) const;

  int32_t UID = -1;
  int32_t Kind = -1;
  std::string Name;
  int32_t Imperialism = 0;
  int32_t Diplomacy = 0;
  int32_t Administration = 0;
  int32_t Position = -1;
  TRulerList* Owner;  // not owned
};

// The rulers of one faction, in the order they were placed or read.
class TRulerList {
 public:
  explicit TRulerList(TFaction* faction);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Appends the item; returns its index (-1 for nothing).
  int32_t Add(std::unique_ptr<TRulerItem> item);
  void Clear() { items_.clear(); }
  // Puts a new ruler of the definition on the position and returns it. With
  // replace, the first ruler on that position leaves first, taking his own
  // groups with him (and, on position 0, his attribute groups). With
  // applyModifiers, on position 0 the head of state's attribute groups and
  // his own groups are added and the faction's table is rebuilt once.
  TRulerItem* PlaceRuler(int32_t defUID, int32_t position, bool replace, bool applyModifiers);
  // The item at index; nullptr, with an error line, outside the list.
  TRulerItem* Get(int32_t index) const;
  // The first item on the position, or of the definition; nullptr when none.
  TRulerItem* GetByPosition(int32_t position) const;
  TRulerItem* FindByUID(int32_t uid) const;
  bool HasRuler(int32_t uid) const { return FindByUID(uid) != nullptr; }
  // Below diplomacy mode 2 every rating is rulerNoChangeValue; from mode 2 on
  // the ratings of all items, summed and kept within rulerMinValue ..
  // max(rulerMinValue, rulerMaxValue).
  int32_t SumImperialism() const;
  int32_t SumDiplomacy() const;
  int32_t SumAdministration() const;
  // Each item's text followed by "&"; the empty list gives "".
  std::string Serialize();
  // Rebuilds the list from its text. An item that cannot be read is left
  // out with an error line and the others are kept; false when one was.
  bool UnSerialize(std::string_view text);
  // The owning faction's game root; unless silent, a miss is logged.
  TGameSim* GetGameSim(bool silent) const;

  TFaction* Faction;  // the owner; not owned
  std::string Caption = "Faction Ruler Items";

 private:
  int32_t SumRating(int32_t TRulerItem::*rating) const;
  std::vector<std::unique_ptr<TRulerItem>> items_;
};

}  // namespace tolk
