// Faction modifier definitions: the groups of rule adjustments that rulers, attributes, research and scripts grant.
#pragma once
#include <cstdint>
#include <string>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/uid_objects.h"

namespace tolk {

class TGameSim;
class TMerchandises;

// The shape of a faction's faction-modifier table: one row per modifier and
// one slot per scope code in each row. Slot 199 is the unscoped slot. A
// loaded group holds only rows and scope codes inside these bounds.
constexpr int32_t FacModRowCount = 226;        // rows 0..225; row 0 catches unconverted aliases
constexpr int32_t FacModScopeSlotCount = 201;  // slots 0..200
constexpr int32_t FacModNoScopeSlot = 199;

// One group of modifiers, granted and withdrawn as a whole. UID, Kind, Name
// and Text are the base fields. Kind says what the scope codes denote: 0
// unit families, 1 structure families, 2 merchandise UIDs; -1 when the file
// has no Kind key. A new record has every field zero or empty.
class TFactionMod : public TUIDObject {
 public:
  // The localized description of the group's effects, one line per entry,
  // each closed by "§". Merchandise scope codes are named from merchandises
  // (the game's table); without it, or for a UID it lacks, a code reads as
  // strUnknown.
  std::string GetEffectText(const TMerchandises* merchandises) const;

  std::string ImageSmall;
  std::string ImageMedium;
  std::string Attributes;  // stored as read
  // Scope codes (unit families, structure families or merchandise UIDs, by
  // Kind), the set codes expanded. Empty: the values go to every slot.
  TIntList Scope;
  TDoubleList Entries;  // (row, value) pairs in key order; a row may occur more than once
};

// The modifier groups of a game, numbered 0, 1, 2 ... by UID.
class TFactionMods : public TUIDObjectList {
 public:
  // Loads FacModsFolder. The table keeps no owner; a missing one is reported
  // and the table loads all the same.
  explicit TFactionMods(TGameSim* owner);
  // Reads every "fmd" file of the folder and its subfolders.
  void LoadFromFile(const std::string& folder);
  // The group of that UID; nothing, with a log line, when there is none.
  TFactionMod* Get(int32_t index) const;

  std::string Caption;  // "Faction modifiers Definitions" once loaded
};

}  // namespace tolk
