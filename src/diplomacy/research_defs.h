// The research definitions: every invention and technology a mod offers, one per res file, read-only once loaded.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/uid_objects.h"

namespace tolk {

class TGameSim;

// A modifier that depends on how many other factions master a research: a
// value per faction, and the most it adds up to. Hundredths of a point.
struct TResearchFacMod {
  int32_t Value = 0;
  int32_t Limit = 0;
};

// For each of the twelve faction attributes, one progress modifier per value
// the attribute takes (hundredths of a point).
class TResearchFacAttMod {
 public:
  static constexpr int32_t AttributeCount = 12;
  // The attribute codes in storage order: 10, 20 ... 120.
  static constexpr int32_t CodeOf(int32_t order) { return (order + 1) * 10; }
  // The storage order of a code (0 .. 11); -1 for any other code.
  static int32_t OrderOf(int32_t code);
  // How many values the attribute of that storage order takes (3 or 4).
  static int32_t ValueCount(int32_t order);
  // The name the loader's reports give the attribute ("fatTech" ...).
  static const char* FatName(int32_t order);
  // The attribute's name in the research trace ("Tech" ...).
  static const char* TraceName(int32_t order);

  // -1 gives 0; a value in the attribute's range its modifier; any other
  // value 0, reported (full-debug mode only) under the getter's name.
  int32_t getModFatTech(int32_t value) const { return GetMod(0, value); }
  int32_t getModFatTrade(int32_t value) const { return GetMod(1, value); }
  int32_t getModFatGovernment(int32_t value) const { return GetMod(2, value); }
  int32_t getModFatSocial(int32_t value) const { return GetMod(3, value); }
  int32_t getModFatReligion(int32_t value) const { return GetMod(4, value); }
  int32_t getModFatEconomy(int32_t value) const { return GetMod(5, value); }
  int32_t getModFatMilitary(int32_t value) const { return GetMod(6, value); }
  int32_t getModFatProjection(int32_t value) const { return GetMod(7, value); }
  int32_t getModFatEducation(int32_t value) const { return GetMod(8, value); }
  int32_t getModFatNationIdent(int32_t value) const { return GetMod(9, value); }
  int32_t getModFatBureaucracy(int32_t value) const { return GetMod(10, value); }
  int32_t getModFatOrganization(int32_t value) const { return GetMod(11, value); }
  // Store the modifier of one value index. An index outside the storage
  // (0 .. 3) is ignored: it would write beside the attribute's slots.
  void setModFatTech(int32_t index, int32_t value) { SetMod(0, index, value); }
  void setModFatTrade(int32_t index, int32_t value) { SetMod(1, index, value); }
  void setModFatGovernment(int32_t index, int32_t value) { SetMod(2, index, value); }
  void setModFatSocial(int32_t index, int32_t value) { SetMod(3, index, value); }
  void setModFatReligion(int32_t index, int32_t value) { SetMod(4, index, value); }
  void setModFatEconomy(int32_t index, int32_t value) { SetMod(5, index, value); }
  void setModFatMilitary(int32_t index, int32_t value) { SetMod(6, index, value); }
  void setModFatProjection(int32_t index, int32_t value) { SetMod(7, index, value); }
  void setModFatEducation(int32_t index, int32_t value) { SetMod(8, index, value); }
  void setModFatNationIdent(int32_t index, int32_t value) { SetMod(9, index, value); }
  void setModFatBureaucracy(int32_t index, int32_t value) { SetMod(10, index, value); }
  void setModFatOrganization(int32_t index, int32_t value) { SetMod(11, index, value); }

  // The getter and setter of the attribute of that storage order.
  int32_t GetMod(int32_t order, int32_t value) const;
  void SetMod(int32_t order, int32_t index, int32_t value);

 private:
  std::array<std::array<int32_t, 4>, AttributeCount> mods_{};
};

// One research definition. UID is its index in the table; Kind (0 an
// invention, else a technology) and Text are the base record's.
class TResearchDef : public TUIDObject {
 public:
  TResearchDef();

  // A copy of RIMustMaster, in order.
  TIntList GetPrerequisites() const;
  // The UID of every definition of the game's table that must have this one
  // mastered, in table order (TResearchDefs.GetDependants).
  TIntList GetDependants() const;

  std::string ShortName;
  std::string IconImage, ImageRI, ImageLarge;
  int32_t Category = 0;
  std::string MinDate = "0000/00/00";
  std::string MaxDate = "9999/00/00";
  TIntList FactionKindMustBe, FactionKindMustNotBe;
  std::vector<std::string> FactionTagMustBe, FactionTagMustNotBe;  // compared without case
  TIntList RIMustMaster, RIMustNotMaster, RIMustNotKnow;
  int32_t BasePerc = 0;
  bool Progressive = false;
  int32_t MinPerc = 0;
  int32_t MaxPerc = 100;
  int32_t BaseProg = 0;
  int32_t MinProg = 0;
  TResearchFacMod ModByFriendlyFaction, ModByCooperativeFaction, ModByFriendlyMonopol, ModByHostileFactionOnly,
      ModByHostileMonopol, ModByNeutralMonopol, ModByNeutralFaction;
  TResearchFacAttMod ModByFacAttribute;
  int32_t ModByEducation = 0;
  TDoubleList ModBySocialClass, ModByEthnic, ModByReligion;  // key UID to modifier
  TStr3IntList ModByStrucLevel;                               // attribute, x, y, z
  TMixedDoubleList ModByMaxStruc;                             // modifier to attribute
  TDoubleList ModBySUFamilyNb;                                // family code to modifier
  TMixedDoubleList ModBySUAttrNb, ModBySUAttribCbt;           // modifier to attribute
  TDoubleList ModBySUFamilyCbt;                               // family code to modifier
  std::string AutoGiveDate = "9999/01/01";
  int32_t BoostBonus = 0;
  TAssetsRec BoostCost;
  std::string Triggers;
  std::string TemplateFile;
  TIntList FacModAdd, FacModRem;
};

// The research table of a game, numbered 0 .. n-1. Empty while the game is
// played without research.
class TResearchDefs : public TUIDObjectList {
 public:
  // An empty table.
  TResearchDefs() = default;
  // The game's table: loaded from the folder when rulResearches is on.
  TResearchDefs(TGameSim* owner, const std::string& folder);

  // Loads every res file of the folder and its subfolders; the number loaded.
  int32_t LoadFromFile(const std::string& folder);
  // The definition at index. Outside the table: nothing, with an error line,
  // so that no caller works on another research than the one it asked for.
  TResearchDef* Get(int32_t index) const;
  // The definition of that UID; nothing (with the line of Get) when none.
  TResearchDef* GetByUID(int32_t uid) const;
  // The last definition; nothing for an empty table.
  TResearchDef* Last() const;
  // Appends (the loader's own use).
  int32_t Add(std::unique_ptr<TResearchDef> def);
  // The UID of every definition whose RIMustMaster names uid, once per
  // occurrence, in table order.
  TIntList GetDependants(int32_t uid) const;

  TGameSim* Owner = nullptr;  // not owned
  std::string Caption;
};

// The research table of the game root; nullptr without a game.
TResearchDefs* GameResearchDefs();

}  // namespace tolk
