// The air module: the factions flying from each region, the planes in reach of a region, air battles and tactical air support.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace tolk {

class TFaction;
class TGameSim;
class TRegion;
class TSubUnit;

// Mission types and the air value each one uses.
enum AirMissionType : int32_t {
  amtAirCombat = 0,
  amtLandRecon = 1,
  amtNavalRecon = 2,
  amtSpotting = 3,
  amtStrategicBombing = 4,
  amtLandBombing = 5,
  amtNavalBombing = 6,
};

// The side of a faction in the air battle being fought.
enum AirBattleSide : uint8_t { AirSideMission = 0, AirSideIntercept = 1 };

// The air battle's kinds: from the air reconnaissance, and tactical support.
constexpr int32_t AirBattleRecon = 0, AirBattleTacSupport = 1;

class TAirModule {
 public:
  // The owner must be the game's root object; a missing one is logged.
  explicit TAirModule(TGameSim* owner);
  TAirModule(const TAirModule&) = delete;
  TAirModule& operator=(const TAirModule&) = delete;

  // Rebuilds, for every region, the factions with air units in stacks that
  // are not fixed, in the order the region's stacks meet them.
  void CalcAirFactionsList();
  // The factions of the region's list, as CalcAirFactionsList last left it.
  std::vector<TFaction*> GetAirFactions(int32_t regionUID) const;

  // Files the faction's air sub-units in reach of the region into the three
  // lists by their category for the mission type; a plane stands in one list
  // only, the best it reached over every call that fills the same lists.
  // region is the faction's record of the target region.
  void GetAirUnitsInRange(std::vector<TSubUnit*>& primary, std::vector<TSubUnit*>& secondary,
                          std::vector<TSubUnit*>& tertiary, bool clearFirst, int32_t range, TRegion* region,
                          TFaction* faction, int32_t missionType);

  // Fights an air battle over the region; the planes shot down or aborting
  // are taken out of both lists, so that the mission list then holds the
  // planes that fly on.
  void MakeAirBattle(int32_t regionUID, int32_t currentTurn, int32_t kind, std::vector<TSubUnit*>& missionPlanes,
                     std::vector<TSubUnit*>& counterPlanes, int32_t day);

  // Brings the planes in reach of the battle's factions into the region's
  // battle: an air battle between two sides, then bombing. True when there
  // were target stacks and the bombing passes ran.
  bool PerformTacSupport(int32_t regionUID, int32_t currentTurn, const std::vector<TFaction*>& factions,
                         int32_t day);

  // The faction's side in the last air battle it took part in (mission side
  // before any).
  uint8_t GetAirSide(const TFaction* faction) const;

  TGameSim* Owner = nullptr;  // not owned

 private:
  void SetAirSide(const TFaction* faction, uint8_t side);

  // Faction UIDs by region UID.
  std::vector<std::vector<int32_t>> airFactions_;
  // Faction UID to side.
  std::map<int32_t, uint8_t> airSides_;
};

// The ring of a stack's region around the target: the smallest i (1..range)
// whose ring of regions within i link steps holds it; range + 1 when none
// does, 0 when range is 0.
int32_t AirRangeRing(int32_t targetRegionUID, int32_t stackRegionUID, int32_t range);

// The air module of the running game; nullptr without one.
TAirModule* GameAirModule();

}  // namespace tolk
