// Unit models: the static description of one element kind, and the program-wide table of them with its text cache.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/colours.h"
#include "core/keyed_lists.h"
#include "core/uid_objects.h"

namespace tolk {

class TAbiModel;

// The cache file of the models folder, and the profiler slot that times a load.
inline constexpr std::string_view ModelsCacheFileName = "Models.Cached";
constexpr int ModelsLoadTimerSlot = 450;
// The most hits one element may have.
constexpr int32_t ModelMaxHits = 99;

// One kind of element a unit is made of: a regiment, a battery, a ship, a
// leader. Kind (0 land, 2 naval) comes from the family. Read-only once the
// table is loaded.
class TModel : public TUIDObject {
 public:
  TModel();
  ~TModel() override;
  TModel(const TModel&) = delete;
  TModel& operator=(const TModel&) = delete;

  std::string ShortName;  // set through SetShortName
  int32_t Domain = 0;     // 0 land, 1 air, 2 naval
  std::string ImageID;
  std::string Portrait;  // from its first "_" on: the picture suffix of unit definitions
  TColour Color = 0;
  std::string NationTag;
  std::string Sound_FactionTag;
  std::string Attributes;
  // Combat values of one element; Hits is its maximum hits, Cohesion its maximum cohesion.
  int32_t OffFire = 1, DefFire = 1, Initiative = 1, Range = 1, ROF = 1, Protection = 1, TQ = 1, Assault = 1,
          Police = 1, Patrol = 1, Evasion = 1, Hits = 1, MenPerHit = 50, GunsPerHit = 0, HorsesPerHit = 0,
          PlanesPerHit = 0, ArmouredPerHit = 0, VehiclesPerHit = 0, HitsPerShip = 0, Cohesion = 10,
          CohMove = 100, AtrMove = 100, DmgDone = 1, AsltDmgDone = 1, CohDone = 1, AsltCohDone = 1;
  int32_t TargetType = -1;
  int32_t Blockade = 0;
  int32_t HomeArea = -1;  // area UID, -1 none
  int32_t CbtSignature = 100, BaseCohLoss = 100, BaseAttrition = 100;
  bool UsesWindGauge = true;  // always false for land models
  std::string Generation;
  int32_t MoveType = -1;    // movement type 0..13
  int32_t MoveRatio = 100;  // speed in percent; 0 or less cannot move
  int32_t DetectLand = 2, DetectSea = -1, HideValue = -1;
  bool IsSupport = true;
  int32_t Weight = 1;  // never below -999; -999 for every naval model
  int32_t ProgRate = -1;
  bool Reserved1 = false;
  int32_t TechUpg = -1;   // model this one becomes by technology, -1 none
  int32_t TrainUpg = -1;  // model this one becomes by training, -1 none
  int32_t TechLevel = -1;
  std::string TechUpgCost = "100";
  int32_t ModelClass = 0;  // 0..6 from the family, 6 naval
  int32_t Family = -1;
  int32_t natoSize = 4;
  int32_t VPValue = 0, POLValue = 0, CapturePerc = 0;
  int32_t LeaderRank = 0;  // above 0: a leader
  int32_t Seniority = 0;
  int32_t CombatDeathChance = 0, DeathChance = 0, DeathChanceInc = 0, DeathBySicknessThresold = 0;
  std::string DateIn = "0001\\01\\01";   // "yyyy/mm/dd", or "NULL" for no date
  std::string DateOut = "9999\\01\\01";
  bool LandLeader = false, NavalLeader = false;
  bool Reserved2 = false;
  int32_t Strategic = 0, Offensive = 0, Defensive = 0;
  std::string Title;
  int32_t GenPromotable = 0;
  bool CanBeGHQStack = false, CanBeHQStack = false;
  std::string ProvLeaderTag;
  // Sound indexes, -1 none.
  int32_t SoundRangedRare = -1, SoundRangedCmn = -1, SoundCloseRare = -1, SoundCloseCmn = -1, SoundDamaged = -1,
          SoundDestroyed = -1;
  int32_t FirstShockCoeff = 100, UpkeepCoeff = 100;  // percentages
  // Supply consumption and stocks of one element.
  int32_t SupplyUsage = 0, PowerUsage = 0, AmmoUsage = 0, SupplyStore = 0, PowerStore = 0, AmmoStore = 0;
  bool ShareSupply = true;
  int32_t SupHitPen = 0, SupMovePen = 0, SupCbtPen = 0;
  int32_t Reserved3 = 0;
  int32_t AirCombat = 0, AirRecon = 0, AirSpotting = 0, AirBombing = 0, AirTacRange = 0, AirStratRange = 0,
          AirMissionNb = 0;
  int32_t AIRole_Raider = 0, AIRole_Skirmisher = 0;
  int32_t AIAffinity = 0;
  TAssetsRec Cost;     // cost of one element
  TDoubleList CostList;  // the same as merchandise UID to amount
  std::array<std::array<int32_t, 8>, 4> RangeBands{};
  std::vector<std::unique_ptr<TAbiModel>> Abilities;  // in file order
  TMixedDoubleList CustomNames;                       // key -1: for any

  bool IsLeader() const { return LeaderRank > 0; }
  bool IsLeaderOnly() const { return IsLeader() && Hits == 1; }
  // Strategic + Offensive + Defensive for a leader, else 0.
  int32_t GetLeaderValue() const;
  // True when the tag occurs in Attributes, both lower-cased.
  bool HasAttribute(std::string_view tag) const;
  void SetShortName(std::string_view text);
  // Combat power of one element: 0 for supply and for a pure leader.
  double GetPowerValue() const;
  // Days to cross the terrain in that weather; the impassable cost when the
  // model cannot move or the terrain forbids its movement type.
  int32_t GetTerrainCost(int32_t terrainUID, int32_t weather) const;
};

// Every model of the mod, at the position of its UID.
class TModels : public TUIDObjectList {
 public:
  TModels() = default;
  // Loads the table from the folder's cache when the cache is on and the
  // file exists, else from the folder's model files (then writing the cache
  // when it is on).
  explicit TModels(const std::string& folder);

  // The model of that UID; nothing, with an error line, when the UID is
  // outside the table or (once checked) its position holds another UID.
  TModel* Get(int32_t uid) const {
    // The usual case is answered here: every sub-unit's model is looked up
    // many times for each refresh of its stack.
    if (uid >= 0 && uid < Count()) {
      auto* model = static_cast<TModel*>(TUIDObjectList::Get(uid));
      if (!Checked || model->UID == uid) return model;
    }
    return GetOrReport(uid);
  }
  // The model of that UID searched in table order (during the load), else
  // the model at position 0; nothing when the table is empty.
  TModel* FindTemplate(int32_t uid) const;
  // The last model of the technology upgrade chain that starts at the model.
  // Any loop in the chain ends the walk, at most after as many steps as the
  // table holds models.
  TModel* GetLastTechModel(TModel* model) const;
  // True when every model sits at the position of its UID; also walks every
  // upgrade chain so that loops are reported.
  bool CheckDatas() const;
  int32_t Add(std::unique_ptr<TModel> model) { return TUIDObjectList::Add(std::move(model)); }

  // The cache lines, one per model in table order. Empty texts are written
  // "NULL", and the models keep the text that reading the line back gives.
  void Serialize(std::vector<std::string>& lines);
  // The cache file: the same lines, each ended by CRLF.
  std::string SerializeFile();
  // Clears the table and adds one model per non-empty cache line.
  void Unserialize(const std::vector<std::string>& lines);

  // False while the table is read, true once it is sorted (after a load
  // from the model files or from the cache).
  bool Checked = false;

 private:
  // Get's answer with its error lines, for a UID Get does not find at once.
  TModel* GetOrReport(int32_t uid) const;

  // True when every file read whole and the table passed its check: only
  // then may it be written to the cache.
  bool LoadFromFiles(const std::string& folder);
  // False when the file cannot be read.
  bool LoadFromCache(const std::string& cacheFile);
  // Sorts the table by UID and checks it; a failed check asks the program
  // to end. The result of the check.
  bool SortAndCheck();
};

// The table as a walk over many elements reads it, its size and state read once (nothing such a walk asks changes
// the table): the model standing at the place of a UID is read at once, as Get finds it with no line.
class TModelPlaces {
 public:
  explicit TModelPlaces(const TModels* models)
      : count_(models ? static_cast<uint32_t>(models->Count()) : 0U),
        checked_(models && models->Checked),
        records_(count_ > 0 ? &*models->begin() : nullptr) {}
  bool Empty() const { return count_ == 0; }
  // The model at the place of uid; null where none stands there (a UID outside the table, or another UID at its
  // place once the table is checked), which only Get answers, with its line. (A table holds no empty place: it
  // refuses a null item.)
  const TModel* At(int32_t uid) const {
    const auto place = static_cast<uint32_t>(uid);
    if (place >= count_) return nullptr;
    const auto* model = static_cast<const TModel*>(records_[place].get());
    return !checked_ || model->UID == uid ? model : nullptr;
  }

 private:
  uint32_t count_;
  bool checked_;
  const std::unique_ptr<TUIDObject>* records_;
};

// Resolves the "$" aliases that a model's texts keep for the cache, and
// strips the accents of its shown texts where the language needs it.
void ResolveModelTexts(TModel& model);

// The program-wide model table.
extern std::unique_ptr<TModels> Models;
// Builds Models from ModelsFolder.
void CreateModels();
// Frees Models (for tests).
void ResetModels();

}  // namespace tolk
