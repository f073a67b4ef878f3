// A faction of a running game: its saved scalars, the lists it owns, its stacks, and its {Faction} save block.
#pragma once
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/assets.h"
#include "core/colours.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/shared_records.h"
#include "ai/ai_faction_guide.h"

namespace tolk {

class BlockLines;
class TBattleSummary;
class TBlockCopies;
class TBlockWriter;
class TFaction;
class TDiploObject;
class TAdvRevolts;
class TArea;
class TEcoResourceInfos;
class TEcoResources;
class TTradeAreaInfo;
struct TTradeAvail;
class TDiploObjectList;
class TDiplomacyDef;
struct TDiploObjectStruc;
class TFactionAtt;
class TFactionDef;
class TFactionHistory;
class TFactions;
class TGameEvents;
class TGameSim;
class TGroup;
class TListRegions;
class TModel;
class TPathFinder;
class TRegion;
class TStrucDef;
class TStructure;
class TStrucDef;
class TResearchList;
class TRulerDef;
class TRulerList;
class TSubUnit;
class TUnit;
class TUnitPowers;
class TUnitDef;
struct TAssetsRec;
struct TDamageOrder;
struct TDetectionMemo;

using TextLines = std::vector<std::string>;

// The moment at which a faction block is written or read: the state of the
// turn processor and of the game root that decides what the block holds.
struct TFactionBlockContext {
  bool Hosting = false;             // a turn is being processed, or a turn file written for a faction
  int32_t TurnFileFactionUID = -1;  // the faction whose turn file is being written; -1 none
  bool WritingHostFile = false;
  bool TurnFileLoaded = false;  // the loaded game file is a turn file
  int32_t CurrentTurn = 0;
  const TFaction* PlayerFaction = nullptr;
  bool BackgroundHosting = false;  // the window-less host mode
  bool RevealAll = false;          // the debug reveal-all flag
  int32_t MapViewX = 0;            // the player's current map scroll position
  int32_t MapViewY = 0;
  // The stack blocks of a set of files written from a game that does not
  // change between them: kept while the first file of the set is written,
  // copied into the later ones (see TBlockCopies); nullptr outside a set.
  TBlockCopies* StackCopies = nullptr;
  // The viewer's region records and standings found while the faction blocks of one file ask which stacks it sees
  // (see TDetectionMemo); nullptr: each block keeps its own.
  TDetectionMemo* ViewerDetection = nullptr;
  // The state of the game root and the turn processor now.
  static TFactionBlockContext FromGame();
};

// The breakdown of the last overall balance by cause, for the balance and
// ministry windows: 15 asset lists (expenses negative) and 24 figures.
struct TBalanceDetails {
  enum List : int32_t {
    Intrinsic, SiteInputs, SiteOutputs, Purchases, Sales, NationalMarket, ColonialMarket, Actors, UnitBuilds,
    StructureBuilds, Upgrades, Conversions, ResearchCosts, Wastage, Decisions, ListCount
  };
  // Figure i of the table is Figures[i - 1].
  static constexpr int32_t FigureCount = 24;
  std::array<TDoubleList, ListCount> Lists;
  std::array<int32_t, FigureCount> Figures{};
  // Empties the lists; the figures keep their values.
  void Clear() {
    for (TDoubleList& list : Lists) list.Clear();
  }
};

// One replacement entry: a key and its 200 figures.
struct TRemplEntry {
  std::string Key;
  std::array<int32_t, 200> Values{};
};

// While one is open, the war state of each pair of factions asked is found
// once and kept (TFaction::IsAtWarWith). It is opened only around a step that
// moves, damages and removes stacks and posts messages, none of which changes
// a treaty, a relation, a side, a tag, a faction's kind or a rule. An answer
// whose finding wrote a log line is not kept: asked again, it reports again.
// A scope opened inside another keeps its own answers until it closes.
class TWarStateScope {
 public:
  TWarStateScope();
  ~TWarStateScope();
  TWarStateScope(const TWarStateScope&) = delete;
  TWarStateScope& operator=(const TWarStateScope&) = delete;

  struct Kept {
    const TFaction* Faction;
    const TFaction* Other;
    bool AtWar;
  };
  std::vector<Kept> Answers;

 private:
  TWarStateScope* outer_;
};

// A faction's stacks in list order, each as a plain pointer, read where they
// stand in the faction's list without a copy (see TFaction::GroupsInPlace).
class TGroupsInPlace {
 public:
  using Slot = std::unique_ptr<TGroup>;
  class Iterator {
   public:
    Iterator(const Slot* at, const uint64_t* changes) : at_(at), changes_(changes), changesAtStart_(*changes) {}
    TGroup* operator*() const { return at_->get(); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const {
      // A stack added to or taken out of the list during the walk would
      // leave the walk on moved or freed slots.
      assert(*changes_ == changesAtStart_);
      return at_ != other.at_;
    }

   private:
    const Slot* at_;
    const uint64_t* changes_;
    uint64_t changesAtStart_;
  };
  TGroupsInPlace(const std::vector<Slot>& slots, const uint64_t& changes) : slots_(slots), changes_(changes) {}
  Iterator begin() const { return Iterator(slots_.data(), &changes_); }
  Iterator end() const { return Iterator(slots_.data() + slots_.size(), &changes_); }

 private:
  const std::vector<Slot>& slots_;
  const uint64_t& changes_;
};

// A nation of the game. It owns its stacks (freed last, with the faction)
// and the lists of its saved texts; the game's UID indexes find it, its
// stacks, units and sub-units without scanning.
class TFaction {
  // Declared first so that the stacks are freed last, after the region
  // records and everything else that refers to them.
  std::vector<std::unique_ptr<TGroup>> stacks_;

 public:
  static constexpr int32_t IntSlotCount = 60;
  static constexpr int32_t TextSlotCount = 86;
  // Text slots that code reads by number.
  enum TextSlot : int32_t {
    TextDisplayName = 0,
    TextPickerText = 1,
    TextRempls = 2,
    TextAutoRaiseKeys = 3,
    TextAutoRaiseValues = 4,
    TextAttackRules = 13,
    TextConvoyBoxes = 14,
    TextPrisoners = 21,
    TextPassword = 30,
    TextProductionEntries = 33,
    TextSaleEntries = 34,
    TextPurchaseEntries = 35,
    TextTurnProduction = 52,
    TextGarrisonInfos = 27,
    TextKnownRegions = 37,
    TextResearch = 39,
    TextAttributes = 41,
    TextHistory = 42,
    TextRulers = 45,
    TextOnlineKey = 51,
    TextPowerTotals = 54,
    TextForcePools = 18,
    TextTransportAssets = 22,
    TextHQLimits = 26,
    TextScorchedEarth = 28,
    TextOneTurnMods = 29,
    TextCommandLimits = 47,
    TextObsoleteModelGens = 60,
    TextObsoleteStrucGens = 61,
    TextCustomNames = 72,
    TextDiploObjects = 75,
    TextDiploObjects2 = 76,
    TextRulerActiveStates = 85,
    // A slot no earlier file fills: the scenario's end messages and victory text.
    TextEndMessages = 83,
    // Slots no earlier file fills: the sub-faction regions and the loyalty coefficients scripts set, as
    // "key|value|" pairs.
    TextSubFactionRegions = 46,
    TextLoyaltyCoefficients = 59,
  };

  // A new faction of the definition at defIndex (a faction added by its tag):
  // a new game UID, the definition's kind and description.
  static std::unique_ptr<TFaction> Create(TFactions* factions, int32_t defIndex);
  // A faction about to be read from a save block; the UID passes through the
  // game UID allocator.
  static std::unique_ptr<TFaction> CreateWithUID(TFactions* factions, int32_t uid);
  // Frees the messages and lists in order, the stacks last.
  ~TFaction();
  TFaction(const TFaction&) = delete;
  TFaction& operator=(const TFaction&) = delete;

  // ---- Stacks ----
  // Appends the stack; returns its index (-1 for nothing).
  int32_t AddGroup(std::unique_ptr<TGroup> group);
  bool AttachGroup(std::unique_ptr<TGroup> group);
  // The stack at index; nullptr outside the list. Made inline: walks over a
  // faction's stacks ask it for each.
  TGroup* GetGroup(int32_t index) const {
    return index >= 0 && index < GroupCount() ? stacks_[static_cast<size_t>(index)].get() : nullptr;
  }
  int32_t GroupCount() const { return static_cast<int32_t>(stacks_.size()); }
  // Unless silent, a miss is logged.
  TGroup* GetGroupByUID(int32_t uid, bool silent) const;
  // Frees the stack (with checkEmpty, only an empty one) after taking it out
  // of its region record; group is nullptr afterwards. True when freed.
  bool KillGroup(TGroup*& group, bool checkEmpty);
  // Frees every stack with its units and sub-units and empties the region records' stack lists, touching nothing
  // of the map's shared data: a host-side copy whose forces the order intake has taken needs them no more.
  void FreeAllGroups();
  // The faction's route graph, its nodes made and linked on first use.
  TPathFinder* GetPathFinder();
  // Links each region's node to the regions its faction may go to from it.
  void CalcPFLinks();
  // Whether the route graph links the start region to the end region.
  bool LinkingExsts(int32_t from, int32_t to);
  // A crossing between the two regions that enemy fleets cut for the faction this turn.
  bool IsLinkCut(int32_t a, int32_t b);
  // Empties every node's links (a graph of another map is logged and left).
  void ClearPFLinks();
  // False when directional links are on and the link from A to B is below 1.
  bool IsLinkOpen(int32_t a, int32_t b) const;
  // With useTable, both regions in RailRegions and the link open; without,
  // both regions' transport level 3, 4, 131 or 132 and the link open or the
  // same region.
  bool CanUseRailBetween(int32_t a, int32_t b, bool useTable);
  void CalcRailRegions();
  void CalcTransitRegions();
  // ---- Knowledge of the map (text slot 37) and garrison entries (text slot 27) ----
  bool IsRegionKnown(int32_t regionUID);
  void ShareKnowledgeFrom(TFaction& other);
  void SetAllRegionsKnown();
  void SetRegionKnown(int32_t regionUID);
  void SetRegionUnknown(int32_t regionUID);
  // Drops the knowledge cache: it is built again from the text when next asked.
  void DropKnownRegions();
  void AddGarrisonsInfos(int32_t areaUID, int32_t strucType, int32_t unitDefUID, int32_t chance);
  void ClearGarrisons();
  int32_t CountGarrisonInfos() const;
  // unitDefUID -1 (chance untouched) when no entry matches.
  void FindGarrisonInfo(int32_t regionUID, int32_t strucType, int32_t& unitDefUID, int32_t& chance, bool exact) const;
  // Land units of mixed stacks in a harbour the faction may dock at go ashore.
  void SplitMixedStacksInHarbors(int32_t channel);
  // Rebuilds SupplyPass, one flag per region of the map: a land region lets
  // supply through where allied control is at least 25 and the faction is
  // not besieged; a water region where it is not besieged and no adjacent
  // enemy bombards it; a region the faction has no record of never does.
  void BuildSupplyPass();
  // The faction's unit or sub-unit of that UID, asked of its stacks; unless
  // silent, a miss is logged.
  TUnit* GetUnitByUID(int32_t uid, bool silent) const;
  TSubUnit* GetSubUnitByUID(int32_t uid, bool silent) const;
  // The first sub-unit whose trimmed name is exactly the trimmed text.
  TSubUnit* GetSubUnitByName(std::string_view name, bool silent) const;
  // A new stack in the region (UID -2 asks for a new one), attached to the
  // faction's record of the region and added to the faction.
  TGroup* CreateGroup(TRegion* region, int32_t uid, int32_t posture, bool inStructure, int32_t entrenchment,
                      int32_t kind, const std::string& name);
  // A new stack of one new unit of the definition in the region.
  TGroup* CreateUnitInRegion(int32_t regionUID, int32_t unitDefUID, bool markRaised, bool asRecruit);
  // A new stack with the settings of model, made when stacks are split.
  TGroup* CreateGroupFrom(int32_t regionUID, int32_t endRegionUID, TGroup& model, int32_t startX, int32_t startY,
                          int32_t endX, int32_t endY);
  // Frees the sub-unit; true when its emptied stack was killed.
  bool RemoveSubUnit(TSubUnit* subUnit);
  // Applies the damage; a destroyed stack is killed (group is nullptr then).
  // True when the stack was destroyed.
  bool DamageGroup(TGroup*& group, TDamageOrder& damage);
  // Turns the pending loss records into turn messages, newest first.
  void ReportLosses();
  // The generated label of a stack from the faction's force names.
  std::string GetGroupLabel(TGroup& group, bool forceLand);
  // The lowest positive number no other stack of the same kind carries.
  int32_t GetFreeGroupNumber(const TGroup& group) const;
  // The lowest positive number no unit of the kind (0 land, 2 naval) carries.
  int32_t GetFreeUnitNumber(int32_t kind) const;
  // Every leaderless combined unit falls back to its first entry and is split.
  void BreakAllCombinations();
  // The faction's stacks in list order, as a copy: a walk that may add, free
  // or merge stacks of the faction walks this.
  std::vector<TGroup*> Groups() const;
  // The same stacks read in place, for a walk that adds and takes out no stack
  // of the faction (debug builds check it at each step).
  TGroupsInPlace GroupsInPlace() const { return TGroupsInPlace(stacks_, stackListChanges_); }
  // Refill UnitsWorkList and GroupsWorkList, filtered and sorted by a key.
  void BuildUnitsList(int32_t sortKey, int32_t filter);
  void BuildGroupsList(int32_t sortKey, int32_t filter);

  // ---- Identity ----
  // The definition of DefUID; the first one when DefUID is not in the table;
  // nullptr without a table.
  TFactionDef* GetFactionDef() const;
  // The custom name when one is set, else the definition's name.
  std::string GetFactionName() const;
  std::string GetFactionTag() const;
  // The same tag without a copy, for comparisons: it points into the
  // definition table and is read at once, never kept.
  std::string_view FactionTagView() const;
  int32_t GetFactionKind() const;
  void SetFactionKind(int32_t kind);
  int32_t GetMaxEntrench() const;
  // The largest command penalty of the faction's stacks: the setting, eased
  // for the harder computer levels (2 by a third, 3 by half, 4 to nothing).
  int32_t GetLevelFactor() const;
  // Integer slot 46, at least 1.
  int32_t GetFactionStyle() const;

  // ---- Accessors of the definition, custom texts, images and colours ----
  TDoubleList& GetResources() { return Resources; }
  std::string GetShortName() const;
  std::string GetAdjectiveM() const;
  std::string GetAdjectiveF() const;
  std::string GetPopName() const;
  std::string GetFactionFileID() const;
  std::string GetNativeTag() const;
  std::string GetCoopTag() const;
  std::string GetDisplayTag() const;
  int32_t GetGroupNumbering() const;
  int32_t GetUnitNumbering() const;
  std::string GetCSFlagImage() const;
  int32_t GetCSFlagNb() const;
  std::string GetLedgerImage() const;
  int32_t GetMaxCapitalNb() const;
  int32_t GetForeignEntryKind() const;
  int32_t GetNationResilience() const;
  int32_t GetWarWeariness() const;
  std::string GetCapitalSymbol() const;
  bool IsMajor() const;
  int32_t GetRecoverRate() const;
  int32_t CountGHQEntries(const std::string& name) const;
  void GetGHQ(int32_t index, std::string* text1, std::string* text2, std::string* text3, int32_t* value) const;
  std::string GetMiniFlagImage() const;
  std::string GetFactionPickImage() const;
  std::string GetFactionPickHLImage() const;
  std::string GetBattleLeftFlag() const;
  std::string GetBattleRightFlag() const;
  std::string GetSignatureImage() const;
  std::string GetSignatureSmallImage() const;
  std::string GetEventBackImage() const;
  std::string GetInspectorImage() const;
  std::string GetCursor() const;
  std::string GetTopLeftBanner() const;
  std::string GetBannerImage() const;
  std::string GetArmyBullet() const;
  std::string GetCounterImage() const;
  std::string GetHQStackName() const;
  std::string GetForceName() const;
  std::string GetDetachName() const;
  std::string GetFleetName() const;
  std::string GetLeaderFleetName() const;
  std::string GetLeader3ForceName() const;
  std::string GetLeader2ForceName() const;
  std::string GetLeader1ForceName() const;
  std::string GetLeader3ColoForceName() const;
  std::string GetLeader2ColoForceName() const;
  std::string GetLeader1ColoForceName() const;
  std::string GetColoName() const;
  std::string GetLargeCombiName() const;
  TColour GetColor();
  TColour GetSecondaryColor();
  TColour GetMinimapColor();

  // ---- Named assets (the getters first move a legacy amount into the stock) ----
  int32_t GetMoney();
  void SetMoney(int32_t value);
  int32_t GetCapitalAsset();
  void SetCapitalAsset(int32_t value);
  int32_t GetSteel();
  void SetSteel(int32_t value);
  int32_t GetCoal();
  void SetCoal(int32_t value);
  int32_t GetInflation() const;
  void SetInflation(int32_t value);
  int32_t GetVP();
  void SetVP(int32_t value);
  // The value raised by half the faction's victory points in percent, never below it.
  int32_t ScaleByVP(int32_t value);
  int32_t GetRailPool();
  void SetRailPool(int32_t value);
  int32_t GetRiverPool();
  void SetRiverPool(int32_t value);
  int32_t GetMorale();
  void SetMorale(int32_t value);
  int32_t GetConscripts();
  void SetConscripts(int32_t value);
  int32_t GetWSU();
  void SetWSU(int32_t value);
  int32_t GetForeignEntry();
  // -9999 sets 0; otherwise an amount at a bound stays there.
  void SetForeignEntry(int32_t value);
  int32_t GetForeignEntryMin() const;
  int32_t GetForeignEntryMax() const;
  int32_t GetRare();
  void SetRare(int32_t value);
  int32_t GetDiplomats();
  void SetDiplomats(int32_t value);
  int32_t GetOfficers();
  void SetOfficers(int32_t value);
  int32_t GetEngagementPts();
  void SetEngagementPts(int32_t value);
  int32_t GetMinerals();
  void SetMinerals(int32_t value);
  int32_t GetManufactured();
  void SetManufactured(int32_t value);
  int32_t GetOil();
  void SetOil(int32_t value);

  // ---- Taxes (text slot 31, one amount per tax key 0 .. 5) ----
  int32_t GetCensusTax();
  void SetCensusTax(int32_t value);
  int32_t GetCorporateTax();
  void SetCorporateTax(int32_t value);
  int32_t GetExciseTax();
  void SetExciseTax(int32_t value);
  int32_t GetTariffTax();
  void SetTariffTax(int32_t value);
  int32_t GetIncomeTax();
  void SetIncomeTax(int32_t value);
  int32_t GetMaritimeTax();
  void SetMaritimeTax(int32_t value);

  // ---- Other figures ----
  int32_t GetRegionGroupPercent(int32_t regionUID) const;
  int32_t GetDiplomatGain();
  int32_t GetMaxDiplomats() const;
  int32_t GetSupplyStock();
  int32_t GetAmmoStock();
  int32_t GetPowerStock();
  int32_t GetRailUsed();
  int32_t GetRiverUsed();
  bool IsLocalPlayerFaction() const { return OnlinePicked == 1; }
  void SetLocalPlayerFaction(bool flag) { OnlinePicked = flag ? 1 : 0; }
  bool HasOrdersOnline() const { return OnlineOrdersListed == 1; }
  void SetOrdersOnline(bool flag) { OnlineOrdersListed = flag ? 1 : 0; }

  // ---- Prisoner counters by faction tag ("XXX": all rows) ----
  std::string GetPrisonersKeys() const;
  int32_t GetPrisoners(std::string_view tag) const;
  int32_t GetPrisonersTotal() const;
  void ChangePrisoners(std::string_view tag, int32_t delta);

  // ---- The asset stock (asset: a merchandise UID) ----
  int32_t GetResource(int32_t asset) const;
  void SetResource(int32_t asset, int32_t amount);
  void ChangeResource(int32_t asset, int32_t delta);
  // The trade area is not used.
  void ChangeResource(int32_t asset, int32_t delta, int32_t tradeAreaUID);
  // Adds each pair of list to target (nullptr: the stock), a result below 1 removing the pair.
  void AddResources(const TDoubleList& list, TDoubleList* target);
  bool HasResource(int32_t asset, int32_t amount) const;
  // Sets MissingAsset to the first pair not covered, -1 when all are.
  bool CanPayResources(const TDoubleList& list);
  // Pays every pair, or nothing when one is not covered (false).
  bool PayResources(const TDoubleList& list);
  int32_t GetStockValue() const;

  // ---- Cost records ----
  void GetAssetsRec(TAssetsRec& record);
  bool CanChangeAssets(const TAssetsRec& cost, int32_t margin);
  void AddAssets(const TAssetsRec& record);
  void PayAssets(const TAssetsRec& cost, int32_t margin, bool force);
  int32_t GetMoneyReserve() const { return 0; }
  // areaUID -1: every region record.
  void GetRegionsIncome(int32_t areaUID, TAssetsRec& record);
  void GetRegionsProduction(int32_t areaUID, TAssetsRec& record);
  void GetTotalStock(int32_t areaUID, TAssetsRec& record);
  // True while the faction can be picked (it is not Unselectable).
  bool IsInGame() const;
  // True when the clear text is the faction's game password.
  bool PasswordMatches(std::string_view clearText) const;

  // ---- The {Faction} block ----
  // Replaces the lines with the block, written for the moment given.
  bool Serialize(TextLines& lines);
  bool Serialize(TextLines& lines, const TFactionBlockContext& context);
  bool Serialize(TBlockWriter& writer, const TFactionBlockContext& context);
  // Rebuilds the faction from the lines of one block. The faction must have
  // been made with CreateWithUID.
  bool UnSerialize(const BlockLines& lines);
  bool UnSerialize(const BlockLines& lines, const TFactionBlockContext& context);
  // True when the block is written with all its stacks.
  bool ShowsAllGroups(const TFactionBlockContext& context) const;

  // ---- Rules of other families that the block reader and the lists call ----
  void CalcTransportUsage();
  // Rebuilds FreeHQNames; true when it took the headquarters role of a second unit of a headquarters stack.
  bool CalcFreeHQNames();
  void CountUnitsByDef();
  void RecountStructures();
  void SnapshotUnitsCohesion();
  TRegion* FindCapitalRegion(int32_t& coeff, bool needCity, bool notBesieged);
  void CalcNationalEthnics();
  void CalcNationalReligions();
  void CalcForeignEthnics();
  void CalcForeignReligions();
  // With totalsKnown the totals are left as they are, found when nothing the
  // units are made of has changed since; the units without a domain are
  // reported all the same. Otherwise each unit's power is noted in noted
  // when given.
  void CalcPowerValues(bool totalsKnown = false, TUnitPowers* noted = nullptr);
  void CalcCICAbiMods();

  // ---- Capital regions ----
  // The first entry of CapitalRegions with the strictly highest coefficient
  // whose record (made when missing) has a city when needCity is set and is
  // not besieged when notBesieged is set; coeff returns its coefficient.
  TRegion* GetCapitalRegion(bool needCity, bool notBesieged);
  // The city of that record; nullptr when none.
  TStructure* GetCapitalCity(bool needCity, bool notBesieged);
  // A coefficient below 1 removes the region; with MaxCapitalNb 1 a positive
  // one replaces the capital; with MaxCapitalNb 0 nothing changes.
  void SetCapitalCoeff(int32_t regionUID, int32_t coeff);
  bool HasCapitalIn(const TIntList& regionUIDs);
  bool IsCapitalRegion(int32_t regionUID) const;

  // ---- National, claimed, de jure and legitimate regions ----
  // Computed by CalcNationalRgns when empty.
  const TIntList& GetNationalRegions();
  // Rebuilds NationalRegions and the colonial statuses 5 and 6 they imply.
  void CalcNationalRgns();
  // Computed by CalcClaimedRgns when empty (an empty result is recomputed at each call).
  const TIntList& GetClaimedRegions();
  void CalcClaimedRgns();
  const TIntList& GetDeJureRegions() const { return DeJureRegions; }
  const TIntList& GetLegitRegions() const { return LegitRegions; }
  // The faction the region is shown as: this faction, another faction of the
  // game, or a faction definition (told apart by the flags).
  struct TRegionDisplay {
    TFaction* Faction = nullptr;
    const TFactionDef* Def = nullptr;
  };
  TRegionDisplay GetRegionDisplayFaction(int32_t regionUID);
  // The answer of GetRegionDisplayFaction per region UID, kept until the
  // cache is emptied: a faction UID, or else a definition UID; -1 both when
  // not asked yet.
  struct TRegionDisplayCacheEntry {
    int32_t FactionUID = -1;
    int32_t DefUID = -1;
  };
  std::vector<TRegionDisplayCacheEntry> RegionDisplayCache;

  // ---- Population figures and national culture ----
  // Population-weighted percentages over the national regions (nationalOnly)
  // or the whole map, counting only regions this faction owns.
  int32_t GetAvgEducation(bool nationalOnly);
  int32_t GetAvgMilitancy(bool nationalOnly);
  int32_t GetAvgContentment(bool nationalOnly);
  // Share of one social class (0 serviles .. 5 aristocrats); 0 for another index.
  int32_t GetAvgSocialPerc(int32_t socialClass, bool nationalOnly);
  int32_t GetAvgEthnicPerc(int32_t ethnicUID, bool nationalOnly);
  int32_t GetAvgReligionPerc(int32_t religionUID, bool nationalOnly);
  // Over the faction's own region records, filtered by colonial status
  // (6 national, 5 fully penetrated, below 5 colonial).
  int32_t GetWeightedPopTotal(bool skipNational, bool skipNonNational, bool byControl, bool byLoyalty,
                              bool skipColonial);
  // The six class figures (index 0 serviles .. 5 aristocrats) and their sum.
  int32_t GetWeightedPopByClass(bool byControl, bool byLoyalty, bool skipColonial, bool skipNonNational,
                                bool skipNational, int32_t (&classes)[6]);
  int32_t GetRecruitablePop();
  void ChangeNationalContentment(int32_t amount, bool inHundredths);
  // -1 without a capital region; 0 when the capital has no religion.
  int32_t GetCapitalReligion();
  // The definition's state ethnic group, else the capital's main one (0 when
  // it has none); -1 without either.
  int32_t GetNationalEthnic();

  // ---- The economy: structure production, intrinsic production, conversion and wastage ----
  // The figure several economic rules scale with: the faction's cities and
  // larger structures, plus 100 for kind 0 and 50 for kind 1.
  int32_t GetEcoBase();
  // Decides, in the area (-1: all areas), which active structures work:
  // they pay their inputs and their outputs join the entries.
  void ProduceStructures(TEcoResources& entries, int32_t areaUID, bool clear);
  // The outputs of the structures that paid their inputs (with all, of every
  // active structure) in the regions that can trade.
  void GetStructuresProduction(TEcoResources& entries, int32_t areaUID, bool clear, bool all);
  // The structures' inputs of the regions that can trade (areaUID -1: all areas).
  void GetStructuresInputs(TDoubleList& list, int32_t areaUID);
  // Inputs and outputs of every production site, and their difference per
  // merchandise (with withStock, the stock added to it).
  void GetProdSitesEconomics(TDoubleList& inputs, TDoubleList& outputs, bool withStock, TDoubleList& net);
  void ChangeIntrinsicProdCoeff(int32_t merchandiseUID, int32_t delta);
  int32_t GetIntrinsicProdCoeff(int32_t merchandiseUID) const;
  void ChangeResDiscoveryPerc(int32_t merchandiseUID, int32_t delta);
  int32_t GetResDiscoveryPerc(int32_t merchandiseUID) const;
  // With moneyOrCapital: the capital's city level (at least 5), halved for
  // kind 3; without: the number of national regions. Never above 25.
  int32_t GetIntrinsicProdBase(bool moneyOrCapital);
  void GetIntrinsicProds(TDoubleList& list);
  int32_t GetIntrinsicProd(int32_t merchandiseUID);
  void SetCurrentConversionPercentage(int32_t merchandiseUID, int32_t percentage);
  // The chosen percentage; without one, half the merchandise's maximum.
  int32_t GetCurrentConversionPercentage(int32_t merchandiseUID) const;
  // The list gets what converting would take (negative) and give; with
  // apply, the stock, the capital region and inflation change too.
  void ConvertMerchandises(TDoubleList& list, bool fromStartStock, bool apply);
  // The amounts lost to wastage per merchandise; with apply, taken from the stock.
  void CalcMerchandisesWastage(TDoubleList& list, bool fromStartStock, bool logA, bool logB, bool apply);
  int32_t GetAIStockpileTarget(int32_t merchandiseUID) const;
  int32_t GetAIMaintainTarget(int32_t merchandiseUID) const;
  // The capital that turns into business this turn.
  int32_t GetCapitalInvestment();

  // ---- The economy: resource levels, taxes and the overall balance ----
  void CalcResourcesLevels(bool stockpile, bool mainLog, bool aiLog);
  // The same from the expenses and income of a GetOverallBalance(false, true, true, true, false) just taken.
  void CalcResourcesLevels(bool stockpile, bool mainLog, bool aiLog, const TDoubleList& expenses,
                           const TDoubleList& income);
  // 0 without an entry.
  int32_t GetResourceLevel(int32_t merchandiseUID) const;
  void AlterTaxes(bool log);
  int32_t GetInternalMarketPenalty();
  void GetOverallBalance(TDoubleList& expenses, TDoubleList& income, bool withTrade, bool withSites, bool withCosts,
                         bool withEconomy, bool withStock, TDoubleList& net);
  // OverallBalance := the stock minus everything ordered this turn.
  void UpdateOverallBalance();
  int32_t GetOverallBalanceValue(int32_t asset) const;
  void GetOverallBalanceRec(TAssetsRec& record) const;
  bool BalanceCovers(int32_t asset, int32_t amount) const;
  bool BalanceCoversList(const TDoubleList& list) const;
  bool CanAffordByBalance(const TAssetsRec& cost) const;
  // The trade entries' part of the balance: goods bought and capital paid,
  // goods sold and capital earned.
  void AddTradeBalance(TDoubleList& expenses, TDoubleList& income, TDoubleList& net);

  // ---- Population markets and taxes ----
  // Product kinds of the population's demand: 0 foods, 1 goods, 2 luxuries.
  static constexpr int32_t PopProductKinds = 3;
  static constexpr int32_t PopClasses = 6;
  // The population's demand totals, the part of the national demand bought
  // abroad, and the demand per class; all zero unless the advanced economic
  // and social rules are on and the faction is not tribal.
  void CalcPopMarketsDemand();
  // NationalPurchases and ColonialPurchases, bought from the projected stock
  // of the turn (StartStock, the stock the turn's checks began with) or from
  // the asset stock.
  void CalcPopBuyAllMarkets(bool useProjectedStock);
  // The purchased amount of the merchandise (-1 any) and kind (-1 any) on the
  // markets asked; 0 when neither is asked.
  int32_t GetPopPurchases(int32_t merchandiseUID, int32_t kind, bool national, bool colonial) const;
  // The amount of the merchandise whose purchase satisfies the need.
  int32_t GetFoodsNeed(int32_t merchandiseUID) const;
  int32_t GetGoodsNeed(int32_t merchandiseUID) const;
  int32_t GetLuxuriesNeed(int32_t merchandiseUID) const;
  // The value of the national purchases per kind at current prices, and the
  // contentment (in hundredths) of the needs they satisfy.
  void GetNationalPurchasesInfo(int32_t& foodsContent, int32_t& goodsContent, int32_t& luxuriesContent,
                                int32_t& foodsValue, int32_t& goodsValue, int32_t& luxuriesValue) const;
  void GetColonialPurchasesValue(int32_t& foodsValue, int32_t& goodsValue, int32_t& luxuriesValue) const;
  // The tax bases, each never below 0; the income tax has none outside total war.
  int32_t GetCensusTaxBase() const;
  int32_t GetCorporateTaxBase() const;
  int32_t GetExciseTaxBase() const;
  int32_t GetTariffTaxBase() const;
  int32_t GetIncomeTaxBase() const;
  int32_t GetMaritimeTaxBase() const;
  // The base of the tax of that key (0 census .. 5 maritime); 0 for another key.
  int32_t GetTaxBase(int32_t key) const;
  // The effect of each tax's level on each class: values[class][tax], in hundredths of a percent.
  using TTaxContentEffects = std::array<std::array<int32_t, 6>, 6>;
  void GetTaxContentEffects(TTaxContentEffects& values);
  void GetPopTaxYields(int32_t& censusNational, int32_t& censusColonial, int32_t& incomeColonial,
                       int32_t& incomeNational);
  int32_t GetMaritimeTaxYield();
  // The value the structures of other, non-hostile factions turn out in the
  // faction's national regions; investor is one of their owners drawn by
  // weight of structures, nullptr when there is none.
  int32_t GetForeignInvestment(TFaction*& investor);

  // ---- Headquarters, command slots and theater commanders ----
  // Allowed HQ units of level 1..3 (text slot 26); 0 for other levels or without rulCombi.
  int32_t GetHQLimit(int32_t level) const;
  // The limit of the level less the faction's HQ units of that level.
  int32_t GetFreeHQSlots(int32_t level) const;
  // Units of the faction's own nations that hold a formed command and are not flagged.
  int32_t CountCombiHQUnits() const;
  // Field 1 (attached) or 2 (in HQ stacks) of text slot 47 when it has exactly two fields, else 9999.
  int32_t GetCommandLimit(bool attached) const;
  // The limit less the units counted; may be negative.
  int32_t GetFreeCommandSlots(bool attached) const;
  // Index of the nearest free GHQ entry of that kind to the region; -1 when none.
  int32_t FindNearestFreeGHQ(int32_t regionUID, const std::string& kind) const;
  // The prevailing leader of the faction's unlocked units; the reference when none prevails over it.
  TSubUnit* FindBestLeader(TSubUnit* reference, int32_t groupKind, bool skipHQ, bool domain) const;
  // The leader of that rank and nation able to lead the kind with the smallest seniority.
  TSubUnit* FindLeaderOfRank(const std::string& nationTag, int32_t rank, int32_t groupKind,
                             const std::vector<int32_t>* exclude) const;
  void RelinkHQs();
  bool RandomizeLeaders();
  void RegisterKnownModel(TUnit& unit);
  // Records the turn the last model of the leader model's upgrade line was first fielded.
  void RegisterKnownLeaderModel(const TModel& leaderModel);
  // The slot of the theater's commander modifiers; 0 when the theater has none.
  int32_t GetCICAbiMod(int32_t theaterAreaUID, int32_t slot) const;
  // The same for the theater whose Grand Area holds the region.
  int32_t GetTheaterCmdMod(int32_t regionUID, int32_t slot) const;
  std::vector<TCICAbiMods> TheaterCICMods;
  // The prevailing HQ leader of the faction's land stacks in the area's regions, else their prevailing stack
  // leader; nullptr when the faction has no leader there.
  TSubUnit* GetAreaCommander(int32_t areaUID) const;
  // Per theater, the kind-12 ability value of its commander for stack categories 0..6 (major factions only).
  void CalcTheaterDetectMods();
  // The value for the theater and category; 0 outside the table.
  int32_t GetTheaterDetectMod(int32_t theater, int32_t category) const;
  std::vector<std::array<int32_t, 7>> TheaterDetectMods;

  // ---- Force pools, recruitment and mobilisation ----
  int32_t GetUnitDefCount(int32_t unitDefUID, bool rebuild);
  // unit definition UID -> units still available.
  void GetUnitsCurrentForcePool(TDoubleList& out, bool mobilizing);
  // 0..999; 999 stands for no limit.
  int32_t GetUnitPoolLimit(int32_t unitDefUID, bool mobilizing);
  void NormalizeForcePools();
  void ChangeForcePool(int32_t unitDefUID, int32_t delta);
  void SetForcePool(int32_t unitDefUID, int32_t value);
  bool ChangeUnitType(int32_t oldDefUID, int32_t newDefUID, int32_t count);
  // Every pool definition of the generation becomes its replacement for that direction (forward: its
  // technology upgrade, else its alternative); true when one of that generation was found.
  bool ChangeUnitTypeByGen(const std::string& generation, bool forward);
  // A pool definition drawn at random, weighted by its pool value, among those whose first model or whose
  // attributes carry the tag; nullptr when none does.
  const TUnitDef* PickPoolUnitDef(const std::string& attribute) const;
  // The units with a halted sub-unit, and the units still being built, in the faction's stack and unit order.
  std::vector<TUnit*> GetUnitsInProductionList() const;
  std::vector<TUnit*> GetUnitsBeingBuiltList() const;
  // The production need of the faction's units being built in the region, of one domain (-1: any).
  int32_t GetCommittedProduction(int32_t regionUID, int32_t domain) const;
  void GetModelCost(const TModel& model, TAssetsRec& cost) const;
  void GetUnitDefCost(int32_t unitDefUID, TAssetsRec& cost) const;
  // The region filter a raise region is searched with for a place kind.
  static std::string RaiseRegionFilter(int32_t placeKind);
  // Disbands the percentage of the units that meet the filter; returns how many.
  int32_t Demobilize(int32_t percentage, const std::string& filter);
  void GetForcePoolFill(int32_t& landPercent, int32_t& navalPercent);
  std::vector<int32_t> UnitDefCounts;

  // ---- Replacements and power values ----
  int32_t GetRemplNumber(const std::string& nationTag, int32_t family, bool current) const;
  void SetRemplNumber(const std::string& nationTag, int32_t family, int32_t value, bool current);
  void ChangeRemplNumber(const std::string& nationTag, int32_t family, int32_t delta, bool current);
  int32_t CountRemplEntries(bool current) const;
  // The index-th non-zero counter; an index past the end gives the last one. False when there is none.
  bool GetRemplEntry(int32_t index, std::string& nationTag, bool current, int32_t& value, int32_t& family) const;
  int32_t GetMaxRemplPercent() const { return 100; }
  void CalcAllMaxRempls();
  bool IsOwnRemplModel(const TModel& model) const;
  std::string GetMaxRemplNames() const;
  // Per nation tag (in the order met) and model family, the hits the faction's sub-units of the nations named in
  // the text miss, over the units that have no halted sub-unit.
  std::vector<std::pair<std::string, TDoubleList>> GetMissingHitsList(const std::string& nationTags) const;
  // The cost of one replacement of the nation's family: the average model cost of the sub-units present and of
  // those missing from their definitions, cached for the turn. With rebuild the unit list is rebuilt first.
  void GetRemplCost(const std::string& nationTag, int32_t family, bool rebuild, TAssetsRec& cost);
  void ClearRemplCostCache();
  int32_t CountLandSubUnits(bool skipLeaders) const;
  int32_t CountNavalSubUnits(bool skipLeaders) const;
  // The faction's sub-units whose model is of the family, leaders of it included.
  int32_t CountFamilyElements(int32_t family) const;
  int32_t CountSubUnitsWithAttribute(const std::string& attribute) const;

  // ---- Transport assets, upkeep and power usage ----
  int32_t GetRailAssetUnitUID() const;
  int32_t GetRiverAssetUnitUID() const;
  int32_t GetSupplyNetworkUnitUID() const;
  int32_t GetNavalUnitUID() const;
  void SetTransportAssetsUnitDef(int32_t rail, int32_t river, int32_t supplyNetwork, int32_t naval);
  int32_t GetRailPoolIfRuled();
  int32_t GetRiverPoolIfRuled();
  int32_t GetFreeRail(bool allowNegative);
  int32_t GetFreeRiver(bool allowNegative);
  void CalcStockTotals();
  int32_t GetStockTransportNeed(bool rail);
  int32_t GetRailSupplyIterations();
  int32_t GetRiverSupplyIterations();
  int32_t GetTransportProdCoeff(int32_t level) const;
  int32_t GetCommerceFactor() const;
  int32_t GetPurchaseFactor() const;
  double GetConscriptDecay();
  double GetOfficerDecay();
  int32_t GetConscriptLoss();
  int32_t GetOfficerLoss();
  int32_t GetConscriptProduction();
  int32_t GetOfficerProduction();
  // Conscripts, officers and the manpower base the production is drawn from.
  int32_t GetManpowerBase();
  void CalcUnitsUpkeep(int32_t& money, int32_t& materials, int32_t& conscripts, int32_t& officers);
  // Units from the strongest down lose cohesion and hits; returns the last unit number reached.
  int32_t ApplyUpkeepAttrition(int32_t cohesionLoss, int32_t hitLoss, double cohesionShare, double hitShare);
  int32_t GetAllPowerUsage(bool hosting);
  // The naval stacks in a land region (a port) or in one of the faction's convoy boxes refill their power.
  void RefuelShips();
  int32_t PowerUsage = 0;  // the last power usage the turn processor computed
  // The war state when the turn's rules began: at war, at peace, threatened while at war or at peace.
  bool StartAtWar = false, StartAtPeace = false, StartThreatenedAtWar = false, StartThreatenedAtPeace = false;

  // ---- Strategic redeployment ----
  int32_t GetStratRedeployLimit() const;
  int32_t GetStratRedeployLeft() const;
  bool IsUnitRedeployable(const TUnit& unit) const;
  bool CanStratRedeploy(TGroup& stack);
  bool StratRedeploy(TGroup& stack, int32_t targetRegionUID);
  // True while a redeployment path test holds its probe stack (never across a call).
  bool HasRedeployProbe() const { return RedeployProbe != nullptr; }
  TGroup* RedeployProbe = nullptr;  // owned by the faction's stack list while it lives
  // Moves the unit at once into the region, in a stack of its own when its stack holds others; its move days
  // become -delay. False when the unit has no stack or the region is unknown.
  bool MoveUnitToRegion(TUnit& unit, int32_t regionUID, int32_t delay);
  // The faction's regions at transport level 3 or 4 that hold its structures or that its rail may use.
  int32_t CountRailHubs();

  // ---- Scorched earth, obsolete generations, research grants and one-turn modifiers ----
  void SetScorchEarthInfos(int32_t supplyLoss, int32_t pillage, int32_t depotBurn, int32_t fortBurn,
                           int32_t villageBurn);
  void GetScorchEarthInfos(int32_t& supplyLoss, int32_t& pillage, int32_t& depotBurn, int32_t& fortBurn,
                           int32_t& villageBurn) const;
  void AddObsoleteModelGen(const std::string& generation);
  bool IsObsoleteModelGen(const std::string& generation) const;
  bool IsModelObsolete(const TModel& model) const;
  const TModel* GetCurrentModel(const TModel& model) const;
  void AddObsoleteStrucGen(const std::string& generation);
  bool IsObsoleteStrucGen(const std::string& generation) const;
  bool CanUpgradeObsoleteUnit(const TUnit& unit) const;
  // Sets the faction's progress in the research (amount -1: the definition's BasePerc); with add the amount is
  // added. A mastered item is left alone. apply 1 runs the scripts of the effects of an item mastered here.
  void GrantResearch(int32_t researchDefUID, bool add, int32_t amount, int32_t apply);
  // The sum of the boost costs of the faction's boosted research items.
  void GetResearchCosts(TAssetsRec& cost) const;
  void ResetOneTurnMods();
  int32_t GetOneTurnMod(const std::string& nationTag, int32_t areaUID);
  void ChangeOneTurnMod(const std::string& modifierID, const std::string& factionTags, int32_t areaUID,
                        int32_t amount);
  int32_t OneTurnModAmount = -9999;  // -9999: not read since the last change
  std::string OneTurnModTags;
  int32_t OneTurnModArea = -2;
  bool IsMajorFaction() const { return IsMajor(); }
  // Stores the map view offset X the faction's turn file keeps, when it differs.
  void SetMapOffsetX(int32_t value);
  // Whether the government type the faction has (attribute 30) elects its ruler (kind 0) or its cabinet (kind 1).
  bool HasElection(int32_t kind) const;

  // ---- Faction modifiers: the active groups, the attribute overrides and the table they sum to ----
  static constexpr int32_t FacModRows = 226;   // rows 0..225
  static constexpr int32_t FacModSlots = 201;  // slots 0..200; 199 is the slot without scope
  static constexpr int32_t FacModUnscopedSlot = 199;
  // Whether slot (a model's family) is one of the scoped slots 0..198, whose cells a read answers in place and
  // without a line (see FM_GetFacModValue).
  static constexpr bool IsScopedSlot(int32_t slot) { return slot >= 0 && slot < FacModUnscopedSlot; }
  // Appends the group unless it is active already (then nothing happens, not
  // even a recalculation); with recalc, rebuilds the table.
  void AddFacModGroup(int32_t uid, bool recalc);
  // Removes the group's first occurrence, when it is active.
  void RemFacModGroup(int32_t uid, bool recalc);
  TIntList& GetFacModGroups() { return ModifierGroups; }
  // Rebuilds the whole table from the active groups, in list order.
  void CalcFactionModifiers();
  // Gives the table's memory, cleared, to the next faction that builds one
  // (the faction's own table is then empty: every cell reads 0).
  void ReleaseFacModTable();
  // A direct read of the table: row 0..225, slot 0..200 or -1 for the value
  // without scope (slot 199). A cell outside the table reads 0, logged.
  // The plain read of a scoped cell is inline: every element's values ask
  // it for each of their rows, millions of times a turn.
  int32_t FM_GetFacModValue(int32_t row, int32_t slot = -1) const {
    if (row >= 0 && row < FacModRows && IsScopedSlot(slot))
      return FacModCells.empty() ? 0 : FacModCells[static_cast<size_t>(row) * FacModSlots + static_cast<size_t>(slot)];
    return FM_GetFacModValueChecked(row, slot);
  }
  // The head of state's twelve attribute values (an active override of high
  // enough priority in place of his own) and their groups; the table is not
  // rebuilt. With removeOld, the old ruler's groups are removed first.
  void FM_AddFactionModifiersFromRuler(const TRulerDef* newRuler, const TRulerDef* oldRuler, bool removeOld);
  // Removes the groups of the ruler's own twelve attribute values.
  void FM_RemFactionModifiersFromRuler(const TRulerDef* ruler);
  // Activates or withdraws an attribute override, re-deriving the head of
  // state's attribute groups and rebuilding the table.
  void SetFAOverride(int32_t uid);
  void RemFAOverride(int32_t uid);
  // Removes the groups of the attribute values of every active override.
  void RemFAOverrideModifiers();
  // The groups a mastered research item adds and removes, without rebuilding
  // the table; the item's name goes to the host log.
  void ApplyResearchModifiers(const TIntList& facModAdd, const TIntList& facModRem, std::string_view itemName);

  // ---- Ruler ratings: the sums of the ruler list, 1..9 ----
  int32_t GetImperialismRating() const;
  int32_t GetAdministrationRating() const;
  int32_t GetDiplomacyRating() const;

  // ---- Relations and war state (the diplomacy rules) ----
  // The relation value of the pair: 100 with itself, -100 with the rebels
  // and the neutral population, -999 read as 0 (see the definition).
  int32_t GetRelationship(const TFaction* other, bool checkRange) const;
  // -999 when no faction carries the tag.
  int32_t GetRelationshipByTag(std::string_view tag) const;
  void AlterRelationship(const TFaction* other, int32_t value, bool add) const;
  void AlterRelationshipByTag(std::string_view tag, int32_t value, bool add) const;
  bool IsEnemyOf(const TFaction* other) const;
  bool IsEnemyOfUID(int32_t uid) const;
  bool IsAlliedWith(const TFaction* other) const;
  bool IsAlliedWithUID(int32_t uid) const;
  bool IsOtherAlly(const TFaction* other) const;
  bool IsNeutralTo(const TFaction* other) const;
  bool IsHostileAtOrBelow(const TFaction* other, int32_t threshold) const;
  bool IsAtWarWith(const TFaction* other) const;
  bool IsAtPeaceWith(const TFaction* other) const;
  bool IsMilitaryAllyOf(const TFaction* other) const;
  bool HasCBAgainst(const TFaction* other) const;
  // ---- Rights that treaties grant between two factions ----
  bool HasInvestmentRightIn(const TFaction* other) const;
  // This faction shares its intelligence with the other.
  bool GivesIntelTo(const TFaction* other) const;
  // The other may pass through this faction's territory.
  bool GrantsPassageTo(const TFaction* other) const;
  // The other may draw supply in this faction's territory.
  bool GrantsSupplyTo(const TFaction* other) const;
  // The cached answers: the faction itself, or a member of the list.
  bool GetsIntelFrom(const TFaction* other) const;
  bool HasPassageRightIn(const TFaction* other) const;
  bool HasSupplyRightIn(const TFaction* other) const;
  void UpdateIntelLists();
  void UpdatePassageList();
  void UpdateSupplyList();
  // The three lists, unless the faction is native, or minor and at peace.
  void UpdateRightsLists();
  // The factions of a cached list that still exist, in list order.
  std::vector<TFaction*> IntelGivers() const;
  std::vector<TFaction*> PassageGranters() const;
  // Whether the faction's stacks may enter the region under item-based diplomacy.
  bool MayEnterRegion(int32_t regionUID, bool naval, bool leaderOnly) const;
  bool DeclareWarTo(TFaction* target);
  bool SettleWhitePeace(TFaction* other);
  bool GiveCBAgainst(TFaction* other, std::string_view attribute);
  bool HasTreatyAttribWith(const TFaction* other, std::string_view attrib, bool twoWay, int32_t minLevel) const;
  bool GetTreatyAttribWith(std::vector<TDiploObject*>& list, const TFaction* other, std::string_view attrib,
                           bool twoWay, int32_t minLevel) const;
  bool GetTreatyAttrib(std::vector<TDiploObject*>& list, std::string_view attrib, int32_t minLevel) const;
  // The one war item of the pair; duplicates are removed but for the last.
  TDiploObject* GetWarObject(const TFaction* other) const;
  int32_t CountNonWarItemsWith(const TFaction* other) const;
  bool IsAtWar() const;
  bool IsAtPeace() const;
  // Not at war, and in no negative relationship involving a tribal faction.
  bool IsAtFullPeace() const;
  // Whether the computer opponent lets the faction rest this turn (ai_faction_state.cpp).
  bool IsDormant() const;
  // The guide's land and naval totals from the faction's stacks that are not locked (ai_faction_state.cpp).
  void CalcGuidePowers();
  bool IsAtPeaceWithAll() const;
  bool IsInLimitedWar() const;
  bool IsInTotalWar() const;
  bool GetNationalThreats() const;
  bool IsAtPeaceUnthreatened() const;
  bool IsNationThreatened();
  bool IsAtWarUnthreatened();
  bool OwnsAnyRegion() const;
  int32_t GetWarOpponents(std::vector<TFaction*>& list, bool asDeclarer, bool asTarget, int32_t minLevel) const;
  int32_t CountWarOpponents(bool asDeclarer, bool asTarget, int32_t minLevel) const;
  void GetDipSupporters(std::vector<TFaction*>& list) const;
  void GetMilitaryPartners(std::vector<TFaction*>& list) const;
  int32_t GetDipSupportersPower() const;
  int32_t GetMilitaryPartnersPower() const;
  // kind -1 all domains, 0 land, 1 naval, 2 the third domain.
  TFaction* FindStrongestEnemy(int32_t kind) const;
  // The strongest enemy over every domain, as stored when the game was
  // loaded (StoreStrongestEnemy); nullptr when there was none.
  TFaction* GetStrongestEnemy() const;
  void StoreStrongestEnemy();

  // ---- Battle hooks: start figures, combat stance, guard commitment, attack rules ----
  // Records the side's figures in the battle summary when a battle starts in the region.
  void StoreInitialCombatInfos(int32_t regionUID);
  // What the side does in this combat round: 0 try to retreat, 1 auto-retreat,
  // 2 stay, 5 the side routs.
  int32_t CheckCombatStance(int32_t regionUID, int32_t round);
  // Counts a retreat for the faction and for every faction its stacks in the region fight.
  void RegisterRetreat(int32_t regionUID);
  // The attacked faction's hook: raises the allowed occurrences of the events
  // watched in the areas that hold the region. Only while a turn is hosted.
  void TriggerRulesOnAttack(int32_t regionUID);
  // Watches an area for attacks: the area UID and the event name as two
  // entries of AttackRules, the form the hook reads.
  void AddAttackRule(int32_t areaUID, const std::string& eventName);
  // True when the guard units of the region commit.
  bool CheckCommitGuard(int32_t regionUID);
  void UpdateCommitGuard(int32_t regionUID, int32_t damage, bool force);

  // ---- The turn ----
  // Empties the working caches that hold values of the turn that ended.
  void ClearTurnCaches();
  // Ends the start-of-turn phase of the faction's units.
  void EndStartOfTurnOrders();
  // The player's three asset records over all areas: the income and the
  // production of the faction's regions, and its total stock.
  void CalcAssetRecords();
  // The faction-wide offset that a sub-unit's stored cohesion is relative to.
  int32_t CohesionOffset() const;
  // The percentage that scales a loyalty change in a region of the Grand Area.
  int32_t GetLoyaltyCoeff(int32_t grandAreaUID) const;

  // ---- Trade areas and land trade (rulEconomyMode 2, rulCommerceMode 2) ----
  // Runs the five steps below in order; false when one failed.
  bool InitTradeAreas();
  void CalcNationalTradeAreasMembership();
  void CalcNationalTradeAreasAdjMembership();
  void CalcAllTradeAreasCollectionPoints(bool withNeighbours);
  void CalcTradeAreasWithSeaExport();
  void CalcTradeAreaStates();
  // The state 0..4 of the trade area; -1 when the faction has nothing there.
  int32_t GetTradeAreaState(int32_t areaUID) const;
  bool HasStructuresInRegions(const TIntList& regions) const;
  // True when the faction has a capital and the area is its home trade area's.
  bool IsHomeTradeArea(const TArea* area) const;
  // Changes the faction's purchase entry of the area and merchandise by delta
  // (price -1: the current price); false when the faction may not buy there.
  bool ChangeResourceBought(int32_t areaUID, int32_t merchandise, bool force, int32_t price, int32_t delta);
  // Changes the faction's sale entry; with capped, never above what it can deliver. Always true.
  bool ChangeResourceSold(int32_t areaUID, int32_t merchandise, bool capped, int32_t price, int32_t delta);
  void GetSalesInArea(TEcoResources& list, int32_t areaUID, bool withIntrinsic, bool clear, bool capped);
  void GetPurchasesInArea(TEcoResources& list, int32_t areaUID, bool clear) const;
  TEcoResourceInfos* FindPurchaseInArea(int32_t areaUID, int32_t merchandise) const;
  TEcoResourceInfos* FindSaleInArea(int32_t areaUID, int32_t merchandise) const;
  TEcoResourceInfos* FindPurchase(int32_t merchandise, int32_t areaUID) const;
  TEcoResourceInfos* FindSale(int32_t merchandise, int32_t areaUID) const;
  int32_t GetTotalPurchases(int32_t merchandise) const;
  int32_t GetTotalSales(int32_t merchandise) const;
  // The production entries of the merchandise in the area (-1: all areas).
  int32_t GetProducedAmount(int32_t merchandise, int32_t areaUID) const;
  void GetSurplusInArea(TEcoResources& target, int32_t areaUID, bool clear) const;
  void CalcSurplusInArea(int32_t areaUID, bool clear);
  // What the purchase (sale) entries change in the stock, percentage of each
  // quantity, with its price in capital.
  void GetPurchasesBalance(TDoubleList& list, int32_t percentage) const;
  void GetSalesBalance(TDoubleList& list, int32_t percentage) const;
  // Sets the Interest of each purchase entry of a trade area, as this
  // faction (the seller) sees its buyer.
  void CalcBuyersInterest(TEcoResources& entries, const TTradeAreaInfo& tradeArea);
  void RemoveUnlinkedPurchases();
  void AddStockToProduction(bool zeroStock);
  void ProductionToStock();
  void UpdateTradeEntries(bool cap, bool reprice, bool age);
  // Takes the sale and purchase entries of the faction's orders copy, each
  // only when it is the faction's own and names a known merchandise and
  // trade area with a quantity of 0 or more.
  void TakeOrdersTradeEntries(const TFaction& orders);

  // ---- Trade management ----
  int32_t GetCommerceShipsCount() const;
  // The trade availability of the merchandise, offered volume descending.
  void GetTradeAvailability(int32_t merchandise, std::vector<TTradeAvail>& list, bool rebuild);
  void CalcTradeNeeds(int32_t count, TDoubleList& buy, bool recompute, bool tradeableOnly, TDoubleList& sell);
  // Places buy requests for up to amount across the linked trade areas; the total requested.
  int32_t AddNewTrades(int32_t merchandise, int32_t amount, bool log);
  void SellSurplus(int32_t merchandise, int32_t amount, bool log);
  // Takes amount off the sale (purchase) entries of the merchandise; what is left over.
  int32_t ReduceSellTrades(int32_t merchandise, int32_t amount);
  int32_t ReduceBuyTrades(int32_t merchandise, int32_t amount);
  // Moves commerce ships to the convoy boxes of most interest; the number moved.
  int32_t RedeployCommerceShips(bool log);

  // ---- Back references ----
  TFactions* Factions = nullptr;  // the owning list; not owned
  TGameSim* Sim = nullptr;        // the game root; not owned

  // ---- Saved integers, in block order (integer slots 0 to 59) ----
  int32_t UID = -1;
  int32_t SavedKind = 0;  // applied as the kind when read, written as read
  int32_t DefUID = -1;
  int32_t LegacyMoney = 0;
  int32_t AILevel = 0;  // 0: played by a person
  int32_t ViewX = 0;    // the player's map scroll position when written
  int32_t ViewY = 0;
  int32_t Side = 0;
  int32_t AutoRaise = 0;
  int32_t VictoryLevel = 0;
  int32_t SuddenDeath = 0;
  int32_t PettyWar = 0;
  int32_t LegacyVP = 0;
  int32_t GameEndState = 0;
  int32_t SavedTurn = 0;  // the turn at which the block was written
  int32_t Passive = 0;
  int32_t Unselectable = 0;
  int32_t Reserved18 = 0;
  int32_t Reserved19 = 0;
  int32_t BlockadeLevel = 0;
  int32_t MoraleWinLevel = 0;
  int32_t MoraleLoseLevel = 0;
  int32_t LegacyMorale = 0;
  int32_t LegacyConscripts = 0;
  int32_t LegacyWarSupply = 0;
  int32_t LegacyForeignEntry = 0;
  int32_t BattleLosses = 0;
  int32_t Reserved28 = 0;
  int32_t StratRedeploysMade = 0;
  int32_t BaseMaxEntrench = 0;
  int32_t LegacyCapital = 0;
  int32_t LegacySteel = 0;
  int32_t LegacyCoal = 0;
  int32_t LegacyMfgGoods = 0;
  int32_t LegacyMinerals = 0;
  int32_t LegacyRare = 0;
  int32_t LegacyOil = 0;
  int32_t LegacyDiplomats = 0;
  int32_t LegacyOfficers = 0;
  int32_t LegacyEngagementPts = 0;
  int32_t PHAsset1 = 0;
  int32_t PHAsset2 = 0;
  int32_t PHAsset3 = 0;
  int32_t PHAsset4 = 0;
  int32_t EconomicCrisis = 0;
  int32_t FactionStyle = 0;
  int32_t OnlinePicked = 0;
  int32_t OnlineOrdersListed = 0;
  int32_t NextElection0 = 0;
  int32_t NextElection1 = 0;
  int32_t Reserved51 = 0, Reserved52 = 0, Reserved53 = 0, Reserved54 = 0, Reserved55 = 0, Reserved56 = 0,
          Reserved57 = 0, Reserved58 = 0, Reserved59 = 0;
  // The integers above by slot number.
  static const std::array<int32_t TFaction::*, IntSlotCount> IntSlots;

  // ---- Saved texts (text slots 0 to 85) ----
  // A list-backed slot is refreshed from its list before writing and read
  // into it after reading; the slots of families not written yet keep their
  // text as read.
  std::array<std::string, TextSlotCount> TextSlots;
  // The bytes of the block this faction was last read from in a file's text
  // (0 when read from a list of lines, or never read): the room its block is
  // given when it is written as a text of its own (an orders file).
  size_t ReadBlockBytes = 0;

  // ---- Owned lists ----
  std::unique_ptr<TGameEvents> Events;
  std::vector<TUnit*> UnitsWorkList;    // not owned
  std::vector<TGroup*> GroupsWorkList;  // not owned
  TIntList LinkList;
  TLossList Losses;
  std::unique_ptr<TListRegions> Regions;
  std::unique_ptr<TPathFinder> PathFinder;  // made by InitFaction
  std::vector<uint8_t> SupplyPass;          // by region UID; see BuildSupplyPass
  std::vector<uint8_t> KnownRegions;        // by region UID, from text slot 37 when built
  bool KnownRegionsBuilt = false;
  std::vector<uint8_t> RailRegions;         // by region UID; built when first asked
  bool RailRegionsBuilt = false;
  std::vector<uint8_t> TransitRegions;      // by region UID; see CalcTransitRegions
  TIntList CommonRegionsScratch;            // reused by the link-cut test
  std::vector<TRemplEntry> CurrentRempls;
  std::vector<TRemplEntry> MaxRempls;
  TDoubleList AutoRaiseMax;
  TIntList AutoRaiseDismiss;
  TDoubleList Objectives;
  TDoubleList RegionDisplayOverrides;
  TDoubleList RegionGroupPercents;
  // Alternating entries: an area UID, then the name of the event it raises.
  std::vector<std::string> AttackRules;
  TDoubleList ConvoyBoxes;
  TDoubleList BlockadeZones;
  TDoubleList HarboursNoBlock;
  TDoubleList HarboursBlockaded;
  TDoubleList ForcePools;
  TDoubleList StrucPool;
  TMixedDoubleList CustomStrucNames;
  TMixedDoubleList ActorsBuilt;
  TMixedDoubleList ActorPools;
  TIntList FreeHQNames;
  TTLKStringList Prisoners;
  TIntList AIPoolList;
  TDoubleList CapitalRegions;
  TDoubleList UnitPoolFigures;
  TDoubleList Resources;
  TDoubleList OverallBalance;
  TDoubleList IntrinsicProdCoeffs;
  TDoubleList ResDiscoveryPercs;
  std::unique_ptr<TFactionAtt> Attributes;
  std::unique_ptr<TResearchList> Research;  // the research items the faction knows
  std::unique_ptr<TRulerList> Rulers;  // text slot 45
  std::unique_ptr<TFactionHistory> History;
  std::unique_ptr<TBattleSummary> BattleSummary;
  std::unique_ptr<TDiploObjectList> DiploObjects;   // outgoing: what the faction sends this turn, its crisis plans
  std::unique_ptr<TDiploObjectList> DiploObjects2;  // incoming: requests waiting for its answer
  std::vector<TGroup*> GroupsList;  // not owned
  TIntList NationalRegions;
  TIntList BaseNationalRegions;
  TIntList ClaimedRegions;
  TIntList BaseClaimedRegions;
  TIntList DeJureRegions;
  TIntList LegitRegions;
  TIntList NationalEthnics;
  TIntList ForeignEthnics;
  TIntList NationalReligions;
  TIntList ForeignReligions;
  TDoubleList SalePercents;
  TDoubleList UnitCheckList;
  TDoubleList NationalPurchases;
  TDoubleList ColonialPurchases;
  // The population's demand of the turn by product kind, computed by
  // CalcPopMarketsDemand: national and colonial totals, the part of the
  // national demand bought abroad, and the entries per kind and class.
  std::array<int32_t, 3> NationalDemand{};
  std::array<int32_t, 3> ColonialDemand{};
  std::array<int32_t, 3> ForeignDemand{};
  std::array<std::array<double, 6>, 3> NationalDemandByClass{};
  std::array<std::array<double, 6>, 3> ColonialDemandByClass{};
  TDoubleList MarketWorkList;
  TDoubleList MortalityList;
  TIntList MortalityRegions;
  TDoubleList KnownLeaderModels;
  TDoubleList Taxes;
  TDoubleList ConversionPercents;
  TIntList ModifierGroups;
  TStringLists RemplCostCache;
  TDoubleList SOIValues;
  TDoubleList KeyedList64;
  TDoubleList KeyedList65;
  TDoubleList DecisionUses;
  TMixedDoubleList DecisionQueue;
  TIntList DecisionExclAreas;
  TDoubleList ResourceLevels;
  TDoubleList StartStock;
  TDoubleList Candidates;
  TBalanceDetails BalanceDetails;
  TDoubleList LastElection;
  // Ruler definition UID to its state (text slot 85): a retired or replaced
  // ruler stays out of office after the game is read again.
  TDoubleList RulerActiveStates;
  TIntList FAOverrides;

  // ---- Trade areas and land trade ----
  TTradeAreaInfo* HomeTradeArea = nullptr;  // of the capital region; not owned
  std::vector<TArea*> MetropolitanAreas;    // not owned
  std::vector<TArea*> AdjacentTradeAreas;   // not owned
  // Trade area UID (as decimal text) to the faction's collection-point
  // regions there, and to the regions linked to them, in the same order.
  std::vector<std::pair<std::string, std::vector<int32_t>>> CollectionPoints;
  std::vector<std::pair<std::string, std::vector<int32_t>>> CollectionPointNeighbours;
  TIntList SeaExportAreas;
  TDoubleList TradeAreaStates;  // trade area UID to state 0..4
  std::unique_ptr<TEcoResources> ProductionEntries;  // text slot 33
  std::unique_ptr<TEcoResources> SaleEntries;        // text slot 34
  std::unique_ptr<TEcoResources> PurchaseEntries;    // text slot 35
  std::unique_ptr<TEcoResources> SurplusEntries;     // not saved
  std::unique_ptr<TEcoResources> TurnProduction;     // text slot 52

  // ---- Working state (never saved) ----
  // The guard commitment of the current battle: state 0 none, 1 committed,
  // 2 ended; the damage counted since, the value handed to the battle engine
  // and the commitment percentage.
  uint8_t CommitState = 0;
  int32_t CommitCounter = 0;
  int32_t CommitValue = 0;
  int32_t CommitPercent = 100;
  uint8_t SideRouted = 0;
  bool RequestMode = false;  // the faction is written to or read from an orders file
  bool Loading = false;      // set while UnSerialize runs
  // The kind of loss the running step causes (0 to 5); 6 records none.
  uint8_t LossCause = 6;
  int32_t EntrenchRegionTotal = 0;
  int32_t EntrenchStrucTotal = 0;
  // The five power totals: land and domain 1, naval, land, domain 1, and the
  // per-domain copy of the naval total.
  std::array<int32_t, 5> PowerTotals{};
  std::array<int32_t, 8> CachedValues;
  int32_t CachedValue9999 = -9999;
  std::string CachedText;
  int32_t CachedUID = -2;
  // A colour cache counts as computed while its alpha byte is not 0.
  std::array<TColour, 3> ColourCaches;
  int32_t CapitalRegionUID = -1;
  int32_t RailPoolCache = 0;
  // The power usage of the faction; recomputed while below 1.
  int32_t PowerUsageCache = 0;
  int32_t RiverPoolCache = 0;
  // Inflation gathered by AddAssets and PayAssets; the game-actor step
  // writes it to the inflation asset.
  int32_t PendingInflation = 0;
  // The asset of the first pair CanPayResources found uncovered; -1 none.
  int32_t MissingAsset = -1;
  // -1: not computed.
  int32_t SupplyStockCache = -1;
  int32_t AmmoStockCache = -1;
  int32_t PowerStockCache = -1;
  int32_t RailUsedCache = -1;
  int32_t RiverUsedCache = -1;
  // The records of CalcAssetRecords; zero until it runs.
  TAssetsRec RegionsIncomeRec;
  TAssetsRec RegionsProductionRec;
  TAssetsRec TotalStockRec;
  // The faction-modifier table, row by row (FacModRows x FacModSlots), the
  // sum of the active groups; rebuilt by CalcFactionModifiers, never saved.
  // Empty (every cell 0) while no group is active.
  std::vector<int32_t> FacModCells;
  // Set for a row once a scoped group has added to it; never cleared.
  std::array<bool, FacModRows> FacModRowScoped{};
  // Set for each row the last rebuild wrote into FacModCells; every other row
  // of a table of full size holds zeros, so that the next rebuild clears only
  // these rows instead of the whole table. A cell written from outside the
  // rebuild is found by the check that follows the clearing, and the whole
  // table is then cleared.
  std::array<bool, FacModRows> FacModRowBuilt{};
  // How many times the table was rebuilt.
  int32_t FacModRecalculations = 0;
  // The rights lists, by faction UID in the order of the game's faction
  // list: who gives intelligence to this faction, who gets it from it, who
  // grants it passage and who grants it supply. Rebuilt, never saved.
  std::vector<int32_t> IntelGiverUIDs;
  std::vector<int32_t> IntelReceiverUIDs;
  std::vector<int32_t> PassageGranterUIDs;
  std::vector<int32_t> SupplyGranterUIDs;
  // The UID of the stored strongest enemy; -1 none. Kept as a UID so that a
  // faction removed later is never reached through it.
  int32_t StrongestEnemyUID = -1;

  // ---- End of turn: fleets, victory figures, display and blockade ----
  // With the flag, every stack holding both naval and land units in a land
  // region with a harbour the faction may dock at, and not only leaders,
  // puts its land units ashore as a new stack.
  void AutoUnloadFleets(bool enabled);
  void CalcVictoryCounts();
  // 0 nothing yet, 1 victory condition met, 2 morale defeat, 3 game end with
  // another faction at least as high, 5 game end with none.
  int32_t CheckVictoryConditions();

  // ---- Advanced revolts, auto-raise, revolter and uprising settings ----
  static constexpr int32_t TextRevoltersInfos = 23;
  static constexpr int32_t TextUprisingInfos = 49;
  static constexpr int32_t TextAdvRevolts = 63;
  // The faction's own revolt record; made with the faction, saved in text slot 63.
  std::unique_ptr<TAdvRevolts> AdvRevolts;
  // Raises in this faction's regions units of the revolt of the record (this
  // faction's own, or the record of the faction whose regions rise when this
  // faction is the rebels). centerRegionUID -1: no centre. kind: 1
  // reinforcement, 5 primary, 10 secondary, 15 recruitment, 20 tertiary. True
  // when units could be placed or the pool was spent.
  bool TriggerAdvRevolt(TAdvRevolts& revolts, int32_t centerRegionUID, int32_t kind);
  // Clears list, then adds every region record with loyalty above 0 within
  // maxDistance (move-scale units) of the centre, with its loyalty.
  void GetRevoltRegionsAround(int32_t centerUID, int32_t maxDistance, TDoubleList& list);
  // The same, added to list without clearing it.
  void GetLoyalRegionsWithin(int32_t regionUID, int32_t distance, TDoubleList& list);
  // 0 for a unit definition without entry.
  int32_t GetAutoRaiseMax(int32_t unitDefUID) const;
  int32_t GetAutoRaiseDismissPerc(int32_t unitDefUID) const;
  // Replaces or adds the entry.
  void SetAutoRaise(int32_t unitDefUID, int32_t maxNb, int32_t dismissPerc);
  // Adds both deltas (a missing entry is added); a maximum below 0 removes the entry.
  void ChangeAutoRaise(int32_t unitDefUID, int32_t deltaMax, int32_t deltaDismiss);
  void SetRevoltersInfos(int32_t revolterUID, int32_t cityRaiseChance, int32_t dismissChance, int32_t convertChance);
  // revolterUID -1 and the others 0 when nothing is set.
  void GetRevoltersInfos(int32_t& revolterUID, int32_t& cityRaiseChance, int32_t& dismissChance,
                         int32_t& convertChance) const;
  void SetUprisingInfos(int32_t city, int32_t wild, int32_t popPerUnit, int32_t factionDefUID, int32_t other);

  // ---- Peace terms and contentious matters (the diplomacy rules) ----
  // 2 x importance summed over the regions.
  int32_t GetRegionsWorth(const TIntList& regionUIDs) const;
  // What losing the region costs this faction in war score.
  int32_t GetRegionCessionValue(int32_t regionUID, bool claimantOwnsRegions, bool gainedByWar);
  // The worth of other's main capital for other; 9999 without one.
  int32_t GetCapitalCessionValue(TFaction* other) const;
  // What this faction can demand of other: region -> other's cession value,
  // the areas of other's colonies, the nations other holds down.
  void GetClaimableRegions(TFaction* other, TDoubleList& result);
  void GetCedableColonies(const TFaction* other, TIntList& areaUIDs) const;
  void GetLiberableFactions(const TFaction* other, std::vector<TFaction*>& result) const;
  int32_t CalcWealth();
  int64_t CapReparations(int32_t amount);
  int32_t GetReparationsCost(int32_t amount, int32_t turns) const;
  int32_t GetDemobilizationCost(int32_t first, int32_t second);
  int32_t CountSubUnitsNear(int32_t regionUID, int32_t kind) const;
  // Every region within two links of a national region, once each.
  void GetNationalNeighbourhood(TIntList& result);
  void GetNeighbourFactions(std::vector<TFaction*>& result, bool includeHoldings);
  // The matters (code -> weight, appended) that make this faction refuse other's proposal.
  void GetContentiousMatters(TFaction* other, TDoubleList& result);
  // One code drawn by weight; 0 when there is none.
  int32_t PickContentiousMatter(TFaction* other);

  // ---- Raising and leader careers of the end of the turn ----
  // The number of units of the definition the faction raises each time by itself (its auto-raise table); 0 when
  // the definition has no entry.
  int32_t GetAutoRaise(int32_t unitDefUID) const;

  // ---- Blockade level and sphere of influence ----
  // BlockadeLevel from the enemy naval strength in the blockade zones and the
  // harbour values; 0 without the blockade rule or without zones.
  void CalcBlockadeLevel();
  // The percentage of production the blockade leaves: 100 down to 52.
  int32_t GetBlockadeProductionPerc() const;
  // SOIRegionValues rebuilt from SOIValues (none below colonial mode 2).
  void CalcSOIRegionValues();
  // The region's sphere-of-influence value; colSOIValDefault while none is built.
  int32_t GetSOIValue(int32_t regionUID) const;
  // The sphere-of-influence income of the region (the prestige it brings).
  int32_t GetSOIIncome(int32_t regionUID) const;
  // The victory points the sphere of influence brings in a turn.
  int32_t GetColonialVPGain() const;
  // The map areas of the colonial areas the faction dominates at status 1 to 4 (0).
  void GetDominatedColonialAreas(std::vector<TArea*>& list) const;
  void GetUncolonizedDominatedAreas(std::vector<TArea*>& list) const;
  // The uncolonised areas of the faction's sphere where both factions reach
  // the minimum weighted penetration.
  void GetSharedColonialAreas(const TFaction* other, std::vector<TArea*>& list, int32_t minimum) const;
  // The faction's records of the regions whose tribal revolt risk reaches the
  // minimum and where it has a colonial stake; their count.
  int32_t GetRevoltRiskRegions(std::vector<TRegion*>& list, int32_t minimum);
  // The value of each region by region UID; empty while none is built.
  std::vector<int32_t> SOIRegionValues;
  // The sphere-of-influence prestige of the turn, written by the colonial step.
  int32_t SOIPrestigeOfTurn = 0;

  // ---- Structure building rules and unit and structure naming ----
  // "|"-separated generation names whose structures the faction may build.
  std::string AvailableGenerations;
  // Structures owned per definition and per family, by definition index;
  // rebuilt by RecountStructures.
  std::vector<int32_t> StrucDefCounts;
  std::vector<int32_t> StrucFamilyCounts;
  int32_t GetStrucPoolAllowance(int32_t defUID);
  int32_t GetStrucFamilyAllowance(int32_t defUID);
  // With hideFiltered a definition kept out of the interface shows 0.
  int32_t GetStrucDefRemaining(int32_t defUID, bool hideFiltered);
  int32_t GetStrucFamilyRemaining(int32_t defUID, bool hideFiltered);
  // An entry that falls below 1 is removed.
  void ChangeStrucPool(int32_t defUID, int32_t delta);
  // amount -1 moves the whole entry; true when something moved.
  bool MoveStrucPool(int32_t fromDefUID, int32_t toDefUID, int32_t amount);
  // regionUID -1 prices the structure without a region; includeNew counts
  // the structure being priced among the family's production sites.
  void GetStructureCost(int32_t defUID, int32_t regionUID, TAssetsRec& cost, bool includeNew);
  void GetStructureCostList(int32_t defUID, int32_t regionUID, bool includeNew, TDoubleList& list);
  // The cost of the first (second) upgrade less the refunded share of the
  // current definition's cost; empty without such an upgrade.
  void GetUpgrade1Cost(int32_t defUID, TDoubleList& list);
  void GetUpgrade2Cost(int32_t defUID, TDoubleList& list);
  void GetUpgradeCost1(int32_t defUID, TDoubleList& list);
  void GetUpgradeCost2(int32_t defUID, TDoubleList& list);
  bool IsStrucDefAvailable(int32_t defUID) const;
  // 0 when the structure may be built (or kept) in the region, else the
  // reason code; def is the structure's own definition when one is given.
  int32_t CheckBuildStructure(int32_t regionUID, const TStructure* structure, bool alreadyCounted, bool strict,
                              const TStrucDef* def);
  // The new structure in the faction's record of the region; nullptr when
  // checkFirst refuses it. The name "_genName" asks for a generated one.
  TStructure* CreateStructure(int32_t defUID, int32_t regionUID, const std::string& name, bool applyBuiltEffects,
                              bool checkFirst, int32_t completionPercent, int32_t level);
  int32_t GetStructureCount(int32_t defUID, bool byFamily, bool recount);
  void ListStructures(std::vector<TStructure*>& list) const;
  // Returns the count.
  int32_t ListStructuresOfSubKind(int32_t subKind, bool onlyActiveOrUnfinished, std::vector<TStructure*>& list) const;
  void ListNotStartedStructures(std::vector<TStructure*>& list) const;
  void ListUpgradeRequests(std::vector<TStructure*>& list) const;
  void ListStructuresProducing(int32_t merchandiseUID, std::vector<TStructure*>& list) const;
  void SetStructuresActive(bool production, bool depots, bool deactivate, bool others);
  // What to build and where (structure_ranking.cpp). The production structures of the pool worth building,
  // definition UID -> worth, best first, at most maxCount; every entry but the first must fit in costLimit when one
  // is given, the first in half the stock, and each needs a region.
  void IdentifyProductionStrucsBuild(int32_t maxCount, TDoubleList& ranked, bool toAILog, bool refreshLevels,
                                     const TDoubleList* costLimit);
  // The faction's legitimate regions where the definition may stand, region UID -> score, best first.
  void RankStrucRegions(int32_t defUID, TDoubleList& ranked);
  // Switches off, at random, active producers whose main product is material, well stocked and wasting.
  void DeactivateOverstockedProduction();
  // A new structure of the definition in the region, not started yet; nullptr when it could not be made.
  TStructure* StartStructure(int32_t defUID, int32_t regionUID, const std::string& name);
  // Every unit's name, combination name and combination entry names, sorted.
  void ListUnitNamesInUse(std::vector<std::string>& list);
  bool IsUnitNameUsed(std::string_view name);
  // Kind 3: the first large-combination name not in use; empty when none.
  std::string GetCombiUnitName(int32_t kind);
  std::string GetNewUnitName(const TUnitDef& def);
  std::string GetFreeUnitName(const TUnitDef& def);
  std::string GetNumberedUnitName(const TUnitDef& def);
  // name keeps the caller's value when no custom name is free.
  void GetNewSubUnitName(const TModel& model, int32_t areaKey, std::string& name);
  // Empty when no custom name is free.
  std::string GetFreeModelName(const TModel& model, int32_t areaKey);
  std::string GetNewStrucName(const TStrucDef& def);
  void mdlStrucCustName(int32_t family, const std::string& name);
  // The names in use are kept between calls; every name handed out joins
  // them, and ForgetUnitNamesInUse drops them (a new turn, renamed units).
  void ForgetUnitNamesInUse();
  std::vector<std::string> UnitNamesInUse;
  bool UnitNamesInUseKept = false;


  // ---- Diplomatic offers: what the faction may propose, and its proposals ----
  // The options this faction may offer the receiver now, in table order, for
  // the kind asked (options of kind 2 whatever is asked, of kind 3 never).
  void GetAvailableDiploObjects(TFaction* receiver, int32_t askedKind, std::vector<TDiplomacyDef*>* result);
  // A new proposal of the option to the receiver in the outgoing list.
  TDiploObject* CreateDiploItem(TFaction* receiver, int32_t option);
  // A new item of the outgoing list made from a complete record.
  TDiploObject* AddDiploItemFromRecord(const TDiploObjectStruc& record);
  // Everything the faction sent: its outgoing list, then what waits for an
  // answer in the other factions' incoming lists. Returns the count.
  int32_t GetOwnDiploItems(std::vector<TDiploObject*>& result);

  // ---- Regional decisions: uses left, the queue, the validity test, costs and gains ----
  // Adds delta to the uses left; a result below 1 removes the entry, and a
  // new entry below 1 is not added.
  void ChangeRgnDecisionFP(int32_t decisionUID, int32_t delta);
  // The uses left; unless ignorePending, less the queued entries of the decision.
  int32_t GetRgnDecisionFP(int32_t decisionUID, bool ignorePending) const;
  // False when the region already holds the decision; else appends it.
  bool AddRgnDecisionAct(int32_t regionUID, int32_t decisionUID, int32_t turn);
  bool RemRgnDecisionAct(int32_t regionUID, int32_t decisionUID);
  // The queue index of the entry, -1 when none.
  int32_t FindRgnDecisionAct(int32_t regionUID, int32_t decisionUID) const;
  // The turn the entry was queued in, -1 when none.
  int32_t GetRgnDecisionActTurn(int32_t regionUID, int32_t decisionUID) const;
  bool IsRgnDecisionActQueued(int32_t regionUID, int32_t decisionUID, bool thisTurn) const;
  bool HasRgnDecisionActIn(int32_t regionUID) const;
  // Clears both outputs, then lists the region's entries (of the kind, -1
  // any; with thisTurn only those queued in the current turn): the decision
  // UIDs into list (may be nullptr) and "UID|" each into text.
  void ListRgnDecisionActs(int32_t regionUID, TIntList* list, int32_t kind, bool thisTurn, std::string& text) const;
  bool HasRgnDecisionAttribIn(int32_t regionUID, const std::string& attribute, bool thisTurn, bool notThisTurn) const;
  // A region drawn among the entries with the attribute that pass the turn filters; -1 when none.
  int32_t PickRgnDecisionActRegion(const std::string& attribute, bool thisTurn, bool notThisTurn) const;
  // The region of the entry at index; -1 (decision -1, turn 0) past the end.
  int32_t GetRgnDecisionActAt(int32_t index, int32_t& decisionUID, int32_t& turn) const;
  int32_t GetRgnDecisionRelBase(int32_t regionUID, int32_t decisionUID);
  void GetRgnDecisionInputCost(int32_t regionUID, int32_t decisionUID, TAssetsRec& cost);
  void GetRgnDecisionOutputGain(int32_t regionUID, int32_t decisionUID, TAssetsRec& gain);
  // Clears the list, then adds the input cost of every entry queued in the current turn.
  void GetRgnDecisionCostsThisTurn(TDoubleList& list);
  // 0 when the decision may be taken (newRequest) or go on (a queued entry)
  // in the region at the turn, else the reason code; -1 for an unknown decision.
  int32_t IsRgnDecisionActValid(int32_t regionUID, int32_t decisionUID, int32_t turn, bool newRequest);
  // 35 when the faction is besieged in the region and a hundred-sided die gives at most 5; else 0.
  int32_t CheckRgnDecisionSiegeFailure(int32_t regionUID, int32_t decisionUID);
  void ApplyRgnDecisionSpecialCosts(int32_t regionUID, int32_t decisionUID);
  void ApplyRgnDecisionSpecialGains(int32_t regionUID, int32_t decisionUID);
  // Takes the queue of the faction's orders copy at the turn: entries queued
  // before keep their turn, a removed one goes only when it was queued this
  // turn or may be aborted, and a new one is taken only for this turn and
  // when it passes the validity test of a new request.
  void TakeOrdersDecisions(const TFaction& orders, int32_t turn);
  // Pending from other families: whether the faction's advanced revolt is
  // underway, and the structure-building rules.
  bool IsAdvRevoltUnderway() const;

  // ---- Game actors: ordered units and options, the option pools, their costs and figures ----
  // Adds delta to the ordered count of a unit definition (or 5015, 5016);
  // the entry is made for a positive delta and goes at 0 or below.
  void ChangeSimpleActorBuilt(int32_t actorUID, int32_t delta);
  int32_t GetSimpleActorBuilt(int32_t actorUID) const;
  // Merges the record into the entry of the same UID and keys: Ordered and
  // InUse add up; an entry whose Ordered falls to 0 or below goes.
  void ChangeComplexActorBuilt(int32_t actorUID, const TComplexActor& actor);
  // The entry of the UID and keys ("NULL" and empty alike); an empty record
  // with the keys when none.
  void GetComplexActor(int32_t actorUID, const std::string& key1, TComplexActor& actor,
                       const std::string& key2) const;
  static std::string ComplexActorToStr(const TComplexActor& actor);
  static void StrToComplexActor(std::string_view text, TComplexActor& actor);
  static std::string ActorPoolToStr(const TActorPoolRec& pool);
  static void StrToActorPool(std::string_view text, TActorPoolRec& pool);
  // Replaces the UID's entry of the record's SubType (its first entry for
  // none); MaxUse 0 or below removes it.
  void SetActorPool(int32_t actorUID, const TActorPoolRec& pool);
  // The first entry of the UID of that SubType ("NULL": the first entry);
  // an empty record when none.
  void GetActorPoolRec(int32_t actorUID, const std::string& subType, TActorPoolRec& pool) const;
  void GetActorPoolIndexes(int32_t actorUID, TIntList& list, bool clearFirst) const;
  bool IsActorAvailable(int32_t actorUID, const std::string& key1, const std::string& key2) const;
  bool HasAnyActorPool(const std::vector<int32_t>& actorUIDs) const;
  void FindActorUnderUse(const std::vector<int32_t>& actorUIDs, const std::string& key1, const std::string& key2,
                         int32_t& inUseUID, int32_t& orderedUID) const;
  // What everything ordered costs this turn, with the units ordered per
  // unit class.
  void GetRequestedActorsCosts(std::array<int32_t, 8>& unitTypeCounts, TAssetsRec& cost);
  // The volunteers a drafting option raises, and the money a financial one brings.
  int32_t GetConscriptsRaised(int32_t param1);
  int32_t GetFinancialGain(int32_t param1, int32_t param2);
  // The money and war-supply cost of one rail (river) transport asset.
  void GetRailAssetCosts(int32_t& money, int32_t& warSupply) const;
  void GetRiverAssetCosts(int32_t& money, int32_t& warSupply) const;
  // The money and war-supply cost of an area order (an economic investment) of that amount.
  void GetAreaActorCost(int32_t areaUID, int32_t amount, TAssetsRec& cost);
  // Rules of other families the game actors call.
  TRegion* FindRaiseRegion(const TUnitDef& def);
  // The share of the prisoners it holds the faction gives back this turn (percent); set by the actor step.
  int32_t PrisonerExchangeRate = 0;

  // ---- Crisis agenda: the steps a faction may take in a crisis, and its plan ----
  // The step options open to this faction in the crisis, in table order.
  void GetCrisisStepOptions(std::vector<TDiplomacyDef*>& result, const TDiploObject& crisis, bool mainParty);
  // Six option UIDs drawn with a bias towards the style (-1: drawn); a third
  // party sets only the first two. Placeholders fill what no step takes.
  void PlanCrisisStrategy(TFaction* initiator, const TDiploObject& crisis, bool mainParty, int32_t style,
                          std::array<int32_t, 6>& steps);
  TDiploObject* GenerateCrisisAgenda(TFaction* initiator, int32_t style);
  // The plan of the given steps (0 or less: a placeholder).
  TDiploObject* FillUpCrisisAgenda(TFaction* initiator, const std::array<int32_t, 6>& steps);
  // This turn's plan towards the initiator; nullptr when none.
  TDiploObject* GetCrisisPlanItem(TFaction* initiator);
  // The crisis rules' calls into proposals and force pools.
  void Mobilize(int32_t percentage, const std::string& filter);

  // ---- Political system: ruler positions, elections and successions ----
  // Position 0 is the head of state, 1 the head of government. Each step is
  // traced in the host log, preceded by the faction's name.
  // True when no ruler stands on the position.
  bool IsPositionEmpty(int32_t position);
  // Places the definition on the position, replacing the ruler there and
  // applying the head of state's modifier groups.
  void AssignRuler(int32_t rulerDefUID, int32_t position);
  // The next-election counter of position 0 or 1 is 0 (due) or equals
  // rulerElectionPreAdvise; any other position tests false.
  bool IsElectionDue(int32_t position);
  bool IsElectionPreAdvise(int32_t position);
  // Counts down by one (below 0 when nothing restarts it); restarts at
  // rulerElectionFrequencyRuler (0) or rulerElectionFrequencyCabinet (1);
  // sets it to the turns given. Other positions touch nothing.
  void ReduceElectionCounter(int32_t position);
  void RestartElectionCounter(int32_t position);
  void SetNextElection(int32_t position, int32_t turns);
  // Adds every definition available for the position to the candidates, in
  // list order, without clearing them first.
  void FillCandidatesList(int32_t position);
  void ClearCandidatesList(int32_t position);
  // Removes the last election's pairs of the definitions of the position.
  void ClearLastElectionList(int32_t position);
  // Elects the fittest candidate of the position (the earlier one on a tie)
  // and leaves each candidate's share in percent in the last election list.
  void TriggerElection(int32_t position);
  // The sum of the nine components of the faction's situation, each weighed
  // by the candidate's election attributes.
  int32_t CalcCandidateFitness(int32_t rulerDefUID);
  // Whether the ruler of a non-elective position must go: always after his
  // AbsEndDate, by a d100 against RemChanceEndDate after his EndDate.
  bool CheckRulerDeath(int32_t position);
  // The most senior available definition (lowest Seniority below 999)
  // replaces the ruler, who is never chosen again.
  void ReplaceRuler(int32_t position);
  // Overrides the definition's IsActive: 1 or more available, 0 not. Saved
  // with the faction (text slot 85).
  void SetRulerActiveState(int32_t rulerDefUID, int32_t state);
  // Whether the definition may stand for the position now: the faction's
  // tag, the position, its dates around the current turn and its state.
  bool IsRulerAvailable(const TRulerDef& def, int32_t position);

  // ---- Victory, objectives and score ----
  bool IsObjectiveRegion(int32_t regionUID) const;
  // The stored value times the region's capital coefficient when both are
  // non-zero; 0 when the region is no objective.
  int32_t GetObjectiveValue(int32_t regionUID) const;
  // Region UID and raw value of an entry of Objectives; -1 beyond the list.
  int32_t GetObjectiveRegion(int32_t index) const;
  int32_t GetObjectiveValueAt(int32_t index) const;
  int32_t GetObjectivesCount() const;
  // A value below 1 removes the entry (and is never added).
  void SetObjective(int32_t regionUID, int32_t value);
  void ClearObjectives();
  // Over the objectives whose region other owns: their values, or with
  // grades their VP grades.
  int32_t GetObjectivesOwnedBy(const TFaction* other, bool grades) const;
  void CalcRegionsVP();
  int32_t GetRegionsVP();
  int32_t GetObjectivesHeld();
  // 1 + the number of other factions (of kind 0 with kind0Only) with more VP.
  int32_t GetVPRank(bool kind0Only);
  // The VP the faction needs in victory mode 3; at least 1.
  int32_t GetVPTarget();
  int32_t CalcVPIncome();
  int32_t CalcEPIncome();
  int32_t GetMoraleEfficiency();
  // The held objective city of the highest value and city level, loyal
  // enough, outside exclusions; nullptr when none.
  TRegion* FindBestObjectiveCity(const std::vector<TRegion*>* exclusions, bool noCapitals);
  void ListBestObjectiveCities(int32_t count, std::vector<TRegion*>& result);
  // The score record: total, the seven components, the total rank, the ranks
  // of the seven components.
  static constexpr int32_t ScoreFields = 16;
  void CalcScores(std::array<int32_t, ScoreFields>& result);
  int32_t GetMilitaryScore() const;
  int32_t GetEconomyScore();
  int32_t GetCommerceScore() const;
  int32_t GetResearchScore() const;
  int32_t GetColonialScore() const;
  int32_t GetSocietyScore();
  int32_t GetVictoryScore();
  // Cached region VP and objectives held; -1 until computed.
  int32_t RegionsVP = -1;
  int32_t ObjectivesHeld = -1;
  // Its total rank (field 8) is 0 until the records are computed.
  std::array<int32_t, ScoreFields> Scores{};
  // The end messages the scenario script sets, each
  // "Title|DisplayTypeUID|Text|Bitmap|Sound|".
  std::string WinParams, WinParamsVP, LoseParams, LoseParamsVP;
  // The scenario's words on what this faction must do to win.
  std::string VictoryConditions;

  // ---- Stack display lists and small services ----
  // The stacks the map shows in the current display mode; not owned.
  std::vector<TGroup*> DisplayGroups;
  // Mid areas in which the faction owns a city, in area order.
  TIntList AreasWithCities;
  // With rebuild clear, a list that already holds stacks stays as it is.
  void BuildRegionDisplayGroups(bool rebuild);
  void BuildPiledDisplayGroups(TGroup* selected);
  // The faction's stacks of the stack's region within grid distance 1 (itself included); out may be nil.
  int32_t GetGridListGroups(TGroup* group, std::vector<TGroup*>* out);
  int32_t CountGridGroups(TGroup* group);
  TGroup* GetNextGroup(TGroup* group);
  // 2 a collection point, 1 next to one, 0 otherwise; cached in the region common.
  int32_t GetCollectionPointState(int32_t regionUID);
  void RepositionGroups();
  void ClearGroupsWaitMode();
  void SetLandGroupsTabbed(bool flag);
  void UpdateGroupNames();
  // kind -1: every kind.
  void GetOwnGroupsAround(std::vector<TGroup*>& out, int32_t centreRegionUID, int32_t linkSteps, int32_t kind,
                          bool clear) const;
  void CalcAreasWithOwnedCities();
  void GetGroupNationTags(std::string& text) const;
  bool IsPartOfNativeTag(std::string_view text) const;
  bool IsPartOfCoopTag(std::string_view text) const;
  bool IsAIControlled() const;
  void RestorePowerValues();
  bool HasRemplEntries(bool current) const;
  const TRemplEntry* FindRemplPool(std::string_view nationTag, bool current) const;

  // ---- Battle morale bookkeeping ----
  // Morale damage points received in the current battle and not yet turned
  // into points of the battle's morale result (100 make one).
  int32_t MoraleDamage = 0;

  // ---- Script parser family ----
  // Refreshes the faction's economy after scripts changed its assets or regions.
  void RefreshEconomy();

  // ---- Raising units: where a unit may be raised, and raising it ----
  // 0 when the faction may raise a unit of the definition in the region, else the first reason that forbids it
  // (1 pool spent ... 18 no population to draw conscripts from).
  int32_t CheckRaiseUnitInRegion(int32_t regionUID, int32_t unitDefUID);
  // A new unit of the definition in the region, in production, joining the first stack of its kind there that is
  // not all in production (else a new passive stack); with pay its cost is paid first. nullptr when it cannot be
  // paid or made.
  TUnit* RaiseUnit(int32_t regionUID, int32_t unitDefUID, bool pay);
  // Set while the faction mobilises: the pools then count the units kept for mobilisation, and the fielded counts
  // are kept up to date by each unit raised instead of being counted again for every region tried.
  bool RaiseMobilizing = false;

  // ---- Naval pools: the transport the faction's convoy boxes offer the supply distribution ----
  // The free transport capacity of the stacks in the convoy box at that index of ConvoyBoxes (plus its commerce
  // ships div 5 under the advanced economy); 0 beyond the list, without a record or for a land region. With -1, the
  // free capacity of the stacks in every water convoy box.
  int32_t GetNavalFreeCapacity(int32_t index);
  // The Grand Area UID of the convoy box at that index; -1 beyond the list or for a region without one.
  int32_t GetConvoyBoxGrandArea(int32_t index) const;

  // ---- Region and faction value conditions: what the faction's battles did to its national morale ----
  // The national-morale change of each of its battles, one entry per battle in the order they were fought.
  // The battle of a region fills it; until that is written it stays empty.
  TIntList BattleMoraleResults;

  // ---- Battle round participants and retreats ----
  // Frontage taken and elements committed in the current round, line and support.
  int32_t LineFrontageUsed = 0;
  int32_t SupportFrontageUsed = 0;
  int32_t LineCommitted = 0;
  int32_t SupportCommitted = 0;
  // -1 lost, 0 undecided, 1 won; the enemy's tag; set when the battle is settled.
  int32_t BattleResult = 0;
  std::string BattleEnemyTag;

  // ---- Alliances, fixing, loyalty, movement and pools (script faction-forces family) ----
  // The alliance number scripts give under the simple loyalty rule; 0 for none. Saved in integer slot 4, which
  // earlier files hold as 0.
  int32_t AllianceID = 0;
  // Regions handed to sub-factions: region UID and faction definition UID, in the order added (a region may
  // appear more than once).
  std::vector<std::pair<int32_t, int32_t>> SubFactionRegions;
  // The loyalty coefficient (percent) of each Grand Area a script scaled, at most one entry per area.
  std::vector<std::pair<int32_t, int32_t>> LoyaltyCoefficients;
  // Replaces the coefficient of the Grand Area (an older entry for the area goes first).
  void SetLoyaltyCoeff(int32_t grandAreaUID, int32_t coefficient);
  // ---- AI tuning and diplomacy script family: the computer opponent's guide, saved in text slot 40 ----
  static constexpr int32_t TextAIGuide = 40;
  TAIFactionGuide AIGuide{this};
  // ---- The computer opponent's theatres of this faction: its own copies of the theatres that concern it ----
  std::vector<std::unique_ptr<TArea>> AIAreas;
  // The first theatre whose core regions hold the region; nullptr for none.
  TArea* GetTheaterOfRegion(int32_t regionUID) const;
  // Builds AIAreas anew (the theatres that concern the faction, widened, with their powers and ratios) and the
  // region records' powers and local ratios; false when a step failed (logged).
  bool AIInitTheaters();
  // The land powers and ratio of the program-wide areas where the faction owns cities.
  void CalcCityAreaPowers();
  // ---- Battle of a region ----
  // The faction broke off the battle by the automatic retreat; cleared when a battle starts.
  bool AutoRetreated = false;

 private:
  explicit TFaction(TFactions* factions);
  // FM_GetFacModValue for the slot without scope and for any row or slot
  // outside the table, with their lines.
  int32_t FM_GetFacModValueChecked(int32_t row, int32_t slot) const;
  // The common start of both constructors: the lists and the fresh values.
  void InitFaction();
  bool IndexesForces() const;
  void FreeStacks();
  void BuildKnownRegions();
  int32_t KnownRegionCount() const;
  // The texts of the lists, before writing; the lists, after reading. With
  // listsUnchanged the texts and power totals are those the last refresh
  // made of the same lists and units: only the units of no domain are
  // reported again, as every refresh reports them (see CalcPowerValues).
  // The units' powers worked out for the totals are noted in noted when given.
  void RefreshTextsFromLists(bool listsUnchanged = false, TUnitPowers* noted = nullptr);
  void ReadListsFromTexts();
  void ReadNestedBlocks(const BlockLines& lines, size_t from);
  void RefreshDerivedData(const TFactionBlockContext& context);
  // The display name for log lines: like GetFactionName, but a missing
  // definition is not reported again.
  std::string LogName() const;
  void GetUpgradeCost(int32_t defUID, int32_t which, TDoubleList& list);
  int32_t CheckColonialBuild(int32_t regionUID, TRegion& record, const TStrucDef& def, bool strict);
  const std::vector<std::string>& KeptUnitNamesInUse();
  void KeepUnitNameInUse(const std::string& name);
  // The resolved first part of the custom names, when they are set.
  const std::string* CustomName() const;
  // Part `part` of a custom text slot, resolved and cached, when the slot is
  // long enough to count; nullptr otherwise.
  std::optional<std::string> CustomPart(int32_t slot, int32_t part) const;
  int32_t GetTax(int32_t key);
  void SetTax(int32_t key, int32_t value);
  TColour GetCustomColour(int32_t part, TColour TFactionDef::*field);
  void CalcRegionStocks();
  // The amount of a named asset, after moving a positive legacy amount into the stock.
  int32_t TakeLegacy(int32_t asset, int32_t& legacy);

  mutable std::string nameCache_;  // the resolved custom name
  // Grows at every change of stacks_ (a stack added or taken out, the list emptied).
  uint64_t stackListChanges_ = 0;
  // While UpdateGroupNames names the stacks: the numbers their names carry (see faction_force_lists.cpp).
  struct TNamingPass;
  TNamingPass* namingPass_ = nullptr;
  // Where the headquarters stacks stood in stacks_ when CalcFreeHQNames last walked the whole list with nothing
  // changed, and the counts (stackListChanges_, TGroup::HQStackChanges) at that time: it stands while both are the
  // same, for neither the list nor any stack's being a headquarters stack has changed since.
  struct THQStackPositions {
    bool Known = false;
    uint64_t StackListAt = 0;
    uint64_t HQStacksAt = 0;
    std::vector<size_t> Positions;
  };
  THQStackPositions hqStackPositions_;

 public:
  // The positions in the list of stacks that CalcFreeHQNames would visit now, from the list it kept when that list
  // stands; empty optional when it does not (the next CalcFreeHQNames walks the whole list again).
  std::optional<std::vector<size_t>> KeptHQStackPositions() const;
};

// The remainder (sign of the product) of max(1, |turn|) x (A + 1) x (B + 1) x
// (common + 1), the product wrapping as a signed 64-bit integer: the roll a
// fleet's cutting chance must beat, the same for every faction in a turn.
int32_t LinkCutRoll(int32_t turn, int32_t a, int32_t b, int32_t common);

// The localized-text key of a reason code of TFaction::CheckBuildStructure
// ("strStrucUnknown" for a code it never gives).
const char* StructureBuildReasonKey(int32_t code);

// The integer on line 2 (the UID) and on line 7 (the AI level) of a block,
// without building a faction; -2147483648 when the line is not an integer.
int32_t GetBlockUID(const BlockLines& lines);
int32_t GetBlockAILevel(const BlockLines& lines);
// The integer on line 17: the turn at which the block was written.
int32_t GetBlockTurn(const BlockLines& lines);

}  // namespace tolk
