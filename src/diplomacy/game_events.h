// Turn messages: the message record, its construction record, its {Event} block, the faction's list of them, and their texts.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolk {

class BlockLines;
class TBlockWriter;
using TextLines = std::vector<std::string>;

// The construction record of a message. The value fields are listed here as
// Value1 .. Value4, Importance, SoundIndex; the message keeps them (and
// writes them) in another order, so the constructor copies them by name.
struct TGameEventStruc {
  int32_t UID = -1;
  int32_t SubType = 0;
  int32_t EventType = -1;
  int32_t RegionUID = -1;
  int32_t Value5 = -1;
  int32_t OwnerUID = -1;
  int32_t OtherFactionUID = -1;
  int32_t Turn = 0;
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  int32_t Value3 = 0;
  int32_t Value4 = 0;
  int32_t Importance = 1;
  int32_t SoundIndex = -1;
  std::string Title, Text, Name1, Name2, Name3, SpareText1, SpareText2, SpareText3, Param1, Param2, Param3, Param4;
};

// Gives the record its defaults (those of a fresh record).
void InitGameEventStruc(TGameEventStruc& record);

// One turn message: numbers, UIDs and names, never a finished sentence; its
// text is built from the localized template of its kind whenever it is shown.
class TGameEvent {
 public:
  // Every field 0 or empty.
  TGameEvent() = default;
  explicit TGameEvent(const TGameEventStruc& record);
  // A message read from an {Event} block; an unreadable block still gives a
  // message (with the fields it could not read at 0 or empty).
  explicit TGameEvent(const BlockLines& lines);

  // Appends the 35 lines of the {Event} block.
  bool Serialize(TextLines& lines) const;
  bool Serialize(TBlockWriter& writer) const;
  // Reads one {Event} block of exactly 35 lines (trimmed); false, with a log
  // line, when its size or tags are wrong.
  bool UnSerialize(const BlockLines& lines);

  // The reinforcement list of a kind-28 message: one item per region entry
  // (the region UID) followed by its units ("UnitDefUID&Name"), with empty
  // items after them. Answers the number of units listed.
  int32_t GetRenforcementList(std::vector<std::string>& items) const;
  // The region's map point; -1 without a region.
  int32_t GetMapX() const;
  int32_t GetMapY() const;
  // "InvalidString" when the region is not one of the map.
  std::string GetRegionName() const;
  // The name of the owner's main structure in the region (not a harbour),
  // else the region's name.
  std::string GetPlaceName() const;
  // The display names of the factions of OtherFactionUID and Value2.
  std::string GetOtherFactionName() const;
  std::string GetSecondFactionName() const;

  // The fields in the order of the block's lines.
  int32_t UID = 0;
  int32_t SubType = 0;    // 1: the message carries its own title key and texts
  int32_t EventType = 0;  // the message kind
  int32_t RegionUID = 0;
  int32_t Value5 = 0;
  int32_t OwnerUID = 0;   // the faction whose list it was posted into
  int32_t OtherFactionUID = 0;
  int32_t Turn = 0;
  int32_t Value4 = 0;
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  int32_t Importance = 0;  // 2: highlighted, and it opens its own window
  int32_t SoundIndex = 0;
  int32_t Value3 = 0;
  int32_t Spare = 0;
  std::string Title, Text, Name1, Name2, Name3, SpareText1, SpareText2, SpareText3, Param1, Param2, Param3, Param4;
  std::string Attachment;  // a battle summary, an air battle report or a copy of Title
  std::string SpareText4, SpareText5, SpareText6, SpareText7, SpareText8;
  // Not saved: the line as the messages window first drew it, and its font.
  std::string DisplayText;
  std::string DisplayFont;
};

// The one-line text of a message in the player's language: its kind's
// template filled with its values. Empty for a kind that has none.
std::string GetEventText(const TGameEvent& event);

// The display category (0 to 7) of each message kind 0 .. 229.
constexpr int32_t EventKindCount = 230;
extern const std::array<int32_t, EventKindCount> EventCategories;
// The category of a kind; 0 outside the table.
int32_t GetEventCategory(int32_t eventType);

// A faction's turn messages, in posting order; owns them.
class TGameEvents {
 public:
  explicit TGameEvents(int32_t ownerUID);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Appends; returns the index.
  int32_t AddEvent(std::unique_ptr<TGameEvent> event);
  // The message at index; nullptr outside the list.
  TGameEvent* GetEvent(int32_t index) const;
  // Takes the last message out and puts it back at min(index, Count - 1)
  // (counted without it); a negative position appends it again.
  void MoveLastEventTo(int32_t index);
  void Clear() { items_.clear(); }

  // ---- Generic text messages (kinds 191 to 198, one per category) ----
  // A message whose text is the template of title filled with the four
  // texts; a category outside 1..7 counts as 0. Returns the message.
  TGameEvent* AddTextEvent(const std::string& title, int32_t regionUID, int32_t category, const std::string& param1,
                           const std::string& param2, const std::string& param3, const std::string& param4);
  // The same message in the list of every faction of the game.
  static void AddTextEventToAll(const std::string& title, int32_t regionUID, int32_t category,
                                const std::string& param1, const std::string& param2, const std::string& param3,
                                const std::string& param4);
  // The same for every faction of the game other than the two UIDs (-1 for
  // none); with first, each new message goes to the front of its list.
  static void AddTextEventToOthers(const std::string& title, int32_t regionUID, int32_t category, int32_t exceptAUID,
                                   int32_t exceptBUID, const std::string& param1, const std::string& param2,
                                   const std::string& param3, const std::string& param4, bool first);

  // Stamped as OwnerUID on every message the list's posters build.
  int32_t OwnerUID;

 private:
  std::vector<std::unique_ptr<TGameEvent>> items_;
};

}  // namespace tolk
