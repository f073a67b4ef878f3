// Structures of a region: one structure, its creation record, its staff records, and a region's list of structures.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_parser.h"
#include "core/keyed_lists.h"

namespace tolk {

class BlockLines;
class TBlockWriter;
class TFaction;
class TListRegions;
class TParticleEngine;
class TRegion;
class TStrucDef;
class TStructures;

// What a new structure is built from. UID -2 asks for a new game UID; the
// name "_genName" asks the owner faction to make one up.
struct TStructureStruc {
  int32_t UID = -2;
  int32_t DefUID = -1;
  int32_t FactionUID = -1;
  int32_t Level = 1;
  std::string Name;
  std::string CustomName;
  int32_t Reserved = 0;
  bool UnderConstruction = false;
  int32_t CompletionPercent = 100;
};

// Fills rec for a completed level-1 structure of that definition and owner,
// with a new UID and a generated name.
void InitStructureStruc(TStructureStruc& rec, int32_t defUID, int32_t factionUID);

// The people a structure needs, per social class, as its definition gives them.
struct TStaffNeeds {
  int32_t Serviles = 0;
  int32_t Peasants = 0;
  int32_t Workers = 0;
  int32_t MiddleClass = 0;
  int32_t UpperClass = 0;
  int32_t Aristocrats = 0;
};

// Who fills a structure's peasant, worker and middle-class posts: each post
// kind by its own class first, then by substitutes.
struct TStaffing {
  int32_t PeasantsInP = 0;
  int32_t WorkersInW = 0;
  int32_t MiddleInM = 0;
  int32_t WorkersInP = 0;
  int32_t ServilesInP = 0;
  int32_t PeasantsInW = 0;
  int32_t ServilesInW = 0;
};

// One structure standing in a region, owned by a faction's region record.
class TStructure {
 public:
  // A structure with every field at its starting value, held by list
  // (nullptr while it belongs to no list). The rules build structures
  // through Create.
  explicit TStructure(TStructures* list = nullptr);
  virtual ~TStructure();
  TStructure(const TStructure&) = delete;
  TStructure& operator=(const TStructure&) = delete;

  // ---- Creation and saving ----
  // A new structure from a creation record, for list.
  static std::unique_ptr<TStructure> Create(TStructures* list, const TStructureStruc& rec);
  // A structure read from a {Structure} block (whose lines are trimmed in place).
  static std::unique_ptr<TStructure> Create(TStructures* list, const BlockLines& block);
  // A copy of source under a new game UID, in no list until it is added to one.
  static std::unique_ptr<TStructure> Create(const TStructure& source);
  // Appends the {Structure} block to list.
  bool Serialize(TextLines& list) const;
  bool Serialize(TBlockWriter& writer) const;
  // Reads one {Structure} block; false when it was not read.
  bool UnSerialize(const BlockLines& list);
  // The same; the integer lines of the list are stored back trimmed.
  bool UnSerialize(TextLines& list);

  // ---- Definition and kind ----
  TStrucDef* GetDef() const;
  // A StructureKind: 0 harbour, 1 fort, 2 city, 3 depot, 4 production site, 5 various.
  int32_t GetKind() const;
  bool IsHarbor() const;
  bool IsFort() const;
  bool IsCity() const;
  bool IsDepot() const;
  bool IsInCityScape() const;
  bool IsInCountrySide() const;
  bool IsExclusive() const;
  bool CanDuplicate() const;
  bool IsSubKind1() const;
  bool IsSubKind2() const;
  bool IsSubKind3() const;
  bool IsSubKind4() const;
  bool IsSubKind5() const;
  bool IsSubKind6() const;
  bool IsSubKind7() const;
  bool IsECC() const;
  // Upgrade definition UIDs; -1 for none.
  int32_t GetUpgradeTo1() const;
  int32_t GetUpgradeTo2() const;

  // ---- Attributes (tags compare without regard to ASCII case) ----
  // "|"-separated entries, each a tag optionally followed by a blank and a value.
  std::string GetAttributes() const;
  bool HasAttribute(std::string_view tag) const;
  // Any tag of a "|"-separated list.
  bool HasAnyAttribute(std::string_view tags) const;
  // 1 for an entry without value, its value as an integer otherwise, 0 without an entry.
  int32_t GetAttributeValue(std::string_view tag) const;

  // ---- State ----
  bool IsCompleted() const;
  bool IsNotStarted() const;
  bool IsUnderConstruction() const;
  bool CanBeRazed() const;
  bool IsBreached() const;
  // Switches an always-active structure on first, hence not const.
  bool IsActive();
  bool IsInputsPaid() const;
  // Refreshes the cached owner style first, hence not const.
  int32_t GetStyle();
  void SetLevel(int32_t level);
  void SetActive(bool on);
  void SetFactionUID(int32_t factionUID);
  // Binds Faction and FactionDefUID to FactionUID's faction.
  void BindFaction();

  // ---- Place and display ----
  // The owner's region record of the list's region; nullptr outside any region.
  TRegion* GetRegion() const;
  int32_t GetRegionUID() const;
  TStructures* GetStructures() const;
  // The image name for a style number; -1 takes the region's city style.
  std::string GetImageName(int32_t style) const;
  // Name fitted to width pixels in the font, worked out once and kept.
  const std::string& GetShortName(std::string_view font, int32_t width);

  // ---- Definition values per level ----
  int32_t GetGarrisonValue() const;
  int32_t GetSupplyPerLevel() const;
  int32_t GetSupplyAsset() const;
  int32_t GetAmmoAsset() const;
  int32_t GetPowerAsset() const;

  // ---- Staffing ----
  TStaffNeeds GetStaffNeeds() const;
  int32_t GetTotalStaff() const;
  TStaffing CalcStaffing() const;
  int32_t GetStaffingEfficiency() const;

  // ---- Production efficiency (percentages) ----
  int32_t GetSupplyLinkFactor() const;
  int32_t GetOwnSupplyLinkFactor() const;
  int32_t GetRulerFactor() const;
  int32_t GetInputModifier() const;
  int32_t GetRegionEfficiency() const;
  int32_t GetResourceFactor() const;
  int32_t GetOutputEfficiency() const;

  // ---- Inputs and outputs (recomputed on every call) ----
  const TDoubleList& GetInputs();
  const TDoubleList& GetOutputs();
  // The output amount of one merchandise; 0 when it produces none.
  int32_t GetOutputOf(int32_t merchandiseUID);
  bool HasInputs();
  bool HasOutputs();
  bool CanPayInputs();
  // Pays the inputs from the owner's assets when it can; true when it did.
  bool PayInputs();
  // Build weight of a BuildDomain, grown by level.
  int32_t GetBuildWeight(int32_t domain) const;

  // ---- Build and loss effects ----
  // newOwner takes the structure, or nullptr when it is destroyed.
  void ApplyLossEffects(TFaction* newOwner);
  void ApplyBuildEffects();

  // ---- Fields ----
  TStructures* Structures;  // the list holding it; not owned
  int32_t UID = -1;
  int32_t DefUID = -1;
  int32_t Level = 1;
  int32_t RemainingCost = 0;  // building steps still to go; 0 when completed
  int32_t FactionUID = -1;    // 0 stands for the player faction
  int32_t Damage = 0;
  int32_t Active = 0;
  int32_t InputsPaid = 1;
  int32_t Style = 0;
  int32_t FactionDefUID = -1;
  int32_t UpgradeOrder = 0;  // 0 none, 1 or 2 the definition's first or second upgrade
  int32_t DestroyOrder = 0;
  std::string Name;
  std::string CustomName;
  TDoubleList Inputs;   // merchandise UID to amount, from the last GetInputs
  TDoubleList Outputs;  // merchandise UID to amount, from the last GetOutputs
  TFaction* Faction = nullptr;  // the owner bound from FactionUID; not owned
  std::string ShortName;
  bool PendingDestroy = false;
  bool JustCompleted = false;
};

// The structures of one region, in the order they were added. A faction's
// region record owns its list; the shared region state keeps a list of
// references to every faction's structures there, which frees nothing.
class TStructures {
 public:
  // regionUID -1 stands for a list outside any region.
  explicit TStructures(int32_t regionUID = -1, bool ownsItems = true);
  // A region record's own list (owning): every change in the number of structures it holds, its freeing with some
  // left included, counts in RecordListChanges.
  struct TRecordList {};
  TStructures(int32_t regionUID, TRecordList);
  ~TStructures();
  TStructures(const TStructures&) = delete;
  TStructures& operator=(const TStructures&) = delete;

  // ---- Saving ----
  // Appends the {StrucList} block.
  bool Serialize(TextLines& list) const;
  bool Serialize(TBlockWriter& writer) const;
  // Reads a {StrucList} block, adding its structures to the list.
  bool UnSerialize(const BlockLines& list);

  // How many times, in the whole program's run, a region record's list took or let go of a structure (or was freed
  // holding some). It only grows, so that a walk which found the records holding structures may pass over the
  // others again for as long as it stands where it stood (see TStructureRecords).
  static uint64_t RecordListChanges();

  // ---- Contents ----
  bool OwnsItems() const { return ownsItems_; }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The structure at index; nullptr outside the list.
  TStructure* Get(int32_t index) const;
  // Adds the structure unless the rules refuse a duplicate of its definition
  // (a refusal is logged when logRefusal is set, and the structure is freed).
  bool AddStruc(std::unique_ptr<TStructure> structure, bool logRefusal);
  // Appends without any test; returns the index. An owning list takes the
  // structure; a list of references refuses it (-1, logged) and frees it.
  int32_t Add(std::unique_ptr<TStructure> structure);
  // Appends a reference; only a list of references takes one (else -1, logged).
  int32_t Add(TStructure* structure);
  // Takes the structure out of the list, freeing it when the list owns it.
  bool Remove(const TStructure* structure);
  // Takes the structure out of an owning list without freeing it and hands
  // it over; nullptr when the list does not own it.
  std::unique_ptr<TStructure> Extract(const TStructure* structure);
  void Clear();

  // ---- Lookups (the first in list order) ----
  // Unless silent, a miss is logged.
  TStructure* GetStrucByUID(int32_t uid, bool silent = false) const;
  TStructure* GetStrucByDef(int32_t defUID) const;
  TStructure* GetHarbor() const;
  TStructure* GetFort() const;
  TStructure* GetCity() const;
  TStructure* GetDepot() const;
  TStructure* GetCityScapeStruc() const;
  TStructure* GetExclusiveStruc() const;
  // The fort, else the city, else the depot, else the first structure.
  TStructure* GetMainStruc() const;
  TStructure* GetHighestSubKind4() const;

  // ---- Tests and counts (completedOnly looks at completed structures only) ----
  bool HasStrucOfKind(int32_t kind) const;
  bool HasAttribute(std::string_view tag, bool completedOnly = false) const;
  bool HasAnyAttribute(std::string_view tags, bool completedOnly = false) const;
  // -2147483648 for an empty list.
  int32_t GetMaxAttributeValue(std::string_view tag, bool completedOnly = false) const;
  // Appends the structures with the tag, from the last to the first; gives the last one added.
  TStructure* ListStrucsWithAttribute(std::string_view tag, std::vector<TStructure*>& out,
                                      bool completedOnly = false) const;
  TStructure* ListStrucsWithAnyAttribute(std::string_view tags, std::vector<TStructure*>& out,
                                         bool completedOnly = false) const;
  int32_t CountInCountrySide() const;
  int32_t CountSubKind(int32_t subKind) const;

  // ---- Fields ----
  int32_t RegionUID;
  // The display's particle effects of these structures; the presentation
  // attaches and frees it (the game model draws nothing). Not owned.
  TParticleEngine* Effects = nullptr;

 private:
  // Frees a structure only for an owning list, so that one storage serves
  // both kinds of list.
  struct ItemRelease {
    bool owns = true;
    void operator()(TStructure* structure) const;
  };

  // Counts a change of a region record's list.
  void NoteCountChange() const;

  bool ownsItems_;
  bool recordList_ = false;
  std::vector<std::unique_ptr<TStructure, ItemRelease>> items_;
};

// The records of a faction's list that hold structures, in list order, with their places: what a walk of every
// record finds, kept from one asking to the next. The structures of the whole map stand in few records, and a walk
// that reads every record to find them was mostly the wait for each record's list to be brought in.
//
// What was found stands as long as TStructures::RecordListChanges is as it was when the walk found it: a record
// holds structures only by its list taking them, which counts, so every record the walk found empty is empty still
// and a record made since is empty too; and each record found must still stand at its place holding structures
// (which also holds their order), else the records are walked again.
class TStructureRecords {
 public:
  struct TPlace {
    int32_t Index;
    TRegion* Record;
  };
  // The list's records holding structures as they stand now. The answer is the program's own: it may change at
  // the next asking, so a caller that changes records or asks again while it goes through it takes a copy.
  static const std::vector<TPlace>& Of(const TListRegions& records);
  // Whether the place stands as found: the record at its place in the list, holding structures.
  static bool Stands(const TListRegions& records, const TPlace& place);
  // Moves r to the first record from r on that holds a structure, asking for the lists ahead as it goes; false when
  // none is left. Every record of the list is one (a list refuses an empty place).
  static bool SkipToHolding(const TListRegions& records, int32_t& r);
};

}  // namespace tolk
