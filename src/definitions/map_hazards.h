// Map hazard definitions: the kinds of random events that strike areas of the map.
#pragma once
#include <cstdint>
#include <string>

#include "core/colours.h"
#include "core/uid_objects.h"

namespace tolk {

// One kind of hazard. UID, Kind and Name are the base fields; the base Text
// stays empty, the key Text fills Description. The loader sets every field.
class TMapAleaDef : public TUIDObject {
 public:
  std::string Description;  // key Text
  TColour Color = 0;
  std::string ImageSmall;
  std::string ImageMedium;
  std::string Attributes;  // attribute tags; "NULL" reads as empty
  int32_t TurnProba = 0;   // percentage chance, rolled each turn, that the hazard is active
  std::string TurnIndexes;  // turn-of-year indexes, each followed by "|"; empty: every turn
  int32_t MinSUTrigger = 0;  // fewest sub-units a region must hold; 0: no minimum
  int32_t RegionProba = 0;   // base percentage chance that a stack is struck
  int32_t RgnProbaChgPerSU = 0;  // hundredths of a point added per sub-unit of the region
  int32_t MinWeather = -1;  // lowest weather code where it acts; -1: no limit
  int32_t MaxWeather = 99;  // highest weather code where it acts; -1: no limit
  std::string Region_Icon;
  std::string Region_Tooltip;  // localized key; "NULL" means none
  int32_t Sound_Over = -1;
  int32_t SoundProba_Over = 0;
  int32_t SoundRare_Over = -1;
  bool Effect_OnlyIfAttrib = false;
  int32_t Effect_CohLossPerc = 0;
  int32_t Effect_HitLossPerc = 0;
  int32_t Effect_SupLossPerc = 0;
  bool Effect_CanKill = false;
  int32_t Effect_MaxOccurs = 9999;  // striking in a region goes on while the struck count is at most this
  int32_t Effect_LockDuration = 0;
  std::string Effect_AreaDesc;  // announced to every faction when longer than 4 characters
  std::string Effect_UnitDesc;
};

// The hazard kinds of a game, numbered 0, 1, 2 ... by UID.
class TMapAleaDefs : public TUIDObjectList {
 public:
  // Loads MapAleasFolder.
  TMapAleaDefs();
  // Loads every "ale" file of the folder and its subfolders.
  void LoadFromFile(const std::string& folder);
  // The hazard kind of that UID; nothing, with a log line, when there is none.
  TMapAleaDef* Get(int32_t index) const;

  std::string Caption;  // "Map Aleas Definitions" once loaded
};

}  // namespace tolk
