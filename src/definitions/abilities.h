// Ability definitions: the program-wide table of special capacities, and the records models and sub-units carry.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/colours.h"
#include "core/int_lists.h"
#include "core/uid_objects.h"

namespace tolk {

constexpr int32_t AbiParamCount = 32;
constexpr int32_t AbiStrParamCount = 8;
constexpr int32_t AbiListParamCount = 8;
constexpr int32_t AbiFamilyCount = 100;
// Params slots filled by the Effectivity and Area keys.
constexpr int32_t AbiEffectivitySlot = 30;
constexpr int32_t AbiAreaSlot = 31;
// An Area value (and a list entry of ListParams0) meaning "everywhere".
constexpr int32_t AbiAnyValue = -999;

// Who an ability applies to.
enum AbiAppliance : int32_t { AbiApplySelf = 0, AbiApplyUnit = 1, AbiApplyGroup = 2, AbiApplyLeader = 3 };

// One ability: its kind, level, growth, uses, scope, family and the generic
// parameters whose meaning the rules of its kind give. Read-only once loaded.
class TAbiDef : public TUIDObject {
 public:
  TAbiDef();

  std::array<int32_t, AbiParamCount> Params{};
  std::array<std::string, AbiStrParamCount> StrParams;
  std::array<TIntList, AbiListParamCount> ListParams;
  std::string ImageID;
  int32_t Appliance = AbiApplySelf;
  int32_t Family = 0;  // 0..99
  int32_t Level = 1;
  int32_t ProgRate = 0;  // experience levels per level gained; 0: no progression
  int32_t MaxUse = 0;
  TColour Color = 0;

  // Params[index], the index brought into 0..31.
  int32_t GetParam(int32_t index) const;
  // The scope shown to the player: Appliance, or 5..7 for the command kinds.
  int32_t GetAppliance() const;
  // True when ListParams[0] is empty, or holds -999 or the terrain before the list ends.
  bool AppliesToTerrain(int32_t terrainUID) const;
  // True when ListParams[1], [2] or [3] is empty or holds the value.
  bool MatchesListParams1(int32_t value) const;
  bool MatchesListParams2(int32_t value) const;
  bool MatchesListParams3(int32_t value) const;
  // True when the ability has no area (-1 or -999) or its area lists the region.
  bool AreaHoldsRegion(int32_t regionUID) const;
  bool HasStrParam6() const { return !StrParams[6].empty(); }
  const std::string& GetStrParam6() const { return StrParams[6]; }
  // No key fills the eighth slot, so this is false for every loaded ability.
  bool HasStrParam7() const { return !StrParams[7].empty(); }
};

// Every ability file of the ability folder, sorted by UID, plus the family
// scratch slots that the stack and unit rules share.
class TAbiDefs : public TUIDObjectList {
 public:
  // Loads every ".abi" file of the folder and its subfolders.
  explicit TAbiDefs(const std::string& folder);

  // The ability of that UID; nothing, with a line, when it is beyond the
  // table or its position holds another UID (a gap in the numbering).
  TAbiDef* Get(int32_t uid) const;
  int32_t Add(std::unique_ptr<TAbiDef> def) { return TUIDObjectList::Add(std::move(def)); }

  // The slots hold references the caller owns; they are never freed here.
  void ClearFamilies() { Families.fill(nullptr); }
  // Outside 0..99: logged; nothing is read or stored.
  void* GetFamily(int32_t index) const;
  void SetFamily(int32_t index, void* item);

  std::array<void*, AbiFamilyCount> Families{};
};

// One ability of a unit model; the model loader fills it.
class TAbiModel {
 public:
  virtual ~TAbiModel() = default;
  // Copies AbiUID, Def, Level, MaxUse and ProgRate.
  void Assign(const TAbiModel& source);

  int32_t AbiUID = -1;
  const TAbiDef* Def = nullptr;  // not owned
  int32_t Level = 0;
  int32_t MaxUse = 0;
  int32_t ProgRate = 0;
};

// One ability of a sub-unit, made from its model's; the sub-unit rules fill it.
class TAbiSubU : public TAbiModel {
 public:
  std::string Name;
  const TAbiModel* ModelAbi = nullptr;  // not owned
  int32_t Counter = 0;
  int32_t EffLevel = 0;
  int32_t EffMaxUse = 0;
};

// The program-wide ability table, built by the start-up.
extern std::unique_ptr<TAbiDefs> AbiDefs;
// Builds AbiDefs from AbilitiesFolder.
void CreateAbiDefs();
// Frees AbiDefs (for tests).
void ResetAbiDefs();

}  // namespace tolk
