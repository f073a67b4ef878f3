// Units: combined units, their combination entries, the merge, and breaking and repairing combinations.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The most sub-units a combined unit may hold.
constexpr int32_t MaxCombiSubUnits = 33;
// Lowest leader rank at which BreakCombination clears the HQ role of a split-off unit that holds
// only a leader.
constexpr int32_t CommandingLeaderRank = 3;
constexpr int32_t LastClass = 6;

// A sub-unit without a model gives -1, so callers can compare families without checking for a null
// model first.
int32_t UnitCombinationFamilyOf(const TSubUnit& subUnit) {
  const TModel* model = subUnit.GetModel();
  return model ? model->Family : -1;
}

// The entries of a combination list, each without its closing "&"; text
// after the last "&" is no entry.
std::vector<std::string_view> CombiEntries(std::string_view list) {
  // The views point into the caller's text. Anyone who changes CombiList while still using them
  // must copy the entries first or build the new list in a separate string.
  std::vector<std::string_view> entries;
  size_t start = 0;
  for (size_t end = list.find('&'); end != std::string_view::npos; end = list.find('&', start)) {
    entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

// The UIDs of a member list, in order. Members are compared as numbers:
// a text search would find UID 12 inside "112".
std::vector<int32_t> MemberUIDs(std::string_view members) {
  std::vector<int32_t> uids;
  size_t pos = 0;
  while (pos < members.size()) {
    while (pos < members.size() && static_cast<unsigned char>(members[pos]) <= ' ') ++pos;
    size_t end = pos;
    while (end < members.size() && static_cast<unsigned char>(members[end]) > ' ') ++end;
    int32_t uid = 0;
    // A token that is not a number is skipped and the scan goes on behind it, so "101 x 102" gives
    // 101 and 102.
    if (end > pos && TryParseInteger(members.substr(pos, end - pos), uid)) uids.push_back(uid);
    pos = end;
  }
  return uids;
}

// The inverse of MemberUIDs: 101 and 102 become "101 102". Trim takes off the blank left after the
// last number, and an empty list gives an empty text.
std::string JoinMembers(const std::vector<int32_t>& uids) {
  std::string text;
  for (const int32_t uid : uids) text += std::to_string(uid) + " ";
  return Trim(text);
}

bool Contains(const std::vector<int32_t>& uids, int32_t uid) {
  return std::find(uids.begin(), uids.end(), uid) != uids.end();
}

// A text field of an entry: a "&" would end the entry early and a "|" would
// shift every later field, so both become "/".
std::string EntryField(std::string_view text) {
  std::string field(text);
  std::replace(field.begin(), field.end(), '&', '/');
  std::replace(field.begin(), field.end(), '|', '/');
  return field;
}

// The first "QG" is cut out of text; false when there is none.
bool StripQG(std::string& text) {
  const size_t at = text.find("QG");
  if (at == std::string::npos) return false;
  text.erase(at, 2);
  return true;
}

// The UID is the index into the definition table. A negative or too large UID, such as the -1 that
// stands for no definition, gives null, so callers test the pointer and not the number.
TUnitDef* DefByUID(int32_t uid) {
  return UnitDefs && uid >= 0 && uid < UnitDefs->Count() ? UnitDefs->Get(uid) : nullptr;
}

TModel* ModelByUID(int32_t uid) { return Models && uid >= 0 && uid < Models->Count() ? Models->Get(uid) : nullptr; }

int32_t CountHQElements(const TUnit& unit) {
  return unit.CountFamily(FamilyHQ) + unit.CountFamily(FamilySubordinateHQ);
}

// Sets the stack's suspension for the lifetime of the guard; on the way out
// the flag is put back and the stack recomputed once, also when an exception
// passes.
class SuspendedStackUpdate {
 public:
  explicit SuspendedStackUpdate(TGroup* stack) : stack_(stack) {
    if (!stack_) return;
    // The former value is saved rather than assumed to be 0, so a guard opened while updates are
    // already suspended leaves them suspended when it closes.
    saved_ = stack_->UpdateSuspended;
    stack_->UpdateSuspended = 1;
  }
  ~SuspendedStackUpdate() {
    if (!stack_) return;
    stack_->UpdateSuspended = saved_;
    stack_->Update(4);
  }
  // A copy would put the flag back and recompute the stack a second time, so copying is ruled out.
  SuspendedStackUpdate(const SuspendedStackUpdate&) = delete;
  SuspendedStackUpdate& operator=(const SuspendedStackUpdate&) = delete;

 private:
  TGroup* stack_;
  uint8_t saved_ = 0;
};

// Everything a unit caches about its sub-units.
void ForgetSummaries(const TUnit& unit) {
  unit.ResetValueCaches();
  unit.SubTypeCache = -1;
  unit.EffectiveTypeCache = -1;
  unit.BitmapSuffix.clear();
}

}  // namespace

// ---- Entry accessors ----

void TUnit::GetFirstCombiName(std::string& name) const {
  std::string members, title;
  GetCombiEntry(0, name, members, title);
}

// Replaces name, title and members of one entry and keeps its definition field. An index outside
// the list changes nothing. Name and title are written as given, so they must contain neither "&"
// nor "|".
void TUnit::SetCombiEntry(int32_t index, std::string_view name, std::string_view members, std::string_view title) {
  std::vector<std::string_view> entries = CombiEntries(CombiList);
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
  const std::string_view old = entries[static_cast<size_t>(index)];
  const size_t bar = old.find('|');
  std::string defField;
  // Cuts out the text between the first and second bar: "A|12|B|101 102" gives "12". Without a
  // second bar the length wraps to a huge number and substr stops at the end of the entry.
  if (bar != std::string_view::npos) defField = std::string(old.substr(bar + 1, old.find('|', bar + 1) - bar - 1));
  const std::string entry =
      std::string(name) + "|" + defField + "|" + std::string(title) + "|" + Trim(members);
  std::string rebuilt;
  // The list is put together in a separate string because the entries are views into CombiList,
  // which must stay untouched until the loop is done.
  for (size_t i = 0; i < entries.size(); ++i) {
    rebuilt += static_cast<int32_t>(i) == index ? std::string_view(entry) : entries[i];
    rebuilt += "&";
  }
  CombiList = rebuilt;
}

// Later entries move down by one index, so a caller that deletes in a loop has to go from the back
// or allow for the shift. An index outside the list removes no entry.
void TUnit::DeleteCombiEntry(int32_t index) {
  const std::vector<std::string_view> entries = CombiEntries(CombiList);
  std::string rebuilt;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (static_cast<int32_t>(i) == index) continue;
    rebuilt += entries[i];
    rebuilt += "&";
  }
  if (rebuilt.size() == 1) rebuilt.clear();
  CombiList = rebuilt;
}

// Must run while the absorbed unit still holds its sub-units, since their UIDs become the member
// list. A unit named A of type 12 with title B and sub-units 101 and 102 adds "A|12|B|101 102&".
void TUnit::AppendCombiEntry(TUnit& absorbed) {
  std::vector<int32_t> uids;
  for (int32_t i = 0; i < absorbed.Count(); ++i) uids.push_back(absorbed.GetSubUnit(i)->UID);
  CombiList += EntryField(absorbed.GetName()) + "|" + std::to_string(absorbed.UnitType) + "|" +
               EntryField(absorbed.GetCommandTitle()) + "|" + JoinMembers(uids) + "&";
}

// True when any entry claims the sub-unit. BreakCombination uses this to leave claimed sub-units
// alone when it fills up the new unit by family.
bool TUnit::CombiHasMember(int32_t subUnitUID) const {
  std::string name, members, title;
  for (const std::string_view entry : CombiEntries(CombiList)) {
    ParseCombiEntry(entry, name, members, title);
    if (Contains(MemberUIDs(members), subUnitUID)) return true;
  }
  return false;
}

// The first entry that lists the UID wins; name is emptied when none does.
void TUnit::GetCombiNameOfMember(int32_t subUnitUID, std::string& name) const {
  std::string entryName, members, title;
  for (const std::string_view entry : CombiEntries(CombiList)) {
    ParseCombiEntry(entry, entryName, members, title);
    if (Contains(MemberUIDs(members), subUnitUID)) {
      name = entryName;
      return;
    }
  }
  name.clear();
}

// Takes the listed members out of the unit together with the entry. The result tells whether a
// sub-unit was removed: an entry whose members are no longer here is deleted without making it
// true.
bool TUnit::RemoveCombiEntriesNamed(std::string_view name) {
  bool removed = false;
  std::string entryName, members, title;
  // The index moves on after a deletion, as the list shrinks under it.
  for (int32_t i = 0; i < GetCombiCount(); ++i) {
    GetCombiEntry(i, entryName, members, title);
    if (entryName != name) continue;
    for (const int32_t uid : MemberUIDs(members)) {
      TSubUnit* member = GetByUID(uid, true);
      if (!member) continue;
      ExtractSubUnit(member);  // freed here
      removed = true;
    }
    DeleteCombiEntry(i);
  }
  if (removed) ForgetSummaries(*this);
  return removed;
}

// ---- Combination tests and merge ----

bool TUnit::CanCombine(const std::vector<TUnit*>& candidates) const {
  // A locked, halted or HQ-tagged unit takes in nobody, whatever the candidates are.
  if (IsLocked() || HasHaltedSubUnit() || !HQTag.empty() || !HQAttachTag.empty()) return false;
  const TUnitDef* def = GetUnitDef();
  const bool combiCapable = IsCombiCapable();
  // A combi-capable unit starts with the full limit as room, while other units may only fill the
  // gaps in their own definition: a definition of 5 elements with 3 present leaves room for 2.
  int32_t room = MaxCombiSubUnits;
  if (!combiCapable) {
    if (!def) return false;
    room = (def->FamilyTypes.Count() > 0 ? def->GetFamilyTotal() : def->GetElementCount()) - Count();
  }
  if (room < 1) return false;
  int32_t sum = 0;
  for (const TUnit* candidate : candidates) {
    if (!candidate || candidate == this) return false;
    sum += candidate->Count();
    if (sum > room || candidate->CountFamily(FamilyNeverCombined) > 0) return false;
  }
  // The room of a combi-capable unit leaves out what it already holds, so the total is checked
  // here: 30 present plus 4 brought passes the room of 33 but fails as 34.
  if (Count() + sum > MaxCombiSubUnits) return false;
  if (GetCombiCount() + static_cast<int32_t>(candidates.size()) > ldrMaxNbCombiUnits) return false;
  if (combiCapable) {
    // The merged unit may end up with at most one leader and one HQ element, counted over the
    // target and all candidates together. Two candidates with a leader each are refused even when
    // the target has none.
    int32_t leaders = 0, hqElements = 0;
    for (const TUnit* candidate : candidates) {
      if (candidate->IsSupplyUnit()) return false;
      leaders += candidate->CountFamily(FamilyLeader);
      hqElements += CountHQElements(*candidate);
    }
    if (leaders >= 1 && HasLeader()) return false;
    if (leaders > 1 || hqElements > 1) return false;
    if (hqElements == 1 && CountHQElements(*this) > 0) return false;
    // A leader already in the unit limits whom it can join: the nation tag of each candidate's
    // definition must occur in the leader's nations, and a candidate without a definition is
    // refused.
    if (HasLeader()) {
      const std::string nations = GetLeaderNations();
      for (const TUnit* candidate : candidates) {
        const TUnitDef* candidateDef = candidate->GetUnitDef();
        if (!candidateDef || nations.find(candidateDef->NationTag) == std::string::npos) return false;
      }
    }
    return true;
  }
  if (def->FamilyTypes.Count() > 0) {
    // Holds the open places per family and is used up across all candidates, so two candidates
    // cannot both claim the same last place.
    TDoubleList missing;
    for (int32_t i = 0; i < def->FamilyTypes.Count(); ++i) {
      const int32_t family = def->FamilyTypes.Keys().Get(i);
      missing.SetValue(family, def->FamilyTypes.Values().Get(i) - CountFamily(family), true, false);
    }
    for (const TUnit* candidate : candidates) {
      for (int32_t i = 0; i < candidate->Count(); ++i) {
        const int32_t family = UnitCombinationFamilyOf(*candidate->GetSubUnit(i));
        int32_t left = 0;
        missing.TryGetValue(family, left, 0);
        // A family the definition does not list has 0 places left and is refused here, just like a
        // family that is already full.
        if (left - 1 < 0) return false;
        missing.SetValue(family, left - 1, false, false);
      }
    }
    return true;
  }
  for (int32_t c = 0; c <= LastClass; ++c) {
    TCodeSet classes;
    classes.set(static_cast<size_t>(c));
    // Places still open in this class. With a need of 2, candidates that bring 1 and 2 reach 3 and
    // are refused at the second one.
    const int32_t need = CountDefClasses(classes) - CountClasses(classes);
    if (need < 1) continue;
    int32_t brought = 0;
    for (const TUnit* candidate : candidates) {
      brought += candidate->CountClasses(classes);
      if (brought > need) return false;
    }
  }
  return true;
}

bool TUnit::CanCombineWith(TUnit* candidate) const { return CanCombine({candidate}); }

// Moves the candidates' sub-units into this unit. A candidate in a stack is freed on the way, so
// callers must not use its pointer after a true result. Each refusal comes before the first
// change, so false means nothing was touched.
bool TUnit::Combine(const std::vector<TUnit*>& candidates, bool appendEntries, bool skipCheck) {
  if (!skipCheck && !CanCombine(candidates)) return false;
  // A forced merge always makes one unit: the sub-units the target's
  // definition has no room for are refused by AddSubUnit and leave with their
  // candidate. Only a list that would free a unit twice, or the target
  // itself, is refused.
  for (size_t i = 0; i < candidates.size(); ++i) {
    const TUnit* candidate = candidates[i];
    if (!candidate || candidate == this) return false;
    if (std::find(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(i), candidate) !=
        candidates.begin() + static_cast<std::ptrdiff_t>(i))
      return false;
  }

  // The merged unit keeps its activation only if it and each candidate were active; one inactive
  // candidate sets it to 0. Combining never activates a unit.
  bool allActive = Activated == 1;
  for (TUnit* candidate : candidates) {
    if (candidate->Activated == 0) allActive = false;
    // A title of at most one character counts as missing and is replaced by the unit's name, so
    // the entry appended below keeps a usable title.
    if (candidate->GetCommandTitle().size() <= 1) candidate->CmdTitle = candidate->GetName();
    candidate->Name = ReplaceAll(candidate->GetName(), "&", "/");
    candidate->CmdTitle = ReplaceAll(candidate->GetCommandTitle(), "&", "/");
    // Has to come before the sub-units are moved, as the entry takes its member UIDs from the
    // candidate's current contents.
    if (appendEntries) AppendCombiEntry(*candidate);
    // Goes from the back so that a sub-unit leaving the candidate does not shift the ones still to
    // be visited.
    for (int32_t i = candidate->Count() - 1; i >= 0; --i) AddSubUnit(candidate->GetSubUnit(i));
    if (TGroup* stack = candidate->GetParentGroup()) {
      stack->RemoveUnit(candidate, false);  // freed there
    } else {
      // A unit outside any stack is owned by its caller: it stays, empty.
      WriteLog({"TUnit.Combine", "Combined unit outside any stack (UID):", candidate->UID}, LogError);
    }
  }
  if (!allActive) Activated = 0;
  // The caches still describe the unit before the merge, so they are dropped before the stack
  // update and the calls below can read them.
  ForgetSummaries(*this);
  if (TGroup* stack = GetParentGroup()) stack->Update(4);
  SortSubUnits();
  GetSubType();
  CheckLeaderConsistency();
  return true;
}

bool TUnit::CombineWith(TUnit* candidate, bool appendEntries, bool skipCheck) {
  return Combine({candidate}, appendEntries, skipCheck);
}

// ---- Breaking and repairing ----

bool TUnit::CanBreakCombination() const {
  // With fewer than two sub-units there is nothing to split off, since one has to stay behind.
  if (Count() < 2 || IsLocked() || GetCombiCount() < 1) return false;
  std::string name, members, title;
  // Only the last entry matters, because that is the one BreakCombination splits off. One sub-unit
  // that its definition's families cover, or that its member list names, is enough.
  const int32_t last = GetCombiCount() - 1;
  GetCombiEntry(last, name, members, title);
  const TUnitDef* def = GetCombiEntryDef(last);
  const std::vector<int32_t> uids = MemberUIDs(members);
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit& subUnit = *GetSubUnit(i);
    if (def && def->HasFamily(UnitCombinationFamilyOf(subUnit))) return true;
    if (Contains(uids, subUnit.UID)) return true;
  }
  return false;
}

// Splits the last entry off into a new unit in the same stack, first with the entry's listed
// members, then with unclaimed sub-units that suit its definition. The entry is deleted even if no
// sub-unit could be moved, so true does not promise that a new unit exists.
bool TUnit::BreakCombination(bool takeAllSurplus, bool updateStack) {
  if (!CanBreakCombination()) return false;
  TGroup* stack = GetParentGroup();
  if (!stack) return false;
  const TUnitDef* ownDef = GetUnitDef();
  const int32_t ownElements = ownDef ? ownDef->GetElementCount() : 0;
  const int32_t entries = GetCombiCount();
  int32_t maxSize = 1;
  if (takeAllSurplus) {
    // All that exceeds the own definition may go: 7 sub-units with a definition of 4 give a new
    // unit of up to 3.
    maxSize = std::max(1, Count() - ownElements);
  } else {
    int32_t total = ownElements;
    for (int32_t i = 0; i < entries; ++i)
      if (const TUnitDef* def = GetCombiEntryDef(i)) total += def->GetElementCount();
    // The average definition size over this unit and all its entries: 4 of its own plus entries of
    // 6 and 5 make 15, divided by 3 gives 5. In the default rounding mode halves go to the even
    // number, so 9 / 2 gives 4 and 7 / 2 gives 4.
    maxSize = std::max(1, static_cast<int32_t>(std::nearbyint(static_cast<double>(total) / (entries + 1))));
  }

  const int32_t lastIndex = entries - 1;
  std::string name, members, title;
  const int32_t defUID = GetCombiEntry(lastIndex, name, members, title);
  const TUnitDef* def = DefByUID(defUID);
  TUnit* broken = nullptr;
  {
    // Keeps the stack from recomputing at each move. The guard closes with this block, also on the
    // early return, and the stack is then recomputed once.
    SuspendedStackUpdate suspended(stack);
    broken = def ? stack->CreateUnit(defUID, -2, 4, name) : nullptr;
    if (!broken) return false;
    broken->CmdTitle = title;
    // Both halves lose the "QG" mark from name and title, this unit as well as the new one.
    for (TUnit* unit : {broken, this}) {
      std::string text = unit->GetName();
      if (StripQG(text)) unit->Name = text;
      text = unit->GetCommandTitle();
      if (StripQG(text)) unit->CmdTitle = text;
    }
    // Tested before each move, so at least one sub-unit stays in this unit and the new one does
    // not grow past maxSize.
    const auto hasRoom = [&] { return Count() >= 2 && broken->Count() < maxSize; };
    const std::vector<int32_t> memberUIDs = MemberUIDs(members);
    // The listed members go first, so they get the limited places before any sub-unit that merely
    // fits the definition.
    for (int32_t i = Count() - 1; i >= 0 && hasRoom(); --i) {
      TSubUnit* subUnit = GetSubUnit(i);
      if (subUnit && Contains(memberUIDs, subUnit->UID)) broken->AddSubUnit(subUnit);
    }
    if (def->FamilyTypes.Count() > 0) {
      const bool ownLeaders = ownDef && ownDef->FamilyTypes.GetValue(FamilyLeader) > 0;
      for (int32_t f = 0; f < def->FamilyTypes.Count(); ++f) {
        const int32_t family = def->FamilyTypes.Keys().Get(f);
        const int32_t number = def->FamilyTypes.Values().Get(f);
        // When this unit's own definition provides for leaders, the leader stays here, unless the
        // split-off definition consists of that single element.
        if (family == FamilyLeader && def->GetFamilyTotal() > 1 && ownLeaders) continue;
        for (int32_t attempt = 0; attempt < number && hasRoom(); ++attempt) {
          for (int32_t i = 0; i < Count(); ++i) {
            TSubUnit* subUnit = GetSubUnit(i);
            // A sub-unit claimed by any entry is passed over, otherwise this split would take
            // members away from the combinations that remain.
            if (UnitCombinationFamilyOf(*subUnit) == family && !CombiHasMember(subUnit->UID)) {
              broken->AddSubUnit(subUnit);
              break;
            }
          }
        }
      }
    } else {
      // A definition without family counts is filled by its models instead: a leader model takes
      // this unit's leader, any other model a random sub-unit of the same class.
      for (int32_t m = 0; m < def->ModelTypes.Count(); ++m) {
        const TModel* model = ModelByUID(def->ModelTypes.Keys().Get(m));
        const int32_t number = def->ModelTypes.Values().Get(m);
        for (int32_t n = 0; n < number && hasRoom(); ++n) {
          TSubUnit* pick = nullptr;
          if (model && model->IsLeader()) {
            pick = GetLeader();
          } else if (model) {
            TCodeSet classes;
            if (model->ModelClass >= 0) classes.set(static_cast<size_t>(model->ModelClass));
            pick = PickRandomSubUnitOfClass(classes, true);
          }
          if (!pick) break;
          broken->AddSubUnit(pick);
        }
      }
    }
  }

  // Nothing could be moved, so the empty unit is removed again; the entry still goes, as it no
  // longer describes anything that can be split off.
  if (broken->Count() == 0) {
    stack->RemoveUnit(broken, false);  // freed there
    DeleteCombiEntry(lastIndex);
  } else {
    broken->Activated = Activated;
    DeleteCombiEntry(lastIndex);
    if (updateStack && !HQTag.empty() && broken->IsLeaderOnly() &&
        broken->GetSubUnit(0)->GetLeaderRank() >= CommandingLeaderRank)
      broken->ClearHQRole();
    // A unit of one element and its element carry the same name.
    if (broken->Count() == 1) broken->GetSubUnit(0)->Name = broken->GetName();
    for (int32_t i = 0; i < std::min(2, broken->Count()); ++i) {
      TSubUnit* subUnit = broken->GetSubUnit(i);
      std::string text = subUnit->GetName();
      if (StripQG(text)) subUnit->Name = text;
    }
    ForgetSummaries(*broken);
    broken->GetSubType();
    broken->SortSubUnits();
  }
  CombiName.clear();
  ForgetSummaries(*this);
  CheckLeaderConsistency();
  // The recompute at the guard's end ran before the entry was deleted and the names were settled,
  // so the stack is updated again. A caller that passes false has to do this itself.
  if (updateStack) stack->Update(4);
  return true;
}

// Gives each sub-unit, or only each leader, a unit of its own in the same stack and returns the
// last one created, or null if there was none. Sub-units without a single-model definition stay
// where they are.
TUnit* TUnit::SliceToElements(bool leadersOnly) {
  TGroup* stack = GetParentGroup();
  if (!stack) return nullptr;
  TUnit* last = nullptr;
  TSubUnit* current = nullptr;
  {
    SuspendedStackUpdate suspended(stack);
    try {
      // Goes from the back and stops at one sub-unit, so this unit never ends up empty.
      for (int32_t i = Count() - 1; i >= 0 && Count() > 1; --i) {
        current = GetSubUnit(i);
        if (!current || (leadersOnly && !current->IsLeader())) continue;
        const TUnitDef* def = UnitDefs ? UnitDefs->FindSingleModelDef(current->ModelUID) : nullptr;
        if (!def) continue;
        TUnit* unit = stack->CreateUnit(def->UID, -2, 4, "_genName");
        if (!unit) continue;
        unit->AddSubUnit(current);
        current->Name = unit->GetName();
        last = unit;
      }
    } catch (const std::exception& e) {
      // The exception ends here on purpose of the flow: sub-units moved before it stay in their
      // new units, and the caches and entries still have to be brought in line below.
      WriteLog({"TUnit.SliceToElements", "Exception caught:", e.what(), UID, Name, "Current Count:", Count(), "SU",
                current ? current->UID : -1, current ? current->Name : std::string()},
               LogError);
    }
  }
  ForgetSummaries(*this);
  CheckLeaderConsistency();
  CheckCombiConsistency();
  return last;
}

// Brings the entry list back in line with the sub-units actually present. Entries that no longer
// fit are dropped, then the list is cut to about half the number of sub-units, preferring leader
// entries and entries with members still here.
void TUnit::CheckCombiConsistency() {
  if (GetCombiCount() == 0) return;
  EffectiveTypeCache = -1;
  std::string name, members, title;
  if (Count() == 1) {
    const int32_t model = GetSubUnit(0)->ModelUID;
    for (int32_t i = 0; i < GetCombiCount(); ++i) {
      const int32_t defUID = GetCombiEntry(i, name, members, title);
      const TUnitDef* def = DefByUID(defUID);
      if (!def || !def->HasModel(model)) continue;
      // A lone sub-unit is no combination any more: the unit turns into the first entry whose
      // definition has its model, taking over that name and type, and the list is emptied.
      Name = name;
      UnitType = defUID;
      CombiList.clear();
      ForgetSummaries(*this);
      break;
    }
  }
  const int32_t leaders = CountFamily(FamilyLeader);
  if (leaders == 0) {
    // Without a leader the leader-only entries have lost their subject. Going from the back keeps
    // the remaining indices valid while entries are deleted.
    for (int32_t i = GetCombiCount() - 1; i >= 0; --i) {
      const TUnitDef* def = GetCombiEntryDef(i);
      if (def && def->FamilyTypes.Count() == 1 && def->FamilyTypes.Keys().Get(0) == FamilyLeader) DeleteCombiEntry(i);
    }
  }
  // Drops entries from the end until the last one could be split off again. Locked units and units
  // with an HQ element keep theirs, since a failed break test says nothing about their entries.
  while (!IsLocked() && GetCombiCount() > 0 && CountFamily(FamilyHQ) == 0 && !CanBreakCombination())
    DeleteCombiEntry(GetCombiCount() - 1);

  // Two sub-units per entry on average, with halves rounded to the even number by default: 7
  // sub-units allow 4 entries, 5 allow 2.
  int32_t keep = static_cast<int32_t>(std::nearbyint(Count() / 2.0));
  const std::vector<std::string_view> views = CombiEntries(CombiList);
  const std::vector<std::string> entries(views.begin(), views.end());
  const int32_t count = static_cast<int32_t>(entries.size());
  if (count <= keep) return;
  std::vector<int32_t> kept;  // entry indices, in the order they are kept
  const auto isKept = [&](int32_t i) { return std::find(kept.begin(), kept.end(), i) != kept.end(); };
  if (leaders > 0) {
    for (int32_t i = 0; i < count && static_cast<int32_t>(kept.size()) < leaders; ++i) {
      const TUnitDef* def = GetCombiEntryDef(i);
      if (def && def->HasFamily(FamilyLeader)) kept.push_back(i);
    }
  }
  keep -= static_cast<int32_t>(kept.size());
  for (int32_t i = 0; i < count; ++i) {
    // An entry that yields no definition is not kept by this pass, even if its members are
    // present.
    if (ParseCombiEntry(entries[static_cast<size_t>(i)], name, members, title) == -1) continue;
    bool present = false;
    for (const int32_t uid : MemberUIDs(members)) present = present || GetByUID(uid, true) != nullptr;
    if (!present) continue;
    // Kept even when the limit is already used up, as the entry still describes sub-units in this
    // unit. The limit only holds back the entries without present members in the next loop.
    kept.push_back(i);
    --keep;
  }
  for (int32_t i = 0; i < count && keep > 0; ++i) {
    if (isKept(i)) continue;
    const TUnitDef* def = GetCombiEntryDef(i);
    if (def && def->HasFamily(FamilyLeader)) continue;
    kept.push_back(i);
    --keep;
  }
  // An entry whose members are all in an entry kept before it repeats that
  // entry: it is left out.
  std::string rebuilt;
  std::vector<int32_t> keptMembers;
  for (const int32_t i : kept) {
    ParseCombiEntry(entries[static_cast<size_t>(i)], name, members, title);
    const std::vector<int32_t> uids = MemberUIDs(members);
    const bool repeated =
        !uids.empty() && std::all_of(uids.begin(), uids.end(), [&](int32_t uid) { return Contains(keptMembers, uid); });
    if (repeated) continue;
    keptMembers.insert(keptMembers.end(), uids.begin(), uids.end());
    rebuilt += entries[static_cast<size_t>(i)] + "&";
  }
  // The order of keeping becomes the order of the list, which matters elsewhere: the first entry
  // can supply the effective type, and the last one is the next to be split off.
  CombiList = rebuilt;
}

// Removes the UIDs of sub-units that have left the unit. An entry that loses all its members stays
// in the list with an empty member field, so its definition still counts as something to refill.
void TUnit::PruneCombiMembers() {
  std::string name, members, title;
  for (int32_t i = 0; i < GetCombiCount(); ++i) {
    GetCombiEntry(i, name, members, title);
    std::vector<int32_t> uids = MemberUIDs(members);
    const size_t before = uids.size();
    uids.erase(std::remove_if(uids.begin(), uids.end(), [&](int32_t uid) { return GetByUID(uid, true) == nullptr; }),
               uids.end());
    if (uids.size() != before) SetCombiEntry(i, name, JoinMembers(uids), title);
  }
}

// Prunes the entries first, so that only present sub-units are counted; this is why a question
// changes the unit.
bool TUnit::NeedsMoreElements() {
  if (!CombiList.empty()) PruneCombiMembers();
  int32_t members = 0, required = 0;
  if (!CombiList.empty() && Count() < MaxCombiSubUnits) {
    std::string name, memberText, title;
    for (int32_t i = 0; i < GetCombiCount(); ++i) {
      GetCombiEntry(i, name, memberText, title);
      members += static_cast<int32_t>(MemberUIDs(memberText).size());
      if (const TUnitDef* def = GetCombiEntryDef(i)) required += def->GetElementCount();
    }
  }
  const TUnitDef* ownDef = GetUnitDef();
  // Entries of 4 and 3 elements with 5 members listed are short, as 5 < 7. Otherwise the sub-units
  // outside the entries must fill the own definition: 9 present, 5 of them listed, leave 4, which
  // is too few for a definition of 5.
  return members < required || (ownDef && ownDef->GetElementCount() > Count() - members);
}

namespace {

// Appends to missing what needed holds beyond have, when have is short.
void AppendShortfall(std::vector<int32_t> needed, const std::vector<int32_t>& have, std::vector<int32_t>& missing) {
  if (have.size() >= needed.size()) return;
  for (const int32_t uid : have) {
    const auto at = std::find(needed.begin(), needed.end(), uid);
    if (at != needed.end()) needed.erase(at);
  }
  missing.insert(missing.end(), needed.begin(), needed.end());
}

// The faction's current models of a definition's entries of one family, each
// as often as the definition lists it.
std::vector<int32_t> CurrentModelsOfFamily(TFaction* faction, const TUnitDef& def, int32_t family) {
  std::vector<int32_t> models;
  for (int32_t i = 0; i < def.ModelTypes.Count(); ++i) {
    const int32_t current =
        faction ? FactionCurrentModel(*faction, def.ModelTypes.Keys().Get(i)) : def.ModelTypes.Keys().Get(i);
    const TModel* model = ModelByUID(current);
    if (!model || model->Family != family) continue;
    for (int32_t n = 0; n < def.ModelTypes.Values().Get(i); ++n) models.push_back(current);
  }
  return models;
}

}  // namespace

// Returns the first missing model of the family, or -1. The own definition's gaps come before
// those of the entries, and the entries are taken in list order.
int32_t TUnit::GetMissingModel(int32_t family) {
  if (!NeedsMoreElements()) return -1;
  const TUnitDef* ownDef = GetUnitDef();
  TFaction* faction = GetFaction();
  std::vector<int32_t> needed = ownDef ? CurrentModelsOfFamily(faction, *ownDef, family) : std::vector<int32_t>();
  // The family's sub-units that belong to no entry: all are collected, then one of the same model
  // is struck out for each listed member, so a sub-unit does not fill both its entry and the own
  // definition.
  std::vector<int32_t> have;
  for (int32_t i = 0; i < Count(); ++i)
    if (UnitCombinationFamilyOf(*GetSubUnit(i)) == family) have.push_back(GetSubUnit(i)->ModelUID);
  std::string name, members, title;
  for (int32_t e = 0; e < GetCombiCount(); ++e) {
    GetCombiEntry(e, name, members, title);
    for (const int32_t uid : MemberUIDs(members)) {
      const TSubUnit* member = GetByUID(uid, true);
      if (!member || UnitCombinationFamilyOf(*member) != family) continue;
      const auto at = std::find(have.begin(), have.end(), member->ModelUID);
      if (at != have.end()) have.erase(at);
    }
  }
  std::vector<int32_t> missing;
  AppendShortfall(needed, have, missing);
  for (int32_t e = 0; e < GetCombiCount(); ++e) {
    const int32_t defUID = GetCombiEntry(e, name, members, title);
    const TUnitDef* def = DefByUID(defUID);
    const std::vector<int32_t> uids = MemberUIDs(members);
    // An entry with as many members as its definition has elements is complete, whatever their
    // models are.
    if (!def || static_cast<int32_t>(uids.size()) >= def->GetElementCount()) continue;
    std::vector<int32_t> entryHave;
    for (const int32_t uid : uids) {
      const TSubUnit* member = GetByUID(uid, true);
      if (member && UnitCombinationFamilyOf(*member) == family) entryHave.push_back(member->ModelUID);
    }
    AppendShortfall(CurrentModelsOfFamily(faction, *def, family), entryHave, missing);
  }
  return missing.empty() ? -1 : missing.front();
}

// Creates one missing element and books it to the first incomplete entry that is short of this
// model. If no entry is, the new sub-unit fills the unit's own definition and no entry lists it.
TSubUnit* TUnit::AddMissingElement(int32_t family) {
  const int32_t model = GetMissingModel(family);
  if (model == -1) return nullptr;
  std::string name, members, title;
  for (int32_t e = 0; e < GetCombiCount(); ++e) {
    const int32_t defUID = GetCombiEntry(e, name, members, title);
    const TUnitDef* def = DefByUID(defUID);
    std::vector<int32_t> uids = MemberUIDs(members);
    if (!def || static_cast<int32_t>(uids.size()) >= def->GetElementCount()) continue;
    int32_t wanted = 0;
    for (int32_t i = 0; i < def->ModelTypes.Count(); ++i)
      if (def->ModelTypes.Keys().Get(i) == model) wanted += def->ModelTypes.Values().Get(i);
    int32_t present = 0;
    for (const int32_t uid : uids) {
      const TSubUnit* member = GetByUID(uid, true);
      if (member && member->ModelUID == model) ++present;
    }
    // A definition that lists the model twice with one such member present gives 1 < 2, so this
    // entry takes the new element; at 2 the search goes on.
    if (present >= wanted) continue;
    TSubUnit* created = CreateSubUnits(model, 1, -1, -1, "_genName");
    if (!created) return nullptr;
    TFaction* faction = GetFaction();
    const TModel* modelDef = ModelByUID(faction ? FactionCurrentModel(*faction, model) : model);
    if (faction && modelDef) created->Name = FactionFreeModelName(*faction, *modelDef, def->Area);
    uids.push_back(created->UID);
    // Without the new UID in the member list the entry would still count as short, and the next
    // call would create another element for the same place.
    SetCombiEntry(e, name, JoinMembers(uids), title);
    ForgetSummaries(*this);
    return created;
  }
  TSubUnit* created = CreateSubUnits(model, 1, -1, -1, "_genName");
  ForgetSummaries(*this);
  return created;
}

// A combined unit is treated as the type of its first entry, unless it is led by a leader as first
// sub-unit and has a nonzero FormedLevel; then, as without entries, its own type holds.
int32_t TUnit::CalcEffectiveType() const {
  if (GetCombiCount() > 0 && (Count() == 0 || !GetSubUnit(0)->IsLeader() || FormedLevel == 0)) {
    std::string name, members, title;
    return GetCombiEntry(0, name, members, title);
  }
  return UnitType;
}

int32_t TUnit::GetEffectiveType() const {
  // As -1 means not computed, a result of -1 is not held and is worked out again at the next call.
  if (EffectiveTypeCache == -1) EffectiveTypeCache = CalcEffectiveType();
  return EffectiveTypeCache;
}

}  // namespace tolk
