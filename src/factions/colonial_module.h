// The colonial module: the colonial areas of ColonialAreas.ini with their capitals, and the colonial rules over them (status update, money costs, sphere growth, tribal revolt risks, transfer of a standing).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/uid_objects.h"

namespace tolk {

class TArea;
class TColonialModule;
class TFaction;
class TGameSim;
class TRegionCmns;

// One colonial area: a map area (its UID is the map area's) and its capital
// region. Its status and dominant faction are those of the capital.
class TColonialArea : public TUIDObject {
 public:
  explicit TColonialArea(TColonialModule* module);

  // The highest colonial status held in the capital, and the faction holding it.
  int32_t GetStatus() const;
  TFaction* GetDominantFaction() const;
  // The highest status of any region of the area, at least 0.
  int32_t GetHighestStatus() const;
  // The faction when it tops one of the regions at the area's highest
  // status, else the top faction of the last such region.
  TFaction* GetTopStatusFaction(TFaction* faction) const;
  // The faction's penetration over the area, the capital weighing capitalWeight.
  int32_t GetWeightedPenetration(TFaction* faction, int32_t capitalWeight) const;
  int32_t GetSOIWeight(const TFaction& faction) const;
  // Changes the faction's penetration in every region but excludedRegion.
  void ChangePenetration(TFaction& faction, int32_t amount, int32_t cap, int32_t excludedRegion, bool allowFull);
  // The ceder's standing in every region not fully its own passes to the gainer.
  void TransferStanding(TFaction& gainer, TFaction& ceder);
  // The regions of the map area, in order; empty without one.
  std::vector<int32_t> Regions() const;
  int32_t RegionCount() const;

  TColonialModule* Module = nullptr;  // the owner; not owned
  TArea* Area = nullptr;              // in the program-wide area table; not owned
  int32_t CapitalRegion = -1;
};

class TColonialModule {
 public:
  // The module of the game root, with the areas of ColonialAreasFolder's
  // ColonialAreas.ini (none when the file is missing).
  explicit TColonialModule(TGameSim* owner);
  // The module with the areas of that file.
  TColonialModule(TGameSim* owner, const std::string& colonialAreasFile);
  // Unlinks the region definitions from the areas.
  ~TColonialModule();
  TColonialModule(const TColonialModule&) = delete;
  TColonialModule& operator=(const TColonialModule&) = delete;

  int32_t Count() const { return static_cast<int32_t>(areas_.size()); }
  // The area at a list position; nullptr, with an error line, outside the list.
  TColonialArea* Get(int32_t index) const;
  void Add(std::unique_ptr<TColonialArea> area);
  TColonialArea* GetAreaOfRegion(int32_t regionUID) const;
  TColonialArea* GetAreaByUID(int32_t areaUID) const;
  int32_t GetAreaCapital(int32_t areaUID) const;
  int32_t GetRegionAreaCapital(int32_t regionUID) const;
  int32_t GetRegionAreaStatus(int32_t regionUID) const;
  TFaction* GetRegionDominantFaction(int32_t regionUID) const;
  bool IsAreaCapital(int32_t regionUID) const;

  // Rebuilds RevoltFaction and RevoltRisk; true when it ran to the end.
  bool CheckTribalRevolts();
  // The colonial statuses of one area (-1: all), with or without decay.
  void UpdateColonialStatus(int32_t areaUID, bool decay);
  // Faction UID to colonial cost in hundredths of money (faction nullptr: all; area -1: all).
  void CalcColonialCosts(TDoubleList& list, TFaction* faction, int32_t areaUID) const;
  int32_t GetColonialMoneyCost(TFaction& faction, int32_t areaUID) const;
  void CheckSOIImprovements();
  void CountLeadAreasByStatus(const TFaction* faction, int32_t& c0, int32_t& c1, int32_t& c2, int32_t& c3,
                              int32_t& c4) const;
  void GetSOIOverview(TFaction& faction, TDoubleList& areas, TDoubleList& leaders, TDoubleList& runnersUp) const;
  // The revolt risk of a region in hundredths of percent; 0 before the first
  // CheckTribalRevolts and outside the map.
  int32_t GetRevoltRisk(int32_t regionUID) const;
  TFaction* GetRevoltFaction(int32_t regionUID) const;

  TGameSim* Owner = nullptr;  // not owned
  std::vector<TArea*> AreaList;  // the map area of each colonial area; not owned
  // By region UID: the UID of the faction most likely to revolt (-1 none),
  // kept as a UID so that a faction freed later is never reached through it,
  // and its risk in hundredths of percent.
  std::vector<int32_t> RevoltFaction;
  std::vector<int32_t> RevoltRisk;

 private:
  void Load(const std::string& file);
  void Unlink();

  std::vector<std::unique_ptr<TColonialArea>> areas_;
  // By area UID, the list position of the first area of that UID; -1 none.
  std::vector<int32_t> positionByUID_;
};

// The game's colonial module; nullptr without a game. A test may put its own
// in place (nullptr takes it away).
TColonialModule* GameColonialModule();
void SetGameColonialModule(TColonialModule* module);

// What the tribal revolt risks read of a faction's advanced revolt record.
namespace colonial_revolt_reads {
// The scripted revolt locations (region UID to weight); nullptr for none.
const TDoubleList* RevoltLocations(const TFaction& faction);
int32_t RevoltStrength(const TFaction& faction);
bool HasRevoltUnits(const TFaction& faction);
int32_t CityUp(const TFaction& faction);
int32_t CountryUp(const TFaction& faction);
}  // namespace colonial_revolt_reads

// Whether the script engine is parsing a script now.
bool ScriptEngineParsing();

}  // namespace tolk
