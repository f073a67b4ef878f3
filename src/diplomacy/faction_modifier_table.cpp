// A faction's modifier table: its active groups, the attribute groups of its head of state and of the overrides, and the table's rebuild and read.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/rulers.h"
#include "diplomacy/ruler_list.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

static_assert(TFaction::FacModRows == FacModRowCount && TFaction::FacModSlots == FacModScopeSlotCount &&
              TFaction::FacModUnscopedSlot == FacModNoScopeSlot);

// The attribute codes in the order a head of state's attributes are applied:
// the faction kind first.
constexpr std::array<int32_t, 12> FacModAttributeCodes = {120, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};

int32_t RulerAttributeValue(const TRulerDef& ruler, int32_t code) {
  switch (code) {
    case 10: return ruler.TechnologicalApproach;
    case 20: return ruler.TradeAttitude;
    case 30: return ruler.GovernmentType;
    case 40: return ruler.SocialOverture;
    case 50: return ruler.ReligiousAttitude;
    case 60: return ruler.EconomicModel;
    case 70: return ruler.MilitarySystem;
    case 80: return ruler.PowerProjection;
    case 90: return ruler.EducationLevel;
    case 100: return ruler.Nationalidentity;
    case 110: return ruler.Bureaucracy;
    default: return ruler.FactionOrganization;
  }
}

void SetFactionAttributeOfCode(TFactionAtt& attributes, int32_t code, int32_t value) {
  switch (code) {
    case 10: return attributes.SetAttribute10(value);
    case 20: return attributes.SetAttribute20(value);
    case 30: return attributes.SetAttribute30(value);
    case 40: return attributes.SetAttribute40(value);
    case 50: return attributes.SetAttribute50(value);
    case 60: return attributes.SetAttribute60(value);
    case 70: return attributes.SetAttribute70(value);
    case 80: return attributes.SetAttribute80(value);
    case 90: return attributes.SetAttribute90(value);
    case 100: return attributes.SetAttribute100(value);
    case 110: return attributes.SetAttribute110(value);
    default: return attributes.SetFactionKind(value);
  }
}

// The groups of one attribute value. A value the data defines no attribute
// for has no groups: it is reported and skipped, so that a ruler or an
// override naming it still sets the attribute.
const TIntList* AttributeValueGroups(const TFacAttribDefs* attributes, int32_t code, int32_t value,
                                     const char* caller) {
  const TFacAttribDef* def = attributes ? attributes->FindByKind(code, value) : nullptr;
  if (!def) {
    WriteLog({caller, "No Faction Attribute definition for (Kind/Value):", code, value,
              "its Faction Modifier Groups are skipped"},
             LogWarning);
    return nullptr;
  }
  return &def->Modifiers;
}

int32_t FacModCellSum(int32_t cell, int32_t value) {
  // Group values are small; a sum beyond the 32-bit range stops at its bound.
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(cell) + value, INT32_MIN, INT32_MAX));
}

// Writes one value into every slot of a row. The first 200 slots are written
// by a loop of a count the vector width divides, which the compiler turns
// into whole vector stores, and the last slot after them.
void FillRow(int32_t* row, int32_t value) {
  static_assert(TFaction::FacModSlots == 201);
  for (int32_t slot = 0; slot < 200; ++slot) row[slot] = value;
  row[200] = value;
}

constexpr size_t FacModTableSize = static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots;

// Zeros the rows a rebuild wrote and forgets them, then tells whether the
// whole table is zero. It is, unless a cell was written outside the rebuild:
// such a table is cleared whole by its next rebuild and never passed on.
bool ClearBuiltRows(std::vector<int32_t>& cells, std::array<bool, TFaction::FacModRows>& built) {
  for (size_t row = 0; row < built.size(); ++row) {
    if (!built[row]) continue;
    std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(row * TFaction::FacModSlots), TFaction::FacModSlots, 0);
    built[row] = false;
  }
  static const std::array<int32_t, FacModTableSize> zeros{};
  return cells.size() == FacModTableSize && std::memcmp(cells.data(), zeros.data(), sizeof(zeros)) == 0;
}

// Tables of zeros left by freed factions. Factions are read from files and
// freed several times a turn; a table taken from here needs no clearing of
// its 180 KB. Only whole tables of zeros are kept, and only a few.
constexpr size_t MaxSpareFacModTables = 8;

// Never destroyed: a faction freed while the program ends (a game root held
// by a program-wide object) may still give its table back.
std::vector<std::vector<int32_t>>& SpareFacModTables() {
  static auto* const spares = new std::vector<std::vector<int32_t>>();
  return *spares;
}

// A table of zeros of full size: a spare one when there is one.
void TakeZeroTable(std::vector<int32_t>& cells) {
  std::vector<std::vector<int32_t>>& spares = SpareFacModTables();
  if (spares.empty()) {
    cells.assign(FacModTableSize, 0);
    return;
  }
  cells = std::move(spares.back());
  spares.pop_back();
}

}  // namespace

// ---- The active groups ----

void TFaction::AddFacModGroup(int32_t uid, bool recalc) {
  if (ModifierGroups.IndexOf(uid) >= 0) return;
  ModifierGroups.Add(uid);
  if (recalc) CalcFactionModifiers();
}

void TFaction::RemFacModGroup(int32_t uid, bool recalc) {
  if (!ModifierGroups.RemoveValue(uid)) return;
  if (recalc) CalcFactionModifiers();
}

// ---- The table ----

void TFaction::CalcFactionModifiers() {
  ++FacModRecalculations;
  const TFactionMods* mods = GameFactionMods(Sim);
  // Without a group every cell is 0, which the empty table stands for: a
  // faction read from a file and freed again fills no 180 KB of zeros.
  if (!mods || ModifierGroups.Count() == 0) {
    ReleaseFacModTable();
    return;
  }
  // A table of full size holds zeros outside the rows the last rebuild
  // wrote: clearing those rows clears the table, without rewriting its
  // 180 KB at every change of a group.
  if (FacModCells.size() != FacModTableSize) {
    TakeZeroTable(FacModCells);
    FacModRowBuilt.fill(false);
  } else if (!ClearBuiltRows(FacModCells, FacModRowBuilt)) {
    std::fill(FacModCells.begin(), FacModCells.end(), 0);
  }
  int32_t* const cells = FacModCells.data();
  const auto rowCells = [cells](int32_t row) { return cells + static_cast<size_t>(row) * FacModSlots; };
  for (const int32_t uid : ModifierGroups) {
    const TFactionMod* group = mods->Get(uid);
    if (!group) continue;
    for (int32_t i = 0; i < group->Entries.Count(); ++i) {
      const int32_t row = group->Entries.Keys().Get(i);
      const int32_t value = group->Entries.Values().Get(i);
      // The table has no cell for such a row: writing it would overrun the
      // rows that follow.
      if (row < 0 || row >= FacModRows) {
        WriteLog({"TFaction.CalcFactionModifiers", "Faction Modifier row outside the table, skipped (Row/Mod):", row,
                  group->Name},
                 LogError);
        continue;
      }
      if (row == 0)
        WriteLog({"TFaction.CalcFactionModifiers",
                  " Faction Modifier of UID 0, should not be used (used to track unconverted alias), in Mod",
                  group->Name},
                 LogError);
      int32_t* const rowStart = rowCells(row);
      FacModRowBuilt[static_cast<size_t>(row)] = true;
      if (group->Scope.Count() > 0) {
        for (const int32_t slot : group->Scope) {
          if (slot < 0 || slot >= FacModSlots) {
            WriteLog({"TFaction.CalcFactionModifiers", "Scope slot outside the table, skipped (Slot/Mod):", slot,
                      group->Name},
                     LogError);
            continue;
          }
          rowStart[slot] = FacModCellSum(rowStart[slot], value);
        }
        FacModRowScoped[static_cast<size_t>(row)] = true;
      } else {
        // An unscoped value overwrites the whole row: a scoped group listed
        // before it is lost, one listed after it adds on top.
        FillRow(rowStart, FacModCellSum(rowStart[0], value));
      }
    }
  }
}

void TFaction::ReleaseFacModTable() {
  // With no room among the spares the table is freed as it is: clearing and
  // checking its 180 KB would only tell whether it might have been kept.
  if (FacModCells.size() == FacModTableSize && SpareFacModTables().size() < MaxSpareFacModTables &&
      ClearBuiltRows(FacModCells, FacModRowBuilt))
    SpareFacModTables().push_back(std::move(FacModCells));
  FacModCells.clear();
  FacModRowBuilt.fill(false);
}

int32_t TFaction::FM_GetFacModValueChecked(int32_t row, int32_t slot) const {
  if (slot == -1) slot = FacModNoScopeSlot;
  if (row < 0 || row >= FacModRows || slot < 0 || slot >= FacModSlots) {
    WriteLog({"TFaction.FM_GetFacModValue", "Faction Modifier outside the table (Row/Slot):", row, slot}, LogError);
    return 0;
  }
  if (FullDebug && slot == FacModNoScopeSlot && FacModRowScoped[static_cast<size_t>(row)])
    WriteLog({"TFaction.FM_GetFacModValue", "The Faction Modifier", row, "should not have a scope defined in the DB."},
             LogError);
  if (FacModCells.empty()) return 0;  // never rebuilt: every cell is 0
  return FacModCells[static_cast<size_t>(row) * FacModSlots + static_cast<size_t>(slot)];
}

// ---- The head of state's attributes ----

void TFaction::FM_AddFactionModifiersFromRuler(const TRulerDef* newRuler, const TRulerDef* oldRuler, bool removeOld) {
  if (removeOld) {
    if (oldRuler)
      FM_RemFactionModifiersFromRuler(oldRuler);
    else
      WriteLog({"TFaction.FM_AddFactionModifiersFromRuler",
                " Cannot remove the FMGs from the old ruler, because it is not assigned"},
               LogError);
  }
  if (!newRuler) {
    // Without a head of state there are no attribute values to take.
    WriteLog({"TFaction.FM_AddFactionModifiersFromRuler", " Cannot add the FMGs of the new ruler, it does not exist"},
             LogError);
    return;
  }
  const TFacAttribDefs* attributes = GameFacAttribDefs(Sim);
  const TFacAttribsOverrides* overrides = GameFacAttribOverrides(Sim);
  int32_t overridesUsed = 0;
  for (const int32_t code : FacModAttributeCodes) {
    const TFacAttribsOverride* applying =
        overrides ? overrides->FindApplying(code, newRuler->Administration, FAOverrides) : nullptr;
    const int32_t value = applying ? applying->Value : RulerAttributeValue(*newRuler, code);
    if (applying) ++overridesUsed;
    if (const TIntList* groups =
            AttributeValueGroups(attributes, code, value, "TFaction.FM_AddFactionModifiersFromRuler"))
      for (const int32_t group : *groups) AddFacModGroup(group, false);
    SetFactionAttributeOfCode(*Attributes, code, value);
  }
  WriteLog({LogName(), "Faction Modifiers added from FAs of", newRuler->Name}, LogReporting, ChannelHost);
  if (overridesUsed > 0)
    WriteLog({LogName(), "Faction Attribute Overrides active:", overridesUsed}, LogReporting, ChannelHost);
}

void TFaction::FM_RemFactionModifiersFromRuler(const TRulerDef* ruler) {
  if (!ruler) {
    WriteLog({"TFaction.FM_RemFactionModifiersFromRuler",
              " Cannot remove the FMGs from this ruler, because it does not exist"},
             LogError);
    return;
  }
  const TFacAttribDefs* attributes = GameFacAttribDefs(Sim);
  for (const int32_t code : FacModAttributeCodes)
    if (const TIntList* groups = AttributeValueGroups(attributes, code, RulerAttributeValue(*ruler, code),
                                                      "TFaction.FM_RemFactionModifiersFromRuler"))
      for (const int32_t group : *groups) RemFacModGroup(group, false);
  WriteLog({LogName(), "Faction Modifiers removed from FAs of", ruler->Name}, LogReporting, ChannelHost);
}

// ---- Attribute overrides ----

void TFaction::SetFAOverride(int32_t uid) {
  if (FAOverrides.IndexOf(uid) >= 0) {
    WriteLog({LogName(), "SetFAOverride - Cannot add the FAOID, it is already present - FAOID:", uid}, LogReporting,
             ChannelHost);
    return;
  }
  WriteLog({LogName(), "SetFAOverride - Adding new Faction Attribute Override - UID:", uid}, LogReporting,
           ChannelHost);
  const TRulerItem* head = Rulers->GetByPosition(0);
  const TRulerDef* headDef = head ? head->GetRulerDef() : nullptr;
  FM_RemFactionModifiersFromRuler(headDef);
  RemFAOverrideModifiers();
  FAOverrides.Add(uid);
  FM_AddFactionModifiersFromRuler(headDef, nullptr, false);
  CalcFactionModifiers();
  WriteLog({LogName(), "SetFAOverride - Finished Updating FMGs coming from FAs."}, LogReporting, ChannelHost);
}

void TFaction::RemFAOverride(int32_t uid) {
  if (FAOverrides.IndexOf(uid) < 0) {
    WriteLog({LogName(), "RemFAOverride - Cannot remove the FAOID, it is NOT present - FAOID:", uid}, LogReporting,
             ChannelHost);
    return;
  }
  WriteLog({LogName(), "RemFAOverride - Removing Faction Attribute Override - UID:", uid}, LogReporting,
           ChannelHost);
  const TRulerItem* head = Rulers->GetByPosition(0);
  const TRulerDef* headDef = head ? head->GetRulerDef() : nullptr;
  FM_RemFactionModifiersFromRuler(headDef);
  RemFAOverrideModifiers();
  FAOverrides.RemoveValue(uid);
  FM_AddFactionModifiersFromRuler(headDef, nullptr, false);
  CalcFactionModifiers();
  WriteLog({LogName(), "RemFAOverride - Finished Updating FMGs coming from FAs."}, LogReporting, ChannelHost);
}

void TFaction::RemFAOverrideModifiers() {
  WriteLog({LogName(), "Removing Faction Modifiers from Faction Attributes Override"}, LogReporting, ChannelHost);
  const TFacAttribsOverrides* overrides = GameFacAttribOverrides(Sim);
  const TFacAttribDefs* attributes = GameFacAttribDefs(Sim);
  if (!overrides) return;
  for (const int32_t uid : FAOverrides) {
    const TFacAttribsOverride* active = overrides->Get(uid);
    if (!active) continue;
    if (const TIntList* groups =
            AttributeValueGroups(attributes, active->Kind, active->Value, "TFaction.RemFAOverrideModifiers"))
      for (const int32_t group : *groups) RemFacModGroup(group, false);
    WriteLog({LogName(), "Faction Modifiers removed from FAO:", active->Name}, LogReporting, ChannelHost);
  }
}

// ---- Research ----

void TFaction::ApplyResearchModifiers(const TIntList& facModAdd, const TIntList& facModRem,
                                      std::string_view itemName) {
  for (const int32_t group : facModAdd) AddFacModGroup(group, false);
  for (const int32_t group : facModRem) RemFacModGroup(group, false);
  WriteLog({LogName(), "Faction Modifiers updated from ResearchItem:", itemName}, LogReporting, ChannelHost);
}

}  // namespace tolk
