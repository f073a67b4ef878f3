// Unit definitions: the kinds of unit a faction can raise, their program-wide table and its text cache.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/keyed_lists.h"
#include "core/uid_objects.h"

namespace tolk {

class TModel;
struct TAssetsRec;

// The values the file reader collects for one definition before it is built.
struct TUnitDefStruc {
  int32_t UID = -1;
  std::string SymbolID, Bitmap, Name, ShortName, Text;
  int32_t ForcePool = -1, AutoRaise = -1, Area = -1, AltArea = -1, HomeArea = -1;
  std::string NationTag, OverrideTag;
  TColour Color = 0xFFFFFFFFu;
  std::string ArmyNames;
  int32_t CmdCost = 1, Pillage = 0, TechAutoUpg = -1, TrainAutoUpg = -1, RaiseRule = 0, BuildWeight = 0;
  bool DoubleLength = false;
  std::string PoolGeneration;
  int32_t TechUpgAlt = -1;
  std::string Attributes, BuildAttributes;
  int32_t AIColAffinity = 100;
};

// A kind of unit: its names and pictures, where and for whom it is raised,
// its upgrades, and the models (or model families) its elements are made of.
// Read-only once loaded, but for the picture suffix, found on first use.
// The description is the base record's Text.
class TUnitDef : public TUIDObject {
 public:
  // UID -1, Name "InvalidString", the other fields as a file without keys gives them.
  TUnitDef();
  // Every field of the record; when only one of Area and AltArea is -1, it
  // takes the other's value. Reserved1 is -1. The lists stay empty.
  static std::unique_ptr<TUnitDef> CreateFromStruc(const TUnitDefStruc& rec);

  mutable std::string PictureSuffix;  // empty until GetPictureSuffix finds one
  std::string Bitmap;
  std::string ShortName;
  std::string SymbolID;
  int32_t Reserved1 = -1;        // no key fills it; carried by the cache
  TDoubleList ModelTypes;        // model UID -> elements, in file order; a model may come twice
  TDoubleList FamilyTypes;       // family code -> elements
  TMixedDoubleList CustomNames;  // key -> name; key -1 = for any
  int32_t ForcePool = -1;
  int32_t AutoRaise = -1;
  int32_t Area = -1;     // area where the unit is raised; -1 none
  int32_t AltArea = -1;  // alternative area; -1 none
  int32_t HomeArea = -1;
  std::string NationTag;
  std::string OverrideTag;
  TColour Color = 0xFFFFFFFFu;
  std::string ArmyNames;
  int32_t CmdCost = 1;
  int32_t Pillage = 0;
  int32_t TechAutoUpg = -1;   // definition of the technology upgrade; -1 none
  int32_t TrainAutoUpg = -1;  // definition of the training upgrade; -1 none
  int32_t RaiseRule = 0;
  int32_t BuildWeight = 0;
  bool DoubleLength = false;  // the unit takes two slots
  std::string PoolGeneration;
  int32_t TechUpgAlt = -1;
  std::string Attributes;  // tags, found by substring
  std::string BuildAttributes;
  int32_t AIColAffinity = 100;

  // The model of the first / second ModelTypes entry (the first when there
  // is one entry); nothing, with a line, without entries.
  const TModel* GetFirstModel() const;
  const TModel* GetSecondModel() const;
  // The first model's Kind and Domain; land for a definition without model.
  int32_t GetKind() const;
  int32_t GetDomain() const;
  // Sums of the numbers of all ModelTypes, all FamilyTypes, or one family's.
  int32_t GetElementCount() const;
  int32_t GetFamilyTotal() const;
  int32_t GetFamilyCount(int32_t family) const;
  bool HasModel(int32_t modelUID) const { return ModelTypes.HasKey(modelUID); }
  bool HasFamily(int32_t family) const { return FamilyTypes.HasKey(family); }
  // n minus the number of the model's first entry; n when it has none.
  int32_t SubtractModelCount(int32_t modelUID, int32_t n) const;
  bool HasNonSupportModel() const;
  bool IsSupportOnly() const { return !HasNonSupportModel(); }
  // Case-sensitive substring test of Attributes; an empty tag is never found.
  bool HasAttribute(const std::string& tag) const;
  // Sum over the entries of Round(number x the model's power).
  int32_t GetPowerValue() const;
  // cost := the models' costs times their numbers; its money then grows by
  // percent. Returns that money.
  int32_t GetCost(int32_t percent, TAssetsRec& cost) const;
  const std::string& GetPictureSuffix() const;
  std::string GetUnitBitmap() const;   // "Unit" + suffix
  std::string GetStackBitmap() const;  // "Army" or "Fleet" + suffix
  // The class the unit is counted under among the game actors; -1 for none.
  int32_t GetGameActorClass() const;
  // One "key|number" pair; a bad text is logged and adds nothing.
  void AddModelType(const std::string& text);
  void AddFamilyType(const std::string& text);
};

// Every unit definition, sorted by UID; a definition's UID is its position.
class TListUnitDefs : public TUIDObjectList {
 public:
  // An empty table.
  TListUnitDefs() = default;
  // Loads the folder (LoadFromFile).
  explicit TListUnitDefs(const std::string& folder);

  // From Units.Cached when the cache is on and the file exists, else from
  // every ".uni" file of the folder and its subfolders (then the cache is
  // written when it is on).
  void LoadFromFile(const std::string& folder);
  int32_t Add(std::unique_ptr<TUnitDef> def) {
    singleModelDefsIndexedAt_ = -1;
    return TUIDObjectList::Add(std::move(def));
  }
  // The definition of that UID; nothing, with a line, when there is none.
  TUnitDef* Get(int32_t uid) const;
  // False, with a critical line per entry, when a position holds another UID.
  bool CheckDatas() const;
  // From the last definition back, the first made of exactly one entry of that model.
  TUnitDef* FindSingleModelDef(int32_t modelUID) const;
  // How many entries of list (keys: definition UIDs), from start on, fit in
  // slots, a double-length definition taking two.
  int32_t CountFittingUnits(const TDoubleList& list, int32_t start, int32_t slots) const;
  // The cache lines, one per definition in table order.
  void Serialize(std::vector<std::string>& lines) const;
  // Clears the table, then one definition per non-empty line, sorted by UID.
  void Unserialize(const std::vector<std::string>& lines);

 private:
  void LoadFromCache(const std::string& folder, const std::string& cacheFile);
  void LoadFromFolder(const std::string& folder, const std::string& cacheFile);
  // Checks the sorted table; a failed check asks the program to end. The
  // result of the check.
  bool CheckLoaded() const;
  // Builds the index FindSingleModelDef answers from.
  void IndexSingleModelDefs() const;

  // Every refresh of a stack asks FindSingleModelDef for each unit of a single leader: the answers are indexed by
  // model UID, the position of the definition found or -1 (none). A definition's entries are read before it joins
  // the table, and only reading the table (or adding to it) changes which definitions it holds where: those forget
  // the index, and a table whose size changed since it was indexed is indexed again.
  mutable std::vector<int32_t> singleModelDefAt_;
  mutable int32_t singleModelDefsIndexedAt_ = -1;  // the table's size when indexed; -1: not indexed
};

// The program-wide table, built when the game object is created.
extern std::unique_ptr<TListUnitDefs> UnitDefs;
// Builds UnitDefs from UnitsFolder; the models must be loaded first.
void CreateUnitDefs();
// Frees UnitDefs (for tests).
void ResetUnitDefs();

}  // namespace tolk
