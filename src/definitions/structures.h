// Structure definitions: what a faction can build or hold in a region, loaded once from the structures folder.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/uid_objects.h"

namespace tolk {

// The normalised kinds of a structure definition.
enum StructureKind : int32_t {
  skHarbor = 0,
  skFort = 1,
  skCity = 2,
  skDepot = 3,
  skProdSite = 4,
  skVarious = 5,
};

// The special orders that build a structure (TStrucDefs::GetSpecOpStruc).
constexpr int32_t SpecOrderBuildFort = 3;
constexpr int32_t SpecOrderBuildDepot = 4;

constexpr int32_t StructureElementCount = 3;

// The values of one structure file, collected by the loader and handed to
// the definition's constructor. The flags read as numbers stay numbers here,
// so that the constructor can tell a file that sets several kinds from one
// that sets exactly one. The defaults are those of a file without the keys.
struct TStrucDefStruc {
  int32_t UID = -1;
  int32_t Kind = -1;     // -1: the kind comes from the six Is values
  int32_t SubKind = -1;  // 1 .. 7 set the sub-kind flag of that number
  int32_t z = 1;
  int32_t IsHarbor = 0, InCityScape = 1, InCountrySide = 0, IsProdSite = 0, IsFort = 0, IsDepot = 0,
          IsCity = 0, IsVarious = 0, CanDuplicate = 0, IsExclusive = 1;
  std::string Bitmap = "NothingBitmap.bmp", Sprite = "NothingBitmap.bmp", SpriteAlone = "NothingBitmap.bmp";
  std::string Name, Text;
  TAssetsRec BuildCost = DefaultBuildCost();
  std::array<int32_t, StructureElementCount> EltSubType{-1, -1, -1};
  std::array<int32_t, StructureElementCount> EltAmount{999, 999, 999};
  int32_t MinControl = 0, LoseControl = 100, Supply = 0;
  bool FillAmmo = false, FillPower = false;
  int32_t RecoverRate = 0, RecovUseLevel = 0, RecovKind = 0, RplMinLevel = 99, NoRazeLevel = 0;
  bool PillagerCanCapture = false;
  int32_t MaxLevel = 10, BuildLevel = 1, MinCityLvl = 0, MinCP = 0, MaxCP = 101, MinDev = 0, MaxDev = 100;
  std::string Generation, Attributes;
  int32_t ResourceNeed = -1;
  int32_t Serviles = 0, Peasants = 0, Workers = 0, MiddleClass = 0, UpperClass = 0, Aristocrats = 0;
  int32_t ReplServiles = 50, ReplPeasants = 50, ReplWorkers = 50, MinEffMiddleClass = 50, ReplUpperClass = 50,
          ReplAristocrats = 50;
  int32_t Family = 0;
  bool AllowEnemyPresence = false;
  int32_t BuildWeightLand = 0, BuildWeightAir = 0, BuildWeightNaval = 0;
  int32_t UpgradeTo1 = -1, UpgradeTo2 = -1;
  bool AltPlateNameOffs = false;
  int32_t AIBuildCoeff = 100;
  int32_t SupplyProd = 0, AmmoProd = 0, PowerProd = 0, SupplyWant = 0, AmmoWant = 0, PowerWant = 0;
  int32_t MinLevelSend = 1, MinLevelWant = 1;
  bool ColonialStructure = false, ColonialCapitalOnly = false;
  int32_t ColCPChgTurn = 0, ColCPChgCap = 100, ColRRChgTurn = 0, ColRRChgTurnMin = 0, ColRRChange = 0;
  int32_t OnBuildColCPChgSelf = 0, OnBuildColCPChgOther = 0, OnBuildColCPChgSelfArea = 0,
          OnBuildColCPChgOtherArea = 0;
  bool AllowUnorganized = false;
  int32_t MinAvgCPColArea = 0, ColTradePost = 0, ExcludeColAreaStatusOther = -1, ColonialProductionChange = 0,
          ColonialProductionChangeArea = 0, CPLossOnStcLost = 0, Garrison = 0, OnGarrisonLossChanceLoseLvl = 0,
          ChanceLoseLvlModPerLevel = 0;
  bool DestroyedNoFP = false;
  std::string RequireOtherAttribs, ExcludeOtherAttribs, OnBuildRemTheseAttribsSelf, OnBuildRemTheseAttribsOther,
      OnBuildRemTheseAttribsSelfArea, OnBuildRemTheseAttribsOtherArea;
  int32_t OnBuildChangeColStatusTo = -1, VPGainOnStcBuilt = 0, VPLossOnStcLost = 0;
  int32_t CostChangeCoastal = 0, CostChangeInland = 0, CostIncreaseTerrainPerc = 0;

  // Every counter 0 but the days, 15.
  static TAssetsRec DefaultBuildCost();
};

// One structure definition. UID, Kind (normalised, see StructureKind), Name
// and Text (the description) are the base's; everything else is below.
// Read-only once built, but for the fitted name kept on first request.
class TStrucDef : public TUIDObject {
 public:
  TStrucDef();
  explicit TStrucDef(const TStrucDefStruc& rec);

  // Output changes by level, from the "*ChangeOutput1*" .. "*ChangeOutput6*"
  // attributes: merchandise UID to amount, and at the same index the level.
  TDoubleList ChangeOutputs;
  TIntList ChangeOutputLevels;
  int32_t SubKind = -1;
  int32_t Layer = 1;  // drawing layer, key "z"
  bool IsHarbor = false, IsCity = false, IsFort = false, IsDepot = false, IsProdSite = false, IsVarious = false;
  bool IsSubKind3 = false, IsSubKind1 = false, IsSubKind2 = false, IsSubKind7 = false, IsSubKind4 = false,
       IsSubKind5 = false, IsSubKind6 = false;
  bool IsExclusive = true, InCityScape = true, InCountrySide = false, CanDuplicate = false;
  std::string Bitmap, Sprite, SpriteAlone;
  // Counters Money .. Goods and Days (the building time) are read; the others stay 0.
  TAssetsRec BuildCost;
  std::array<int32_t, StructureElementCount> EltSubType{-1, -1, -1};  // unit sub-type, -1 for no element
  std::array<int32_t, StructureElementCount> EltAmount{999, 999, 999};
  int32_t MinControl = 0, LoseControl = 100, Supply = 0, RecoverRate = 0;
  bool RecovUseLevel = false;
  int32_t RecovKind = 0;
  bool FillAmmo = false, FillPower = false;
  int32_t RplMinLevel = 99;
  int32_t NoRazeLevel = 0;
  bool PillagerCanCapture = false;
  int32_t MaxLevel = 10;
  std::string Generation;  // technology generation the faction must know
  int32_t BuildLevel = 1, MinCityLvl = 0, MinCP = 0, MaxCP = 101, MinDev = 0, MaxDev = 100;
  std::string Attributes;  // "|"-separated entries: a tag word, then blank-separated parameters
  int32_t ResourceNeed = -1;
  int32_t Serviles = 0, Peasants = 0, Workers = 0, MiddleClass = 0, UpperClass = 0, Aristocrats = 0;
  int32_t ReplServiles = 50, ReplPeasants = 50, ReplWorkers = 50, MinEffMiddleClass = 50, ReplUpperClass = 50,
          ReplAristocrats = 50;
  int32_t Family = 0;  // faction modifiers are scoped by it
  int32_t UpgradeTo1 = -1, UpgradeTo2 = -1;
  bool AllowEnemyPresence = false;
  int32_t BuildWeightLand = 0, BuildWeightAir = 0, BuildWeightNaval = 0, AIBuildCoeff = 100;
  bool ColonialStructure = false, ColonialCapitalOnly = false;
  int32_t ColCPChgTurn = 0, ColCPChgCap = 100, ColRRChgTurn = 0, ColRRChgTurnMin = 0, ColRRChange = 0,
          OnBuildColCPChgSelf = 0, OnBuildColCPChgOther = 0, OnBuildColCPChgSelfArea = 0,
          OnBuildColCPChgOtherArea = 0;
  bool AllowUnorganized = false;
  int32_t MinAvgCPColArea = 0, ColTradePost = 0, ExcludeColAreaStatusOther = -1, ColonialProductionChange = 0,
          ColonialProductionChangeArea = 0, CPLossOnStcLost = 0, Garrison = 0, OnGarrisonLossChanceLoseLvl = 0,
          ChanceLoseLvlModPerLevel = 0;
  bool DestroyedNoFP = false;
  std::string RequireOtherAttribs, ExcludeOtherAttribs, OnBuildRemTheseAttribsSelf, OnBuildRemTheseAttribsOther,
      OnBuildRemTheseAttribsSelfArea, OnBuildRemTheseAttribsOtherArea;
  int32_t VPGainOnStcBuilt = 0, VPLossOnStcLost = 0, OnBuildChangeColStatusTo = -1, CostChangeCoastal = 0,
          CostChangeInland = 0, CostIncreaseTerrainPerc = 0;
  int32_t SupplyProd = 0, AmmoProd = 0, PowerProd = 0, SupplyWant = 0, AmmoWant = 0, PowerWant = 0,
          MinLevelSend = 1, MinLevelWant = 1;
  // Per turn, counter by counter ("Inp_" and "Out_" keys).
  TAssetsRec Inputs, Outputs;
  // Per turn, merchandise UID to amount, in file order.
  TDoubleList InputGoods, OutputGoods;
  bool AltPlateNameOffs = false;

  // ---- Attributes: tags compare without regard to ASCII case ----
  bool HasAttribute(std::string_view tag) const;
  // Parameter n (from 1) of the first entry of the tag; empty when the entry
  // has no such parameter or there is no entry.
  std::string GetAttributeText(std::string_view tag, int32_t n) const;
  // The same as an integer; 0 when it is missing or not an integer.
  int32_t GetAttributeInt(std::string_view tag, int32_t n) const;
  bool IsECC() const { return HasAttribute("*ECC*"); }

  // Name shortened to width pixels in the font whose id is given as text.
  // Worked out on the first call and kept: later calls get that text
  // whatever font and width they pass.
  std::string GetFittedName(std::string_view font, int32_t width) const;

  // ---- Elements, activity, inputs and outputs ----
  // Whether a stack can build it: at least one element names a sub-type.
  bool HasElements() const;
  // The sub-units of all named elements; at most the 32-bit maximum.
  int32_t GetElementTotal() const;
  // Cities, harbours and forts, and structures that neither supply nor
  // produce anything, are never switched off.
  bool IsAlwaysActive() const;
  // The list emptied, then the counters of Inputs (through the named assets'
  // merchandises), then each pair of InputGoods: merchandise UID to amount.
  void GetInputs(TDoubleList& list) const;
  void GetOutputs(TDoubleList& list) const;

 private:
  void ReadChangeOutputs();

  // Attributes cut into entries of words once, since every rule asks them.
  std::vector<std::vector<std::string>> attributeEntries_;
  mutable std::string fittedName_;
  mutable bool fittedNameSet_ = false;
};

// The program-wide table of structure definitions, numbered 0, 1, 2 ... by UID.
class TStrucDefs : public TUIDObjectList {
 public:
  // Loads StructuresFolder.
  TStrucDefs();
  explicit TStrucDefs(const std::string& folder);

  // Loads every "str" file of the folder and its subfolders; when the UIDs
  // run from 0 without a gap, checks that the special look-ups find their
  // structures (for their log lines).
  void LoadFromFile(const std::string& folder);

  // The definition of that UID; nothing, with a log line, when there is none.
  TStrucDef* Get(int32_t index) const;
  // The city definition (the first one); nothing when there is none. Under
  // the social rules, any count but one is logged.
  TStrucDef* GetCity() const;
  // The fort (order 3) or depot (order 4) that a stack builds by special
  // order: the first of its kind with elements. Nothing, logged, otherwise.
  TStrucDef* GetSpecOpStruc(int32_t order) const;
  // The first depot, elements or not; nothing when none. No log.
  TStrucDef* GetFirstDepot() const;
  // The first definition that has the attribute; nothing when none. No log.
  TStrucDef* GetByAttribute(std::string_view tag) const;

 private:
  TStrucDef* At(int32_t index) const;
};

// The program-wide structure table; nothing until the main window or the
// background host builds it.
extern std::unique_ptr<TStrucDefs> StrucDefs;
// Builds StrucDefs from StructuresFolder, replacing any earlier table.
void CreateStrucDefs();
// Frees StrucDefs (for tests and the end of the program).
void ResetStrucDefs();

}  // namespace tolk
