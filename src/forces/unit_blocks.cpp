// Units: the {Unit} save block with its nested sub-unit blocks, written and read.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/rule_routines.h"
#include "core/save_blocks.h"
#include "core/uids.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* UnitBlocksUnitLabel = "Unit (UID, Name):";
// The family every model of an unknown family is counted under.
constexpr int32_t FallbackFamily = 23;

bool IsKnownUnitDef(int32_t uid) {
  return UnitDefs && uid >= 0 && uid < UnitDefs->Count() && UnitDefs->Get(uid) != nullptr;
}

// The power between its markers, made in the tag's own storage: the tag is
// too long for a string's inline storage, and a tag built from temporaries
// would allocate anew for every unit written.
// The whole tag is made in a buffer first and given to the tag in one copy:
// three pieces added one by one cost three checks of its room and three copies.
void AssignPowerTag(std::string& tag, int32_t power) {
  // Room for the two markers and the eleven characters of the longest number ("-2147483648"); the number is
  // given only the room before the closing marker, so that the marker's copy stays inside whatever it writes.
  char text[2 * PowerTagMarker.size() + 11];
  std::memcpy(text, PowerTagMarker.data(), PowerTagMarker.size());
  char* const end = std::to_chars(text + PowerTagMarker.size(), text + sizeof text - PowerTagMarker.size(), power).ptr;
  std::memcpy(end, PowerTagMarker.data(), PowerTagMarker.size());
  tag.assign(text, static_cast<size_t>(end - text) + PowerTagMarker.size());
}

// The list of a unit's element blocks, kept from one unit read to the next.
TKeptBlockList keptSubUnitBlocks;

// The numbers of the unit blocks read lately from their seventh on, by the
// bytes of their lines: the first six (the UID, definition, level, region,
// activation and stack) tell most units apart, and the ten or twenty runs
// of those after them a game's units hold are read once each.
constexpr size_t UnitNumbersApart = 6;
constinit TKeptNumberRuns keptUnitNumbers;

// The number lines of the unit blocks written lately from their seventh on,
// by those numbers: the runs after the first six are few in a game.
constinit TKeptLineRuns keptUnitLines;

// Where a unit read puts the power tag of its block. The tag is made afresh
// from the unit's power whenever the unit is written, and nothing else reads
// it: kept in the unit, it would take storage of its own (it is too long for
// a string's inline storage) for every unit of every stack read, to be freed
// unread with the unit.
std::string readPowerTag;

}  // namespace

bool TUnitPowers::Find(const TUnit& unit, int32_t& power) const {
  for (size_t i = next_; i < entries_.size(); ++i) {
    if (entries_[i].unit != &unit) continue;
    next_ = i + 1;
    if (!entries_[i].known) return false;
    power = entries_[i].power;
    return true;
  }
  return false;
}

void TUnit::UpdatePowerTag() { AssignPowerTag(PowerTag, GetPower()); }

bool TUnit::Serialize(TextLines& lines) {
  TBlockWriter writer(lines);
  return Serialize(writer);
}

bool TUnit::Serialize(TBlockWriter& writer) { return Serialize(writer, nullptr); }

bool TUnit::Serialize(TBlockWriter& writer, const TUnitPowers* powers) {
  int32_t power = 0;
  if (powers && powers->Find(*this, power))
    AssignPowerTag(PowerTag, power);
  else
    UpdatePowerTag();
  const std::array<int32_t, UnitSavedIntCount> numbers = {
      UID,        UnitType,       FormedLevel, StartSubSpace, Activated,    ParentGroupUID, FactionUID, MoveDays,
      Supplied,   ActedFlag,      MoveTarget,  HideOverride,  LockTurns,    GarrisonRegion, FormedFlag, RedeployFrom,
      PrevMoveTarget, PrevMoveDays, InProduction, GarrisonStrucUID, Reserved21, Reserved22};
  const std::array<std::string_view, UnitSavedTextCount> texts = {
      Name,     ShortName, CombiName, UniqueTag,   ReservedText5, CombiList,
      CmdTitle, SavedCmdTitle, HQTag, HQAttachTag, PowerTag,      ReservedText12};
  writer.Head(UnitTag, numbers, texts, UnitNumbersApart, keptUnitLines);
  TBlockWriter nested = writer.Inner();
  for (const auto& subUnit : subUnits_) subUnit->Serialize(nested);
  writer.Close(UnitTag);
  return true;
}

// The unit's read and each element's checks and addition to the unit and the
// index in ReadSubUnit are made with the calls they make inline, where the
// compiler sees them: one unit is read this way for every unit of every stack
// read.
[[gnu::flatten]] bool TUnit::UnSerialize(const BlockLines& lines, bool frameFound,
                                         const TFoundBlocks* subUnitBlocks) {
  try {
    // A block found by the search for {Unit} blocks passed that search's own
    // look at its first and last lines, the same as the frame check's.
    if (!frameFound &&
        !CheckBlockFrame(lines, UnitTag, TBlockOwner{"TUnit.UnSerialize", UnitBlocksUnitLabel, UID, Name}))
      return false;
    // Read into a scratch copy first, so that a refused block changes nothing.
    std::array<int32_t, UnitSavedIntCount> f = {
        UID,        UnitType,       FormedLevel, StartSubSpace, Activated,    ParentGroupUID, FactionUID, MoveDays,
        Supplied,   ActedFlag,      MoveTarget,  HideOverride,  LockTurns,    GarrisonRegion, FormedFlag, RedeployFrom,
        PrevMoveTarget, PrevMoveDays, InProduction, GarrisonStrucUID, Reserved21, Reserved22};
    TBlockReader reader(lines);
    reader.Ints(std::span<int32_t>(f), UnitNumbersApart, keptUnitNumbers);

    // A unit whose UID, faction or definition cannot exist is refused whole:
    // kept, it would take another object's place in the look-ups or answer
    // for a definition nobody has. Only the numbers decide it, so the texts
    // of a unit kept are read straight into it, and those of a unit refused
    // into a scratch copy, for the name its log line gives.
    const char* refusal = nullptr;
    int32_t value = 0;
    if (f[0] <= 0) {
      refusal = "impossible UID:";
      value = f[0];
    } else if (f[6] < 0) {
      refusal = "impossible faction UID:";
      value = f[6];
    } else if (!IsKnownUnitDef(f[1])) {
      refusal = "unknown unit definition:";
      value = f[1];
    }
    std::array<std::string*, UnitSavedTextCount> slots = {&Name,          &ShortName,   &CombiName, &UniqueTag,
                                                          &ReservedText5, &CombiList,   &CmdTitle,  &SavedCmdTitle,
                                                          &HQTag,         &HQAttachTag, &readPowerTag, &ReservedText12};
    if (refusal) {
      std::array<std::string, UnitSavedTextCount> t;
      for (size_t i = 0; i < t.size(); ++i) {
        t[i] = *slots[i];
        slots[i] = &t[i];
      }
      reader.Texts(slots);
      WriteLog({"TUnit.UnSerialize", UnitBlocksUnitLabel, f[0], t[0], "{Unit} block refused,", refusal, value}, LogError);
      return false;
    }
    reader.Texts(slots);

    UID = f[0];
    UnitType = f[1];
    FormedLevel = f[2];
    StartSubSpace = f[3];
    Activated = f[4];
    ParentGroupUID = f[5];
    FactionUID = f[6];
    MoveDays = f[7];
    Supplied = f[8];
    ActedFlag = f[9];
    MoveTarget = f[10];
    HideOverride = f[11];
    LockTurns = f[12];
    GarrisonRegion = f[13];
    FormedFlag = f[14];
    RedeployFrom = f[15];
    PrevMoveTarget = f[16];
    PrevMoveDays = f[17];
    InProduction = f[18];
    GarrisonStrucUID = f[19];
    Reserved21 = f[20];
    Reserved22 = f[21];
    MakeGameUID(UID);

    ClearSubUnits();
    size_t unclosed = 0;
    // The number and text lines read above hold no "{" and so start no
    // nested block: the search for them starts after them, and finds what a
    // search from the block's second line on finds (the blocks given).
    std::optional<TLentBlockList> lent;
    std::span<const BlockLines> records;
    if (subUnitBlocks) {
      records = subUnitBlocks->blocks;
      unclosed = subUnitBlocks->unclosed ? 1 : 0;
    } else {
      lent.emplace(keptSubUnitBlocks);
      std::vector<BlockLines>& own = lent->Blocks();
      NestedBlocksInto(own, lines, SubUnitTag, reader.Position(), &unclosed);
      records = own;
    }
    // The list is made once at the size of the elements to read, not grown
    // a doubling at a time as each joins.
    subUnits_.reserve(records.size());
    // The elements' blocks lie in one text, alive while they are read.
    TSubUnitNumbersMemo memo;
    for (const BlockLines& record : records) ReadSubUnit(record, memo);
    if (unclosed > 0)
      WriteLog({"TUnit.UnSerialize", UnitBlocksUnitLabel, UID, Name, "{SubUnit} block without its end tag dropped"},
               LogWarning);

    const int32_t limit = GetSubUnitLimit();
    if (limit != -1 && limit < Count())
      WriteLog({"TUnit.UnSerialize", UnitBlocksUnitLabel, UID, Name, "this unit is being overloaded, nominal capacity :", limit,
                "current", Count()},
               LogWarning);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TUnit.UnSerialize", "Exception caught:", e.what()}, LogCritical);
    return false;
  }
}

void TUnit::ReadSubUnit(const BlockLines& record, TSubUnitNumbersMemo& memo) {
  // The block is one the search for {SubUnit} blocks found (see UnSerialize).
  std::unique_ptr<TSubUnit> subUnit = TSubUnit::Create(FactionUID, UID, record, true, &memo);
  if (!subUnit) return;
  const int32_t modelCount = Models ? Models->Count() : 0;
  if (subUnit->ModelUID < 0 || subUnit->ModelUID >= modelCount) {
    // A model beyond the table (a file of another version of the mod) is
    // replaced by the one of the element before, which is most likely of
    // the same kind; after a leader, or first, by model 0.
    const TSubUnit* previous = Count() > 0 ? GetSubUnit(Count() - 1) : nullptr;
    const int32_t replacement = previous && !previous->IsLeader() ? previous->ModelUID : 0;
    WriteLog({"TUnit.UnSerialize", UnitBlocksUnitLabel, UID, Name, "{SubUnit}", subUnit->UID, "unknown model:",
              subUnit->ModelUID, "replaced by", replacement},
             LogWarning);
    subUnit->SetModelUID(replacement);
    subUnit->RebuildAbilities();
  }
  TModel* model = Models && subUnit->ModelUID >= 0 && subUnit->ModelUID < modelCount ? subUnit->GetModelStrict()
                                                                                        : nullptr;
  if (!model) {
    WriteLog({"TUnit.UnSerialize", UnitBlocksUnitLabel, UID, Name, "{SubUnit} block refused, unknown model:", subUnit->ModelUID},
             LogError);
    return;
  }
  if (FullDebug && !IsKnownFamily(model->Family)) {
    WriteLog({"TUnit.UnSerialize", UnitBlocksUnitLabel, UID, Name, "SubUnit:", subUnit->UID, subUnit->GetName(),
              "the subunit has an unknown family of", model->Family},
             LogError);
    model->Family = FallbackFamily;
  }
  // Two elements of one UID would answer each other's look-ups.
  if (!GameUIDFrozen) {
    const TSubUnit* holder = TForceIndex::FindSubUnit(subUnit->UID);
    if (holder && holder != subUnit.get()) {
      WriteLog({"TUnit.UnSerialize", UnitBlocksUnitLabel, UID, Name, "{SubUnit} block refused, UID already in use:",
                subUnit->UID},
               LogError);
      return;
    }
  }
  AppendSubUnit(std::move(subUnit));
}

}  // namespace tolk
