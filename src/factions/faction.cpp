// A faction: its creation from a definition or for a save block, its owned lists, its stacks and its identity.
#include "factions/faction.h"

#include <algorithm>
#include <utility>

#include "core/fields.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_events.h"
#include "diplomacy/research_items.h"
#include "diplomacy/ruler_list.h"
#include "factions/advanced_revolts.h"
#include "factions/attribute_values.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "factions/trade_entries.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/path_finder.h"
#include "map/region.h"
#include "settings/settings.h"
#include "settings/stored_secrets.h"

namespace tolk {

namespace {

// The interface's default colour with its alpha cleared: a colour cache
// holding it is not computed yet.
constexpr TColour ColourCacheNotComputed = 0x00FFFFFFu;
// Doubles as the answer for a faction with no name and as the mark that Create compares against,
// so both must use this same text.
constexpr const char* InvalidString = "InvalidString";
// Custom names count only when the text is longer than this.
constexpr size_t CustomTextMinLength = 10;

}  // namespace

// The position in this table is the slot number: UID is slot 0, DefUID slot 2, Reserved18 slot 18
// and Reserved59 slot 59. Code that goes through the table reaches a field by that number, so
// inserting, removing or reordering an entry shifts every later slot; the reserved entries hold
// their places. An entry dropped from the end would still compile and leave a null member pointer
// there.
const std::array<int32_t TFaction::*, TFaction::IntSlotCount> TFaction::IntSlots = {
    &TFaction::UID,
    &TFaction::SavedKind,
    &TFaction::DefUID,
    &TFaction::LegacyMoney,
    &TFaction::AllianceID,
    &TFaction::AILevel,
    &TFaction::ViewX,
    &TFaction::ViewY,
    &TFaction::Side,
    &TFaction::AutoRaise,
    &TFaction::VictoryLevel,
    &TFaction::SuddenDeath,
    &TFaction::PettyWar,
    &TFaction::LegacyVP,
    &TFaction::GameEndState,
    &TFaction::SavedTurn,
    &TFaction::Passive,
    &TFaction::Unselectable,
    &TFaction::Reserved18,
    &TFaction::Reserved19,
    &TFaction::BlockadeLevel,
    &TFaction::MoraleWinLevel,
    &TFaction::MoraleLoseLevel,
    &TFaction::LegacyMorale,
    &TFaction::LegacyConscripts,
    &TFaction::LegacyWarSupply,
    &TFaction::LegacyForeignEntry,
    &TFaction::BattleLosses,
    &TFaction::Reserved28,
    &TFaction::StratRedeploysMade,
    &TFaction::BaseMaxEntrench,
    &TFaction::LegacyCapital,
    &TFaction::LegacySteel,
    &TFaction::LegacyCoal,
    &TFaction::LegacyMfgGoods,
    &TFaction::LegacyMinerals,
    &TFaction::LegacyRare,
    &TFaction::LegacyOil,
    &TFaction::LegacyDiplomats,
    &TFaction::LegacyOfficers,
    &TFaction::LegacyEngagementPts,
    &TFaction::PHAsset1,
    &TFaction::PHAsset2,
    &TFaction::PHAsset3,
    &TFaction::PHAsset4,
    &TFaction::EconomicCrisis,
    &TFaction::FactionStyle,
    &TFaction::OnlinePicked,
    &TFaction::OnlineOrdersListed,
    &TFaction::NextElection0,
    &TFaction::NextElection1,
    &TFaction::Reserved51,
    &TFaction::Reserved52,
    &TFaction::Reserved53,
    &TFaction::Reserved54,
    &TFaction::Reserved55,
    &TFaction::Reserved56,
    &TFaction::Reserved57,
    &TFaction::Reserved58,
    &TFaction::Reserved59,
};

// Only the links to the owning list and its game are set here, and both may be null. The parts
// that other methods dereference, such as Attributes, exist only after InitFaction.
TFaction::TFaction(TFactions* factions) : Factions(factions), Sim(factions ? factions->Owner : nullptr) {}

// Builds the owned parts and resets the state for both ways of creating a faction. It leaves UID
// alone but overwrites DefUID, the display name and the caches, so anything set in those
// beforehand is lost.
void TFaction::InitFaction() {
  // Events is given the UID as it stands at this moment; a UID assigned later has to be passed on
  // separately, as Create does.
  Events = std::make_unique<TGameEvents>(UID);
  Regions = std::make_unique<TListRegions>(this);
  PathFinder = std::make_unique<TPathFinder>("TFaction", 12.0f / 220, ImpassableCost, false);
  Attributes = std::make_unique<TFactionAtt>(this);
  Research = std::make_unique<TResearchList>(this);
  Rulers = std::make_unique<TRulerList>(this);
  // Made by the first rebuild that has a group to add (see CalcFactionModifiers).
  FacModCells.clear();
  History = std::make_unique<TFactionHistory>(this);
  BattleSummary = std::make_unique<TBattleSummary>();
  DiploObjects = std::make_unique<TDiploObjectList>(this, false);
  DiploObjects2 = std::make_unique<TDiploObjectList>(this, false);
  ProductionEntries = std::make_unique<TEcoResources>();
  SaleEntries = std::make_unique<TEcoResources>();
  PurchaseEntries = std::make_unique<TEcoResources>();
  SurplusEntries = std::make_unique<TEcoResources>();
  TurnProduction = std::make_unique<TEcoResources>();
  AdvRevolts = std::make_unique<TAdvRevolts>(this);
  // Create stores its definition after this reset; the other order would leave the faction without
  // one.
  DefUID = -1;
  TextSlots[TextDisplayName].clear();
  AutoRaise = 0;
  CachedValues.fill(-1);
  BlockadeLevel = 0;
  Scores.fill(0);
  RegionsVP = -1;
  ObjectivesHeld = -1;
  CachedValue9999 = -9999;
  CachedText.clear();
  CachedUID = -2;
  LossCause = 6;
  EntrenchRegionTotal = 0;
  EntrenchStrucTotal = 0;
  ColourCaches.fill(ColourCacheNotComputed);
}

// Always returns a faction, even when a check below fails: problems are only logged, so a caller
// can't detect them by testing for null.
std::unique_ptr<TFaction> TFaction::Create(TFactions* factions, int32_t defIndex) {
  std::unique_ptr<TFaction> faction(new TFaction(factions));
  faction->InitFaction();
  faction->DefUID = defIndex;
  // Without a definition the kind and the display text keep what InitFaction left. SetFactionKind
  // writes through Attributes, which is why InitFaction must have run first.
  if (const TFactionDef* def = faction->GetFactionDef()) {
    faction->SetFactionKind(def->Kind);
    faction->TextSlots[TextDisplayName] = def->Text;
  }
  faction->UID = MakeGameUID(-2);
  // Events was built before this UID was drawn, so its owner is corrected here.
  faction->Events->OwnerUID = faction->UID;
  // The checks form one chain, so only the first failure is logged. A new faction has no custom
  // name, so a missing definition already shows up as InvalidString and the later checks are not
  // reached.
  if (faction->GetFactionName() == InvalidString) {
    WriteLog({"TFaction.Create", "Incomplete initialization on faction creation, no name"}, LogWarning);
  } else if (faction->UID < 0) {
    WriteLog({"TFaction.Create", "Initialization failure on faction creation, UID data"}, LogCritical);
  } else if (faction->DefUID < 0) {
    WriteLog({"TFaction.Create", "Initialization failure on faction creation, DefType data"}, LogCritical);
  }
  return faction;
}

std::unique_ptr<TFaction> TFaction::CreateWithUID(TFactions* factions, int32_t uid) {
  std::unique_ptr<TFaction> faction(new TFaction(factions));
  // The UID is set before InitFaction so that Events gets the right owner from the start. No
  // definition is applied on this path: DefUID is -1 on return, and the caller has to fill in the
  // rest.
  faction->UID = MakeGameUID(uid);
  faction->InitFaction();
  return faction;
}

TFaction::~TFaction() {
  // The messages go first and the region records before the stacks, which
  // therefore must not reach for them while they are freed.
  Events.reset();
  Losses.Clear();
  Regions.reset();
  BattleSummary.reset();
  Attributes.reset();
  Rulers.reset();
  History.reset();
  GroupsList.clear();
  // Parts not reset above, such as Research and the entry lists, are destroyed only after this
  // body ends, so they still exist while the stacks are freed.
  FreeStacks();
  ReleaseFacModTable();
}

// Decides both whether AddGroup registers a stack and where GetGroupByUID searches. A faction
// without an owning list is never indexed.
bool TFaction::IndexesForces() const { return Factions && Factions->IndexesForces(); }

void TFaction::FreeStacks() {
  // Each stack leaves the force index as it is freed.
  stacks_.clear();
  // The count moves whenever stacks are added or freed here, so a count remembered earlier no
  // longer matches once the list has changed.
  ++stackListChanges_;
}

// ---- Stacks ----

int32_t TFaction::AddGroup(std::unique_ptr<TGroup> group) {
  // A null group is refused with -1, which AttachGroup turns into false.
  if (!group) return -1;
  // Registration comes before the move below, after which group would be null. A UID clash is
  // logged but the stack still joins the list, so the returned position says nothing about whether
  // the index took it.
  if (IndexesForces() && !TForceIndex::AddGroup(group.get()))
    WriteLog({"TFaction.AddGroup", "Faction (UID, Name):", UID, LogName(),
              "another group already holds the UID", group->UID},
             LogError);
  stacks_.push_back(std::move(group));
  ++stackListChanges_;
  return GroupCount() - 1;
}

bool TFaction::AttachGroup(std::unique_ptr<TGroup> group) { return AddGroup(std::move(group)) >= 0; }

TGroup* TFaction::GetGroupByUID(int32_t uid, bool silent) const {
  TGroup* found = nullptr;
  if (IndexesForces()) {
    TGroup* group = TForceIndex::FindGroup(uid);
    // The index can answer with another faction's group, which counts as not found here: asking
    // faction 5 for a group whose FactionUID is 7 gives nullptr.
    if (group && group->FactionUID == UID) found = group;
  }
  // The host-side copies and the battle rules' temporary lists are not
  // indexed; they hold few stacks.
  if (!found && !IndexesForces()) {
    for (const auto& group : stacks_)
      if (group->UID == uid) {
        found = group.get();
        break;
      }
  }
  // Callers that expect a group may be absent pass silent; for the others a miss is logged as
  // critical, and nullptr is returned either way.
  if (!found && !silent)
    WriteLog({"TFaction.GetGroupByUID", "The group of UID", uid, "was not found"}, LogCritical);
  return found;
}

// ---- Identity ----

TFactionDef* TFaction::GetFactionDef() const {
  // A UID the table lacks gives no definition: the table never answers with
  // another faction's definition.
  return FactionDefs ? FactionDefs->Get(DefUID) : nullptr;
}

std::string TFaction::GetFactionName() const {
  if (const std::string* custom = CustomName()) return *custom;
  const TFactionDef* def = GetFactionDef();
  return def ? def->Name : InvalidString;
}

// Like GetFactionName, but with the silent table lookup, so that composing a log line doesn't set
// off another one about a missing definition.
std::string TFaction::LogName() const {
  if (const std::string* custom = CustomName()) return *custom;
  const TFactionDef* def = FactionDefs ? FactionDefs->GetFactionByUID(DefUID, false) : nullptr;
  return def ? def->Name : InvalidString;
}

// Gives nullptr when there is no usable custom name, and the callers then fall back to the
// definition. The pointer leads into this faction's cache, so it must not be kept beyond a change
// of the cache or the faction's life.
const std::string* TFaction::CustomName() const {
  const std::string& custom = TextSlots[TextCustomNames];
  if (custom.size() <= CustomTextMinLength) return nullptr;
  // The name is worked out once and then reused, so new custom text shows only after nameCache_
  // has been emptied. An empty result is not remembered and is worked out again on the next call.
  if (nameCache_.empty()) {
    std::string part = GetField(custom, 1, '|', true);
    // Localize gets its text with a leading "$": "Avalon" becomes "$Avalon", while "$Avalon" stays
    // as it is. The empty test must come first, because front() on an empty string is undefined.
    if (!part.empty() && part.front() != '$') part = "$" + part;
    nameCache_ = Localize(part);
  }
  return nameCache_.empty() ? nullptr : &nameCache_;
}

// Silent: the faction list asks for the tag of every faction it indexes,
// also of one whose definition is missing.
std::string TFaction::GetFactionTag() const { return std::string(FactionTagView()); }

// The view points into the definition's own string and is valid only as long as that string is;
// GetFactionTag makes a copy for callers that keep the tag. A missing definition gives an empty
// view.
std::string_view TFaction::FactionTagView() const {
  const TFactionDef* def = FactionDefs ? FactionDefs->GetFactionByUID(DefUID, false) : nullptr;
  return def ? std::string_view(def->FactionTag) : std::string_view();
}

// The kind is read from Attributes and not from the SavedKind slot, so this needs a faction that
// has been through InitFaction.
int32_t TFaction::GetFactionKind() const { return Attributes->GetAttribute(TFactionAtt::FactionKindCode); }

void TFaction::SetFactionKind(int32_t kind) { Attributes->SetFactionKind(kind); }

int32_t TFaction::GetMaxEntrench() const {
  // Both terms are small settings and modifiers; 64 bits keep the sum exact.
  const int64_t total = static_cast<int64_t>(FM_GetFacModValue(14)) + BaseMaxEntrench;
  // The limit is applied before the narrowing cast, so an outsized sum stops at the end of the
  // 32-bit range instead of changing sign.
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t TFaction::GetLevelFactor() const {
  switch (AILevel) {
    // The multiplication must come first, as 2 / 3 alone is 0 in integers. With a penalty of 50,
    // level 2 gives 33, level 3 gives 25, level 4 gives 0 and any other level the full 50.
    case 2: return ldrMaxStackCmdPenalty * 2 / 3;
    case 3: return ldrMaxStackCmdPenalty / 2;
    case 4: return 0;
    default: return ldrMaxStackCmdPenalty;
  }
}

// A stored style of 0 or less reads as 1; the field itself keeps its value.
int32_t TFaction::GetFactionStyle() const { return std::max(FactionStyle, 1); }

bool TFaction::IsInGame() const { return Unselectable == 0; }

bool TFaction::PasswordMatches(std::string_view clearText) const {
  return PlayerPasswordMatches(TextSlots[TextPassword], clearText);
}

}  // namespace tolk
