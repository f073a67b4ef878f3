// Faction attribute definitions, and the overrides that impose an attribute value over a ruler's.
#pragma once
#include <cstdint>
#include <string>

#include "core/int_lists.h"
#include "core/uid_objects.h"

namespace tolk {

class TGameSim;

// One value of one political attribute: the pair (Kind, SubType). Kind is
// one of the twelve attribute codes 10, 20, ... 120 (120 is the faction's
// class: 0 major, 1 minor, 2 unstable, 3 tribal). UID, Kind, Name and Text
// are the base fields; a new record has every field zero or empty.
class TFacAttribDef : public TUIDObject {
 public:
  int32_t SubType = 0;  // the attribute value this definition describes
  std::string ImageSmall;
  std::string ImageMedium;
  std::string ImageLarge;
  int32_t ElectionRuler = 0;    // on a government type: above 0 when the head of state is elected
  int32_t ElectionCabinet = 0;  // on a government type: above 0 when the cabinet is elected
  TIntList Modifiers;           // faction modifier groups a faction with this value receives, in key order
};

// The attribute values of a game, numbered 0, 1, 2 ... by UID.
class TFacAttribDefs : public TUIDObjectList {
 public:
  // Loads FacAttribsFolder.
  explicit TFacAttribDefs(TGameSim* owner);
  // Reads every "att" file of the folder and its subfolders.
  void LoadFromFile(const std::string& folder);
  // The definition of that UID; nothing, with a log line, when there is none.
  TFacAttribDef* Get(int32_t index) const;
  // The definition of that value of that kind with the lowest UID; nothing
  // when the data defines none (a ruler's -1 finds one only if the data
  // defines SubType -1).
  TFacAttribDef* FindByKind(int32_t kind, int32_t subType) const;

  TGameSim* Owner = nullptr;  // not owned
  std::string Caption;        // "Faction Attributes Definitions" once loaded
};

// One attribute value that a script can impose on a faction. It replaces the
// head ruler's value only when its Priority is above his Administration
// rating (1..9): 10 always wins, 1 or less never does. UID, Kind, Name and
// Text are the base fields; a new record has every field zero or empty.
class TFacAttribsOverride : public TUIDObject {
 public:
  int32_t Value = 0;     // the SubType of Kind it imposes
  int32_t Priority = 0;  // at most 10
};

// The attribute overrides of a game, numbered 0, 1, 2 ... by UID.
class TFacAttribsOverrides : public TUIDObjectList {
 public:
  // Loads FacAttOverrideFolder.
  explicit TFacAttribsOverrides(TGameSim* owner);
  // Reads every "fao" file of the folder and its subfolders.
  void LoadFromFile(const std::string& folder);
  // The override of that UID; nothing, with a log line, when there is none.
  TFacAttribsOverride* Get(int32_t index) const;
  // Of a faction's active overrides (UIDs, in the faction's order), the last
  // one of that kind, when its Priority is above the head ruler's
  // Administration rating; nothing when there is none, or when that last one
  // is too weak (the ruler's own value then stands). A UID the table lacks is
  // logged and passed over.
  TFacAttribsOverride* FindApplying(int32_t kind, int32_t administration, const TIntList& activeUIDs) const;

  TGameSim* Owner = nullptr;  // not owned
  std::string Caption;        // "Faction Attributes Override Definitions" once loaded
};

}  // namespace tolk
