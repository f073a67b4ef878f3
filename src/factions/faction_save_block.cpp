// The {Faction} save block: writing it in full, view and orders-file modes, and reading it back with its nested blocks.
#include <algorithm>
#include <array>
#include <climits>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_events.h"
#include "diplomacy/research_items.h"
#include "diplomacy/ruler_list.h"
#include "factions/advanced_revolts.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/faction_block_bounds.h"
#include "factions/trade_entries.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "factions/rail_pool_hold.h"
#include "map/map_constants.h"
#include "factions/stack_links.h"
#include "forces/group.h"
#include "forces/supply_links.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "settings/stored_secrets.h"

namespace tolk {

namespace {

constexpr size_t RemplValueCount = 200;
constexpr size_t RemplFieldCount = RemplValueCount + 1;
constexpr std::string_view HashedPasswordPrefix = "hash:";

struct KeyedSlot {
  int32_t slot;
  TDoubleList* list;
};
struct IntListSlot {
  int32_t slot;
  TIntList* list;
};
struct MixedSlot {
  int32_t slot;
  TMixedDoubleList* list;
};

// The stacks of a faction's block join its records of their regions. Each
// join asks the region's shared summary to be rebuilt from every faction's
// records, and a faction's stacks stand a dozen and more to a region: while
// they are read, the rebuilds are held back and made once for each region
// after the last stack joined, in the order the regions were first joined.
// A rebuild reads only what the records and their stacks hold, the same after
// the last join as at it, and nothing done while stacks are read and joined
// asks a summary. A region without a summary (whose rebuild logs its absence
// at each join), full-debug mode (where a rebuild may log a doubt) and rebuilds
// held back already are left as they were: each join rebuilds at once.
class TJoinedRegionSummaries {
 public:
  TJoinedRegionSummaries() : commons_(map_links::GameRegionCommons()) {
    if (commons_ && !commons_->UpdatesSuspended && !FullDebug) {
      holding_ = true;
      commons_->UpdatesSuspended = true;
    }
  }
  TJoinedRegionSummaries(const TJoinedRegionSummaries&) = delete;
  TJoinedRegionSummaries& operator=(const TJoinedRegionSummaries&) = delete;
  // A failure before Rebuild leaves the summaries as a failed read leaves the
  // records: only the holding back ends.
  ~TJoinedRegionSummaries() {
    if (holding_) commons_->UpdatesSuspended = false;
  }

  // The stack joins the record, its summary's rebuild held back when it may be.
  void Join(TRegion& record, TGroup* group) {
    const int32_t uid = record.UID;
    if (!holding_ || uid < 0 || uid >= commons_->Count() || !commons_->Get(uid)) {
      const bool held = holding_;
      if (held) commons_->UpdatesSuspended = false;
      record.AttachGroup(group, true);
      if (held) commons_->UpdatesSuspended = true;
      return;
    }
    const size_t before = record.Groups.size();
    record.AttachGroup(group, true);
    // A stack the record lists already is refused, with no rebuild asked.
    if (record.Groups.size() == before) return;
    const auto index = static_cast<size_t>(uid);
    if (index >= joined_.size()) joined_.resize(index + 1, false);
    if (joined_[index]) return;
    joined_[index] = true;
    order_.push_back(uid);
  }

  // The rebuilds held back, and from now on each as it is asked.
  void Rebuild() {
    if (!holding_) return;
    holding_ = false;
    commons_->UpdatesSuspended = false;
    for (const int32_t uid : order_) commons_->Update(uid, RegionUpdateGroups);
  }

 private:
  TRegionCmns* commons_;
  bool holding_ = false;
  std::vector<bool> joined_;
  std::vector<int32_t> order_;
};

// Binds the units of each stack read to their stacks. A faction outside the
// force index (the host-side copy an orders file is read into) finds a unit's
// stack by searching its stacks from the first, and a copy holds every stack of
// its faction: each unit read searched them all again. While the stacks are
// read the list only grows at its end and no stack changes its UID, so the
// first stack read of each UID, noted as it joins, is the one that search finds
// for every unit read after. The notes are one list in UID order, made at its
// size once; stacks are mostly written in that order, each joining at its end.
// A unit read names its stack's UID and faction UID; one that does not (or
// when the faction list answers with another faction for this UID), a unit in
// limbo and an indexed faction go the usual way, which writes the line of a
// stack or faction not found.
class TReadStackBinder {
 public:
  TReadStackBinder(TFaction& faction, size_t stacks)
      : faction_(faction),
        noting_(faction.Factions && !faction.Factions->IndexesForces() &&
                faction.Factions->GetFactionByUID(faction.UID, false) == &faction) {
    if (noting_) firstOfUID_.reserve(stacks);
  }

  // The stack has just joined the end of the faction's list.
  void Bind(TGroup& added) {
    if (!noting_) {
      added.BindUnits(faction_.Factions);
      return;
    }
    TGroup* const first = Note(added);
    for (int32_t u = 0; u < added.Count(); ++u) {
      TUnit* unit = added.GetUnit(u);
      if (unit->FactionUID == faction_.UID && unit->ParentGroupUID == added.UID && added.UID >= 0)
        unit->ParentGroup = first;
      else
        unit->SetParentGroup(faction_.Factions);
    }
  }

 private:
  // The first stack read of the stack's UID: the stack itself when none came before.
  TGroup* Note(TGroup& added) {
    const auto before = [](const std::pair<int32_t, TGroup*>& noted, int32_t uid) { return noted.first < uid; };
    const auto at = std::lower_bound(firstOfUID_.begin(), firstOfUID_.end(), added.UID, before);
    if (at != firstOfUID_.end() && at->first == added.UID) return at->second;
    firstOfUID_.insert(at, {added.UID, &added});
    return &added;
  }

  TFaction& faction_;
  const bool noting_;
  std::vector<std::pair<int32_t, TGroup*>> firstOfUID_;
};

// The bounds the orders block being read was checked with (see TFactions::ReadOrdersBlock), for its nested blocks.
const TFactionBlockBounds* ordersBlockBounds = nullptr;

// The bounds of the orders block being read, when they were found for these lines, whose nested blocks start at
// line `from`: nullptr for any other lines (and when the reader's texts ended elsewhere than the check's). Their tag
// lines are the current kept ones, as those a search keeps would be.
const TFactionBlockBounds* BoundsOfLines(const BlockLines& lines, size_t from) {
  const TFactionBlockBounds* const bounds = ordersBlockBounds;
  if (!bounds || lines.empty() || !bounds->text || lines.HeldText() != bounds->text ||
      lines.HeldStarts() != bounds->starts || lines.size() - 1 != bounds->endLine || from != bounds->firstNested ||
      TKeptTagLines::Current() != &bounds->tagLines)
    return nullptr;
  return bounds;
}

// The regions, stacks and messages of a faction's block from the bounds its check found: what a search of the lines
// from the bounds' first nested line to the end line for them gives (see NestedBlocksOfTags).
std::vector<std::vector<BlockLines>> NestedBlocksFromBounds(const TFactionBlockBounds& bounds, const BlockLines& lines,
                                                            std::vector<size_t>& unclosed) {
  std::vector<std::vector<BlockLines>> nested(TFactionBlockBounds::KindCount);
  for (size_t k = 0; k < nested.size(); ++k) nested[k].reserve(bounds.counts[k]);
  for (const TFactionBlockBounds::Block& block : bounds.blocks)
    nested[block.kind].push_back(lines.Range(block.start, block.end - block.start + 1, true));
  // A block that passed the check closes every block it holds.
  unclosed.assign(TFactionBlockBounds::KindCount, 0);
  return nested;
}

// The text slots held as integer-key lists, in slot order.
std::array<KeyedSlot, 26> KeyedSlots(TFaction& f) {
  return {{{6, &f.Objectives},        {11, &f.RegionDisplayOverrides}, {12, &f.RegionGroupPercents},
           {14, &f.ConvoyBoxes},      {15, &f.BlockadeZones},          {16, &f.HarboursNoBlock},
           {17, &f.HarboursBlockaded}, {18, &f.ForcePools},            {24, &f.CapitalRegions},
           {25, &f.UnitPoolFigures},  {31, &f.Taxes},                  {36, &f.Resources},
           {38, &f.StrucPool},        {44, &f.IntrinsicProdCoeffs},    {53, &f.SalePercents},
           {55, &f.UnitCheckList},    {56, &f.MortalityList},          {58, &f.KnownLeaderModels},
           {62, &f.SOIValues},        {64, &f.KeyedList64},            {65, &f.KeyedList65},
           {66, &f.ResDiscoveryPercs}, {67, &f.DecisionUses},          {78, &f.ConversionPercents},
           {79, &f.Candidates},       {80, &f.LastElection}}};
}

std::array<IntListSlot, 8> IntListSlots(TFaction& f) {
  return {{{5, &f.AutoRaiseDismiss},
           {43, &f.BaseNationalRegions},
           {48, &f.ModifierGroups},
           {50, &f.BaseClaimedRegions},
           {57, &f.MortalityRegions},
           {69, &f.DecisionExclAreas},
           {77, &f.DeJureRegions},
           {81, &f.FAOverrides}}};
}

std::array<MixedSlot, 4> MixedSlots(TFaction& f) {
  return {{{19, &f.ActorsBuilt}, {20, &f.ActorPools}, {68, &f.DecisionQueue}, {71, &f.CustomStrucNames}}};
}

// An empty list is an empty text, which the block writes as "NULL".
// Pairs as "key|value|" fields; a field that is not a whole number ends the reading.
std::string PairsText(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  std::string text;
  for (const auto& [key, value] : pairs) text += IntToText(key) + "|" + IntToText(value) + "|";
  return text;
}

std::vector<std::pair<int32_t, int32_t>> ReadPairs(const std::string& text) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  const std::vector<std::string_view> fields = WordFields(text, '|');
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    int32_t key = 0, value = 0;
    if (!TryParseInteger(TrimmedView(fields[i]), key) || !TryParseInteger(TrimmedView(fields[i + 1]), value))
      break;
    pairs.emplace_back(key, value);
  }
  return pairs;
}

std::string ListText(std::string text) { return text == BlockNullText ? std::string() : text; }

// A stack's place in a set's kept answers whether it stands in a box, not yet asked.
constexpr int32_t UnknownStackBox = -1;

// How many places on the walk over a faction's stacks asks for a stack's lines.
constexpr size_t StacksAhead = 4;

// Asks for the cache lines of a stack that the walk over a block's stacks
// reads first: its region and space, its kind and its hide value.
void PrefetchStack(const TGroup& stack) {
  __builtin_prefetch(&stack.StartSubSpace);
  __builtin_prefetch(&stack.KindCache);
  __builtin_prefetch(&stack.HideCache);
}

// How many places on a walk over a faction's region records asks for a record's lines.
constexpr int32_t RecordsAhead = 6;

// Asks for the cache lines of a region record that the question whether
// its block is written reads: its UID, its figures, its stacks and structures.
void PrefetchRecord(const TRegion* record) {
  if (!record) return;
  __builtin_prefetch(&record->UID);
  __builtin_prefetch(&record->Control);
  __builtin_prefetch(&record->Owner);
  __builtin_prefetch(&record->Structures);
}

// The stored form of a game password: a salted hash, never the clear text.
std::string HashedPassword(const std::string& stored) {
  if (stored.empty() || stored.starts_with(HashedPasswordPrefix)) return stored;
  return HashPlayerPassword(stored);
}

// The password form the player's faction is written with. A setting that
// still holds the clear text of the faction's own hash writes that hash, not
// a fresh one of another salt: the host compares an orders file's password
// with the game's hash as it stands.
std::string PlayerPasswordForm(const std::string& stored) {
  if (!Password.empty() && !Password.starts_with(HashedPasswordPrefix) && stored.starts_with(HashedPasswordPrefix) &&
      PlayerPasswordMatches(stored, Password))
    return stored;
  return HashedPassword(Password);
}

std::string RemplsText(const std::vector<TRemplEntry>& entries) {
  std::string text;
  for (const TRemplEntry& entry : entries) {
    bool any = false;
    for (int32_t value : entry.Values) any = any || value != 0;
    if (!any) continue;
    text += EncodeFieldText(entry.Key) + "|";
    for (int32_t value : entry.Values) AppendNumberThen(text, value, '|');
  }
  return text;
}

int32_t FieldInt(std::string_view field) {
  int32_t value = 0;
  return TryParseUsualInteger(TrimmedView(field), value) ? value : 0;
}

}  // namespace

// ---- The moment of writing and reading ----

TFactionBlockContext TFactionBlockContext::FromGame() {
  TFactionBlockContext context;
  context.Hosting = HostIsHosting();
  context.TurnFileFactionUID = HostTurnFileFactionUID();
  context.WritingHostFile = HostWritingHostFile();
  context.TurnFileLoaded = GameTurnFileLoaded();
  context.CurrentTurn = GameCurrentTurn();
  context.PlayerFaction = GamePlayerFaction();
  context.BackgroundHosting = GameBackgroundHosting();
  context.RevealAll = GameRevealAll();
  GameGetMapView(context.MapViewX, context.MapViewY);
  return context;
}

bool TFaction::ShowsAllGroups(const TFactionBlockContext& context) const {
  return context.WritingHostFile || (context.TurnFileFactionUID >= 0 && UID == context.TurnFileFactionUID) ||
         !FoWActivated || RequestMode || (FullDebug && context.RevealAll) || EditorMode;
}

// ---- Writing ----

void TFaction::RefreshTextsFromLists(bool listsUnchanged, TUnitPowers* noted) {
  if (listsUnchanged) {
    CalcPowerValues(true);
    return;
  }
  TextSlots[TextDisplayName] = GetFactionName();
  TextSlots[TextRempls] = RemplsText(CurrentRempls);
  TextSlots[TextAutoRaiseKeys] = AutoRaiseMax.Keys().WriteToStr();
  TextSlots[TextAutoRaiseValues] = AutoRaiseMax.Values().WriteToStr();
  for (const KeyedSlot& s : KeyedSlots(*this)) TextSlots[static_cast<size_t>(s.slot)] = ListText(s.list->Serialize());
  for (const IntListSlot& s : IntListSlots(*this)) TextSlots[static_cast<size_t>(s.slot)] = s.list->WriteToStr();
  for (const MixedSlot& s : MixedSlots(*this))
    TextSlots[static_cast<size_t>(s.slot)] = ListText(s.list->Serialize(false));
  TextSlots[TextAttributes] = Attributes->Serialize();
  TextSlots[TextResearch] = Research->Serialize();
  TextSlots[TextRulers] = Rulers->Serialize();
  TextSlots[TextHistory] = History->Serialize();
  CalcPowerValues(false, noted);
  TextSlots[TextPowerTotals] = IntToText(PowerTotals[0]) + "|" + IntToText(PowerTotals[1]) + "|" +
                               IntToText(PowerTotals[2]) + "|" + IntToText(PowerTotals[3]);
  // Each rule is one field: a rule holding "|" is escaped so that it stays one.
  std::string rules;
  for (const std::string& rule : AttackRules) rules += "|" + EncodeFieldText(rule);
  TextSlots[TextAttackRules] = rules;
  TextSlots[TextPrisoners] = Prisoners.Serialize();
  TextSlots[TextDiploObjects] = DiploObjects->Serialize();
  TextSlots[TextDiploObjects2] = DiploObjects2->Serialize();
  TextSlots[TextProductionEntries] = ProductionEntries->Serialize();
  TextSlots[TextSaleEntries] = SaleEntries->Serialize();
  TextSlots[TextPurchaseEntries] = PurchaseEntries->Serialize();
  TextSlots[TextTurnProduction] = TurnProduction->Serialize();
  TextSlots[TextAdvRevolts] = AdvRevolts->Serialize();
  TextSlots[TextAIGuide] = AIGuide.SavedText();

  TextSlots[TextRulerActiveStates] = ListText(RulerActiveStates.Serialize());
  // What scripts set here would otherwise be gone once the game is read back: a scenario script's loyalty
  // coefficients would never reach the first hosted turn.
  TextSlots[TextSubFactionRegions] = PairsText(SubFactionRegions);
  TextSlots[TextLoyaltyCoefficients] = PairsText(LoyaltyCoefficients);
  // The end messages a scenario script set would otherwise be gone once the
  // game is read back: a hosted game could never post them. Five escaped
  // fields, each followed by "|"; empty when the script set none.
  const std::array<const std::string*, 5> endTexts{&WinParams, &WinParamsVP, &LoseParams, &LoseParamsVP,
                                                   &VictoryConditions};
  std::string endMessages;
  if (std::any_of(endTexts.begin(), endTexts.end(), [](const std::string* t) { return !t->empty(); }))
    for (const std::string* text : endTexts) endMessages += EncodeFieldText(*text) + "|";
  TextSlots[TextEndMessages] = endMessages;
}

bool TFaction::Serialize(TextLines& lines) { return Serialize(lines, TFactionBlockContext::FromGame()); }

bool TFaction::Serialize(TextLines& lines, const TFactionBlockContext& context) {
  TBlockWriter writer(lines);
  return Serialize(writer, context);
}

bool TFaction::Serialize(TBlockWriter& writer, const TFactionBlockContext& context) {
  if (RequestMode && context.Hosting && AILevel == -1)
    WriteLog({"TFaction.Serialize", "Faction (UID, Name):", UID, LogName(), "Saving a request file while hosting."},
             LogWarning);
  if (!EditorMode && context.TurnFileLoaded) {
    ViewX = context.MapViewX;
    ViewY = context.MapViewY;
  }
  SavedTurn = context.CurrentTurn;
  // A block that starts a text of its own (an orders file) is given room for
  // the block this faction was read from and an eighth more, so that the text
  // is not moved again and again into fresh memory as it grows.
  if (writer.Written() == 0 && ReadBlockBytes > 0) writer.Reserve(ReadBlockBytes + ReadBlockBytes / 8);
  // In a file of a set written after the first, this faction was written in
  // the first from the same lists and units: the texts made of them then hold.
  TBlockCopies* const copies = context.StackCopies;
  const bool copying = copies && !copies->Keeping();
  const TBlockCopies::Key factionKey{TBlockCopies::FactionKind, UID, 0};
  // The units' powers worked out for the totals are those their blocks write.
  TUnitPowers powers;
  const bool listsUnchanged = copying && copies->Holds(factionKey);
  // With its lists unchanged, the texts are not made again and the walk over
  // the units only writes the line of each unit whose domain no total counts.
  // When the first file's walk over the same units (which asks each unit's
  // domain the same way) wrote no line at all, no unit is such a unit and the
  // walk of a later file is left out.
  const TBlockCopies::Key quietKey{TBlockCopies::QuietUnitsKind, UID, 0};
  const std::vector<int32_t>* quiet = listsUnchanged ? copies->NumbersOf(quietKey) : nullptr;
  if (!quiet || quiet->empty() || quiet->front() != 1) {
    const uint64_t linesBefore = LogLinesAdded;
    RefreshTextsFromLists(listsUnchanged, &powers);
    if (copies && copies->Keeping()) copies->NoteNumbers(quietKey, {LogLinesAdded == linesBefore ? 1 : 0});
  }
  if (context.PlayerFaction == this) TextSlots[TextPassword] = PlayerPasswordForm(TextSlots[TextPassword]);

  TFaction* viewer = nullptr;
  if (context.Hosting && context.TurnFileFactionUID > 0 && Factions)
    viewer = Factions->GetFactionByUID(context.TurnFileFactionUID, false);
  // The block of another faction inside a turn file: its game password and
  // its online key stay with the host.
  const bool foreignView = context.Hosting && !context.WritingHostFile && UID != context.TurnFileFactionUID;

  const size_t blockFrom = writer.Written();
  std::array<int32_t, IntSlotCount> numbers{};
  for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = this->*IntSlots[i];
  // The ruler states came after the other texts: written only when there are
  // some, a block without them is the block every earlier file holds.
  const size_t textCount = TextSlots[TextRulerActiveStates].empty() ? TextSlots.size() - 1 : TextSlots.size();
  std::array<std::string_view, TextSlotCount> texts{};
  for (size_t slot = 0; slot < textCount; ++slot) {
    const bool secret = slot == TextPassword || slot == TextOnlineKey;
    texts[slot] = secret && foreignView ? std::string_view() : std::string_view(TextSlots[slot]);
  }
  writer.Head("Faction", numbers, std::span<const std::string_view>(texts.data(), textCount));

  const bool showsAll = ShowsAllGroups(context);
  TBlockWriter nested = writer.Inner();
  // The regions where a stack of this block is written. A record kept only
  // for stacks the viewer cannot see would show where they stand.
  std::vector<int32_t> shownStackRegions;
  // The regions of all its stacks, shown or not, when a set is written: see the records below.
  std::vector<int32_t> stackRegions;
  if (copies) stackRegions.reserve(stacks_.size());
  // Whether the viewer sees a stack asks its detection in the stack's region and the neighbours; many stacks share
  // them. Writing the blocks adds region records at most (never frees one) and rebuilds no region's standings, so
  // the records and standings found for the first stack stand for the next, and for the next faction's blocks of
  // the same file when the file keeps one memo for them all.
  TDetectionMemo ownDetection;
  TDetectionMemo& detection = context.ViewerDetection ? *context.ViewerDetection : ownDetection;
  // Every view of a set asks the main unit class of the stacks it may not see, and no stack changes while a set is
  // written: the set keeps each stack's class, by its place in this faction's list, once a view has worked it out.
  std::vector<int32_t>* stackClasses = nullptr;
  // Whether a stack stands in one of this faction's convoy boxes or blockade
  // zones, or in a trade hub, decides only in a view that may not show it.
  // The answer reads this faction's lists and the region's definition, which
  // no file of a set changes: the set keeps it by the stack's place too.
  std::vector<int32_t>* stackBoxes = nullptr;
  if (copying && viewer && !showsAll) {
    // Both lists are noted before either is pointed to: noting a list can move the lists noted before it.
    const TBlockCopies::Key classesKey{TBlockCopies::StackClassesKind, UID, 0};
    const TBlockCopies::Key boxesKey{TBlockCopies::StackBoxesKind, UID, 0};
    copies->NumbersFor(classesKey);
    copies->NumbersFor(boxesKey);
    stackClasses = &copies->NumbersFor(classesKey);
    if (stackClasses->size() != stacks_.size()) stackClasses->assign(stacks_.size(), TDetectionMemo::UnknownStackClass);
    stackBoxes = &copies->NumbersFor(boxesKey);
    if (stackBoxes->size() != stacks_.size()) stackBoxes->assign(stacks_.size(), UnknownStackBox);
  }
  const auto standsInBox = [this](int32_t regionUID) {
    if (ConvoyBoxes.HasKey(regionUID) || BlockadeZones.HasKey(regionUID)) return true;
    if (!RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) return false;
    const TRegionDef* def = RegionDefs->Get(regionUID);
    return def && def->IsTradeHub;
  };
  const size_t stackCount = stacks_.size();
  for (size_t k = 0; k < stackCount; ++k) {
    // The stacks lie apart in memory and a file's text pushes them out of
    // the cache between two files: the ones a few places on are asked for
    // now, the lines the walk and the view's test read first.
    if (k + StacksAhead < stackCount) PrefetchStack(*stacks_[k + StacksAhead]);
    const auto& group = stacks_[k];
    const int32_t regionUID = group->StartSubSpace;
    if (copies) stackRegions.push_back(regionUID);
    bool shown = showsAll || !viewer;
    if (!shown) {
      if (stackBoxes) {
        int32_t& box = (*stackBoxes)[k];
        if (box == UnknownStackBox) box = standsInBox(regionUID) ? 1 : 0;
        shown = box == 1;
      } else {
        shown = standsInBox(regionUID);
      }
    }
    if (stackClasses) detection.StackClass = &(*stackClasses)[k];
    shown = shown || StackSeenBy(*group, viewer, detection);
    detection.StackClass = nullptr;
    if (shown) {
      group->Serialize(nested, copies, &powers);
      shownStackRegions.push_back(regionUID);
    }
  }
  // A region record's block and a message's are the same whoever views
  // them: in a set's later files they are copied from the first.
  const auto writeOrCopy = [&nested, copies, copying](const TBlockCopies::Key& key, const auto& object) {
    if (copying && nested.CopyBlock(*copies, key)) return;
    const size_t from = nested.Written();
    object.Serialize(nested);
    if (copies) nested.NoteBlock(*copies, key, from);
  };
  std::sort(shownStackRegions.begin(), shownStackRegions.end());
  // Whether a record counts its stacks decides its emptiness only when it lists
  // some: a record without stacks is empty or not whatever it is told, and most
  // records list none, so the regions are searched only for those that do.
  const auto countsStacks = [](const TRegion& record, const std::vector<int32_t>& regions) {
    return !record.Groups.empty() && std::binary_search(regions.begin(), regions.end(), record.UID);
  };
  const auto writeRecord = [&](const TRegion& record) {
    if (record.IsEmpty(countsStacks(record, shownStackRegions))) return;
    writeOrCopy({TBlockCopies::RegionRecordKind, UID, record.UID}, record);
  };
  // Most records are empty, and a record empty with every stack of the faction
  // shown is empty with fewer. A file of a set notes the count of the records
  // and the places of those not empty so; a later file looks only at these
  // while the count is the same. Writing a file never changes a record's
  // contents nor removes one, but a turn file adds records of the viewer's
  // for the regions it looks into (the places then move): all are then looked
  // at again and the places noted afresh.
  const TBlockCopies::Key recordsKey{TBlockCopies::RecordListKind, UID, 0};
  const std::vector<int32_t>* noted = copying ? copies->NumbersOf(recordsKey) : nullptr;
  // Each walk asks for the records some places on, as the stacks' walk does:
  // most records are looked at only to find them empty.
  if (!copies) {
    for (int32_t i = 0; i < Regions->Count(); ++i) {
      if (i + RecordsAhead < Regions->Count()) PrefetchRecord(Regions->Get(i + RecordsAhead));
      writeRecord(*Regions->Get(i));
    }
  } else if (noted && !noted->empty() && noted->front() == Regions->Count()) {
    const size_t notedCount = noted->size();
    for (size_t k = 1; k < notedCount; ++k) {
      if (k + RecordsAhead < notedCount) PrefetchRecord(Regions->Get((*noted)[k + RecordsAhead]));
      writeRecord(*Regions->Get((*noted)[k]));
    }
  } else {
    std::sort(stackRegions.begin(), stackRegions.end());
    std::vector<int32_t> places{Regions->Count()};
    for (int32_t i = 0; i < Regions->Count(); ++i) {
      if (i + RecordsAhead < Regions->Count()) PrefetchRecord(Regions->Get(i + RecordsAhead));
      const TRegion* record = Regions->Get(i);
      if (record->IsEmpty(countsStacks(*record, stackRegions))) continue;
      places.push_back(i);
      writeRecord(*record);
    }
    copies->NoteNumbers(recordsKey, std::move(places));
  }
  const bool ownMessagesOnly = context.Hosting && !context.WritingHostFile;
  // A file of a set notes the count of the messages and their places by
  // owner (the owners in order, each owner's places in list order); a later
  // file showing only the viewer's own messages takes the viewer's places
  // from these while the count is the same, instead of asking every message
  // its owner. The messages, like their blocks, stay as they are through a set.
  const TBlockCopies::Key eventsKey{TBlockCopies::EventListKind, UID, 0};
  const std::vector<int32_t>* owners = copying && ownMessagesOnly ? copies->NumbersOf(eventsKey) : nullptr;
  if (owners && !owners->empty() && owners->front() == Events->Count()) {
    if (viewer) {
      // Pairs of owner and place after the count.
      const size_t pairs = (owners->size() - 1) / 2;
      const int32_t* const noted = owners->data() + 1;
      size_t low = 0, high = pairs;
      while (low < high) {
        const size_t middle = (low + high) / 2;
        if (noted[2 * middle] < viewer->UID)
          low = middle + 1;
        else
          high = middle;
      }
      for (size_t k = low; k < pairs && noted[2 * k] == viewer->UID; ++k) {
        const int32_t i = noted[2 * k + 1];
        writeOrCopy({TBlockCopies::EventKind, UID, i}, *Events->GetEvent(i));
      }
    }
  } else {
    for (int32_t i = 0; i < Events->Count(); ++i) {
      const TGameEvent* event = Events->GetEvent(i);
      if (ownMessagesOnly && (!viewer || event->OwnerUID != viewer->UID)) continue;
      // Messages carry no UID of their own (-1): one is known by its place in
      // the list, which stays as it is through a set.
      writeOrCopy({TBlockCopies::EventKind, UID, i}, *event);
    }
    if (copies && copies->Keeping()) {
      std::vector<std::pair<int32_t, int32_t>> byOwner;
      byOwner.reserve(static_cast<size_t>(Events->Count()));
      for (int32_t i = 0; i < Events->Count(); ++i) byOwner.emplace_back(Events->GetEvent(i)->OwnerUID, i);
      // A faction's messages are mostly all its own, the pairs then in order
      // already: the sort would pass over them all the same.
      if (!std::is_sorted(byOwner.begin(), byOwner.end())) std::sort(byOwner.begin(), byOwner.end());
      std::vector<int32_t> numbers{Events->Count()};
      numbers.reserve(1 + 2 * byOwner.size());
      for (const auto& [owner, place] : byOwner) {
        numbers.push_back(owner);
        numbers.push_back(place);
      }
      copies->NoteNumbers(eventsKey, std::move(numbers));
    }
  }
  writer.Close("Faction");
  // Only marks that the faction was written in the first file of a set:
  // its block as a whole differs from one view to the next.
  if (copies) writer.NoteBlock(*copies, factionKey, blockFrom);
  return true;
}

// ---- Reading ----

void TFaction::ReadListsFromTexts() {
  // Replacement entries: 201 fields each, a key and 200 figures.
  CurrentRempls.clear();
  {
    const std::string& text = TextSlots[TextRempls];
    const std::vector<std::string_view> fields = ExactFields(text, '|');
    if (fields.size() % RemplFieldCount != 0) {
      // The first value is the whole message: it is not cut to the width of a source.
      WriteLog({"TFaction.UnSerialize: Unexpected number of records in the replacement field:", text,
                "Remplacements ignored for faction", LogName()},
               LogWarning, ChannelMain, false, false);
      TextSlots[TextRempls].clear();
    } else {
      for (size_t start = 0; start < fields.size(); start += RemplFieldCount) {
        TRemplEntry entry;
        entry.Key = DecodeSaveText(TrimmedView(fields[start]));
        for (size_t v = 0; v < RemplValueCount; ++v) entry.Values[v] = FieldInt(fields[start + 1 + v]);
        CurrentRempls.push_back(std::move(entry));
      }
    }
  }

  const auto filled = [this](int32_t slot) { return !TrimmedView(TextSlots[static_cast<size_t>(slot)]).empty(); };
  if (filled(TextAutoRaiseKeys) || filled(TextAutoRaiseValues)) {
    TIntList keys, values;
    keys.ReadFrmStr(TextSlots[TextAutoRaiseKeys], true);
    values.ReadFrmStr(TextSlots[TextAutoRaiseValues], true);
    if (keys.Count() != values.Count())
      WriteLog({"TFaction.UnSerialize", "Faction (UID, Name):", UID, LogName(),
                "AutoRaise keys and values differ in number:", keys.Count(), values.Count()},
               LogWarning);
    AutoRaiseMax.Clear();
    for (int32_t i = 0; i < std::min(keys.Count(), values.Count()); ++i) AutoRaiseMax.Add(keys.Get(i), values.Get(i));
  }
  for (const KeyedSlot& s : KeyedSlots(*this))
    if (filled(s.slot)) s.list->UnSerialize(TextSlots[static_cast<size_t>(s.slot)], true);
  for (const IntListSlot& s : IntListSlots(*this))
    if (filled(s.slot)) s.list->ReadFrmStr(TextSlots[static_cast<size_t>(s.slot)], true);
  for (const MixedSlot& s : MixedSlots(*this))
    if (filled(s.slot)) s.list->UnSerialize(TextSlots[static_cast<size_t>(s.slot)], true);
  // The readers of these take an empty text for "nothing".
  Prisoners.Unserialize(TextSlots[TextPrisoners]);
  Attributes->UnSerialize(TrimmedView(TextSlots[TextAttributes]));
  Research->UnSerialize(TrimmedView(TextSlots[TextResearch]));
  Rulers->UnSerialize(TextSlots[TextRulers]);
  History->UnSerialize(TextSlots[TextHistory]);
  DiploObjects->UnSerialize(TextSlots[TextDiploObjects]);
  DiploObjects2->UnSerialize(TextSlots[TextDiploObjects2]);
  ProductionEntries->UnSerialize(TextSlots[TextProductionEntries]);
  SaleEntries->UnSerialize(TextSlots[TextSaleEntries]);
  PurchaseEntries->UnSerialize(TextSlots[TextPurchaseEntries]);
  TurnProduction->UnSerialize(TextSlots[TextTurnProduction]);
  AdvRevolts->UnSerialize(TextSlots[TextAdvRevolts]);
  AIGuide.UnSerialize(TextSlots[TextAIGuide]);

  // A file written before the states were kept has no such slot: every
  // definition's own IsActive applies.
  RulerActiveStates.Clear();
  if (filled(TextRulerActiveStates)) RulerActiveStates.UnSerialize(TextSlots[TextRulerActiveStates], true);
  for (std::string_view rule : WordFields(TextSlots[TextAttackRules], '|')) AttackRules.push_back(DecodeSaveText(rule));
  SubFactionRegions = ReadPairs(TextSlots[TextSubFactionRegions]);
  LoyaltyCoefficients = ReadPairs(TextSlots[TextLoyaltyCoefficients]);
  // Earlier files hold "NULL" here: no end message was kept.
  std::array<std::string*, 5> endTexts{&WinParams, &WinParamsVP, &LoseParams, &LoseParamsVP, &VictoryConditions};
  for (std::string* text : endTexts) text->clear();
  if (filled(TextEndMessages)) {
    const std::string& stored = TextSlots[TextEndMessages];
    size_t start = 0;
    for (std::string* text : endTexts) {
      const size_t bar = stored.find('|', start);
      if (bar == std::string::npos) break;
      *text = DecodeSaveText(std::string_view(stored).substr(start, bar - start));
      start = bar + 1;
    }
  }
}

void TFaction::ReadNestedBlocks(const BlockLines& lines, size_t from) {
  const auto reportUnclosed = [this](size_t count, std::string_view tag) {
    if (count > 0)
      WriteLog({"TFaction.UnSerialize", "Faction (UID, Name):", UID, LogName(), "A nested block has no end tag:",
                std::string("{") + std::string(tag) + "}", "ignored"},
               LogWarning);
  };
  // The three kinds of nested block are found in one pass over the lines,
  // which are nearly all the game file's.
  static constexpr std::string_view Tags[] = {"Region", "Group", "Event"};
  static_assert(TFactionBlockBounds::RegionBlock == 0 && TFactionBlockBounds::GroupBlock == 1 &&
                TFactionBlockBounds::EventBlock == 2 && TFactionBlockBounds::KindCount == std::size(Tags));
  std::vector<size_t> unclosed;
  // The pass keeps the tag lines it meets, and the regions, stacks and units
  // read below find their own nested blocks among them: the lines stay
  // those of the file, unchanged, while they are read. Lines of an orders
  // file were gone through already by the check of their shape, which found
  // the same blocks and kept the same tag lines: they are taken from it.
  const TFactionBlockBounds* const bounds = BoundsOfLines(lines, from);
  std::optional<TKeptTagLines> keptTags;
  if (!bounds) keptTags.emplace();
  const std::vector<std::vector<BlockLines>> nested =
      bounds ? NestedBlocksFromBounds(*bounds, lines, unclosed)
             : NestedBlocksOfTags(lines, Tags, from, &unclosed, &*keptTags);

  // A faction read a second time (the player's orders read back into the
  // faction of the turn file) drops the records it held; the regions'
  // shared summaries still list their structures and stacks, and a stack
  // read next would ask a summary about a freed structure. The summaries of
  // those regions are refreshed once the records are gone.
  std::vector<int32_t> dropped;
  dropped.reserve(static_cast<size_t>(Regions->Count()));
  for (int32_t i = 0; i < Regions->Count(); ++i) dropped.push_back(Regions->Get(i)->UID);
  Regions->Clear();
  for (const int32_t regionUID : dropped) UpdateRegionCommons(regionUID, RegionUpdateGroups | RegionUpdateStructures);
  for (const BlockLines& block : nested[0]) {
    std::unique_ptr<TRegion> record = TRegion::Create(block, Regions.get());
    if (!record) continue;
    const int32_t regionUID = record->UID;
    TRegion* old = Regions->Fetch(regionUID, false);
    if (old) Regions->Remove(old);
    Regions->Add(std::move(record));
    // A block that lists a region twice replaces the first record; the
    // region's shared summary may already list that record's structures
    // (reading the second one refreshes it), and a stack read next would ask
    // the summary about a freed structure.
    if (old) UpdateRegionCommons(regionUID, RegionUpdateGroups | RegionUpdateStructures);
  }
  reportUnclosed(unclosed[0], Tags[0]);

  GroupsList.clear();
  FreeStacks();
  TJoinedRegionSummaries summaries;
  TReadStackBinder binder(*this, nested[1].size());
  for (const BlockLines& block : nested[1]) {
    std::unique_ptr<TGroup> group = TGroup::Create(block);
    if (!group) continue;
    const int32_t regionUID = group->StartSubSpace;
    if (RegionDefs && (regionUID < 0 || regionUID >= RegionDefs->Count())) {
      // A stack must stand in a region record; one outside the map could
      // never be reached, moved or killed.
      WriteLog({"TFaction.UnSerialize", "Faction (UID, Name):", UID, LogName(), "Group (UID):", group->UID,
                "stands in no region of the map:", regionUID, "group ignored"},
               LogError);
      continue;
    }
    TGroup* added = group.get();
    AddGroup(std::move(group));
    binder.Bind(*added);
    summaries.Join(*Regions->Fetch(regionUID, true), added);
  }
  summaries.Rebuild();
  reportUnclosed(unclosed[1], Tags[1]);

  // A queued decision makes its region's record non-empty, so the block
  // writes that record from then on. Made here, with its neighbours made
  // below like every other's, the next save writes the records this read
  // made: a record written for its decision but missing at this read would
  // bring its neighbours in at the next read only, and a chain of decision
  // regions would add records at every save and read.
  if (RegionDefs) {
    const TIntList& decisionRegions = DecisionQueue.Keys();
    for (int32_t i = 0; i < decisionRegions.Count(); ++i) {
      const int32_t regionUID = decisionRegions.Get(i);
      if (regionUID >= 0 && regionUID < RegionDefs->Count()) Regions->Fetch(regionUID, true);
    }
  }
  Regions->FetchNeighbors();
  for (int32_t i = GroupCount() - 1; i >= 0; --i) {
    TGroup* group = GetGroup(i);
    if (group->Count() == 0) KillGroup(group, true);
  }
  {
    // The refreshes ask the rail pool of the faction of each stack whose special orders they check: the faction the
    // game's list holds under the stack's faction UID, this one or, for a copy read for orders, the game's faction.
    const TFaction* asked = GameFactions().GetFactionByUID(UID, false);
    const TRailPoolHold railPool(asked ? *asked : *this);
    for (const auto& group : stacks_) {
      group->Loading = 1;
      group->Update(3);
      for (int32_t u = group->Count() - 1; u >= 0; --u) {
        TUnit* unit = group->GetUnit(u);
        // Taken out and freed at once.
        if (unit && unit->Count() == 0) group->ExtractUnit(unit);
      }
      group->Loading = 0;
    }
  }
  // A copy read for orders gives the intake what the player set, and its stacks are freed once their units are
  // placed: their power is never asked, so it is not worked out again here (the refresh above worked it out, with
  // the same elements). Their command points and need are, for a stack the player made takes its label from them.
  const bool powerAsked = !RequestMode;
  for (const auto& group : stacks_) {
    CalcStackCommands(*group);
    if (powerAsked) CalcStackPower(*group);
    group->ResetCaches();
  }

  Events->Clear();
  for (const BlockLines& block : nested[2]) Events->AddEvent(std::make_unique<TGameEvent>(block));
  reportUnclosed(unclosed[2], Tags[2]);
}

void TFaction::RefreshDerivedData(const TFactionBlockContext& context) {
  DropKnownRegions();
  RailRegionsBuilt = false;
  CalcTransportUsage();
  CalcFreeHQNames();
  CountUnitsByDef();
  RecountStructures();
  SnapshotUnitsCohesion();
  CalcFactionModifiers();
  int32_t coeff = 0;
  const TRegion* capital = FindCapitalRegion(coeff, false, false);
  CapitalRegionUID = capital ? capital->UID : -1;
  const TRegionDef* capitalDef = capital ? capital->GetDef() : nullptr;
  HomeTradeArea = capitalDef ? capitalDef->TradeAreaInfo : nullptr;
  CalcNationalEthnics();
  CalcNationalReligions();
  CalcForeignEthnics();
  CalcForeignReligions();
  if (context.PlayerFaction == this) CalcPowerValues();
  CalcCICAbiMods();
  RailPoolCache = 0;
  RiverPoolCache = 0;
}

bool TFaction::UnSerialize(const BlockLines& lines) { return UnSerialize(lines, TFactionBlockContext::FromGame()); }

bool TFaction::UnSerialize(const BlockLines& input, const TFactionBlockContext& context) {
  struct LoadingScope {
    bool& flag;
    explicit LoadingScope(bool& f) : flag(f) { flag = true; }
    ~LoadingScope() { flag = false; }
  } loading(Loading);
  // The size of a block read from a file's text, for the room of the next one written alone.
  ReadBlockBytes = input.HeldText() && input.HeldStarts() && !input.empty()
                       ? input.HeldStarts()[input.size()] - input.HeldStarts()[0]
                       : 0;
  try {
    size_t count = input.size();
    while (count > 0 && TrimmedView(input[count - 1]).empty()) --count;
    const BlockLines lines = input.Range(0, count, false);

    nameCache_.clear();
    if (RequestMode) {
      UID = 0;
      SetFactionKind(0);
      DefUID = 0;
    }
    const std::string name = LogName();
    if (!CheckBlockFrame(lines, "Faction", {"TFaction.UnSerialize", "Faction (UID, Name):", UID, name})) return false;

    TBlockReader reader(lines);
    std::array<int32_t*, IntSlotCount> ints;
    for (size_t k = 0; k < ints.size(); ++k) ints[k] = &(this->*IntSlots[k]);
    reader.Ints(ints);
    std::array<std::string*, TextSlotCount> texts;
    for (size_t k = 0; k < texts.size(); ++k) texts[k] = &TextSlots[k];
    reader.Texts(texts);

    MakeGameUID(UID);
    Events->OwnerUID = UID;
    SetFactionKind(SavedKind);
    if (!context.Hosting && context.PlayerFaction == this && !context.BackgroundHosting) GameSetMapView(ViewX, ViewY);
    if (GetMaxEntrench() == 0) BaseMaxEntrench = cbtMaxEntrenchLevel;
    // A file written before the password was hashed holds it in clear: it
    // is hashed as soon as it is read, so that no later save repeats it.
    TextSlots[TextPassword] = HashedPassword(TextSlots[TextPassword]);

    ReadListsFromTexts();
    ReadNestedBlocks(lines, reader.Position());
    RefreshDerivedData(context);
    if (rulEconomyMode == 2) {
      ConvoyBoxes.Clear();
      if (GetFactionKind() != 3 && RegionDefs)
        for (int32_t region : RegionDefs->TradeHubRegions)
          if (!ConvoyBoxes.HasKey(region)) ConvoyBoxes.Add(region, 1);
    }
    GameProgressTick();
    if (Factions) Factions->Reindex();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TFaction.UnSerialize", "Exception caught:", e.what()}, LogCritical);
    return false;
  }
}

// ---- Reading blocks into a faction list ----

TFaction* TFactions::ReadFaction(const BlockLines& lines, const TFactionBlockContext& context) {
  int32_t uid = GetBlockUID(lines);
  if (uid == INT32_MIN) uid = -1;
  if (uid >= 0 && GetFactionByUID(uid, false)) {
    // A second block of the same UID would be hidden behind the first by
    // every look-up while its stacks and messages took part in the game.
    WriteLog({"TFactions.ReadFaction", "A faction of UID", uid, "is already in the list; block ignored"}, LogError);
    return nullptr;
  }
  // The faction is in the list while it is read, so that its stacks and
  // units find it there; a block that fails to read takes it out again, so
  // that no half-read faction stays.
  TFaction* faction = GetFaction(AddFaction(TFaction::CreateWithUID(this, uid)));
  if (!faction->UnSerialize(lines, context)) {
    RemoveFaction(faction);
    return nullptr;
  }
  if (faction->UID < 0) {
    WriteLog({"TFactions.ReadFaction", "Faction block without a UID:", faction->UID, "faction not added"}, LogError);
    RemoveFaction(faction);
    return nullptr;
  }
  // The UID the block's first line seemed to give and the one the faction
  // read can differ (a line such as "+000002" that the quick look takes for
  // 2 reads as 0): a faction whose UID another faction already holds is
  // refused as well, or it would hide behind that one.
  for (int32_t i = 0; i < Count(); ++i) {
    const TFaction* other = GetFaction(i);
    if (other == faction || !other || other->UID != faction->UID) continue;
    WriteLog({"TFactions.ReadFaction", "A faction of UID", faction->UID, "is already in the list; block ignored"},
             LogError);
    RemoveFaction(faction);
    return nullptr;
  }
  return faction;
}

TFaction* TFactions::ReadOrdersBlock(const BlockLines& lines, int32_t factionUID, int32_t currentTurn,
                                     const TFactionBlockContext& context, const TFactionBlockBounds* bounds) {
  const int32_t turn = GetBlockTurn(lines);
  if (turn != currentTurn) {
    WriteLog({"TFactions.ReadOrdersBlock", "Orders of faction", factionUID, "written at turn", turn,
              "while the current turn is", currentTurn, ": no orders"});
    return nullptr;
  }
  // Orders change only the faction they were sent for.
  const int32_t blockUID = GetBlockUID(lines);
  if (blockUID != factionUID) {
    WriteLog({"TFactions.ReadOrdersBlock", "Orders of faction", factionUID, "hold the block of faction", blockUID,
              ": no orders"},
             LogError);
    return nullptr;
  }
  // A copy read again replaces the one read before.
  if (TFaction* previous = GetFactionByUID(factionUID, false)) RemoveFaction(previous);
  GameUIDFreeze freeze;
  TFaction* copy = GetFaction(AddFaction(TFaction::CreateWithUID(this, factionUID)));
  copy->RequestMode = true;
  // The bounds stand for this read alone, whatever happens in it.
  struct BoundsScope {
    explicit BoundsScope(const TFactionBlockBounds* given) : saved(ordersBlockBounds) { ordersBlockBounds = given; }
    ~BoundsScope() { ordersBlockBounds = saved; }
    BoundsScope(const BoundsScope&) = delete;
    BoundsScope& operator=(const BoundsScope&) = delete;
    const TFactionBlockBounds* saved;
  };
  bool read = false;
  {
    const BoundsScope scope(bounds);
    read = copy->UnSerialize(lines, context);
  }
  if (!read || copy->UID != factionUID) {
    RemoveFaction(copy);
    return nullptr;
  }
  return copy;
}

// ---- Reading a block's head without building a faction ----

namespace {

int32_t BlockLineInteger(const BlockLines& lines, size_t line) {
  int32_t value = 0;
  if (line >= lines.size() || !TryParseInteger(TrimmedView(lines[line]), value)) return INT32_MIN;
  return value;
}

}  // namespace

int32_t GetBlockUID(const BlockLines& lines) { return BlockLineInteger(lines, 1); }

int32_t GetBlockAILevel(const BlockLines& lines) { return BlockLineInteger(lines, 6); }

int32_t GetBlockTurn(const BlockLines& lines) { return BlockLineInteger(lines, 16); }

}  // namespace tolk
