// Doodads: map decorations, their program-wide table of definitions and their placements in a region.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/uid_objects.h"

namespace tolk {

// A picture and the display layer it is drawn on.
class TDoodadDef : public TUIDObject {
 public:
  int32_t Layer = -1;  // -1 when the file gives none
  std::string ImageID = "InvalidBitmap.bmp";
  std::string AltImageID = "InvalidBitmap.bmp";
};

// Every doodad definition of the doodad folder, sorted by UID. UIDs need not
// be consecutive, and records with a bad or repeated UID stay.
class TDoodadDefs {
 public:
  // Loads every doodad file of the folder and its subfolders.
  explicit TDoodadDefs(const std::string& folder);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The definition at a position; nullptr outside the table.
  TDoodadDef* Get(int32_t index) const;
  int32_t Add(std::unique_ptr<TDoodadDef> def);
  // The definition with the UID (a binary search); nullptr, with a line, when none.
  TDoodadDef* Fetch(int32_t uid) const;

 private:
  std::vector<std::unique_ptr<TDoodadDef>> items_;
};

// One placement of a doodad on the map.
class TDoodad {
 public:
  // Binds the definition through the program-wide table.
  TDoodad(int32_t defUID, int32_t x, int32_t y);

  int32_t DefUID = -1;
  int32_t X = 0;
  int32_t Y = 0;
  const TDoodadDef* Def = nullptr;  // not owned; nullptr when the definition is missing
};

// The doodads of one region definition, in the order its file lists them.
class TDoodads {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  int32_t Add(std::unique_ptr<TDoodad> doodad);
  // The doodad at index; nullptr outside the list.
  TDoodad* Get(int32_t index) const;

 private:
  std::vector<std::unique_ptr<TDoodad>> items_;
};

// The program-wide table, built by the main window before the region definitions.
extern std::unique_ptr<TDoodadDefs> DoodadDefs;
// Builds DoodadDefs from DoodadsFolder.
void CreateDoodadDefs();
// Frees DoodadDefs (the main window's close, and tests) and clears DoodadsLeftOut.
void ResetDoodadDefs();
// Set when the program leaves the table out on purpose (the window-less
// host draws nothing): a decoration then binds to no definition without a
// line in the log.
extern bool DoodadsLeftOut;

}  // namespace tolk
