// Active map hazards: the hazards a game has, where they act, their save text, and what they do to stacks.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/uid_objects.h"

namespace tolk {

class TMapAleaDef;
class TMapAleaDefs;

// What the world hands out for a stack, a unit, a sub-unit and a faction.
// The hazards only give them back to the world, which alone knows what they
// stand for. A handle is valid while its object lives.
enum class HazardStack : std::uintptr_t {};
enum class HazardUnit : std::uintptr_t {};
enum class HazardSubUnit : std::uintptr_t {};
enum class HazardFaction : std::uintptr_t {};

// Everything the hazards read and change in the game: the map, the weather,
// the stacks with their units and sub-units, and the factions.
class MapHazardWorld {
 public:
  virtual ~MapHazardWorld() = default;

  // The game's hazard definitions; nothing when the game has none.
  virtual const TMapAleaDefs* MapAleaDefs() const = 0;

  virtual int32_t AreaCount() const = 0;
  // The region UIDs an area lists, in its order; the area is a valid index.
  virtual std::vector<int32_t> AreaRegions(int32_t areaUID) const = 0;
  virtual int32_t RegionCount() const = 0;
  // 0 fair, 1 mud, 2 snow, 3 frozen, 4 blizzard; the region is a valid index.
  virtual int32_t RegionWeather(int32_t regionUID) const = 0;
  // The sub-units of every faction's stacks in the region, stacks made only
  // of leaders left out.
  virtual int32_t CountRegionSubUnits(int32_t regionUID) const = 0;
  // A copy of the region's stack list, in list order, so that a stack may be
  // removed while the copy is walked.
  virtual std::vector<HazardStack> RegionStacks(int32_t regionUID) const = 0;

  virtual int32_t StackUID(HazardStack stack) const = 0;
  // The player-given name when set, else the stack's name.
  virtual std::string StackName(HazardStack stack) const = 0;
  virtual std::string StackStartRegionName(HazardStack stack) const = 0;
  // The sum over the stack's units of the attribute's value.
  virtual int32_t StackAttributeValue(HazardStack stack, std::string_view tag) const = 0;
  // Refills the stack's flat list of the sub-units of all its units and gives it.
  virtual std::vector<HazardSubUnit> BuildSubUnitList(HazardStack stack) = 0;
  // A copy of the stack's units, in order.
  virtual std::vector<HazardUnit> StackUnits(HazardStack stack) const = 0;
  virtual HazardFaction StackFaction(HazardStack stack) const = 0;
  // Removes the unit from the stack and frees it; a garrison may first damage its structure.
  virtual void RemoveUnit(HazardStack stack, HazardUnit unit) = 0;

  virtual std::string UnitName(HazardUnit unit) const = 0;
  // Removes the unit's destroyed sub-units; 1 when none is left.
  virtual int32_t RunCheckDamages(HazardUnit unit) = 0;

  // 0 when absent, 1 when present without a number, else its number.
  virtual int32_t SubUnitAttributeValue(HazardSubUnit subUnit, std::string_view tag) const = 0;
  virtual int32_t Cohesion(HazardSubUnit subUnit) const = 0;
  virtual void SetCohesion(HazardSubUnit subUnit, int32_t value) = 0;
  virtual int32_t Hits(HazardSubUnit subUnit) const = 0;
  // Keeps 0 as the floor.
  virtual void SetHits(HazardSubUnit subUnit, int32_t value) = 0;
  virtual int32_t MaxHits(HazardSubUnit subUnit) const = 0;
  // The current supplies of the first supply type.
  virtual int32_t Supplies(HazardSubUnit subUnit) const = 0;
  virtual void SetSupplies(HazardSubUnit subUnit, int32_t value) = 0;
  virtual bool IsLeader(HazardSubUnit subUnit) const = 0;
  // The lock counter of the unit that holds the sub-unit.
  virtual int32_t UnitLock(HazardSubUnit subUnit) const = 0;
  virtual void SetUnitLock(HazardSubUnit subUnit, int32_t value) = 0;

  // 0 when a human plays the faction, 1 to 4 for computer play.
  virtual int32_t AILevel(HazardFaction faction) const = 0;
  // The cause the loss records of removed sub-units carry; 6 makes none.
  virtual void SetLossCause(HazardFaction faction, int32_t cause) = 0;
  // Removes an empty stack from its region and its faction, and frees it.
  virtual void KillGroup(HazardFaction faction, HazardStack stack) = 0;
  // Turns the faction's pending loss records into turn messages.
  virtual void ReportLosses(HazardFaction faction) = 0;
  // Adds a text message to the faction's turn messages.
  virtual void AddTextEvent(HazardFaction faction, const std::string& title, int32_t regionUID, int32_t category,
                            const std::string& text1, const std::string& text2, const std::string& text3,
                            const std::string& text4) = 0;
};

// The message type of a text message of that category: 1 to 7 give 192 to
// 198, any other category 191.
int32_t TextEventType(int32_t category);

// The world of the running game: the handles are the addresses of its
// stacks, units, sub-units and factions, the regions' stacks those of the
// root object's shared region state.
class GameMapHazardWorld final : public MapHazardWorld {
 public:
  explicit GameMapHazardWorld(const TMapAleaDefs* defs) : defs_(defs) {}

  const TMapAleaDefs* MapAleaDefs() const override { return defs_; }
  int32_t AreaCount() const override;
  std::vector<int32_t> AreaRegions(int32_t areaUID) const override;
  int32_t RegionCount() const override;
  int32_t RegionWeather(int32_t regionUID) const override;
  int32_t CountRegionSubUnits(int32_t regionUID) const override;
  std::vector<HazardStack> RegionStacks(int32_t regionUID) const override;
  int32_t StackUID(HazardStack stack) const override;
  std::string StackName(HazardStack stack) const override;
  std::string StackStartRegionName(HazardStack stack) const override;
  int32_t StackAttributeValue(HazardStack stack, std::string_view tag) const override;
  std::vector<HazardSubUnit> BuildSubUnitList(HazardStack stack) override;
  std::vector<HazardUnit> StackUnits(HazardStack stack) const override;
  HazardFaction StackFaction(HazardStack stack) const override;
  void RemoveUnit(HazardStack stack, HazardUnit unit) override;
  std::string UnitName(HazardUnit unit) const override;
  int32_t RunCheckDamages(HazardUnit unit) override;
  int32_t SubUnitAttributeValue(HazardSubUnit subUnit, std::string_view tag) const override;
  int32_t Cohesion(HazardSubUnit subUnit) const override;
  void SetCohesion(HazardSubUnit subUnit, int32_t value) override;
  int32_t Hits(HazardSubUnit subUnit) const override;
  void SetHits(HazardSubUnit subUnit, int32_t value) override;
  int32_t MaxHits(HazardSubUnit subUnit) const override;
  int32_t Supplies(HazardSubUnit subUnit) const override;
  void SetSupplies(HazardSubUnit subUnit, int32_t value) override;
  bool IsLeader(HazardSubUnit subUnit) const override;
  int32_t UnitLock(HazardSubUnit subUnit) const override;
  void SetUnitLock(HazardSubUnit subUnit, int32_t value) override;
  int32_t AILevel(HazardFaction faction) const override;
  void SetLossCause(HazardFaction faction, int32_t cause) override;
  void KillGroup(HazardFaction faction, HazardStack stack) override;
  void ReportLosses(HazardFaction faction) override;
  void AddTextEvent(HazardFaction faction, const std::string& title, int32_t regionUID, int32_t category,
                    const std::string& text1, const std::string& text2, const std::string& text3,
                    const std::string& text4) override;

 private:
  const TMapAleaDefs* defs_;
};

class TMapAleas;

// One hazard of the game: a hazard definition bound to an area of the map.
// Name is the definition's Name; UID and Kind stay 0.
class TMapAlea : public TUIDObject {
 public:
  // Name is taken from the definition unless typeUID is -1.
  TMapAlea(TMapAleas* owner, int32_t typeUID, int32_t areaUID, bool active);

  // The definition of TypeUID, looked up at each use; nothing, with a log
  // line, when there is none.
  const TMapAleaDef* GetDef() const;
  void SetActive(bool flag) { Active = flag; }
  // The ten fields of the save form, each followed by "|"; empty, with a log
  // line, while the type is not set.
  std::string Serialize() const;
  // Reads a save form; false, with a log line, when it is not one.
  bool UnSerialize(std::string_view text);
  // Applies the hazard to its whole area (regionUID -1) or to one region,
  // to every stack there or only to group. True when any sub-unit changed.
  // A stack the hazard empties is removed, except group: its caller holds
  // it and removes it.
  bool ApplyEffects(int32_t regionUID, std::optional<HazardStack> group);
  // The work of ApplyEffects in one region.
  bool ApplyEffectsSingle(int32_t regionUID, std::optional<HazardStack> group);

  TMapAleas* Owner;  // not owned
  int32_t TypeUID;   // the hazard definition; -1 while not set
  bool Active;       // active in the present turn
  int32_t AreaUID;   // a negative value means the whole map; -1 also while not loaded

 private:
  MapHazardWorld* World() const;
  void StrikeStack(const TMapAleaDef& def, int32_t regionUID, HazardStack stack, bool callerHoldsStack,
                   int32_t& struck, bool& changed, std::string& progress);
};

// The hazards of a game, in the order they were added; saved with the game.
class TMapAleas : public TUIDObjectList {
 public:
  // A missing world is logged; the list still saves and loads.
  explicit TMapAleas(MapHazardWorld* owner);

  // Nothing, with a log line, when index is out of range.
  TMapAlea* Get(int32_t index) const;
  void Add(std::unique_ptr<TMapAlea> hazard);
  bool Exists(int32_t areaUID, int32_t typeUID) const { return Find(areaUID, typeUID) != nullptr; }
  // The first hazard of that area and type, or nothing.
  TMapAlea* Find(int32_t areaUID, int32_t typeUID) const;
  // Frees the first hazard of that area and type; false when there is none.
  bool Remove(int32_t areaUID, int32_t typeUID);
  // Every hazard's save form followed by "§"; "NULL" for an empty text.
  std::string Serialize() const;
  // Replaces the whole list by the hazards of a save text; an entry that is
  // not a hazard's save form is logged and left out.
  void UnSerialize(std::string_view text);

  MapHazardWorld* Owner;  // the game, as far as the hazards see it; not owned
};

}  // namespace tolk
