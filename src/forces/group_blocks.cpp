// Stacks: the {Group} save block with its nested unit blocks, written and read.
#include <array>
#include <charconv>
#include <string>
#include <exception>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/save_blocks.h"
#include "core/uids.h"
#include "forces/faction_links.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"

namespace tolk {

namespace {

constexpr std::string_view GroupTag = "Group";
constexpr const char* GroupBlocksGroupLabel = "Group (UID, Name):";

// The numbers of the stack blocks read lately from their seventeenth on
// (the posture, its previous region and the rest), by the bytes of their
// lines: the first sixteen (the UID, faction, places and targets) tell most
// stacks apart, and the few runs of those after them a game's stacks hold
// are read once each.
constexpr size_t GroupNumbersApart = 16;
constinit TKeptNumberRuns keptGroupNumbers;

int32_t LandingTargetFromText(const std::string& text) {
  int32_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return -1;
  return value;
}

// The first refresh of a stack just read. A stack is read only as part of
// its faction's block, which refreshes every stack it read in full once all
// are read; that refresh computes again all that a first-level refresh
// computes. Of the first level, only what no getter finds on its own is set
// here: the commander (chosen with the kind the caller found), then the kind,
// and the assault order that a stack that is not offensive gives up. The
// ability total, terrain needs, main unit definitions and range are left not
// computed: their getters compute them from the same units when the stack is
// asked before that refresh.
void RefreshReadStack(TGroup& stack) {
  if (stack.UpdateSuspended || stack.Count() == 0) return;
  stack.FindLeader();
  stack.CalcKind();
  if (stack.Posture != psOffensive && stack.HasOrder(soAssault)) stack.SetOrder(soAssault, false, false);
  stack.AbilityTotalCache = CacheNotComputed;
  stack.TerrainCache.clear();
  stack.MainUnitDefLand = -1;
  stack.MainUnitDefNaval = -1;
  stack.MainUnitDefKind1 = -1;
  stack.MaxRangeCache = -1;
}

// The texts of a stack's block are made in their own storage, which keeps
// its size from one writing to the next, rather than from temporaries that
// allocate anew for every stack written.
// Each value of the list in decimal, followed by sep.
void AssignSepText(std::string& text, const TIntList& list, char sep = '|') {
  text.clear();
  char digits[12];
  for (const int32_t value : list) {
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, static_cast<size_t>(end - digits));
    text += sep;
  }
}

// The number in decimal between two markers.
void AssignMarkedNumber(std::string& text, std::string_view marker, int32_t value) {
  char digits[12];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.assign(marker);
  text.append(digits, static_cast<size_t>(end - digits));
  text.append(marker);
}

// The faction keeps records of the regions its stacks start and end in,
// made when a stack's block is written.
void NoteStackRegions(TGroup& stack) {
  if (TFaction* owner = stack.GetFaction()) {
    FactionRegion(*owner, stack.StartSubSpace);
    FactionRegion(*owner, stack.EndSubSpace);
  }
}

// The lists of a stack's unit blocks and of their element blocks, kept from
// one stack read to the next.
TNestedBlocksWithInner keptUnitBlocks;

// The kept lists for one stack read, or lists of its own for a read that
// starts while the kept ones are lent; emptied when given back, so that no
// range outlives its read.
class TLentUnitBlocks {
 public:
  TLentUnitBlocks() : kept_(keptUnitBlocks.lent ? nullptr : &keptUnitBlocks) {
    if (kept_) kept_->lent = true;
  }
  ~TLentUnitBlocks() {
    if (!kept_) return;
    kept_->blocks.clear();
    kept_->inner.clear();
    kept_->lent = false;
  }
  TLentUnitBlocks(const TLentUnitBlocks&) = delete;
  TLentUnitBlocks& operator=(const TLentUnitBlocks&) = delete;
  TNestedBlocksWithInner& Found() { return kept_ ? *kept_ : own_; }

 private:
  TNestedBlocksWithInner* kept_;
  TNestedBlocksWithInner own_;
};

}  // namespace

bool TGroup::Serialize(TextLines& lines) {
  TBlockWriter writer(lines);
  return Serialize(writer);
}

bool TGroup::Serialize(TBlockWriter& writer) { return Serialize(writer, nullptr, nullptr); }

bool TGroup::Serialize(TBlockWriter& writer, TBlockCopies* copies) { return Serialize(writer, copies, nullptr); }

bool TGroup::Serialize(TBlockWriter& writer, TBlockCopies* copies, const TUnitPowers* powers) {
  // A block copied is the one this stack's texts and values gave when it was
  // kept; what writing it also does to the faction is done all the same.
  const TBlockCopies::Key key{TBlockCopies::StackKind, UID, 0};
  if (copies && !copies->Keeping() && writer.CopyBlock(*copies, key)) {
    NoteStackRegions(*this);
    return true;
  }
  const size_t from = writer.Written();
  AssignSepText(PathText, Path);
  AssignSepText(OrdersText, Orders);
  const TFaction* faction = GetFaction();
  if (faction && FactionAILevel(*faction) != 0)
    AgendasText = AgendasToText(*this);
  else
    AgendasText.clear();
  // The kind is taken afresh: the units may have changed since the last refresh.
  CalcKind();
  AssignMarkedNumber(KindTag, KindTagMarker, KindCache);

  const std::array<int32_t, GroupSavedIntCount> numbers = {
      UID,          LinkGroupUID,      StartGameSpace, StartSubSpace,       Capacity,           FactionUID,
      StartX,       StartY,            EndGameSpace,   EndSubSpace,         TargetFactionUID,   TargetGroupUID,
      DisengageFactionUID, Heading,    EndX,           EndY,                Posture,            PrevSubSpace,
      InStructure,  Entrenchment,      SpecOrderDays,  InterceptFactionUID, InterceptUnitUID,   InitialPosture,
      Tabbed,       ROE,               Reserved27,     WaitMode,            RedeployRegionUID,  Reserved30,
      Reserved31,   Reserved32,        Reserved33,     Reserved34,          Reserved35};
  std::array<std::string_view, 11> texts = {Name,        AuxText,    PathText, OrdersText, AIComment, AgendasText,
                                            CustomName,  KindTag,    NameMemory, Reserved45, {}};
  // The landing target follows only when there is one: the blocks of every
  // other stack stay as they were written before it was kept.
  size_t textCount = texts.size() - 1;
  char digits[12];
  if (LandingTarget >= 0) {
    const char* const end = std::to_chars(digits, digits + sizeof digits, LandingTarget).ptr;
    texts[textCount++] = std::string_view(digits, static_cast<size_t>(end - digits));
  }
  writer.Head(GroupTag, numbers, std::span<const std::string_view>(texts.data(), textCount));
  TBlockWriter nested = writer.Inner();
  for (const auto& unit : units_) unit->Serialize(nested, powers);
  writer.Close(GroupTag);
  if (copies) writer.NoteBlock(*copies, key, from);
  NoteStackRegions(*this);
  return true;
}

// The stack's read, and each unit's in ReadUnit (the unit's joining the stack
// among them), are made with the calls they make inline, where the compiler
// sees them: the calls of the small steps of every stack and unit read cost
// more than the steps.
[[gnu::flatten]] bool TGroup::UnSerialize(const BlockLines& lines) {
  try {
    Loading = 1;
    if (!CheckBlockFrame(lines, GroupTag, TBlockOwner{"TGroup.UnSerialize", GroupBlocksGroupLabel, UID, ShownName()})) return false;
    // Read into a scratch copy first, so that a refused block changes nothing.
    std::array<int32_t, GroupSavedIntCount> f = {
        UID,          LinkGroupUID,      StartGameSpace, StartSubSpace,       Capacity,           FactionUID,
        StartX,       StartY,            EndGameSpace,   EndSubSpace,         TargetFactionUID,   TargetGroupUID,
        DisengageFactionUID, Heading,    EndX,           EndY,                Posture,            PrevSubSpace,
        InStructure,  Entrenchment,      SpecOrderDays,  InterceptFactionUID, InterceptUnitUID,   InitialPosture,
        Tabbed,       ROE,               Reserved27,     WaitMode,            RedeployRegionUID,  Reserved30,
        Reserved31,   Reserved32,        Reserved33,     Reserved34,          Reserved35};
    TBlockReader reader(lines);
    // Without a single number line the line after the tag is passed over:
    // the texts of such a block begin on its third line.
    const bool numbersRead = reader.Ints(std::span<int32_t>(f), GroupNumbersApart, keptGroupNumbers) > 0;
    if (!numbersRead) reader.Line();
    // The texts of a stack kept are read straight into it (the numbers alone
    // decide whether it is kept), and those of a stack refused into a scratch
    // copy, for the name its log line gives.
    std::string landing;
    std::array<std::string*, GroupSavedTextCount> slots = {&Name,      &AuxText,     &PathText,   &OrdersText,
                                                           &AIComment, &AgendasText, &CustomName, &KindTag,
                                                           &NameMemory, &Reserved45, &landing};

    // A stack whose UID or faction cannot exist, or whose UID another stack
    // holds, is refused whole: it would answer another stack's look-ups.
    const char* refusal = nullptr;
    int32_t value = 0;
    if (f[0] <= 0) {
      refusal = "impossible UID:";
      value = f[0];
    } else if (f[5] < 0) {
      refusal = "impossible faction UID:";
      value = f[5];
    } else if (const TGroup* holder = GameUIDFrozen ? nullptr : TForceIndex::FindGroup(f[0]);
               holder && holder != this) {
      refusal = "UID already in use:";
      value = f[0];
    }
    if (refusal) {
      std::array<std::string, GroupSavedTextCount> t;
      for (size_t i = 0; i < t.size(); ++i) {
        t[i] = *slots[i];
        slots[i] = &t[i];
      }
      reader.Texts(slots);
      WriteLog({"TGroup.UnSerialize", GroupBlocksGroupLabel, f[0], t[0], "{Group} block refused,", refusal, value}, LogError);
      return false;
    }
    reader.Texts(slots);
    // The number and text lines read hold no "{" and so start no nested
    // block: the search for them starts after them.
    const size_t nestedFrom = numbersRead ? reader.Position() : 1;

    TForceIndex::RemoveGroup(this);
    // The numbers go to their fields one by one: a list of the fields' places, made for every stack read, and a
    // walk through it cost more than the copies.
    UID = f[0];
    LinkGroupUID = f[1];
    StartGameSpace = f[2];
    StartSubSpace = f[3];
    Capacity = f[4];
    FactionUID = f[5];
    StartX = f[6];
    StartY = f[7];
    EndGameSpace = f[8];
    EndSubSpace = f[9];
    TargetFactionUID = f[10];
    TargetGroupUID = f[11];
    DisengageFactionUID = f[12];
    Heading = f[13];
    EndX = f[14];
    EndY = f[15];
    Posture = f[16];
    PrevSubSpace = f[17];
    InStructure = f[18];
    Entrenchment = f[19];
    SpecOrderDays = f[20];
    InterceptFactionUID = f[21];
    InterceptUnitUID = f[22];
    InitialPosture = f[23];
    Tabbed = f[24];
    ROE = f[25];
    Reserved27 = f[26];
    WaitMode = f[27];
    RedeployRegionUID = f[28];
    Reserved30 = f[29];
    Reserved31 = f[30];
    Reserved32 = f[31];
    Reserved33 = f[32];
    Reserved34 = f[33];
    Reserved35 = f[34];
    // A block written before the landing target was kept, or one whose slot
    // holds no region number, has none.
    LandingTarget = LandingTargetFromText(landing);

    Path.ReadFrmStr(PathText, true);
    Orders.ReadFrmStr(OrdersText, true);
    if (!AgendasText.empty()) AgendasFromText(*this, AgendasText);
    MakeGameUID(UID);
    SavedEntrenchment = Entrenchment;
    WasInStructure = InStructure == 1 ? 1 : 0;
    JoinIndex("TGroup.UnSerialize");

    units_.clear();
    size_t unclosed = 0;
    // The units' element blocks are found in the same pass as the units.
    TLentUnitBlocks lent;
    TNestedBlocksWithInner& found = lent.Found();
    NestedBlocksWithInnerInto(found, lines, UnitTag, SubUnitTag, nestedFrom, &unclosed);
    // The list is made once at the size of the units to read.
    units_.reserve(found.blocks.size());
    // Each unit added would reset the caches of the stack and of every unit it holds already, over and over for a
    // large stack. Nothing asks them while the units are read (a unit is built before it joins, and the stack is
    // refreshed only once all are in), so they are reset once, as the last unit added would have left them.
    CacheResetsHeld = 1;
    for (size_t k = 0; k < found.blocks.size(); ++k) ReadUnit(found.blocks[k], found.InnerOf(k));
    CacheResetsHeld = 0;
    if (Count() > 0) ResetCaches();
    // The stack is refreshed as if after each unit that joined it, but once:
    // a refresh after every unit did the same work again for each. What a
    // refresh computes depends only on the units, except the commander, which
    // the last one chose with the kind the stack had before its last unit
    // joined: that kind is found again first.
    if (!UpdateSuspended && Count() > 1) {
      std::unique_ptr<TUnit> last = std::move(units_.back());
      units_.pop_back();
      CalcKind();
      units_.push_back(std::move(last));
    }
    RefreshReadStack(*this);
    if (unclosed > 0)
      WriteLog({"TGroup.UnSerialize", GroupBlocksGroupLabel, UID, GetName(), "{Unit} block without its end tag dropped"},
               LogWarning);
    return true;
  } catch (const std::exception& e) {
    CacheResetsHeld = 0;
    WriteLog({"TGroup.UnSerialize", "Exception caught:", e.what()}, LogCritical);
    return false;
  }
}

void TGroup::ReadUnit(const BlockLines& record, const TFoundBlocks& subUnitBlocks) {
  // The block is one the search for {Unit} blocks found (see UnSerialize).
  std::unique_ptr<TUnit> unit = TUnit::CreateFromBlock(record, true, &subUnitBlocks);
  if (!unit || unit->Count() == 0) return;
  // A unit of another faction inside this stack's block, or one whose UID
  // another unit holds, would join the wrong side or the wrong look-ups.
  const char* refusal = nullptr;
  int32_t value = 0;
  if (unit->FactionUID != FactionUID) {
    refusal = "unit of another faction:";
    value = unit->FactionUID;
  } else if (const TUnit* holder = GameUIDFrozen ? nullptr : TForceIndex::FindUnit(unit->UID);
             holder && holder != unit.get()) {
    refusal = "unit UID already in use:";
    value = unit->UID;
  }
  if (refusal) {
    WriteLog({"TGroup.UnSerialize", GroupBlocksGroupLabel, UID, GetName(), "{Unit} block refused,", refusal, value}, LogError);
    return;
  }
  if (unit->ParentGroupUID != UID) {
    // The block the unit is nested in is its stack, whatever its own line says.
    WriteLog({"TGroup.UnSerialize", GroupBlocksGroupLabel, UID, GetName(), "{Unit}", unit->UID, "parent group UID",
              unit->ParentGroupUID, "corrected"},
             LogWarning);
    unit->ParentGroupUID = UID;
  }
  TUnit* raw = unit.get();
  // The stack is refreshed once its units are all read (see UnSerialize).
  if (AddUnit(raw, 0)) unit.release();
}

}  // namespace tolk
