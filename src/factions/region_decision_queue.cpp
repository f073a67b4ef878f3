// A faction's regional decisions: the uses left, the queue of decisions by region and turn, the validity test with its reason codes, and the costs and gains of a decision in a region.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/region_decisions.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"

namespace tolk {

namespace {

// Reason codes of the validity test that the turn step and the windows read.
constexpr int32_t DecisionUnknown = -1;
// The validity test returns this same 2 for a region inside one of the faction's excluded areas,
// so the number covers both cases.
constexpr int32_t DecisionNoColonialArea = 2;
// Returned by CheckRgnDecisionSiegeFailure. The validity test leaves 35 out, so the two results
// can be told apart when a caller keeps them in one variable.
constexpr int32_t DecisionSiegeFailure = 35;
// A duration of this many turns never runs out.
constexpr int32_t EndlessDuration = 999;
// The chance in percent that hostile natives end a decision in a besieged region.
constexpr int32_t HostileNativesChance = 5;
// The shared state refresh after a change of control or loyalty.
constexpr int32_t DecisionRegionUpdate = 16;
// A penetration of 101 is complete.
constexpr int32_t DecisionFullPenetration = 101;

// A decoded copy of one queue item. Changing it does not reach the queue, which stores the turn
// and the decision as text.
struct QueueEntry {
  int32_t Region = -1;
  int32_t Decision = -1;
  int32_t Turn = 0;
};

// The entry at index: the value holds the decision UID, "&" and the turn.
QueueEntry EntryAt(const TMixedDoubleList& queue, int32_t index) {
  // The index must lie between 0 and Count() - 1, as nothing is checked here. The callers loop
  // over the queue, take the index from FindRgnDecisionAct or test it first.
  QueueEntry entry;
  entry.Region = queue.Keys().Get(index);
  const std::string& value = queue.Values()[static_cast<size_t>(index)];
  // Fields count from 1, in the order AddRgnDecisionAct writes them: "12&7" is decision 12 queued
  // in turn 7.
  entry.Decision = GetIntField(value, 1, '&', false, -1);
  entry.Turn = GetIntField(value, 2, '&', false, 0);
  return entry;
}

// A decision UID is its index in the definitions list. An index outside the list gives nullptr, so
// callers can pass a UID straight from the queue or the orders and treat nullptr as an unknown
// decision.
const TRgnDecisionDef* DecisionDef(const TGameSim* sim, int32_t decisionUID) {
  if (!sim || !sim->RgnDecisionDefs || decisionUID < 0 || decisionUID >= sim->RgnDecisionDefs->Count()) return nullptr;
  return sim->RgnDecisionDefs->Get(decisionUID);
}

int32_t CurrentTurnOf(const TGameSim* sim) { return sim ? sim->CurrentTurn : 0; }

// With a current turn of 10, thisTurn passes 10 alone, and notThisTurn passes 9 and earlier but
// neither 10 nor 11. Both flags together pass nothing; neither flag passes every turn.
bool TurnFiltersPass(int32_t queued, int32_t current, bool thisTurn, bool notThisTurn) {
  if (thisTurn && queued != current) return false;
  if (notThisTurn && queued >= current) return false;
  return true;
}

// The family numbers of a decision key: integers separated by "|" (or any
// other character that is not part of a number).
std::bitset<256> FamilySet(const std::string& text) {
  std::bitset<256> families;
  int32_t value = -1;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The loop runs one step past the end and reads a separator there, so that a number at the
    // very end of the text is stored too: "3|12" sets 3 and 12.
    const char c = i < text.size() ? text[i] : '|';
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      // Capping at 256 keeps a long run of digits from overflowing. The cap lies outside the set,
      // so "300" becomes 256 and is dropped by the range check below.
      if (value > 255) value = 256;
      continue;
    }
    // A value of -1 means no digit was read since the last separator, so "||" adds no family 0.
    if (value >= 0 && value < 256) families.set(static_cast<size_t>(value));
    value = -1;
  }
  return families;
}

// The area whose head the decision stands for: the grand area with
// MustBeHeadOfHighHierarchy, else the mid area; nullptr when the region has none.
const TArea* HierarchyArea(const TRgnDecisionDef& def, int32_t regionUID) {
  if (!Areas) return nullptr;
  return def.MustBeHeadOfHighHierarchy ? Areas->GetGrandArea(regionUID) : Areas->GetMidArea(regionUID);
}

// The area a special cost or gain spreads over: the mid area with
// MustBeHeadOfMidHierarchy, else the grand area with MustBeHeadOfHighHierarchy, else none.
const TArea* SpecialArea(const TRgnDecisionDef& def, int32_t regionUID) {
  if (!Areas) return nullptr;
  // With both flags set the mid area wins here, whereas HierarchyArea picks the grand area. The
  // head test and the spread of a special change can therefore use different areas.
  if (def.MustBeHeadOfMidHierarchy) return Areas->GetMidArea(regionUID);
  if (def.MustBeHeadOfHighHierarchy) return Areas->GetGrandArea(regionUID);
  return nullptr;
}

// Whether the region's owner is one the special change of that kind reaches:
// a region without owner always, every owner for kind 2, enemies for kind 1,
// allies (the faction itself included) for kind 0.
bool OwnerMatches(const TFaction& faction, const TRegionCmns& commons, int32_t regionUID, int32_t ownKind) {
  const TFaction* owner = commons.GetOwner(regionUID);
  if (!owner) return true;
  if (ownKind == 2) return true;
  if (ownKind == 1) return faction.IsEnemyOf(owner);
  if (ownKind == 0) return faction.IsAlliedWith(owner);
  // Any other kind reaches nothing but regions without an owner, which were accepted above.
  return false;
}

// The regions a special change reaches, once each, in area order; the
// decision's region alone without onArea.
std::vector<int32_t> SpecialRegions(const TRgnDecisionDef& def, int32_t regionUID, bool onArea) {
  std::vector<int32_t> regions;
  if (!onArea) {
    regions.push_back(regionUID);
    return regions;
  }
  // Without an area the list stays empty and the special change touches no region. The duplicate
  // check matters because callers apply the change once per list entry.
  if (const TArea* area = SpecialArea(def, regionUID))
    for (int32_t i = 0; i < area->Count(); ++i)
      if (std::find(regions.begin(), regions.end(), area->Get(i)) == regions.end()) regions.push_back(area->Get(i));
  return regions;
}

// Control stays within 0 to 100: 95 plus 10 gives 100, and 5 minus 10 gives 0. Unlike the validity
// test, this may create the faction's record of the region.
void ChangeControl(TFaction& faction, int32_t regionUID, int32_t delta) {
  if (!faction.Regions) return;
  if (TRegion* record = faction.Regions->Fetch(regionUID, true))
    record->SetControl(std::clamp(record->Control + delta, 0, 100));
}

// The faction's penetration averaged over the colonial area's regions (a
// region it has no record of counts 0).
int32_t AverageAreaPenetration(TFaction& faction, const std::vector<int32_t>& regions) {
  // An empty area must leave here, since the sum is divided by the number of regions below.
  if (regions.empty() || !faction.Regions) return 0;
  int64_t sum = 0;
  for (const int32_t uid : regions)
    if (const TRegion* record = faction.Regions->Fetch(uid, false)) sum += record->ColonialPen;
  // Penetrations of 50 and 25 and a third region without record give 75 / 3 = 25. Under the
  // default rounding mode halves go to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / static_cast<double>(regions.size())));
}

bool IsCapitalOfAnyFaction(const TGameSim* sim, int32_t regionUID) {
  if (!sim || !sim->Factions) return false;
  for (int32_t i = 0; i < sim->Factions->Count(); ++i)
    if (const TFaction* other = sim->Factions->GetFaction(i); other && other->IsCapitalRegion(regionUID)) return true;
  return false;
}

// Whether another faction with a record of the region has a decision with the
// attribute queued there before the turn.
bool OtherHasAttribIn(const TFaction& faction, TRegionCmns& commons, int32_t regionUID, const std::string& attribute) {
  std::vector<TFaction*> present;
  commons.GetRegionFactionsList(regionUID, present);
  for (const TFaction* other : present)
    if (other && other != &faction && other->HasRgnDecisionAttribIn(regionUID, attribute, false, true)) return true;
  return false;
}

// The colonial area tests (codes 26 to 29) of the region's colonial area.
int32_t ColonialAreaCode(const TFaction& faction, TRegionCmns& commons, const TRgnDecisionDef& def, int32_t regionUID) {
  // A minimum below -5 and limits of 7 or more switch their tests off. With all three off the
  // region needs no colonial area at all.
  const bool anyTest = def.MinMustHaveThisColAreaSelf >= -5 || def.MaxMustHaveThisColAreaSelf < 7 ||
                       def.ExcludeThisColAreaStatusOther < 7;
  if (!anyTest) return 0;
  const int32_t capital = map_links::ColonialAreaCapital(regionUID);
  if (capital < 0) return DecisionNoColonialArea;
  const TFaction* top = commons.GetTopColonialFaction(capital);
  const TRegion* own = faction.Regions ? faction.Regions->Fetch(capital, false) : nullptr;
  // The status is read from the faction's record of the area's capital, not of the decision's
  // region. Without a record it counts as -1, which fails a minimum of 0.
  const int32_t status = own ? own->ColStatus : -1;
  if (def.MinMustHaveThisColAreaSelf >= -5) {
    if (top != &faction) return 26;
    if (status < def.MinMustHaveThisColAreaSelf) return 27;
  }
  if (def.MaxMustHaveThisColAreaSelf < 7) {
    if (top != &faction) return 26;
    if (status > def.MaxMustHaveThisColAreaSelf) return 28;
  }
  // This test concerns a rival at the top of the area. It passes when nobody leads there or when
  // the faction itself does.
  if (def.ExcludeThisColAreaStatusOther < 7 && top && top != &faction &&
      commons.GetMaxColStatus(capital) >= def.ExcludeThisColAreaStatusOther)
    return 29;
  return 0;
}

}  // namespace

// ---- Uses left ----

void TFaction::ChangeRgnDecisionFP(int32_t decisionUID, int32_t delta) {
  DecisionUses.SetValue(decisionUID, delta, true, true);
}

// Every queued entry of the decision, in whatever region or turn, holds back one use: 3 stored
// uses with two entries queued leave 1. With ignorePending the stored 3 is returned. The result
// can drop below 0 if more are queued than stored.
int32_t TFaction::GetRgnDecisionFP(int32_t decisionUID, bool ignorePending) const {
  int32_t uses = DecisionUses.GetValue(decisionUID);
  if (ignorePending) return uses;
  for (int32_t i = 0; i < DecisionQueue.Count(); ++i)
    if (EntryAt(DecisionQueue, i).Decision == decisionUID) --uses;
  return uses;
}

// ---- The queue ----

bool TFaction::AddRgnDecisionAct(int32_t regionUID, int32_t decisionUID, int32_t turn) {
  // A region holds a given decision at most once, which lets the other methods identify an entry
  // by region and decision without its turn. A second request is refused and the first turn stays.
  // Validity is not tested here; the caller does that beforehand.
  if (FindRgnDecisionAct(regionUID, decisionUID) >= 0) return false;
  DecisionQueue.Add(regionUID, IntToText(decisionUID) + "&" + IntToText(turn));
  return true;
}

bool TFaction::RemRgnDecisionAct(int32_t regionUID, int32_t decisionUID) {
  const int32_t index = FindRgnDecisionAct(regionUID, decisionUID);
  if (index < 0) return false;
  DecisionQueue.Delete(index);
  return true;
}

// The index holds until the queue changes, so use it at once, as the callers here do.
int32_t TFaction::FindRgnDecisionAct(int32_t regionUID, int32_t decisionUID) const {
  for (int32_t i = 0; i < DecisionQueue.Count(); ++i) {
    const QueueEntry entry = EntryAt(DecisionQueue, i);
    if (entry.Region == regionUID && entry.Decision == decisionUID) return i;
  }
  return -1;
}

// Returns -1 for a decision that is not queued, unlike GetRgnDecisionActAt, which sets the turn to
// 0 for a bad index.
int32_t TFaction::GetRgnDecisionActTurn(int32_t regionUID, int32_t decisionUID) const {
  const int32_t index = FindRgnDecisionAct(regionUID, decisionUID);
  return index < 0 ? -1 : EntryAt(DecisionQueue, index).Turn;
}

bool TFaction::IsRgnDecisionActQueued(int32_t regionUID, int32_t decisionUID, bool thisTurn) const {
  const int32_t index = FindRgnDecisionAct(regionUID, decisionUID);
  if (index < 0) return false;
  return !thisTurn || EntryAt(DecisionQueue, index).Turn == CurrentTurnOf(Sim);
}

bool TFaction::HasRgnDecisionActIn(int32_t regionUID) const { return DecisionQueue.KeyExists(regionUID); }

void TFaction::ListRgnDecisionActs(int32_t regionUID, TIntList* list, int32_t kind, bool thisTurn,
                                   std::string& text) const {
  // The list is optional, but the text is filled either way. Both are emptied first, so a region
  // without decisions yields an empty result, not the old one.
  if (list) list->Clear();
  text.clear();
  const int32_t current = CurrentTurnOf(Sim);
  for (int32_t i = 0; i < DecisionQueue.Count(); ++i) {
    const QueueEntry entry = EntryAt(DecisionQueue, i);
    if (entry.Region != regionUID) continue;
    if (thisTurn && entry.Turn != current) continue;
    // With kind -1 an entry passes even if its decision has no definition. Any other kind needs
    // the definition and drops such entries.
    if (kind != -1) {
      const TRgnDecisionDef* def = DecisionDef(Sim, entry.Decision);
      if (!def || def->Kind != kind) continue;
    }
    if (list) list->Add(entry.Decision);
    // Each UID is followed by the separator, the last one too: decisions 4 and 9 give "4|9|".
    text += IntToText(entry.Decision) + "|";
  }
}

bool TFaction::HasRgnDecisionAttribIn(int32_t regionUID, const std::string& attribute, bool thisTurn,
                                      bool notThisTurn) const {
  const int32_t current = CurrentTurnOf(Sim);
  for (int32_t i = 0; i < DecisionQueue.Count(); ++i) {
    const QueueEntry entry = EntryAt(DecisionQueue, i);
    if (entry.Region != regionUID || !TurnFiltersPass(entry.Turn, current, thisTurn, notThisTurn)) continue;
    const TRgnDecisionDef* def = DecisionDef(Sim, entry.Decision);
    if (def && def->HasAttribute(attribute)) return true;
  }
  return false;
}

int32_t TFaction::PickRgnDecisionActRegion(const std::string& attribute, bool thisTurn, bool notThisTurn) const {
  const int32_t current = CurrentTurnOf(Sim);
  std::vector<int32_t> regions;
  for (int32_t i = 0; i < DecisionQueue.Count(); ++i) {
    const QueueEntry entry = EntryAt(DecisionQueue, i);
    if (!TurnFiltersPass(entry.Turn, current, thisTurn, notThisTurn)) continue;
    const TRgnDecisionDef* def = DecisionDef(Sim, entry.Decision);
    // A region is added once per matching decision, so one with two matches is twice as likely to
    // be drawn as one with a single match.
    if (def && def->HasAttribute(attribute)) regions.push_back(entry.Region);
  }
  // Leaving before the draw means no die is used up when nothing matches. Dice counts from 1,
  // hence the minus 1 for the index.
  if (regions.empty()) return -1;
  return regions[static_cast<size_t>(Dice(static_cast<int32_t>(regions.size())) - 1)];
}

int32_t TFaction::GetRgnDecisionActAt(int32_t index, int32_t& decisionUID, int32_t& turn) const {
  // A bad index still sets both outputs, so the caller does not read values left over from an
  // earlier call.
  if (index < 0 || index >= DecisionQueue.Count()) {
    decisionUID = -1;
    turn = 0;
    return -1;
  }
  const QueueEntry entry = EntryAt(DecisionQueue, index);
  decisionUID = entry.Decision;
  turn = entry.Turn;
  return entry.Region;
}

// ---- Costs and gains ----

int32_t TFaction::GetRgnDecisionRelBase(int32_t regionUID, int32_t decisionUID) {
  const TRgnDecisionDef* def = DecisionDef(Sim, decisionUID);
  if (!def) return 0;
  TRegionCmns* commons = Sim ? Sim->RegionCmns.get() : nullptr;
  TRegion* record = Regions ? Regions->Fetch(regionUID, false) : nullptr;
  // The base is a percentage for the relative costs and gains. The flat value and city levels are
  // added first and loyalty scales the sum: a flat 50 plus a city of level 3 is 53, and an area
  // loyalty average of 60 makes it 31.8, rounded to 32.
  int64_t base = def->RelBaseFlatValue;
  if (def->RelBaseOwnRgnCityLevel && record)
    if (const TStructure* city = record->GetCity()) base += city->Level;
  const TArea* area = HierarchyArea(*def, regionUID);
  if (def->RelBaseOwnAreaCityLevel && area && commons)
    base += commons->GetCityLevelsOfFactionInArea(UID, area->UID, false);
  if (def->RelBaseUseLoyCoeff) {
    if (!def->MustBeHeadOfMidHierarchy && !def->MustBeHeadOfHighHierarchy) {
      // Halves round to even: a loyalty of 50 counts as none, 51 as full.
      const int32_t loyalty = record ? record->GetLoyalty() : 0;
      base *= static_cast<int64_t>(std::nearbyint(loyalty / 100.0));
    } else if (area && commons) {
      int32_t highest = -1, lowest = -1, highValue = 0, lowValue = 0;
      double average = 0.0;
      commons->GetLoyaltyInfos(UID, area->UID, highest, lowest, average, highValue, lowValue);
      // Here the product is rounded, not the coefficient as in the branch above, so loyalty counts
      // in proportion: a base of 40 at an average of 55 gives 22.
      base = static_cast<int64_t>(std::nearbyint(static_cast<double>(base) * average / 100.0));
    } else {
      // The decision belongs to an area that could not be found, so the relative part falls away
      // and the absolute record alone sets the cost or gain.
      base = 0;
    }
  }
  return static_cast<int32_t>(std::clamp<int64_t>(base, INT32_MIN, INT32_MAX));
}

namespace {

// Counter by counter the larger of the absolute record and the relative one
// scaled by the relative base in percent; the days counter counts too.
TAssetsRec ScaledRecord(const TAssetsRec& absolute, const TAssetsRec& relative, int32_t relBase) {
  // Scaling works in place, so the definition's record is copied first. With an absolute 10 and a
  // relative 200, a base of 3 gives 6 and the absolute 10 stands, while a base of 8 gives 16 and
  // replaces it.
  TAssetsRec scaled = relative;
  ScaleCost(scaled, true, relBase / 100.0);
  return MaxCost(absolute, scaled, true);
}

}  // namespace

void TFaction::GetRgnDecisionInputCost(int32_t regionUID, int32_t decisionUID, TAssetsRec& cost) {
  // Clearing first makes an unknown decision cost nothing instead of returning whatever the
  // caller's record held.
  ClearCost(cost);
  const TRgnDecisionDef* def = DecisionDef(Sim, decisionUID);
  if (!def) return;
  cost = ScaledRecord(def->InputCostAbs, def->InputCostRel, GetRgnDecisionRelBase(regionUID, decisionUID));
}

void TFaction::GetRgnDecisionOutputGain(int32_t regionUID, int32_t decisionUID, TAssetsRec& gain) {
  ClearCost(gain);
  const TRgnDecisionDef* def = DecisionDef(Sim, decisionUID);
  if (!def) return;
  gain = ScaledRecord(def->OutputGainAbs, def->OutputGainRel, GetRgnDecisionRelBase(regionUID, decisionUID));
}

void TFaction::GetRgnDecisionCostsThisTurn(TDoubleList& list) {
  list.Clear();
  const int32_t current = CurrentTurnOf(Sim);
  for (int32_t i = 0; i < DecisionQueue.Count(); ++i) {
    const QueueEntry entry = EntryAt(DecisionQueue, i);
    // Costs fall due in the turn a decision was queued, the same turn in which the validity test
    // checks that they can be met. Entries of earlier turns add nothing.
    if (entry.Turn != current) continue;
    TAssetsRec cost;
    GetRgnDecisionInputCost(entry.Region, entry.Decision, cost);
    AssetsRecToList(cost, list, false);
  }
}

// ---- Validity ----

int32_t TFaction::IsRgnDecisionActValid(int32_t regionUID, int32_t decisionUID, int32_t turn, bool newRequest) {
  // The tests run in a fixed order and the first failure gives the code; 0 means valid. With
  // newRequest the decision must not be queued yet, while without it the test can be repeated for
  // a queued one. Moving a test changes which reason is reported when several fail.
  const TRgnDecisionDef* def = DecisionDef(Sim, decisionUID);
  if (!def) return DecisionUnknown;
  TRegionCmns* commons = Sim ? Sim->RegionCmns.get() : nullptr;
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  const TRegionDef* regionDef = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  if (!commons || !common || !regionDef || !Regions) return DecisionUnknown;

  const int32_t queuedIndex = FindRgnDecisionAct(regionUID, decisionUID);
  // A blocked region shares code 23 with an excluded attribute of the faction's own decisions
  // further down.
  if ((newRequest && queuedIndex >= 0) || common->BlockState != 0) return 23;
  // A decision that is not queued counts as starting in the turn asked about, so its duration
  // cannot have run out and its cost is checked.
  const int32_t queuedTurn = queuedIndex >= 0 ? EntryAt(DecisionQueue, queuedIndex).Turn : turn;
  const int32_t duration = def->GetDuration(Sim->IsTutorial);
  // Queued in turn 10 with a duration of 3, a decision stays valid in turns 10, 11 and 12 and
  // returns 1 from turn 13. The 64-bit sum cannot overflow for a large turn or duration.
  if (!newRequest && duration != EndlessDuration && int64_t{turn} >= int64_t{queuedTurn} + duration) return 1;
  // Area numbers outside the list are skipped, so they exclude nothing.
  for (int32_t i = 0; i < DecisionExclAreas.Count(); ++i)
    if (Areas && DecisionExclAreas.Get(i) >= 0 && DecisionExclAreas.Get(i) < Areas->Count() &&
        Areas->Get(DecisionExclAreas.Get(i))->Contains(regionUID))
      return 2;
  if (!def->Effect_RevealUnknownRgn && !IsRegionKnown(regionUID)) return 3;

  // Asking never makes a record: a region the faction has none of counts as
  // one without loyalty or penetration.
  const TRegion* record = Regions->Fetch(regionUID, false);
  // At least one sub-unit is needed even when the definition gives 0; otherwise the family and
  // attribute tests below would pass with none present.
  const int32_t qualify = std::max(def->MustHaveNumQualify, 1);
  // The neighbours are counted together, not one by one: one sub-unit in one linked region and two
  // in another satisfy a requirement of 3.
  const auto adjacentCount = [&](auto countIn) {
    int64_t sum = 0;
    for (int32_t l = 0; l < regionDef->Links.Count(); ++l) sum += countIn(regionDef->Links.Get(l)->RegionUID);
    return sum;
  };
  if (!def->MustHaveInThisSUFamily.empty() &&
      commons->CountSubUnitsOfFamilies(FamilySet(def->MustHaveInThisSUFamily), regionUID, 0, this) < qualify)
    return 4;
  if (!def->MustHaveAdjThisSUFamily.empty()) {
    const std::bitset<256> families = FamilySet(def->MustHaveAdjThisSUFamily);
    if (adjacentCount([&](int32_t uid) { return commons->CountSubUnitsOfFamilies(families, uid, 0, this); }) < qualify)
      return 4;
  }
  if (!def->MustHaveInThisSUAttrib.empty() &&
      commons->CountSubUnitsWithAttributes(def->MustHaveInThisSUAttrib, regionUID, 0, this) < qualify)
    return 5;
  if (!def->MustHaveAdjThisSUAttrib.empty() &&
      adjacentCount([&](int32_t uid) {
        return commons->CountSubUnitsWithAttributes(def->MustHaveAdjThisSUAttrib, uid, 0, this);
      }) < qualify)
    return 5;
  if (def->MustBeHeadOfMidHierarchy || def->MustBeHeadOfHighHierarchy) {
    const TArea* area = HierarchyArea(*def, regionUID);
    if (!area || area->GetMostImportantRegion() != regionUID) return 6;
  }
  if (def->MustBeCapital && !IsCapitalOfAnyFaction(Sim, regionUID)) return 7;
  if (def->MustBeColCapital && map_links::ColonialAreaCapital(regionUID) != regionUID) return 8;
  const TFaction* owner = commons->GetOwner(regionUID);
  if ((def->MustBeOwnedRegion && owner != this) || (def->MustNotBeOwnedRegion && owner == this)) return 9;
  if (def->MustBeLand && !RegionDefs->IsLandRegion(regionUID)) return 10;
  if (def->MustBeWater && !RegionDefs->IsWaterRegion(regionUID)) return 11;
  // The cost is tested for a new request or in the turn of queueing. A decision already running is
  // not ended because the faction has run short since.
  if (newRequest || queuedTurn == turn) {
    TAssetsRec cost;
    GetRgnDecisionInputCost(regionUID, decisionUID, cost);
    if (!CanChangeAssets(cost, 0)) return 12;
  }
  // Limits of 0 or less are off, here and for loyalty and penetration. Control is that of the
  // allies, whereas loyalty below is the faction's own.
  const int32_t alliedControl = commons->GetAlliedControlOf(this, regionUID);
  if ((def->MinControl > 0 && alliedControl < def->MinControl) ||
      (def->MaxControl > 0 && alliedControl > def->MaxControl))
    return 13;
  const int32_t loyalty = record ? record->GetLoyalty() : 0;
  if ((def->MinLoyalty > 0 && loyalty < def->MinLoyalty) || (def->MaxLoyalty > 0 && loyalty > def->MaxLoyalty))
    return 14;
  const int32_t penetration = record ? record->ColonialPen : 0;
  // Full penetration closes the region to decisions with a MaxCP from 1 to 100, even if the
  // faction's own penetration is below that limit. A MaxCP of 101 or more is not affected.
  const bool fullyPenetrated = commons->GetMaxOtherColPen(regionUID, nullptr) >= DecisionFullPenetration;
  if ((def->MinCP > 0 && penetration < def->MinCP) ||
      (def->MaxCP > 0 && (penetration > def->MaxCP || (fullyPenetrated && def->MaxCP <= 100))))
    return 15;
  if (def->DevLevelMin > 0 && common->Development < def->DevLevelMin) return 16;
  // The upper limits use their own off values: 4 or more for transport, and 999 or more for the
  // city level below.
  if ((def->TrsptLevelMin > 0 && common->TransportLvl < def->TrsptLevelMin) ||
      (def->TrsptLevelMax < 4 && common->TransportLvl > def->TrsptLevelMax))
    return 17;
  const int32_t cityLevel = commons->GetCityLevel(regionUID);
  if ((def->CityMinLevel > 0 && cityLevel < def->CityMinLevel) ||
      (def->CityMaxLevel < 999 && cityLevel > def->CityMaxLevel))
    return 18;
  if (def->AvgCPColonialArea > 0) {
    const std::vector<int32_t> area = map_links::ColonialAreaRegions(regionUID);
    if (area.empty()) return DecisionNoColonialArea;
    if (AverageAreaPenetration(*this, area) < def->AvgCPColonialArea) return 19;
  }
  if ((def->OwnerMustBeThisKind != -1 && (!owner || owner->GetFactionKind() != def->OwnerMustBeThisKind)) ||
      (def->MustBeUnderRevolt && !owner))
    return 20;
  // The owner is used without a check because the test above has already returned 20 for a revolt
  // decision in a region without owner. Keep that test first.
  if (def->MustBeUnderRevolt && !owner->IsAdvRevoltUnderway()) return 21;
  // The four attribute tests look at decisions queued in earlier turns, so two decisions requested
  // in the same turn neither enable nor exclude each other.
  if (!def->NeedThisAttribSelf.empty() && !HasRgnDecisionAttribIn(regionUID, def->NeedThisAttribSelf, false, true))
    return 22;
  if (!def->ExcludeThisAttribSelf.empty() && HasRgnDecisionAttribIn(regionUID, def->ExcludeThisAttribSelf, false, true))
    return 23;
  if (!def->NeedThisAttribOther.empty() && !OtherHasAttribIn(*this, *commons, regionUID, def->NeedThisAttribOther))
    return 24;
  if (!def->ExcludeThisAttribOther.empty() && OtherHasAttribIn(*this, *commons, regionUID, def->ExcludeThisAttribOther))
    return 25;
  if (const int32_t code = ColonialAreaCode(*this, *commons, *def, regionUID); code != 0) return code;
  if (def->MustBeThisRgnUID > 0 && regionUID != def->MustBeThisRgnUID) return 30;
  if (def->MustBeThisAreaUID != -1 && Areas && def->MustBeThisAreaUID >= 0 && def->MustBeThisAreaUID < Areas->Count() &&
      !Areas->Get(def->MustBeThisAreaUID)->Contains(regionUID))
    return 31;
  // A decision that starts a structure must also pass the building rules, where any result of
  // CheckBuildStructure other than 0 counts as a refusal.
  if (def->Effect_StartStructure != -1) {
    const TStrucDef* strucDef = StrucDefs ? StrucDefs->Get(def->Effect_StartStructure) : nullptr;
    if (!strucDef || CheckBuildStructure(regionUID, nullptr, false, true, strucDef) != 0) return 32;
  }
  if (def->HasAttribute("*Prospector*") && !commons->HasUndiscoveredResources(regionUID)) return 33;
  if (def->MustBeThisTerrain != -1 && regionDef->GetTerrainType() != def->MustBeThisTerrain) return 34;
  if (def->MustNotBePillaged && common->Forage == 1) return 38;
  if (!def->NeedThisStrucAttribAny.empty() && !commons->HasStrucAttribute(regionUID, def->NeedThisStrucAttribAny))
    return 40;
  return 0;
}

int32_t TFaction::CheckRgnDecisionSiegeFailure(int32_t regionUID, int32_t decisionUID) {
  // An unknown decision returns 0 before any die is drawn.
  if (!DecisionDef(Sim, decisionUID) || !Regions) return 0;
  const TRegion* record = Regions->Fetch(regionUID, false);
  // The die is drawn only for a besieged faction, so that the others' dice stay the same.
  if (record && record->IsBesieged() && Dice(100) <= HostileNativesChance) return DecisionSiegeFailure;
  return 0;
}

// ---- Special costs and gains ----

void TFaction::ApplyRgnDecisionSpecialCosts(int32_t regionUID, int32_t decisionUID) {
  const TRgnDecisionDef* def = DecisionDef(Sim, decisionUID);
  TRegionCmns* commons = Sim ? Sim->RegionCmns.get() : nullptr;
  if (!def || !commons) return;
  // The owner filter applies to costs spread over an area. A cost in the decision's own region is
  // charged whoever owns it.
  const auto reached = [&](int32_t uid) {
    return !def->SpecialInputCost_OnArea || OwnerMatches(*this, *commons, uid, def->SpecialInputCost_OwnKind);
  };
  const std::vector<int32_t> regions = SpecialRegions(*def, regionUID, def->SpecialInputCost_OnArea);
  if (def->SpecialInputCost_Loyalty != 0)
    for (const int32_t uid : regions)
      if (reached(uid)) commons->ChangeLoyalty(this, uid, false, -def->SpecialInputCost_Loyalty);
  if (def->SpecialInputCost_Control != 0) {
    // Costs are stored as positive numbers and negated here: a control cost of 10 takes a control
    // of 30 down to 20. The refresh follows once the loop has changed all the regions.
    for (const int32_t uid : regions)
      if (reached(uid)) ChangeControl(*this, uid, -def->SpecialInputCost_Control);
    commons->Update(regionUID, DecisionRegionUpdate);
  }
}

void TFaction::ApplyRgnDecisionSpecialGains(int32_t regionUID, int32_t decisionUID) {
  const TRgnDecisionDef* def = DecisionDef(Sim, decisionUID);
  TRegionCmns* commons = Sim ? Sim->RegionCmns.get() : nullptr;
  if (!def || !commons || !Regions) return;
  const std::vector<int32_t> regions = SpecialRegions(*def, regionUID, def->SpecialOutputGain_OnArea);
  // Unlike for costs, the owner filter holds without an area too, so a gain for enemy regions does
  // nothing in a region owned by an ally.
  const auto reached = [&](int32_t uid) {
    return OwnerMatches(*this, *commons, uid, def->SpecialOutputGain_OwnKind);
  };
  if (def->SpecialOutputGain_Loyalty != 0) {
    for (const int32_t uid : regions) {
      if (!reached(uid)) continue;
      // The gain is written to the faction's own record, which is created if it is missing, so a
      // first gain is not lost.
      if (TRegion* record = Regions->Fetch(uid, true))
        record->SetLoyalty(record->GetLoyalty() + def->SpecialOutputGain_Loyalty);
    }
    commons->Update(regionUID, DecisionRegionUpdate);
  }
  if (def->SpecialOutputGain_Control != 0) {
    for (const int32_t uid : regions)
      if (reached(uid)) ChangeControl(*this, uid, def->SpecialOutputGain_Control);
    commons->Update(regionUID, DecisionRegionUpdate);
  }
}

// ---- The orders file ----

void TFaction::TakeOrdersDecisions(const TFaction& orders, int32_t turn) {
  const std::string name = GetFactionName();
  // What the player removed: an entry of this turn may go, an older one
  // only when its decision may be aborted once running.
  for (int32_t i = DecisionQueue.Count() - 1; i >= 0; --i) {
    // Walking from the end keeps the indices still to be visited right after a deletion.
    const QueueEntry entry = EntryAt(DecisionQueue, i);
    // Entries are matched by region and decision, not by turn, so one listed in the orders under
    // another turn still counts as kept.
    if (orders.FindRgnDecisionAct(entry.Region, entry.Decision) >= 0) continue;
    const TRgnDecisionDef* def = DecisionDef(Sim, entry.Decision);
    if (entry.Turn == turn || (def && def->CanAbortPostRequest)) DecisionQueue.Delete(i);
  }
  // What the player added: taken only as a request of this turn that the
  // faction may make now, so that nothing unpaid or impossible enters the
  // queue. An entry dated in another turn would otherwise skip its success
  // roll and its payment.
  for (int32_t i = 0; i < orders.DecisionQueue.Count(); ++i) {
    const QueueEntry entry = EntryAt(orders.DecisionQueue, i);
    // An entry already queued keeps its original turn, whatever turn the orders give it. This also
    // skips a repeat of an entry accepted earlier in this loop.
    if (FindRgnDecisionAct(entry.Region, entry.Decision) >= 0) continue;
    // The -2 marks an entry dated in another turn; the validity test does not return it, so the
    // log tells the two kinds of refusal apart. Removals were handled first, so a decision the
    // player has just aborted no longer stands in the way of a new one.
    const int32_t code = entry.Turn == turn ? IsRgnDecisionActValid(entry.Region, entry.Decision, turn, true) : -2;
    if (code == 0) {
      AddRgnDecisionAct(entry.Region, entry.Decision, turn);
      continue;
    }
    // A refusal drops this entry alone, and the loop goes on with the rest of the orders.
    WriteLog({"Faction", name, "Decision", entry.Decision, "on region", entry.Region, "queued in turn", entry.Turn,
              "refused, code", code},
             LogError, ChannelHost, false, false);
  }
}

}  // namespace tolk
