// Stacks: the commanding leader, command points and needs, the command penalty and the leader counts.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/rounding.h"
#include "core/strings.h"
#include "definitions/abilities.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "core/random_bag.h"
#include "forces/command_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A unit of a nation its leaders do not command costs this many times its
// command cost, and this much when its cost is 0.
// The leader abilities that list the nations a leader may command: kinds 2
// and 3 of scope 14, their first text parameter holding the tags.
constexpr int32_t NationsAbilityKind = 2;
constexpr int32_t NationsCommandAbilityKind = 3;
constexpr int32_t NationsAbilityScope = 14;
constexpr int32_t ForeignCostFactor = 4;
constexpr int32_t ForeignFreeCost = 2;
constexpr int32_t PenaltyPerMissingPoint = 5;
const std::string RebelTag = "REB";
// Leader and unit abilities of this kind add command points.
constexpr int32_t CommandAbilityKind = 19;

// The commander prevails in the grand area when he is the leader the
// faction's stacks of this kind there would all defer to.
bool IsPrevailingLeader(const TGroup& stack, const TSubUnit& commander, const TArea& grandArea) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons &&
         commons->GetLeaderByPrevalence(grandArea.UID, stack.FactionUID, false, stack.GetKind()) == &commander;
}

// Two regions of the same grand area; a region without one shares none.
bool ShareGrandArea(int32_t first, int32_t second) {
  const TArea* area = Areas ? Areas->GetGrandArea(first) : nullptr;
  return area && area == Areas->GetGrandArea(second);
}

// Adds tag and "|" to list unless the list holds that tag already, as a whole entry: a tag that is only the tail of
// a longer one ("AB" after "XAB|") is another nation, and taken for a listed one it would leave a stack of two
// nations counted as one, its foreign units commanded at their plain cost. The tag is looked for in place rather
// than built first: every refresh adds the nation of each unit.
void AddDistinctTag(std::string& list, std::string_view tag) {
  for (size_t at = list.find(tag); at != std::string::npos; at = list.find(tag, at + 1))
    if ((at == 0 || list[at - 1] == '|') && at + tag.size() < list.size() && list[at + tag.size()] == '|') return;
  list.append(tag);
  list += '|';
}

// A unit that is not a support unit and still has hits.
bool GroupCommandHasCombatUnit(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (stack.GetUnit(i)->IsCombatUnit() && !stack.GetUnit(i)->HasNoHits()) return true;
  return false;
}

// The order key of a naval unit's main family; 10000000 for any other.
int64_t NavalFamilyKey(int32_t family) {
  switch (family) {
    case 98: return 90000000;
    case 92: return 80000000;
    case 96: return 70000000;
    case 93: return 60000000;
    case 97: return 50000000;
    case 94: return 40000000;
    case 99: return 30000000;
    case 100: return 20000000;
    default: return 10000000;
  }
}

// Whether elements lead (TSubUnit::IsLeader), for a walk that asks it of many: the model table is read once (nothing
// such a walk asks changes it), and an element whose model stands at the place of its UID is answered from there, as
// IsLeader's model look-up answers it; any other element is asked.
class LeadingElements {
 public:
  LeadingElements() : places_(Models.get()) {}
  bool Leads(const TSubUnit& element) const {
    // LeadsAs, its model's kinds of command asked first: most elements are of models that command nothing, and are
    // answered without reading their rank modifier, which lies apart from the model UID in the element.
    if (const TModel* model = places_.At(element.ModelUID))
      return (model->LandLeader || model->NavalLeader) && element.LeadsAs(*model);
    return element.IsLeader();
  }
  // Leads, where the element's model stands at the place of its UID, noting what the unit's support and kind read
  // of that model: the first element's kind is the unit's, and a headquarters element or support elements only make
  // a support unit. The note is known until an element's model stands elsewhere (or is missing), and asked then.
  bool LeadsNoting(const TSubUnit& element, bool first, TGroup::TUnitModelNote& note, bool& headquarters,
                   bool& allSupport) const {
    if (const TModel* model = places_.At(element.ModelUID)) {
      if (first) note.Kind = model->Kind;
      headquarters = headquarters || model->Family == FamilyHQ;
      allSupport = allSupport && model->IsSupport;
      return (model->LandLeader || model->NavalLeader) && element.LeadsAs(*model);
    }
    note.Known = false;
    return Leads(element);
  }
  // TUnit::GetLeader's answer: the unit's first element that leads.
  TSubUnit* FirstOf(const TUnit& unit) const {
    for (int32_t i = 0; i < unit.Count(); ++i)
      if (TSubUnit* element = unit.GetSubUnit(i); Leads(*element)) return element;
    return nullptr;
  }
  // FirstOf's answer; where it finds no leader, support is also set to whether the unit is a support unit
  // (TUnit::IsSupportUnit: a headquarters element, or support elements only), read from the models the walk found
  // already: 1 or 0, or -1 where an element's model does not stand at the place of its UID, whose unit is asked.
  TSubUnit* FirstOf(const TUnit& unit, int32_t& support) const {
    bool headquarters = false, allSupport = true, plain = true;
    for (int32_t i = 0; i < unit.Count(); ++i) {
      TSubUnit* element = unit.GetSubUnit(i);
      if (const TModel* model = places_.At(element->ModelUID)) {
        if ((model->LandLeader || model->NavalLeader) && element->LeadsAs(*model)) return element;
        headquarters = headquarters || model->Family == FamilyHQ;
        allSupport = allSupport && model->IsSupport;
      } else {
        plain = false;
        if (element->IsLeader()) return element;
      }
    }
    support = plain ? (headquarters || allSupport ? 1 : 0) : -1;
    return nullptr;
  }
  // TUnitDef::GetDomain's answer: the domain of the model of the definition's first entry, read where that model
  // stands at the place of its UID; a definition without entries, or whose first model stands elsewhere, is asked,
  // and writes its line as it would.
  int32_t DomainOf(const TUnitDef& def) const {
    const TIntList& models = def.ModelTypes.Keys();
    if (models.Count() > 0)
      if (const TModel* model = places_.At(*models.begin())) return model->Domain;
    return def.GetDomain();
  }

 private:
  TModelPlaces places_;
};

// A unit of a sort with its key, and where the powers of its elements were noted, so that they follow it.
struct SortKeyed {
  int64_t key;
  std::unique_ptr<TUnit> unit;
  size_t first, last;
};

// The working lists of a sort, kept from one refresh to the next rather than made for each. A sort started while
// they are in use (nothing a sort asks sorts a stack, but were it to) makes lists of its own.
struct SortLists {
  std::vector<SortKeyed> keyed;
  // The powers noted and their cohesion percentages, put in the sorted order of their units.
  std::vector<std::pair<const TSubUnit*, double>> orderedPowers;
  std::vector<int32_t> orderedPcts;
  bool inUse = false;
};
SortLists keptSortLists;

// A unit's definition and whether it is of its stack's kind, as the command need found them; the list is kept from
// one count to the next. Nothing the count asks between filling and reading it counts another stack's need.
struct KindedUnit {
  const TUnitDef* def;
  bool ofKind;
};
std::vector<KindedUnit> keptKindedUnits;
// The units of a stack whose lack of a leader the command points note, from the first.
constexpr int32_t NotedLeaderlessUnits = 64;

// Up to this many units are sorted in place.
constexpr size_t SmallSortSize = 16;

// A unit's power as the unit works it out (TUnit::GetPower), through the sort's scope, with each element's power
// noted when asked. Only an element that reaches the stack through its own unit is noted: its power reads that
// stack's flags. Nor is one whose power wrote a log line: asked again, it writes that line again. leaderless: the
// sort found no leader in the unit without writing a line; the elements' powers change no element, so the unit's
// leader is not looked for again. An element alike to the one before it takes its power (see
// TSubUnit::PowerReadsAlike). The sort asks it only of a unit it found no leader in, none of whose elements leads
// then: the refresh's mean cohesion takes a noted element for one that leads not (see TUnit::TNotedCohesion).
int32_t UnitPowerNoting(const TGroup& stack, const TUnit& unit, TGroup::TSortPowers* noted, TPowerScope& scope,
                        bool leaderless) {
  if (!noted) return unit.GetPower(scope);
  const bool ownStack = unit.GetParentGroup() == &stack;
  double sum = 0.0;
  const TSubUnit* before = nullptr;  // the element whose power the next may take
  double beforePower = 0.0;
  int32_t beforePct = -1;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    const TSubUnit* subUnit = unit.GetSubUnit(i);
    const uint64_t lines = LogLinesAdded;
    int32_t cohesionPct = -1;
    double power = 0.0;
    if (before && subUnit->PowerReadsAlike(*before, unit)) {
      power = beforePower;
      cohesionPct = beforePct;
    } else {
      power = subUnit->GetPower(&cohesionPct, &scope);
      before = subUnit->UnitRef == &unit && LogLinesAdded == lines ? subUnit : nullptr;
      beforePower = power;
      beforePct = cohesionPct;
    }
    if (ownStack && subUnit->UnitRef == &unit && LogLinesAdded == lines) {
      noted->Powers.emplace_back(subUnit, power);
      noted->CohesionPcts.push_back(cohesionPct);
    }
    sum += power;
  }
  if (const TSubUnit* leader = leaderless ? nullptr : unit.GetLeader())
    sum = sum * leader->GetLeaderPowerFactor() / 100.0;
  return static_cast<int32_t>(std::nearbyint(sum));
}

// TGroup::FindLeader's walk over every element; Noting, it notes each unit's support and kind as well (see
// LeadingElements::LeadsNoting). The plain walk, which most callers ask, reads nothing it does not need.
template <bool Noting>
void FindStackLeader(const TGroup& stack, std::vector<TGroup::TUnitModelNote>* notes) {
  TSubUnit*& leader = stack.LeaderCache;
  leader = nullptr;
  const int32_t kind = stack.GetKind();
  // Every refresh asks this more than once, of every element.
  const LeadingElements leading;
  if constexpr (Noting) notes->clear();
  for (int32_t i = 0; i < stack.Count(); ++i) {
    TUnit* unit = stack.GetUnit(i);
    // A unit without elements is of the land kind, and a support unit.
    [[maybe_unused]] TGroup::TUnitModelNote note{LandKind, false, true};
    [[maybe_unused]] bool headquarters = false, allSupport = true;
    for (int32_t j = 0; j < unit->Count(); ++j) {
      TSubUnit* candidate = unit->GetSubUnit(j);
      bool leads = false;
      if constexpr (Noting)
        leads = leading.LeadsNoting(*candidate, j == 0, note, headquarters, allSupport);
      else
        leads = leading.Leads(*candidate);
      if (!leads) continue;
      if (leader ? candidate->LeaderIsPrevalent(leader, kind, true) : candidate->CanLeadKind(kind)) leader = candidate;
    }
    if (!leader && stack.Count() == 1 && unit->IsLeaderOnly()) leader = unit->GetSubUnit(0);
    unit->EffectiveTypeCache = -1;  // the effective type follows the commander
    if constexpr (Noting) {
      note.Support = headquarters || allSupport;
      notes->push_back(note);
    }
  }
  stack.LeaderFound = 1;
}

}  // namespace

std::string TUnit::GetLeaderNations() const {
  std::string nations;
  for (const auto& subUnit : subUnits_) {
    if (!subUnit->IsLeader()) continue;
    nations += subUnit->GetNationTag() + "|";
    if (!subUnit->CanLeadKind(GetKind())) continue;
    for (const int32_t kind : {NationsAbilityKind, NationsCommandAbilityKind}) {
      std::vector<TAbiSubU*> abilities;
      subUnit->GetAbilities(NationsAbilityScope, kind, true, abilities);
      for (const TAbiSubU* ability : abilities) {
        if (!ability || !ability->Def) continue;
        const std::string& tags = ability->Def->StrParams[0];
        if (UpperCase(tags) == "ALL_NATIONS") {
          std::string all;
          for (int32_t i = 0; FactionDefs && i < FactionDefs->Count(); ++i)
            if (const TFactionDef* def = FactionDefs->Get(i)) all += def->FactionTag;
          return all;
        }
        nations += tags + "|";
      }
    }
  }
  return nations;
}

TSubUnit* TGroup::GetLeader() const {
  if (LeaderFound == 0) FindLeader();
  return LeaderCache;
}

void TGroup::FindLeader() const { FindStackLeader<false>(*this, nullptr); }

void TGroup::FindLeader(std::vector<TUnitModelNote>* notes) const {
  if (notes)
    FindStackLeader<true>(*this, notes);
  else
    FindStackLeader<false>(*this, nullptr);
}

int32_t TGroup::GetLeaderRank() const {
  const TSubUnit* leader = GetLeader();
  return leader ? leader->GetLeaderRank() : 0;
}

int32_t TGroup::GetStrategicValue() const {
  if (const TSubUnit* leader = GetLeader()) return leader->Strategic();
  return std::max(GetDetectLand(), GetDetectSea());
}

TUnit* TGroup::GetLeaderUnit() const {
  const TSubUnit* leader = GetLeader();
  return leader ? leader->GetUnit() : nullptr;
}

int32_t TGroup::GetCommandPoints() const {
  if (CommandPoints == -1) CalcCommands();
  return CommandPoints;
}

int32_t TGroup::GetCommandNeed() const {
  if (CommandNeed == -1) CalcCommands();
  return CommandNeed;
}

int32_t TGroup::GetCommandCap() const {
  if (GetKind() == LandKind && IsIndependent())
    return RoundHalfEven(static_cast<double>(ldrCommandCap) * ldrOutOfChainCmdCoeff / 100.0);
  return ldrCommandCap;
}

void TGroup::CalcCommands() const {
  const int32_t kind = GetKind();
  int32_t points = 0;
  // The first units without a leader, noted for the nations their leaders command below: a unit of none lists no
  // nation. Nothing asked in between changes a unit's elements or their models.
  uint64_t leaderless = 0;
  const LeadingElements leading;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit* leader = leading.FirstOf(*GetUnit(i));
    if (!leader && i < NotedLeaderlessUnits) leaderless |= uint64_t{1} << i;
    if (leader && leader->CanLeadKind(kind)) points += leader->GetCommand();
  }
  if (kind == LandKind && IsIndependent())
    points = RoundHalfEven(static_cast<double>(points) * ldrOutOfChainCmdCoeff / 100.0);
  points = std::min(points, GetCommandCap());
  points += GetAbiCommandBonus(false, -1);
  if ((IsAttachedToHQ() || IsHQStack()) && Loading == 0) {
    const TGroup* hq = IsHQStack() ? this : ParentHQ;
    hq->FindLeader();
    if (const TSubUnit* hqLeader = hq->GetHQLeader()) {
      hq->RefreshHQRegions();
      if (hq->HQRegions.IndexOf(EndSubSpace) >= 0) {
        points += hqLeader->Strategic() + ldrGHQCommandModifier;
        const TSubUnit* chief = hq->GetChiefOfStaff();
        if (chief && chief->Strategic() >= ldrCommandGHQBonusCoSLvl) points += ldrCommandGHQBonusCoSVa;
        points += hq->GetAbiCommandBonus(true, EndSubSpace);
      }
    }
  }
  CommandPoints = points;

  int32_t need = 0;
  std::string commanded;
  if (GetLeader() && Loading == 0) {
    for (int32_t i = 0; i < Count(); ++i) {
      if (i < NotedLeaderlessUnits && ((leaderless >> i) & 1U) != 0) continue;
      const std::string nations = GetUnit(i)->GetLeaderNations();
      size_t start = 0;
      for (size_t bar = nations.find('|'); bar != std::string::npos; bar = nations.find('|', start)) {
        AddDistinctTag(commanded, std::string_view(nations).substr(start, bar - start));
        start = bar + 1;
      }
    }
  }
  // The nationalities of the units of the stack's kind. Each unit's definition and whether it is of that kind are
  // noted for the walk over the costs below, which would find them again. A look-up that finds a definition writes no
  // log line; one that finds none (a unit of an unknown type) writes its line, and is made again below, which writes
  // it again. Units of one nation mostly follow one another: a tag equal to the one before is listed already.
  // Only whether there is more than one nationality counts. The tags are told apart as the entries of a list
  // separated by "|" (AddDistinctTag) tell them: tags without the separator are two nations when they differ, so the
  // first tag is kept and compared; from the first tag that holds the separator on, the list is made, starting from
  // the one nation met before.
  std::vector<KindedUnit>& kinded = keptKindedUnits;
  kinded.clear();
  std::string nationalities;  // made only from a tag holding the separator on
  bool listing = false;
  std::string_view firstTag, lastTag;
  bool lastListed = false, manyNations = false;
  int32_t nationalityCount = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    const TUnitDef* def = unit->GetUnitDef();
    const bool ofKind = def && unit->GetKind() == kind;
    kinded.push_back({def, ofKind});
    if (!ofKind || manyNations) continue;
    const std::string_view tag = def->NationTag;
    if (lastListed && lastTag == tag) continue;
    if (!listing && tag.find('|') == std::string_view::npos) {
      if (nationalityCount == 0) {
        firstTag = tag;
        nationalityCount = 1;
      } else if (tag != firstTag) {
        manyNations = true;
      }
    } else {
      if (!listing && nationalityCount == 1) {
        nationalities.assign(firstTag);
        nationalities += '|';
      }
      listing = true;
      const size_t before = nationalities.size();
      AddDistinctTag(nationalities, tag);
      if (nationalities.size() != before) ++nationalityCount;
      manyNations = nationalityCount > 1;
    }
    lastTag = tag;
    lastListed = true;
  }
  // A unit of a commanded nation, or of a stack of one nationality, pays its plain cost whether it is a support unit
  // or not: the walk over its elements that tells is made only for the others. The commanded nations are looked at
  // only in a stack of more than one nationality, which few stacks are, and only then is their list completed
  // with the faction's own: neither the faction's look-up nor its list writes to the log or changes anything.
  if (manyNations) {
    commanded += "|";
    if (const TFaction* faction = GetFaction()) commanded += FactionNationList(*faction);
  }
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    const TUnitDef* def = nullptr;
    if (kinded[static_cast<size_t>(i)].def) {
      if (!kinded[static_cast<size_t>(i)].ofKind) continue;
      def = kinded[static_cast<size_t>(i)].def;
    } else {
      if (unit->GetKind() != kind) continue;
      def = unit->GetUnitDef();
    }
    const int32_t cost = unit->GetCommandCost();
    if (!manyNations || (def && commanded.find(def->NationTag) != std::string::npos) || unit->IsSupportUnit())
      need += cost;
    else
      need += cost == 0 ? ForeignFreeCost : ForeignCostFactor * cost;
  }
  CommandNeed = need;
}

bool TGroup::IsOverCommanded() const {
  return std::max(GetCommandCap(), GetCommandPoints()) < GetCommandNeed();
}

int32_t TGroup::GetLeadersCommandSurplus() const {
  int32_t sum = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit* leader = GetUnit(i)->GetLeader();
    if (leader && leader->CanLeadKind(GetKind())) sum += leader->GetCommand();
  }
  return sum - GetCommandNeed();
}

int32_t TGroup::GetCommandBalance() const { return GetCommandPoints() - GetCommandNeed(); }

int32_t TGroup::GetUncombinedCommandCost() const {
  int32_t sum = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (!GetUnit(i)->IsCombiCapable()) sum += GetUnit(i)->GetCommandCost();
  return sum;
}

int32_t TGroup::GetAbiCommandBonus(bool hqOnly, int32_t regionUID) const {
  int64_t bonus = 0;
  try {
    if (TSubUnit* commander = GetLeader()) {
      std::vector<TAbiSubU*> abilities;
      GetLeaderAbilities(CommandAbilityKind, abilities);
      const TArea* stackArea = Areas ? Areas->GetGrandArea(StartSubSpace) : nullptr;
      for (const TAbiSubU* ability : abilities) {
        if (!ability || !ability->Def) continue;
        const auto& params = ability->Def->Params;
        if (hqOnly && params[1] == 0) continue;
        if (params[2] == 1 && stackArea && !IsPrevailingLeader(*this, *commander, *stackArea)) continue;
        if (params[2] == 1 && regionUID != -1 && !ShareGrandArea(commander->GetRegionUID(), regionUID)) continue;
        if (params[4] == 1 && !commander->IsHQLeader()) continue;
        if (params[5] == 1 && !commander->IsAttachedHQLeader()) continue;
        bonus += static_cast<int64_t>(params[0]) + ability->EffLevel - 1;
      }
    }
    if (AbilityPresent[CommandAbilityKind]) {
      std::vector<TAbiSubU*> abilities;
      GetUnitAbilities(CommandAbilityKind, abilities);
      for (const TAbiSubU* ability : abilities) {
        if (!ability || !ability->Def) continue;
        if (hqOnly && ability->Def->Params[1] != 1) continue;
        bonus += static_cast<int64_t>(ability->Def->Params[0]) + ability->EffLevel - 1;
      }
    }
  } catch (const std::exception& error) {
    WriteLog({"TGroup.GetAbiCommandBonus", "Exception caught:", UID, Name, error.what()},
             FullDebug ? LogError : LogReporting);
  }
  return static_cast<int32_t>(std::clamp<int64_t>(bonus, INT32_MIN, INT32_MAX));
}

int32_t TGroup::GetStackCmdPenalty(bool withExtra) const {
  // Most stacks have the points they need: where both counts are known, that is told before the faction is looked up
  // (a rebel stack pays nothing either way), and reading them asks nothing.
  if (CommandNeed != -1 && CommandPoints != -1) {
    const int32_t points = CommandPoints + (withExtra ? ExtraCommandPoints : 0);
    if (CommandNeed == 0 || points >= CommandNeed) return 0;
  }
  const TFaction* faction = GetFaction();
  // The tag is compared where the faction's definition holds it: the penalty is asked at every refresh and power.
  if (faction && faction->FactionTagView() == RebelTag) return 0;
  const int32_t need = GetCommandNeed();
  const int32_t points = GetCommandPoints() + (withExtra ? ExtraCommandPoints : 0);
  if (need == 0 || points >= need) return 0;
  int32_t maxPenalty = ldrMaxStackCmdPenalty;
  if (faction) maxPenalty = FactionLevelFactor(*faction);
  const int32_t byPoints = PenaltyPerMissingPoint * (need - points);
  if (points == 0) return std::min(maxPenalty, byPoints);
  const int32_t byShare = RoundHalfEven(100.0 - points * 100.0 / need);
  return std::min({byShare, byPoints, maxPenalty});
}

int32_t TGroup::GetCmdPenalty() const { return GetStackCmdPenalty(false); }

int32_t TGroup::CountLeaderUnits(int32_t rank, bool leaderOnly) const {
  int32_t count = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    if (!unit->HasLeader() || (leaderOnly && !unit->IsLeaderOnly())) continue;
    if (rank == -1 || unit->GetSubUnit(0)->GetLeaderRank() == rank) ++count;
  }
  return count;
}

int32_t TGroup::CountLeaderOnlyUnits() const {
  int32_t count = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsLeaderOnly()) ++count;
  return count;
}

bool TGroup::IsLeadersOnly() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (!GetUnit(i)->IsLeaderOnly()) return false;
  return true;
}

TUnit* TGroup::PickLeaderUnit(int32_t rank, bool excludeCommanders, bool weighted, bool allowWithTroops,
                              int32_t kind, bool skipHQUnits) const {
  return PickLeaderUnitWhere([rank](const TSubUnit& leader) { return rank == -1 || leader.GetLeaderRank() == rank; },
                             excludeCommanders, weighted, allowWithTroops, kind, skipHQUnits);
}

TUnit* TGroup::PickLeaderUnitByCommand(int32_t minCommand, bool excludeCommanders, bool weighted,
                                       bool allowWithTroops, int32_t kind, bool skipHQUnits) const {
  return PickLeaderUnitWhere([minCommand](const TSubUnit& leader) { return leader.GetCommand() >= minCommand; },
                             excludeCommanders, weighted, allowWithTroops, kind, skipHQUnits);
}

TUnit* TGroup::PickLeaderUnitWhere(const std::function<bool(const TSubUnit&)>& fits, bool excludeCommanders,
                                   bool weighted, bool allowWithTroops, int32_t kind, bool skipHQUnits) const {
  const TUnit* commanderUnit = GetLeaderUnit();
  const TUnit* hqUnit = skipHQUnits ? GetHQUnit() : nullptr;
  const TUnit* attachedUnit = skipHQUnits ? GetAttachedLeaderUnit() : nullptr;
  TRandomBag bag;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    const TSubUnit* leader = unit->GetLeader();
    if (!leader || (!allowWithTroops && unit->HasLeaderAndTroops())) continue;
    if (!fits(*leader) || !leader->CanLeadKind(kind)) continue;
    if (skipHQUnits && (unit == hqUnit || unit == attachedUnit)) continue;
    if (excludeCommanders && (unit == commanderUnit || unit->IsHQUnit() || unit->IsHQAttached())) continue;
    bag.Add(i, false, weighted ? leader->GetRatingSum() : 1);
  }
  const int32_t index = bag.Pick();
  return index == TRandomBag::Empty ? nullptr : GetUnit(index);
}

void TGroup::SortUnits() { SortUnits(nullptr); }

void TGroup::SortUnits(TSortPowers* noted) {
  const TSubUnit* commander = GetLeader();
  SortLists own;
  SortLists& lists = keptSortLists.inUse ? own : keptSortLists;
  lists.inUse = true;
  std::vector<SortKeyed>& keyed = lists.keyed;
  keyed.clear();
  // The powers are noted as they are asked, unit after unit; nothing the sort asks reads the note.
  if (noted) {
    noted->Powers.clear();
    noted->CohesionPcts.clear();
  }
  const auto notedCount = [noted] { return noted ? noted->Powers.size() : size_t{0}; };
  // What else of the stack the powers read.
  const auto noteStack = [&] {
    noted->AbilityPresent = AbilityPresent;
    noted->Commander = commander;
    noted->Posture = Posture;
    noted->StartSubSpace = StartSubSpace;
    noted->Refresh = RefreshCount;
  };
  // The keys are all worked out before any unit leaves the list: an element's power may walk the whole stack (the
  // abilities that raise its maximum cohesion), and would meet the units already taken out.
  keyed.reserve(units_.size());
  bool inOrder = true;  // no key above the one before it
  TPowerScope powerScope;
  const LeadingElements leading;  // the table read once: an element's power changes no model
  for (auto& unit : units_) {
    int64_t key = -1;
    const size_t first = notedCount();
    if (unit->Count() > 0) {
      const uint64_t leaderLines = LogLinesAdded;
      int32_t support = -1;  // as the walk for the leader found it, where it did
      TSubUnit* leader = leading.FirstOf(*unit, support);
      const bool leaderless = !leader && LogLinesAdded == leaderLines;
      const TUnitDef* def = unit->GetUnitDef();
      const int32_t domain = def ? leading.DomainOf(*def) : 0;
      if (leader) {
        key = 100000000LL * leader->GetLeaderRank() - leader->GetSeniority() + 10000;
        if (leader == commander) key *= 5;
      } else if (domain == 2) {
        key = NavalFamilyKey(unit->GetMainFamily()) + 1000LL * unit->GetSubUnit(0)->Protection() +
              UnitPowerNoting(*this, *unit, noted, powerScope, leaderless);
      } else if (domain != 0) {
        key = 0;
      } else {
        const bool combat = support == -1 ? unit->IsCombatUnit() : support == 0;
        key = (combat ? 1000000 : 500000) + 10000LL * unit->GetCommandCost() +
              UnitPowerNoting(*this, *unit, noted, powerScope, leaderless);
      }
    }
    inOrder = inOrder && (keyed.empty() || key <= keyed.back().key);
    keyed.push_back({key, nullptr, first, notedCount()});
  }
  // A stable sort: units of equal keys keep their order. So a stack whose keys do not rise from one unit to the next
  // keeps its order as it is, and its noted powers follow the units as they were asked.
  if (inOrder) {
    if (noted) noteStack();
    keyed.clear();
    lists.inUse = false;
    return;
  }
  for (size_t i = 0; i < keyed.size(); ++i) keyed[i].unit = std::move(units_[i]);
  // A stack holds few units, which are put in place one by one without the buffer a library sort would make.
  const auto before = [](const SortKeyed& a, const SortKeyed& b) { return a.key > b.key; };
  if (keyed.size() <= SmallSortSize) {
    for (size_t i = 1; i < keyed.size(); ++i) {
      SortKeyed moving = std::move(keyed[i]);
      size_t at = i;
      for (; at > 0 && before(moving, keyed[at - 1]); --at) keyed[at] = std::move(keyed[at - 1]);
      keyed[at] = std::move(moving);
    }
  } else {
    std::stable_sort(keyed.begin(), keyed.end(), before);
  }
  units_.clear();
  if (noted) {
    // The powers follow their units to their new places.
    auto& powers = lists.orderedPowers;
    auto& pcts = lists.orderedPcts;
    powers.clear();
    pcts.clear();
    for (const SortKeyed& entry : keyed) {
      const auto first = static_cast<std::ptrdiff_t>(entry.first), last = static_cast<std::ptrdiff_t>(entry.last);
      powers.insert(powers.end(), noted->Powers.begin() + first, noted->Powers.begin() + last);
      pcts.insert(pcts.end(), noted->CohesionPcts.begin() + first, noted->CohesionPcts.begin() + last);
    }
    noted->Powers.swap(powers);
    noted->CohesionPcts.swap(pcts);
    noteStack();
  }
  for (auto& entry : keyed) units_.push_back(std::move(entry.unit));
  keyed.clear();
  lists.inUse = false;
}

int32_t TGroup::GetSizeClass() const {
  if (SizeClassCache != -1) return SizeClassCache;
  const int32_t rank = GetLeaderRank();
  const int32_t need = GetCommandNeed();
  const int32_t medium = cmdMediumUnit, large = cmdLargeUnit, maxima = ldrCommandMaximaRank3;
  int32_t size;
  if ((rank >= 3 && (need >= 2 * maxima || need >= large)) || (rank == 2 && need >= 2 * large)) {
    size = 9;
  } else if ((rank == 3 && need >= medium) || (rank > 0 && need >= large)) {
    size = 7;
  } else if (rank > 0 && need >= medium) {
    size = 6;
  } else if (rank >= 2) {
    bool troops = false;
    for (int32_t i = 0; i < Count(); ++i) troops = troops || GetUnit(i)->HasLeaderAndTroops();
    size = troops ? 5 : 2;
  } else if (rank == 1) {
    size = need == medium - 1 ? 5 : need == medium - 2 ? 4 : need == medium - 3 ? 3 : 2;
  } else if (need >= large) {
    size = 7;
  } else if (need >= medium) {
    size = 6;
  } else if (Count() >= 3) {
    size = 5;
  } else if (Count() == 2) {
    size = 4;
  } else {
    size = GroupCommandHasCombatUnit(*this) ? 3 : 1;
  }
  SizeClassCache = size;
  return size;
}

void TGroup::RefreshHQRegions() const {
  HQRegions.Clear();
  if (!IsHQStack() || !RegionDefs) return;
  RegionDefs->GetRegionsList(EndSubSpace, HQRegions, GetHQRadius(true), true, nullptr);
}

}  // namespace tolk
