// Ethnic groups and religions of the population: two twin definition tables.
#pragma once
#include <cstdint>
#include <string>

#include "core/colours.h"
#include "core/uid_objects.h"

namespace tolk {

// What an ethnic group and a religion both hold. Fields whose key is missing
// stay 0 or empty; a missing colour is a fully transparent black.
class TPopulationGroupDef : public TUIDObject {
 public:
  std::string Description;  // key Text (the base's Text stays empty)
  TColour Color = 0;
  std::string ImageSmall;
  std::string ImageMedium;
  std::string Attributes;  // marks read by the population rules
};

class TEthnic : public TPopulationGroupDef {};
class TReligion : public TPopulationGroupDef {};

// The ethnic groups of a game, numbered 0, 1, 2 ... by UID.
class TEthnics : public TUIDObjectList {
 public:
  // Loads EthnicsFolder.
  TEthnics();
  // Loads every "eth" file of the folder and its subfolders.
  void LoadFromFile(const std::string& folder);
  // The group of that UID; nothing, with a log line, when there is none.
  TEthnic* Get(int32_t index) const;

  std::string Caption;  // "Ethnics Definitions" once loaded
};

// The religions of a game, numbered 0, 1, 2 ... by UID.
class TReligions : public TUIDObjectList {
 public:
  // Loads ReligionsFolder.
  TReligions();
  // Loads every "rel" file of the folder and its subfolders.
  void LoadFromFile(const std::string& folder);
  // The religion of that UID; nothing, with a log line, when there is none.
  TReligion* Get(int32_t index) const;

  std::string Caption;  // "Religions Definitions" once loaded
};

}  // namespace tolk
